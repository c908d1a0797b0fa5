// tests/navigation/plm_roots_test.cpp - the PLM-root test, the search under a node, the filtered
// root and the applicative helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/navigator_tree.h"
#include "platform/plm_component.h"
#include "platform/plm_type.h"
#include "platform/zyn_collections.h"
#include "public/qxr_nav_utilities.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"
#include "tests/support/test_widget.h"
#include "tests/support/vehicle_structure.h"

// The tests' way to the private helpers of the navigation utilities.
class ZYNQXRNavUtilitiesPeer {
 public:
  // Status and out pointer pass through unchanged. After a success the caller owns a reference to
  // the factory and must release it.
  static HRESULT GetNavigateFactory(const ZYNPLMTypeId& type, ZYNIImmNavigateFactory** factory) {
    return ZYNQXRNavUtilities::GetNavigateFactory(type, factory);
  }
  // The interface comes back untyped, so the caller must cast it to the very interface that iid
  // names, and release it.
  static HRESULT GetApplicativeItf(ZYNIPLMComponent* component, const ZYNString& name,
                                   const IID& iid, void** itf) {
    return ZYNQXRNavUtilities::GetApplicativeItf(component, name, iid, itf);
  }
};

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using PLMRootsTest = HostTest;

// Keeps the list's order and its repeats, so a node found twice shows twice.
std::vector<std::string> Names(const Vehicle& vehicle, const ZYNListValZYNBaseUnknown_var& list) {
  std::vector<std::string> names;
  // The list counts from 1 to Size() inclusive, unlike the vector filled from it.
  for (int i = 1; i <= list.Size(); ++i) names.push_back(vehicle.NameOf(list[i].Get()));
  return names;
}

// The search's calls on nodes, in order: "attr:N" for an attribute read,
// "children:N" for a children query.
std::vector<std::string> NodeCalls() {
  // Nothing is cleared here: a test that has already run a search must clear the journal before
  // the one it wants to see.
  std::vector<std::string> calls;
  for (const control::JournalEntry& entry : control::Journal()) {
    // For both calls the first argument names the node. All other journal entries are left out, so
    // the list shows only the order of the search.
    if (entry.call == "ZYNIQXRNavObjAttrRead::GetAttrValue") {
      calls.push_back("attr:" + entry.arguments.at(0));
    } else if (entry.call == "ZYNINavigateObject::GetChildNodes") {
      calls.push_back("children:" + entry.arguments.at(0));
    }
  }
  return calls;
}

TEST_F(PLMRootsTest, OnlyAnAttributeReadingExactlyOneMarksARoot) {
  EXPECT_EQ(ZYNQXRNavUtilities::IsPLMRoot(nullptr), 0);
  EXPECT_THAT(control::Journal(), IsEmpty());  // no platform call for null

  scene::StructureScene scene;
  ZYNBaseUnknown* part = scene.Reference("Part");
  struct Case {
    const char* value;  // null: no attribute
    unsigned char expected;
  };
  // One part serves all rows and keeps an attribute once it is set, so the row without a value has
  // to come first. "11" and "1 " show that the whole text is compared, not its first character.
  for (const Case& row : {Case{nullptr, 0}, Case{"1", 1}, Case{"0", 0}, Case{"", 0}, Case{"11", 0},
                          Case{"1 ", 0}, Case{"true", 0}}) {
    SCOPED_TRACE(row.value == nullptr ? "none" : row.value);
    if (row.value != nullptr) scene.SetAttribute(part, "IsRoot", row.value);
    EXPECT_EQ(ZYNQXRNavUtilities::IsPLMRoot(part), row.expected);
  }

  // The last row left "true" here. With "1" restored, each 0 below can come only from the fault
  // set just before it.
  scene.SetAttribute(part, "IsRoot", "1");
  // The fault lasts for one call, so the next check starts from a working read again.
  control::InjectResult("ZYNIQXRNavObjAttrRead::GetAttrValue", E_FAIL, 1);
  EXPECT_EQ(ZYNQXRNavUtilities::IsPLMRoot(part), 0);  // a failed read
  // Any success counts, S_FALSE included; a failure that left "1" does not.
  control::InjectAnswer("ZYNIQXRNavObjAttrRead::GetAttrValue", control::WithText(S_FALSE, "1"), 1);
  EXPECT_EQ(ZYNQXRNavUtilities::IsPLMRoot(part), 1);
  control::InjectAnswer("ZYNIQXRNavObjAttrRead::GetAttrValue", control::WithText(E_FAIL, "1"), 1);
  EXPECT_EQ(ZYNQXRNavUtilities::IsPLMRoot(part), 0);

  auto* widget = new Widget;  // no attribute interface
  EXPECT_EQ(ZYNQXRNavUtilities::IsPLMRoot(widget), 0);
  widget->Release();

  // A query that answers success with no interface is a failed query.
  scene.AnswerNullInterface(part, IID_ZYNIQXRNavObjAttrRead);
  control::ClearJournal();
  EXPECT_EQ(ZYNQXRNavUtilities::IsPLMRoot(part), 0);
  // With no interface in hand the read must not even be tried, so the journal, cleared just
  // before, shows no call.
  EXPECT_EQ(control::JournalCount("ZYNIQXRNavObjAttrRead::GetAttrValue"), 0U);
}

