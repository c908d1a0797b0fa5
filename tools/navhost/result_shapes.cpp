// tools/navhost/result_shapes.cpp - the result shapes of the verbs, and checking expected values
// against them.
#include "tools/navhost/result_shapes.h"

#include <map>

namespace navhost {

namespace {

// Kept as text and parsed with the other entries, so the three colour verbs cannot drift apart.
constexpr const char* kColour =
    R"({"red": "number", "green": "number", "blue": "number", "hex": "text"})";

// Verb name, then its results' shapes.
const std::map<std::string, Json>& Shapes() {
  // Built on the first call and kept for the rest of the program, so references into the map stay
  // valid.
  static const std::map<std::string, Json> shapes = [] {
    // The notation: a string names a scalar type, and a trailing ? allows null; an array holds one
    // shape that applies to each element; an object lists the members a value may have. An object
    // whose sole member is "?" wraps an array or object that may be null, as a suffix cannot be
    // put on those.
    const std::map<std::string, const char*> texts = {
        {"get-list", R"({"values": ["text"]})"},
        {"get-separator", R"({"separator": "text"})"},
        {"option", R"({"active": "boolean"})"},
        {"nav-color", kColour},
        {"examine-color", kColour},
        {"tnb-color", kColour},
        {"record-level", R"({"level": "integer"})"},
        {"fault", R"({"seed": "integer"})"},
        {"path-included", R"({"included": "boolean", "trace": ["text"]})"},
        {"root-path", R"({"path": ["text"]})"},
        {"root-path-for-open", R"({"path": ["text"]})"},
        {"window-root", R"({"root": "text?"})"},
        {"ui-path-name", R"({"name": "text"})"},
        {"select-editor", R"({"callbacks": "integer"})"},
        {"selected-editor", R"({"editor": "text?", "callbacks": "integer"})"},
        {"close-editor", R"({"called": "integer", "callbacks": "integer"})"},
        {"notify-deleted", R"({"notifications": [{"call": "text", "objects": ["text"]}]})"},
        {"notify-updated", R"({"notifications": [{"call": "text", "objects": ["text"]}]})"},
        {"plm-root", R"({"root": "boolean"})"},
        {"plm-roots", R"({"roots": ["text?"]})"},
        {"filtered-root", R"({"root": "text?"})"},
        {"highlight", R"({"selection": [{"?": ["text"]}]})"},
        {"register-doc", R"({"registered": ["text?"], "providers": "integer"})"},
        {"open", R"({"load": {"?": {"identifiers": ["text"], "densityLevel": "integer",
                     "applyFilterOnExplore": "integer", "state": "integer",
                     "committed": "boolean", "loaded": ["text"], "roots": ["text"]}},
                     "callback": ["text"]})"},
        {"opened-element", R"({"element": "text?"})"},
    };
    // Every text is parsed at once, so a malformed entry throws at the first lookup, whichever
    // verb was asked for.
    std::map<std::string, Json> parsed;
    for (const auto& [verb, text] : texts) parsed[verb] = Json::parse(text);
    return parsed;
  }();
  return shapes;
}

// Words for an error message, one level deep: "text?" gives "a text or null", while an array is
// just "an array", since faults inside it are reported at their own pointers. The tokens must
// match those CheckExpectedValue tests.
std::string Describe(const Json& shape) {
  if (shape.is_string()) {
    std::string token = shape.get<std::string>();
    const bool nullable = !token.empty() && token.back() == '?';
    if (nullable) token.pop_back();
    const std::string word = token == "integer"   ? "an integer"
                             : token == "boolean" ? "true or false"
                             : token == "number"  ? "a number"
                                                  : "a text";
    return nullable ? word + " or null" : word;
  }
  if (shape.is_array()) return "an array";
  if (shape.size() == 1 && shape.contains("?")) return Describe(shape["?"]) + " or null";
  return "an object";
}

}  // namespace

// Gives a null Json when the verb or the result has no entry. Callers must test for that before
// checking a value: CheckExpectedValue would take a null shape for an object without members.
const Json& ResultShape(const std::string& verb, const std::string& result) {
  static const Json kNone;
  const auto found = Shapes().find(verb);
  if (found == Shapes().end() || !found->second.contains(result)) return kNone;
  return found->second[result];
}

// Walks shape and value together and goes on after a fault, so one pass reports them all. Members
// of the shape that `expected` leaves out are not faults: an expectation may name just part of a
// result.
void CheckExpectedValue(const Json& shape, const Json& expected, const std::string& pointer,
                        Diagnostics& diagnostics) {
  const auto wrong = [&] {
    diagnostics.AtPointer(pointer, "expected " + Describe(shape) + ", got " + TypeName(expected));
  };
  if (shape.is_string()) {
    std::string token = shape.get<std::string>();
    const bool nullable = !token.empty() && token.back() == '?';
    if (nullable) token.pop_back();
    // Must come before the type test, which null would fail for every token.
    if (nullable && expected.is_null()) return;
    // An "integer" refuses 3.0, which the parser stores as a float; a "number" accepts both 3 and
    // 3.0.
    const bool fits = token == "integer"   ? expected.is_number_integer()
                      : token == "number"  ? expected.is_number()
                      : token == "boolean" ? expected.is_boolean()
                                           : expected.is_string();
    if (!fits) wrong();
    return;
  }
  if (shape.is_array()) {
    if (!expected.is_array()) return wrong();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      CheckExpectedValue(shape[0], expected[i], Element(pointer, i), diagnostics);
    }
    return;
  }
  // The wrapper is not part of the value, so the pointer stays the same. This has to precede the
  // object case, which would take "?" for a member name.
  if (shape.size() == 1 && shape.contains("?")) {
    if (!expected.is_null()) CheckExpectedValue(shape["?"], expected, pointer, diagnostics);
    return;
  }
  if (!expected.is_object()) return wrong();
  for (const auto& member : expected.items()) {
    if (!shape.contains(member.key())) {
      std::vector<std::string> known;
      for (const auto& name : shape.items()) known.push_back(name.key());
      const std::string hint = NameHint(member.key(), known, "it has");
      diagnostics.AtPointer(Member(pointer, member.key()),
                            "no member \"" + member.key() + "\"" + hint);
      // There is no shape to go on with, and operator[] on a const Json requires the key to exist.
      continue;
    }
    CheckExpectedValue(shape[member.key()], member.value(), Member(pointer, member.key()),
                       diagnostics);
  }
}

}  // namespace navhost
