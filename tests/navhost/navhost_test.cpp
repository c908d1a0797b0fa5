// tests/navhost/navhost_test.cpp - navhost end to end: the built binary run on scenarios, its
// errors, JSON and settings command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/program_outcome.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Starts the built navhost binary as a child process and judges it from outside, by its exit
// status, standard output and standard error. Scenario texts go into files below the test's own
// settings folder, the fixture's helpers run the program and hand back an Outcome, and the tests
// search its text or parse its JSON. The fixture reuses one scenario file and one pair of output
// files, so a later call overwrites what an earlier one left. Refused scenarios form a table with
// the exact message for each row. The tests that need fork, signals, pipes or /proc come last and
// are left out on Windows.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
  // Folders that exist already are no error here, so several files can be written below one folder
  // in any order.
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // a program started next opens it. Binary mode keeps the line ends as given, which the tests of
  // lines, columns and sizes rely on.
  std::ofstream(file, std::ios::binary) << text;
}

// Holds the helpers that the tests share. They write to fixed names in SettingsDir(), so the runs
// of one test must follow one another; two at once would mix their output.
class NavhostTest : public HostTest {
 protected:
  // Runs navhost with `arguments` and the variables `environment` set, with
  // nothing on its standard input.
  Outcome Navhost(const std::vector<std::string>& arguments,
                  const std::vector<zynhost::os::EnvironmentEntry>& environment = {}) {
    // With the null device as input, a navhost that reads standard input meets its end at once
    // instead of waiting for a terminal.
    return NavhostReading(arguments, zynhost::os::NullDevice(), environment);
  }

  // Runs navhost as Navhost() does, with `input` on its standard input.
  Outcome NavhostReading(const std::vector<std::string>& arguments,
                         const std::filesystem::path& input,
                         const std::vector<zynhost::os::EnvironmentEntry>& environment = {}) {
    // The same two names serve every run of a test. What an earlier run printed survives in the
    // Outcome it returned, not on disk.
    const std::filesystem::path out = SettingsDir() / "navhost.out";
    const std::filesystem::path err = SettingsDir() / "navhost.err";
    Outcome outcome;
    // The returned error code and the exit status are separate answers: the first says that the
    // program could not be run, the second is what navhost itself ended with.
    const std::error_code error =
        zynhost::os::RunProcess(zynhost::os::PathFromUtf8(NAVHOST_BINARY), arguments, environment,
                                {input, out, err}, &outcome.exit);
    // A fatal ASSERT needs a function that returns void, and this one returns an Outcome. The
    // failure is recorded and the caller goes on, so its own checks may fail as well.
    if (error) ADD_FAILURE() << "cannot run navhost: " << error.message();
    outcome.out = TextOf(ReadBytes(out));
    outcome.err = TextOf(ReadBytes(err));
    return outcome;
  }

  // A scenario file holding `text`, in a folder of the test's own.
  std::string Scenario(const std::string& text) {
    // The name is fixed, so a second call replaces the first scenario and the earlier path then
    // leads to the new text. A test that needs several scenarios at once writes its own files with
    // WriteFile.
    const std::filesystem::path file = SettingsDir() / "scenarios" / "scenario.json";
    WriteFile(file, text);
    return file.string();
  }
};

TEST_F(NavhostTest, DefaultScenarioRunsClean) {
  // The C locale makes navhost draw the tree with ASCII branches. Under a UTF-8 locale the same
  // picture uses box characters and the text expected below would not match.
  const Outcome outcome = Navhost({}, {{"LC_ALL", "C"}});
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  // The highlight draws the branches with every occurrence of the shared
  // wheel lit, by the names expect gives them, and folds the body away.
  EXPECT_THAT(outcome.out, HasSubstr("    tree Tree (* highlighted)\n"
                                     "    `- Car\n"
                                     "       |- Axle.1\n"
                                     "       |  |- * Wheel.1  /Car/Axle.1/Wheel.1\n"
                                     "       |  `- * Wheel.2  /Car/Axle.1/Wheel.2\n"
                                     "       |- Axle.2\n"
                                     "       |  |- * Wheel.1  /Car/Axle.2/Wheel.1\n"
                                     "       |  `- * Wheel.2  /Car/Axle.2/Wheel.2\n"
                                     "       `- (3 occurrences folded)\n"));
  EXPECT_THAT(outcome.out, HasSubstr("navhost: ok"));
  // An empty standard error belongs to a clean run: warnings and the leak check write there while
  // the exit status or the last line may still look right.
  EXPECT_EQ(outcome.err, "");
}

TEST_F(NavhostTest, TheHighlightPictureFollowsTheLocaleAndCanBeTurnedOff) {
  // A lit occurrence whose own branch is folded, beside a lit one deeper down.
  const Outcome utf8 = Navhost({}, {{"LC_ALL", "C.UTF-8"}});
  // Axle.2 is lit itself, so it is drawn and its two wheels are folded under it. Body.1 is not lit
  // but lies on the way to the lit Door.1, so it is drawn without a star.
  EXPECT_THAT(utf8.out, HasSubstr("    \u2514\u2500 Car\n"
                                  "       \u251c\u2500 * Axle.2  /Car/Axle.2\n"
                                  "       \u2502  \u2514\u2500 (2 occurrences folded)\n"
                                  "       \u251c\u2500 Body.1\n"
                                  "       \u2502  \u251c\u2500 * Door.1  /Car/Body.1/Door.1\n"
                                  "       \u2502  \u2514\u2500 (1 occurrence folded)\n"
                                  "       \u2514\u2500 (3 occurrences folded)\n"));
  const Outcome none = Navhost({"--no-picture"}, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(none.exit, 0);
  EXPECT_THAT(none.out, Not(HasSubstr("tree Tree")));
  // Turning the picture off must leave the rest of the step's report alone; the selection line
  // stands for that rest.
  EXPECT_THAT(none.out, HasSubstr("selection  Session > Tree > /Car > /Car/Axle.2\n"));
  const nlohmann::json report = nlohmann::json::parse(Navhost({"--json", "--no-picture"}).out);
  // In JSON the member is absent, not empty, when the picture is turned off.
  EXPECT_FALSE(report.at("steps")[0].contains("drawing"));
}

TEST_F(NavhostTest, TheHighlightPictureDrawsOnlyTheTreeTheAdapterSearched) {
  // The door is in both trees; the adapter bound into "Other" searches that one.
  const std::string file = Scenario(R"({"structure": {
      "references": {"Car": ["Axle", "Body"], "Axle": ["Wheel"], "Body": ["Door"], "Wheel": [], "Door": []},
      "trees": {"Tree": {"open": ["Car"]}, "Other": {"open": ["Body"]}}},
    "frame": {"editors": {"Side": {}}, "adapters": {"OtherOwn": {"editor": "Side", "in": "Other"}}},
    "steps": [{"verb": "highlight", "adapter": "OtherOwn", "objects": ["Wheel"]},
              {"verb": "highlight", "adapter": "OtherOwn", "objects": ["Door"]}]})");
  const Outcome outcome = Navhost({"run", file}, {{"LC_ALL", "C"}});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  // Wheel is used under Axle, which "Other" does not hold, so nothing lights up. The count of 2 is
  // Body and its Door. The run still exits 0, because the step expects nothing.
  EXPECT_THAT(outcome.out, HasSubstr("    tree Other: nothing highlighted (2 occurrences)\n"
                                     "step 2"));
  // With two trees in the structure an occurrence's name carries its tree, hence "Other:" in front
  // of the path.
  EXPECT_THAT(outcome.out, HasSubstr("    tree Other (* highlighted)\n"
                                     "    `- Body\n"
                                     "       `- * Door.1  Other:/Body/Door.1\n"));
  // Door.1 is in "Tree" as well, so a picture drawn from all the trees would show that one too.
  EXPECT_THAT(outcome.out, Not(HasSubstr("tree Tree")));
}

// A structure of 2,501 occurrences (a car, 50 axles of its own kind, 49
// wheels on each) prints a few lines per highlight, not one per occurrence.
TEST_F(NavhostTest, TheHighlightPictureOfALargeStructureFoldsWhatDidNotLightUp) {
  // Car starts with an empty array that the loop fills, and Wheel is a reference without children.
  // The references live in a JSON object whose keys nlohmann keeps sorted, which decides the
  // numbering of the wheels.
  nlohmann::json references = {{"Car", nlohmann::json::array()}, {"Wheel", {{"type", "Part"}}}};
  for (int axle = 0; axle < 50; ++axle) {
    // Zero-padded, so that the references' order is the order they are named in.
    const std::string name = (axle < 10 ? "Axle0" : "Axle") + std::to_string(axle);
    references["Car"].push_back(name);
    // Instance numbers run on across the references. Axle00 takes Wheel.1 to Wheel.49 and Axle01
    // takes Wheel.50 to Wheel.98, so Wheel.100, the one highlighted below, is the second wheel of
    // Axle02.
    references[name] = std::vector<std::string>(49, "Wheel");
  }
  // nlohmann turns a braced list into an object when each element is a pair led by a string, and
  // into an array otherwise. So {"Session", "/Car"} stays an array of two names, while the pairs
  // around it become members.
  const nlohmann::json scenario = {
      {"structure", {{"references", references}, {"trees", {{"Tree", {{"open", {"Car"}}}}}}}},
      {"frame",
       {{"objects", {"Session"}},
        {"editors", {{"Main", {{"path", {"Session", "/Car"}}}}}},
        {"adapters", {{"H", {{"editor", "Main"}, {"in", "Tree"}}}}}}},
      {"steps",
       {{{"verb", "highlight"},
         {"adapter", "H"},
         {"objects", {"Wheel.100"}},
         {"expect",
          {{"selection",
            {{"Session", "Tree", "/Car", "/Car/Axle02.1", "/Car/Axle02.1/Wheel.100"}}}}}},
        {{"verb", "highlight"}, {"adapter", "H"}, {"objects", {"Axle07.1"}}}}}};
  const std::string file = Scenario(scenario.dump());
  const Outcome shown = Navhost({"show", file, "--json"});
  ASSERT_EQ(shown.exit, 0) << shown.err;
  // Proves that the tree really has its full size, 1 car + 50 axles + 50 * 49 wheels = 2501,
  // before the short picture below is taken as a sign of folding.
  EXPECT_EQ(nlohmann::json::parse(shown.out).at("trees")[0].at("occurrences").size(), 2501U);

  const Outcome outcome = Navhost({"run", file}, {{"LC_ALL", "C"}});
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  // Under Axle02.1 one of 49 wheels is lit, so 48 are folded. Beside it lie 49 other axles with 49
  // wheels each, and 49 * 50 = 2450.
  EXPECT_THAT(outcome.out, HasSubstr("    tree Tree (* highlighted)\n"
                                     "    `- Car\n"
                                     "       |- Axle02.1\n"
                                     "       |  |- * Wheel.100  /Car/Axle02.1/Wheel.100\n"
                                     "       |  `- (48 occurrences folded)\n"
                                     "       `- (2450 occurrences folded)\n"
                                     "  expect     ok\n"));
  // The second step lights an axle and no wheel, so its 49 wheels are folded below it. The other
  // 49 axles with their wheels again make 2450.
  EXPECT_THAT(outcome.out, HasSubstr("    `- Car\n"
                                     "       |- * Axle07.1  /Car/Axle07.1\n"
                                     "       |  `- (49 occurrences folded)\n"
                                     "       `- (2450 occurrences folded)\n"));
  // A bound on the whole report, both steps together, catches a picture that grows with the
  // structure even where the lines checked above are right.
  EXPECT_LT(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 25);
}

// Every string of `value` that names an occurrence: "/Car/..." or "Tree:/Car/...".
void CollectOccurrenceNames(const nlohmann::json& value, std::set<std::string>& names) {
  // A string is judged alone. One that starts with '/' counts as a name. One with a tree in front,
  // such as "T:/Car/Spare", counts when ":/" is not at its very start and no bracket, comma or
  // space occurs, which leaves out journalled calls that mention an occurrence among their
  // arguments.
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    const std::size_t slash = text.find(":/");
    if (text.rfind('/', 0) == 0 ||
        (slash != std::string::npos && slash > 0 && text.find_first_of("(, ") == std::string::npos))
      names.insert(text);
    return;
  }
  // Numbers, booleans and null hold no name and have no elements, so the recursion ends here.
  if (!value.is_structured()) return;
  // Iterating a JSON object this way yields its values and not its keys, so a name used as a
  // member's key is not collected.
  for (const nlohmann::json& element : value) CollectOccurrenceNames(element, names);
}

// Gathers the names over all the trees of a "show --json" document. at() throws when a member is
// missing, so a change in the document's shape fails the calling test instead of giving an empty
// set.
std::set<std::string> ShownOccurrences(const nlohmann::json& shown) {
  std::set<std::string> names;
  for (const nlohmann::json& tree : shown.at("trees")) {
    for (const nlohmann::json& occurrence : tree.at("occurrences"))
      names.insert(occurrence.at("name").get<std::string>());
  }
  return names;
}

// "show" builds the scene as a run does and names each occurrence as expect
// and the journal do: every occurrence an example's steps name (and which
// its run, an example test of its own, finds) is listed, and a check accepts
// each name listed, in a scenario that names them all.
TEST_F(NavhostTest, ShowListsEveryOccurrenceByTheNameExpectTakes) {
  // Counts the names checked over all the examples. Without it the test would pass on examples
  // that name no occurrence, having compared nothing.
  std::size_t named = 0;
  for (const auto& entry : std::filesystem::directory_iterator(NAVHOST_EXAMPLES)) {
    // The iterator does not go into subfolders, so scenarios kept in a folder below the examples
    // are not visited.
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const Outcome outcome = Navhost({"show", entry.path().string(), "--json"});
    ASSERT_EQ(outcome.exit, 0) << outcome.err;
    const nlohmann::json shown = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(shown.at("format"), 1);
    // show builds the scene and runs no step, so its document has no "steps" at all, not even an
    // empty list.
    EXPECT_FALSE(shown.contains("steps"));
    const std::set<std::string> listed = ShownOccurrences(shown);
    nlohmann::json example = nlohmann::json::parse(ReadBytes(entry.path()));
    std::set<std::string> used;
    // An example may lack either section; value() then gives an empty array or object, from which
    // no name is collected.
    CollectOccurrenceNames(example.value("steps", nlohmann::json::array()), used);
    CollectOccurrenceNames(example.value("frame", nlohmann::json::object()), used);
    // The set is searched for the exact text, so a name that differs from the listed one in its
    // tree prefix or instance number fails here.
    for (const std::string& name : used) EXPECT_EQ(listed.count(name), 1U) << name;
    named += used.size();
    // The steps are replaced and the rest of the example kept, so the names are looked up in the
    // same scene. A check resolves each node's name without running the step, and one that it does
    // not know would make the exit status 2.
    example["steps"] = nlohmann::json::array();
    for (const std::string& name : listed)
      example["steps"].push_back({{"verb", "plm-roots"}, {"node", name}});
    const Outcome checked = Navhost({"check", Scenario(example.dump())});
    EXPECT_EQ(checked.exit, 0) << checked.err;
  }
  EXPECT_GT(named, 0U) << "no example names an occurrence in its steps";
}

TEST_F(NavhostTest, ShowListsTreesMarksFrameAndRepositoriesAndRunsNoStep) {
  // Two trees qualify the names; a step that would fail never runs.
  const std::string file = Scenario(R"({
    "settings": {"QXRNavigator": {"BackgroundColor": [30, 60, 90]}, "TNBNavigator": null},
    "preferences": {"Views": {"Last": "Top"}},
    "structure": {"references": {"Car": ["Axle", {"of": "Axle", "name": "Spare"}],
                                 "Axle": {"root": true, "children": [{"of": "Wheel", "type": "Mount"}]},
                                 "Wheel": {"type": "Part"}},
                  "trees": {"T": {"open": ["Car"], "folders": ["Garage"]}, "U": {"open": ["Axle"]}},
                  "sets": {"Shown": ["Car", null]}},
    "frame": {"objects": ["S"],
              "editors": {"E": {"path": ["S", "T:/Car"], "selection": [["T:/Car", "T:/Car/Spare"], "S"]},
                          "F": {"selectionSet": false}},
              "windows": {"W": {"editor": "E"}, "N": {"editor": "E", "navigator": true, "root": "Shown"}},
              "adapters": {"H": {"editor": "F", "in": "U"}},
              "current": {"editor": "E", "window": "W", "navigator": "N"}},
    "steps": [{"verb": "commit", "repo": "QXRNavigator", "expect": {"status": "E_FAIL"}}]})");
  const Outcome outcome = Navhost({"show", file});
  // The one step expects E_FAIL from a commit. An exit status of 0 fits a show that left the step
  // alone.
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  // The whole text is compared, so order counts too: window N comes before W although the scenario
  // gives W first, and the repository given as null is listed last, as missing. The null member of
  // the set shows as "(none)".
  EXPECT_EQ(outcome.out, "navhost: " + file + R"(
tree T
  [Garage]
    - Car  T:/Car  (Product)
      - Axle.1  T:/Car/Axle.1  (Product, PLM root)
        - Wheel.1  T:/Car/Axle.1/Wheel.1  (Part, instance Mount)
      - Spare  T:/Car/Spare  (Product, PLM root)
        - Wheel.1  T:/Car/Spare/Wheel.1  (Part, instance Mount)
tree U
  - Axle  U:/Axle  (Product, PLM root)
    - Wheel.1  U:/Axle/Wheel.1  (Part, instance Mount)
set Shown: Car, (none)
editor E (current)
  path       S > T:/Car
  selection  T:/Car > T:/Car/Spare
             (an object, not a path)
editor F
  path       (empty)
  selection  (no selection set)
window N (3D navigator): editor E, root Shown, current 3D navigator
window W: editor E, current window
adapter H: editor F, in U
settings/QXRNavigator
  BackgroundColor = [30,60,90]
preferences/Views
  Last = "Top"
settings/TNBNavigator: missing
)");
  const nlohmann::json shown = nlohmann::json::parse(Navhost({"show", file, "--json"}).out);
  // The list goes depth first: Car is 0, Axle.1 is 1, its Wheel.1 is 2 and Spare is 3. Its depth
  // of 1 means directly under the root, and it is a PLM root because its reference, Axle, is
  // marked as one.
  EXPECT_EQ(shown.at("ok"), true);
  EXPECT_EQ(shown.at("trees")[0].at("occurrences")[3],
            nlohmann::json::parse(R"({"name": "T:/Car/Spare", "label": "Spare", "depth": 1,
              "type": "Product", "instanceType": "ProductInstance", "plmRoot": true})"));
  // The second selected element is the plain object S, not a path, and JSON gives null in its
  // place where the text says "(an object, not a path)".
  EXPECT_EQ(shown.at("editors")[0].at("selection"),
            nlohmann::json::parse(R"([["T:/Car", "T:/Car/Spare"], null])"));
  // show takes its scene down again as a run does, so its document can report what was left alive.
  EXPECT_EQ(shown.at("leaks").at("objects").size(), 0U);
}

