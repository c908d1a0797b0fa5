// tests/navhost/update_test.cpp - navhost run --update and navhost diff, end to end on the built
// binary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/program_outcome.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The tests run the built binary as a separate process, so what they can check is its exit code,
// its two output streams and the files it leaves. Across them exit 0 means nothing is wrong, 1
// that a step fails or two reports differ, and 2 that the command line or an input cannot be used.
// Reports are written straight into SettingsDir() and scenarios into a folder below it, so a
// listing or a suite run of that folder meets scenarios only.
class NavhostUpdateTest : public HostTest {
 protected:
  // CI is set to empty by default because run --update refuses to rewrite when CI is "true";
  // without the entry the outcome could depend on the machine the tests run on. A caller that
  // passes its own environment replaces this entry and has to name CI itself.
  Outcome Navhost(const std::vector<std::string>& arguments,
                  const std::vector<zynhost::os::EnvironmentEntry>& environment = {{"CI", ""}}) {
    return RunProgram(zynhost::os::PathFromUtf8(NAVHOST_BINARY), arguments, environment,
                      SettingsDir());
  }

  // A scenario file named `name` holding `text`, in a folder of the test's own.
  std::string Scenario(const std::string& text, const std::string& name = "scenario.json") {
    // The folder stands apart from the reports and schemas the tests keep in SettingsDir(), which
    // matters where its names are listed or it is run as a suite.
    const std::filesystem::path folder = SettingsDir() / "scenarios";
    std::filesystem::create_directories(folder);
    // A second call with the same name writes over the first file, so a test that needs two
    // scenarios side by side has to name them apart.
    WriteBytes(folder / name, text);
    return (folder / name).string();
  }
};

// The layout of the file is kept byte for byte: a step without expect gains
// one at its end, a failed member is rewritten where it stands, a member that
// held keeps its own spelling ("0x0"), and an expected raise that did not
// come becomes false with the results added after it.
constexpr const char* kLists = R"({
  "description": "lists",
  "steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"]},
    {"verb": "get-list",   "repo": "R", "keys": ["A", "B"],
     "expect": {"status":"S_OK",  "values": ["x"]}},
    {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "note": "held",
     "expect": {
       "status": "0x0",
       "values": ["x", "y"]
     }},
    {"verb": "get-list", "repo": "R", "keys": ["A"],
     "expect": {
       "status": "S_OK"
     }},
    {"verb": "option", "name": "WED_ZoomCmd",
     "expect": {"raised": true}}
  ]
}
)";

// The raw strings are compared whole, so a change of spacing, member order or line breaks in
// kLists has to be made in the expected text as well, and the line numbers in the expected output
// follow from it.
TEST_F(NavhostUpdateTest, AnUpdateRewritesOnlyWhatTheRunObservedAndListsEachPlace) {
  const std::string file = Scenario(kLists);
  // Exit 0 although three expectations did not hold before the run: a failed step whose expect
  // could be rewritten counts as updated, not as failed.
  const Outcome update = Navhost({"run", "--update", file});
  EXPECT_EQ(update.exit, 0) << update.out << update.err;
  EXPECT_EQ(ReadBytes(file), R"({
  "description": "lists",
  "steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"], "expect": {"status": "S_OK"}},
    {"verb": "get-list",   "repo": "R", "keys": ["A", "B"],
     "expect": {"status":"S_OK",  "values": ["x", "y"]}},
    {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "note": "held",
     "expect": {
       "status": "0x0",
       "values": ["x", "y"]
     }},
    {"verb": "get-list", "repo": "R", "keys": ["A"],
     "expect": {
       "status": "E_INVALIDARG",
       "values": []
     }},
    {"verb": "option", "name": "WED_ZoomCmd",
     "expect": {"raised": false, "active": true}}
  ]
}
)");
  EXPECT_EQ(update.out, "navhost: " + file + ": lists\n" +  //
                            file + ":4: /steps/0/expect/status: added \"S_OK\"\n" + file +
                            ":6: /steps/1/expect/values: [\"x\"] -> [\"x\", \"y\"]\n" + file +
                            ":14: /steps/3/expect/status: \"S_OK\" -> \"E_INVALIDARG\"\n" + file +
                            ":15: /steps/3/expect/values: added []\n" + file +
                            ":18: /steps/4/expect/raised: true -> false\n" + file +
                            ":18: /steps/4/expect/active: added true\n" +
                            "navhost: 4 steps updated (6 places), 1 passed, 0 failed\n");
  // The exact list also shows that no temporary file stays beside the scenario.
  EXPECT_EQ(NamesIn(SettingsDir() / "scenarios"), std::vector<std::string>{"scenario.json"});

  // What was written holds, and nothing is left to update.
  const Outcome again = Navhost({"run", file});
  EXPECT_EQ(again.exit, 0) << again.out;
  // A second update counts all five steps as passed, so the members written by the first are read
  // back as equal to what the run gives, the empty list and "raised": false included.
  EXPECT_THAT(Navhost({"run", "--update", file}).out,
              HasSubstr("navhost: nothing updated, 5 passed, 0 failed\n"));
}

