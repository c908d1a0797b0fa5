// tools/navhost/scenario.cpp - parsing and checking scenarios.
#include "tools/navhost/scenario.h"

#include <algorithm>

#include "tools/navhost/bounds.h"
#include "tools/navhost/result_shapes.h"

namespace navhost {

namespace {

// The offset of the bracket that opens level kMaxNesting + 1 of `text`, or
// npos. Brackets inside strings do not count; the text need not be valid
// JSON (the parser judges that): this only keeps the parser, and every walk of
// the document after it, within a bounded depth.
std::size_t TooDeepAt(const std::string& text) {
  // Tracks how many brackets are open at each character. With the limit at 256, the 257th bracket
  // open at once is the one whose offset comes back, while 300 arrays side by side in one outer
  // array never get past depth 2 and pass.
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // An escape takes the next character with it, so the quote in \" does not end the string
        // and a bracket after it stays uncounted. A backslash at the very end moves i past the
        // size, which the loop's test still stops on.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket with nothing open is passed over: depth is unsigned and would wrap from
      // 0 to its largest value. Whether the two kinds of bracket match is left to the parser.
      --depth;
    }
  }
  return std::string::npos;
}

// The reader's part of a parser's message: what follows "column N: " in a
// syntax error, what follows the "[json.exception...] " tag otherwise.
std::string ParseErrorText(const std::string& what) {
  const std::size_t column = what.find("column ");
  if (column != std::string::npos) {
    const std::size_t colon = what.find(": ", column);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  // rfind looks back from the first space, so only a "] " that ends the leading tag can match, not
  // one later in the message. "[json.exception.out_of_range.406] number overflow" gives "number
  // overflow"; a message without a tag comes back whole.
  const std::size_t tag =
      what.rfind("] ", what.find(' ') == std::string::npos ? 0 : what.find(' '));
  return tag == std::string::npos ? what : what.substr(tag + 2);
}

// The library's document builder, keeping where and why parsing stopped
// instead of throwing: a syntax error and a number out of range alike.
class PositionedParser : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  // The false turns off the base class's exceptions; faults arrive at parse_error below instead.
  explicit PositionedParser(Json& document) : json_sax_dom_parser(document, false) {}

  // Hides the base's member of the same name: sax_parse is a template over the handler's type, so
  // it picks this one without any virtual call. Being a template over the exception, it serves
  // syntax errors and out-of-range numbers alike. Returning false stops the parse at the first
  // fault.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*lastToken*/, const Exception& error) {
    failed_ = true;
    position_ = position;
    text_ = ParseErrorText(error.what());
    return false;
  }

  bool Failed() const { return failed_; }
  std::size_t ErrorPosition() const { return position_; }
  const std::string& ErrorText() const { return text_; }

 private:
  bool failed_ = false;
  std::size_t position_ = 0;
  std::string text_;
};

// A variable gets at most one diagnostic, for the first test it fails, and the loop then goes on
// to the next, so one bad entry does not hide the others.
void CheckEnv(const Json& value, const std::string& pointer, Diagnostics& diagnostics) {
  if (!value.is_object()) {
    diagnostics.AtPointer(pointer,
                          "expected an object of variable names and texts, got " + TypeName(value));
    return;
  }
  for (const auto& member : value.items()) {
    const std::string& name = member.key();
    const std::string at = Member(pointer, name);
    // The environment holds an entry as NAME=text, so a variable named "A=B" could not be told
    // from a variable A whose text starts with "B".
    if (name.empty() || name.find('=') != std::string::npos ||
        name.find('\0') != std::string::npos) {
      diagnostics.AtPointer(at, "not a variable name");
      continue;
    }
    if (IsReservedVariable(name)) {
      diagnostics.AtPointer(at, name + " is set by navhost itself (use --settings-dir)");
      continue;
    }
    if (!member.value().is_string() && !member.value().is_null()) {
      diagnostics.AtPointer(
          at, "expected a text, or null to unset the variable, got " + TypeName(member.value()));
      continue;
    }
    if (member.value().is_string() &&
        member.value().get<std::string>().find('\0') != std::string::npos) {
      diagnostics.AtPointer(at, "a variable's text cannot hold a NUL");
    }
  }
}

