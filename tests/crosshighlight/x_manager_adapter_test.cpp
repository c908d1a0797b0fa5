// tests/crosshighlight/x_manager_adapter_test.cpp - highlight requests become the editor's
// selection of occurrence paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/frame.h"
#include "platform/navigator_tree.h"
#include "platform/x_manager.h"
#include "platform/zyn_collections.h"
#include "public/imm_x_manager_adapter.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"
#include "tests/support/test_widget.h"
#include "tests/support/vehicle_structure.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Path = std::vector<std::string>;

// Expected path of the hub below the first axle. A caret marks a parent, which stands in the path
// as its occurrence interface; the last element is the occurrence itself and has none.
const Path kHubUnderAxle1 = {"T",    "Navigator",   "Products",
                             "^Car", "^Car/Axle.1", "Car/Axle.1/Hub.1"};
const Path kHubUnderAxle2 = {"T",    "Navigator",   "Products",
                             "^Car", "^Car/Axle.2", "Car/Axle.2/Hub.1"};

// A highlight request: entries of objects, the last of each highlighted.
class Request {
 public:
  // The collection is built on the heap because request_ keeps its raw address: entries_ may move
  // its unique_ptrs when it grows, but the collections stay where they are. Returning the object
  // allows chains such as Request().Entry(a).Entry(b).Get(), where the temporary lives until the
  // end of the full expression, so through the HighlightObject call.
  Request& Entry(const std::vector<ZYNBaseUnknown*>& objects) {
    auto& entry = entries_.emplace_back(std::make_unique<ZYNRawCollPV>());
    for (ZYNBaseUnknown* object : objects) entry->Append(object);
    request_.Append(entry.get());
    return *this;
  }
  // Puts a null pointer where a collection is expected, unlike Entry({}), which adds a collection
  // with nothing in it.
  Request& NullEntry() {
    request_.Append(nullptr);
    return *this;
  }
  const ZYNRawCollPV& Get() const { return request_; }

 private:
  // Owns the collections that request_ points to. It is declared first so that it is destroyed
  // last, after request_.
  std::vector<std::unique_ptr<ZYNRawCollPV>> entries_;
  ZYNRawCollPV request_;
};

// The navigator component as the application builds it: the tree
// "Navigator" with an editor side (its editor's active path begins with T
// and holds one selected path beforehand) and the adapter bound into it, a
// current layout with no window yet.
class AdapterTest : public HostTest {
 protected:
  // The order matters: the vehicle is built on the structure scene, and the editor needs both the
  // top object and the vehicle's car. Tests start with the editor side and the adapter in place
  // and with one path, T, already selected, so that emptying can be told from never having filled.
  void SetUp() override {
    HostTest::SetUp();
    frame_ = std::make_unique<scene::FrameScene>();
    scene_ = std::make_unique<scene::StructureScene>();
    vehicle_ = std::make_unique<Vehicle>(*scene_);
    top_ = frame_->Object("T");
    vehicle_->Name(top_, "T");
    // The active path has two elements, T and the car, but the expected paths go on from T with
    // the tree's node: just the first element is taken over.
    editor_ = frame_->Editor({top_, vehicle_->car});
    frame_->Select(editor_, {top_});
    frame_->AddEditorSide(vehicle_->tree, editor_);
    adapter_ = Bind(vehicle_->tree);
    layout_ = frame_->Layout();
    scene_->Reference("Spare");  // in no tree
  }

  void TearDown() override {
    // Reverse of the construction order: the vehicle refers to the scene and must go first. All
    // three are gone before the base class tears down the host.
    vehicle_.reset();
    scene_.reset();
    frame_.reset();
    HostTest::TearDown();
  }

  // Gives a component an adapter of its own, so a test can try components other than the fixture's
  // tree. The pointer returned is for calling; the tests do not release it.
  ZYNEImmXManagerAdapter* Bind(ZYNBaseUnknown* component) {
    auto* adapter = new ZYNEImmXManagerAdapter;
    scene_->Bind(component, adapter, IID_ZYNIVpdmXManager, static_cast<ZYNIVpdmXManager*>(adapter));
    return adapter;
  }

