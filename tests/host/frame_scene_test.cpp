// tests/host/frame_scene_test.cpp - editors, selection sets, layout and windows, frame interfaces,
// smart zoom.
#include "host/frame/frame_scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "platform/callbacks.h"
#include "platform/frame.h"
#include "platform/frame_interfaces.h"
#include "platform/smart_zoom.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using scene::FrameScene;
using FrameTest = HostTest;
using FrameDeathTest = HostTest;

TEST_F(FrameTest, SelectionSetKeepsItsOwnReferencesUntilEmptied) {
  FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor();
  ZYNCSO* cso = editor->GetCSO();
  ASSERT_NE(cso, nullptr);
  ZYNBaseUnknown* a = frame.Object("A");
  auto* path = new ZYNPathElement(a);
  cso->AddElement(path, 1);
  cso->AddElement(nullptr, 1);  // ignored
  cso->AddElement(a, 1);        // not a path: reads back as null
  path->Release();              // the set's reference keeps it alive
  ASSERT_EQ(cso->GetSize(), 2);
  EXPECT_EQ(cso->GetElement(1), path);
  EXPECT_EQ(cso->GetElement(2), nullptr);
  EXPECT_EQ(control::ReferenceCount(a), 3);  // the scene's, the path's, the set's

  cso->Empty(1);
  EXPECT_EQ(cso->GetSize(), 0);
  EXPECT_EQ(control::ReferenceCount(a), 1);  // the path went with the set's reference
  EXPECT_EQ(control::JournalCount("ZYNCSO::AddElement"), 3U);

  // A set taken away goes with what it holds.
  cso->AddElement(a, 1);
  frame.DropSelectionSet(editor);
  EXPECT_EQ(editor->GetCSO(), nullptr);
  EXPECT_EQ(control::ReferenceCount(a), 1);
}

// Each operation of the set journals the set first, then its own arguments
// in the order of the call, then what it gave.
TEST_F(FrameTest, SelectionSetOperationsJournalTheSetThenTheirArguments) {
  FrameScene frame;
  ZYNCSO* cso = frame.Editor()->GetCSO();
  ZYNBaseUnknown* a = frame.Object("A");
  auto* path = new ZYNPathElement(a);
  control::NameInJournal(path, "P");
  control::ClearJournal();
  cso->AddElement(path, 1);
  path->Release();
  cso->GetSize();
  cso->GetElement(1);
  cso->Empty(0);
  std::vector<std::string> lines;
  for (const control::JournalEntry& entry : control::Journal()) {
    std::string line = entry.call + "(";
    for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
      line += (i > 0 ? ", " : "") + entry.arguments[i];
    }
    lines.push_back(line + ") -> " + entry.result);
  }
  const std::string set = control::JournalName(cso);
  EXPECT_THAT(lines, ::testing::ElementsAre("ZYNCSO::AddElement(" + set + ", P, 1) -> ",
                                            "ZYNCSO::GetSize(" + set + ") -> 1",
                                            "ZYNCSO::GetElement(" + set + ", 1) -> P",
                                            "ZYNCSO::Empty(" + set + ", 0) -> "));
}

// Select adds a path of the elements given, top first, that the set holds;
// SelectObject adds the object itself.
TEST_F(FrameTest, SceneSelectionsAreThePathsAndObjectsGiven) {
  FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor();
  ZYNBaseUnknown* a = frame.Object("A");
  ZYNBaseUnknown* b = frame.Object("B");
  ZYNPathElement* selected = frame.Select(editor, {a, b});
  frame.SelectObject(editor, a);
  ZYNCSO* cso = editor->GetCSO();
  ASSERT_EQ(cso->GetSize(), 2);
  ASSERT_EQ(cso->GetElement(1), selected);
  ASSERT_EQ(selected->GetSize(), 2);
  selected->InitToTopElement();
  EXPECT_EQ(selected->NextChildElement(), a);
  EXPECT_EQ(selected->NextChildElement(), b);
  EXPECT_EQ(cso->GetElement(2), nullptr);    // an object, not a path
  EXPECT_EQ(control::ReferenceCount(a), 3);  // the scene's, the path's, the set's
  EXPECT_EQ(control::ReferenceCount(selected), 2);
}

