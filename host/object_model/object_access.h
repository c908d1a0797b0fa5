// host/object_model/object_access.h - the host's access to the bookkeeping inside every base
// object.
//
// ZYNBaseUnknown keeps its reference count, its component link and a pointer
// to an ObjectRecord; only the host reads or changes them, through
// ObjectAccess. A record is made with the object and ends with it; it is
// also the object's slot in the registry of live objects.
#ifndef ZYNIMMQXRBASESERVICES_HOST_OBJECT_ACCESS_H
#define ZYNIMMQXRBASESERVICES_HOST_OBJECT_ACCESS_H

#include <cstddef>
#include <typeinfo>

#include "host/object_model/held.h"
#include "host/text/inline_list.h"
#include "platform/base_unknown.h"
#include "platform/path_element.h"

namespace zynhost {

struct ExposedInterface {
  IID iid;
  void* itf;
};

// The bookkeeping of one object. The class allocator keeps it in the object's
// own block, just before the object, so that the fields a query and the count
// read lie beside the object's header; the lists hold their usual few entries
// in place. An object made elsewhere (on the stack, inside another object)
// has one from the registry instead. The fields a query reads come last.
struct ObjectRecord {
  unsigned long long serial = 0;
  std::size_t createdBy = 0;  // number of the journal entry current at creation
  bool journalled = false;    // whether createdBy names an entry
  bool journalNamed = false;  // whether the journal keeps a name for the object
  bool inBlock = false;       // whether it lives in its object's block, and goes with it
  bool listed = false;
  // The registry's list of live objects runs through their records.
  const ZYNBaseUnknown* object = nullptr;
  ObjectRecord* previous = nullptr;
  ObjectRecord* next = nullptr;
  // The class of an object that its component's end destroys, noted while it
  // is still whole, for the epitaph its death leaves.
  const std::type_info* dyingAs = nullptr;
  InlineList<ZYNBaseUnknown*, 4> extensions;   // on an implementation: its bound extensions
  InlineList<ExposedInterface, 1> interfaces;  // what this object answers for its component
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
