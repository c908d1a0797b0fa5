// navigation/root_paths.cpp - the root path of the current document, the one to open from, and the
// 3D window's root.
//
// The editor is the caller's, or else the frame's current editor, for the
// duration of the call only: the caller's pointer is never written. Each
// operation builds its candidate in a local path and copies it into the
// caller's path only where its contract says; every clone and handle it takes
// is given up before it returns.
#include "public/qxr_nav_utilities.h"

#include "internal/owner.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/frame_interfaces.h"
#include "platform/path_element.h"
#include "platform/smart_zoom.h"

namespace {

// The root taken from the selection, when the editor's path does not serve:
// S_OK when the document of the first selected object, or the current
// window's option, gave the root (then written to `rootPath`); E_FAIL
// otherwise. The candidate becomes the document's path when the first
// selected object is a document.
HRESULT RootFromSelection(ZYNFrmEditor& editor, ZYNPathElement& candidate,
                          ZYNPathElement& rootPath) {
  HRESULT status = E_FAIL;
  ZYNCSO* selection = editor.GetCSO();
  if (selection == nullptr || selection->GetSize() <= 0) return status;
  ZYNPathElement* firstSelected = selection->GetElement(1);
  if (firstSelected == nullptr || firstSelected->GetSize() <= 0) return status;

  firstSelected->InitToTopElement();
  ZYNBaseUnknown* top = firstSelected->NextChildElement();
  ZYNIDocumentEdit_var document(top);
  if (document.Get() != nullptr) {
    candidate = document->GetDocumentPath();
    if (candidate.GetSize() > 0) {
      rootPath = candidate;
      status = S_OK;
    }
  }

  ZYNFrmLayout* layout = ZYNFrmLayout::GetCurrentLayout();
  if (layout != nullptr) {
    ZYNIImmNav3DWindowOptions_var options(layout->GetCurrentWindow());
    if (options.Get() != nullptr && options->IsRootPathAccepted() != 0) {
      rootPath = candidate;
      status = S_OK;
    }
  }
  return status;
}

// Whether the selection lies outside `root`: true at the first selected path
// that does not include `root` (a root whose clone cannot be had counts as
// not included); the rest of the selection is then not looked at. Each
// path's clone of the root is given back when its test is done.
bool SelectionLiesOutside(ZYNFrmEditor& editor, const ZYNPathElement& root) {
  ZYNCSO* selection = editor.GetCSO();
  if (selection == nullptr) return false;
  const int size = selection->GetSize();
  for (int position = 1; position <= size; ++position) {
    ZYNPathElement* selected = selection->GetElement(position);
    if (selected == nullptr) continue;
    const zynimm::Owner<ZYNPathElement> clone(root.Clone());
    ZYNPathElement* rootClone = clone.Get();
    if (FAILED(ZYNQXRNavUtilities::IsPathIncludedIn(rootClone, selected))) return true;
  }
  return false;
}

}  // namespace

HRESULT ZYNQXRNavUtilities::GetCurrentRootPath(ZYNPathElement& rootPath, ZYNFrmEditor*& editor,
                                               int& selectionFlag) {
  ZYNFrmEditor* current = editor != nullptr ? editor : ZYNFrmEditor::GetCurrentEditor();
  if (current == nullptr) return E_FAIL;

  ZYNPathElement candidate(nullptr);
  candidate = current->GetActivePath();
  if (candidate.GetSize() > 0 && selectionFlag == 0) {
    rootPath = candidate;
    return S_OK;
  }

  const HRESULT status = RootFromSelection(*current, candidate, rootPath);
  if (status == S_OK) return status;

  // Live-preview fallback: the candidate as it is, empty included.
  if (ZYNPLMNavSmartZoomCmd::isLPActive == 1) {
    rootPath = candidate;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(ZYNPathElement& rootPath,
                                                     ZYNFrmEditor*& editor) {
  ZYNFrmEditor* current = editor != nullptr ? editor : ZYNFrmEditor::GetCurrentEditor();
  if (current == nullptr) return E_FAIL;

  ZYNPathElement candidate(nullptr);
  int selectionFlag = 0;
  HRESULT status = GetCurrentRootPath(candidate, current, selectionFlag);
  if (candidate.GetSize() > 0 && SelectionLiesOutside(*current, candidate)) {
    selectionFlag = 1;
    status = GetCurrentRootPath(candidate, current, selectionFlag);
  }

  if (candidate.GetSize() <= 0) return E_FAIL;
  rootPath = candidate;
  return status;
}

void ZYNQXRNavUtilities::GetRootFromCurrentWindow(ZYNBaseUnknown_var& root) {
  ZYN3DNFrmWindow* window = ZYN3DNFrmWindow::GetCurrentWindow();
  if (window == nullptr) return;
  root = window->GetRoot();
}

ZYNUnicodeString ZYNQXRNavUtilities::GetUIPathName(ZYNPathElement*& /*path*/) {
  return ZYNUnicodeString();
}