// Emptying a large set reads ahead into the paths it holds (their chains,
// their leaves): other objects, empty paths and chains kept on the heap must
// all go the same way.
TEST_F(FrameTest, LargeSelectionOfMixedElementsEmptiesWhole) {
  FrameScene frame;
  ZYNCSO* cso = frame.Editor()->GetCSO();
  std::vector<ZYNBaseUnknown*> chain;
  chain.reserve(40);
  for (int i = 0; i < 40; ++i) chain.push_back(frame.Object("E" + std::to_string(i)));
  for (int entry = 0; entry < 30; ++entry) {
    if (entry % 3 == 0) {
      cso->AddElement(chain[static_cast<std::size_t>(entry)], 1);  // not a path
      continue;
    }
    auto* path = new ZYNPathElement(entry % 5 == 1 ? nullptr : chain.front());
    const int length = entry % 3 == 1 ? 3 : 40;  // in place, or on the heap
    for (int i = 1; i < length && path->GetSize() > 0; ++i) {
      path->AddChildElement(chain[static_cast<std::size_t>(i)], nullptr);
    }
    cso->AddElement(path, 1);
    path->Release();
  }
  ASSERT_EQ(cso->GetSize(), 30);
  cso->Empty(1);
  EXPECT_EQ(cso->GetSize(), 0);
  for (ZYNBaseUnknown* element : chain) EXPECT_EQ(control::ReferenceCount(element), 1);
}

TEST_F(FrameDeathTest, SelectionSetPositionOutsideItsRangeIsMisuse) {
  FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor();
  frame.Select(editor, {frame.Object("A")});
  // The selection has one element, so 1 is the only valid position; both the one after it and 0
  // abort. GoogleTest runs each statement in a child process, so the second check still finds the
  // scene intact.
  EXPECT_DEATH(editor->GetCSO()->GetElement(2), "ZYNCSO::GetElement: position 2 outside 1..1");
  EXPECT_DEATH(editor->GetCSO()->GetElement(0), "ZYNCSO::GetElement: position 0");
}

// What a scene is asked to build from nothing, or from what it did not make,
// is misuse, named for what is missing.
TEST_F(FrameDeathTest, BuildingFromNullOrForeignObjectsIsMisuse) {
  const struct {
    const char* what;
    std::function<void(FrameScene&)> build;
    const char* message;
  } rows[] = {
      {"null path element",
       [](FrameScene& f) {
         f.Path({f.Object("A"), nullptr});
       },
       "FrameScene: a null element in a path"},
      {"null editor's path", [](FrameScene& f) { f.SetActivePath(nullptr, {}); },
       "FrameScene: null editor"},
      {"selection without a set",
       [](FrameScene& f) {
         ZYNFrmEditor* editor = f.Editor();
         f.DropSelectionSet(editor);
         f.Select(editor, {f.Object("A")});
       },
       "FrameScene: the editor has no selection set"},
      {"selection of a null object", [](FrameScene& f) { f.SelectObject(f.Editor(), nullptr); },
       "FrameScene: null object"},
      {"selection in a null editor", [](FrameScene& f) { f.SelectObject(nullptr, f.Object("A")); },
       "FrameScene: null editor"},
      {"document path of a plain object",
       [](FrameScene& f) { f.SetDocumentPath(f.Object("A"), {}); },
       "FrameScene::SetDocumentPath: not a scene document"},
      {"closing a null editor", [](FrameScene& f) { f.CloseEditor(nullptr); },
       "FrameScene: null editor"},
      {"editor side of a null component",
       [](FrameScene& f) { f.AddEditorSide(nullptr, f.Editor()); }, "FrameScene: null component"},
      {"current window of a null layout",
       [](FrameScene& f) { f.SetCurrentWindow(nullptr, f.Window(nullptr, f.Editor())); },
       "FrameScene: null layout"},
      {"root of a null window", [](FrameScene& f) { f.SetRoot(nullptr, f.Object("R")); },
       "FrameScene: null window"},
      {"options of a null window", [](FrameScene& f) { f.SetRootPathAccepted(nullptr, 1); },
       "FrameScene: null window"},
      {"window list of a negative size", [](FrameScene& /*f*/) { ZYNListPtrZYNFrmWindow list(-1); },
       "a window list of initial size -1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_DEATH(
        {
          FrameScene frame;
          row.build(frame);
        },
        row.message);
  }
  const ZYNListPtrZYNFrmWindow empty(0);  // a size of 0 is no misuse
  EXPECT_EQ(empty.Size(), 0);
}

