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
  // Each test guards the next: indexing a const value for a missing member is undefined in the
  // library, and get would throw on a value that is not a boolean.
  return value.is_object() && value.contains(key) && value[key].is_boolean() &&
         value[key].get<bool>();
}

// Names of every kind share one table, so an editor "E" and a window "E" clash, and the second is
// reported at its own pointer.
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

// Declares the names of a group (documents, editors, windows, adapters), each
// of the kind its entry gives it.
void DeclareGroup(const Json& group, const std::string& at, const char* kind,
                  CheckContext& context) {
  // A group that is not an object gets its diagnostic here. The check functions of the groups
  // return silently on one, so it is reported once.
  if (!group.is_object()) {
    context.diagnostics.AtPointer(at, "expected an object of names, got " + TypeName(group));
    return;
  }
  for (const auto& member : group.items()) {
    std::string named = kind;
    // A window's kind depends on its value: "N": {"navigator": true} is declared as "window3d",
    // which "current" then demands for its navigator. The value has not been checked yet in this
    // phase, so it is read through IsTrue, which accepts any shape.
    if (named == "window") named = IsTrue(member.value(), "navigator") ? "window3d" : "window";
    Declare(context, Member(at, member.key()), member.key(), named);
  }
}

// Copies kPathKinds, which therefore has to stay defined above it: constants in one source file
// are set up in the order of their definitions.
const ArgSpec kPath{"path", ArgType::kNameList, false, "", {}, kPathKinds};

void DeclareObjects(const Json& objects, const std::string& at, CheckContext& context) {
  // Reports a wrong shape, after which the loop still declares the texts there are. From ["T", 3]
  // the name T is declared, so a path that uses it does not raise a second fault.
  CheckValue(ArgSpec{"objects", ArgType::kStringList, false, "", {}, {}}, objects, at, context);
  if (!objects.is_array()) return;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].is_string())
      Declare(context, Element(at, i), objects[i].get<std::string>(), "object");
  }
}

void CheckDocuments(const Json& documents, const std::string& at, CheckContext& context) {
  if (!documents.is_object()) return;
  for (const auto& member : documents.items()) {
    // By now every name of the frame is declared, so a path may hold its own document, as in "D":
    // ["D", "R"].
    CheckValue(kPath, member.value(), Member(at, member.key()), context);
  }
}

void CheckEditors(const Json& editors, const std::string& pointer, CheckContext& context) {
  if (!editors.is_object()) return;
  for (const auto& member : editors.items()) {
    const std::string at = Member(pointer, member.key());
    const Json& editor = member.value();
    if (!CheckMembers(editor, at, {"path", "selection", "selectionSet"}, {}, context)) {
      // A fault among the members, such as an unknown one, does not end the check of the others;
      // only a value that is not an object does.
      if (!editor.is_object()) continue;
    }
    if (editor.contains("path")) CheckValue(kPath, editor["path"], Member(at, "path"), context);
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
    // A text is checked as one name and anything else as a path: "X" as a name, ["T", "A"] as a
    // list of names, while 3 is reported as a bad list.
    for (std::size_t i = 0; i < selection.size(); ++i) {
      const ArgSpec element{
          "selected", selection[i].is_string() ? ArgType::kName : ArgType::kNameList, false, "", {},
          {}};
      CheckValue(element, selection[i], Element(selectionAt, i), context);
    }
  }
}

