// platform/plm_settings_bis.h - the settings companion: list separator and attribute hash.
//
// Separator is "|" unless ZYNHOST_LIST_SEPARATOR gives another text when the
// platform loads; SeparatorAsStr is the same text as narrow text.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_PLM_SETTINGS_BIS_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_PLM_SETTINGS_BIS_H

#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"

class ZYNHOST_API ZYNPLMSettingsBis {
 public:
  static ZYNUnicodeString Separator;  // NOLINT(readability-identifier-naming)
  static ZYNString SeparatorAsStr;    // NOLINT(readability-identifier-naming)

  // Keeps `value` under `name` in the process-wide attribute hash.
  static HRESULT WriteAttrInHash(const ZYNString& name, const ZYNUnicodeString& value);
};

class ZYNHOST_API ZYNQXRNavMetadataServices {
 public:
  // Non-zero when ZYNHOST_UNICORN is "1".
  static unsigned char IsUnicornActivated();
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_PLM_SETTINGS_BIS_H
