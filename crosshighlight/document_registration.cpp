// crosshighlight/document_registration.cpp - entering a document into cross-highlighting, or
// withdrawing it.
//
// Each call creates its own highlight provider, forwards the document to it
// and releases it. A provider handed back together with a failed creation is
// released too, without being used.
#include "public/immersive_vpdm_utilities.h"

#include "internal/owner.h"
#include "platform/base_unknown.h"
#include "platform/highlight_provider.h"
#include "platform/system_services.h"

HRESULT ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(const ZYNBaseUnknown* document,
                                                             unsigned char flag) {
  if (document == nullptr) return E_FAIL;
  zynimm::Owner<ZYNIXHiliteProvider> provider;
  const HRESULT created =
      ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, zynimm::Out(provider));
  if (FAILED(created) || !provider) return created;
  if (flag == 1) return provider->RegisterDocument(document);
  return provider->UnregisterDocument(document);
}
