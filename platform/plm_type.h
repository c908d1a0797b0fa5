// platform/plm_type.h - PLM types and the navigator model services that reach a type's applicative
// interfaces.
//
// A PLM type is named by a ZYNPLMTypeId; its type object (ZYNIAdpType) is what
// the model services take to find an applicative interface registered for the
// type under a name ("NavigateFactory", say). Type objects are base objects:
// what the lookups hand out carries one reference for the caller. A lookup
// that finds nothing leaves the caller's pointer as it was and fails.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_PLM_TYPE_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_PLM_TYPE_H

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/zyn_string.h"

extern ZYNHOST_API const IID IID_ZYNIAdpType;

// The identifier of a PLM type: its name, a value type.
class ZYNHOST_API ZYNPLMTypeId {
 public:
  ZYNPLMTypeId();
  explicit ZYNPLMTypeId(const char* name);

  const char* GetName() const;
  int operator==(const ZYNPLMTypeId& other) const;

 private:
  ZYNString name_;
};

// The type object of a PLM type.
class ZYNHOST_API ZYNIAdpType : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIAdpType; }

  // The identifier of the type this object stands for; S_OK.
  virtual HRESULT GetPLMTypeId(ZYNPLMTypeId& type) = 0;
};

// NOLINTBEGIN(readability-identifier-naming): the platform's handle names.
using ZYNIAdpType_var = ZYNTypedVar<ZYNIAdpType>;
// NOLINTEND(readability-identifier-naming)

class ZYNHOST_API ZYNPLMType {
 public:
  // Fills `adpType` (which should hold null) with the type object of `type`,
  // carrying one reference for the caller: S_OK. An unknown type gives E_FAIL
  // and leaves `adpType` as it was.
  static HRESULT GetAdpTypeFromPLMTypeId(const ZYNPLMTypeId& type, ZYNIAdpType*& adpType);
};

class ZYNHOST_API ZYNImmModelServices {
 public:
  // Fills *itf with the interface `iid` of the applicative object registered
  // for the type `adpType` under `name`, carrying one reference for the
  // caller: S_OK. E_INVALIDARG for a null type object or out-pointer and
  // E_FAIL when nothing is registered under that name for the type, with *itf
  // untouched; E_NOINTERFACE, with *itf null, when the applicative object does
  // not offer `iid`. `reserved` is not used (callers pass null).
  static HRESULT GetApplicativeItf(ZYNIAdpType* adpType, const ZYNString& name, const IID& iid,
                                   void** itf, const char* reserved = nullptr);
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_PLM_TYPE_H
