// platform/callbacks.h - notifications and callback registrations.
//
// A publisher sends a named notification; each registration for that publisher
// and name calls its method on its subscriber with the publisher (as the
// ZYNBaseUnknown pointer given to AddCallback) as sender. The method may belong
// to any class: when the class derives from ZYNBaseUnknown it runs on the
// subscriber itself, otherwise on a value-initialised object of that class, so
// that the hand-off stays well-defined C++ (the platform never calls a member
// function through an object of another class). Such a method must not rely
// on its object.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_CALLBACKS_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_CALLBACKS_H

#include <functional>
#include <type_traits>

#include "platform/base_unknown.h"
#include "platform/host_export.h"

// What a publisher sends along with a notification.
class ZYNHOST_API ZYNNotification {
 public:
  explicit ZYNNotification(const char* name);
  virtual ~ZYNNotification();
  const char* GetNotificationName() const { return name_; }

 private:
  const char* name_;
};

// The type-erased form in which the platform keeps a callback method.
using ZYNCallbackMethod =
    std::function<void(ZYNBaseUnknown* subscriber, const char* event, void* sender,
                       ZYNNotification* notification, void* data, int callbackId)>;

// Registers `method` for notifications named `notification` from `publisher`.
// Returns a non-zero identifier, unique in the process, or 0 when nothing was
// registered (null publisher or name).
ZYNHOST_API int AddCallbackMethod(ZYNBaseUnknown* publisher, ZYNBaseUnknown* subscriber,
                                  const char* notification, ZYNCallbackMethod method, void* data);

template <class C>
int AddCallback(ZYNBaseUnknown* publisher, ZYNBaseUnknown* subscriber, const char* notification,
                void (C::*method)(const char*, void*, ZYNNotification*, void*, int), void* data) {
  ZYNCallbackMethod call = [method](ZYNBaseUnknown* target, const char* event, void* sender,
                                    ZYNNotification* sent, void* clientData, int id) {
    if constexpr (std::is_base_of_v<ZYNBaseUnknown, C>) {
      C* receiver = dynamic_cast<C*>(target);
      if (receiver != nullptr) (receiver->*method)(event, sender, sent, clientData, id);
    } else {
      (void)target;
      C receiver{};
      (receiver.*method)(event, sender, sent, clientData, id);
    }
  };
  return AddCallbackMethod(publisher, subscriber, notification, std::move(call), data);
}

// Removes the registration `callbackId` of `publisher`; `subscriber` is
// recorded but not needed to find it. An unknown identifier changes nothing.
ZYNHOST_API void RemoveCallback(ZYNBaseUnknown* publisher, ZYNBaseUnknown* subscriber,
                                int callbackId);

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_CALLBACKS_H
