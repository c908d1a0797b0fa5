// tests/filteredopen/imm_filter_async_service_test.cpp - the filtered open service over the host's
// PLM session.
//
// Each operation reads "HBQ_ApplyFilterOnExplore" once per process, so the
// cases that define it, or that watch the first lookup, run in a fresh
// process of their own (a death-test child in the "threadsafe" style re-runs
// this executable up to the case). Every other case runs with the variable
// undefined, as the first call of its process found it.
#include "public/imm_filter_async_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "host/control/control.h"
#include "host/session/session_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/setting_repository.h"
#include "tests/support/fresh_process.h"
#include "tests/support/host_test.h"
#include "tests/support/vehicle_structure.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zynhost::scene::LoadRecord;
using zynhost::scene::SessionScene;
using zynhost::scene::StructureScene;

// Only whether this variable is defined counts, not its value. When defined, a load carries
// applyFilterOnExplore 1 and GetOpenedElement hands back the first root whatever the count or
// status; when undefined, the flag is 0 and exactly one root is required.
constexpr const char* kSwitch = "HBQ_ApplyFilterOnExplore";

// Starts each case with the switch and both cloud settings undefined, so that values inherited
// from the shell cannot pick a density or be kept as the switch's answer by the first operation of
// the process.
class FilterAsyncServiceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    SetEnv(kSwitch, nullptr);
    SetEnv("QXRNav_CloudOnPremise", nullptr);
    SetEnv("ZYNHOST_CLOUD", nullptr);
  }
};
using FilterAsyncServiceDeathTest = FilterAsyncServiceTest;

// A service is used where it was created.
static_assert(!std::is_copy_constructible_v<ZYNImmFilterAsyncService>);
static_assert(!std::is_copy_assignable_v<ZYNImmFilterAsyncService>);
static_assert(!std::is_move_constructible_v<ZYNImmFilterAsyncService>);
static_assert(!std::is_move_assignable_v<ZYNImmFilterAsyncService>);

// The vehicle, served to the PLM session; the session ends first.
struct Scene {
  // The order of these members is a rule: vehicle and session are both built from structures, and
  // members are destroyed in reverse order. Moving session up would end it after the objects it
  // serves.
  StructureScene structures;
  Vehicle vehicle{structures};
  SessionScene session{structures};

  ZYNIAdpPLMIdentificator* Names(const char* component) {
    return session.Identificator(vehicle[component]);
  }
};

std::string PointerText(const ZYNBaseUnknown* pointer) { return control::JournalName(pointer); }

// The service also looks up QXRNav_CloudOnPremise through ZYNGetEnv, so the variable's name has to
// match too. The call is tested first, so at(0), which throws on an empty list, is reached for
// environment lookups only.
bool IsSwitchLookup(const control::JournalEntry& entry) {
  return entry.call == "ZYNGetEnv" && entry.arguments.at(0) == kSwitch;
}

// The journal as "call(arguments)", leaving out the lookups of the switch
// (which only the first call of a process makes) and the service's bag,
// shown as "bag".
std::vector<std::string> Calls() {
  std::vector<std::string> calls;
  for (const control::JournalEntry& entry : control::Journal()) {
    if (IsSwitchLookup(entry)) continue;
    // An entry GetRepository with the arguments QXRNavigator and 0 becomes
    // "ZYNSysSettingRepository::GetRepository(QXRNavigator, 0)"; an entry without arguments ends
    // in "()".
    std::string text = entry.call + "(";
    for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
      if (i > 0) text += ", ";
      // The expected lists cannot know the journal's name for the bag beforehand. A case that has
      // to compare bags reads the raw journal entry instead.
      const bool bag = entry.call == "ZYNPLMSessionHelpers::PrepareLoad" && i == 0;
      text += bag ? "bag" : entry.arguments[i];
    }
    calls.push_back(text + ")");
  }
  return calls;
}

// The calls by name only (the environment lookups with their variable).
std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const control::JournalEntry& entry : control::Journal()) {
    if (IsSwitchLookup(entry)) continue;
    // The variable stays in the name so that a lookup of the wrong variable does not pass for the
    // expected one.
    names.push_back(entry.call == "ZYNGetEnv" ? "ZYNGetEnv " + entry.arguments.at(0) : entry.call);
  }
  return names;
}

// Counts over the journal as it stands, so a case that expects a total for its whole process must
// not clear the journal on the way.
std::size_t SwitchLookups() {
  std::size_t count = 0;
  for (const control::JournalEntry& entry : control::Journal()) count += IsSwitchLookup(entry);
  return count;
}

