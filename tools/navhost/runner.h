// tools/navhost/runner.h - running a checked scenario in the host.
//
// A run sets the settings folder (a fresh temporary folder only its owner can
// read, removed at the end, unless the caller names one, which then keeps
// what the run saved) and the scenario's environment before the host is started and the library is
// first called, builds the sections, runs the steps in order with the
// journal of each, compares expectations, tears the scene down and runs the
// host's leak check. It never runs a scenario that has not checked clean.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUNNER_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUNNER_H

#include <filesystem>
#include <ostream>
#include <string>

#include "tools/navhost/registry.h"
#include "tools/navhost/run_report.h"
#include "tools/navhost/signal_cleanup.h"
#include "tools/navhost/source_positions.h"

namespace navhost {

struct RunOptions {
  bool json = false;
  bool journal = false;
  // Every step's journal is kept, printed or not (an update writes it).
  bool keepJournal = false;
  std::string journalPattern;  // with `journal`: only the calls it matches are shown
  std::string settingsDir;     // empty: a temporary folder for the run
  bool picture = true;         // a verb's drawing (the highlight picture) is shown
  // A step fails when its expect leaves a result (or its status) unasserted.
  bool strict = false;
  // "navhost show": the sections are built as for a run, and the scene is
  // listed in place of the steps, none of which runs.
  bool sceneOnly = false;
  // A temporary folder is removed on SIGINT, SIGTERM and SIGABRT too (the
  // command line asks for it; a program that runs scenarios in-process keeps
  // its own signal handlers).
  bool removeOnSignal = false;
  // The scenario's text and where its members start in it: with both, each
  // mismatch is placed at the line and column of its expectation.
  const std::string* text = nullptr;
  const SourcePositions* positions = nullptr;
};

// Runs `scenario` (checked clean) and returns what the run found; prints
// nothing.
RunReport RunScenarioReport(const Json& scenario, const std::string& source,
                            const Registry& registry, const RunOptions& options);

// Builds the scene of `scenario` (checked clean), lists it on `out` in text
// or JSON, and returns the exit status.
int ShowScenario(const Json& scenario, const std::string& source, const Registry& registry,
                 const RunOptions& options, std::ostream& out, std::ostream& err);

// Runs `scenario` (or, with `sceneOnly`, shows it), prints its report as
// `options` ask and returns the exit status.
int RunScenario(const Json& scenario, const std::string& source, const Registry& registry,
                const RunOptions& options, std::ostream& out, std::ostream& err);

// A new, empty folder under the system's temporary folder, readable by its
// owner only; `cleanup`, when given, watches it from before it exists.
// Throws std::filesystem::filesystem_error when none can be made.
std::filesystem::path MakeTemporaryFolder(RemoveOnSignal* cleanup);

// Sets (or, for null, removes) a variable of the process environment.
void SetVariable(const std::string& name, const char* value);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUNNER_H
