// tests/navhost/unserved_steps_test.cpp - check warns at the steps a scene cannot serve, and only
// there.
//
// Each row is a scene and its steps; the last step is the one looked at. The
// test checks what check warns of it and then runs the scenario in this
// process: a warned step must answer as the warning said, so that no warning
// cries wolf, and an unwarned one in the same scene answers otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/control/control.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"
#include "tools/navhost/output.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/scenario.h"

namespace zyntest {
namespace {

using UnservedStepsTest = HostTest;

// A car (a PLM root) whose tree is open; the editor Main shows it in the 3D navigator
// window Nav (whose root is a set), Bare has no active path and is shown by
// Rootless, a 3D navigator window without a root.
std::string Scene(const std::string& current, const std::string& steps) {
  return R"json({
  "structure": {"references": {"Car": {"root": true, "children": ["Wheel"]}, "Wheel": {"type": "Part"}},
                "trees": {"Tree": {"open": ["Car"]}}, "sets": {"Set": ["Car"]}},
  "frame": {
    "objects": ["Session"],
    "editors": {"Main": {"path": ["Session", "/Car"]}, "Bare": {}, "Plain": {}},
    "windows": {"Nav": {"editor": "Main", "navigator": true, "root": "Set"},
                "Rootless": {"editor": "Bare", "navigator": true},
                "Flat": {"editor": "Plain", "navigator": true, "root": "Car"}},
    "adapters": {"A": {"editor": "Main"}, "B": {"editor": "Bare", "in": "Tree"},
                 "P": {"editor": "Plain"}},
    "current": )json" +
         current + R"json(
  },
  "steps": )json" +
         steps + "}";
}

struct Row {
  const char* name;
  const char* current;
  const char* steps;
  const char* warning;  // what the warning says of the last step, "" for none
  const char* result;   // the last step's result looked at ("status" for its status)
  const char* answer;   // its value, as JSON text
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const Row kRows[] = {
    {"RootPathWithNoCurrentEditor", "{}", R"([{"verb": "root-path"}])",
     "no editor is current at this step and the step names none: root-path will answer E_FAIL",
     "status", R"("E_FAIL")"},
    {"RootPathNamingItsEditor", "{}", R"([{"verb": "root-path", "editor": "Main"}])", "", "status",
     R"("S_OK")"},
    {"RootPathAfterASetCurrent", "{}",
     R"([{"verb": "set-current", "editor": "Main"}, {"verb": "root-path"}])", "", "status",
     R"("S_OK")"},
    {"RootPathExpectingTheFailure", "{}",
     R"([{"verb": "root-path", "expect": {"status": "E_FAIL"}}])", "", "status", R"("E_FAIL")"},
    {"OpenRootAfterTheCurrentEditorWentNull", R"({"editor": "Main"})",
     R"([{"verb": "set-current", "editor": null}, {"verb": "root-path-for-open"}])",
     "no editor is current at this step and the step names none: root-path-for-open will answer "
     "E_FAIL",
     "status", R"("E_FAIL")"},
    {"FilteredRootWithNoCurrentEditor", "{}", R"([{"verb": "filtered-root"}])",
     "filtered-root will answer E_FAIL", "status", R"("E_FAIL")"},
    {"FilteredRootOfAnEditorWithoutPath", R"({"editor": "Bare"})", R"([{"verb": "filtered-root"}])",
     "the current editor \"Bare\" has no active path: filtered-root will answer E_FAIL", "status",
     R"("E_FAIL")"},
    {"FilteredRootAfterASetPath", R"({"editor": "Bare"})",
     R"([{"verb": "set-path", "editor": "Bare", "path": ["Session", "/Car"]},
         {"verb": "filtered-root"}])",
     "", "status", R"("S_OK")"},
    {"WindowRootWithNoCurrentWindow", "{}", R"([{"verb": "window-root"}])",
     "no 3D navigator window is current at this step: window-root will leave the root as it was "
     "(null)",
     "root", "null"},
    {"WindowRootKeepingWhatItExpects", "{}",
     R"([{"verb": "window-root", "start": "Car", "expect": {"root": "Car"}}])", "", "root",
     R"("Car")"},
    {"WindowRootOfAWindowWithoutRoot", R"({"navigator": "Rootless"})",
     R"([{"verb": "window-root", "start": "Car"}])",
     "the current 3D navigator window \"Rootless\" has no root: window-root will give a null root",
     "root", "null"},
    {"WindowRootOfAWindowWithARoot", R"({"navigator": "Nav"})", R"([{"verb": "window-root"}])", "",
     "root", R"("Set")"},
    {"HighlightThroughAWindowWithoutRoot", "{}",
     R"([{"verb": "highlight", "adapter": "B", "objects": ["Wheel"]}])",
     "adapter \"B\" takes its trees from the 3D navigator window \"Rootless\" that shows its "
     "editor, and that window has no root: the highlight will answer E_FAIL and select nothing",
     "status", R"("E_FAIL")"},
    {"HighlightThroughAWindowWhoseRootIsNoSet", "{}",
     R"([{"verb": "highlight", "adapter": "P", "objects": ["Wheel"]}])",
     "that window has the root \"Car\", which is no set of structure.sets: the highlight will "
     "answer E_FAIL",
     "status", R"("E_FAIL")"},
    {"HighlightThroughAWindowWithASet", "{}",
     R"([{"verb": "highlight", "adapter": "A", "objects": ["Wheel"]}])", "", "status", R"("S_OK")"},
};

class UnservedStepsRows : public UnservedStepsTest, public testing::WithParamInterface<Row> {};

TEST_P(UnservedStepsRows, WarnsAtTheStepThatWillAnswerAsWarned) {
  const Row& row = GetParam();
  const std::string text = Scene(row.current, row.steps);
  navhost::Json scenario;
  navhost::Diagnostics diagnostics;
  navhost::SourcePositions positions;
  ASSERT_TRUE(navhost::ParseScenario(text, scenario, diagnostics, &positions));
  navhost::CheckScenario(scenario, navhost::Registry::Get(), diagnostics);
  ASSERT_TRUE(diagnostics.Empty()) << diagnostics.Format("scenario");

  navhost::Diagnostics warnings;
  navhost::WarnUnservedSteps(scenario, warnings);
  navhost::PlaceDiagnostics(text, positions, warnings);
  const std::size_t last = scenario["steps"].size();
  if (*row.warning == '\0') {
    EXPECT_TRUE(warnings.Empty()) << warnings.Format("scenario", "warning");
  } else {
    ASSERT_EQ(warnings.Items().size(), 1U) << warnings.Format("scenario", "warning");
    const navhost::Diagnostic& warning = warnings.Items()[0];
    EXPECT_THAT(warning.message, testing::HasSubstr(row.warning));
    EXPECT_EQ(navhost::StepOf(warning.pointer), last) << warning.pointer;
    EXPECT_GT(warning.line, 0) << "the warning has no place in the text";
  }

  const navhost::RunReport report =
      navhost::RunScenarioReport(scenario, "scenario", navhost::Registry::Get(), {});
  ASSERT_EQ(report.steps.size(), last) << report.error;
  const navhost::StepReport& step = report.steps.back();
  const navhost::Json answer = std::string(row.result) == "status"
                                   ? navhost::Json(zynhost::control::StatusName(step.result.status))
                                   : step.result.results.value(row.result, navhost::Json());
  EXPECT_EQ(answer, navhost::Json::parse(row.answer));
}

INSTANTIATE_TEST_SUITE_P(Scenes, UnservedStepsRows, testing::ValuesIn(kRows), RowName());

}  // namespace
}  // namespace zyntest
