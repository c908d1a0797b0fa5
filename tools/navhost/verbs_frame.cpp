// tools/navhost/verbs_frame.cpp - verbs over the frame: path inclusion, root paths, the selected
// editor, live preview.
//
// Paths are written and shown as names from the top down. A verb that takes
// an editor passes null when none is given, so the library falls back on the
// frame's current editor as the navigator's callers would have it.
#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/path_element.h"
#include "platform/zyn_collections.h"
#include "public/qxr_nav_utilities.h"
#include "tools/navhost/frame_state.h"
#include "tools/navhost/output.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace navhost {

// Exposes path, editor selection, window and live preview calls as scenario verbs. A handler turns
// the step's names into objects, calls the library or the frame scene, and stores what came back
// under the result names its registration lists. The handlers share one FrameState through Frame,
// so what "set-current" or "set-path" changes is what later steps work with. The library's
// selected editor also lasts beyond a step: "select-editor" notes in editorSelected that it was
// set, and the destructor ends that selection before the scene goes.
FrameState::~FrameState() {
  // The library's slot holds no reference: end the selection (and its close
  // callback) while its editor still lives.
  if (editorSelected) ZYNQXRNavUtilities::SetSelectedEditor(nullptr);
  scene.reset();
}

namespace {

// A path built from names, as a value the caller owns.
ZYNPathElement MakePath(const Json& names, const RunContext& context) {
  // Building a path is the step's preparation, so it runs with the journal paused; the pause ends
  // on return, before the caller makes its library call.
  const JournalPause pause;
  ZYNPathElement path;
  // Each name is added below the one before it, so ["top", "part"] gives top, then part. An empty
  // list gives a path without elements.
  for (const Json& name : names)
    path.AddChildElement(context.Object(name.get<std::string>()), nullptr);
  return path;
}

// Absent and null both give nullptr, so a caller that must tell them apart has to test the step
// itself, as SetCurrent does. The name is looked up without a check here, which relies on the
// argument's spec asking for the kind "editor".
ZYNFrmEditor* EditorArg(const Json& step, RunContext& context) {
  if (!step.contains("editor") || step["editor"].is_null()) return nullptr;
  return Frame(context).editors[step["editor"].get<std::string>()];
}

StepResult PathIncluded(const Json& step, RunContext& context) {
  ZYNPathElement root = MakePath(step["root"], context);
  ZYNPathElement path = MakePath(step["path"], context);
  ZYNPathElement* rootPointer = &root;
  ZYNPathElement* pathPointer = &path;
  // Cleared after both paths are built and right before the call, so that the trace holds this
  // call's lines and none from earlier work.
  zynhost::control::ClearTrace();
  StepResult result = WithStatus(ZYNQXRNavUtilities::IsPathIncludedIn(rootPointer, pathPointer));
  // Only S_OK means included. S_FALSE is a success code too but gives false, as a failure does, so
  // the status has to be read to tell those two apart.
  result.results["included"] = result.status == S_OK;
  result.results["trace"] = zynhost::control::TraceLines();
  result.lines.emplace_back("included", result.status == S_OK ? "true" : "false");
  for (const Json& line : result.results["trace"]) {
    // The label goes on the line added while "included" is the only one there; the rest get an
    // empty label and read as its continuation. Another line added before this loop would lose the
    // label.
    result.lines.emplace_back(result.lines.size() == 1 ? "trace" : "", line.get<std::string>());
  }
  return result;
}

// Serves both root path verbs, with forOpen choosing the library call. The path goes in holding
// the "start" names and is the same object the result is read from.
StepResult RootPath(const Json& step, RunContext& context, bool forOpen) {
  ZYNPathElement root = MakePath(step.value("start", Json::array()), context);
  ZYNFrmEditor* editor = EditorArg(step, context);
  StepResult result;
  if (forOpen) {
    result = WithStatus(ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(root, editor));
  } else {
    // Only this branch reads "selection"; the verb for opening does not declare it.
    int flag = step.value("selection", 0);
    result = WithStatus(ZYNQXRNavUtilities::GetCurrentRootPath(root, editor, flag));
  }
  // Read whatever the status is, so a failed call still shows whether it left the caller's path
  // alone or changed it.
  result.results["path"] = context.PathNames(root);
  result.lines.emplace_back("path", PathText(result.results["path"]));
  return result;
}

// The call's outcome shows only in the handle, as no status is taken from it. With a "start"
// object, getting that same name back means that the handle still refers to it.
StepResult WindowRoot(const Json& step, RunContext& context) {
  ZYNBaseUnknown_var root = HandleToMember(step, "start", context);
  ZYNQXRNavUtilities::GetRootFromCurrentWindow(root);
  StepResult result;
  result.results["root"] = NameAndRelease(root, context);
  return result;
}

StepResult UIPathName(const Json& step, RunContext& context) {
  ZYNPathElement path = MakePath(step.value("path", Json::array()), context);
  // An absent "path" passes a null pointer while [] passes an empty path, so a scenario can try
  // both cases.
  ZYNPathElement* pointer = step.contains("path") ? &path : nullptr;
  const ZYNUnicodeString name = ZYNQXRNavUtilities::GetUIPathName(pointer);
  // Starts after the library call, so the call is journaled and the reading of its answer is not.
  const JournalPause pause;
  StepResult result;
  // Copied into a std::string because the converted text belongs to `name`, which ends with this
  // function.
  result.results["name"] = std::string(name.ConvertToChar());
  return result;
}

// Gives the library the editor, or null to end the selection, and then reads the callback count,
// so the step shows the count the change left behind.
StepResult SelectEditor(const Json& step, RunContext& context) {
  FrameState& frame = Frame(context);
  ZYNQXRNavUtilities::SetSelectedEditor(EditorArg(step, context));
  // Set even when the step passed null; the destructor then merely ends a selection that is
  // already over.
  frame.editorSelected = true;
  StepResult result;
  result.results["callbacks"] = zynhost::control::CallbackCount();
  return result;
}

StepResult SelectedEditor(const Json& /*step*/, RunContext& context) {
  // This is a reference to the library's own slot, so it must only be read here: an assignment
  // would change the selection behind the library's back. The call comes before the count is read,
  // since getting the slot ends the selection.
  ZYNFrmEditor*& slot = ZYNQXRNavUtilities::GetSelectedEditor();
  StepResult result;
  result.results["editor"] = NameOrNull(slot, context);
  result.results["callbacks"] = zynhost::control::CallbackCount();
  return result;
}

// Closes through the frame scene, not through the library, so the library can learn of it only
// from the closing the frame publishes. "called" is the scene's answer, and the count is read once
// the closing is done.
StepResult CloseEditor(const Json& step, RunContext& context) {
  StepResult result;
  result.results["called"] = Frame(context).scene->CloseEditor(EditorArg(step, context));
  result.results["callbacks"] = zynhost::control::CallbackCount();
  return result;
}

// Changes just the members the step gives: {"editor": null} leaves the frame without a current
// editor and its windows as they were. They are applied in the order below, whatever their order
// in the step.
StepResult SetCurrent(const Json& step, RunContext& context) {
  FrameState& frame = Frame(context);
  // EditorArg gives nullptr for an absent editor too, so without this test a step that only sets a
  // window would also clear the current editor.
  if (step.contains("editor")) frame.scene->SetCurrentEditor(EditorArg(step, context));
  if (step.contains("window")) {
    ZYNFrmWindow* window =
        step["window"].is_null() ? nullptr : frame.windows[step["window"].get<std::string>()];
    // The current window is set for the frame's one layout, whereas the 3D navigator window below
    // is set without one.
    frame.scene->SetCurrentWindow(frame.layout, window);
  }
  if (step.contains("navigator")) {
    // Looked up in a map of its own because the scene wants the 3D window type here; "window"
    // finds its names in frame.windows, even for a window of the 3D kind.
    ZYN3DNFrmWindow* window = step["navigator"].is_null()
                                  ? nullptr
                                  : frame.navigatorWindows[step["navigator"].get<std::string>()];
    frame.scene->SetCurrent3DWindow(window);
  }
  if (step.contains("livePreview")) {
    zynhost::scene::SetLivePreview(step["livePreview"].get<bool>() ? 1 : 0);
  }
  return StepResult{};
}

StepResult SetPath(const Json& step, RunContext& context) {
  Frame(context).scene->SetActivePath(EditorArg(step, context), Elements(step["path"], context));
  return StepResult{};
}

// The smart-zoom notifications from the `skip`-th on (those of this step).
Json Notifications(std::size_t skip, const RunContext& context) {
  // The scene's list keeps the notifications of earlier steps, so the caller takes its size before
  // the library call and passes it as `skip`. With 3 before and 5 after, entries 3 and 4 are
  // given; with nothing new the array is empty.
  Json notifications = Json::array();
  const auto all = zynhost::scene::SmartZoomNotifications();
  for (std::size_t i = skip; i < all.size(); ++i) {
    const auto& notification = all[i];
    Json objects = Json::array();
    for (const void* object : notification.objects) {
      // The record holds untyped pointers, and this cast is right only if each was stored from a
      // ZYNBaseUnknown pointer.
      objects.push_back(context.NameOf(static_cast<const ZYNBaseUnknown*>(object)));
    }
    notifications.push_back(Json{{"call", notification.call}, {"objects", objects}});
  }
  return notifications;
}

// Fills a list with the named objects, passes it to the library and reports the notifications that
// this call added.
StepResult NotifyDeleted(const Json& step, RunContext& context) {
  const std::size_t before = zynhost::scene::SmartZoomNotifications().size();
  ZYNListValZYNBaseUnknown_var objects;
  {
    // The block ends this pause once the list is filled, so that the notification itself is
    // journaled.
    const JournalPause pause;
    for (const Json& name : step["objects"]) {
      objects.Append(ZYNBaseUnknown_var(context.Object(name.get<std::string>())));
    }
  }
  ZYNQXRNavUtilities::LivePreviewObjectDeletionNotify(objects);
  const JournalPause pause;
  StepResult result;
  result.results["notifications"] = Notifications(before, context);
  // Emptied by hand while the pause holds. The list was declared before the pause and so is
  // destroyed after it; left full, it would let go of its handles with the journal running again.
  objects.RemoveAll();
  return result;
}

// Both members are required, so they are read without a contains test. A null is passed on as a
// null pointer, which lets a scenario try the call with one object or none.
StepResult NotifyUpdated(const Json& step, RunContext& context) {
  ZYNBaseUnknown* first =
      step["first"].is_null() ? nullptr : context.Object(step["first"].get<std::string>());
  ZYNBaseUnknown* second =
      step["second"].is_null() ? nullptr : context.Object(step["second"].get<std::string>());
  // Taken after the objects are looked up and right before the call, so that Notifications skips
  // all that came earlier.
  const std::size_t before = zynhost::scene::SmartZoomNotifications().size();
  ZYNQXRNavUtilities::LivePreviewObjectUpdateNotify(first, second);
  StepResult result;
  result.results["notifications"] = Notifications(before, context);
  return result;
}

// The closing true lets the step give null. "close-editor" and "set-path" need an actual editor,
// so they spell out a spec without it.
ArgSpec EditorArgSpec(bool required, const std::string& help) {
  return ArgSpec{"editor", ArgType::kName, required, help, {}, {"editor"}, true};
}

// The last list is empty, so a path may name objects of various kinds, where an editor argument
// accepts the kind "editor" alone.
ArgSpec PathArg(const std::string& name, bool required, const std::string& help) {
  return ArgSpec{name, ArgType::kNameList, required, help, {}, {}};
}

}  // namespace

