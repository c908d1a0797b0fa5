// host/text/variant.cpp - automation values: VARIANT initialisation, filling and clearing, BSTR
// freeing.
//
// BSTRs come from zynhost::AllocateBSTR and go back through zynhost::FreeBSTR,
// so the leak check counts every live one and a BSTR freed twice, or never
// handed out, aborts as misuse. A VARIANT of a type this platform does not
// know is refused, not guessed at.
#include "platform/variant.h"

#include "host/object_model/live_registry.h"
#include "platform/zyn_unicode_string.h"

namespace {

bool KnownType(unsigned short vt) {
  return vt == VT_EMPTY || vt == VT_I4 || vt == VT_R8 || vt == VT_BSTR;
}

}  // namespace

HRESULT ZYNScriptSystemCalls::VariantInit(VARIANT* variant) {
  if (variant == nullptr) return E_INVALIDARG;
  variant->vt = VT_EMPTY;
  variant->bstrVal = nullptr;
  return S_OK;
}

HRESULT ZYNScriptSystemCalls::BuildVariant(const ZYNUnicodeString& value, VARIANT& variant) {
  if (!KnownType(variant.vt)) return E_INVALIDARG;
  BSTR copy = nullptr;
  if (value.ConvertToBSTR(&copy) != 0) return E_OUTOFMEMORY;
  // The copy is made before anything goes, so that a failure leaves the
  // VARIANT as it was; a BSTR it held is freed rather than leaked.
  if (variant.vt == VT_BSTR) zynhost::FreeBSTR(variant.bstrVal);
  variant.vt = VT_BSTR;
  variant.bstrVal = copy;
  return S_OK;
}

HRESULT ZYNScriptSystemCalls::VariantClear(VARIANT* variant) {
  if (variant == nullptr || !KnownType(variant->vt)) return E_INVALIDARG;
  if (variant->vt == VT_BSTR) zynhost::FreeBSTR(variant->bstrVal);
  return VariantInit(variant);
}

void ZYNFreeString(wchar_t* bstr) { zynhost::FreeBSTR(bstr); }
