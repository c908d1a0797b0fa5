// tests/navhost/picture_test.cpp - a highlight that lights many occurrences is folded by count.
#include "tools/navhost/picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/host_test.h"

namespace zyntest {
namespace {

using testing::ElementsAre;
using PictureTest = HostTest;

// The name is the full path, which the lit set is matched against, while the label is the short
// text drawn. A drawn tree keeps its occurrences in one flat list, so nesting is carried by the
// depth together with the order of insertion.
navhost::DrawnOccurrence Occurrence(const std::string& name, const std::string& label, int depth) {
  navhost::DrawnOccurrence occurrence;
  occurrence.name = name;
  occurrence.label = label;
  occurrence.depth = depth;
  return occurrence;
}

// A car with `axles` axles of two wheels each, in tree order.
navhost::DrawnTree Car(int axles) {
  navhost::DrawnTree tree;
  tree.name = "Tree";
  tree.occurrences.push_back(Occurrence("/Car", "Car", 0));
  // Each axle goes in directly before its own wheels, since a parent must precede its children in
  // tree order. The total is 1 + 3 * axles, so Car(3) holds 10 occurrences, the number the folded
  // counts below are worked from.
  for (int axle = 1; axle <= axles; ++axle) {
    const std::string name = "/Car/Axle." + std::to_string(axle);
    tree.occurrences.push_back(Occurrence(name, "Axle." + std::to_string(axle), 1));
    for (int wheel = 1; wheel <= 2; ++wheel) {
      const std::string label = "Wheel." + std::to_string(wheel);
      tree.occurrences.push_back(Occurrence(name + "/" + label, label, 2));
    }
  }
  return tree;
}

TEST_F(PictureTest, LitOccurrencesPastTheBoundAreCountedWhereTheyFold) {
  const std::set<std::string> lit = {"/Car/Axle.1/Wheel.1", "/Car/Axle.1/Wheel.2",
                                     "/Car/Axle.2/Wheel.1", "/Car/Axle.3/Wheel.2"};
  EXPECT_THAT(navhost::HighlightPicture({Car(3)}, lit, false, 2),
              ElementsAre("tree Tree (* highlighted: the first 2 of 4 drawn, the others "
                          "counted where they fold)",
                          "`- Car", "   |- Axle.1", "   |  |- * Wheel.1  /Car/Axle.1/Wheel.1",
                          "   |  `- * Wheel.2  /Car/Axle.1/Wheel.2",
                          "   `- (6 occurrences folded, 2 highlighted)"));
  // Within the bound every lit occurrence is drawn and nothing says a count.
  const std::vector<std::string> whole = navhost::HighlightPicture({Car(3)}, lit, false, 4);
  EXPECT_EQ(whole.front(), "tree Tree (* highlighted)");
  // The mark stands directly before the label, so this counts lit wheels and passes over any drawn
  // without it.
  EXPECT_EQ(
      std::count_if(whole.begin(), whole.end(),
                    [](const std::string& line) { return line.find("* Wheel") != line.npos; }),
      4);
  // Two unlit wheels, Wheel.2 of Axle.2 and Wheel.1 of Axle.3, can still fold here. The comma in
  // the searched text limits the check to a fold that goes on to count highlighted occurrences.
  EXPECT_THAT(whole, testing::Not(testing::Contains(testing::HasSubstr("folded, "))));
}

// Each folder indents what follows by two more columns, so two folders move the whole tree four to
// the right. The bound of 2 uses up the wheels of Axle.1, which leaves Wheel.1 of Axle.2 as the
// single highlighted one among the 6 folded.
TEST_F(PictureTest, OneLitOccurrenceFoldedIsCountedAndFoldersComeFirst) {
  navhost::DrawnTree tree = Car(3);
  tree.folders = {"Root", "Sub"};
  const std::set<std::string> lit = {"/Car/Axle.1/Wheel.1", "/Car/Axle.1/Wheel.2",
                                     "/Car/Axle.2/Wheel.1"};
  EXPECT_THAT(navhost::HighlightPicture({tree}, lit, false, 2),
              ElementsAre("tree Tree (* highlighted: the first 2 of 3 drawn, the others "
                          "counted where they fold)",
                          "[Root]", "  [Sub]", "    `- Car", "       |- Axle.1",
                          "       |  |- * Wheel.1  /Car/Axle.1/Wheel.1",
                          "       |  `- * Wheel.2  /Car/Axle.1/Wheel.2",
                          "       `- (6 occurrences folded, 1 highlighted)"));
}

// The locale is read from LC_ALL, else LC_CTYPE, else LANG; with none of them
// the picture keeps to ASCII.
TEST_F(PictureTest, TheLocaleComesFromTheFirstVariableThatIsSet) {
#ifdef _WIN32
  GTEST_SKIP() << "std::getenv reads the C runtime's copy of the environment there";
#endif
  struct Row {
    const char* name;
    const char* all;
    const char* ctype;
    const char* lang;
    bool utf8;
  };
  // The third row shows that the first variable set decides even when its answer is no: LC_CTYPE
  // is "C", so the UTF-8 in LANG is not consulted. The last row also has the encoding spelled in
  // lower case without a hyphen. A null pointer stands for a variable that is not set.
  const Row rows[] = {
      {"none set", nullptr, nullptr, nullptr, false},
      {"LANG alone", nullptr, nullptr, "en_US.UTF-8", true},
      {"LC_CTYPE before LANG", nullptr, "C", "en_US.UTF-8", false},
      {"LC_ALL before the others", "C.utf8", "C", "C", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All three are written for every row, so that neither the caller's environment nor the row
    // before can decide the result.
    SetEnv("LC_ALL", row.all);
    SetEnv("LC_CTYPE", row.ctype);
    SetEnv("LANG", row.lang);
    EXPECT_EQ(navhost::LocaleIsUtf8(), row.utf8);
  }
}

// The picture as data draws what the text draws, flat in tree order with
// each occurrence's depth, and counts the same occurrences where they fold.
TEST_F(PictureTest, ThePictureAsDataHoldsTheDrawnBranchesAndTheirFoldedCounts) {
  navhost::DrawnTree tree = Car(3);
  tree.folders = {"Root"};
  // In tree order Wheel.2 of Axle.1 and then Axle.2 fill the bound of 2, and Wheel.1 of Axle.3 is
  // left to be counted. A lit occurrence can therefore be an inner one, whose own unlit children
  // fold beneath it.
  const std::set<std::string> lit = {"/Car/Axle.1/Wheel.2", "/Car/Axle.2", "/Car/Axle.3/Wheel.1"};
  navhost::DrawnTree other;
  other.name = "Other";
  other.occurrences = {Occurrence("/Bike", "Bike", 0)};
  const navhost::Json data = navhost::HighlightTreeData({tree, other}, lit, 2);
  // An assertion that ends the test, because the elements are indexed right after it.
  ASSERT_EQ(data.size(), 2U);
  // The 4 branches and their folded counts 3, 1 and 2 add up to the 10 occurrences. Car folds
  // Axle.3 with its two wheels, one of them lit; Axle.1 folds its unlit Wheel.1; Axle.2 folds both
  // wheels. An ancestor drawn only to reach a lit occurrence has no name or lit key, and a count
  // of zero is left out of a branch but written for the tree.
  EXPECT_EQ(data[0], navhost::Json::parse(R"({"tree": "Tree", "folders": ["Root"],
      "occurrences": 10, "lit": 3, "drawn": 2, "branches": [
        {"depth": 0, "label": "Car", "folded": 3, "foldedLit": 1},
        {"depth": 1, "label": "Axle.1", "folded": 1},
        {"depth": 2, "label": "Wheel.2", "name": "/Car/Axle.1/Wheel.2", "lit": true},
        {"depth": 1, "label": "Axle.2", "name": "/Car/Axle.2", "lit": true, "folded": 2}],
      "folded": 0, "foldedLit": 0})"));
  // A tree with nothing lit has no branches.
  EXPECT_EQ(data[1]["lit"], 0);
  EXPECT_EQ(data[1]["branches"], navhost::Json::array());
}

// The HTML report's picture holds per tree the first 20000 lit occurrences
// and counts the others.
TEST_F(PictureTest, ThePictureAsDataHoldsTheFirst20000LitOccurrencesOfATree) {
  // One count exactly at the bound and one just past it, so that a bound off by one in either
  // direction fails.
  for (const std::size_t wheels : {std::size_t{20000}, std::size_t{20001}}) {
    SCOPED_TRACE(wheels);
    navhost::DrawnTree tree;
    tree.name = "Tree";
    tree.occurrences.push_back(Occurrence("/Car", "Car", 0));
    std::set<std::string> lit;
    for (std::size_t wheel = 1; wheel <= wheels; ++wheel) {
      const std::string label = "Wheel." + std::to_string(wheel);
      tree.occurrences.push_back(Occurrence("/Car/" + label, label, 1));
      lit.insert("/Car/" + label);
    }
    // No bound is passed, so this checks the default one.
    const navhost::Json data = navhost::HighlightTreeData({tree}, lit);
    ASSERT_EQ(data.size(), 1U);
    EXPECT_EQ(data[0]["lit"], wheels);
    EXPECT_EQ(data[0]["drawn"], 20000);
    EXPECT_EQ(data[0]["branches"].size(), 20001U);  // the car, then the wheels drawn
    // With 20001 wheels the car's branch counts 1 lit wheel folded. With 20000 the expected count
    // is 0, which the fallback value also gives when the branch has no such key.
    EXPECT_EQ(data[0]["branches"][0].value("foldedLit", std::size_t{0}), wheels - 20000);
  }
}

// The bound counts entries, not lines: three entries with a bound of 2 give two entries and a
// third line for the rest. A list exactly as long as its bound gets no such line, nor does an
// empty list with a bound of 0, since nothing is left out.
TEST_F(PictureTest, AListPastItsBoundShowsItsFirstAndCountsTheRest) {
  EXPECT_THAT(navhost::FoldedList({"a", "b", "c"}, "paths", 2),
              ElementsAre("a", "b", "(1 more paths; --json lists them all)"));
  EXPECT_THAT(navhost::FoldedList({"a", "b"}, "paths", 2), ElementsAre("a", "b"));
  EXPECT_THAT(navhost::FoldedList({}, "paths", 0), ElementsAre());
}

}  // namespace
}  // namespace zyntest
