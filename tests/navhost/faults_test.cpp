// tests/navhost/faults_test.cpp - navhost end to end on what fails: aimed faults, leaks at the
// step that made them, and the fault sweep.
//
// Each test runs the built navhost on scenarios of its own, in a folder of
// the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/program_outcome.h"

namespace zyntest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each run is a process of its own, so an injected fault or a leak ends with it. What one run can
// pass to the next is the files below SettingsDir().
class NavhostFaultsTest : public HostTest {
 protected:
  Outcome Navhost(const std::vector<std::string>& arguments) {
    return RunProgram(zynhost::os::PathFromUtf8(NAVHOST_BINARY), arguments, {}, SettingsDir());
  }

  // A scenario file `name` holding `text`, in a folder of the test's own.
  std::string Scenario(const std::string& text, const std::string& name = "scenario.json") {
    // A second call with the same name overwrites the first file, so scenarios that are needed
    // together must have different names. Binary mode writes the line ends as given, and the
    // temporary stream is closed at the end of its statement, before navhost can read the file.
    const std::filesystem::path file = SettingsDir() / "scenarios" / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

  // The exit status is dropped, so a caller that cares whether the run succeeded has to look into
  // the report. Output that is not JSON makes parse throw, which fails the test.
  nlohmann::json RunJson(const std::string& file) {
    const Outcome outcome = Navhost({"run", file, "--json"});
    return nlohmann::json::parse(outcome.out);
  }
};

// A member without its enclosing braces, to be pasted after an opening "{". The steps report these
// colours in hex: 10, 20, 30 reads #0A141E and 40, 50, 60 reads #28323C.
constexpr const char* kColours = R"("settings": {"QXRNavigator": {
    "BackgroundColor": [10, 20, 30], "ExamineBackgroundColor": [40, 50, 60]}})";

TEST_F(NavhostFaultsTest, AFaultAimedAtOneAttributeFailsOnlyItsReads) {
  // Aimed by the repository and the attribute, or by the attribute alone
  // (null: any repository).
  for (const char* when :
       {R"(["QXRNavigator", "ExamineBackgroundColor"])", R"([null, "ExamineBackgroundColor"])"}) {
    SCOPED_TRACE(when);
    // The skip and the count apply to matching reads only. The first examine-color uses up the
    // skip and still reads #28323C, the second gets the failure and falls back to #636363, and the
    // third finds the one time spent. The nav-color steps read another attribute, so they neither
    // use up the skip nor fail.
    const std::string file = Scenario(std::string("{") + kColours + R"(, "steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0,
     "when": )" + when + R"(, "skip": 1, "times": 1},
    {"verb": "nav-color", "expect": {"hex": "#0A141E"}},
    {"verb": "examine-color", "note": "skipped", "expect": {"hex": "#28323C"}},
    {"verb": "nav-color", "expect": {"hex": "#0A141E"}},
    {"verb": "examine-color", "note": "failed: the default", "expect": {"hex": "#636363"}},
    {"verb": "examine-color", "expect": {"hex": "#28323C"}}]})");
    const Outcome outcome = Navhost({"run", file});
    // The colours are checked by the scenario's own expect blocks, so the exit status carries the
    // verdict.
    EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  }
}

// The hexes of the five nav-color steps of a run of `file`.
std::vector<std::string> Colours(const nlohmann::json& report) {
  // One entry for each nav-color step, in step order, so that two runs can be compared read by
  // read. The fault step has no hex and is passed over.
  std::vector<std::string> hexes;
  for (const nlohmann::json& step : report.at("steps")) {
    if (step.at("verb") == "nav-color") hexes.push_back(step.at("results").at("hex"));
  }
  return hexes;
}

