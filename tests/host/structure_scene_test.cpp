// tests/host/structure_scene_test.cpp - the host's product structures, navigator trees, PLM types
// and highlight provider.
#include "host/structure/structure_scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "platform/base_unknown_var.h"
#include "platform/highlight_provider.h"
#include "platform/navigator_tree.h"
#include "platform/plm_component.h"
#include "platform/plm_type.h"
#include "platform/system_services.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"
#include "tests/support/vehicle_structure.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using StructureSceneTest = HostTest;
using StructureSceneDeathTest = HostTest;

// The names of a node's children, through ZYNINavigateObject.
std::vector<std::string> ChildNames(const Vehicle& vehicle, ZYNBaseUnknown* node) {
  // The _var constructor asks the node for the interface and stays null when it is not answered.
  // Returning a marker string instead of failing lets the caller's ElementsAre show the missing
  // interface among the names it compares.
  ZYNINavigateObject_var navigation(node);
  if (navigation == nullptr) return {"no navigation"};
  // The caller owns the list GetChildNodes returns, so the unique_ptr deletes it. The list holds
  // _var elements, which give back their own references when it goes.
  std::unique_ptr<ZYNListValZYNBaseUnknown_var> children(navigation->GetChildNodes());
  std::vector<std::string> names;
  // Platform lists count from 1 to Size() inclusive, unlike the std::vector being filled; the same
  // holds for each list read in these tests.
  for (int i = 1; i <= children->Size(); ++i) names.push_back(vehicle.NameOf((*children)[i].Get()));
  return names;
}

// Reads one attribute and folds status and value into one string. A success gives the bare value,
// such as "1"; a failure gives "failed:" and whatever the value holds then. Because the value
// starts as "untouched", "failed:untouched" also proves that the failing call wrote nothing, and
// "no attributes" means the interface itself was not answered.
std::string Attribute(ZYNBaseUnknown* object, const char* name) {
  ZYNIQXRNavObjAttrRead_var attributes(object);
  if (attributes == nullptr) return "no attributes";
  ZYNUnicodeString value("untouched");
  const HRESULT status = attributes->GetAttrValue(name, value);
  // SUCCEEDED takes S_FALSE for a success as well, so such a status would not show in the string.
  return (SUCCEEDED(status) ? "" : "failed:") + std::string(value.ConvertToChar());
}

// The occurrences a navigate object lists, by name; each reference is given back.
std::vector<std::string> OccurrenceNames(const Vehicle& vehicle, ZYNBaseUnknown* navigate) {
  ZYNListPtrZYNIImmOccurrenceNavigate occurrences;
  // A navigate object is asked for both interfaces and the instance one is preferred. When it is
  // null the reference one is used unchecked, so the object passed in must answer at least one of
  // the two.
  ZYNIImmInstanceNavigate_var instance(navigate);
  ZYNIImmReferenceNavigate_var reference(navigate);
  const HRESULT status = instance != nullptr ? instance->GetOccurrences(occurrences)
                                             : reference->GetOccurrences(occurrences);
  EXPECT_EQ(status, S_OK);
  std::vector<std::string> names;
  for (int i = 1; i <= occurrences.Size(); ++i) {
    auto* occurrence = static_cast<ZYNIImmOccurrenceNavigate*>(occurrences[i]);
    // Taken through the navigation interface, the name comes back with a leading '^', as in
    // "^Car/Axle.1/Hub.1", while the same occurrence listed by the scene or as a child node has
    // none. Expected lists must follow the route by which the object was reached.
    names.push_back(vehicle.NameOf(occurrence));
    // The name is read first, because this gives back the reference the list handed over and the
    // pointer must not be used afterwards.
    occurrence->Release();
  }
  return names;
}

// Ids run from 1 to the number of components: either side of that range, as
// a name never given, names no component.
TEST_F(StructureSceneDeathTest, IdOrNameThatNamesNoComponentIsMisuse) {
  scene::StructureScene scene;
  // Making the Vehicle builds the sample structure in the scene; without it no id would name a
  // component.
  const Vehicle vehicle(scene);
  EXPECT_EQ(scene.Id(scene.Component(1)), 1);
  EXPECT_EQ(scene.Id(scene.Component(kVehicleComponents)), kVehicleComponents);
  // EXPECT_DEATH runs its statement in a child process, so the scene here survives and can serve
  // the next check. The message is a regular expression matched against what the child writes to
  // stderr.
  EXPECT_DEATH(scene.Component(0), "structure scene: no component of id 0");
  EXPECT_DEATH(scene.Component(-1), "structure scene: no component of id -1");
  EXPECT_DEATH(scene.Component(kVehicleComponents + 1),
               "structure scene: no component of id " + std::to_string(kVehicleComponents + 1));
  EXPECT_DEATH(scene.Component("Axle.3"), "structure scene: no component named 'Axle.3'");
}

