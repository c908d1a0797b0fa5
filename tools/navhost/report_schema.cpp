// tools/navhost/report_schema.cpp - the JSON Schema of navhost's run reports, member by member.
#include "tools/navhost/report_schema.h"

#include "tools/navhost/output.h"

namespace navhost {

namespace {

// The schema comes in by value, so the text is added to a copy and the caller's schema stays as it
// was. Json is ordered_json, which keeps insertion order: the description is printed after the
// members already there.
Json Described(Json schema, const char* description) {
  schema["description"] = description;
  return schema;
}

// A braced Json list whose elements are all pairs starting with a string becomes an object; any
// other list becomes an array. The double braces are therefore needed: {{"type", "string"}} is an
// object with one member, while {"type", "string"} would be an array of two strings. The schemas
// below all rest on this rule.
Json Text(const char* description) { return Described({{"type", "string"}}, description); }
// One lower bound serves counts and 1-based numbers alike, so only the description tells a reader
// where the numbering starts. A value of -1 or 2.5 fails the schema, 0 passes.
Json Count(const char* description) {
  return Described({{"type", "integer"}, {"minimum", 0}}, description);
}
Json Flag(const char* description) { return Described({{"type", "boolean"}}, description); }
// With no type the schema accepts every JSON value, null included, which suits members whose type
// depends on the result being compared.
Json Any(const char* description) { return Described(Json::object(), description); }
// No minimum length is set, so an empty array is valid: a member can be present and say "none".
Json Texts(const char* description) {
  return Described({{"type", "array"}, {"items", {{"type", "string"}}}}, description);
}

// Builds an object schema that refuses members it does not list. A printer that gains a member
// needs the same member here, or its reports stop validating. Each name in `required` must also be
// a key of `properties`; otherwise no object could satisfy both rules. Members left out of
// `required` may be absent, and their descriptions say when.
Json Closed(Json properties, Json required, const char* description) {
  return Described({{"type", "object"},
                    {"properties", std::move(properties)},
                    {"required", std::move(required)},
                    {"additionalProperties", false}},
                   description);
}

// Only the message is required, because a fault on the command line has no place in a scenario's
// text. Used for a run's warnings and errors and for a suite's errors.
Json ErrorItem() {
  return Closed(
      {{"message", Text("what is wrong, in one line")},
       {"pointer", Text("the JSON pointer of the offending member (\"\" for the whole document)")},
       {"step", Count("the 1-based number of the step the pointer lies in")},
       {"line", Count("the 1-based line where the fault is in the scenario's text")},
       {"column", Count("the 1-based column (in bytes) where the fault is")}},
      {"message"}, "one fault of a scenario or command line");
}

// Has no step number of its own, since it appears only inside the step it belongs to. "got" is
// optional while "expected" is required: a step may give nothing, but a failed expectation has
// always asked for something, even if that is null.
Json Mismatch() {
  return Closed(
      {{"result", Text("what differed: \"status\", a result's name, \"raised\", \"journal\", "
                       "\"todo\" (a todo step that passes) or \"strict\" (--strict)")},
       {"expected", Any("what the expect member asked for")},
       {"got", Any("what the step gave; for a journal call not made, the calls that came "
                   "closest; absent when it gave nothing")},
       {"message", Text("\"NAME: expected X, got Y\" and the like")},
       {"pointer", Text("the JSON pointer of the member that failed, as /steps/1/expect/values")},
       {"line", Count("the 1-based line where that member starts in the scenario's text")},
       {"column", Count("the 1-based column (in bytes) where that member starts")}},
      {"result", "expected", "message", "pointer"}, "one expectation the step did not meet");
}

// Shared by a step's leaks and the run's leaks, so an object listed in both places has the same
// members in each.
Json LeakedObject() {
  return Closed({{"class", Text("its platform class")},
                 {"serial", Count("its serial, counted from 1 in the run")},
                 {"references", Count("the references it still holds")},
                 {"createdBy", Text("the journalled call that made it, when known")}},
                {"class", "serial", "references"}, "one object still alive");
}

// One tree of a highlight's picture as data (picture.h).
Json TreeData() {
  // Branches form a flat array, not nested objects: a reader rebuilds the tree from the order and
  // "depth", which avoids a recursive schema. Only depth and label are required, so {"depth": 0,
  // "label": "A"} is a complete branch, and a reader must cope without "lit" or the folded counts.
  const Json branch =
      Closed({{"depth", Count("how deep the occurrence is drawn: 0 at the top of the drawing")},
              {"label", Text("the last part of the occurrence's path")},
              {"name", Text("a lit occurrence's name, as expect and the journal give it")},
              {"lit", Flag("true for a lit occurrence")},
              {"folded", Count("the occurrences under it that are not drawn")},
              {"foldedLit", Count("how many of those are lit")}},
             {"depth", "label"}, "one drawn occurrence, in tree order");
  // Unlike a branch, a tree must carry all eight members, so zero counts and empty arrays are
  // written out, not dropped.
  return Closed(
      {{"tree", Text("the navigator tree's name")},
       {"folders", Texts("the folders the tree's drawing sits in, outermost first")},
       {"occurrences", Count("how many occurrences the tree has")},
       {"lit", Count("how many of them are lit")},
       {"drawn", Count("how many lit occurrences the branches hold (the first, in tree order)")},
       {"branches", Described({{"type", "array"}, {"items", branch}},
                              "the lit occurrences and the branches above them, in tree order")},
       {"folded", Count("the occurrences at the tree's top that are not drawn")},
       {"foldedLit", Count("how many of those are lit")}},
      {"tree", "folders", "occurrences", "lit", "drawn", "branches", "folded", "foldedLit"},
      "one tree of the picture");
}

// "expected" is the scenario's expect block and "expect" is the verdict on it; both are absent for
// a step without one. "status" is optional because some verbs return none. "arguments", "results"
// and "expected" are plain objects with no listed members, since these differ from verb to verb;
// their contents are not checked here.
Json Step() {
  return Closed(
      {{"step", Count("the step's 1-based number")},
       {"verb", Text("the step's verb")},
       {"arguments",
        Described({{"type", "object"}}, "the step's members less verb, expect, note and todo")},
       {"note", Text("the step's note")},
       {"todo", Text("why the step is expected to fail")},
       {"knownFailure", Flag("a todo step that failed, as expected: not a failure")},
       {"raised", Text("what the operation raised")},
       {"status", Text("the status the operation returned, by name (S_OK, E_FAIL, 0x...)")},
       {"results", Described({{"type", "object"}}, "the results the step gave, by name")},
       {"drawing", Texts("the lines of the verb's picture (a highlight's trees)")},
       {"trees", Described({{"type", "array"}, {"items", TreeData()}},
                           "the verb's picture as data: the trees a highlight searched")},
       {"journal", Texts("with --journal, the platform calls the library made during the step "
                         "(those --journal=PATTERN matches), as Class::Operation(args) -> result")},
       {"ok", Flag("whether the step passed")},
       {"unasserted", Texts("the results (and the status) the step's expect does not assert")},
       {"leaks", Described({{"type", "array"}, {"items", LeakedObject()}},
                           "the objects the step made that were still alive at exit (also in "
                           "the run's leaks), when there are any")},
       {"expected", Described({{"type", "object"}},
                              "the step's expect block as the scenario gives it, when it has one")},
       {"expect", Described({{"enum", {"ok", "mismatch"}}},
                            "the verdict of the step's expect, when it has one")},
       {"mismatches", Described({{"type", "array"}, {"items", Mismatch()}},
                                "the expectations the step did not meet, when it has an expect")}},
      {"step", "verb", "arguments", "results", "ok", "unasserted"}, "one step that ran");
}

// The run may omit this object, but once present it holds both members, so a run without leaks
// reads as an empty "objects" and "bstrs" 0.
Json Leaks() {
  return Closed({{"objects", Described({{"type", "array"}, {"items", LeakedObject()}},
                                       "the objects still alive, by serial")},
                 {"bstrs", Count("the BSTRs not freed")}},
                {"objects", "bstrs"}, "what was still alive at exit: nothing after a clean run");
}

Json Unfired() {
  return Closed({{"step", Count("the step that injected it")},
                 {"operation", Text("the operation it was set on")},
                 {"allocation", Flag("true for a failed allocation")},
                 {"message", Text("\"step N: the fault on ... never fired\"")}},
                {"step", "message"}, "a fault that never fired");
}

// What run --update rewrote (in its --json-file document).
Json Update() {
  // One shape for both listings below, so a step left alone carries a pointer, line and message
  // just as a rewritten one does.
  const Json place = Closed({{"pointer", Text("the JSON pointer of the member or step")},
                             {"line", Count("its 1-based line in the rewritten file")},
                             {"message", Text("what changed, or why the step was left")}},
                            {"pointer", "line", "message"}, "one place of the listing");
  // All five members are required, so a reader can tell "nothing was rewritten" (an empty
  // "places") from "no update was asked for" (no "update" in the run at all).
  return Closed(
      {{"updated", Count("the steps rewritten that now hold")},
       {"passed", Count("the steps that held as they were")},
       {"failed", Count("the steps that still fail")},
       {"places", Described({{"type", "array"}, {"items", place}}, "each rewritten place")},
       {"notUpdated",
        Described({{"type", "array"}, {"items", place}}, "each step left as it was, and why")}},
      {"updated", "passed", "failed", "places", "notUpdated"},
      "present after run --update: what it wrote into the scenario");
}

// Only "format" and "ok" are required, because a run that could not start has errors but no steps
// or leaks. The same schema describes a run alone and each entry of a suite's "scenarios", so a
// member added here is allowed in both, and each entry of a suite repeats "format".
Json Run() {
  return Closed(
      {{"format", Described({{"const", kJsonFormat}}, "the shape of the document")},
       {"source", Text("the scenario: its file as given, <stdin> or <default scenario>")},
       {"description", Text("the scenario's description")},
       {"warnings", Described({{"type", "array"}, {"items", ErrorItem()}},
                              "what check saw before the run: steps that the scene cannot "
                              "serve and that will fail for it, each at its member")},
       {"steps", Described({{"type", "array"}, {"items", Step()}}, "the steps that ran, in order")},
       {"leaks", Leaks()},
       {"unfired",
        Described({{"type", "array"}, {"items", Unfired()}}, "the faults that never fired")},
       {"stopped", Closed({{"step", Count("the step at which the run stopped")},
                           {"journalLimit", Count("the bound of a run's journal")},
                           {"message", Text("why the run stopped")}},
                          {"step", "journalLimit", "message"},
                          "present when the run's journal passed its bound and the steps stopped")},
       {"errors", Described({{"type", "array"}, {"items", ErrorItem()}},
                            "why the run could not start or its scene could not be built")},
       {"update", Update()},
       {"ok", Flag("whether the run passed: every expectation held, nothing leaked, every "
                   "fault fired")}},
      {"format", "ok"}, "the report of a run of one scenario");
}

// "scenarios" is required even when the suite did not run, and may then be empty; "passed" and
// "failed" may be missing. Run must not gain a required or optional "scenarios" member, since its
// absence there is what tells the two kinds of document apart.
Json Suite() {
  return Closed(
      {{"format", Described({{"const", kJsonFormat}}, "the shape of the document")},
       {"scenarios", Described({{"type", "array"}, {"items", Run()}},
                               "each scenario's report, in input order (or, for a suite with "
                               "bad scenarios, the errors of each bad one)")},
       {"passed", Count("the scenarios that passed")},
       {"failed", Count("the scenarios that failed")},
       {"errors",
        Described({{"type", "array"}, {"items", ErrorItem()}}, "why the suite did not run")},
       {"ok", Flag("whether every scenario passed")}},
      {"format", "scenarios", "ok"}, "the report of a suite: several files or a folder");
}

}  // namespace

// oneOf demands that exactly one alternative matches. A suite fails Run, which is closed and has
// no "scenarios"; a single run fails Suite, which requires it. The builders return values, not
// references into shared definitions, so the schema is written out in full: LeakedObject appears
// twice in Run, hence four times in the whole document.
Json ReportSchema() {
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "navhost run report"},
          {"description",
           "what navhost run --json prints: a run of one scenario, or a suite of several"},
          {"oneOf", {Run(), Suite()}}};
}

}  // namespace navhost
