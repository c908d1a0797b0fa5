// platform/finder_services.h - what the platform tells of the deployment it runs in.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_FINDER_SERVICES_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_FINDER_SERVICES_H

#include "platform/host_export.h"

class ZYNHOST_API ZYNUNIFinderServices {
 public:
  // 1 when the application runs in a cloud deployment, else 0.
  static unsigned char IsCloudEnvironment();
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_FINDER_SERVICES_H
