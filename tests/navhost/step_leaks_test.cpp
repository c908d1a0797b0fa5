// tests/navhost/step_leaks_test.cpp - the objects alive at the end of a run, put at the step
// that made them.
#include "tools/navhost/step_leaks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

using StepLeakWatchTest = HostTest;

// An object kept across steps and released by the teardown is no step's
// leak; one still alive is the leak of the step that made it, and of no
// later step that merely ran while it lived.
TEST_F(StepLeakWatchTest, AnObjectAliveAtExitIsPutAtTheStepThatMadeIt) {
  auto scene = std::make_unique<zynhost::scene::FrameScene>();
  auto leaked = std::make_unique<zynhost::scene::FrameScene>();
  scene->Object("Built");
  navhost::StepLeakWatch watch;
  navhost::RunReport report;
  report.steps.resize(3);
  watch.Start();
  scene->Object("Kept");
  watch.AfterStep();
  leaked->Object("Left");
  watch.AfterStep();
  scene->Object("AlsoKept");
  watch.AfterStep();
  scene.reset();  // the teardown
  ASSERT_EQ(zynhost::control::LiveObjects().size(), 1U);
  const zynhost::control::LiveObject alive = zynhost::control::LiveObjects()[0];

  watch.PlaceLeaks(report);
  EXPECT_TRUE(report.steps[0].leaked.empty());
  EXPECT_THAT(report.steps[1].leaked,
              ::testing::ElementsAre(alive.className + " #" + std::to_string(alive.serial)));
  EXPECT_TRUE(report.steps[2].leaked.empty());
  leaked.reset();
}

}  // namespace
}  // namespace zyntest