TEST_F(FrameTest, CurrentObjectsAreTheSceneChoiceAndGoWithTheScene) {
  {
    FrameScene frame;
    // Nothing has been chosen yet, and a new scene brings no defaults of its own.
    EXPECT_EQ(ZYNFrmEditor::GetCurrentEditor(), nullptr);
    EXPECT_EQ(ZYNFrmLayout::GetCurrentLayout(), nullptr);
    EXPECT_EQ(ZYN3DNFrmWindow::GetCurrentWindow(), nullptr);

    ZYNFrmEditor* editor = frame.Editor();
    ZYNFrmLayout* layout = frame.Layout();
    ZYNBaseUnknown* root = frame.Object("R");
    ZYN3DNFrmWindow* window3D = frame.Window3D(layout, editor, root);
    frame.SetCurrentEditor(editor);
    frame.SetCurrent3DWindow(window3D);
    frame.SetCurrentWindow(layout, window3D);
    EXPECT_EQ(ZYNFrmEditor::GetCurrentEditor(), editor);
    EXPECT_EQ(ZYNFrmLayout::GetCurrentLayout(), layout);
    EXPECT_EQ(ZYN3DNFrmWindow::GetCurrentWindow(), window3D);
    EXPECT_EQ(layout->GetCurrentWindow(), window3D);
    // One call before the choice and one after it; the call that returned null is counted as well.
    EXPECT_EQ(control::JournalCount("ZYNFrmEditor::GetCurrentEditor"), 2U);
  }
  // Asked after the scene is destroyed: the current objects must not outlive it as dangling
  // pointers.
  EXPECT_EQ(ZYNFrmEditor::GetCurrentEditor(), nullptr);
  EXPECT_EQ(ZYNFrmLayout::GetCurrentLayout(), nullptr);
  EXPECT_EQ(ZYN3DNFrmWindow::GetCurrentWindow(), nullptr);
}

// A scene starts from an empty frame and leaves one behind, whatever it
// found: current objects that outlive it (here an outer scene's), the live
// preview and the smart-zoom notifications are all forgotten.
TEST_F(FrameTest, SceneStartsAndEndsWithAnEmptyFrameWhateverItFound) {
  FrameScene outer;
  ZYNFrmEditor* editor = outer.Editor();
  ZYNFrmLayout* layout = outer.Layout(false);
  ZYN3DNFrmWindow* window3D = outer.Window3D(layout, editor, outer.Object("R"));
  const auto fill = [&] {
    outer.SetCurrentEditor(editor);
    outer.SetCurrentLayout(layout);
    outer.SetCurrent3DWindow(window3D);
    scene::SetLivePreview(1);
    ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif(editor, layout);
  };
  const auto expectEmpty = [](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(ZYNFrmEditor::GetCurrentEditor(), nullptr);
    EXPECT_EQ(ZYNFrmLayout::GetCurrentLayout(), nullptr);
    EXPECT_EQ(ZYN3DNFrmWindow::GetCurrentWindow(), nullptr);
    EXPECT_EQ(ZYNPLMNavSmartZoomCmd::isLPActive, 0);
    EXPECT_TRUE(scene::SmartZoomNotifications().empty());
  };

  fill();
  {
    const FrameScene inner;
    expectEmpty("a new scene");
    fill();
  }
  expectEmpty("a scene gone");
}

