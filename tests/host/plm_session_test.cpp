// tests/host/plm_session_test.cpp - the host's PLM session: identifiers, load checks, loading
// through filters, faults.
#include "platform/plm_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/session/session_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/finder_services.h"
#include "platform/navigator_tree.h"
#include "platform/plm_id.h"
#include "platform/plm_query.h"
#include "tests/support/host_test.h"
#include "tests/support/vehicle_structure.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using zynhost::scene::FilterSpec;
using zynhost::scene::LoadRecord;
using zynhost::scene::SessionScene;
using zynhost::scene::StructureScene;
using PLMSessionTest = HostTest;
using PLMSessionDeathTest = HostTest;

// Helpers given up through Release when the test is done with them.
struct Helpers {
  // The pointer stays null when the allocation fails, because the type's new answers null instead
  // of throwing; the destructor checks for that before releasing.
  Helpers() : helpers(new ZYNPLMSessionHelpers()) {}
  ~Helpers() {
    if (helpers != nullptr) helpers->Release();
  }
  // A copy would hold the same pointer without a reference of its own, and both destructors would
  // then release it.
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;
  ZYNPLMSessionHelpers* operator->() const { return helpers; }

  // Open to the tests because Load and Roots take the plain pointer. The reference stays with this
  // struct, so callers must not release it.
  ZYNPLMSessionHelpers* helpers;
};

// Keeps the order and the duplicates of `components`, and an empty vector gives an empty list. A
// null component must not be passed, since SessionScene::Id ends the process on one.
ZYNListValZYNPLMID Ids(const std::vector<const ZYNBaseUnknown*>& components) {
  ZYNListValZYNPLMID ids;
  for (const ZYNBaseUnknown* component : components) ids.Append(SessionScene::Id(component));
  return ids;
}

// Prepares and commits a load of `roots` into `bag`: the commit's status.
HRESULT Load(ZYNPLMSessionHelpers* helpers, ZYNPLMBag& bag, ZYNIPLMQueryFilter* filter,
             const std::vector<const ZYNBaseUnknown*>& roots,
             ZYNPLMQueryEngineCB* callback = nullptr) {
  // State, density and flag are fixed to values PrepareLoad accepts, so a test that varies them
  // has to call PrepareLoad itself. When preparing fails the commit is skipped; otherwise it would
  // carry out whatever load an earlier call had left prepared.
  ZYNListValZYNPLMID ids = Ids(roots);
  const HRESULT prepared = helpers->PrepareLoad(bag, filter, ZYNPLMQEState_Open, ids, 5, 0);
  if (FAILED(prepared)) return prepared;
  return helpers->Commit(callback, nullptr);
}

// Reads the list even when the status is a failure, because a steered answer can carry both a
// failure and objects. List positions run from 1 to Size(). The vector takes no references, so its
// pointers serve for comparing with components a scene still holds.
std::vector<ZYNBaseUnknown*> Roots(const ZYNPLMSessionHelpers* helpers, HRESULT expected = S_OK) {
  ZYNListValZYNBaseUnknown_var roots;
  EXPECT_EQ(helpers->GetRoots(roots), expected);
  std::vector<ZYNBaseUnknown*> objects;
  for (int i = 1; i <= roots.Size(); ++i) objects.push_back(roots[i].Get());
  return objects;
}

// What the engine callback heard, one text per call.
class RecordingCallback : public ZYNPLMQueryEngineCB {
 public:
  // Keeps a reference to the scene for looking up names, so the scene must outlive the callback.
  explicit RecordingCallback(const StructureScene& scene) : scene_(scene) {}
  void OnLoadStart(int rootCount) override {
    calls.push_back("start " + std::to_string(rootCount));
  }
  // Records name and depth joined by "@": the component Axle.1 one level below a root becomes
  // "Axle.1@1".
  void OnObjectLoaded(ZYNBaseUnknown* object, int depth) override {
    calls.push_back(scene_.Name(object) + "@" + std::to_string(depth));
  }
  // Success is spelled out, while any other status is written as its decimal number; expected
  // texts for failures are therefore built with std::to_string.
  void OnLoadEnd(HRESULT status) override {
    calls.push_back(status == S_OK ? "end S_OK" : "end " + std::to_string(status));
  }

  std::vector<std::string> calls;

 private:
  const StructureScene& scene_;
};

