// platform/setting_repository.h - named settings and preference repositories.
//
// Repositories are owned and kept alive by the platform; the pointers the
// static accessors return are borrowed. Reads give 1 when the attribute was
// read and a negative value when it is missing, leaving the out-value
// untouched. Writes live in memory until SaveRepository, which saves the whole
// repository atomically and merges with what other processes saved meanwhile.
// A name that is null, empty, contains '/', '\\' or a control character, or
// begins with '.', names no repository: the accessors give null.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_SETTING_REPOSITORY_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_SETTING_REPOSITORY_H

#include "platform/host_export.h"
#include "platform/hresult.h"

class ZYNUnicodeString;

namespace zynhost {
class Repository;
}  // namespace zynhost

class ZYNHOST_API ZYNSysSettingRepository {
 public:
  // The settings repository of that name, created empty when it has no file
  // yet; null for a refused name or a file that cannot be parsed.
  static ZYNSysSettingRepository* GetRepository(const char* name, int flag = 0);

  // A text attribute into *value.
  int ReadAttr(const char* name, ZYNUnicodeString* value);
  // Up to `count` unsigned integers into values[0..count-1]; positions that the
  // stored attribute does not fill keep what the caller put there.
  int ReadAttr(const char* name, unsigned int* values, int count);
  int WriteAttr(const char* name, ZYNUnicodeString* value);
  int WriteAttr(const char* name, const unsigned int* values, int count);
  // Saves the repository; `name` is reserved (callers pass null).
  HRESULT SaveRepository(const char* name = nullptr);

  ZYNSysSettingRepository(const ZYNSysSettingRepository&) = delete;
  ZYNSysSettingRepository& operator=(const ZYNSysSettingRepository&) = delete;

 private:
  friend class zynhost::Repository;
  explicit ZYNSysSettingRepository(zynhost::Repository& repository) : repository_(repository) {}
  ~ZYNSysSettingRepository() = default;

  zynhost::Repository& repository_;
};

class ZYNHOST_API ZYNSysPreferenceRepository {
 public:
  static ZYNSysPreferenceRepository* GetPreferenceRepository(const char* name);

  int ReadPreference(const char* name, ZYNUnicodeString* value);
  int WritePreference(const char* name, ZYNUnicodeString* value);
  HRESULT SaveRepository(const char* name = nullptr);

  ZYNSysPreferenceRepository(const ZYNSysPreferenceRepository&) = delete;
  ZYNSysPreferenceRepository& operator=(const ZYNSysPreferenceRepository&) = delete;

 private:
  friend class zynhost::Repository;
  explicit ZYNSysPreferenceRepository(zynhost::Repository& repository) : repository_(repository) {}
  ~ZYNSysPreferenceRepository() = default;

  zynhost::Repository& repository_;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_SETTING_REPOSITORY_H