// A description that cannot be read, a name taken, an instance where a
// reference belongs, and objects the scene did not make are misuse, named.
TEST_F(StructureSceneDeathTest, MalformedDescriptionsAndForeignObjectsAreMisuse) {
  // Each row is one misuse: a label for the trace, the steps that lead to it, and the message the
  // process must die with. The steps before the last must succeed, or the row would die with
  // another message.
  const struct {
    const char* what;
    std::function<void(scene::StructureScene&)> build;
    const char* message;
  } rows[] = {
      {"empty description", [](scene::StructureScene& s) { s.Build(""); },
       "structure description: no statement"},
      {"only separators", [](scene::StructureScene& s) { s.Build(" ;\n ; \t"); },
       "structure description: no statement"},
      {"no ':' before children", [](scene::StructureScene& s) { s.Build("Car Axle"); },
       "structure description: ':' expected after the reference in 'Car Axle'"},
      {"no name", [](scene::StructureScene& s) { s.Build("Car: Axle; : Wheel"); },
       "structure description: a name is missing in ': Wheel'"},
      {"no type after '@'", [](scene::StructureScene& s) { s.Build("Car@: Axle"); },
       "structure description: a type is missing after '@' in 'Car@: Axle'"},
      {"an instance as a reference",
       [](scene::StructureScene& s) {
         // The first description makes Axle.1 as an instance of Axle; the second then puts that
         // name where a reference must stand.
         s.Build("Car: Axle");
         s.Build("Axle.1: Wheel");
       },
       "structure description: 'Axle.1' names an instance"},
      {"empty name", [](scene::StructureScene& s) { s.Reference(""); },
       "product structure: the component name '' is empty or taken"},
      {"taken name",
       [](scene::StructureScene& s) {
         s.Reference("Car");
         // A different type does not make the name free: names are unique among components
         // whatever their type.
         s.Reference("Car", "Part");
       },
       "product structure: the component name 'Car' is empty or taken"},
      {"instance in an instance",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* car = s.Build("Car: Axle");
         // The parent is wrong here: Axle.1 is an instance, while car is a proper reference to
         // instantiate. The next row swaps the two arguments, so that each is checked on its own.
         s.Instance(s.Component("Axle.1"), car);
       },
       "product structure: an instance needs a parent reference and a reference to instantiate"},
      {"instance of an instance",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* car = s.Build("Car: Axle");
         s.Instance(car, s.Component("Axle.1"));
       },
       "product structure: an instance needs a parent reference and a reference to instantiate"},
      {"name of a null component", [](scene::StructureScene& s) { s.Name(nullptr); },
       "structure scene: not a PLM component"},
      {"tree opened in a component",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* car = s.Build("Car");
         s.Open(car, car);
       },
       "structure scene: not a navigator tree"},
      {"instance opened as a root",
       [](scene::StructureScene& s) {
         s.Build("Car: Axle");
         s.Open(s.Tree("T"), s.Component("Axle.1"));
       },
       "navigator tree T: only a reference opens as a root"},
      {"occurrence not shown",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* tree = s.Tree("T");
         s.Open(tree, s.Build("Car: Axle"));
         // Car holds a single Axle, so the tree shows Car and Car/Axle.1, and the path ending in
         // Axle.2 finds nothing.
         s.Occurrence(tree, "Car/Axle.2");
       },
       "structure scene: no occurrence 'Car/Axle.2'"},
      {"occurrence of a closed tree",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* tree = s.Tree("T");
         s.Open(tree, s.Build("Car: Axle"));
         s.Close(tree);
         // Even the root's path, valid until the closing, is refused afterwards.
         s.Occurrence(tree, "Car");
       },
       "structure scene: no occurrence 'Car'"},
      {"navigate of a component",
       [](scene::StructureScene& s) { s.OccurrenceNavigate(s.Build("Car")); },
       "structure scene: not an occurrence"},
      {"navigate of null", [](scene::StructureScene& s) { s.OccurrenceNavigate(nullptr); },
       "structure scene: not an occurrence"},
      {"binding to null",
       [](scene::StructureScene& s) {
         s.Bind(nullptr, s.Build("Car"), IID_ZYNIPLMComponent, nullptr);
       },
       "structure scene: nothing to bind"},
      {"binding nothing",
       [](scene::StructureScene& s) {
         s.Bind(s.Build("Car"), nullptr, IID_ZYNIPLMComponent, nullptr);
       },
       "structure scene: nothing to bind"},
      {"no memory for a component",
       [](scene::StructureScene& s) {
         // The count tells which allocation from here on fails, 1 being the next. It must be set
         // right before the call under test, since allocations made in between would use it up.
         control::FailAllocation(1);
         s.Reference("Car");
       },
       "product structure: no memory for a component"},
      {"no memory for the first tree's extension of a root",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* car = s.Build("Car");
         ZYNBaseUnknown* tree = s.Tree("T");
         // Car and tree are made before the fault is set, so the first allocation counted is
         // Open's own: the extension that the root component receives.
         control::FailAllocation(1);
         s.Open(tree, car);
       },
       "no memory for a zynhost::PLMComponent extension"},
      {"no memory for an occurrence",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* car = s.Build("Car");
         ZYNBaseUnknown* tree = s.Tree("T");
         // With 2, the extension is still allocated and the next allocation, the occurrence,
         // fails. This row and the one before thus fix the order in which Open allocates; a new
         // allocation in Open would shift both.
         control::FailAllocation(2);
         s.Open(tree, car);
       },
       "navigator tree T: no memory for an occurrence"},
      {"no memory for a folder",
       [](scene::StructureScene& s) {
         ZYNBaseUnknown* tree = s.Tree("T");
         control::FailAllocation(1);
         s.Folder(tree, "F");
       },
       "navigator tree T: no memory for a folder"},
      {"null answer for null",
       [](scene::StructureScene& s) { s.AnswerNullInterface(nullptr, IID_ZYNIPLMComponent); },
       "structure scene: no object to answer for"},
  };
  for (const auto& row : rows) {
    // The trace adds the row's label to a failure, which would otherwise point at the same line
    // for all rows.
    SCOPED_TRACE(row.what);
    // The scene is built inside the statement, so it exists in the dying child process alone. No
    // row can leave components, trees or a pending allocation fault to the next one.
    EXPECT_DEATH(
        {
          scene::StructureScene scene;
          row.build(scene);
        },
        row.message);
  }
}

