// host/text/utf.h - UTF-8 checking and repair, character counting, and UTF-8 <-> wide conversion.
//
// Text inside the host's strings is always valid UTF-8. Repair turns any bytes
// into valid UTF-8, replacing each maximal ill-formed subsequence with one
// U+FFFD, and leaves valid text unchanged. Wide text is UTF-16 when the wide
// character type has 16 bits (wchar_t on Windows) and UTF-32 when it has 32
// (wchar_t elsewhere); the wide conversions are templates over that type so that
// both encodings build, and can be tested, on every system. Decoding wide text
// reads an unpaired surrogate or a value outside Unicode as U+FFFD. Nothing
// here allocates except the functions that return a std::string.
#ifndef ZYNIMMQXRBASESERVICES_HOST_UTF_H
#define ZYNIMMQXRBASESERVICES_HOST_UTF_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace zynhost::utf {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValid(std::string_view text);

namespace detail {

inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

inline std::uint64_t WordAt(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// True when the eight bytes from `at` are all in `text` and all ASCII.
inline bool EightAsciiAt(std::string_view text, std::size_t at) {
  return at + 8 <= text.size() && (WordAt(text, at) & kHighBits) == 0;
}

// The number of bytes of `marks` that are 0x80; every other byte is 0.
inline std::size_t CountMarks(std::uint64_t marks) {
  return static_cast<std::size_t>(((marks >> 7) * 0x0101010101010101ULL) >> 56);
}

}  // namespace detail

// The number of scalar values in `validText`, which must be valid UTF-8.
inline std::size_t CountCharacters(std::string_view validText) {
  // Every byte but a continuation byte (10xxxxxx) starts a character; eight
  // bytes are counted at a time.
  std::size_t continuations = 0;
  std::size_t at = 0;
  for (; at + 8 <= validText.size(); at += 8) {
    const std::uint64_t word = detail::WordAt(validText, at);
    // A byte is a continuation when its top bit is set and the next one clear.
    continuations += detail::CountMarks(word & ~(word << 1) & detail::kHighBits);
  }
  for (; at < validText.size(); ++at) {
    if ((static_cast<unsigned char>(validText[at]) & 0xC0U) == 0x80U) ++continuations;
  }
  return validText.size() - continuations;
}

// The number of characters above U+FFFF in `validText` (valid UTF-8): those
// that take four bytes, and two units in UTF-16.
inline std::size_t CountFourByteSequences(std::string_view validText) {
  // A lead byte of four is 11110xxx: its top four bits are set.
  std::size_t leads = 0;
  std::size_t at = 0;
  for (; at + 8 <= validText.size(); at += 8) {
    const std::uint64_t word = detail::WordAt(validText, at);
    leads += detail::CountMarks(word & (word << 1) & (word << 2) & (word << 3) & detail::kHighBits);
  }
  for (; at < validText.size(); ++at) {
    if (static_cast<unsigned char>(validText[at]) >= 0xF0U) ++leads;
  }
  return leads;
}

// `text` as valid UTF-8, appended to `out`; returns the number of characters
// appended. Valid input is appended byte for byte.
std::size_t AppendRepaired(std::string_view text, std::string& out);

// `bytes` as a message may quote them: printable UTF-8 stays as it is; a
// backslash becomes "\\", and a control character (U+0000 to U+001F, U+007F
// to U+009F) or a byte of no well-formed sequence "\xHH" for each of its
// bytes, so that what a message shows tells every byte apart.
std::string Printable(std::string_view bytes);

// Appends the UTF-8 form of `scalar` (U+FFFD for a surrogate or a value above
// U+10FFFF) to `out`.
inline void AppendScalar(char32_t scalar, std::string& out) {
  if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) scalar = kReplacementCharacter;
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
    return;
  }
  if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    return;
  }
  if (scalar < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    return;
  }
  out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
  out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
}

// The scalar value that starts at `*position` of the valid UTF-8 `validText`;
// moves `*position` past it.
inline char32_t NextScalar(std::string_view validText, std::size_t* position) {
  const auto lead = static_cast<unsigned char>(validText[*position]);
  std::size_t extra = 0;
  char32_t scalar = lead;
  if (lead >= 0xF0) {
    extra = 3;
    scalar = lead & 0x07U;
  } else if (lead >= 0xE0) {
    extra = 2;
    scalar = lead & 0x0FU;
  } else if (lead >= 0xC0) {
    extra = 1;
    scalar = lead & 0x1FU;
  }
  ++*position;
  for (; extra > 0; --extra, ++*position) {
    scalar = (scalar << 6) | (static_cast<unsigned char>(validText[*position]) & 0x3FU);
  }
  return scalar;
}

