// tools/navhost/diagnostics.cpp - collecting and formatting navhost's diagnostics.
#include "tools/navhost/diagnostics.h"

#include <cstdio>

namespace navhost {

std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      line += c;
      continue;
    }
    if (c == '\n') {
      line += "\\n";
      continue;
    }
    if (c == '\t') {
      line += "\\t";
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
    line += escaped;
  }
  return line;
}

void Diagnostics::AtPointer(const std::string& pointer, const std::string& message) {
  items_.push_back(Diagnostic{pointer, 0, 0, message});
}

void Diagnostics::AtPosition(int line, int column, const std::string& message) {
  items_.push_back(Diagnostic{"", line, column, message});
}

std::string Diagnostics::Format(const std::string& source) const {
  std::string text;
  for (const Diagnostic& item : items_) {
    if (item.line > 0) {
      text += source + ":" + std::to_string(item.line) + ":" + std::to_string(item.column) +
              ": error: " + OneLine(item.message) + "\n";
      continue;
    }
    const std::string where = item.pointer.empty() ? "the document" : OneLine(item.pointer);
    text += source + ": error: at " + where + ": " + OneLine(item.message) + "\n";
  }
  return text;
}

std::string Member(const std::string& pointer, const std::string& key) {
  std::string escaped;
  for (char c : key) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return pointer + "/" + escaped;
}

std::string Element(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

}  // namespace navhost