  // The editor's selection, each path by names.
  std::vector<Path> Selection(ZYNFrmEditor* editor = nullptr) const {
    // Without an argument this reads the fixture's editor. The selection set counts from 1, so the
    // loop runs up to and including GetSize().
    ZYNCSO* selection = (editor == nullptr ? editor_ : editor)->GetCSO();
    std::vector<Path> paths;
    for (int i = 1; i <= selection->GetSize(); ++i) {
      paths.push_back(vehicle_->Names(*selection->GetElement(i)));
    }
    return paths;
  }

  // Counts the queries for the tree interface on whatever object they were made. Tests use it to
  // tell which roots were tried: zero means that not even the adapter's own tree was asked.
  std::size_t TreeQueries() const {
    std::size_t count = 0;
    for (const control::JournalEntry& entry : control::Journal()) {
      if (entry.call == "ZYNBaseUnknown::QueryInterface" &&
          entry.arguments.at(1) == "ZYNIQXRNavTOS") {
        ++count;
      }
    }
    return count;
  }

  // The lookups in call order as "tree:object", for example "Navigator:Hub.1". This shows which
  // tree was searched as well as what for.
  std::vector<std::string> LookedUp() const {
    std::vector<std::string> objects;
    for (const control::JournalEntry& entry : control::Journal()) {
      if (entry.call == "ZYNIQXRNavTOS::GetNavigateObject") {
        objects.push_back(entry.arguments.at(0) + ":" + entry.arguments.at(1));
      }
    }
    return objects;
  }

  Vehicle& V() { return *vehicle_; }

  std::unique_ptr<scene::FrameScene> frame_;
  std::unique_ptr<scene::StructureScene> scene_;
  std::unique_ptr<Vehicle> vehicle_;
  // This and the pointers below are plain observers of objects made through the scenes. They must
  // not be used once TearDown has reset those.
  ZYNBaseUnknown* top_ = nullptr;
  ZYNFrmEditor* editor_ = nullptr;
  ZYNEImmXManagerAdapter* adapter_ = nullptr;
  ZYNFrmLayout* layout_ = nullptr;
};

TEST_F(AdapterTest, EachOccurrenceBecomesAPathFromTheEditorsTopDown) {
  // Component ids start at 1 while the vector starts at 0, hence before[id - 1] in the comparison
  // further down.
  std::vector<int> before;
  for (int id = 1; id <= kVehicleComponents; ++id)
    before.push_back(control::ReferenceCount(scene_->Component(id)));
  const int treeBefore = control::ReferenceCount(V().tree);
  const int occurrenceBefore = control::ReferenceCount(V().Occurrence("Car/Axle.1"));

  // Hub.1 has two occurrences: T, the tree's node, the folder, then the
  // parents as their occurrence interfaces, then the occurrence itself.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle1, kHubUnderAxle2));
  ZYNCSO* selection = editor_->GetCSO();
  for (int i = 1; i <= selection->GetSize(); ++i) {
    EXPECT_EQ(control::ReferenceCount(selection->GetElement(i)), 1);  // the set's own only
  }
  // Exactly one more, because Car/Axle.1 is a parent on the first of the two paths; the second
  // runs through Car/Axle.2.
  EXPECT_EQ(control::ReferenceCount(V().Occurrence("Car/Axle.1")), occurrenceBefore + 1);

  // Emptying the selection gives everything back.
  selection->Empty(1);
  // Compared after the emptying, since the paths hold references as long as they are selected. A
  // count still raised here would be a reference that the highlighting itself kept.
  for (int id = 1; id <= kVehicleComponents; ++id) {
    EXPECT_EQ(control::ReferenceCount(scene_->Component(id)), before[id - 1]) << id;
  }
  EXPECT_EQ(control::ReferenceCount(V().tree), treeBefore);
  EXPECT_EQ(control::ReferenceCount(V().Occurrence("Car/Axle.1")), occurrenceBefore);

  // A root occurrence is its own topmost: its UI node is left out.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V().car}).Get()), S_OK);
  EXPECT_THAT(Selection(), ElementsAre(Path{"T", "Navigator", "Products", "Car"}));
}

