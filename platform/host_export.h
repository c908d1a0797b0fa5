// platform/host_export.h - export macro of the platform library (ZYNHost).
//
// Everything the platform declares under platform/ is implemented by the host
// shared library. Building the host defines ZYNHOST_BUILDING; its users import.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_HOST_EXPORT_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_HOST_EXPORT_H

#if defined(_WIN32)
#if defined(ZYNHOST_BUILDING)
#define ZYNHOST_API __declspec(dllexport)
#else
#define ZYNHOST_API __declspec(dllimport)
#endif
#else
#define ZYNHOST_API __attribute__((visibility("default")))
#endif

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_HOST_EXPORT_H
