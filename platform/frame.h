// platform/frame.h - the application frame: editors, their selection sets, the layout and its
// windows.
//
// Every class here is a base object: made with new, started with one
// reference, given up with Release (destructors are protected). What a static
// accessor or a getter gives is borrowed; an object that holds another (a
// layout its windows, a window its editor and root, an editor its selection
// set, a selection set its elements) holds one reference on it. The current
// editor, layout and 3D navigator window are chosen by the frame (in this
// host, by its control side); an object that is current stops being so when
// it is destroyed, so no accessor ever gives a destroyed object.
// The frame is used from the application's interactive thread only.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_FRAME_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_FRAME_H

#include <vector>

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/path_element.h"
#include "platform/zyn_collections.h"

namespace zynhost {
struct FrameAccess;
template <class T>
class Held;
}  // namespace zynhost

class ZYNFrmEditor;
class ZYNFrmWindow;

// The editor's selection set: base objects in the order they were added,
// positions 1-based. The navigator puts paths into it and reads paths out.
class ZYNHOST_API ZYNCSO : public ZYNBaseUnknown {
 public:
  ZYNCSO();

  // Releases every element. `notify` (1: tell the views) is not used here.
  void Empty(int notify = 1);
  // Adds `element` at the end, with a reference of the set's own; null is
  // ignored. `notify` is not used here.
  void AddElement(ZYNBaseUnknown* element, int notify = 1);
  int GetSize() const;
  // The element at `position` (1 to GetSize()) when it is a path, null when
  // it is another object; borrowed. A position outside that range is misuse.
  ZYNPathElement* GetElement(int position) const;

  const ZYNMetaClass* GetMetaObject() const override;
  static const ZYNMetaClass* MetaObject();

 protected:
  ~ZYNCSO() override;

 private:
  std::vector<zynhost::Held<ZYNBaseUnknown>> elements_;
};

// An editor of a document: its current (active) path and its selection set.
class ZYNHOST_API ZYNFrmEditor : public ZYNBaseUnknown {
 public:
  // A new editor with an empty active path and an empty selection set (no
  // set when it cannot be allocated).
  ZYNFrmEditor();

  // The current editor, or null.
  static ZYNFrmEditor* GetCurrentEditor();
  // The name of the notification an editor publishes when its closing has
  // ended; the same text for every editor, valid for the whole run.
  static const char*
  EDITOR_CLOSE_ENDED();  // NOLINT(readability-identifier-naming): the platform's name.

  // The editor's selection set, or null.
  ZYNCSO* GetCSO() const;
  // The editor's current path; the caller copies it.
  virtual ZYNPathElement& GetActivePath();

  const ZYNMetaClass* GetMetaObject() const override;
  static const ZYNMetaClass* MetaObject();

 protected:
  ~ZYNFrmEditor() override;

 private:
  friend struct zynhost::FrameAccess;

  ZYNPathElement activePath_;
  ZYNCSO* cso_ = nullptr;  // one reference, or null
};

// A list of window pointers, read as the pointer collection it is built on
// (position i holds a ZYNFrmWindow* as void*). It does not own the windows.
class ZYNHOST_API ZYNListPtrZYNFrmWindow : public ZYNRawCollPV {
 public:
  // The list starts empty; `initialSize` is a size hint, not used here.
  explicit ZYNListPtrZYNFrmWindow(int initialSize = 0);
  ZYNListPtrZYNFrmWindow(const ZYNListPtrZYNFrmWindow& other);
  ZYNListPtrZYNFrmWindow& operator=(const ZYNListPtrZYNFrmWindow& other);
  ~ZYNListPtrZYNFrmWindow() override;
};

// The frame's layout of windows.
class ZYNHOST_API ZYNFrmLayout : public ZYNBaseUnknown {
 public:
  ZYNFrmLayout();

  // The current layout, or null.
  static ZYNFrmLayout* GetCurrentLayout();
  // The layout's current window, or null.
  ZYNFrmWindow* GetCurrentWindow() const;
  // The layout's windows in their order. The two arguments choose among the
  // windows in a richer frame; this host has one list and ignores them.
  ZYNListPtrZYNFrmWindow& GetWindowList(int kind, int filter);

  const ZYNMetaClass* GetMetaObject() const override;
  static const ZYNMetaClass* MetaObject();

 protected:
  ~ZYNFrmLayout() override;

 private:
  friend struct zynhost::FrameAccess;

  ZYNListPtrZYNFrmWindow windows_;  // the windows, as the navigator reads them
  std::vector<zynhost::Held<ZYNFrmWindow>> heldWindows_;  // the same windows, held
  ZYNBaseUnknown_var currentWindow_;
};

// A window of the layout, showing one editor.
class ZYNHOST_API ZYNFrmWindow : public ZYNBaseUnknown {
 public:
  // A window showing `editor` (null: none).
  explicit ZYNFrmWindow(ZYNFrmEditor* editor = nullptr);

  // The editor the window shows, or null.
  virtual ZYNFrmEditor* GetFrmEditor();

  const ZYNMetaClass* GetMetaObject() const override;
  static const ZYNMetaClass* MetaObject();

 protected:
  ~ZYNFrmWindow() override;

 private:
  friend struct zynhost::FrameAccess;

  ZYNBaseUnknown_var editor_;
};

// The 3D navigator window: a window with a root object.
class ZYNHOST_API ZYN3DNFrmWindow : public ZYNFrmWindow {
 public:
  ZYN3DNFrmWindow(ZYNFrmEditor* editor, ZYNBaseUnknown* root);

  // The current 3D navigator window, or null.
  static ZYN3DNFrmWindow* GetCurrentWindow();
  // The window's root object, null when there is none.
  ZYNBaseUnknown_var GetRoot() const;

  const ZYNMetaClass* GetMetaObject() const override;
  // The class descriptor that a window's GetMetaObject is tested against.
  static const ZYNMetaClass* MetaObject();

 protected:
  ~ZYN3DNFrmWindow() override;

 private:
  friend struct zynhost::FrameAccess;

  ZYNBaseUnknown_var root_;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_FRAME_H
