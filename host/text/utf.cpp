// host/text/utf.cpp - UTF-8 checking, repair and character counting.
#include "host/text/utf.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace zynhost::utf {

namespace {

// The length of the well-formed sequence that starts at `position`, or 0 when
// none does; then `*subpart` is the length of the maximal ill-formed subpart
// there (at least 1), which becomes one U+FFFD.
std::size_t SequenceAt(std::string_view text, std::size_t position, std::size_t* subpart) {
  const auto lead = static_cast<unsigned char>(text[position]);
  *subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range the second byte must fall in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;  // a continuation byte, C0, C1 or F5..FF cannot start a character
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (position + i >= text.size()) return 0;
    const auto byte = static_cast<unsigned char>(text[position + i]);
    const bool inRange = i == 1 ? (byte >= low && byte <= high) : (byte >= 0x80 && byte <= 0xBF);
    if (!inRange) return 0;
    *subpart = i + 1;
  }
  return length;
}

}  // namespace

bool IsValid(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    // Eight ASCII bytes at a time, the common case.
    if (detail::EightAsciiAt(text, position)) {
      position += 8;
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t length = SequenceAt(text, position, &subpart);
    if (length == 0) return false;
    position += length;
  }
  return true;
}

std::string Printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  auto escape = [&](std::string_view raw) {
    for (const char c : raw) {
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  };
  std::size_t position = 0;
  while (position < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[position]);
    if (lead == '\\') {
      out += "\\\\";
      ++position;
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t length = SequenceAt(bytes, position, &subpart);
    if (length == 0) {
      escape(bytes.substr(position, subpart));
      position += subpart;
      continue;
    }
    const bool control = lead < 0x20 || lead == 0x7F ||
                         (lead == 0xC2 && static_cast<unsigned char>(bytes[position + 1]) <= 0x9F);
    if (control) {
      escape(bytes.substr(position, length));
    } else {
      out.append(bytes.substr(position, length));
    }
    position += length;
  }
  return out;
}

std::size_t AppendRepaired(std::string_view text, std::string& out) {
  // Copies runs of valid text whole, so that valid input costs one scan and
  // one append.
  std::size_t characters = 0;
  std::size_t runStart = 0;
  std::size_t position = 0;
  out.reserve(out.size() + text.size());
  while (position < text.size()) {
    if (static_cast<unsigned char>(text[position]) < 0x80) {  // ASCII, the common case
      ++position;
      ++characters;
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t length = SequenceAt(text, position, &subpart);
    if (length != 0) {
      position += length;
      ++characters;
      continue;
    }
    out.append(text.substr(runStart, position - runStart));
    AppendScalar(kReplacementCharacter, out);
    ++characters;
    position += subpart;
    runStart = position;
  }
  out.append(text.substr(runStart));
  return characters;
}

}  // namespace zynhost::utf
