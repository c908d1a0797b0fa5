// tests/navhost/scenario_file_test.cpp - a scenario file replaced whole or left as it was.
#include "tools/navhost/scenario_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

class ScenarioFileTest : public HostTest {
 protected:
  fs::path Folder() const { return SettingsDir() / "scenarios"; }
  std::vector<std::string> Names() const { return NamesIn(Folder()); }
};

// The new bytes replace the file through a link, which stays, with the
// file's permission bits, and no temporary file is left.
TEST_F(ScenarioFileTest, TheFileIsReplacedWithItsPermissionsAndThroughItsLink) {
  fs::create_directories(Folder());
  const fs::path file = Folder() / "a.json";
  WriteBytes(file, "{}\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path link = Folder() / "link.json";
  std::error_code error;
  fs::create_symlink("a.json", link, error);
  const fs::path named = error ? file : link;

  const navhost::FileReplacement done =
      navhost::ReplaceScenarioFile(named.string(), "{\"a\": 1}\n");
  EXPECT_EQ(done.problem, "");
  EXPECT_TRUE(done.replaced);
  EXPECT_EQ(ReadBytes(file), "{\"a\": 1}\n");
  EXPECT_EQ(fs::symlink_status(named).type(),
            error ? fs::file_type::regular : fs::file_type::symlink);
#ifndef _WIN32
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  EXPECT_EQ(Names().size(), error ? 1U : 2U);
}

// A step that fails before the rename leaves the old file whole and removes
// the temporary file; the message names the step.
TEST_F(ScenarioFileTest, AFailedFlushLeavesTheOldFileAndNoTemporaryFile) {
  fs::create_directories(Folder());
  const fs::path file = Folder() / "a.json";
  WriteBytes(file, "{}\n");
  zynhost::control::InjectResult("os::OutputFile::Flush", 1, 1);
  const navhost::FileReplacement failed =
      navhost::ReplaceScenarioFile(file.string(), "{\"a\": 1}\n");
  EXPECT_THAT(failed.problem, HasSubstr("cannot flush the temporary file to the disk"));
  EXPECT_FALSE(failed.replaced);
  EXPECT_EQ(ReadBytes(file), "{}\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.json"});

  const navhost::FileReplacement missing =
      navhost::ReplaceScenarioFile((Folder() / "gone.json").string(), "{}");
  EXPECT_THAT(missing.problem, HasSubstr("cannot find the file"));
  EXPECT_FALSE(missing.replaced);
}

// A temporary name already taken (left by an earlier update of a process
// with the same number) is passed over for the next one, and left alone;
// with every one of the 100 names taken, the file stays as it was.
TEST_F(ScenarioFileTest, ATakenTemporaryNameIsPassedOver) {
  for (const int taken : {2, 99, 100}) {
    SCOPED_TRACE(taken);
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const fs::path file = Folder() / "a.json";
    WriteBytes(file, "{}\n");
    for (int i = 0; i < taken; ++i) {
      WriteBytes(Folder() / (".navhost-update-" + std::to_string(zynhost::os::CurrentProcessId()) +
                             "-" + std::to_string(i) + ".tmp"),
                 "stale");
    }
    const navhost::FileReplacement done =
        navhost::ReplaceScenarioFile(file.string(), "{\"a\": 1}\n");
    EXPECT_EQ(done.replaced, taken < 100);
    EXPECT_EQ(ReadBytes(file), taken < 100 ? "{\"a\": 1}\n" : "{}\n");
    EXPECT_EQ(done.problem.empty(), taken < 100) << done.problem;
    if (taken == 100) {
      EXPECT_THAT(done.problem, HasSubstr("cannot create a temporary file beside it: "));
    }
    EXPECT_EQ(Names().size(), static_cast<std::size_t>(taken) + 1);
  }
}

}  // namespace
}  // namespace zyntest