// The number of wide units the valid UTF-8 `validText` takes as WideChar text
// (a character above U+FFFF takes two in UTF-16), terminator not included.
template <class WideChar>
std::size_t WideUnits(std::string_view validText) {
  static_assert(sizeof(WideChar) == 2 || sizeof(WideChar) == 4);
  const std::size_t characters = CountCharacters(validText);
  if constexpr (sizeof(WideChar) == 2) return characters + CountFourByteSequences(validText);
  return characters;
}

// Writes the valid UTF-8 `validText` as WideChar text to `out`, which has room
// for WideUnits<WideChar>(validText) units; returns the end of what it wrote.
// Writes no terminator.
template <class WideChar>
WideChar* EncodeWide(std::string_view validText, WideChar* out) {
  static_assert(sizeof(WideChar) == 2 || sizeof(WideChar) == 4);
  std::size_t position = 0;
  while (position < validText.size()) {
    // Eight ASCII bytes at a time, the common case.
    if (detail::EightAsciiAt(validText, position)) {
      for (std::size_t i = 0; i < 8; ++i) *out++ = static_cast<WideChar>(validText[position + i]);
      position += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(validText[position]);
    if (byte < 0x80) {
      *out++ = static_cast<WideChar>(byte);
      ++position;
      continue;
    }
    const char32_t scalar = NextScalar(validText, &position);
    if constexpr (sizeof(WideChar) == 2) {
      if (scalar >= 0x10000) {
        const char32_t offset = scalar - 0x10000;
        *out++ = static_cast<WideChar>(0xD800 + (offset >> 10));
        *out++ = static_cast<WideChar>(0xDC00 + (offset & 0x3FF));
        continue;
      }
    }
    *out++ = static_cast<WideChar>(scalar);
  }
  return out;
}

// The valid UTF-8 form of the WideChar text `wide`.
template <class WideChar>
std::string DecodeWide(std::basic_string_view<WideChar> wide) {
  static_assert(sizeof(WideChar) == 2 || sizeof(WideChar) == 4);
  std::string out;
  // ASCII first, written straight into the string: the common case costs one
  // pass and no per-character growth checks.
  std::size_t i = 0;
  out.resize(wide.size());
  char* ascii = out.data();
  using AsciiUnit = std::conditional_t<sizeof(WideChar) == 2, std::uint16_t, std::uint32_t>;
  for (; i + 8 <= wide.size(); i += 8) {  // eight units at a time while they are ASCII
    AsciiUnit any = 0;
    for (std::size_t k = 0; k < 8; ++k) any |= static_cast<AsciiUnit>(wide[i + k]);
    if (any >= 0x80) break;
    for (std::size_t k = 0; k < 8; ++k) ascii[k] = static_cast<char>(wide[i + k]);
    ascii += 8;
  }
  for (; i < wide.size() && static_cast<AsciiUnit>(wide[i]) < 0x80; ++i) {
    *ascii++ = static_cast<char>(wide[i]);
  }
  out.resize(static_cast<std::size_t>(ascii - out.data()));
  for (; i < wide.size(); ++i) {
    // Through the unsigned type of the same size: wchar_t may be signed.
    using Unit = std::conditional_t<sizeof(WideChar) == 2, std::uint16_t, std::uint32_t>;
    const char32_t unit = static_cast<Unit>(wide[i]);
    if (unit < 0x80) {  // ASCII, the common case
      out.push_back(static_cast<char>(unit));
      continue;
    }
    if constexpr (sizeof(WideChar) == 2) {
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
        const char32_t low = static_cast<Unit>(wide[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          AppendScalar(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
          ++i;
          continue;
        }
      }
    }
    AppendScalar(unit, out);  // an unpaired surrogate becomes U+FFFD there
  }
  return out;
}

}  // namespace zynhost::utf

#endif  // ZYNIMMQXRBASESERVICES_HOST_UTF_H
