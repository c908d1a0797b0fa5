// tools/navhost/unserved_steps.cpp - the steps of a sound scenario that its scene cannot serve.
//
// Each warning names a step whose operation will fail, whatever the library
// does right, because the scene lacks what the operation asks the host for:
// a tree to search, a current editor, an active path, a current 3D navigator
// window or a root set. The steps are walked in order, following what the
// steps that change the frame (set-current, set-path, close-editor) do to it;
// where a step leaves the frame's state unknown, nothing that depends on that
// state is warned about. A step whose expect asserts the failure (its status,
// its null result, or a raise) is not warned about.
#include <set>
#include <string>

#include "tools/navhost/diagnostics.h"
#include "tools/navhost/scenario.h"

namespace navhost {

namespace {

// The frame's state that the steps change, as far as it is known.
struct FrameSoFar {
  std::string editor;  // the current editor's name, or "" for none
  bool editorKnown = true;
  std::string navigator;  // the current 3D navigator window's name, or ""
  bool navigatorKnown = true;
  std::set<std::string> pathsChanged;  // editors whose active path a step set
};

// The name in `object[member]`, or "" for none (absent or null).
std::string NameOrNone(const Json& object, const char* member) {
  const Json value = object.value(member, Json());
  return value.is_string() ? value.get<std::string>() : "";
}

FrameSoFar StartState(const Json& frame) {
  FrameSoFar state;
  const Json current = frame.value("current", Json::object());
  state.editor = NameOrNone(current, "editor");
  state.navigator = NameOrNone(current, "navigator");
  return state;
}

// What the steps that change the frame do to `state`.
void Follow(const Json& step, FrameSoFar& state) {
  const std::string verb = step.value("verb", "");
  if (verb == "set-current") {
    if (step.contains("editor")) state.editor = NameOrNone(step, "editor");
    if (step.contains("navigator")) state.navigator = NameOrNone(step, "navigator");
  } else if (verb == "set-path") {
    state.pathsChanged.insert(step.value("editor", ""));
  } else if (verb == "close-editor" && NameOrNone(step, "editor") == state.editor) {
    state.editorKnown = false;
  }
}

// Whether the step expects what the scene makes of it: `member` as `failed`,
// or a raise.
bool ExpectsFailure(const Json& step, const char* member, const Json& failed) {
  const Json expect = step.value("expect", Json::object());
  if (expect.value("raised", false)) return true;
  return expect.contains(member) && expect[member] == failed;
}

// Whether `editor` has an active path in the scene, no step having set it.
bool HasNoActivePath(const Json& frame, const std::string& editor, const FrameSoFar& state) {
  if (state.pathsChanged.count(editor) > 0) return false;
  const Json editors = frame.value("editors", Json::object());
  if (!editors.contains(editor)) return false;
  const Json path = editors[editor].value("path", Json::array());
  return path.empty();
}

// The adapter's search roots: the first window that shows its editor, when
// that is a 3D navigator window ("" when there is none, or it is a plain one).
std::string FirstWindowShowing(const Json& windows, const Json& editor) {
  for (const auto& window : windows.items()) {
    if (window.value().value("editor", Json()) != editor) continue;
    return window.value().value("navigator", false) ? window.key() : "";
  }
  return "";
}

// A highlight through an adapter that has no tree to search, or whose
// editor's 3D navigator window has no root set to take the trees from.
void WarnHighlight(const Json& document, const Json& step, const std::string& at,
                   Diagnostics& warnings) {
  if (!step.contains("adapter")) return;
  const Json frame = document.value("frame", Json::object());
  const Json adapters = frame.value("adapters", Json::object());
  const Json windows = frame.value("windows", Json::object());
  const Json structure = document.value("structure", Json::object());
  const Json trees = structure.value("trees", Json::object());
  const Json sets = structure.value("sets", Json::object());
  const std::string name = step["adapter"].get<std::string>();
  if (!adapters.contains(name)) return;
  const Json& adapter = adapters[name];
  const Json& editor = adapter.value("editor", Json());
  const std::string window = editor.is_null() ? "" : FirstWindowShowing(windows, editor);
  if (!window.empty()) {
    const Json root = windows[window].value("root", Json());
    if ((root.is_string() && sets.contains(root.get<std::string>())) ||
        ExpectsFailure(step, "status", "E_FAIL"))
      return;
    const std::string why = root.is_null() ? "has no root"
                                           : "has the root \"" + root.get<std::string>() +
                                                 "\", which is no set of structure.sets";
    warnings.AtPointer(Member(at, "adapter"),
                       "adapter \"" + name + "\" takes its trees from the 3D navigator window \"" +
                           window + "\" that shows its editor, and that window " + why +
                           ": the highlight will answer E_FAIL and select nothing (give the "
                           "window a \"root\" that names a set)");
    return;
  }
  if (adapter.contains("in") && trees.contains(adapter["in"].get<std::string>())) return;
  bool shown = false;
  for (const auto& item : windows.items()) {
    shown = shown || (item.value().value("navigator", false) &&
                      item.value().value("editor", Json()) == editor && !editor.is_null());
  }
  if (shown || ExpectsFailure(step, "status", "E_NOINTERFACE")) return;
  warnings.AtPointer(Member(at, "adapter"),
                     "adapter \"" + name +
                         "\" is bound into no navigator tree and no 3D navigator window "
                         "shows its editor: it has no tree to search, and the highlight will "
                         "answer E_NOINTERFACE (bind it with \"in\": TREE in frame.adapters)");
}

// The verbs that take the current editor when the step names none.
bool UsesCurrentEditor(const std::string& verb, const Json& step) {
  if (verb == "filtered-root") return true;
  return (verb == "root-path" || verb == "root-path-for-open") &&
         step.value("editor", Json()).is_null();
}

void WarnEditor(const Json& document, const Json& step, const std::string& verb,
                const std::string& at, const FrameSoFar& state, Diagnostics& warnings) {
  if (!UsesCurrentEditor(verb, step) || !state.editorKnown ||
      ExpectsFailure(step, "status", "E_FAIL"))
    return;
  if (state.editor.empty()) {
    warnings.AtPointer(Member(at, "verb"),
                       "no editor is current at this step and the step names none: " + verb +
                           " will answer E_FAIL (make one current with frame.current.editor "
                           "or a set-current step" +
                           std::string(verb == "filtered-root" ? ")" : ", or give \"editor\")"));
    return;
  }
  const std::string& editor = state.editor;
  if (verb != "filtered-root" ||
      !HasNoActivePath(document.value("frame", Json::object()), editor, state))
    return;
  warnings.AtPointer(Member(at, "verb"),
                     "the current editor \"" + editor +
                         "\" has no active path: filtered-root will answer E_FAIL (give the "
                         "editor a \"path\" in frame.editors, or set one with set-path)");
}

void WarnWindowRoot(const Json& document, const Json& step, const std::string& at,
                    const FrameSoFar& state, Diagnostics& warnings) {
  if (!state.navigatorKnown) return;
  if (state.navigator.empty()) {
    // Without a window the caller's handle keeps what it held.
    const Json start = step.value("start", Json());
    if (ExpectsFailure(step, "root", start)) return;
    warnings.AtPointer(Member(at, "verb"),
                       "no 3D navigator window is current at this step: window-root will leave "
                       "the root as it was (" +
                           start.dump() +
                           ") (make one current with frame.current.navigator or a set-current "
                           "step)");
    return;
  }
  if (ExpectsFailure(step, "root", Json())) return;
  const std::string& window = state.navigator;
  const Json windows = document.value("frame", Json::object()).value("windows", Json::object());
  if (!windows.contains(window) || windows[window].contains("root")) return;
  warnings.AtPointer(Member(at, "verb"), "the current 3D navigator window \"" + window +
                                             "\" has no root: window-root will give a null root "
                                             "(give the window a \"root\")");
}

}  // namespace

void WarnUnservedSteps(const Json& document, Diagnostics& warnings) {
  if (!document.contains("steps")) return;
  FrameSoFar state = StartState(document.value("frame", Json::object()));
  for (std::size_t i = 0; i < document["steps"].size(); ++i) {
    const Json& step = document["steps"][i];
    const std::string at = Element("/steps", i);
    const std::string verb = step.value("verb", "");
    if (verb == "highlight") WarnHighlight(document, step, at, warnings);
    if (verb == "window-root") WarnWindowRoot(document, step, at, state, warnings);
    WarnEditor(document, step, verb, at, state, warnings);
    Follow(step, state);
  }
}

}  // namespace navhost