TEST_F(StructureSceneTest, DescriptionBuildsComponentsWithIdsNamesMarksAndChildren) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  // References in the order of first mention, then the instances.
  const std::vector<std::string> expected = {"Car",   "Axle",    "Body",   "Hub",    "Wheel",
                                             "Door",  "Seat",    "Axle.1", "Axle.2", "Body.1",
                                             "Hub.1", "Wheel.1", "Door.1", "Seat.1"};
  // Asserted rather than expected, because the loop below indexes the vector up to
  // kVehicleComponents - 1 and would run past its end if the sizes differed.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kVehicleComponents));
  for (int id = 1; id <= kVehicleComponents; ++id) {
    // Ids start at 1 and the vector at 0: id 8 is expected[7], "Axle.1", the first instance after
    // the seven references. Both directions, id to name and name to id, are checked.
    EXPECT_EQ(scene.Name(scene.Component(id)), expected[id - 1]);
    EXPECT_EQ(scene.Id(scene.Component(expected[id - 1])), id);
  }
  EXPECT_EQ(vehicle.car, vehicle["Car"]);

  // The mark is read from the instance, not from the reference it instantiates: Body.1 answers
  // "1", while Body has no such attribute and fails without touching the value.
  EXPECT_EQ(Attribute(vehicle["Body.1"], "IsRoot"), "1");
  EXPECT_EQ(Attribute(vehicle["Body"], "IsRoot"), "failed:untouched");
  scene.SetAttribute(vehicle["Body"], "Colour", "blue");
  EXPECT_EQ(Attribute(vehicle["Body"], "Colour"), "blue");

  // A reference's children are its instances; an instance's, those of the
  // reference it instantiates, so that Hub.1 is reached under both axles.
  EXPECT_THAT(ChildNames(vehicle, vehicle.car), ElementsAre("Axle.1", "Axle.2", "Body.1"));
  EXPECT_THAT(ChildNames(vehicle, vehicle["Axle.1"]), ElementsAre("Hub.1", "Wheel.1"));
  EXPECT_THAT(ChildNames(vehicle, vehicle["Axle.2"]), ElementsAre("Hub.1", "Wheel.1"));
  EXPECT_THAT(ChildNames(vehicle, vehicle["Wheel.1"]), ElementsAre());

  ZYNIPLMComponent_var component(vehicle["Hub.1"]);
  ZYNIAdpType* type = nullptr;
  // Cleared right before the call so that the journal's first entry is this call and none of those
  // made while building the vehicle.
  control::ClearJournal();
  ASSERT_EQ(component->GetComponentAdpType(&type), S_OK);
  // The journal gives the status and the type handed back.
  const std::vector<control::JournalEntry> journal = control::Journal();
  // Guards front(), which is undefined on an empty vector.
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front().call, "ZYNIPLMComponent::GetComponentAdpType");
  EXPECT_EQ(journal.front().result, "S_OK, " + control::JournalName(type));
  ZYNPLMTypeId typeId;
  EXPECT_EQ(type->GetPLMTypeId(typeId), S_OK);
  EXPECT_STREQ(typeId.GetName(), "ProductInstance");
  // The type was handed back with a reference for the caller, which ends here once its id has been
  // read.
  type->Release();
}

TEST_F(StructureSceneTest, TreeListsOccurrencesInTreeOrderAndGivesNavigateObjects) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  std::vector<std::string> all;
  // Asking by the reference Hub finds the occurrences of its instance. One instance, Hub.1, gives
  // two of them, since Axle is instantiated twice and each axle shows its content anew.
  for (ZYNBaseUnknown* occurrence : scene.Occurrences(vehicle.tree, vehicle["Hub"])) {
    all.push_back(vehicle.NameOf(occurrence));
  }
  EXPECT_THAT(all, ElementsAre("Car/Axle.1/Hub.1", "Car/Axle.2/Hub.1"));
  EXPECT_EQ(scene.OccurrenceCount(vehicle.tree), kVehicleOccurrences.size());
  EXPECT_THAT(ChildNames(vehicle, vehicle.Occurrence("Car/Axle.2")),
              ElementsAre("Car/Axle.2/Hub.1", "Car/Axle.2/Wheel.1"));
  EXPECT_EQ(Attribute(vehicle.Occurrence("Car/Axle.2/Wheel.1"), "IsRoot"), "1");  // its instance's

  ZYNIQXRNavTOS_var tree(vehicle.tree);
  struct Lookup {
    const char* component;
    const char* kind;
    std::vector<std::string> occurrences;
  };
  // The rows cover an instance shown twice, a reference reached through its instances, the root,
  // which is a reference with no instance above it, and an instance shown once.
  const std::vector<Lookup> lookups = {
      {"Hub.1", "instance", {"^Car/Axle.1/Hub.1", "^Car/Axle.2/Hub.1"}},
      {"Wheel", "reference", {"^Car/Axle.1/Wheel.1", "^Car/Axle.2/Wheel.1"}},
      {"Car", "reference", {"^Car"}},
      {"Body.1", "instance", {"^Car/Body.1"}},
  };
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(lookup.component);
    // Declared inside the loop so that each lookup starts from null and the check below cannot
    // pass on the object of the row before.
    ZYNBaseUnknown* navigate = nullptr;
    ASSERT_EQ(tree->GetNavigateObject(vehicle[lookup.component], navigate), S_OK);
    ASSERT_NE(navigate, nullptr);
    // Compares two truths: the object answers the instance interface exactly when the component is
    // an instance. Reference rows therefore fail if it answers both interfaces.
    EXPECT_EQ(ZYNIImmInstanceNavigate_var(navigate) != nullptr,
              std::string(lookup.kind) == "instance");
    EXPECT_THAT(OccurrenceNames(vehicle, navigate), ElementsAreArray(lookup.occurrences));
    navigate->Release();
  }

  // What the tree does not show gives a failure and nothing.
  ZYNBaseUnknown* spare = scene.Reference("Spare");
  auto* widget = new Widget;
  // Spare is a proper component that no opened root contains, and the widget is no component at
  // all. The tree treats both alike, with E_FAIL; a null pointer is told apart by E_INVALIDARG.
  for (ZYNBaseUnknown* unknown : {spare, static_cast<ZYNBaseUnknown*>(widget)}) {
    ZYNBaseUnknown* navigate = nullptr;
    EXPECT_EQ(tree->GetNavigateObject(unknown, navigate), E_FAIL);
    EXPECT_EQ(navigate, nullptr);
  }
  ZYNBaseUnknown* navigate = nullptr;
  EXPECT_EQ(tree->GetNavigateObject(nullptr, navigate), E_INVALIDARG);
  // The test holds the widget's creation reference and gives it back itself, since the scene never
  // took the object over.
  widget->Release();
}

