// public/immersive_vpdm_utilities.h - the navigators' background colours and document registration.
//
// The colours come from settings repositories, as three components divided by
// 255, with defaults for what is not stored; nothing is clamped.
//
// A document enters or leaves the platform's cross-highlighting through a
// highlight provider created for the call and released before it returns.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_IMMERSIVE_VPDM_UTILITIES_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_IMMERSIVE_VPDM_UTILITIES_H

#include "platform/hresult.h"
#include "public/export.h"

class ZYNBaseUnknown;

// Static helpers: the navigators' background colours, and the entry or
// withdrawal of a document in cross-highlighting.
class ZYNIMM_API ZYNImmersiveVpdmUtilities {
 public:
  // "BackgroundColor" of "QXRNavigator"; default 212, 212, 223.
  static void GetQXRNavColor(float& red, float& green, float& blue);
  // "ExamineBackgroundColor" of "QXRNavigator"; default 99, 99, 99.
  static void GetExamineNavColor(float& red, float& green, float& blue);
  // "BackgroundColor" of "TNBNavigator", default 212, 212, 223; without that
  // repository, GetQXRNavColor's answer.
  static void GetTNBNavColor(float& red, float& green, float& blue);

  // Enters `document` into cross-highlighting when `flag` is 1, withdraws it
  // for any other flag. E_FAIL for a null document; otherwise the status of
  // the provider's creation when it gives no provider or fails, else that of
  // the provider's operation.
  static HRESULT RegisterDocForXManagement(const ZYNBaseUnknown* document, unsigned char flag);

  // The defaulted copy assignment, exported: the object holds nothing.
  ZYNImmersiveVpdmUtilities& operator=(const ZYNImmersiveVpdmUtilities& other);
  // The defaulted move assignment, exported.
  ZYNImmersiveVpdmUtilities& operator=(ZYNImmersiveVpdmUtilities&& other) noexcept;
};

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_IMMERSIVE_VPDM_UTILITIES_H
