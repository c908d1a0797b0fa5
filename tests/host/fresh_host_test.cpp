// tests/host/fresh_host_test.cpp - a host that nothing has reset yet.
//
// A program may use the host before the control side's first Reset (a
// consumer's own main, a tool before its first scene): such a process starts
// with the journal off, nothing armed and no allocation set to fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/control/control.h"
#include "platform/nav_trace.h"
#include "platform/system_services.h"
#include "tests/support/files.h"
#include "tests/support/fresh_process.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

// Not a HostTest: its set-up would reset the host in the child before the
// body runs. The parent makes no object; the child checks that its own is
// gone before it exits.
TEST(FreshHostDeathTest, AProcessThatNeverResetAllocatesAndJournalsNothing) {
  IN_FRESH_PROCESS({
    CHECK_OR_EXIT(!zynhost::control::JournalIsOn());
    auto* widget = new Widget;
    CHECK_OR_EXIT(widget != nullptr);
    CHECK_OR_EXIT(zynhost::control::Journal().empty());
    widget->Release();
    CHECK_OR_EXIT(zynhost::control::LiveObjects().empty());
    std::exit(0);
  });
}

// A process that turns the journal on without a reset journals from its
// first call, each entry kept with its result and no bound until one is set,
// which then counts from that first call.
TEST(FreshHostDeathTest, AProcessThatNeverResetJournalsAndBoundsFromItsFirstCall) {
  IN_FRESH_PROCESS({
    zynhost::control::SetJournalOn(true);
    ZYNGetEnv("ZYNTEST_FIRST_CALL");
    ZYNGetEnv("ZYNTEST_SECOND_CALL");
    const std::vector<zynhost::control::JournalEntry> journal = zynhost::control::Journal();
    CHECK_OR_EXIT(journal.size() == 2);
    CHECK_OR_EXIT(journal[0].arguments == std::vector<std::string>{"ZYNTEST_FIRST_CALL"});
    CHECK_OR_EXIT(journal[1].result == "null");
    zynhost::control::SetJournalLimit(3);
    ZYNGetEnv("ZYNTEST_THIRD_CALL");
    CHECK_OR_EXIT(!zynhost::control::JournalIsFull());
    bool stopped = false;
    try {
      ZYNGetEnv("ZYNTEST_FOURTH_CALL");
    } catch (const zynhost::control::JournalFull&) {
      stopped = true;
    }
    CHECK_OR_EXIT(stopped);
    std::exit(0);
  });
}

// The trace's setting is read at the first trace call of a process that
// never reset: a consumer's own process traces where the variable says.
TEST(FreshHostDeathTest, AProcessThatNeverResetTracesWhereTheEnvironmentSays) {
  IN_FRESH_PROCESS({
    const std::filesystem::path folder = MakeTempDir("fresh-trace");
    SetEnv("ZYNHOST_TRACE", (folder / "trace.txt").string().c_str());
    ZYNQXRNavUtilitiesTrace::WifTrace("first");
    const std::string traced = ReadBytes(folder / "trace.txt");
    std::error_code ignored;  // Windows keeps the open trace file
    std::filesystem::remove_all(folder, ignored);
    CHECK_OR_EXIT(traced == "first\n");
    std::exit(0);
  });
}

}  // namespace
}  // namespace zyntest
