// tests/navhost/runner_test.cpp - a scenario run in this process through navhost's runner, its
// report printed as the options ask.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/host_test.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/scenario.h"

namespace zyntest {
namespace {

using RunnerTest = HostTest;
using ::testing::HasSubstr;

// The exit status starts at -1, so a value that no run has filled in cannot pass for the 0 of a
// successful run.
struct Printed {
  int exit = -1;
  std::string out;
  std::string err;
};

// Checks `text` clean and runs it as the source "zoom.json" with `options`.
Printed RunChecked(const std::string& text, const navhost::RunOptions& options) {
  navhost::Json scenario;
  navhost::Diagnostics diagnostics;
  // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function has
  // to return a Printed.
  EXPECT_TRUE(navhost::ParseScenario(text, scenario, diagnostics));
  // The check reads the scenario that parsing filled in, so it comes second. Both steps add to the
  // same diagnostics, and the one test for emptiness below covers them together.
  navhost::CheckScenario(scenario, navhost::Registry::Get(), diagnostics);
  EXPECT_TRUE(diagnostics.Empty()) << diagnostics.Format("zoom.json");
  std::ostringstream out;
  std::ostringstream err;
  Printed printed;
  printed.exit =
      navhost::RunScenario(scenario, "zoom.json", navhost::Registry::Get(), options, out, err);
  printed.out = out.str();
  printed.err = err.str();
  return printed;
}

// The argument is pasted in as raw JSON, so Zoom("true") expects the boolean true and not the
// string "true". The closing text ends the expectation, the step, the list of steps and the
// scenario, in that order.
std::string Zoom(const char* active) {
  return std::string(R"({"description": "the zoom option", "steps": [
    {"verb": "option", "name": "WED_ZoomCmd", "expect": {"active": )") +
         active + "}}]}";
}

TEST_F(RunnerTest, ARunPrintsItsReportAsTextOrJsonAndGivesItsExitStatus) {
  navhost::RunOptions options;
  const Printed text = RunChecked(Zoom("true"), options);
  EXPECT_EQ(text.exit, 0) << text.err;
  // The step's line repeats its arguments without the verb and the expectation, and the values it
  // read follow beneath.
  EXPECT_THAT(text.out, ::testing::StartsWith("navhost: zoom.json: the zoom option\nstep 1: option "
                                              "{\"name\":\"WED_ZoomCmd\"}\n  active     true\n"));
  EXPECT_THAT(text.out, ::testing::EndsWith("navhost: ok\n"));

  // The same step reads active as true again, so expecting false makes the run fail. An unmet
  // expectation gives exit status 1 and is reported in the output, with both values.
  const Printed failed = RunChecked(Zoom("false"), options);
  EXPECT_EQ(failed.exit, 1);
  EXPECT_THAT(failed.out, HasSubstr("active: expected false, got true"));

  options.json = true;
  const Printed json = RunChecked(Zoom("true"), options);
  EXPECT_EQ(json.exit, 0) << json.err;
  // Parsing throws on anything besides one JSON document, so this also checks that no line of the
  // text report is mixed into the output.
  const navhost::Json report = navhost::Json::parse(json.out);
  EXPECT_EQ(report.at("source"), "zoom.json");
  EXPECT_EQ(report.at("description"), "the zoom option");
  EXPECT_EQ(report.at("steps").at(0).at("results").at("active"), true);
  EXPECT_EQ(report.at("ok"), true);
}

// The scenario does have a step, so the missing "step 1" shows that it was held back and not that
// there was nothing to run. The listing gives the opened reference with its label, its path and
// its type.
TEST_F(RunnerTest, ASceneOnlyRunListsTheSceneAndRunsNoStep) {
  navhost::RunOptions options;
  options.sceneOnly = true;
  const Printed shown = RunChecked(
      R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}}, "steps": [
    {"verb": "option", "name": "WED_ZoomCmd"}]})",
      options);
  EXPECT_EQ(shown.exit, 0) << shown.err;
  EXPECT_THAT(shown.out,
              ::testing::StartsWith("navhost: zoom.json\ntree T\n  - Car  /Car  (Product)\n"));
  EXPECT_THAT(shown.out, ::testing::Not(HasSubstr("step 1")));
}

