// host/frame/frame_scene.cpp - the control side's builder of application-frame scenes.
//
// Building runs with the journal paused, so that the journal a test reads holds
// only the calls made by the code under test. Closing an editor is the
// exception: the callbacks it sets off are journalled as usual.
#include "host/frame/frame_scene.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "host/control/control.h"
#include "host/control/journal.h"
#include "host/control/resets.h"
#include "host/frame/frame_access.h"
#include "host/frame/frame_objects.h"
#include "host/object_model/held.h"
#include "host/object_model/live_registry.h"
#include "platform/frame_interfaces.h"

namespace zynhost::scene {

namespace {

// Pauses the journal for the scope (pauses nest).
using Quiet = control::JournalPause;

void Fill(ZYNPathElement& path, const Elements& elements) {
  path = ZYNPathElement();
  for (const ZYNBaseUnknown* element : elements) {
    if (element == nullptr) Misuse("FrameScene: a null element in a path");
    path.AddChildElement(element, nullptr);
  }
}

template <class T>
T& Checked(T* object, const char* what) {
  if (object == nullptr) Misuse(std::string("FrameScene: null ") + what);
  return *object;
}

ZYNCSO& SelectionSet(ZYNFrmEditor* editor) {
  ZYNCSO* cso = FrameAccess::CSO(Checked(editor, "editor"));
  if (cso == nullptr) Misuse("FrameScene: the editor has no selection set");
  return *cso;
}

}  // namespace

struct FrameScene::Owned {
  std::vector<Held<ZYNBaseUnknown>> objects;
};

FrameScene::FrameScene() : owned_(std::make_unique<Owned>()) { ResetFrame(); }

FrameScene::~FrameScene() {
  const Quiet quiet;
  // Last made first, for the dismantling as for the releases: what was made
  // later may hold on what came before it.
  const std::vector<Held<ZYNBaseUnknown>>& objects = owned_->objects;
  for (std::size_t left = objects.size(); left > 0; --left) Dismantle(objects[left - 1].Get());
  ReleaseLastFirst(owned_->objects);
  ResetFrame();
}

template <class T>
T* FrameScene::Own(T* object) {
  if (object == nullptr) throw std::runtime_error("FrameScene: no memory for a scene object");
  owned_->objects.push_back(Adopt<ZYNBaseUnknown>(object));
  return object;
}

// Drops what `object` holds of other objects, so that no cycle survives the
// release of the scene's references.
void FrameScene::Dismantle(ZYNBaseUnknown* object) {
  if (auto* document = dynamic_cast<FrameDocument*>(object))
    document->DocumentPath() = ZYNPathElement();
  if (auto* path = dynamic_cast<ZYNPathElement*>(object)) *path = ZYNPathElement();
  if (auto* editor = dynamic_cast<ZYNFrmEditor*>(object)) {
    FrameAccess::ActivePath(*editor) = ZYNPathElement();
    if (ZYNCSO* cso = FrameAccess::CSO(*editor)) cso->Empty(0);
  }
  if (auto* layout = dynamic_cast<ZYNFrmLayout*>(object)) FrameAccess::ClearWindows(*layout);
  if (auto* window = dynamic_cast<ZYNFrmWindow*>(object)) FrameAccess::SetEditor(*window, nullptr);
  if (auto* window3D = dynamic_cast<ZYN3DNFrmWindow*>(object)) {
    FrameAccess::SetRoot(*window3D, nullptr);
  }
}

ZYNBaseUnknown* FrameScene::Object(const std::string& name) {
  const Quiet quiet;
  ZYNBaseUnknown* object = Own(new NamedObject(name));
  control::NameInJournal(object, name);
  return object;
}

ZYNBaseUnknown* FrameScene::Document(const std::string& name, const Elements& path) {
  FrameDocument* document = nullptr;
  {
    const Quiet quiet;
    document = Own(new FrameDocument(name));
  }
  control::NameInJournal(document, name);
  SetDocumentPath(document, path);
  return document;
}

void FrameScene::SetDocumentPath(ZYNBaseUnknown* document, const Elements& path) {
  const Quiet quiet;
  auto* frameDocument = dynamic_cast<FrameDocument*>(document);
  if (frameDocument == nullptr) Misuse("FrameScene::SetDocumentPath: not a scene document");
  Fill(frameDocument->DocumentPath(), path);
}

ZYNPathElement* FrameScene::Path(const Elements& elements) {
  const Quiet quiet;
  ZYNPathElement* path = Own(new ZYNPathElement);
  Fill(*path, elements);
  return path;
}

ZYNFrmEditor* FrameScene::Editor(const Elements& activePath) {
  const Quiet quiet;
  ZYNFrmEditor* editor = Own(new ZYNFrmEditor);
  Fill(FrameAccess::ActivePath(*editor), activePath);
  return editor;
}

void FrameScene::SetActivePath(ZYNFrmEditor* editor, const Elements& activePath) {
  const Quiet quiet;
  Fill(FrameAccess::ActivePath(Checked(editor, "editor")), activePath);
}

ZYNPathElement* FrameScene::Select(ZYNFrmEditor* editor, const Elements& elements) {
  const Quiet quiet;
  ZYNCSO& cso = SelectionSet(editor);
  ZYNPathElement* path = Own(new ZYNPathElement);
  Fill(*path, elements);
  cso.AddElement(path, 1);
  return path;
}

void FrameScene::SelectObject(ZYNFrmEditor* editor, ZYNBaseUnknown* object) {
  const Quiet quiet;
  SelectionSet(editor).AddElement(&Checked(object, "object"), 1);
}

void FrameScene::DropSelectionSet(ZYNFrmEditor* editor) {
  const Quiet quiet;
  FrameAccess::SetCSO(Checked(editor, "editor"), nullptr);
}

void FrameScene::SetCurrentEditor(ZYNFrmEditor* editor) { FrameAccess::SetCurrentEditor(editor); }

int FrameScene::CloseEditor(ZYNFrmEditor* editor) {
  Checked(editor, "editor");
  if (FrameAccess::CurrentEditor() == editor) FrameAccess::SetCurrentEditor(nullptr);
  return control::Publish(editor, kEditorCloseEnded);
}

ZYNBaseUnknown* FrameScene::EditorComponent(ZYNFrmEditor* editor) {
  ZYNBaseUnknown* component = nullptr;
  {
    const Quiet quiet;
    component = Own(new NamedObject("component"));
  }
  // The component stands for its editor: the journal names it so.
  control::NameInJournal(component, JournalPointer(editor));
  AddEditorSide(component, editor);
  return component;
}

void FrameScene::AddEditorSide(ZYNBaseUnknown* component, ZYNFrmEditor* editor) {
  const Quiet quiet;
  auto* side = new EditorSide(editor);
  if (side == nullptr) throw std::runtime_error("FrameScene: no memory for an editor side");
  control::BindExtension(&Checked(component, "component"), side, IID_ZYNIEditor,
                         static_cast<ZYNIEditor*>(side));
  side->Release();  // the binding handed the creator's reference to the component
}

ZYNFrmLayout* FrameScene::Layout(bool current) {
  const Quiet quiet;
  ZYNFrmLayout* layout = Own(new ZYNFrmLayout);
  if (current) FrameAccess::SetCurrentLayout(layout);
  return layout;
}

ZYNFrmWindow* FrameScene::Window(ZYNFrmLayout* layout, ZYNFrmEditor* editor) {
  const Quiet quiet;
  ZYNFrmWindow* window = Own(new ZYNFrmWindow(editor));
  if (layout != nullptr) FrameAccess::AddWindow(*layout, window);
  return window;
}

ZYN3DNFrmWindow* FrameScene::Window3D(ZYNFrmLayout* layout, ZYNFrmEditor* editor,
                                      ZYNBaseUnknown* root) {
  const Quiet quiet;
  ZYN3DNFrmWindow* window = Own(new ZYN3DNFrmWindow(editor, root));
  if (layout != nullptr) FrameAccess::AddWindow(*layout, window);
  return window;
}

void FrameScene::SetCurrentLayout(ZYNFrmLayout* layout) { FrameAccess::SetCurrentLayout(layout); }

void FrameScene::SetCurrentWindow(ZYNFrmLayout* layout, ZYNFrmWindow* window) {
  const Quiet quiet;
  FrameAccess::SetCurrentWindow(Checked(layout, "layout"), window);
}

void FrameScene::SetCurrent3DWindow(ZYN3DNFrmWindow* window) {
  FrameAccess::SetCurrent3DWindow(window);
}

void FrameScene::SetRoot(ZYN3DNFrmWindow* window, ZYNBaseUnknown* root) {
  const Quiet quiet;
  FrameAccess::SetRoot(Checked(window, "window"), root);
}

void FrameScene::SetRootPathAccepted(ZYNFrmWindow* window, int accepted) {
  const Quiet quiet;
  ZYNIImmNav3DWindowOptions_var existing(&Checked(window, "window"));
  if (auto* options = dynamic_cast<WindowOptions*>(existing.Get())) {
    options->SetAccepted(accepted);
    return;
  }
  auto* options = new WindowOptions(accepted);
  if (options == nullptr) throw std::runtime_error("FrameScene: no memory for window options");
  control::BindExtension(window, options, IID_ZYNIImmNav3DWindowOptions,
                         static_cast<ZYNIImmNav3DWindowOptions*>(options));
  options->Release();  // the binding handed the creator's reference to the window
}

}  // namespace zynhost::scene

namespace zynhost {

void ResetFrame() {
  FrameAccess::SetCurrentEditor(nullptr);
  FrameAccess::SetCurrentLayout(nullptr);
  FrameAccess::SetCurrent3DWindow(nullptr);
  scene::ResetSmartZoom();
}

}  // namespace zynhost
