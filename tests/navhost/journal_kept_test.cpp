// tests/navhost/journal_kept_test.cpp - a run keeps the journal of a step only when it is read.
//
// The scenarios run in this process through navhost's runner, so that the
// host's count of the journal entries it kept tells what a run spent on its
// journal: nothing for a step whose journal is neither printed nor expected,
// and exactly the calls of a step that expects some.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "host/control/control.h"
#include "tests/support/host_test.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/scenario.h"

namespace zyntest {
namespace {

using JournalKeptTest = HostTest;

// A car with a shared wheel, highlighted twice: the second step expects one
// of its calls; an option step after it makes no platform call worth keeping.
constexpr const char* kScenario = R"json({
  "structure": {
    "references": {"Car": ["Axle", "Axle"], "Axle": ["Wheel", "Wheel"], "Wheel": {"type": "Part"}},
    "trees": {"Tree": {"open": ["Car"]}},
    "sets": {"Shown": ["Car"]}
  },
  "frame": {
    "objects": ["Session"],
    "editors": {"Main": {"path": ["Session", "/Car"]}},
    "windows": {"Nav": {"editor": "Main", "navigator": true, "root": "Shown"}},
    "adapters": {"Highlighter": {"editor": "Main"}},
    "current": {"editor": "Main", "navigator": "Nav"}
  },
  "steps": [
    {"verb": "highlight", "adapter": "Highlighter", "objects": ["Wheel"], "expect": {"status": "S_OK"}},
    {"verb": "highlight", "adapter": "Highlighter", "objects": ["Wheel"],
     "expect": {"status": "S_OK", "journal": ["ZYNIEditor::GetFrmEditor(Main)"]}},
    {"verb": "option", "name": "PLM_Authoring"}
  ]
})json";

navhost::RunReport RunTheScenario(bool journal) {
  navhost::Json scenario;
  navhost::Diagnostics diagnostics;
  EXPECT_TRUE(navhost::ParseScenario(kScenario, scenario, diagnostics));
  navhost::CheckScenario(scenario, navhost::Registry::Get(), diagnostics);
  EXPECT_TRUE(diagnostics.Empty()) << diagnostics.Format("scenario");
  navhost::RunOptions options;
  options.journal = journal;
  return navhost::RunScenarioReport(scenario, "scenario", navhost::Registry::Get(), options);
}

TEST_F(JournalKeptTest, OnlyAStepThatExpectsItsJournalKeepsIt) {
  // The fixture journals the test's own calls: only the run's may count.
  zynhost::control::SetJournalOn(false);
  const std::size_t before = zynhost::control::JournalEntriesKept();
  const navhost::RunReport report = RunTheScenario(/*journal=*/false);
  const std::size_t kept = zynhost::control::JournalEntriesKept() - before;
  ASSERT_EQ(report.steps.size(), 3U);
  EXPECT_TRUE(report.Ok()) << report.error;
  EXPECT_TRUE(report.steps[0].journal.empty());
  EXPECT_TRUE(report.steps[2].journal.empty());
  // The expecting step keeps all of its calls and nothing else is kept: not
  // the sections' calls, not the other steps'.
  EXPECT_GT(report.steps[1].journal.size(), 1U);
  EXPECT_EQ(kept, report.steps[1].journal.size());
}

TEST_F(JournalKeptTest, APrintedJournalIsKeptWholeForEveryStep) {
  zynhost::control::SetJournalOn(false);
  const std::size_t before = zynhost::control::JournalEntriesKept();
  const navhost::RunReport report = RunTheScenario(/*journal=*/true);
  const std::size_t kept = zynhost::control::JournalEntriesKept() - before;
  ASSERT_EQ(report.steps.size(), 3U);
  // Both highlights make the same calls, kept or not.
  EXPECT_EQ(report.steps[0].journal.size(), report.steps[1].journal.size());
  const std::size_t steps = std::accumulate(
      report.steps.begin(), report.steps.end(), std::size_t{0},
      [](std::size_t sum, const navhost::StepReport& step) { return sum + step.journal.size(); });
  // The sections' calls are kept by no run: the first step clears them.
  EXPECT_EQ(kept, steps);
}

}  // namespace
}  // namespace zyntest
