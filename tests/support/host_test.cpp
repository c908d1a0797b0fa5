// tests/support/host_test.cpp - the fixture every test runs under.
#include "tests/support/host_test.h"

#include <atomic>
#include <cstdlib>
#include <system_error>

#include "host/control.h"
#include "host/os/os.h"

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

}  // namespace

void SetEnv(const char* name, const char* value) {
  const std::error_code error = zynhost::os::SetEnvironmentValue(name, value);
  if (error) ADD_FAILURE() << "cannot set " << name << ": " << error.message();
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

void HostTest::TearDown() {
  const std::string leaks = zynhost::control::LeakReport();
  if (!leaks.empty()) ADD_FAILURE() << "leak check: objects still alive after the test:\n" << leaks;
  zynhost::control::Reset();
  std::error_code error;
  // With the error_code overload a folder that cannot be removed neither throws nor fails the
  // test.
  std::filesystem::remove_all(settingsDir_, error);
}

}  // namespace zyntest
