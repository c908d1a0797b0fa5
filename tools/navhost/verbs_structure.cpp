// tools/navhost/verbs_structure.cpp - verbs over the product structure: PLM roots, the filtered
// root, cross-highlighting, document registration.
//
// After a highlight the step shows the selection set of the adapter's editor
// (one path per occurrence, names top first) and draws every navigator tree
// with the highlighted occurrences marked.
#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/frame/frame_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/x_manager.h"
#include "platform/zyn_collections.h"
#include "public/imm_x_manager_adapter.h"
#include "public/immersive_vpdm_utilities.h"
#include "public/qxr_nav_utilities.h"
#include "tools/navhost/frame_state.h"
#include "tools/navhost/output.h"
#include "tools/navhost/picture.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"
#include "tools/navhost/structure_state.h"

namespace navhost {

namespace {

// Steps name objects; the code here turns the names into pointers, calls the library and turns
// what comes back into names again for the step's JSON results. PLMRoots, Highlight and
// RegisterDocument hold a JournalPause while they build lists or read results, but not during the
// library call itself. ProviderCreation is different: it only sets what later provider creations
// will give, so it has to run before the step meant to meet that. The check functions cover values
// the argument types cannot describe, and the run functions rely on them.
ZYNBaseUnknown* NamedOrNull(const Json& name, const RunContext& context) {
  return name.is_string() ? context.Object(name.get<std::string>()) : nullptr;
}

// Names the list's elements after the first `from`, which are the ones a call has added. The list
// counts from 1, so with `from` 2 and five elements it names numbers 3, 4 and 5. If nothing was
// added the array is empty.
Json HandleNames(const ZYNListValZYNBaseUnknown_var& list, std::size_t from,
                 const RunContext& context) {
  Json names = Json::array();
  for (int i = static_cast<int>(from) + 1; i <= list.Size(); ++i) {
    names.push_back(NameOrNull(list[i].Get(), context));
  }
  return names;
}

// The library's answer is an integer flag, turned into a JSON boolean by the comparison with 0. A
// null object is passed through as a null pointer, so a scenario can try that case too.
StepResult PLMRoot(const Json& step, RunContext& context) {
  StepResult result;
  result.results["root"] = ZYNQXRNavUtilities::IsPLMRoot(NamedOrNull(step["object"], context)) != 0;
  return result;
}

// Runs the call on a list that may already hold objects, which shows whether the library appends
// to the caller's list. Only what follows the starting entries is reported as roots.
StepResult PLMRoots(const Json& step, RunContext& context) {
  ZYNListValZYNBaseUnknown_var roots;
  const Json start = step.value("start", Json::array());
  {
    // The braces end this pause before the library call, so filling the list is kept apart from
    // the call under study.
    const JournalPause pause;
    for (const Json& name : start)
      roots.Append(ZYNBaseUnknown_var(context.Object(name.get<std::string>())));
  }
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(NamedOrNull(step["node"], context), roots);
  // Naming the roots is the host's own work, so the journal is paused again until the function
  // returns.
  const JournalPause pause;
  StepResult result;
  result.results["roots"] = HandleNames(roots, start.size(), context);
  // Locals are destroyed in reverse order, so the pause would end before the list, declared
  // earlier, let go of its handles. Emptying the list here does that while the pause still holds.
  roots.RemoveAll();
  return result;
}

// The handle goes into the call holding whatever "start" names, and its content afterwards is
// reported. A scenario can thus tell a handle the call replaced from one it left alone.
StepResult FilteredRoot(const Json& step, RunContext& context) {
  ZYNBaseUnknown_var root = HandleToMember(step, "start", context);
  StepResult result = WithStatus(ZYNQXRNavUtilities::GetFilteredRoot(root));
  result.results["root"] = NameAndRelease(root, context);
  return result;
}

// The request: one inner collection per entry, of which the adapter uses the
// last element. A name is an inner collection of that one object; an array
// of names (or nulls) is an inner collection of those; null is a null entry.
class Request {
 public:
  // Builds the nested collections from the step's JSON. The request ["A", ["B", "C"], null]
  // becomes three outer entries: a collection of A, a collection of B and C, and a null pointer.
  explicit Request(const Json& objects, const RunContext& context) {
    for (const Json& entry : objects) {
      if (entry.is_null()) {
        // The null is appended rather than skipped, so later entries keep their positions.
        outer_.Append(nullptr);
        continue;
      }
      auto inner = std::make_unique<ZYNRawCollPV>();
      // A single name is wrapped in an array so that both forms go through the same loop. An empty
      // array gives an inner collection without elements, which is not the same as a null entry.
      const Json names = entry.is_array() ? entry : Json::array({entry});
      for (const Json& name : names) inner->Append(NamedOrNull(name, context));
      // The raw pointer must be taken before the move below, which leaves `inner` null.
      outer_.Append(inner.get());
      inners_.push_back(std::move(inner));
    }
  }
  // The collection points into this object, so the Request must outlive every use of it.
  const ZYNRawCollPV& Outer() const { return outer_; }

