// tools/navhost/source_positions.cpp - scanning a JSON text for where its members start.
#include "tools/navhost/source_positions.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "tools/navhost/diagnostics.h"

namespace navhost {

namespace {

// A single cursor, at_, moves forward through the text. Each method starts at the first byte of
// its construct and leaves at_ just past the last, which is what lets Value, Object and Array call
// one another.
class Scanner {
 public:
  Scanner(const std::string& text, SourcePositions& positions)
      : text_(text), positions_(positions) {}

  // A byte-order mark, which the parser skips.
  void SkipByteOrderMark() {
    // Offsets still count from the start of the text, so with a mark the first value is at 3 or
    // later.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
  }

  void Value(const std::string& pointer) {
    SkipSpace();
    if (at_ >= text_.size()) return;
    const char c = text_[at_];
    if (c == '{') {
      Object(pointer);
    } else if (c == '[') {
      Array(pointer);
    } else if (c == '"') {
      String();
    } else {
      // A number, true, false or null has no closing byte, so it ends at the first comma, closing
      // bracket or space.
      while (at_ < text_.size() && std::string(",]} \t\r\n").find(text_[at_]) == std::string::npos)
        ++at_;
    }
  }

  void SkipSpace() {
    while (at_ < text_.size() && std::string(" \t\r\n").find(text_[at_]) != std::string::npos)
      ++at_;
  }

 private:
  // Skips a string from its opening quote; returns where it started.
  std::size_t String() {
    // A backslash skips two bytes, so the escaped quote in "a\"b" does not end the string.
    const std::size_t start = at_++;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    ++at_;
    return start;
  }

  void Object(const std::string& pointer) {
    ++at_;
    // The set belongs to this one object, so a name used again in another object is no duplicate.
    std::unordered_set<std::string> names;
    for (;;) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] == '}') break;
      const std::size_t start = String();
      // The parser accepted the text, so the quoted name decodes.
      const std::string name =
          nlohmann::json::parse(text_.begin() + static_cast<std::ptrdiff_t>(start),
                                text_.begin() + static_cast<std::ptrdiff_t>(at_))
              .get<std::string>();
      const std::string member = Member(pointer, name);
      // In {"a":1,"a":2} the first "a" is stored at offset 1 and the repeat goes to duplicates
      // with offset 7.
      if (!names.insert(name).second) {
        positions_.duplicates.emplace_back(member, start);
      } else {
        positions_.offsets.emplace(member, start);
      }
      SkipSpace();
      ++at_;  // ':'
      Value(member);
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') ++at_;
    }
    ++at_;
  }

  void Array(const std::string& pointer) {
    ++at_;
    for (std::size_t index = 0;; ++index) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] == ']') break;
      const std::string element = Element(pointer, index);
      // Space is already skipped, so at_ is the first byte of the value.
      positions_.offsets.emplace(element, at_);
      Value(element);
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') ++at_;
    }
    ++at_;
  }

  const std::string& text_;
  SourcePositions& positions_;
  std::size_t at_ = 0;
};

}  // namespace

SourcePositions ScanPositions(const std::string& text) {
  SourcePositions positions;
  Scanner scanner(text, positions);
  scanner.SkipByteOrderMark();
  scanner.Value("");
  return positions;
}

void LineAndColumn(const std::string& text, std::size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
      continue;
    }
    ++column;
  }
}

}  // namespace navhost
