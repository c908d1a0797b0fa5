// tests/navhost/verbs_test.cpp - verbs run end to end on the built navhost, their results held to
// the scenario's own expectations: the live preview's notifications, the record levels a capture
// stores, the separator, a path's display name, a highlight's null entries, and what the frame's
// live preview and a missing preference repository change; and the settings command's bad
// command lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/program_outcome.h"

namespace zyntest {
namespace {

// Each test but the last writes a JSON scenario into the settings directory and starts the navhost
// binary on it as a separate process. The expected results stand inside the scenario, in the
// "expect" of its steps, so a mismatch comes back as an exit code other than 0, and both output
// streams are then shown with the failure. Steps share the state of one run, so a later step can
// depend on an earlier one and their order matters. The capture test also reads the file the run
// leaves behind, and the settings test starts the program directly, without a scenario.
class NavhostVerbsTest : public HostTest {
 protected:
  // Runs the scenario `text` and gives what navhost printed.
  Outcome Run(const std::string& text) {
    // The name is fixed, so the tests that call Run in a loop reuse one file. That works because
    // each run has given its outcome before the next text is written.
    const std::filesystem::path file = SettingsDir() / "scenario.json";
    WriteBytes(file, text);
    return RunProgram(zynhost::os::PathFromUtf8(NAVHOST_BINARY), {"run", file.string()}, {},
                      SettingsDir());
  }
};

// Either side of an update may be null, and it then shows as the text "null" in its own position.
// In the journal the deleted objects appear as one list with its length, 2, not by their paths.
TEST_F(NavhostVerbsTest, TheLivePreviewPassesOnDeletedAndUpdatedObjects) {
  const Outcome outcome = Run(R"js({
    "structure": {"references": {"Car": ["Axle"], "Axle": []}, "trees": {"T": {"open": ["Car"]}}},
    "steps": [
      {"verb": "notify-deleted", "objects": ["/Car/Axle.1", "/Car"],
       "expect": {"notifications": [{"call": "ObjectsDeletedNotif", "objects": ["/Car/Axle.1", "/Car"]}],
                  "journal": ["ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif(ZYNListValZYNBaseUnknown_var #1, 2)"]}},
      {"verb": "notify-updated", "first": "/Car", "second": null,
       "expect": {"notifications": [{"call": "ObjectUpdatedNotif", "objects": ["/Car", "null"]}],
                  "journal": ["ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif(/Car, null)"]}},
      {"verb": "notify-updated", "first": null, "second": "/Car/Axle.1",
       "expect": {"notifications": [{"call": "ObjectUpdatedNotif", "objects": ["null", "/Car/Axle.1"]}]}}]})js");
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
}

// Two ways of setting a level end in one file: "Lvl" gets the 3 named by its step, while
// store-record-level names nothing and still adds TPC_PLMNewFace at 1.
TEST_F(NavhostVerbsTest, ACaptureStoresTheLevelsSetAndTheNavigatorsOwn) {
  const std::filesystem::path levels = SettingsDir() / "levels.json";
  // As a JSON value the path gets its quotes and escapes from dump(), so a backslash in it cannot
  // spoil the scenario. The text around the splice therefore has no quotes of its own.
  const nlohmann::json record = "capture:" + levels.string();
  const Outcome outcome = Run(R"js({"env": {"ZYNHOST_RECORD": )js" + record.dump() + R"js(},
    "steps": [
      {"verb": "set-record-level", "name": "Lvl", "level": 3,
       "expect": {"journal": ["ZYNRecord::SetSoftwareRecordLevel(Lvl, 3)"]}},
      {"verb": "store-record-level",
       "expect": {"journal": ["ZYNRecord::SetSoftwareRecordLevel(TPC_PLMNewFace, 1)"]}}]})js");
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  // Both sides are parsed, so spacing and key order in the stored file do not matter.
  EXPECT_EQ(nlohmann::json::parse(ReadBytes(levels)),
            nlohmann::json::parse(R"js({"levels": {"Lvl": 3, "TPC_PLMNewFace": 1}})js"));
}

// The separator is set before it is read back, in the same run. The display name is empty with a
// path and without one. The null entry for "Gone" makes that repository missing, so asking for A
// and B gives E_FAIL and an empty list, not two empty values.
TEST_F(NavhostVerbsTest, SettingsAndPathVerbsGiveWhatTheLibraryAnswers) {
  const Outcome outcome = Run(R"js({"preferences": {"Gone": null},
    "structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}},
    "frame": {"objects": ["S"]},
    "steps": [
      {"verb": "set-separator", "separator": ";", "expect": {"status": "S_OK"}},
      {"verb": "get-separator", "expect": {"status": "S_OK", "separator": ";"}},
      {"verb": "ui-path-name", "path": ["S", "/Car"], "expect": {"name": ""}},
      {"verb": "ui-path-name", "expect": {"name": ""}},
      {"verb": "get-list", "repo": "Gone", "kind": "preference", "keys": ["A", "B"],
       "expect": {"status": "E_FAIL", "values": [],
                  "journal": ["ZYNSysPreferenceRepository::GetPreferenceRepository(Gone) -> null"]}}]})js");
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
}

