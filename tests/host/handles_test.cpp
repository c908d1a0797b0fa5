// tests/host/handles_test.cpp - the owning handles: reference balance, casts, null access.
#include <gtest/gtest.h>

#include <utility>

#include "host/control/control.h"
#include "platform/base_unknown_var.h"
#include "platform/zyn_collections.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using HandleTest = HostTest;

// Counts are read through the raw pointer, whose own reference from `new` stays outside the
// handles; that is why the test must still call Release at the end.
TEST_F(HandleTest, HandleHoldsOneReferenceAndLeavesThePointersOwn) {
  auto* widget = new Widget;
  {
    ZYNBaseUnknown_var handle(widget);
    EXPECT_EQ(control::ReferenceCount(widget), 2);
    ZYNBaseUnknown_var copy(handle);
    EXPECT_EQ(control::ReferenceCount(widget), 3);
    // The move hands over the reference instead of adding one, so of the three handles just
    // `handle` and `moved` give one back at the brace: 3 - 2 = 1.
    ZYNBaseUnknown_var moved(std::move(copy));
    EXPECT_EQ(control::ReferenceCount(widget), 3);
    EXPECT_EQ(copy == nullptr, 1);  // NOLINT(bugprone-use-after-move): moved-from is null
    EXPECT_EQ(moved == widget, 1);
  }
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  widget->Release();
}

TEST_F(HandleTest, AssignmentTakesTheNewReferenceBeforeDroppingTheOld) {
  auto* first = new Widget;
  auto* second = new Widget;
  ZYNBaseUnknown_var handle(first);
  first->Release();  // the handle holds the only reference
  const ZYNBaseUnknown_var& alias = handle;
  handle = alias;  // self-assignment must not destroy the object on the way
  EXPECT_EQ(control::ReferenceCount(first), 1);
  // The count goes 1, 2, 1 here; dropping the old reference first would take it to 0 and destroy
  // the widget before it could be taken again.
  handle = first;  // the same object through a pointer
  EXPECT_EQ(control::ReferenceCount(first), 1);
  handle = second;
  EXPECT_EQ(control::LiveObjects().size(), 1U);  // first went with its last reference
  EXPECT_EQ(control::ReferenceCount(second), 2);
  // Gives back the handle's reference, 2 to 1, so the Release below is the last one for `second`.
  handle = static_cast<ZYNBaseUnknown*>(nullptr);
  EXPECT_EQ(handle == nullptr, 1);
  second->Release();
}

TEST_F(HandleTest, TypedHandleHoldsTheInterfaceOrNothing) {
  Widget* widget = NewWidgetWithGadget(5);
  {
    // The handle points at the extension, yet its reference counts on the whole component, so the
    // widget's count rises from 1 to 2.
    ZYNTypedVar<TestGadgetItf> gadget(widget);
    ASSERT_NE(gadget.Get(), nullptr);
    EXPECT_EQ(gadget->Twice(), 10);
    EXPECT_EQ(control::ReferenceCount(widget), 2);

    auto* plain = new Widget;
    ZYNTypedVar<TestGadgetItf> none(plain);
    EXPECT_EQ(none == nullptr, 1);
    EXPECT_EQ(control::ReferenceCount(plain), 1);  // the failed query left no reference
    plain->Release();

    ZYNTypedVar<TestGadgetItf> fromNull(static_cast<ZYNBaseUnknown*>(nullptr));
    EXPECT_EQ(fromNull == nullptr, 1);

    ZYNBaseUnknown_var base(widget);
    // By now `gadget`, `base` and `fromHandle` hold one reference each beside the pointer's own;
    // the brace takes the count from 4 back to 1.
    ZYNTypedVar<TestWidgetItf> fromHandle(base);
    EXPECT_EQ(fromHandle->Value(), 5);
  }
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  widget->Release();
}

TEST_F(HandleTest, AccessThroughANullHandleRaisesTheNullVarError) {
  ZYNBaseUnknown_var empty;
  EXPECT_THROW(empty->AddRef(), ZYNNullVarError);
  ZYNTypedVar<TestWidgetItf> typed;
  EXPECT_THROW(typed->Value(), ZYNNullVarError);
}

TEST_F(HandleTest, ListOfHandlesKeepsAReferencePerElement) {
  auto* widget = new Widget;
  {
    ZYNListValZYNBaseUnknown_var list;
    // The temporary handle gives its reference back when the statement ends, so each Append adds
    // one net: 1 + 2 = 3.
    list.Append(ZYNBaseUnknown_var(widget));
    list.Append(ZYNBaseUnknown_var(widget));
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(control::ReferenceCount(widget), 3);
    // Indexes start at 1, so `list[2]` below is the last of the two entries.
    EXPECT_EQ(list[1] == widget, 1);
    list[2] = static_cast<ZYNBaseUnknown*>(nullptr);  // the stored handle, by reference
    EXPECT_EQ(control::ReferenceCount(widget), 2);
  }
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  widget->Release();
}

}  // namespace
}  // namespace zyntest