// Members added to a file with CR LF line ends are laid out with CR LF too.
TEST_F(NavhostUpdateTest, AddedMembersFollowTheFilesLineEnds) {
  // The line ends are spelled as escapes because a raw string would hold plain LF, and the test
  // would then no longer cover CR LF.
  const std::string file = Scenario(
      "{\r\n  \"steps\": [\r\n    {\"verb\": \"nav-color\",\r\n     \"expect\": {\r\n"
      "       \"hex\": \"#000000\"\r\n     }}\r\n  ]\r\n}\r\n");
  const Outcome update = Navhost({"run", "--update", file});
  EXPECT_EQ(update.exit, 0) << update.out << update.err;
  // Each added member gets its own line with the seven spaces of "hex", since that is how the
  // object is laid out already. The numbers agree with the color: D4 is 212 and 212/255 is about
  // 0.8313725, DF is 223 and 223/255 is about 0.8745098.
  EXPECT_EQ(
      ReadBytes(file),
      "{\r\n  \"steps\": [\r\n    {\"verb\": \"nav-color\",\r\n     \"expect\": {\r\n"
      "       \"hex\": \"#D4D4DF\",\r\n       \"red\": 0.83137256,\r\n"
      "       \"green\": 0.83137256,\r\n       \"blue\": 0.8745098\r\n     }}\r\n  ]\r\n}\r\n");
}

// A todo step, a step that raised unexpectedly and one --step leaves out are
// never rewritten, each with a line saying why; those that failed still fail
// the run.
TEST_F(NavhostUpdateTest, StepsThatMustNotBeRewrittenAreListedWithWhy) {
  const std::string text = R"({"steps": [
  {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"], "expect": {"status": "S_OK"}},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "todo": "lists are not read yet",
   "expect": {"status": "E_FAIL"}},
  {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "raise": true},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"status": "E_FAIL"}},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "note": "the second read",
   "expect": {"status": "E_FAIL"}},
  {"verb": "get-list", "repo": "R", "keys": ["B"], "note": "one key", "expect": {"status": "E_FAIL"}}
]})";
  const std::string file = Scenario(text);
  // "second" is no list of numbers, so it is looked for in the notes and selects step 5 by "the
  // second read".
  const Outcome update = Navhost({"run", "--update", "--step", "second", file});
  EXPECT_EQ(update.exit, 1) << update.out << update.err;
  EXPECT_THAT(update.out, HasSubstr(file + ":3: /steps/1: step 2 not updated: a todo step "
                                           "(lists are not read yet)\n"));
  EXPECT_THAT(update.out, HasSubstr(file + ":6: /steps/3: step 4 not updated: it raised "
                                           "unexpectedly: injected fault: "
                                           "ZYNSysSettingRepository::ReadAttr raised\n"));
  // A changed place is reported at the line of the member itself, here the second line of step 5,
  // while a step that is not updated is reported at the line where the step begins.
  EXPECT_THAT(update.out, HasSubstr(file + ":8: /steps/4/expect/status: \"E_FAIL\" -> \"S_OK\"\n"));
  EXPECT_THAT(update.out,
              HasSubstr(file + ":9: /steps/5: step 6 not updated: --step leaves it out\n"));
  // The six steps add up: step 5 is updated in two places (status changed, values added), steps 1
  // and 3 pass, steps 4 and 6 fail, and step 2 is the known failure. The two failures give the
  // exit code 1.
  EXPECT_THAT(update.out, HasSubstr("navhost: 1 step updated (2 places), 2 passed, 2 failed, "
                                    "1 known failure; FAILED\n"));
  std::string expected = text;
  // "E_FAIL" occurs several times in the text, so the search takes in the start of the following
  // step, the one with the single key B, to hit the one in step 5. The 8 is the length of "E_FAIL"
  // with its quotes; the values member goes in with the new status.
  expected.replace(expected.find("\"E_FAIL\"}},\n  {\"verb\": \"get-list\", \"repo\": \"R\", "
                                 "\"keys\": [\"B\"]"),
                   8, R"("S_OK", "values": ["x", "y"])");
  EXPECT_EQ(ReadBytes(file), expected);

  // By number, the steps named are rewritten, and only they.
  const std::string byNumber = Scenario(text, "by-number.json");
  // The selection is written with an equals sign here and as a separate argument above; both forms
  // are taken. Step 1 is selected too but already holds, so the change to look for is in step 6.
  EXPECT_THAT(Navhost({"run", "--update", "--step=1,6", byNumber}).out,
              HasSubstr(byNumber + ":9: /steps/5/expect/status: \"E_FAIL\" -> \"E_INVALIDARG\"\n"));
  // Step 5, rewritten in the run above, keeps its wrong status here because 5 is not among the
  // numbers given.
  EXPECT_THAT(ReadBytes(byNumber), HasSubstr(R"("note": "the second read",
   "expect": {"status": "E_FAIL"}})"));
  EXPECT_THAT(
      ReadBytes(byNumber),
      HasSubstr(R"("note": "one key", "expect": {"status": "E_INVALIDARG", "values": []}})"));
}

