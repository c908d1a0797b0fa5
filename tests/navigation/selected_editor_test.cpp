// tests/navigation/selected_editor_test.cpp - the selected editor's slot, its close callback, and
// the live-preview notifications.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/callbacks.h"
#include "platform/frame.h"
#include "platform/zyn_collections.h"
#include "public/qxr_nav_utilities.h"
#include "tests/support/host_test.h"
#include "tests/support/journal_calls.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynhost::scene::FrameScene;

// Gives the text the journal uses for an object argument, so a test can build an expected entry
// from a pointer or turn a recorded argument back into a short name.
std::string Address(const ZYNBaseUnknown* object) { return control::JournalName(object); }

// Each test starts with nothing selected and ends its selection, so that the
// process-wide slot never carries an editor from one test to the next.
class SelectedEditorTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The getter is called for its side effect: it ends the selection as well as giving the slot.
    // The journal is cleared after it, because tests below compare the whole journal and a removal
    // made here would appear in it.
    ZYNQXRNavUtilities::GetSelectedEditor();
    control::ClearJournal();
  }
  void TearDown() override {
    // Runs before the base teardown, which reports an editor that is still selected as state that
    // outlived the test.
    ZYNQXRNavUtilities::GetSelectedEditor();
    HostTest::TearDown();
  }

  // The slot itself, read through the reference GetSelectedEditor gives.
  static ZYNFrmEditor*& Slot() { return slot_; }

 private:
  // Bound once, when the program starts, so Slot() can look at the slot without calling the getter
  // again. After selecting A, Slot() still gives A, while a fresh GetSelectedEditor() would empty
  // the slot and give null.
  static inline ZYNFrmEditor*& slot_ = ZYNQXRNavUtilities::GetSelectedEditor();
};

// --- The state table --------------------------------------------------------------

enum class Event {
  kSelectA,
  kSelectB,
  kSelectNull,
  kGet,
  kCloseA,
  kCloseB,
  kStoreA,                 // a caller stores A through the reference GetSelectedEditor gave
  kSwitchLayout,           // another layout becomes current
  kNoLayout,               // no layout is current
  kRefuseNextRegistration  // the next AddCallback gives 0
};

