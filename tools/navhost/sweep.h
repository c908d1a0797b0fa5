// tools/navhost/sweep.h - the fault sweep: a scenario run again with each platform call it makes
// failed in turn.
//
// "navhost sweep FILE" runs the scenario once with its journal, then once per
// case: each platform call of the journal (of every step, or of one with
// --step) failed as an injected failure status and as a raise, and with
// --allocations each base-object allocation of a step failed, one at a time.
// Each case is the scenario with one fault step put before the step that
// makes the call, run in a navhost process of its own (up to -j at once), so
// that a crash or a hang ends that case alone; a case that runs past its
// bound (--timeout, or the journal's bound) has hung. For each case the sweep
// reports what the library did (the status it returned and whether it passed
// the failure on, a raise, a leak, a crash, a hang) and whether the step's
// other expectations held, as a table or with --json one document.
//
// Exit status: 1 when a case leaked, crashed or hung, or ended in a success
// after its failed call that the accepted outcomes (--accepted FILE) do not
// give a reason for; 2 for a bad scenario or command line; 0 otherwise.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SWEEP_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SWEEP_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/navhost/registry.h"

namespace navhost {

// Reads and checks the scenario `file` as "navhost run" does: true with the
// scenario, or false having said why on standard error.
using ScenarioLoader = std::function<bool(const std::string& file, Json& scenario)>;

// "navhost sweep ARGS..." (the arguments after "sweep"); `program` is this
// navhost, which runs the cases.
int SweepCommand(const std::vector<std::string>& arguments, const std::string& program,
                 const ScenarioLoader& load);

// The usage lines and the help of the sweep, for navhost --help.
void PrintSweepHelp(std::ostream& out);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SWEEP_H
