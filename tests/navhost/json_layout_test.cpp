// tests/navhost/json_layout_test.cpp - every JSON document navhost prints is laid out the same
// way: two spaces a level, one document, one line end after it.
//
// Each command runs on the built navhost, in a folder of the test's own.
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

using JsonLayoutTest = HostTest;

// Runs a list of navhost commands that print JSON and checks that the bytes are what nlohmann's
// own two-space dump of the same document would give. The files the commands read are written
// first, then one loop treats successes and refusals alike, since the exit status is not looked
// at.
TEST_F(JsonLayoutTest, EveryJsonDocumentIsIndentedTwoSpacesALevel) {
  const std::filesystem::path folder = SettingsDir() / "work";
  const std::string scenario = (folder / "scenario.json").string();
  WriteBytes(scenario,
             R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}},
    "steps": [{"verb": "set-list", "repo": "R", "keys": ["A", "B"], "values": ["x"]},
              {"verb": "commit", "repo": "R"}]})");
  const std::string bad = (folder / "bad.json").string();
  // No verb is called "nothing", so this file brings out the report of a refused scenario.
  WriteBytes(bad, R"({"steps": [{"verb": "nothing"}]})");
  const std::string settings = (folder / "settings").string();
  const std::filesystem::path suite = folder / "suite";
  WriteBytes(suite / "one.json", R"({"steps": [{"verb": "commit", "repo": "S"}]})");
  // The order matters for the settings rows: "set" fills the folder that "get" and "list" read
  // after it.
  const std::vector<std::vector<std::string>> commands = {
      {"run", scenario, "--json"},
      {"run", bad, "--json"},
      {"run", scenario, "--json", "--no-such-option"},
      {"run", suite.string(), "--json"},
      {"schema"},
      {"schema", "--report"},
      {"check", scenario, "--json"},
      {"show", scenario, "--json"},
      {"sweep", scenario, "--step", "2", "--json"},
      {"settings", "--settings-dir", settings, "--json", "set", "R", "A", "B", "--", "y"},
      {"settings", "--settings-dir", settings, "--json", "get", "R", "A", "B"},
      {"settings", "--settings-dir", settings, "--json", "list"},
      {"settings", "--settings-dir", (folder / "missing").string(), "--json", "list"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(::testing::PrintToString(command));
    const Outcome outcome =
        RunProgram(zynhost::os::PathFromUtf8(NAVHOST_BINARY), command, {}, SettingsDir());
    ASSERT_FALSE(outcome.out.empty()) << outcome.err;
    // ordered_json keeps the members in the order printed, so a difference can only come from
    // layout, not from sorting. Text after the document, such as a second one, would make parse
    // throw.
    EXPECT_EQ(outcome.out, nlohmann::ordered_json::parse(outcome.out).dump(2) + "\n");
  }
}

}  // namespace
}  // namespace zyntest