// Each result listed has to match a key its handler writes, such as "included" and "trace" in
// PathIncluded; rename them together.
void RegisterFrameVerbs(Registry& registry) {
  registry.AddVerb(VerbSpec{"path-included",
                            "frame",
                            R"(IsPathIncludedIn: whether "path" begins with "root")",
                            {PathArg("root", true, "the root path, names top first"),
                             PathArg("path", true, "the path to check")},
                            true,
                            {"included", "trace"},
                            nullptr,
                            PathIncluded});
  // A handler takes only the step and the context, so this verb and the next wrap RootPath in a
  // lambda that fixes its third argument.
  registry.AddVerb(VerbSpec{
      "root-path",
      "frame",
      "GetCurrentRootPath: the root path of an editor",
      {EditorArgSpec(false, "the editor (absent or null: the current editor)"),
       ArgSpec{"selection", ArgType::kInt, false, "the selection flag (default 0)", {}, {}},
       PathArg("start", false, "what the caller's root path holds before the call")},
      true,
      {"path"},
      nullptr,
      [](const Json& step, RunContext& context) { return RootPath(step, context, false); }});
  registry.AddVerb(VerbSpec{
      "root-path-for-open",
      "frame",
      "GetQXRNavRootPathForOpen: the root path to use before opening objects",
      {EditorArgSpec(false, "the editor (absent or null: the current editor)"),
       PathArg("start", false, "what the caller's root path holds before the call")},
      true,
      {"path"},
      nullptr,
      [](const Json& step, RunContext& context) { return RootPath(step, context, true); }});
  registry.AddVerb(VerbSpec{"window-root",
                            "frame",
                            "GetRootFromCurrentWindow: the current 3D navigator window's root",
                            {StartHandleArg()},
                            false,
                            {"root"},
                            nullptr,
                            WindowRoot});
  registry.AddVerb(VerbSpec{"ui-path-name",
                            "frame",
                            "GetUIPathName: a path's display name",
                            {PathArg("path", false, "the path (absent: null)")},
                            false,
                            {"name"},
                            nullptr,
                            UIPathName});
  registry.AddVerb(
      VerbSpec{"select-editor",
               "frame",
               "SetSelectedEditor: select an editor, watched until it closes",
               {EditorArgSpec(false, "the editor (absent or null: end the selection)")},
               false,
               {"callbacks"},
               nullptr,
               SelectEditor});
  // Takes no arguments, but is more than a query: a step that uses it ends the selection for the
  // steps after it.
  registry.AddVerb(VerbSpec{"selected-editor",
                            "frame",
                            "GetSelectedEditor: end the selection and give the slot",
                            {},
                            false,
                            {"editor", "callbacks"},
                            nullptr,
                            SelectedEditor});
  registry.AddVerb(VerbSpec{"close-editor",
                            "frame",
                            "close an editor: the frame publishes its closing to the callbacks",
                            {ArgSpec{"editor", ArgType::kName, true, "the editor", {}, {"editor"}}},
                            false,
                            {"called", "callbacks"},
                            nullptr,
                            CloseEditor});
  registry.AddVerb(VerbSpec{
      "set-current",
      "frame",
      "change the frame's current editor, window, 3D window or live preview",
      {EditorArgSpec(false, "the current editor (null: none)"),
       ArgSpec{"window",
               ArgType::kName,
               false,
               "the layout's current window",
               {},
               {"window", "window3d"},
               true},
       ArgSpec{"navigator",
               ArgType::kName,
               false,
               "the current 3D navigator window",
               {},
               {"window3d"},
               true},
       ArgSpec{"livePreview", ArgType::kBool, false, "the smart zoom's live preview", {}, {}}},
      false,
      {},
      [](const Json& step, const std::string& pointer, CheckContext& context) {
        // A window of either kind is enough. The test is on the member's presence, so "window":
        // null is also refused when the scenario has no windows.
        if (step.contains("window") && !context.names.HasKind("window") &&
            !context.names.HasKind("window3d")) {
          context.diagnostics.AtPointer(Member(pointer, "window"), "the frame has no windows");
        }
      },
      SetCurrent});
  registry.AddVerb(VerbSpec{"set-path",
                            "frame",
                            "change an editor's active path",
                            {ArgSpec{"editor", ArgType::kName, true, "the editor", {}, {"editor"}},
                             PathArg("path", true, "the new active path, names top first")},
                            false,
                            {},
                            nullptr,
                            SetPath});
  registry.AddVerb(VerbSpec{"notify-deleted",
                            "frame",
                            "LivePreviewObjectDeletionNotify: pass deleted objects on",
                            {ArgSpec{"objects", ArgType::kNameList, true, "the objects", {}, {}}},
                            false,
                            {"notifications"},
                            nullptr,
                            NotifyDeleted});
  // Both objects must be written out even when null, so a scenario says plainly which side is
  // missing.
  registry.AddVerb(VerbSpec{
      "notify-updated",
      "frame",
      "LivePreviewObjectUpdateNotify: pass two objects on",
      {ArgSpec{"first", ArgType::kName, true, "the first object (null allowed)", {}, {}, true},
       ArgSpec{"second", ArgType::kName, true, "the second object (null allowed)", {}, {}, true}},
      false,
      {"notifications"},
      nullptr,
      NotifyUpdated});
}

}  // namespace navhost
