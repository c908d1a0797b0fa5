// tests/host/inline_list_test.cpp - the short list kept in its owner, holding references.
#include "host/text/inline_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/control/control.h"
#include "host/object_model/held.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynhost::Held;
using zynhost::Share;
using InlineListTest = HostTest;
using Holders = zynhost::InlineList<Held<Widget>, 4>;

std::vector<int> ValuesOf(const Holders& list) {
  std::vector<int> values;
  for (const Held<Widget>& held : list) values.push_back(held->Value());
  return values;
}

// Each way the list changes keeps one reference per entry, in place as past
// the room in place, and a move hands the references over without a count
// changing.
TEST_F(InlineListTest, HoldersKeepOneReferenceEachThroughGrowthMovesAndCuts) {
  for (const int count : {2, 4, 5, 9}) {
    SCOPED_TRACE("entries " + std::to_string(count));
    auto* top = new Widget(0);
    std::vector<Widget*> widgets;  // 1 to count
    for (int value = 1; value <= count; ++value) widgets.push_back(new Widget(value));
    {
      Holders list;
      for (Widget* widget : widgets) list.emplace_back(Share(widget));
      list.insert(0, Share(top));  // ahead of the others
      std::vector<int> values{0};
      for (int value = 1; value <= count; ++value) values.push_back(value);
      EXPECT_EQ(ValuesOf(list), values);

      Holders moved = std::move(list);
      EXPECT_TRUE(list.empty());   // NOLINT(bugprone-use-after-move): moved-from is empty
      list.push_back(Share(top));  // and usable again
      EXPECT_EQ(control::ReferenceCount(top), 3);
      EXPECT_EQ(control::ReferenceCount(widgets.back()), 2);

      Holders assigned;
      assigned.push_back(Share(top));
      assigned = std::move(moved);  // its own entry goes
      EXPECT_EQ(control::ReferenceCount(top), 3);
      EXPECT_EQ(ValuesOf(assigned), values);

      Holders tail = assigned.TakeFrom(1);
      EXPECT_EQ(ValuesOf(assigned), std::vector<int>{0});
      EXPECT_EQ(ValuesOf(tail), std::vector<int>(values.begin() + 1, values.end()));
      tail.pop_back();
      EXPECT_EQ(control::ReferenceCount(widgets.back()), 1);
    }
    EXPECT_EQ(control::ReferenceCount(top), 1);
    top->Release();
    for (Widget* widget : widgets) {
      EXPECT_EQ(control::ReferenceCount(widget), 1);
      widget->Release();
    }
  }
}

// A value that counts, in `*alive`, how many of its copies exist, moved-from
// ones included: a list that forgets to destroy an entry leaves the count up.
struct Counted {
  Counted(int number, int* counter) noexcept : value(number), alive(counter) { ++*alive; }
  Counted(const Counted& other) noexcept : value(other.value), alive(other.alive) { ++*alive; }
  Counted(Counted&& other) noexcept : value(other.value), alive(other.alive) { ++*alive; }
  Counted& operator=(const Counted&) noexcept = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --*alive; }

  int value;
  int* alive;
};

using Values = zynhost::InlineList<Counted, 2>;

std::vector<int> ValuesOf(const Values& list) {
  std::vector<int> values;
  for (const Counted& entry : list) values.push_back(entry.value);
  return values;
}

// A plain value is copied in and the original left as it was; every entry
// the list makes, the old places of entries it moves included, is destroyed
// once, however the list grows, is cut or is emptied.
TEST_F(InlineListTest, ValuesAreCopiedInAndEveryEntryIsDestroyedOnce) {
  int alive = 0;
  {
    const Counted kept(7, &alive);
    Values list;
    for (int value = 1; value <= 3; ++value) {
      const Counted entry(value, &alive);
      list.push_back(entry);  // a copy: `entry` stays as it is
      EXPECT_EQ(entry.value, value);
    }
    EXPECT_EQ(ValuesOf(list), (std::vector<int>{1, 2, 3}));  // past the room in place
    EXPECT_EQ(alive, 1 + 3);
    list.insert(list.size(), kept);  // at the end
    list.insert(1, kept);            // grows again, from the heap to the heap
    EXPECT_EQ(ValuesOf(list), (std::vector<int>{1, 7, 2, 3, 7}));
    EXPECT_EQ(kept.value, 7);
    EXPECT_EQ(alive, 1 + 5);

    Values tail = list.TakeFrom(3);
    EXPECT_EQ(ValuesOf(tail), (std::vector<int>{3, 7}));
    EXPECT_EQ(alive, 1 + 5);
    list.pop_back();
    tail.clear();
    EXPECT_EQ(ValuesOf(list), (std::vector<int>{1, 7}));
    EXPECT_EQ(alive, 1 + 2);
    list.reserve(9);
    EXPECT_EQ(ValuesOf(list), (std::vector<int>{1, 7}));
    EXPECT_EQ(alive, 1 + 2);
    Values moved = std::move(list);
    EXPECT_EQ(alive, 1 + 2);
    tail = std::move(moved);
    EXPECT_EQ(ValuesOf(tail), (std::vector<int>{1, 7}));
    EXPECT_EQ(alive, 1 + 2);

    Values inPlace;  // moved entry by entry
    inPlace.push_back(kept);
    Values movedInPlace = std::move(inPlace);
    EXPECT_EQ(ValuesOf(movedInPlace), std::vector<int>{7});
    EXPECT_EQ(alive, 1 + 2 + 1);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace zyntest
