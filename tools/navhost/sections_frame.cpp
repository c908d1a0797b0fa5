// tools/navhost/sections_frame.cpp - the "frame" section: objects, documents, editors, windows,
// current choices.
//
//   "frame": {
//     "objects": ["T", "A", "B"],
//     "documents": {"D": ["D", "R"]},          document and its document path
//     "editors": {"E": {"path": ["T", "A"],     active path
//                       "selection": [["T", "A", "B"], "X"],  paths, or objects
//                       "selectionSet": false}},   no selection set at all
//     "windows": {"W": {"editor": "E", "rootPathAccepted": 1},
//                 "N": {"editor": "E", "navigator": true, "root": "A"}},
//     "current": {"editor": "E", "window": "W", "navigator": "N"},
//     "adapters": {"X": {"editor": "E", "in": "Tree"}},
//     "livePreview": true
//   }
//
// An adapter is a cross-highlight adapter bound, as the application binds
// it, into a component with an editor side giving its editor: the object
// "in" names (a navigator tree, whose own tree the adapter then searches when
// no 3D window shows the editor), or else a new component.
//
// Paths may name objects of the "structure" section too, which is built
// first. Windows sit in one layout, the current one, made when "windows" is
// given.
#include <set>
#include <stdexcept>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/x_manager.h"
#include "public/imm_x_manager_adapter.h"
#include "tools/navhost/frame_state.h"
#include "tools/navhost/registry.h"

