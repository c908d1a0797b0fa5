// tests/host/fault_windows_test.cpp - which calls of an operation an injection applies to.
//
// `skip` calls pass first, then `times` calls get the injection, every further
// call when `times` is negative; a `skip` below 0 counts as none, and `times`
// 0 injects nothing. Raises and answers count their calls alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/path_element.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using FaultWindowTest = HostTest;

constexpr const char* kGetSize = "ZYNPathElement::GetSize";
constexpr int kCalls = 5;

// For each of kCalls calls of GetSize, whether the injection applied.
std::vector<bool> Applied(ZYNPathElement& path, bool raise) {
  std::vector<bool> applied;
  for (int call = 1; call <= kCalls; ++call) {
    if (raise) {
      bool raised = false;
      try {
        path.GetSize();
      } catch (const zynhost::InjectedFault&) {
        raised = true;
      }
      applied.push_back(raised);
    } else {
      applied.push_back(path.GetSize() == 9);
    }
  }
  return applied;
}

TEST_F(FaultWindowTest, SkipAndTimesChooseTheCallsForRaisesAndAnswersAlike) {
  struct Row {
    const char* name;
    int times;
    int skip;
    std::vector<bool> applied;
  };
  const Row rows[] = {
      {"once", 1, 0, {true, false, false, false, false}},
      {"twice after one", 2, 1, {false, true, true, false, false}},
      {"every call", -1, 0, {true, true, true, true, true}},
      {"every call, any negative count", -7, 0, {true, true, true, true, true}},
      {"every call after two", -1, 2, {false, false, true, true, true}},
      {"a negative skip counts as none", 1, -1, {true, false, false, false, false}},
      {"a negative skip with every call", -1, -3, {true, true, true, true, true}},
      {"no call", 0, 0, {false, false, false, false, false}},
      {"no call after a skip", 0, 2, {false, false, false, false, false}},
  };
  scene::FrameScene frame;
  ZYNPathElement* path = frame.Path({frame.Object("A")});
  for (const bool raise : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(raise ? "raise: " : "answer: ") + row.name);
      control::ClearFaults();
      if (raise) {
        control::InjectRaise(kGetSize, row.times, row.skip);
      } else {
        control::InjectResult(kGetSize, 9, row.times, row.skip);
      }
      EXPECT_EQ(Applied(*path, raise), row.applied);
    }
  }
  control::ClearFaults();
}

// ClearFaults forgets raises and answers that had calls left (they stay
// forgotten when something else is armed later), and a failed
// allocation armed and then cancelled fails none, also the first one after a
// reset.
TEST_F(FaultWindowTest, ClearedOrCancelledInjectionsApplyToNoLaterCall) {
  scene::FrameScene frame;
  ZYNPathElement* path = frame.Path({frame.Object("A")});
  control::InjectRaise(kGetSize, -1);
  control::InjectResult(kGetSize, 9, -1);
  control::ClearFaults();
  control::InjectRaise("ZYNPathElement::Clone", 1);  // something armed again, elsewhere
  EXPECT_EQ(Applied(*path, true), std::vector<bool>(kCalls, false));
  EXPECT_EQ(Applied(*path, false), std::vector<bool>(kCalls, false));

  control::ClearFaults();
  ASSERT_EQ(control::AllocationCount(), 0U);
  control::FailAllocation(1);
  control::FailAllocation(0);
  for (int i = 0; i < 3; ++i) {
    Widget* widget = new Widget;
    ASSERT_NE(widget, nullptr) << "allocation " << i + 1;
    widget->Release();
  }
}

}  // namespace
}  // namespace zyntest
