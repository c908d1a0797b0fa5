// tests/internal/owner_test.cpp - the library's owner of one reference, and its out-slot.
//
// What an owner holds and when it gives it back, read through the host's
// reference counts and live objects, so that a reference given back late,
// twice or never shows.
#include "internal/owner.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "host/control/control.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynimm::Out;
using zynimm::Owner;
using OwnerTest = HostTest;

TEST_F(OwnerTest, AnOutSlotGivesBackWhatTheOwnerHeldBeforeTheCallRuns) {
  Owner<Widget> owner(new Widget);
  auto* written = new Widget;
  std::size_t liveDuringTheCall = 0;
  auto call = [&](Widget** out) {
    liveDuringTheCall = control::LiveObjects().size();
    *out = written;
  };
  call(Out(owner));
  EXPECT_EQ(liveDuringTheCall, 1U) << "the owner's old object outlived the slot's making";
  EXPECT_EQ(owner.Get(), written);
  EXPECT_EQ(control::ReferenceCount(written), 1);
}

TEST_F(OwnerTest, MovingHandsTheReferenceOverAndGivesBackTheOneHeldBefore) {
  auto* first = new Widget;
  auto* second = new Widget;
  Owner<Widget> target(first);
  Owner<Widget> source(second);
  target = std::move(source);
  EXPECT_EQ(target.Get(), second);
  EXPECT_FALSE(source);  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
  EXPECT_EQ(control::LiveObjects().size(), 1U);
  EXPECT_EQ(control::ReferenceCount(second), 1);
  Owner<Widget> constructed(std::move(target));
  EXPECT_EQ(constructed.Get(), second);
  EXPECT_FALSE(target);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(control::ReferenceCount(second), 1);
}

// A failed query hands no reference over, whatever pointer it leaves: the
// owner keeps nothing, and gives nothing back.
TEST_F(OwnerTest, AQueryIntoAnOwnerKeepsThePointerOnlyWhenItSucceeds) {
  Widget* widget = NewWidgetWithGadget(3);
  struct Row {
    const char* name;
    HRESULT result;
    bool held;
  };
  for (const Row& row : {Row{"success", S_OK, true}, Row{"success, false", S_FALSE, true},
                         Row{"failure that leaves the interface", E_NOINTERFACE, false}}) {
    SCOPED_TRACE(row.name);
    control::InjectAnswer("ZYNBaseUnknown::QueryInterface", control::AfterWork(row.result), 1);
    {
      Owner<TestGadgetItf> gadget;
      EXPECT_EQ(zynimm::QueryInto(*widget, gadget), row.result);
      EXPECT_EQ(static_cast<bool>(gadget), row.held);
      EXPECT_EQ(control::ReferenceCount(widget), row.held ? 2 : 1);
    }
    EXPECT_EQ(control::ReferenceCount(widget), 1);
  }
  widget->Release();
}

}  // namespace
}  // namespace zyntest