// The journal names what a scene makes as the test named it, and an editor's
// component after its editor.
TEST_F(FrameTest, SceneObjectsGoByTheirNamesInTheJournal) {
  FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor();
  ZYNBaseUnknown* object = frame.Object("Part");
  ZYNBaseUnknown* document = frame.Document("Drawing", {object});
  ZYNBaseUnknown* component = frame.EditorComponent(editor);
  EXPECT_EQ(control::JournalName(object), "Part");
  EXPECT_EQ(control::JournalName(document), "Drawing");
  EXPECT_EQ(control::JournalName(component), control::JournalName(editor));

  ZYNIDocumentEdit_var edit(document);
  control::ClearJournal();
  edit->GetDocumentPath();
  const std::vector<control::JournalEntry> journal = control::Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal[0].call, "ZYNIDocumentEdit::GetDocumentPath");
  EXPECT_THAT(journal[0].arguments, ::testing::ElementsAre("Drawing", "Drawing"));
  // The document first, by its journal name, then its own name.
  control::NameInJournal(document, "Sheet");
  control::ClearJournal();
  edit->GetDocumentPath();
  ASSERT_FALSE(control::Journal().empty());
  EXPECT_THAT(control::Journal()[0].arguments, ::testing::ElementsAre("Sheet", "Drawing"));
}

TEST_F(FrameTest, LayoutListsItsWindowsAndOnlyThe3DWindowIsOfThatKind) {
  FrameScene frame;
  ZYNFrmEditor* first = frame.Editor();
  ZYNFrmEditor* second = frame.Editor();
  ZYNFrmLayout* layout = frame.Layout();
  ZYNFrmWindow* plain = frame.Window(layout, first);
  ZYNBaseUnknown* root = frame.Object("R");
  ZYN3DNFrmWindow* window3D = frame.Window3D(layout, second, root);

  control::NameInJournal(plain, "Plain");
  control::NameInJournal(window3D, "Nav");
  control::ClearJournal();
  ZYNListPtrZYNFrmWindow windows(0);
  windows = layout->GetWindowList(0, 0);
  ASSERT_EQ(windows.Size(), 2);
  ASSERT_EQ(control::Journal().size(), 1U);
  EXPECT_EQ(control::Journal()[0].result, "[Plain, Nav]");  // what the list holds, in order
  const ZYNRawCollPV& raw = windows;
  EXPECT_EQ(static_cast<ZYNFrmWindow*>(raw[1]), plain);
  EXPECT_EQ(static_cast<ZYNFrmWindow*>(raw[2]), static_cast<ZYNFrmWindow*>(window3D));
  EXPECT_EQ(plain->GetFrmEditor(), first);
  EXPECT_EQ(window3D->GetFrmEditor(), second);

  const ZYNMetaClass* kind = ZYN3DNFrmWindow::MetaObject();
  EXPECT_EQ(plain->GetMetaObject()->IsAKindOf(kind), 0);
  EXPECT_EQ(window3D->GetMetaObject()->IsAKindOf(kind), 1);
  EXPECT_EQ(window3D->GetMetaObject()->IsAKindOf(ZYNFrmWindow::MetaObject()), 1);

  EXPECT_EQ(window3D->GetRoot().Get(), root);
  frame.SetRoot(window3D, nullptr);
  EXPECT_EQ(window3D->GetRoot().Get(), nullptr);
  EXPECT_EQ(control::ReferenceCount(root), 1);
}

