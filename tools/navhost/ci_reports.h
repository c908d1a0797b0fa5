// tools/navhost/ci_reports.h - a run's report as CI services read it: JUnit XML and TAP version 13.
//
// Both are printers of the JSON document of a run (RunJson, or what a
// child process of a suite wrote with --json-file), so that a suite's
// scenarios and a run of one file give the same reports. JUnit: one
// <testsuite> per scenario file, one <testcase> per step named by its number,
// verb and note, a <failure> with each mismatch's place, expected and actual
// value, the step's journal in <system-out> when the run kept it, and one
// more failed test case for what failed outside the steps (a leak, a fault
// that never fired, a scene that could not be built). TAP: one test point per
// step (and one for what failed outside them), with a YAML block of
// "message", "expect", "got" and "at" under each failure; the plan comes last.
// Texts are escaped for their format, and characters XML 1.0 cannot hold are
// written as U+FFFD.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CI_REPORTS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CI_REPORTS_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tools/navhost/registry.h"

namespace navhost {

// The text member `name` of `object`, or `fallback` when it has none.
std::string StringOr(const Json& object, const char* name, const std::string& fallback = "");

// Where a mismatch of a run of `source` is: "FILE:5:15", or the file alone
// when its place is not known.
std::string Place(const std::string& source, const Json& mismatch);

// What failed in a run outside its steps (an error, a full journal, a leak,
// a fault that never fired), one message each.
std::vector<std::string> RunProblems(const Json& run);

// The JUnit XML document of the runs `runs` (each a run's JSON document).
std::string JUnitXml(const std::vector<Json>& runs);

// Writes TAP version 13 one run after another, then the plan.
class TapWriter {
 public:
  explicit TapWriter(std::ostream& out);
  void Run(const Json& run);
  // "Bail out!" with `reason`: nothing more follows.
  void BailOut(const std::string& reason);
  // The plan, "1..N".
  void End();

 private:
  // `todo`, when not empty, marks a known failure ("# TODO why").
  void Point(bool ok, const std::string& description, const Json& diagnostics,
             const std::string& todo = "");

  std::ostream& out_;
  std::size_t count_ = 0;
};

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CI_REPORTS_H
