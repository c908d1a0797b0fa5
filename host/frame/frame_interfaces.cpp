// host/frame/frame_interfaces.cpp - the identifiers of the frame interfaces and the host's objects
// behind them.
#include "platform/frame_interfaces.h"

#include "host/control/control.h"
#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/frame/frame_objects.h"
#include "host/object_model/interface_names.h"

ZYNHOST_DEFINE_IID(IID_ZYNIEditor, 0x5a1e0401U, 0x4e01U, 0x4f0aU, 0x9a, 0x10, 0x2b, 0x6c, 0x01,
                   0x7d, 0x3e, 0x01);
ZYNHOST_DEFINE_IID(IID_ZYNIDocumentEdit, 0x5a1e0402U, 0x4e01U, 0x4f0aU, 0x9a, 0x10, 0x2b, 0x6c,
                   0x01, 0x7d, 0x3e, 0x02);
ZYNHOST_DEFINE_IID(IID_ZYNIImmNav3DWindowOptions, 0x5a1e0403U, 0x4e01U, 0x4f0aU, 0x9a, 0x10, 0x2b,
                   0x6c, 0x01, 0x7d, 0x3e, 0x03);

namespace zynhost {

FrameDocument::FrameDocument(std::string name) : name_(std::move(name)) {
  control::ExposeInterface(this, IID_ZYNIDocumentEdit, static_cast<ZYNIDocumentEdit*>(this));
}

ZYNPathElement FrameDocument::GetDocumentPath() {
  JournalCall entry = EnterRaising("ZYNIDocumentEdit::GetDocumentPath", this, name_);
  if (JournalOn()) entry.Result("copy of " + JournalPointer(&documentPath_));
  return documentPath_;
}

ZYNFrmEditor* EditorSide::GetFrmEditor() {
  auto [entry, injected] = Enter("ZYNIEditor::GetFrmEditor", this);
  if (injected) {
    return entry.Object(AnsweredPointer<ZYNFrmEditor>(*injected));
  }
  return entry.Object(static_cast<ZYNFrmEditor*>(editor_.Get()));
}

int WindowOptions::IsRootPathAccepted() {
  auto [entry, injected] = Enter("ZYNIImmNav3DWindowOptions::IsRootPathAccepted", this);
  if (injected) {
    return entry.Value(injected->result);
  }
  return entry.Value(accepted_);
}

}  // namespace zynhost