// The journal the update writes is the step's, call by call, and the next
// run meets it.
TEST_F(NavhostUpdateTest, UpdateJournalWritesTheCallsTheStepMade) {
  // The expected journal names a write, which a read of the list does not make, so step 2 fails on
  // its journal while its status holds.
  const std::string file = Scenario(R"({"steps": [
  {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"]},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"],
   "expect": {"status": "S_OK", "journal": ["ZYNSysSettingRepository::WriteAttr"]}}
]})");
  // Without the option the expected call that was not made still fails.
  const Outcome plain = Navhost({"run", "--update", "--step=2", file});
  EXPECT_EQ(plain.exit, 1) << plain.out << plain.err;
  EXPECT_THAT(plain.out,
              HasSubstr(file + ":4: /steps/1/expect/journal: step 2 still fails: its "
                               "journal does not hold (--update=journal rewrites it)\n"));
  // A step that still fails is not counted as updated even though a place in it was written, hence
  // 0 steps beside 1 place. Step 1 is left out by --step=2 and passes, as it expects nothing.
  EXPECT_THAT(plain.out,
              HasSubstr("navhost: 0 steps updated (1 place), 1 passed, 1 failed; FAILED\n"));

  // This run starts from the file the previous one left, and without --step, so step 1 gains an
  // expect with a journal too.
  const Outcome update = Navhost({"run", "--update=journal", file});
  EXPECT_EQ(update.exit, 0) << update.out << update.err;
  EXPECT_THAT(update.out, HasSubstr(file + ":10: /steps/1/expect/journal: rewritten: 1 call\n"));
  const nlohmann::json scenario = nlohmann::json::parse(ReadBytes(file));
  // The journals are compared with those of a fresh run instead of with fixed text, so the test
  // does not need changing when the host makes other calls. That run also has to be ok, which
  // shows that the written journals are met.
  const nlohmann::json report =
      nlohmann::json::parse(Navhost({"run", file, "--json", "--journal"}).out);
  EXPECT_EQ(report.at("ok"), true);
  for (std::size_t step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(scenario.at("steps")[step].at("expect").at("journal"),
              report.at("steps")[step].at("journal"));
  }
  // A journal is laid out with one call a line even when the step around it stands on a single
  // line.
  EXPECT_THAT(ReadBytes(file), HasSubstr("\"values\": [\"x\", \"y\"], \"expect\": "
                                         "{\"status\": \"S_OK\", \"journal\": [\n    \""));
}

// Snapshots are never recorded on CI, unless forced; a command line that
// cannot update names why and changes nothing.
TEST_F(NavhostUpdateTest, AnUpdateRefusesOnCiUnlessForcedAndWhatItCannotDo) {
  const std::string text = R"({"steps": [{"verb": "nav-color", "expect": {"hex": "#000000"}}]})";
  const std::string file = Scenario(text);
  // The environment given here takes the place of the default, so CI is "true" for this run and
  // for the forced one below.
  const Outcome refused = Navhost({"run", "--update", file}, {{"CI", "true"}});
  EXPECT_EQ(refused.exit, 2);
  EXPECT_THAT(refused.err, HasSubstr("--update does not rewrite scenarios on CI (CI is set)"));
  // The refusal must come before anything is written: the file is compared byte for byte, not just
  // the message.
  EXPECT_EQ(ReadBytes(file), text);
  const Outcome forced = Navhost({"run", "--update", "--force", file}, {{"CI", "true"}});
  EXPECT_EQ(forced.exit, 0) << forced.err;
  EXPECT_THAT(ReadBytes(file), Not(HasSubstr("#000000")));

  // Each row spoils one thing: a dash in place of a file, a report on standard output, an unknown
  // value of --update, --step without --update, a command other than run, and an HTML report. A
  // new row needs at least three arguments, as the trace below reads the second and the third.
  const std::vector<std::vector<std::string>> refusals = {
      {"run", "--update", "-"},      {"run", "--update", "--json", file},
      {"run", "--update=all", file}, {"run", "--step=2", file},
      {"check", "--update", file},   {"run", "--update", "--html=r.html", file},
  };
  for (const std::vector<std::string>& arguments : refusals) {
    SCOPED_TRACE(arguments[1] + " " + arguments[2]);
    // CI is empty in these runs, so the exit code 2 comes from the arguments and not from the
    // refusal on CI.
    EXPECT_EQ(Navhost(arguments).exit, 2);
  }
}