TEST_F(NavhostFaultsTest, ARandomFaultReportsItsSeedAndReplaysFromIt) {
  // The tail of a scenario: it closes the steps array and the object that the lambda below opens.
  const std::string steps = R"(
    {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"},
    {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"}]})";
  // The seed is pasted right after the probability, so it must be empty or begin with a comma.
  const auto fault = [&](const std::string& seed) {
    return std::string("{") + kColours + R"(, "steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0,
     "probability": 0.5)" +
           seed + R"(, "optional": true},)" + steps;
  };
  // This run and the next one each draw a seed of their own, so their colours may differ. This one
  // only shows that the text report names a seed; the replay below is compared with the JSON run
  // it took its seed from.
  const Outcome drawn = Navhost({"run", Scenario(fault(""))});
  EXPECT_EQ(drawn.exit, 0) << drawn.out;
  EXPECT_THAT(drawn.out, HasSubstr("  seed       "));
  const nlohmann::json first = RunJson(Scenario(fault("")));
  const std::uint64_t seed = first.at("steps").at(0).at("results").at("seed");
  const nlohmann::json replayed =
      RunJson(Scenario(fault(", \"seed\": " + std::to_string(seed)), "replay.json"));
  EXPECT_EQ(Colours(replayed), Colours(first));
  // A seed given is not drawn again: it stands in the step's arguments.
  EXPECT_FALSE(replayed.at("steps").at(0).at("results").contains("seed"));

  // One seed fails some reads and spares others, the same ones every time.
  const std::string fixed = Scenario(fault(", \"seed\": 12"), "fixed.json");
  const std::vector<std::string> once = Colours(RunJson(fixed));
  EXPECT_EQ(Colours(RunJson(fixed)), once);
  // #0A141E is the stored colour of a spared read and #D4D4DF what a failed read falls back to.
  // The fixed seed has to produce both, so a change in how faults are drawn or in how often a step
  // reads may call for another seed.
  EXPECT_THAT(once, ::testing::Contains("#0A141E"));
  EXPECT_THAT(once, ::testing::Contains("#D4D4DF"));
}

// A list written, then saved twice: the save's status is passed on, the
// hash's status is ignored.
constexpr const char* kWriteAndSave = R"({"steps": [
    {"verb": "set-list", "repo": "Tables", "keys": ["Parts", "Columns"], "values": ["Name"],
     "expect": {"status": "S_OK"}},
    {"verb": "commit", "repo": "Tables", "expect": {"status": "S_OK"}}]})";

// The case of `cases` at `step` failing `call`'s operation as `fault`.
nlohmann::json CaseOf(const nlohmann::json& cases, std::size_t step, const std::string& operation,
                      const std::string& fault) {
  // The first match wins: when an operation is called several times in a step, the later
  // occurrences are not returned.
  for (const nlohmann::json& item : cases) {
    if (item.at("step") == step && item.at("operation") == operation && item.at("fault") == fault)
      return item;
  }
  // A null value rather than an error. Callers check is_object() first, or let at() throw on the
  // null and so fail the test.
  return nullptr;
}

// Whether every row of a sweep's table `out` starts each column where its
// header line names it ("step", "call", "fault", "held", "outcome").
::testing::AssertionResult ColumnsAlign(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // rfind with position 0 can match only at the start of the line, so this is a test for a prefix.
  const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("step  call", 0) == 0;
  });
  if (header == lines.end()) return ::testing::AssertionFailure() << "no header in " << out;
  // The places are taken from the header itself, so the check follows any change of column width.
  // "step" is left out because a row is recognised by the digit it starts with.
  std::vector<std::size_t> starts;
  for (const char* column : {"call", "fault", "held", "outcome"})
    starts.push_back(header->find(column));
  std::size_t rows = 0;
  // The summary line, such as "12 cases: ...", also starts with a digit, so it needs a condition
  // of its own to end the table. The test for an empty line has to come before the look at the
  // first character.
  for (auto row = header + 1; row != lines.end() && !row->empty() &&
                              std::isdigit(static_cast<unsigned char>((*row)[0])) != 0 &&
                              row->find(" cases: ") == std::string::npos;
       ++row) {
    ++rows;
    for (const std::size_t start : starts) {
      // A column is in place when a space stands before its start and a character on it. A cell
      // that is too long pushes its neighbour and is caught here. The size test comes first so
      // that no index passes the end of the row, and start - 1 is valid because "call" begins at
      // 6, after "step" and two spaces.
      if (row->size() <= start || (*row)[start - 1] != ' ' || (*row)[start] == ' ')
        return ::testing::AssertionFailure() << "column at " << start << " off in \"" << *row
                                             << "\"\nunder \"" << *header << "\"";
    }
  }
  // Without this check a table with no rows would count as aligned.
  if (rows == 0) return ::testing::AssertionFailure() << "no rows in " << out;
  return ::testing::AssertionSuccess();
}