void CheckWindows(const Json& windows, const std::string& pointer, CheckContext& context) {
  if (!windows.is_object()) return;
  for (const auto& member : windows.items()) {
    const std::string at = Member(pointer, member.key());
    const Json& window = member.value();
    if (!CheckMembers(window, at, {"editor", "navigator", "root", "rootPathAccepted"}, {},
                      context)) {
      if (!window.is_object()) continue;
    }
    if (window.contains("editor")) {
      // The closing true lets null through: a window may be given with no editor, and BuildWindows
      // then passes a null pointer for it.
      CheckValue(ArgSpec{"editor", ArgType::kName, false, "", {}, {"editor"}, true},
                 window["editor"], Member(at, "editor"), context);
    }
    if (window.contains("navigator") && !window["navigator"].is_boolean()) {
      context.diagnostics.AtPointer(Member(at, "navigator"), "expected true or false");
    }
    if (window.contains("root")) {
      // The value of the root is checked after this report as well, so both faults show in one
      // check.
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

void CheckCurrent(const Json& current, const std::string& at, CheckContext& context) {
  if (!CheckMembers(current, at, {"editor", "window", "navigator"}, {}, context)) return;
  if (current.contains("editor")) {
    CheckValue(ArgSpec{"editor", ArgType::kName, false, "", {}, {"editor"}, true},
               current["editor"], Member(at, "editor"), context);
  }
  if (current.contains("window")) {
    // A 3D navigator window is accepted here too, since BuildWindows puts both kinds in the same
    // layout. The navigator below takes no plain window.
    CheckValue(ArgSpec{"window", ArgType::kName, false, "", {}, {"window", "window3d"}, true},
               current["window"], Member(at, "window"), context);
  }
  if (current.contains("navigator")) {
    CheckValue(ArgSpec{"navigator", ArgType::kName, false, "", {}, {"window3d"}, true},
               current["navigator"], Member(at, "navigator"), context);
  }
}

void CheckAdapters(const Json& adapters, const std::string& pointer, CheckContext& context) {
  if (!adapters.is_object()) return;
  // The components named by "in" so far. A second adapter naming one of them is refused; an
  // adapter without "in" gets a new component of its own and cannot clash.
  std::set<std::string> components;
  for (const auto& member : adapters.items()) {
    const std::string at = Member(pointer, member.key());
    // Skipping the entry on a fault is needed here: "editor" is required, and the lookup below
    // would be undefined on a const object that lacks it.
    if (!CheckMembers(member.value(), at, {"editor", "in"}, {"editor"}, context)) continue;
    CheckValue(ArgSpec{"editor", ArgType::kName, false, "", {}, {"editor"}, true},
               member.value()["editor"], Member(at, "editor"), context);
    if (!member.value().contains("in")) continue;
    const Json& in = member.value()["in"];
    CheckValue(ArgSpec{"in", ArgType::kName, false, "", {}, {"tree", "object"}}, in,
               Member(at, "in"), context);
    if (in.is_string() && !components.insert(in.get<std::string>()).second) {
      context.diagnostics.AtPointer(Member(at, "in"),
                                    "\"" + in.get<std::string>() + "\" already holds an adapter");
    }
  }
}

void CheckLivePreview(const Json& livePreview, const std::string& at, CheckContext& context) {
  if (!livePreview.is_boolean()) context.diagnostics.AtPointer(at, "expected true or false");
}

// A JSON null gives a null pointer, which BuildWindows hands on as a 3D navigator window without a
// root.
ZYNBaseUnknown* ObjectOrNull(const Json& name, const RunContext& context) {
  return name.is_string() ? context.Object(name.get<std::string>()) : nullptr;
}

// This function and the other bind and build functions read most values without testing their
// types, so they depend on CheckFrame having accepted the frame: get throws on a value of another
// type.
void BindObjects(const Json& objects, FrameState& state, RunContext& context) {
  for (const Json& name : objects) {
    context.Bind(name.get<std::string>(), state.scene->Object(name.get<std::string>()));
  }
}

void BindDocuments(const Json& documents, FrameState& state, RunContext& context) {
  for (const auto& member : documents.items()) {
    context.Bind(member.key(), state.scene->Document(member.key()));
  }
}

void BuildDocuments(const Json& documents, FrameState& state, RunContext& context) {
  for (const auto& member : documents.items()) {
    // Left to the build phase because a path may name anything bound in the phase before it: the
    // document itself, another document or an editor.
    state.scene->SetDocumentPath(context.Object(member.key()), Elements(member.value(), context));
  }
}

void BindEditors(const Json& editors, FrameState& state, RunContext& context) {
  for (const auto& member : editors.items()) {
    ZYNFrmEditor* editor = state.scene->Editor();
    // The editor is kept twice: here under its own type, for the functions that link windows and
    // adapters to it, and in the context by name, where a lookup gives only a ZYNBaseUnknown.
    state.editors[member.key()] = editor;
    context.Bind(member.key(), editor);
  }
}

void BuildEditors(const Json& editors, FrameState& state, RunContext& context) {
  zynhost::scene::FrameScene& scene = *state.scene;
  for (const auto& member : editors.items()) {
    ZYNFrmEditor* editor = state.editors[member.key()];
    const Json& description = member.value();
    if (description.contains("path"))
      scene.SetActivePath(editor, Elements(description["path"], context));
    // value returns a copy, or the empty array when the member is absent; the range-for keeps that
    // temporary alive for the whole loop.
    for (const Json& selected : description.value("selection", Json::array())) {
      if (selected.is_string()) {
        scene.SelectObject(editor, context.Object(selected.get<std::string>()));
        continue;
      }
      scene.Select(editor, Elements(selected, context));
    }
    // Comes after the selections, so an editor given both a selection and false ends with its set
    // dropped. An absent member counts as true.
    if (!description.value("selectionSet", true)) scene.DropSelectionSet(editor);
  }
}

// Windows are made and bound in the build phase, not the bind phase, because making one already
// takes its editor and its root, which have to be bound first.
void BuildWindows(const Json& windows, FrameState& state, RunContext& context) {
  zynhost::scene::FrameScene& scene = *state.scene;
  // One layout for all the windows. It is requested only here, so a frame without "windows" leaves
  // state.layout unset, which BuildCurrent tests for.
  state.layout = scene.Layout(true);
  for (const auto& member : windows.items()) {
    const Json& window = member.value();
    ZYNFrmEditor* editor = nullptr;
    if (window.contains("editor") && window["editor"].is_string()) {
      editor = state.editors[window["editor"].get<std::string>()];
    }
    ZYNFrmWindow* made = nullptr;
    if (window.value("navigator", false)) {
      ZYN3DNFrmWindow* navigator =
          scene.Window3D(state.layout, editor, ObjectOrNull(window.value("root", Json()), context));
      // A 3D navigator window goes into both maps: here under its own type, for
      // SetCurrent3DWindow, and below among all windows, so that "current" can also name it as the
      // layout's window.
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

void BuildCurrent(const Json& current, FrameState& state, RunContext& /*context*/) {
  zynhost::scene::FrameScene& scene = *state.scene;
  // A null or absent choice makes no call and leaves the scene's own. The map lookups rely on
  // CheckCurrent having resolved the names: operator[] would quietly add a null entry for an
  // unknown one.
  if (current.contains("editor") && current["editor"].is_string()) {
    scene.SetCurrentEditor(state.editors[current["editor"].get<std::string>()]);
  }
  if (current.contains("window") && current["window"].is_string() && state.layout != nullptr) {
    scene.SetCurrentWindow(state.layout, state.windows[current["window"].get<std::string>()]);
  }
  if (current.contains("navigator") && current["navigator"].is_string()) {
    scene.SetCurrent3DWindow(state.navigatorWindows[current["navigator"].get<std::string>()]);
  }
}

void BuildAdapters(const Json& adapters, FrameState& state, RunContext& context) {
  zynhost::scene::FrameScene& scene = *state.scene;
  for (const auto& member : adapters.items()) {
    const Json& adapter = member.value();
    // The editor has to be given but may be null, and the adapter is then built with no editor.
    ZYNFrmEditor* editor =
        adapter["editor"].is_null() ? nullptr : state.editors[adapter["editor"].get<std::string>()];
    ZYNBaseUnknown* component = nullptr;
    // With "in", the named object gets the editor side; without it, the scene supplies a component
    // for the editor. adapterIn gets an entry only in the first case.
    if (adapter.contains("in")) {
      component = context.Object(adapter["in"].get<std::string>());
      scene.AddEditorSide(component, editor);
      state.adapterIn[member.key()] = adapter["in"].get<std::string>();
    } else {
      component = scene.EditorComponent(editor);
    }
    // Lives until the end of this pass of the loop, so it spans the making, binding and release of
    // the adapter.
    const JournalPause pause;
    auto* made = new ZYNEImmXManagerAdapter;
    if (made == nullptr) throw std::runtime_error("no memory for a cross-highlight adapter");
    // The cast has to name the interface that the IID stands for: a class with several bases may
    // hold each at a different address, and the binding is handed the pointer together with the
    // IID.
    zynhost::control::BindExtension(component->GetImpl(), made, IID_ZYNIVpdmXManager,
                                    static_cast<ZYNIVpdmXManager*>(made));
    made->Release();  // the binding took over the creator's reference
    state.adapterEditors[member.key()] = editor;
    context.Bind(member.key(), made);
  }
}

void BuildLivePreview(const Json& livePreview, FrameState& /*state*/, RunContext& /*context*/) {
  // False makes no call, so it does not turn off a preview that is already on.
  if (livePreview.get<bool>()) zynhost::scene::SetLivePreview(1);
}

// One member of the frame: what it is, and its part in each phase of the
// check (names first, so that paths may name anything of the section, then
// the values) and of the build (names bound first, then what links them).
struct FramePart {
  // Its name is the key looked up in the frame; its description and schema reach the registry
  // through FrameMembers.
  SectionMember member;
  // A null function means the member has no part in that phase, and the loops in CheckFrame and
  // BuildFrame skip it.
  void (*declare)(const Json& value, const std::string& at, CheckContext& context);
  void (*check)(const Json& value, const std::string& at, CheckContext& context);
  void (*bind)(const Json& value, FrameState& state, RunContext& context);
  void (*build)(const Json& value, FrameState& state, RunContext& context);
};

// Takes the schema by value, so a shared one such as kNames can be described in one place without
// changing in the others.
Json Described(Json schema, const char* description) {
  schema["description"] = description;
  return schema;
}

// The member names are left free, as they are the scenario's own; only the values are held to the
// entry schema.
Json ObjectOf(Json entry) {
  return {{"type", "object"}, {"additionalProperties", std::move(entry)}};
}

// The schema's counterpart of CheckMembers: a member outside the properties is refused, and
// nothing is required unless a list is given.
Json Closed(Json properties, Json required = Json::array()) {
  return {{"type", "object"},
          {"properties", std::move(properties)},
          {"required", std::move(required)},
          {"additionalProperties", false}};
}

const Json kNames = {{"type", "array"}, {"items", {{"type", "string"}}}};
// Matches the ArgSpecs above that end in true, which take null as well as a name.
const Json kNameOrNull = {{"type", {"string", "null"}}};

// The order of the rows is the order of work within each phase. "current" has to follow "windows",
// because BuildCurrent looks up what BuildWindows stored. A new member of the frame needs only a
// row here: the check, the build and the schema all read this table.
const std::vector<FramePart>& FrameParts() {
  static const std::vector<FramePart> parts = {
      {{"objects", "plain objects, by name (a session, a document's top object)", kNames},
       DeclareObjects,
       nullptr,
       BindObjects,
       nullptr},
      {{"documents", "documents by name, each with its document path (names, top first)",
        ObjectOf(kNames)},
       [](const Json& value, const std::string& at, CheckContext& context) {
         // The phase's function type has no parameter for the kind, so a lambda supplies it;
         // having no capture, it converts to the plain function pointer that the row holds.
         DeclareGroup(value, at, "document", context);
       },
       CheckDocuments,
       BindDocuments,
       BuildDocuments},
      {{"editors", "editors by name: their active path and selection",
        ObjectOf(Closed(
            {{"path", Described(kNames, "the active path, names top first")},
             {"selection",
              Described(
                  {{"type", "array"},
                   {"items", {{"type", {"string", "array"}}, {"items", {{"type", "string"}}}}}},
                  "what is selected: paths (names, top first) or objects")},
             {"selectionSet",
              Described({{"type", "boolean"}}, "false: the editor has no selection set")}}))},
       [](const Json& value, const std::string& at, CheckContext& context) {
         DeclareGroup(value, at, "editor", context);
       },
       CheckEditors,
       BindEditors,
       BuildEditors},
      {{"windows", "windows of the current layout, in its order, and 3D navigator windows",
        ObjectOf(Closed(
            {{"editor", Described(kNameOrNull, "the editor the window shows")},
             {"navigator", Described({{"type", "boolean"}}, "true: a 3D navigator window")},
             {"root", Described(kNameOrNull, "a 3D navigator window's root (a set of trees)")},
             {"rootPathAccepted",
              Described({{"type", "integer"}},
                        "what the window's options answer for a root path")}}))},
       [](const Json& value, const std::string& at, CheckContext& context) {
         DeclareGroup(value, at, "window", context);
       },
       CheckWindows,
       nullptr,
       BuildWindows},
      {{"current", "the frame's current editor, layout window and 3D navigator window",
        Closed({{"editor", Described(kNameOrNull, "the current editor")},
                {"window", Described(kNameOrNull, "the layout's current window")},
                {"navigator", Described(kNameOrNull, "the current 3D navigator window")}})},
       nullptr,
       CheckCurrent,
       nullptr,
       BuildCurrent},
      {{"adapters",
        "cross-highlight adapters by name: the editor they serve, the component they extend",
        ObjectOf(Closed(
            {{"editor", Described(kNameOrNull, "the editor whose selection it fills")},
             {"in",
              Described({{"type", "string"}},
                        "the navigator tree (or object) it extends; absent: a new component")}},
            {"editor"}))},
       [](const Json& value, const std::string& at, CheckContext& context) {
         DeclareGroup(value, at, "adapter", context);
       },
       CheckAdapters,
       nullptr,
       BuildAdapters},
      {{"livePreview", "true: the smart zoom's live preview is active", {{"type", "boolean"}}},
       nullptr,
       CheckLivePreview,
       nullptr,
       BuildLivePreview},
  };
  return parts;
}

// As this list is not empty, ScenarioSchema describes the frame by these members and closes it to
// other names.
std::vector<SectionMember> FrameMembers() {
  std::vector<SectionMember> members;
  for (const FramePart& part : FrameParts()) members.push_back(part.member);
  return members;
}

// The check, phase by phase over the frame's members.
void CheckFrame(const Json& frame, const std::string& pointer, CheckContext& context) {
  std::vector<std::string> names;
  for (const FramePart& part : FrameParts()) names.push_back(part.member.name);
  // An unknown member is reported while the known ones are still checked; only a frame that is not
  // an object stops here.
  if (!CheckMembers(frame, pointer, names, {}, context) && !frame.is_object()) return;
  using Phase = void (*)(const Json&, const std::string&, CheckContext&);
  // The phases have to be the outer loop. With "documents": {"D": ["E"]} and E among the editors,
  // the path is checked after E is declared, although "editors" comes later in the table. With the
  // loops swapped, E would still be unknown at that point.
  for (Phase FramePart::*phase : {&FramePart::declare, &FramePart::check}) {
    for (const FramePart& part : FrameParts()) {
      if (part.*phase == nullptr || !frame.contains(part.member.name)) continue;
      (part.*phase)(frame[part.member.name], Member(pointer, part.member.name), context);
    }
  }
}

// The build, phase by phase over the frame's members.
void BuildFrame(const Json& frame, RunContext& context) {
  // The state lives in the run context, so what the parts store here is reached again through
  // Frame.
  FrameState& state = Frame(context);
  using Phase = void (*)(const Json&, FrameState&, RunContext&);
  // The same nesting as in CheckFrame, for the same reason: the path of D can hold the editor E
  // because BindEditors has run before BuildDocuments.
  for (Phase FramePart::*phase : {&FramePart::bind, &FramePart::build}) {
    for (const FramePart& part : FrameParts()) {
      if (part.*phase == nullptr || !frame.contains(part.member.name)) continue;
      (part.*phase)(frame[part.member.name], state, context);
    }
  }
}

}  // namespace

FrameState& Frame(RunContext& context) { return context.State<FrameState>(); }

// Order and repeats are kept, so a path stays top first as the scenario writes it, and an empty
// list gives an empty path. The names have to be bound in the context before this is called.
zynhost::scene::Elements Elements(const nlohmann::ordered_json& names, const RunContext& context) {
  zynhost::scene::Elements elements;
  for (const auto& name : names) elements.push_back(context.Object(name.get<std::string>()));
  return elements;
}

void RegisterFrameSections(Registry& registry) {
  // The closing empty value is the entry schema, which serves only sections without fixed members.
  registry.AddSection(SectionSpec{
      "frame",
      "objects, documents, editors (active path, selection), windows and 3D navigator windows, "
      "cross-highlight adapters, current choices, live preview",
      30,
      CheckFrame,
      BuildFrame,
      FrameMembers(),
      {}});
}

}  // namespace navhost