// The start decides the form of what is found: from a component the roots are components, from an
// occurrence or the tree they are occurrences with their full path. A start that is itself a root
// is the whole answer.
TEST_F(PLMRootsTest, SearchListsRootsInSearchOrderAfterWhatTheListHeld) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  struct Case {
    const char* name;
    ZYNBaseUnknown* start;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Wheel.1 is reached under both axles; nothing under the marked Body.1.
      {"from Car", vehicle.car, {"Wheel.1", "Wheel.1", "Body.1"}},
      {"from an axle", vehicle["Axle.1"], {"Wheel.1"}},
      {"from a root", vehicle["Body.1"], {"Body.1"}},
      {"from a leaf", vehicle["Hub.1"], {}},
      {"from the root occurrence",
       vehicle.Occurrence("Car"),
       {"Car/Axle.1/Wheel.1", "Car/Axle.2/Wheel.1", "Car/Body.1"}},
      {"from the tree", vehicle.tree, {"Car/Axle.1/Wheel.1", "Car/Axle.2/Wheel.1", "Car/Body.1"}},
      {"from null", nullptr, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ZYNListValZYNBaseUnknown_var roots;
    roots.Append(ZYNBaseUnknown_var(vehicle["Door"]));  // kept, and first
    ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(row.start, roots);
    std::vector<std::string> expected = {"Door"};
    // What the list held stays in front, so for the start at Axle.1 the expected names are Door,
    // Wheel.1.
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    EXPECT_THAT(Names(vehicle, roots), ElementsAreArray(expected));
  }

  // A node before its children, children in order; one read per node and one
  // children query per node that is no root; nothing below Body.1.
  control::ClearJournal();
  ZYNListValZYNBaseUnknown_var roots;
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(vehicle.car, roots);
  // That makes 8 reads and 5 children queries. Car, the two axles and Hub.1, met twice, are asked
  // for children; Wheel.1, met twice, and Body.1 are roots and are not. Nodes shared by both axles
  // are searched again under each. The raise test below relies on these two counts.
  EXPECT_THAT(NodeCalls(), ElementsAre("attr:Car", "children:Car", "attr:Axle.1", "children:Axle.1",
                                       "attr:Hub.1", "children:Hub.1", "attr:Wheel.1",
                                       "attr:Axle.2", "children:Axle.2", "attr:Hub.1",
                                       "children:Hub.1", "attr:Wheel.1", "attr:Body.1"));
}

// The references held on every live object, summed.
int HeldReferences() {
  // Summing over all objects shows a reference left on any of them, without knowing which one the
  // search held.
  int held = 0;
  for (const control::LiveObject& object : control::LiveObjects()) held += object.references;
  return held;
}

