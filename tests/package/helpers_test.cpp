// tests/package/helpers_test.cpp - the helpers installed beside the fixture: highlight requests,
// occurrence names, seeded repositories.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "public/imm_x_manager_adapter.h"
#include "public/plm_settings.h"
#include "tests/support/highlight.h"
#include "tests/support/host_test.h"
#include "tests/support/seed_repository.h"

namespace {

using Names = std::vector<std::vector<std::string>>;

class HighlightHelpersTest : public zyntest::HostTest {};

// Runs three requests through one adapter and compares the lit paths with those expected, then
// checks that an occurrence name leads back to the same occurrence.
TEST_F(HighlightHelpersTest, RequestsAndNamesAreThoseOfNavhost) {
  zynhost::scene::FrameScene frame;
  zynhost::scene::StructureScene structure;
  // Axle is described once but used twice, so its two wheels appear under both axles: 2 x 2 = 4
  // occurrences of Wheel, numbered within each parent.
  ZYNBaseUnknown* car = structure.Build("Car: Axle Axle Body; Axle: Wheel Wheel");
  ZYNBaseUnknown* tree = structure.Tree("Tree");
  structure.Open(tree, car);
  ZYNFrmEditor* editor = frame.Editor();
  frame.AddEditorSide(tree, editor);
  ZYNEImmXManagerAdapter* adapter = zyntest::BindHighlightAdapter(structure, tree);
  frame.Layout();
  ZYNBaseUnknown* wheel = structure.Component("Wheel");
  ZYNBaseUnknown* body = structure.Component("Body.1");

  struct Case {
    const char* name;
    zyntest::HighlightRequest request;
    // One inner list for each lit occurrence, running from the tree through its ancestors down to
    // the occurrence itself.
    Names selection;
  };
  const Names wheels = {{"Tree", "/Car", "/Car/Axle.1", "/Car/Axle.1/Wheel.1"},
                        {"Tree", "/Car", "/Car/Axle.1", "/Car/Axle.1/Wheel.2"},
                        {"Tree", "/Car", "/Car/Axle.2", "/Car/Axle.2/Wheel.1"},
                        {"Tree", "/Car", "/Car/Axle.2", "/Car/Axle.2/Wheel.2"}};
  Case cases[] = {
      {"one object", zyntest::HighlightRequest{body}, {{"Tree", "/Car", "/Car/Body.1"}}},
      {"the last object of an entry counts", {}, wheels},
      {"null and empty entries are skipped", {}, {{"Tree", "/Car", "/Car/Body.1"}}},
  };
  // Only wheel, the last object, decides what lights up: all four wheels, and nothing for body
  // although it comes first.
  cases[1].request.Entry({body, car, wheel});
  // The entry {wheel, nullptr} ends in null and is skipped whole, so no wheel lights up; only
  // body, added last, remains.
  cases[2].request.NullEntry().Entry({}).Entry({wheel, nullptr}).Object(body);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each highlight replaces the one before: the third case expects Body alone, straight after
    // the four wheels of the second.
    EXPECT_EQ(adapter->HighlightObject(c.request), S_OK);
    EXPECT_EQ(zyntest::SelectionNames(editor, structure, {tree}), c.selection);
  }

  // The helper's names begin with a slash, while the scene's own paths do not.
  EXPECT_EQ(zyntest::OccurrenceNamed(structure, tree, "/Car/Axle.2/Wheel.1"),
            structure.Occurrence(tree, "Car/Axle.2/Wheel.1"));
  // The macro accepts exactly one failure. The helper must report the unknown name itself and
  // still return null, or the inner comparison would add a second.
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(zyntest::OccurrenceNamed(structure, tree, "Car/Axle.2/Wheel.1"), nullptr),
      "no occurrence named \"Car/Axle.2/Wheel.1\"");
}

TEST_F(HighlightHelpersTest, SeveralTreesQualifyTheirOccurrences) {
  zynhost::scene::StructureScene structure;
  ZYNBaseUnknown* car = structure.Build("Car: Axle");
  ZYNBaseUnknown* left = structure.Tree("Left");
  ZYNBaseUnknown* right = structure.Tree("Right");
  structure.Open(left, car);
  structure.Open(right, car);
  const std::vector<zynhost::scene::TreeOccurrence> shown = structure.TreeOccurrences(right);
  // Car and its one axle, in that order, so index 1 below is the axle.
  ASSERT_EQ(shown.size(), 2U);
  EXPECT_EQ(zyntest::OccurrenceName(shown[1]), "/Car/Axle.1");
  EXPECT_EQ(zyntest::OccurrenceName(shown[1], "Right"), "Right:/Car/Axle.1");
}

class SeedRepositoryTest : public zyntest::HostTest {};

TEST_F(SeedRepositoryTest, TheLibraryAndARestartedHostReadWhatWasSeeded) {
  ASSERT_TRUE(zyntest::SeedSettings("Seeded", {{"Columns", std::string("Name|Revision")},
                                               {"Colour", std::vector<unsigned>{30, 60}}}));
  ASSERT_TRUE(zyntest::SeedPreferences("Liked", {{"Separator", ";"}}));
  // Seeding must leave no journal entries, so that a test counting calls sees only those of the
  // code it exercises.
  EXPECT_TRUE(zynhost::control::Journal().empty());
  // The second pass reads again after a restart without seeding anew, so the seeded values have to
  // survive it.
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "after a restart" : "in the same host");
    if (restarted) RestartHost();
    ZYNUnicodeString text;
    ZYNSysSettingRepository* settings = ZYNSysSettingRepository::GetRepository("Seeded");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->ReadAttr("Columns", &text), 1);
    EXPECT_STREQ(text.ConvertToChar(), "Name|Revision");
    unsigned values[2] = {0, 0};
    EXPECT_EQ(settings->ReadAttr("Colour", values, 2), 1);
    // The second element shows that the whole list was read, since the array starts as zeros.
    EXPECT_EQ(values[1], 60U);
    ZYNUnicodeString separator;
    EXPECT_EQ(ZYNPLMSettings::GetSettings("Liked", 0)->GetSeparator(separator), S_OK);
    EXPECT_STREQ(separator.ConvertToChar(), ";");
    // Ends the settings object GetSettings made, so it neither carries over into the restarted
    // pass nor remains at teardown.
    EndLibraryState();
  }
}

TEST_F(SeedRepositoryTest, ARefusedSeedFailsTheTest) {
  // The helper both reports the failure and returns false; if it returned true, EXPECT_FALSE would
  // add a second failure and the macro would reject the pair.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(zyntest::SeedSettings("a/b", {{"X", std::string("1")}})),
                          "no settings repository \"a/b\"");
  // Here the repository can be made but saving it fails, and the message must carry both its name
  // and the injected result.
  zynhost::control::InjectResult("ZYNSysPreferenceRepository::SaveRepository", E_FAIL);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(zyntest::SeedPreferences("P", {{"X", "1"}})),
                          "saving the preference repository \"P\" gave E_FAIL");
}

}  // namespace