TEST_F(StructureSceneTest, OccurrencesKnowTheirParentsAndUINodes) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  ZYNIImmOccurrenceNavigate_var hub(vehicle.Occurrence("Car/Axle.1/Hub.1"));
  std::vector<std::string> parents;
  ZYNIImmOccurrenceNavigate* parent = nullptr;
  ASSERT_EQ(hub->GetParentOccurrence(parent), S_OK);
  // Each step hands back a parent with a reference. The next one is fetched before the current one
  // is released, since the call is made on the current one. From Hub.1 the walk gives Axle.1, then
  // Car, then null, which ends it.
  while (parent != nullptr) {
    parents.push_back(vehicle.NameOf(parent));
    ZYNIImmOccurrenceNavigate* above = nullptr;
    parent->GetParentOccurrence(above);
    parent->Release();
    parent = above;
  }
  EXPECT_THAT(parents, ElementsAre("^Car/Axle.1", "^Car"));
  ZYNIImmOccurrenceNavigate_var top(vehicle.Occurrence("Car"));
  parent = top.Get();  // not null: the top must set it to null
  EXPECT_EQ(top->GetParentOccurrence(parent), S_FALSE);
  EXPECT_EQ(parent, nullptr);

  // UI nodes: each occurrence's parent node is its parent occurrence's; the
  // root's is the folder, then the tree's own node, then nothing.
  std::vector<std::string> nodes;
  ZYNIImmUITreeNode_var node(vehicle.Occurrence("Car/Axle.1"));
  // The first assignment already moves to the parent, so the starting occurrence, Car/Axle.1, is
  // not in the list.
  for (node = node->GetParentNode(); node != nullptr; node = node->GetParentNode()) {
    // GetImpl goes from the interface to the object behind it, so the names here come without the
    // '^' that the navigation interface gives above.
    nodes.push_back(vehicle.NameOf(node->GetImpl()));
  }
  EXPECT_THAT(nodes, ElementsAre("Car", "Products", "Navigator"));

  // A tree can be made whose occurrences lack the UI node interface. Navigation must still be
  // answered, so code that needs a UI node has to check for it separately.
  ZYNBaseUnknown* plain = scene.Tree("Plain", {.uiNodes = false});
  scene.Open(plain, vehicle["Axle"]);
  EXPECT_EQ(ZYNIImmUITreeNode_var(scene.Occurrence(plain, "Axle/Hub.1")), nullptr);
  EXPECT_NE(ZYNIImmOccurrenceNavigate_var(scene.Occurrence(plain, "Axle/Hub.1")), nullptr);
}

TEST_F(StructureSceneTest, RootsLieInTheirTreeUntilItCloses) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  // The null in the middle must keep its place: the set gives three members with the second one
  // null, rather than two.
  ZYNBaseUnknown* set = scene.ComponentsSet({vehicle.car, nullptr, vehicle["Body"]});
  ZYNIPLMComponentsSet_var components(set);
  ZYNListPtrZYNIPLMComponent members;
  ASSERT_EQ(components->GetComponents(members), S_OK);
  ASSERT_EQ(members.Size(), 3);
  // An interface pointer may differ in address from its object, so the comparison goes through the
  // implementation.
  EXPECT_EQ(static_cast<ZYNBaseUnknown*>(static_cast<ZYNIPLMComponent*>(members[1]))->GetImpl(),
            vehicle.car);
  EXPECT_EQ(members[2], nullptr);
  // Taken while the member list still holds its reference to car. Car is in the set once, so
  // releasing the members must lower the count by exactly one, which proves that GetComponents
  // adds one reference for each non-null member.
  const int carReferences = control::ReferenceCount(vehicle.car);
  for (int i = 1; i <= members.Size(); ++i) {
    if (members[i] != nullptr) static_cast<ZYNIPLMComponent*>(members[i])->Release();
  }
  EXPECT_EQ(control::ReferenceCount(vehicle.car), carReferences - 1);

  EXPECT_EQ(ZYNIImmContainedObject_var(vehicle["Body"]), nullptr);  // never opened
  // Opening as a root is what gives a component this interface. Body is shown in the tree through
  // Body.1 but was not opened itself, so it has none.
  ZYNIImmContainedObject_var contained(vehicle.car);
  ASSERT_NE(contained, nullptr);
  ZYNBaseUnknown* container = nullptr;
  ASSERT_EQ(contained->GetContainer(container), S_OK);
  EXPECT_EQ(container, vehicle.tree);
  EXPECT_NE(ZYNIQXRNavTOS_var(container), nullptr);
  container->Release();

  scene.Close(vehicle.tree);
  // The variable still holds the tree's address from the call above, so finding it null afterwards
  // shows that the call clears it and does not merely leave it alone.
  EXPECT_EQ(contained->GetContainer(container), S_FALSE);
  EXPECT_EQ(container, nullptr);
  EXPECT_THAT(ChildNames(vehicle, vehicle.tree), ElementsAre());
}