// The document --json-file keeps of an update says what it wrote, and holds
// to the report schema.
TEST_F(NavhostUpdateTest, TheReportOfAnUpdateListsItsPlacesAndValidates) {
  const std::string file = Scenario(kLists);
  const std::filesystem::path document = SettingsDir() / "update.json";
  ASSERT_EQ(Navhost({"run", "--update", file, "--json-file", document.string()}).exit, 0);
  const nlohmann::json update = nlohmann::json::parse(ReadBytes(document)).at("update");
  EXPECT_EQ(update.at("updated"), 4);
  EXPECT_EQ(update.at("passed"), 1);
  // The second place is the first one in step 2; index 0 is the status added to step 1. Comparing
  // parsed JSON leaves the order of the members open.
  EXPECT_EQ(update.at("places")[1],
            nlohmann::json::parse(R"({"pointer": "/steps/1/expect/values", "line": 6,
                                      "message": "[\"x\"] -> [\"x\", \"y\"]"})"));
  // The build puts the interpreter's path into the macro; an empty text or one with NOTFOUND in it
  // means none was found. The skip comes after the checks above, so those count on a machine
  // without Python too.
  const std::string python = NAVHOST_PYTHON3;
  if (python.empty() || python.find("NOTFOUND") != std::string::npos)
    GTEST_SKIP() << "needs python3 with jsonschema";
  const std::filesystem::path schema = SettingsDir() / "report.schema.json";
  // The schema is the one the binary itself prints, so the report and its schema are checked
  // against each other as built.
  WriteBytes(schema, Navhost({"schema", "--report"}).out);
  const std::filesystem::path out = SettingsDir() / "validated.out";
  int exit = -1;
  // RunProcess gives back an error that is true when the process could not be run, so the
  // assertion wants false. The script's output is collected in one file, which the last check
  // prints when validation fails.
  ASSERT_FALSE(zynhost::os::RunProcess(
      python,
      {std::string(NAVHOST_TESTS) + "/validate_reports.py", schema.string(), document.string()}, {},
      {zynhost::os::NullDevice(), out, out}, &exit));
  // The script leaves with 77 when it cannot validate for want of jsonschema, which is a skip and
  // not a failure.
  if (exit == 77) GTEST_SKIP() << "needs python3 with jsonschema";
  EXPECT_EQ(exit, 0) << ReadBytes(out);
}

// A suite updates each scenario in its own run and counts the updated ones
// apart from those that passed.
TEST_F(NavhostUpdateTest, ASuiteCountsTheScenariosItUpdated) {
  // Only a.json has an expectation that does not hold; b.json already agrees with its run, so the
  // suite counts one updated and one passed.
  Scenario(R"({"steps": [{"verb": "nav-color", "expect": {"hex": "#000000"}}]})", "a.json");
  Scenario(R"({"steps": [{"verb": "option", "name": "WED_ZoomCmd", "expect": {"active": true}}]})",
           "b.json");
  const Outcome suite = Navhost({"run", "--update", (SettingsDir() / "scenarios").string()});
  EXPECT_EQ(suite.exit, 0) << suite.out << suite.err;
  EXPECT_THAT(suite.out, HasSubstr("/steps/0/expect/hex: \"#000000\" -> "));
  // The line break at the front ties the match to the start of a line, so a count such as "11
  // passed" would not be taken for "1 passed".
  EXPECT_THAT(suite.out, HasSubstr("\n1 passed, 0 failed, 1 updated\n"));
  // After the first run both files hold, so the second counts two passed and none updated.
  EXPECT_THAT(Navhost({"run", "--update", (SettingsDir() / "scenarios").string()}).out,
              HasSubstr("\n2 passed, 0 failed, 0 updated\n"));
}

// An object result is written member by member in the scenario's order, and
// the rewritten scenario then passes; a --step that selects no step says so
// and rewrites nothing.
TEST_F(NavhostUpdateTest, AnUpdateWritesAnObjectResultAndWarnsOfAStepSelectingNothing) {
  const std::string text = R"({"settings": {"QXRNavigator": {"Nav3DHDDensityCV": [3]}},
 "env": {"HBQ_ApplyFilterOnExplore": null, "QXRNav_CloudOnPremise": null, "ZYNHOST_CLOUD": null},
 "structure": {"references": {"Car": ["Body"], "Body": {"type": "Part"}}},
 "steps": [{"verb": "open", "object": "Car", "filter": {"depth": 1}}]})";
  // There is one step, so number 9 selects nothing. The step expects nothing and cannot fail,
  // which leaves exit 0 with the warning as the whole of standard error.
  const std::string none = Scenario(text, "none.json");
  const Outcome unselected = Navhost({"run", "--update", "--step", "9", none});
  EXPECT_EQ(unselected.exit, 0) << unselected.err;
  EXPECT_EQ(unselected.err, none + ": warning: --step \"9\" selects no step\n");
  EXPECT_EQ(ReadBytes(none), text);

  const std::string file = Scenario(text);
  const Outcome update = Navhost({"run", "--update", file});
  EXPECT_EQ(update.exit, 0) << update.err;
  // The match ends at the opening bracket of "callback", so the calls listed in it are not fixed
  // by this test. The object "load" is written on one line because the step's own object is.
  EXPECT_THAT(ReadBytes(file),
              HasSubstr(R"("expect": {"status": "S_OK", "load": {"identifiers": ["Car"], )"
                        R"("densityLevel": 2, "applyFilterOnExplore": 0, "state": 2, )"
                        R"("committed": true, "loaded": ["Car", "Body.1", "Body"], )"
                        R"("roots": ["Car"]}, "callback": [)"));
  const Outcome again = Navhost({"run", file});
  EXPECT_EQ(again.exit, 0) << again.out;
}