// Nulls stand before and after the one real name, so neither may end the loop or add a selection.
// "Axle" comes out as one full path, S, T, /Car, /Car/Axle.1. The adapter, the window and the
// current entries all name editor E, which ties the highlight to that selection.
TEST_F(NavhostVerbsTest, AHighlightSkipsItsNullEntries) {
  const Outcome outcome = Run(R"js({
    "structure": {"references": {"Car": ["Axle"], "Axle": []}, "trees": {"T": {"open": ["Car"]}},
                  "sets": {"Shown": ["Car"]}},
    "frame": {"objects": ["S"], "editors": {"E": {"path": ["S", "/Car"]}},
              "windows": {"W": {"editor": "E", "navigator": true, "root": "Shown"}},
              "adapters": {"H": {"editor": "E"}}, "current": {"editor": "E", "navigator": "W"}},
    "steps": [{"verb": "highlight", "adapter": "H", "objects": [null, "Axle", null],
               "expect": {"status": "S_OK", "selection": [["S", "T", "/Car", "/Car/Axle.1"]]}}]})js");
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
}

// With no path and nothing selected, only the live preview gives the
// current editor a root path, an empty one.
TEST_F(NavhostVerbsTest, TheLivePreviewGivesAnEditorWithoutAPathItsRoot) {
  // Both runs expect an empty path, so the status alone tells them apart: S_OK with the live
  // preview, E_FAIL without it.
  for (const bool livePreview : {true, false}) {
    SCOPED_TRACE(livePreview);
    // The std::string around the first choice is needed: a literal and a char pointer cannot be
    // added, and the later pieces join onto that string.
    const Outcome outcome = Run(
        R"js({"frame": {"objects": ["S"], "editors": {"E": {}}, "current": {"editor": "E"},
                      "livePreview": )js" +
        std::string(livePreview ? "true" : "false") + R"js(},
        "steps": [{"verb": "root-path", "expect": {"status": ")js" +
        (livePreview ? "S_OK" : "E_FAIL") + R"js(", "path": []}}]})js");
    EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  }
}

// An editor whose selection starts at a plain object: its current window's
// options decide whether its (empty) path is taken as the root path.
TEST_F(NavhostVerbsTest, TheCurrentWindowsOptionAcceptsTheEditorsPathAsTheRoot) {
  // Only the window's option and the expected status change between the runs. The path is empty in
  // both, so a check of the path alone would not notice the option being ignored.
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    const Outcome outcome = Run(
        R"js({"frame": {"objects": ["S"], "editors": {"E": {"selection": [["S"]]}},
          "windows": {"W": {"editor": "E", "rootPathAccepted": )js" +
        std::string(accepted ? "1" : "0") + R"js(}}, "current": {"editor": "E", "window": "W"}},
        "steps": [{"verb": "root-path", "expect": {"status": ")js" +
        (accepted ? "S_OK" : "E_FAIL") + R"js(", "path": []}}]})js");
    EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
  }
}

// The session's roots answered by the scenario, then cleared: the opened
// element is the root the open committed again.
TEST_F(NavhostVerbsTest, ClearedSessionRootsGiveTheCommittedRootAgain) {
  // The order of the steps carries the test. Opening Car commits it as root; the empty roots
  // answered next hide it, so the lookup fails and gives back its start, Axle. Once that answer is
  // cleared, the same lookup finds Car.
  const Outcome outcome = Run(R"js({"env": {"QXRNav_CloudOnPremise": "1"},
    "structure": {"references": {"Car": ["Axle", "Body"], "Axle": [], "Body": []}},
    "steps": [
      {"verb": "open", "object": "Car", "expect": {"status": "S_OK"}},
      {"verb": "session-roots", "status": "S_OK", "roots": []},
      {"verb": "opened-element", "start": "Axle", "expect": {"status": "E_FAIL", "element": "Axle"}},
      {"verb": "session-roots", "clear": true},
      {"verb": "opened-element", "start": "Axle", "expect": {"status": "S_OK", "element": "Car"}}]})js");
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
}

TEST_F(NavhostVerbsTest, TheSettingsCommandRefusesABadCommandLineWithItsUsage) {
  struct Row {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // One row for a missing command, one for a misspelt command close enough to "list" to get a
  // suggestion, and one for an argument too many.
  const Row rows[] = {
      {{"settings"}, "navhost settings: missing list, get or set\n"},
      {{"settings", "lst"}, "navhost settings: unknown command \"lst\" (did you mean \"list\"?)\n"},
      {{"settings", "list", "R"}, "navhost settings list: takes no arguments\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.problem);
    // Run always puts "run" and a scenario file on the command line, so the program is started
    // directly here.
    const Outcome outcome =
        RunProgram(zynhost::os::PathFromUtf8(NAVHOST_BINARY), row.arguments, {}, SettingsDir());
    EXPECT_EQ(outcome.exit, 2);
    // Only the start is compared, so the usage text may grow. The problem must come first, on a
    // line of its own.
    EXPECT_THAT(outcome.err, ::testing::StartsWith(row.problem + "usage: navhost settings "));
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
}  // namespace zyntest
