// host/frame/frame_scene.h - the control side's builder of application-frame scenes.
//
// A FrameScene makes named objects, documents, paths, editors with their
// active paths and selections, layouts with windows, 3D navigator windows with
// roots, and components with an editor side, in a few lines, and chooses the
// frame's current editor, layout and windows. It keeps one reference on
// everything it makes and gives it all up in its destructor, after taking
// apart what holds what (so that a document whose path holds the document
// itself, say, goes too), and it leaves the frame with no current editor,
// layout or 3D window. Keep a scene local to the test body (or destroy it
// before the fixture's leak check runs).
//
// What it hands out is borrowed from the scene. The smart-zoom functions at
// the end set the live-preview flag and read the notifications the command
// was given. Not thread-safe: a scene is built and used from one thread.
#ifndef ZYNIMMQXRBASESERVICES_HOST_FRAME_SCENE_H
#define ZYNIMMQXRBASESERVICES_HOST_FRAME_SCENE_H

#include <memory>
#include <string>
#include <vector>

#include "host/object_model/host_export.h"
#include "platform/base_unknown.h"
#include "platform/frame.h"
#include "platform/path_element.h"

namespace zynhost::scene {

// Elements of a path, top first.
using Elements = std::vector<const ZYNBaseUnknown*>;

// A builder of application-frame scenes; it owns what it makes (see above).
class ZYNHOST_API FrameScene {
 public:
  // Starts from an empty frame: no current editor, layout or 3D window, the
  // live preview off and no smart-zoom notification recorded.
  FrameScene();
  ~FrameScene();
  FrameScene(const FrameScene&) = delete;
  FrameScene& operator=(const FrameScene&) = delete;

  // --- Objects and paths -----------------------------------------------------
  // A plain object; `name` only helps the reader of a test.
  ZYNBaseUnknown* Object(const std::string& name);
  // A document (it answers ZYNIDocumentEdit) whose document path is `path`.
  ZYNBaseUnknown* Document(const std::string& name, const Elements& path = {});
  // Makes `path` the document path of `document`.
  void SetDocumentPath(ZYNBaseUnknown* document, const Elements& path);
  // A path of `elements`.
  ZYNPathElement* Path(const Elements& elements);

  // --- Editors -----------------------------------------------------------------
  // An editor with `activePath` as its active path and an empty selection set.
  ZYNFrmEditor* Editor(const Elements& activePath = {});
  // Makes `activePath` the editor's active path.
  void SetActivePath(ZYNFrmEditor* editor, const Elements& activePath);
  // Adds a path of `elements` to the editor's selection set and returns it.
  ZYNPathElement* Select(ZYNFrmEditor* editor, const Elements& elements);
  // Adds `object` itself to the selection set (an object that is not a path
  // reads back as null).
  void SelectObject(ZYNFrmEditor* editor, ZYNBaseUnknown* object);
  // Takes the editor's selection set away: GetCSO gives null from now on.
  void DropSelectionSet(ZYNFrmEditor* editor);
  // Makes `editor` the current editor (null: none).
  void SetCurrentEditor(ZYNFrmEditor* editor);
  // Closes `editor`: it stops being the current editor, then publishes
  // EDITOR_CLOSE_ENDED. Returns the number of callbacks called.
  int CloseEditor(ZYNFrmEditor* editor);
  // A new component whose editor side (ZYNIEditor) gives `editor`.
  ZYNBaseUnknown* EditorComponent(ZYNFrmEditor* editor);
  // Binds an editor side giving `editor` to the caller's component; it lives
  // as long as the component.
  void AddEditorSide(ZYNBaseUnknown* component, ZYNFrmEditor* editor);

  // --- Layout and windows ----------------------------------------------------------
  // A new, empty layout; made current when `current`.
  ZYNFrmLayout* Layout(bool current = true);
  // A window showing `editor`, appended to the layout's windows.
  ZYNFrmWindow* Window(ZYNFrmLayout* layout, ZYNFrmEditor* editor);
  // A 3D navigator window showing `editor` with `root`, appended to the
  // layout's windows (a null layout: in none).
  ZYN3DNFrmWindow* Window3D(ZYNFrmLayout* layout, ZYNFrmEditor* editor, ZYNBaseUnknown* root);
  // Makes `layout` the current layout (null: none).
  void SetCurrentLayout(ZYNFrmLayout* layout);
  // Makes `window` the current window of `layout`.
  void SetCurrentWindow(ZYNFrmLayout* layout, ZYNFrmWindow* window);
  // Makes `window` the current 3D navigator window (null: none).
  void SetCurrent3DWindow(ZYN3DNFrmWindow* window);
  // Makes `root` the root the 3D navigator window shows.
  void SetRoot(ZYN3DNFrmWindow* window, ZYNBaseUnknown* root);
  // Makes the window offer ZYNIImmNav3DWindowOptions, whose IsRootPathAccepted
  // gives `accepted`; a second call changes the answer.
  void SetRootPathAccepted(ZYNFrmWindow* window, int accepted);

 private:
  // Keeps the creator's reference on `object` and returns it.
  template <class T>
  T* Own(T* object);
  void Dismantle(ZYNBaseUnknown* object);

  // What the scene made, one reference each, given up last made first.
  struct Owned;
  std::unique_ptr<Owned> owned_;
};

// --- Smart-zoom command ------------------------------------------------------------

// Sets ZYNPLMNavSmartZoomCmd::isLPActive.
ZYNHOST_API void SetLivePreview(unsigned char value);

// One notification the smart-zoom command was given.
struct SmartZoomNotification {
  std::string call;                  // "ObjectsDeletedNotif" or "ObjectUpdatedNotif"
  const void* list = nullptr;        // the list passed to ObjectsDeletedNotif
  std::vector<const void*> objects;  // its objects, or the two objects in their order
};

// The notifications the smart-zoom command was given, oldest first.
ZYNHOST_API std::vector<SmartZoomNotification> SmartZoomNotifications();
// Forgets the notifications and turns the live preview off.
ZYNHOST_API void ResetSmartZoom();

}  // namespace zynhost::scene

#endif  // ZYNIMMQXRBASESERVICES_HOST_FRAME_SCENE_H
