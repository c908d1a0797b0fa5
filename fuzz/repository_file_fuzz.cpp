// fuzz/repository_file_fuzz.cpp - the host's repository file loader on arbitrary bytes.
//
// Each input is written as the file of the settings repository "Fuzz" in the
// fuzzer's own settings folder, and the repository is looked up on a fresh
// host, as the library would. The loader is reached only through that public
// path; its verdict is compared with the file format as the JSON library reads
// it on its own: one JSON object whose members are all texts or arrays of
// integers from 0 to 2^32 - 1 (of a name given twice, the later value is the
// attribute's).
//
// Properties: a file of that format loads, with no message, and every
// attribute reads back as the file gave it; anything else is refused with
// exactly one line on standard error naming the file, a line and column within
// it, and "(the file is left as it is)". Either way the file keeps every byte
// it had. A loaded repository then takes one more attribute and is saved: the
// saved file loads again on a fresh host and gives back every attribute.
// Nothing may be left alive. Any failure aborts with a line saying which
// property broke.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/settings_folder.h"
#include "host/control/control.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"

namespace {

namespace fs = std::filesystem;
namespace control = zynhost::control;
using zynfuzz::SettingsFolder;
using Json = nlohmann::json;

constexpr const char* kRepository = "Fuzz";
constexpr const char* kAddedAttribute = "fuzz.added";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "repository_file_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

fs::path File() { return SettingsFolder() / "settings" / (std::string(kRepository) + ".json"); }

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write the repository file");
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("the repository file has gone");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What standard error received while `action` ran.
template <class Action>
std::string CaptureStandardError(Action action) {
  const fs::path capture = SettingsFolder() / "stderr.txt";
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int into = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved < 0 || into < 0) Fail("cannot capture standard error");
  dup2(into, STDERR_FILENO);
  close(into);
  action();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  return ReadBytes(capture);
}

// Whether the JSON library's events over the bytes make a file of the
// repository format: every member of the one object, a later one of the
// same name included, is a text or an array of unsigned 32-bit integers.
class FormatCheck : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return false; }
  bool boolean(bool /*value*/) override { return false; }
  bool number_integer(number_integer_t /*value*/) override { return false; }
  bool number_unsigned(number_unsigned_t value) override {
    return inArray_ && value <= std::numeric_limits<std::uint32_t>::max();
  }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return false; }
  bool string(string_t& /*value*/) override { return depth_ == 1 && !inArray_; }
  bool binary(binary_t& /*value*/) override { return false; }
  bool start_object(std::size_t /*elements*/) override { return depth_++ == 0; }
  bool key(string_t& /*name*/) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t /*elements*/) override {
    if (depth_ != 1 || inArray_) return false;
    inArray_ = true;
    return true;
  }
  bool end_array() override {
    inArray_ = false;
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

 private:
  int depth_ = 0;
  bool inArray_ = false;
};

// The attributes of a file of the repository format (of a name given twice,
// the later value), or nothing for any other bytes.
std::optional<Json> Attributes(std::string_view bytes) {
  FormatCheck check;
  if (!Json::sax_parse(bytes, &check)) return std::nullopt;
  Json document = Json::parse(bytes, nullptr, false, false);
  if (document.is_discarded() || !document.is_object()) Fail("the two readings of the file differ");
  return document;
}

// Reads every attribute of `attributes` from the repository and compares.
// Names that hold a NUL cannot be asked for, nor can the empty name.
void CheckAttributes(ZYNSysSettingRepository* repository, const Json& attributes,
                     const char* when) {
  for (const auto& member : attributes.items()) {
    const std::string& name = member.key();
    if (name.empty() || name.find('\0') != std::string::npos) continue;
    const Json& value = member.value();
    if (value.is_string()) {
      ZYNUnicodeString read;
      if (repository->ReadAttr(name.c_str(), &read) != 1)
        Fail(std::string(when) + ": text " + name + " is not read");
      // Narrow text ends at a NUL; a text that holds one reads up to it.
      const std::string text = value.get<std::string>();
      if (std::string(read.ConvertToChar()) != text.substr(0, text.find('\0'))) {
        Fail(std::string(when) + ": text " + name + " reads back otherwise");
      }
      continue;
    }
    const std::size_t count = value.size();
    // One more slot than stored: the read must leave it as it was.
    std::vector<unsigned int> read(count + 1, 7U);
    if (repository->ReadAttr(name.c_str(), read.data(), static_cast<int>(count + 1)) != 1) {
      Fail(std::string(when) + ": numbers " + name + " are not read");
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (read[i] != value[i].get<std::uint32_t>())
        Fail(std::string(when) + ": numbers " + name + " read back otherwise");
    }
    if (read[count] != 7U)
      Fail(std::string(when) + ": numbers " + name + " wrote past what is stored");
  }
}

// The one line of a refused file: the file, a line and column within it.
void CheckRefusal(const std::string& message, std::string_view bytes) {
  const std::string start = "zynhost: refused repository file " + File().string() + ": line ";
  const std::string end = " (the file is left as it is)\n";
  if (message.rfind(start, 0) != 0) Fail("the refusal does not name the file: " + message);
  if (message.size() < end.size() ||
      message.compare(message.size() - end.size(), end.size(), end) != 0 ||
      message.find('\n') != message.size() - 1) {
    Fail("the refusal is not one line ending as it should: " + message);
  }
  std::size_t line = 0;
  std::size_t column = 0;
  if (std::sscanf(message.c_str() + start.size(), "%zu, column %zu:", &line, &column) != 2) {
    Fail("the refusal gives no line and column: " + message);
  }
  std::size_t lines = 1;
  for (const char c : bytes) lines += c == '\n' ? 1 : 0;
  if (line < 1 || line > lines || column < 1 || column > bytes.size() + 1) {
    Fail("the refusal's line and column lie outside the file: " + message);
  }
}

ZYNSysSettingRepository* LookUp() {
  control::Reset();
  return ZYNSysSettingRepository::GetRepository(kRepository, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  zynfuzz::MakeSettingsFolder("repository_file_fuzz");
  std::error_code error;
  if (!fs::create_directories(SettingsFolder() / "settings", error))
    Fail("cannot make the settings folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteBytes(File(), bytes);
  const std::optional<Json> attributes = Attributes(bytes);

  ZYNSysSettingRepository* repository = nullptr;
  const std::string message = CaptureStandardError([&repository] { repository = LookUp(); });
  if (ReadBytes(File()) != bytes) Fail("the lookup changed the file");

  if (!attributes.has_value()) {
    if (repository != nullptr) Fail("a file outside the format was loaded");
    CheckRefusal(message, bytes);
  } else {
    if (repository == nullptr) Fail("a file of the format was refused: " + message);
    if (!message.empty()) Fail("a loaded file gave a message: " + message);
    CheckAttributes(repository, *attributes, "loaded");

    // The saved file: what was loaded and the attribute added.
    ZYNUnicodeString added("added");
    if (repository->WriteAttr(kAddedAttribute, &added) != 1) Fail("cannot write an attribute");
    if (repository->SaveRepository(nullptr) != S_OK) Fail("cannot save a loaded repository");
    repository = LookUp();
    if (repository == nullptr) Fail("the saved file is refused");
    Json want = *attributes;
    want[kAddedAttribute] = "added";
    CheckAttributes(repository, want, "saved");
  }
  control::Reset();
  const std::string leaks = control::LeakReport();
  if (!leaks.empty()) Fail("still alive after the input:\n" + leaks);
  return 0;
}
