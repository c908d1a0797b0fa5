// host/object_model/live_registry.cpp - the live-object and BSTR registry behind the leak check.
//
// Live objects form a doubly linked list through their own records, so that
// entering and leaving cost a few pointer writes under the lock; the list
// runs from the newest object to the oldest. Most records live in their
// object's block; the others (objects not made by the class allocator) come
// from records of dead ones, which wait up to a bound, so that they too cost
// no allocation of bookkeeping. Graves are a fixed ring of
// (address, class, serial); class names are demangled only when a report
// needs one, once per class.
#include "host/object_model/live_registry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "host/control/control.h"
#include "host/control/journal.h"
#include "host/object_model/held.h"
#include "host/object_model/object_access.h"
#include "platform/base_unknown.h"

namespace zynhost {

namespace {

// What a dead object was, kept for a late AddRef or Release on it.
struct Grave {
  const ZYNBaseUnknown* object = nullptr;
  const std::type_info* type = nullptr;
  unsigned long long serial = 0;
};

constexpr std::size_t kGraves = 8192;
// Records kept for reuse at most; beyond these, a dead object's record is freed.
constexpr std::size_t kSpareRecords = std::size_t{1} << 16;

struct Registry {
  std::mutex mutex;
  unsigned long long nextSerial = 1;
  ObjectRecord live;  // the list's anchor: live.next is the newest object, live.previous the oldest
  std::unordered_set<const wchar_t*> bstrs;
  std::array<Grave, kGraves> graves;  // a ring: the newest deaths overwrite the oldest
  std::size_t deaths = 0;
  std::vector<ObjectRecord*> spare;  // records of dead objects, for the next ones

  Registry() { live.previous = live.next = &live; }
};

Registry& TheRegistry() {
  static auto* registry = new Registry;  // never destroyed: objects may die during exit
  return *registry;
}

// Demangled class names, one per class, built at their first report.
struct ClassNames {
  std::mutex mutex;
  std::unordered_map<std::type_index, std::string> names;
};

ClassNames& TheClassNames() {
  static auto* names = new ClassNames;  // never destroyed, like the registry
  return *names;
}

std::string Demangled(const char* mangled) {
#if defined(__GNUG__)
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  if (status == 0 && demangled != nullptr) {
    std::string name(demangled);
    std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): the demangler's allocation.
    return name;
  }
#endif
  return mangled;
}

// A record made ready for its next object; its lists keep their room.
void Clear(ObjectRecord& record) {
  record.createdBy = 0;
  record.journalled = false;
  record.interfaces.clear();
  record.extensions.clear();
  record.object = nullptr;
  record.dyingAs = nullptr;
}

void Unlink(ObjectRecord& record) {
  record.previous->next = record.next;
  record.next->previous = record.previous;
  record.previous = record.next = nullptr;
  record.listed = false;
}

}  // namespace

void Misuse(const std::string& what) {
  std::fprintf(stderr, "zynhost: platform misuse: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckSoleReference(const ZYNBaseUnknown& object) {
  const int references = ObjectAccess::References(object);
  if (references == 1) return;
  Misuse("adopting a " + ClassNameOf(object) + " that has " + std::to_string(references) +
         " references: only a new object's one reference can be taken over");
}

std::string ClassName(const std::type_info& type) {
  ClassNames& classNames = TheClassNames();
  const std::lock_guard<std::mutex> lock(classNames.mutex);
  const auto [entry, added] = classNames.names.try_emplace(std::type_index(type));
  if (added) entry->second = Demangled(type.name());
  return entry->second;
}

std::string ClassNameOf(const ZYNBaseUnknown& object) { return ClassName(typeid(object)); }

ObjectRecord* RegisterObject(const ZYNBaseUnknown* object, void* slot) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  ObjectRecord* record = nullptr;
  if (slot != nullptr) {
    record = new (slot) ObjectRecord;
    record->inBlock = true;
  } else if (registry.spare.empty()) {
    record = new (std::nothrow) ObjectRecord;
    if (record == nullptr) return nullptr;
  } else {
    record = registry.spare.back();
    registry.spare.pop_back();
  }
  record->serial = registry.nextSerial++;
  record->object = object;
  record->previous = &registry.live;
  record->next = registry.live.next;
  registry.live.next->previous = record;
  registry.live.next = record;
  record->listed = true;
  return record;
}

