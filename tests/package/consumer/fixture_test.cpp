// tests/package/consumer/fixture_test.cpp - the installed leak-checking fixture, used as the
// navigator's other libraries would.
//
// FixtureTest's tests pass under zyntest::HostTest: each gets a settings folder
// of its own, and leaves nothing alive. FixtureCatches' tests leave something
// behind on purpose (a BSTR, the library's current settings object): the
// package test runs each alone and expects the fixture's teardown to fail it
// at the test's own line, naming what it left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/control/control.h"
#include "platform/variant.h"
#include "platform/zyn_unicode_string.h"
#include "public/plm_settings.h"
#include "tests/support/host_test.h"

namespace {

class FixtureTest : public zyntest::HostTest {};

TEST_F(FixtureTest, GivesEachTestAFreshSettingsFolder) {
  EXPECT_TRUE(std::filesystem::is_directory(SettingsDir()));
  EXPECT_TRUE(std::filesystem::is_empty(SettingsDir()));
  EXPECT_TRUE(zynhost::control::Journal().empty());
}

TEST_F(FixtureTest, PassesATestThatReleasesWhatItMade) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("FixtureConsumer", 1);
  ASSERT_NE(settings, nullptr);
  delete settings;
  wchar_t* text = nullptr;
  ASSERT_EQ(ZYNUnicodeString("kept").ConvertToBSTR(&text), 0);
  ZYNFreeString(text);
}

TEST_F(FixtureTest, EndsTheLibrarysProcessWideState) {
  ASSERT_NE(ZYNPLMSettings::GetSettings("FixtureConsumer", 1), nullptr);
  EndLibraryState();
}

class FixtureCatches : public zyntest::HostTest {};

TEST_F(FixtureCatches, ALeftBSTR) {
  wchar_t* text = nullptr;
  ASSERT_EQ(ZYNUnicodeString("left behind").ConvertToBSTR(&text), 0);
}

TEST_F(FixtureCatches, ALeftSettingsObject) {
  ASSERT_NE(ZYNPLMSettings::GetSettings("LeftBehind", 1), nullptr);
}

}  // namespace