 private:
  ZYNRawCollPV outer_;
  // Owns the inner collections that outer_ only points to. Holding each through a unique_ptr keeps
  // its address fixed when the vector grows.
  std::vector<std::unique_ptr<ZYNRawCollPV>> inners_;
};

// Makes the highlight call, then reads the editor's selection set to see what came of it. The same
// reading feeds the JSON results, the printed lines, the drawing and the tree data.
StepResult Highlight(const Json& step, RunContext& context) {
  const std::string adapterName = step["adapter"].get<std::string>();
  auto* adapter = dynamic_cast<ZYNEImmXManagerAdapter*>(context.Object(adapterName));
  ZYNFrmEditor* editor = Frame(context).adapterEditors[adapterName];
  // Held by pointer because it is built inside the paused block but must live on through the
  // library call after it.
  std::unique_ptr<Request> request;
  {
    const JournalPause pause;
    request = std::make_unique<Request>(step["objects"], context);
  }
  StepResult result = WithStatus(adapter->HighlightObject(request->Outer()));

  const JournalPause pause;
  Json selection = Json::array();
  // Names of the occurrences to mark in the trees. Being a set, it holds a name once even when
  // several paths end in it.
  std::set<std::string> lit;
  // An adapter without an editor has no selection set; the loop is then skipped and the selection
  // is shown as empty.
  ZYNCSO* cso = editor == nullptr ? nullptr : editor->GetCSO();
  for (int i = 1; cso != nullptr && i <= cso->GetSize(); ++i) {
    const ZYNPathElement* path = cso->GetElement(i);
    if (path == nullptr) {
      // A null element stays visible as null, so the selection has as many entries as the set.
      selection.push_back(nullptr);
      continue;
    }
    Json names = context.PathNames(*path);
    // Names run from the top down, so the last is the occurrence itself: the path Root, Wheel,
    // Bolt marks only Bolt. A path without names marks nothing but is still listed.
    if (!names.empty()) lit.insert(names.back().get<std::string>());
    selection.push_back(names);
  }
  result.results["selection"] = selection;
  std::vector<std::string> texts;
  for (const Json& path : selection) texts.push_back(path.is_null() ? "null" : PathText(path));
  // Folding affects the printed lines alone; the JSON result above already holds the whole
  // selection.
  texts = FoldedList(std::move(texts), "paths", kSelectionPathsShown);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Only the first line carries the label, and the others leave it blank to read as one block.
    result.lines.emplace_back(i == 0 ? "selection" : "", texts[i]);
  }
  if (selection.empty()) result.lines.emplace_back("selection", "(empty)");
  // The trees the adapter searched: the one it is bound into, or else those
  // where its highlight landed.
  const auto in = Frame(context).adapterIn.find(adapterName);
  std::vector<DrawnTree> searched;
  for (const DrawnTree& tree : Structure(context).trees) {
    // A tree counts as hit when at least one of its drawn occurrences bears a marked name.
    const bool landed =
        std::any_of(tree.occurrences.begin(), tree.occurrences.end(),
                    [&](const DrawnOccurrence& o) { return lit.count(o.name) != 0; });
    // For a bound adapter the name alone decides, so its tree is drawn even when nothing in it was
    // highlighted. Otherwise only trees with a hit are drawn, possibly none.
    if (in != Frame(context).adapterIn.end() ? tree.name == in->second : landed)
      searched.push_back(tree);
  }
  result.drawing = HighlightPicture(searched, lit, LocaleIsUtf8());
  result.trees = HighlightTreeData(searched, lit);
  return result;
}

// Reports the registry as it stands after the call, with documents from earlier steps included,
// next to the number of providers this one call created.
StepResult RegisterDocument(const Json& step, RunContext& context) {
  // The host's count runs on across steps, so it is read before the call and subtracted
  // afterwards: 3 before and 4 after reports 1.
  const int providersBefore = zynhost::scene::HiliteProvidersCreated();
  StepResult result = WithStatus(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(
      NamedOrNull(step["document"], context), static_cast<unsigned char>(step.value("flag", 1))));
  const JournalPause pause;
  Json registered = Json::array();
  for (const ZYNBaseUnknown* document : zynhost::scene::RegisteredDocuments()) {
    registered.push_back(NameOrNull(document, context));
  }
  result.results["registered"] = registered;
  result.results["providers"] = zynhost::scene::HiliteProvidersCreated() - providersBefore;
  return result;
}

// The setting is kept by the host, not in the run context. CheckStatusArg has already parsed the
// status, so the result of parsing it again is not looked at.
StepResult ProviderCreation(const Json& step, RunContext& /*context*/) {
  HRESULT status = S_OK;
  ParseStatus(step["status"].get<std::string>(), status);
  zynhost::scene::SetProviderCreation(status, step.value("provider", false),
                                      step.value("times", 1));
  return StepResult{};
}

// A missing status or one that is not text is passed over here, since the verb declares it as a
// required string.
void CheckStatusArg(const Json& step, const std::string& pointer, CheckContext& context) {
  HRESULT status = S_OK;
  if (step.contains("status") && step["status"].is_string() &&
      !ParseStatus(step["status"].get<std::string>(), status)) {
    context.diagnostics.AtPointer(
        Member(pointer, "status"),
        "expected a status: S_OK, S_FALSE, E_FAIL, E_INVALIDARG or 0x...");
  }
}

// RegisterDocument narrows the flag to one byte, so without this check 256 would arrive as 0 and
// turn a registration into a withdrawal. Values such as 300 and -1 are reported here.
void CheckFlag(const Json& step, const std::string& pointer, CheckContext& context) {
  // A flag outside an int's range is reported by its type check already.
  if (step.contains("flag") && IntegerIn(step["flag"], INT_MIN, INT_MAX) &&
      !IntegerIn(step["flag"], 0, 255)) {
    context.diagnostics.AtPointer(Member(pointer, "flag"), "expected a byte, 0 to 255");
  }
}

void CheckRequest(const Json& step, const std::string& pointer, CheckContext& context) {
  if (!step.contains("objects") || !step["objects"].is_array()) {
    // Only a value of the wrong form is reported; a missing one is left to the verb's declaration,
    // which requires it.
    if (step.contains("objects")) {
      context.diagnostics.AtPointer(Member(pointer, "objects"),
                                    "expected an array of names, arrays of names or nulls");
    }
    return;
  }
  // The final true lets null through, in keeping with Request, which takes null both as an entry
  // and inside an inner array.
  const ArgSpec name{"object", ArgType::kName, false, "", {}, {}, true};
  const std::string at = Member(pointer, "objects");
  for (std::size_t i = 0; i < step["objects"].size(); ++i) {
    const Json& entry = step["objects"][i];
    if (!entry.is_array()) {
      CheckValue(name, entry, Element(at, i), context);
      continue;
    }
    // Arrays may be nested one level deep, and each inner element is checked as a name. The
    // position carries both indexes, so a diagnostic points at the exact element.
    for (std::size_t j = 0; j < entry.size(); ++j)
      CheckValue(name, entry[j], Element(Element(at, i), j), context);
  }
}

}  // namespace