// Two reports of one scenario: per step, the first journal call that
// differs and each result that differs; exit 1 for a difference, 0 for none.
TEST_F(NavhostUpdateTest, DiffNamesTheFirstCallAndTheResultsThatDiffer) {
  // Both lambdas are used with the same name s.json, so each call writes over the scenario of the
  // one before. That works because report runs the file at once and keeps the outcome under a name
  // of its own.
  const auto scenario = [&](const std::string& stored, const std::string& name) {
    return Scenario(R"({"settings": {"R": {)" + stored + R"(}}, "steps": [
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"]},
  {"verb": "nav-color"}]})",
                    name);
  };
  const auto report = [&](const std::string& file, const std::string& name) {
    const Outcome run = Navhost({"run", file, "--json", "--journal"});
    const std::filesystem::path path = SettingsDir() / name;
    WriteBytes(path, run.out);
    return path.string();
  };
  // A list is stored under its keys joined by a bar, with a bar before each value: keys A and B
  // with x and y are "A|B": "|x|y".
  const std::string before = report(scenario(R"("A|B": "|x|y")", "s.json"), "before-report.json");
  const std::string same = report(scenario(R"("A|B": "|x|y")", "s.json"), "same-report.json");
  // With only C stored, the read of A|B finds nothing: ReadAttr gives -1 in place of 1, and the
  // step answers E_FAIL with an empty list.
  const std::string after = report(scenario(R"("C": "|q")", "s.json"), "after-report.json");

  const Outcome none = Navhost({"diff", before, same});
  EXPECT_EQ(none.exit, 0) << none.out << none.err;
  EXPECT_THAT(none.out, HasSubstr("navhost diff: no difference in 2 steps\n"));

  const Outcome differs = Navhost({"diff", before, after});
  EXPECT_EQ(differs.exit, 1) << differs.out << differs.err;
  // The first two calls are alike, so the third is the one named, and later calls are not listed.
  // Name and arguments agree there, so it is the result that is said to differ.
  EXPECT_THAT(
      differs.out,
      HasSubstr("step 1: get-list {\"repo\":\"R\",\"keys\":[\"A\",\"B\"]}\n"
                "  journal call 3: its result differs\n    " +
                before + ": ZYNSysSettingRepository::ReadAttr(R, A|B) -> 1\n    " + after +
                ": ZYNSysSettingRepository::ReadAttr(R, A|B) -> -1\n"
                "  status differs\n    " +
                before + ": \"S_OK\"\n    " + after + ": \"E_FAIL\"\n  values differs\n    " +
                before + ": [\"x\", \"y\"]\n    " + after + ": []\n"));
  // The color step is the same in both reports, and a step without a difference is not printed.
  EXPECT_THAT(differs.out, Not(HasSubstr("step 2")));
  EXPECT_THAT(differs.out, HasSubstr("navhost diff: 1 of 2 steps differs\n"));
}

// A result that is an object differs when one of its members does; what a
// run left alive is counted in the singular and the plural, naming at most
// three of the objects.
TEST_F(NavhostUpdateTest, DiffComparesEachMemberOfAResultAndWhatWasLeftAlive) {
  // The density is a setting of the scenario and not an argument of a step, so the two reports
  // still count as being of one scenario although their files and settings are different.
  const auto report = [&](int density, const std::string& name) {
    const std::string scenario = Scenario(
        R"({"settings": {"QXRNavigator": {"Nav3DHDDensityCV": [)" + std::to_string(density) +
            R"(]}}, "env": {"HBQ_ApplyFilterOnExplore": null, "QXRNav_CloudOnPremise": null,
  "ZYNHOST_CLOUD": null}, "structure": {"references": {"Car": ["Body"], "Body": {"type": "Part"}}},
  "steps": [{"verb": "open", "object": "Car", "filter": {"depth": 1}},
            {"verb": "open", "object": "Body", "filter": {"depth": 1}}]})",
        name + ".json");
    std::filesystem::path path = SettingsDir() / (name + "-report.json");
    WriteBytes(path, Navhost({"run", scenario, "--json"}).out);
    return path;
  };
  const std::filesystem::path three = report(3, "three");
  const std::filesystem::path six = report(6, "six");
  const Outcome densities = Navhost({"diff", three.string(), six.string()});
  EXPECT_EQ(densities.exit, 1) << densities.out << densities.err;
  // The level in the result is one less than the setting: 3 gives 2 here, and 6 gives 5 in the
  // other report.
  EXPECT_THAT(densities.out, HasSubstr("  load differs\n    " + three.string() +
                                       ": identifiers=[\"Car\"] densityLevel=2 "));
  EXPECT_THAT(densities.out,
              HasSubstr("\n    " + six.string() + ": identifiers=[\"Car\"] densityLevel=5 "));
  EXPECT_THAT(densities.out, HasSubstr("\nnavhost diff: 2 of 2 steps differ\n"));

  // The rows cover the edges of the wording: one is singular, zero and more are plural, three
  // objects are all named, and a fourth turns into dots while still being counted.
  const struct {
    const char* leaks;
    const char* text;
  } cases[] = {
      {R"({"objects": [{"class": "ZYNPLMSession", "serial": 7, "references": 1}], "bstrs": 1})",
       "1 object (ZYNPLMSession #7), 1 BSTR"},
      {R"({"objects": [{"class": "A", "serial": 1, "references": 1},
                       {"class": "B", "serial": 2, "references": 1},
                       {"class": "C", "serial": 3, "references": 2},
                       {"class": "D", "serial": 4, "references": 1}], "bstrs": 2})",
       "4 objects (A #1, B #2, C #3, ...), 2 BSTRs"},
      {R"({"objects": [{"class": "A", "serial": 1, "references": 1},
                       {"class": "B", "serial": 2, "references": 1},
                       {"class": "C", "serial": 3, "references": 2}], "bstrs": 0})",
       "3 objects (A #1, B #2, C #3), 0 BSTRs"},
      {R"({"objects": [], "bstrs": 3})", "0 objects, 3 BSTRs"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    // Starting from the real report each time keeps the steps equal, so the leaks put in below are
    // the only difference. The ordered type keeps the members in the order they were printed.
    nlohmann::ordered_json leaking = nlohmann::ordered_json::parse(ReadBytes(three));
    leaking["leaks"] = nlohmann::ordered_json::parse(row.leaks);
    const std::filesystem::path path = SettingsDir() / "leaking-report.json";
    WriteBytes(path, leaking.dump());
    const Outcome outcome = Navhost({"diff", three.string(), path.string()});
    EXPECT_EQ(outcome.exit, 1) << outcome.out << outcome.err;
    EXPECT_THAT(outcome.out,
                HasSubstr("leaks at exit\n    " + three.string() + ": nothing alive\n    " +
                          path.string() + ": " + row.text + "\n"));
    // No step differs, yet the exit code is 1: a difference outside the steps counts as one and
    // changes the closing line.
    EXPECT_THAT(outcome.out,
                HasSubstr("\nnavhost diff: 0 of 2 steps differ, and what is listed after them\n"));
  }
}