// The service passes on a level one below the stored value: 3 stored here gives level 2. An ASSERT
// that fails in this helper leaves only the helper, and the calling case runs on.
void StoreDensity(const char* attribute, unsigned int value) {
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("QXRNavigator");
  ASSERT_NE(repository, nullptr);
  ASSERT_GE(repository->WriteAttr(attribute, &value, 1), 0);
}

// Notes each object in the order it is reported, as name@depth, for instance "Hub.1@1" for an
// object one level below the opened one. It keeps a reference to the scene for the names, so the
// scene must outlive it.
class RecordingCallback : public ZYNPLMQueryEngineCB {
 public:
  explicit RecordingCallback(const StructureScene& scene) : scene_(scene) {}
  void OnObjectLoaded(ZYNBaseUnknown* object, int depth) override {
    loaded.push_back(scene_.Name(object) + "@" + std::to_string(depth));
  }
  std::vector<std::string> loaded;

 private:
  const StructureScene& scene_;
};

TEST_F(FilterAsyncServiceTest, OpensAnObjectThroughAFilterAndHandsBackItsRoot) {
  Scene scene;
  RecordingCallback callback(scene.structures);
  ZYNIPLMQueryFilter* filter = scene.session.Filter({{"ProductInstance"}, 1});
  {
    // The inner block ends the service while scene, filter and callback still live, so the last
    // loop can tell that the helpers went with the service and not with the session.
    ZYNImmFilterAsyncService service;
    ASSERT_EQ(service.OpenInHBQ(filter, scene.Names("Axle"), &callback), S_OK);
    EXPECT_THAT(callback.loaded, ElementsAre("Axle@0", "Hub.1@1", "Wheel.1@1"));
    ZYNBaseUnknown_var element;
    ASSERT_EQ(service.GetOpenedElement(element), S_OK);
    EXPECT_EQ(element.Get(), scene.vehicle["Axle"]);

    const std::vector<LoadRecord> loads = scene.session.Loads();
    ASSERT_EQ(loads.size(), 1U);
    ASSERT_EQ(loads[0].identifiers.size(), 1U);
    EXPECT_EQ(loads[0].identifiers[0] == SessionScene::Id(scene.vehicle["Axle"]), 1);
    EXPECT_EQ(loads[0].filter, filter);
    EXPECT_EQ(loads[0].state, 2);
    // This case stores no density, so the level is the fallback 5. The flag below is 0 because the
    // first open of the process found the switch undefined.
    EXPECT_EQ(loads[0].densityLevel, 5);
    EXPECT_EQ(loads[0].applyFilterOnExplore, 0);
    EXPECT_TRUE(loads[0].committed);

    // The service holds its helpers, of the library's own class, by one reference.
    int helpers = 0;
    // References are counted per live object of the class: exactly one object with one reference
    // shows that neither the open nor GetOpenedElement left an extra reference behind.
    for (const control::LiveObject& object : control::LiveObjects()) {
      if (object.className != "ZYNImmFilterSessionHelpers") continue;
      ++helpers;
      EXPECT_EQ(object.references, 1);
    }
    EXPECT_EQ(helpers, 1);
  }
  // With the service gone, no object of the helpers' class may be left alive.
  for (const control::LiveObject& object : control::LiveObjects()) {
    EXPECT_NE(object.className, "ZYNImmFilterSessionHelpers");
  }
}

