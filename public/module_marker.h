// public/module_marker.h - the marker that tags the library as internal to the platform.
//
// The platform finds the function by its unmangled name in the loaded library.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_MODULE_MARKER_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_MODULE_MARKER_H

#include "public/export.h"

// Gives 1: the library is internal to the platform.
extern "C" ZYNIMM_API int KELVORAN_NQA2_INTERNAL_ZYNImmQXRBaseServices();

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_MODULE_MARKER_H