// A member's name is tried in a fixed order: status, journal, raised, then the verb's own results.
// For a verb without a status, "status" falls through to the results and, when it is not among
// them, to the report of an unknown result.
void CheckExpect(const VerbSpec& verb, const Json& expect, const std::string& pointer,
                 Diagnostics& diagnostics) {
  if (!expect.is_object()) {
    diagnostics.AtPointer(pointer,
                          "expected an object of expected results, got " + TypeName(expect));
    return;
  }
  for (const auto& member : expect.items()) {
    const std::string at = Member(pointer, member.key());
    if (member.key() == "status" && verb.hasStatus) {
      // Only whether the text parses matters here; the parsed value is dropped.
      HRESULT status = S_OK;
      if (!member.value().is_string() || !ParseStatus(member.value().get<std::string>(), status)) {
        diagnostics.AtPointer(at,
                              "expected a status: S_OK, S_FALSE, E_FAIL, E_INVALIDARG or 0x...");
      }
      continue;
    }
    if (member.key() == "journal") {
      const Json& calls = member.value();
      if (!calls.is_array()) {
        diagnostics.AtPointer(at,
                              "expected an array of calls (\"Class::Operation\", or with its "
                              "arguments), got " +
                                  TypeName(calls));
        continue;
      }
      // Each bad call is reported at its own index, the third one at ".../journal/2", and the rest
      // are still looked at. An empty array passes.
      for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!calls[i].is_string() || calls[i].get_ref<const std::string&>().empty()) {
          diagnostics.AtPointer(Element(at, i),
                                "expected a call (\"Class::Operation\", or with "
                                "its arguments)");
        }
      }
      continue;
    }
    if (member.key() == "raised") {
      if (!member.value().is_boolean()) {
        diagnostics.AtPointer(at, "expected true or false (whether the operation raises), got " +
                                      TypeName(member.value()));
      }
      continue;
    }
    if (std::find(verb.results.begin(), verb.results.end(), member.key()) != verb.results.end()) {
      CheckExpectedValue(ResultShape(verb.name, member.key()), member.value(), at, diagnostics);
      continue;
    }
    // The hint is drawn from what this verb can report: with a status and the one result "path",
    // the candidates are status, path, raised and journal.
    std::vector<std::string> known = verb.results;
    if (verb.hasStatus) known.insert(known.begin(), "status");
    known.insert(known.end(), {"raised", "journal"});
    const std::string hint = NameHint(member.key(), known, "it has");
    diagnostics.AtPointer(
        at, "verb \"" + verb.name + "\" has no result \"" + member.key() + "\"" + hint);
  }
}

// Reports every text and member name under `value` that holds a NUL: the
// platform takes texts as C strings, which would cut them there.
void CheckNoNul(const Json& value, const std::string& pointer, Diagnostics& diagnostics) {
  // The recursion is bounded by the nesting limit that ParseScenario puts on the text before a
  // document is built.
  if (value.is_string()) {
    if (value.get_ref<const std::string&>().find('\0') != std::string::npos) {
      diagnostics.AtPointer(pointer, "a text cannot hold a NUL");
    }
    return;
  }
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      CheckNoNul(value[i], Element(pointer, i), diagnostics);
    return;
  }
  if (!value.is_object()) return;
  for (const auto& member : value.items()) {
    // A member with a bad name is reported once, and the value under it is not walked.
    if (member.key().find('\0') != std::string::npos) {
      diagnostics.AtPointer(Member(pointer, member.key()), "a name cannot hold a NUL");
      continue;
    }
    CheckNoNul(member.value(), Member(pointer, member.key()), diagnostics);
  }
}

// Until the verb is known there is no list of arguments to check against, so any fault up to that
// point ends the check of this step. After it, faults are collected and the check carries on to
// the end.
void CheckStep(const Json& step, const std::string& pointer, const Registry& registry,
               CheckContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  if (!step.is_object()) {
    diagnostics.AtPointer(pointer,
                          "expected a step (an object with a \"verb\"), got " + TypeName(step));
    return;
  }
  if (!step.contains("verb")) {
    diagnostics.AtPointer(pointer, "missing member \"verb\"");
    return;
  }
  // Indexing a const document for a missing member is undefined in the library, which is why
  // contains comes before the lookups in this function.
  const Json& verbValue = step["verb"];
  if (!verbValue.is_string()) {
    diagnostics.AtPointer(Member(pointer, "verb"),
                          "expected a verb (a string), got " + TypeName(verbValue));
    return;
  }
  const VerbSpec* verb = registry.FindVerb(verbValue.get<std::string>());
  if (verb == nullptr) {
    const std::string name = verbValue.get<std::string>();
    const std::string nearest = NearestName(name, registry.VerbNames());
    diagnostics.AtPointer(Member(pointer, "verb"),
                          "unknown verb \"" + name + "\" (" +
                              (nearest.empty() ? "" : "did you mean \"" + nearest + "\"? ") +
                              "navhost --help lists the verbs)");
    return;
  }
  // These four are open to a step of any verb; the verb's arguments join them. Only arguments
  // marked required go into the second list: "verb" needs no place there, as its presence is
  // settled above.
  std::vector<std::string> allowed = {"verb", "expect", "note", "todo"};
  std::vector<std::string> required;
  for (const ArgSpec& arg : verb->args) {
    allowed.push_back(arg.name);
    if (arg.required) required.push_back(arg.name);
  }
  CheckMembers(step, pointer, allowed, required, context);
  for (const ArgSpec& arg : verb->args) {
    if (step.contains(arg.name)) CheckNoNul(step[arg.name], Member(pointer, arg.name), diagnostics);
  }
  for (const ArgSpec& arg : verb->args) {
    if (step.contains(arg.name))
      CheckValue(arg, step[arg.name], Member(pointer, arg.name), context);
  }
  if (step.contains("note") && !step["note"].is_string()) {
    diagnostics.AtPointer(Member(pointer, "note"),
                          "expected a text, got " + TypeName(step["note"]));
  }
  if (step.contains("todo") &&
      (!step["todo"].is_string() || step["todo"].get_ref<const std::string&>().empty())) {
    diagnostics.AtPointer(
        Member(pointer, "todo"),
        "\"todo\" says why the step is expected to fail: a text, not " +
            (step["todo"].is_string() ? std::string("empty") : TypeName(step["todo"])));
  }
  // Runs even when the checks above reported faults, so a verb's own check cannot count on a
  // required argument being present or on an argument having the right type.
  if (verb->check) verb->check(step, pointer, context);
  if (step.contains("expect"))
    CheckExpect(*verb, step["expect"], Member(pointer, "expect"), diagnostics);
}

}  // namespace

