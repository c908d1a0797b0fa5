// tests/package/host_test_report_test.cpp - what the fixture's teardown reports, and where, when a
// test leaves something behind.
//
// Each case runs child tests of this executable (named DISABLED_, so that
// they run only when asked for) in a process of their own, and reads the
// child's GoogleTest JSON report: a failure must stand at the child's own
// TEST_F line, never at a line of the fixture, and name what holds the
// survivors; the fixture's call that ends the library's process-wide state
// must leave nothing to report; and a test after one that left a selected
// editor behind must not meet it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "host/os/os.h"
#include "platform/zyn_unicode_string.h"
#include "public/plm_settings.h"
#include "public/qxr_nav_utilities.h"
#include "tests/support/host_test.h"

namespace {

namespace fs = std::filesystem;

// The child tests. Each leaves something behind on purpose, or ends it.
class LeftBehind : public zyntest::HostTest {};

TEST_F(LeftBehind, DISABLED_CurrentSettings) { ZYNPLMSettings::GetSettings("Left", 1); }

TEST_F(LeftBehind, DISABLED_SelectedEditorDestroyed) {
  zynhost::scene::FrameScene scene;
  scene.Layout();
  ZYNQXRNavUtilities::SetSelectedEditor(scene.Editor());
}  // the scene destroys the editor while it is still selected

TEST_F(LeftBehind, DISABLED_Bstr) {
  wchar_t* bstr = nullptr;
  ZYNUnicodeString("kept").ConvertToBSTR(&bstr);
}

TEST_F(LeftBehind, DISABLED_StateEnded) {
  zynhost::scene::FrameScene scene;
  scene.Layout();
  ZYNQXRNavUtilities::SetSelectedEditor(scene.Editor());
  ZYNPLMSettings::GetSettings("Ended", 1);
  EndLibraryState();
  EXPECT_EQ(zynhost::control::CallbackCount(), 0U);
}

// Selects an editor of its own: the library must not call back the one a
// test before it left selected.
TEST_F(LeftBehind, DISABLED_SelectsAnother) {
  zynhost::scene::FrameScene scene;
  scene.Layout();
  ZYNQXRNavUtilities::SetSelectedEditor(scene.Editor());
  EXPECT_EQ(zynhost::control::JournalCount("RemoveCallback"), 0U);
  ZYNQXRNavUtilities::SetSelectedEditor(nullptr);
}

struct ChildFailure {
  std::string test;
  std::string location;  // "file:line" as GoogleTest gives it
  std::string message;
};

// Runs the child tests `filter` in a process of their own; their failures,
// from the child's JSON report.
std::vector<ChildFailure> RunChildren(const std::string& filter, const fs::path& folder) {
  const fs::path report = folder / "report.json";
  int status = -1;
  const std::error_code error = zynhost::os::RunProcess(
      zynhost::os::ExecutablePath(),
      {"--gtest_filter=" + filter, "--gtest_also_run_disabled_tests",
       "--gtest_output=json:" + zynhost::os::PathToUtf8(report)},
      {}, zynhost::os::StandardStreams{{}, folder / "out.txt", folder / "err.txt"}, &status);
  EXPECT_FALSE(error) << error.message();
  std::ifstream in(report);
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  EXPECT_FALSE(json.is_discarded())
      << "no JSON report from the child (exit status " << status << ")";
  std::vector<ChildFailure> failures;
  if (json.is_discarded()) return failures;
  for (const nlohmann::json& suite : json["testsuites"]) {
    for (const nlohmann::json& test : suite["testsuite"]) {
      if (!test.contains("failures")) continue;
      for (const nlohmann::json& failure : test["failures"]) {
        const std::string text = failure["failure"];
        const std::size_t newline = text.find('\n');
        failures.push_back({test["name"], text.substr(0, newline),
                            newline == std::string::npos ? "" : text.substr(newline + 1)});
      }
    }
  }
  return failures;
}

// Where GoogleTest reports a failure of the child `name`: its TEST_F line.
std::string ChildLocation(const std::string& name) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& info = *suite.GetTestInfo(j);
      if (std::string(suite.name()) == "LeftBehind" && info.name() == name) {
        return std::string(info.file()) + ":" + std::to_string(info.line());
      }
    }
  }
  ADD_FAILURE() << "no child test " << name;
  return "";
}

class HostTestReportTest : public zyntest::HostTest {};

TEST_F(HostTestReportTest, LeftStateFailsAtTheTestsLineNamingItsHolder) {
  struct Case {
    const char* child;
    std::vector<std::string> named;  // what the failure must say
  };
  const Case cases[] = {
      {"DISABLED_CurrentSettings",
       {"objects still alive", "created during ZYNSysInstantiateSettingRepository(Left)",
        "the library's current settings object (ZYNPLMSettings::GetSettings) for repository "
        "\"Left\"",
        "EndLibraryState()"}},
      {"DISABLED_SelectedEditorDestroyed",
       {"process-wide state outlived the test",
        "the library's selected editor (ZYNQXRNavUtilities::SetSelectedEditor) is still "
        "ZYNFrmEditor #",
        "destroyed while selected"}},
      {"DISABLED_Bstr", {"objects still alive", "1 BSTR(s) not freed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    const std::vector<ChildFailure> failures =
        RunChildren(std::string("LeftBehind.") + c.child, SettingsDir());
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].location, ChildLocation(c.child));
    for (const std::string& text : c.named) {
      EXPECT_NE(failures[0].message.find(text), std::string::npos) << "no \"" << text << "\" in:\n"
                                                                   << failures[0].message;
    }
    if (std::string(c.child) == "DISABLED_Bstr") {
      EXPECT_EQ(failures[0].message.find("process-wide state"), std::string::npos);
    }
  }
}

TEST_F(HostTestReportTest, EndedStateLeavesNothingToReport) {
  EXPECT_TRUE(RunChildren("LeftBehind.DISABLED_StateEnded", SettingsDir()).empty());
}

TEST_F(HostTestReportTest, NextTestDoesNotMeetTheEditorAnotherLeftSelected) {
  const std::vector<ChildFailure> failures =
      RunChildren("LeftBehind.DISABLED_SelectedEditorDestroyed:LeftBehind.DISABLED_SelectsAnother",
                  SettingsDir());
  ASSERT_EQ(failures.size(), 1U);
  EXPECT_EQ(failures[0].test, "DISABLED_SelectedEditorDestroyed");
}

}  // namespace