// A call that only one of the journals has, after the calls both made alike,
// is named with the number of calls of each.
TEST_F(NavhostUpdateTest, DiffNamesACallOnlyOneJournalHas) {
  const std::string scenario = Scenario(R"({"steps": [{"verb": "nav-color"}]})");
  const std::filesystem::path full = SettingsDir() / "full-report.json";
  WriteBytes(full, Navhost({"run", scenario, "--json", "--journal"}).out);
  nlohmann::ordered_json report = nlohmann::ordered_json::parse(ReadBytes(full));
  nlohmann::ordered_json& journal = report["steps"][0]["journal"];
  // The expected texts below are written for two calls, so the test stops here if the verb comes
  // to make another number of them.
  ASSERT_EQ(journal.size(), 2U);
  // The text has to be copied before the erase, which removes the element it is read from.
  const std::string last = journal[1].get<std::string>();
  journal.erase(1);
  const std::filesystem::path cut = SettingsDir() / "cut-report.json";
  WriteBytes(cut, report.dump());
  for (const bool longerFirst : {true, false}) {
    SCOPED_TRACE(longerFirst);
    const std::string a = (longerFirst ? full : cut).string();
    const std::string b = (longerFirst ? cut : full).string();
    const Outcome outcome = Navhost({"diff", a, b});
    EXPECT_EQ(outcome.exit, 1) << outcome.err;
    // The file named is the one that has the call, while the counts follow the order of the
    // arguments: "(2 calls, 1)" when the longer report comes first and "(1 call, 2)" when it comes
    // second.
    std::string expected = "step 1: nav-color\n  journal call 2: only in ";
    expected += (longerFirst ? a : b) + (longerFirst ? " (2 calls, 1)" : " (1 call, 2)");
    expected += "\n    " + a + ": " + (longerFirst ? last : "(none)");
    expected += "\n    " + b + ": " + (longerFirst ? "(none)" : last) + "\n";
    EXPECT_THAT(outcome.out, HasSubstr(expected));
  }
}

