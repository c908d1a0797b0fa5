// tools/navhost/verbs_filtered_open.cpp - verbs over the filtered open service and the host's PLM
// session.
//
// Services are named in the steps ("service", "service" by default) and made
// on first use, as a navigator command makes one; they live until teardown.
// The session serves the scenario's product structure while the steps run.
// After an open the step shows the load the session helpers prepared (density
// level, filter switch, what the commit loaded) and what the engine callback
// was told.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/session/session_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/plm_query.h"
#include "public/imm_filter_async_service.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"
#include "tools/navhost/structure_state.h"

namespace navhost {

namespace {

// Registers three verbs that open objects through a query filter, read back the opened element and
// script the session's answer about its roots. Their handlers reach one session and a map of named
// services through Session and Service, so a service opened in one step can be asked for its
// element in a later one. Open reads its arguments without checking them again and so depends on
// CheckOpen having accepted the step. It counts the session's load records before and after the
// call to tell whether that call prepared one.
class SessionState final : public RunState {
 public:
  ~SessionState() override {
    // The services have to go while the session still exists, since the helpers they give up
    // belong to it.
    services.clear();  // each gives up its session helpers
    session.reset();
  }
  std::unique_ptr<zynhost::scene::SessionScene> session;
  std::map<std::string, std::unique_ptr<ZYNImmFilterAsyncService>> services;
};

// The session state; the session is made on first use, after the structure
// it serves, so that it ends first.
SessionState& Session(RunContext& context) {
  StructureState& structure = Structure(context);
  SessionState& state = context.State<SessionState>();
  if (state.session == nullptr) {
    // Making the session is the host's own work, so the journal is paused for it; the pause ends
    // with this block.
    const JournalPause pause;
    state.session = std::make_unique<zynhost::scene::SessionScene>(*structure.scene);
  }
  return state;
}

// Goes through Session first, so a session exists before any service is made. Steps that give the
// same name share one service and what it has opened.
ZYNImmFilterAsyncService& Service(const Json& step, RunContext& context) {
  SessionState& state = Session(context);
  const std::string name = step.value("service", std::string("service"));
  // The reference is to the map's own slot: for a new name operator[] inserts an empty pointer
  // there, and the next line fills it in place.
  std::unique_ptr<ZYNImmFilterAsyncService>& service = state.services[name];
  if (service == nullptr) service = std::make_unique<ZYNImmFilterAsyncService>();
  return *service;
}

// Tells, one text per call, what the load told its engine callback.
class RecordingCallback : public ZYNPLMQueryEngineCB {
 public:
  // Keeps only a reference to the context, which must outlive the callback; Open makes the
  // callback on its stack for a single call.
  explicit RecordingCallback(const RunContext& context) : context_(context) {}
  void OnLoadStart(int rootCount) override {
    events_.push_back("start " + std::to_string(rootCount));
  }
  // The object is turned into its name at once, so no pointer is kept after the call. An object
  // named "bolt" at depth 1 gives "loaded bolt 1".
  void OnObjectLoaded(ZYNBaseUnknown* object, int depth) override {
    events_.push_back("loaded " + context_.NameOf(object) + " " + std::to_string(depth));
  }
  void OnLoadEnd(HRESULT status) override { events_.push_back("end " + StatusName(status)); }
  const std::vector<std::string>& Events() const { return events_; }