// A closed tree knows none of the occurrences it showed, by instance, by
// reference or by path, and a tree opened again shows only what it opened
// since.
TEST_F(StructureSceneTest, ClosedTreeForgetsItsOccurrencesAndOpensAfresh) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  // Taken before the closing, so that the lookups below go through an interface the caller already
  // held.
  const ZYNIQXRNavTOS_var tos(vehicle.tree);
  ASSERT_NE(tos, nullptr);
  // Keeps a reference to the folder across Close; without it the check on the folder's parent node
  // could read a destroyed object.
  const ZYNBaseUnknown_var folder(vehicle.folder);
  ASSERT_NE(ZYNIImmUITreeNode_var(vehicle.folder)->GetParentNode(), nullptr);
  EXPECT_THAT(ChildNames(vehicle, vehicle.tree), ElementsAre("Car"));
  scene.Close(vehicle.tree);
  EXPECT_EQ(scene.OccurrenceCount(vehicle.tree), 0U);
  EXPECT_TRUE(scene.TreeOccurrences(vehicle.tree).empty());
  EXPECT_TRUE(scene.Occurrences(vehicle.tree, vehicle["Hub.1"]).empty());
  EXPECT_TRUE(scene.Occurrences(vehicle.tree, vehicle["Hub"]).empty());
  ZYNBaseUnknown* navigate = nullptr;
  // The instance and the reference are both asked for, so that neither kind of lookup can keep
  // entries of the closed tree.
  EXPECT_EQ(tos->GetNavigateObject(vehicle["Hub.1"], navigate), E_FAIL);
  EXPECT_EQ(tos->GetNavigateObject(vehicle["Hub"], navigate), E_FAIL);
  EXPECT_EQ(navigate, nullptr);

  // Its folders, held past the closing, hang below nothing.
  EXPECT_EQ(ZYNIImmUITreeNode_var(vehicle.folder)->GetParentNode(), nullptr);

  // Axle was shown before below Car; opened as a root it gets new paths starting at "Axle". The
  // single match for Hub.1 shows that the two earlier occurrences have not come back.
  scene.Open(vehicle.tree, vehicle["Axle"]);
  EXPECT_EQ(scene.Occurrences(vehicle.tree, vehicle["Hub.1"]),
            std::vector<ZYNBaseUnknown*>{scene.Occurrence(vehicle.tree, "Axle/Hub.1")});
  EXPECT_EQ(scene.Occurrences(vehicle.tree, vehicle["Hub"]),
            std::vector<ZYNBaseUnknown*>{scene.Occurrence(vehicle.tree, "Axle/Hub.1")});
  EXPECT_EQ(scene.OccurrenceCount(vehicle.tree), 3U);  // Axle, Axle/Hub.1, Axle/Wheel.1
}

TEST_F(StructureSceneTest, SelfContainingStructureStopsTheTreeButNotTheChildren) {
  scene::StructureScene scene;
  ZYNBaseUnknown* loop = scene.Build("Loop: Part Loop");
  // Loop holds an instance of itself. Open shows Loop.1 once and does not go into it, which keeps
  // the tree finite.
  ZYNBaseUnknown* tree = scene.Tree("T");
  scene.Open(tree, loop);
  EXPECT_EQ(scene.OccurrenceCount(tree), 3U);  // Loop, Loop/Part.1, Loop/Loop.1 (not expanded)
  ZYNINavigateObject_var navigation(scene.Component("Loop.1"));
  std::unique_ptr<ZYNListValZYNBaseUnknown_var> children(navigation->GetChildNodes());
  // Loop.1 lists the children of the reference it instantiates, Part.1 and Loop.1 itself. Child
  // nodes are thus not cut off at a repeat, and a caller that walks them down needs its own stop.
  ASSERT_EQ(children->Size(), 2);
  EXPECT_EQ((*children)[2].Get(), scene.Component("Loop.1"));  // its own child
}

// What a tool needs to name a scene as the host does, without ever being
// misuse: the size an opening would make, measured by the walk Open takes,
// the names the tree gives, and lookups that answer null for a free name.
TEST_F(StructureSceneTest, TreesAreMeasuredBeforeOpeningAndListedByTheirNames) {
  scene::StructureScene scene;
  // '@Part' sets the type of Axle, where the others get "Product", and '*' marks its instances as
  // PLM roots, as the listing below shows. Loop is numbered by reference: Loop.1 lies in Car and
  // Loop.2 in Loop.
  ZYNBaseUnknown* car = scene.Build("Car: Axle Axle Loop; Axle*@Part: Wheel; Loop: Loop");
  // FindComponent answers null for a name that is free, where Component would end the process.
  EXPECT_EQ(scene.FindComponent("Axle.3"), nullptr);
  EXPECT_EQ(scene.FindComponent("Axle.2"), scene.Component("Axle.2"));
  // Axle.1 and Axle.2 exist, so the next instance would be Axle.3; a name that is given comes back
  // as it is.
  EXPECT_EQ(scene.InstanceName(scene.Component("Axle"), ""), "Axle.3");
  EXPECT_EQ(scene.InstanceName(scene.Component("Axle"), "Spare"), "Spare");

  // Car, two axles with a wheel each, Loop.1 and its own Loop.2 (a leaf):
  // 7 occurrences, whose paths hold 1 + 2 + 3 + 2 + 3 + 2 + 3 elements.
  const scene::TreeSize unbounded{1000, 1000};
  const scene::TreeSize size = scene.OpeningSize(car, unbounded);
  EXPECT_EQ(size.occurrences, 7U);
  EXPECT_EQ(size.pathElements, 16U);
  // Counting stops at the first figure above its limit: after 3 the fourth occurrence is still
  // counted, then the walk ends. A result greater than the limit therefore means too large, not
  // the true size.
  EXPECT_EQ(scene.OpeningSize(car, {3, 1000}).occurrences, 4U) << "counting goes on past its limit";
  // Depth first, Car adds 1, Axle.1 adds 2 and its Wheel.1 adds 3: the sum passes 5 at 6 and the
  // walk ends there.
  EXPECT_EQ(scene.OpeningSize(car, {1000, 5}).pathElements, 6U);
  // A figure the limit leaves out is 0: nothing past the root.
  EXPECT_EQ(scene.OpeningSize(car, {.occurrences = 1000}).occurrences, 1U);

  ZYNBaseUnknown* tree = scene.Tree("T");
  scene.Open(tree, car);
  std::vector<std::string> listed;
  for (const scene::TreeOccurrence& shown : scene.TreeOccurrences(tree)) {
    // The path in the listing must lead back to the same occurrence, so a listed path can be
    // passed to Occurrence as it stands.
    EXPECT_EQ(shown.occurrence, scene.Occurrence(tree, shown.path));
    // Each line reads depth, name, path, reference type and instance type. Nothing follows the
    // slash for the root, which has no instance.
    listed.push_back(std::to_string(shown.depth) + " " + shown.name + " " + shown.path + " " +
                     shown.type + "/" + shown.instanceType + (shown.plmRoot ? " root" : ""));
  }
  EXPECT_THAT(listed,
              ElementsAre("0 Car Car Product/", "1 Axle.1 Car/Axle.1 Part/ProductInstance root",
                          "2 Wheel.1 Car/Axle.1/Wheel.1 Product/ProductInstance",
                          "1 Axle.2 Car/Axle.2 Part/ProductInstance root",
                          "2 Wheel.1 Car/Axle.2/Wheel.1 Product/ProductInstance",
                          "1 Loop.1 Car/Loop.1 Product/ProductInstance",
                          "2 Loop.2 Car/Loop.1/Loop.2 Product/ProductInstance"));
  EXPECT_EQ(listed.size(), size.occurrences);
}