TEST_F(NavhostFaultsTest, ASweepFailsEachCallAsAStatusAndAsARaise) {
  const std::string file = Scenario(kWriteAndSave);
  const Outcome outcome = Navhost({"sweep", file, "--json", "-j", "4"});
  // Exit 1 is a sweep that ran and found failing cases. The tests below show 2 for a bad command
  // line and 3 for output that cannot be written.
  EXPECT_EQ(outcome.exit, 1) << outcome.err;
  const nlohmann::json report = nlohmann::json::parse(outcome.out);
  const nlohmann::json& cases = report.at("cases");
  const nlohmann::json save = CaseOf(cases, 2, "ZYNSysSettingRepository::SaveRepository", "status");
  ASSERT_TRUE(save.is_object()) << cases.dump(1);
  EXPECT_EQ(save.at("outcome"), "failure");
  EXPECT_EQ(save.at("status"), "E_FAIL");
  EXPECT_EQ(save.at("passedOn"), true);
  // The step expected S_OK and got E_FAIL, yet its expectations count as held: the status is
  // judged by the outcome and left out of this flag. A failure that is reported is what a sweep
  // wants, so the case is not failing.
  EXPECT_EQ(save.at("expectationsHeld"), true);
  EXPECT_EQ(save.at("failing"), false);
  EXPECT_EQ(CaseOf(cases, 2, "ZYNSysSettingRepository::SaveRepository", "raise").at("outcome"),
            "raised");
  // A write whose hash failed still succeeds: a success after a failure,
  // which fails the sweep while no reason accepts it.
  const nlohmann::json hash = CaseOf(cases, 1, "ZYNPLMSettingsBis::WriteAttrInHash", "status");
  ASSERT_TRUE(hash.is_object());
  EXPECT_EQ(hash.at("outcome"), "success");
  EXPECT_EQ(hash.at("failing"), true);
  EXPECT_THAT(hash.at("call").get<std::string>(),
              HasSubstr("ZYNPLMSettingsBis::WriteAttrInHash(Parts|Columns"));
  // The counts add up to 3 + 6 + 3 = 12 cases, the total that the text report gives below. With
  // nothing accepted, the three successes are the three failing cases.
  EXPECT_EQ(report.at("counts"), nlohmann::json({{"failure", 3}, {"raised", 6}, {"success", 3}}));
  EXPECT_EQ(report.at("accepted"), 0);
  EXPECT_EQ(report.at("failing"), 3);
  EXPECT_EQ(report.at("ok"), false);

  // With the reasons kept for those successes, the sweep is clean.
  const std::string accepted = Scenario(R"({"accepted": [
    {"verb": "set-list", "operation": "ZYNPLMSettingsBis::WriteAttrInHash", "reason": "ignored"},
    {"verb": "set-list", "operation": "ZYNSysInstantiateSettingRepository", "reason": "ignored"},
    {"verb": "set-list", "operation": "ZYNIASettingRepository::SetAttrVariant",
     "kind": "status", "reason": "ignored"}]})",
                                        "accepted.json");
  // An accepted outcome is looked up by verb and operation, and by kind where the entry names one.
  // The three entries cover the three successes counted above, so nothing is left failing.
  const Outcome clean = Navhost({"sweep", file, "--accepted", accepted});
  EXPECT_EQ(clean.exit, 0) << clean.out;
  EXPECT_THAT(clean.out, HasSubstr("[accepted: ignored]"));
  EXPECT_THAT(clean.out, HasSubstr("\n12 cases: 3 failure, 6 raised, 3 success (3 accepted); "));
  EXPECT_THAT(clean.out, ::testing::EndsWith(" ms\nnavhost sweep: clean\n"));
  // A row gives the injected status, whether the expectations held and the
  // outcome, and nothing after an outcome that needs no detail.
  EXPECT_TRUE(ColumnsAlign(clean.out));
  // The line feeds at both ends tie the pattern to one whole row, so extra text after the outcome
  // would not match. The gaps are matched loosely because ColumnsAlign has already checked the
  // widths.
  EXPECT_THAT(clean.out, ::testing::ContainsRegex(
                             "\n2 +ZYNSysSettingRepository::SaveRepository\\(Tables, null\\) +"
                             "E_FAIL +yes +E_FAIL \\(passed on\\)\n"));
  // A raise leaves no results to compare, so the held column shows a dash instead of yes or no.
  EXPECT_THAT(clean.out, ::testing::ContainsRegex(
                             "\n2 +ZYNSysSettingRepository::SaveRepository\\(Tables, null\\) +"
                             "raise +- +raised\n"));
}