TEST_F(PLMRootsTest, SearchLeftByARaiseGivesBackEveryReferenceItHeld) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  // From Car the search reads 8 attributes and asks 5 nodes for children: a
  // raise at each of these calls, with what the walk's depth holds in hand.
  struct Operation {
    const char* name;
    int calls;
  };
  // The counts must match the calls of a full search from Car. A larger number would leave the
  // last turns with no raise to catch, and a smaller one would leave calls untried.
  for (const Operation& operation : {Operation{"ZYNIQXRNavObjAttrRead::GetAttrValue", 8},
                                     Operation{"ZYNINavigateObject::GetChildNodes", 5}}) {
    for (int skip = 0; skip < operation.calls; ++skip) {
      SCOPED_TRACE(std::string(operation.name) + " raising at call " + std::to_string(skip + 1));
      // Taken anew in each turn, before the list exists, so it covers only what the structure
      // itself holds.
      const int before = HeldReferences();
      // The raise happens once, after skip calls have gone through: skip 0 hits the first call,
      // and skip 7 the eighth read.
      control::InjectRaise(operation.name, 1, skip);
      control::ClearJournal();
      ZYNListValZYNBaseUnknown_var roots;
      EXPECT_THROW(ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(vehicle.car, roots),
                   zynhost::InjectedFault);
      // Roots found before the raise are still in the list and hold references of their own. A
      // raise at the fifth read, for Axle.2, leaves the first Wheel.1 there. They must go before
      // the counts are compared.
      roots.RemoveAll(ZYNCollec::KeepAllocatedMemory);
      EXPECT_EQ(HeldReferences(), before);
      // The raising call is the last of its kind: the search does not go on with another node
      // after it.
      EXPECT_EQ(control::JournalCount(operation.name), static_cast<std::size_t>(skip + 1));
      // Faults are shared state, so none may reach the next turn.
      control::ClearFaults();
    }
  }
}

TEST_F(PLMRootsTest, SearchPassesOverNullChildrenAndNodesWithoutNavigation) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  // Every children list ends with a null entry.
  control::InjectAnswer("ZYNINavigateObject::GetChildNodes", control::WithNullEntry(S_OK));
  ZYNListValZYNBaseUnknown_var roots;
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(vehicle.car, roots);
  EXPECT_THAT(Names(vehicle, roots), ElementsAre("Wheel.1", "Wheel.1", "Body.1"));
  // The null entry was set without a number of calls, so it would go on applying until cleared.
  control::ClearFaults();
  // A start node with neither attributes nor navigation: nothing found, nothing touched.
  auto* plain = new Widget;
  // The three roots found above must go first, or the check for an empty result would fail on
  // them.
  roots.RemoveAll(ZYNCollec::KeepAllocatedMemory);
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(plain, roots);
  EXPECT_THAT(Names(vehicle, roots), IsEmpty());
  // Only the test's own reference is left, so the search gave back whatever it took on its start
  // node.
  EXPECT_EQ(control::ReferenceCount(plain), 1);
  plain->Release();
}

TEST_F(PLMRootsTest, SearchEndsABranchWhereTheNavigatorGivesNothing) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  // The fault is a plain function pointer, which only a lambda without captures converts to. That
  // is why the scene and the vehicle are passed in as arguments.
  struct Case {
    const char* name;
    void (*fault)(scene::StructureScene&, Vehicle&);
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"no children list",
       [](scene::StructureScene&, Vehicle&) {
         // Only one call is affected, and the first children query is Car's, so the search ends at
         // the top with nothing found.
         control::InjectResult("ZYNINavigateObject::GetChildNodes", 0, 1);
       },
       {}},
      {"a read that fails is no root",
       [](scene::StructureScene&, Vehicle& v) {
         // Car, Axle.1, Hub.1 and the first Wheel.1 cannot be read.
         control::InjectResult("ZYNIQXRNavObjAttrRead::GetAttrValue", E_FAIL, 4);
         // The cast counts as a use of the parameter, which this row needs only to fit the shared
         // signature.
         static_cast<void>(v);
       },
       {"Wheel.1", "Body.1"}},
      {"a navigation query answering null",
       [](scene::StructureScene& s, Vehicle& v) {
         // Without its children Axle.1 gives no Wheel.1, so the one found comes from Axle.2. This
         // answer belongs to the scene, and ClearFaults does not take it back.
         s.AnswerNullInterface(v["Axle.1"], IID_ZYNINavigateObject);
       },
       {"Wheel.1", "Body.1"}},
      {"no navigation interface",
       [](scene::StructureScene& s, Vehicle& v) {
         // This row has to follow the one on Axle.1. With both axles closed, Body.1 is the only
         // root left to reach.
         s.AnswerNullInterface(v["Axle.2"], IID_ZYNINavigateObject);
       },
       {"Body.1"}},  // Axle.1 still answers null from the row before
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The fault is set right before the search, so its limited calls are spent on the search
    // itself.
    row.fault(scene, vehicle);
    ZYNListValZYNBaseUnknown_var roots;
    ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(vehicle.car, roots);
    EXPECT_THAT(Names(vehicle, roots), ElementsAreArray(row.expected));
    control::ClearFaults();
  }
}