namespace navhost {

namespace {

const std::set<std::string> kPathKinds = {};  // a path may hold any object

// Whether `value` has the member `key` holding true (false for anything else).
bool IsTrue(const Json& value, const char* key) {
  return value.is_object() && value.contains(key) && value[key].is_boolean() &&
         value[key].get<bool>();
}

void Declare(CheckContext& context, const std::string& pointer, const std::string& name,
             const std::string& kind) {
  if (name.empty()) {
    context.diagnostics.AtPointer(pointer, "a name cannot be empty");
    return;
  }
  if (!context.names.Declare(name, kind)) {
    context.diagnostics.AtPointer(pointer, "the name \"" + name + "\" is already taken");
  }
}

void CheckFrame(const Json& frame, const std::string& pointer, CheckContext& context) {
  if (!CheckMembers(
          frame, pointer,
          {"objects", "documents", "editors", "windows", "current", "adapters", "livePreview"}, {},
          context)) {
    if (!frame.is_object()) return;
  }
  // Names first, so that paths may name anything of the section.
  if (frame.contains("objects")) {
    const std::string at = Member(pointer, "objects");
    CheckValue(ArgSpec{"objects", ArgType::kStringList, false, "", {}, {}}, frame["objects"], at,
               context);
    if (frame["objects"].is_array()) {
      for (std::size_t i = 0; i < frame["objects"].size(); ++i) {
        if (frame["objects"][i].is_string()) {
          Declare(context, Element(at, i), frame["objects"][i].get<std::string>(), "object");
        }
      }
    }
  }
  for (const char* group : {"documents", "editors", "windows", "adapters"}) {
    if (!frame.contains(group)) continue;
    const std::string at = Member(pointer, group);
    if (!frame[group].is_object()) {
      context.diagnostics.AtPointer(at,
                                    "expected an object of names, got " + TypeName(frame[group]));
      continue;
    }
    for (const auto& member : frame[group].items()) {
      std::string kind = group == std::string("documents")  ? "document"
                         : group == std::string("adapters") ? "adapter"
                                                            : "editor";
      if (group == std::string("windows")) {
        kind = IsTrue(member.value(), "navigator") ? "window3d" : "window";
      }
      Declare(context, Member(at, member.key()), member.key(), kind);
    }
  }

  const ArgSpec path{"path", ArgType::kNameList, false, "", {}, kPathKinds};
  if (frame.contains("documents") && frame["documents"].is_object()) {
    for (const auto& member : frame["documents"].items()) {
      CheckValue(path, member.value(), Member(Member(pointer, "documents"), member.key()), context);
    }
  }
  if (frame.contains("editors") && frame["editors"].is_object()) {
    for (const auto& member : frame["editors"].items()) {
      const std::string at = Member(Member(pointer, "editors"), member.key());
      const Json& editor = member.value();
      if (!CheckMembers(editor, at, {"path", "selection", "selectionSet"}, {}, context)) {
        if (!editor.is_object()) continue;
      }
      if (editor.contains("path")) CheckValue(path, editor["path"], Member(at, "path"), context);
      if (editor.contains("selectionSet") && !editor["selectionSet"].is_boolean()) {
        context.diagnostics.AtPointer(Member(at, "selectionSet"), "expected true or false");
      }
      if (!editor.contains("selection")) continue;
      const Json& selection = editor["selection"];
      const std::string selectionAt = Member(at, "selection");
      if (!selection.is_array()) {
        context.diagnostics.AtPointer(
            selectionAt, "expected an array of paths or names, got " + TypeName(selection));
        continue;
      }
      for (std::size_t i = 0; i < selection.size(); ++i) {
        const ArgSpec element{
            "selected", selection[i].is_string() ? ArgType::kName : ArgType::kNameList,
            false,      "",
            {},         {}};
        CheckValue(element, selection[i], Element(selectionAt, i), context);
      }
    }
  }
  if (frame.contains("windows") && frame["windows"].is_object()) {
    for (const auto& member : frame["windows"].items()) {
      const std::string at = Member(Member(pointer, "windows"), member.key());
      const Json& window = member.value();
      if (!CheckMembers(window, at, {"editor", "navigator", "root", "rootPathAccepted"}, {},
                        context)) {
        if (!window.is_object()) continue;
      }
      if (window.contains("editor")) {
        CheckValue(ArgSpec{"editor", ArgType::kName, false, "", {}, {"editor"}, true},
                   window["editor"], Member(at, "editor"), context);
      }
      if (window.contains("navigator") && !window["navigator"].is_boolean()) {
        context.diagnostics.AtPointer(Member(at, "navigator"), "expected true or false");
      }
      if (window.contains("root")) {
        if (!IsTrue(window, "navigator")) {
          context.diagnostics.AtPointer(
              Member(at, "root"), "only a 3D navigator window (\"navigator\": true) has a root");
        }
        CheckValue(ArgSpec{"root", ArgType::kName, false, "", {}, {}, true}, window["root"],
                   Member(at, "root"), context);
      }
      if (window.contains("rootPathAccepted")) {
        CheckValue(ArgSpec{"rootPathAccepted", ArgType::kInt, false, "", {}, {}},
                   window["rootPathAccepted"], Member(at, "rootPathAccepted"), context);
      }
    }
  }
  if (frame.contains("current")) {
    const std::string at = Member(pointer, "current");
    if (CheckMembers(frame["current"], at, {"editor", "window", "navigator"}, {}, context)) {
      const Json& current = frame["current"];
      if (current.contains("editor")) {
        CheckValue(ArgSpec{"editor", ArgType::kName, false, "", {}, {"editor"}, true},
                   current["editor"], Member(at, "editor"), context);
      }
      if (current.contains("window")) {
        CheckValue(ArgSpec{"window", ArgType::kName, false, "", {}, {"window", "window3d"}, true},
                   current["window"], Member(at, "window"), context);
      }
      if (current.contains("navigator")) {
        CheckValue(ArgSpec{"navigator", ArgType::kName, false, "", {}, {"window3d"}, true},
                   current["navigator"], Member(at, "navigator"), context);
      }
    }
  }
  if (frame.contains("adapters") && frame["adapters"].is_object()) {
    std::set<std::string> components;
    for (const auto& member : frame["adapters"].items()) {
      const std::string at = Member(Member(pointer, "adapters"), member.key());
      if (!CheckMembers(member.value(), at, {"editor", "in"}, {"editor"}, context)) continue;
      CheckValue(ArgSpec{"editor", ArgType::kName, false, "", {}, {"editor"}, true},
                 member.value()["editor"], Member(at, "editor"), context);
      if (member.value().contains("in")) {
        const Json& in = member.value()["in"];
        CheckValue(ArgSpec{"in", ArgType::kName, false, "", {}, {"tree", "object"}}, in,
                   Member(at, "in"), context);
        if (in.is_string() && !components.insert(in.get<std::string>()).second) {
          context.diagnostics.AtPointer(
              Member(at, "in"), "\"" + in.get<std::string>() + "\" already holds an adapter");
        }
      }
    }
  }
  if (frame.contains("livePreview") && !frame["livePreview"].is_boolean()) {
    context.diagnostics.AtPointer(Member(pointer, "livePreview"), "expected true or false");
  }
}

ZYNBaseUnknown* ObjectOrNull(const Json& name, const RunContext& context) {
  return name.is_string() ? context.Object(name.get<std::string>()) : nullptr;
}

void BuildFrame(const Json& frame, RunContext& context) {
  FrameState& state = Frame(context);
  zynhost::scene::FrameScene& scene = *state.scene;
  for (const Json& name : frame.value("objects", Json::array())) {
    context.Bind(name.get<std::string>(), scene.Object(name.get<std::string>()));
  }
  const Json documents = frame.value("documents", Json::object());
  for (const auto& member : documents.items()) {
    context.Bind(member.key(), scene.Document(member.key()));
  }
  const Json editors = frame.value("editors", Json::object());
  for (const auto& member : editors.items()) {
    ZYNFrmEditor* editor = scene.Editor();
    state.editors[member.key()] = editor;
    context.Bind(member.key(), editor);
  }
  // Paths come once every name of the section is bound.
  for (const auto& member : documents.items()) {
    scene.SetDocumentPath(context.Object(member.key()), Elements(member.value(), context));
  }
  for (const auto& member : editors.items()) {
    ZYNFrmEditor* editor = state.editors[member.key()];
    const Json& description = member.value();
    if (description.contains("path"))
      scene.SetActivePath(editor, Elements(description["path"], context));
    for (const Json& selected : description.value("selection", Json::array())) {
      if (selected.is_string()) {
        scene.SelectObject(editor, context.Object(selected.get<std::string>()));
        continue;
      }
      scene.Select(editor, Elements(selected, context));
    }
    if (!description.value("selectionSet", true)) scene.DropSelectionSet(editor);
  }
  if (frame.contains("windows")) {
    state.layout = scene.Layout(true);
    for (const auto& member : frame["windows"].items()) {
      const Json& window = member.value();
      ZYNFrmEditor* editor = nullptr;
      if (window.contains("editor") && window["editor"].is_string()) {
        editor = state.editors[window["editor"].get<std::string>()];
      }
      ZYNFrmWindow* made = nullptr;
      if (window.value("navigator", false)) {
        ZYN3DNFrmWindow* navigator = scene.Window3D(
            state.layout, editor, ObjectOrNull(window.value("root", Json()), context));
        state.navigatorWindows[member.key()] = navigator;
        made = navigator;
      } else {
        made = scene.Window(state.layout, editor);
      }
      state.windows[member.key()] = made;
      context.Bind(member.key(), made);
      if (window.contains("rootPathAccepted")) {
        scene.SetRootPathAccepted(made, window["rootPathAccepted"].get<int>());
      }
    }
  }
  const Json current = frame.value("current", Json::object());
  if (current.contains("editor") && current["editor"].is_string()) {
    scene.SetCurrentEditor(state.editors[current["editor"].get<std::string>()]);
  }
  if (current.contains("window") && current["window"].is_string() && state.layout != nullptr) {
    scene.SetCurrentWindow(state.layout, state.windows[current["window"].get<std::string>()]);
  }
  if (current.contains("navigator") && current["navigator"].is_string()) {
    scene.SetCurrent3DWindow(state.navigatorWindows[current["navigator"].get<std::string>()]);
  }
  const Json adapters = frame.value("adapters", Json::object());
  for (const auto& member : adapters.items()) {
    const Json& adapter = member.value();
    ZYNFrmEditor* editor =
        adapter["editor"].is_null() ? nullptr : state.editors[adapter["editor"].get<std::string>()];
    ZYNBaseUnknown* component = nullptr;
    if (adapter.contains("in")) {
      component = context.Object(adapter["in"].get<std::string>());
      scene.AddEditorSide(component, editor);
      state.adapterIn[member.key()] = adapter["in"].get<std::string>();
    } else {
      component = scene.EditorComponent(editor);
    }
    const JournalPause pause;
    auto* made = new ZYNEImmXManagerAdapter;
    if (made == nullptr) throw std::runtime_error("no memory for a cross-highlight adapter");
    zynhost::control::BindExtension(component->GetImpl(), made, IID_ZYNIVpdmXManager,
                                    static_cast<ZYNIVpdmXManager*>(made));
    made->Release();  // the binding took over the creator's reference
    state.adapterEditors[member.key()] = editor;
    context.Bind(member.key(), made);
  }
  if (frame.value("livePreview", false)) zynhost::scene::SetLivePreview(1);
}

}  // namespace

FrameState& Frame(RunContext& context) { return context.State<FrameState>(); }

zynhost::scene::Elements Elements(const nlohmann::ordered_json& names, const RunContext& context) {
  zynhost::scene::Elements elements;
  for (const auto& name : names) elements.push_back(context.Object(name.get<std::string>()));
  return elements;
}

void RegisterFrameSections(Registry& registry) {
  registry.AddSection(SectionSpec{
      "frame",
      "objects, documents, editors (active path, selection), windows and 3D navigator windows, "
      "cross-highlight adapters, current choices, live preview",
      30, CheckFrame, BuildFrame});
}

}  // namespace navhost