// The part of `text` from `start` to the next heading of `level` or above.
std::string Section(const std::string& text, std::size_t start) {
  // The search begins one character after the start, since the text at the start is itself a
  // heading and would be found at once. The start must lie inside the text, because substr throws
  // for a position past its end.
  std::size_t end = text.find("\n## ", start + 1);
  // npos is the largest value of its type, so min picks the nearer heading that exists. When there
  // is neither, end stays npos and the part runs to the end of the text.
  end = std::min(end, text.find("\n### ", start + 1));
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// docs/scenario-format.md is held to the registry, read through the schema
// navhost makes of it: a heading for every verb and for no other, and in each
// verb's part every argument and result it has; every section is described.
TEST_F(NavhostTest, TheScenarioReferenceNamesEveryVerbArgumentAndResultOfTheRegistry) {
  // Everything expected of the page is derived from what the program prints, so a verb added to
  // the registry is demanded here without a change to the test.
  const nlohmann::json schema = nlohmann::json::parse(Navhost({"schema"}).out);
  const std::string doc =
      TextOf(ReadBytes(std::filesystem::path(NAVHOST_DOCS) / "scenario-format.md"));
  std::map<std::string, std::string> documented;  // verb, its part of the page
  for (std::size_t at = doc.find("\n### `"); at != std::string::npos;
       at = doc.find("\n### `", at + 1)) {
    // The searched text is six characters long: a line end, three '#', a space and a backquote. So
    // at + 6 is the first character of the verb's name.
    const std::size_t name = at + 6;
    // The name ends at the closing backquote. Two headings for one verb would leave the later part
    // in the map, in place of the earlier.
    documented[doc.substr(name, doc.find('`', name) - name)] = Section(doc, at);
  }
  std::set<std::string> registered;
  // The schema keeps one entry per verb under "allOf"; its "then" part holds the verb's own
  // members, with the verb's name as a constant.
  for (const nlohmann::json& entry : schema.at("properties").at("steps").at("items").at("allOf")) {
    const nlohmann::json& verb = entry.at("then").at("properties");
    const std::string name = verb.at("verb").at("const").get<std::string>();
    registered.insert(name);
    SCOPED_TRACE(name);
    // Fatal on purpose: without a heading there is no part of the page to look the members up in.
    ASSERT_EQ(documented.count(name), 1U) << "no heading for the verb";
    std::vector<std::string> names;
    for (const auto& member : verb.items()) names.push_back(member.key());
    // Results are the members that the verb's "expect" accepts. They join the arguments in one
    // list, since the page must name both.
    for (const auto& result : verb.at("expect").at("properties").items())
      names.push_back(result.key());
    for (const std::string& member : names) {
      // These members are not tied to a single verb, so a verb's own part need not repeat them.
      if (member == "verb" || member == "note" || member == "todo" || member == "expect" ||
          member == "raised" || member == "journal")
        continue;
      // The backquotes around the name keep a short one from being found inside a longer word or
      // in ordinary prose.
      EXPECT_THAT(documented[name], HasSubstr("`" + member + "`"));
    }
  }
  // The opposite direction: a heading left behind for a verb that the registry no longer has fails
  // here.
  for (const auto& [name, part] : documented) EXPECT_EQ(registered.count(name), 1U) << name;
  // Section() stops at headings of either level, so the sections must be named before the first
  // "###" heading that follows "## Sections".
  const std::string sections = Section(doc, doc.find("\n## Sections"));
  for (const auto& section : schema.at("properties").items()) {
    // "$schema" is accepted at the top of a scenario for the sake of editors and is no section of
    // it.
    if (section.key() == "$schema") continue;
    EXPECT_THAT(sections, HasSubstr("`" + section.key() + "`"));
  }
}

// The scenarios whose journals the tests hold to: the default one and every
// example of one file, as navhost's arguments.
std::vector<std::vector<std::string>> JournalledRuns() {
  // The first row has no command, which makes navhost run its default scenario.
  std::vector<std::vector<std::string>> runs = {{"--json", "--journal"}};
  std::vector<std::filesystem::path> examples;
  for (const auto& entry : std::filesystem::directory_iterator(NAVHOST_EXAMPLES)) {
    if (entry.path().extension() == ".json") examples.push_back(entry.path());
  }
  // A folder is listed in no particular order, so sorting keeps the order of the runs, and of any
  // failures, the same everywhere.
  std::sort(examples.begin(), examples.end());
  for (const std::filesystem::path& example : examples) {
    runs.push_back({"run", example.string(), "--json", "--journal"});
  }
  return runs;
}

std::string RunName(const std::vector<std::string>& arguments) {
  // The name doubles as the kept journal's file name. {"run", "dir/x.json", ...} gives "x"; the
  // row without a command starts with an option and gives "default", so an example called
  // default.json would share that file.
  return arguments.front() == "run" ? std::filesystem::path(arguments[1]).stem().string()
                                    : "default";
}

// The calls each step makes through the library, exactly, and nothing of
// navhost's own reading of the results (a selection listed, a path named, a
// tree drawn): every step of the default scenario and of the examples against
// the journals kept in tests/navhost/journals (ZYN_UPDATE_JOURNALS=1 writes
// them anew, to be read over before they are committed).
TEST_F(NavhostTest, AStepsJournalHoldsOnlyTheLibrarysCalls) {
  // Being set is what counts, not the value, so "0" turns updating on as well.
  const bool update = std::getenv("ZYN_UPDATE_JOURNALS") != nullptr;
  for (const std::vector<std::string>& arguments : JournalledRuns()) {
    const std::string name = RunName(arguments);
    SCOPED_TRACE(name);
    const Outcome outcome = Navhost(arguments);
    // Fatal, so that a failed run cannot go on to overwrite the kept journal while updating.
    ASSERT_EQ(outcome.exit, 0) << outcome.err;
    const nlohmann::json report = nlohmann::json::parse(outcome.out);
    std::string journals;
    for (const nlohmann::json& step : report.at("steps")) {
      // A step that makes no call still leaves its heading, so a step lost from the report, or
      // calls that moved from one step to the next, change the text.
      journals += "step " + std::to_string(step.at("step").get<int>()) + ": " +
                  step.at("verb").get<std::string>() + "\n";
      for (const nlohmann::json& call : step.at("journal")) {
        journals += "  " + call.get<std::string>() + "\n";
      }
    }
    const std::filesystem::path kept = std::filesystem::path(NAVHOST_JOURNALS) / (name + ".txt");
    // While updating, the file is written first and compared right after, so the comparison then
    // passes by construction. It is the difference in the working tree that has to be read.
    if (update) WriteFile(kept, journals);
    EXPECT_EQ(journals, TextOf(ReadBytes(kept)));
  }
}

// The journal names objects as the scenario does, or by class and serial,
// in arguments and results alike: never by an address or a type of the host's
// own code, so that two runs of one scenario print the same bytes.
TEST_F(NavhostTest, TwoRunsOfAScenarioPrintTheSameJournalWithNoAddressOrHostType) {
  const std::vector<std::vector<std::string>> runs = JournalledRuns();
  // Besides the default scenario at least one example must have been found; an empty examples
  // folder would otherwise go unnoticed.
  ASSERT_GT(runs.size(), 1U);
  // Matches a hexadecimal address, a name from the host's own namespace, or the text a compiler
  // puts in the name of a type from an unnamed namespace.
  const std::regex hostInternal("0x[0-9a-fA-F]+|zynhost::|anonymous namespace");
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(RunName(arguments));
    const Outcome first = Navhost(arguments);
    const Outcome second = Navhost(arguments);
    ASSERT_EQ(first.exit, 0) << first.out << first.err;
    // Compares all of standard output and not just the journal, so serial numbers and drawings
    // have to repeat as well.
    EXPECT_EQ(first.out, second.out);
    const nlohmann::json report = nlohmann::json::parse(first.out);
    std::size_t calls = 0;
    std::size_t withResult = 0;
    for (const nlohmann::json& step : report.at("steps")) {
      for (const nlohmann::json& call : step.at("journal")) {
        ++calls;
        // get_ref hands out the string inside the document without copying it, and throws if a
        // journal entry is no string.
        const std::string& text = call.get_ref<const std::string&>();
        EXPECT_FALSE(std::regex_search(text, hostInternal)) << text;
        // The arrow straight after the closing bracket marks a call that shows its result; a call
        // without one is legal and is simply not counted.
        if (text.find(") -> ") != std::string::npos) ++withResult;
      }
    }
    // Both counts guard against an empty pass: with no calls, or none that shows a result, the
    // pattern above would have had little to reject.
    EXPECT_GT(calls, 0U);
    EXPECT_GT(withResult, 0U) << "no call shows what it gave back";
  }
}

TEST_F(NavhostTest, AMismatchNamesItsStepAndFailsTheRunAfterTheOtherSteps) {
  const std::string file = Scenario(R"({"steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"]},
    {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"status": "S_OK", "values": ["x"]}},
    {"verb": "get-list", "repo": "R", "keys": ["A"], "expect": {"status": "S_OK"}},
    {"verb": "option", "name": "WED_ZoomCmd", "expect": {"active": true}}
  ]})");
  // Step 2 gets its status right and its values wrong. Step 3 gives one key where the others give
  // two and is answered E_INVALIDARG. Steps 1 and 4 are as expected.
  const Outcome outcome = Navhost({"run", file});
  EXPECT_EQ(outcome.exit, 1);
  EXPECT_THAT(outcome.out, HasSubstr("values: expected [\"x\"], got [\"x\",\"y\"]"));
  EXPECT_THAT(outcome.out, HasSubstr("status: expected S_OK, got E_INVALIDARG"));
  // A heading for step 4 shows that the run went on after two failed steps.
  EXPECT_THAT(outcome.out, HasSubstr("step 4: option"));
  EXPECT_THAT(outcome.out, HasSubstr("navhost: FAILED: steps 2, 3"));
}

// Each mismatch names the file, line and column of the expectation that
// failed and its JSON pointer, in text and in JSON alike.
TEST_F(NavhostTest, AMismatchPointsAtTheExpectationThatFailed) {
  const std::string file = Scenario(R"({"steps": [
  {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"]},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"],
   "expect": {"status": "S_OK",
              "values": ["x"],
              "journal": ["ZYNSysSettingRepository::ReadAttr", "ZYNSysSettingRepository::Nowhere"]}},
  {"verb": "option", "name": "WED_ZoomCmd", "expect": {"raised": true}}
]})");
  const Outcome text = Navhost({"run", file});
  EXPECT_EQ(text.exit, 1);
  EXPECT_THAT(text.out, HasSubstr("    " + file +
                                  ":5:15: at /steps/1/expect/values: values: expected [\"x\"], "
                                  "got [\"x\",\"y\"]\n"));
  // Positions go down to the element: the first expected call was found, so the pointer ends in
  // /journal/1 and the column is that of the second string, not of the array.
  EXPECT_THAT(text.out,
              HasSubstr("    " + file +
                        ":6:64: at /steps/1/expect/journal/1: journal: expected "
                        "\"ZYNSysSettingRepository::Nowhere\" after the calls before it"));
  EXPECT_THAT(text.out, HasSubstr("    " + file +
                                  ":7:56: at /steps/2/expect/raised: raised: expected true, got "
                                  "false\n"));

  const nlohmann::json report = nlohmann::json::parse(Navhost({"run", file, "--json"}).out);
  // Two expectations of this step fail, and the one on the journal comes first in the list, so the
  // values are at index 1.
  const nlohmann::json& values = report.at("steps")[1].at("mismatches")[1];
  EXPECT_EQ(values.at("pointer"), "/steps/1/expect/values");
  EXPECT_EQ(values.at("line"), 5);
  EXPECT_EQ(values.at("column"), 15);
  // The index counts from 0, so steps[2] is the step that the text calls step 3.
  EXPECT_EQ(report.at("steps")[2].at("mismatches")[0].at("pointer"), "/steps/2/expect/raised");
}

// A program the tests read navhost's reports with, or "" when the build
// found none.
std::string Consumer(const char* found) {
  // A value containing NOTFOUND stands for a program that was not found. Callers test for the
  // empty string and skip the part that needs the program.
  const std::string path = found;
  return path.find("NOTFOUND") == std::string::npos ? path : "";
}

// A todo step is a known failure while it fails, in every report, and
// fails the run once it passes, so that the fix is never missed.
TEST_F(NavhostTest, ATodoStepIsAKnownFailureUntilItPasses) {
  const std::string file = Scenario(R"({"steps": [
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "todo": "lists are not kept yet",
   "expect": {"status": "S_OK"}},
  {"verb": "commit", "repo": "R", "todo": "commit fails", "expect": {"status": "S_OK"}},
  {"verb": "nav-color"}]})");
  const Outcome text = Navhost({"run", file});
  EXPECT_EQ(text.exit, 1);
  EXPECT_THAT(text.out, HasSubstr("  todo       lists are not kept yet (a known failure)\n"));
  EXPECT_THAT(text.out, HasSubstr("    " + file +
                                  ":4:35: at /steps/1/todo: todo: passes now: remove todo\n"));
  EXPECT_THAT(text.out, HasSubstr("navhost: FAILED: step 2 (a known failure: step 1)\n"));

  const nlohmann::json report = nlohmann::json::parse(Navhost({"run", file, "--json"}).out);
  EXPECT_EQ(report.at("steps")[0].at("knownFailure"), true);
  EXPECT_EQ(report.at("steps")[0].at("ok"), true);
  EXPECT_EQ(report.at("steps")[1].at("ok"), false);

  // Two known failures are listed together.
  const Outcome two = Navhost({"run", Scenario(R"({"steps": [
  {"verb": "get-list", "repo": "R", "keys": ["A"], "todo": "one", "expect": {"status": "E_FAIL"}},
  {"verb": "nav-color"},
  {"verb": "get-list", "repo": "R", "keys": ["B"], "todo": "two", "expect": {"status": "E_FAIL"}}]})")});
  // Both get-list steps give one key, which is answered E_INVALIDARG and not the expected E_FAIL,
  // so both fail as foretold. With nothing else wrong the exit status is 0.
  EXPECT_EQ(two.exit, 0) << two.out;
  EXPECT_THAT(two.out, HasSubstr("\nnavhost: ok (known failures: steps 1, 3)\n"));

  // Without the step that passes, the run passes with its known failure.
  const std::string known = Scenario(R"({"steps": [
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "todo": "lists are not kept yet",
   "expect": {"status": "S_OK"}}]})");
  const std::filesystem::path junit = SettingsDir() / "todo.xml";
  // One run writes both reports, the TAP stream to standard output and the JUnit XML to the file,
  // so both describe the same results.
  const Outcome tap = Navhost({"run", known, "--tap", "--junit", junit.string()});
  EXPECT_EQ(tap.exit, 0) << tap.err;
  EXPECT_THAT(tap.out, HasSubstr("not ok 1 - " + known +
                                 " step 1: get-list # TODO lists are not kept yet\n"));
  // In the JUnit report the known failure appears as a skipped case whose message carries the
  // reason.
  EXPECT_THAT(ReadBytes(junit), HasSubstr("skipped=\"1\""));
  EXPECT_THAT(ReadBytes(junit), HasSubstr("<skipped message=\"todo: lists are not kept yet\">"));
  const std::string xmllint = Consumer(NAVHOST_XMLLINT);
  const std::string prove = Consumer(NAVHOST_PROVE);
  // A plain return and not a skip, since the checks above have already run and their result should
  // stand.
  if (xmllint.empty() || prove.empty()) return;
  const std::filesystem::path out = SettingsDir() / "consumer.out";
  int exit = -1;
  // An error_code is false when there was no error, so this asserts that xmllint could be started.
  // Its two streams share one file, which is shown if the exit status is wrong.
  ASSERT_FALSE(zynhost::os::RunProcess(
      xmllint, {"--noout", "--schema", std::string(NAVHOST_TESTS) + "/junit.xsd", junit.string()},
      {}, {zynhost::os::NullDevice(), out, out}, &exit));
  EXPECT_EQ(exit, 0) << ReadBytes(out);
  const std::filesystem::path stream = SettingsDir() / "todo.tap";
  WriteFile(stream, tap.out);
  // "-e cat" makes prove run cat on the file as if it were a test program, so the stored stream
  // reaches its TAP reader unchanged.
  ASSERT_FALSE(zynhost::os::RunProcess(prove, {"-e", "cat", stream.string()}, {},
                                       {zynhost::os::NullDevice(), out, out}, &exit));
  EXPECT_EQ(exit, 0) << ReadBytes(out);
  EXPECT_THAT(ReadBytes(out), HasSubstr("Result: PASS"));
}

// --strict fails a step whose expect leaves a result or its status
// unasserted, naming them; without it the text marks them.
TEST_F(NavhostTest, StrictFailsAStepThatLeavesResultsUnasserted) {
  const std::string file = Scenario(R"({"steps": [
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"status": "E_FAIL"}},
  {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]},
  {"verb": "commit", "repo": "R", "expect": {"status": "S_OK"}}]})");
  // Step 1 asserts its status and leaves its values open, step 2 expects nothing, and step 3
  // asserts all it gives. Without --strict none of this fails.
  const Outcome loose = Navhost({"run", file});
  EXPECT_EQ(loose.exit, 0) << loose.out;
  // The mark goes to the step that has an expect with a gap. The next check shows that step 2,
  // which has no expect, gets no such line.
  EXPECT_THAT(loose.out, HasSubstr("  expect     ok\n  unasserted values\nstep 2: set-list"));
  EXPECT_THAT(loose.out, Not(HasSubstr("unasserted status")));

  const Outcome strict = Navhost({"run", file, "--strict"});
  EXPECT_EQ(strict.exit, 1);
  // The fault points at the step's "expect" when there is one to complete. Step 2 has none, so its
  // fault, checked next, points at the step itself.
  EXPECT_THAT(
      strict.out,
      HasSubstr("    " + file + ":2:57: at /steps/0/expect: not asserted (--strict): values\n"));
  EXPECT_THAT(strict.out,
              HasSubstr("    " + file + ":3:3: at /steps/1: not asserted (--strict): status\n"));
  EXPECT_THAT(strict.out, HasSubstr("navhost: FAILED: steps 1, 2\n"));
  const nlohmann::json report =
      nlohmann::json::parse(Navhost({"run", file, "--strict", "--json"}).out);
  // The JSON report names the open results as a list, apart from the messages, so that a tool need
  // not take the text to pieces.
  EXPECT_EQ(report.at("steps")[0].at("unasserted"), nlohmann::json::array({"values"}));
  EXPECT_EQ(report.at("steps")[2].at("ok"), true);
  // A suite passes --strict on to each scenario.
  EXPECT_THAT(Navhost({"run", file, file, "--strict"}).out, HasSubstr("0 passed, 2 failed"));
}

// A journal expectation the step did not meet lists the calls that come
// closest: the same call with another result first, then the same operation
// with other arguments, and the call itself when it came before the calls
// expected ahead of it.
TEST_F(NavhostTest, AMissedJournalCallListsTheClosestCallsTheStepMade) {
  // The delimiter js is needed because the expected calls contain a bracket followed by a quote,
  // which would end a plain raw string.
  const std::string file = Scenario(R"js({"steps": [
  {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"],
   "expect": {"journal": ["ZYNSysSettingRepository::ReadAttr(R, A|B) -> 0"]}},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"],
   "expect": {"journal": ["ZYNSysSettingRepository::ReadAttr(R, C|D)"]}},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"],
   "expect": {"journal": ["ZYNSysSettingRepository::ReadAttr", "ZYNSysSettingRepository::ReadAttr"]}},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"],
   "expect": {"journal": ["ZYNSysSettingRepository::Nothing"]}}]})js");
  const Outcome outcome = Navhost({"run", file, "--json"});
  EXPECT_EQ(outcome.exit, 1);
  const nlohmann::json steps = nlohmann::json::parse(outcome.out).at("steps");
  // The one ReadAttr call that each of these get-list steps makes. It serves as the closest call
  // in three of the four rows.
  const std::string read = "ZYNSysSettingRepository::ReadAttr(R, A|B) -> 1";
  // Each row pairs a step's index, counted from 0, with its message. In row 3 the same call is
  // expected twice: the single call made satisfies the first, so the second is reported as missing
  // after the calls before it.
  const std::pair<std::size_t, std::string> rows[] = {
      {1,
       "journal: expected \"ZYNSysSettingRepository::ReadAttr(R, A|B) -> 0\", not in the "
       "step's journal; closest: \"" +
           read + "\""},
      {2,
       "journal: expected \"ZYNSysSettingRepository::ReadAttr(R, C|D)\", not in the step's "
       "journal; closest: \"" +
           read + "\""},
      {3,
       "journal: expected \"ZYNSysSettingRepository::ReadAttr\" after the calls before it, "
       "not in the step's journal; closest: \"" +
           read + "\""},
      {4, "journal: expected \"ZYNSysSettingRepository::Nothing\", not in the step's journal"},
  };
  for (const auto& [step, message] : rows) {
    SCOPED_TRACE(step);
    const nlohmann::json& mismatch = steps.at(step).at("mismatches").at(0);
    EXPECT_EQ(mismatch.at("message"), message);
    // No call of the step resembles the one expected in the last row, so there is nothing to offer
    // and the member is left out instead of being empty.
    if (step == 4) {
      EXPECT_FALSE(mismatch.contains("got"));
    } else {
      EXPECT_EQ(mismatch.at("got"), nlohmann::json::array({read}));
    }
  }
}

