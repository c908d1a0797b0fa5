// tests/host/repository_save_test.cpp - the merging atomic save, its failure at every step, and its
// lock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/control.h"
#include "host/os/os.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace fs = std::filesystem;
using RepositorySaveTest = HostTest;

// The names in a folder, the lock file left aside.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || name.substr(name.size() - 5) != ".lock") names.push_back(name);
  }
  return names;
}

ZYNSysSettingRepository* Settings(const char* name) {
  return ZYNSysSettingRepository::GetRepository(name, 0);
}

void Write(ZYNSysSettingRepository* repository, const char* attribute, const char* text) {
  ZYNUnicodeString value(text);
  ASSERT_EQ(repository->WriteAttr(attribute, &value), 1);
}

std::string Read(ZYNSysSettingRepository* repository, const char* attribute) {
  ZYNUnicodeString value("<missing>");
  repository->ReadAttr(attribute, &value);
  return value.ConvertToChar();
}

TEST_F(RepositorySaveTest, SaveMergesThisProcessesChangesIntoTheFileAsItIsNow) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, R"({"kept": "1", "theirs": "1", "mine": "1"})");
  ZYNSysSettingRepository* repository = Settings("A");
  ASSERT_NE(repository, nullptr);
  Write(repository, "mine", "2");
  Write(repository, "new", "2");
  // Another process saves meanwhile: it changes one attribute and adds one.
  WriteBytes(file, R"({"kept": "1", "theirs": "3", "mine": "3", "added": "3"})");

  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file),
            "{\n  \"kept\": \"1\",\n  \"theirs\": \"3\",\n  \"mine\": \"2\",\n  \"added\": \"3\",\n"
            "  \"new\": \"2\"\n}\n");
  // Memory now holds what the file holds.
  EXPECT_EQ(Read(repository, "theirs"), "3");
  EXPECT_EQ(Read(repository, "added"), "3");
  EXPECT_EQ(Read(repository, "mine"), "2");

  // A later save does not bring back this process's older view of "theirs".
  WriteBytes(file, R"({"theirs": "4", "mine": "2"})");
  Write(repository, "new", "5");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file), "{\n  \"theirs\": \"4\",\n  \"mine\": \"2\",\n  \"new\": \"5\"\n}\n");
  EXPECT_THAT(FilesIn(file.parent_path()), testing::ElementsAre("A.json"));
}

TEST_F(RepositorySaveTest, FirstSaveWritesEvenAnEmptyRepository) {
  ASSERT_EQ(Settings("Empty")->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings" / "Empty.json"), "{}\n");
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository("P");
  ZYNUnicodeString value("v");
  ASSERT_EQ(preferences->WritePreference("k", &value), 1);
  ASSERT_EQ(preferences->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(SettingsDir() / "preferences" / "P.json"), "{\n  \"k\": \"v\"\n}\n");
}

struct StepRow {
  const char* step;
  HRESULT injected;
};

class SaveStepFailureTest : public RepositorySaveTest,
                            public testing::WithParamInterface<StepRow> {};

TEST_P(SaveStepFailureTest, OldFileSurvivesAndNoTempFileIsLeft) {
  const StepRow& row = GetParam();
  const fs::path file = SettingsDir() / "settings" / "A.json";
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "old");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  const std::string before = ReadBytes(file);

  Write(repository, "a", "new");
  control::InjectResult(row.step, row.injected, 1);
  EXPECT_EQ(repository->SaveRepository(), row.injected);
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_THAT(FilesIn(file.parent_path()), testing::ElementsAre("A.json"));

  // The change is still waiting in memory: the next save writes it.
  EXPECT_EQ(Read(repository, "a"), "new");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"new\"\n}\n");
  EXPECT_THAT(FilesIn(file.parent_path()), testing::ElementsAre("A.json"));
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SaveStepFailureTest,
                         testing::Values(StepRow{"RepositorySave::Lock", E_FAIL},
                                         StepRow{"RepositorySave::Reread", E_ACCESSDENIED},
                                         StepRow{"RepositorySave::WriteTemp", E_FAIL},
                                         StepRow{"RepositorySave::Flush", E_FAIL},
                                         StepRow{"RepositorySave::Rename", E_ACCESSDENIED}),
                         [](const testing::TestParamInfo<StepRow>& step) {
                           const std::string name = step.param.step;
                           return name.substr(name.find("::") + 2);
                         });

TEST_F(RepositorySaveTest, FileThatTurnedUnparsableIsNeverOverwritten) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  const std::string broken = "{\"a\": \"1\",";
  WriteBytes(file, broken);  // damaged behind this process's back

  Write(repository, "a", "2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(repository->SaveRepository(), E_FAIL);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  EXPECT_THAT(report, testing::HasSubstr("line 1, column 11"));
  EXPECT_EQ(ReadBytes(file), broken);
  EXPECT_THAT(FilesIn(file.parent_path()), testing::ElementsAre("A.json"));
}

TEST_F(RepositorySaveTest, SaveWaitsForTheLockOfAnotherHolder) {
  const fs::path folder = SettingsDir() / "settings";
  fs::create_directories(folder);
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");

  zynhost::os::FileLock held;
  ASSERT_FALSE(held.Acquire(folder / ".A.json.lock"));
  std::atomic<bool> saved{false};
  std::thread saver([&] {
    EXPECT_EQ(repository->SaveRepository(), S_OK);
    saved = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(saved);
  EXPECT_FALSE(fs::exists(folder / "A.json"));
  held.Release();
  saver.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(folder / "A.json"), "{\n  \"a\": \"1\"\n}\n");
}

}  // namespace
}  // namespace zyntest
