// tests/host/leak_origin_test.cpp - a survivor names the platform call that made it, and the
// objects made since a moment can be listed.
//
// The journal is cleared between the parts of a run (navhost clears it before
// each step), and a survivor must still name its own creating call, never the
// entry that took its place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control/control.h"
#include "platform/setting_repository.h"
#include "platform/system_services.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using LeakOriginTest = HostTest;

// The creating call of the live object `serial`, or "(not alive)".
std::string CreatedBy(unsigned long long serial) {
  for (const control::LiveObject& object : control::LiveObjects()) {
    if (object.serial == serial) return object.createdBy;
  }
  return "(not alive)";
}

TEST_F(LeakOriginTest, ASurvivorNamesItsCreatingCallAfterTheJournalIsCleared) {
  ZYNGetEnv("ZYNTEST_FIRST");
  const unsigned long long first = control::NextObjectSerial();
  auto* early = new Widget;
  control::ClearJournal();
  ZYNGetEnv("ZYNTEST_SECOND");
  ZYNGetEnv("ZYNTEST_THIRD");
  auto* late = new Widget;
  control::ClearJournal();
  ZYNGetEnv("ZYNTEST_FOURTH");
  EXPECT_EQ(CreatedBy(first), "ZYNGetEnv(ZYNTEST_FIRST)");
  EXPECT_EQ(CreatedBy(first + 1), "ZYNGetEnv(ZYNTEST_THIRD)");
  EXPECT_THAT(control::LeakReport(), testing::HasSubstr("created during ZYNGetEnv(ZYNTEST_FIRST)"));
  early->Release();
  late->Release();
}

// A journal that only counts its calls, keeping none, still names what a
// call made; and switching from keeping to counting keeps the names of the
// objects the kept calls made.
TEST_F(LeakOriginTest, ACountedCallNamesWhatItMadeAsAKeptOneDoes) {
  ZYNGetEnv("ZYNTEST_KEPT");
  const unsigned long long first = control::NextObjectSerial();
  auto* kept = new Widget;
  control::SetJournalKept(false);
  ZYNSysSettingRepository::GetRepository("Counted", 0);
  auto* counted = new Widget;
  control::ClearJournal();
  ZYNGetEnv("ZYNTEST_AFTER");
  EXPECT_TRUE(control::Journal().empty());
  EXPECT_EQ(CreatedBy(first), "ZYNGetEnv(ZYNTEST_KEPT)");
  EXPECT_EQ(CreatedBy(first + 1), "ZYNSysSettingRepository::GetRepository(Counted, 0)");
  control::SetJournalKept(true);
  kept->Release();
  counted->Release();
}

TEST_F(LeakOriginTest, ObjectsMadeSinceASerialAreListedOldestFirst) {
  auto* before = new Widget;
  const unsigned long long from = control::NextObjectSerial();
  auto* kept = new Widget;
  auto* gone = new Widget;
  auto* last = new Widget;
  gone->Release();
  const std::vector<control::LiveObject> since = control::LiveObjectsFrom(from);
  ASSERT_EQ(since.size(), 2U);
  EXPECT_EQ(since[0].serial, from);
  EXPECT_EQ(since[1].serial, from + 2);
  EXPECT_EQ(since[0].className, "zyntest::Widget");
  EXPECT_TRUE(control::LiveObjectsFrom(control::NextObjectSerial()).empty());
  before->Release();
  kept->Release();
  last->Release();
}

}  // namespace
}  // namespace zyntest
