// host/text/zyn_string.cpp - the platform's narrow text: UTF-8 bytes, short ones held inline.
//
// A null C string reads as the empty text everywhere. Lengths count bytes and
// are capped at INT_MAX, the largest the platform's int can say.
#include "platform/zyn_string.h"

#include <climits>
#include <string_view>
#include <utility>

namespace {

std::string_view TextOrEmpty(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace

ZYNString::ZYNString() = default;
ZYNString::ZYNString(const char* text) : text_(TextOrEmpty(text)) {}
ZYNString::ZYNString(const ZYNString& other) = default;
ZYNString::ZYNString(ZYNString&& other) noexcept : text_(std::move(other.text_)) {}
ZYNString::~ZYNString() = default;

ZYNString& ZYNString::operator=(const char* text) {
  // assign() copes with a text that points into this string.
  text_.assign(TextOrEmpty(text));
  return *this;
}

ZYNString& ZYNString::operator=(const ZYNString& other) = default;

ZYNString& ZYNString::operator=(ZYNString&& other) noexcept {
  text_ = std::move(other.text_);
  return *this;
}

int ZYNString::operator==(const char* text) const {
  return text_.view() == TextOrEmpty(text) ? 1 : 0;
}
int ZYNString::operator==(const ZYNString& other) const { return text_ == other.text_ ? 1 : 0; }
int ZYNString::operator!=(const char* text) const {
  return text_.view() != TextOrEmpty(text) ? 1 : 0;
}
int ZYNString::operator!=(const ZYNString& other) const { return text_ == other.text_ ? 0 : 1; }

ZYNString::operator const char*() const { return text_.c_str(); }

char* ZYNString::CastToCharPtr() const { return const_cast<char*>(text_.c_str()); }

int ZYNString::GetLengthInChar() const {
  return text_.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX
                                                          : static_cast<int>(text_.size());
}

ZYNString& ZYNString::Append(const char* text) {
  text_.append(TextOrEmpty(text));
  return *this;
}

ZYNString& ZYNString::Append(const ZYNString& other) {
  text_.append(other.text_.view());  // copes with `other` being this string
  return *this;
}

ZYNString ZYNString::operator+(const char* text) const {
  ZYNString sum(*this);
  sum.Append(text);
  return sum;
}

ZYNString ZYNString::operator+(const ZYNString& other) const {
  ZYNString sum(*this);
  sum.Append(other);
  return sum;
}
