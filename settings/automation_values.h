// settings/automation_values.h - owners of the BSTR and VARIANT built for the automation
// repository.
//
// Each frees what it holds when it goes out of scope, so that the name and
// the value handed to SetAttrVariant are freed on every path. They catch
// nothing.
#ifndef ZYNIMMQXRBASESERVICES_SETTINGS_AUTOMATION_VALUES_H
#define ZYNIMMQXRBASESERVICES_SETTINGS_AUTOMATION_VALUES_H

#include "platform/variant.h"

class ZYNBstrHolder {
 public:
  ZYNBstrHolder() = default;
  ~ZYNBstrHolder() { ZYNFreeString(bstr_); }
  ZYNBstrHolder(const ZYNBstrHolder&) = delete;
  ZYNBstrHolder& operator=(const ZYNBstrHolder&) = delete;

  // Where the platform writes the new BSTR.
  BSTR* Slot() { return &bstr_; }
  BSTR& Get() { return bstr_; }

 private:
  BSTR bstr_ = nullptr;
};

class ZYNVariantHolder {
 public:
  ZYNVariantHolder() { ZYNScriptSystemCalls::VariantInit(&variant_); }
  ~ZYNVariantHolder() { ZYNScriptSystemCalls::VariantClear(&variant_); }
  ZYNVariantHolder(const ZYNVariantHolder&) = delete;
  ZYNVariantHolder& operator=(const ZYNVariantHolder&) = delete;

  VARIANT& Get() { return variant_; }

 private:
  VARIANT variant_{};
};

#endif  // ZYNIMMQXRBASESERVICES_SETTINGS_AUTOMATION_VALUES_H
