// tests/host/journal_test.cpp - the journal of platform calls: its entries, the names it gives, and
// what a reset of the host starts over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control/control.h"
#include "platform/base_unknown.h"
#include "platform/system_services.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using JournalTest = HostTest;

// The creating calls of the objects alive now, oldest first.
std::vector<std::string> CreatingCalls() {
  std::vector<std::string> calls;
  for (const control::LiveObject& object : control::LiveObjects()) {
    calls.push_back(object.createdBy);
  }
  return calls;
}

// A reset starts the journal's naming over: names given, serials counted and
// memory named before it name nothing after it, so that two runs in one
// process journal alike.
TEST_F(JournalTest, AResetForgetsTheNamesAndSerialsGivenBeforeIt) {
  auto* named = new Widget;
  auto* counted = new Widget;
  int memory = 0;
  int other = 0;
  control::NameInJournal(named, "Part");
  control::NameMemoryInJournal(&memory, "Wanted");
  EXPECT_EQ(control::JournalName(counted), "TestWidget #1");
  EXPECT_EQ(control::JournalMemoryName(&other, "ZYNPLMBag"), "ZYNPLMBag #1");

  RestartHost();
  EXPECT_EQ(control::JournalName(named), "TestWidget #1");
  EXPECT_EQ(control::JournalName(counted), "TestWidget #2");
  EXPECT_EQ(control::JournalMemoryName(&memory, "ZYNPLMBag"), "ZYNPLMBag #1");
  EXPECT_EQ(control::JournalMemoryName(&other, "ZYNPLMBag"), "ZYNPLMBag #2");
  named->Release();
  counted->Release();
}

// The creating call an object names is one of its own run: a call journalled
// before a reset is never the creating call of an object made after it, kept
// or only counted.
TEST_F(JournalTest, AnObjectMadeAfterAResetNamesACallOfItsOwnRun) {
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "counted");
    control::SetJournalKept(kept);
    ZYNGetEnv("ZYNTEST_BEFORE_RESET");
    (new Widget)->Release();
    control::ClearJournal();
    RestartHost();
    control::SetJournalKept(kept);
    ZYNGetEnv("ZYNTEST_AFTER_RESET");
    auto* widget = new Widget;
    EXPECT_THAT(CreatingCalls(), testing::ElementsAre("ZYNGetEnv(ZYNTEST_AFTER_RESET)"));
    control::ClearJournal();
    EXPECT_THAT(CreatingCalls(), testing::ElementsAre("ZYNGetEnv(ZYNTEST_AFTER_RESET)"));
    widget->Release();
    RestartHost();
  }
}

}  // namespace
}  // namespace zyntest
