// tools/navhost/output.h - how navhost shows a run: text for a person, JSON for a program.
//
// Both are printers of a run's report. The text form prints each step: its
// number, verb and arguments, its status by name, its results, a drawing
// where the verb makes one, the platform calls it made (with --journal) and
// the verdict of its expectations. The JSON form prints one document holding
// the same facts.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_OUTPUT_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_OUTPUT_H

#include <ostream>
#include <string>
#include <vector>

#include "tools/navhost/diagnostics.h"
#include "tools/navhost/expectations.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_report.h"

namespace navhost {

// What a printer shows besides the facts every form holds.
struct PrintOptions {
  bool journal = false;
  std::string journalPattern;  // with `journal`: only the calls it matches are shown
  bool picture = true;         // a verb's drawing (the highlight picture)
};

// The version of the JSON documents navhost prints: a program reading them
// checks "format" first. It changes when a member changes meaning or goes.
constexpr int kJsonFormat = 1;

// A JSON document of navhost's: {"format": kJsonFormat} to add members to.
Json Document();

// The document of a command that stopped before anything ran: "ok": false
// and "errors" holding one {"message": ...}; `source` when not empty.
Json ErrorDocument(const std::string& message, const std::string& source = "");

// The items of `diagnostics` as JSON: each {"message"} with its "pointer"
// (when it has one, or no position), "step", "line" and "column".
Json DiagnosticsJson(const Diagnostics& diagnostics);

// Whether `call` ("Class::Operation(arguments) -> result") matches `pattern`: '*'
// stands for any text, and a pattern without '*' matches any call that
// contains it. The empty pattern matches every call.
bool CallMatches(const std::string& pattern, const std::string& call);

// One step in text; `journal` adds the platform calls that `pattern` matches.
// A mismatch is named as "SOURCE:LINE:COLUMN: at POINTER: message" when its
// place is known.
void PrintStepText(std::ostream& out, const StepReport& step, const std::string& source,
                   bool journal, const std::string& pattern = "");

// The generic text of a result value: strings quoted, floats with six
// decimals, arrays in brackets, objects as name=value pairs.
std::string ResultText(const Json& value);

// A path given as the names of its elements, top first: "a > b > c", or
// "(empty)".
std::string PathText(const Json& names);

// One step as a JSON object.
Json StepJson(const StepReport& step, bool journal, const std::string& pattern = "");

// A run in text: the source and description, each step, then what failed
// besides the steps and a closing "navhost: ok" or "navhost: FAILED: ...".
// What went wrong outside the steps (a leak, a full journal, a scene that
// could not be built) goes to `err`.
void PrintRunText(std::ostream& out, std::ostream& err, const RunReport& report,
                  const PrintOptions& options);

// A run as one JSON document on `out` (and the lines of a run that could not
// start on `err`).
void PrintRunJson(std::ostream& out, std::ostream& err, const RunReport& report,
                  const PrintOptions& options);
Json RunJson(const RunReport& report, const PrintOptions& options);

// The report of a run that could not start or whose scene could not be
// built: a line on `err` and, with `json`, its document on `out`, holding a
// run's members when `asRun` (no step ran), else a listing's.
void PrintErrorReport(std::ostream& out, std::ostream& err, const RunReport& report, bool json,
                      bool asRun);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_OUTPUT_H