void RegisterStructureVerbs(Registry& registry) {
  const ArgSpec anyObject{"object", ArgType::kName, true, "the object (null allowed)", {}, {},
                          true};
  registry.AddVerb(VerbSpec{"plm-root",
                            "structure",
                            "IsPLMRoot: whether an object is a PLM root",
                            {anyObject},
                            false,
                            {"root"},
                            nullptr,
                            PLMRoot});
  registry.AddVerb(
      VerbSpec{"plm-roots",
               "structure",
               "GetListOfPLMRootsFromNode: the PLM roots under a node",
               {ArgSpec{"node", ArgType::kName, true, "the node (null allowed)", {}, {}, true},
                ArgSpec{"start",
                        ArgType::kNameList,
                        false,
                        "what the caller's list holds before the call",
                        {},
                        {}}},
               false,
               {"roots"},
               nullptr,
               PLMRoots});
  registry.AddVerb(VerbSpec{"filtered-root",
                            "structure",
                            "GetFilteredRoot: the PLM root behind the current editor's path",
                            {StartHandleArg()},
                            true,
                            {"root"},
                            nullptr,
                            FilteredRoot});
  // "objects" is kAny because its entries mix names, arrays and nulls; CheckRequest checks them
  // one by one.
  registry.AddVerb(VerbSpec{
      "highlight",
      "structure",
      "HighlightObject: the adapter turns the requested objects into its editor's selection",
      {ArgSpec{"adapter", ArgType::kName, true, "the cross-highlight adapter", {}, {"adapter"}},
       ArgSpec{"objects",
               ArgType::kAny,
               true,
               "the request: per entry a name, an array of names (the last one counts) or null",
               {},
               {}}},
      true,
      {"selection"},
      [](const Json& step, const std::string& pointer, CheckContext& context) {
        CheckRequest(step, pointer, context);
      },
      Highlight});
  registry.AddVerb(VerbSpec{
      "register-doc",
      "structure",
      "RegisterDocForXManagement: enter (flag 1) or withdraw a document in cross-highlighting",
      {ArgSpec{"document", ArgType::kName, true, "the document (null allowed)", {}, {}, true},
       ArgSpec{"flag",
               ArgType::kInt,
               false,
               "1 (the default) registers, anything else withdraws",
               {},
               {}}},
      true,
      {"registered", "providers"},
      CheckFlag,
      RegisterDocument});
  registry.AddVerb(VerbSpec{
      "provider-creation",
      "structure",
      "make the next creations of the highlight provider give a status (with or without provider)",
      {ArgSpec{"status", ArgType::kString, true, "the status creation gives", {}, {}},
       ArgSpec{"provider",
               ArgType::kBool,
               false,
               "whether a provider comes with it (default false)",
               {},
               {}},
       ArgSpec{"times", ArgType::kInt, false, "how many creations (default 1)", {}, {}}},
      false,
      {},
      CheckStatusArg,
      ProviderCreation});
}

}  // namespace navhost