// Whether a step's expectations other than its status held under the
// fault, and a step that gives no status.
TEST_F(NavhostFaultsTest, ASweepSaysWhetherTheStepsOtherExpectationsHeld) {
  const std::string file = Scenario(R"({"steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]},
    {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"status": "S_OK", "values": ["x"]}},
    {"verb": "record-level", "expect": {"level": 1}}]})");
  // The fault makes the read return 0 and the step answers E_FAIL. That is not the injected value,
  // so it is "another failure" and not one passed on. The list was never read, so "values" did not
  // hold, but this alone does not make the case fail: the sweep still exits with 0.
  const Outcome read = Navhost({"sweep", file, "--step", "2"});
  EXPECT_EQ(read.exit, 0) << read.err;
  EXPECT_THAT(read.out, ::testing::ContainsRegex(
                            "\n2 +ZYNSysSettingRepository::ReadAttr\\(R, A\\|B\\) +0 +no +"
                            "E_FAIL \\(another failure\\)\n"));
  // record-level returns no status, so the case can be neither a success nor a failure, and the
  // members "status" and "passedOn" are left out of it. The level still reads 1 with GetMain
  // answering 0, so the expectation held.
  const Outcome level = Navhost({"sweep", file, "--step", "3", "--json"});
  EXPECT_EQ(level.exit, 0) << level.err;
  const nlohmann::json found =
      CaseOf(nlohmann::json::parse(level.out).at("cases"), 3, "ZYNRecord::GetMain", "status");
  ASSERT_TRUE(found.is_object()) << level.out;
  EXPECT_EQ(found.at("outcome"), "no status");
  EXPECT_EQ(found.at("injected"), 0);
  EXPECT_EQ(found.at("expectationsHeld"), true);
  EXPECT_FALSE(found.contains("status"));
  EXPECT_FALSE(found.contains("passedOn"));
}

TEST_F(NavhostFaultsTest, ASweepOfNoCallsPrintsItsHeaderAndNoCase) {
  // clear-faults makes no call that could be failed. An empty sweep counts as clean, and its table
  // still has the header.
  const Outcome outcome = Navhost({"sweep", Scenario(R"({"steps": [{"verb": "clear-faults"}]})")});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr(": 0 cases\nstep  call  fault       held  outcome\n0 cases: "
                                     "(0 accepted); "));
}

