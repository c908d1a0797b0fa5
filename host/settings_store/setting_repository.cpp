// host/settings_store/setting_repository.cpp - the platform's settings and preference repositories.
//
// Each operation journals itself, raises when the control side asked it to,
// checks its arguments, and returns an injected result instead of doing its
// work when one is injected; then it hands over to the repository in memory.
#include "platform/setting_repository.h"

#include <string>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/live_registry.h"
#include "host/settings_store/repository.h"
#include "platform/zyn_unicode_string.h"

namespace zynhost {

namespace {

std::string ValueText(const ZYNUnicodeString* value) {
  return value == nullptr ? "null" : std::string(value->ConvertToChar());
}

std::string NumbersText(const unsigned int* values, int count) {
  if (values == nullptr) return "null";
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(values[i]);
  }
  return text;
}

// The twins of the two repository classes: a settings repository and a
// preference repository open, read a text, write a text and save alike, and
// differ only in their kind of repository and in the names they journal.

// The repository of `kind` named `name`, as its `side` hands it out; the
// `journalled` arguments follow the name in the journal.
template <class Handed, class... Journalled>
Handed* Find(const char* call, RepositoryKind kind, Handed* (Repository::*side)(), const char* name,
             const Journalled&... journalled) {
  JournalCall entry = EnterRaising(call, name, journalled...);
  if (InjectedResult(call).has_value()) return entry.Object(nullptr);  // any injected result
  Repository* repository = FindRepository(kind, name);
  if (repository == nullptr) return entry.Object(nullptr);
  return entry.Named((repository->*side)(), repository->Name());
}

int ReadText(const char* call, Repository& repository, const char* name, ZYNUnicodeString* value) {
  JournalCall entry = EnterRaising(call, repository.Name(), name);
  if (name == nullptr || value == nullptr) return entry.Value(kAttributeBadArgument);
  return entry.Value(WithTextAnswer(InjectedAnswer(call), *value,
                                    [&] { return repository.ReadText(name, value); }));
}

int WriteText(const char* call, Repository& repository, const char* name, ZYNUnicodeString* value) {
  JournalCall entry = EnterRaising(call, repository.Name(), name, [&] { return ValueText(value); });
  if (name == nullptr || value == nullptr) return entry.Value(kAttributeBadArgument);
  if (const std::optional<int> injected = InjectedResult(call)) return entry.Value(*injected);
  return entry.Value(repository.WriteText(name, value));
}

HRESULT Save(const char* call, Repository& repository, const char* name) {
  JournalCall entry = EnterRaising(call, repository.Name(), name);
  if (const std::optional<int> injected = InjectedResult(call)) return entry.Status(*injected);
  return entry.Status(repository.Save());
}

}  // namespace

}  // namespace zynhost

using zynhost::EnterRaising;
using zynhost::InjectedResult;
using zynhost::JournalCall;

// --- Settings repositories ----------------------------------------------------

ZYNSysSettingRepository* ZYNSysSettingRepository::GetRepository(const char* name, int flag) {
  // The host finds repositories with flag 0 only; another flag is told, not
  // answered as 0.
  if (flag != 0) {
    zynhost::Misuse("GetRepository with flag " + std::to_string(flag) +
                    ": the host knows flag 0 only");
  }
  return zynhost::Find("ZYNSysSettingRepository::GetRepository", zynhost::RepositoryKind::kSetting,
                       &zynhost::Repository::Setting, name, flag);
}

int ZYNSysSettingRepository::ReadAttr(const char* name, ZYNUnicodeString* value) {
  return zynhost::ReadText("ZYNSysSettingRepository::ReadAttr", repository_, name, value);
}

int ZYNSysSettingRepository::ReadAttr(const char* name, unsigned int* values, int count) {
  constexpr const char* kCall = "ZYNSysSettingRepository::ReadAttr";
  JournalCall entry = EnterRaising(kCall, repository_.Name(), name, count);
  if (name == nullptr || values == nullptr || count <= 0)
    return entry.Value(zynhost::kAttributeBadArgument);
  // An answer after the work reads the values and gives its own result: a
  // read that says it failed and still wrote, or that succeeded with 0.
  const std::optional<zynhost::control::Answer> injected = zynhost::InjectedAnswer(kCall);
  if (zynhost::ReplacesWork(injected)) return entry.Value(injected->result);
  return entry.Value(
      zynhost::AnswerAfterWork(injected, repository_.ReadUnsigned(name, values, count)));
}

int ZYNSysSettingRepository::WriteAttr(const char* name, ZYNUnicodeString* value) {
  return zynhost::WriteText("ZYNSysSettingRepository::WriteAttr", repository_, name, value);
}

int ZYNSysSettingRepository::WriteAttr(const char* name, const unsigned int* values, int count) {
  constexpr const char* kCall = "ZYNSysSettingRepository::WriteAttr";
  JournalCall entry = EnterRaising(kCall, repository_.Name(), name,
                                   [&] { return zynhost::NumbersText(values, count); });
  if (name == nullptr || count < 0 || (values == nullptr && count > 0)) {
    return entry.Value(zynhost::kAttributeBadArgument);
  }
  if (const std::optional<int> injected = InjectedResult(kCall)) return entry.Value(*injected);
  return entry.Value(repository_.WriteUnsigned(name, values, count));
}

HRESULT ZYNSysSettingRepository::SaveRepository(const char* name) {
  return zynhost::Save("ZYNSysSettingRepository::SaveRepository", repository_, name);
}

// --- Preference repositories --------------------------------------------------

ZYNSysPreferenceRepository* ZYNSysPreferenceRepository::GetPreferenceRepository(const char* name) {
  return zynhost::Find("ZYNSysPreferenceRepository::GetPreferenceRepository",
                       zynhost::RepositoryKind::kPreference, &zynhost::Repository::Preference,
                       name);
}

int ZYNSysPreferenceRepository::ReadPreference(const char* name, ZYNUnicodeString* value) {
  return zynhost::ReadText("ZYNSysPreferenceRepository::ReadPreference", repository_, name, value);
}

int ZYNSysPreferenceRepository::WritePreference(const char* name, ZYNUnicodeString* value) {
  return zynhost::WriteText("ZYNSysPreferenceRepository::WritePreference", repository_, name,
                            value);
}

HRESULT ZYNSysPreferenceRepository::SaveRepository(const char* name) {
  return zynhost::Save("ZYNSysPreferenceRepository::SaveRepository", repository_, name);
}
