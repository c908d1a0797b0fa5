// host/object_model/host_export.h - the export macro of the host library for its control side.
//
// The same macro as the platform declarations use: the host is one shared
// library, with one export macro.
#ifndef ZYNIMMQXRBASESERVICES_HOST_HOST_EXPORT_H
#define ZYNIMMQXRBASESERVICES_HOST_HOST_EXPORT_H

#include "platform/host_export.h"

#endif  // ZYNIMMQXRBASESERVICES_HOST_HOST_EXPORT_H
