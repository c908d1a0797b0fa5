// tests/navhost/step_leaks_test.cpp - the objects a run left alive are placed at the steps that
// made them, by the serials the host gave them.
#include <gtest/gtest.h>

#include "tests/support/host_test.h"
#include "tools/navhost/step_leaks.h"

namespace zyntest {
namespace {

using StepLeaksTest = HostTest;

navhost::StepReport Step(std::size_t number, unsigned long long first, unsigned long long end) {
  navhost::StepReport step;
  step.number = number;
  step.firstSerial = first;
  step.endSerial = end;
  return step;
}

navhost::Json Object(unsigned long long serial) {
  return {{"class", "zynhost::Occurrence"}, {"serial", serial}, {"references", 1}};
}

TEST_F(StepLeaksTest, EachSurvivorGoesToTheStepThatMadeIt) {
  navhost::RunReport report;
  // Serials 1 to 9 were made while the scene was built, 13 by navhost between
  // steps 1 and 2; step 3 made nothing.
  report.steps = {Step(1, 10, 13), Step(2, 14, 20), Step(3, 20, 20)};
  report.leaks = {{"objects", navhost::Json::array({Object(4), Object(10), Object(12), Object(13),
                                                    Object(19), Object(20)})},
                  {"bstrs", 0}};
  navhost::PlaceLeaks(report);
  EXPECT_EQ(report.steps[0].leaks, navhost::Json::array({Object(10), Object(12)}));
  EXPECT_EQ(report.steps[1].leaks, navhost::Json::array({Object(19)}));
  EXPECT_TRUE(report.steps[2].leaks.empty());
}

}  // namespace
}  // namespace zyntest
