// host/frame/frame.cpp - editors, the layout and its windows, and the frame's current objects.
//
// Each operation the navigator may call journals itself as "Class::Operation",
// with the object's address first where there is an object, and honours the
// faults injected under that name.
#include "platform/frame.h"

#include <string>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/frame/frame_access.h"
#include "host/object_model/held.h"
#include "host/object_model/live_registry.h"

namespace zynhost {

namespace {

struct Frame {
  ZYNFrmEditor* currentEditor = nullptr;
  ZYNFrmLayout* currentLayout = nullptr;
  ZYN3DNFrmWindow* current3DWindow = nullptr;
};

Frame& TheFrame() {
  static Frame frame;
  return frame;
}

// `real`, or what the injected answer hands back instead, as the call's result.
template <class T>
T* Give(Entered&& entered, T* real) {
  return entered.entry.Object(entered.injected ? AnsweredPointer<T>(*entered.injected) : real);
}

const ZYNMetaClass* EditorMeta() {
  static const ZYNMetaClass meta("ZYNFrmEditor", ZYNBaseUnknown::MetaObject());
  return &meta;
}

const ZYNMetaClass* LayoutMeta() {
  static const ZYNMetaClass meta("ZYNFrmLayout", ZYNBaseUnknown::MetaObject());
  return &meta;
}

const ZYNMetaClass* WindowMeta() {
  static const ZYNMetaClass meta("ZYNFrmWindow", ZYNBaseUnknown::MetaObject());
  return &meta;
}

const ZYNMetaClass* Nav3DWindowMeta() {
  static const ZYNMetaClass meta("ZYN3DNFrmWindow", WindowMeta());
  return &meta;
}

}  // namespace

void FrameAccess::SetCurrentEditor(ZYNFrmEditor* editor) { TheFrame().currentEditor = editor; }
void FrameAccess::SetCurrentLayout(ZYNFrmLayout* layout) { TheFrame().currentLayout = layout; }
void FrameAccess::SetCurrent3DWindow(ZYN3DNFrmWindow* window) {
  TheFrame().current3DWindow = window;
}
ZYNFrmEditor* FrameAccess::CurrentEditor() { return TheFrame().currentEditor; }

void FrameAccess::SetCSO(ZYNFrmEditor& editor, ZYNCSO* cso) {
  if (cso != nullptr) cso->AddRef();
  ZYNCSO* old = editor.cso_;
  editor.cso_ = cso;
  if (old != nullptr) old->Release();
}

void FrameAccess::AddWindow(ZYNFrmLayout& layout, ZYNFrmWindow* window) {
  if (window == nullptr) return;
  layout.heldWindows_.push_back(Share(window));
  layout.windows_.Append(static_cast<void*>(window));
}

// The layout holds its windows through its own handles, not through the list
// it hands the navigator, so that what the navigator does to that list
// cannot make the layout release a window twice or never.
void FrameAccess::ClearWindows(ZYNFrmLayout& layout) {
  layout.windows_.RemoveAll();
  layout.currentWindow_ = static_cast<ZYNBaseUnknown*>(nullptr);
  ReleaseInOrder(layout.heldWindows_);
}

void FrameAccess::SetCurrentWindow(ZYNFrmLayout& layout, ZYNFrmWindow* window) {
  layout.currentWindow_ = window;
}

void FrameAccess::SetEditor(ZYNFrmWindow& window, ZYNFrmEditor* editor) { window.editor_ = editor; }

void FrameAccess::SetRoot(ZYN3DNFrmWindow& window, ZYNBaseUnknown* root) { window.root_ = root; }

}  // namespace zynhost

// --- ZYNFrmEditor ------------------------------------------------------------

ZYNFrmEditor::ZYNFrmEditor() : cso_(new ZYNCSO) {}

ZYNFrmEditor::~ZYNFrmEditor() {
  zynhost::Frame& frame = zynhost::TheFrame();
  if (frame.currentEditor == this) frame.currentEditor = nullptr;
  if (cso_ != nullptr) cso_->Release();
}

ZYNFrmEditor* ZYNFrmEditor::GetCurrentEditor() {
  return zynhost::Give(zynhost::Enter("ZYNFrmEditor::GetCurrentEditor"),
                       zynhost::TheFrame().currentEditor);
}

const char* ZYNFrmEditor::EDITOR_CLOSE_ENDED() {
  zynhost::Entered entered = zynhost::Enter("ZYNFrmEditor::EDITOR_CLOSE_ENDED");
  const char* name = entered.injected ? nullptr : zynhost::kEditorCloseEnded;
  entered.entry.Result(zynhost::JournalText(name));
  return name;
}

ZYNCSO* ZYNFrmEditor::GetCSO() const {
  return zynhost::Give(zynhost::Enter("ZYNFrmEditor::GetCSO", this), cso_);
}

ZYNPathElement& ZYNFrmEditor::GetActivePath() {
  return *zynhost::Enter("ZYNFrmEditor::GetActivePath", this).entry.Object(&activePath_);
}

