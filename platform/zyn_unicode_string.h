// platform/zyn_unicode_string.h - the platform's Unicode text, a value type.
//
// Holds any sequence of Unicode scalar values. Narrow text in and out is UTF-8:
// a valid UTF-8 text round-trips unchanged through every conversion, and an
// invalid byte reads as U+FFFD. GetLengthInChar counts characters (scalar
// values), 0 exactly for an empty string. The narrow text returned by the
// conversions stays valid while the string is unchanged. A null C string is
// taken as the empty text. Append is amortised constant time per character.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_UNICODE_STRING_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_UNICODE_STRING_H

#include "platform/host_export.h"
#include "platform/text_buffer.h"

namespace zynhost {
struct StringAccess;
}  // namespace zynhost

class ZYNHOST_API ZYNUnicodeString {
 public:
  ZYNUnicodeString();
  ZYNUnicodeString(
      const char* text);  // NOLINT(google-explicit-constructor): the platform converts implicitly.
  ZYNUnicodeString(const ZYNUnicodeString& other);
  ZYNUnicodeString(ZYNUnicodeString&& other) noexcept;
  ~ZYNUnicodeString();

  ZYNUnicodeString& operator=(const char* text);
  ZYNUnicodeString& operator=(const ZYNUnicodeString& other);
  ZYNUnicodeString& operator=(ZYNUnicodeString&& other) noexcept;

  int operator==(const char* text) const;
  int operator==(const ZYNUnicodeString& other) const;
  int operator!=(const char* text) const;
  int operator!=(const ZYNUnicodeString& other) const;

  operator const char*() const;  // NOLINT(google-explicit-constructor): the platform's conversion.
  // The text as UTF-8.
  const char* ConvertToChar() const;
  int GetLengthInChar() const;

  ZYNUnicodeString& Append(const ZYNUnicodeString& other);
  ZYNUnicodeString& Append(const char* text);
  ZYNUnicodeString operator+(const ZYNUnicodeString& other) const;
  ZYNUnicodeString operator+(const char* text) const;

  // Fills *bstr with a newly allocated wide copy of the text (UTF-32 where
  // wchar_t has 32 bits, UTF-16 where it has 16), to be freed with
  // ZYNFreeString. Returns 0, or -1 and leaves *bstr untouched for a null bstr.
  int ConvertToBSTR(wchar_t** bstr) const;

 private:
  friend struct zynhost::StringAccess;

  zynhost::TextBuffer utf8_;  // always valid UTF-8
  int length_ = 0;            // characters in utf8_
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_UNICODE_STRING_H
