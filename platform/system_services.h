// platform/system_services.h - environment lookup and component instantiation.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_SYSTEM_SERVICES_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_SYSTEM_SERVICES_H

#include "platform/host_export.h"
#include "platform/hresult.h"

// The value of the process environment variable `name`, or null when it is not
// defined (or `name` is null). The text stays valid until the variable changes.
ZYNHOST_API char* ZYNGetEnv(const char* name);

// Creates a component of the registered class `className` and fills *object
// with its interface `iid`, carrying one reference for the caller. An unknown
// class name gives REGDB_E_CLASSNOTREG, a class without that interface
// E_NOINTERFACE; *object is then left null. A null name or out-pointer gives
// E_INVALIDARG.
ZYNHOST_API HRESULT ZYNInstantiateComponent(const char* className, const IID& iid, void** object);

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_SYSTEM_SERVICES_H