void UnregisterObject(const ZYNBaseUnknown* object) {
  ObjectRecord* record = ObjectAccess::Record(*object);
  Registry& registry = TheRegistry();
  {
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (record->listed) Unlink(*record);
    if (record->dyingAs != nullptr) {
      registry.graves[registry.deaths % kGraves] = Grave{object, record->dyingAs, record->serial};
      ++registry.deaths;
    }
    if (record->inBlock) {
      record->~ObjectRecord();
      return;
    }
    if (registry.spare.size() < kSpareRecords) {
      Clear(*record);
      registry.spare.push_back(record);
      return;
    }
  }
  delete record;
}

std::string Epitaph(const ZYNBaseUnknown* object) {
  Grave grave;
  {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // An object whose component's end is destroying it is still listed, its
    // record whole: misuse from within its destruction names it from there.
    for (const ObjectRecord* record = registry.live.next; record != &registry.live;
         record = record->next) {
      if (record->object == object && record->dyingAs != nullptr) {
        grave = Grave{object, record->dyingAs, record->serial};
        break;
      }
    }
    const std::size_t kept = std::min(registry.deaths, kGraves);
    for (std::size_t age = 1; age <= kept && grave.object == nullptr; ++age) {
      const Grave& candidate = registry.graves[(registry.deaths - age) % kGraves];
      if (candidate.object == object) grave = candidate;
    }
  }
  if (grave.object == nullptr) return "an object that is no longer alive";
  return ClassName(*grave.type) + " #" + std::to_string(grave.serial);
}

std::string ObjectName(const ZYNBaseUnknown* object, bool* alive) {
  *alive = false;
  if (object == nullptr) return "null";
  {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    for (const ObjectRecord* record = registry.live.next; record != &registry.live;
         record = record->next) {
      if (record->object == object) *alive = true;
    }
  }
  if (!*alive) return Epitaph(object);
  return ClassNameOf(*object) + " #" + std::to_string(ObjectAccess::Record(*object)->serial);
}

void ForgetLiveObjects() {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  while (registry.live.next != &registry.live) Unlink(*registry.live.next);
  registry.bstrs.clear();
}

wchar_t* AllocateBSTR(std::size_t characters) {
  auto* bstr = new (std::nothrow) wchar_t[characters + 1];
  if (bstr == nullptr) return nullptr;
  bstr[characters] = L'\0';
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  registry.bstrs.insert(bstr);
  return bstr;
}

void FreeBSTR(wchar_t* bstr) {
  if (bstr == nullptr) return;
  {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.bstrs.erase(bstr) == 0) {
      Misuse("ZYNFreeString of a BSTR the platform did not hand out, or freed twice");
    }
  }
  delete[] bstr;
}

}  // namespace zynhost

namespace zynhost::control {

namespace {

// The objects of `records` as the leak check lists them.
std::vector<LiveObject> Listed(const std::vector<const ZYNBaseUnknown*>& objects) {
  std::vector<LiveObject> live;
  live.reserve(objects.size());
  for (const ZYNBaseUnknown* object : objects) {
    const ObjectRecord* record = ObjectAccess::Record(*object);
    LiveObject entry{ClassNameOf(*object), record->serial, ObjectAccess::References(*object), ""};
    if (record->journalled) entry.createdBy = JournalEntryText(record->createdBy);
    live.push_back(std::move(entry));
  }
  return live;
}

}  // namespace

std::vector<LiveObject> LiveObjects() { return LiveObjectsFrom(0); }

unsigned long long NextObjectSerial() {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.nextSerial;
}

std::vector<LiveObject> LiveObjectsFrom(unsigned long long serial) {
  std::vector<const ZYNBaseUnknown*> objects;
  {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // The list runs from the newest object, and serials grow with it.
    for (const ObjectRecord* record = registry.live.next;
         record != &registry.live && record->serial >= serial; record = record->next) {
      objects.push_back(record->object);
    }
  }
  std::reverse(objects.begin(), objects.end());
  return Listed(objects);
}

std::size_t LiveBSTRCount() {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.bstrs.size();
}

std::string LeakReport() {
  std::string report;
  std::vector<LiveObject> live = LiveObjects();
  std::sort(live.begin(), live.end(),
            [](const LiveObject& a, const LiveObject& b) { return a.serial < b.serial; });
  for (const LiveObject& object : live) {
    report += "  " + object.className + " #" + std::to_string(object.serial) + ": " +
              std::to_string(object.references) + " reference(s)";
    if (!object.createdBy.empty()) report += ", created during " + object.createdBy;
    report += "\n";
  }
  const std::size_t bstrs = LiveBSTRCount();
  if (bstrs > 0) report += "  " + std::to_string(bstrs) + " BSTR(s) not freed\n";
  return report;
}

int ReferenceCount(const ZYNBaseUnknown* object) {
  if (object == nullptr) return 0;
  return ObjectAccess::References(*object);
}

}  // namespace zynhost::control