// A node is skipped only while it lies on the route from the start down to the current node, not
// because it was seen before. So Part.1 is listed again under Loop.1, while a cycle still ends.
TEST_F(PLMRootsTest, SearchPassesOverANodeAlreadyOnTheRoute) {
  scene::StructureScene scene;
  // Loop.1 lies in Loop and instantiates it: its children are Loop's
  // instances, itself among them. Ring.1 and Back.1 make a longer cycle.
  ZYNBaseUnknown* loop = scene.Build("Loop: Part* Loop; Ring: Back; Back: Ring Part*");
  ZYNListValZYNBaseUnknown_var roots;
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(loop, roots);
  ASSERT_EQ(roots.Size(), 2);  // Part.1 below Loop, and again below Loop.1
  EXPECT_EQ(roots[1].Get(), scene.Component("Part.1"));
  EXPECT_EQ(roots[2].Get(), scene.Component("Part.1"));
  // Loop.1 is searched once; its own appearance below itself gets no call.
  EXPECT_THAT(NodeCalls(), ElementsAre("attr:Loop", "children:Loop", "attr:Part.1", "attr:Loop.1",
                                       "children:Loop.1", "attr:Part.1"));

  // Without this the calls of the Loop search would stand in front of those of the Ring search.
  control::ClearJournal();
  ZYNListValZYNBaseUnknown_var ring;
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(scene.Component("Ring"), ring);
  ASSERT_EQ(ring.Size(), 1);
  // Part.1 was made in Loop, so the instance of Part inside Back is Part.2.
  EXPECT_EQ(ring[1].Get(), scene.Component("Part.2"));
  // Ring.1 leads back to Back.1, which is already on the route and so gets no call. The search
  // then returns to Back.1 and reads its second child, Part.2.
  EXPECT_THAT(NodeCalls(),
              ElementsAre("attr:Ring", "children:Ring", "attr:Back.1", "children:Back.1",
                          "attr:Ring.1", "children:Ring.1", "attr:Part.2"));
}

// A search that called itself once per level would need a million nested calls here and could run
// out of stack.
TEST_F(PLMRootsTest, SearchGoesDownAChainOfAMillionNodes) {
  // The journal would otherwise take entries for every node, and nothing below reads it.
  control::SetJournalOn(false);
  constexpr int kDepth = 1'000'000;
  scene::StructureScene scene;
  ZYNBaseUnknown* top = scene.Reference("R0");
  ZYNBaseUnknown* parent = top;
  ZYNBaseUnknown* last = nullptr;
  // Each turn puts a new instance below the reference made in the turn before, so the chain has no
  // branches and last ends as I1000000.
  for (int level = 1; level <= kDepth; ++level) {
    ZYNBaseUnknown* reference = scene.Reference("R" + std::to_string(level));
    last = scene.Instance(parent, reference, "I" + std::to_string(level));
    parent = reference;
  }
  // Only the lowest instance is marked, so the one expected result proves that the search went all
  // the way down.
  scene.MarkPLMRoot(last);
  // Taken after the marking and before the search, so a difference at the end can come only from
  // the search or its list.
  const int lastReferences = control::ReferenceCount(last);
  ZYNListValZYNBaseUnknown_var roots;
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(top, roots);
  ASSERT_EQ(roots.Size(), 1);
  EXPECT_EQ(roots[1].Get(), last);
  roots.RemoveAll();
  EXPECT_EQ(control::ReferenceCount(last), lastReferences);  // every child list given back
}

