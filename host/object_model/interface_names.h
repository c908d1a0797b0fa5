// host/object_model/interface_names.h - readable names for interface identifiers.
//
// The host defines each interface identifier with ZYNHOST_DEFINE_IID, which
// also records its name, so that the journal and the query by name can speak
// of "ZYNIEditor" rather than of sixteen bytes.
#ifndef ZYNIMMQXRBASESERVICES_HOST_INTERFACE_NAMES_H
#define ZYNIMMQXRBASESERVICES_HOST_INTERFACE_NAMES_H

#include <string>

#include "platform/hresult.h"

namespace zynhost {

struct InterfaceNameRegistrar {
  InterfaceNameRegistrar(const IID& iid, const char* name);
};

// The recorded name, or the identifier in hexadecimal.
std::string InterfaceName(const IID& iid);
// The identifier recorded under `name`, or null.
const IID* InterfaceByName(const char* name);

}  // namespace zynhost

// Defines the exported identifier `name` and records its name. Use at
// namespace scope in one host source file.
#define ZYNHOST_DEFINE_IID(name, d1, d2, d3, ...)                  \
  ZYNHOST_API extern const IID name = {d1, d2, d3, {__VA_ARGS__}}; \
  static const zynhost::InterfaceNameRegistrar name##Registrar(name, &#name[4])

#endif  // ZYNIMMQXRBASESERVICES_HOST_INTERFACE_NAMES_H
