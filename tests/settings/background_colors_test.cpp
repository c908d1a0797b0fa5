// tests/settings/background_colors_test.cpp - the three navigator colours and their fallbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "platform/setting_repository.h"
#include "public/immersive_vpdm_utilities.h"
#include "tests/support/host_test.h"
#include "tests/support/journal_calls.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using BackgroundColorTest = HostTest;
using Color = std::array<float, 3>;

using Getter = void (*)(float&, float&, float&);

// A stored component is unsigned and is divided by 255, so it can never come out as -1; a
// component that the getter forgot to set would stand out.
Color Read(Getter getter) {
  Color color = {-1.0F, -1.0F, -1.0F};
  getter(color[0], color[1], color[2]);
  return color;
}

// Divides in the same float arithmetic that the getters are expected to use, so the tests can
// compare for exact equality without a tolerance.
Color Scaled(unsigned int r, unsigned int g, unsigned int b) {
  return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F,
          static_cast<float>(b) / 255.0F};
}

// Stores the components as unsigned integers, before any scaling. The repository must not be
// hidden when this is called, because the pointer is used unchecked.
void StoreColor(const char* repository, const char* attribute, std::array<unsigned int, 3> rgb) {
  ASSERT_EQ(
      ZYNSysSettingRepository::GetRepository(repository, 0)->WriteAttr(attribute, rgb.data(), 3),
      1);
}

TEST_F(BackgroundColorTest, MissingRepositoriesGiveTheDefaults) {
  control::HideRepository("QXRNavigator");
  // Both repositories have to be hidden, since the sibling colour tries QXRNavigator before it
  // settles for its default.
  control::HideRepository("TNBNavigator");
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetQXRNavColor), Scaled(212, 212, 223));
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetExamineNavColor), Scaled(99, 99, 99));
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetTNBNavColor), Scaled(212, 212, 223));
  // Checks one component against a literal, 223 / 255 = 0.874510, so the expectation does not rest
  // on Scaled alone.
  EXPECT_FLOAT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetQXRNavColor)[2], 0.874510F);
}

// The value 510 gives 510 / 255 = 2.0, which must come through unchanged. The results 0, 1 and 2
// are exact in float, so plain equality is enough.
TEST_F(BackgroundColorTest, StoredComponentsAreDividedAndNeverClamped) {
  StoreColor("QXRNavigator", "BackgroundColor", {0, 255, 510});
  StoreColor("QXRNavigator", "ExamineBackgroundColor", {10, 20, 30});
  const Color navigator = Read(&ZYNImmersiveVpdmUtilities::GetQXRNavColor);
  EXPECT_EQ(navigator[0], 0.0F);
  EXPECT_EQ(navigator[1], 1.0F);
  EXPECT_EQ(navigator[2], 2.0F);
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetExamineNavColor), Scaled(10, 20, 30));
}

TEST_F(BackgroundColorTest, EachColourReadsOnlyItsOwnAttribute) {
  control::ClearJournal();
  Read(&ZYNImmersiveVpdmUtilities::GetExamineNavColor);
  Read(&ZYNImmersiveVpdmUtilities::GetQXRNavColor);
  std::vector<std::string> attributes;
  for (const control::JournalEntry& entry : control::Journal()) {
    // Argument 0 of a recorded ReadAttr is the repository and argument 1 the attribute. Lookups of
    // the repository are passed over.
    if (entry.call == "ZYNSysSettingRepository::ReadAttr")
      attributes.push_back(entry.arguments.at(1));
  }
  EXPECT_THAT(attributes, testing::ElementsAre("ExamineBackgroundColor", "BackgroundColor"));
}

// Defaults apply to each component by itself: one stored value gives 40 / 255 for red, while green
// and blue keep 212 / 255 and 223 / 255.
TEST_F(BackgroundColorTest, ShortStoredColourKeepsDefaultsForWhatIsMissing) {
  const unsigned int red = 40;
  ASSERT_EQ(ZYNSysSettingRepository::GetRepository("QXRNavigator", 0)
                ->WriteAttr("BackgroundColor", &red, 1),
            1);
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetQXRNavColor), Scaled(40, 212, 223));
}

TEST_F(BackgroundColorTest, SiblingFallsBackOnlyWhenItsRepositoryIsMissing) {
  StoreColor("QXRNavigator", "BackgroundColor", {10, 20, 30});
  control::HideRepository("TNBNavigator");
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetTNBNavColor), Scaled(10, 20, 30));
  control::Reset();  // the sibling repository exists again, without the attribute
  // Stored again after the reset, so that a wrong fallback would show: the sibling repository now
  // exists without the attribute, and the answer must be the default, not 10, 20, 30.
  StoreColor("QXRNavigator", "BackgroundColor", {10, 20, 30});
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetTNBNavColor), Scaled(212, 212, 223));
  StoreColor("TNBNavigator", "BackgroundColor", {7, 8, 9});
  EXPECT_EQ(Read(&ZYNImmersiveVpdmUtilities::GetTNBNavColor), Scaled(7, 8, 9));
}

TEST_F(BackgroundColorTest, RepositoriesAndAttributesAreAskedForAsTheColourSays) {
  struct Row {
    const char* label;
    Getter getter;
    bool tnbMissing;
    // The complete list of platform calls in order; an additional lookup or read fails the row as
    // well.
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {"navigator colour",
       &ZYNImmersiveVpdmUtilities::GetQXRNavColor,
       false,
       {"ZYNSysSettingRepository::GetRepository(QXRNavigator, 0)",
        "ZYNSysSettingRepository::ReadAttr(QXRNavigator, BackgroundColor, 3)"}},
      {"examine colour",
       &ZYNImmersiveVpdmUtilities::GetExamineNavColor,
       false,
       {"ZYNSysSettingRepository::GetRepository(QXRNavigator, 0)",
        "ZYNSysSettingRepository::ReadAttr(QXRNavigator, ExamineBackgroundColor, 3)"}},
      {"sibling colour",
       &ZYNImmersiveVpdmUtilities::GetTNBNavColor,
       false,
       {"ZYNSysSettingRepository::GetRepository(TNBNavigator, 0)",
        "ZYNSysSettingRepository::ReadAttr(TNBNavigator, BackgroundColor, 3)"}},
      {"sibling colour without its repository",
       &ZYNImmersiveVpdmUtilities::GetTNBNavColor,
       true,
       {"ZYNSysSettingRepository::GetRepository(TNBNavigator, 0)",
        "ZYNSysSettingRepository::GetRepository(QXRNavigator, 0)",
        "ZYNSysSettingRepository::ReadAttr(QXRNavigator, BackgroundColor, 3)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Nothing in this loop brings the repository back, so the row that hides it has to stay last;
    // a row after it would run without TNBNavigator too.
    if (row.tnbMissing) control::HideRepository("TNBNavigator");
    // Emptied for each row, just before the getter runs, so the journal holds the calls of that
    // getter alone.
    control::ClearJournal();
    Read(row.getter);
    EXPECT_THAT(JournalCalls(), testing::ElementsAreArray(row.calls));
  }
}

}  // namespace
}  // namespace zyntest
