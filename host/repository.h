// host/repository.h - one settings or preference repository held in memory, and the store of them.
//
// A Repository holds the attributes of one repository file (settings/N.json
// or preferences/N.json under the settings folder) and the platform's facade
// objects that the library is handed. Reads and writes work in memory and
// cost O(1) on average per attribute; Save merges this process's changes into
// the file as it is on disk (repository_file.h does the steps).
//
// What the store guarantees of its files (repository_file.h has the whole
// of it): only a regular file is read, of at most ZYNHOST_MAX_REPOSITORY_BYTES
// (256 MiB); anything else is refused with one line on standard error and
// left as it is. A repository file that is a symbolic link stays a link: it is
// read through it and saved atomically beside its target. A save keeps the
// file's permission bits, creates new files 0600 in folders of 0700, never
// writes through whatever sits at its temporary file's name, and waits at most
// ZYNHOST_LOCK_TIMEOUT_MS (10000) for another process's lock, holding no lock
// of this process meanwhile; a crash leaves the old file or the new one. A
// save that fails after its rename (the folder's flush) leaves the new file in
// place and in memory: saved, but not assured to survive a power loss. Names
// that cannot be files on every system (Windows' device names and reserved
// characters, a trailing dot or space) or whose lock or temporary file name
// passes the file-name limit name no repository.
//
// The store maps kind and name to a repository, created on first lookup;
// pointers stay valid until ResetSettingsStore. Every function here is
// thread-safe: the store has one mutex, each repository one of its own.
#ifndef ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_H
#define ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_H

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host/repository_limits.h"
#include "platform/hresult.h"
#include "platform/setting_repository.h"

class ZYNUnicodeString;

namespace zynhost {

enum class RepositoryKind { kSetting, kPreference };

// What the reads and writes return, as the platform's integer results.
inline constexpr int kAttributeRead = 1;
inline constexpr int kAttributeWritten = 1;
inline constexpr int kAttributeMissing = -1;
inline constexpr int kAttributeOfOtherKind = -2;  // a text read as numbers, or the reverse
inline constexpr int kAttributeBadArgument = -3;  // null or empty name, null pointer, bad count

// A stored value: a text (UTF-8) or unsigned integers.
using AttributeValue = std::variant<std::string, std::vector<std::uint32_t>>;

// One attribute, kept in the order attributes were first stored (the file's
// order for those read from it). Its JSON text is made at each save: most
// texts are copied into the file as they are.
struct Attribute {
  std::string name;
  AttributeValue value;
  bool changed = false;  // written by this process since the last save
};

// Attributes in order, with an index by name: open addressing in one flat
// array, so that a lookup touches one or two cache lines, not a chain of
// nodes.
class AttributeTable {
 public:
  AttributeTable() = default;
  AttributeTable(AttributeTable&& other) noexcept = default;
  AttributeTable& operator=(AttributeTable&& other) noexcept = default;
  AttributeTable(const AttributeTable&) = delete;
  AttributeTable& operator=(const AttributeTable&) = delete;

  const Attribute* Find(std::string_view name) const;
  Attribute* Find(std::string_view name) {
    return const_cast<Attribute*>(std::as_const(*this).Find(name));
  }
  // The attribute of that name, appended (with an empty text) when missing.
  Attribute& FindOrAdd(std::string_view name);
  std::size_t Size() const { return attributes_.size(); }
  std::deque<Attribute>& Attributes() { return attributes_; }
  const std::deque<Attribute>& Attributes() const { return attributes_; }

 private:
  // Puts attribute `position` into the index, which has room for it.
  void Index(std::size_t position, std::size_t hash);

  std::deque<Attribute> attributes_;
  // Linear probing; a slot is 0 when empty, else the attribute's position + 1
  // in its low 32 bits and the high 32 bits of its name's hash above them.
  // At most half the slots are taken.
  std::vector<std::uint64_t> slots_;
};

class Repository {
 public:
  // `attributes` and `fileBytes` are what the file held when it was read
  // (both empty, and `fileExists` false, when it had no file).
  Repository(RepositoryKind kind, std::string name, const std::filesystem::path& folder,
             RepositoryLimits limits, AttributeTable attributes, std::string fileBytes,
             bool fileExists);
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  ZYNSysSettingRepository* Setting() { return &setting_; }
  ZYNSysPreferenceRepository* Preference() { return &preference_; }
  RepositoryKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  // settings/N.json or preferences/N.json under the settings folder.
  const std::filesystem::path& File() const { return file_; }

  // The results are the k... constants above. Text writes take valid UTF-8.
  int ReadText(const char* attribute, ZYNUnicodeString* value);
  int ReadUnsigned(const char* attribute, unsigned int* values, int count);
  int WriteText(const char* attribute, const ZYNUnicodeString* value);
  // The same write of text already held as valid UTF-8, taken over whole.
  int WriteText(const char* attribute, std::string validUtf8);
  int WriteUnsigned(const char* attribute, const unsigned int* values, int count);
  // Merges this process's changes into the file (see repository_file.h).
  HRESULT Save();

 private:
  int Write(const char* attribute, AttributeValue value);

  const RepositoryKind kind_;
  const std::string name_;
  const std::filesystem::path file_;
  const RepositoryLimits limits_;

  std::mutex mutex_;
  AttributeTable attributes_;
  std::string syncedBytes_;  // the file's bytes when this process last read or wrote it
  bool syncedExists_;

  ZYNSysSettingRepository setting_;
  ZYNSysPreferenceRepository preference_;
};

// True for a name that names a repository: not null, not empty, valid UTF-8,
// no '/', '\\', NUL or control character, not beginning with '.'; a name
// that can be a file on every system (no device name of Windows such as CON
// or COM1, with or without an extension; none of :*?"<>|; no trailing dot or
// space); and whose file, lock file and temporary file names fit the
// system's limit on file names.
bool IsRepositoryName(const char* name);

// The repository of that kind and name, read from its file or created empty;
// null for a refused name, a hidden repository or a file that cannot be read
// or parsed (reported on standard error).
Repository* FindRepository(RepositoryKind kind, const char* name);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_H