TEST_F(FilterAsyncServiceTest, PlatformCallsComeInOrderWithTheirArguments) {
  Scene scene;
  ZYNImmFilterAsyncService service;
  ZYNIAdpPLMIdentificator* car = scene.Names("Car");
  ZYNIPLMQueryFilter* filter = scene.session.Filter({});
  RecordingCallback callback(scene.structures);
  const std::string carId = SessionScene::IdText(SessionScene::Id(scene.vehicle["Car"]));
  // The identificator, the filter and the identifier's text are made before the journal is
  // cleared, so that only the open's own calls are compared below.
  control::ClearJournal();
  ASSERT_EQ(service.OpenInHBQ(filter, car, &callback), S_OK);
  // The identifier is looked up and compared with the null one before any setting is read, and the
  // density is read before PrepareLoad because it is one of its arguments. After the bag and the
  // filter come the state 2, the identifier, the density level 5 and the applyFilterOnExplore flag
  // 0.
  EXPECT_THAT(
      Calls(),
      ElementsAre("ZYNPLMID::GetPLMIDFromAdpIdentificator(" + PointerText(car) + ")",
                  "ZYNPLMID::operator==(plm:null, " + carId + ")",
                  "ZYNSysSettingRepository::GetRepository(QXRNavigator, 0)",
                  "ZYNGetEnv(QXRNav_CloudOnPremise)", "ZYNUNIFinderServices::IsCloudEnvironment()",
                  "ZYNSysSettingRepository::ReadAttr(QXRNavigator, Nav3DHDDensityCV, 1)",
                  "ZYNPLMSessionHelpers::PrepareLoad(bag, " + PointerText(filter) + ", 2, " +
                      carId + ", 5, 0)",
                  "ZYNPLMSessionHelpers::Commit(ZYNPLMQueryEngineCB #1, null)"));
  // Commit is the last entry, so PrepareLoad is the one before it. The raw journal is read because
  // Calls() hides the bag's name.
  const std::string firstBag = control::Journal().at(control::Journal().size() - 2).arguments[0];

  // A second open on the same service: the same bag, the caller's null
  // filter and callback passed as received; the roots are those of the
  // latest commit.
  control::ClearJournal();
  // The identificator is made after the clearing this time and may add entries of its own, so the
  // checks below count from the journal's end.
  ASSERT_EQ(service.OpenInHBQ(nullptr, scene.Names("Door.1"), nullptr), S_OK);
  const std::vector<control::JournalEntry> journal = control::Journal();
  ASSERT_GE(journal.size(), 2U);
  EXPECT_EQ(journal[journal.size() - 2].arguments[0], firstBag);
  EXPECT_EQ(journal[journal.size() - 2].arguments[1], "null");
  EXPECT_EQ(journal.back().arguments[0], "null");

  control::ClearJournal();
  ZYNBaseUnknown_var element;
  ASSERT_EQ(service.GetOpenedElement(element), S_OK);
  EXPECT_EQ(element.Get(), scene.vehicle["Door.1"]);
  // The opened element comes from a single GetRoots call, without another load or settings read. A
  // lookup of the switch, if this is its first use in the process, is left out by Calls().
  EXPECT_THAT(Calls(), ElementsAre("ZYNPLMSessionHelpers::GetRoots()"));
}

// One row: what is stored and defined, then the level and the lookups that must follow. A stored
// value from 1 to 0x80000000 gives that value less one; 0, anything larger, a failed read or no
// repository gives 5.
struct DensityCase {
  const char* name;
  std::optional<unsigned int> onPremise;  // stored "Nav3DHDDensityCV"
  std::optional<unsigned int> cloud;      // stored "Nav3DHDDensityCVCloud"
  // When defined, this settles the choice for the cloud attribute by its presence alone, so "no"
  // and "0" choose it just as "1" does.
  const char* cloudOnPremise;             // "QXRNav_CloudOnPremise", or null
  const char* hostCloud;                  // ZYNHOST_CLOUD, or null
  // Without the repository there is nothing to read, so neither the variable nor the finder is
  // consulted.
  bool noRepository;
  int level;
  const char* attributeRead;  // null: nothing read
  // The finder is asked only when the repository exists and the variable is undefined.
  bool finderAsked;
};

