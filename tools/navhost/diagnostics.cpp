// tools/navhost/diagnostics.cpp - collecting and formatting navhost's diagnostics.
#include "tools/navhost/diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace navhost {

// Gathers problems found in a JSON document, each with a pointer, a line and column, or both, and
// prints them one to a line in the order they were added. Locate can turn pointers into positions,
// and has to run before Format for those to appear. Text from the document passes through OneLine
// on its way out, so that a control character in it cannot split a message. The remaining
// functions build the pointers and suggest names close to a misspelt one.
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

void Diagnostics::AtPointerAndPosition(const std::string& pointer, int line, int column,
                                       const std::string& message) {
  items_.push_back(Diagnostic{pointer, line, column, message});
}

void Diagnostics::Locate(
    const std::function<bool(const std::string& pointer, int& line, int& column)>& locate) {
  for (Diagnostic& item : items_) {
    // A position that is already known is kept, and without a pointer there is nothing to look up.
    if (item.line > 0 || item.pointer.empty()) continue;
    int line = 0;
    int column = 0;
    if (locate(item.pointer, line, column)) {
      item.line = line;
      item.column = column;
    }
  }
}

std::string Diagnostics::Format(const std::string& source, const char* kind) const {
  std::string text;
  for (const Diagnostic& item : items_) {
    text += source;
    if (item.line > 0) text += ":" + std::to_string(item.line) + ":" + std::to_string(item.column);
    text += std::string(": ") + kind + ": ";
    // The pointer is left out only when a position alone says where. With "/steps/1/verb" at 5:15
    // the line reads "SOURCE:5:15: KIND: at /steps/1/verb (step 2): MESSAGE".
    if (!item.pointer.empty() || item.line == 0) {
      text += "at ";
      text += item.pointer.empty() ? "the document" : OneLine(item.pointer);
      if (const std::size_t step = StepOf(item.pointer); step > 0)
        text += " (step " + std::to_string(step) + ")";
      text += ": ";
    }
    text += OneLine(item.message);
    text += "\n";
  }
  return text;
}

// Steps count from 1, which leaves 0 for a pointer outside them: "/steps/1/verb" gives 2, while
// "/steps" and "/steps/1x" give 0.
std::size_t StepOf(const std::string& pointer) {
  const std::string prefix = "/steps/";
  if (pointer.compare(0, prefix.size(), prefix) != 0) return 0;
  std::size_t index = 0;
  std::size_t at = prefix.size();
  if (at >= pointer.size() || !std::isdigit(static_cast<unsigned char>(pointer[at]))) return 0;
  for (; at < pointer.size() && std::isdigit(static_cast<unsigned char>(pointer[at])); ++at)
    index = index * 10 + static_cast<std::size_t>(pointer[at] - '0');
  if (at < pointer.size() && pointer[at] != '/') return 0;
  return index + 1;
}

namespace {

// The edit distance of two names, ignoring case.
std::size_t Distance(const std::string& a, const std::string& b) {
  // One row of the edit distance table is enough: before each pass, row[j] is the distance from
  // the part of a handled so far to the first j characters of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs it as its diagonal.
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
  std::string nearest;
  std::size_t best = std::string::npos;
  for (const std::string& candidate : candidates) {
    if (candidate == name) continue;
    const std::size_t distance = Distance(name, candidate);
    // Up to half the longer name may differ ("hilite" for "highlight"), but
    // never as much as the whole of the shorter one.
    const std::size_t allowed =
        std::max<std::size_t>(1, (std::max(name.size(), candidate.size()) + 1) / 2);
    // For "hilite" and "highlight" the distance is 5, which is allowed as (9 + 1) / 2 = 5 and
    // below the shorter length, 6. "a" and "b" differ by 1, their whole length, and do not match.
    // On a tie the earlier candidate stays.
    if (distance <= allowed && distance < std::min(name.size(), candidate.size()) &&
        distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates) {
  const std::string nearest = NearestName(name, candidates);
  return nearest.empty() ? "" : " (did you mean \"" + nearest + "\"?)";
}

std::string NameHint(const std::string& name, const std::vector<std::string>& candidates,
                     const std::string& label) {
  std::string hint = DidYouMean(name, candidates);
  // Without a near name the hint lists every candidate, as " (LABEL: A, B)"; without candidates it
  // is empty.
  if (!hint.empty() || candidates.empty()) return hint;
  for (const std::string& candidate : candidates) {
    hint += hint.empty() ? " (" + label + ": " : ", ";
    hint += candidate;
  }
  return hint + ")";
}

// Escapes the key as JSON Pointer requires, in one pass so that the '~' of a new "~1" is not
// escaped again: "a/b~c" becomes "a~1b~0c".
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
