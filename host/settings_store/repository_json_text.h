// host/settings_store/repository_json_text.h - the JSON text of repository names and values, as the
// JSON library writes it.
//
// Guarantees: the bytes are exactly those the JSON library's dump gives for
// the same text or numbers (no spaces, UTF-8 kept as it is, only '"', '\\'
// and control characters escaped, the short escapes where JSON has them), so
// that a file reads back the same; a text that is not valid UTF-8 is refused
// and nothing is appended. Numbers, and texts with nothing to escape, are
// written here directly; any other text goes through the JSON library.
#ifndef ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_JSON_TEXT_H
#define ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_JSON_TEXT_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zynhost {

// Appends `text` as a JSON string; false (and nothing appended) when it is
// not valid UTF-8.
bool AppendJsonString(std::string_view text, std::string* out);

// Appends the numbers as a JSON array: "[1,2,3]", "[]".
void AppendJsonNumbers(std::span<const std::uint32_t> numbers, std::string* out);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_JSON_TEXT_H