// A case whose run passes the journal's bound has hung, and says why: a
// walk of 2^41 paths after the step swept, whose one call fails in turn. The
// time bound is set far off, so that a slow machine reaches the journal's
// bound first.
TEST_F(NavhostFaultsTest, ACaseThatPassesTheJournalsBoundHasHungAndSaysWhy) {
#ifdef _WIN32
  // Under wine the walk to the journal's bound takes minutes; what a case
  // past the bound reports is the same on every system.
  GTEST_SKIP() << "the walk to the journal's bound is too slow under wine";
#endif
  nlohmann::json references = nlohmann::json::object();
  // Each node lists the next one twice, so every level doubles the paths: R0 to R41 is 41 levels
  // and 2^41, about 2.2 million million, from only 42 nodes. The braces hold two plain strings,
  // which the JSON library reads as an array and not as a member with its value.
  for (int i = 0; i < 41; ++i)
    references["R" + std::to_string(i)] = {"R" + std::to_string(i + 1),
                                           "R" + std::to_string(i + 1)};
  // The last node needs an entry of its own, an empty list, because R40 refers to it.
  references["R41"] = nlohmann::json::array();
  const nlohmann::json scenario = {
      {"structure", {{"references", references}}},
      {"steps", {{{"verb", "record-level"}}, {{"verb", "plm-roots"}, {"node", "R0"}}}}};
  const Outcome outcome = Navhost(
      {"sweep", Scenario(scenario.dump()), "--step", "1", "--json", "-j", "2", "--timeout", "900"});
  EXPECT_EQ(outcome.exit, 1) << outcome.err;
  const nlohmann::json cases = nlohmann::json::parse(outcome.out).at("cases");
  // Two cases for one call, since GetMain is failed once as a status and once as a raise. Only
  // step 1 is swept, but the later step still runs in each case, and there the bound is passed.
  ASSERT_EQ(cases.size(), 2U) << cases.dump(1);
  for (const nlohmann::json& item : cases) {
    SCOPED_TRACE(item.dump());
    EXPECT_EQ(item.at("call"), "ZYNRecord::GetMain()");
    EXPECT_EQ(item.at("outcome"), "hung");
    // The detail is what tells this from a case stopped by the time bound, as both have the
    // outcome "hung".
    EXPECT_EQ(item.at("detail"), "its journal passed its bound");
    EXPECT_EQ(item.at("failing"), true);
    EXPECT_FALSE(item.contains("status"));
  }
}