// check (and run, before anything runs) warns at a highlight whose adapter
// has no tree to search: bound into no navigator tree, its editor in no 3D
// navigator window. A step that expects the answer it will get is not warned.
TEST_F(NavhostTest, CheckWarnsAtAHighlightTheSceneCannotServe) {
  const std::string scene = R"("structure": {"references": {"Car": ["Wheel"], "Wheel": []},
      "trees": {"Tree": {"open": ["Car"]}}, "sets": {"S": ["Car"]}},
    "frame": {"objects": ["T"], "editors": {"E": {}, "F": {}},
      "windows": {"N": {"editor": "F", "navigator": true, "root": "S"}},
      "adapters": {"Alone": {"editor": "E"}, "InObject": {"editor": "E", "in": "T"},
                   "InTree": {"editor": "E", "in": "Tree"}, "Shown": {"editor": "F"}}})";
  // "InObject" is bound into T, a plain object and not a navigator tree, so it is warned about
  // like "Alone". The last row repeats "Alone" but expects the very status it will get.
  const struct {
    const char* adapter;
    const char* expect;
    bool warned;
  } rows[] = {{"Alone", "{}", true},
              {"InObject", "{}", true},
              {"InTree", "{}", false},
              {"Shown", "{}", false},
              {"Alone", R"({"status": "E_NOINTERFACE"})", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.adapter) + " " + row.expect);
    // The adapter's name comes after the column that is reported, so rows with names of different
    // length still expect the same position.
    const std::string file =
        Scenario("{" + scene + R"(, "steps": [{"verb": "highlight", "adapter": ")" + row.adapter +
                 R"(", "objects": ["Wheel"], "expect": )" + row.expect + "}]}");
    const Outcome check = Navhost({"check", file});
    // A warning does not change the answer: the scenario is valid and check exits 0.
    EXPECT_EQ(check.exit, 0) << check.err;
    if (!row.warned) {
      EXPECT_EQ(check.err, "");
      // Nothing more to compare for a row without a warning, and its run is not started.
      continue;
    }
    // The text is compared whole, so a second warning or any other line on standard error fails as
    // well.
    EXPECT_EQ(check.err, file + ":6:121: warning: at /steps/0/adapter (step 1): adapter \"" +
                             row.adapter +
                             "\" is bound into no navigator tree and no 3D navigator window "
                             "shows its editor: it has no tree to search, and the highlight will "
                             "answer E_NOINTERFACE (bind it with \"in\": TREE in "
                             "frame.adapters)\n");
    // run prints the same warning first, and then the highlight really answers the status that the
    // warning foretold.
    const Outcome run = Navhost({"run", file});
    EXPECT_THAT(run.err, testing::StartsWith(check.err));
    EXPECT_THAT(run.out, HasSubstr("  status     E_NOINTERFACE\n"));
    // Under --json the warning is in the document too, check's and run's.
    for (const char* command : {"check", "run"}) {
      SCOPED_TRACE(command);
      const Outcome json = Navhost({command, file, "--json"});
      const nlohmann::json warnings = nlohmann::json::parse(json.out).at("warnings");
      ASSERT_EQ(warnings.size(), 1U);
      // The pointer counts steps from 0 and "step" counts from 1, so both name the same step.
      EXPECT_EQ(warnings[0].at("pointer"), "/steps/0/adapter");
      EXPECT_EQ(warnings[0].at("step"), 1);
      EXPECT_EQ(warnings[0].at("line"), 6);
      EXPECT_EQ(warnings[0].at("column"), 121);
      EXPECT_THAT(warnings[0].at("message").get<std::string>(), HasSubstr("E_NOINTERFACE"));
    }
  }
}

// Every member of the report schema says what it holds.
void ExpectDescribed(const nlohmann::json& schema, const std::string& at) {
  // Walks the schema and collects the path to where it is in "at", so that a failure names the
  // place. Arrays are entered by index.
  if (schema.is_array()) {
    for (std::size_t i = 0; i < schema.size(); ++i)
      ExpectDescribed(schema[i], at + "/" + std::to_string(i));
    // An array has no "properties" of its own, so there is nothing further to check on it.
    return;
  }
  if (!schema.is_object()) return;
  if (schema.contains("properties")) {
    for (const auto& member : schema["properties"].items()) {
      // The trace lasts for one turn of the loop, so a failure names exactly the member without a
      // description.
      SCOPED_TRACE(at + "/properties/" + member.key());
      EXPECT_TRUE(member.value().contains("description"));
    }
  }
  // The walk enters every member and not just "properties", so objects described under array items
  // or shared definitions are reached too.
  for (const auto& member : schema.items())
    ExpectDescribed(member.value(), at + "/" + member.key());
}

// `navhost schema --report` describes every member of the run --json
// reports, and the reports of a run, a run whose scene could not be built, a
// suite and a suite with a bad scenario validate against it.
TEST_F(NavhostTest, RunReportsValidateAgainstTheReportSchema) {
  const std::string python = Consumer(NAVHOST_PYTHON3);
  if (python.empty()) GTEST_SKIP() << "needs python3 with jsonschema";
  const Outcome printed = Navhost({"schema", "--report"});
  // Fatal, since everything after it reads this schema.
  ASSERT_EQ(printed.exit, 0) << printed.err;
  const nlohmann::json schema = nlohmann::json::parse(printed.out);
  ExpectDescribed(schema, "");
  const std::filesystem::path schemaFile = SettingsDir() / "report.schema.json";
  WriteFile(schemaFile, printed.out);

  const std::filesystem::path suite = SettingsDir() / "suite";
  // Built to fill as many members of a report as one file can: a note, a mismatch in the values
  // and one in the journal, a known failure, and a fault set in the last step, which has nothing
  // left to fire on.
  WriteFile(suite / "a.json", R"({"description": "every member", "steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"], "note": "n"},
    {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"values": ["y"],
     "journal": ["ZYNSysSettingRepository::Nothing"]}},
    {"verb": "get-list", "repo": "Q", "keys": ["A", "B"], "todo": "t", "expect": {"status": "S_OK"}},
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0}]})");
  WriteFile(suite / "b.json", R"({"steps": [{"verb": "nav-color"}]})");
  const std::filesystem::path unbuilt = SettingsDir() / "unbuilt.json";
  const std::filesystem::path blocker = SettingsDir() / "blocked";
  // A plain file takes the name of the folder that the settings would be saved in, so the scene of
  // the second run cannot be built.
  WriteFile(blocker / "settings", "a file where the folder would be");
  WriteFile(unbuilt, R"({"settings": {"R": {"a": "b"}}})");
  // The path goes through "suite" and back out, which works because that folder was made by the
  // writes above. The file ends up in "bad", beside the suite.
  WriteFile(suite / ".." / "bad" / "c.json", R"({"steps": [{"verb": "nope"}]})");
  // The exit statuses differ from row to row and are not checked; what is under test is the shape
  // of each report, including those of runs that fail or are refused.
  const std::vector<std::vector<std::string>> runs = {
      {"run", (suite / "a.json").string(), "--json", "--journal", "--strict"},
      {"run", unbuilt.string(), "--json", "--settings-dir", blocker.string()},
      {"run", suite.string(), "--json", "--journal"},
      {"run", suite.string(), (SettingsDir() / "bad").string(), "--json"},
      {"--json"},
  };
  // The script gets the schema first and the reports after it, so all of them are validated by one
  // start of python.
  std::vector<std::string> arguments = {std::string(NAVHOST_TESTS) + "/validate_reports.py",
                                        schemaFile.string()};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Outcome run = Navhost(runs[i]);
    const std::filesystem::path report = SettingsDir() / ("report" + std::to_string(i) + ".json");
    WriteFile(report, run.out);
    // The order of the arguments is the order of the runs, so reportN.json belongs to runs[N].
    arguments.push_back(report.string());
  }
  const std::filesystem::path out = SettingsDir() / "validated.out";
  int exit = -1;
  ASSERT_FALSE(
      zynhost::os::RunProcess(python, arguments, {}, {zynhost::os::NullDevice(), out, out}, &exit));
  // The script ends with 77 when the module it needs is missing, which is no fault of the reports,
  // so the test is skipped and not failed.
  if (exit == 77) GTEST_SKIP() << "needs python3 with jsonschema";
  EXPECT_EQ(exit, 0) << ReadBytes(out);
}

// One refused scenario. The name becomes part of the gtest name, so it must be unique in the table
// and made of letters, digits or underscores.
struct BadScenario {
  const char* name;
  const char* text;
  const char* message;  // the one line on standard error, after "FILE"
};

// The row's name, in listings and as its test name.
void PrintTo(const BadScenario& row, std::ostream* out) { *out << row.name; }

// Takes the helpers from NavhostTest and adds the row, so the parameterised body can run the
// program as the plain tests do.
class NavhostBadScenarioTest : public NavhostTest,
                               public ::testing::WithParamInterface<BadScenario> {};

TEST_P(NavhostBadScenarioTest, ExitsTwoWithOneMessageAndRunsNothing) {
  const std::string file = Scenario(GetParam().text);
  // The folder is named but not created. If it exists afterwards, navhost must have made it, which
  // is how the check below learns that something ran.
  const std::filesystem::path folder = SettingsDir() / "given";
  const Outcome outcome = Navhost({"run", file, "--settings-dir", folder.string()});
  EXPECT_EQ(outcome.exit, 2);
  // The row holds what follows the path, since the path is known when the test runs and not when
  // the table is written.
  std::string message = file + GetParam().message + "\n";
  // A row with several faults writes "<FILE>" where the path of the next line goes; the marker is
  // 6 characters long. The search starts again from the front after each replacement and ends
  // because the inserted path does not contain the marker.
  for (std::size_t at = message.find("<FILE>"); at != std::string::npos;
       at = message.find("<FILE>"))
    message.replace(at, 6, file);
  EXPECT_EQ(outcome.err, message);
  // A refused text run prints nothing on standard output, so a script that reads the report there
  // gets no half answer.
  EXPECT_EQ(outcome.out, "");
  EXPECT_FALSE(std::filesystem::exists(folder)) << "a bad scenario touched the settings folder";
  // check and show read scenarios too and must refuse the same text with the same status.
  EXPECT_EQ(Navhost({"check", file}).exit, 2);
  EXPECT_EQ(Navhost({"show", file}).exit, 2);
}

// Each scenario would write and commit a repository before its fault, if it
// were half-run.
const BadScenario kBadScenarios[] = {
    {"EmptyTodo", R"({"steps": [{"verb": "commit", "todo": ""}]})",
     ":1:31: error: at /steps/0/todo (step 1): \"todo\" says why the step is expected to fail: a "
     "text, not empty"},
    {"TodoNotAText", R"({"steps": [{"verb": "commit", "todo": true}]})",
     ":1:31: error: at /steps/0/todo (step 1): \"todo\" says why the step is expected to fail: a "
     "text, not a boolean"},
    {"Syntax",
     "{\"settings\": {\"R\": {\"a\": \"b\"}},\n \"steps\": [\n  {\"verb\": \"commit\",}\n]}",
     ":3:21: error: syntax error while parsing object key - unexpected '}'; expected string "
     "literal"},
    {"NumberOutOfRange",
     "{\"settings\": {\"R\": {\"a\": \"b\"}}, \"steps\": [{\"verb\": \"commit\", \"x\": 1e999}]}",
     ":1:71: error: number overflow parsing '1e999'"},
    {"UnknownVerb",
     R"({"settings": {"R": {"a": "b"}}, "steps": [{"verb": "commit", "repo": "R"}, {"verb": "hilite"}]})",
     ":1:77: error: at /steps/1/verb (step 2): unknown verb \"hilite\" (did you mean "
     "\"highlight\"? navhost "
     "--help lists the verbs)"},
    {"UnknownName",
     R"({"frame": {"objects": ["A", "B"]}, "steps": [{"verb": "commit"}, {"verb": "path-included", "root": ["A"], "path": ["A", "Q"]}]})",
     ":1:121: error: at /steps/1/path/1 (step 2): unknown object name \"Q\""},
    {"WrongKind",
     R"({"frame": {"objects": ["A"], "editors": {"E": {}}}, "steps": [{"verb": "commit"}, {"verb": "close-editor", "editor": "A"}]})",
     ":1:108: error: at /steps/1/editor (step 2): \"A\" is an object, expected an editor"},
    {"WrongType",
     R"({"steps": [{"verb": "commit"}, {"verb": "set-list", "keys": "A|B", "values": []}]})",
     ":1:53: error: at /steps/1/keys (step 2): expected an array of strings, got a string"},
    {"WrongAttributeType", R"({"settings": {"QXRNavigator": {"BackgroundColor": [10, -1, 3]}}})",
     ":1:32: error: at /settings/QXRNavigator/BackgroundColor: expected a text or a non-empty "
     "array of integers from 0 to 4294967295, got an array"},
    {"UnknownResult",
     R"({"steps": [{"verb": "commit", "expect": {"status": "S_OK", "values": []}}]})",
     ":1:60: error: at /steps/0/expect/values (step 1): verb \"commit\" has no result \"values\" "
     "(it has: "
     "status, raised, journal)"},
    {"UnknownNestedResultMember",
     R"({"structure": {"references": {"Car": []}}, "steps": [{"verb": "commit"}, {"verb": "open", "object": "Car", "expect": {"load": {"density": 1}}}]})",
     ":1:128: error: at /steps/1/expect/load/density (step 2): no member \"density\" (did you mean "
     "\"densityLevel\"?)"},
    {"WrongExpectedType",
     R"({"steps": [{"verb": "commit"}, {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"values": "x"}}]})",
     ":1:97: error: at /steps/1/expect/values (step 2): expected an array, got a string"},
    {"WrongExpectedElementType",
     R"({"steps": [{"verb": "commit"}, {"verb": "record-level", "expect": {"level": 1.5}}, {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"values": ["x", 2]}}]})",
     ":1:68: error: at /steps/1/expect/level (step 2): expected an integer, got a "
     "number\n<FILE>:1:165: "
     "error: at /steps/2/expect/values/1 (step 3): expected a text, got a number"},
    {"WrongRaised",
     R"({"steps": [{"verb": "commit"}, {"verb": "commit", "expect": {"raised": "yes"}}]})",
     ":1:62: error: at /steps/1/expect/raised (step 2): expected true or false (whether the "
     "operation "
     "raises), got a string"},
    {"SetsNotAnObject",
     R"({"structure": {"references": {"Car": []}, "sets": ["Car"]}, "steps": [{"verb": "commit"}]})",
     ":1:43: error: at /structure/sets: expected an object of component sets, got an array"},
    {"ReferenceNameWithASlash",
     R"({"structure": {"references": {"a/b": []}}, "steps": [{"verb": "commit"}]})",
     ":1:31: error: at /structure/references/a~1b: a reference's name is not empty and holds no "
     "'/' or ':'"},
    {"CurrentEditorOfTheWrongKind",
     R"({"frame": {"objects": ["A"], "editors": {"E": {}}, "current": {"editor": "A"}}, "steps": [{"verb": "commit"}]})",
     ":1:64: error: at /frame/current/editor: \"A\" is an object, expected an editor"},
    {"UnknownNameInARequestsArray",
     R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "adapters": {"H": {"editor": "E"}}}, "steps": [{"verb": "commit"}, {"verb": "highlight", "adapter": "H", "objects": [["Q"]]}]})",
     ":1:170: error: at /steps/1/objects/0/0 (step 2): unknown object name \"Q\""},
    {"StatusNotAStatus", R"({"steps": [{"verb": "session-roots", "status": "S_NOPE"}]})",
     ":1:38: error: at /steps/0/status (step 1): expected a status: S_OK, S_FALSE, E_FAIL, "
     "E_INVALIDARG or 0x..."},
    {"UnknownFirstNameOfAPath",
     R"({"frame": {"objects": ["A"]}, "steps": [{"verb": "commit"}, {"verb": "path-included", "root": ["Q"], "path": ["A"]}]})",
     ":1:96: error: at /steps/1/root/0 (step 2): unknown object name \"Q\""},
    {"UnknownNameAfterASpacedComma",
     R"({"frame": {"objects": ["A"]}, "steps": [{"verb": "commit"}, {"verb": "path-included", "root": ["A" , "Q"], "path": ["A"]}]})",
     ":1:102: error: at /steps/1/root/1 (step 2): unknown object name \"Q\""},
    {"AttributeNotAText",
     R"({"structure": {"references": {"Car": {"attributes": {"Mass": 3}}}}, "steps": [{"verb": "commit"}]})",
     ":1:39: error: at /structure/references/Car/attributes: expected an object of texts, got an "
     "object"},
    {"AdapterWithoutItsEditor",
     R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "adapters": {"H": {}}}, "steps": [{"verb": "commit"}]})",
     ":1:65: error: at /frame/adapters/H: missing member \"editor\""},
    {"AdapterOfAnUnknownEditor",
     R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "adapters": {"H": {"editor": "Nope"}}}, "steps": [{"verb": "commit"}]})",
     ":1:71: error: at /frame/adapters/H/editor: unknown object name \"Nope\""},
    {"StructureNotAnObject", R"({"structure": [], "steps": [{"verb": "commit"}]})",
     ":1:2: error: at /structure: expected an object, got an array"},
    {"UnknownSetMember",
     R"({"structure": {"references": {"Car": []}, "sets": {"S": ["Nope"]}}, "steps": [{"verb": "commit"}]})",
     ":1:58: error: at /structure/sets/S/0: unknown object name \"Nope\""},
    {"NullWhereANameMustBe",
     R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "adapters": {"H": {"editor": "E"}}}, "steps": [{"verb": "commit"}, {"verb": "highlight", "adapter": null, "objects": ["S"]}]})",
     ":1:141: error: at /steps/1/adapter (step 2): expected a name (a string), got null"},
    {"WindowOfAFrameWithoutWindows",
     R"({"frame": {"objects": ["S"], "editors": {"E": {}}}, "steps": [{"verb": "commit"}, {"verb": "set-current", "window": "W"}]})",
     ":1:107: error: at /steps/1/window (step 2): unknown object name \"W\"\n<FILE>:1:107: error: "
     "at /steps/1/window (step 2): the frame has no windows"},
    {"FaultWithNeitherResultNorRaise",
     R"({"steps": [{"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr"}]})",
     ":1:12: error: at /steps/0 (step 1): give either \"result\" (what the operation gives) or "
     "\"raise\": true"},
    {"VariableWithANul", R"({"env": {"X": "a\u0000b"}, "steps": [{"verb": "commit"}]})",
     ":1:10: error: at /env/X: a variable's text cannot hold a NUL"},
    {"UiNodesNotAFlag",
     R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"], "uiNodes": 3}}}, "steps": [{"verb": "commit"}]})",
     ":1:76: error: at /structure/trees/T/uiNodes: expected true or false, got a number"},
    {"RootOfAWindowThatIsNoNavigator",
     R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "windows": {"W": {"editor": "E", "root": "S"}}}, "steps": [{"verb": "commit"}]})",
     ":1:85: error: at /frame/windows/W/root: only a 3D navigator window (\"navigator\": true) "
     "has a root"},
    {"ChildThatIsANumber",
     R"({"structure": {"references": {"Car": {"children": [3]}}}, "steps": [{"verb": "commit"}]})",
     ":1:52: error: at /structure/references/Car/children/0: expected a reference's name or an "
     "instance (an object), got a number"},
    {"EmptyTypeName",
     R"({"structure": {"references": {"Car": {"type": ""}}}, "steps": [{"verb": "commit"}]})",
     ":1:39: error: at /structure/references/Car/type: a PLM type's name is not empty"},
    {"AttributesNotAnObject",
     R"({"structure": {"references": {"Car": {"attributes": "x"}}}, "steps": [{"verb": "commit"}]})",
     ":1:39: error: at /structure/references/Car/attributes: expected an object of texts, got a "
     "string"},
    {"NoteNotAText", R"({"steps": [{"verb": "commit", "note": 3}]})",
     ":1:31: error: at /steps/0/note (step 1): expected a text, got a number"},
    {"NoteAfterSpacedColons", R"({"steps" : [{"verb" : "commit", "note" : 3}]})",
     ":1:33: error: at /steps/0/note (step 1): expected a text, got a number"},
    {"EditorNameThatIsANumber",
     R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "adapters": {"H": {"editor": 3}}}, "steps": [{"verb": "commit"}]})",
     ":1:71: error: at /frame/adapters/H/editor: expected a name (a string), got a number"},
    {"InstanceNameThatIsANumber",
     R"({"structure": {"references": {"Car": {"children": [{"of": "Door", "name": 3}]}, "Door": []}}, "steps": [{"verb": "commit"}]})",
     ":1:67: error: at /structure/references/Car/children/0/name: an instance's name is not empty "
     "and holds no '/' or ':'"},
    {"UnknownSection", R"({"setings": {}, "steps": [{"verb": "commit"}]})",
     ":1:2: error: at /setings: unknown member \"setings\" (did you mean \"settings\"?)"},
    {"UnknownReference",
     R"({"structure": {"references": {"Car": ["Axle", "Whel"], "Axle": []}}, "steps": [{"verb": "commit"}]})",
     ":1:47: error: at /structure/references/Car/1: unknown reference \"Whel\""},
    {"UnknownOccurrence",
     R"({"structure": {"references": {"Car": ["Axle"], "Axle": []}, "trees": {"T": {"open": ["Car"]}}},
        "steps": [{"verb": "commit"}, {"verb": "plm-roots", "node": "/Car/Axle.2"}]})",
     ":2:61: error: at /steps/1/node (step 2): unknown object name \"/Car/Axle.2\" (did you mean "
     "\"/Car/Axle.1\"?)"},
    {"ReservedVariable",
     R"({"env": {"ZYNHOST_SETTINGS_DIR": "elsewhere"}, "steps": [{"verb": "commit"}]})",
     ":1:10: error: at /env/ZYNHOST_SETTINGS_DIR: ZYNHOST_SETTINGS_DIR is set by navhost itself "
     "(use --settings-dir)"},
    {"UnknownFaultOperation",
     R"({"steps": [{"verb": "commit"}, {"verb": "fault", "operation": "ZYNSysSettingRepository::GetRepositry", "result": 0}]})",
     ":1:50: error: at /steps/1/operation (step 2): the host has no fault point "
     "\"ZYNSysSettingRepository::GetRepositry\" (did you mean "
     "\"ZYNSysSettingRepository::GetRepository\"?)"},
    {"FaultAimedAtNoArguments",
     R"({"steps": [{"verb": "commit"}, {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0, "when": "QXRNavigator"}]})",
     ":1:113: error: at /steps/1/when (step 2): \"when\" lists the call's arguments as the "
     "journal writes them, first to last, null for any: an array of texts and nulls"},
    {"FaultProbabilityPastOne",
     R"({"steps": [{"verb": "commit"}, {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "raise": true, "probability": 1.5}]})",
     ":1:115: error: at /steps/1/probability (step 2): \"probability\" is the chance that a "
     "matching call fails: a number from 0 to 1"},
    {"FaultSeedWithoutProbability",
     R"({"steps": [{"verb": "commit"}, {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0, "seed": 3}]})",
     ":1:113: error: at /steps/1/seed (step 2): a \"seed\" replays the draws of a "
     "\"probability\": give both"},
    {"NulInAStepsText",
     R"({"steps": [{"verb": "commit"}, {"verb": "set-list", "repo": "x\u0000y", "keys": ["A", "B\u0000C"], "values": []}]})",
     ":1:53: error: at /steps/1/repo (step 2): a text cannot hold a NUL\n<FILE>:1:87: error: at "
     "/steps/1/keys/1 (step 2): a text cannot hold a NUL"},
    {"RepositoryNameTheHostRefuses",
     R"({"settings": {":ables": {}}, "preferences": {"CON.json": {}}, "steps": [{"verb": "commit"}]})",
     ":1:15: error: at /settings/:ables: \":ables\" names no repository\n<FILE>:1:46: error: at "
     "/preferences/CON.json: \"CON.json\" names no repository"},
    {"UnsignedIntegerOutOfRange",
     R"({"settings": {"R": {"a": [18446744073709551615]}}, "steps": [{"verb": "commit"}, {"verb": "set-record-level", "name": "N", "level": 18446744073709551615},
        {"verb": "register-doc", "document": null, "flag": 18446744073709551616}]})",
     ":1:21: error: at /settings/R/a: expected a text or a non-empty array of integers from 0 to "
     "4294967295, got an array\n<FILE>:1:124: error: at /steps/1/level (step 2): expected an "
     "integer that "
     "fits an int, got a number\n<FILE>:2:52: error: at /steps/2/flag (step 3): expected an "
     "integer that "
     "fits an int, got a number"},
    {"DuplicateMember",
     "{\"settings\": {\"R\": {\"a\": \"b\"}},\n \"steps\": [{\"verb\": \"commit\", \"repo\": "
     "\"R\",\n   \"repo\": \"S\"}]}",
     ":3:4: error: at /steps/0/repo (step 1): this member is already given in its object"},
    {"SchemaNotAText", R"({"$schema": 1, "steps": [{"verb": "commit"}]})",
     ":1:2: error: at /$schema: expected the schema's address (a text), got a number"},
    {"NotAnObject", "[1, 2]",
     ": error: at the document: a scenario is a JSON object, got an array"},
    {"EnvNotAnObject", R"({"env": [], "steps": [{"verb": "commit"}]})",
     ":1:2: error: at /env: expected an object of variable names and texts, got an array"},
    {"EnvNamesAndValues",
     R"({"env": {"": "a", "A=B": "c", "OK": 1, "N": null}, "steps": [{"verb": "commit"}]})",
     ":1:10: error: at /env/: not a variable name\n<FILE>:1:19: error: at /env/A=B: not a "
     "variable name\n<FILE>:1:31: error: at /env/OK: expected a text, or null to unset the "
     "variable, got a number"},
    {"ExpectNotAnObject", R"({"steps": [{"verb": "commit", "expect": []}]})",
     ":1:31: error: at /steps/0/expect (step 1): expected an object of expected results, got an "
     "array"},
    {"ExpectedStatusUnknown",
     R"({"steps": [{"verb": "get-list", "repo": "R", "keys": ["A"], "expect": {"status": "S_MAYBE"}}]})",
     ":1:72: error: at /steps/0/expect/status (step 1): expected a status: S_OK, S_FALSE, E_FAIL, "
     "E_INVALIDARG or 0x..."},
    {"NulInAName",
     R"({"steps": [{"verb": "commit"}, {"verb": "set-list", "repo": "R", "keys": ["A"], "values": [{"a\u0000b": 1}]}]})",
     ":1:93: error: at /steps/1/values/0/a\\u0000b (step 2): a name cannot hold a "
     "NUL\n<FILE>:1:92: "
     "error: at /steps/1/values/0 (step 2): expected a string, got an object"},
    {"StepsThatAreNoSteps", R"({"steps": [3, {"note": "x"}, {"verb": 4}]})",
     ":1:12: error: at /steps/0 (step 1): expected a step (an object with a \"verb\"), got a "
     "number\n<FILE>:1:15: error: at /steps/1 (step 2): missing member \"verb\"\n<FILE>:1:31: "
     "error: at /steps/2/verb (step 3): expected a verb (a string), got a number"},
    {"DescriptionAndStepsOfTheWrongType", R"({"description": 5, "steps": {}})",
     ":1:2: error: at /description: expected a text, got a number\n<FILE>:1:20: error: at /steps: "
     "expected an array of steps, got an object"},
};