TEST_F(StructureSceneTest, OccurrenceHeldPastItsSceneIsAnOrphan) {
  // Declared outside the block so that the reference outlives the scene and its trees.
  ZYNBaseUnknown_var kept;
  {
    scene::StructureScene scene;
    Vehicle vehicle(scene);
    kept = vehicle.Occurrence("Car/Axle.1/Hub.1");
  }
  ZYNIImmOccurrenceNavigate_var navigation(kept.Get());
  ZYNIImmOccurrenceNavigate* parent = nullptr;
  EXPECT_EQ(navigation->GetParentOccurrence(parent), S_FALSE);
  EXPECT_EQ(ZYNIImmUITreeNode_var(kept.Get())->GetParentNode(), nullptr);
  // The interface is still answered, or this would give "no attributes"; the read fails because
  // the component behind the occurrence is no longer reached.
  EXPECT_EQ(Attribute(kept.Get(), "IsRoot"), "failed:untouched");
}

// What a scene steered or linked ends with it: a component held past it
// answers its queries again and has no children left, an instance held past
// it neither, and a set of components held past it holds none.
TEST_F(StructureSceneTest, ComponentAndSetHeldPastTheirSceneAreNoLongerSteered) {
  ZYNBaseUnknown_var component;
  ZYNBaseUnknown_var instance;
  ZYNBaseUnknown_var set;
  {
    scene::StructureScene scene;
    ZYNBaseUnknown* car = scene.Build("Car: Axle; Axle: Wheel");
    component = car;
    instance = scene.Component("Axle.1");
    set = scene.ComponentsSet({car});
    // Set while the scene lives, and checked at once, so that the query answered after the block
    // proves the steering ended with the scene.
    scene.AnswerNullInterface(car, IID_ZYNINavigateObject);
    EXPECT_EQ(ZYNINavigateObject_var(car), nullptr);
  }
  for (const ZYNBaseUnknown_var& held : {component, instance}) {
    const ZYNINavigateObject_var navigation(held.Get());
    ASSERT_NE(navigation, nullptr);
    // The list must still be given, only empty, so code that reads Size() without a null check
    // keeps working on such a component.
    const std::unique_ptr<ZYNListValZYNBaseUnknown_var> children(navigation->GetChildNodes());
    EXPECT_EQ(children->Size(), 0);
  }
  ZYNListPtrZYNIPLMComponent members;
  EXPECT_EQ(ZYNIPLMComponentsSet_var(set.Get())->GetComponents(members), S_OK);
  EXPECT_EQ(members.Size(), 0);
}

// An extension bound through any object of a component answers for that
// component, takes over its creator's reference and goes with the component.
TEST_F(StructureSceneTest, BoundExtensionAnswersForItsComponentAndGoesWithIt) {
  // The counter is shared by all tests in the process, so the check is made against its value at
  // the start.
  const int destroyed = Counters::destroyed;
  {
    scene::StructureScene scene;
    ZYNBaseUnknown* car = scene.Build("Car");
    const ZYNIQXRNavObjAttrRead_var attributes(car);
    auto* gadget = new Gadget;
    // Bound through the attribute interface rather than through car, so Bind has to find the
    // component behind it. The last argument is the pointer that queries for IID_TestGadget hand
    // out, hence the cast to that very interface.
    scene.Bind(attributes.Get(), gadget, IID_TestGadget, static_cast<TestGadgetItf*>(gadget));
    void* itf = nullptr;
    ASSERT_EQ(car->QueryInterface(IID_TestGadget, &itf), S_OK);
    EXPECT_EQ(itf, static_cast<void*>(static_cast<TestGadgetItf*>(gadget)));
    // Gives back the reference QueryInterface added. If it stayed, the gadget would outlive the
    // scene and the last count would be off.
    static_cast<TestGadgetItf*>(itf)->Release();
    // Asked for an interface it does not implement itself, the extension passes the question to
    // its component.
    EXPECT_NE(ZYNIPLMComponent_var(gadget), nullptr);
    EXPECT_EQ(Counters::destroyed, destroyed);
  }
  EXPECT_EQ(Counters::destroyed, destroyed + 1);
}

