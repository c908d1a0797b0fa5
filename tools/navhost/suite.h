// tools/navhost/suite.h - running many scenarios, each in a navhost process of its own.
//
// A suite is the scenarios a command line names (files, every *.json under a
// folder in sorted order, and "-" for standard input), checked clean before
// any of them runs. Each runs isolated, as "navhost run FILE" in a child
// process with a host, an environment and (unless one is given) a settings
// folder of its own; up to `jobs` run at once. Their reports are printed in
// input order, each whole, never interleaved, then one closing line
// "N passed, N failed". With a given settings folder the scenarios share it
// and run one at a time in input order, so that a later one reads what an
// earlier one saved.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SUITE_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SUITE_H

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tools/navhost/runner.h"

namespace navhost {

struct SuiteScenario {
  std::string source;  // as reports name it: the path as found, or "<stdin>"
  std::string file;    // what the child runs: the path, or "-"
};

struct SuiteOptions {
  RunOptions run;  // json, journal, pattern, picture and settingsDir are passed on
  std::size_t jobs = 1;
  std::filesystem::path program;  // this navhost
  std::string standardInput;      // the text "-" stands for, when a scenario is "-"
  bool tap = false;               // standard output is TAP, from each run's JSON document
  bool reports = false;           // each run's JSON document is kept (for TAP and JUnit)
  std::string update;             // "run --update": "expect" or "journal", passed on with --force
  std::string updateSteps;        // its --step, or ""
};

// Runs the (checked) scenarios and prints their reports in order, then the
// closing line (text) or one document holding them (JSON). Returns 1 when
// any failed, 0 when all passed, and kExitOutputFailed as soon as `out`
// cannot be written, running no scenario more.
// With `reports`, `runs` receives each run's JSON document in order.
int RunSuite(const std::vector<SuiteScenario>& scenarios, const SuiteOptions& options,
             std::ostream& out, std::ostream& err, std::vector<Json>& runs);

// The default number of scenarios that run at once: the processors the
// system has, at least one.
std::size_t DefaultJobs();

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SUITE_H