// In the rows the pointer counts from 0 and the step in brackets from 1, so /steps/1 is step 2. A
// '/' inside a name appears as ~1 in the pointer: the reference "a/b" is reported at
// /structure/references/a~1b.
INSTANTIATE_TEST_SUITE_P(Kinds, NavhostBadScenarioTest, ::testing::ValuesIn(kBadScenarios),
                         RowName());

TEST_F(NavhostTest, AFaultThatNeverFiredFailsTheRunUnlessOptional) {
  // The run reads no repository after the fault: it cannot fire.
  const std::string never = R"({"steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0},
    {"verb": "option", "name": "WED_ZoomCmd"},
    {"verb": "fail-allocation", "nth": 1000000},
    {"verb": "clear-faults"},
    {"verb": "fault", "operation": "ZYNSysPreferenceRepository::ReadPreference", "result": 0}]})";
  // Step 3 waits for the millionth allocation, which so short a run does not reach. Step 4 clears
  // the faults, yet the two set before it are still reported: clearing does not count as firing.
  const Outcome failed = Navhost({"run", Scenario(never)});
  // No step failed its own expectations here. The faults that stayed unused are enough for exit
  // status 1.
  EXPECT_EQ(failed.exit, 1);
  EXPECT_THAT(failed.out,
              HasSubstr("navhost: step 1: the fault on ZYNSysSettingRepository::ReadAttr never "
                        "fired\nnavhost: step 3: the failed allocation never fired\nnavhost: "
                        "step 5: the fault on ZYNSysPreferenceRepository::ReadPreference never "
                        "fired\nnavhost: FAILED: faults that never fired\n"));
  const nlohmann::json report =
      nlohmann::json::parse(Navhost({"run", Scenario(never), "--json"}).out);
  // An entry carries "operation" for a fault on a call and "allocation": true for a failed
  // allocation, so a reader can tell the two apart without the message.
  EXPECT_EQ(report.at("unfired"), nlohmann::json::parse(R"([
      {"step": 1, "operation": "ZYNSysSettingRepository::ReadAttr",
       "message": "step 1: the fault on ZYNSysSettingRepository::ReadAttr never fired"},
      {"step": 3, "allocation": true, "message": "step 3: the failed allocation never fired"},
      {"step": 5, "operation": "ZYNSysPreferenceRepository::ReadPreference",
       "message": "step 5: the fault on ZYNSysPreferenceRepository::ReadPreference never fired"}])"));
  EXPECT_EQ(report.at("ok"), false);

  // Both kinds of fault take "optional", and with it a run in which they do not fire passes.
  const Outcome optional = Navhost({"run", Scenario(R"({"steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0, "optional": true},
    {"verb": "fail-allocation", "optional": true}]})")});
  EXPECT_EQ(optional.exit, 0) << optional.out;

  // The counterpart: nav-color reads an attribute, so the fault fires. The run passes although the
  // call was made to fail, since the step expects nothing.
  const Outcome fired = Navhost({"run", Scenario(R"({"steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0, "times": 1},
    {"verb": "nav-color"}]})")});
  EXPECT_EQ(fired.exit, 0) << fired.out;
}

TEST_F(NavhostTest, ARaiseCanBeExpected) {
  const std::string file = Scenario(R"({"steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "raise": true, "times": 2},
    {"verb": "nav-color", "expect": {"raised": true}},
    {"verb": "nav-color", "expect": {"raised": false}},
    {"verb": "nav-color", "expect": {"raised": true}}]})");
  // The fault raises twice, in steps 2 and 3. Step 3 expects no raise and gets one; step 4 expects
  // one when the two are used up. So each direction of the mismatch occurs once.
  const Outcome outcome = Navhost({"run", file});
  EXPECT_EQ(outcome.exit, 1);
  EXPECT_THAT(outcome.out, HasSubstr("raised: expected false, got true"));
  EXPECT_THAT(outcome.out, HasSubstr("raised: expected true, got false"));
  EXPECT_THAT(outcome.out, HasSubstr("navhost: FAILED: steps 3, 4\n"));
  // The JSON report gives what each step got, whichever way it missed.
  const nlohmann::json steps = nlohmann::json::parse(Navhost({"run", file, "--json"}).out)["steps"];
  ASSERT_EQ(steps.size(), 4U);
  // Indexes from 0: the entries 2 and 3 are the steps that the text calls 3 and 4.
  for (const int step : {2, 3}) {
    SCOPED_TRACE(step);
    const bool raised = step == 2;
    // Index 2 raised where false was expected and index 3 did the reverse, so one flag describes
    // both entries.
    const nlohmann::json expected = {{"result", "raised"}, {"expected", !raised}, {"got", raised}};
    const nlohmann::json& mismatch = steps[step].at("mismatches").at(0);
    // Compares the three listed members and leaves the others, such as the position, to the tests
    // that are about them.
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(mismatch.at(key), value) << key;
  }
}

TEST_F(NavhostTest, AnUnusableSettingsFolderIsABadCommandLine) {
  const std::filesystem::path file = SettingsDir() / "a-file";
  WriteFile(file, "not a folder");
  const std::string scenario = Scenario(R"({"steps": [{"verb": "commit"}]})");
  // The rows are a file where a folder is wanted, a folder below that file, an option without its
  // value and an unknown option. They are bad command lines, not bad scenarios.
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"run", scenario, "--json", "--settings-dir", file.string()},
           {"run", scenario, "--json", "--settings-dir", (file / "below").string()},
           {"run", scenario, "--json", "--settings-dir"},
           {"run", scenario, "--json", "--no-such-option"}}) {
    SCOPED_TRACE(line.back());
    const Outcome outcome = Navhost(line);
    EXPECT_EQ(outcome.exit, 2);
    // parse throws if anything follows the document, so this also shows that the error was not
    // printed twice.
    const nlohmann::json report = nlohmann::json::parse(outcome.out);  // one document
    EXPECT_EQ(report.at("ok"), false);
    // One error per row, so a fault on the command line stops the work before others can be added.
    EXPECT_EQ(report.at("errors").size(), 1U);
  }
}

// A scene whose settings cannot be saved (the folder's "settings" is a file)
// is no bad scenario: the run fails, and its report still says what is alive
// after the teardown, in the same members as every run's.
TEST_F(NavhostTest, ARunWhoseSceneCannotBeBuiltStillReportsItsLeaks) {
  const std::filesystem::path folder = SettingsDir() / "blocked";
  std::filesystem::create_directories(folder);
  WriteFile(folder / "settings", "a file where the settings folder goes");
  const std::string scenario =
      Scenario(R"({"settings": {"Nav": {"Colour": "red"}}, "steps": [{"verb": "commit"}]})");
  // The folder exists and the scenario is valid. The trouble comes when the settings section is to
  // be saved, which is after the checks.
  const Outcome json = Navhost({"run", scenario, "--json", "--settings-dir", folder.string()});
  // Status 1 and not 2: the scenario is sound and it is the run that failed.
  EXPECT_EQ(json.exit, 1);
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report.at("ok"), false);
  ASSERT_EQ(report.at("errors").size(), 1U);
  EXPECT_THAT(report["errors"][0].at("message").get<std::string>(),
              HasSubstr("cannot build the section \"settings\""));
  // The members for leaks, steps and unfired faults are present with empty values, so a consumer
  // can read them without asking whether the run got that far.
  EXPECT_EQ(report.at("leaks"), nlohmann::json::parse(R"({"objects": [], "bstrs": 0})"));
  EXPECT_EQ(report.at("steps"), nlohmann::json::array());
  EXPECT_EQ(report.at("unfired"), nlohmann::json::array());

  const Outcome text = Navhost({"run", scenario, "--settings-dir", folder.string()});
  EXPECT_EQ(text.exit, 1);
  EXPECT_THAT(text.err, HasSubstr("cannot build the section \"settings\""));
  // Nothing was left alive by the half-built scene, so the leak check adds no line of its own.
  EXPECT_THAT(text.err, Not(HasSubstr("leak check failed")));
  EXPECT_EQ(text.out, "") << "a text run printed its error report on standard output";
}

// The lines of a text report that are navhost's own (a scenario's heading
// and verdict, the closing line), in the order printed.
std::vector<std::string> OwnLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A line belongs to navhost if it starts with its name or is the closing count. Everything a
    // scenario prints in between is dropped, which keeps the comparison short.
    if (line.rfind("navhost: ", 0) == 0 || line.find(" passed, ") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

// Makes a scenario whose references form a ladder, each using the next one twice, so the number of
// paths from R0 doubles with each level: 2 levels give 4 paths. With 41 levels a walk over them
// all is out of reach and the run goes on until its journal is full.
std::string Walk(int levels) {
  nlohmann::json references = nlohmann::json::object();
  for (int i = 0; i < levels; ++i) {
    // Two equal strings in braces make an array of two children. Pairs would be needed for
    // nlohmann to read them as an object.
    references["R" + std::to_string(i)] = {"R" + std::to_string(i + 1),
                                           "R" + std::to_string(i + 1)};
  }
  // The last reference has no children; without this entry the one above it would name an unknown
  // reference.
  references["R" + std::to_string(levels)] = nlohmann::json::array();
  return nlohmann::json({{"structure", {{"references", references}}},
                         {"steps", {{{"verb", "plm-roots"}, {"node", "R0"}}}}})
      .dump();
}

// Sets a list in R and commits it, so that a later scenario on the same settings folder finds
// something there. That makes it the counterpart of kReadsNothing.
constexpr const char* kSaves = R"({"steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"], "expect": {"status": "S_OK"}},
    {"verb": "commit", "repo": "R", "expect": {"status": "S_OK"}}]})";
// Passes only on a host and a settings folder that have never seen kSaves.
constexpr const char* kReadsNothing = R"({"steps": [
    {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"status": "E_FAIL"}}]})";

// A suite: folders (every *.json under them, sorted), files and standard
// input, each scenario on a host and settings folder of its own, reported
// whole in input order however long each takes, then one closing line.
TEST_F(NavhostTest, ASuiteRunsEachScenarioApartAndReportsInInputOrder) {
  // The names fix the order of the report: files are numbered, the subfolder sorts after them, and
  // the text file must not be taken for a scenario.
  const std::filesystem::path suite = SettingsDir() / "suite";
  WriteFile(suite / "1-slow.json", Walk(41));  // fails when its journal is full, late
  WriteFile(suite / "2-saves.json", kSaves);
  WriteFile(suite / "sub" / "3-reads.json", kReadsNothing);
  WriteFile(suite / "notes.txt", "not a scenario");
  const std::filesystem::path extra = SettingsDir() / "extra.json";
  WriteFile(extra, kReadsNothing);
  const std::filesystem::path input = SettingsDir() / "input.json";
  WriteFile(input, R"({"description": "from standard input", "steps": [{"verb": "nav-color"}]})");

  // Four scenarios may run at once, so the first in the list is likely to finish after those that
  // follow it. It must still be reported first.
  const Outcome outcome =
      NavhostReading({"run", suite.string(), extra.string(), "-", "-j", "4"}, input);
  EXPECT_EQ(outcome.exit, 1) << outcome.err;
  const std::string slow = (suite / "1-slow.json").string();
  // Five scenarios make five headings with their verdicts. 3-reads passes only if it did not see
  // what 2-saves stored. The one from standard input is headed "<stdin>" and shows its
  // description.
  EXPECT_EQ(OwnLines(outcome.out),
            (std::vector<std::string>{
                "navhost: " + slow, "navhost: FAILED: step 1",
                "navhost: " + (suite / "2-saves.json").string(), "navhost: ok",
                "navhost: " + (suite / "sub" / "3-reads.json").string(), "navhost: ok",
                "navhost: " + extra.string(), "navhost: ok",
                "navhost: <stdin>: from standard input", "navhost: ok", "4 passed, 1 failed"}));
  // The walk stopped because of the journal's limit and says so on standard error, apart from the
  // report.
  EXPECT_THAT(outcome.err, HasSubstr("the run stopped at step 1"));

  // The slow scenario is replaced by a second one that saves to R. With one job they run one after
  // the other, and 3-reads still finds R empty, so each has its own settings folder without
  // running in parallel.
  WriteFile(suite / "1-slow.json", kSaves);
  const Outcome passing = Navhost({"run", suite.string(), "-j1"});
  EXPECT_EQ(passing.exit, 0) << passing.err;
  EXPECT_THAT(passing.out, testing::EndsWith("navhost: ok\n3 passed, 0 failed\n"));
}

