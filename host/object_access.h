// host/object_access.h - the host's access to the bookkeeping inside every base object.
//
// ZYNBaseUnknown keeps its reference count, its component link and a pointer
// to an ObjectRecord; only the host reads or changes them, through
// ObjectAccess. A record is created with the object and freed with it; it is
// also the object's slot in the registry of live objects.
#ifndef ZYNIMMQXRBASESERVICES_HOST_OBJECT_ACCESS_H
#define ZYNIMMQXRBASESERVICES_HOST_OBJECT_ACCESS_H

#include <cstddef>
#include <typeinfo>
#include <vector>

#include "platform/base_unknown.h"

namespace zynhost {

struct ExposedInterface {
  IID iid;
  void* itf;
};

struct ObjectRecord {
  unsigned long long serial = 0;
  std::size_t createdBy = 0;                 // journal index current at creation
  bool journalled = false;                   // whether createdBy names an entry
  bool journalNamed = false;                 // whether the journal keeps a name for the object
  std::vector<ExposedInterface> interfaces;  // what this object answers for its component
  std::vector<ZYNBaseUnknown*> extensions;   // on an implementation: its bound extensions
  // The registry's list of live objects runs through their records.
  const ZYNBaseUnknown* object = nullptr;
  ObjectRecord* previous = nullptr;
  ObjectRecord* next = nullptr;
  bool listed = false;
  // The class of an object that its component's end destroys, noted while it
  // is still whole, for the epitaph its death leaves.
  const std::type_info* dyingAs = nullptr;
};

struct ObjectAccess {
  static ObjectRecord* Record(const ZYNBaseUnknown& object) { return object.record_; }
  // The component's implementation object.
  static ZYNBaseUnknown* Implementation(const ZYNBaseUnknown& object) {
    return object.implementation_ != nullptr ? object.implementation_
                                             : const_cast<ZYNBaseUnknown*>(&object);
  }
  // Whether `object` was destroyed: its tombstone count, the one member of a
  // destroyed object that may still be read.
  static bool IsDead(const ZYNBaseUnknown& object);
  static int References(const ZYNBaseUnknown& object) {
    return Implementation(object)->references_.load(std::memory_order_acquire);
  }
  // Destroys a whole component: its extensions, then its implementation.
  static void DestroyComponent(ZYNBaseUnknown* implementation);
  static void Expose(ZYNBaseUnknown& object, const IID& iid, void* itf);
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_OBJECT_ACCESS_H