// One row of the table: the events run in order on a new scene, and the three expectations
// describe what holds after the last of them.
struct StateCase {
  const char* name;
  std::vector<Event> events;
  char slot;                               // 'A', 'B', or '-' for null
  // Each is written like "Add(A,L1)": the call, the editor and the layout. A refused AddCallback
  // is listed too, since the journal records the call whatever it gives.
  std::vector<std::string> registrations;  // AddCallback and RemoveCallback calls, in order
  // Cannot be worked out from the list alone: the refused-registration row lists two Adds and no
  // Remove, yet ends with one live registration.
  std::size_t liveRegistrations;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name as the
// parameter in its messages.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class SelectedEditorStateTest : public SelectedEditorTest,
                                public testing::WithParamInterface<StateCase> {};

TEST_P(SelectedEditorStateTest, EventsLeadToTheState) {
  const StateCase& c = GetParam();
  FrameScene scene;
  ZYNFrmEditor* a = scene.Editor();
  ZYNFrmEditor* b = scene.Editor();
  ZYNFrmLayout* first = scene.Layout();
  // This layout exists without being current, so selections name L1 until kSwitchLayout makes L2
  // current.
  ZYNFrmLayout* second = scene.Layout(false);
  // Addresses differ from run to run, so the journal's arguments are translated to fixed names
  // before comparing. The lookups below use at(), which throws for an object not listed here; a
  // call on an unexpected object therefore fails the test.
  const std::map<std::string, std::string> names = {{Address(a), "A"},
                                                    {Address(b), "B"},
                                                    {Address(first), "L1"},
                                                    {Address(second), "L2"},
                                                    {"null", "null"}};

  for (Event event : c.events) {
    switch (event) {
      case Event::kSelectA:
        ZYNQXRNavUtilities::SetSelectedEditor(a);
        break;
      case Event::kSelectB:
        ZYNQXRNavUtilities::SetSelectedEditor(b);
        break;
      case Event::kSelectNull:
        ZYNQXRNavUtilities::SetSelectedEditor(nullptr);
        break;
      case Event::kGet:
        // Null is expected even right after a selection, because the getter ends it before the
        // caller sees the slot.
        EXPECT_EQ(ZYNQXRNavUtilities::GetSelectedEditor(), nullptr);
        break;
      case Event::kCloseA:
        scene.CloseEditor(a);
        break;
      case Event::kCloseB:
        scene.CloseEditor(b);
        break;
      case Event::kStoreA:
        // The getter first ends any selection, then the assignment writes the slot directly. No
        // AddCallback goes with it, so closing A afterwards leaves the slot pointing at A, and a
        // later selection has nothing to remove.
        ZYNQXRNavUtilities::GetSelectedEditor() = a;
        break;
      case Event::kSwitchLayout:
        scene.SetCurrentLayout(second);
        break;
      case Event::kNoLayout:
        scene.SetCurrentLayout(nullptr);
        break;
      case Event::kRefuseNextRegistration:
        // The last argument limits the injected 0 to one call. In the row that uses it, selecting
        // A is refused, while selecting B afterwards registers normally.
        control::InjectResult("AddCallback", 0, 1);
        break;
    }
  }

  std::vector<std::string> registrations;
  for (const control::JournalEntry& entry : control::Journal()) {
    // Event-name and layout lookups are journaled as well; they are left out here, and their place
    // in the sequence is checked by a separate test below.
    if (entry.call != "AddCallback" && entry.call != "RemoveCallback") continue;
    registrations.push_back((entry.call == "AddCallback" ? "Add(" : "Remove(") +
                            names.at(entry.arguments.at(0)) + "," +
                            names.at(entry.arguments.at(1)) + ")");
  }
  EXPECT_EQ(registrations, c.registrations);
  // Read through Slot(), since calling the getter here would empty the very slot being checked.
  EXPECT_EQ(Slot(), c.slot == 'A' ? a : c.slot == 'B' ? b : nullptr);
  EXPECT_EQ(control::CallbackCount(), c.liveRegistrations);
}

using E = Event;
// Take SwitchingEditorsMovesTheRegistration: selecting A adds (A,L1); selecting B removes that
// before adding (B,L1); closing A then reaches no callback; closing B runs the callback, which
// empties the slot and removes (B,L1), leaving 0 live. The layout is looked up anew for a removal,
// so a registration added under L1 may be removed under L2. An identifier of 0 counts as no
// registration: after a refusal, closing A leaves it in the slot and selecting B removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectedEditorStateTest,
    testing::Values(
        StateCase{"ClosingTheSelectedEditorEmptiesTheSlot",
                  {E::kSelectA, E::kCloseA},
                  '-',
                  {"Add(A,L1)", "Remove(A,L1)"},
                  0},
        StateCase{"SwitchingEditorsMovesTheRegistration",
                  {E::kSelectA, E::kSelectB, E::kCloseA, E::kCloseB},
                  '-',
                  {"Add(A,L1)", "Remove(A,L1)", "Add(B,L1)", "Remove(B,L1)"},
                  0},
        StateCase{"TheFormerEditorsClosingChangesNothing",
                  {E::kSelectA, E::kSelectB, E::kCloseA},
                  'B',
                  {"Add(A,L1)", "Remove(A,L1)", "Add(B,L1)"},
                  1},
        StateCase{"ReselectingRegistersAnew",
                  {E::kSelectA, E::kSelectA},
                  'A',
                  {"Add(A,L1)", "Remove(A,L1)", "Add(A,L1)"},
                  1},
        StateCase{"SelectingNullEndsTheSelection",
                  {E::kSelectA, E::kSelectNull, E::kCloseA},
                  '-',
                  {"Add(A,L1)", "Remove(A,L1)"},
                  0},
        StateCase{"GetEndsTheSelection",
                  {E::kSelectA, E::kGet, E::kCloseA},
                  '-',
                  {"Add(A,L1)", "Remove(A,L1)"},
                  0},
        StateCase{"EditorStoredAfterGetHasNoRegistrationToRemove",
                  {E::kSelectA, E::kGet, E::kStoreA, E::kSelectB},
                  'B',
                  {"Add(A,L1)", "Remove(A,L1)", "Add(B,L1)"},
                  1},
        StateCase{"StoredEditorIsNotWatched", {E::kStoreA, E::kCloseA}, 'A', {}, 0},
        StateCase{"StoredEditorIsClearedByGetWithoutRemoval", {E::kStoreA, E::kGet}, '-', {}, 0},
        StateCase{"StoredEditorIsReplacedWithoutRemoval",
                  {E::kStoreA, E::kSelectB},
                  'B',
                  {"Add(B,L1)"},
                  1},
        StateCase{"RemovalNamesTheLayoutCurrentThen",
                  {E::kSelectA, E::kSwitchLayout, E::kSelectNull},
                  '-',
                  {"Add(A,L1)", "Remove(A,L2)"},
                  0},
        StateCase{"RefusedRegistrationLeavesTheEditorUnwatched",
                  {E::kRefuseNextRegistration, E::kSelectA, E::kCloseA, E::kSelectB},
                  'B',
                  {"Add(A,L1)", "Add(B,L1)"},
                  1},
        StateCase{"NoCurrentLayoutIsPassedOnAsItIs",
                  {E::kNoLayout, E::kSelectA, E::kCloseA},
                  '-',
                  {"Add(A,null)", "Remove(A,null)"},
                  0}),
    RowName());