TEST_F(FilterAsyncServiceTest, DensityLevelComesFromTheNavigatorSettings) {
  constexpr const char* kCV = "Nav3DHDDensityCV";
  constexpr const char* kCloud = "Nav3DHDDensityCVCloud";
  // 0x80000000 less one is 2147483647, which still fits an int. One more stored would give
  // 2147483648, which does not, and the level falls back to 5.
  constexpr unsigned int kTop = 0x80000000U;  // its level is INT_MAX
  // The two attributes hold different values so that reading the wrong one shows: 3 on premise
  // gives 2, 9 in the cloud gives 8. Stored 6 gives 5, the same as the fallback, so the row with
  // 7, giving 6, is the one that tells a used value from a dropped one.
  const DensityCase cases[] = {
      {"stored 0", 0U, 9U, nullptr, nullptr, false, 5, kCV, true},
      {"stored 1", 1U, 9U, nullptr, nullptr, false, 0, kCV, true},
      {"stored 6", 6U, 9U, nullptr, nullptr, false, 5, kCV, true},
      {"stored 7", 7U, 9U, nullptr, nullptr, false, 6, kCV, true},
      {"missing attribute", std::nullopt, 9U, nullptr, nullptr, false, 5, kCV, true},
      {"missing repository", 3U, 9U, "1", "1", true, 5, nullptr, false},
      {"cloud by variable", 3U, 9U, "no", "0", false, 8, kCloud, false},
      {"cloud by variable, cloud attribute missing", 3U, std::nullopt, "0", nullptr, false, 5,
       kCloud, false},
      {"cloud by finder", 3U, 9U, nullptr, "1", false, 8, kCloud, true},
      {"on premise by finder", 3U, 9U, nullptr, "0", false, 2, kCV, true},
      {"largest level", kTop, 9U, nullptr, nullptr, false, INT_MAX, kCV, true},
      {"level beyond an int", kTop + 1U, 9U, nullptr, nullptr, false, 5, kCV, true},
      {"all bits", 0xFFFFFFFFU, 9U, nullptr, nullptr, false, 5, kCV, true},
  };
  for (const DensityCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Rows must not see each other's settings: the row without a cloud attribute comes right after
    // one that stored 9 there.
    RestartHost();
    SetEnv("QXRNav_CloudOnPremise", row.cloudOnPremise);
    SetEnv("ZYNHOST_CLOUD", row.hostCloud);
    if (row.onPremise.has_value()) StoreDensity(kCV, *row.onPremise);
    if (row.cloud.has_value()) StoreDensity(kCloud, *row.cloud);
    // Hidden only after the values are stored, because StoreDensity needs the repository itself.
    // The stored 3 and 9 then show that the level does not come from them.
    if (row.noRepository) control::HideRepository("QXRNavigator");
    {
      // This block ends the scene and the service before the next row restarts the host beneath
      // them.
      Scene scene;
      ZYNImmFilterAsyncService service;
      ZYNIAdpPLMIdentificator* car = scene.Names("Car");
      control::ClearJournal();
      ASSERT_EQ(service.OpenInHBQ(nullptr, car, nullptr), S_OK);
      ASSERT_EQ(scene.session.Loads().size(), 1U);
      EXPECT_EQ(scene.session.Loads()[0].densityLevel, row.level);

      std::vector<std::string> reads;
      std::size_t variableLookups = 0;
      for (const control::JournalEntry& entry : control::Journal()) {
        // The second argument of a read is the attribute's name, the first being the repository's.
        // Collecting all of them also catches a service that reads both attributes.
        if (entry.call == "ZYNSysSettingRepository::ReadAttr") reads.push_back(entry.arguments[1]);
        if (entry.call == "ZYNGetEnv" && entry.arguments[0] == "QXRNav_CloudOnPremise") {
          ++variableLookups;
        }
      }
      if (row.attributeRead == nullptr) {
        EXPECT_THAT(reads, IsEmpty());
      } else {
        EXPECT_THAT(reads, ElementsAre(row.attributeRead));
      }
      // One lookup for each open with a repository, whether or not the variable is defined; none
      // without a repository.
      EXPECT_EQ(variableLookups, row.noRepository ? 0U : 1U);
      EXPECT_EQ(control::JournalCount("ZYNUNIFinderServices::IsCloudEnvironment"),
                row.finderAsked ? 1U : 0U);
    }
  }
  SetEnv("QXRNav_CloudOnPremise", nullptr);
  SetEnv("ZYNHOST_CLOUD", nullptr);
}

TEST_F(FilterAsyncServiceTest, DensityNeedsACloudAnswerOfOneAndAValueTheReadWrote) {
  StoreDensity("Nav3DHDDensityCV", 3U);
  StoreDensity("Nav3DHDDensityCVCloud", 9U);
  struct Row {
    const char* name;
    const char* operation;
    int result;
    int level;
  };
  // A finder answer of 2 leaves the on-premise 3 in use, hence level 2 and not the 8 that the
  // cloud's 9 would give. In the second row the injected result stands in for the read's work, so
  // nothing is written, the value stays 0, and 0 gives the fallback 5 although the read reported
  // success.
  for (const Row& row : {Row{"a cloud answer other than 1 is on premise",
                             "ZYNUNIFinderServices::IsCloudEnvironment", 2, 2},
                         Row{"a read that succeeds without writing keeps the value 0 it was given",
                             "ZYNSysSettingRepository::ReadAttr", 1, 5}}) {
    SCOPED_TRACE(row.name);
    Scene scene;
    ZYNImmFilterAsyncService service;
    control::InjectResult(row.operation, row.result, 1);
    ASSERT_EQ(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr), S_OK);
    EXPECT_EQ(scene.session.Loads().back().densityLevel, row.level);
  }
}