TEST_F(NavhostFaultsTest, ASweepOfOneStepWritesItsFailingCasesAsScenarios) {
  const std::string file = Scenario(kWriteAndSave);
  const std::filesystem::path folder = SettingsDir() / "failing";
  const Outcome outcome = Navhost({"sweep", file, "--step", "1", "--allocations", "--write-failing",
                                   folder.string(), "--json"});
  EXPECT_EQ(outcome.exit, 1);
  const nlohmann::json cases = nlohmann::json::parse(outcome.out).at("cases");
  // Counted from the cases themselves, then held against the report's own total and the number of
  // files written.
  std::size_t failing = 0;
  for (const nlohmann::json& item : cases) {
    EXPECT_EQ(item.at("step"), 1);
    if (item.at("failing") == true) ++failing;
  }
  // Three of them are the successes of set-list seen in the full sweep. The fourth is the
  // allocation case that --allocations adds.
  ASSERT_EQ(failing, 4U);
  EXPECT_THAT(nlohmann::json::parse(outcome.out).at("failing"), 4);
  const nlohmann::json allocation = CaseOf(cases, 1, "allocation", "allocation");
  ASSERT_TRUE(allocation.is_object()) << cases.dump(1);
  // The text counts allocations from 1 and "occurrence" counts from 0, so both name the same, only
  // allocation. The file names below count from 1 as well.
  EXPECT_EQ(allocation.at("call"), "allocation 1 of 1");
  EXPECT_EQ(allocation.at("occurrence"), 0);
  EXPECT_EQ(allocation.at("injected"), 1);
  // A directory is listed in no fixed order, so the files are only counted and run, never matched
  // by position.
  std::vector<std::filesystem::path> written;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    written.push_back(entry.path());
  ASSERT_EQ(written.size(), failing);
  // Each is named for its step, operation, occurrence and kind, and says so.
  const std::filesystem::path hash =
      folder / "scenario.step1.ZYNPLMSettingsBis--WriteAttrInHash.1.status.json";
  // "::" is written as "--" in the name, since a colon is not allowed in a Windows file name.
  ASSERT_TRUE(std::filesystem::exists(hash));
  EXPECT_THAT(nlohmann::json::parse(ReadBytes(hash)).at("description").get<std::string>(),
              ::testing::MatchesRegex("navhost sweep: ZYNPLMSettingsBis::WriteAttrInHash\\(.*\\) "
                                      "failed \\(status\\) at step 1 of .*scenario.json: success"));
  // Its fault step fails that one call and no other.
  EXPECT_EQ(
      nlohmann::json::parse(ReadBytes(hash)).at("steps").at(0),
      nlohmann::json::parse(R"({"verb": "fault", "operation": "ZYNPLMSettingsBis::WriteAttrInHash",
              "times": 1, "skip": 0, "note": "the sweep's fault", "result": "E_FAIL"})"));
  EXPECT_TRUE(std::filesystem::exists(folder / "scenario.step1.allocation.1.allocation.json"));
  // Laid out as navhost writes a scenario: two spaces a level.
  const std::string text = ReadBytes(hash);
  // ordered_json keeps the members as the file has them. The plain json type sorts them by name,
  // so its dump could differ from a correctly laid out file.
  EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n");
  // Each is a scenario that runs, its fault step before the step it aims at.
  for (const std::filesystem::path& scenario : written) {
    SCOPED_TRACE(scenario.string());
    const nlohmann::json report = RunJson(scenario.string());
    // The added fault step takes index 0 and moves the step it aims at to index 1. A case of an
    // allocation uses the verb fail-allocation instead of fault.
    EXPECT_THAT(report.at("steps").at(0).at("verb").get<std::string>(),
                ::testing::AnyOf("fault", "fail-allocation"));
    EXPECT_EQ(report.at("steps").at(1).at("verb"), "set-list");
    // An empty list shows that the fault reached its call again when the scenario was run by
    // itself. Whether the run succeeded is not asked.
    EXPECT_TRUE(report.at("unfired").empty());
  }
}

// A failing case that cannot be written is an output error; an option's
// missing value is named as it was given.
TEST_F(NavhostFaultsTest, ASweepThatCannotKeepItsFailingCasesOrReadItsOptionsSaysSo) {
  const std::string file = Scenario(kWriteAndSave);
  // A plain file stands where a folder is needed, so nothing can be created below it, whatever
  // rights the user running the test has.
  const std::filesystem::path blocker = SettingsDir() / "not-a-folder";
  WriteBytes(blocker, "a file\n");
  const Outcome unwritable =
      Navhost({"sweep", file, "--step", "1", "--write-failing", (blocker / "cases").string()});
  // The sweep also has failing cases, which alone would give 1: the output error takes precedence.
  EXPECT_EQ(unwritable.exit, 3);
  EXPECT_THAT(unwritable.err, HasSubstr("navhost sweep: cannot write "));
  for (const char* option : {"-j", "--jobs"}) {
    SCOPED_TRACE(option);
    const Outcome missing = Navhost({"sweep", file, option});
    EXPECT_EQ(missing.exit, 2);
    EXPECT_THAT(missing.err,
                HasSubstr("navhost sweep: " + std::string(option) + " needs a value\n"));
  }
}

