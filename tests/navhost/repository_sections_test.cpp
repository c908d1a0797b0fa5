// tests/navhost/repository_sections_test.cpp - the settings and preferences sections write their
// repositories through the host, and a write or save the host fails stops the scene.
//
// The sections are built in this process, on the fixture's host, so that a
// fault injected on one of the platform calls they make lands on that call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/control/control.h"
#include "tests/support/host_test.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace zyntest {
namespace {

using RepositorySectionsTest = HostTest;
using navhost::Json;

// What building `section` from `value` raised, or "" when it was built.
std::string BuildError(const std::string& section, const Json& value) {
  navhost::RunContext context;
  try {
    navhost::Registry::Get().FindSection(section)->build(value, context);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

struct FaultRow {
  const char* section;
  const char* operation;
  int result;
  const char* error;
};

TEST_F(RepositorySectionsTest, ACallTheHostFailsStopsTheSectionNamingTheRepository) {
  const Json value = {{"R", {{"Text", "x"}, {"Numbers", Json::array({1, 2})}}}};
  const Json preferences = {{"P", {{"Text", "x"}}}};
  const FaultRow rows[] = {
      {"settings", "ZYNSysSettingRepository::GetRepository", 0,
       "the host gives no settings repository \"R\" (is its file readable JSON?)"},
      {"settings", "ZYNSysSettingRepository::WriteAttr", -1, R"(cannot write "Text" of "R")"},
      {"settings", "ZYNSysSettingRepository::WriteAttr", 0, R"(cannot write "Text" of "R")"},
      {"settings", "ZYNSysSettingRepository::SaveRepository", E_FAIL,
       "cannot save the settings repository \"R\""},
      {"preferences", "ZYNSysPreferenceRepository::GetPreferenceRepository", 0,
       "the host gives no preference repository \"P\" (is its file readable JSON?)"},
      {"preferences", "ZYNSysPreferenceRepository::WritePreference", -1,
       R"(cannot write "Text" of "P")"},
      {"preferences", "ZYNSysPreferenceRepository::WritePreference", -3,
       R"(cannot write "Text" of "P")"},
      {"preferences", "ZYNSysPreferenceRepository::SaveRepository", E_FAIL,
       "cannot save the preference repository \"P\""},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(std::string(row.operation) + " gives " + std::to_string(row.result));
    zynhost::control::InjectResult(row.operation, row.result);
    EXPECT_EQ(BuildError(row.section, row.section == std::string("settings") ? value : preferences),
              row.error);
    EXPECT_EQ(zynhost::control::FaultsFired(row.operation), 1U);
    zynhost::control::ClearFaults();
  }
}

TEST_F(RepositorySectionsTest, AFailedWriteOfAListOfNumbersNamesItsAttribute) {
  // The second write of the repository, that of its list of numbers, fails.
  zynhost::control::InjectResult("ZYNSysSettingRepository::WriteAttr", -1, 1, 1);
  EXPECT_EQ(BuildError("settings", {{"R", {{"Text", "x"}, {"Numbers", Json::array({1, 2})}}}}),
            "cannot write \"Numbers\" of \"R\"");
}

}  // namespace
}  // namespace zyntest