// The read's result decides alone whether the value it wrote is used: any
// result from 0 up is a success, any below is a failure, whatever was written.
TEST_F(FilterAsyncServiceTest, DensityIsUsedExactlyWhenTheReadsResultIsNotNegative) {
  StoreDensity("Nav3DHDDensityCV", 3U);
  struct Row {
    int result;
    int level;
  };
  for (const Row& row : {Row{2, 2}, Row{1, 2}, Row{0, 2}, Row{-1, 5}, Row{-2, 5}}) {
    SCOPED_TRACE("a read that writes 3 and gives " + std::to_string(row.result));
    Scene scene;
    ZYNImmFilterAsyncService service;
    // AfterWork lets the real read write its 3 first and then replaces only the result. A level of
    // 5 can therefore come only from the sign of the result, unlike with InjectResult, where the
    // value is not written at all.
    control::InjectAnswer("ZYNSysSettingRepository::ReadAttr", control::AfterWork(row.result), 1);
    ASSERT_EQ(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr), S_OK);
    EXPECT_EQ(scene.session.Loads().back().densityLevel, row.level);
  }
}

TEST_F(FilterAsyncServiceTest, TheCloudChoiceIsMadeAfreshOnEveryOpen) {
  StoreDensity("Nav3DHDDensityCV", 2U);
  StoreDensity("Nav3DHDDensityCVCloud", 4U);
  Scene scene;
  ZYNImmFilterAsyncService service;
  ASSERT_EQ(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr), S_OK);
  // Defining the variable between two opens switches the next one to the cloud attribute, 4 giving
  // 3, and undefining it goes back to 2 giving 1. A service that kept the first choice, as it does
  // for the filter switch, would fail here.
  SetEnv("QXRNav_CloudOnPremise", "1");
  ASSERT_EQ(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr), S_OK);
  SetEnv("QXRNav_CloudOnPremise", nullptr);
  ASSERT_EQ(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr), S_OK);
  // The session keeps its loads in the order of the opens, so each index stands for one open.
  const std::vector<LoadRecord> loads = scene.session.Loads();
  ASSERT_EQ(loads.size(), 3U);
  EXPECT_EQ(loads[0].densityLevel, 1);
  EXPECT_EQ(loads[1].densityLevel, 3);
  EXPECT_EQ(loads[2].densityLevel, 1);
}

// What an open does on each failure path: its result, the platform calls
// made (by name), whether a load was recorded.
struct OpenCase {
  const char* name;
  enum class Object { kCar, kNullIdentifier, kFailingLookup, kNoIdentificator, kStranger } object;
  const char* injected;  // an operation made to give `status`, or null
  HRESULT status;
  // Makes the allocation of the helpers fail while the service is constructed. The service still
  // exists, and its operations answer E_FAIL.
  bool noHelpers;
  HRESULT expected;
  std::size_t platformCalls;  // how many of kFullOpen were made, in order
  // A load is recorded by PrepareLoad, not by Commit, so a failing commit still leaves one,
  // uncommitted.
  std::size_t loadsRecorded;
};

// The calls of a complete open in their order. The lookup of the switch is absent because
// CallNames() drops it, which keeps the list the same for the first open of a process and for
// later ones.
const std::vector<std::string> kFullOpen = {
    "ZYNPLMID::GetPLMIDFromAdpIdentificator",   "ZYNPLMID::operator==",
    "ZYNSysSettingRepository::GetRepository",   "ZYNGetEnv QXRNav_CloudOnPremise",
    "ZYNUNIFinderServices::IsCloudEnvironment", "ZYNSysSettingRepository::ReadAttr",
    "ZYNPLMSessionHelpers::PrepareLoad",        "ZYNPLMSessionHelpers::Commit",
};

