// public/export.h - the export macro of the ZYNImmQXRBaseServices library.
//
// Symbols are hidden by default; what carries ZYNIMM_API is the library's
// exported surface. Building the library defines ZYNIMM_BUILDING.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_EXPORT_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_EXPORT_H

#if defined(_WIN32)
#if defined(ZYNIMM_BUILDING)
#define ZYNIMM_API __declspec(dllexport)
#else
#define ZYNIMM_API __declspec(dllimport)
#endif
#else
#define ZYNIMM_API __attribute__((visibility("default")))
#endif

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_EXPORT_H
