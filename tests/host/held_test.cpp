// tests/host/held_test.cpp - the host's holder of one reference and the order its lists go in.
#include "host/held.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "host/control.h"
#include "platform/base_unknown_var.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynhost::Adopt;
using zynhost::Held;
using zynhost::Share;
using HeldTest = HostTest;

// A widget that notes, as it dies, its value and the size of the list that
// held it, so that a test sees the order of the releases and what the dying
// object would find of its owner.
struct Deaths {
  std::vector<int> values;
  std::vector<std::size_t> ownerSizes;
};

template <class Handle>
class Watched final : public Widget {
 public:
  Watched(int value, Deaths& deaths, const std::vector<Handle>& owner)
      : Widget(value), deaths_(deaths), owner_(owner) {}

 private:
  ~Watched() override {
    deaths_.values.push_back(Value());
    deaths_.ownerSizes.push_back(owner_.size());
  }

  Deaths& deaths_;
  const std::vector<Handle>& owner_;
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
  }
  EXPECT_EQ(control::LiveObjects().size(), 0U);
}

TEST_F(HeldTest, ListsAreEmptiedFirstThenReleasedInTheirStatedOrder) {
  {
    SCOPED_TRACE("ReleaseLastFirst");
    Deaths deaths;
    std::vector<Held<Widget>> owner;
    for (int value = 1; value <= 3; ++value) {
      owner.push_back(Adopt<Widget>(new Watched<Held<Widget>>(value, deaths, owner)));
    }
    zynhost::ReleaseLastFirst(owner);
    EXPECT_EQ(deaths.values, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(deaths.ownerSizes, (std::vector<std::size_t>{0, 0, 0}));
  }
  {
    SCOPED_TRACE("ReleaseInOrder");
    Deaths deaths;
    std::vector<ZYNBaseUnknown_var> owner;
    for (int value = 1; value <= 3; ++value) {
      auto* widget = new Watched<ZYNBaseUnknown_var>(value, deaths, owner);
      owner.emplace_back(widget);
      widget->Release();
    }
    zynhost::ReleaseInOrder(owner);
    EXPECT_EQ(deaths.values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(deaths.ownerSizes, (std::vector<std::size_t>{0, 0, 0}));
  }
}

}  // namespace
}  // namespace zyntest