// A platform call that raises while the occurrences are walked unwinds
// through the adapter, which gives back the occurrences it had not walked
// yet as well as the one in hand.
TEST_F(AdapterTest, ARaiseWhileWalkingTheOccurrencesGivesEveryOneBack) {
  const int first = control::ReferenceCount(V().Occurrence("Car/Axle.1/Hub.1"));
  const int second = control::ReferenceCount(V().Occurrence("Car/Axle.2/Hub.1"));
  control::InjectRaise("ZYNCSO::AddElement", 1);
  EXPECT_THROW(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()),
               zynhost::InjectedFault);
  EXPECT_EQ(control::ReferenceCount(V().Occurrence("Car/Axle.1/Hub.1")), first);
  EXPECT_EQ(control::ReferenceCount(V().Occurrence("Car/Axle.2/Hub.1")), second);
}

TEST_F(AdapterTest, OnlyTheLastObjectOfAnEntryIsLookedUp) {
  EXPECT_EQ(
      adapter_->HighlightObject(
          Request().Entry({V()["Body.1"], V()["Wheel.1"], V()["Hub.1"]}).Entry({V().car}).Get()),
      S_OK);
  // Body.1 and Wheel.1 come before Hub.1 in the same entry and are not looked up. The second entry
  // is handled on its own, so the selection has two hub paths and then the car's, in request
  // order.
  EXPECT_THAT(LookedUp(), ElementsAre("Navigator:Hub.1", "Navigator:Car"));
  EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle1, kHubUnderAxle2,
                                       Path{"T", "Navigator", "Products", "Car"}));
}

TEST_F(AdapterTest, OccurrenceWithoutParentUINodeOrEditorPathIsAPathOfItself) {
  // Takes away each source of leading elements: a tree without UI nodes, an occurrence opened at
  // the root and so without parent, and an editor with an empty active path. What remains is a
  // path of one element, not a failure.
  ZYNBaseUnknown* plain = scene_->Tree("Plain", {.uiNodes = false});
  ZYNBaseUnknown* axle = scene_->Open(plain, V()["Axle"]);
  V().Name(axle, "Axle");
  ZYNFrmEditor* editor = frame_->Editor({});
  frame_->AddEditorSide(plain, editor);
  ZYNEImmXManagerAdapter* adapter = Bind(plain);
  EXPECT_EQ(adapter->HighlightObject(Request().Entry({V()["Axle"]}).Get()), S_OK);
  EXPECT_THAT(Selection(editor), ElementsAre(Path{"Axle"}));
}

// A query that fails and still leaves its interface behind gives no root:
// nothing is searched and the selection stays empty.
TEST_F(AdapterTest, AnOwnTreeQueryThatFailsGivesNoRootWhateverItLeft) {
  Request request;
  request.Entry({V()["Hub.1"]});
  ASSERT_EQ(adapter_->HighlightObject(request.Get()), S_OK);
  int before = 0;  // the queries made ahead of the adapter's own-tree query
  for (const control::JournalEntry& entry : control::Journal()) {
    if (entry.call != "ZYNBaseUnknown::QueryInterface") continue;
    if (entry.arguments.at(1) == "ZYNIQXRNavTOS") break;
    ++before;
  }
  control::ClearJournal();
  control::InjectAnswer("ZYNBaseUnknown::QueryInterface", control::AfterWork(E_NOINTERFACE), 1,
                        before);
  EXPECT_EQ(adapter_->HighlightObject(request.Get()), E_NOINTERFACE);
  EXPECT_THAT(Selection(), IsEmpty());
  EXPECT_THAT(LookedUp(), IsEmpty());
}

// One row of the status table: how to set up the request, the status expected from HighlightObject
// and the selection expected afterwards.
struct StatusCase {
  const char* name;
  // A plain function pointer, so the row's lambda cannot capture anything. It gets the request and
  // the vehicle as arguments and may also inject answers, because it runs before the highlight
  // call.
  void (*prepare)(Request&, Vehicle&);
  HRESULT status;
  std::vector<Path> selection;
};