TEST_F(NavhostFaultsTest, ASweepsBadOptionsOrAcceptedOutcomesAreABadCommandLine) {
  const std::string file = Scenario(kWriteAndSave);
  // Nothing creates this file. The other three exist and parse as JSON, but break the expected
  // shape: an object in place of the list, an empty reason, and a kind that is not a string.
  const std::string missing = (SettingsDir() / "no-such.json").string();
  const std::string notAList = Scenario(R"({"accepted": {}})", "not-a-list.json");
  const std::string noReason = Scenario(
      R"({"accepted": [{"verb": "commit", "operation": "X::Y", "reason": ""}]})", "no-reason.json");
  const std::string badKind = Scenario(
      R"({"accepted": [{"verb": "commit", "operation": "X::Y", "reason": "r", "kind": 1}]})",
      "bad-kind.json");
  struct Row {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // Some rows fix less obvious rules. 1234567890 is refused as a step although it would fit a
  // 32-bit integer. "nan" reads as a number in C++ but is not above 0. "-j" and "--jobs" are one
  // option, so giving both is a repeat, reported as "-j". The repeated --accepted names a file
  // that does not exist, yet the repeat is what gets reported, so the options are checked before
  // the file is read.
  const Row rows[] = {
      {{"sweep"}, "sweep needs a scenario file"},
      {{"sweep", file, file}, "sweep takes one scenario file"},
      {{"sweep", file, "--bogus"}, "unknown option \"--bogus\" of sweep"},
      {{"sweep", file, "--step", "0"}, "--step takes a step's number, from 1"},
      {{"sweep", file, "--step=x"}, "--step takes a step's number, from 1"},
      {{"sweep", file, "--step", "1234567890"}, "--step takes a step's number, from 1"},
      {{"sweep", file, "--step", "1", "--step=2"}, "--step is given twice"},
      {{"sweep", file, "-j", "0"}, "-j takes a number of cases to run at once, from 1"},
      {{"sweep", file, "-j", "1", "--jobs=2"}, "-j is given twice"},
      {{"sweep", file, "--timeout", "0"}, "--timeout takes a number of seconds above 0"},
      {{"sweep", file, "--timeout=1s"}, "--timeout takes a number of seconds above 0"},
      {{"sweep", file, "--timeout", "nan"}, "--timeout takes a number of seconds above 0"},
      {{"sweep", file, "--timeout", "1", "--timeout", "2"}, "--timeout is given twice"},
      {{"sweep", file, "--accepted", missing, "--accepted", missing}, "--accepted is given twice"},
      {{"sweep", file, "--write-failing", "a", "--write-failing=b"},
       "--write-failing is given twice"},
      {{"sweep", file, "--accepted", missing}, missing + ": cannot read the accepted outcomes"},
      {{"sweep", file, "--accepted", notAList},
       notAList +
           R"(: the accepted outcomes are {"accepted": [{"verb", "operation", "reason"}, ...]})"},
      {{"sweep", file, "--accepted", noReason},
       noReason + R"(: each accepted outcome names its "verb", "operation" and a "reason")"},
      {{"sweep", file, "--accepted", badKind},
       badKind + R"(: each accepted outcome names its "verb", "operation" and a "reason")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    const Outcome outcome = Navhost(row.arguments);
    EXPECT_EQ(outcome.exit, 2);
    EXPECT_THAT(outcome.err, HasSubstr("navhost sweep: " + row.problem));
    // The problem goes to the error stream alone, so a program reading the standard output gets no
    // partial report.
    EXPECT_EQ(outcome.out, "");
  }
}

// The options' "--name=value" forms, and an accepted outcome of one kind that
// leaves a success of the other kind failing.
TEST_F(NavhostFaultsTest, ASweepTakesItsOptionsWithTheirValuesJoinedAndAcceptsByKind) {
  const std::string file = Scenario(kWriteAndSave);
  const Outcome second = Navhost({"sweep", file, "--step=2", "--jobs=2", "--timeout=30", "--json"});
  EXPECT_EQ(second.exit, 0) << second.err;
  const nlohmann::json cases = nlohmann::json::parse(second.out).at("cases");
  // Step 2 is the commit, whose one call is the save: one case as a status and one as a raise.
  // Neither ends in a success, so the sweep exits with 0 without any accepted outcomes.
  ASSERT_EQ(cases.size(), 2U);
  for (const nlohmann::json& item : cases) EXPECT_EQ(item.at("step"), 2);

  const std::string accepted = Scenario(R"({"accepted": [
    {"verb": "set-list", "operation": "ZYNPLMSettingsBis::WriteAttrInHash", "kind": "raise",
     "reason": "only a raise"},
    {"verb": "set-list", "operation": "ZYNIASettingRepository::SetAttrVariant", "kind": "status",
     "reason": "the variant is a copy"}]})",
                                        "accepted.json");
  // The hash's reason covers only a raise, so its success under a failed status is not accepted.
  // The variant's reason names the kind that occurs and is accepted. One accepted case does not
  // make up for the others, so the exit status stays 1.
  const Outcome first = Navhost({"sweep", file, "--step", "1", "--accepted", accepted, "--json"});
  EXPECT_EQ(first.exit, 1);
  const nlohmann::json report = nlohmann::json::parse(first.out);
  const nlohmann::json hash =
      CaseOf(report.at("cases"), 1, "ZYNPLMSettingsBis::WriteAttrInHash", "status");
  ASSERT_TRUE(hash.is_object());
  EXPECT_EQ(hash.at("outcome"), "success");
  // The member exists only on an accepted case, where its value is the reason from the file.
  EXPECT_FALSE(hash.contains("accepted"));
  EXPECT_EQ(hash.at("failing"), true);
  const nlohmann::json variant =
      CaseOf(report.at("cases"), 1, "ZYNIASettingRepository::SetAttrVariant", "status");
  ASSERT_TRUE(variant.is_object());
  EXPECT_EQ(variant.at("outcome"), "success");
  EXPECT_EQ(variant.at("accepted"), "the variant is a copy");
  EXPECT_EQ(variant.at("failing"), false);
  EXPECT_EQ(report.at("accepted"), 1);
}

