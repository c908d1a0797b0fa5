// tools/navhost/verbs_settings.cpp - verbs over ZYNPLMSettings: attribute lists, the separator,
// commit.
//
// Each verb obtains its settings object as the navigator's libraries do: with
// "repo" (and "kind", "settings" or "preference") through
// GetSettings(name, kind), without it through GetSettings(). The library's
// current-object rule therefore holds across the steps of a scenario. Every
// object obtained is deleted at teardown, before the leak check.
#include <set>
#include <string>

#include "platform/zyn_collections.h"
#include "public/plm_settings.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace navhost {

namespace {

// Owns the settings objects obtained during a run. It lives in the run context, so an object used
// by one step stays alive for the later ones and is deleted with this state.
class SettingsState final : public RunState {
 public:
  ~SettingsState() override {
    for (ZYNPLMSettings* settings : obtained_) delete settings;
  }
  ZYNPLMSettings* Obtain(const Json& step) {
    ZYNPLMSettings* settings = nullptr;
    // "repo" alone decides which overload is called. "kind" matters only beside it: "preference"
    // gives 0, while "settings" or an absent kind gives 1.
    if (step.contains("repo")) {
      const unsigned char kind =
          step.value("kind", std::string("settings")) == "preference" ? 0 : 1;
      settings = ZYNPLMSettings::GetSettings(step["repo"].get<std::string>().c_str(), kind);
    } else {
      settings = ZYNPLMSettings::GetSettings();
    }
    // GetSettings may hand out the same object to several steps. The set keeps each pointer once,
    // so the destructor does not delete an object twice.
    obtained_.insert(settings);
    return settings;
  }

 private:
  std::set<ZYNPLMSettings*> obtained_;
};

// Every settings verb gets its object through here, which is what puts it under the ownership of
// SettingsState. A handler must not delete the pointer itself.
ZYNPLMSettings* Obtain(const Json& step, RunContext& context) {
  return context.State<SettingsState>().Obtain(step);
}

ArgSpec RepoArg() {
  return ArgSpec{"repo",
                 ArgType::kString,
                 false,
                 "repository of the settings object (GetSettings(repo, kind)); "
                 "absent: GetSettings()",
                 {},
                 {}};
}

// The two choices must stay in step with SettingsState::Obtain, which compares with "preference"
// and treats any other text as "settings".
ArgSpec KindArg() {
  return ArgSpec{"kind",
                 ArgType::kChoice,
                 false,
                 R"("settings" (the default) or "preference")",
                 {"settings", "preference"},
                 {}};
}

// Obtain ignores "kind" when "repo" is absent, so the step would quietly work on another object
// than its author expects. That is reported here instead.
void CheckKindNeedsRepo(const Json& step, const std::string& pointer, CheckContext& context) {
  if (step.contains("kind") && !step.contains("repo")) {
    context.diagnostics.AtPointer(
        Member(pointer, "kind"),
        R"("kind" chooses the repository kind of "repo", which is missing)");
  }
}

// Exactly one of "keys" (the list forms) and "parts" (three strings).
void CheckKeysOrParts(const Json& step, const std::string& pointer, CheckContext& context) {
  CheckKindNeedsRepo(step, pointer, context);
  const bool keys = step.contains("keys");
  const bool parts = step.contains("parts");
  // Equal flags mean that both or neither were given. The return avoids further messages about
  // "parts" when the form itself is still undecided.
  if (keys == parts) {
    context.diagnostics.AtPointer(pointer,
                                  "give either \"keys\" (a list of key parts) or "
                                  "\"parts\" (exactly three key parts)");
    return;
  }
  // The count is taken only from an array; a value of another type is left to the argument's own
  // type check. Two or four parts are rejected here because KeyParts reads indexes 0 to 2 without
  // testing the size.
  if (parts && step["parts"].is_array() && step["parts"].size() != 3) {
    context.diagnostics.AtPointer(
        Member(pointer, "parts"),
        "expected exactly three key parts, got " + std::to_string(step["parts"].size()));
  }
  // GetList looks at "from" only in its "parts" branch, so beside "keys" it would have no effect.
  if (step.contains("from") && !parts) {
    context.diagnostics.AtPointer(Member(pointer, "from"),
                                  R"("from" reads three "parts" from a named repository)");
  }
}

// Builds the narrow list in the order of the JSON array; an empty array gives an empty list. Each
// element must already be a string, since get<std::string>() throws on other types.
ZYNListValZYNString NarrowList(const Json& values) {
  ZYNListValZYNString list;
  for (const Json& value : values) list.Append(ZYNString(value.get<std::string>().c_str()));
  return list;
}

// The same conversion for the "parts" forms, whose values the library takes as Unicode strings.
ZYNListValZYNUnicodeString UnicodeList(const Json& values) {
  ZYNListValZYNUnicodeString list;
  for (const Json& value : values) list.Append(ZYNUnicodeString(value.get<std::string>().c_str()));
  return list;
}

// The platform lists count from 1 to Size() inclusive, unlike the JSON array being filled. An
// empty list gives an empty array, not null.
Json ListJson(const ZYNListValZYNString& list) {
  Json json = Json::array();
  for (int i = 1; i <= list.Size(); ++i) json.push_back(std::string(list[i].CastToCharPtr()));
  return json;
}

Json ListJson(const ZYNListValZYNUnicodeString& list) {
  Json json = Json::array();
  for (int i = 1; i <= list.Size(); ++i) json.push_back(std::string(list[i].ConvertToChar()));
  return json;
}

// The three key parts of the four-string forms, from the step's "parts"
// (checked to be three strings).
struct KeyParts {
  // Needs an array of at least three strings, which the verbs' checks establish before the
  // handlers run.
  explicit KeyParts(const Json& parts)
      : first(parts[0].get<std::string>().c_str()),
        second(parts[1].get<std::string>().c_str()),
        third(parts[2].get<std::string>().c_str()) {}
  ZYNString first;
  ZYNString second;
  ZYNString third;
};

// The form of the key chooses the overload: "keys" goes with narrow values, "parts" with Unicode
// ones. CheckKeysOrParts has made sure that exactly one form is present.
StepResult SetList(const Json& step, RunContext& context) {
  ZYNPLMSettings* settings = Obtain(step, context);
  if (step.contains("keys")) {
    return WithStatus(settings->SetAttrsList(NarrowList(step["keys"]), NarrowList(step["values"])));
  }
  const KeyParts parts(step["parts"]);
  return WithStatus(
      settings->SetAttrsList(parts.first, parts.second, parts.third, UnicodeList(step["values"])));
}

// Reads with the overload that matches the key form. "values" is added whatever the status, so
// after a failed read it shows what the call left in the list, which is empty if nothing was
// written.
StepResult GetList(const Json& step, RunContext& context) {
  ZYNPLMSettings* settings = Obtain(step, context);
  StepResult result;
  if (step.contains("keys")) {
    ZYNListValZYNString values;
    // WithStatus supplies a whole new result, so "values" must be set after this assignment and
    // not before.
    result = WithStatus(settings->GetAttrsList(NarrowList(step["keys"]), values));
    result.results["values"] = ListJson(values);
    return result;
  }
  const KeyParts parts(step["parts"]);
  ZYNListValZYNUnicodeString values;
  // "from" passes a repository name as an extra first argument. The settings object itself is
  // still the one chosen by "repo" and "kind", so the two names may differ.
  if (step.contains("from")) {
    const ZYNString repository(step["from"].get<std::string>().c_str());
    result = WithStatus(
        settings->GetAttrsList(repository, parts.first, parts.second, parts.third, values));
  } else {
    result = WithStatus(settings->GetAttrsList(parts.first, parts.second, parts.third, values));
  }
  result.results["values"] = ListJson(values);
  return result;
}

// The separator is reported even when the status is a failure; it then holds whatever the call
// left in the initially empty string.
StepResult GetSeparator(const Json& step, RunContext& context) {
  ZYNUnicodeString separator;
  StepResult result = WithStatus(Obtain(step, context)->GetSeparator(separator));
  result.results["separator"] = std::string(separator.ConvertToChar());
  return result;
}

StepResult SetSeparator(const Json& step, RunContext& context) {
  ZYNUnicodeString separator(step["separator"].get<std::string>().c_str());
  return WithStatus(Obtain(step, context)->SetSeparator(separator));
}

// The object is obtained afresh for this step, so what gets saved depends on this step's own
// "repo" and "kind" and on the library's rule for GetSettings().
StepResult Commit(const Json& step, RunContext& context) {
  return WithStatus(Obtain(step, context)->Commit());
}

}  // namespace

