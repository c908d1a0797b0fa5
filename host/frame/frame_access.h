// host/frame/frame_access.h - the host's own access to the state of the application frame.
//
// The frame's current editor, layout and 3D navigator window, and the inside
// of editors, layouts and windows, are changed only by the host (its control
// side builds scenes through this). The current objects are borrowed: each
// object stops being current when it is destroyed.
#ifndef ZYNIMMQXRBASESERVICES_HOST_FRAME_ACCESS_H
#define ZYNIMMQXRBASESERVICES_HOST_FRAME_ACCESS_H

#include "platform/frame.h"

namespace zynhost {

// The text of ZYNFrmEditor::EDITOR_CLOSE_ENDED.
inline constexpr const char* kEditorCloseEnded = "ZYNFrmEditor::EDITOR_CLOSE_ENDED";

struct FrameAccess {
  static void SetCurrentEditor(ZYNFrmEditor* editor);
  static void SetCurrentLayout(ZYNFrmLayout* layout);
  static void SetCurrent3DWindow(ZYN3DNFrmWindow* window);
  static ZYNFrmEditor* CurrentEditor();

  static ZYNPathElement& ActivePath(ZYNFrmEditor& editor) { return editor.activePath_; }
  static ZYNCSO* CSO(const ZYNFrmEditor& editor) { return editor.cso_; }
  // Gives the editor `cso` (null: none), with a reference of its own.
  static void SetCSO(ZYNFrmEditor& editor, ZYNCSO* cso);

  // Appends `window` to the layout's list, with a reference of the layout's own.
  static void AddWindow(ZYNFrmLayout& layout, ZYNFrmWindow* window);
  // Empties the layout's list and drops its current window.
  static void ClearWindows(ZYNFrmLayout& layout);
  static void SetCurrentWindow(ZYNFrmLayout& layout, ZYNFrmWindow* window);

  static void SetEditor(ZYNFrmWindow& window, ZYNFrmEditor* editor);
  static void SetRoot(ZYN3DNFrmWindow& window, ZYNBaseUnknown* root);
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_FRAME_ACCESS_H
