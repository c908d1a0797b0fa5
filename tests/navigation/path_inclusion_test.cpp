// tests/navigation/path_inclusion_test.cpp - whether a path lies inside a root path, and the trace
// it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/frame_interfaces.h"
#include "platform/path_element.h"
#include "public/qxr_nav_utilities.h"
#include "tests/navigation/letter_scene.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynhost::scene::FrameScene;
using Lines = std::vector<std::string>;

// Holds one call, IsPathIncludedIn, to its verdict, to the exact lines it traces and to the number
// of elements it takes from each path. The table gives paths as letters, where D and E are
// documents, and Traced builds the expected lines between these two markers. Steps counts from the
// journal, which like the trace is shared state: it must be cleared after the scene is built and
// before the call. The single tests cover what the table cannot say: invalid arguments, one path
// given twice, elements seen through another interface, and where the walks start and stop.
const std::string kIn = "IN  ZYNQXRNavUtilities::IsPathIncludedIn";
const std::string kOut = "OUT ZYNQXRNavUtilities::IsPathIncludedIn";

// The steps the walk took on `path`: its NextChildElement calls.
int Steps(const ZYNPathElement* path) {
  // The journal holds its arguments as text, so the path is looked up by its journal name, not by
  // its pointer. This keeps the steps of the two paths apart.
  const std::string address = control::JournalName(path);
  int steps = 0;
  for (const control::JournalEntry& entry : control::Journal()) {
    if (entry.call == "ZYNPathElement::NextChildElement" && entry.arguments.at(0) == address) {
      ++steps;
    }
  }
  return steps;
}

// The sizes count every element, a document that the walk passes over included: "DAB" is traced as
// 3. Invalid arguments give no size lines, so their test does not use this.
Lines Traced(int rootSize, int pathSize, const std::string& verdict) {
  return {kIn, "   Nb Elem of Root Path    = " + std::to_string(rootSize),
          "   Nb Elem of Path to check= " + std::to_string(pathSize), verdict, kOut};
}

struct InclusionCase {
  const char* name;
  const char* root;
  const char* path;
  HRESULT expected;
  std::string verdict;
  // The call that returns null at the end of a path counts as a step too. For "AB" in "ABC" the
  // root takes 3 (A, B, null) and the path 2 (A, B), since the end of the root settles the
  // verdict.
  int rootSteps;  // elements taken from each walk: a walk goes no further than it must
  int pathSteps;
};

// googletest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const InclusionCase& c, std::ostream* os) { *os << c.name; }

class PathInclusionTest : public HostTest, public testing::WithParamInterface<InclusionCase> {};

TEST_P(PathInclusionTest, VerdictTraceAndWalk) {
  const InclusionCase& c = GetParam();
  FrameScene scene;
  Letters letters(scene);
  ZYNPathElement* root = scene.Path(letters.Of(c.root));
  ZYNPathElement* path = scene.Path(letters.Of(c.path));
  // From here on the journal holds only what the call under test does, which the step counts below
  // rely on.
  control::ClearJournal();

  EXPECT_EQ(ZYNQXRNavUtilities::IsPathIncludedIn(root, path), c.expected);
  // Each letter is one element, so the length of the text is the size the trace must show.
  EXPECT_EQ(control::TraceLines(), Traced(static_cast<int>(std::string(c.root).size()),
                                          static_cast<int>(std::string(c.path).size()), c.verdict));
  EXPECT_EQ(Steps(root), c.rootSteps);
  EXPECT_EQ(Steps(path), c.pathSteps);
}

const std::string kOk = "    Result is OK!!";
const std::string kNull = "   one element is NULL";
const std::string kRootDiffers = "    Root Not Equal!";
// Positions count from 1. A difference at the first element has its own text, kRootDiffers, so the
// rows use this from 2 on.
std::string Diff(int k) { return "    Indice of diff. Elem = " + std::to_string(k); }

// One leading document is passed over on each side, at the cost of one step. "EA" against "DA"
// takes E, A, null and D, A, so 3 and 2. In "DDA" the second D is compared with A and differs,
// after 1 and 2 steps. "ABC" against "AB" ends when the path gives null where the root gives C, so
// the difference is at 3. With root "D" nothing is left after the document, hence the null
// verdict.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathInclusionTest,
    testing::Values(
        InclusionCase{"LongerPath", "AB", "ABC", S_OK, kOk, 3, 2},
        InclusionCase{"EqualPaths", "AB", "AB", S_OK, kOk, 3, 2},
        InclusionCase{"OneElementEach", "A", "A", S_OK, kOk, 2, 1},
        InclusionCase{"RootBeginsWithDocument", "DAB", "ABC", S_OK, kOk, 4, 2},
        InclusionCase{"PathBeginsWithDocument", "AB", "DABC", S_OK, kOk, 3, 3},
        InclusionCase{"EachSidePassesOverItsOwnDocument", "EA", "DA", S_OK, kOk, 3, 2},
        InclusionCase{"OnlyTheFirstDocumentIsPassedOver", "A", "DDA", E_FAIL, kRootDiffers, 1, 2},
        InclusionCase{"PathShorterThanRoot", "ABC", "AB", E_FAIL, Diff(3), 3, 3},
        InclusionCase{"WalkStopsAtTheFirstDifference", "AXC", "ABC", E_FAIL, Diff(2), 2, 2},
        InclusionCase{"FirstElementsDiffer", "A", "B", E_FAIL, kRootDiffers, 1, 1},
        InclusionCase{"RootIsOnlyADocument", "D", "DA", E_FAIL, kNull, 2, 2}),
    RowName());