// A row gives the active path from the top down to the leaf, and what the filtered root must then
// be. For a row with E_FAIL the root is null.
struct FilteredCase {
  const char* name;
  std::vector<std::string> activePath;  // occurrences, or components after '@'
  const char* marked;                   // an extra component to mark, or null
  HRESULT status;
  const char* root;  // null: the root handle is null
};

// Test names and failure messages show the row by its name.
void PrintTo(const FilteredCase& row, std::ostream* out) { *out << row.name; }

class FilteredRootTest : public HostTest, public ::testing::WithParamInterface<FilteredCase> {};

TEST_P(FilteredRootTest, FindsTheNearestRootAboveOrTheOnlyOneBelow) {
  const FilteredCase& row = GetParam();
  scene::FrameScene frame;
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  // This mark is added to those the vehicle already has, so a row may have several roots on its
  // path.
  if (row.marked != nullptr) scene.MarkPLMRoot(vehicle[row.marked]);
  zynhost::scene::Elements path;
  for (const std::string& element : row.activePath) {
    // With '@' the rest of the text names a component, without it an occurrence. The first
    // character is read unchecked, so an element's text must not be empty.
    path.push_back(element.front() == '@' ? vehicle[element.substr(1)]
                                          : vehicle.Occurrence(element));
  }
  // GetFilteredRoot is given no path: it takes the one of the current editor, so the editor must
  // be set before the call.
  frame.SetCurrentEditor(frame.Editor(path));

  ZYNBaseUnknown_var root(vehicle["Seat"]);  // held before: always overwritten
  EXPECT_EQ(ZYNQXRNavUtilities::GetFilteredRoot(root), row.status);
  if (row.root == nullptr) {
    EXPECT_EQ(root, nullptr);
    // A null expected name cannot be compared as text, so such a row ends here.
    return;
  }
  EXPECT_EQ(vehicle.NameOf(root.Get()), row.root);
}

// Marks on the path come first, nearest the leaf: with Car and Body.1 both marked, the walk up
// from Seat.1 meets Body.1 first. With none on the path, the search goes down from the leaf and
// needs exactly one result. For Car, Car/Axle.2 that gives Wheel.1, while a search from Car would
// have found three. Car alone has three roots below it and fails, and Hub.1 has none and fails
// too.
INSTANTIATE_TEST_SUITE_P(
    Paths, FilteredRootTest,
    ::testing::Values(
        FilteredCase{"ParentMarked",
                     {"Car", "Car/Body.1", "Car/Body.1/Seat.1"},
                     nullptr,
                     S_OK,
                     "Car/Body.1"},
        FilteredCase{"NearestToTheLeafWins",
                     {"Car", "Car/Body.1", "Car/Body.1/Seat.1"},
                     "Car",
                     S_OK,
                     "Car/Body.1"},
        FilteredCase{"LeafMarked",
                     {"Car", "Car/Axle.2", "Car/Axle.2/Wheel.1"},
                     nullptr,
                     S_OK,
                     "Car/Axle.2/Wheel.1"},
        FilteredCase{"OneRootBelow", {"Car", "Car/Axle.2"}, nullptr, S_OK, "Car/Axle.2/Wheel.1"},
        FilteredCase{"OneElementMarked", {"Car/Axle.2"}, "Axle", S_OK, "Car/Axle.2"},
        FilteredCase{
            "OneElementWithOneRootBelow", {"Car/Axle.2"}, nullptr, S_OK, "Car/Axle.2/Wheel.1"},
        FilteredCase{"ThreeRootsBelow", {"Car"}, nullptr, E_FAIL, nullptr},
        FilteredCase{"OneRootReachedTwiceBelow", {"@Car"}, "Body", E_FAIL, nullptr},
        FilteredCase{
            "NoRootAnywhere", {"Car", "Car/Axle.1", "Car/Axle.1/Hub.1"}, nullptr, E_FAIL, nullptr},
        FilteredCase{"EmptyPath", {}, nullptr, E_FAIL, nullptr}),
    RowName());

