// tests/package/consumer/helpers_test.cpp - a highlight test and a settings test as a consumer
// writes them with the installed helpers.
//
// Each is what the package's documentation promises: a dozen lines for a
// highlight of a structure's occurrences, checked by the names navhost gives
// them, and for a settings list read from a seeded repository.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frame/frame_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/zyn_collections.h"
#include "public/imm_x_manager_adapter.h"
#include "public/plm_settings.h"
#include "tests/support/highlight.h"
#include "tests/support/host_test.h"
#include "tests/support/seed_repository.h"

namespace {

class ConsumerTest : public zyntest::HostTest {};

TEST_F(ConsumerTest, AHighlightLightsEveryOccurrenceOfTheWheel) {
  zynhost::scene::FrameScene frame;
  zynhost::scene::StructureScene structure;
  ZYNBaseUnknown* tree = structure.Tree("Tree");
  structure.Open(tree, structure.Build("Car: Axle Axle; Axle: Wheel"));
  ZYNFrmEditor* editor = frame.Editor();
  frame.AddEditorSide(tree, editor);
  frame.Layout();
  ZYNEImmXManagerAdapter* adapter = zyntest::BindHighlightAdapter(structure, tree);
  EXPECT_EQ(adapter->HighlightObject(zyntest::HighlightRequest{structure.Component("Wheel")}),
            S_OK);
  EXPECT_EQ(zyntest::SelectionNames(editor, structure, {tree}),
            (std::vector<std::vector<std::string>>{
                {"Tree", "/Car", "/Car/Axle.1", "/Car/Axle.1/Wheel.1"},
                {"Tree", "/Car", "/Car/Axle.2", "/Car/Axle.2/Wheel.1"}}));
}

TEST_F(ConsumerTest, ASettingsListIsReadFromASeededRepository) {
  ASSERT_TRUE(zyntest::SeedSettings("Columns", {{"Table|Parts", std::string("|Name|Revision")}}));
  ZYNListValZYNString keys;
  ZYNListValZYNString values;
  keys.Append("Table");
  keys.Append("Parts");
  EXPECT_EQ(ZYNPLMSettings::GetSettings("Columns", 1)->GetAttrsList(keys, values), S_OK);
  ASSERT_EQ(values.Size(), 2);
  EXPECT_TRUE(values[1] == "Name" && values[2] == "Revision");
  EndLibraryState();
}

}  // namespace
