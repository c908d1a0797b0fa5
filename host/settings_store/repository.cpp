// host/settings_store/repository.cpp - repositories in memory, the store of them, and its control
// functions.
//
// The store is one process-wide object, never destroyed (the platform may be
// called while the process exits). It reads the settings folder from the
// environment at the first lookup after a reset, and touches no file at
// lookup except to read the repository's own file.
#include "host/settings_store/repository.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <utility>

#include "host/control/control.h"
#include "host/os/os.h"
#include "host/settings_store/repository_file.h"
#include "host/settings_store/repository_store.h"
#include "host/text/string_access.h"
#include "host/text/utf.h"
#include "platform/zyn_unicode_string.h"

namespace zynhost {

namespace {

using StoreKey = std::pair<RepositoryKind, std::string>;

struct Store {
  std::mutex mutex;
  bool folderKnown = false;
  std::filesystem::path folder;
  RepositoryLimits limits;
  std::map<StoreKey, std::unique_ptr<Repository>> repositories;
  std::set<StoreKey> hidden;
};

Store& TheStore() {
  static auto* store = new Store;  // never destroyed: calls may come during exit
  return *store;
}

// The settings folder and the limits, read from the environment once per
// reset. The store's mutex is held.
const std::filesystem::path& FolderLocked(Store& store) {
  if (store.folderKnown) return store.folder;
  store.limits = RepositoryLimitsFromEnvironment();
  const char* configured = os::EnvironmentValue("ZYNHOST_SETTINGS_DIR");
  store.folder = configured != nullptr && configured[0] != '\0' ? os::PathFromUtf8(configured)
                                                                : os::DefaultSettingsFolder();
  store.folderKnown = true;
  return store.folder;
}

// settings/N.json or preferences/N.json under the folder; empty without one.
// The name is appended as text, never as a path of its own, so that nothing in
// it (a drive on Windows, say) can lead out of the folder.
std::filesystem::path FileOf(const std::filesystem::path& folder, RepositoryKind kind,
                             const std::string& name) {
  if (folder.empty()) return {};
  std::filesystem::path file =
      folder / (kind == RepositoryKind::kSetting ? "settings" : "preferences");
  file += std::filesystem::path::preferred_separator;
  file += os::PathFromUtf8(name + ".json");
  return file;
}

}  // namespace

// --- Repository -------------------------------------------------------------

Repository::Repository(RepositoryKind kind, std::string name, const std::filesystem::path& folder,
                       RepositoryLimits limits, AttributeTable attributes, bool fileExists)
    : kind_(kind),
      name_(std::move(name)),
      file_(FileOf(folder, kind, name_)),
      limits_(limits),
      memory_(std::move(attributes), fileExists),
      setting_(*this),
      preference_(*this) {}

int Repository::ReadText(const char* attribute, ZYNUnicodeString* value) {
  if (attribute == nullptr || attribute[0] == '\0' || value == nullptr)
    return kAttributeBadArgument;
  const std::lock_guard<std::mutex> lock(memory_.mutex);
  const std::size_t found = memory_.attributes.Find(attribute, nextRead_);
  if (found == AttributeTable::kMissing) return kAttributeMissing;
  nextRead_ = found + 1;
  if (!memory_.attributes.IsText(found)) return kAttributeOfOtherKind;
  StringAccess::AssignValid(*value,
                            memory_.attributes.Text(found));  // stored texts are valid UTF-8
  return kAttributeRead;
}

int Repository::ReadUnsigned(const char* attribute, unsigned int* values, int count) {
  if (attribute == nullptr || attribute[0] == '\0' || values == nullptr || count <= 0) {
    return kAttributeBadArgument;
  }
  const std::lock_guard<std::mutex> lock(memory_.mutex);
  const std::size_t found = memory_.attributes.Find(attribute, nextRead_);
  if (found == AttributeTable::kMissing) return kAttributeMissing;
  nextRead_ = found + 1;
  if (memory_.attributes.IsText(found)) return kAttributeOfOtherKind;
  const std::span<const std::uint32_t> numbers = memory_.attributes.Numbers(found);
  const std::size_t filled = std::min(numbers.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < filled; ++i) values[i] = numbers[i];
  return kAttributeRead;
}

int Repository::WriteText(const char* attribute, const ZYNUnicodeString* value) {
  if (value == nullptr) return kAttributeBadArgument;
  return WriteText(attribute, std::string(StringAccess::Utf8(*value)));
}

int Repository::WriteText(const char* attribute, std::string validUtf8) {
  return Write(attribute, std::move(validUtf8));
}

int Repository::WriteUnsigned(const char* attribute, const unsigned int* values, int count) {
  if (count < 0 || (values == nullptr && count > 0)) return kAttributeBadArgument;
  std::vector<std::uint32_t> numbers(values, values + count);
  return Write(attribute, std::move(numbers));
}

int Repository::Write(const char* attribute, AttributeValue value) {
  if (attribute == nullptr || attribute[0] == '\0') return kAttributeBadArgument;
  // A name that is not valid UTF-8 cannot be written to the file and is
  // refused here (as is one of 4 GiB or more); texts come valid.
  const std::string_view name(attribute);
  if (!utf::IsValid(name)) return kAttributeBadArgument;
  const std::lock_guard<std::mutex> lock(memory_.mutex);
  if (!memory_.attributes.Write(name, std::move(value))) return kAttributeBadArgument;
  return kAttributeWritten;
}

HRESULT Repository::Save() {
  // The save takes memory_.mutex itself, once it holds the file's lock.
  return SaveRepositoryFile(SaveTarget{file_, limits_, &memory_});
}

// --- The store ----------------------------------------------------------------

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True for a name that Windows takes for a device whatever follows its first
// dot: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9
// (with the superscripts 1, 2 and 3 too), in any case, before blanks.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper;
  for (const char c : stem) upper += AsciiUpper(c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (upper == device) return true;
  }
  if (upper.size() < 4) return false;
  const std::string_view port = std::string_view(upper).substr(0, 3);
  if (port != "COM" && port != "LPT") return false;
  const std::string_view number = std::string_view(upper).substr(3);
  if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool IsRepositoryName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '.') return false;
  const std::string_view text(name);
  if (!utf::IsValid(text)) return false;  // not text: no file name on every system
  std::size_t at = 0;
  while (at < text.size()) {
    const char32_t code = utf::NextScalar(text, &at);
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;  // control characters
    if (code == '/' || code == '\\') return false;
    if (code < 0x80 &&
        std::string_view(":*?\"<>|").find(static_cast<char>(code)) != std::string_view::npos) {
      return false;  // no file name on Windows
    }
  }
  if (text.back() == '.' || text.back() == ' ') return false;
  if (IsDeviceName(text)) return false;
  const std::string file = std::string(text) + ".json";
  return os::FileNameFits(file) && os::FileNameFits("." + file + ".lock") &&
         os::FileNameFits("." + file + ".tmp");
}

