// host/text/zyn_unicode_string.cpp - the platform's Unicode text: valid UTF-8 with its character
// count.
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

#include "host/object_model/live_registry.h"
#include "host/text/utf.h"

namespace {

std::string_view TextOrEmpty(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

int CappedLength(std::size_t characters) {
  return characters > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(characters);
}

// `narrow` as it is stored, written to `out` by `put` (assign or append), and
// its character count. Valid text, the usual case, is put as it stands.
template <class Put>
std::size_t PutRepaired(std::string_view narrow, Put put) {
  if (zynhost::utf::IsValid(narrow)) {
    // Counted first: `narrow` may lie inside the string that `put` changes.
    const std::size_t characters = zynhost::utf::CountCharacters(narrow);
    put(narrow);
    return characters;
  }
  std::string repaired;
  const std::size_t characters = zynhost::utf::AppendRepaired(narrow, repaired);
  put(std::string_view(repaired));
  return characters;
}

// True when `stored` (valid UTF-8) is what the C string `text` reads as.
bool SameText(std::string_view stored, const char* text) {
  const std::string_view narrow = TextOrEmpty(text);
  if (zynhost::utf::IsValid(narrow)) return stored == narrow;
  std::string repaired;
  zynhost::utf::AppendRepaired(narrow, repaired);
  return stored == repaired;
}

}  // namespace

ZYNUnicodeString::ZYNUnicodeString() = default;

// utf8_ is declared, so constructed, before length_ is counted into it.
ZYNUnicodeString::ZYNUnicodeString(const char* text)
    : length_(CappedLength(PutRepaired(TextOrEmpty(text),
                                       [this](std::string_view valid) { utf8_.assign(valid); }))) {}

ZYNUnicodeString::ZYNUnicodeString(const ZYNUnicodeString& other) = default;

ZYNUnicodeString::ZYNUnicodeString(ZYNUnicodeString&& other) noexcept
    : utf8_(std::move(other.utf8_)), length_(other.length_) {
  other.length_ = 0;
}

ZYNUnicodeString::~ZYNUnicodeString() = default;

ZYNUnicodeString& ZYNUnicodeString::operator=(const char* text) {
  // assign() copes with a text that points into this string; repaired text is
  // built aside first.
  length_ = CappedLength(
      PutRepaired(TextOrEmpty(text), [this](std::string_view valid) { utf8_.assign(valid); }));
  return *this;
}

ZYNUnicodeString& ZYNUnicodeString::operator=(const ZYNUnicodeString& other) = default;

ZYNUnicodeString& ZYNUnicodeString::operator=(ZYNUnicodeString&& other) noexcept {
  if (this == &other) return *this;
  utf8_ = std::move(other.utf8_);
  length_ = other.length_;
  other.length_ = 0;
  return *this;
}

int ZYNUnicodeString::operator==(const char* text) const {
  return SameText(utf8_.view(), text) ? 1 : 0;
}

int ZYNUnicodeString::operator==(const ZYNUnicodeString& other) const {
  return utf8_ == other.utf8_ ? 1 : 0;
}

int ZYNUnicodeString::operator!=(const char* text) const {
  return SameText(utf8_.view(), text) ? 0 : 1;
}

int ZYNUnicodeString::operator!=(const ZYNUnicodeString& other) const {
  return utf8_ == other.utf8_ ? 0 : 1;
}

ZYNUnicodeString::operator const char*() const { return utf8_.c_str(); }

const char* ZYNUnicodeString::ConvertToChar() const { return utf8_.c_str(); }

int ZYNUnicodeString::GetLengthInChar() const { return length_; }

ZYNUnicodeString& ZYNUnicodeString::Append(const ZYNUnicodeString& other) {
  const int added = other.length_;  // read first: `other` may be this string
  utf8_.append(other.utf8_.view());
  length_ = added > INT_MAX - length_ ? INT_MAX : length_ + added;
  return *this;
}

ZYNUnicodeString& ZYNUnicodeString::Append(const char* text) {
  // append() copes with a text inside this string.
  const std::size_t added =
      PutRepaired(TextOrEmpty(text), [this](std::string_view valid) { utf8_.append(valid); });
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
  const std::size_t units = zynhost::utf::WideUnits<wchar_t>(utf8_.view());
  wchar_t* wide = zynhost::AllocateBSTR(units);
  if (wide == nullptr) return -1;
  zynhost::utf::EncodeWide<wchar_t>(utf8_.view(), wide);  // AllocateBSTR wrote the terminator
  *bstr = wide;
  return 0;
}