TEST_F(FilterAsyncServiceTest, OpenFailuresGiveEFailAndStopWhereTheyHappen) {
  using Object = OpenCase::Object;
  // Whatever code a step gives, the caller sees E_FAIL, and other successes of the commit become
  // S_OK. The helpers are checked only after the identifier lookup, hence 1 call without them. A
  // null identifier is found by the comparison, hence 2. S_FALSE from the preparation counts as
  // success and the open goes on to Commit, call 8, but nothing was prepared and the open fails.
  const OpenCase cases[] = {
      {"helpers missing", Object::kCar, nullptr, S_OK, true, E_FAIL, 1, 0},
      {"lookup fails", Object::kFailingLookup, nullptr, S_OK, false, E_FAIL, 1, 0},
      {"lookup fails by injection", Object::kCar, "ZYNPLMID::GetPLMIDFromAdpIdentificator",
       E_UNEXPECTED, false, E_FAIL, 1, 0},
      {"no identificator", Object::kNoIdentificator, nullptr, S_OK, false, E_FAIL, 1, 0},
      {"null identifier", Object::kNullIdentifier, nullptr, S_OK, false, E_FAIL, 2, 0},
      {"identifier the session does not know", Object::kStranger, nullptr, S_OK, false, E_FAIL, 7,
       0},
      {"preparation fails", Object::kCar, "ZYNPLMSessionHelpers::PrepareLoad", E_OUTOFMEMORY, false,
       E_FAIL, 7, 0},
      {"preparation succeeds otherwise", Object::kCar, "ZYNPLMSessionHelpers::PrepareLoad", S_FALSE,
       false, E_FAIL, 8, 0},
      {"commit fails", Object::kCar, "ZYNPLMSessionHelpers::Commit", E_ACCESSDENIED, false, E_FAIL,
       8, 1},
      {"commit succeeds otherwise", Object::kCar, "ZYNPLMSessionHelpers::Commit", S_FALSE, false,
       S_OK, 8, 1},
  };
  for (const OpenCase& row : cases) {
    SCOPED_TRACE(row.name);
    // The stranger belongs to a structure scene that the session was not given. Only PrepareLoad
    // finds that out, so this open runs through 7 calls.
    StructureScene elsewhere;
    ZYNBaseUnknown* stranger = elsewhere.Build("Stranger");
    Scene scene;
    ZYNIAdpPLMIdentificator* identificator = nullptr;
    switch (row.object) {
      case Object::kCar:
        identificator = scene.Names("Car");
        break;
      case Object::kNullIdentifier:
        identificator = scene.session.NullIdentificator();
        break;
      case Object::kFailingLookup:
        identificator = scene.session.FailingIdentificator(E_ACCESSDENIED);
        break;
      // The identificator stays null and is passed on as it is; the lookup is still made and is
      // the only call.
      case Object::kNoIdentificator:
        break;
      case Object::kStranger:
        identificator = scene.session.Identificator(stranger);
        break;
    }
    // Set after the scene is built and right before the service, so that the one allocation to
    // fail is the service's own.
    if (row.noHelpers) control::FailAllocation(1);
    ZYNImmFilterAsyncService service;
    if (row.injected != nullptr) control::InjectResult(row.injected, row.status, 1);
    control::ClearJournal();
    EXPECT_EQ(service.OpenInHBQ(nullptr, identificator, nullptr), row.expected);
    // The first platformCalls names of the full list: 2 gives the lookup and the comparison.
    // Comparing whole lists also shows that nothing is called after the failing step.
    const std::vector<std::string> expectedCalls(kFullOpen.begin(),
                                                 kFullOpen.begin() + row.platformCalls);
    EXPECT_EQ(CallNames(), expectedCalls);
    // An injected preparation records nothing, even when it answers success.
    std::size_t committed = 0;
    for (const LoadRecord& load : scene.session.Loads()) committed += load.committed ? 1 : 0;
    EXPECT_EQ(scene.session.Loads().size(), row.loadsRecorded);
    // Holds for the row that returns S_OK too, because its injected commit answers without doing
    // the work.
    EXPECT_EQ(committed, 0U);
    // A fault that did not fire must not reach the next row.
    control::ClearFaults();
  }
}

TEST_F(FilterAsyncServiceTest, OpenedElementNeedsOneRootAndSuccessWithoutTheSwitch) {
  struct Case {
    const char* name;
    HRESULT status;
    std::vector<const char*> roots;
    HRESULT expected;
  };
  // Without the switch both conditions must hold: a status that is a success, S_FALSE included,
  // and a list of exactly one root. Each failing row breaks just one of them.
  const Case cases[] = {
      {"one root", S_OK, {"Body"}, S_OK},
      {"one root, other success", S_FALSE, {"Body"}, S_OK},
      {"one root, failure", E_FAIL, {"Body"}, E_FAIL},
      {"no root", S_OK, {}, E_FAIL},
      {"three roots", S_OK, {"Body", "Door", "Seat"}, E_FAIL},
  };
  Scene scene;
  ZYNImmFilterAsyncService service;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<ZYNBaseUnknown*> roots;
    for (const char* root : row.roots) roots.push_back(scene.vehicle[root]);
    scene.session.AnswerRoots(row.status, roots);
    // Starts out holding another object than the expected root, so that a failure which clears or
    // replaces it is noticed.
    ZYNBaseUnknown_var element(scene.vehicle["Wheel"]);
    EXPECT_EQ(service.GetOpenedElement(element), row.expected);
    EXPECT_EQ(element.Get(), row.expected == S_OK ? scene.vehicle["Body"] : scene.vehicle["Wheel"]);
  }
  scene.session.ClearRootsAnswer();
  // Now GetRoots itself fails, instead of answering a prepared list. The injection lasts for one
  // call, so the check at the end reaches the real helpers.
  control::InjectResult("ZYNPLMSessionHelpers::GetRoots", E_UNEXPECTED, 1);
  ZYNBaseUnknown_var element;
  EXPECT_EQ(service.GetOpenedElement(element), E_FAIL);
  EXPECT_EQ(element.Get(), nullptr);
  // Before any open, the helpers hold no root.
  EXPECT_EQ(service.GetOpenedElement(element), E_FAIL);
}

