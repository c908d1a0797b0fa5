// tools/navhost/update.h - writing what a run observed into its scenario's expectations.
//
// "navhost run --update FILE" runs the scenario as any run does, then
// rewrites, in each step's "expect", the members that did not hold and adds
// the results (and the status) that it did not assert; with the journal
// option it also writes the step's journal as the expected calls. Only the
// members of "expect" change (a step without one gains it as its last
// member): every other byte of the file stays as it was, so that a review
// of the change reads only what the run observed. A todo step, a step that
// raised when it was not expected to and a step that made an object still
// alive at exit are never rewritten, each with a line saying why.
//
// The file is replaced in one step: the new text goes into a temporary file
// beside it, with the old file's permission bits, is flushed to the disk and
// renamed over the old one, so that a scenario is never left half written.
// A file that cannot be written stays as it was, and the error names it.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_UPDATE_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_UPDATE_H

#include <ostream>
#include <string>

#include "tools/navhost/registry.h"
#include "tools/navhost/run_report.h"
#include "tools/navhost/source_positions.h"

namespace navhost {

struct UpdateOptions {
  bool journal = false;  // "--update=journal": the expected calls too
  // "--step": "" for every step; numbers separated by commas ("2,5"); else a
  // text that the notes of the steps to update contain.
  std::string steps;
};

// The variable whose presence says that the run is on CI, where an update
// is refused unless forced: a snapshot taken there is never reviewed.
constexpr const char* kCiVariable = "CI";

// What "navhost help update" prints, and the help's section on updates.
extern const char* const kUpdateHelp;

// After the run `report` of the scenario `file` (its `text`, parsed into
// `scenario` with its `positions`), rewrites the file's expectations as the
// run observed them, prints each rewritten place ("FILE:LINE: POINTER: ...")
// and each step left as it was, then a closing line counting the steps
// updated, passed and failed. Returns the exit status: 0 when nothing is left
// failing, 1 when a step still fails or something leaked, 3 when the file
// could not be rewritten (it is left as it was). With `document`, fills it
// with the run's JSON report and what the update did.
int UpdateScenario(const std::string& file, const std::string& text, const Json& scenario,
                   const SourcePositions& positions, const RunReport& report,
                   const UpdateOptions& options, std::ostream& out, std::ostream& err,
                   Json* document);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_UPDATE_H
