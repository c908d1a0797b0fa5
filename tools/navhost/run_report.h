// tools/navhost/run_report.h - what one run of a scenario found, apart from how it is printed.
//
// The runner fills a RunReport and prints nothing of its own; the text and
// JSON forms (output.h) are printers of it, so that each form shows the same
// facts: the steps with their results, journals and mismatches, what was
// still alive at exit, the faults that never fired, why the steps stopped
// early, and why the run could not start or its scene could not be built.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUN_REPORT_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUN_REPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/navhost/expectations.h"
#include "tools/navhost/fault_watch.h"
#include "tools/navhost/registry.h"

namespace navhost {

struct StepReport {
  std::size_t number = 0;  // 1-based
  std::string verb;
  Json arguments = Json::object();  // the step less "verb", "expect" and "note"
  std::string note;
  StepResult result;
  std::string error;                 // what the operation raised, if it raised
  std::vector<JournalLine> journal;  // the platform calls it made
  bool hasExpect = false;
  Json expect = Json::object();  // the step's "expect", as the scenario gives it
  bool raiseExpected = false;    // "expect": {"raised": true}
  std::vector<Mismatch> mismatches;
  std::vector<std::string> unasserted;  // results it gave that its expect leaves unread
  std::string todo;                     // why the step is expected to fail ("todo"), or ""
  bool knownFailure = false;            // a todo step that failed, as it was expected to
  // The serials of the host objects made while the step ran: from the first
  // to before the end.
  unsigned long long firstSerial = 0;
  unsigned long long endSerial = 0;
  // The base-object allocations the step made (a fault sweep fails each).
  std::size_t allocations = 0;
  // What the step made and the run left alive, as the run's leaks list it:
  // {"class", "serial", "references", "createdBy"}.
  Json leaks = Json::array();

  // A mismatch, or a raise that was not expected, unless the step is a known
  // failure.
  bool Failed() const {
    return !knownFailure && ((!error.empty() && !raiseExpected) || !mismatches.empty());
  }
};

// Exit statuses of navhost.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;    // a mismatch, a raised operation or a leak
constexpr int kExitBadInput = 2;  // a bad scenario or command line

struct RunReport {
  std::string source;       // the file as given, "<stdin>" or "<default scenario>"
  std::string description;  // the scenario's, or ""
  bool hasDescription = false;

  // Why the run could not start (an unusable settings folder: a bad command
  // line, nothing ran) or why its scene could not be built (no step ran, the
  // scene was torn down and checked for leaks). Empty for a run that ran.
  std::string error;
  bool badInput = false;  // `error` is a bad command line

  // What `check` warned of before the run: the steps the scene cannot serve,
  // as DiagnosticsJson gives them; empty for none.
  Json warnings = Json::array();
  std::vector<StepReport> steps;  // those that ran, in order
  Json leaks = Json::object();    // {"objects": [...], "bstrs": N} at exit
  std::string leakText;           // the host's listing of the same, or ""
  std::vector<UnfiredFault> unfired;

  // Why the steps stopped before the last (a full journal), and at which step.
  std::string stopped;
  std::size_t stoppedStep = 0;

  bool Ok() const;
  int ExitStatus() const;
  // The numbers of the failed steps, in order.
  std::vector<std::size_t> FailedSteps() const;
  // The numbers of the known failures (todo steps that failed), in order.
  std::vector<std::size_t> KnownFailures() const;
};

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUN_REPORT_H