// Test names and failure messages show the row by its name.
void PrintTo(const StatusCase& row, std::ostream* out) { *out << row.name; }

// Combines the fixture with the table, so each row runs with a SetUp of its own and starts from
// the selection holding T.
class AdapterStatusTest : public AdapterTest, public ::testing::WithParamInterface<StatusCase> {};

// The status reports the last call made, not the sum of the request: a known hub followed by an
// unknown object gives E_FAIL, yet the hub's two paths stay selected. In the opposite order the
// same request gives S_OK.
TEST_P(AdapterStatusTest, StatusIsTheLastLookupsAndThePathsStay) {
  Request request;
  GetParam().prepare(request, V());
  EXPECT_EQ(adapter_->HighlightObject(request.Get()), GetParam().status);
  EXPECT_EQ(Selection(), GetParam().selection);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AdapterStatusTest,
    ::testing::Values(
        StatusCase{"UnknownLastObjectFailsAfterPathsWereAdded",
                   [](Request& r, Vehicle& v) { r.Entry({v["Hub.1"]}).Entry({v["Spare"]}); },
                   E_FAIL,
                   {kHubUnderAxle1, kHubUnderAxle2}},
        StatusCase{"UnknownFirstObjectThenAKnownOneSucceeds",
                   [](Request& r, Vehicle& v) { r.Entry({v["Spare"]}).Entry({v["Hub.1"]}); },
                   S_OK,
                   {kHubUnderAxle1, kHubUnderAxle2}},
        StatusCase{"NothingToLookUpIsTheTreeQuerysSuccess",
                   [](Request& r, Vehicle& v) {
                     // Three ways to have no object: no collection, an empty one, and one whose
                     // last object is null. In the third, Hub.1 stands before the null and is
                     // still not used in its place.
                     r.NullEntry().Entry({}).Entry({v["Hub.1"], nullptr});
                   },
                   S_OK,
                   {}},
        StatusCase{"NavigateObjectWithAFailureIsUsedAllTheSame",
                   [](Request& r, Vehicle& v) {
                     // The lookup does its work and then reports a failure. The adapter goes by
                     // the object it received, not by the status, and the later GetOccurrences
                     // replaces the failure with S_OK.
                     control::InjectAnswer("ZYNIQXRNavTOS::GetNavigateObject",
                                           control::AfterWork(E_UNEXPECTED));
                     r.Entry({v["Hub.1"]});
                   },
                   S_OK,  // GetOccurrences came last
                   {kHubUnderAxle1, kHubUnderAxle2}},
        StatusCase{"FailedOccurrencesAddNothing",
                   [](Request& r, Vehicle& v) {
                     // The injection hits the instance interface, through which the hub is asked.
                     // The car is asked through the reference interface, so it still gives its
                     // path and, being last, the S_OK.
                     control::InjectResult("ZYNIImmInstanceNavigate::GetOccurrences",
                                           E_ACCESSDENIED);
                     r.Entry({v["Hub.1"]}).Entry({v["Car"]});
                   },
                   S_OK,
                   {{"T", "Navigator", "Products", "Car"}}},
        StatusCase{"FailedOccurrencesLast",
                   [](Request& r, Vehicle& v) {
                     control::InjectResult("ZYNIImmInstanceNavigate::GetOccurrences",
                                           E_ACCESSDENIED);
                     // The row above with its entries swapped: now the failing hub comes last and
                     // decides the status, while the car's path, added before it, is kept.
                     r.Entry({v["Car"]}).Entry({v["Hub.1"]});
                   },
                   E_ACCESSDENIED,
                   {{"T", "Navigator", "Products", "Car"}}}),
    RowName());

