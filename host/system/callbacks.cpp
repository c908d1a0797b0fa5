// host/system/callbacks.cpp - callback registrations and the dispatch of notifications.
//
// Registrations are kept in the order they were made. Dispatch works on a copy
// of the matching registrations, so a method may add or remove registrations
// (its own included) while it runs; a registration removed during a dispatch
// is not called afterwards in that dispatch.
#include "platform/callbacks.h"

#include <mutex>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/live_registry.h"

namespace zynhost {

namespace {

// Keeps one process-wide list of who wants which notification from which publisher, and calls the
// matching methods when the control side publishes one. AddCallbackMethod appends an entry and
// hands back its identifier, RemoveCallback erases by identifier and publisher, and Publish picks
// entries by publisher address and notification text. The list and the identifier counter share
// one mutex, held while the list is read or changed but released before a registered method is
// called. Publisher, subscriber and data are kept as plain pointers, with no reference taken here.
struct Registration {
  int id;
  ZYNBaseUnknown* publisher;
  ZYNBaseUnknown* subscriber;
  std::string notification;
  ZYNCallbackMethod method;
  void* data;
};

struct Callbacks {
  std::mutex mutex;
  int lastId = 0;
  std::vector<Registration> registrations;
};

Callbacks& TheCallbacks() {
  static auto* callbacks = new Callbacks;  // never destroyed: calls may come during exit
  return *callbacks;
}

// Takes the mutex itself, and one thread cannot lock a std::mutex twice, so call it only with the
// lock released, as Publish does.
bool StillRegistered(int id) {
  Callbacks& callbacks = TheCallbacks();
  const std::lock_guard<std::mutex> lock(callbacks.mutex);
  for (const Registration& registration : callbacks.registrations) {
    if (registration.id == id) return true;
  }
  return false;
}

}  // namespace

// Leaves lastId as it is: counting goes on across a reset, so an identifier counted before it is
// not counted out again. After identifiers 1 and 2 and a reset, the next is 3.
void ResetCallbacks() {
  Callbacks& callbacks = TheCallbacks();
  const std::lock_guard<std::mutex> lock(callbacks.mutex);
  callbacks.registrations.clear();
}

}  // namespace zynhost

ZYNNotification::ZYNNotification(const char* name) : name_(name) {}
ZYNNotification::~ZYNNotification() = default;

int AddCallbackMethod(ZYNBaseUnknown* publisher, ZYNBaseUnknown* subscriber,
                      const char* notification, ZYNCallbackMethod method, void* data) {
  auto [entry, injected] = zynhost::Enter("AddCallback", publisher, subscriber, notification,
                                          [&] { return zynhost::JournalPointer(data, "data"); });
  if (zynhost::ReplacesWork(injected)) return entry.Value(injected->result);
  // 0 means refused: lastId starts at 0 and is raised before use, so the first counted identifier
  // is 1. A null subscriber is accepted and later handed to the method as it is.
  if (publisher == nullptr || notification == nullptr || !method) return entry.Value(0);
  zynhost::Callbacks& callbacks = zynhost::TheCallbacks();
  const std::lock_guard<std::mutex> lock(callbacks.mutex);
  const int id = ++callbacks.lastId;
  // An answer after the work registers under the identifier it gives, so that
  // a caller keeping another identifier removes nothing.
  const int given = zynhost::AnswerAfterWork(injected, id);
  callbacks.registrations.push_back(
      zynhost::Registration{given, publisher, subscriber, notification, std::move(method), data});
  return entry.Value(given);
}

void RemoveCallback(ZYNBaseUnknown* publisher, ZYNBaseUnknown* subscriber, int callbackId) {
  zynhost::JournalCall entry =
      zynhost::EnterRaising("RemoveCallback", publisher, subscriber, callbackId);
  zynhost::Callbacks& callbacks = zynhost::TheCallbacks();
  const std::lock_guard<std::mutex> lock(callbacks.mutex);
  // Identifier and publisher must both match; the subscriber is not compared. An unknown
  // identifier, or a known one given with another publisher, erases nothing.
  std::erase_if(callbacks.registrations, [&](const zynhost::Registration& registration) {
    return registration.id == callbackId && registration.publisher == publisher;
  });
}

namespace zynhost::control {

int Publish(ZYNBaseUnknown* publisher, const char* notification) {
  if (publisher == nullptr || notification == nullptr) return 0;
  std::vector<Registration> matching;
  {
    Callbacks& callbacks = TheCallbacks();
    const std::lock_guard<std::mutex> lock(callbacks.mutex);
    for (const Registration& registration : callbacks.registrations) {
      if (registration.publisher == publisher && registration.notification == notification) {
        matching.push_back(registration);
      }
    }
  }
  ZYNNotification sent(notification);
  int called = 0;
  for (const Registration& registration : matching) {
    // Asked anew before each call, because an earlier method may have removed this entry while the
    // copy still holds it. With three matches of which the first removes the third, two are called
    // and the result is 2.
    if (!StillRegistered(registration.id)) continue;
    registration.method(registration.subscriber, notification, static_cast<void*>(publisher), &sent,
                        registration.data, registration.id);
    ++called;
  }
  return called;
}

std::vector<CallbackRegistration> CallbackRegistrations() {
  // Copied under the lock so that ObjectName runs with the mutex free.
  std::vector<Registration> kept;
  {
    Callbacks& callbacks = TheCallbacks();
    const std::lock_guard<std::mutex> lock(callbacks.mutex);
    kept = callbacks.registrations;
  }
  std::vector<CallbackRegistration> registrations;
  registrations.reserve(kept.size());
  for (const Registration& registration : kept) {
    CallbackRegistration entry;
    entry.publisher = ObjectName(registration.publisher, &entry.publisherAlive);
    bool subscriberAlive = false;
    entry.subscriber = ObjectName(registration.subscriber, &subscriberAlive);
    entry.notification = registration.notification;
    registrations.push_back(std::move(entry));
  }
  return registrations;
}

std::size_t CallbackCount() {
  Callbacks& callbacks = TheCallbacks();
  const std::lock_guard<std::mutex> lock(callbacks.mutex);
  return callbacks.registrations.size();
}

}  // namespace zynhost::control
