// tools/navhost/registry.h - the verbs and scenario sections navhost knows, and how each is
// described.
//
// Every group of verbs and every scenario section lives in a source file of
// its own and adds itself here through one registration function. A verb
// declares its arguments (names, types, which are required, which names they
// refer to) and the results a step may expect, so that a scenario is checked
// whole, with the JSON pointer of each fault, before anything runs. A section
// checks its own value and declares the names of the objects it will build;
// at run time it builds them in the host.
//
// The registry is filled once at start-up and read-only afterwards.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_REGISTRY_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_REGISTRY_H

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "tools/navhost/diagnostics.h"

namespace navhost {

using Json = nlohmann::ordered_json;

class RunContext;

// The names that the sections of a scenario declare, each with its kind
// ("object", "document", "editor", "layout", "window", "window3d",
// "reference", "instance", ...).
class Names {
 public:
  // False (and nothing declared) when the name is already taken.
  bool Declare(const std::string& name, const std::string& kind);
  // The kind of `name`, or "" when no section declares it.
  std::string KindOf(const std::string& name) const;
  // Whether any name of `kind` is declared.
  bool HasKind(const std::string& kind) const;
  // The declared names of the given kinds (of every kind when empty).
  std::vector<std::string> OfKinds(const std::set<std::string>& kinds) const;
  bool Empty() const { return kinds_.empty(); }

 private:
  std::map<std::string, std::string> kinds_;
};

struct CheckContext {
  Names& names;
  Diagnostics& diagnostics;
};

enum class ArgType {
  kString,      // a JSON string
  kStringList,  // an array of strings
  kInt,         // an integer that fits an int
  kBool,        // true or false
  kChoice,      // one of `choices`
  kName,        // the name of a declared object
  kNameList,    // an array of names of declared objects: a path, top first
  kPathList,    // an array of paths
  kAny,         // any JSON value: the verb's own check looks at it
};

struct ArgSpec {
  std::string name;
  ArgType type = ArgType::kString;
  bool required = false;
  std::string help;
  std::vector<std::string> choices;  // kChoice
  std::set<std::string> kinds;       // kName, kNameList, kPathList: allowed kinds (empty: any)
  bool nullable = false;             // JSON null is accepted too (a null pointer)
};

// The argument "start" of a verb whose call takes an in-out handle: the
// declared object the caller's handle holds before the call (absent: null).
inline ArgSpec StartHandleArg() {
  return ArgSpec{
      "start", ArgType::kName, false, "what the caller's handle holds before the call", {}, {}};
}

// What a step gives back: its status (when the operation returns one), its
// named results, and for some verbs a drawing (lines of text) that shows the
// scene after the step.
struct StepResult {
  bool hasStatus = false;
  HRESULT status = S_OK;
  Json results = Json::object();
  // How the text output shows the results, label and text, when the verb
  // knows better than the generic form (a colour on one line, paths as
  // names joined by " / "); empty: each result on a line of its own.
  std::vector<std::pair<std::string, std::string>> lines;
  std::vector<std::string> drawing;
  // The same picture as data, for a printer that draws it itself (one
  // object per tree: picture.h), or empty.
  Json trees = Json::array();
};

// The result of a step whose operation returned `status`, before its named
// results are added.
inline StepResult WithStatus(HRESULT status) {
  StepResult result;
  result.hasStatus = true;
  result.status = status;
  return result;
}

struct VerbSpec {
  std::string name;
  std::string group;
  std::string summary;
  std::vector<ArgSpec> args;
  bool hasStatus = false;
  std::vector<std::string> results;  // result names a step may expect, besides "status"
  // Checks beyond the declared argument types (combinations of arguments,
  // counts, ...); may be empty.
  std::function<void(const Json& step, const std::string& pointer, CheckContext& context)> check;
  std::function<StepResult(const Json& step, RunContext& context)> run;
};

// One member of a section's object, declared once: what `navhost schema`
// says of it and the JSON Schema of its value; a section whose check and
// build walk their value member by member also give the member's part of
// each, phase by phase (see sections.h).
struct SectionMember {
  std::string name;
  std::string description;
  Json schema = Json::object();  // of its value, without the description
};

struct SectionSpec {
  std::string name;
  std::string summary;
  int order = 0;  // sections are built in increasing order
  // Checks the section's value and declares the names of what it builds.
  std::function<void(const Json& value, const std::string& pointer, CheckContext& context)> check;
  // Builds what the value describes; runs only on a scenario that checked clean.
  std::function<void(const Json& value, RunContext& context)> build;
  // The members its object may have, in the order they are checked and
  // built; none for a section whose members are names of its own choosing
  // (repositories), which `entries` then describes.
  std::vector<SectionMember> members;
  SectionMember entries;
};

class Registry {
 public:
  // The registry with every group of verbs and every section.
  static const Registry& Get();

  void AddVerb(VerbSpec verb);
  void AddSection(SectionSpec section);

  const VerbSpec* FindVerb(const std::string& name) const;
  const SectionSpec* FindSection(const std::string& name) const;
  const std::vector<VerbSpec>& Verbs() const { return verbs_; }
  std::vector<std::string> VerbNames() const;
  // Sections in build order.
  std::vector<const SectionSpec*> Sections() const;

 private:
  std::vector<VerbSpec> verbs_;
  std::vector<SectionSpec> sections_;
};

// The registration functions, one per source file.
void RegisterSettingsSections(Registry& registry);
void RegisterSettingsVerbs(Registry& registry);
void RegisterOptionVerbs(Registry& registry);
void RegisterStructureSections(Registry& registry);
void RegisterFrameSections(Registry& registry);
void RegisterFrameVerbs(Registry& registry);
void RegisterStructureVerbs(Registry& registry);
void RegisterFilteredOpenVerbs(Registry& registry);
void RegisterHostVerbs(Registry& registry);

// --- Helpers for sections and verbs ----------------------------------------------

// The name of a status as the host gives it ("S_OK", "S_FALSE", "E_FAIL",
// "E_INVALIDARG", ..., or "0x" and eight hexadecimal digits).
std::string StatusName(HRESULT status);
// The status named `text` (one of the host's names, or a "0x" hexadecimal
// value); false when `text` names none.
bool ParseStatus(const std::string& text, HRESULT& status);

// Whether `value` is an integer from `low` to `high`, read as the JSON parser
// stored it (a number above the signed range is unsigned, never wrapped).
bool IntegerIn(const Json& value, long long low, long long high);

// "a string", "an array", ...: the JSON type of `value`, for messages.
std::string TypeName(const Json& value);
// Checks that `value` is of `type` (and, for names, declared with an allowed
// kind); reports at `pointer` otherwise.
void CheckValue(const ArgSpec& rule, const Json& value, const std::string& pointer,
                CheckContext& context);
// Checks that `value` is an object whose members are all among `allowed`,
// and that those of `required` are present.
bool CheckMembers(const Json& value, const std::string& pointer,
                  const std::vector<std::string>& allowed, const std::vector<std::string>& required,
                  CheckContext& context);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_REGISTRY_H