 private:
  const RunContext& context_;
  std::vector<std::string> events_;
};

// The name of the component an identifier stands for, or the identifier's text.
std::string IdentifierName(const ZYNPLMID& id, const RunContext& context,
                           const std::vector<std::string>& components) {
  // Identifiers are matched by their text: both sides go through IdText, and the first component
  // with equal text gives the name.
  std::string text = zynhost::scene::SessionScene::IdText(id);
  for (const std::string& name : components) {
    const ZYNBaseUnknown* component = context.Object(name);
    // The null test stands first so that Id is not handed a missing object.
    if (component != nullptr &&
        zynhost::scene::SessionScene::IdText(zynhost::scene::SessionScene::Id(component)) == text) {
      return name;
    }
  }
  return text;
}

// Makes the "load" result from one record. Open reads these members back by key to write its
// lines, so a key renamed here must change there and in the verb's expectations.
Json LoadJson(const zynhost::scene::LoadRecord& load, const RunContext& context,
              const std::vector<std::string>& components) {
  Json identifiers = Json::array();
  for (const ZYNPLMID& id : load.identifiers)
    identifiers.push_back(IdentifierName(id, context, components));
  return Json{{"identifiers", identifiers},
              {"densityLevel", load.densityLevel},
              {"applyFilterOnExplore", load.applyFilterOnExplore},
              {"state", load.state},
              {"committed", load.committed},
              {"loaded", load.loaded},
              {"roots", load.roots}};
}

// The step's "object" is the one candidate for naming identifiers. A step that gives
// "identificator" instead yields an empty list, and its identifiers then show as plain text.
std::vector<std::string> ComponentNames(const Json& step) {
  std::vector<std::string> names;
  if (step.contains("object") && step["object"].is_string())
    names.push_back(step["object"].get<std::string>());
  return names;
}

// Every element must be a string, since get throws on another type. ["a", "b"] gives "a, b" and an
// empty array gives "(none)".
std::string Joined(const Json& texts) {
  std::string joined;
  for (const Json& text : texts) joined += (joined.empty() ? "" : ", ") + text.get<std::string>();
  return joined.empty() ? "(none)" : joined;
}

// Works in three stages: the arguments are built with the journal paused, the service is called
// with it running, and the outcome is read with it paused again.
StepResult Open(const Json& step, RunContext& context) {
  ZYNImmFilterAsyncService& service = Service(step, context);
  zynhost::scene::SessionScene& session = *Session(context).session;
  ZYNIAdpPLMIdentificator* identificator = nullptr;
  ZYNIPLMQueryFilter* filter = nullptr;
  {
    // This pause must end before OpenInHBQ is called, hence the inner block, and hence the two
    // pointers declared outside it.
    const JournalPause pause;
    if (step.contains("object")) {
      identificator = session.Identificator(context.Object(step["object"].get<std::string>()));
    } else if (step["identificator"].get<std::string>() == "null") {
      identificator = session.NullIdentificator();
    } else {
      // E_FAIL is just the starting value. CheckOpen reports text that does not parse or that
      // means success, so the result of ParseStatus is not tested here.
      HRESULT status = E_FAIL;
      ParseStatus(step["identificator"].get<std::string>(), status);
      identificator = session.FailingIdentificator(status);
    }
    // "filter" has three cases: absent makes a default FilterSpec, null leaves the pointer null so
    // that the service gets no filter, and an object is read member by member below.
    if (!step.contains("filter")) filter = session.Filter(zynhost::scene::FilterSpec{});
    if (step.contains("filter") && step["filter"].is_object()) {
      zynhost::scene::FilterSpec wanted;
      for (const Json& type : step["filter"].value("types", Json::array())) {
        wanted.types.push_back(type.get<std::string>());
      }
      // A filter object may leave out either member: the types then stay empty and the depth is
      // -1.
      wanted.depth = step["filter"].value("depth", -1);
      filter = session.Filter(wanted);
    }
  }
  RecordingCallback callback(context);
  // The session's records include those of earlier steps, so the count is taken right before the
  // call. With 2 before and 3 after, the last record belongs to this step; with 2 after, "load" is
  // null.
  const std::size_t loadsBefore = session.Loads().size();
  StepResult result = WithStatus(
      service.OpenInHBQ(filter, identificator, step.value("callback", true) ? &callback : nullptr));

  const JournalPause pause;
  const std::vector<zynhost::scene::LoadRecord> loads = session.Loads();
  // If one call prepared several loads, the last of them is the one shown.
  result.results["load"] =
      loads.size() > loadsBefore ? LoadJson(loads.back(), context, ComponentNames(step)) : Json();
  result.results["callback"] = callback.Events();
  const Json& load = result.results["load"];
  if (load.is_null()) {
    result.lines.emplace_back("load", "none prepared");
  } else {
    result.lines.emplace_back(
        "load", Joined(load["identifiers"]) + ": density level " + load["densityLevel"].dump() +
                    ", apply filter on explore " + load["applyFilterOnExplore"].dump() +
                    ", state " + load["state"].dump() +
                    (load["committed"].get<bool>() ? ", committed" : ", not committed"));
    result.lines.emplace_back("loaded", Joined(load["loaded"]));
    result.lines.emplace_back("roots", Joined(load["roots"]));
  }
  result.lines.emplace_back(
      "callback", callback.Events().empty() ? "(none)" : Joined(result.results["callback"]));
  return result;
}

// Asks the service that an earlier "open" used under the same name; a name not used before gets a
// new service that this run has not opened anything with. The handle holds "start" before the
// call, so the result shows what the call left in it.
StepResult OpenedElement(const Json& step, RunContext& context) {
  ZYNImmFilterAsyncService& service = Service(step, context);
  ZYNBaseUnknown_var element = HandleToMember(step, "start", context);
  StepResult result = WithStatus(service.GetOpenedElement(element));
  result.results["element"] = NameAndRelease(element, context);
  return result;
}

// Sets what the session answers from now on, for later steps to meet. Without arguments it answers
// S_OK with no roots.
StepResult SessionRoots(const Json& step, RunContext& context) {
  zynhost::scene::SessionScene& session = *Session(context).session;
  const JournalPause pause;
  // "clear" wins over the other members: the function returns before it reads "status" or "roots".
  if (step.value("clear", false)) {
    session.ClearRootsAnswer();
    return StepResult{};
  }
  HRESULT status = S_OK;
  // The result of ParseStatus is not tested because the verb's check reports a text that does not
  // parse.
  ParseStatus(step.value("status", std::string("S_OK")), status);
  std::vector<ZYNBaseUnknown*> roots;
  for (const Json& name : step.value("roots", Json::array())) {
    roots.push_back(context.Object(name.get<std::string>()));
  }
  session.AnswerRoots(status, roots);
  return StepResult{};
}

// Checks the text only; a member that is absent or not a string passes without a message. The
// parsed value is dropped, as only whether it parses matters.
void CheckStatusText(const Json& step, const char* member, const std::string& pointer,
                     CheckContext& context) {
  HRESULT status = S_OK;
  if (step.contains(member) && step[member].is_string() &&
      !ParseStatus(step[member].get<std::string>(), status)) {
    context.diagnostics.AtPointer(
        Member(pointer, member), "expected a status: S_OK, S_FALSE, E_FAIL, E_INVALIDARG or 0x...");
  }
}

void CheckOpen(const Json& step, const std::string& pointer, CheckContext& context) {
  // The two flags are equal when both members are given and when neither is, so one test covers
  // both mistakes.
  if (step.contains("object") == step.contains("identificator")) {
    context.diagnostics.AtPointer(
        pointer,
        "give either \"object\" (what the identificator names) or "
        "\"identificator\" (\"null\", or the status its lookup fails with)");
  }
  if (step.contains("identificator") && step["identificator"].is_string() &&
      step["identificator"].get<std::string>() != "null") {
    HRESULT status = S_OK;
    // A status that parses can still be wrong here: S_FALSE counts as success, and the lookup it
    // stands for has to fail.
    if (!ParseStatus(step["identificator"].get<std::string>(), status) || SUCCEEDED(status)) {
      context.diagnostics.AtPointer(Member(pointer, "identificator"),
                                    "expected \"null\" or a failure status (E_FAIL, 0x8...)");
    }
  }
  // Null and absent need no look inside; Open tells the two apart.
  if (!step.contains("filter") || step["filter"].is_null()) return;
  const std::string at = Member(pointer, "filter");
  // The argument is declared as kAny, so the shape of the object is checked here. The values are
  // looked at only once the members themselves are in order.
  if (!CheckMembers(step["filter"], at, {"types", "depth"}, {}, context)) return;
  if (step["filter"].contains("types")) {
    // A spec made on the spot lets CheckValue apply the same type rule to a nested member as to an
    // argument.
    CheckValue(ArgSpec{"types", ArgType::kStringList, false, "", {}, {}}, step["filter"]["types"],
               Member(at, "types"), context);
  }
  if (step["filter"].contains("depth")) {
    CheckValue(ArgSpec{"depth", ArgType::kInt, false, "", {}, {}}, step["filter"]["depth"],
               Member(at, "depth"), context);
  }
}

// Shared by "open" and "opened-element" so that both name services alike. The default in the help
// text repeats the literal in Service; change them together.
ArgSpec ServiceArg() {
  return ArgSpec{"service", ArgType::kString,
                 false,     "the service's name (default \"service\"), made on first use",
                 {},        {}};
}

}  // namespace

// The flag after each verb's arguments is true for the verbs whose handler starts its result with
// WithStatus, and the list after it names the results the handler fills.
void RegisterFilteredOpenVerbs(Registry& registry) {
  registry.AddVerb(VerbSpec{
      "open",
      "filtered open",
      "OpenInHBQ: load an object through a query filter, with the navigator's density and switch",
      {ServiceArg(),
       ArgSpec{"object",
               ArgType::kName,
               false,
               "the component the identificator names",
               {},
               {"reference", "instance"}},
       ArgSpec{"identificator",
               ArgType::kString,
               false,
               "instead of \"object\": \"null\" (stands for nothing) or the status its lookup "
               "fails with",
               {},
               {}},
       ArgSpec{"filter",
               ArgType::kAny,
               false,
               R"({"types": [...], "depth": n} (default: keeps everything); null: no filter)",
               {},
               {}},
       ArgSpec{"callback",
               ArgType::kBool,
               false,
               "whether an engine callback is passed (default true)",
               {},
               {}}},
      true,
      {"load", "callback"},
      CheckOpen,
      Open});
  registry.AddVerb(VerbSpec{"opened-element",
                            "filtered open",
                            "GetOpenedElement: the element the service opened",
                            {ServiceArg(), StartHandleArg()},
                            true,
                            {"element"},
                            nullptr,
                            OpenedElement});
  // This verb calls the session rather than a service, so it takes no "service" and lists no
  // results.
  registry.AddVerb(VerbSpec{
      "session-roots",
      "filtered open",
      "make the session helpers' GetRoots answer a status and roots (or, with \"clear\", the "
      "latest commit's)",
      {ArgSpec{"status", ArgType::kString, false, "the status (default S_OK)", {}, {}},
       ArgSpec{"roots", ArgType::kNameList, false, "the roots", {}, {}},
       ArgSpec{
           "clear", ArgType::kBool, false, "true: the roots of the latest commit again", {}, {}}},
      false,
      {},
      [](const Json& step, const std::string& pointer, CheckContext& context) {
        // Only the text of "status" needs a check of its own; without it the handler would go on
        // with a status that did not parse.
        CheckStatusText(step, "status", pointer, context);
      },
      SessionRoots});
}

}  // namespace navhost
