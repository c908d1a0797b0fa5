// navigation/selected_editor.cpp - the navigator's selected editor and the live-preview
// notifications.
//
// One process-wide slot holds the selected editor, without a reference; a
// callback registered on the editor empties it when the editor's closing has
// ended. The slot and the identifier of that callback are plain static data,
// zero at load, meant for the interactive thread. The close callback runs on
// whatever object the platform hands it and never touches it.
#include "public/qxr_nav_utilities.h"

#include "platform/callbacks.h"
#include "platform/frame.h"
#include "platform/smart_zoom.h"

// Zero-filled static storage: constant initialisation, no code runs at load.
ZYNFrmEditor* ZYNQXRNavUtilities::_pMyCurrentSelectedEditor;
int ZYNQXRNavUtilities::_editorCB;

namespace {

// Ending the current selection: the close callback of the selected editor, if
// one is registered, is removed with the layout current now as subscriber.
void EndCurrentSelection(ZYNFrmEditor* selectedEditor, int& editorCallback) {
  if (editorCallback != 0) {
    RemoveCallback(selectedEditor, ZYNFrmLayout::GetCurrentLayout(), editorCallback);
  }
  editorCallback = 0;
}

}  // namespace

void ZYNQXRNavUtilities::SetSelectedEditor(ZYNFrmEditor* editor) {
  if (_pMyCurrentSelectedEditor != nullptr)
    EndCurrentSelection(_pMyCurrentSelectedEditor, _editorCB);
  _pMyCurrentSelectedEditor = editor;
  if (editor == nullptr) return;
  const char* eventName = ZYNFrmEditor::EDITOR_CLOSE_ENDED();
  ZYNFrmLayout* layout = ZYNFrmLayout::GetCurrentLayout();
  _editorCB = AddCallback(editor, layout, eventName, &ZYNQXRNavUtilities::SetEditorToNullWhenClosed,
                          nullptr);
}

ZYNFrmEditor*& ZYNQXRNavUtilities::GetSelectedEditor() {
  if (_pMyCurrentSelectedEditor != nullptr) {
    EndCurrentSelection(_pMyCurrentSelectedEditor, _editorCB);
    _pMyCurrentSelectedEditor = nullptr;
  }
  return _pMyCurrentSelectedEditor;
}

void ZYNQXRNavUtilities::SetEditorToNullWhenClosed(const char* /*eventName*/, void* sender,
                                                   ZYNNotification* /*notification*/,
                                                   void* /*clientData*/, int /*callbackId*/) {
  // The platform sends the publisher as the ZYNBaseUnknown pointer it was
  // registered with; compare with exactly that pointer.
  if (sender != static_cast<void*>(static_cast<ZYNBaseUnknown*>(_pMyCurrentSelectedEditor))) return;
  EndCurrentSelection(_pMyCurrentSelectedEditor, _editorCB);
  _pMyCurrentSelectedEditor = nullptr;
}

void ZYNQXRNavUtilities::LivePreviewObjectDeletionNotify(ZYNListValZYNBaseUnknown_var& objects) {
  ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif(objects);
}

void ZYNQXRNavUtilities::LivePreviewObjectUpdateNotify(ZYNBaseUnknown* first,
                                                       ZYNBaseUnknown* second) {
  ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif(first, second);
}