TEST_F(AdapterTest, NothingIsTouchedWithoutRequestEditorOrSelectionSet) {
  const Request empty;
  // An empty request is refused before the selection is emptied, so the path T that SetUp selected
  // is still there.
  EXPECT_EQ(adapter_->HighlightObject(empty.Get()), E_FAIL);
  EXPECT_THAT(Selection(), ElementsAre(Path{"T"}));  // kept

  Request request;
  request.Entry({V()["Hub.1"]});
  struct Case {
    const char* name;
    ZYNFrmEditor* editor;  // of the component's editor side; null: none
    bool editorSide;
  };
  // An editor with an active path but no selection set, for the last row. The rows fail one step
  // later each time: no editor side, a side without an editor, an editor without a set.
  ZYNFrmEditor* withoutSet = frame_->Editor({top_});
  frame_->DropSelectionSet(withoutSet);
  for (const Case& row :
       {Case{"no editor side", nullptr, false}, Case{"no frame editor", nullptr, true},
        Case{"no selection set", withoutSet, true}}) {
    SCOPED_TRACE(row.name);
    ZYNBaseUnknown* component = scene_->Tree(row.name);
    if (row.editorSide) frame_->AddEditorSide(component, row.editor);
    control::ClearJournal();
    // Each row's component gets an adapter of its own and a valid request, so the E_FAIL can come
    // only from the missing piece. The two zero counts show that the check comes before emptying
    // and lookup.
    EXPECT_EQ(Bind(component)->HighlightObject(request.Get()), E_FAIL);
    EXPECT_EQ(control::JournalCount("ZYNCSO::Empty"), 0U);
    EXPECT_EQ(control::JournalCount("ZYNIQXRNavTOS::GetNavigateObject"), 0U);
  }
}

TEST_F(AdapterTest, WindowRootsAreTheContainersOfItsComponents) {
  // A second tree that opens the axle as its root, so the hub has an occurrence there too. Its
  // objects get names of their own because Selection() compares paths by name.
  ZYNBaseUnknown* second = scene_->Tree("Second");
  V().Name(second, "Second");
  V().Name(scene_->Folder(second, "Parts"), "Parts");
  ZYNBaseUnknown* axle = scene_->Open(second, V()["Axle"]);
  V().Name(scene_->OccurrenceNavigate(axle), "^Axle");
  V().Name(scene_->Occurrence(second, "Axle/Hub.1"), "Axle/Hub.1");
  // Car lies in Navigator, Axle in Second, Body in no container.
  ZYNBaseUnknown* set = scene_->ComponentsSet({V().car, nullptr, V()["Body"], V()["Axle"]});
  // Body lies in no container, so it gives no root, but its reference must still be returned. The
  // count is taken here, after the set was made, to compare with later.
  const int bodyBefore = control::ReferenceCount(V()["Body"]);
  frame_->Window3D(layout_, editor_, set);

  // Four members in the set lead to two roots: Car to Navigator, Axle to Second, while the null
  // and Body are passed over. The paths come in the order of the set, Navigator's two before
  // Second's one.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle1, kHubUnderAxle2,
                                       Path{"T", "Second", "Parts", "^Axle", "Axle/Hub.1"}));
  EXPECT_EQ(control::ReferenceCount(V()["Body"]), bodyBefore);  // given back, used or not
  EXPECT_EQ(TreeQueries(), 2U);                                 // one per root; none on the adapter
}

TEST_F(AdapterTest, OnlyTheFirstWindowShowingTheEditorCounts) {
  ZYNBaseUnknown* second = scene_->Tree("Second");
  scene_->Open(second, V()["Axle"]);
  // The order of the three windows is the point of the test. The search stops at the second, which
  // shows the right editor but is no 3D window. Had it gone on to the third, the path would come
  // from the tree Second.
  frame_->Window(layout_, frame_->Editor({}));  // another editor: passed over
  frame_->Window(layout_, editor_);             // the first showing ours: no 3D window
  frame_->Window3D(layout_, editor_, scene_->ComponentsSet({V()["Axle"]}));
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle1, kHubUnderAxle2));  // the adapter's own tree
}

