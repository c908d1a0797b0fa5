// host/settings_store/repository_json_text.cpp - JSON strings and arrays written directly where
// that is plain.
//
// A text with no control character, '"' or '\\' that is valid UTF-8 is its
// own JSON content: it is written between quotes as it is (the JSON library
// keeps UTF-8 as it is, and DEL). Anything else (an escape to make, or bytes
// that are not UTF-8) is left to the JSON library.
// fuzz/repository_json_text_fuzz.cpp checks both paths against the library.
#include "host/settings_store/repository_json_text.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "host/text/utf.h"

namespace zynhost {

namespace {

// True when the text holds nothing to escape (no control character, '"'
// or '\\') and is valid UTF-8.
bool IsPlain(std::string_view text) {
  bool ascii = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == '"' || byte == '\\') return false;
    ascii = ascii && byte < 0x80;
  }
  return ascii || utf::IsValid(text);
}

}  // namespace

bool AppendJsonString(std::string_view text, std::string* out) {
  if (IsPlain(text)) {
    out->reserve(out->size() + text.size() + 2);
    out->push_back('"');
    out->append(text);
    out->push_back('"');
    return true;
  }
  try {
    *out += nlohmann::json(std::string(text))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::type_error&) {
    return false;  // not valid UTF-8
  }
  return true;
}

void AppendJsonNumbers(std::span<const std::uint32_t> numbers, std::string* out) {
  out->push_back('[');
  char digits[16];
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out->push_back(',');
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, numbers[i]);
    out->append(digits, end.ptr);
  }
  out->push_back(']');
}

}  // namespace zynhost
