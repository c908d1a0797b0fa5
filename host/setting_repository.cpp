// host/setting_repository.cpp - the platform's settings and preference repositories.
//
// Each operation journals itself, raises when the control side asked it to,
// checks its arguments, and returns an injected result instead of doing its
// work when one is injected; then it hands over to the repository in memory.
#include "platform/setting_repository.h"

#include <string>

#include "host/faults.h"
#include "host/journal.h"
#include "host/live_registry.h"
#include "host/repository.h"
#include "platform/zyn_unicode_string.h"

namespace zynhost {

namespace {

// A null value is written as the word null, because the callers journal their arguments before
// they check them.
std::string ValueText(const ZYNUnicodeString* value) {
  return value == nullptr ? "null" : std::string(value->ConvertToChar());
}

// Joins the numbers with single spaces, so {1, 20, 3} with a count of 3 gives "1 20 3". A null
// array gives "null" whatever the count, and a count of zero or less on a real array gives empty
// text because the loop never runs.
std::string NumbersText(const unsigned int* values, int count) {
  if (values == nullptr) return "null";
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(values[i]);
  }
  return text;
}

}  // namespace

}  // namespace zynhost

using zynhost::InjectedResult;
using zynhost::JournalAdd;
using zynhost::JournalCall;
using zynhost::JournalOn;
using zynhost::JournalText;
using zynhost::RaiseIfInjected;

// --- Settings repositories ----------------------------------------------------

ZYNSysSettingRepository* ZYNSysSettingRepository::GetRepository(const char* name, int flag) {
  constexpr const char* kCall = "ZYNSysSettingRepository::GetRepository";
  JournalCall entry;
  if (JournalOn()) entry = JournalAdd(kCall, {JournalText(name), std::to_string(flag)});
  // The host finds repositories with flag 0 only; another flag is told, not
  // answered as 0.
  if (flag != 0) {
    zynhost::Misuse("GetRepository with flag " + std::to_string(flag) +
                    ": the host knows flag 0 only");
  }
  RaiseIfInjected(kCall);
  if (InjectedResult(kCall).has_value())
    return entry.Object(nullptr);  // any injected result: no repository
  zynhost::Repository* repository =
      zynhost::FindRepository(zynhost::RepositoryKind::kSetting, name);
  if (repository == nullptr) return entry.Object(nullptr);
  return entry.Named(repository->Setting(), repository->Name());
}

int ZYNSysSettingRepository::ReadAttr(const char* name, ZYNUnicodeString* value) {
  constexpr const char* kCall = "ZYNSysSettingRepository::ReadAttr";
  JournalCall entry;
  if (JournalOn()) entry = JournalAdd(kCall, {repository_.Name(), JournalText(name)});
  RaiseIfInjected(kCall);
  // Bad arguments are refused before the injected answer is asked for, so an injection never hides
  // them. The check also makes the dereference of value below valid.
  if (name == nullptr || value == nullptr) return entry.Value(zynhost::kAttributeBadArgument);
  // The read is passed as a callable, so that an injected answer can take its place instead of
  // running after it.
  return entry.Value(zynhost::WithTextAnswer(zynhost::InjectedAnswer(kCall), *value,
                                             [&] { return repository_.ReadText(name, value); }));
}

int ZYNSysSettingRepository::ReadAttr(const char* name, unsigned int* values, int count) {
  constexpr const char* kCall = "ZYNSysSettingRepository::ReadAttr";
  JournalCall entry;
  if (JournalOn())
    entry = JournalAdd(kCall, {repository_.Name(), JournalText(name), std::to_string(count)});
  RaiseIfInjected(kCall);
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
  constexpr const char* kCall = "ZYNSysSettingRepository::WriteAttr";
  JournalCall entry;
  if (JournalOn()) {
    // The new value goes into the journal as the caller passed it, even when the write is then
    // refused or replaced by an injected result.
    entry = JournalAdd(kCall, {repository_.Name(), JournalText(name), zynhost::ValueText(value)});
  }
  RaiseIfInjected(kCall);
  if (name == nullptr || value == nullptr) return entry.Value(zynhost::kAttributeBadArgument);
  if (const std::optional<int> injected = InjectedResult(kCall)) return entry.Value(*injected);
  return entry.Value(repository_.WriteText(name, value));
}

