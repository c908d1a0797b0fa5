// tests/navigation/root_paths_test.cpp - the current root path, the root path for opening, the 3D
// window's root, the UI name.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/path_element.h"
#include "public/qxr_nav_utilities.h"
#include "tests/navigation/letter_scene.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynhost::scene::FrameScene;

// The parameterized tests put only the first character into the caller's path, so this must stay a
// single letter, and one that no case uses in a path; otherwise an overwritten root could pass for
// an untouched one.
constexpr const char* kUntouched = "Z";  // what the caller's root path holds before the call

// The frame around the editor of a case: the editor (current too), its
// active path and selection, D's document path, a current layout whose
// current window may offer the navigator window options, the live preview.
struct Frame {
  // The cases set these fields with designated initializers, which must follow declaration order,
  // so moving a field here breaks them. The default "TA" is a path of two elements, T and then A;
  // no case starts from an empty active path unless it says so.
  std::string activePath = "TA";
  std::vector<std::string> selection = {};  // paths as letters; "#": an object that is not a path
  bool selectionSet = true;
  std::string documentPath = {};  // of document D
  bool layout = true;
  // 0 makes the current window decline the root path and 1 makes it accept.
  int windowOption = -1;  // -1: the current window offers no options
  // A number rather than a bool, because only the value 1 counts as on: a case with 2 expects the
  // same failure as with 0.
  unsigned char livePreview = 0;
};

// Returns the editor so that a test can pass it explicitly; it is made current as well, for the
// tests that pass null instead. An empty string in the selection goes through Select as an empty
// path, which is a different case from "#", an object that is no path at all.
ZYNFrmEditor* Build(FrameScene& scene, Letters& letters, const Frame& frame) {
  ZYNFrmEditor* editor = scene.Editor(letters.Of(frame.activePath));
  scene.SetCurrentEditor(editor);
  for (const std::string& selected : frame.selection) {
    if (selected == "#") {
      scene.SelectObject(editor, letters('#'));
      continue;
    }
    scene.Select(editor, letters.Of(selected));
  }
  if (!frame.selectionSet) scene.DropSelectionSet(editor);
  scene.SetDocumentPath(letters('D'), letters.Of(frame.documentPath));
  if (frame.layout) {
    ZYNFrmLayout* layout = scene.Layout();
    // The current window is not the layout's first: the first answers the
    // other way, so that asking it instead shows.
    ZYNFrmWindow* first = scene.Window(layout, editor);
    // With windowOption 0 or -1 this first window accepts, so code that asked it would return S_OK
    // where the case expects E_FAIL. With windowOption 1 it declines, and the mistake shows the
    // other way round.
    scene.SetRootPathAccepted(first, frame.windowOption == 1 ? 0 : 1);
    ZYNFrmWindow* window = scene.Window(layout, editor);
    scene.SetCurrentWindow(layout, window);
    // For -1 the call is left out altogether, since passing 0 would give the window options that
    // decline, not a window without options.
    if (frame.windowOption >= 0) scene.SetRootPathAccepted(window, frame.windowOption);
  }
  // Written on every build, 0 included, so that each case states its own value and does not depend
  // on what an earlier one set.
  zynhost::scene::SetLivePreview(frame.livePreview);
  // Clearing comes last, so that the counts in the tests cover the call under test and not the
  // scene's construction. Set-up added after Build could show up in those counts.
  control::ClearJournal();
  control::ClearTrace();
  return editor;
}

// Counts the entry lines of the inclusion test in the trace. The whole line has to match, so a
// change in its wording, spacing or indentation would bring the count to 0.
int InclusionTests() {
  const std::vector<std::string> lines = control::TraceLines();
  return static_cast<int>(
      std::count(lines.begin(), lines.end(), "IN  ZYNQXRNavUtilities::IsPathIncludedIn"));
}

// --- GetCurrentRootPath ------------------------------------------------------------