// Each kind of difference between a report and one changed from it, as diff
// names it: a raise, a status or a result only one has, a journal call that
// is another or has other arguments, numbers within the tolerance or past
// it, a run that stopped early, a journal only one report has.
TEST_F(NavhostUpdateTest, DiffNamesEachKindOfDifference) {
  const std::string scenario = Scenario(
      R"({"steps": [{"verb": "nav-color"}, {"verb": "get-list", "repo": "R", "keys": ["A"]}]})");
  const std::filesystem::path base = SettingsDir() / "base-report.json";
  WriteBytes(base, Navhost({"run", scenario, "--json", "--journal"}).out);
  using Report = nlohmann::ordered_json;
  Report original = Report::parse(ReadBytes(base));
  // The two cases at the edge of the tolerance add to the value the run really gave, so they hold
  // whatever the color is.
  const double redValue = original["steps"][0]["results"]["red"].get<double>();
  // Made-up results: for the tolerance near 0 and far from it, and an object.
  original["steps"][0]["results"]["zero"] = 0;
  // These members go into the original, which each case copies, so they are equal on both sides
  // unless the case changes them.
  original["steps"][0]["results"]["large"] = 1e6;
  original["steps"][0]["results"]["object"] = {{"a", 1}};
  const struct {
    const char* name;
    std::function<void(Report&)> change;
    int exit;
    std::string printed;  // on standard output (<A> and <B> for the files' names)
    std::string noted;
  } cases[] = {
      {"raise", [](Report& r) { r["steps"][1]["raised"] = "E_FAIL"; }, 1,
       "step 2: get-list {\"repo\":\"R\",\"keys\":[\"A\"]}\n  raised differs\n    <A>: did not "
       "raise\n    <B>: raised \"E_FAIL\"\nnavhost diff: 1 of 2 steps differs\n",
       ""},
      {"status only in A", [](Report& r) { r["steps"][1].erase("status"); }, 1,
       "  status differs\n    <A>: \"E_INVALIDARG\"\n    <B>: (none)\n", ""},
      {"result only in B", [](Report& r) { r["steps"][0]["results"]["extra"] = 1; }, 1,
       "step 1: nav-color\n  extra differs\n    <A>: (none)\n    <B>: 1\n", ""},
      {"result only in A", [](Report& r) { r["steps"][1]["results"].erase("values"); }, 1,
       "  values differs\n    <A>: []\n    <B>: (none)\n", ""},
      {"another call",
       [](Report& r) { r["steps"][0]["journal"][0] = "ZYNSysSettingRepository::ReadAttr(R) -> 1"; },
       1, "  journal call 1: another call\n    <A>: ZYNSysSettingRepository::GetRepository(", ""},
      {"other arguments",
       [](Report& r) {
         // The function is the same as in the original call and only what stands in the brackets
         // is other, which diff words differently from a call of another function, as in the case
         // before.
         r["steps"][0]["journal"][0] =
             "ZYNSysSettingRepository::GetRepository(QXRNavigator, 1) -> QXRNavigator";
       },
       1,
       "  journal call 1: its arguments differ\n    <A>: ZYNSysSettingRepository::GetRepository(",
       ""},
      {"within the tolerance",
       [&](Report& r) {
         // The tolerance is 1e-5 near zero and grows with large numbers: 0 against 1e-5 is still
         // equal, and at 1e6 a difference of 5 is below 1e6 * 1e-5 = 10. The next case adds 2e-5
         // to a value below 1, which is past it.
         r["steps"][0]["results"]["red"] = redValue + 1e-6;
         r["steps"][0]["results"]["zero"] = 1e-5;  // the tolerance itself
         r["steps"][0]["results"]["large"] = 1e6 + 5;
       },
       0, "navhost diff: no difference in 2 steps\n", ""},
      {"past the tolerance", [&](Report& r) { r["steps"][0]["results"]["red"] = redValue + 2e-5; },
       1, "  red differs\n    <A>: 0.831373\n    <B>: 0.831393\n", ""},
      {"objects of other sizes",
       [](Report& r) {
         r["steps"][0]["results"]["object"] = {{"a", 1}, {"b", 2}};
       },
       1, "  object differs\n", ""},
      {"stopped early",
       [](Report& r) {
         // The "stopped" member is what makes a missing step acceptable. Without it, reports with
         // different numbers of steps are refused as being of different scenarios, with exit 2.
         r["steps"].erase(1);
         r["stopped"] = {{"step", 1}, {"journalLimit", 500000}, {"message", "the journal is full"}};
       },
       1,
       "steps\n    <A>: 2 steps ran\n    <B>: 1 step ran (\"the journal is full\")\nnavhost diff: "
       "0 of "
       "2 "
       "steps differ, and what is listed after them\n",
       ""},
      {"journal only in A",
       [](Report& r) {
         // A missing journal is no difference: the exit code stays 0 and the note goes to standard
         // error, naming the report that lacks it.
         for (auto& step : r["steps"]) step.erase("journal");
       },
       0, "navhost diff: no difference in 2 steps\n",
       "navhost diff: <B> has no journal (run it with --journal): journals not compared\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Report changed = original;
    row.change(changed);
    const std::string a = (SettingsDir() / "a-report.json").string();
    const std::string b = (SettingsDir() / "b-report.json").string();
    WriteBytes(a, original.dump());
    WriteBytes(b, changed.dump());
    // The names of the files are known only while the test runs, so the table holds marks of three
    // characters that are replaced here. The search starts again from the front after each
    // replacement and ends because a path does not hold a mark.
    const auto named = [&](std::string text) {
      for (const auto& [mark, file] : {std::pair{"<A>", a}, std::pair{"<B>", b}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
          text.replace(at, 3, file);
      }
      return text;
    };
    const Outcome outcome = Navhost({"diff", a, b});
    EXPECT_EQ(outcome.exit, row.exit) << outcome.out << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr(named(row.printed)));
    // Standard error is compared whole, so a case with an empty note also shows that diff said
    // nothing there.
    EXPECT_EQ(outcome.err, named(row.noted));
  }

  // Neither report holds a journal: the note says so of both.
  Report bare = original;
  for (auto& step : bare["steps"]) step.erase("journal");
  const std::string bareFile = (SettingsDir() / "bare-report.json").string();
  WriteBytes(bareFile, bare.dump());
  // The same file on both sides leaves nothing else to differ, so the note is all that is tested.
  const Outcome outcome = Navhost({"diff", bareFile, bareFile});
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  EXPECT_EQ(outcome.err,
            "navhost diff: neither report holds a journal (run them with --journal): journals "
            "not compared\n");
}

// A step's arguments are the same in whatever order their members come: the
// two reports are of one scenario.
TEST_F(NavhostUpdateTest, DiffTakesTheArgumentsOfAStepInAnyOrder) {
  const auto report = [&](const std::string& step, const std::string& name) {
    const std::string scenario = Scenario(
        R"({"structure": {"references": {"Car": ["Body"], "Body": {"type": "Part"}}}, "steps": [)" +
            step + "]}",
        name + ".json");
    std::filesystem::path path = SettingsDir() / (name + "-report.json");
    WriteBytes(path, Navhost({"run", scenario, "--json"}).out);
    return path.string();
  };
  const std::string before = report(
      R"({"verb": "open", "object": "Car", "filter": {"depth": 1, "types": ["Part"]}})", "a");
  // The order is changed at both levels, in the step and in its filter. The list of types has a
  // single entry, so nothing is said here about the order within a list.
  const std::string after = report(
      R"({"verb": "open", "filter": {"types": ["Part"], "depth": 1}, "object": "Car"})", "b");
  const Outcome outcome = Navhost({"diff", before, after});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("navhost diff: no difference in 1 step\n"));
}

