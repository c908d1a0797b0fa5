// tests/host/repository_process_test.cpp - saves from several processes on one repository.
//
// The parent test re-runs this executable through the host's OS layer, once
// per child, asking for one of the disabled child tests below; the variable
// ZYNTEST_REPOSITORY_JOB tells the child its job, ZYNTEST_REPOSITORY_FOLDER the
// settings folder the processes share.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace fs = std::filesystem;
using RepositoryProcessTest = HostTest;

constexpr int kSavesPerChild = 40;

// Runs one child test in a process of its own; its exit status, or -1.
int RunChild(const char* test, const std::string& job, const fs::path& folder) {
  int status = -1;
  const std::error_code error = zynhost::os::RunProcess(
      zynhost::os::ExecutablePath(),
      {std::string("--gtest_filter=RepositoryProcessTest.") + test,
       "--gtest_also_run_disabled_tests"},
      {{"ZYNTEST_REPOSITORY_JOB", job}, {"ZYNTEST_REPOSITORY_FOLDER", folder.string()}}, &status);
  if (error) ADD_FAILURE() << "cannot run the child: " << error.message();
  return status;
}

// In a child: the folder the parent shares, as the host's settings folder.
bool JoinParentFolder() {
  const char* folder = std::getenv("ZYNTEST_REPOSITORY_FOLDER");
  if (folder == nullptr) return false;
  SetEnv("ZYNHOST_SETTINGS_DIR", folder);
  zynhost::control::Reset();
  return true;
}

TEST_F(RepositoryProcessTest, TwoProcessesSavingDifferentAttributesLoseNeither) {
  ASSERT_FALSE(zynhost::os::ExecutablePath().empty());
  int statuses[2] = {-1, -1};
  std::thread first(
      [&] { statuses[0] = RunChild("DISABLED_SaveOwnAttributes", "first", SettingsDir()); });
  std::thread second(
      [&] { statuses[1] = RunChild("DISABLED_SaveOwnAttributes", "second", SettingsDir()); });
  first.join();
  second.join();
  EXPECT_EQ(statuses[0], 0);
  EXPECT_EQ(statuses[1], 0);

  RestartHost();
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Shared", 0);
  ASSERT_NE(repository, nullptr);
  for (const char* job : {"first", "second"}) {
    for (int i = 0; i < kSavesPerChild; ++i) {
      const std::string name = std::string(job) + "." + std::to_string(i);
      ZYNUnicodeString value;
      EXPECT_EQ(repository->ReadAttr(name.c_str(), &value), 1) << name;
      EXPECT_EQ(value == job, 1) << name;
    }
  }
}

