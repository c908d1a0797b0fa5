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