const ZYNMetaClass* ZYNFrmEditor::MetaObject() { return zynhost::EditorMeta(); }
const ZYNMetaClass* ZYNFrmEditor::GetMetaObject() const { return zynhost::EditorMeta(); }

// --- ZYNListPtrZYNFrmWindow ----------------------------------------------------

ZYNListPtrZYNFrmWindow::ZYNListPtrZYNFrmWindow(int initialSize) {
  if (initialSize < 0) {
    zynhost::Misuse("a window list of initial size " + std::to_string(initialSize));
  }
}
ZYNListPtrZYNFrmWindow::ZYNListPtrZYNFrmWindow(const ZYNListPtrZYNFrmWindow& other) = default;
ZYNListPtrZYNFrmWindow& ZYNListPtrZYNFrmWindow::operator=(const ZYNListPtrZYNFrmWindow& other) =
    default;
ZYNListPtrZYNFrmWindow::~ZYNListPtrZYNFrmWindow() = default;

// --- ZYNFrmLayout --------------------------------------------------------------

ZYNFrmLayout::ZYNFrmLayout() = default;

ZYNFrmLayout::~ZYNFrmLayout() {
  zynhost::Frame& frame = zynhost::TheFrame();
  if (frame.currentLayout == this) frame.currentLayout = nullptr;
  zynhost::FrameAccess::ClearWindows(*this);
}

ZYNFrmLayout* ZYNFrmLayout::GetCurrentLayout() {
  return zynhost::Give(zynhost::Enter("ZYNFrmLayout::GetCurrentLayout"),
                       zynhost::TheFrame().currentLayout);
}

ZYNFrmWindow* ZYNFrmLayout::GetCurrentWindow() const {
  return zynhost::Give(zynhost::Enter("ZYNFrmLayout::GetCurrentWindow", this),
                       static_cast<ZYNFrmWindow*>(currentWindow_.Get()));
}

ZYNListPtrZYNFrmWindow& ZYNFrmLayout::GetWindowList(int kind, int filter) {
  zynhost::JournalCall entry =
      zynhost::EnterRaising("ZYNFrmLayout::GetWindowList", this, kind, filter);
  entry.List(windows_.Size(), [&](int i) { return static_cast<const ZYNFrmWindow*>(windows_[i]); });
  return windows_;
}

const ZYNMetaClass* ZYNFrmLayout::MetaObject() { return zynhost::LayoutMeta(); }
const ZYNMetaClass* ZYNFrmLayout::GetMetaObject() const { return zynhost::LayoutMeta(); }

// --- ZYNFrmWindow ----------------------------------------------------------------

ZYNFrmWindow::ZYNFrmWindow(ZYNFrmEditor* editor) : editor_(editor) {}

ZYNFrmWindow::~ZYNFrmWindow() = default;

ZYNFrmEditor* ZYNFrmWindow::GetFrmEditor() {
  return zynhost::Give(zynhost::Enter("ZYNFrmWindow::GetFrmEditor", this),
                       static_cast<ZYNFrmEditor*>(editor_.Get()));
}

const ZYNMetaClass* ZYNFrmWindow::MetaObject() { return zynhost::WindowMeta(); }
const ZYNMetaClass* ZYNFrmWindow::GetMetaObject() const { return zynhost::WindowMeta(); }

// --- ZYN3DNFrmWindow ---------------------------------------------------------------

ZYN3DNFrmWindow::ZYN3DNFrmWindow(ZYNFrmEditor* editor, ZYNBaseUnknown* root)
    : ZYNFrmWindow(editor), root_(root) {}

ZYN3DNFrmWindow::~ZYN3DNFrmWindow() {
  zynhost::Frame& frame = zynhost::TheFrame();
  if (frame.current3DWindow == this) frame.current3DWindow = nullptr;
}

ZYN3DNFrmWindow* ZYN3DNFrmWindow::GetCurrentWindow() {
  return zynhost::Give(zynhost::Enter("ZYN3DNFrmWindow::GetCurrentWindow"),
                       zynhost::TheFrame().current3DWindow);
}

ZYNBaseUnknown_var ZYN3DNFrmWindow::GetRoot() const {
  zynhost::Entered entered = zynhost::Enter("ZYN3DNFrmWindow::GetRoot", this);
  ZYNBaseUnknown_var root = entered.injected ? ZYNBaseUnknown_var(entered.injected->object) : root_;
  entered.entry.Object(root.Get());
  return root;
}

const ZYNMetaClass* ZYN3DNFrmWindow::MetaObject() {
  zynhost::JournalCall entry = zynhost::JournalEntry("ZYN3DNFrmWindow::MetaObject");
  const ZYNMetaClass* meta = zynhost::Nav3DWindowMeta();
  entry.Result(meta->GetName());
  return meta;
}
const ZYNMetaClass* ZYN3DNFrmWindow::GetMetaObject() const { return zynhost::Nav3DWindowMeta(); }