// --- Calls and callbacks ---------------------------------------------------------

std::vector<std::string> Calls() {
  std::vector<std::string> calls;
  // Every entry is taken, so a test that compares the result also fails on an extra call.
  for (const control::JournalEntry& entry : control::Journal()) calls.push_back(entry.call);
  return calls;
}

TEST_F(SelectedEditorTest, SelectingTakesTheEventNameThenTheLayoutThenRegisters) {
  FrameScene scene;
  ZYNFrmEditor* a = scene.Editor();
  ZYNFrmEditor* b = scene.Editor();
  scene.Layout();
  ZYNQXRNavUtilities::SetSelectedEditor(a);
  ZYNQXRNavUtilities::SetSelectedEditor(b);
  // The first selection makes three calls and the second five, because it must end the first one
  // before registering. That puts the first AddCallback at index 2 and the RemoveCallback at index
  // 4, the indexes used below.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ZYNFrmEditor::EDITOR_CLOSE_ENDED",
                                               "ZYNFrmLayout::GetCurrentLayout", "AddCallback",
                                               "ZYNFrmLayout::GetCurrentLayout", "RemoveCallback",
                                               "ZYNFrmEditor::EDITOR_CLOSE_ENDED",
                                               "ZYNFrmLayout::GetCurrentLayout", "AddCallback"}));
  // A copy, which stays the same while the next line calls EDITOR_CLOSE_ENDED(), itself a
  // journaled call.
  const std::vector<control::JournalEntry> journal = control::Journal();
  EXPECT_EQ(journal[2].arguments.at(2), ZYNFrmEditor::EDITOR_CLOSE_ENDED());
  EXPECT_NE(journal[4].arguments.at(2), "0");  // the identifier AddCallback gave
}

TEST_F(SelectedEditorTest, RemovalGivesTheIdentifierRegistrationGaveAndNoClientData) {
  FrameScene scene;
  ZYNFrmEditor* a = scene.Editor();
  ZYNFrmLayout* layout = scene.Layout();
  // The platform registers under an identifier of its own choosing.
  control::InjectAnswer("AddCallback", control::AfterWork(4242), 1);
  ZYNQXRNavUtilities::SetSelectedEditor(a);
  // Closing runs the callback, which must hand back the 4242 that AddCallback gave. The result is
  // 1 here, where the editor has one registration in place.
  EXPECT_EQ(scene.CloseEditor(a), 1);
  EXPECT_EQ(control::CallbackCount(), 0U);
  const std::vector<std::string> calls = JournalCalls({"AddCallback", "RemoveCallback"});
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "AddCallback(" + Address(a) + ", " + Address(layout) + ", " +
                           ZYNFrmEditor::EDITOR_CLOSE_ENDED() + ", null)",
                       "RemoveCallback(" + Address(a) + ", " + Address(layout) + ", 4242)"}));
}