// Every scenario of a suite is checked before any runs: one bad scenario
// runs none, with exit 2.
TEST_F(NavhostTest, ASuiteWithABadScenarioRunsNone) {
  const std::filesystem::path suite = SettingsDir() / "suite";
  // a.json is valid and comes first. If scenarios ran as soon as they were checked, it would have
  // saved R before b.json was refused.
  WriteFile(suite / "a.json", kSaves);
  WriteFile(suite / "b.json", R"({"steps": [{"verb": "comit"}]})");
  const std::filesystem::path folder = SettingsDir() / "kept";
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json);
    std::vector<std::string> arguments = {"run", suite.string(), "--settings-dir", folder.string()};
    if (json) arguments.emplace_back("--json");
    const Outcome outcome = Navhost(arguments);
    EXPECT_EQ(outcome.exit, 2);
    EXPECT_THAT(outcome.err, HasSubstr((suite / "b.json").string() +
                                       ":1:13: error: at /steps/0/verb (step 1): unknown verb"));
    EXPECT_THAT(outcome.err, HasSubstr("navhost: 1 of 2 scenarios are bad: none ran\n"));
    // Looks for the folder's "settings" and not for the folder itself, since saving a repository
    // is what creates the former.
    EXPECT_FALSE(std::filesystem::exists(folder / "settings")) << "a scenario ran";
    if (!json) {
      EXPECT_EQ(outcome.out, "");
      // The rest of the loop reads JSON, which the text run does not print.
      continue;
    }
    const nlohmann::json report = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(report.at("ok"), false);
    // The refusal lists the bad scenarios, so of the two in the suite just b.json appears.
    ASSERT_EQ(report.at("scenarios").size(), 1U);
    EXPECT_EQ(report["scenarios"][0].at("errors")[0].at("line"), 1);
  }
}

// With --json a suite prints one document holding each scenario's report as
// a run of that file alone prints it.
TEST_F(NavhostTest, ASuitesJsonHoldsEachScenariosReport) {
  const std::filesystem::path saves = SettingsDir() / "saves.json";
  const std::filesystem::path reads = SettingsDir() / "reads.json";
  WriteFile(saves, kSaves);
  WriteFile(reads, R"({"steps": [{"verb": "get-list", "repo": "R", "keys": ["A", "B"],
    "expect": {"status": "S_OK"}}]})");
  // saves.json passes; reads.json expects S_OK from a repository that its own host has never
  // stored, and fails. That gives one of each in the counts.
  const Outcome outcome = Navhost({"run", saves.string(), reads.string(), "--json", "--journal"});
  EXPECT_EQ(outcome.exit, 1) << outcome.err;
  const nlohmann::json report = nlohmann::json::parse(outcome.out);
  EXPECT_EQ(report.at("format"), 1);
  EXPECT_EQ(report.at("passed"), 1);
  EXPECT_EQ(report.at("failed"), 1);
  EXPECT_EQ(report.at("ok"), false);
  ASSERT_EQ(report.at("scenarios").size(), 2U);
  const std::string alone = Navhost({"run", saves.string(), "--json", "--journal"}).out;
  // Compared as parsed documents, because inside the suite the same report is indented more deeply
  // than when printed alone.
  EXPECT_EQ(report["scenarios"][0], nlohmann::json::parse(alone));
  // --json-file keeps the document --json prints, byte for byte.
  const std::filesystem::path kept = SettingsDir() / "kept.json";
  // Without --json the standard output is text, so the file is the one place where this run's JSON
  // goes.
  EXPECT_EQ(Navhost({"run", saves.string(), "--journal", "--json-file", kept.string()}).exit, 0);
  EXPECT_EQ(ReadBytes(kept), alone);
  // The entries follow the order of the arguments, and "source" tells which file each came from.
  EXPECT_EQ(report["scenarios"][1].at("source"), reads.string());
  EXPECT_EQ(report["scenarios"][1].at("ok"), false);
}

// Scenarios that share a given settings folder run one after another in
// input order, whatever -j says, so that a later one reads what an earlier
// one saved.
TEST_F(NavhostTest, ASuiteOnAGivenSettingsFolderRunsInOrder) {
  const std::filesystem::path folder = SettingsDir() / "shared";
  // Eight jobs are asked for although the scenarios share one folder. Were they run side by side,
  // the second could read the lists before the first had saved them.
  const Outcome outcome = Navhost({"run", std::string(NAVHOST_EXAMPLES) + "/persisted-lists",
                                   "--settings-dir", folder.string(), "-j", "8"});
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  EXPECT_THAT(outcome.out, testing::EndsWith("\n2 passed, 0 failed\n"));
}

// A suite's CI reports read by their real consumers: the JUnit XML by
// python's XML parser and against the JUnit schema the project keeps, the
// TAP stream by prove. Names and notes with XML's and TAP's own characters
// come through whole.
// A step's note becomes one TAP line: its line breaks, either kind, turn to
// spaces, and a '#' cannot start a directive.
TEST_F(NavhostTest, ATapDescriptionStaysOnItsLine) {
  const std::string file =
      Scenario(R"({"steps": [{"verb": "commit", "note": "one\ntwo\rthree #4"}]})");
  // The note holds a line feed, a carriage return and a '#'. Each would break the TAP line: the
  // first two by ending it, the last by starting a directive.
  const Outcome outcome = Navhost({"run", file, "--tap"});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  // The '#' comes out behind a backslash. The plan "1..1" stands after the test points, which TAP
  // allows, and so can be written once their number is known.
  EXPECT_THAT(TextOf(outcome.out),
              HasSubstr("\nok 1 - " + file + " step 1: commit: one two three \\#4\n1..1\n"));
}

TEST_F(NavhostTest, CiReportsAreReadByTheirConsumers) {
  const std::string xmllint = Consumer(NAVHOST_XMLLINT);
  const std::string prove = Consumer(NAVHOST_PROVE);
  const std::string python = Consumer(NAVHOST_PYTHON3);
  // The whole test depends on the programs, so it is skipped here, before any of its checks has
  // run.
  if (xmllint.empty() || prove.empty() || python.empty())
    GTEST_SKIP() << "needs xmllint, prove and python3 (tools/ensure-deps installs them)";
  const std::filesystem::path suite = SettingsDir() / "suite";
  // The note contains XML's own characters and TAP's '#', step 2 fails on its values, and the
  // fault of step 3 has no call left to fire on.
  WriteFile(suite / "a-fails.json", R"({"steps": [
  {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"], "note": "<set> & \"#1\""},
  {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"status": "S_OK", "values": ["x"]}},
  {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0}]})");
  WriteFile(suite / "b-passes.json", R"({"steps": [{"verb": "nav-color"}]})");
  const std::filesystem::path junit = SettingsDir() / "report.xml";
  const std::filesystem::path tap = SettingsDir() / "report.tap";
  // Both reports come from this single run, so the figures read from the XML and from prove can be
  // compared with each other.
  const Outcome run =
      Navhost({"run", suite.string(), "--journal", "--tap", "--junit", junit.string()});
  EXPECT_EQ(run.exit, 1) << run.err;
  WriteFile(tap, run.out);

  // Runs a reader of the report with no input and gives back its exit status with both streams in
  // "out". The file is reused, but its text has been copied into the Outcome before the next call.
  const auto consume = [&](const std::string& program, const std::vector<std::string>& arguments) {
    const std::filesystem::path out = SettingsDir() / "consumer.out";
    Outcome outcome;
    EXPECT_FALSE(zynhost::os::RunProcess(program, arguments, {},
                                         {zynhost::os::NullDevice(), out, out}, &outcome.exit));
    outcome.out = ReadBytes(out);
    return outcome;
  };
  const Outcome schema = consume(
      xmllint, {"--noout", "--schema", std::string(NAVHOST_TESTS) + "/junit.xsd", junit.string()});
  EXPECT_EQ(schema.exit, 0) << schema.out;

  const Outcome read =
      consume(python, {std::string(NAVHOST_TESTS) + "/read_junit.py", junit.string()});
  ASSERT_EQ(read.exit, 0) << read.out;
  const nlohmann::json report = nlohmann::json::parse(read.out);
  // The five are three steps of a-fails.json, one more case there for the fault that never fired,
  // and the one step of b-passes.json. The failures are the wrong values and that fault.
  EXPECT_EQ(report.at("tests"), 5);
  EXPECT_EQ(report.at("failures"), 2);
  const std::string fails = (suite / "a-fails.json").string();
  ASSERT_EQ(report.at("suites").size(), 2U);
  const nlohmann::json& first = report["suites"][0];
  EXPECT_EQ(first.at("name"), fails);
  // The fault gets a case of its own after the steps, at index 3, instead of failing the step that
  // set it.
  ASSERT_EQ(first.at("cases").size(), 4U);
  // The reader gives back the text as it was in the scenario, so the characters were escaped in
  // the XML and not dropped.
  EXPECT_EQ(first["cases"][0].at("name"), "step 1: set-list: <set> & \"#1\"");
  EXPECT_EQ(first["cases"][0].at("failure"), nullptr);
  EXPECT_THAT(first["cases"][0].at("out").get<std::string>(),
              HasSubstr("ZYNSysSettingRepository::WriteAttr(R, A|B, |x|y)"));
  // The short message names the mismatch. The text, checked next, adds the position and both
  // values on lines of their own.
  const nlohmann::json& failure = first["cases"][1].at("failure");
  EXPECT_EQ(failure.at("message"), "values: expected [\"x\"], got [\"x\",\"y\"]");
  EXPECT_THAT(failure.at("text").get<std::string>(),
              HasSubstr(fails + ":3:86: at /steps/1/expect/values: values: expected [\"x\"], "
                                "got [\"x\",\"y\"]\n  expected: [\"x\"]\n  got: [\"x\",\"y\"]\n"));
  EXPECT_THAT(first["cases"][3].at("failure").at("message").get<std::string>(),
              HasSubstr("step 3: the fault on ZYNSysSettingRepository::ReadAttr never fired"));
  EXPECT_EQ(report["suites"][1].at("failures"), 0);

  // prove ends with a status other than 0 when a test point fails, so here that is the wanted
  // answer.
  const Outcome proved = consume(prove, {"-v", "-e", "cat", tap.string()});
  EXPECT_NE(proved.exit, 0) << proved.out;
  // The numbers run on through the stream: 2 is the failed get-list and 4 the unused fault of the
  // first file, and 5 belongs to the second file.
  EXPECT_THAT(proved.out, HasSubstr("Failed tests:  2, 4"));
  EXPECT_THAT(proved.out, HasSubstr("Tests: 5 Failed: 2"));
  // A stream that prove could not follow would also fail, so this tells a failed test from
  // malformed TAP.
  EXPECT_THAT(proved.out, Not(HasSubstr("Parse errors")));
  EXPECT_THAT(run.out, HasSubstr("  got: [\"x\",\"y\"]\n  at: \"" + fails + ":3:86\"\n"));

  // One file alone writes the same reports.
  const std::filesystem::path alone = SettingsDir() / "alone.xml";
  // Also gives the option with an equals sign, where the suite's run above used a separate
  // argument.
  EXPECT_EQ(Navhost({"run", fails, "--journal", "--junit=" + alone.string()}).exit, 1);
  EXPECT_EQ(consume(xmllint, {"--noout", "--schema", std::string(NAVHOST_TESTS) + "/junit.xsd",
                              alone.string()})
                .exit,
            0);
  // The testsuite of the file run alone equals the one it had in the suite, journal included,
  // because both runs were given --journal.
  EXPECT_EQ(
      nlohmann::json::parse(
          consume(python, {std::string(NAVHOST_TESTS) + "/read_junit.py", alone.string()}).out)
          .at("suites")[0],
      first);

  // The stream's file is used again, now for a scenario that passes, so that prove is seen to
  // accept one as well as to reject one.
  WriteFile(tap, Navhost({"run", (suite / "b-passes.json").string(), "--tap"}).out);
  const Outcome passed = consume(prove, {"-e", "cat", tap.string()});
  EXPECT_EQ(passed.exit, 0) << passed.out;
  EXPECT_THAT(passed.out, HasSubstr("Result: PASS"));
}

// One command line with its exit status and a piece of text to look for. The status also selects
// the stream: help and reports go to standard output, complaints to standard error.
struct CommandLineCase {
  std::vector<std::string> arguments;  // "<SCENARIO>" for a clean scenario, "<FOLDER>" a folder
  int exit;
  const char* printed;  // on standard output with exit 0, on standard error otherwise
};

TEST_F(NavhostTest, TheCommandLineExplainsItselfAndSuggestsTheNearestName) {
  const std::string scenario = Scenario(R"({"steps": [{"verb": "commit"}]})");
  const std::string missing = (SettingsDir() / "missing.json").string();
  // An empty folder is needed for the row that expects a refusal, since a suite that holds no
  // scenario must not count as passed.
  std::filesystem::create_directories(SettingsDir() / "empty");
  // The rows mix three kinds of answer: a misspelt word with a near name gets a suggestion, one
  // without gets none, and options that exclude each other are refused. "-j 1000" lies inside the
  // bound of 1024 and runs; "-j 1025" is the first value past it.
  const CommandLineCase cases[] = {
      {{"run", missing},
       2,
       "missing.json: error: cannot read the scenario: No such file or directory"},
      {{"check", "<FOLDER>"}, 2, ": error: cannot read the scenario: it is a folder, not a file"},
      // After "--" an argument is a file, whatever it looks like.
      {{"check", "--", "--json"}, 2, "--json: error: cannot read the scenario: No such file"},
      {{"check", "--json=yes", "<SCENARIO>"}, 2, "navhost: --json takes no value"},
      {{"rn", "<SCENARIO>"}, 2, "unknown command \"rn\" (did you mean \"run\"?)"},
      {{"run", "<SCENARIO>", "--jsn"}, 2, "unknown option \"--jsn\" (did you mean \"--json\"?)"},
      {{"run", "<SCENARIO>", "--xyzzy"}, 2, "unknown option \"--xyzzy\"\n"},
      {{"help", "hilite"}, 2, "no verb \"hilite\" (did you mean \"highlight\"?)"},
      {{"settings", "lst"}, 2, "unknown command \"lst\" (did you mean \"list\"?)"},
      {{"help", "set-list"}, 0, "  set-list: "},
      {{"help", "settings"}, 0, "usage: navhost settings"},
      {{"help", "show"}, 0, "usage: navhost show FILE [--json]"},
      {{"--help"}, 0, "navhost show FILE [--json]"},
      {{"show", "<SCENARIO>", "--journal"}, 2, "show runs no step"},
      {{"settings", "--help"}, 0, "usage: navhost settings"},
      {{"check", "--", "<SCENARIO>"}, 0, ": ok (1 step)"},
      {{"run", "<SCENARIO>", "-j", "0"}, 2, "-j needs a number of scenarios to run at once"},
      {{"run", "<SCENARIO>", "-jx"}, 2, "(got \"x\")"},
      {{"run", "<SCENARIO>", "--jobs=99999"}, 2, "from 1 to 1024"},
      {{"run", "<SCENARIO>", "-j", "1025"}, 2, "from 1 to 1024 (got \"1025\")"},
      {{"run", "<SCENARIO>", "-j", "1000"}, 0, "navhost: ok"},
      {{"help", "set-list", "commit"},
       2,
       "help takes one verb, \"show\", \"settings\", \"update\", \"diff\" or \"sweep\""},
      {{"check", "<SCENARIO>", "-j", "2"}, 2, "-j applies to run only"},
      {{"run", "<SCENARIO>", "-j", "2", "-j3"}, 2, "--jobs is given twice"},
      {{"run", "<SCENARIO>", "--settings-dir=a", "--settings-dir", "b"},
       2,
       "--settings-dir is given twice"},
      {{"run", "<SCENARIO>", "--journal", "--journal=Commit"}, 2, "--journal is given twice"},
      {{"run", "-", "<SCENARIO>", "-"}, 2, "- (standard input) is given twice"},
      {{"run", "--update", "--step", "1", "--step=2", "<SCENARIO>"}, 2, "--step is given twice"},
      {{"run", "<SCENARIO>", "--update", "--update=journal"}, 2, "--update is given twice"},
      {{"run", "<SCENARIO>", "--junit=a.xml", "--junit", "b.xml"}, 2, "--junit is given twice"},
      {{"run", "<SCENARIO>", "--json-file=a.json", "--json-file=b.json"},
       2,
       "--json-file is given twice"},
      // A switch without a value says the same however often it is given.
      {{"run", "<SCENARIO>", "--tap", "--tap"}, 0, "\nok 1 - "},
      {{"check", "<SCENARIO>", "<SCENARIO>"}, 2, "navhost: check takes one scenario file"},
      {{"show"}, 2, "navhost: show takes one scenario file"},
      {{"run", "<EMPTY>"}, 2, "the folder holds no scenario (no *.json under it)"},
      {{"run"}, 2, "run takes scenario files or folders"},
      {{"run", "<SCENARIO>", "--tap", "--json"}, 2, "--tap and --json each choose"},
      {{"check", "<SCENARIO>", "--junit", "x.xml"}, 2, "they apply to run only"},
      {{"show", "<SCENARIO>", "--strict"}, 2, "--json-file and --html concern a run"},
      // Without a command navhost runs its default scenario, as run does.
      {{"--tap"}, 0, "\nok 1 - "},
      {{"check", "<SCENARIO>", "--update"}, 2, "--update, --step and --force apply to run only"},
      {{"run", "<SCENARIO>", "--force"}, 2, "--step and --force go with --update"},
      {{"run", "<SCENARIO>", "--step", "1"}, 2, "--step and --force go with --update"},
      {{"run", "--update", "<SCENARIO>", "--json"}, 2, "--update lists what it rewrote as text"},
      {{"run", "--update", "<SCENARIO>", "--html=x.html"},
       2,
       "--update lists what it rewrote as text"},
      {{"run", "--update", "-"}, 2, "standard input cannot be updated"},
      {{"diff", "a.json"}, 2, "diff takes two run --json reports"},
      {{"run", "<SCENARIO>", "--journal="}, 2, "--journal= needs a pattern"},
      {{"run", "--update", "<SCENARIO>", "--step="}, 2, "--step needs step numbers"},
      {{"help", "update"}, 0, "update: navhost run --update"},
      {{"help", "diff"}, 0, "diff: navhost diff A.json B.json"},
      {{"schema", "x"}, 2, "navhost: schema takes no arguments"},
      // A name is quoted on one line, its controls escaped.
      {{"help",
        "a\tb\x01"
        "c\n"},
       2,
       R"(no verb "a\tb\u0001c\n")"},
      {{"diff", "a.json", "b.json", "c.json"}, 2, "diff takes two run --json reports"},
      {{"run", "<SCENARIO>", "--junit"}, 2, "--junit needs a file"},
      {{"run", "<SCENARIO>", "--report"}, 2, "--report applies to schema only"},
      {{"settings", "set"}, 2, "navhost settings set: missing the repository name"},
      {{"settings", "get", "--preference"}, 2, "navhost settings get: missing the repository name"},
  };
  for (const CommandLineCase& row : cases) {
    // The rows are const, so the placeholders are filled in on a copy.
    std::vector<std::string> arguments = row.arguments;
    std::string line;
    for (std::string& argument : arguments) {
      // A placeholder is replaced when it is the whole argument; one inside a longer argument
      // would be passed on as it stands.
      if (argument == "<SCENARIO>") argument = scenario;
      if (argument == "<FOLDER>") argument = SettingsDir().string();
      if (argument == "<EMPTY>") argument = (SettingsDir() / "empty").string();
      line += " " + argument;
    }
    SCOPED_TRACE(line);
    const Outcome outcome = Navhost(arguments);
    EXPECT_EQ(outcome.exit, row.exit) << outcome.err;
    // With status 0 the text must be on standard output and otherwise on standard error, so an
    // error printed on the wrong stream fails the row.
    EXPECT_THAT(row.exit == 0 ? outcome.out : outcome.err, HasSubstr(row.printed));
  }
  // A scenario may name its schema, for editors.
  EXPECT_EQ(Navhost({"check", Scenario(R"({"$schema": "navhost.schema.json", "steps": []})")}).exit,
            0);
  // check --json lists the steps as a run does, each with its arguments: the
  // members less verb, expect, note and todo.
  const Outcome listed = Navhost({"check", "--json", Scenario(R"({"steps": [{"verb": "get-list",
    "repo": "R", "keys": ["A"], "note": "n", "todo": "t", "expect": {"status": "S_OK"}}]})")});
  EXPECT_EQ(listed.exit, 0) << listed.err;
  EXPECT_EQ(nlohmann::json::parse(listed.out).at("steps"),
            nlohmann::json::parse(
                R"([{"step": 1, "verb": "get-list", "arguments": {"repo": "R", "keys": ["A"]}}])"));
  // A member's name is escaped in the pointer to it.
  EXPECT_THAT(Navhost({"check", Scenario(R"({"steps": [{"verb": "commit", "a~b/c": 1}]})")}).err,
              HasSubstr(R"(: error: at /steps/0/a~0b~1c (step 1): unknown member "a~b/c")"));
  // A verb's help is its entry of --help, and only that.
  const std::string help = Navhost({"help", "set-list"}).out;
  // The first line of the verb's help belongs to that command alone and is cut off. What is left
  // has to occur word for word in --help, so the two cannot drift apart.
  EXPECT_THAT(Navhost({"--help"}).out, HasSubstr(help.substr(help.find('\n') + 1)));
  // get-list is another verb, whose entry would show up if more than the one asked for were
  // printed.
  EXPECT_THAT(help, Not(HasSubstr("get-list")));
}