// What is no report of one scenario is unusable input, named by its file.
TEST_F(NavhostUpdateTest, DiffRefusesWhatIsNoReportOfOneScenario) {
  const std::string first = Scenario(R"({"steps": [{"verb": "nav-color"}]})", "one.json");
  const std::string second =
      Scenario(R"({"steps": [{"verb": "option", "name": "WED_ZoomCmd"}]})", "two.json");
  const std::filesystem::path reportOne = SettingsDir() / "one-report.json";
  const std::filesystem::path reportTwo = SettingsDir() / "two-report.json";
  WriteBytes(reportOne, Navhost({"run", first, "--json"}).out);
  WriteBytes(reportTwo, Navhost({"run", second, "--json"}).out);
  const auto written = [&](const std::string& name, const std::string& bytes) {
    WriteBytes(SettingsDir() / name, bytes);
    return (SettingsDir() / name).string();
  };
  // Its first step is the one of one.json, so the number of steps is all that tells the two apart.
  const std::filesystem::path longer = SettingsDir() / "longer-report.json";
  WriteBytes(
      longer,
      Navhost({"run",
               Scenario(R"({"steps": [{"verb": "nav-color"}, {"verb": "commit"}]})", "longer.json"),
               "--json"})
          .out);
  const std::filesystem::path reportThree = SettingsDir() / "three-report.json";
  WriteBytes(
      reportThree,
      Navhost({"run",
               Scenario(R"({"steps": [{"verb": "option", "name": "WED_PanCmd"}]})", "three.json"),
               "--json"})
          .out);
  // The files made by written() come into being while this table is built, before the first diff
  // runs. Each row pairs the unusable input with a report that can be read, on either side, and
  // the message has to name the file at fault. The row with an empty "errors" list shows that only
  // a filled one means the run did not get to its steps.
  const struct {
    std::string a;
    std::string b;
    std::string message;
  } cases[] = {
      {reportOne.string(), first, first + ": error: not a navhost report"},
      {reportOne.string(), reportTwo.string(),
       reportTwo.string() + ": error: not a report of the scenario of " + reportOne.string()},
      // The same verb with other arguments is another scenario too.
      {reportTwo.string(), reportThree.string(),
       reportThree.string() + ": error: not a report of the scenario of " + reportTwo.string() +
           ": its step 1: option {\"name\":\"WED_PanCmd\"}, there step 1: option "
           "{\"name\":\"WED_ZoomCmd\"}"},
      {(SettingsDir() / "missing.json").string(), reportOne.string(),
       "missing.json: error: cannot read the report"},
      {written("format.json", R"({"format": 2, "steps": []})"), reportOne.string(),
       "format.json: error: a report of format 2: this navhost reads format 1"},
      {reportOne.string(), written("suite.json", R"({"format": 1, "scenarios": []})"),
       "suite.json: error: the report of a suite: diff compares the reports of one scenario"},
      {written("errors.json", R"({"format": 1, "errors": [{"message": "no scene"}], "steps": []})"),
       reportOne.string(),
       "errors.json: error: the report of a run that did not run its steps: \"no scene\""},
      {written("empty-errors.json", R"({"format": 1, "errors": []})"), reportOne.string(),
       "empty-errors.json: error: not a run report: it has no \"steps\""},
      {written("steps.json", R"({"format": 1, "steps": {}})"), reportOne.string(),
       "steps.json: error: not a run report: it has no \"steps\""},
      {written("verb.json", R"({"format": 1, "steps": [{"verb": "nav-color"}]})"),
       reportOne.string(),
       R"(verb.json: error: not a run report: a step has no "verb" or "arguments")"},
      {written("array.json", "[1]"), reportOne.string(), "array.json: error: not a navhost report"},
      // A report with a step more is of another scenario, unless a full journal stopped one.
      {reportOne.string(), longer.string(),
       longer.string() + ": error: not a report of the scenario of " + reportOne.string() +
           ": it has 2 steps, there 1"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.message);
    const Outcome outcome = Navhost({"diff", row.a, row.b});
    // Exit 2 keeps unusable input apart from exit 1, which says that two comparable reports
    // differ.
    EXPECT_EQ(outcome.exit, 2);
    EXPECT_THAT(outcome.err, HasSubstr(row.message));
  }
}

}  // namespace
}  // namespace zyntest
