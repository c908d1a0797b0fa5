// tests/support/seed_repository.cpp - seeding repositories through the host's own operations.
#include "tests/support/seed_repository.h"

#include "host/control/control.h"
#include "platform/hresult.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/host_test.h"

namespace zyntest {

namespace {

// Writes a test's attributes into a host repository and saves it. Both seeding functions take the
// same path: pause the journal, get the repository, write the attributes in order, save once at
// the end. The first failure goes through Refused, which fails the running test and returns false
// for the caller to pass on, so later attributes are not written and the save is skipped.
bool Refused(const std::string& what) {
  FailAtCurrentTest("seeding: " + what);
  return false;
}

// Writes one attribute; the repository answers 1 for a write it took.
int Write(ZYNSysSettingRepository& repository, const SeedAttribute& attribute) {
  if (const auto* text = std::get_if<std::string>(&attribute.value)) {
    // Only the pointer is passed on, so a text with an embedded null character ends there.
    ZYNUnicodeString value(text->c_str());
    return repository.WriteAttr(attribute.name.c_str(), &value);
  }
  const auto& values = std::get<std::vector<unsigned int>>(attribute.value);
  // An empty list is passed as a count of 0, and its data pointer may then be null.
  return repository.WriteAttr(attribute.name.c_str(), values.data(),
                              static_cast<int>(values.size()));
}

}  // namespace

bool SeedSettings(const std::string& repository, const std::vector<SeedAttribute>& attributes) {
  // The pause lasts as long as this object, so it covers the early returns too.
  const zynhost::control::JournalPause pause;
  ZYNSysSettingRepository* settings = ZYNSysSettingRepository::GetRepository(repository.c_str());
  if (settings == nullptr)
    return Refused("the host gives no settings repository \"" + repository + "\"");
  for (const SeedAttribute& attribute : attributes) {
    if (Write(*settings, attribute) != 1) {
      return Refused("the settings repository \"" + repository + "\" refused the attribute \"" +
                     attribute.name + "\"");
    }
  }
  // Reached with no attributes as well, so an empty list still saves the repository. Unlike the
  // writes, the save answers with an HRESULT, where any non-negative value is success.
  const HRESULT saved = settings->SaveRepository();
  if (FAILED(saved)) {
    return Refused("saving the settings repository \"" + repository + "\" gave " +
                   zynhost::control::StatusName(saved));
  }
  return true;
}

bool SeedPreferences(const std::string& repository, const std::vector<SeedPreference>& attributes) {
  const zynhost::control::JournalPause pause;
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository(repository.c_str());
  if (preferences == nullptr) {
    return Refused("the host gives no preference repository \"" + repository + "\"");
  }
  for (const SeedPreference& attribute : attributes) {
    // Preferences hold only texts, so the write needs no choice by type as in Write.
    ZYNUnicodeString value(attribute.value.c_str());
    if (preferences->WritePreference(attribute.name.c_str(), &value) != 1) {
      return Refused("the preference repository \"" + repository + "\" refused the attribute \"" +
                     attribute.name + "\"");
    }
  }
  const HRESULT saved = preferences->SaveRepository();
  if (FAILED(saved)) {
    return Refused("saving the preference repository \"" + repository + "\" gave " +
                   zynhost::control::StatusName(saved));
  }
  return true;
}

}  // namespace zyntest
