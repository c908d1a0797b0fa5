// platform/highlight_provider.h - the platform's cross-highlighting provider.
//
// The component class "ZYNXHiliteProvider", created with
// ZYNInstantiateComponent, holds the documents entered into cross-highlighting.
// Every provider works on the same registrations: what one provider registers,
// another sees. The provider keeps no reference on a registered document.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_HIGHLIGHT_PROVIDER_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_HIGHLIGHT_PROVIDER_H

#include "platform/base_unknown.h"
#include "platform/host_export.h"
#include "platform/hresult.h"

extern ZYNHOST_API const IID IID_ZYNIXHiliteProvider;

class ZYNHOST_API ZYNIXHiliteProvider : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIXHiliteProvider; }

  // Enters `document`: S_OK, S_FALSE when it was already entered,
  // E_INVALIDARG for null.
  virtual HRESULT RegisterDocument(const ZYNBaseUnknown* document) = 0;
  // Withdraws `document`: S_OK, S_FALSE when it was not entered, E_INVALIDARG
  // for null.
  virtual HRESULT UnregisterDocument(const ZYNBaseUnknown* document) = 0;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_HIGHLIGHT_PROVIDER_H
