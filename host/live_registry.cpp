// host/live_registry.cpp - the live-object and BSTR registry behind the leak check.
#include "host/live_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "host/control.h"
#include "host/journal.h"
#include "host/object_access.h"
#include "platform/base_unknown.h"

namespace zynhost {

namespace {

struct Registry {
  std::mutex mutex;
  unsigned long long nextSerial = 1;
  std::unordered_set<const ZYNBaseUnknown*> objects;
  std::unordered_set<const wchar_t*> bstrs;
  std::unordered_map<const ZYNBaseUnknown*, std::string> graves;
  std::deque<const ZYNBaseUnknown*> graveOrder;
};

Registry& TheRegistry() {
  static auto* registry = new Registry;  // never destroyed: objects may die during exit
  return *registry;
}

constexpr std::size_t kGraves = 8192;

}  // namespace

void Misuse(const std::string& what) {
  std::fprintf(stderr, "zynhost: platform misuse: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string ClassNameOf(const ZYNBaseUnknown& object) {
  const char* mangled = typeid(object).name();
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

unsigned long long RegisterObject(const ZYNBaseUnknown* object) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  registry.objects.insert(object);
  return registry.nextSerial++;
}

void UnregisterObject(const ZYNBaseUnknown* object) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  registry.objects.erase(object);
}

void Bury(const ZYNBaseUnknown* object, std::string description) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  if (registry.graves.insert_or_assign(object, std::move(description)).second) {
    registry.graveOrder.push_back(object);
  }
  if (registry.graveOrder.size() > kGraves) {
    registry.graves.erase(registry.graveOrder.front());
    registry.graveOrder.pop_front();
  }
}

std::string Epitaph(const ZYNBaseUnknown* object) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  const auto grave = registry.graves.find(object);
  if (grave == registry.graves.end()) return "an object that is no longer alive";
  return grave->second;
}

void ForgetLiveObjects() {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  registry.objects.clear();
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

std::vector<LiveObject> LiveObjects() {
  std::vector<const ZYNBaseUnknown*> objects;
  {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    objects.assign(registry.objects.begin(), registry.objects.end());
  }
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