// Collects what Commit reports. It is created with new and given up with Release, so a test must
// read `errors` before releasing it.
class RecordingMonitor : public ZYNIAdpErrorMonitor {
 public:
  // Registers the interface under its identifier, so that the host can answer for it on this
  // object.
  RecordingMonitor() {
    control::ExposeInterface(this, IID_ZYNIAdpErrorMonitor,
                             static_cast<ZYNIAdpErrorMonitor*>(this));
  }
  // Joins status and text with one space, the form the expected errors are compared against.
  HRESULT AddError(HRESULT status, const char* text) override {
    errors.push_back(std::to_string(status) + " " + text);
    return S_OK;
  }
  std::vector<std::string> errors;
};

// A filter of someone else's, whose types cannot be read.
class UnreadableFilter : public ZYNIPLMQueryFilter {
 public:
  // A depth of 0 is a valid limit, which leaves the failing GetTypes as the reason for a refusal.
  // PrepareLoad is expected to turn that E_FAIL into E_INVALIDARG rather than pass it on.
  int GetDepth() const override { return 0; }
  HRESULT GetTypes(ZYNListValZYNString& /*types*/) const override { return E_FAIL; }
};

// Covers comparison of identifiers and their extraction from an identificator. The operators
// answer 1 or 0 as numbers, hence the comparisons with EXPECT_EQ.
TEST_F(PLMSessionTest, IdentificatorsGiveTheIdentifierOfTheirComponentOrNothing) {
  StructureScene structures;
  Vehicle vehicle(structures);
  SessionScene session(structures);
  const ZYNPLMID car = SessionScene::Id(vehicle["Car"]);
  EXPECT_EQ(car == SessionScene::Id(vehicle["Car"]), 1);
  EXPECT_EQ(car == SessionScene::Id(vehicle["Axle"]), 0);
  EXPECT_EQ(car == ZYNPLMID_Null, 0);
  EXPECT_EQ(car != SessionScene::Id(vehicle["Axle"]), 1);
  EXPECT_EQ(car != SessionScene::Id(vehicle["Car"]), 0);
  // A default-constructed identifier equals the null one, so `id` further down starts out null.
  EXPECT_EQ(ZYNPLMID() == ZYNPLMID_Null, 1);
  EXPECT_EQ(SessionScene::IdText(ZYNPLMID_Null), "plm:null");

  // What the scene makes answers for its platform interface.
  EXPECT_NE(ZYNIAdpPLMIdentificator_var(session.Identificator(vehicle["Car"])), nullptr);
  EXPECT_NE(ZYNIPLMQueryFilter_var(session.Filter({})), nullptr);

  ZYNPLMID id;
  EXPECT_EQ(ZYNPLMID::GetPLMIDFromAdpIdentificator(session.Identificator(vehicle["Car"]), id),
            S_OK);
  EXPECT_EQ(id == car, 1);
  // A null identifier is a successful answer: it overwrites the Car identifier that `id` held from
  // the previous call.
  EXPECT_EQ(ZYNPLMID::GetPLMIDFromAdpIdentificator(session.NullIdentificator(), id), S_OK);
  EXPECT_EQ(id == ZYNPLMID_Null, 1);

  // Failures leave the identifier as it was.
  id = car;
  // `id` was set back to Car first. It was null after the previous step, and a failing call that
  // wrongly reset it to null would have gone unnoticed.
  EXPECT_EQ(
      ZYNPLMID::GetPLMIDFromAdpIdentificator(session.FailingIdentificator(E_ACCESSDENIED), id),
      E_ACCESSDENIED);
  EXPECT_EQ(ZYNPLMID::GetPLMIDFromAdpIdentificator(nullptr, id), E_INVALIDARG);
  // The injected failure covers one call. Asking for Axle here means that a stray write would make
  // `id` differ from Car in the check that follows.
  control::InjectResult("ZYNPLMID::GetPLMIDFromAdpIdentificator", E_UNEXPECTED, 1);
  EXPECT_EQ(ZYNPLMID::GetPLMIDFromAdpIdentificator(session.Identificator(vehicle["Axle"]), id),
            E_UNEXPECTED);
  EXPECT_EQ(id == car, 1);
  // Five calls were made: Car, null, failing, null pointer and injected. Refused and injected
  // calls are journalled like successful ones.
  EXPECT_EQ(control::JournalCount("ZYNPLMID::GetPLMIDFromAdpIdentificator"), 5U);
}