TEST_F(SelectedEditorTest, WithNothingSelectedEndingTheSelectionCallsNothing) {
  FrameScene scene;
  scene.Layout();
  ZYNQXRNavUtilities::SetSelectedEditor(nullptr);
  EXPECT_EQ(ZYNQXRNavUtilities::GetSelectedEditor(), nullptr);
  // Holds although a layout is current: with no selection to end, not even the layout is looked
  // up. Building the scene leaves no entries either.
  EXPECT_TRUE(control::Journal().empty());
}

// A registration of the callback on another editor that is still in place
// calls it with that editor as sender: the selection does not change.
TEST_F(SelectedEditorTest, CallbackFromAnotherEditorChangesNothing) {
  FrameScene scene;
  ZYNFrmEditor* a = scene.Editor();
  ZYNFrmEditor* b = scene.Editor();
  ZYNFrmLayout* layout = scene.Layout();
  // Made by the test itself, so the library holds no identifier for it and will not remove it.
  const int onB = AddCallback(b, layout, ZYNFrmEditor::EDITOR_CLOSE_ENDED(),
                              &ZYNQXRNavUtilities::SetEditorToNullWhenClosed, nullptr);
  ZYNQXRNavUtilities::SetSelectedEditor(a);
  // Drops the calls made while setting up, so the counts below cover the two closings alone.
  control::ClearJournal();

  // The callback does run, with B as sender, but the slot holds A, so both the slot and A's
  // registration must stay.
  EXPECT_EQ(scene.CloseEditor(b), 1);
  EXPECT_EQ(Slot(), a);
  EXPECT_EQ(control::JournalCount("RemoveCallback"), 0U);

  EXPECT_EQ(scene.CloseEditor(a), 1);
  EXPECT_EQ(Slot(), nullptr);
  EXPECT_EQ(control::JournalCount("RemoveCallback"), 1U);
  // The single removal counted above was A's; the test has to take back its own registration on B.
  RemoveCallback(b, layout, onB);
}

// --- Live-preview notifications ------------------------------------------------------

TEST_F(SelectedEditorTest, LivePreviewNotificationsArePassedOnUnchanged) {
  FrameScene scene;
  ZYNBaseUnknown* first = scene.Object("first");
  ZYNBaseUnknown* second = scene.Object("second");
  ZYNListValZYNBaseUnknown_var objects;
  objects.Append(ZYNBaseUnknown_var(first));
  objects.Append(ZYNBaseUnknown_var(second));

  ZYNQXRNavUtilities::LivePreviewObjectDeletionNotify(objects);
  // The arguments go in as second, then first, so that a swap on the way would show in the
  // recorded order.
  ZYNQXRNavUtilities::LivePreviewObjectUpdateNotify(second, first);
  // A null first argument must be forwarded as null; the notification is neither dropped nor
  // refused.
  ZYNQXRNavUtilities::LivePreviewObjectUpdateNotify(nullptr, first);

  const std::vector<zynhost::scene::SmartZoomNotification> seen =
      zynhost::scene::SmartZoomNotifications();
  // Fatal on a mismatch, because the lines below index the three entries.
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[0].call, "ObjectsDeletedNotif");
  EXPECT_EQ(seen[0].list, &objects);  // the caller's list itself
  EXPECT_EQ(seen[1].objects, (std::vector<const void*>{second, first}));
  EXPECT_EQ(seen[2].objects, (std::vector<const void*>{nullptr, first}));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif",
                                               "ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif",
                                               "ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif"}));
}

}  // namespace
}  // namespace zyntest