// Two settings folders whose repository files are links to one shared file,
// several processes saving through each: every save that said S_OK is in the
// file, and a save that failed wrote nothing of its own.
TEST_F(RepositoryProcessTest, SavesThroughTwoLinksToOneFileAreAllKeptOrTrulyFailed) {
  const fs::path shared = SettingsDir() / "shared";
  fs::create_directories(shared);
  WriteBytes(shared / "R.json", "{}");
  const fs::path folders[] = {SettingsDir() / "one", SettingsDir() / "two"};
  for (const fs::path& folder : folders) {
    fs::create_directories(folder / "settings");
    std::error_code error;
    fs::create_symlink(fs::path("..") / ".." / "shared" / "R.json", folder / "settings" / "R.json",
                       error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  }
  constexpr int kPerFolder = 3;
  constexpr std::size_t kChildren = std::size_t{2} * kPerFolder;
  std::vector<std::string> jobs;
  jobs.reserve(kChildren);
  for (int i = 0; i < 2 * kPerFolder; ++i) jobs.push_back("p" + std::to_string(i));
  std::vector<int> statuses(kChildren, -1);
  std::vector<std::thread> children;
  children.reserve(kChildren);
  for (int i = 0; i < 2 * kPerFolder; ++i) {
    children.emplace_back([&, i] {
      statuses[i] = RunChild("DISABLED_SaveAndNoteEachStatus", jobs[i], folders[i % 2]);
    });
  }
  for (std::thread& child : children) child.join();

  const std::string file = ReadBytes(shared / "R.json");
  EXPECT_TRUE(fs::is_symlink(folders[0] / "settings" / "R.json"));
  EXPECT_TRUE(fs::is_symlink(folders[1] / "settings" / "R.json"));
  int succeeded = 0;
  for (int i = 0; i < 2 * kPerFolder; ++i) {
    SCOPED_TRACE(jobs[i]);
    EXPECT_EQ(statuses[i], 0);
    std::istringstream notes(ReadBytes(folders[i % 2] / ("statuses-" + jobs[i])));
    std::string name;
    HRESULT status = S_OK;
    while (notes >> name >> status) {
      const bool inFile = file.find("\"" + name + "\"") != std::string::npos;
      if (SUCCEEDED(status)) ++succeeded;
      EXPECT_EQ(inFile, SUCCEEDED(status)) << name << " saved with status " << status;
    }
  }
  EXPECT_EQ(succeeded, 2 * kPerFolder * kSavesPerChild);
  // Nothing of the saves stays beside the shared file but the one lock.
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(left, testing::UnorderedElementsAre("R.json", ".R.json.lock"));
}

TEST_F(RepositoryProcessTest, LockOfAKilledProcessIsNotLeftBehind) {
  EXPECT_NE(RunChild("DISABLED_DieHoldingTheLock", "die", SettingsDir()), 0);
  // The child proves it held the lock: a child that failed before taking it
  // would prove nothing about a stuck lock.
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings" / "child-holds-the-lock"), "yes");
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Shared", 0);
  ZYNUnicodeString value("v");
  ASSERT_EQ(repository->WriteAttr("a", &value), 1);
  EXPECT_EQ(repository->SaveRepository(), S_OK);  // would wait for ever on a stuck lock
}

// --- Children ----------------------------------------------------------------------

// Writes and saves its own attributes one by one, each save racing the other
// child's.
TEST_F(RepositoryProcessTest, DISABLED_SaveOwnAttributes) {
  const char* variable = std::getenv("ZYNTEST_REPOSITORY_JOB");
  ASSERT_NE(variable, nullptr);
  // A copy: changing the environment (JoinParentFolder) may move the texts
  // that getenv pointed to, as it does on Windows.
  const std::string job = variable;
  ASSERT_TRUE(JoinParentFolder());
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Shared", 0);
  ASSERT_NE(repository, nullptr);
  for (int i = 0; i < kSavesPerChild; ++i) {
    const std::string name = job + "." + std::to_string(i);
    ZYNUnicodeString value(job.c_str());
    ASSERT_EQ(repository->WriteAttr(name.c_str(), &value), 1);
    ASSERT_EQ(repository->SaveRepository(), S_OK);
  }
}

// Writes and saves its own attributes one by one, noting each save's status
// beside its folder; stops at the first failure, so that a failed save's
// attribute is never written by a later one.
TEST_F(RepositoryProcessTest, DISABLED_SaveAndNoteEachStatus) {
  const char* variable = std::getenv("ZYNTEST_REPOSITORY_JOB");
  ASSERT_NE(variable, nullptr);
  const std::string job = variable;
  ASSERT_TRUE(JoinParentFolder());
  const fs::path notes = fs::path(std::getenv("ZYNTEST_REPOSITORY_FOLDER")) / ("statuses-" + job);
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("R", 0);
  ASSERT_NE(repository, nullptr);
  std::string noted;
  for (int i = 0; i < kSavesPerChild; ++i) {
    const std::string name = job + "." + std::to_string(i);
    ZYNUnicodeString value(job.c_str());
    ASSERT_EQ(repository->WriteAttr(name.c_str(), &value), 1);
    const HRESULT status = repository->SaveRepository();
    noted += name + " " + std::to_string(status) + "\n";
    WriteBytes(notes, noted);
    if (FAILED(status)) break;
  }
}

// Takes the repository's lock and dies without releasing it.
TEST_F(RepositoryProcessTest, DISABLED_DieHoldingTheLock) {
  ASSERT_TRUE(JoinParentFolder());
  const fs::path folder = fs::path(std::getenv("ZYNTEST_REPOSITORY_FOLDER")) / "settings";
  fs::create_directories(folder);
  zynhost::os::FileLock lock;
  ASSERT_FALSE(lock.Acquire(folder / ".Shared.json.lock"));
  WriteBytes(folder / "child-holds-the-lock", "yes");
  std::abort();
}

}  // namespace
}  // namespace zyntest
