// host/settings_store/repository.h - one settings or preference repository held in memory, and the
// store of them.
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
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "host/settings_store/repository_limits.h"
#include "host/settings_store/repository_table.h"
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

// A repository's attributes as this process holds them (changed ones
// marked), with the bytes its file had when this process last read or wrote
// it and whether that file existed; `mutex` guards all of it. A save takes
// the mutex once it holds the file's lock, and leaves the memory synced with
// the file it wrote.
struct RepositoryMemory {
  RepositoryMemory(AttributeTable synced, bool syncedExists)
      : attributes(std::move(synced)), fileExists(syncedExists) {}

  std::mutex mutex;
  AttributeTable attributes;
  bool fileExists;
};

class Repository {
 public:
  // `attributes` are what the file held when it was read, its bytes with
  // them (empty, and `fileExists` false, when it had no file).
  Repository(RepositoryKind kind, std::string name, const std::filesystem::path& folder,
             RepositoryLimits limits, AttributeTable attributes, bool fileExists);
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  ZYNSysSettingRepository* Setting() { return &setting_; }
  ZYNSysPreferenceRepository* Preference() { return &preference_; }
  RepositoryKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  // settings/N.json or preferences/N.json under the settings folder.
  const std::filesystem::path& File() const { return file_; }

  // The results are the k... constants above. Text writes take valid UTF-8;
  // a write refuses a name that is not valid UTF-8 or of 4 GiB or more.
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

  RepositoryMemory memory_;
  std::size_t nextRead_ =
      0;  // where the attribute after the last one read lies, under memory_.mutex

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

// The limits the store read from the environment with the settings folder,
// once per reset (so that a value it cannot use is warned about once).
RepositoryLimits StoreLimits();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_H