struct CurrentRootCase {
  const char* name;
  Frame frame;
  int selectionFlag;
  HRESULT expected;
  const char* root;  // kUntouched: the caller's path was not written
  // Calls that must be absent from the journal, which shows at what step the operation stopped. An
  // empty list claims nothing about the calls made.
  std::vector<std::string> notCalled;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure message instead of a dump of the struct's bytes.
void PrintTo(const CurrentRootCase& c, std::ostream* os) { *os << c.name; }

class CurrentRootPathTest : public HostTest, public testing::WithParamInterface<CurrentRootCase> {};

TEST_P(CurrentRootPathTest, RootAndStatus) {
  const CurrentRootCase& c = GetParam();
  FrameScene scene;
  Letters letters(scene);
  ZYNFrmEditor* editor = Build(scene, letters, c.frame);
  ZYNPathElement rootPath(letters(kUntouched[0]));
  int flag = c.selectionFlag;

  EXPECT_EQ(ZYNQXRNavUtilities::GetCurrentRootPath(rootPath, editor, flag), c.expected);
  // An empty root is a result of its own: "" with S_OK means that the caller's path was
  // overwritten by an empty one, while "Z" means that it was not written.
  EXPECT_EQ(letters.Names(rootPath), c.root);
  EXPECT_EQ(control::JournalCount("ZYNFrmEditor::GetCurrentEditor"), 0U);  // an editor was given
  for (const std::string& call : c.notCalled) {
    EXPECT_EQ(control::JournalCount(call), 0U) << call;
  }
}

// These names must match the journal's spelling exactly: the notCalled lists expect a count of
// zero, and a misspelt name would give zero as well.
const std::string kGetCSO = "ZYNFrmEditor::GetCSO";
const std::string kGetElement = "ZYNCSO::GetElement";
const std::string kLayout = "ZYNFrmLayout::GetCurrentLayout";
const std::string kWindow = "ZYNFrmLayout::GetCurrentWindow";
const std::string kAccepted = "ZYNIImmNav3DWindowOptions::IsRootPathAccepted";

// Flag 0 with a non-empty active path ends there. Otherwise the first selected entry decides. With
// {"DB", "AB"} and document path "DR", D is the document and "DR" replaces the candidate "TA".
// With {"AB"} the candidate stays "TA" and needs live preview 1 or an accepting window, else
// E_FAIL. An empty document path also replaces the candidate, and then needs the same approval. A
// first entry that is empty or not a path fails before the layout is asked, even if the window
// would accept and "DB" comes second.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentRootPathTest,
    testing::Values(
        CurrentRootCase{"ActivePathWithFlagZero",
                        Frame{.selection = {"DB"}, .documentPath = "DR", .windowOption = 1},
                        0,
                        S_OK,
                        "TA",
                        {kGetCSO, kLayout}},
        CurrentRootCase{"DocumentOfTheFirstSelectedWithFlagOne",
                        Frame{.selection = {"DB", "AB"}, .documentPath = "DR"},
                        1,
                        S_OK,
                        "DR",
                        {}},
        CurrentRootCase{"EmptyActivePathTakesTheSelectionWithFlagZero",
                        Frame{.activePath = "", .selection = {"DB"}, .documentPath = "DR"},
                        0,
                        S_OK,
                        "DR",
                        {}},
        CurrentRootCase{"OneElementActivePathWithFlagZero",
                        Frame{.activePath = "T", .selection = {"DB"}, .documentPath = "DR"},
                        0,
                        S_OK,
                        "T",
                        {kGetCSO}},
        CurrentRootCase{"OneElementPathsAreNotEmpty",
                        Frame{.selection = {"D"}, .documentPath = "R"},
                        1,
                        S_OK,
                        "R",
                        {}},
        CurrentRootCase{
            "NotADocumentAndNothingElse", Frame{.selection = {"AB"}}, 1, E_FAIL, kUntouched, {}},
        CurrentRootCase{"NotADocumentWithTheLivePreview",
                        Frame{.selection = {"AB"}, .livePreview = 1},
                        1,
                        S_OK,
                        "TA",
                        {}},
        CurrentRootCase{"LivePreviewCountsOnlyWhenOne",
                        Frame{.selection = {"AB"}, .livePreview = 2},
                        1,
                        E_FAIL,
                        kUntouched,
                        {}},
        CurrentRootCase{"EverythingEmptyWithTheLivePreview",
                        Frame{.activePath = "", .livePreview = 1},
                        0,
                        S_OK,
                        "",
                        {kGetElement, kLayout}},
        CurrentRootCase{"EmptyDocumentPathAcceptedByTheWindow",
                        Frame{.activePath = "", .selection = {"DB"}, .windowOption = 1},
                        0,
                        S_OK,
                        "",
                        {}},
        CurrentRootCase{"EmptyDocumentPathAndNothingElse",
                        Frame{.selection = {"DB"}},
                        1,
                        E_FAIL,
                        kUntouched,
                        {}},
        CurrentRootCase{"EmptyDocumentPathReplacesTheCandidate",
                        Frame{.selection = {"DB"}, .livePreview = 1},
                        1,
                        S_OK,
                        "",
                        {}},
        CurrentRootCase{"WindowAcceptsTheEditorPath",
                        Frame{.selection = {"AB"}, .windowOption = 1},
                        1,
                        S_OK,
                        "TA",
                        {}},
        CurrentRootCase{"WindowAcceptsTheDocumentPath",
                        Frame{.selection = {"DB"}, .documentPath = "DR", .windowOption = 1},
                        1,
                        S_OK,
                        "DR",
                        {}},
        CurrentRootCase{"WindowDeclines",
                        Frame{.selection = {"AB"}, .windowOption = 0},
                        1,
                        E_FAIL,
                        kUntouched,
                        {}},
        CurrentRootCase{"NoCurrentLayout",
                        Frame{.selection = {"AB"}, .layout = false},
                        1,
                        E_FAIL,
                        kUntouched,
                        {kWindow}},
        CurrentRootCase{"NoSelectionSetWithTheLivePreview",
                        Frame{.selectionSet = false, .livePreview = 1},
                        1,
                        S_OK,
                        "TA",
                        {kGetElement, kLayout}},
        CurrentRootCase{"FirstSelectedIsNotAPath",
                        Frame{.selection = {"#", "DB"}, .documentPath = "DR", .windowOption = 1},
                        1,
                        E_FAIL,
                        kUntouched,
                        {kLayout, kAccepted}},
        CurrentRootCase{"FirstSelectedIsAnEmptyPath",
                        Frame{.selection = {"", "DB"}, .documentPath = "DR", .windowOption = 1},
                        1,
                        E_FAIL,
                        kUntouched,
                        {kLayout, kAccepted}}),
    RowName());

