// tests/host/fresh_host_test.cpp - a host that nothing has reset yet.
//
// A program may use the host before the control side's first Reset (a
// consumer's own main, a tool before its first scene): such a process starts
// with the journal off, nothing armed and no allocation set to fail.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/control/control.h"
#include "tests/support/fresh_process.h"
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

}  // namespace
}  // namespace zyntest
