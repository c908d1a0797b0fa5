// host/text/string_access.h - the host's direct access to the text inside platform strings.
//
// Platform code that already holds valid UTF-8 (a stored attribute, a piece of
// a tokenised string) hands it over without the length scan and validation of
// the C-string conversions; code that reads a string's text takes it without
// measuring it again. Only for text the host knows to be valid UTF-8.
#ifndef ZYNIMMQXRBASESERVICES_HOST_STRING_ACCESS_H
#define ZYNIMMQXRBASESERVICES_HOST_STRING_ACCESS_H

#include <string_view>

#include "host/text/utf.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"

namespace zynhost {

struct StringAccess {
  static std::string_view Utf8(const ZYNUnicodeString& text) { return text.utf8_.view(); }
  static std::string_view Bytes(const ZYNString& text) { return text.text_.view(); }

  // `validUtf8` must be valid UTF-8.
  static void AssignValid(ZYNUnicodeString& text, std::string_view validUtf8) {
    text.utf8_.assign(validUtf8);
    text.length_ = CappedCount(validUtf8);
  }
  static ZYNUnicodeString FromValid(std::string_view validUtf8) {
    ZYNUnicodeString text;
    AssignValid(text, validUtf8);
    return text;
  }

 private:
  static int CappedCount(std::string_view validUtf8) {
    const std::size_t count = utf::CountCharacters(validUtf8);
    constexpr std::size_t kMax = 0x7fffffff;
    return static_cast<int>(count > kMax ? kMax : count);
  }
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_STRING_ACCESS_H