TEST_F(PLMSessionTest, CommitLoadsBreadthFirstIntoTheBagAndTellsTheCallback) {
  StructureScene structures;
  Vehicle vehicle(structures);
  SessionScene session(structures);
  Helpers helpers;
  ZYNPLMBag bag;
  RecordingCallback callback(structures);
  // Before any commit, GetRoots succeeds with an empty list rather than failing.
  EXPECT_THAT(Roots(helpers.helpers), IsEmpty());

  // Taken before the load, so that the later counts show just the references the load added.
  const int carReferences = control::ReferenceCount(vehicle["Car"]);
  ASSERT_EQ(Load(helpers.helpers, bag, nullptr, {vehicle["Car"]}, &callback), S_OK);
  // Breadth-first order, with an instance followed directly by its reference unless that is loaded
  // already. Axle.2 shares the reference Axle with Axle.1, so Axle is not repeated after it. The
  // children of Axle and Body come once the whole first level is done.
  const std::vector<std::string> everything = {"Car",    "Axle.1", "Axle",   "Axle.2",  "Body.1",
                                               "Body",   "Hub.1",  "Hub",    "Wheel.1", "Wheel",
                                               "Door.1", "Door",   "Seat.1", "Seat"};
  ASSERT_EQ(session.Loads().size(), 1U);
  const LoadRecord load = session.Loads()[0];
  EXPECT_TRUE(load.committed);
  EXPECT_THAT(load.loaded, ElementsAreArray(everything));
  EXPECT_THAT(load.roots, ElementsAre("Car"));
  // "start" carries the number of roots. An instance and its reference have the same depth, one
  // more than their parent's: Axle.1 and Axle are at 1, Hub.1 and Hub at 2.
  EXPECT_THAT(callback.calls,
              ElementsAre("start 1", "Car@0", "Axle.1@1", "Axle@1", "Axle.2@1", "Body.1@1",
                          "Body@1", "Hub.1@2", "Hub@2", "Wheel.1@2", "Wheel@2", "Door.1@2",
                          "Door@2", "Seat.1@2", "Seat@2", "end S_OK"));
  EXPECT_EQ(bag.Size(), kVehicleComponents);
  EXPECT_EQ(bag.Contains(vehicle["Wheel"]), 1);
  EXPECT_THAT(Roots(helpers.helpers), ElementsAre(vehicle["Car"]));
  // The bag and the roots hold references of their own.
  EXPECT_EQ(control::ReferenceCount(vehicle["Car"]), carReferences + 2);
  // Emptying the bag gives back the bag's reference; the other one belongs to the helpers' roots,
  // so the count drops from +2 to +1 and not to the starting value.
  bag.RemoveAll();
  EXPECT_EQ(bag.Size(), 0);
  EXPECT_EQ(control::ReferenceCount(vehicle["Car"]), carReferences + 1);
}

// A bag holds components, not interface pointers: the same component put in
// through another of its interfaces, or put in again after a load brought it,
// is held once, with one reference, which emptying the bag gives back.
TEST_F(PLMSessionTest, BagHoldsEachComponentOnceWhicheverWayItCameIn) {
  StructureScene structures;
  Vehicle vehicle(structures);
  SessionScene session(structures);
  ZYNBaseUnknown* wheel = vehicle["Wheel"];
  const ZYNIQXRNavObjAttrRead_var attributes(wheel);
  ASSERT_NE(attributes.Get(), nullptr);
  // Counted after `attributes` was made, so any reference that pointer holds is already part of
  // the baseline.
  const int wheelReferences = control::ReferenceCount(wheel);

  ZYNPLMBag bag;
  // Three calls leave one entry: the component, the same component through its attribute
  // interface, which is recognised as already held, and a null pointer, which is ignored.
  bag.Add(wheel);
  bag.Add(attributes.Get());
  bag.Add(nullptr);
  EXPECT_EQ(bag.Size(), 1);
  EXPECT_EQ(bag.Contains(attributes.Get()), 1);
  EXPECT_EQ(bag.Contains(vehicle["Hub"]), 0);
  EXPECT_EQ(bag.Contains(nullptr), 0);
  EXPECT_EQ(control::ReferenceCount(wheel), wheelReferences + 1);

  Helpers helpers;
  // The load reaches Wheel again below Axle. Wheel is not a root, so the helpers' roots add no
  // reference to it and its count must stay at +1.
  ASSERT_EQ(Load(helpers.helpers, bag, nullptr, {vehicle["Axle"]}), S_OK);
  // Hub came in with the load, so adding it by hand must not raise the size.
  bag.Add(vehicle["Hub"]);
  EXPECT_EQ(bag.Size(), 5);  // Axle, Hub.1, Hub, Wheel.1 and the Wheel put in first
  EXPECT_EQ(control::ReferenceCount(wheel), wheelReferences + 1);
  bag.RemoveAll();
  EXPECT_EQ(bag.Size(), 0);
  EXPECT_EQ(control::ReferenceCount(wheel), wheelReferences);
}

