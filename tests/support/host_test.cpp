// tests/support/host_test.cpp - the fixture every test runs under.
#include "tests/support/host_test.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/frame.h"
#include "public/plm_settings.h"
#include "public/qxr_nav_utilities.h"

namespace zyntest {

namespace {

// Gives each test a settings folder of its own and a host started over, then checks what the test
// left alive. SetUp makes the folder, points ZYNHOST_SETTINGS_DIR at it and only then calls
// RestartHost; TearDown takes the leak report, resets the host and removes the folder. Problems
// are recorded with ADD_FAILURE, which does not return, so the remaining steps still run.
std::string SanitisedTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      info == nullptr ? "test" : std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) c = '_';
  }
  return name;
}

// Whether the library has a current settings object: its repository's name
// stands in the public ZYNPLMSettings::_RepoName from its construction on,
// and a destruction leaves "Empty" ("empty" before any construction).
bool HasCurrentSettings() {
  const char* name = ZYNPLMSettings::_RepoName;
  return name != nullptr && std::strcmp(name, "empty") != 0 && std::strcmp(name, "Empty") != 0;
}

// One line for each part of the library's process-wide state still in
// place, naming who holds what; empty when there is none.
std::string LibraryStateReport() {
  std::string report;
  if (HasCurrentSettings()) {
    report +=
        "  the library's current settings object (ZYNPLMSettings::GetSettings) for "
        "repository \"" +
        std::string(static_cast<const char*>(ZYNPLMSettings::_RepoName)) +
        "\" was not deleted: it holds that repository's automation object\n";
  }
  const char* closeEnded = ZYNFrmEditor::EDITOR_CLOSE_ENDED();
  for (const zynhost::control::CallbackRegistration& registration :
       zynhost::control::CallbackRegistrations()) {
    if (registration.notification != closeEnded) continue;
    report += "  the library's selected editor (ZYNQXRNavUtilities::SetSelectedEditor) is still " +
              registration.publisher;
    report += registration.publisherAlive
                  ? ", watched by its close callback\n"
                  : ", destroyed while selected: its close callback outlived it\n";
  }
  return report;
}

}  // namespace

// Reported where the test itself is defined (its TEST_F or TEST_P line in the
// user's file), never at a line of this file, whose path is the one the
// package was built from.
void FailAtCurrentTest(const std::string& message) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const char* file = info == nullptr ? nullptr : info->file();
  const int line = info == nullptr ? -1 : info->line();
  ADD_FAILURE_AT(file, line) << message;
}

void SetEnv(const char* name, const char* value) {
  const std::error_code error = zynhost::os::SetEnvironmentValue(name, value);
  if (error) FailAtCurrentTest("cannot set " + std::string(name) + ": " + error.message());
}

std::filesystem::path MakeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path dir =
        base / ("zyntest-" + tag + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(counter.fetch_add(1)) + "-" + std::to_string(std::rand()));
    std::error_code error;
    // True only when the directory was newly made, so a name that already exists leads to another
    // round with the next counter value.
    if (std::filesystem::create_directories(dir, error)) return dir;
  }
}

void HostTest::SetUp() {
  settingsDir_ = MakeTempDir(SanitisedTestName());
  SetEnv("ZYNHOST_SETTINGS_DIR", zynhost::os::PathToUtf8(settingsDir_).c_str());
  RestartHost();
}

void HostTest::RestartHost() {
  zynhost::control::Reset();
  zynhost::control::SetJournalOn(true);
  zynhost::control::SetTraceCapture(true);
}

void HostTest::EndLibraryState() {
  const zynhost::control::JournalPause pause;
  if (HasCurrentSettings()) delete ZYNPLMSettings::GetSettings();
  ZYNQXRNavUtilities::SetSelectedEditor(nullptr);
}

void HostTest::TearDown() {
  const std::string state = LibraryStateReport();
  const std::string leaks = zynhost::control::LeakReport();
  if (!leaks.empty()) {
    std::string message = "leak check: objects still alive after the test:\n" + leaks;
    if (!state.empty()) {
      message +=
          "held by the library's process-wide state, which the test did not end "
          "(zyntest::HostTest::EndLibraryState() ends it):\n" +
          state;
    }
    FailAtCurrentTest(message);
  } else if (!state.empty()) {
    FailAtCurrentTest(
        "leak check: the library's process-wide state outlived the test "
        "(zyntest::HostTest::EndLibraryState() ends it):\n" +
        state);
  }
  // Ended whatever the test did, so that the next test starts without it: a
  // selected editor or a settings object left in place would point into this
  // test's host.
  zynhost::control::ClearFaults();
  EndLibraryState();
  zynhost::control::Reset();
  std::error_code error;
  std::filesystem::remove_all(settingsDir_, error);
}

}  // namespace zyntest