// A scene that cannot be built lists nothing: the error says which section
// failed, in text and in JSON alike.
TEST_F(RunnerTest, ASceneThatCannotBeBuiltIsListedAsItsError) {
  // The env section bounds a repository at 2 bytes, which the one holding Colour exceeds, so the
  // settings section fails when it saves.
  const std::string scenario = R"js({"env": {"ZYNHOST_MAX_REPOSITORY_BYTES": "2"},
    "settings": {"Nav": {"Colour": "red"}}, "steps": [{"verb": "commit"}]})js";
  const std::string error =
      R"js(cannot build the section "settings": cannot save the settings repository "Nav")js";
  navhost::RunOptions options;
  options.sceneOnly = true;
  const Printed text = RunChecked(scenario, options);
  EXPECT_EQ(text.exit, 1);
  // In text the error goes to the error stream behind the source's name, and the output stays
  // empty so that no partial listing is taken for a scene.
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "zoom.json: " + error + "\n");
  options.json = true;
  const Printed json = RunChecked(scenario, options);
  EXPECT_EQ(json.exit, 1);
  // In JSON the same message is part of the report in the output, without the source's name in
  // front. The empty leaks show that giving up halfway through the scene left no object or string
  // behind.
  const navhost::Json report = navhost::Json::parse(json.out);
  EXPECT_EQ(report.at("ok"), false);
  EXPECT_EQ(report.at("errors").at(0).at("message"), error);
  EXPECT_EQ(report.at("leaks"), navhost::Json::parse(R"js({"objects": [], "bstrs": 0})js"));
  // The scenario ran inside this process, so its env section acted on this process's environment.
  // Unsetting the variable keeps the 2-byte bound from reaching repositories saved later.
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", nullptr);
}

// The listing as JSON names the current editor, window and 3D navigator
// among the others, and a window of no editor.
TEST_F(RunnerTest, ASceneListedAsJsonMarksWhatIsCurrent) {
  navhost::RunOptions options;
  options.sceneOnly = true;
  options.json = true;
  // The three current choices are made to disagree: the current editor is B, the current window W
  // shows editor A, and the current navigator is N. A listing that derived one of them from
  // another would fail.
  const Printed shown = RunChecked(R"js({
    "structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}, "sets": {"Shown": ["Car"]}},
    "frame": {"objects": ["S"], "editors": {"A": {"path": ["S", "/Car"]}, "B": {"path": ["S"]}},
              "windows": {"W": {"editor": "A"}, "N": {"editor": "B", "navigator": true, "root": "Shown"},
                          "X": {"editor": null}},
              "current": {"editor": "B", "window": "W", "navigator": "N"}}})js",
                                   options);
  EXPECT_EQ(shown.exit, 0) << shown.err;
  const navhost::Json listing = navhost::Json::parse(shown.out);
  EXPECT_EQ(listing.at("editors"), navhost::Json::parse(R"js([
    {"name": "A", "current": false, "path": ["S", "/Car"], "selection": []},
    {"name": "B", "current": true, "path": ["S"], "selection": []}])js"));
  // The windows come back sorted by name, N, W, X, although the scenario gives W first. Only the
  // navigator window has the root and currentNavigator keys. X keeps its editor key with a null
  // value, so a window of no editor still has the key.
  EXPECT_EQ(listing.at("windows"), navhost::Json::parse(R"js([
    {"name": "N", "editor": "B", "current": false, "navigator": true, "root": "Shown",
     "currentNavigator": true},
    {"name": "W", "editor": "A", "current": true, "navigator": false},
    {"name": "X", "editor": null, "current": false, "navigator": false}])js"));
}

// Null for the current choices and an adapter's editor: nothing is made
// current and the adapter serves no editor.
TEST_F(RunnerTest, ASceneWithNullCurrentChoicesHasNothingCurrent) {
  navhost::RunOptions options;
  options.sceneOnly = true;
  options.json = true;
  // There is an editor, a plain window and a navigator that could each have been picked by
  // default, so the nulls have something to rule out.
  const Printed shown = RunChecked(R"js({
    "structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}},
    "frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}},
              "windows": {"W": {"editor": "E"}, "N": {"editor": "E", "navigator": true}},
              "adapters": {"H": {"editor": null, "in": "T"}},
              "current": {"editor": null, "window": null, "navigator": null}}})js",
                                   options);
  EXPECT_EQ(shown.exit, 0) << shown.err;
  const navhost::Json listing = navhost::Json::parse(shown.out);
  EXPECT_EQ(listing.at("editors").at(0).at("current"), false);
  for (const navhost::Json& window : listing.at("windows")) {
    EXPECT_EQ(window.at("current"), false);
    // A plain window such as W may lack this key, hence the fallback of false; for the navigator N
    // a value of true would fail.
    EXPECT_FALSE(window.value("currentNavigator", false));
  }
  // at() throws when the key is missing, so the adapter must list its editor as an explicit null.
  EXPECT_EQ(listing.at("adapters").at(0).at("editor"), nullptr);
}

}  // namespace
}  // namespace zyntest
