// host/object_model/components.cpp - interface exposure, extension binding and component
// instantiation.
//
// Component classes are registered by name (by the host's own services and by
// applications and tests through the control side); ZYNInstantiateComponent
// creates one through its factory.
#include "platform/system_services.h"

#include <map>
#include <mutex>
#include <string>

#include "host/control/control.h"
#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/live_registry.h"
#include "host/object_model/object_access.h"

namespace zynhost {

namespace {

struct ComponentClasses {
  std::mutex mutex;
  std::map<std::string, control::ComponentFactory, std::less<>> factories;
};

ComponentClasses& TheClasses() {
  static auto* classes = new ComponentClasses;  // registered into by static initialisers
  return *classes;
}

}  // namespace

}  // namespace zynhost

namespace zynhost::control {

void ExposeInterface(ZYNBaseUnknown* object, const IID& iid, void* itf) {
  if (object == nullptr || itf == nullptr) Misuse("ExposeInterface: null object or interface");
  ObjectAccess::Expose(*object, iid, itf);
}

void BindExtension(ZYNBaseUnknown* implementation, ZYNBaseUnknown* extension, const IID& iid,
                   void* itf) {
  if (implementation == nullptr || extension == nullptr || itf == nullptr) {
    Misuse("BindExtension: null implementation, extension or interface");
  }
  if (extension->SetImpl(implementation) == 0) {
    Misuse("BindExtension: " + ClassNameOf(*extension) + " cannot be bound to " +
           ClassNameOf(*implementation));
  }
  ObjectAccess::Expose(*extension, iid, itf);
}

void RegisterComponentClass(const std::string& className, ComponentFactory factory) {
  ComponentClasses& classes = TheClasses();
  const std::lock_guard<std::mutex> lock(classes.mutex);
  classes.factories.insert_or_assign(className, factory);
}

void UnregisterComponentClass(const std::string& className) {
  ComponentClasses& classes = TheClasses();
  const std::lock_guard<std::mutex> lock(classes.mutex);
  classes.factories.erase(className);
}

}  // namespace zynhost::control

HRESULT ZYNInstantiateComponent(const char* className, const IID& iid, void** object) {
  zynhost::JournalCall entry = zynhost::JournalEntry("ZYNInstantiateComponent", className,
                                                     [&] { return zynhost::InterfaceName(iid); });
  if (className == nullptr || object == nullptr) return entry.Status(E_INVALIDARG);
  if (const auto injected = zynhost::Injected("ZYNInstantiateComponent")) {
    if (injected->object != nullptr) {
      injected->object->AddRef();
      *object = injected->object;
    }
    return entry.Status(injected->result);
  }
  zynhost::control::ComponentFactory factory = nullptr;
  {
    zynhost::ComponentClasses& classes = zynhost::TheClasses();
    const std::lock_guard<std::mutex> lock(classes.mutex);
    const auto found = classes.factories.find(std::string_view(className));
    if (found != classes.factories.end()) factory = found->second;
  }
  if (factory == nullptr) return entry.Status(REGDB_E_CLASSNOTREG);
  return zynhost::HandedBack(entry, factory(iid, object), object);
}
