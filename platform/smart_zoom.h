// platform/smart_zoom.h - the navigator's smart-zoom command, as far as its live preview goes.
//
// The command keeps one process-wide flag, isLPActive (1 while its live
// preview is on, 0 at load), and takes two notifications about objects the
// preview shows: that some were deleted, and that one was updated. It keeps
// no reference on the objects it is told about. Interactive thread only.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_SMART_ZOOM_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_SMART_ZOOM_H

#include "platform/base_unknown.h"
#include "platform/host_export.h"
#include "platform/zyn_collections.h"

class ZYNHOST_API ZYNPLMNavSmartZoomCmd {
 public:
  ZYNPLMNavSmartZoomCmd() = delete;

  // 1 while the live preview is on.
  static unsigned char isLPActive;  // NOLINT(readability-identifier-naming): the platform's name.

  // The objects in `objects` were deleted.
  static void ObjectsDeletedNotif(ZYNListValZYNBaseUnknown_var& objects);
  // An object was updated; `first` and `second` are the two objects the
  // navigator names with the update, in its order.
  static void ObjectUpdatedNotif(ZYNBaseUnknown* first, ZYNBaseUnknown* second);
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_SMART_ZOOM_H
