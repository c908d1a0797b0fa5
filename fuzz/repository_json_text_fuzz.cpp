// fuzz/repository_json_text_fuzz.cpp - the settings store's own JSON text writer against the JSON
// library.
//
// Each input is taken whole as a text, and its bytes four by four as unsigned
// 32-bit numbers. Properties: the text is refused exactly when the JSON
// library refuses to write it (it is not valid UTF-8), and otherwise gives the
// very bytes the library's dump gives, which the library reads back as the
// same text; the numbers give the library's bytes too and read back the
// same. Any failure aborts with a line saying which property broke.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/settings_store/repository_json_text.h"

namespace {

using Json = nlohmann::json;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "repository_json_text_fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// The library's JSON text of `text`, or nothing when it refuses it.
std::optional<std::string> LibraryText(const std::string& text) {
  try {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> expected = LibraryText(text);
  std::string written = "x";  // what was there before is kept
  const bool accepted = zynhost::AppendJsonString(text, &written);
  if (accepted != expected.has_value()) Fail("refuses otherwise than the library");
  if (!accepted) {
    if (written != "x") Fail("appended to a refused text");
  } else {
    if (written.compare(1, std::string::npos, *expected) != 0) Fail("writes other bytes");
    if (Json::parse(written.substr(1)).get<std::string>() != text) Fail("reads back otherwise");
  }

  std::vector<std::uint32_t> numbers(size / 4);
  if (!numbers.empty()) std::memcpy(numbers.data(), data, numbers.size() * 4);
  std::string array;
  zynhost::AppendJsonNumbers(numbers, &array);
  if (array != Json(numbers).dump()) Fail("writes numbers otherwise");
  if (Json::parse(array).get<std::vector<std::uint32_t>>() != numbers) {
    Fail("numbers read back otherwise");
  }
  return 0;
}
