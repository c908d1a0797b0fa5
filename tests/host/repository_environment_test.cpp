// tests/host/repository_environment_test.cpp - the store's folder and limits as the environment
// sets them, and a save that would pass the size limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/fresh_process.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace fs = std::filesystem;

// Not a HostTest: its set-up would reset the host in the child before the
// body runs. A consumer's own process, which never resets, finds its
// settings folder where the environment says at its first lookup.
TEST(FreshRepositoryDeathTest, AProcessThatNeverResetSavesIntoTheFolderTheEnvironmentNames) {
  IN_FRESH_PROCESS({
    const fs::path folder = MakeTempDir("fresh-settings");
    SetEnv("ZYNHOST_SETTINGS_DIR", folder.string().c_str());
    ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("A", 0);
    CHECK_OR_EXIT(repository != nullptr);
    ZYNUnicodeString value("1");
    CHECK_OR_EXIT(repository->WriteAttr("a", &value) == 1);
    const HRESULT saved = repository->SaveRepository();
    const std::string bytes = ReadBytes(folder / "settings" / "A.json");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    CHECK_OR_EXIT(saved == S_OK);
    CHECK_OR_EXIT(bytes == "{\n  \"a\": \"1\"\n}\n");
    std::exit(0);
  });
}

class RepositoryEnvironmentTest : public HostTest {
 protected:
  // What standard error received while the host read its limits anew: the
  // first lookup after a restart reads them.
  static std::string LinesOfALookup() {
    RestartHost();
    testing::internal::CaptureStderr();
    ZYNSysSettingRepository::GetRepository("A", 0);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(RepositoryEnvironmentTest, UnusableLimitGivesOneWarningAndTheDefault) {
  struct Variable {
    const char* name;
    const char* fallback;
    const char* largest;
    const char* pastLargest;
  };
  const Variable variables[] = {
      {"ZYNHOST_LOCK_TIMEOUT_MS", "10000", "2147483647", "2147483648"},
      {"ZYNHOST_MAX_REPOSITORY_BYTES", "268435456", "9223372036854775807", "9223372036854775808"}};
  for (const Variable& variable : variables) {
    std::vector<std::string> refused = {"-1", "abc",  "1e99", "12345678901234567890", "+5", " 5",
                                        "5 ", "0x10", "1.5",  variable.pastLargest};
#if !defined(_WIN32)
    refused.emplace_back("");  // Windows keeps no variable of the empty text
#endif
    for (const std::string& value : refused) {
      SCOPED_TRACE(std::string(variable.name) + "='" + value + "'");
      SetEnv(variable.name, value.c_str());
      const std::string report = LinesOfALookup();
      EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
      EXPECT_THAT(report, testing::HasSubstr(variable.name));
      EXPECT_THAT(report, testing::HasSubstr("'" + value + "'"));
      EXPECT_THAT(report, testing::HasSubstr(std::string("using the default, ") +
                                             variable.fallback + ", instead"));
    }
    for (const char* value : {"0", "300", "007", variable.largest}) {
      SCOPED_TRACE(std::string(variable.name) + "='" + value + "'");
      SetEnv(variable.name, value);
      EXPECT_EQ(LinesOfALookup(), "");
    }
    SetEnv(variable.name, nullptr);
    EXPECT_EQ(LinesOfALookup(), "");
  }
}

TEST_F(RepositoryEnvironmentTest, UnusableLimitIsWarnedAboutOncePerReset) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, "{}");
  SetEnv("ZYNHOST_LOCK_TIMEOUT_MS", "abc");
  RestartHost();
  testing::internal::CaptureStderr();
  // A listing reads each file as a lookup would, after lookups: one line in all.
  ZYNSysSettingRepository::GetRepository("A", 0);
  ZYNSysSettingRepository::GetRepository("B", 0);
  for (int i = 0; i < 3; ++i) zynhost::control::ReadRepositoryFile(file.string());
  const std::string report = testing::internal::GetCapturedStderr();
  SetEnv("ZYNHOST_LOCK_TIMEOUT_MS", nullptr);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

TEST_F(RepositoryEnvironmentTest, RefusedSizeLimitKeepsTheDefaultForReading) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, R"({"a": ")" + std::string(300, 'x') + R"("})");
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", "-1");
  RestartHost();
  testing::internal::CaptureStderr();
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("A", 0);
  testing::internal::GetCapturedStderr();
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", nullptr);
  ASSERT_NE(repository, nullptr);  // read under the default limit, not refused as too large
}

TEST_F(RepositoryEnvironmentTest, SaveThatWouldPassTheSizeLimitFailsAndLeavesTheFile) {
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", "200");
  RestartHost();
  const fs::path file = SettingsDir() / "settings" / "A.json";
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("A", 0);
  ZYNUnicodeString small("small");
  ASSERT_EQ(repository->WriteAttr("kept", &small), 1);
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  const std::string before = ReadBytes(file);

  ZYNUnicodeString large(std::string(320, 'x').c_str());
  ASSERT_EQ(repository->WriteAttr("large", &large), 1);
  testing::internal::CaptureStderr();
  const HRESULT status = repository->SaveRepository();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(FAILED(status));
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  EXPECT_THAT(report, testing::HasSubstr("would be 357 bytes"));
  EXPECT_THAT(report, testing::HasSubstr("limit of 200 bytes"));
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
            2);  // the file and its lock

  // The file stays readable: a later lookup finds its attributes, and a save
  // that fits the limit again succeeds.
  RestartHost();
  repository = ZYNSysSettingRepository::GetRepository("A", 0);
  ASSERT_NE(repository, nullptr);
  ZYNUnicodeString value;
  EXPECT_EQ(repository->ReadAttr("kept", &value), 1);
  ASSERT_EQ(repository->WriteAttr("other", &small), 1);
  EXPECT_EQ(repository->SaveRepository(), S_OK);
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", nullptr);
}

TEST_F(RepositoryEnvironmentTest, SaveOfAFileOfExactlyTheLimitSucceedsAndOfOneByteMoreFails) {
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", "200");
  RestartHost();
  const fs::path file = SettingsDir() / "settings" / "A.json";
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("A", 0);
  // {\n  "t": "TEXT"\n}\n: 14 bytes around the text.
  ZYNUnicodeString fits(std::string(186, 'x').c_str());
  ASSERT_EQ(repository->WriteAttr("t", &fits), 1);
  EXPECT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file).size(), 200U);

  ZYNUnicodeString over(std::string(187, 'x').c_str());
  ASSERT_EQ(repository->WriteAttr("t", &over), 1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(FAILED(repository->SaveRepository()));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("would be 201 bytes"));
  EXPECT_EQ(ReadBytes(file).size(), 200U);
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", nullptr);
}

}  // namespace
}  // namespace zyntest
