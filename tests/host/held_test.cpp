// tests/host/held_test.cpp - the host's holder of one reference and the order its lists go in.
#include "host/object_model/held.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "host/control/control.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynhost::Adopt;
using zynhost::Held;
using zynhost::Share;
using HeldTest = HostTest;
using HeldDeathTest = HostTest;

// A widget that notes, as it dies, its value and the size of the list that
// held it, so that a test sees the order of the releases and what the dying
// object would find of its owner.
struct Deaths {
  std::vector<int> values;
  std::vector<std::size_t> ownerSizes;
};

class Watched final : public Widget {
 public:
  Watched(int value, Deaths& deaths, const std::vector<Held<Widget>>& owner)
      : Widget(value), deaths_(deaths), owner_(owner) {}

 private:
  ~Watched() override {
    deaths_.values.push_back(Value());
    deaths_.ownerSizes.push_back(owner_.size());
  }

  Deaths& deaths_;
  const std::vector<Held<Widget>>& owner_;
};

TEST_F(HeldTest, AdoptTakesOverShareAddsAndTheHolderGivesBackItsOne) {
  auto* widget = new Widget;
  {
    Held<Widget> adopted = Adopt(widget);
    EXPECT_EQ(control::ReferenceCount(widget), 1);
    Held<Widget> shared = Share(widget);
    EXPECT_EQ(control::ReferenceCount(widget), 2);
    Held<Widget> moved(std::move(shared));
    EXPECT_FALSE(shared);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(moved.Get(), widget);
    EXPECT_EQ(control::ReferenceCount(widget), 2);
    moved = std::move(adopted);  // one of the two references goes here
    EXPECT_EQ(control::ReferenceCount(widget), 1);
    EXPECT_FALSE(Share<Widget>(nullptr));

    std::vector<Held<Widget>> list;
    list.push_back(Share(widget));
    list.push_back(Share(widget));
    const std::vector<Held<Widget>> copy = zynhost::ShareEach(list.begin(), list.end());
    ASSERT_EQ(copy.size(), 2U);
    EXPECT_EQ(copy[1].Get(), widget);
    EXPECT_EQ(control::ReferenceCount(widget), 5);
  }
  EXPECT_EQ(control::LiveObjects().size(), 0U);
}

TEST_F(HeldTest, ListsAreEmptiedFirstThenReleasedInTheirStatedOrder) {
  const struct {
    const char* name;
    void (*release)(std::vector<Held<Widget>>&);
    std::vector<int> order;
  } cases[] = {
      {"ReleaseInOrder", zynhost::ReleaseInOrder<Held<Widget>>, {1, 2, 3}},
      {"ReleaseLastFirst", zynhost::ReleaseLastFirst<Held<Widget>>, {3, 2, 1}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Deaths deaths;
    std::vector<Held<Widget>> owner;
    for (int value = 1; value <= 3; ++value) {
      owner.push_back(Adopt<Widget>(new Watched(value, deaths, owner)));
    }
    row.release(owner);
    EXPECT_TRUE(owner.empty());
    EXPECT_EQ(deaths.values, row.order);
    EXPECT_EQ(deaths.ownerSizes, (std::vector<std::size_t>{0, 0, 0}));
  }
}

// Adopting is for a new object's one reference: an object that others hold
// too would lose a reference they count on when the holder gives its one back.
TEST_F(HeldDeathTest, AdoptingAnObjectThatOthersHoldAbortsNamingItsClass) {
  EXPECT_DEATH(
      {
        auto* widget = new Widget;
        widget->AddRef();
        Held<Widget> adopted = Adopt(widget);
      },
      "adopting a zyntest::Widget that has 2 references");
}

}  // namespace
}  // namespace zyntest