TEST_F(FilterAsyncServiceTest, WithoutHelpersGetOpenedElementCallsNothing) {
  Scene scene;
  control::FailAllocation(1);
  ZYNImmFilterAsyncService service;
  // One root with S_OK would be enough for success, so the E_FAIL below can only come from the
  // absent helpers.
  scene.session.AnswerRoots(S_OK, {scene.vehicle["Car"]});
  ZYNBaseUnknown_var element(scene.vehicle["Seat"]);
  control::ClearJournal();
  EXPECT_EQ(service.GetOpenedElement(element), E_FAIL);
  EXPECT_EQ(element.Get(), scene.vehicle["Seat"]);
  // The raw journal is checked, which would also show a lookup of the switch: this path returns
  // before the switch is read and leaves its answer open.
  EXPECT_THAT(control::Journal(), IsEmpty());
}

// The first of three roots, or E_FAIL: what GetOpenedElement gives for them.
HRESULT OpenedOfThree(Scene& scene, ZYNImmFilterAsyncService& service,
                      ZYNBaseUnknown_var& element) {
  // Three roots are what tells the two settings apart; with a single root and S_OK both would hand
  // back the element.
  scene.session.AnswerRoots(S_OK,
                            {scene.vehicle["Body"], scene.vehicle["Door"], scene.vehicle["Seat"]});
  return service.GetOpenedElement(element);
}

// Needs at least one recorded load, since back() on an empty list is undefined; the callers check
// that an open succeeded first.
int LastFlag(const Scene& scene) { return scene.session.Loads().back().applyFilterOnExplore; }

// The switch's answer is kept for the life of the process, so it must be defined before any
// operation runs, which only a new process allows. The total of 2 lookups is one for OpenInHBQ and
// one for GetOpenedElement, however often each is called afterwards.
TEST_F(FilterAsyncServiceDeathTest, SwitchDefinedAtFirstUseHoldsForBothOperations) {
  IN_FRESH_PROCESS({
    SetEnv(kSwitch, "0");  // any value: only whether it is defined counts
    Scene scene;
    ZYNImmFilterAsyncService service;
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr) == S_OK);
    CHECK_OR_EXIT(LastFlag(scene) == 1);
    ZYNBaseUnknown_var element;
    CHECK_OR_EXIT(OpenedOfThree(scene, service, element) == S_OK);
    CHECK_OR_EXIT(element.Get() == scene.vehicle["Body"]);
    // The first root whatever the status.
    scene.session.AnswerRoots(E_FAIL, {scene.vehicle["Door"]});
    CHECK_OR_EXIT(service.GetOpenedElement(element) == S_OK);
    CHECK_OR_EXIT(element.Get() == scene.vehicle["Door"]);
    // No root at all: a failure, the element untouched, nothing read past the list.
    scene.session.AnswerRoots(S_OK, {});
    CHECK_OR_EXIT(service.GetOpenedElement(element) == E_FAIL);
    CHECK_OR_EXIT(element.Get() == scene.vehicle["Door"]);
    scene.session.ClearRootsAnswer();
    control::InjectResult("ZYNPLMSessionHelpers::GetRoots", E_UNEXPECTED, 1);
    CHECK_OR_EXIT(service.GetOpenedElement(element) == E_FAIL);
    CHECK_OR_EXIT(element.Get() == scene.vehicle["Door"]);

    // Undefining it later changes nothing, and nothing is looked up again.
    SetEnv(kSwitch, nullptr);
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr) == S_OK);
    CHECK_OR_EXIT(LastFlag(scene) == 1);
    CHECK_OR_EXIT(OpenedOfThree(scene, service, element) == S_OK);
    CHECK_OR_EXIT(SwitchLookups() == 2);
    std::exit(0);
  });
}

