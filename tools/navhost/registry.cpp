// tools/navhost/registry.cpp - the registry of verbs and sections, and the argument checks they
// share.
#include "tools/navhost/registry.h"

#include <algorithm>
#include <climits>

#include "host/control/control.h"
#include "tools/navhost/result_shapes.h"

namespace navhost {

// Keeps the names a script declares with their kinds, holds the one table of verbs and sections,
// and checks argument values against their rules. The table is filled on the first call of
// Registry::Get and is read-only from then on. The checks throw nothing for a wrong value: they
// add a diagnostic at the value's pointer and go on, so one pass can report several mistakes.
// Names have to be declared in the context before a check looks them up, and a name declared twice
// keeps its first kind.
bool Names::Declare(const std::string& name, const std::string& kind) {
  return kinds_.emplace(name, kind).second;
}

// An empty result means that the name was never declared; CheckName relies on this, so a kind must
// not itself be empty.
std::string Names::KindOf(const std::string& name) const {
  const auto found = kinds_.find(name);
  return found == kinds_.end() ? std::string() : found->second;
}

// An empty set of kinds asks for all names, the same meaning it has in an ArgSpec.
std::vector<std::string> Names::OfKinds(const std::set<std::string>& kinds) const {
  std::vector<std::string> names;
  for (const auto& [name, kind] : kinds_) {
    if (kinds.empty() || kinds.count(kind) != 0) names.push_back(name);
  }
  return names;
}

// The map is keyed by name, so finding a kind takes a walk through its entries.
bool Names::HasKind(const std::string& kind) const {
  for (const auto& [name, declared] : kinds_) {
    if (declared == kind) return true;
  }
  return false;
}

const Registry& Registry::Get() {
  // A local static is initialised once, on the first call, even when several threads arrive
  // together. Building through a lambda lets the registry be filled and checked before anyone can
  // see it, and const afterwards.
  static const Registry registry = [] {
    Registry built;
    RegisterSettingsSections(built);
    RegisterSettingsVerbs(built);
    RegisterOptionVerbs(built);
    RegisterStructureSections(built);
    RegisterFrameSections(built);
    RegisterFrameVerbs(built);
    RegisterStructureVerbs(built);
    RegisterFilteredOpenVerbs(built);
    RegisterHostVerbs(built);
    // Each result a verb lists must have a shape. A gap ends the process at the first use of the
    // registry, whichever verb was asked for, so a forgotten shape shows up at once. ResultShape
    // runs while the static is still being initialised, so it must not call Get().
    for (const VerbSpec& verb : built.Verbs()) {
      for (const std::string& result : verb.results) {
        if (ResultShape(verb.name, result).is_null()) {
          std::fprintf(stderr, "navhost: the result \"%s\" of \"%s\" has no shape\n",
                       result.c_str(), verb.name.c_str());
          std::abort();
        }
      }
    }
    return built;
  }();
  return registry;
}

void Registry::AddVerb(VerbSpec verb) { verbs_.push_back(std::move(verb)); }

void Registry::AddSection(SectionSpec section) { sections_.push_back(std::move(section)); }

// Returns the first verb of that name, or null; AddVerb does not refuse a duplicate, and a later
// one would stay hidden behind the first. The pointer leads into the registry's own storage, which
// for the registry from Get() no longer changes.
const VerbSpec* Registry::FindVerb(const std::string& name) const {
  for (const VerbSpec& verb : verbs_) {
    if (verb.name == name) return &verb;
  }
  return nullptr;
}

std::vector<std::string> Registry::VerbNames() const {
  std::vector<std::string> names;
  for (const VerbSpec& verb : verbs_) names.push_back(verb.name);
  return names;
}

const SectionSpec* Registry::FindSection(const std::string& name) const {
  for (const SectionSpec& section : sections_) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

std::vector<const SectionSpec*> Registry::Sections() const {
  std::vector<const SectionSpec*> ordered;
  for (const SectionSpec& section : sections_) ordered.push_back(&section);
  // A stable sort keeps sections of equal order in the order they were registered, so the calls in
  // Get() decide between them.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SectionSpec* a, const SectionSpec* b) { return a->order < b->order; });
  return ordered;
}

std::string StatusName(HRESULT status) { return zynhost::control::StatusName(status); }

bool ParseStatus(const std::string& text, HRESULT& status) {
  return zynhost::control::StatusFromName(text, &status);
}

bool IntegerIn(const Json& value, long long low, long long high) {
  // Unsigned values come first because is_number_integer() is true for them as well, and reading
  // one above the range of long long as signed would change its value: 18446744073709551615 would
  // turn into -1 and pass a check for an int.
  if (value.is_number_unsigned()) {
    // The signs of the bounds are tested before the casts, since a negative bound cast to unsigned
    // would become a huge number. No unsigned value is below a low of 0 or less, so that side then
    // needs no comparison.
    return high >= 0 && value.get<unsigned long long>() <= static_cast<unsigned long long>(high) &&
           (low <= 0 || value.get<unsigned long long>() >= static_cast<unsigned long long>(low));
  }
  // A float is refused even when it is whole, such as 2.0.
  if (!value.is_number_integer()) return false;
  const long long number = value.get<long long>();
  return number >= low && number <= high;
}

std::string TypeName(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}

namespace {

// Goes by the first letter alone, and only in lower case.
std::string WithArticle(const std::string& word) {
  const bool vowel = !word.empty() && std::string("aeiou").find(word[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + word;
}

// Joins the kinds in the set's sorted order: {"item", "path"} gives "an item or a path".
std::string KindList(const std::set<std::string>& kinds) {
  std::string text;
  for (const std::string& kind : kinds) {
    if (!text.empty()) text += " or ";
    text += WithArticle(kind);
  }
  return text;
}

void CheckName(const ArgSpec& rule, const Json& value, const std::string& pointer,
               CheckContext& context) {
  if (!value.is_string()) {
    context.diagnostics.AtPointer(pointer, "expected a name (a string), got " + TypeName(value));
    return;
  }
  const std::string name = value.get<std::string>();
  const std::string kind = context.names.KindOf(name);
  // An undeclared name is reported apart from one of the wrong kind, and the suggestions are
  // limited to names this argument would accept.
  if (kind.empty()) {
    context.diagnostics.AtPointer(pointer, "unknown object name \"" + name + "\"" +
                                               DidYouMean(name, context.names.OfKinds(rule.kinds)));
    return;
  }
  // A rule without kinds accepts a name of any kind.
  if (!rule.kinds.empty() && rule.kinds.count(kind) == 0) {
    context.diagnostics.AtPointer(
        pointer, "\"" + name + "\" is " + WithArticle(kind) + ", expected " + KindList(rule.kinds));
  }
}

void CheckNameList(const ArgSpec& rule, const Json& value, const std::string& pointer,
                   CheckContext& context) {
  if (!value.is_array()) {
    context.diagnostics.AtPointer(pointer,
                                  "expected a path (an array of names), got " + TypeName(value));
    return;
  }
  // Each element is checked at its own pointer, so one bad name does not hide the next. An empty
  // path passes.
  for (std::size_t i = 0; i < value.size(); ++i) {
    CheckName(rule, value[i], Element(pointer, i), context);
  }
}

}  // namespace

void CheckValue(const ArgSpec& rule, const Json& value, const std::string& pointer,
                CheckContext& context) {
  Diagnostics& out = context.diagnostics;
  // Tested ahead of the switch so that it holds for every type. It covers the value itself only: a
  // null inside a list is still reported.
  if (rule.nullable && value.is_null()) return;
  switch (rule.type) {
    case ArgType::kString:
      if (!value.is_string()) out.AtPointer(pointer, "expected a string, got " + TypeName(value));
      return;
    case ArgType::kStringList:
      if (!value.is_array()) {
        out.AtPointer(pointer, "expected an array of strings, got " + TypeName(value));
        return;
      }
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string()) {
          out.AtPointer(Element(pointer, i), "expected a string, got " + TypeName(value[i]));
        }
      }
      return;
    case ArgType::kInt: {
      // The message names the JSON type, so both 1.5 and 3000000000 read "got a number"; the
      // wording about fitting an int covers the second.
      if (!IntegerIn(value, INT_MIN, INT_MAX))
        out.AtPointer(pointer, "expected an integer that fits an int, got " + TypeName(value));
      return;
    }
    case ArgType::kBool:
      if (!value.is_boolean())
        out.AtPointer(pointer, "expected true or false, got " + TypeName(value));
      return;
    case ArgType::kChoice: {
      std::string choices;
      for (const std::string& choice : rule.choices) {
        choices += (choices.empty() ? "\"" : ", \"") + choice + "\"";
      }
      // The string test has to come first, as get<std::string>() throws on another type.
      if (!value.is_string() || std::find(rule.choices.begin(), rule.choices.end(),
                                          value.get<std::string>()) == rule.choices.end()) {
        out.AtPointer(pointer, "expected one of " + choices);
      }
      return;
    }
    case ArgType::kName:
      CheckName(rule, value, pointer, context);
      return;
    case ArgType::kNameList:
      CheckNameList(rule, value, pointer, context);
      return;
    case ArgType::kAny:
      return;
    case ArgType::kPathList:
      if (!value.is_array()) {
        out.AtPointer(pointer, "expected an array of paths, got " + TypeName(value));
        return;
      }
      // The rule's kinds apply to the names two levels down: the second name of the first path is
      // reported under element 0, then element 1.
      for (std::size_t i = 0; i < value.size(); ++i) {
        CheckNameList(rule, value[i], Element(pointer, i), context);
      }
      return;
  }
}

// Looks at which members are there, not at their values. False means that at least one diagnostic
// was added, and both loops run to the end so that all unknown and missing members are named
// together.
bool CheckMembers(const Json& value, const std::string& pointer,
                  const std::vector<std::string>& allowed, const std::vector<std::string>& required,
                  CheckContext& context) {
  if (!value.is_object()) {
    context.diagnostics.AtPointer(pointer, "expected an object, got " + TypeName(value));
    return false;
  }
  bool clean = true;
  for (const auto& member : value.items()) {
    if (std::find(allowed.begin(), allowed.end(), member.key()) == allowed.end()) {
      const std::string hint = NameHint(member.key(), allowed, "known");
      // An unknown member is reported at its own place, but a missing one has none, so it is
      // reported at the object that lacks it.
      context.diagnostics.AtPointer(Member(pointer, member.key()),
                                    "unknown member \"" + member.key() + "\"" + hint);
      clean = false;
    }
  }
  for (const std::string& name : required) {
    if (!value.contains(name)) {
      context.diagnostics.AtPointer(pointer, "missing member \"" + name + "\"");
      clean = false;
    }
  }
  return clean;
}

}  // namespace navhost
