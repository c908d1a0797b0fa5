// tests/settings/record_level_test.cpp - the record-level operations over capture and replay.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "host/control/control.h"
#include "public/qxr_nav_utilities.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;

// Checks how ZYNQXRNavUtilities reads and stores record levels while the host captures, replays or
// does neither. Run sets ZYNHOST_RECORD to "mode:file", or removes it for an empty mode, and then
// restarts the host so that the new mode takes effect. Captures and replays in a test share one
// file, so a level stored in a captured run can be read after a restart in replay. The environment
// outlives the fixture, so TearDown removes the variable before the next test.
class RecordLevelTest : public HostTest {
 protected:
  void TearDown() override {
    SetEnv("ZYNHOST_RECORD", nullptr);
    HostTest::TearDown();
  }
  std::string File() const { return (SettingsDir() / "levels.record").string(); }
  void Run(const std::string& mode) {
    // Run("capture") gives "capture:" followed by the path of levels.record. The joined string is
    // a temporary that lives until SetEnv returns.
    SetEnv("ZYNHOST_RECORD", mode.empty() ? nullptr : (mode + ":" + File()).c_str());
    RestartHost();
  }
  // A captured run that stored `level` under `name`, then a replay of it.
  void ReplayOfACapture(const char* name, int level) {
    Run("capture");
    ZYNString levelName(name);
    ZYNQXRNavUtilities::SetRecordLevel(levelName, level);
    // The restart ends the captured run, so its levels must be in the file by this point.
    Run("replay");
  }
};

using RecordLevelDeathTest = RecordLevelTest;

struct LevelRow {
  const char* label;
  const char* mode;  // "", "capture" or "replay"
  int plain;         // GetRecordLevel()
  HRESULT status;    // GetRecordLevel(name, level)
  // What GetRecordLevel(name, level) leaves in `level`, also when its status is a failure.
  int named;
  // Whether the setters reach the record at all.
  bool stores;
};

// Test names and failure messages show the row by its label.
void PrintTo(const LevelRow& row, std::ostream* out) { *out << row.label; }

class RecordLevelTableTest : public RecordLevelTest,
                             public testing::WithParamInterface<LevelRow> {};

TEST_P(RecordLevelTableTest, GettersAndSettersFollowTheRunsMode) {
  const LevelRow& row = GetParam();
  // Done for every row, so that the modes without replay are shown to ignore levels that do exist
  // in the file.
  Run("capture");  // a captured run that stored the navigator's level and "Other" = 4
  ZYNQXRNavUtilities::StoreRecordLevel();
  ZYNString other("Other");
  int four = 4;
  ZYNQXRNavUtilities::SetRecordLevel(other, four);
  Run(row.mode);

  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(), row.plain);
  // No mode yields -9, so finding it afterwards would mean the level was not written.
  int level = -9;
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(other, level), row.status);
  EXPECT_EQ(level, row.named);
  ZYNString unknown("Unknown");
  level = -9;
  ZYNQXRNavUtilities::GetRecordLevel(unknown, level);
  EXPECT_EQ(level, 0);  // overwritten with 0, and nothing stored under that name

  control::ClearJournal();
  int seven = 7;
  ZYNQXRNavUtilities::SetRecordLevel(other, seven);
  ZYNQXRNavUtilities::StoreRecordLevel();
  // SetRecordLevel and StoreRecordLevel make one call each, hence 2 in a capture and 0 otherwise.
  EXPECT_EQ(control::JournalCount("ZYNRecord::SetSoftwareRecordLevel"), row.stores ? 2U : 0U);
}

// "Other" was stored as 4, but only the replay returns it; without a record the answer is E_FAIL
// with 0, in a capture S_FALSE with 0. The plain getter gives 1 in all three rows.
INSTANTIATE_TEST_SUITE_P(Modes, RecordLevelTableTest,
                         testing::Values(LevelRow{"NoRecord", "", 1, E_FAIL, 0, false},
                                         LevelRow{"Capture", "capture", 1, S_FALSE, 0, true},
                                         LevelRow{"Replay", "replay", 1, S_OK, 4, false}),
                         RowName());

