// tests/host/repository_environment_test.cpp - the store's folder and limits as the environment
// sets them, and a save that would pass the size limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

// The warning quotes the value as printable text: printable UTF-8 as it is,
// a backslash doubled, and each byte of a control character (C0, DEL, C1) or
// of no character escaped, so that the line shows every byte apart.
TEST_F(RepositoryEnvironmentTest, AWarningQuotesTheValueAsPrintableText) {
  struct Row {
    const char* name;
    std::string value;
    std::string quoted;
  };
  std::vector<Row> rows = {
      {"C0 control", "5\x01", "5\\x01"},
      {"delete", "\x7F", "\\x7F"},
      {"backslash", "a\\b", "a\\\\b"},
      {"last C1 control, at the end", "5\xC2\x9F", "5\\xC2\\x9F"},
      {"C1 control before a letter beyond ASCII", "\xC2\x85\xC3\xA9", "\\xC2\\x85\xC3\xA9"},
      {"no-break space before a digit",
       "\xC2\xA0"
       "5",
       "\xC2\xA0"
       "5"},
      {"no-break space at the end", "5\xC2\xA0", "5\xC2\xA0"},
  };
#if !defined(_WIN32)
  // Windows keeps its variables in UTF-16, which holds no stray byte.
  rows.push_back({"no character", "5\xFF", "5\\xFF"});
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetEnv("ZYNHOST_LOCK_TIMEOUT_MS", row.value.c_str());
    EXPECT_THAT(LinesOfALookup(),
                testing::HasSubstr("ZYNHOST_LOCK_TIMEOUT_MS is '" + row.quoted + "', not"));
  }
  SetEnv("ZYNHOST_LOCK_TIMEOUT_MS", nullptr);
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