TEST_F(PLMSessionTest, FilterKeepsTypesAndDepthBelowTheRoots) {
  StructureScene structures;
  // A line gives a parent and its children, and "@Mechanical" gives Axle a type other than
  // Product. That lets the type rows below drop Axle while keeping Body. Bolt sits at a third
  // level, out of reach of a shallow limit.
  structures.Build(
      "Car: Axle Body\n"
      "Axle@Mechanical: Wheel\n"
      "Body: Door\n"
      "Wheel: Bolt\n");
  SessionScene session(structures);
  struct Case {
    const char* name;
    FilterSpec wanted;
    const char* root;
    std::vector<std::string> loaded;
  };
  // A FilterSpec holds the types to keep and a depth: no types keeps all of them, -1 sets no
  // limit, 0 loads the roots alone. A dropped object also ends the walk below it: with Product and
  // ProductInstance, Axle.1 stays, Axle goes, and Wheel.1 is never reached. Roots are loaded
  // whatever their type, so the Mechanical root Axle appears under an instances-only filter,
  // followed by Wheel.1.
  const Case cases[] = {
      {"no limit",
       {},
       "Car",
       {"Car", "Axle.1", "Axle", "Body.1", "Body", "Wheel.1", "Wheel", "Door.1", "Door", "Bolt.1",
        "Bolt"}},
      {"roots alone", {{}, 0}, "Car", {"Car"}},
      {"one level", {{}, 1}, "Car", {"Car", "Axle.1", "Axle", "Body.1", "Body"}},
      {"types cut a branch",
       {{"Product", "ProductInstance"}, -1},
       "Car",
       {"Car", "Axle.1", "Body.1", "Body", "Door.1", "Door"}},
      {"instances only", {{"ProductInstance"}, 5}, "Car", {"Car", "Axle.1", "Body.1"}},
      {"an instance as root",
       {},
       "Axle.1",
       {"Axle.1", "Axle", "Wheel.1", "Wheel", "Bolt.1", "Bolt"}},
      {"a root whose type is not kept", {{"ProductInstance"}, -1}, "Axle", {"Axle", "Wheel.1"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Fresh helpers and a fresh bag for the row, because a bag keeps what earlier loads put in and
    // its size is compared with this load alone.
    Helpers helpers;
    ZYNPLMBag bag;
    ASSERT_EQ(
        Load(helpers.helpers, bag, session.Filter(row.wanted), {structures.Component(row.root)}),
        S_OK);
    // The session scene is shared by the rows and adds a record per prepared load, so the last
    // record is the current row's.
    EXPECT_THAT(session.Loads().back().loaded, ElementsAreArray(row.loaded));
    EXPECT_EQ(bag.Size(), static_cast<int>(row.loaded.size()));
  }

  // No filter at all limits the depth no more than a filter without one.
  Helpers helpers;
  ZYNPLMBag bag;
  ASSERT_EQ(Load(helpers.helpers, bag, nullptr, {structures.Component("Car")}), S_OK);
  EXPECT_THAT(session.Loads().back().loaded, ElementsAreArray(cases[0].loaded));
}

TEST_F(PLMSessionTest, StructureThatContainsItselfLoadsEachObjectOnce) {
  StructureScene structures;
  // Loop contains an instance of itself, so a walk that did not remember what it had loaded would
  // never end.
  ZYNBaseUnknown* loop = structures.Build("Loop: Loop Leaf");
  SessionScene session(structures);
  Helpers helpers;
  ZYNPLMBag bag;
  // The root is passed twice as well. Loop is loaded once, Loop.1 is new but leads back to the
  // loaded Loop, and then Leaf.1 and Leaf follow.
  ASSERT_EQ(Load(helpers.helpers, bag, nullptr, {loop, loop}), S_OK);
  EXPECT_THAT(session.Loads().back().loaded, ElementsAre("Loop", "Loop.1", "Leaf.1", "Leaf"));
  // The roots mirror the identifiers passed, duplicates included, although the object itself was
  // loaded once.
  EXPECT_THAT(Roots(helpers.helpers), ElementsAre(loop, loop));
}

TEST_F(PLMSessionTest, PrepareLoadRefusesBadArgumentsAndKeepsThePreparedLoad) {
  StructureScene structures;
  Vehicle vehicle(structures);
  // The session scene serves `structures` alone, so the identifier of a component built here leads
  // to no object in it.
  StructureScene elsewhere;
  ZYNBaseUnknown* stranger = elsewhere.Build("Stranger");
  SessionScene session(structures);
  Helpers helpers;
  ZYNPLMBag bag;
  // Rows of the table point to this filter, so it is released at the end of the test, after the
  // last call that could use it.
  auto* unreadable = new UnreadableFilter;
  ZYNListValZYNPLMID car = Ids({vehicle["Car"]});
  // A valid load is prepared first; the refusals below must leave it in place.
  ASSERT_EQ(helpers->PrepareLoad(bag, nullptr, ZYNPLMQEState_Open, car, 5, 0), S_OK);

  struct Case {
    const char* name;
    std::vector<const ZYNBaseUnknown*> roots;
    // Appends a null identifier after those of `roots`, which Ids cannot produce from a component.
    bool nullId;
    ZYNIPLMQueryFilter* filter;
    // A plain number, so that rows can hold states outside the enumeration; it is cast at the
    // call.
    int state;
    int density;
    int flag;
    HRESULT expected;
  };
  // The filter itself can be made with a type nobody knows; the refusal comes when PrepareLoad is
  // given it.
  ZYNIPLMQueryFilter* unknownType = session.Filter({{"Product", "Spaceship"}, -1});
  // State 2, density 5 and flag 0 are the accepted values, and the argument rows change one thing
  // at a time. In the last row flag 1 is accepted too: the failure comes from the stranger and is
  // E_FAIL, not E_INVALIDARG. One such identifier refuses the whole list, even after a valid Car.
  const Case cases[] = {
      {"empty list", {}, false, nullptr, 2, 5, 0, E_INVALIDARG},
      {"state above the range", {vehicle["Car"]}, false, nullptr, 4, 5, 0, E_INVALIDARG},
      {"negative state", {vehicle["Car"]}, false, nullptr, -1, 5, 0, E_INVALIDARG},
      {"negative density", {vehicle["Car"]}, false, nullptr, 2, -1, 0, E_INVALIDARG},
      {"flag 2", {vehicle["Car"]}, false, nullptr, 2, 5, 2, E_INVALIDARG},
      {"filter of an unknown type", {vehicle["Car"]}, false, unknownType, 2, 5, 0, E_INVALIDARG},
      {"filter without types", {vehicle["Car"]}, false, unreadable, 2, 5, 0, E_INVALIDARG},
      {"null identifier", {vehicle["Car"]}, true, nullptr, 2, 5, 0, E_INVALIDARG},
      {"null identifier alone", {}, true, nullptr, 2, 5, 0, E_INVALIDARG},
      {"identifier of another structure",
       {vehicle["Car"], stranger},
       false,
       nullptr,
       2,
       5,
       1,
       E_FAIL},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ZYNListValZYNPLMID ids = Ids(row.roots);
    if (row.nullId) ids.Append(ZYNPLMID_Null);
    EXPECT_EQ(helpers->PrepareLoad(bag, row.filter, static_cast<ZYNPLMQEState>(row.state), ids,
                                   row.density, row.flag),
              row.expected);
  }
  // A failure injected from outside must leave the prepared load alone just as a refusal does.
  control::InjectResult("ZYNPLMSessionHelpers::PrepareLoad", E_OUTOFMEMORY, 1);
  EXPECT_EQ(helpers->PrepareLoad(bag, nullptr, ZYNPLMQEState_Open, car, 5, 0), E_OUTOFMEMORY);

  // Only the first load was recorded, and it is still the one to commit.
  EXPECT_EQ(session.Loads().size(), 1U);
  EXPECT_EQ(helpers->Commit(nullptr, nullptr), S_OK);
  EXPECT_THAT(Roots(helpers.helpers), ElementsAre(vehicle["Car"]));
  unreadable->Release();
}

TEST_F(PLMSessionTest, RecordedLoadKeepsWhatWasPassed) {
  StructureScene structures;
  Vehicle vehicle(structures);
  SessionScene session(structures);
  Helpers helpers;
  ZYNPLMBag bag;
  // No limit on types and a depth of 1, which the loaded list at the end depends on.
  ZYNIPLMQueryFilter* filter = session.Filter({{}, 1});
  ZYNListValZYNPLMID ids = Ids({vehicle["Body"], vehicle["Axle.2"]});
  control::ClearJournal();
  ASSERT_EQ(helpers->PrepareLoad(bag, filter, ZYNPLMQEState_Explore, ids, 0, 1), S_OK);
  // The journal writes every identifier, in order, apart by one space.
  const std::vector<control::JournalEntry> journal = control::Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back().call, "ZYNPLMSessionHelpers::PrepareLoad");
  ASSERT_EQ(journal.back().arguments.size(), 6U);
  // The identifiers are the fourth of the six arguments, hence index 3. Body was passed before
  // Axle.2 and must be written first.
  EXPECT_EQ(journal.back().arguments[3],
            SessionScene::IdText(SessionScene::Id(vehicle["Body"])) + " " +
                SessionScene::IdText(SessionScene::Id(vehicle["Axle.2"])));
  // A copy of the record, which does not follow later changes; it is therefore fetched again after
  // the commit.
  LoadRecord load = session.Loads().at(0);
  ASSERT_EQ(load.identifiers.size(), 2U);
  EXPECT_EQ(load.identifiers[0] == SessionScene::Id(vehicle["Body"]), 1);
  EXPECT_EQ(load.identifiers[1] == SessionScene::Id(vehicle["Axle.2"]), 1);
  EXPECT_EQ(load.filter, filter);
  // The record holds the state as a number, and Explore is 3.
  EXPECT_EQ(load.state, 3);
  EXPECT_EQ(load.densityLevel, 0);
  EXPECT_EQ(load.applyFilterOnExplore, 1);
  EXPECT_FALSE(load.committed);
  EXPECT_THAT(load.loaded, IsEmpty());

  ASSERT_EQ(helpers->Commit(nullptr, nullptr), S_OK);
  load = session.Loads().at(0);
  EXPECT_TRUE(load.committed);
  EXPECT_THAT(load.roots, ElementsAre("Body", "Axle.2"));
  // Roots come first in the order passed, and the instance Axle.2 brings its reference Axle at its
  // own depth, 0. Depth 1 therefore still takes in Hub and Wheel below Axle, next to Door and Seat
  // below Body.
  EXPECT_THAT(load.loaded, ElementsAre("Body", "Axle.2", "Axle", "Door.1", "Door", "Seat.1", "Seat",
                                       "Hub.1", "Hub", "Wheel.1", "Wheel"));
}

TEST_F(PLMSessionTest, GetRootsGivesTheLatestCommitOnly) {
  StructureScene structures;
  Vehicle vehicle(structures);
  SessionScene session(structures);
  Helpers helpers;
  ZYNPLMBag bag;
  // Depth 0 loads nothing below the roots, so the bag grows by the roots alone: two from the first
  // load and one from the second.
  ZYNIPLMQueryFilter* rootsAlone = session.Filter({{}, 0});
  ASSERT_EQ(Load(helpers.helpers, bag, rootsAlone, {vehicle["Car"], vehicle["Body"]}), S_OK);
  EXPECT_THAT(Roots(helpers.helpers), ElementsAre(vehicle["Car"], vehicle["Body"]));
  ASSERT_EQ(Load(helpers.helpers, bag, rootsAlone, {vehicle["Door"]}), S_OK);
  EXPECT_THAT(Roots(helpers.helpers), ElementsAre(vehicle["Door"]));
  EXPECT_EQ(bag.Size(), 3);  // the bag keeps everything it was given
}

TEST_F(PLMSessionTest, CommitFailsWithoutALoadToCommitAndLoadsNothing) {
  // Created outside the block and released last, because its errors are read after the scenes, the
  // helpers and the callback are gone.
  RecordingMonitor* monitor = new RecordingMonitor;
  {
    StructureScene structures;
    Vehicle vehicle(structures);
    Helpers helpers;
    RecordingCallback callback(structures);
    ZYNPLMBag bag;
    {
      // This scope ends before the second session scene is made, since two may not serve at the
      // same time. Bag, helpers and callback live outside it and are used again afterwards.
      SessionScene session(structures);
      // A successful commit uses up the prepared load, which is why the next Commit finds nothing
      // to do.
      ASSERT_EQ(Load(helpers.helpers, bag, nullptr, {vehicle["Seat"]}), S_OK);
      // Nothing prepared, then prepared into a bag that is gone.
      EXPECT_EQ(helpers->Commit(&callback, monitor), E_FAIL);
      {
        // The bag is destroyed at the end of this block while the load that names it is still
        // prepared. Commit must notice this and fail instead of filling it.
        ZYNPLMBag shortLived;
        ZYNListValZYNPLMID ids = Ids({vehicle["Car"]});
        ASSERT_EQ(helpers->PrepareLoad(shortLived, nullptr, ZYNPLMQEState_Open, ids, 5, 0), S_OK);
      }
      EXPECT_EQ(helpers->Commit(&callback, monitor), E_FAIL);
      // Prepared, then the session stops serving the structure.
      ZYNListValZYNPLMID ids = Ids({vehicle["Door"]});
      // The bag is still alive here, so the failure of the commit further down comes from the
      // identifier, which no longer leads to an object.
      ASSERT_EQ(helpers->PrepareLoad(bag, nullptr, ZYNPLMQEState_Open, ids, 5, 0), S_OK);
    }
    StructureScene other;
    other.Build("Other");
    SessionScene session(other);
    EXPECT_EQ(helpers->Commit(&callback, monitor), E_FAIL);
    // Three failed commits give three "end" calls and no "start": the callback hears of the
    // failure although loading never began.
    EXPECT_THAT(callback.calls,
                ElementsAre("end " + std::to_string(E_FAIL), "end " + std::to_string(E_FAIL),
                            "end " + std::to_string(E_FAIL)));
    // A failed commit leaves the roots of the last successful one in place, even after the session
    // that served them has ended.
    EXPECT_THAT(Roots(helpers.helpers), ElementsAre(vehicle["Seat"]));
  }
  ASSERT_EQ(monitor->errors.size(), 3U);
  EXPECT_EQ(monitor->errors[0], std::to_string(E_FAIL) + " no load is prepared");
  EXPECT_EQ(monitor->errors[1], std::to_string(E_FAIL) + " the load's bag is gone");
  // The text in front of this ending is left out of the comparison.
  EXPECT_TRUE(monitor->errors[2].ends_with(" names no object any more"));
  monitor->Release();
}

TEST_F(PLMSessionTest, InjectedAndSteeredAnswers) {
  StructureScene structures;
  Vehicle vehicle(structures);
  SessionScene session(structures);
  Helpers helpers;
  ZYNPLMBag bag;
  ZYNListValZYNPLMID ids = Ids({vehicle["Hub"]});
  ASSERT_EQ(helpers->PrepareLoad(bag, nullptr, ZYNPLMQEState_Open, ids, 5, 0), S_OK);
  // The injected failure comes before any loading: the bag stays empty and the load stays
  // prepared, so the same Commit succeeds when repeated.
  control::InjectResult("ZYNPLMSessionHelpers::Commit", E_ACCESSDENIED, 1);
  EXPECT_EQ(helpers->Commit(nullptr, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(bag.Size(), 0);
  EXPECT_EQ(helpers->Commit(nullptr, nullptr), S_OK);  // the load was still prepared
  EXPECT_THAT(Roots(helpers.helpers), ElementsAre(vehicle["Hub"]));

  // An injected failure gives an empty list, although Hub is still the committed root.
  control::InjectResult("ZYNPLMSessionHelpers::GetRoots", E_UNEXPECTED, 1);
  EXPECT_THAT(Roots(helpers.helpers, E_UNEXPECTED), IsEmpty());
  // A steered answer sets status and objects independently, so a failure can arrive with a filled
  // list, and S_OK with an empty one.
  session.AnswerRoots(E_FAIL, {vehicle["Car"], vehicle["Door"]});
  EXPECT_THAT(Roots(helpers.helpers, E_FAIL), ElementsAre(vehicle["Car"], vehicle["Door"]));
  session.AnswerRoots(S_OK, {});
  EXPECT_THAT(Roots(helpers.helpers), IsEmpty());
  // With the steered answer cleared, the committed root is back; neither injection nor steering
  // changed it.
  session.ClearRootsAnswer();
  EXPECT_THAT(Roots(helpers.helpers), ElementsAre(vehicle["Hub"]));
}

TEST_F(PLMSessionTest, NoSessionSceneNoObjects) {
  StructureScene structures;
  Vehicle vehicle(structures);
  Helpers helpers;
  ZYNPLMBag bag;
  // Identifiers can be made without a session scene, but nothing is there to turn them into
  // objects, so PrepareLoad fails.
  ZYNListValZYNPLMID ids = Ids({vehicle["Car"]});
  EXPECT_EQ(helpers->PrepareLoad(bag, nullptr, ZYNPLMQEState_Open, ids, 5, 0), E_FAIL);
}

// The session scene refuses what it cannot stand for, naming it, and a list
// of identifiers has positions 1 to its size only.
TEST_F(PLMSessionDeathTest, SessionSceneAndIdentifierListMisuseIsNamed) {
  StructureScene structures;
  Vehicle vehicle(structures);
  // EXPECT_DEATH runs its statement in a child process, so neither scene ever exists in this one
  // and the later statements can make their own.
  EXPECT_DEATH(
      {
        SessionScene first(structures);
        SessionScene second(structures);
      },
      "session scene: another session scene is serving already");
  EXPECT_DEATH(SessionScene::Id(nullptr), "session scene: the identifier of a null component");
  // S_FALSE is a success code as well, so being different from S_OK is not enough for a failing
  // identificator.
  for (const HRESULT status : {S_OK, S_FALSE}) {
    EXPECT_DEATH(
        {
          SessionScene session(structures);
          session.FailingIdentificator(status);
        },
        "session scene: a failing identificator needs a failure status");
  }

  ZYNListValZYNPLMID ids = Ids({vehicle["Car"], vehicle["Axle"]});
  EXPECT_EQ(ids[1] == SessionScene::Id(vehicle["Car"]), 1);
  EXPECT_EQ(ids[2] == SessionScene::Id(vehicle["Axle"]), 1);
  EXPECT_DEATH(ids[0], "ZYNListValZYNPLMID: position 0 outside 1..2");
  EXPECT_DEATH(ids[3], "ZYNListValZYNPLMID: position 3 outside 1..2");
  for (const ZYNCollec::MemoryHandling handling :
       {ZYNCollec::KeepAllocatedMemory, ZYNCollec::ReleaseAllocatedMemory}) {
    // Works on a copy, so `ids` still has its two entries for the second way of handling memory.
    ZYNListValZYNPLMID emptied = ids;
    emptied.RemoveAll(handling);
    EXPECT_EQ(emptied.Size(), 0);
    // An empty list reports its range as 1..0, meaning that no position is valid.
    EXPECT_DEATH(emptied[1], "ZYNListValZYNPLMID: position 1 outside 1..0");
  }

  // One scene after another is no misuse.
  { const SessionScene first(structures); }
  // The first scene was destroyed at the end of its block, so this one may start serving.
  const SessionScene second(structures);
}

TEST_F(PLMSessionTest, FailedAllocationGivesNoHelpers) {
  // Makes the next allocation fail, and new then gives null instead of throwing.
  control::FailAllocation(1);
  EXPECT_EQ(new ZYNPLMSessionHelpers(), nullptr);
  Helpers helpers;
  // The failed attempt left no live object behind, and the allocation after it succeeded, so this
  // one object is all there is.
  EXPECT_EQ(control::LiveObjects().size(), 1U);
  EXPECT_STREQ(helpers->IsA(), "ZYNPLMSessionHelpers");
}

TEST_F(PLMSessionTest, CloudEnvironmentIsWhenTheVariableIsOne) {
  struct Case {
    const char* value;
    unsigned char expected;
  };
  // The value must be exactly "1": empty, "0" and "yes" all count as no. A null value stands for
  // the variable being unset.
  for (const Case& row :
       {Case{"1", 1}, Case{"0", 0}, Case{"", 0}, Case{"yes", 0}, Case{nullptr, 0}}) {
    SCOPED_TRACE(row.value == nullptr ? "unset" : row.value);
    SetEnv("ZYNHOST_CLOUD", row.value);
    EXPECT_EQ(ZYNUNIFinderServices::IsCloudEnvironment(), row.expected);
  }
  // The last row left the variable unset, so an answer of 1 can come from the injection alone.
  control::InjectResult("ZYNUNIFinderServices::IsCloudEnvironment", 1, 1);
  EXPECT_EQ(ZYNUNIFinderServices::IsCloudEnvironment(), 1);
  // Five rows and the injected call make six.
  EXPECT_EQ(control::JournalCount("ZYNUNIFinderServices::IsCloudEnvironment"), 6U);
}

}  // namespace
}  // namespace zyntest
