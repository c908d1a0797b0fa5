// host/frame/smart_zoom.cpp - the smart-zoom command's live-preview flag and its two notifications.
//
// The notifications are journalled and recorded (pointers only, no reference
// kept) for the control side to read.
#include "platform/smart_zoom.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/frame/frame_scene.h"

unsigned char ZYNPLMNavSmartZoomCmd::isLPActive;

namespace zynhost {

namespace {

struct SmartZoom {
  std::mutex mutex;
  std::vector<scene::SmartZoomNotification> notifications;
};

SmartZoom& TheSmartZoom() {
  static auto* smartZoom = new SmartZoom;  // never destroyed: calls may come during exit
  return *smartZoom;
}

void Record(scene::SmartZoomNotification notification) {
  SmartZoom& smartZoom = TheSmartZoom();
  const std::lock_guard<std::mutex> lock(smartZoom.mutex);
  smartZoom.notifications.push_back(std::move(notification));
}

}  // namespace

}  // namespace zynhost

void ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif(ZYNListValZYNBaseUnknown_var& objects) {
  zynhost::JournalEntry(
      "ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif",
      [&] { return zynhost::JournalPointer(&objects, "ZYNListValZYNBaseUnknown_var"); },
      objects.Size());
  zynhost::scene::SmartZoomNotification notification{"ObjectsDeletedNotif", &objects, {}};
  for (int i = 1; i <= objects.Size(); ++i) notification.objects.push_back(objects[i].Get());
  zynhost::Record(std::move(notification));
}

void ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif(ZYNBaseUnknown* first, ZYNBaseUnknown* second) {
  zynhost::JournalEntry("ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif", first, second);
  zynhost::Record(
      zynhost::scene::SmartZoomNotification{"ObjectUpdatedNotif", nullptr, {first, second}});
}

namespace zynhost::scene {

void SetLivePreview(unsigned char value) { ZYNPLMNavSmartZoomCmd::isLPActive = value; }

std::vector<SmartZoomNotification> SmartZoomNotifications() {
  SmartZoom& smartZoom = TheSmartZoom();
  const std::lock_guard<std::mutex> lock(smartZoom.mutex);
  return smartZoom.notifications;
}

void ResetSmartZoom() {
  SmartZoom& smartZoom = TheSmartZoom();
  const std::lock_guard<std::mutex> lock(smartZoom.mutex);
  smartZoom.notifications.clear();
  ZYNPLMNavSmartZoomCmd::isLPActive = 0;
}

}  // namespace zynhost::scene