int ZYNSysSettingRepository::WriteAttr(const char* name, const unsigned int* values, int count) {
  constexpr const char* kCall = "ZYNSysSettingRepository::WriteAttr";
  JournalCall entry;
  if (JournalOn()) {
    entry = JournalAdd(
        kCall, {repository_.Name(), JournalText(name), zynhost::NumbersText(values, count)});
  }
  RaiseIfInjected(kCall);
  // An empty write is allowed: a count of 0 passes even with a null array. A null array with a
  // count of 3 is refused, and so is a count of -1 with any array.
  if (name == nullptr || count < 0 || (values == nullptr && count > 0)) {
    return entry.Value(zynhost::kAttributeBadArgument);
  }
  if (const std::optional<int> injected = InjectedResult(kCall)) return entry.Value(*injected);
  return entry.Value(repository_.WriteUnsigned(name, values, count));
}

// The name is only journalled; what gets saved is the repository this object belongs to, whichever
// name is passed.
HRESULT ZYNSysSettingRepository::SaveRepository(const char* name) {
  constexpr const char* kCall = "ZYNSysSettingRepository::SaveRepository";
  JournalCall entry;
  if (JournalOn()) entry = JournalAdd(kCall, {repository_.Name(), JournalText(name)});
  RaiseIfInjected(kCall);
  // An injected status returns before Save, so nothing is saved in that case.
  if (const std::optional<int> injected = InjectedResult(kCall)) return entry.Status(*injected);
  return entry.Status(repository_.Save());
}

// --- Preference repositories --------------------------------------------------

ZYNSysPreferenceRepository* ZYNSysPreferenceRepository::GetPreferenceRepository(const char* name) {
  constexpr const char* kCall = "ZYNSysPreferenceRepository::GetPreferenceRepository";
  JournalCall entry;
  if (JournalOn()) entry = JournalAdd(kCall, {JournalText(name)});
  RaiseIfInjected(kCall);
  if (InjectedResult(kCall).has_value())
    return entry.Object(nullptr);  // any injected result: no repository
  // The same steps as for settings, but the lookup asks for the preference kind and the caller
  // gets the repository's preference interface.
  zynhost::Repository* repository =
      zynhost::FindRepository(zynhost::RepositoryKind::kPreference, name);
  if (repository == nullptr) return entry.Object(nullptr);
  return entry.Named(repository->Preference(), repository->Name());
}

int ZYNSysPreferenceRepository::ReadPreference(const char* name, ZYNUnicodeString* value) {
  constexpr const char* kCall = "ZYNSysPreferenceRepository::ReadPreference";
  JournalCall entry;
  if (JournalOn()) entry = JournalAdd(kCall, {repository_.Name(), JournalText(name)});
  RaiseIfInjected(kCall);
  // As in ReadAttr, this comes before the injected answer and guards the dereference of value.
  if (name == nullptr || value == nullptr) return entry.Value(zynhost::kAttributeBadArgument);
  return entry.Value(zynhost::WithTextAnswer(zynhost::InjectedAnswer(kCall), *value,
                                             [&] { return repository_.ReadText(name, value); }));
}

int ZYNSysPreferenceRepository::WritePreference(const char* name, ZYNUnicodeString* value) {
  constexpr const char* kCall = "ZYNSysPreferenceRepository::WritePreference";
  JournalCall entry;
  if (JournalOn()) {
    entry = JournalAdd(kCall, {repository_.Name(), JournalText(name), zynhost::ValueText(value)});
  }
  RaiseIfInjected(kCall);
  if (name == nullptr || value == nullptr) return entry.Value(zynhost::kAttributeBadArgument);
  // An injected result leaves the stored preference as it was, because the write below is not
  // reached.
  if (const std::optional<int> injected = InjectedResult(kCall)) return entry.Value(*injected);
  return entry.Value(repository_.WriteText(name, value));
}

// As for settings, the name reaches the journal only, and Save acts on the whole repository.
HRESULT ZYNSysPreferenceRepository::SaveRepository(const char* name) {
  constexpr const char* kCall = "ZYNSysPreferenceRepository::SaveRepository";
  JournalCall entry;
  if (JournalOn()) entry = JournalAdd(kCall, {repository_.Name(), JournalText(name)});
  RaiseIfInjected(kCall);
  if (const std::optional<int> injected = InjectedResult(kCall)) return entry.Status(*injected);
  return entry.Status(repository_.Save());
}
