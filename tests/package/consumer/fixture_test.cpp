// tests/package/consumer/fixture_test.cpp - the installed leak-checking fixture, used as the
// navigator's other libraries would.
//
// FixtureTest's tests pass under zyntest::HostTest: each gets a settings folder
// of its own, and leaves nothing alive. FixtureCatches.ALeftBSTR leaves a BSTR
// alive on purpose: the package test runs it alone and expects the fixture's
// teardown to fail it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/control.h"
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

class FixtureCatches : public zyntest::HostTest {};

TEST_F(FixtureCatches, ALeftBSTR) {
  wchar_t* text = nullptr;
  ASSERT_EQ(ZYNUnicodeString("left behind").ConvertToBSTR(&text), 0);
}

}  // namespace
