// tests/support/seed_repository.h - fills a settings or preference repository from C++ before a
// test reads it.
//
// A test of code that reads settings starts from a repository holding known
// attributes. These functions write them through the host's own repository
// operations (journal paused, so the test's journal starts clean) and save the
// repository, so that the library's next lookup of the repository, in this
// host or in one started afresh, reads them; the file is what
// docs/settings-file-format.md describes. Faults a test injected before
// seeding apply to the seeding too: seed first.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_SEED_REPOSITORY_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_SEED_REPOSITORY_H

#include <string>
#include <variant>
#include <vector>

namespace zyntest {

// One attribute of a settings repository: a text, or a list of unsigned
// integers (each below 2^32).
struct SeedAttribute {
  // The attribute's name.
  std::string name;
  // Its value: a text, or unsigned integers.
  std::variant<std::string, std::vector<unsigned int>> value;
};

// Writes `attributes` into the settings repository `repository`
// (ZYNSysSettingRepository::GetRepository) and saves it. False, after failing
// the running test at its own line with what went wrong, when the host gives
// no repository of that name or refuses a write or the save.
bool SeedSettings(const std::string& repository, const std::vector<SeedAttribute>& attributes);

// One attribute of a preference repository, which holds texts only.
struct SeedPreference {
  // The attribute's name.
  std::string name;
  // Its text.
  std::string value;
};

// The same for the preference repository `repository`
// (ZYNSysPreferenceRepository::GetPreferenceRepository).
bool SeedPreferences(const std::string& repository, const std::vector<SeedPreference>& attributes);

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_SEED_REPOSITORY_H
