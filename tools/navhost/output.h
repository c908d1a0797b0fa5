// tools/navhost/output.h - how navhost shows a run: text for a person, JSON for a program.
//
// The text form prints each step as it finishes: its number, verb and
// arguments, its status by name, its results, a drawing where the verb makes
// one, the platform calls it made (with --journal) and the verdict of its
// expectations. The JSON form prints one document at the end of the run
// holding the same facts.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_OUTPUT_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_OUTPUT_H

#include <ostream>
#include <string>
#include <vector>

#include "tools/navhost/expectations.h"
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
  bool raiseExpected = false;  // "expect": {"raised": true}
  std::vector<Mismatch> mismatches;
};

// The version of the JSON documents navhost prints: a program reading them
// checks "format" first. It changes when a member changes meaning or goes.
constexpr int kJsonFormat = 1;

// A JSON document of navhost's: {"format": kJsonFormat} to add members to.
Json Document();

// The document of a command that stopped before anything ran: "ok": false
// and "errors" holding one {"message": ...}; `source` when not empty.
Json ErrorDocument(const std::string& message, const std::string& source = "");

// Whether `call` ("Class::Operation(arguments) -> result") matches `pattern`: '*'
// stands for any text, and a pattern without '*' matches any call that
// contains it. The empty pattern matches every call.
bool CallMatches(const std::string& pattern, const std::string& call);

// One step in text; `journal` adds the platform calls that `pattern` matches.
void PrintStepText(std::ostream& out, const StepReport& step, bool journal,
                   const std::string& pattern = "");

// The generic text of a result value: strings quoted, floats with six
// decimals, arrays in brackets, objects as name=value pairs.
std::string ResultText(const Json& value);

// A path given as the names of its elements, top first: "a > b > c", or
// "(empty)".
std::string PathText(const Json& names);

// One step as a JSON object.
Json StepJson(const StepReport& step, bool journal, const std::string& pattern = "");

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_OUTPUT_H
