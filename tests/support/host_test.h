// tests/support/host_test.h - the fixture every test of the project runs under.
//
// Each test starts on a fresh host: no faults, an empty journal (recording on),
// trace capture on, and a settings folder of its own in a new temporary
// directory, removed afterwards. Teardown fails the test when any base object
// or BSTR is still alive, listing every survivor, or when the library's
// process-wide state was left behind (a current settings object, a selected
// editor), naming it; the failure is reported at the test's own file and line.
// Teardown then ends that state (EndLibraryState), so that no test inherits
// another's.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_HOST_TEST_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_HOST_TEST_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zyntest {

// The fixture: a fresh host for each test, and a leak check at its end.
class HostTest : public ::testing::Test {
 protected:
  // Starts the test on a fresh host with a settings folder of its own.
  void SetUp() override;
  // The leak check and the end of the library's state (see above).
  void TearDown() override;

  // Starts the host over as at the start of the test (for instance after a
  // change of the environment it reads), keeping the settings folder.
  static void RestartHost();

  // Ends the library's process-wide state, through the library's own
  // operations: deletes the current settings object that
  // ZYNPLMSettings::GetSettings hands out (when there is one), and ends the
  // selected editor's selection with its close callback
  // (ZYNQXRNavUtilities::SetSelectedEditor(nullptr)). A test that uses either
  // calls it before it ends, so that the leak check finds nothing held; a
  // pointer the test kept to the settings object is dangling afterwards. Its
  // platform calls stay out of the journal; injected faults still apply.
  static void EndLibraryState();

  // The settings folder of this test.
  const std::filesystem::path& SettingsDir() const { return settingsDir_; }

 private:
  std::filesystem::path settingsDir_;
};

// Fails the running test where the test itself is defined (its TEST_F or
// TEST_P line), as the fixture's own checks do: a helper's failure then points
// at the test that used it, not at a line of the helper.
void FailAtCurrentTest(const std::string& message);

// A fresh, empty temporary directory, named after the running test.
std::filesystem::path MakeTempDir(const std::string& tag);

// Sets or unsets (value null) an environment variable of the process; name and
// value are UTF-8. On Windows the empty value unsets it too: no variable can
// hold the empty text there.
void SetEnv(const char* name, const char* value);

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_HOST_TEST_H
