// tests/host/collections_test.cpp - the 1-based value lists, the handle list and the pointer
// collection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "host/control/control.h"
#include "platform/zyn_collections.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using CollectionsTest = HostTest;
using CollectionsDeathTest = HostTest;

// The same checks for both text lists.
template <class List>
class TextListTest : public HostTest {};
using TextLists = testing::Types<ZYNListValZYNString, ZYNListValZYNUnicodeString>;
// Each test of this suite is built once per list type in TextLists, so its body may use only what
// both lists offer.
TYPED_TEST_SUITE(TextListTest, TextLists);

TYPED_TEST(TextListTest, PositionsRunFromOneToSize) {
  TypeParam list;
  EXPECT_EQ(list.Size(), 0);
  list.Append("first");
  list.Append("second");
  // The two bytes must come back unchanged from either list, whichever way it keeps its text.
  list.Append("\xc3\xa9");
  ASSERT_EQ(list.Size(), 3);
  EXPECT_STREQ(list[1], "first");
  EXPECT_STREQ(list[2], "second");
  EXPECT_STREQ(list[3], "\xc3\xa9");
  list[2] = "changed";
  const TypeParam& constList = list;
  EXPECT_STREQ(constList[2], "changed");
}

TYPED_TEST(TextListTest, HoldsCopies) {
  using Text = std::remove_reference_t<decltype(std::declval<TypeParam&>()[1])>;
  // Text is the element type taken from list[1] without its reference, so the value appended is of
  // the list's own text class. Changing it afterwards shows whether the list kept a copy.
  Text value("kept");
  TypeParam list;
  list.Append(value);
  value = "changed";
  EXPECT_STREQ(list[1], "kept");

  TypeParam copy(list);
  TypeParam assigned;
  // With an element already present, the later size of 1 shows that assignment replaces the
  // content; appending would give 2.
  assigned.Append("old");
  assigned = list;
  // Changed only after both copies were made: a copy that shared its elements with the source
  // would now read "changed".
  list[1] = "changed";
  EXPECT_STREQ(copy[1], "kept");
  EXPECT_STREQ(assigned[1], "kept");
  EXPECT_EQ(assigned.Size(), 1);
  const TypeParam& same = assigned;
  assigned = same;  // assigning a list itself changes nothing
  EXPECT_STREQ(assigned[1], "kept");
}

TYPED_TEST(TextListTest, RemoveAllEmptiesForEitherMemoryHandling) {
  for (const ZYNCollec::MemoryHandling handling :
       {ZYNCollec::KeepAllocatedMemory, ZYNCollec::ReleaseAllocatedMemory}) {
    TypeParam list;
    list.Append("a");
    list.Append("b");
    list.RemoveAll(handling);
    EXPECT_EQ(list.Size(), 0);
    // Positions must start again at 1 after either way of emptying.
    list.Append("c");
    ASSERT_EQ(list.Size(), 1);
    EXPECT_STREQ(list[1], "c");
  }
}

TEST_F(CollectionsTest, HandleListHoldsOneReferencePerElement) {
  auto* widget = new Widget;
  {
    // The list lives on the heap inside this block, so that it and its copy are gone before the
    // count after the block is read.
    auto list = std::make_unique<ZYNListValZYNBaseUnknown_var>();
    list->Append(ZYNBaseUnknown_var(widget));
    list->Append(ZYNBaseUnknown_var(widget));
    // One reference from new and one for each of the two elements. The temporary handles have
    // given theirs back by the end of each Append statement.
    EXPECT_EQ(control::ReferenceCount(widget), 3);
    EXPECT_EQ((*list)[1] == widget, 1);

    const ZYNListValZYNBaseUnknown_var copy(*list);
    // The copy takes a reference of its own for each element: 3 + 2 = 5.
    EXPECT_EQ(control::ReferenceCount(widget), 5);

    // The element is the stored handle: assigning through it changes the list.
    (*list)[2] = ZYNBaseUnknown_var(nullptr);
    EXPECT_EQ(control::ReferenceCount(widget), 4);
    EXPECT_EQ((*list)[2] == nullptr, 1);

    list->RemoveAll();
    EXPECT_EQ(list->Size(), 0);
    // Position 2 was already null, so emptying gives back one reference, 4 to 3. What is left is
    // the creator's one and the copy's two.
    EXPECT_EQ(control::ReferenceCount(widget), 3);
    // Gives the list a reference to hold again, so that its destruction has one to give back,
    // beside the copy's two.
    list->Append(ZYNBaseUnknown_var(widget));
  }
  // Both lists are gone, and every reference they held with them.
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  widget->Release();
}

TEST_F(CollectionsTest, HandedOverHandleListIsDeletedWithItsReferences) {
  auto* widget = new Widget;
  // A list built by the platform is deleted by its user.
  ZYNListValZYNBaseUnknown_var* list = new ZYNListValZYNBaseUnknown_var;
  list->Append(ZYNBaseUnknown_var(widget));
  widget->Release();  // the list's reference keeps it alive
  EXPECT_EQ(control::LiveObjects().size(), 1U);
  // The list holds the last reference by now, so deleting it must end the widget too.
  delete list;
  EXPECT_TRUE(control::LiveObjects().empty());
}

