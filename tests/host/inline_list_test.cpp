// tests/host/inline_list_test.cpp - the short list kept in its owner, holding references.
#include "host/text/inline_list.h"

#include <gtest/gtest.h>

#include <cstddef>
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

}  // namespace
}  // namespace zyntest