using RootPathTest = HostTest;

// The window declines here, yet the result is S_OK with "DR": a non-empty document path stands
// whatever the window answers, but the window is still asked.
TEST_F(RootPathTest, WindowOptionIsAskedAfterTheDocumentPathToo) {
  FrameScene scene;
  Letters letters(scene);
  ZYNFrmEditor* editor =
      Build(scene, letters, Frame{.selection = {"DB"}, .documentPath = "DR", .windowOption = 0});
  ZYNPathElement rootPath(letters(kUntouched[0]));
  int flag = 1;
  EXPECT_EQ(ZYNQXRNavUtilities::GetCurrentRootPath(rootPath, editor, flag), S_OK);
  EXPECT_EQ(letters.Names(rootPath), "DR");
  // Keeps just the four calls of interest, in journal order, so other calls in between do not
  // matter. Comparing the whole list then checks the order and also that each of the four happens
  // exactly once.
  std::vector<std::string> calls;
  for (const control::JournalEntry& entry : control::Journal()) {
    if (entry.call == "ZYNIDocumentEdit::GetDocumentPath" || entry.call == kLayout ||
        entry.call == kWindow || entry.call == kAccepted) {
      calls.push_back(entry.call);
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"ZYNIDocumentEdit::GetDocumentPath", kLayout, kWindow,
                                             kAccepted}));
}

// The root starts out null, so "TA" can only come from the call. The caller's editor variable must
// still be null afterwards: the editor that was looked up is not handed back through it.
TEST_F(RootPathTest, NullEditorArgumentMeansTheCurrentEditorForThisCallOnly) {
  FrameScene scene;
  Letters letters(scene);
  Build(scene, letters, Frame{});
  ZYNPathElement rootPath(nullptr);
  ZYNFrmEditor* none = nullptr;
  int flag = 0;
  EXPECT_EQ(ZYNQXRNavUtilities::GetCurrentRootPath(rootPath, none, flag), S_OK);
  EXPECT_EQ(letters.Names(rootPath), "TA");
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(control::JournalCount("ZYNFrmEditor::GetCurrentEditor"), 1U);
}