// --help says how the journal names objects and results with names a run
// really prints, and states the bounds of a scenario and a run.
TEST_F(NavhostTest, HelpDescribesTheJournalAsARunPrintsItAndTheLimits) {
  const Outcome help = Navhost({"--help"});
  ASSERT_EQ(help.exit, 0);
  // Read as one line, whatever the wrapping.
  const std::string text = std::regex_replace(help.out, std::regex("\\s+"), " ");
  // White space was folded to single spaces above, so these sentences are found wherever the help
  // breaks its lines.
  EXPECT_THAT(text, HasSubstr("Class::Operation(arguments) -> result"));
  EXPECT_THAT(text, HasSubstr("--journal=PATTERN prints only the lines PATTERN matches"));
  EXPECT_THAT(text, HasSubstr("a serial counted from 1 in the run"));
  EXPECT_THAT(text, HasSubstr("a scenario holds at most 64 MiB (a larger file or standard input "
                              "is refused unread, exit 2)"));
  EXPECT_THAT(text, HasSubstr("nest at most 256 levels in a scenario"));
  EXPECT_THAT(text, HasSubstr("a tree expands to at most 100000 occurrences and a structure's "
                              "trees to at most 2000000 path elements"));
  EXPECT_THAT(text, HasSubstr("at most 500000 journalled platform calls"));
  EXPECT_THAT(text, HasSubstr("runs each scenario (every *.json under a folder, in sorted order; "
                              "- once, for standard input) in a navhost process of its own"));
  EXPECT_THAT(text, HasSubstr("then one line \"N passed, N failed\""));
  EXPECT_THAT(text, HasSubstr("--tap standard output is TAP version 13: one test point per step"));
  EXPECT_THAT(text, HasSubstr("a step with \"todo\": \"why\" is expected to fail"));
  EXPECT_THAT(text, HasSubstr("--strict a step fails when its expect leaves a result"));
  EXPECT_THAT(text, HasSubstr("--junit FILE also writes JUnit XML: a testsuite per scenario file"));
  const Outcome run = Navhost({"--journal"});
  ASSERT_EQ(run.exit, 0) << run.err;
  // The forms that the help quotes as examples. The second list below looks for their counterparts
  // in a real run's journal, so the help cannot show a form that is no longer printed.
  for (const char* example :
       {"(/Car/Axle.1)", "(ZYNCSO #1)", "(S_OK, /Car)", "(Car, Main, Nav, "}) {
    SCOPED_TRACE(example);
    EXPECT_THAT(text, HasSubstr(example));
  }
  // Some of these are openings of an argument list, cut off after the comma, because a real call
  // has further arguments that are not the point here.
  for (const char* printed :
       {"(/Car/Axle.1)", "(ZYNCSO #1, ", ") -> S_OK, /Car\n", "(Main)", "(Nav)", "(Car, "}) {
    SCOPED_TRACE(printed);
    EXPECT_THAT(run.out, HasSubstr(printed));
  }
}

TEST_F(NavhostTest, AnOptionsValueMayFollowAnEqualsSign) {
  const std::string scenario = Scenario(
      R"({"steps": [{"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]}, {"verb": "commit", "repo": "R"}]})");
  const std::filesystem::path folder = SettingsDir() / "kept";
  // Gives two options in the joined form and puts the scenario between them, so an option's value
  // cannot be taken for a file.
  const Outcome run =
      Navhost({"run", "--settings-dir=" + folder.string(), scenario, "--journal=Commit"});
  EXPECT_EQ(run.exit, 0) << run.err;
  // The report repeats the pattern, which shows that the text after the equals sign arrived whole.
  EXPECT_THAT(run.out, HasSubstr("matching \"Commit\""));
  const Outcome listed =
      Navhost({"settings", "--settings-dir=" + folder.string(), "--json", "list"});
  EXPECT_EQ(listed.exit, 0) << listed.err;
  // The second command finds R in the folder, so the run used the folder that was named after the
  // equals sign.
  EXPECT_THAT(listed.out, HasSubstr("\"R\""));
}

TEST_F(NavhostTest, EveryFaultOfAScenarioIsReportedOnALineOfItsOwn) {
  // All three faults stand on one line of the file. The report must still give three lines that
  // differ in their columns.
  const std::string file = Scenario(
      R"({"steps": [{"verb": "nope"}, {"verb": "option"}, {"verb": "commit", "kind": "preference"}]})");
  const Outcome outcome = Navhost({"check", file});
  EXPECT_EQ(outcome.exit, 2);
  // The third step is judged although the first two are bad. Its fault is placed at "kind", the
  // member that is there, since the missing "repo" has no position.
  EXPECT_EQ(outcome.err,
            file +
                ":1:13: error: at /steps/0/verb (step 1): unknown verb \"nope\" (did you mean "
                "\"open\"? navhost "
                "--help lists the verbs)\n" +
                file + ":1:30: error: at /steps/1 (step 2): missing member \"name\"\n" + file +
                ":1:69: error: at /steps/2/kind (step 3): \"kind\" chooses the repository kind of "
                "\"repo\", "
                "which is missing\n");
}

TEST_F(NavhostTest, CheckNeverWritesTheSettingsFolder) {
  const std::filesystem::path folder = SettingsDir() / "user";
  // The folder is created empty, so that anything the check writes can be seen.
  std::filesystem::create_directories(folder);
  const std::string file = Scenario(R"({"settings": {"R": {"a": "b"}},
    "steps": [{"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]}, {"verb": "commit", "repo": "R"}]})");
  // The scenario would write twice, from its settings section and from its commit. The folder is
  // named through the environment, which check must not follow into writing.
  const Outcome outcome = Navhost({"check", file}, {{"ZYNHOST_SETTINGS_DIR", folder.string()}});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  EXPECT_EQ(outcome.out, file + ": ok (2 steps)\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // check takes no settings folder, so naming one is a bad command line and not something silently
  // ignored.
  EXPECT_EQ(Navhost({"check", file, "--settings-dir", folder.string()}).exit, 2);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(NavhostTest, ARunKeepsOnlyAGivenSettingsFolder) {
  const std::string file = Scenario(R"({"steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]}, {"verb": "commit", "repo": "R"}]})");
  const std::filesystem::path temporary = SettingsDir() / "tmp";
  std::filesystem::create_directories(temporary);
  const std::string inTemporary = temporary.string();  // TMPDIR here, TMP and TEMP on Windows
  // All three variables are set so that the temporary folder is redirected on each platform,
  // whichever of them it reads.
  EXPECT_EQ(
      Navhost({"run", file}, {{"TMPDIR", inTemporary}, {"TMP", inTemporary}, {"TEMP", inTemporary}})
          .exit,
      0);
  // The run's own folder was created in here, and an empty folder afterwards means that it was
  // removed with all it held.
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "the run's temporary folder was left behind";

  const std::filesystem::path given = SettingsDir() / "given";
  EXPECT_EQ(Navhost({"run", file, "--settings-dir", given.string()}).exit, 0);
  const nlohmann::json stored = nlohmann::json::parse(ReadBytes(given / "settings" / "R.json"));
  // A list is stored as one text: its two keys are joined by '|' to name the attribute, and each
  // value is preceded by '|'. The keys A and B with the value x become "A|B" and "|x".
  EXPECT_EQ(stored.at("A|B"), "|x");
}

// Scenes at the edges of what a section or a step takes build and run clean:
// a reference's text attributes, a preference repository, a null editor.
TEST_F(NavhostTest, ScenesAtTheEdgesOfTheirSectionsRunClean) {
  // Each text is a whole scenario and shows something that must be accepted, so the list is the
  // counterpart of the table of refused ones.
  for (
      const char* text : {
          R"({"structure": {"references": {"Car": {"attributes": {"Mass": "3", "Maker": "Acme"}}}},
               "steps": [{"verb": "commit"}]})",
          R"({"preferences": {"P": {"A": "x"}}, "steps": [{"verb": "commit"}]})",
          R"({"frame": {"objects": ["S"], "editors": {"E": {}}},
               "steps": [{"verb": "select-editor", "editor": null}]})",
          R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "current": {"editor": null}},
               "steps": [{"verb": "commit"}]})",
          R"({"frame": {"objects": ["S"], "editors": {"E": {}}, "windows": {"W": {"editor": "E"}}},
               "steps": [{"verb": "set-current", "window": "W"}]})",
          R"({"frame": {"objects": ["Session"]},
               "steps": [{"verb": "register-doc", "document": "Session", "flag": 255}]})",
          R"({"steps": [{"verb": "plm-root", "object": null}]})",
          // A raise with no count raises once.
          R"({"steps": [{"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "raise": true},
               {"verb": "nav-color", "expect": {"raised": true}},
               {"verb": "nav-color", "expect": {"raised": false}}]})",
      }) {
    // The text itself is the trace, as the rows have no names.
    SCOPED_TRACE(text);
    const Outcome outcome = Navhost({"run", Scenario(text)});
    EXPECT_EQ(outcome.exit, 0) << outcome.err;
  }
}

// A value set through the settings command reads back through it.
TEST_F(NavhostTest, SettingsCommandReadsBackWhatItSet) {
  const std::string folder = (SettingsDir() / "given").string();
  // Two names and "--" come before the value: names on the left of the dashes, values on the
  // right. Fatal, since there would be nothing to read back.
  ASSERT_EQ(
      Navhost({"settings", "--settings-dir", folder, "set", "Tool", "T", "K", "--", "v"}).exit, 0);
  const Outcome got = Navhost({"settings", "--settings-dir", folder, "get", "Tool", "T", "K"});
  EXPECT_EQ(got.exit, 0) << got.err;
  // One value per line and nothing else, so that a script can take the output as it is.
  EXPECT_EQ(TextOf(got.out), "v\n");
}

// A list result reads in the step's text as its JSON does, every element in
// its place.
TEST_F(NavhostTest, AListResultShowsEveryElementInTheStepsText) {
  const Outcome outcome = Navhost({"run", Scenario(R"({"steps": [
      {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x", "y"]},
      {"verb": "get-list", "repo": "R", "keys": ["A", "B"]}]})")});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  // The step's text puts a space after the comma, unlike the compact form in the messages about
  // mismatches.
  EXPECT_THAT(TextOf(outcome.out), HasSubstr("\n  values     [\"x\", \"y\"]\n"));
}

// A step's text shows each result under its label once: a trace of several
// lines under "trace" on its first line only.
TEST_F(NavhostTest, AStepsTraceShowsUnderOneLabel) {
  const Outcome outcome = Navhost({"run", Scenario(R"({"frame": {"objects": ["A", "B"]},
      "steps": [{"verb": "path-included", "root": ["A"], "path": ["A", "B"]}]})")});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  // The label takes 13 columns with its indent. The later lines of the trace are indented by at
  // least as much, so that they stand under the first one.
  EXPECT_THAT(TextOf(outcome.out),
              HasSubstr("  included   true\n"
                        "  trace      IN  ZYNQXRNavUtilities::IsPathIncludedIn\n"
                        "                Nb Elem of Root Path    = 1\n"));
  // The closing line of the trace comes after 13 spaces and without the label, where a second
  // "trace" would look like another result.
  EXPECT_THAT(TextOf(outcome.out),
              HasSubstr("\n             OUT ZYNQXRNavUtilities::IsPathIncludedIn\n"));
}

// A scenario that is no JSON object is refused at the document, whose pointer
// is the empty one.
TEST_F(NavhostTest, AScenarioThatIsNoObjectIsRefusedAtTheDocument) {
  const Outcome outcome = Navhost({"check", Scenario("[]"), "--json"});
  EXPECT_EQ(outcome.exit, 2);
  // The error has no line and no column: the whole document is meant, and the comparison would
  // fail if a position were added.
  EXPECT_EQ(nlohmann::json::parse(outcome.out).at("errors"),
            nlohmann::json::parse(
                R"([{"message": "a scenario is a JSON object, got an array", "pointer": ""}])"));
}

// An expected number matches a result within a part in 100000, and no more.
TEST_F(NavhostTest, AnExpectedNumberMatchesWithinItsTolerance) {
  // The colour's red is 255 / 255 = 1. The value 1.000005 is off by half of the tolerance of
  // 0.00001 and matches; 1.00002 is off by twice the tolerance and does not.
  for (const auto& [red, exit] : {std::pair{"1.000005", 0}, std::pair{"1.00002", 1}}) {
    SCOPED_TRACE(red);
    // The number is inserted as text, so the JSON holds exactly the digits of the row and not a
    // value already rounded by the test.
    const Outcome outcome = Navhost(
        {"run",
         Scenario(std::string(R"({"settings": {"QXRNavigator": {"BackgroundColor": [255, 0, 51]}},
          "steps": [{"verb": "nav-color", "expect": {"red": )") +
                  red + "}}]}")});
    EXPECT_EQ(outcome.exit, exit) << outcome.out;
  }
}

// A step that leaves out an argument with a default runs as the step that
// gives the default: the same status, results and journal.
TEST_F(NavhostTest, AnArgumentLeftOutRunsAsItsDefault) {
  // Holds the same step twice, without and with the argument spelled out, and the scene it needs.
  struct Row {
    const char* name;
    const char* scene;
    const char* without;
    const char* with;
  };
  const Row rows[] = {
      {"register-doc flag", R"("frame": {"objects": ["Session"]})",
       R"({"verb": "register-doc", "document": "Session"})",
       R"({"verb": "register-doc", "document": "Session", "flag": 1})"},
      {"provider-creation provider", R"("frame": {"objects": ["Session"]})",
       R"({"verb": "provider-creation", "status": "S_OK"})",
       R"({"verb": "provider-creation", "status": "S_OK", "provider": false})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Runs a scenario of that one step and gives back the step's report. Each call overwrites the
    // scenario file, but its run is over by then, so the two calls below do not disturb each
    // other.
    auto ran = [&](const std::string& step) {
      const std::string file =
          Scenario("{" + std::string(row.scene) + ", \"steps\": [" + step + "]}");
      const Outcome outcome = Navhost({"run", file, "--json", "--journal"});
      EXPECT_EQ(outcome.exit, 0) << outcome.err;
      nlohmann::json first = nlohmann::json::parse(outcome.out).at("steps").at(0);
      // The arguments are the one thing that has to differ, so they are taken out; status, results
      // and journal remain to be compared.
      first.erase("arguments");
      return first;
    };
    EXPECT_EQ(ran(row.without), ran(row.with));
  }
}

TEST_F(NavhostTest, JsonOutputParsesBackWithStatusesResultsAndJournal) {
  const std::string file =
      Scenario(R"({"settings": {"QXRNavigator": {"BackgroundColor": [255, 0, 51]}},
    "steps": [
      {"verb": "nav-color", "expect": {"hex": "#FF0033"}},
      {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"status": "S_OK"}}
    ]})");
  const Outcome outcome = Navhost({"run", file, "--json", "--journal"});
  // Nothing was stored for A and B in R, so the get-list fails, and with it the run. The rest of
  // the report is to be read all the same.
  EXPECT_EQ(outcome.exit, 1);
  const nlohmann::json report = nlohmann::json::parse(outcome.out);
  EXPECT_EQ(report.at("format"), 1);
  EXPECT_EQ(report.at("ok"), false);
  // The leaks are reported even when there are none, as an empty list and a count of 0.
  EXPECT_EQ(report.at("leaks"), nlohmann::json::parse(R"({"objects": [], "bstrs": 0})"));
  ASSERT_EQ(report.at("steps").size(), 2U);
  const nlohmann::json& colour = report["steps"][0];
  EXPECT_EQ(colour.at("expect"), "ok");
  // The colour's parts are scaled from 0..255 to 0..1: 255 / 255 is 1 and 51 / 255 is 0.2. The
  // text form checked by the step, #FF0033, has the same 51 as 33.
  EXPECT_FLOAT_EQ(colour.at("results").at("red").get<float>(), 1.0F);
  EXPECT_FLOAT_EQ(colour.at("results").at("blue").get<float>(), 0.2F);
  EXPECT_THAT(colour.at("journal").get<std::vector<std::string>>(),
              ::testing::Contains(HasSubstr("ReadAttr(QXRNavigator, BackgroundColor, 3)")));
  const nlohmann::json& list = report["steps"][1];
  EXPECT_EQ(list.at("status"), "E_FAIL");
  // A get-list that failed still gives its values, as an empty array, so readers need no special
  // case.
  EXPECT_EQ(list.at("results").at("values"), nlohmann::json::array());
  // Compares the entry as a whole, so an added or renamed member fails here. Line and column
  // depend on the layout of the scenario above.
  EXPECT_EQ(list.at("mismatches"), nlohmann::json::parse(R"([{"result": "status",
      "expected": "S_OK", "got": "E_FAIL", "message": "status: expected S_OK, got E_FAIL",
      "pointer": "/steps/1/expect/status", "line": 4, "column": 72}])"));

  // check lists the steps as run does, numbered the same way.
  const nlohmann::json checked = nlohmann::json::parse(Navhost({"check", file, "--json"}).out);
  EXPECT_EQ(checked.at("format"), 1);
  EXPECT_EQ(checked.at("ok"), true);
  ASSERT_EQ(checked.at("steps").size(), 2U);
  // Both commands describe the same file, so equal numbers and arguments let a tool match a
  // checked step with its run.
  EXPECT_EQ(checked["steps"][1].at("step"), report["steps"][1].at("step"));
  EXPECT_EQ(checked["steps"][1].at("verb"), "get-list");
  EXPECT_EQ(checked["steps"][1].at("arguments"), report["steps"][1].at("arguments"));

  const Outcome bad =
      Navhost({"check", Scenario("{\"steps\": [{\"verb\": \"commit\"},\n  {\"verb\": \"nope\"}]}"),
               "--json"});
  EXPECT_EQ(bad.exit, 2);
  const nlohmann::json refused = nlohmann::json::parse(bad.out);
  EXPECT_EQ(refused.at("format"), 1);
  const nlohmann::json& errors = refused.at("errors");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].at("pointer"), "/steps/1/verb");
  EXPECT_EQ(errors[0].at("step"), 2);
  EXPECT_EQ(errors[0].at("line"), 2);
  // The second step starts at column 3 of its line, after two spaces, and its first member "verb"
  // one further on, at 4.
  EXPECT_EQ(errors[0].at("column"), 4);

  // A bad command line and the settings command print the same version.
  EXPECT_EQ(nlohmann::json::parse(Navhost({"--json", "--nope"}).out).at("format"), 1);
  EXPECT_EQ(
      nlohmann::json::parse(Navhost({"settings", "--settings-dir", (SettingsDir() / "s").string(),
                                     "--json", "get", "R", "A", "B"})
                                .out)
          .at("format"),
      1);
}

TEST_F(NavhostTest, SettingsCommandGoesThroughTheLibrarysFormat) {
  const std::string folder = (SettingsDir() / "real").string();
  // The bytes C3 89 are the UTF-8 form of an E with an acute accent. The escape ends before 't'
  // because that is no hexadecimal digit; a letter from a to f there would be read as part of it.
  const Outcome set = Navhost({"settings", "--settings-dir", folder, "set", "Tool", "Table",
                               "Columns", "--", "Name", "\xC3\x89tat"});
  EXPECT_EQ(set.exit, 0) << set.err;
  // set goes through the library twice, to store the list and to commit it, and shows the status
  // of each.
  EXPECT_EQ(set.out, "SetAttrsList: S_OK\nCommit: S_OK\n");
  const nlohmann::json stored =
      nlohmann::json::parse(ReadBytes(std::filesystem::path(folder) / "settings" / "Tool.json"));
  // Reads the file directly, without navhost, so the stored form is checked apart from the code
  // that writes and reads it.
  EXPECT_EQ(stored.at("Table|Columns"), "|Name|\xC3\x89tat");

  // Here the folder comes from the environment and not from the option, and the same values must
  // be found.
  const Outcome get =
      Navhost({"settings", "get", "Tool", "Table", "Columns"}, {{"ZYNHOST_SETTINGS_DIR", folder}});
  EXPECT_EQ(get.exit, 0) << get.err;
  EXPECT_EQ(get.out, "Name\n\xC3\x89tat\n");

  const Outcome list = Navhost({"settings", "--settings-dir", folder, "list"});
  EXPECT_EQ(list.exit, 0);
  EXPECT_THAT(list.out, HasSubstr("settings/Tool\n  Table|Columns = \"|Name|\xC3\x89tat\"\n"));

  const Outcome missing =
      Navhost({"settings", "--settings-dir", folder, "get", "Tool", "Table", "Rows"});
  EXPECT_EQ(missing.exit, 1);
  EXPECT_EQ(missing.err, "GetAttrsList: E_FAIL\n");

  const Outcome json =
      Navhost({"settings", "--settings-dir", folder, "--json", "get", "Tool", "Table", "Columns"});
  EXPECT_EQ(nlohmann::json::parse(json.out).at("values"),
            nlohmann::json::array({"Name", "\xC3\x89tat"}));

  // The rows lack the second key, lack the dashes and values, or name an unknown command. They end
  // with 2, and the comparison after the loop shows that none of them changed the file.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"settings", "--settings-dir", folder, "set", "Tool", "Table", "--", "x"},
           {"settings", "--settings-dir", folder, "set", "Tool", "Table", "Columns"},
           {"settings", "--settings-dir", folder, "drop"}}) {
    SCOPED_TRACE(bad.back());
    EXPECT_EQ(Navhost(bad).exit, 2);
  }
  const nlohmann::json unchanged =
      nlohmann::json::parse(ReadBytes(std::filesystem::path(folder) / "settings" / "Tool.json"));
  EXPECT_EQ(unchanged, stored);
}

