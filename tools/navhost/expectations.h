// tools/navhost/expectations.h - comparing a step's results with its "expect" block.
//
// Every member of "expect" must match the result of the same name: statuses
// by value (a name or a hexadecimal text), numbers within 1e-5 (colours are
// floats), strings and booleans exactly, arrays element by element with the
// same length, and objects member by member for the members the expectation
// names. Results the expectation does not name are not compared. The
// expected "journal" lists calls the step must make, in order, each as the
// journal prints it or with its result or arguments left out.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_EXPECTATIONS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_EXPECTATIONS_H

#include <string>
#include <vector>

#include "tools/navhost/registry.h"

namespace navhost {

// An expected result that the step did not give.
struct Mismatch {
  std::string result;  // "status", a result's name, "raised" or "journal"
  Json expected;
  Json got;                 // null with `gotNothing`
  bool gotNothing = false;  // the step gave no such result (or made no such call)
  std::string message;      // "NAME: expected X, got Y"
  // The JSON pointer of the member that failed: below the step as the
  // comparisons give it ("/expect/values", "/expect/journal/2", "/todo"),
  // then of the scenario once the run places it ("/steps/1/expect/values").
  std::string pointer;
  int line = 0;  // where that member starts in the scenario's text, 1-based; 0 when unknown
  int column = 0;
};

// One platform call of a step's journal.
struct JournalLine {
  std::string call;    // "Class::Operation(arguments)"
  std::string result;  // what the call gave back; empty when it gives nothing back
  // As the journal prints it: the call, then " -> " and its result if it has one.
  std::string Text() const { return result.empty() ? call : call + " -> " + result; }
};

// One per mismatch; empty when all match. "journal" and "raised" are
// compared by the runner.
std::vector<Mismatch> CompareExpectations(const Json& expect, const StepResult& result);

// Whether the calls of `expected` occur in `journal` in that order, others in
// between allowed: an expected "Class::Operation" matches any arguments and
// result, "Class::Operation(a, b)" those arguments exactly and any result, and
// either followed by " -> RESULT" that result too. Empty when they do; else
// the first call missing.
std::vector<Mismatch> CompareJournal(const Json& expected, const std::vector<JournalLine>& journal);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_EXPECTATIONS_H
