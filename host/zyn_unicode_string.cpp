// host/zyn_unicode_string.cpp - the platform's Unicode text: valid UTF-8 with its character count.
//
// Every way in repairs narrow text (an invalid byte sequence becomes U+FFFD),
// so the stored text is always valid UTF-8 and valid text round-trips
// unchanged. The character count is kept beside the bytes, so that
// GetLengthInChar is constant time and Append costs only what it appends.
// Comparisons with a C string compare with that string as it would be stored.
// Lengths are capped at INT_MAX, the largest the platform's int can say.
#include "platform/zyn_unicode_string.h"

#include <climits>
#include <string_view>
#include <utility>

#include "host/live_registry.h"
#include "host/utf.h"

namespace {

std::string_view TextOrEmpty(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

int CappedLength(std::size_t characters) {
  return characters > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(characters);
}

// True when `stored` (valid UTF-8) is what the C string `text` reads as.
bool SameText(const std::string& stored, const char* text) {
  const std::string_view narrow = TextOrEmpty(text);
  if (zynhost::utf::IsValid(narrow)) return stored == narrow;
  std::string repaired;
  zynhost::utf::AppendRepaired(narrow, repaired);
  return stored == repaired;
}

}  // namespace

ZYNUnicodeString::ZYNUnicodeString() = default;

ZYNUnicodeString::ZYNUnicodeString(const char* text) {
  length_ = CappedLength(zynhost::utf::AppendRepaired(TextOrEmpty(text), utf8_));
}

ZYNUnicodeString::ZYNUnicodeString(const ZYNUnicodeString& other) = default;

ZYNUnicodeString::ZYNUnicodeString(ZYNUnicodeString&& other) noexcept
    : utf8_(std::move(other.utf8_)), length_(other.length_) {
  other.utf8_.clear();
  other.length_ = 0;
}

ZYNUnicodeString::~ZYNUnicodeString() = default;

ZYNUnicodeString& ZYNUnicodeString::operator=(const char* text) {
  // Built aside first: `text` may point into this string.
  std::string repaired;
  const std::size_t characters = zynhost::utf::AppendRepaired(TextOrEmpty(text), repaired);
  utf8_ = std::move(repaired);
  length_ = CappedLength(characters);
  return *this;
}

ZYNUnicodeString& ZYNUnicodeString::operator=(const ZYNUnicodeString& other) = default;

ZYNUnicodeString& ZYNUnicodeString::operator=(ZYNUnicodeString&& other) noexcept {
  if (this == &other) return *this;
  utf8_ = std::move(other.utf8_);
  length_ = other.length_;
  other.utf8_.clear();
  other.length_ = 0;
  return *this;
}

int ZYNUnicodeString::operator==(const char* text) const { return SameText(utf8_, text) ? 1 : 0; }

int ZYNUnicodeString::operator==(const ZYNUnicodeString& other) const {
  return utf8_ == other.utf8_ ? 1 : 0;
}

int ZYNUnicodeString::operator!=(const char* text) const { return SameText(utf8_, text) ? 0 : 1; }

int ZYNUnicodeString::operator!=(const ZYNUnicodeString& other) const {
  return utf8_ != other.utf8_ ? 1 : 0;
}

ZYNUnicodeString::operator const char*() const { return utf8_.c_str(); }

const char* ZYNUnicodeString::ConvertToChar() const { return utf8_.c_str(); }

int ZYNUnicodeString::GetLengthInChar() const { return length_; }

ZYNUnicodeString& ZYNUnicodeString::Append(const ZYNUnicodeString& other) {
  const int added = other.length_;  // read first: `other` may be this string
  utf8_.append(other.utf8_);
  length_ = added > INT_MAX - length_ ? INT_MAX : length_ + added;
  return *this;
}

ZYNUnicodeString& ZYNUnicodeString::Append(const char* text) {
  const std::string_view narrow = TextOrEmpty(text);
  if (zynhost::utf::IsValid(narrow)) {
    const std::size_t added = zynhost::utf::CountCharacters(narrow);
    utf8_.append(narrow);  // std::string copes with a text inside itself
    length_ = CappedLength(static_cast<std::size_t>(length_) + added);
    return *this;
  }
  std::string repaired;
  const std::size_t added = zynhost::utf::AppendRepaired(narrow, repaired);
  utf8_.append(repaired);
  length_ = CappedLength(static_cast<std::size_t>(length_) + added);
  return *this;
}

ZYNUnicodeString ZYNUnicodeString::operator+(const ZYNUnicodeString& other) const {
  ZYNUnicodeString sum(*this);
  sum.Append(other);
  return sum;
}

ZYNUnicodeString ZYNUnicodeString::operator+(const char* text) const {
  ZYNUnicodeString sum(*this);
  sum.Append(text);
  return sum;
}

int ZYNUnicodeString::ConvertToBSTR(wchar_t** bstr) const {
  if (bstr == nullptr) return -1;
  const std::size_t units = zynhost::utf::WideUnits<wchar_t>(utf8_);
  wchar_t* wide = zynhost::AllocateBSTR(units);
  if (wide == nullptr) return -1;
  zynhost::utf::EncodeWide<wchar_t>(utf8_, wide);  // AllocateBSTR wrote the terminator
  *bstr = wide;
  return 0;
}