// A 3D window that shows the editor decides the roots even when it yields none: the adapter does
// not fall back to its own tree. The selection has been emptied by then, whatever the status.
TEST_F(AdapterTest, WindowRootThatGivesNoTreeLeavesTheSelectionEmpty) {
  struct Case {
    const char* name;
    ZYNBaseUnknown* root;
    // The last row returns S_OK because GetComponents itself succeeded; its set just holds a
    // component without a container, so there is nothing to search.
    HRESULT components;  // injected into GetComponents; S_OK: none
    HRESULT status;
  };
  ZYN3DNFrmWindow* window = frame_->Window3D(layout_, editor_, nullptr);
  for (const Case& row :
       {Case{"no root", nullptr, S_OK, E_FAIL},
        Case{"a root that is no set", V().car, S_OK, E_FAIL},
        Case{"a set that fails", scene_->ComponentsSet({V().car}), E_ACCESSDENIED, E_ACCESSDENIED},
        Case{"a set without containers", scene_->ComponentsSet({V()["Body"]}), S_OK, S_OK}}) {
    SCOPED_TRACE(row.name);
    // One window is reused for all rows and gets the row's root here.
    frame_->SetRoot(window, row.root);
    if (row.components != S_OK)
      control::InjectResult("ZYNIPLMComponentsSet::GetComponents", row.components, 1);
    // Selects T again in each round. Otherwise the set would still be empty from the row before,
    // and the check below would prove nothing.
    frame_->Select(editor_, {top_});
    control::ClearJournal();
    EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), row.status);
    EXPECT_THAT(Selection(), IsEmpty());
    EXPECT_EQ(TreeQueries(), 0U);  // the adapter's own tree is not the second choice
  }
}

TEST_F(AdapterTest, PathThatCannotBeAllocatedSkipsItsOccurrence) {
  // Allocations: the navigate object, then one path per occurrence.
  control::FailAllocation(2);
  // The second allocation is the path for Car/Axle.1/Hub.1, the first occurrence. It is left out,
  // the loop goes on to the one below Axle.2, and the status stays S_OK.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle2));
}

TEST_F(AdapterTest, TreeQueryAnsweringSuccessWithoutAnInterfaceGivesNoRoot) {
  // The adapter's own tree and a root of a 3D window, each answering S_OK with
  // a null interface: neither is searched, and nothing is touched through null.
  ZYNBaseUnknown* second = scene_->Tree("Second");
  // Gives Axle a container, so that the 3D window further down has a root to find. Without it the
  // second half would pass for the wrong reason.
  scene_->Open(second, V()["Axle"]);
  scene_->AnswerNullInterface(V().tree, IID_ZYNIQXRNavTOS);
  scene_->AnswerNullInterface(second, IID_ZYNIQXRNavTOS);
  // First pass: there is no window yet, so the adapter's own tree is the one queried. The window
  // added below sends the second pass to the tree Second instead.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), IsEmpty());
  frame_->Window3D(layout_, editor_, scene_->ComponentsSet({V()["Axle"]}));
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), IsEmpty());
  EXPECT_THAT(LookedUp(), IsEmpty());
}

TEST_F(AdapterTest, NavigateObjectOfNeitherKindAddsNothingAndIsGivenBack) {
  // A widget with neither the instance nor the reference interface stands in for the navigate
  // object. The test holds the creator's reference and releases it at the end.
  auto* neither = new Widget;
  control::InjectAnswer("ZYNIQXRNavTOS::GetNavigateObject", control::WithObject(S_FALSE, neither),
                        1);
  // The hub's lookup gets the widget and adds nothing; the car's lookup then succeeds and sets the
  // status.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Entry({V()["Car"]}).Get()),
            S_OK);
  EXPECT_THAT(Selection(), ElementsAre(Path{"T", "Navigator", "Products", "Car"}));
  // Just the test's own reference is left: an object that cannot be used must still be released.
  EXPECT_EQ(control::ReferenceCount(neither), 1);
  control::InjectAnswer("ZYNIQXRNavTOS::GetNavigateObject", control::WithObject(S_FALSE, neither),
                        1);
  // With nothing after it, the lookup's S_FALSE is the last status and is returned unchanged.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_FALSE);
  EXPECT_THAT(Selection(), IsEmpty());
  neither->Release();
}