TEST_F(RootPathTest, WithoutAnyEditorBothOperationsFailAndCallNothingMore) {
  FrameScene scene;
  Letters letters(scene);
  ZYNPathElement rootPath(letters('Z'));
  ZYNFrmEditor* none = nullptr;
  int flag = 0;
  // Build is not used here, because it would make an editor current; the journal therefore has to
  // be cleared by hand.
  control::ClearJournal();
  EXPECT_EQ(ZYNQXRNavUtilities::GetCurrentRootPath(rootPath, none, flag), E_FAIL);
  EXPECT_EQ(ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(rootPath, none), E_FAIL);
  const std::vector<control::JournalEntry> journal = control::Journal();
  // Two entries for two operations: each looks up the current editor once and then stops. ASSERT
  // ends the test on a wrong size, before the indexing below could run past the end.
  ASSERT_EQ(journal.size(), 2U);
  EXPECT_EQ(journal[0].call, "ZYNFrmEditor::GetCurrentEditor");
  EXPECT_EQ(journal[1].call, "ZYNFrmEditor::GetCurrentEditor");
  EXPECT_EQ(letters.Names(rootPath), "Z");
}

// --- GetQXRNavRootPathForOpen ------------------------------------------------------

struct OpenCase {
  const char* name;
  Frame frame;
  HRESULT expected;
  const char* root;
  // Counted through the journal's GetActivePath entries. 2 means that a selected path lay outside
  // the first root and the root was computed again.
  int computations;    // runs of GetCurrentRootPath (one reading of the active path each)
  // Testing stops at the first path found outside, so this can be lower than the number of
  // selected paths.
  int inclusionTests;  // selected paths tested against the root
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class RootPathForOpenTest : public HostTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(RootPathForOpenTest, RootStatusAndWhatWasTested) {
  const OpenCase& c = GetParam();
  FrameScene scene;
  Letters letters(scene);
  ZYNFrmEditor* editor = Build(scene, letters, c.frame);
  ZYNPathElement rootPath(letters(kUntouched[0]));

  EXPECT_EQ(ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(rootPath, editor), c.expected);
  // On E_FAIL the root can still have changed: when only the second computation fails, the first
  // one's result, such as "TA", stays in the caller's path.
  EXPECT_EQ(letters.Names(rootPath), c.root);
  EXPECT_EQ(control::JournalCount("ZYNFrmEditor::GetActivePath"),
            static_cast<std::size_t>(c.computations));
  EXPECT_EQ(InclusionTests(), c.inclusionTests);
  // Each inclusion test works on its own clone of the root, so the number of clones must equal the
  // number of tests.
  EXPECT_EQ(control::JournalCount("ZYNPathElement::Clone"),
            static_cast<std::size_t>(c.inclusionTests));
}

// With root "TA" and selection {"TAB", "XB", "TAC"}, "TAB" is inside, "XB" is outside and "TAC" is
// never reached: two tests. The second computation then goes by the first selected path, "TAB",
// which names no document, and nothing else approves "TA", so it fails. With {"DRB", "TAB"} the
// first path is already outside, and the second computation finds document path "DR" and succeeds.
// An empty first root fails at once, with no test and no second computation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootPathForOpenTest,
    testing::Values(
        OpenCase{"EverySelectedPathInside", Frame{.selection = {"TAB", "TAC"}}, S_OK, "TA", 1, 2},
        OpenCase{"SecondOfThreeOutsideAndTheSecondComputationFails",
                 Frame{.selection = {"TAB", "XB", "TAC"}}, E_FAIL, "TA", 2, 2},
        OpenCase{"OutsideAndTheSelectionGivesTheDocumentPath",
                 Frame{.selection = {"DRB", "TAB"}, .documentPath = "DR"}, S_OK, "DR", 2, 1},
        OpenCase{"FirstComputationGivesAnEmptyPath",
                 Frame{.activePath = "", .selection = {"XB"}, .livePreview = 1}, E_FAIL, kUntouched,
                 1, 0},
        OpenCase{"FirstComputationFails", Frame{.activePath = "", .selection = {"XB"}}, E_FAIL,
                 kUntouched, 1, 0},
        OpenCase{"SelectedEmptyPathCountsAsOutside", Frame{.selection = {"", "TAB"}}, E_FAIL, "TA",
                 2, 1},
        OpenCase{"EntriesThatAreNotPathsAreSkipped", Frame{.selection = {"#", "TAB"}}, S_OK, "TA",
                 1, 1},
        OpenCase{"NoSelectionSet", Frame{.selectionSet = false}, S_OK, "TA", 1, 0},
        OpenCase{"OneElementRootWithTheSelectionInside",
                 Frame{.activePath = "T", .selection = {"TB"}}, S_OK, "T", 1, 1},
        OpenCase{"OneElementRootWithTheSelectionOutside",
                 Frame{.activePath = "T", .selection = {"XB"}}, E_FAIL, "T", 2, 1}),
    RowName());