TEST_F(CollectionsTest, PointerCollectionNeverOwns) {
  auto* widget = new Widget;
  // Not a platform object: a collection that counted references on its entries could not hold its
  // address.
  int plain = 0;
  {
    ZYNRawCollPV pointers;
    pointers.Append(widget);
    pointers.Append(nullptr);
    ASSERT_EQ(pointers.Size(), 2);
    EXPECT_EQ(control::ReferenceCount(widget), 1);
    const ZYNRawCollPV& constPointers = pointers;
    EXPECT_EQ(constPointers[1], static_cast<void*>(widget));
    pointers[2] = &plain;  // the non-const form gives the stored pointer
    EXPECT_EQ(constPointers[2], static_cast<void*>(&plain));
    const ZYNRawCollPV copy(pointers);
    EXPECT_EQ(copy[1], static_cast<void*>(widget));
    pointers.RemoveAll(ZYNCollec::ReleaseAllocatedMemory);
    EXPECT_EQ(pointers.Size(), 0);
  }
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  widget->Release();
}

// One access that must abort. The message is a regular expression, hence the escaped dots of the
// range.
struct OutOfRange {
  const char* name;
  std::function<void()> access;
  const char* message;
};

void PrintTo(const OutOfRange& row, std::ostream* out) { *out << row.name; }

class OutOfRangeDeathTest : public HostTest, public testing::WithParamInterface<OutOfRange> {};

TEST_P(OutOfRangeDeathTest, AbortsNamingTheListAndThePosition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GetParam().access(), GetParam().message);
}

// Gives a fresh list of two by value. A temporary of it is not const, so a subscript on it takes
// the non-const form.
template <class List>
List WithTwo() {
  List list;
  list.Append("a");
  list.Append("b");
  return list;
}

INSTANTIATE_TEST_SUITE_P(
    Accesses, OutOfRangeDeathTest,
    testing::Values(
        OutOfRange{"StringZero", [] { static_cast<void>(WithTwo<ZYNListValZYNString>()[0]); },
                   "ZYNListValZYNString: position 0 outside 1\\.\\.2"},
        OutOfRange{"StringPastEnd",
                   [] {
                     // The const list selects the const subscript, which must check the position
                     // as the other form does.
                     const ZYNListValZYNString list = WithTwo<ZYNListValZYNString>();
                     static_cast<void>(list[3]);
                   },
                   "ZYNListValZYNString: position 3 outside 1\\.\\.2"},
        OutOfRange{"UnicodeNegative",
                   [] { static_cast<void>(WithTwo<ZYNListValZYNUnicodeString>()[-1]); },
                   "ZYNListValZYNUnicodeString: position -1 outside 1\\.\\.2"},
        OutOfRange{"UnicodeEmpty", [] { static_cast<void>(ZYNListValZYNUnicodeString()[1]); },
                   "ZYNListValZYNUnicodeString: position 1 outside 1\\.\\.0"},
        OutOfRange{"HandleZero", [] { static_cast<void>(ZYNListValZYNBaseUnknown_var()[0]); },
                   "ZYNListValZYNBaseUnknown_var: position 0 outside 1\\.\\.0"},
        OutOfRange{"HandlePastEnd",
                   [] {
                     ZYNListValZYNBaseUnknown_var list;
                     list.Append(ZYNBaseUnknown_var(nullptr));
                     const ZYNListValZYNBaseUnknown_var& constList = list;
                     static_cast<void>(constList[2]);
                   },
                   "ZYNListValZYNBaseUnknown_var: position 2 outside 1\\.\\.1"},
        OutOfRange{"PointersPastEnd",
                   [] {
                     ZYNRawCollPV pointers;
                     pointers.Append(nullptr);
                     // The position must be checked before the store, as there is no second
                     // element to write to.
                     pointers[2] = nullptr;
                   },
                   "ZYNRawCollPV: position 2 outside 1\\.\\.1"},
        OutOfRange{"PointersZeroConst",
                   [] {
                     const ZYNRawCollPV pointers;
                     static_cast<void>(pointers[0]);
                   },
                   "ZYNRawCollPV: position 0 outside 1\\.\\.0"}),
    RowName());

TEST_F(CollectionsDeathTest, AfterRemoveAllTheFormerPositionsAreOutOfRange) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ZYNListValZYNString list = WithTwo<ZYNListValZYNString>();
  list.RemoveAll();
  // The list had two elements before; the range in the message must follow the new size, and an
  // empty list reads as 1..0.
  EXPECT_DEATH(static_cast<void>(list[1]), "ZYNListValZYNString: position 1 outside 1\\.\\.0");
}

}  // namespace
}  // namespace zyntest