// Each handler here returns a status, hence the true flag in every entry. "keys" and "parts" are
// both declared optional because a single argument spec cannot say that exactly one is needed;
// CheckKeysOrParts enforces that.
void RegisterSettingsVerbs(Registry& registry) {
  const ArgSpec keys{"keys", ArgType::kStringList, false, "key parts, list form (at least two)", {},
                     {}};
  const ArgSpec parts{"parts", ArgType::kStringList, false, "exactly three key parts", {}, {}};
  registry.AddVerb(
      VerbSpec{"set-list",
               "settings",
               R"(SetAttrsList: store "values" under "keys" or "parts")",
               {RepoArg(), KindArg(), keys, parts,
                ArgSpec{"values", ArgType::kStringList, true, "the list to store", {}, {}}},
               true,
               {},
               CheckKeysOrParts,
               SetList});
  registry.AddVerb(VerbSpec{
      "get-list",
      "settings",
      "GetAttrsList: read the list under \"keys\" or \"parts\" (with \"from\": of that settings "
      "repository)",
      {RepoArg(), KindArg(), keys, parts,
       ArgSpec{"from", ArgType::kString, false, "repository to read (four-string form)", {}, {}}},
      true,
      {"values"},
      CheckKeysOrParts,
      GetList});
  // Without key arguments there is no form to choose, so this verb and the two after it need just
  // the check that "kind" comes with "repo".
  registry.AddVerb(VerbSpec{"get-separator",
                            "settings",
                            "GetSeparator: the attribute \"Separator\"",
                            {RepoArg(), KindArg()},
                            true,
                            {"separator"},
                            CheckKindNeedsRepo,
                            GetSeparator});
  registry.AddVerb(
      VerbSpec{"set-separator",
               "settings",
               "SetSeparator: write the attribute \"Separator\"",
               {RepoArg(), KindArg(),
                ArgSpec{"separator", ArgType::kString, true, "the text to write", {}, {}}},
               true,
               {},
               CheckKindNeedsRepo,
               SetSeparator});
  registry.AddVerb(VerbSpec{"commit",
                            "settings",
                            "Commit: save the repository to its file",
                            {RepoArg(), KindArg()},
                            true,
                            {},
                            CheckKindNeedsRepo,
                            Commit});
}

}  // namespace navhost
