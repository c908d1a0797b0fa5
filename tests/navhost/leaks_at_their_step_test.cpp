// tests/navhost/leaks_at_their_step_test.cpp - an object a step leaves alive is reported at that
// step, named by the platform call that made it, whether or not the step's journal is kept.
//
// The scenario runs in this process through navhost's runner, with one verb of
// the test's own that makes an object during a journalled call and keeps it:
// no verb of navhost leaves anything alive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/system_services.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"
#include "tools/navhost/output.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/scenario.h"

namespace zyntest {
namespace {

using LeaksAtTheirStepTest = HostTest;

// What the test's verb made, given back once the run has reported it.
Widget* kept = nullptr;

navhost::Registry RegistryWithALeakingVerb() {
  navhost::Registry registry = navhost::Registry::Get();
  navhost::VerbSpec leak;
  leak.name = "keep-a-widget";
  leak.group = "test";
  leak.summary = "makes a widget during a call and keeps it";
  leak.run = [](const navhost::Json&, navhost::RunContext&) {
    ZYNGetEnv("ZYNTEST_MADE_IT");
    kept = new Widget;
    return navhost::StepResult{};
  };
  registry.AddVerb(leak);
  return registry;
}

TEST_F(LeaksAtTheirStepTest, ALeftObjectIsReportedAtItsStepWithItsCreatingCall) {
  const navhost::Registry registry = RegistryWithALeakingVerb();
  for (const bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "with --journal" : "journal not kept");
    navhost::Json scenario;
    navhost::Diagnostics diagnostics;
    ASSERT_TRUE(navhost::ParseScenario(
        R"({"steps": [{"verb": "option", "name": "PLM_Authoring"}, {"verb": "keep-a-widget"},
                      {"verb": "option", "name": "PLM_Authoring"}]})",
        scenario, diagnostics));
    navhost::RunOptions options;
    options.journal = journal;
    const navhost::RunReport report =
        navhost::RunScenarioReport(scenario, "scenario", registry, options);
    ASSERT_EQ(report.steps.size(), 3U);
    EXPECT_TRUE(report.steps[0].leaks.empty());
    EXPECT_TRUE(report.steps[2].leaks.empty());
    ASSERT_EQ(report.steps[1].leaks.size(), 1U) << report.steps[1].leaks.dump();
    const navhost::Json& leaked = report.steps[1].leaks[0];
    EXPECT_THAT(leaked.value("class", ""), testing::HasSubstr("Widget"));
    EXPECT_EQ(leaked.value("createdBy", ""), "ZYNGetEnv(ZYNTEST_MADE_IT)");
    EXPECT_FALSE(report.Ok());
    // The text report names it under its step, and what was still alive at exit.
    std::ostringstream out;
    std::ostringstream err;
    navhost::PrintRunText(out, err, report, navhost::PrintOptions{});
    const std::string named = leaked.value("class", "") + " #" +
                              std::to_string(leaked.value("serial", 0)) +
                              ": 1 reference(s), created during ZYNGetEnv(ZYNTEST_MADE_IT)";
    EXPECT_THAT(out.str(),
                testing::HasSubstr("step 2: keep-a-widget\n  leaked     " + named + "\nstep 3: "));
    EXPECT_THAT(out.str(), testing::EndsWith("\nnavhost: FAILED: leaks at exit\n"));
    EXPECT_EQ(err.str(), "navhost: leak check failed: still alive at exit:\n  " + named + "\n");
    ASSERT_NE(kept, nullptr);
    kept->Release();
    kept = nullptr;
  }
}

}  // namespace
}  // namespace zyntest
