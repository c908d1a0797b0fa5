// platform/zyn_string.h - the platform's narrow text, a value type.
//
// Narrow text is UTF-8. Comparisons are of the whole text; GetLengthInChar is
// the number of bytes, 0 exactly for an empty string; the text returned by the
// conversions stays valid while the string is unchanged. A null C string is
// taken as the empty text.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_STRING_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_STRING_H

#include "platform/host_export.h"
#include "platform/text_buffer.h"

namespace zynhost {
struct StringAccess;
}  // namespace zynhost

class ZYNHOST_API ZYNString {
 public:
  ZYNString();
  ZYNString(
      const char* text);  // NOLINT(google-explicit-constructor): the platform converts implicitly.
  ZYNString(const ZYNString& other);
  ZYNString(ZYNString&& other) noexcept;
  ~ZYNString();

  ZYNString& operator=(const char* text);
  ZYNString& operator=(const ZYNString& other);
  ZYNString& operator=(ZYNString&& other) noexcept;

  int operator==(const char* text) const;
  int operator==(const ZYNString& other) const;
  int operator!=(const char* text) const;
  int operator!=(const ZYNString& other) const;

  operator const char*() const;  // NOLINT(google-explicit-constructor): the platform's conversion.
  // The text as char*; the caller must not write past GetLengthInChar().
  char* CastToCharPtr() const;
  int GetLengthInChar() const;

  ZYNString& Append(const char* text);
  ZYNString& Append(const ZYNString& other);
  ZYNString operator+(const char* text) const;
  ZYNString operator+(const ZYNString& other) const;

 private:
  friend struct zynhost::StringAccess;

  zynhost::TextBuffer text_;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_STRING_H
