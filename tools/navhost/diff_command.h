// tools/navhost/diff_command.h - "navhost diff A.json B.json": what changed between two runs.
//
// Both files are the "run --json" reports of one scenario, say from two
// revisions of the library. For each step whose report differs, the diff
// names the first journal call whose arguments or result differ (the
// journals are compared when both runs printed them, with --journal) and
// each result that differs: the status, whether it raised, and every member
// of its results, numbers within the tolerance expectations use. What was
// still alive at exit is compared too. A report that is not a run's, or two
// reports of different scenarios (their steps' verbs or arguments differ),
// are unusable input.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DIFF_COMMAND_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DIFF_COMMAND_H

#include <ostream>
#include <string>

namespace navhost {

// What "navhost help diff" prints, and the help's section on diff.
extern const char* const kDiffHelp;

// Prints what differs between the reports in the files `before` and `after`
// and returns 0 when nothing does, 1 when something does, 2 when a file is no
// run report or the two are not of one scenario (a line names the file).
int DiffCommand(const std::string& before, const std::string& after, std::ostream& out,
                std::ostream& err);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DIFF_COMMAND_H