TEST_F(StructureSceneTest, FaultsAreInjectedByOperationAndQueriesCanAnswerNull) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  ZYNIQXRNavTOS_var tree(vehicle.tree);

  // AfterWork lets the real call run and replaces its status alone, for one call. The caller thus
  // gets a failure together with an object it must release.
  control::InjectAnswer("ZYNIQXRNavTOS::GetNavigateObject", control::AfterWork(E_UNEXPECTED), 1);
  ZYNBaseUnknown* navigate = nullptr;
  EXPECT_EQ(tree->GetNavigateObject(vehicle["Hub.1"], navigate), E_UNEXPECTED);
  ASSERT_NE(navigate, nullptr);  // the work was done all the same
  navigate->Release();
  navigate = nullptr;
  // InjectResult replaces the call altogether: the status comes back, no work is done and navigate
  // stays null.
  control::InjectResult("ZYNIQXRNavTOS::GetNavigateObject", S_FALSE, 1);
  EXPECT_EQ(tree->GetNavigateObject(vehicle["Hub.1"], navigate), S_FALSE);
  EXPECT_EQ(navigate, nullptr);

  // This method returns a pointer instead of a status, so an injected 0 reads as a null list.
  control::InjectResult("ZYNINavigateObject::GetChildNodes", 0, 1);
  EXPECT_EQ(ZYNINavigateObject_var(vehicle.car)->GetChildNodes(), nullptr);

  scene.AnswerNullInterface(vehicle["Axle.1"], IID_ZYNINavigateObject);
  void* itf = &vehicle;  // not null: the answer must clear it
  EXPECT_EQ(vehicle["Axle.1"]->QueryInterface(IID_ZYNINavigateObject, &itf), S_OK);
  EXPECT_EQ(itf, nullptr);
  EXPECT_NE(ZYNIQXRNavObjAttrRead_var(vehicle["Axle.1"]), nullptr);  // other interfaces answer
  EXPECT_NE(ZYNINavigateObject_var(vehicle["Axle.2"]), nullptr);     // other objects answer
}

TEST_F(StructureSceneTest, TypesGiveNavigateFactoriesAndRegisteredApplicatives) {
  scene::StructureScene scene;
  Vehicle vehicle(scene);
  ZYNIAdpType* unknown = nullptr;
  // A type is known once a component has it or an applicative is registered for it. Neither holds
  // for Gearbox yet; it does further down.
  EXPECT_EQ(ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId("Gearbox"), unknown), E_FAIL);
  EXPECT_EQ(unknown, nullptr);

  ZYNIAdpType* product = nullptr;
  ASSERT_EQ(ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId("Product"), product), S_OK);
  void* itf = nullptr;
  ASSERT_EQ(ZYNImmModelServices::GetApplicativeItf(product, "NavigateFactory",
                                                   IID_ZYNIImmNavigateFactory, &itf),
            S_OK);
  auto* factory = static_cast<ZYNIImmNavigateFactory*>(itf);
  ZYNIQXRNavTOS_var tree(vehicle.tree);
  ZYNBaseUnknown* navigate = nullptr;
  ASSERT_EQ(factory->CreateNavigateObject(tree.Get(), vehicle["Hub"], navigate), S_OK);
  EXPECT_THAT(OccurrenceNames(vehicle, navigate),
              ElementsAre("^Car/Axle.1/Hub.1", "^Car/Axle.2/Hub.1"));
  navigate->Release();
  // Reset once, so that the null check after the refusals below covers all of them: none may write
  // the output.
  navigate = nullptr;
  // Hub.1 is a "ProductInstance": not this factory's.
  EXPECT_EQ(factory->CreateNavigateObject(tree.Get(), vehicle["Hub.1"], navigate), E_INVALIDARG);
  // Nothing to work on, or an object that is no component: refused.
  auto* stranger = new Widget;
  EXPECT_EQ(factory->CreateNavigateObject(nullptr, vehicle["Hub"], navigate), E_INVALIDARG);
  EXPECT_EQ(factory->CreateNavigateObject(tree.Get(), nullptr, navigate), E_INVALIDARG);
  EXPECT_EQ(factory->CreateNavigateObject(tree.Get(), stranger, navigate), E_INVALIDARG);
  stranger->Release();
  // A component of its type that the tree does not show fails in the tree.
  EXPECT_EQ(factory->CreateNavigateObject(tree.Get(), scene.Reference("Spare"), navigate), E_FAIL);
  // Set just before the call, whose lookup would otherwise succeed as it did above; the failed
  // allocation must come back as E_OUTOFMEMORY and leave the output null.
  control::FailAllocation(1);
  EXPECT_EQ(factory->CreateNavigateObject(tree.Get(), vehicle["Hub"], navigate), E_OUTOFMEMORY);
  EXPECT_EQ(navigate, nullptr);
  factory->Release();
  control::FailAllocation(1);
  itf = nullptr;
  EXPECT_EQ(ZYNImmModelServices::GetApplicativeItf(product, "NavigateFactory",
                                                   IID_ZYNIImmNavigateFactory, &itf),
            E_OUTOFMEMORY);
  EXPECT_EQ(itf, nullptr);

  // The callback makes the widget with one reference, lets the query add the caller's, then drops
  // its own. If the query fails, that Release destroys the widget and nothing leaks.
  scene.AddApplicative("Product", "Widget", [](const IID& iid, void** object) {
    auto* widget = new Widget(5);
    const HRESULT status = widget->QueryInterface(iid, object);
    widget->Release();
    return status;
  });
  itf = nullptr;
  ASSERT_EQ(ZYNImmModelServices::GetApplicativeItf(product, "Widget", IID_TestWidget, &itf), S_OK);
  EXPECT_EQ(static_cast<TestWidgetItf*>(itf)->Value(), 5);
  static_cast<TestWidgetItf*>(itf)->Release();
  itf = nullptr;
  EXPECT_EQ(ZYNImmModelServices::GetApplicativeItf(product, "Nothing", IID_TestWidget, &itf),
            E_FAIL);
  EXPECT_EQ(ZYNImmModelServices::GetApplicativeItf(nullptr, "Widget", IID_TestWidget, &itf),
            E_INVALIDARG);
  EXPECT_EQ(itf, nullptr);
  // An applicative registered for a type no component has yet makes the type
  // known, with its own applicatives and the navigate factory.
  scene.AddApplicative("Gearbox", "Widget", [](const IID& iid, void** object) {
    // The value 7, against 5 for Product, shows that applicatives of the same name are kept apart
    // by type.
    auto* widget = new Widget(7);
    const HRESULT status = widget->QueryInterface(iid, object);
    widget->Release();
    return status;
  });
  ZYNIAdpType* gearbox = nullptr;
  ASSERT_EQ(ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId("Gearbox"), gearbox), S_OK);
  ASSERT_EQ(ZYNImmModelServices::GetApplicativeItf(gearbox, "Widget", IID_TestWidget, &itf), S_OK);
  EXPECT_EQ(static_cast<TestWidgetItf*>(itf)->Value(), 7);
  static_cast<TestWidgetItf*>(itf)->Release();
  ASSERT_EQ(ZYNImmModelServices::GetApplicativeItf(gearbox, "NavigateFactory",
                                                   IID_ZYNIImmNavigateFactory, &itf),
            S_OK);
  static_cast<ZYNIImmNavigateFactory*>(itf)->Release();
  itf = nullptr;
  gearbox->Release();
  // An injected answer hands back its object with a reference for the caller.
  auto* answer = new Widget;
  control::InjectAnswer("ZYNImmModelServices::GetApplicativeItf",
                        control::WithObject(S_FALSE, answer), 1);
  EXPECT_EQ(ZYNImmModelServices::GetApplicativeItf(product, "Widget", IID_TestWidget, &itf),
            S_FALSE);
  // The injected object comes back as a plain ZYNBaseUnknown pointer whatever interface was asked
  // for, so it must not be cast to TestWidgetItf here.
  EXPECT_EQ(itf, static_cast<void*>(static_cast<ZYNBaseUnknown*>(answer)));
  EXPECT_EQ(control::ReferenceCount(answer), 2);
  // Two releases for the two references counted above: the caller's from the answer and the test's
  // own from creation.
  answer->Release();
  answer->Release();
  itf = nullptr;
  product->Release();
}