// The list a layout hands out is the navigator's to change; the layout's own
// references on its windows must not depend on it.
TEST_F(FrameTest, LayoutReleasesItsWindowsWhateverBecameOfTheListItHandedOut) {
  FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor();
  ZYNFrmLayout* layout = frame.Layout();
  ZYNFrmWindow* kept = frame.Window(layout, editor);
  // Made without a layout, so the scene holds its only reference.
  ZYNFrmWindow* stranger = frame.Window(nullptr, editor);
  EXPECT_EQ(control::ReferenceCount(kept), 2);  // the scene's and the layout's

  // Bound by reference, unlike the copy taken in the test before, so the changes below reach the
  // layout's own list.
  ZYNListPtrZYNFrmWindow& list = layout->GetWindowList(0, 0);
  list.RemoveAll();
  list.Append(static_cast<void*>(stranger));  // a window the layout holds nothing on
  // Listed twice on purpose: a layout that released whatever its list names would release stranger
  // twice and kept not at all.
  list.Append(static_cast<void*>(stranger));
  EXPECT_EQ(control::ReferenceCount(kept), 2);
  EXPECT_EQ(control::ReferenceCount(stranger), 1);
}  // the leak check fails on a window left behind or released once too often

TEST_F(FrameTest, ComponentsAnswerTheFrameInterfacesTheSceneGaveThem) {
  FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor();
  ZYNBaseUnknown* component = frame.EditorComponent(editor);
  ZYNBaseUnknown* r = frame.Object("R");
  ZYNBaseUnknown* document = frame.Document("D", {});
  frame.SetDocumentPath(document, {document, r});  // a document path that holds the document
  ZYNFrmWindow* window = frame.Window(nullptr, editor);
  frame.SetRootPathAccepted(window, 1);

  ZYNIEditor_var editorSide(component);
  ASSERT_NE(editorSide.Get(), nullptr);
  EXPECT_EQ(editorSide->GetFrmEditor(), editor);
  EXPECT_EQ(ZYNIEditor_var(r).Get(), nullptr);
  EXPECT_EQ(ZYNIDocumentEdit_var(r).Get(), nullptr);

  ZYNIDocumentEdit_var edit(document);
  ASSERT_NE(edit.Get(), nullptr);
  ZYNPathElement documentPath = edit->GetDocumentPath();
  ASSERT_EQ(documentPath.GetSize(), 2);
  documentPath.InitToTopElement();
  EXPECT_EQ(documentPath.NextChildElement(), document);

  // The path a document is made with is its document path from the start.
  ZYNBaseUnknown* made = frame.Document("E", {r});
  ZYNPathElement madePath = ZYNIDocumentEdit_var(made)->GetDocumentPath();
  ASSERT_EQ(madePath.GetSize(), 1);
  madePath.InitToTopElement();
  EXPECT_EQ(madePath.NextChildElement(), r);

  ZYNIImmNav3DWindowOptions_var options(window);
  ASSERT_NE(options.Get(), nullptr);
  EXPECT_EQ(options->GetImpl(), window);  // an extension of the window's component
  EXPECT_EQ(editorSide->GetImpl(), component);
  EXPECT_EQ(options->IsRootPathAccepted(), 1);
  frame.SetRootPathAccepted(window, 0);
  EXPECT_EQ(options->IsRootPathAccepted(), 0);
  EXPECT_EQ(control::JournalCount("ZYNIImmNav3DWindowOptions::IsRootPathAccepted"), 2U);
}

// Whatever holds what among a scene's objects, the scene takes it apart as it
// ends, so that a cycle through a path, an editor's active path or selection,
// or a 3D window's root goes too: the leak check sees anything left.
TEST_F(FrameTest, SceneTakesApartTheCyclesItsObjectsMake) {
  FrameScene frame;
  ZYNPathElement* path = frame.Path({frame.Object("A")});
  path->AddChildElement(path, nullptr);
  ZYNFrmEditor* editor = frame.Editor();
  frame.SetActivePath(editor, {editor});
  ZYNFrmEditor* selecting = frame.Editor();
  frame.SelectObject(selecting, selecting);
  ZYNFrmLayout* layout = frame.Layout();
  ZYN3DNFrmWindow* window3D = frame.Window3D(layout, frame.Editor(), nullptr);
  frame.SetRoot(window3D, window3D);
  EXPECT_EQ(control::ReferenceCount(path), 2);
  EXPECT_EQ(control::ReferenceCount(editor), 2);
  EXPECT_EQ(control::ReferenceCount(selecting), 2);
  EXPECT_EQ(control::ReferenceCount(window3D), 3);  // the scene's, the layout's, its own root's
}