// The reverse of the case above: the first uses find the switch undefined, and defining it later
// changes neither operation. The flag stays 0, three roots are still refused, and the element
// stays null throughout.
TEST_F(FilterAsyncServiceDeathTest, SwitchUndefinedAtFirstUseHoldsForBothOperations) {
  IN_FRESH_PROCESS({
    Scene scene;
    ZYNImmFilterAsyncService service;
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr) == S_OK);
    CHECK_OR_EXIT(LastFlag(scene) == 0);
    ZYNBaseUnknown_var element;
    CHECK_OR_EXIT(OpenedOfThree(scene, service, element) == E_FAIL);
    SetEnv(kSwitch, "1");
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr) == S_OK);
    CHECK_OR_EXIT(LastFlag(scene) == 0);
    CHECK_OR_EXIT(OpenedOfThree(scene, service, element) == E_FAIL);
    CHECK_OR_EXIT(element.Get() == nullptr);
    CHECK_OR_EXIT(SwitchLookups() == 2);
    std::exit(0);
  });
}

// The two operations keep separate answers. The open first runs with the switch defined and keeps
// flag 1; GetOpenedElement first runs with it undefined and goes on refusing three roots, even
// once the variable is defined again.
TEST_F(FilterAsyncServiceDeathTest, EachOperationKeepsTheAnswerOfItsOwnFirstUse) {
  IN_FRESH_PROCESS({
    Scene scene;
    ZYNImmFilterAsyncService service;
    // Paths that fail before the switch is read leave both caches empty.
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.session.NullIdentificator(), nullptr) == E_FAIL);
    control::FailAllocation(1);
    ZYNImmFilterAsyncService withoutHelpers;
    ZYNBaseUnknown_var element;
    CHECK_OR_EXIT(withoutHelpers.GetOpenedElement(element) == E_FAIL);
    CHECK_OR_EXIT(SwitchLookups() == 0);

    SetEnv(kSwitch, "1");
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr) == S_OK);
    CHECK_OR_EXIT(LastFlag(scene) == 1);
    SetEnv(kSwitch, nullptr);
    CHECK_OR_EXIT(OpenedOfThree(scene, service, element) == E_FAIL);
    SetEnv(kSwitch, "1");
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr) == S_OK);
    CHECK_OR_EXIT(LastFlag(scene) == 1);
    CHECK_OR_EXIT(OpenedOfThree(scene, service, element) == E_FAIL);
    CHECK_OR_EXIT(SwitchLookups() == 2);
    std::exit(0);
  });
}

// The calls by name, the switch's lookups among them.
std::vector<std::string> CallNamesWithTheSwitch() {
  // Lists the switch's lookup as well, so its result depends on whether an operation has run
  // before in the process; it suits only a case that starts a fresh one.
  std::vector<std::string> names;
  for (const control::JournalEntry& entry : control::Journal()) {
    names.push_back(entry.call == "ZYNGetEnv" ? "ZYNGetEnv " + entry.arguments.at(0) : entry.call);
  }
  return names;
}

// An open reads the switch after the identifier proved not null and before the settings;
// GetOpenedElement reads it after GetRoots. Moving either lookup changes which failures leave the
// answer undecided, as the case above relies on.
TEST_F(FilterAsyncServiceDeathTest, SwitchIsLookedUpWhereEachOperationFirstReadsIt) {
  IN_FRESH_PROCESS({
    Scene scene;
    ZYNImmFilterAsyncService service;
    control::ClearJournal();
    CHECK_OR_EXIT(service.OpenInHBQ(nullptr, scene.Names("Car"), nullptr) == S_OK);
    CHECK_OR_EXIT(
        CallNamesWithTheSwitch() ==
        (std::vector<std::string>{
            "ZYNPLMID::GetPLMIDFromAdpIdentificator",
            "ZYNPLMID::operator==", "ZYNGetEnv HBQ_ApplyFilterOnExplore",
            "ZYNSysSettingRepository::GetRepository", "ZYNGetEnv QXRNav_CloudOnPremise",
            "ZYNUNIFinderServices::IsCloudEnvironment", "ZYNSysSettingRepository::ReadAttr",
            "ZYNPLMSessionHelpers::PrepareLoad", "ZYNPLMSessionHelpers::Commit"}));
    control::ClearJournal();
    ZYNBaseUnknown_var element;
    CHECK_OR_EXIT(service.GetOpenedElement(element) == S_OK);
    CHECK_OR_EXIT(CallNamesWithTheSwitch() ==
                  (std::vector<std::string>{"ZYNPLMSessionHelpers::GetRoots",
                                            "ZYNGetEnv HBQ_ApplyFilterOnExplore"}));
    std::exit(0);
  });
}

}  // namespace
}  // namespace zyntest