Repository* FindRepository(RepositoryKind kind, const char* name) {
  if (!IsRepositoryName(name)) return nullptr;
  Store& store = TheStore();
  const std::lock_guard<std::mutex> lock(store.mutex);
  StoreKey key(kind, name);
  if (store.hidden.count(key) != 0) return nullptr;
  if (const auto found = store.repositories.find(key); found != store.repositories.end()) {
    return found->second.get();
  }
  const std::filesystem::path& folder = FolderLocked(store);
  std::optional<FileContent> content;
  if (folder.empty()) {
    content.emplace();  // memory only: its saves fail
  } else {
    content = LoadRepositoryFile(FileOf(folder, kind, key.second), store.limits.maxBytes);
  }
  if (!content.has_value()) return nullptr;
  auto repository = std::make_unique<Repository>(kind, key.second, folder, store.limits,
                                                 std::move(content->attributes), content->exists);
  Repository* result = repository.get();
  store.repositories.emplace(std::move(key), std::move(repository));
  return result;
}

RepositoryLimits StoreLimits() {
  Store& store = TheStore();
  const std::lock_guard<std::mutex> lock(store.mutex);
  FolderLocked(store);
  return store.limits;
}

void ResetSettingsStore() {
  Store& store = TheStore();
  const std::lock_guard<std::mutex> lock(store.mutex);
  store.repositories.clear();
  store.hidden.clear();
  store.folderKnown = false;
  store.folder.clear();
}

}  // namespace zynhost

namespace zynhost::control {

std::string SettingsFolder() {
  Store& store = TheStore();
  const std::lock_guard<std::mutex> lock(store.mutex);
  return os::PathToUtf8(FolderLocked(store));
}

void HideRepository(const std::string& name, bool preference) {
  Store& store = TheStore();
  const std::lock_guard<std::mutex> lock(store.mutex);
  store.hidden.emplace(preference ? RepositoryKind::kPreference : RepositoryKind::kSetting, name);
}

}  // namespace zynhost::control
