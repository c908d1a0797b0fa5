// tools/navhost/diagnostics.h - what navhost says about a bad scenario or command line.
//
// A diagnostic names where the fault is, either as a line and column of the
// scenario text (a JSON syntax error) or as the JSON pointer of the offending
// member (an unknown verb, an unknown name, a wrong type), and says what is
// wrong in one line. Diagnostics are collected, so that one check reports
// every fault of a scenario at once, each on its own line.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DIAGNOSTICS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DIAGNOSTICS_H

#include <functional>
#include <string>
#include <vector>

namespace navhost {

struct Diagnostic {
  std::string pointer;  // JSON pointer of the member ("" for the whole document)
  int line = 0;         // 1-based line of a syntax error, 0 when `pointer` locates it
  int column = 0;
  std::string message;
  // A diagnostic at a pointer may also carry the line and column of that
  // member in the text, filled in by Diagnostics::Locate.
};

class Diagnostics {
 public:
  void AtPointer(const std::string& pointer, const std::string& message);
  void AtPosition(int line, int column, const std::string& message);
  void AtPointerAndPosition(const std::string& pointer, int line, int column,
                            const std::string& message);

  // Fills in the line and column of each diagnostic at a pointer that
  // `locate` finds in the text (it returns false for one it does not).
  void Locate(
      const std::function<bool(const std::string& pointer, int& line, int& column)>& locate);

  bool Empty() const { return items_.empty(); }
  const std::vector<Diagnostic>& Items() const { return items_; }

  // One line per diagnostic: "SOURCE:LINE:COLUMN: error: MESSAGE",
  // "SOURCE:LINE:COLUMN: error: at POINTER: MESSAGE" or
  // "SOURCE: error: at POINTER: MESSAGE" (a pointer not placed in the text),
  // a pointer into a step followed by " (step N)" as the run numbers it,
  // control characters in the message and the pointer (from names in the
  // scenario) written as escapes.
  // `kind` names what they are: "error", or "warning" for what will fail.
  std::string Format(const std::string& source, const char* kind = "error") const;

 private:
  std::vector<Diagnostic> items_;
};

// `text` with its control characters written as escapes (\n, \t, \u001b,
// ...), so that a line that quotes it stays one line.
std::string OneLine(const std::string& text);

// The candidate nearest to `name` by edit distance (case ignored), when it is
// near enough to be a likely misspelling (at most half the longer name, and
// less than the whole shorter one, differs); "" otherwise. Ties go to the
// first.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);
// " (did you mean \"NEAREST\"?)" for the nearest candidate, or "".
std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates);

// DidYouMean, or when no candidate is near, " (LABEL: a, b, ...)" listing
// them all ("" when there are none).
std::string NameHint(const std::string& name, const std::vector<std::string>& candidates,
                     const std::string& label);

// The JSON pointer of member `key` of the value at `pointer`, with the
// escapes JSON pointers need ("~" as "~0", "/" as "~1").
std::string Member(const std::string& pointer, const std::string& key);
// The 1-based number of the step that `pointer` lies in ("/steps/2/verb" is
// in step 3), as the run's output numbers steps; 0 outside the steps.
std::size_t StepOf(const std::string& pointer);

// The JSON pointer of element `index` (0-based) of the array at `pointer`.
std::string Element(const std::string& pointer, std::size_t index);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DIAGNOSTICS_H