// One side of a navigate object of both kinds: it forwards GetOccurrences to
// a navigate object of the tree, or answers `failure` without work, and
// counts its calls.
template <class Itf>
class NavigateSide final : public Itf {
 public:
  // The failure value chooses the behaviour: S_OK makes the object forward, a failure code makes
  // it refuse.
  NavigateSide(ZYNBaseUnknown* forwardTo, HRESULT failure)
      : forwardTo_(forwardTo), failure_(failure) {}
  HRESULT GetOccurrences(ZYNListPtrZYNIImmOccurrenceNavigate& occurrences) override {
    // Counted before the failure check, so a refused call counts as well. The test relies on this
    // in its E_FAIL round.
    ++calls;
    if (FAILED(failure_)) return failure_;
    // Asks the real navigate object for the same interface and lets it fill the list, so the
    // occurrences are genuine ones of the tree.
    return ZYNTypedVar<Itf>(forwardTo_.Get())->GetOccurrences(occurrences);
  }
  int calls = 0;

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; it is made with
  // new and given up with Release.
  ~NavigateSide() override = default;
  ZYNBaseUnknown_var forwardTo_;
  HRESULT failure_;
};

TEST_F(AdapterTest, NavigateObjectOfBothKindsIsTakenAsAnInstance) {
  // Its instance side gives the hub's occurrences, its reference side the
  // car's: only the instance side is asked, whatever it answers.
  const ZYNIQXRNavTOS_var tree(V().tree);
  ZYNBaseUnknown* hub = nullptr;
  ZYNBaseUnknown* car = nullptr;
  // Fetched before an answer is injected, so these are the tree's real navigate objects. The
  // references belong to the test, which releases them at the end.
  ASSERT_EQ(tree->GetNavigateObject(V()["Hub.1"], hub), S_OK);
  ASSERT_EQ(tree->GetNavigateObject(V()["Car"], car), S_OK);
  // The E_FAIL round is the sharper one: if the adapter tried the reference side after the
  // failure, the car's path would show up in the selection.
  for (const HRESULT instanceAnswer : {S_OK, E_FAIL}) {
    SCOPED_TRACE(instanceAnswer);
    auto* both = new Widget;
    auto* instance = new NavigateSide<ZYNIImmInstanceNavigate>(hub, instanceAnswer);
    auto* reference = new NavigateSide<ZYNIImmReferenceNavigate>(car, S_OK);
    control::BindExtension(both, instance, IID_ZYNIImmInstanceNavigate,
                           static_cast<ZYNIImmInstanceNavigate*>(instance));
    control::BindExtension(both, reference, IID_ZYNIImmReferenceNavigate,
                           static_cast<ZYNIImmReferenceNavigate*>(reference));
    instance->Release();  // the bindings handed the creator's references to the component
    reference->Release();
    control::InjectAnswer("ZYNIQXRNavTOS::GetNavigateObject", control::WithObject(S_OK, both), 1);
    // The status is left unchecked: this test is about which side is asked, and the call counts
    // and the selection show that.
    adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get());
    EXPECT_EQ(instance->calls, 1);
    EXPECT_EQ(reference->calls, 0);
    if (SUCCEEDED(instanceAnswer)) {
      EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle1, kHubUnderAxle2));
    } else {
      EXPECT_THAT(Selection(), IsEmpty());
    }
    both->Release();
  }
  hub->Release();
  car->Release();
}

TEST_F(AdapterTest, SelectionIsEmptiedAndFilledWithNotification) {
  // Taken before the journal is cleared, to identify the set in the entries compared below.
  const std::string set = control::JournalName(editor_->GetCSO());
  control::ClearJournal();
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  std::vector<std::string> calls;
  for (const control::JournalEntry& entry : control::Journal()) {
    // Keeps the calls that change the set. Their order matters: one Empty first, then one
    // AddElement for each of the hub's two occurrences, each with 1 as its last argument.
    if (entry.call != "ZYNCSO::Empty" && entry.call != "ZYNCSO::AddElement") continue;
    // The path's address differs from run to run; the set and the flag do not.
    calls.push_back(entry.call + "(" + entry.arguments.front() + ", " + entry.arguments.back() +
                    ")");
  }
  EXPECT_THAT(calls, ElementsAre("ZYNCSO::Empty(" + std::string(set) + ", 1)",
                                 "ZYNCSO::AddElement(" + std::string(set) + ", 1)",
                                 "ZYNCSO::AddElement(" + std::string(set) + ", 1)"));
}

