// host/object_model/interface_names.cpp - the names of the interface identifiers the host defines.
#include "host/object_model/interface_names.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace zynhost {

namespace {

struct NamedInterface {
  IID iid;
  const char* name;
};

struct InterfaceNames {
  std::mutex mutex;
  std::vector<NamedInterface> names;
};

InterfaceNames& TheNames() {
  static auto* names = new InterfaceNames;  // filled by static initialisers of other files
  return *names;
}

}  // namespace

InterfaceNameRegistrar::InterfaceNameRegistrar(const IID& iid, const char* name) {
  InterfaceNames& names = TheNames();
  const std::lock_guard<std::mutex> lock(names.mutex);
  names.names.push_back(NamedInterface{iid, name});
}

std::string InterfaceName(const IID& iid) {
  InterfaceNames& names = TheNames();
  {
    const std::lock_guard<std::mutex> lock(names.mutex);
    for (const NamedInterface& named : names.names) {
      if (named.iid == iid) return named.name;
    }
  }
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", iid.Data1,
                iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1], iid.Data4[2], iid.Data4[3],
                iid.Data4[4], iid.Data4[5], iid.Data4[6], iid.Data4[7]);
  return text;
}

const IID* InterfaceByName(const char* name) {
  if (name == nullptr) return nullptr;
  InterfaceNames& names = TheNames();
  const std::lock_guard<std::mutex> lock(names.mutex);
  for (const NamedInterface& named : names.names) {
    if (std::strcmp(named.name, name) == 0) return &named.iid;
  }
  return nullptr;
}

}  // namespace zynhost