// "DRB" lies outside "TA", which forces the second computation. Two readings of the active path
// against one lookup of the current editor show that both computations use the same editor.
TEST_F(RootPathTest, ForOpenResolvesTheEditorOnceAndTestsThatEditorsSelection) {
  FrameScene scene;
  Letters letters(scene);
  Build(scene, letters, Frame{.selection = {"DRB"}, .documentPath = "DR"});
  ZYNPathElement rootPath(nullptr);
  ZYNFrmEditor* none = nullptr;
  EXPECT_EQ(ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(rootPath, none), S_OK);
  EXPECT_EQ(letters.Names(rootPath), "DR");
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(control::JournalCount("ZYNFrmEditor::GetCurrentEditor"), 1U);
  EXPECT_EQ(control::JournalCount("ZYNFrmEditor::GetActivePath"), 2U);
}

TEST_F(RootPathTest, ForOpenCountsASelectedPathOutsideWhenTheRootCannotBeCloned) {
  FrameScene scene;
  Letters letters(scene);
  ZYNFrmEditor* editor = Build(scene, letters, Frame{.selection = {"TAB"}});
  ZYNPathElement rootPath(nullptr);
  // Armed after all set-up, so that no allocation made while building the scene can use up the
  // failure.
  control::FailAllocation(1);  // the clone of the root is the call's first allocation
  // "TAB" would lie inside "TA", so without the failed clone this would be S_OK after one
  // computation. Counted as outside, it leads to a second computation, which fails because T is no
  // document and no window option or live preview approves "TA".
  EXPECT_EQ(ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(rootPath, editor), E_FAIL);
  EXPECT_EQ(letters.Names(rootPath), "TA");
  EXPECT_EQ(control::JournalCount("ZYNFrmEditor::GetActivePath"), 2U);
  const std::vector<std::string> lines = control::TraceLines();
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[1], "  INVALID Argument!!");
}

// --- The 3D window's root and the UI name ---------------------------------------------

TEST_F(RootPathTest, RootFromCurrentWindowIsWrittenOnlyWhenThereIsA3DWindow) {
  FrameScene scene;
  Letters letters(scene);
  ZYNBaseUnknown_var root(letters('X'));
  ZYNQXRNavUtilities::GetRootFromCurrentWindow(root);
  EXPECT_EQ(root.Get(), letters('X'));  // no current 3D window: untouched

  ZYN3DNFrmWindow* window = scene.Window3D(nullptr, nullptr, letters('R'));
  scene.SetCurrent3DWindow(window);
  ZYNQXRNavUtilities::GetRootFromCurrentWindow(root);
  EXPECT_EQ(root.Get(), letters('R'));
  // The handle has given up its reference to X on taking R; a count of 2 here would mean a leaked
  // reference.
  EXPECT_EQ(control::ReferenceCount(letters('X')), 1);

  // The handle still holds R from the step before, so the null seen afterwards proves that the
  // call cleared it, and R's count shows that the reference was released.
  scene.SetRoot(window, nullptr);
  ZYNQXRNavUtilities::GetRootFromCurrentWindow(root);
  EXPECT_EQ(root.Get(), nullptr);  // a window without a root clears the handle
  EXPECT_EQ(control::ReferenceCount(letters('R')), 1);
}

TEST_F(RootPathTest, UIPathNameIsAlwaysEmptyAndLooksAtNothing) {
  FrameScene scene;
  Letters letters(scene);
  ZYNPathElement* path = scene.Path(letters.Of("AB"));
  ZYNPathElement* none = nullptr;
  // Cleared after the path is made, so that the final check for an empty journal covers only the
  // two GetUIPathName calls, one with a real path and one with null.
  control::ClearJournal();
  EXPECT_EQ(ZYNQXRNavUtilities::GetUIPathName(path).GetLengthInChar(), 0);
  EXPECT_EQ(ZYNQXRNavUtilities::GetUIPathName(none).GetLengthInChar(), 0);
  EXPECT_TRUE(control::Journal().empty());
}

}  // namespace
}  // namespace zyntest
