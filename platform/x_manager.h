// platform/x_manager.h - the cross-highlight interface the platform calls on a navigator component.
//
// The platform asks a component's ZYNIVpdmXManager to highlight objects. The
// request is a pointer collection whose elements point to inner pointer
// collections of objects; the last object of each inner collection is the one
// to highlight. The interface's destructor is defined by the platform, so
// that its class data lives with the platform and not with each implementer.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_X_MANAGER_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_X_MANAGER_H

#include "platform/base_unknown.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/zyn_collections.h"

extern ZYNHOST_API const IID IID_ZYNIVpdmXManager;

class ZYNHOST_API ZYNIVpdmXManager : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIVpdmXManager; }

  virtual HRESULT HighlightObject(const ZYNRawCollPV& request) = 0;

 protected:
  ZYNIVpdmXManager();
  ~ZYNIVpdmXManager() override;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_X_MANAGER_H