TEST_F(NavhostFaultsTest, TheSweepAndTheAimedFaultsAreInTheHelp) {
  // The help of one command ends in an example, while --help below lists the usage of the commands
  // together with the arguments of the scenario verbs.
  const Outcome sweep = Navhost({"help", "sweep"});
  EXPECT_EQ(sweep.exit, 0);
  EXPECT_THAT(sweep.out, HasSubstr("usage: navhost sweep FILE [--step N] [--allocations]"));
  EXPECT_THAT(sweep.out, HasSubstr("example: navhost sweep examples/platform-faults.json"));
  const Outcome help = Navhost({"--help"});
  EXPECT_THAT(help.out, HasSubstr("usage: navhost sweep FILE"));
  EXPECT_THAT(help.out, HasSubstr("      when (optional): only calls whose arguments read so"));
  EXPECT_THAT(help.out, HasSubstr("      probability (optional): "));
}

TEST_F(NavhostFaultsTest, ASweepWhoseRunPassesItsBoundHasHung) {
  // One microsecond is less than a process needs to start, so even the run without a fault passes
  // the bound. That run comes first, and when it does not end the sweep reports it as an error
  // instead of listing hung cases.
  const Outcome outcome = Navhost({"sweep", Scenario(kWriteAndSave), "--timeout", "0.000001"});
  EXPECT_EQ(outcome.exit, 1);
  EXPECT_THAT(outcome.err, HasSubstr("the run as given did not end: it ran past the bound"));
  // 3 is a well-formed step number, so it can be refused only once the scenario has been read and
  // found to have two steps. The exit status is still that of a bad command line.
  const Outcome bad = Navhost({"sweep", Scenario(kWriteAndSave), "--step", "3"});
  EXPECT_EQ(bad.exit, 2);
  EXPECT_THAT(bad.err, HasSubstr("has 2 steps: no step 3"));
}

}  // namespace
}  // namespace zyntest