// The listing goes by repository name, whatever order the folder keeps its
// files in.
TEST_F(NavhostTest, SettingsListGoesInTheOrderOfTheNames) {
  const std::filesystem::path folder = SettingsDir() / "listed";
  for (const char* name : {"Zeta", "Alpha", "Mid", "Beta", "Omega"}) {
    // The files are created in an order that is not alphabetical, so a listing that followed the
    // order of creation would be caught.
    WriteFile(folder / "settings" / (std::string(name) + ".json"), R"({"K": "v"})");
  }
  const Outcome listed = Navhost({"settings", "--settings-dir", folder.string(), "list"});
  EXPECT_EQ(listed.exit, 0) << listed.err;
  std::vector<std::string> names;
  std::istringstream lines(TextOf(listed.out));
  for (std::string line; std::getline(lines, line);) {
    // "settings/" is nine characters long, so the rest of the line is the repository's name.
    // Attribute lines are indented and do not begin with it.
    if (line.rfind("settings/", 0) == 0) names.push_back(line.substr(9));
  }
  EXPECT_THAT(names, ::testing::ElementsAre("Alpha", "Beta", "Mid", "Omega", "Zeta"));
}

TEST_F(NavhostTest, SettingsListReadsThroughTheHostsLoader) {
  const std::filesystem::path folder = SettingsDir() / "listed";
  // After C++ has read the literal, the JSON holds an escaped line feed in the name and an escaped
  // control character in the value. Both must come out escaped again, or they would break the
  // listing's lines.
  WriteFile(folder / "settings" / "Good.json", "{\"Line\\nBreak\": \"a\\u001bb\", \"N\": [1, 2]}");
  WriteFile(folder / "settings" / "Negative.json", R"({"A": [-1]})");
  // The text lacks its closing quote and brackets, as a file cut off while being written would.
  WriteFile(folder / "settings" / "Torn.json", R"({"A": "x)");
  const Outcome listed = Navhost({"settings", "--settings-dir", folder.string(), "list"});
  // The readable repository is listed in spite of the two refused ones, and the status still tells
  // that something was wrong.
  EXPECT_EQ(listed.exit, 1);
  EXPECT_THAT(listed.out,
              HasSubstr("settings/Good\n  Line\\nBreak = \"a\\u001bb\"\n  N = [1,2]\n"));
  EXPECT_THAT(listed.out, Not(HasSubstr("Negative")));
  EXPECT_THAT(listed.out, Not(HasSubstr("Torn")));
  // One line per refused file, in the host's words, and no parser's internal tag.
  EXPECT_THAT(listed.err, HasSubstr("refused repository file"));
  EXPECT_THAT(listed.err, Not(HasSubstr("[json.exception")));
  // Two refused files give two lines, so neither message is repeated or split.
  EXPECT_EQ(std::count(listed.err.begin(), listed.err.end(), '\n'), 2);

  const nlohmann::json report = nlohmann::json::parse(
      Navhost({"settings", "--settings-dir", folder.string(), "--json", "list"}).out);
  // In JSON a refused repository keeps its place by name: Good is 0, Negative is 1 and Torn is 2.
  // The last two have an "error" in place of their attributes.
  ASSERT_EQ(report.at("repositories").size(), 3U);
  EXPECT_EQ(report["repositories"][0].at("attributes").at("N"), nlohmann::json::array({1, 2}));
  EXPECT_THAT(report["repositories"][1].at("error").get<std::string>(),
              HasSubstr("line 1, column"));
  EXPECT_THAT(report["repositories"][2].at("error").get<std::string>(),
              HasSubstr("line 1, column"));

  const Outcome missing =
      Navhost({"settings", "--settings-dir", (SettingsDir() / "nowhere").string(), "list"});
  // A folder that does not exist is a wrong command line and gives 2, unlike the folder with
  // unreadable files above, which gives 1.
  EXPECT_EQ(missing.exit, 2);
  EXPECT_THAT(missing.err, HasSubstr("no settings folder"));
}

// Wraps the inner text in as many arrays as asked for: Nested(2) is "[[0]]". Each bracket counts
// as one level of nesting.
std::string Nested(std::size_t depth, const std::string& inner = "0") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// A scenario file past the bound is refused before it is read whole, from a
// file, a device that never ends or standard input, alone or in a suite.
TEST_F(NavhostTest, AScenarioPastTheSizeBoundIsRefusedUnread) {
  // 64 shifted left by 20 is 67108864, the number of bytes that the message quotes.
  constexpr std::uintmax_t kBound = 64U << 20U;
  const std::filesystem::path large = SettingsDir() / "large.json";
  WriteFile(large, "{}");
  // The file is enlarged by one byte past the bound and filled with zeros, which is no valid JSON.
  // A message about syntax instead of size would show that it had been parsed.
  std::filesystem::resize_file(large, kBound + 1);  // sparse: takes no room
  const std::filesystem::path fits = SettingsDir() / "fits.json";
  WriteFile(fits, "{}");
  const std::string refused =
      "cannot read the scenario: it is larger than 64 MiB "
      "(67108864 bytes), the most a scenario may hold";
  // In the last row the first file is fine. The scenario named in the message is the last argument
  // in every row, and the loop relies on that.
  std::vector<std::vector<std::string>> runs = {{"check", large.string()},
                                                {"run", large.string()},
                                                {"show", large.string()},
                                                {"run", fits.string(), large.string()}};
#ifndef _WIN32
  // The device reports no useful size and does not end, so navhost must count while it reads and
  // cannot rely on the file's length.
  runs.push_back({"check", "/dev/zero"});
#endif
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    const Outcome outcome = Navhost(arguments);
    EXPECT_EQ(outcome.exit, 2);
    EXPECT_THAT(outcome.err, HasSubstr(arguments.back() + ": error: " + refused));
    // No report is printed, not even in the row whose first scenario is valid: the suite is
    // refused as a whole.
    EXPECT_EQ(outcome.out, "");
  }
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"check", "-"}, {"run", "-"}, {"run", fits.string(), "-"}}) {
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    // The large file arrives through standard input, where there is no name to report, so the
    // message says "<stdin>".
    const Outcome outcome = NavhostReading(arguments, large);
    EXPECT_EQ(outcome.exit, 2);
    EXPECT_THAT(outcome.err, HasSubstr("<stdin>: error: " + refused));
  }
  // At the bound itself a scenario is read whole.
  WriteFile(large, "{}" + std::string(kBound - 2, ' '));
  // The two braces and the spaces after them add up to the bound exactly, so this is the largest
  // scenario that is accepted. It has no steps, hence "0 steps".
  const Outcome atBound = Navhost({"check", large.string()});
  EXPECT_EQ(atBound.exit, 0) << atBound.err;
  EXPECT_EQ(atBound.out, large.string() + ": ok (0 steps)\n");
}

// A get-list step expecting `values`, which the scenario holds 4 levels deep.
std::string ExpectingValues(const std::string& values) {
  // The four levels around the values are the document, its array of steps, the step and its
  // "expect". Nested(252) inside them reaches 256 levels, the most allowed, and Nested(253) is one
  // too many.
  return "{\"steps\": [{\"verb\": \"get-list\", \"repo\": \"R\", \"keys\": [\"A\", "
         "\"B\"], \"expect\": {\"values\": " +
         values + "}}]}";
}

TEST_F(NavhostTest, NestingPastTheLimitIsAPositionedError) {
  // Far past the limit, so a reader that recursed once per level could run out of stack before it
  // reported anything.
  const std::string deepExpect = ExpectingValues(Nested(50000));
  const std::string justPastTheLimit = ExpectingValues(Nested(253));
  const std::string deepReferences =
      "{\"structure\": {\"references\": {\"Car\": " + Nested(100000) + "}}}";
  // A text that ends on the bracket opening level 257, with nothing after it.
  const std::string endingOnTheBracket(257, '[');
  // The last text is nothing but brackets and is incomplete as JSON as well. The message must
  // still be the one about nesting, because level 257 is reached before the end of the text.
  for (const std::string& text :
       {deepExpect, justPastTheLimit, deepReferences, endingOnTheBracket}) {
    const std::string file = Scenario(text);
    for (const char* command : {"check", "run"}) {
      // The first 20 characters are enough to tell the texts apart and keep 100000 brackets out of
      // the log.
      SCOPED_TRACE(std::string(command) + " " + text.substr(0, 20));
      const Outcome outcome = Navhost({command, file});
      EXPECT_EQ(outcome.exit, 2);
      EXPECT_THAT(outcome.err, HasSubstr(": error: nesting deeper than 256 arrays and objects\n"));
      EXPECT_THAT(outcome.err, ::testing::StartsWith(file + ":1:"));
    }
  }
  // Brackets inside a text are no nesting, after a quote escaped in it too.
  const Outcome inText =
      Navhost({"check", Scenario(R"({"steps": [{"verb": "commit", "note": "\\\")" +
                                 std::string(300, '[') + R"("}]})")});
  // The note opens with an escaped backslash and then an escaped quote. A scan that paired the
  // escapes wrongly would end the text there and count the 300 brackets as nesting.
  EXPECT_EQ(inText.exit, 0) << inText.err;
  EXPECT_THAT(inText.out, HasSubstr(": ok (1 step)\n"));
  // At exactly the limit, a deep expected value is checked against the result's shape.
  const Outcome within = Navhost({"check", Scenario(ExpectingValues(Nested(252)))});
  // Still refused, but for another reason: the nesting is accepted and the value's shape is not
  // that of a list of texts.
  EXPECT_EQ(within.exit, 2);
  EXPECT_THAT(within.err, HasSubstr("/expect/values/0 (step 1): expected a text, got an array"));

  const std::filesystem::path folder = SettingsDir() / "deep";
  // A settings file is read by the host and not as a scenario. A deep one must end in a message
  // that names the file, not in a crash.
  WriteFile(folder / "settings" / "Deep.json", "{\"A\": " + Nested(50000) + "}");
  const Outcome listed = Navhost({"settings", "--settings-dir", folder.string(), "list"});
  EXPECT_EQ(listed.exit, 1);
  EXPECT_THAT(listed.err, HasSubstr("Deep.json"));
}

// References R0 to R`levels`, each using the next `uses` times.
std::string Chain(int levels, int uses, const std::string& trees) {
  // With one use per level the chain has a single path and grows long. With two uses the paths
  // double at each level, which the tests of endless walks need.
  nlohmann::json references = nlohmann::json::object();
  for (int i = 0; i < levels; ++i) {
    // The names are repeated as often as asked for, so each reference uses the same next one
    // several times.
    references["R" + std::to_string(i)] =
        std::vector<std::string>(static_cast<std::size_t>(uses), "R" + std::to_string(i + 1));
  }
  references["R" + std::to_string(levels)] = nlohmann::json::array();
  nlohmann::json scenario = {{"structure", {{"references", references}}}};
  // An empty text leaves out the trees, and the structure can then be walked without being
  // expanded first.
  if (!trees.empty()) scenario["structure"]["trees"] = nlohmann::json::parse(trees);
  // The commit follows the walk so that a test can see whether anything still ran after the walk
  // was stopped.
  scenario["steps"] = {{{"verb", "plm-roots"}, {"node", "R0"}}, {{"verb", "commit"}}};
  return scenario.dump();
}

TEST_F(NavhostTest, AStructureTooLargeToExpandStopsWithAMessage) {
  // A long chain under a tree: its paths' elements grow with the square of its length.
  const Outcome chain = Navhost({"check", Scenario(Chain(20000, 1, R"({"T": {"open": ["R0"]}})"))});
  EXPECT_EQ(chain.exit, 2);
  // The chain has about 20000 occurrences, far fewer than 100000. Its paths have 1, 2, 3 and so on
  // elements, together some 200 million, so the second bound of 2000000 is the one that stops it.
  EXPECT_THAT(chain.err, HasSubstr("at /structure/trees/T/open: more than 100000 occurrences or "
                                   "2000000 path elements: too large to show"));

  // Without a tree, walking 2^41 paths stops when the run's journal is full.
  const Outcome walk = Navhost({"run", Scenario(Chain(41, 2, "")), "--json"});
  // The scenario is valid and was started, so this is a failed run with status 1 and not a refusal
  // with 2.
  EXPECT_EQ(walk.exit, 1);
  const nlohmann::json report = nlohmann::json::parse(walk.out);
  EXPECT_EQ(report.at("stopped").at("step"), 1);
  EXPECT_EQ(report["stopped"].at("journalLimit"), 500000);
  // Two steps were given and one is reported, so the commit was not run.
  EXPECT_EQ(report.at("steps").size(), 1U) << "a step ran after the journal was full";
  EXPECT_THAT(report["steps"][0].at("raised").get<std::string>(),
              HasSubstr("the journal passed 500000 calls"));
}

TEST_F(NavhostTest, ATreeHoldsAtMostItsBoundOfOccurrencesOverAllItsRoots) {
  // Two roots opened in one tree: a root occurrence and its wheels each.
  const auto treeOf = [](std::size_t carWheels, std::size_t bikeWheels) {
    // Car and Bike get as many wheels as the caller asks for, and both are opened in the tree T,
    // so its size is both numbers plus the 2 roots.
    const nlohmann::json scenario = {{"structure",
                                      {{"references",
                                        {{"Car", std::vector<std::string>(carWheels, "Wheel")},
                                         {"Bike", std::vector<std::string>(bikeWheels, "Wheel")},
                                         {"Wheel", nlohmann::json::array()}}},
                                       {"trees", {{"T", {{"open", {"Car", "Bike"}}}}}}}},
                                     {"steps", {{{"verb", "commit"}}}}};
    return scenario.dump();
  };
  // 2 roots and 2 * 49999 wheels make exactly 100000, which is still accepted.
  const Outcome atTheBound = Navhost({"check", Scenario(treeOf(49999, 49999))});
  EXPECT_EQ(atTheBound.exit, 0) << atTheBound.err;
  // One wheel more makes 100001. Neither root passes the bound alone, so the count must run over
  // both.
  const Outcome pastIt = Navhost({"check", Scenario(treeOf(49999, 50000))});
  EXPECT_EQ(pastIt.exit, 2);
  EXPECT_THAT(pastIt.err, HasSubstr("at /structure/trees/T/open: more than 100000 occurrences"));
  // Here Car with its 100000 wheels passes the bound by itself, before Bike is opened.
  const Outcome oneRootPastIt = Navhost({"check", Scenario(treeOf(100000, 0))});
  EXPECT_EQ(oneRootPastIt.exit, 2);
  EXPECT_THAT(oneRootPastIt.err,
              HasSubstr("at /structure/trees/T/open: more than 100000 occurrences"));
}

TEST_F(NavhostTest, AFailedAllocationFailsAStepNeverTheProcess) {
  // Wherever the failure lands, on the library's allocations or on the scene
  // objects navhost makes for a step, the run goes on and ends with 0 or 1.
  for (int nth = 1; nth <= 24; ++nth) {
    SCOPED_TRACE(nth);
    // Each turn lets a later allocation fail, so the failure moves through the steps. It is
    // optional, because a number past the run's last allocation does not fire and would otherwise
    // fail the run.
    const Outcome outcome = Navhost({"run", Scenario(R"({
      "structure": {"references": {"Car": ["Axle", "Axle"], "Axle": []}, "trees": {"T": {"open": ["Car"]}}},
      "frame": {"objects": ["S"], "editors": {"E": {"path": ["S", "/Car"]}}, "adapters": {"H": {"editor": "E"}}},
      "steps": [{"verb": "fail-allocation", "nth": )" +
                                                     std::to_string(nth) + R"(, "optional": true},
        {"verb": "open", "object": "Car"}, {"verb": "highlight", "adapter": "H", "objects": ["Axle"]},
        {"verb": "opened-element"}, {"verb": "commit"}]})")});
    // A crash or an uncaught exception would end the process with another status, and so would an
    // output error.
    EXPECT_TRUE(outcome.exit == 0 || outcome.exit == 1) << outcome.exit << outcome.err;
    // The last step is reported wherever the failure struck, so the run did not stop at the step
    // that met it.
    EXPECT_THAT(outcome.out, HasSubstr("step 5: commit"));
  }
  // One fixed case, to see what the failure looks like: the second allocation fails while the open
  // step has its scene object made.
  const Outcome scene = Navhost({"run", Scenario(R"({"structure": {"references": {"Car": []}},
    "steps": [{"verb": "fail-allocation", "nth": 2}, {"verb": "open", "object": "Car"}, {"verb": "commit"}]})")});
  EXPECT_EQ(scene.exit, 1);
  EXPECT_THAT(scene.out, HasSubstr("  raised     session scene: no memory for an identificator\n"));
  // Only step 2 is named as failed. The commit after it ran and passed, so the failed allocation
  // was used once.
  EXPECT_THAT(scene.out, HasSubstr("navhost: FAILED: step 2\n"));
}

TEST_F(NavhostTest, AStepCanExpectCallsInOrderAndAFilterShowsOnlyMatchingOnes) {
  // The delimiter json lets the expected calls end in a bracket followed by a quote without
  // closing the raw string.
  const std::string file = Scenario(R"json({"steps": [
    {"verb": "nav-color", "expect": {"journal": ["ZYNSysSettingRepository::GetRepository",
      "ZYNSysSettingRepository::ReadAttr(QXRNavigator, BackgroundColor, 3)"]}},
    {"verb": "nav-color", "expect": {"journal": ["ZYNSysSettingRepository::ReadAttr",
      "ZYNSysSettingRepository::GetRepository"]}},
    {"verb": "nav-color", "expect": {"journal": [
      "ZYNSysSettingRepository::ReadAttr(QXRNavigator, BackgroundColor, 4)"]}},
    {"verb": "nav-color", "expect": {"journal": ["ZYNSysSettingRepository::Read"]}},
    {"verb": "nav-color", "expect": {"journal": [
      "ZYNSysSettingRepository::GetRepository -> QXRNavigator",
      "ZYNSysSettingRepository::ReadAttr(QXRNavigator, BackgroundColor, 3) -> -1"]}},
    {"verb": "nav-color", "expect": {"journal": ["ZYNSysSettingRepository::ReadAttr -> 0"]}},
    {"verb": "nav-color", "expect": {"journal": [
      "ZYNSysSettingRepository::GetRepository(QXRNavigator, 0) -> null"]}}]})json");
  const Outcome outcome = Navhost({"run", file, "--journal=*ReadAttr(*"});
  EXPECT_EQ(outcome.exit, 1);
  // Steps 1 and 5 pass. Step 2 has the calls in the wrong order, step 3 a wrong argument, step 4
  // just the beginning of an operation's name, and steps 6 and 7 a result that the call did not
  // give.
  EXPECT_THAT(outcome.out, HasSubstr("navhost: FAILED: steps 2, 3, 4, 6, 7\n"));
  EXPECT_THAT(outcome.out,
              HasSubstr("journal: expected \"ZYNSysSettingRepository::GetRepository\" after the "
                        "calls before it, not in the step's journal"));
  EXPECT_THAT(outcome.out,
              HasSubstr("journal: expected \"ZYNSysSettingRepository::ReadAttr -> 0\", not in the "
                        "step's journal"));
  // The count names all the step's calls and those that the pattern shows. Step 1 expects a call
  // that the pattern hides and still passes, so expectations are held against the whole journal.
  EXPECT_THAT(outcome.out, HasSubstr("  journal    2 calls, 1 matching \"*ReadAttr(*\"\n    "
                                     "ZYNSysSettingRepository::ReadAttr(QXRNavigator, "
                                     "BackgroundColor, 3) -> -1\n  expect"));
  EXPECT_THAT(outcome.out, Not(HasSubstr("    ZYNSysSettingRepository::GetRepository(")));

  // The filter sees the result too.
  const Outcome json = Navhost({"run", file, "--json", "--journal=* -> QXRNavigator"});
  const nlohmann::json report = nlohmann::json::parse(json.out);
  // The pattern ends in the result and starts with '*', so a call is chosen by what it gave back.
  // In JSON the hidden calls are left out of the list.
  EXPECT_EQ(report["steps"][0].at("journal"),
            nlohmann::json::array(
                {"ZYNSysSettingRepository::GetRepository(QXRNavigator, 0) -> QXRNavigator"}));

  const Outcome bad =
      Navhost({"check", Scenario(R"({"steps": [{"verb": "nav-color", "expect": {"journal": "x"}},
        {"verb": "nav-color", "expect": {"journal": ["", 3]}}]})")});
  // A journal that is a text, an empty call and a number are refused before a run, and the faults
  // of both steps are reported together.
  EXPECT_EQ(bad.exit, 2);
  EXPECT_THAT(bad.err,
              HasSubstr("at /steps/0/expect/journal (step 1): expected an array of calls"));
  EXPECT_THAT(bad.err, HasSubstr("at /steps/1/expect/journal/1 (step 2): expected a call"));
}

