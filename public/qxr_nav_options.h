// public/qxr_nav_options.h - the navigator's named on/off switches.
//
// A fixed set of option names, compared without regard to the case of ASCII
// letters: some always on or off, the others on when an environment variable
// of that name is defined at the first call for the option. That first answer
// holds for the rest of the process. Any other name is off.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_QXR_NAV_OPTIONS_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_QXR_NAV_OPTIONS_H

#include "public/export.h"

// The navigator's named on/off switches.
class ZYNIMM_API ZYNQXRNavOptions {
 public:
  // 1 when the named option is active, 0 otherwise (a null name included).
  static unsigned char IsActive(const char* option);

  // The defaulted copy assignment, exported: the object holds nothing.
  ZYNQXRNavOptions& operator=(const ZYNQXRNavOptions& other);
  // The defaulted move assignment, exported.
  ZYNQXRNavOptions& operator=(ZYNQXRNavOptions&& other) noexcept;
};

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_QXR_NAV_OPTIONS_H