TEST_F(RecordLevelTest, RecordThatCapturesAndReplaysAnswersAsAReplay) {
  ReplayOfACapture("Other", 4);
  ZYNString other("Other");
  // The run is a real replay that now also claims to capture; the stored 4 shows that replay is
  // given precedence.
  control::InjectResult("ZYNRecord::IsCapture", 1);
  int level = -9;
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(other, level), S_OK);
  EXPECT_EQ(level, 4);
  Run("capture");
  // The reverse case: a real capture claiming to replay. S_OK instead of S_FALSE, together with
  // one read of the record, shows the replay path was taken.
  control::InjectResult("ZYNRecord::IsReplay", 1);
  level = -9;
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(other, level), S_OK);
  EXPECT_EQ(control::JournalCount("ZYNRecord::GetSoftwareRecordLevel"), 1U);
}

TEST_F(RecordLevelTest, RecordNeitherCapturingNorReplayingGivesTheDefaults) {
  Run("");
  control::InjectResult("ZYNRecord::GetMain", 1);  // a record, in neither mode
  ZYNString other("Other");
  int level = -9;
  // A record in neither mode answers just as no record does.
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(other, level), E_FAIL);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(), 1);
  int two = 2;
  ZYNQXRNavUtilities::SetRecordLevel(other, two);
  ZYNQXRNavUtilities::StoreRecordLevel();
  EXPECT_EQ(control::JournalCount("ZYNRecord::SetSoftwareRecordLevel"), 0U);
  EXPECT_EQ(control::JournalCount("ZYNRecord::GetSoftwareRecordLevel"), 0U);
}

TEST_F(RecordLevelTest, CaptureNeverReadsTheRecord) {
  Run("capture");
  control::ClearJournal();
  ZYNString name("TPC_PLMNewFace");
  int level = 5;
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(name, level), S_FALSE);
  // The 5 passed in is replaced by 0 although nothing was read.
  EXPECT_EQ(level, 0);
  EXPECT_EQ(control::JournalCount("ZYNRecord::GetSoftwareRecordLevel"), 0U);
}

TEST_F(RecordLevelTest, ReplayOfARunThatStoredNothingGivesTheDefaults) {
  // Only "Other" is stored, so the navigator's own level is absent from the replayed file.
  ReplayOfACapture("Other", 3);
  int level = 3;
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(), 1);
  ZYNString navigator("TPC_PLMNewFace");
  // The same absent level is 1 through the plain getter but 0 through the named one, and the
  // status is still S_OK: a missing name is no failure in a replay.
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(navigator, level), S_OK);
  EXPECT_EQ(level, 0);
}

TEST_F(RecordLevelTest, ReplayGivesBackAnotherLevelStoredByTheCapture) {
  ReplayOfACapture("TPC_PLMNewFace", 2);
  // The plain getter reads the level stored under "TPC_PLMNewFace", so 2 replaces its default of
  // 1.
  EXPECT_EQ(ZYNQXRNavUtilities::GetRecordLevel(), 2);
}

// The capture and the replay each run in a process of their own: a death-test
// child in the "threadsafe" style re-runs this executable from the start.
TEST_F(RecordLevelDeathTest, LevelsCapturedInOneProcessReplayInAnother) {
  // Each child runs this test from its beginning and may have a settings folder of its own. The
  // parent therefore fixes the path once, and the children inherit it through the environment.
  if (std::getenv("ZYNTEST_RECORD_FILE") == nullptr) SetEnv("ZYNTEST_RECORD_FILE", File().c_str());
  const std::string file = std::getenv("ZYNTEST_RECORD_FILE");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetEnv("ZYNHOST_RECORD", ("capture:" + file).c_str());
        RestartHost();
        ZYNQXRNavUtilities::StoreRecordLevel();
        ZYNString name("Other");
        int level = 6;
        ZYNQXRNavUtilities::SetRecordLevel(name, level);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  // The level checks sit in this second child: StoreRecordLevel must have saved 1 for the
  // navigator and SetRecordLevel 6 for "Other". One exit code carries all the results.
  EXPECT_EXIT(
      {
        SetEnv("ZYNHOST_RECORD", ("replay:" + file).c_str());
        RestartHost();
        ZYNString navigator("TPC_PLMNewFace");
        ZYNString name("Other");
        int level = 0;
        int other = 0;
        const bool ok = ZYNQXRNavUtilities::GetRecordLevel() == 1 &&
                        ZYNQXRNavUtilities::GetRecordLevel(navigator, level) == S_OK &&
                        level == 1 && ZYNQXRNavUtilities::GetRecordLevel(name, other) == S_OK &&
                        other == 6;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // Removed so that a repeated run in this process picks its own file again.
  SetEnv("ZYNTEST_RECORD_FILE", nullptr);
}

}  // namespace
}  // namespace zyntest
