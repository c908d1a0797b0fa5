// public/qxr_nav_utilities.h - the navigator's static helpers.
//
// The software level kept in the platform's capture-and-replay record.
// Written only while a run is captured, read only while one is replayed; at
// any other time the getters return their defaults and the setters do nothing.
//
// The navigator's selected editor: one process-wide slot, emptied when the
// editor's closing has ended (through a callback registered on the editor) or
// when a caller ends the selection. The slot holds no reference.
//
// Paths: whether a path lies inside a root path (with its trace), the root
// path of the current document, the root path to use before opening objects,
// the root of the current 3D navigator window. These take no reference they
// do not give back before returning, and write the caller's path only as each
// operation says.
//
// PLM roots: whether an object is marked as one, the roots under a node and
// the filtered root behind the current path. The search keeps nothing between
// calls but the attribute name.
//
// Everything here runs on the application's interactive thread, without locks.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_QXR_NAV_UTILITIES_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_QXR_NAV_UTILITIES_H

#include "platform/hresult.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"
#include "public/export.h"

class ZYNBaseUnknown;
class ZYNBaseUnknown_var;
class ZYNFrmEditor;
class ZYNIImmNavigateFactory;
class ZYNIPLMComponent;
class ZYNListValZYNBaseUnknown_var;
class ZYNNotification;
class ZYNPathElement;
class ZYNPLMTypeId;
class ZYNQXRNavUtilitiesPeer;

// Static helpers of the navigator: record level, selected editor, path
// inclusion, root paths, PLM roots.
class ZYNIMM_API ZYNQXRNavUtilities {
 public:
  // The navigator's own level: 1 unless a replay supplies another.
  static int GetRecordLevel();
  // The level stored under `name`: S_OK during a replay, S_FALSE during a
  // capture (level 0), E_FAIL otherwise (level 0). `level` is set to 0 first.
  static HRESULT GetRecordLevel(ZYNString& name, int& level);
  // Stores `level` under `name` while a run is captured.
  static void SetRecordLevel(ZYNString& name, int& level);
  // Stores the navigator's own level, 1, while a run is captured.
  static void StoreRecordLevel();

  // --- Selected editor ----------------------------------------------------------
  // Ends the current selection (removing its close callback), then selects
  // `editor` and registers a close callback on it; null only ends it.
  static void SetSelectedEditor(ZYNFrmEditor* editor);
  // Ends the current selection and returns the slot, which is then null. An
  // editor stored through the reference has no close callback.
  static ZYNFrmEditor*& GetSelectedEditor();
  // The close callback: empties the slot when `sender` is the selected
  // editor. Its object is not used.
  void SetEditorToNullWhenClosed(const char* eventName, void* sender, ZYNNotification* notification,
                                 void* clientData, int callbackId);
  // Passed on unchanged to the smart-zoom command.
  static void LivePreviewObjectDeletionNotify(ZYNListValZYNBaseUnknown_var& objects);
  // Passed on unchanged to the smart-zoom command, in the caller's order.
  static void LivePreviewObjectUpdateNotify(ZYNBaseUnknown* first, ZYNBaseUnknown* second);

  // --- Paths ---------------------------------------------------------------------
  // S_OK when `pathToCheck` begins with `rootPath` (a leading document
  // passed over on either side), E_FAIL when it does not, E_INVALIDARG for a
  // null pointer or an empty path. Writes its progress to the navigator
  // utilities trace; moves the walks of both paths.
  static HRESULT IsPathIncludedIn(ZYNPathElement*& rootPath, ZYNPathElement*& pathToCheck);
  // The root path of `editor` (null: the current editor): its active path
  // when not empty and `selectionFlag` is 0; else the document path of the
  // first selected object, the candidate as it is when the current window
  // accepts it, or, with the live preview on, the candidate as it is. S_OK
  // with `rootPath` written, or E_FAIL with it untouched.
  static HRESULT GetCurrentRootPath(ZYNPathElement& rootPath, ZYNFrmEditor*& editor,
                                    int& selectionFlag);
  // The root path to use before opening objects: the current root path, or
  // the selection's when a selected object lies outside it. Gives the status
  // of the last root-path computation, with `rootPath` written whenever the
  // path found is not empty; never an empty path (E_FAIL, `rootPath`
  // untouched).
  static HRESULT GetQXRNavRootPathForOpen(ZYNPathElement& rootPath, ZYNFrmEditor*& editor);
  // The root of the current 3D navigator window; `root` is untouched when
  // there is no such window.
  static void GetRootFromCurrentWindow(ZYNBaseUnknown_var& root);
  // A display name for a path: always empty.
  static ZYNUnicodeString GetUIPathName(ZYNPathElement*& path);

  // --- PLM roots -------------------------------------------------------------------
  // 1 when `object` answers the navigator attributes and its "IsRoot" reads
  // "1"; 0 otherwise, and for null.
  static unsigned char IsPLMRoot(ZYNBaseUnknown* object);
  // Appends to `roots` the PLM roots under `node` (itself included), depth
  // first, a node before its children, children in order. Nothing below a
  // PLM root is searched, a child already on the way down from `node` is
  // passed over, and what `roots` held stays as it was.
  static void GetListOfPLMRootsFromNode(ZYNBaseUnknown* node, ZYNListValZYNBaseUnknown_var& roots);
  // The PLM root behind the current editor's path: the nearest to its leaf
  // (the leaf included), or else the only one below the leaf. S_OK with
  // `root` set, or E_FAIL with `root` null.
  static HRESULT GetFilteredRoot(ZYNBaseUnknown_var& root);

  // The defaulted copy assignment, exported: the object holds nothing.
  ZYNQXRNavUtilities& operator=(const ZYNQXRNavUtilities& other);
  // The defaulted move assignment, exported.
  ZYNQXRNavUtilities& operator=(ZYNQXRNavUtilities&& other) noexcept;

 private:
  // Zero-filled static storage: no code initialises them.
  static ZYNFrmEditor* _pMyCurrentSelectedEditor;  // NOLINT(readability-identifier-naming)
  static int _editorCB;                            // NOLINT(readability-identifier-naming)

  friend class ZYNQXRNavUtilitiesPeer;  // the tests' way to the helpers below
  // The navigate factory of a PLM type, through the navigator model services.
  static HRESULT GetNavigateFactory(const ZYNPLMTypeId& type, ZYNIImmNavigateFactory** factory);
  // The applicative interface `name` of `component`'s type; E_FAIL for null.
  static HRESULT GetApplicativeItf(ZYNIPLMComponent* component, const ZYNString& name,
                                   const IID& iid, void** itf);
};

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_QXR_NAV_UTILITIES_H