TEST_F(PLMRootsTest, FilteredRootWalksItsCopyOfThePathFromTheLeaf) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  scene::FrameScene frame;
  ZYNFrmEditor* editor = frame.Editor({vehicle.Occurrence("Car"), vehicle.Occurrence("Car/Body.1"),
                                       vehicle.Occurrence("Car/Body.1/Seat.1")});
  frame.SetCurrentEditor(editor);
  // Building the editor and its path may have moved paths as well; only the calls of
  // GetFilteredRoot should be looked at.
  control::ClearJournal();
  ZYNBaseUnknown_var root;
  EXPECT_EQ(ZYNQXRNavUtilities::GetFilteredRoot(root), S_OK);
  // The walk is placed on the leaf before its first step, whatever the copy
  // inherited from the editor's path.
  std::string placed;
  // Notes the path last placed on its leaf and compares it with the path that takes the first step
  // upward. Only that first step matters, so the loop stops there.
  for (const control::JournalEntry& entry : control::Journal()) {
    if (entry.call == "ZYNPathElement::InitToLeafElement") placed = entry.arguments.at(0);
    if (entry.call == "ZYNPathElement::NextFatherElement") {
      EXPECT_EQ(entry.arguments.at(0), placed);
      break;
    }
  }
  // If no path was ever placed, the loop may have compared nothing, and this check fails in its
  // stead.
  EXPECT_FALSE(placed.empty());
}

// No frame scene is made here, so there is no current editor. The handle starts out holding Car,
// which shows that a failure still sets it to null.
TEST_F(PLMRootsTest, FilteredRootWithoutCurrentEditorFailsAndClearsTheRoot) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  ZYNBaseUnknown_var root(vehicle.car);
  EXPECT_EQ(ZYNQXRNavUtilities::GetFilteredRoot(root), E_FAIL);
  EXPECT_EQ(root, nullptr);
  // Without an editor the call gives up before it reads any node.
  EXPECT_EQ(control::JournalCount("ZYNIQXRNavObjAttrRead::GetAttrValue"), 0U);
}

// Follows the whole way from a type name to a factory that works, then stops it at each stage to
// see which status comes back.
TEST_F(PLMRootsTest, NavigateFactoryComesFromTheTypeThroughTheModelServices) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  ZYNIImmNavigateFactory* factory = nullptr;
  ASSERT_EQ(ZYNQXRNavUtilitiesPeer::GetNavigateFactory(ZYNPLMTypeId("Product"), &factory), S_OK);
  ASSERT_NE(factory, nullptr);
  // A copy, so the iterators below belong to one container that later platform calls do not
  // change.
  const std::vector<control::JournalEntry> journal = control::Journal();
  const auto services = std::find_if(journal.begin(), journal.end(), [](const auto& entry) {
    return entry.call == "ZYNImmModelServices::GetApplicativeItf";
  });
  ASSERT_NE(services, journal.end());
  // The type and the name of the applicative are passed on as given, with the interface wanted.
  EXPECT_THAT(services->arguments,
              ElementsAre("Product", "NavigateFactory", "ZYNIImmNavigateFactory", "null"));
  ZYNIQXRNavTOS_var tree(vehicle.tree);
  ZYNBaseUnknown* navigate = nullptr;
  // Having a pointer is not enough: the factory is put to use. For the reference Wheel it must
  // make an object that answers the reference navigation interface.
  EXPECT_EQ(factory->CreateNavigateObject(tree.Get(), vehicle["Wheel"], navigate), S_OK);
  ASSERT_NE(navigate, nullptr);
  EXPECT_NE(ZYNIImmReferenceNavigate_var(navigate), nullptr);
  // The test owns both the created object and the factory, so each is released once.
  navigate->Release();
  factory->Release();

  // No type object: the lookup's status as it came, the factory untouched,
  // the model services not asked.
  auto* const untouched = reinterpret_cast<ZYNIImmNavigateFactory*>(&scene);
  // S_FALSE counts as a success code, so a check for failure alone would go on without a type
  // object. Both statuses must end the call at the lookup.
  for (const HRESULT status : {E_FAIL, S_FALSE}) {
    SCOPED_TRACE(status);
    control::ClearJournal();
    // E_FAIL needs no fault, since the scene has no type "Gearbox". S_FALSE has to be injected,
    // for this one call.
    if (status == S_FALSE) control::InjectResult("ZYNPLMType::GetAdpTypeFromPLMTypeId", S_FALSE, 1);
    // The marker is only compared, never used as a factory. Any other value afterwards, null
    // included, shows that the call wrote to the pointer.
    factory = untouched;
    EXPECT_EQ(ZYNQXRNavUtilitiesPeer::GetNavigateFactory(ZYNPLMTypeId("Gearbox"), &factory),
              status);
    EXPECT_EQ(factory, untouched);
    EXPECT_EQ(control::JournalCount("ZYNImmModelServices::GetApplicativeItf"), 0U);
  }
  // Here the type is found and the later stage fails, so the type object is already held when the
  // call returns.
  control::InjectResult("ZYNImmModelServices::GetApplicativeItf", E_NOTIMPL, 1);
  factory = nullptr;
  EXPECT_EQ(ZYNQXRNavUtilitiesPeer::GetNavigateFactory(ZYNPLMTypeId("Product"), &factory),
            E_NOTIMPL);  // the type object is given back all the same (leak check)
}