// The host's reset forgets the documents registered, the creations steered
// and counted, and the null answers asked for.
TEST_F(StructureSceneTest, HostResetForgetsRegistrationsSteeringAndNullAnswers) {
  scene::StructureScene scene;
  ZYNBaseUnknown* car = scene.Build("Car");
  scene.AnswerNullInterface(car, IID_ZYNINavigateObject);
  auto* document = new Widget;
  void* itf = nullptr;
  ASSERT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf), S_OK);
  EXPECT_EQ(static_cast<ZYNIXHiliteProvider*>(itf)->RegisterDocument(document), S_OK);
  static_cast<ZYNIXHiliteProvider*>(itf)->Release();
  // Left unused on purpose of the check below: a creation that gives S_OK after the reset shows
  // that this pending failure is gone.
  scene::SetProviderCreation(E_FAIL, false);

  control::Reset();
  EXPECT_TRUE(scene::RegisteredDocuments().empty());
  EXPECT_EQ(scene::HiliteProvidersCreated(), 0);
  itf = nullptr;
  ASSERT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf), S_OK);
  static_cast<ZYNIXHiliteProvider*>(itf)->Release();
  EXPECT_NE(ZYNINavigateObject_var(car), nullptr);
  document->Release();
}

TEST_F(StructureSceneTest, ProvidersShareOneListOfRegisteredDocuments) {
  auto* document = new Widget;
  // Makes a new provider at each call. The status is checked with EXPECT because ASSERT returns
  // without a value and cannot stand in a lambda that returns one.
  auto provider = [] {
    void* itf = nullptr;
    EXPECT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf), S_OK);
    return static_cast<ZYNIXHiliteProvider*>(itf);
  };
  ZYNIXHiliteProvider* first = provider();
  EXPECT_EQ(first->RegisterDocument(document), S_OK);
  // Registering twice is no error: S_FALSE says the document was there already, and the list below
  // shows it once.
  EXPECT_EQ(first->RegisterDocument(document), S_FALSE);
  EXPECT_EQ(first->RegisterDocument(nullptr), E_INVALIDARG);
  first->Release();
  EXPECT_THAT(scene::RegisteredDocuments(), ElementsAre(document));
  EXPECT_EQ(control::ReferenceCount(document), 1);  // the list holds no reference

  ZYNIXHiliteProvider* second = provider();
  // The first provider is gone by now, and still its registration is found: the list belongs to no
  // single provider.
  EXPECT_EQ(second->UnregisterDocument(document), S_OK);
  EXPECT_EQ(second->UnregisterDocument(document), S_FALSE);
  second->Release();
  EXPECT_THAT(scene::RegisteredDocuments(), ElementsAre());
  // Counts creations, not living providers, as both were released before.
  EXPECT_EQ(scene::HiliteProvidersCreated(), 2);

  // Steered creations: a failure that still hands back a provider, then a
  // success with none.
  scene::SetProviderCreation(E_OUTOFMEMORY, true);
  // Steerings queue up in the order they are set, each for one creation unless a count is given:
  // the first creation below gets E_OUTOFMEMORY, the second S_FALSE.
  scene::SetProviderCreation(S_FALSE, false);
  void* itf = nullptr;
  EXPECT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf),
            E_OUTOFMEMORY);
  ASSERT_NE(itf, nullptr);
  // A failure status does not mean there is nothing to release: the provider handed back with it
  // still carries the caller's reference.
  static_cast<ZYNIXHiliteProvider*>(itf)->Release();
  itf = nullptr;
  EXPECT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf), S_FALSE);
  EXPECT_EQ(itf, nullptr);

  // A count steers that many creations, then they are the host's again; a
  // count of 0 steers none.
  scene::SetProviderCreation(E_ACCESSDENIED, false, 0);
  // The first creation must fail with E_FAIL, not E_ACCESSDENIED, which shows that the count of 0
  // above left nothing in the queue. The third creation is then a normal one.
  scene::SetProviderCreation(E_FAIL, false, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf), E_FAIL);
  }
  ASSERT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf), S_OK);
  static_cast<ZYNIXHiliteProvider*>(itf)->Release();
  itf = nullptr;
  // No memory for a provider: none, and the status says why.
  control::FailAllocation(1);
  EXPECT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &itf),
            E_OUTOFMEMORY);
  EXPECT_EQ(itf, nullptr);
  document->Release();
}

}  // namespace
}  // namespace zyntest
