// tests/navhost/faults_test.cpp - navhost end to end on what fails: aimed faults, leaks at the
// step that made them, and the fault sweep.
//
// Each test runs the built navhost on scenarios of its own, in a folder of
// the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Outcome {
  int exit = -1;
  std::string out;
  std::string err;
};

// What a program printed, with a Windows text stream's CR LF read as LF.
std::string TextOf(const std::string& printed) {
  std::string text;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n') continue;
    text += printed[i];
  }
  return text;
}

class NavhostFaultsTest : public HostTest {
 protected:
  Outcome Navhost(const std::vector<std::string>& arguments) {
    const std::filesystem::path out = SettingsDir() / "navhost.out";
    const std::filesystem::path err = SettingsDir() / "navhost.err";
    Outcome outcome;
    const std::error_code error =
        zynhost::os::RunProcess(zynhost::os::PathFromUtf8(NAVHOST_BINARY), arguments, {},
                                {zynhost::os::NullDevice(), out, err}, &outcome.exit);
    if (error) ADD_FAILURE() << "cannot run navhost: " << error.message();
    outcome.out = TextOf(ReadBytes(out));
    outcome.err = TextOf(ReadBytes(err));
    return outcome;
  }

  // A scenario file `name` holding `text`, in a folder of the test's own.
  std::string Scenario(const std::string& text, const std::string& name = "scenario.json") {
    const std::filesystem::path file = SettingsDir() / "scenarios" / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

  nlohmann::json RunJson(const std::string& file) {
    const Outcome outcome = Navhost({"run", file, "--json"});
    return nlohmann::json::parse(outcome.out);
  }
};

constexpr const char* kColours = R"("settings": {"QXRNavigator": {
    "BackgroundColor": [10, 20, 30], "ExamineBackgroundColor": [40, 50, 60]}})";

TEST_F(NavhostFaultsTest, AFaultAimedAtOneAttributeFailsOnlyItsReads) {
  const std::string file = Scenario(std::string("{") + kColours + R"(, "steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0,
     "when": ["QXRNavigator", "ExamineBackgroundColor"], "skip": 1, "times": 1},
    {"verb": "nav-color", "expect": {"hex": "#0A141E"}},
    {"verb": "examine-color", "note": "skipped", "expect": {"hex": "#28323C"}},
    {"verb": "nav-color", "expect": {"hex": "#0A141E"}},
    {"verb": "examine-color", "note": "failed: the default", "expect": {"hex": "#636363"}},
    {"verb": "examine-color", "expect": {"hex": "#28323C"}}]})");
  const Outcome outcome = Navhost({"run", file});
  EXPECT_EQ(outcome.exit, 0) << outcome.out << outcome.err;
}

// The hexes of the five nav-color steps of a run of `file`.
std::vector<std::string> Colours(const nlohmann::json& report) {
  std::vector<std::string> hexes;
  for (const nlohmann::json& step : report.at("steps")) {
    if (step.at("verb") == "nav-color") hexes.push_back(step.at("results").at("hex"));
  }
  return hexes;
}

TEST_F(NavhostFaultsTest, ARandomFaultReportsItsSeedAndReplaysFromIt) {
  const std::string steps = R"(
    {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"},
    {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"}, {"verb": "nav-color"}]})";
  const auto fault = [&](const std::string& seed) {
    return std::string("{") + kColours + R"(, "steps": [
    {"verb": "fault", "operation": "ZYNSysSettingRepository::ReadAttr", "result": 0,
     "probability": 0.5)" +
           seed + R"(, "optional": true},)" + steps;
  };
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
  EXPECT_THAT(once, ::testing::Contains("#0A141E"));
  EXPECT_THAT(once, ::testing::Contains("#D4D4DF"));
}

}  // namespace
}  // namespace zyntest