// OnClosed reports through these variables, since no CloseListener object is created that could
// keep the results.
int closings = 0;
void* closedSender = nullptr;

class CloseListener {
 public:
  void OnClosed(const char* /*event*/, void* sender, ZYNNotification* /*n*/, void* /*data*/,
                int /*id*/) {
    ++closings;
    closedSender = sender;
  }
};

TEST_F(FrameTest, ClosingAnEditorEndsItsTermAsCurrentAndPublishesCloseEnded) {
  // The counter outlives a single run of the test, so a repeated run would otherwise start from
  // the old value.
  closings = 0;
  FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor();
  ZYNFrmEditor* other = frame.Editor();
  ZYNFrmLayout* layout = frame.Layout();
  frame.SetCurrentEditor(editor);
  const int id = AddCallback(editor, layout, ZYNFrmEditor::EDITOR_CLOSE_ENDED(),
                             &CloseListener::OnClosed, nullptr);

  // Closing an editor that is not current leaves the current one in place. The listener is
  // registered on editor alone, so closings is still 1 after both calls.
  EXPECT_EQ(frame.CloseEditor(other), 0);
  EXPECT_EQ(ZYNFrmEditor::GetCurrentEditor(), editor);
  EXPECT_EQ(frame.CloseEditor(editor), 1);
  EXPECT_EQ(closings, 1);
  // The sender arrives as an untyped pointer to the ZYNBaseUnknown part. The expected value goes
  // through the same base, because with several bases a direct conversion could give another
  // address.
  EXPECT_EQ(closedSender, static_cast<void*>(static_cast<ZYNBaseUnknown*>(editor)));
  EXPECT_EQ(ZYNFrmEditor::GetCurrentEditor(), nullptr);
  // Done while the scene still keeps both the editor and the layout alive.
  RemoveCallback(editor, layout, id);
}

TEST_F(FrameTest, SmartZoomRecordsWhatItWasToldAndTheSceneClearsIt) {
  FrameScene frame;
  EXPECT_EQ(ZYNPLMNavSmartZoomCmd::isLPActive, 0);
  scene::SetLivePreview(1);
  EXPECT_EQ(ZYNPLMNavSmartZoomCmd::isLPActive, 1);

  ZYNBaseUnknown* a = frame.Object("A");
  ZYNBaseUnknown* b = frame.Object("B");
  ZYNListValZYNBaseUnknown_var deleted;
  deleted.Append(ZYNBaseUnknown_var(a));
  ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif(deleted);
  ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif(b, a);
  const std::vector<control::JournalEntry> journal = control::Journal();
  ASSERT_EQ(journal.size(), 2U);
  EXPECT_EQ(journal[0].call, "ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif");
  EXPECT_EQ(journal[0].arguments.back(), "1");
  EXPECT_EQ(journal[1].call, "ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif");
  EXPECT_THAT(journal[1].arguments, ::testing::ElementsAre("B", "A"));

  const std::vector<scene::SmartZoomNotification> seen = scene::SmartZoomNotifications();
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].call, "ObjectsDeletedNotif");
  EXPECT_EQ(seen[0].list, &deleted);
  EXPECT_EQ(seen[0].objects, (std::vector<const void*>{a}));
  EXPECT_EQ(seen[1].call, "ObjectUpdatedNotif");
  EXPECT_EQ(seen[1].objects, (std::vector<const void*>{b, a}));
  EXPECT_EQ(control::ReferenceCount(a), 2);  // the list's, not the command's

  scene::ResetSmartZoom();
  EXPECT_TRUE(scene::SmartZoomNotifications().empty());
  EXPECT_EQ(ZYNPLMNavSmartZoomCmd::isLPActive, 0);
}

}  // namespace
}  // namespace zyntest