TEST_F(PLMRootsTest, ApplicativeInterfaceComesFromTheComponentsType) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  void* itf = nullptr;
  // A null component is refused before the platform is asked anything, so the journal stays empty.
  EXPECT_EQ(ZYNQXRNavUtilitiesPeer::GetApplicativeItf(nullptr, "NavigateFactory",
                                                      IID_ZYNIImmNavigateFactory, &itf),
            E_FAIL);
  EXPECT_THAT(control::Journal(), IsEmpty());

  ZYNIPLMComponent_var hub(vehicle["Hub.1"]);
  // The type is not given this time but comes from the component itself, here the instance Hub.1.
  ASSERT_EQ(ZYNQXRNavUtilitiesPeer::GetApplicativeItf(hub.Get(), "NavigateFactory",
                                                      IID_ZYNIImmNavigateFactory, &itf),
            S_OK);
  auto* factory = static_cast<ZYNIImmNavigateFactory*>(itf);
  ZYNIQXRNavTOS_var tree(vehicle.tree);
  ZYNBaseUnknown* navigate = nullptr;
  EXPECT_EQ(factory->CreateNavigateObject(tree.Get(), vehicle["Hub.1"], navigate), S_OK);
  // An instance gives the instance navigation interface, where the reference in the test above
  // gave the reference one.
  EXPECT_NE(ZYNIImmInstanceNavigate_var(navigate), nullptr);
  navigate->Release();
  factory->Release();

  // Again one failure and one success code without a type: both come back as they are, and the
  // interface stays null.
  for (const HRESULT status : {E_UNEXPECTED, S_FALSE}) {
    SCOPED_TRACE(status);
    control::InjectResult("ZYNIPLMComponent::GetComponentAdpType", status, 1);
    itf = nullptr;
    EXPECT_EQ(ZYNQXRNavUtilitiesPeer::GetApplicativeItf(hub.Get(), "NavigateFactory",
                                                        IID_ZYNIImmNavigateFactory, &itf),
              status);
    EXPECT_EQ(itf, nullptr);
  }
  // Both injected results were used up in the loop, so the type is found here and the E_FAIL comes
  // from the unknown name.
  EXPECT_EQ(ZYNQXRNavUtilitiesPeer::GetApplicativeItf(hub.Get(), "Unknown",
                                                      IID_ZYNIImmNavigateFactory, &itf),
            E_FAIL);
}

}  // namespace
}  // namespace zyntest