using PathInclusionFixture = HostTest;

TEST_F(PathInclusionFixture, NullPointerOrEmptyPathIsAnInvalidArgumentWithoutSizeLines) {
  FrameScene scene;
  Letters letters(scene);
  ZYNPathElement* full = scene.Path(letters.Of("AB"));
  ZYNPathElement* empty = scene.Path({});
  ZYNPathElement* none = nullptr;
  struct Row {
    const char* name;
    ZYNPathElement* root;
    ZYNPathElement* path;
  };
  // The last row passes one empty path as both arguments, so emptiness must be noticed ahead of
  // the case where a path is checked against itself.
  for (const Row& row :
       {Row{"null root", none, full}, Row{"null path", full, none}, Row{"empty root", empty, full},
        Row{"empty path", full, empty}, Row{"both empty, same path", empty, empty}}) {
    SCOPED_TRACE(row.name);
    // Trace and journal would otherwise still hold the lines and calls of the row before.
    control::ClearTrace();
    control::ClearJournal();
    // The call gets these copies, and the row keeps the original values for the comparison after
    // it.
    ZYNPathElement* root = row.root;
    ZYNPathElement* path = row.path;
    EXPECT_EQ(ZYNQXRNavUtilities::IsPathIncludedIn(root, path), E_INVALIDARG);
    EXPECT_EQ(control::TraceLines(), (Lines{kIn, "  INVALID Argument!!", kOut}));
    // No walk was begun: the arguments are refused before either path is moved.
    EXPECT_EQ(control::JournalCount("ZYNPathElement::InitToTopElement"), 0U);
    EXPECT_EQ(root, row.root);  // the caller's pointers are only read
    EXPECT_EQ(path, row.path);
  }
}

// When both arguments are one path, the verdict and the trace are those of two
// equal, separate paths, and the copy walked for the root is gone afterwards.
TEST_F(PathInclusionFixture, APathIncludesItself) {
  struct Row {
    const char* path;
    HRESULT expected;
    std::string verdict;
  };
  for (const Row& row : {Row{"AB", S_OK, kOk}, Row{"DAB", S_OK, kOk}, Row{"A", S_OK, kOk},
                         Row{"D", E_FAIL, kNull}}) {
    SCOPED_TRACE(row.path);
    // A new scene for each row gives fresh objects, so the reference count at the end owes nothing
    // to other rows.
    FrameScene scene;
    Letters letters(scene);
    ZYNPathElement* path = scene.Path(letters.Of(row.path));
    const int size = static_cast<int>(std::string(row.path).size());
    control::ClearTrace();
    EXPECT_EQ(ZYNQXRNavUtilities::IsPathIncludedIn(path, path), row.expected);
    EXPECT_EQ(control::TraceLines(), Traced(size, size, row.verdict));
    // A copy of the path still alive would hold a third reference. The letter was made above, so
    // asking for it again gives the same object.
    EXPECT_EQ(control::ReferenceCount(letters(row.path[0])), 2);  // the scene's and the path's
  }
}

// Elements compare as components: an element given through another interface
// of the same component is the same element.
TEST_F(PathInclusionFixture, ElementsCompareByComponent) {
  FrameScene scene;
  Letters letters(scene);
  ZYNFrmEditor* editor = scene.Editor();
  ZYNBaseUnknown* component = scene.EditorComponent(editor);
  // This asks the component for its editor interface. The pointer it holds need not equal the
  // component's, so comparing raw pointers could call one element two.
  ZYNIEditor_var editorSide(component);
  ZYNPathElement* root = scene.Path({letters('A'), component});
  ZYNPathElement* path = scene.Path({letters('A'), editorSide.Get(), letters('C')});
  EXPECT_EQ(ZYNQXRNavUtilities::IsPathIncludedIn(root, path), S_OK);
  // The tops too.
  ZYNPathElement* fromComponent = scene.Path({component, letters('B')});
  ZYNPathElement* fromSide = scene.Path({editorSide.Get(), letters('B'), letters('C')});
  EXPECT_EQ(ZYNQXRNavUtilities::IsPathIncludedIn(fromComponent, fromSide), S_OK);
}

TEST_F(PathInclusionFixture, WalksStartFromTheTopWhereverTheyWereLeft) {
  FrameScene scene;
  Letters letters(scene);
  ZYNPathElement* root = scene.Path(letters.Of("AB"));
  ZYNPathElement* path = scene.Path(letters.Of("ABC"));
  // Both walks are run to their end first. A check that went on from there would get null at once
  // from each path.
  for (ZYNPathElement* walked : {root, path}) {
    walked->InitToTopElement();
    while (walked->NextChildElement() != nullptr) {
    }
  }
  EXPECT_EQ(ZYNQXRNavUtilities::IsPathIncludedIn(root, path), S_OK);
}

TEST_F(PathInclusionFixture, WalkPositionsAreLeftWhereTheWalkStopped) {
  FrameScene scene;
  Letters letters(scene);
  ZYNPathElement* root = scene.Path(letters.Of("AB"));
  ZYNPathElement* path = scene.Path(letters.Of("ABCX"));
  EXPECT_EQ(ZYNQXRNavUtilities::IsPathIncludedIn(root, path), S_OK);
  // Asking for the next element is itself a step, so each path is asked once. The path gave A and
  // B and goes on with C; the root has already run past B to its end.
  EXPECT_EQ(path->NextChildElement(), letters('C'));
  EXPECT_EQ(root->NextChildElement(), nullptr);
}

}  // namespace
}  // namespace zyntest