// A step's journal is counted in the singular for one call, in the plural
// for none and for more.
TEST_F(NavhostTest, TheJournalCountsAStepsCalls) {
  const Outcome outcome = Navhost({"run", Scenario(R"({"steps": [{"verb": "record-level"},
    {"verb": "option", "name": "WED_ZoomCmd"}, {"verb": "nav-color"}]})"),
                                   "--journal"});
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  // The three steps were chosen for their number of calls: record-level makes one, option none and
  // nav-color two.
  EXPECT_THAT(outcome.out, HasSubstr("step 1: record-level\n  level      "));
  EXPECT_THAT(outcome.out, HasSubstr("\n  journal    1 call\n    "));
  // A step without calls still gets the line, so a reader can tell an empty journal from one that
  // was not printed.
  EXPECT_THAT(outcome.out, HasSubstr("\n  journal    0 calls\nstep 3: nav-color\n"));
  EXPECT_THAT(outcome.out, HasSubstr("\n  journal    2 calls\n    "));
}

// An injected failure is what the journal shows the call giving back, and a
// call stopped by a raise shows that it raised.
TEST_F(NavhostTest, TheJournalShowsWhatAnInjectedFaultMadeACallGiveBack) {
  const std::string file = Scenario(R"json({"steps": [
    {"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]},
    {"verb": "fault", "operation": "ZYNSysSettingRepository::SaveRepository", "result": "E_FAIL",
     "times": 1},
    {"verb": "commit", "repo": "R", "expect": {"status": "E_FAIL",
      "journal": ["ZYNSysSettingRepository::SaveRepository(R, null) -> E_FAIL"]}},
    {"verb": "commit", "repo": "R", "expect": {"status": "S_OK",
      "journal": ["ZYNSysSettingRepository::SaveRepository(R, null) -> S_OK"]}},
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "raise": true},
    {"verb": "get-list", "repo": "R", "keys": ["A", "B"], "expect": {"raised": true,
      "journal": ["ZYNSysSettingRepository::ReadAttr(R, A|B) -> raised"]}}]})json");
  // The fault on SaveRepository works once, so the first commit gets E_FAIL and the second S_OK.
  // The same arguments then appear with two results.
  const Outcome outcome = Navhost({"run", file, "--journal=*Repository::*"});
  // All the expectations describe the injected failures, so a run full of failed calls passes.
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("    ZYNSysSettingRepository::SaveRepository(R, null) -> "
                                     "E_FAIL\n  expect     ok\n"));
}

#ifndef _WIN32
// The temporary folder of a run (under `temporary`) once it exists, or "".
std::filesystem::path RunFolderIn(const std::filesystem::path& temporary) {
  // With the error_code given, a folder that cannot be opened yields no entries instead of an
  // exception, and the caller simply asks again.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
    // The prefix tells the run's folder from anything else in the temporary folder.
    if (entry.path().filename().string().rfind("navhost-", 0) == 0) return entry.path();
  }
  return {};
}

// SIGTERM and SIGINT are waited for by the run's watcher, SIGABRT goes through
// a handler; each removes the folder, and the run dies of its signal.
TEST_F(NavhostTest, AnInterruptedRunRemovesItsOwnerOnlyTemporaryFolder) {
  // The walk over 2^41 paths keeps the run busy, so that it is still under way when the signal
  // arrives.
  const std::string file = Scenario(Chain(41, 2, ""));
  for (const int signal : {SIGTERM, SIGINT, SIGABRT}) {
    SCOPED_TRACE(signal);
    // Each signal gets a folder of its own, so something left behind by one cannot be blamed on
    // the next.
    const std::filesystem::path temporary = SettingsDir() / ("tmp" + std::to_string(signal));
    std::filesystem::create_directories(temporary);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Set after the fork, so it changes the child's environment and not the one of the test
      // process.
      setenv("TMPDIR", temporary.c_str(), 1);
      const rlimit noCore{};  // an abort writes no core file
      setrlimit(RLIMIT_CORE, &noCore);
      // The argument list of execl ends at a null pointer. The cast is needed because a bare
      // nullptr or 0 in a variable argument list is not certain to have the type of one.
      execl(NAVHOST_BINARY, NAVHOST_BINARY, "run", file.c_str(), static_cast<char*>(nullptr));
      // Reached when execl failed. _exit ends the copy of the test process at once, without
      // running its exit handlers or flushing its buffers a second time; 127 is the shell's status
      // for a command not found.
      _exit(127);
    }
    std::filesystem::path folder;
    // Asks again every millisecond, up to 5000 times, so it waits about five seconds at the least
    // before giving up. A signal sent before the folder exists would prove nothing.
    for (int i = 0; i < 5000 && folder.empty(); ++i) {
      folder = RunFolderIn(temporary);
      if (folder.empty()) usleep(1000);
    }
    ASSERT_FALSE(folder.empty()) << "the run made no temporary folder";
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the bits for the file's type. What is left must give the owner full access
    // and others none.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The run has to end by the signal itself and not by an exit status, so that whoever started
    // it sees that it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // By now the process has been waited for, so no clean-up can still be going on when the folder
    // is looked at.
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "left behind: " << folder;
  }
}

// Runs navhost with its standard output on the write end of a pipe whose read
// end is already closed, and its standard error into `err`; the exit status.
int NavhostIntoClosedPipe(const std::vector<std::string>& arguments,
                          const std::filesystem::path& err) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  // The read end is closed before the fork, so neither process holds it and a write meets a pipe
  // without a reader from the start.
  close(ends[0]);
  const pid_t child = fork();
  if (child == 0) {
    // Standard output becomes the write end. The next lines do the same for standard error with a
    // file that is emptied first, so messages of an earlier run do not remain.
    dup2(ends[1], 1);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errFile, 2);
    // execv takes an array of non-const pointers but does not change the texts, so the const is
    // cast away. The strings live in the caller's vector until the call replaces the process.
    std::vector<char*> argv = {const_cast<char*>(NAVHOST_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    // The array must end with a null pointer, which is how execv finds its length.
    argv.push_back(nullptr);
    execv(NAVHOST_BINARY, argv.data());
    _exit(127);
  }
  // The parent has no use for the write end and closes it, so repeated calls do not use up
  // descriptors.
  close(ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  // A process killed by a signal gives 128 plus the signal's number, as a shell reports it. A
  // navhost that died of SIGPIPE would give 141 here and not the 3 that is expected.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A script that keeps navhost's answer must learn when there is none: every
// command whose output cannot be written (a full device, a pipe nobody reads)
// says so on one line and exits 3, whatever it would have answered.
// A report file that cannot be written (its folder is missing) fails the
// command as output that cannot be written does, for one scenario and a suite.
TEST_F(NavhostTest, AReportFileThatCannotBeWrittenFailsTheRun) {
  const std::string scenario = Scenario(R"({"steps": [{"verb": "commit"}]})");
  const std::filesystem::path suite = SettingsDir() / "suite";
  WriteFile(suite / "1.json", R"({"steps": [{"verb": "commit"}]})");
  WriteFile(suite / "2.json", R"({"steps": [{"verb": "commit"}]})");
  // The folder is not created, so opening the report fails whatever rights the user has.
  const std::string missing = (SettingsDir() / "no-such-folder" / "report.xml").string();
  const std::vector<std::vector<std::string>> commands = {
      {"run", scenario, "--json-file", missing},
      {"run", scenario, "--junit", missing},
      {"run", suite.string(), "--junit", missing},
  };
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[1] + " " + arguments[2]);
    const Outcome outcome = Navhost(arguments);
    // The scenarios pass by themselves, so the status 3 comes from the report alone and is not
    // hidden by their success.
    EXPECT_EQ(outcome.exit, 3);
    // The reason after the colon is left open, because its words come from the system.
    EXPECT_THAT(outcome.err, HasSubstr("navhost: cannot write " + missing + ": "));
  }
}

TEST_F(NavhostTest, OutputThatCannotBeWrittenIsAnErrorOfEveryCommand) {
  const std::string scenario = Scenario(R"({"steps": [{"verb": "commit"}]})");
  const std::string folder = (SettingsDir() / "written").string();
  // The empty row is navhost without arguments, which runs the default scenario. The others cover
  // each kind of output: reports, settings, help, the schema and the version.
  const std::vector<std::vector<std::string>> commands = {
      {},
      {"--json"},
      {"run", scenario},
      {"run", scenario, "--json", "--journal"},
      {"check", scenario},
      {"check", scenario, "--json"},
      {"show", scenario},
      {"settings", "--settings-dir", folder, "set", "Tool", "Table", "Columns", "--", "x"},
      {"settings", "--settings-dir", folder, "list"},
      {"settings", "--settings-dir", folder, "--json", "list"},
      {"--help"},
      {"help", "highlight"},
      {"schema"},
      {"--version"},
  };
  const std::filesystem::path err = SettingsDir() / "navhost.err";
  for (const std::vector<std::string>& arguments : commands) {
    std::string line = "navhost";
    for (const std::string& argument : arguments) line += " " + argument;
    SCOPED_TRACE(line);
    int exit = -1;
    // /dev/full accepts being opened and refuses each write with "no space left", so the error
    // shows up when writing or flushing and not when the output is opened.
    ASSERT_FALSE(zynhost::os::RunProcess(NAVHOST_BINARY, arguments, {},
                                         {zynhost::os::NullDevice(), "/dev/full", err}, &exit));
    EXPECT_EQ(exit, 3);
    // The line is compared whole, so nothing else may stand on standard error, even when the
    // command had succeeded before its output was lost.
    EXPECT_EQ(ReadBytes(err), "navhost: cannot write the output: No space left on device\n");

    // The same file for standard error is used again; the function empties it, so the line read
    // afterwards belongs to the second run.
    EXPECT_EQ(NavhostIntoClosedPipe(arguments, err), 3);
    EXPECT_EQ(ReadBytes(err), "navhost: cannot write the output: Broken pipe\n");
  }
}

// How many processes of process group `group` are alive (not zombies that
// nobody has reaped yet), as /proc lists them.
int LiveInGroup(pid_t group) {
  int live = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    // Entries of /proc that are no process have no such file below them, and a process may vanish
    // while the folder is read. Neither can be read, and both are passed over.
    if (!std::getline(in, stat)) continue;
    // pid (comm) state ppid pgrp ...: the name may hold spaces, so read after ')'.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    // After the name come the state, the parent and the process group, so three reads reach the
    // number that is wanted.
    char state = 0;
    long parent = 0;
    long processGroup = 0;
    fields >> state >> parent >> processGroup;
    // A zombie has already ended and waits to be reaped, so it must not count as a scenario that
    // runs on.
    if (processGroup == group && state != 'Z') ++live;
  }
  return live;
}

// An interrupted suite stops its scenarios too: a child that runs in a given
// settings folder (and so keeps no signal watch of its own) dies of the
// interrupt with the suite instead of running on.
// Waits at most `bound` for the live processes of `group` to be `wanted`
// (or, with `atLeast`, at least that many); gives how many there were last.
int WaitForLiveInGroup(pid_t group, int wanted, bool atLeast, std::chrono::milliseconds bound) {
  // The steady clock is not moved by changes of the system's time, so the bound holds.
  const auto until = std::chrono::steady_clock::now() + bound;
  int live = LiveInGroup(group);
  // The state is looked at before the first pause, so a condition that already holds costs no
  // waiting. With atLeast the loop ends at the wanted number or above, otherwise at exactly that
  // number.
  while ((atLeast ? live < wanted : live != wanted) && std::chrono::steady_clock::now() < until) {
    usleep(10000);
    live = LiveInGroup(group);
  }
  // Running out of time is no error here. The caller compares the number and reports it.
  return live;
}

// Each scenario saves a repository whose lock the test holds, so that it
// waits for a minute unless the interrupt stops it: a scenario that ran on
// would still be there seconds after the suite was interrupted. The signal
// goes to the suite's whole process group, as an interrupt at the terminal
// does, or to the suite alone, as a job controller or a supervisor sends it:
// either way the suite dies of it, and its scenarios with it.
class InterruptedSuiteTest : public NavhostTest {
 protected:
  void Interrupt(int signal, bool wholeGroup) {
    const std::filesystem::path suite = SettingsDir() / "suite";
    // Both scenarios save the repository R, so each of them needs the lock that the test holds.
    for (const char* name : {"1.json", "2.json"}) WriteFile(suite / name, kSaves);
    const std::filesystem::path folder = SettingsDir() / "kept";
    std::filesystem::create_directories(folder / "settings");
    // Lives until the end of the function and is released by its destructor, so the scenarios
    // cannot get the lock while they are being watched.
    zynhost::os::FileLock held;
    ASSERT_FALSE(held.Acquire(folder / "settings" / ".R.json.lock"));
    // The texts are made before the fork, so the child has nothing left to do but calls that lead
    // to execl.
    const std::string path = suite.string();
    const std::string kept = folder.string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child makes itself the leader of a new group, which the scenarios it starts belong to.
      // The group can then be counted and signalled without touching the test's own.
      setpgid(0, 0);
      // One minute is far more than the ten seconds allowed below, so a scenario that ignored the
      // interrupt could not have ended by running into the timeout.
      setenv("ZYNHOST_LOCK_TIMEOUT_MS", "60000", 1);
      execl(NAVHOST_BINARY, NAVHOST_BINARY, "run", path.c_str(), "--settings-dir", kept.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent does the same as the child, since either may run first. Whichever does, the group
    // exists before it is counted or signalled.
    setpgid(child, child);
    // The suite and its first scenario (scenarios that share a settings folder
    // run one after the other).
    EXPECT_GE(WaitForLiveInGroup(child, 2, true, std::chrono::seconds(30)), 2);
    // A negative number addresses the whole group, a positive one just the suite's own process.
    kill(wholeGroup ? -child : child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // As for a single run, the suite must die of the signal and not end with a status of its own.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // waitpid covers the suite's process alone. Its scenarios are not children of the test, so
    // they are looked for in /proc.
    EXPECT_EQ(WaitForLiveInGroup(child, 0, false, std::chrono::seconds(10)), 0)
        << "a scenario of the suite runs on after the signal";
    // Removes whatever is left when a check above has failed. With the group already gone the call
    // fails without harm.
    kill(-child, SIGKILL);
  }
};

// The signal reaches the scenarios directly as well as the suite.
TEST_F(InterruptedSuiteTest, AnInterruptedSuiteStopsItsScenarios) { Interrupt(SIGINT, true); }

// Here the scenarios receive nothing from outside, so their end depends on the suite passing the
// signal on or stopping them.
TEST_F(InterruptedSuiteTest, ASuiteTerminatedAloneStopsItsScenarios) { Interrupt(SIGTERM, false); }

// A sweep terminated alone stops the run it has under way: the walk's run
// goes on for most of a second, and the sweep is gone only once it has
// stopped.
TEST_F(NavhostTest, ASweepTerminatedAloneStopsItsRuns) {
  const std::string file = (SettingsDir() / "walk.json").string();
  // The endless walk gives the sweep a run that is still busy when the signal is sent.
  WriteFile(file, Walk(41));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);
    execl(NAVHOST_BINARY, NAVHOST_BINARY, "sweep", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  // Two live processes are the sweep and the run that it started; signalling earlier would test a
  // sweep that has nothing under way.
  EXPECT_GE(WaitForLiveInGroup(child, 2, true, std::chrono::seconds(30)), 2);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // Asked once and without waiting, unlike for a suite: the sweep must have seen its run end
  // before it ended itself.
  EXPECT_EQ(LiveInGroup(child), 0) << "a run of the sweep goes on after the sweep was stopped";
  kill(-child, SIGKILL);
}

// An output error in the middle of a suite stops it: no scenario starts
// after the one whose report could not be written.
TEST_F(NavhostTest, AnOutputErrorStopsASuite) {
  const std::filesystem::path suite = SettingsDir() / "suite";
  // Each scenario saves a repository of its own, S1 to S4, so the files show afterwards which of
  // them ran.
  for (int i = 1; i <= 4; ++i) {
    WriteFile(suite / (std::to_string(i) + ".json"),
              R"({"steps": [{"verb": "set-list", "repo": "S)" + std::to_string(i) +
                  R"(", "keys": ["A", "B"], "values": ["x"]}, {"verb": "commit", "repo": "S)" +
                  std::to_string(i) + R"("}]})");
  }
  const std::filesystem::path folder = SettingsDir() / "kept";
  const std::filesystem::path err = SettingsDir() / "navhost.err";
  int exit = -1;
  // The given settings folder makes the scenarios run one at a time in spite of "-j 4". The output
  // goes to a full device, so the first report is already lost.
  ASSERT_FALSE(zynhost::os::RunProcess(
      NAVHOST_BINARY, {"run", suite.string(), "--settings-dir", folder.string(), "-j", "4"}, {},
      {zynhost::os::NullDevice(), "/dev/full", err}, &exit));
  EXPECT_EQ(exit, 3);
  EXPECT_THAT(ReadBytes(err),
              testing::EndsWith("navhost: cannot write the output: No space left on device\n"));
  // The first scenario did run, since its output failed after its work was done.
  EXPECT_TRUE(std::filesystem::exists(folder / "settings" / "S1.json"));
  for (const char* later : {"S2.json", "S3.json", "S4.json"}) {
    SCOPED_TRACE(later);
    // A missing file means that the scenario did not get as far as its commit, which fits one that
    // was not started.
    EXPECT_FALSE(std::filesystem::exists(folder / "settings" / later));
  }
}
#endif

}  // namespace
}  // namespace zyntest
