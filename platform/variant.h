// platform/variant.h - automation values: BSTR, VARIANT and their services.
//
// A BSTR is a wide string allocated by the platform (ZYNUnicodeString::
// ConvertToBSTR, BuildVariant) and freed with ZYNFreeString; every live BSTR is
// counted by the host's leak check. A VARIANT filled by BuildVariant holds a
// BSTR that its user frees with ZYNFreeString (or ZYNScriptSystemCalls::
// VariantClear) once done with it.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_VARIANT_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_VARIANT_H

#include "platform/host_export.h"
#include "platform/hresult.h"

class ZYNUnicodeString;

using BSTR = wchar_t*;

enum ZYNVarType : unsigned short { VT_EMPTY = 0, VT_I4 = 3, VT_R8 = 5, VT_BSTR = 8 };

struct tagVARIANT {
  unsigned short vt;
  union {
    int lVal;
    double dblVal;
    BSTR bstrVal;
  };
};
using VARIANT = tagVARIANT;

class ZYNHOST_API ZYNScriptSystemCalls {
 public:
  // An empty VARIANT (VT_EMPTY).
  static HRESULT VariantInit(VARIANT* variant);
  // Fills an initialised VARIANT with a BSTR copy of `value`.
  static HRESULT BuildVariant(const ZYNUnicodeString& value, VARIANT& variant);
  // Frees what the VARIANT holds and leaves it empty.
  static HRESULT VariantClear(VARIANT* variant);
};

// Frees a BSTR made by the platform; null is accepted and ignored.
ZYNHOST_API void ZYNFreeString(wchar_t* bstr);

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_VARIANT_H