TEST_F(AdapterTest, NullOccurrencesAndMissingPiecesOnlySkipTheirPart) {
  // A null occurrence after the real ones.
  control::InjectAnswer("ZYNIImmInstanceNavigate::GetOccurrences", control::WithNullEntry(S_OK), 1);
  // The hub has two real occurrences and the injected null makes a third entry. It adds no path
  // and does not turn the status into a failure.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle1, kHubUnderAxle2));

  // No current layout: the adapter's own tree.
  frame_->Window3D(layout_, editor_, scene_->ComponentsSet({V().car}));
  // The 3D window still exists but can no longer be reached without a current layout. This counts
  // as having no window, so the adapter's own tree is used.
  frame_->SetCurrentLayout(nullptr);
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), ElementsAre(kHubUnderAxle1, kHubUnderAxle2));

  // A window root whose component gives no container: no root.
  frame_->SetCurrentLayout(layout_);
  // GetContainer reports success but delivers nothing, so the pointer must be tested and not just
  // the status. As the window was found, the own tree is not tried: zero tree queries.
  control::InjectResult("ZYNIImmContainedObject::GetContainer", S_OK, 1);
  control::ClearJournal();
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(), IsEmpty());
  EXPECT_EQ(TreeQueries(), 0U);
}

TEST_F(AdapterTest, OccurrenceReachedFromTwoRootsIsAddedForEach) {
  // The set names Car twice: two roots, one tree; no duplicate is filtered.
  frame_->Window3D(layout_, editor_, scene_->ComponentsSet({V().car, V().car}));
  // Each of the two roots gives both hub paths, so 2 * 2 = 4 paths, in the order of the roots.
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  EXPECT_THAT(Selection(),
              ElementsAre(kHubUnderAxle1, kHubUnderAxle2, kHubUnderAxle1, kHubUnderAxle2));
}

TEST_F(AdapterTest, EveryPathWalkedIsFirstPlacedOnItsTop) {
  control::ClearJournal();
  EXPECT_EQ(adapter_->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), S_OK);
  // A path made (or copied) anew has no walk placed yet, whatever its source's was.
  std::set<std::string> placed;
  // Counts the walking steps, so that the test cannot pass merely because no walk took place.
  int steps = 0;
  for (const control::JournalEntry& entry : control::Journal()) {
    const std::string& path = entry.arguments.empty() ? "" : entry.arguments.front();
    // Paths are told apart by their journal name. A construction forgets the name, so a new path
    // cannot pass on the strength of an earlier one that went by the same name.
    if (entry.call == "ZYNPathElement::ZYNPathElement") placed.erase(path);
    if (entry.call == "ZYNPathElement::InitToTopElement") placed.insert(path);
    // A step counts as valid if an InitToTopElement for the same path came earlier in the journal
    // and no construction came in between.
    if (entry.call == "ZYNPathElement::NextChildElement") {
      ++steps;
      EXPECT_TRUE(placed.contains(path)) << "a walk of " << path << " not placed on its top";
    }
  }
  EXPECT_GT(steps, 0);
}

TEST_F(AdapterTest, AdapterOfAComponentWithoutTreeReturnsTheQuerysFailure) {
  ZYNBaseUnknown* reference = V()["Door"];  // a component, but no navigator tree
  // The editor side is there, so the call gets past the editor checks and fails only at the tree
  // query. The selection is already empty by then: the T from SetUp is gone although the call
  // failed.
  frame_->AddEditorSide(reference, editor_);
  EXPECT_EQ(Bind(reference)->HighlightObject(Request().Entry({V()["Hub.1"]}).Get()), E_NOINTERFACE);
  EXPECT_THAT(Selection(), IsEmpty());
  EXPECT_THAT(LookedUp(), IsEmpty());
}

}  // namespace
}  // namespace zyntest
