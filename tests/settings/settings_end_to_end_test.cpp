// tests/settings/settings_end_to_end_test.cpp - what the library commits is in the file, and
// another process reads it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "host/control/control.h"
#include "platform/zyn_collections.h"
#include "public/plm_settings.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

using SettingsEndToEndDeathTest = HostTest;

// Both processes are death-test children in the "threadsafe" style: each
// re-runs this executable from the start, so each begins with a freshly loaded
// library and host, and only the folder, named by a variable the parent sets,
// is shared.
TEST_F(SettingsEndToEndDeathTest, CommittedValuesReachTheFileAndASecondProcess) {
  if (std::getenv("ZYNTEST_SHARED_SETTINGS") == nullptr) {
    SetEnv("ZYNTEST_SHARED_SETTINGS", SettingsDir().string().c_str());
  }
  const std::string folder = std::getenv("ZYNTEST_SHARED_SETTINGS");
  SetEnv("ZYNHOST_SETTINGS_DIR", folder.c_str());
  RestartHost();
  GTEST_FLAG_SET(death_test_style, "threadsafe");

  EXPECT_EXIT(
      {
        ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Shared", 1);
        ZYNUnicodeString separator(";");
        ZYNListValZYNString keys;
        keys.Append("Tool");
        keys.Append("Columns");
        ZYNListValZYNString values;
        values.Append("Name");
        values.Append("\xC3\x89tat");
        const bool ok = settings->SetSeparator(separator) == S_OK &&
                        settings->SetAttrsList(keys, values) == S_OK && settings->Commit() == S_OK;
        delete settings;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");

  std::ifstream file(std::string(folder) + "/settings/Shared.json");
  ASSERT_TRUE(file.good());
  const nlohmann::json stored = nlohmann::json::parse(file);
  EXPECT_EQ(stored.at("Separator"), ";");
  EXPECT_EQ(stored.at("Tool|Columns"), "|Name|\xC3\x89tat");

  EXPECT_EXIT(
      {
        ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Shared", 1);
        ZYNUnicodeString separator;
        ZYNListValZYNString keys;
        keys.Append("Tool");
        keys.Append("Columns");
        ZYNListValZYNString values;
        const bool ok = settings->GetSeparator(separator) == S_OK && separator == ";" &&
                        settings->GetAttrsList(keys, values) == S_OK && values.Size() == 2 &&
                        values[2] == "\xC3\x89tat";
        delete settings;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  SetEnv("ZYNTEST_SHARED_SETTINGS", nullptr);
}

}  // namespace
}  // namespace zyntest
