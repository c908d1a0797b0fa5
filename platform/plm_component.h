// platform/plm_component.h - PLM components and sets of them.
//
// A PLM component is an object of a product structure (a reference, or an
// instance of a reference under another); it answers ZYNIPLMComponent. A
// component set (ZYNIPLMComponentsSet) is what a 3D navigator window shows as
// its root. What an operation puts into an out-pointer or a list carries one
// reference for the caller; a list does not release what it holds.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_PLM_COMPONENT_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_PLM_COMPONENT_H

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/zyn_collections.h"

class ZYNIAdpType;

extern ZYNHOST_API const IID IID_ZYNIPLMComponent;
extern ZYNHOST_API const IID IID_ZYNIPLMComponentsSet;

class ZYNHOST_API ZYNIPLMComponent : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIPLMComponent; }

  // Fills *type (which should hold null) with the component's type object,
  // carrying one reference for the caller: S_OK. E_INVALIDARG for a null
  // out-pointer; E_FAIL, *type untouched, when the component has no type.
  virtual HRESULT GetComponentAdpType(ZYNIAdpType** type) = 0;
};

// A list of component pointers, read as the pointer collection it is built on
// (position i holds a ZYNIPLMComponent* as void*). It does not own them.
class ZYNHOST_API ZYNListPtrZYNIPLMComponent : public ZYNRawCollPV {
 public:
  explicit ZYNListPtrZYNIPLMComponent(int initialSize = 0);
  ZYNListPtrZYNIPLMComponent(const ZYNListPtrZYNIPLMComponent& other);
  ZYNListPtrZYNIPLMComponent& operator=(const ZYNListPtrZYNIPLMComponent& other);
  ~ZYNListPtrZYNIPLMComponent() override;
};

class ZYNHOST_API ZYNIPLMComponentsSet : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIPLMComponentsSet; }

  // Appends the set's components, in the set's order, each with one reference
  // for the caller (a null member as null): S_OK.
  virtual HRESULT GetComponents(ZYNListPtrZYNIPLMComponent& components) = 0;
};

// NOLINTBEGIN(readability-identifier-naming): the platform's handle names.
using ZYNIPLMComponent_var = ZYNTypedVar<ZYNIPLMComponent>;
using ZYNIPLMComponentsSet_var = ZYNTypedVar<ZYNIPLMComponentsSet>;
// NOLINTEND(readability-identifier-naming)

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_PLM_COMPONENT_H