bool IsReservedVariable(const std::string& name) { return name == "ZYNHOST_SETTINGS_DIR"; }

bool ParseScenario(const std::string& text, Json& document, Diagnostics& diagnostics,
                   SourcePositions* positions) {
  const std::size_t tooDeep = TooDeepAt(text);
  if (tooDeep != std::string::npos) {
    int line = 0;
    int column = 0;
    LineAndColumn(text, tooDeep, line, column);
    diagnostics.AtPosition(
        line, column, "nesting deeper than " + std::to_string(kMaxNesting) + " arrays and objects");
    document = Json();
    return false;
  }
  PositionedParser parser(document);
  if (Json::sax_parse(text, &parser) && !parser.Failed()) {
    // A second pass over the text finds where members start and which names repeat. The built
    // document cannot tell, because an object in it holds one value for a name.
    SourcePositions scanned = ScanPositions(text);
    for (const auto& [pointer, offset] : scanned.duplicates) {
      int line = 0;
      int column = 0;
      LineAndColumn(text, offset, line, column);
      diagnostics.AtPointerAndPosition(pointer, line, column,
                                       "this member is already given in its object");
    }
    // Read before the move below, which may empty the list. Unlike a syntax error, a repeated name
    // leaves the document and the positions filled, although the result is false.
    const bool unique = scanned.duplicates.empty();
    if (positions != nullptr) *positions = std::move(scanned);
    return unique;
  }
  // A position of 5 puts the fault at offset 4. Position 0 is kept apart because subtracting 1
  // from the unsigned value would wrap.
  int line = 0;
  int column = 0;
  // The position is the 1-based count of characters read, the last one
  // being where the fault showed.
  LineAndColumn(text, parser.ErrorPosition() == 0 ? 0 : parser.ErrorPosition() - 1, line, column);
  diagnostics.AtPosition(line, column, parser.ErrorText());
  // Drops whatever the parser had built before the fault, so the caller is left with null and not
  // with part of a document.
  document = Json();
  return false;
}

void PlaceDiagnostics(const std::string& text, const SourcePositions& positions,
                      Diagnostics& diagnostics) {
  diagnostics.Locate([&](const std::string& pointer, int& line, int& column) {
    const auto found = positions.offsets.find(pointer);
    // A pointer that the text has no offset for is answered with false, with line and column
    // untouched.
    if (found == positions.offsets.end()) return false;
    LineAndColumn(text, found->second, line, column);
    return true;
  });
}

void CheckScenario(const Json& document, const Registry& registry, Diagnostics& diagnostics) {
  // One table of names serves the whole document: sections declare into it, and the steps, checked
  // last, resolve against it.
  Names names;
  CheckContext context{names, diagnostics};
  if (!document.is_object()) {
    diagnostics.AtPointer("", "a scenario is a JSON object, got " + TypeName(document));
    return;
  }
  // None of these is required, so an empty object passes. The sections' names come from the
  // registry, so a newly registered one is accepted without a change here.
  std::vector<std::string> allowed = {"$schema", "description", "env", "steps"};
  for (const SectionSpec* section : registry.Sections()) allowed.push_back(section->name);
  CheckMembers(document, "", allowed, {}, context);

  if (document.contains("$schema") && !document["$schema"].is_string()) {
    diagnostics.AtPointer(
        "/$schema", "expected the schema's address (a text), got " + TypeName(document["$schema"]));
  }
  if (document.contains("description") && !document["description"].is_string()) {
    diagnostics.AtPointer("/description",
                          "expected a text, got " + TypeName(document["description"]));
  }
  if (document.contains("env")) CheckEnv(document["env"], "/env", diagnostics);
  // Goes by the registry's order, not the order in the document, so a section can rely on names
  // from those registered ahead of it wherever the scenario writes them.
  for (const SectionSpec* section : registry.Sections()) {
    if (document.contains(section->name)) {
      section->check(document[section->name], Member("", section->name), context);
    }
  }
  if (!document.contains("steps")) return;
  const Json& steps = document["steps"];
  if (!steps.is_array()) {
    diagnostics.AtPointer("/steps", "expected an array of steps, got " + TypeName(steps));
    return;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    CheckStep(steps[i], Element("/steps", i), registry, context);
  }
}

}  // namespace navhost
