// platform/automation_repository.h - the automation side of a settings repository.
//
// ZYNSysInstantiateSettingRepository gives, for a repository name, an object
// whose SetAttrVariant writes an attribute into the settings repository of that
// name. SetAttrVariant copies what it is given: the caller keeps ownership of
// the name BSTR and of the VARIANT's contents.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_AUTOMATION_REPOSITORY_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_AUTOMATION_REPOSITORY_H

#include "platform/base_unknown.h"
#include "platform/host_export.h"
#include "platform/variant.h"

extern ZYNHOST_API const IID IID_ZYNIASettingRepository;

class ZYNHOST_API ZYNIASettingRepository : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIASettingRepository; }

  virtual HRESULT SetAttrVariant(BSTR& name, VARIANT& value) = 0;
};

// Fills *repository with the automation repository of `name`, carrying one
// reference for the caller; leaves it null (and fails) for a refused name.
ZYNHOST_API HRESULT ZYNSysInstantiateSettingRepository(const char* name,
                                                       ZYNIASettingRepository** repository);

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_AUTOMATION_REPOSITORY_H
