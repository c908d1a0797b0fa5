// crosshighlight/document_registration.cpp - entering a document into cross-highlighting, or
// withdrawing it.
//
// Each call creates its own highlight provider, forwards the document to it
// and releases it. A provider handed back together with a failed creation is
// released too, without being used.
#include "platform/base_unknown.h"
#include "platform/highlight_provider.h"
#include "platform/system_services.h"
#include "public/immersive_vpdm_utilities.h"

HRESULT ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(const ZYNBaseUnknown* document,
                                                             unsigned char flag) {
  if (document == nullptr) return E_FAIL;
  void* itf = nullptr;
  HRESULT status = ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf);
  auto* provider = static_cast<ZYNIXHiliteProvider*>(itf);
  if (FAILED(status)) {
    if (provider != nullptr) provider->Release();
    return status;
  }
  if (provider == nullptr) return status;
  if (flag == 1) {
    status = provider->RegisterDocument(document);
  } else {
    status = provider->UnregisterDocument(document);
  }
  provider->Release();
  return status;
}
