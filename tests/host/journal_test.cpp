// tests/host/journal_test.cpp - the journal of platform calls: its entries, the names it gives, and
// what a reset of the host starts over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown.h"
#include "platform/callbacks.h"
#include "platform/nav_trace.h"
#include "platform/path_element.h"
#include "platform/plm_component.h"
#include "platform/plm_settings_bis.h"
#include "platform/system_services.h"
#include "platform/zyn_collections.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using JournalTest = HostTest;

// The creating calls of the objects alive now, oldest first.
std::vector<std::string> CreatingCalls() {
  std::vector<std::string> calls;
  for (const control::LiveObject& object : control::LiveObjects()) {
    calls.push_back(object.createdBy);
  }
  return calls;
}

struct Listener {
  void OnEvent(const char* /*event*/, void* /*sender*/, ZYNNotification* /*notification*/,
               void* /*data*/, int /*id*/) {}
};

// A reset starts the journal's naming over: names given, serials counted and
// memory named before it name nothing after it, so that two runs in one
// process journal alike.
TEST_F(JournalTest, AResetForgetsTheNamesAndSerialsGivenBeforeIt) {
  auto* named = new Widget;
  auto* counted = new Widget;
  int memory = 0;
  int other = 0;
  control::NameInJournal(named, "Part");
  control::NameMemoryInJournal(&memory, "Wanted");
  EXPECT_EQ(control::JournalName(counted), "TestWidget #1");
  EXPECT_EQ(control::JournalMemoryName(&other, "ZYNPLMBag"), "ZYNPLMBag #1");

  RestartHost();
  EXPECT_EQ(control::JournalName(named), "TestWidget #1");
  EXPECT_EQ(control::JournalName(counted), "TestWidget #2");
  EXPECT_EQ(control::JournalMemoryName(&memory, "ZYNPLMBag"), "ZYNPLMBag #1");
  EXPECT_EQ(control::JournalMemoryName(&other, "ZYNPLMBag"), "ZYNPLMBag #2");
  named->Release();
  counted->Release();
}

// The creating call an object names is one of its own run: a call journalled
// before a reset is never the creating call of an object made after it, kept
// or only counted.
TEST_F(JournalTest, AnObjectMadeAfterAResetNamesACallOfItsOwnRun) {
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "counted");
    control::SetJournalKept(kept);
    ZYNGetEnv("ZYNTEST_BEFORE_RESET");
    (new Widget)->Release();
    control::ClearJournal();
    RestartHost();
    control::SetJournalKept(kept);
    ZYNGetEnv("ZYNTEST_AFTER_RESET");
    auto* widget = new Widget;
    EXPECT_THAT(CreatingCalls(), testing::ElementsAre("ZYNGetEnv(ZYNTEST_AFTER_RESET)"));
    control::ClearJournal();
    EXPECT_THAT(CreatingCalls(), testing::ElementsAre("ZYNGetEnv(ZYNTEST_AFTER_RESET)"));
    widget->Release();
    RestartHost();
  }
}

// A reset turns the journal off and empties it, as a process starts.
TEST_F(JournalTest, AResetTurnsTheJournalOffAndEmptiesIt) {
  ZYNGetEnv("ZYNTEST_BEFORE_RESET");
  ASSERT_FALSE(control::Journal().empty());
  control::Reset();
  EXPECT_FALSE(control::JournalIsOn());
  EXPECT_TRUE(control::Journal().empty());
  ZYNGetEnv("ZYNTEST_WITH_THE_JOURNAL_OFF");
  EXPECT_TRUE(control::Journal().empty());
  RestartHost();
}

// A reset starts over what the host keeps outside live objects: captured
// trace lines (and capture itself), callback registrations, the attribute
// hash.
TEST_F(JournalTest, AResetForgetsTheTraceTheRegistrationsAndTheHash) {
  ZYNQXRNavUtilitiesTrace::WifTrace("before the reset");
  auto* publisher = new Widget;
  AddCallback(publisher, nullptr, "E", &Listener::OnEvent, nullptr);
  ASSERT_EQ(ZYNPLMSettingsBis::WriteAttrInHash("K", "V"), S_OK);
  ASSERT_FALSE(control::TraceLines().empty());
  ASSERT_EQ(control::CallbackCount(), 1U);
  ASSERT_FALSE(control::AttributeHash().empty());
  control::Reset();
  EXPECT_TRUE(control::TraceLines().empty());
  ZYNQXRNavUtilitiesTrace::WifTrace("after the reset");
  EXPECT_TRUE(control::TraceLines().empty()) << "capture is off after a reset";
  EXPECT_EQ(control::CallbackCount(), 0U);
  EXPECT_TRUE(control::AttributeHash().empty());
  publisher->Release();
  RestartHost();
}

// A name goes with what it named: an object, or memory that is no object,
// made later in the same place is named afresh.
TEST_F(JournalTest, ANameGoesWithWhatItNamed) {
  alignas(ZYNPathElement) unsigned char object[sizeof(ZYNPathElement)];
  auto* path = ::new (static_cast<void*>(object)) ZYNPathElement;
  control::NameInJournal(path, "Named path");
  EXPECT_EQ(control::JournalName(path), "Named path");
  path->~ZYNPathElement();
  path = ::new (static_cast<void*>(object)) ZYNPathElement;
  EXPECT_THAT(control::JournalName(path), testing::StartsWith("ZYNPathElement #"));
  path->~ZYNPathElement();

  constexpr const char* kList = "ZYNListValZYNBaseUnknown_var";
  alignas(ZYNListValZYNBaseUnknown_var) unsigned char memory[sizeof(ZYNListValZYNBaseUnknown_var)];
  auto* list = ::new (static_cast<void*>(memory)) ZYNListValZYNBaseUnknown_var;
  control::NameMemoryInJournal(list, "Named list");
  EXPECT_EQ(control::JournalMemoryName(list, kList), "Named list");
  list->~ZYNListValZYNBaseUnknown_var();
  list = ::new (static_cast<void*>(memory)) ZYNListValZYNBaseUnknown_var;
  EXPECT_EQ(control::JournalMemoryName(list, kList), std::string(kList) + " #1");
  list->~ZYNListValZYNBaseUnknown_var();
}

// What the control side does while a platform call runs (a component
// factory clearing the journal, or resetting the host): the call's own entry
// goes, and its result is attached to no other entry.
HRESULT ClearingFactory(const IID& /*iid*/, void** object) {
  control::ClearJournal();
  ZYNGetEnv("ZYNTEST_MADE_AFTER_THE_CLEAR");
  *object = nullptr;
  return E_OUTOFMEMORY;
}

HRESULT ResettingFactory(const IID& /*iid*/, void** object) {
  control::Reset();
  control::SetJournalOn(true);
  ZYNGetEnv("ZYNTEST_MADE_AFTER_THE_RESET");
  *object = nullptr;
  return E_OUTOFMEMORY;
}

TEST_F(JournalTest, ACallWhoseEntryWentWhileItRanAttachesItsResultNowhere) {
  const struct {
    const char* className;
    control::ComponentFactory factory;
    const char* inner;
  } rows[] = {{"ZYNTestClearingFactory", &ClearingFactory, "ZYNTEST_MADE_AFTER_THE_CLEAR"},
              {"ZYNTestResettingFactory", &ResettingFactory, "ZYNTEST_MADE_AFTER_THE_RESET"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.className);
    control::RegisterComponentClass(row.className, row.factory);
    void* made = nullptr;
    EXPECT_EQ(ZYNInstantiateComponent(row.className, IID_ZYNBaseUnknown, &made), E_OUTOFMEMORY);
    control::UnregisterComponentClass(row.className);
    const std::vector<control::JournalEntry> journal = control::Journal();
    ASSERT_EQ(journal.size(), 1U);
    EXPECT_EQ(journal[0].call, "ZYNGetEnv");
    EXPECT_THAT(journal[0].arguments, testing::ElementsAre(row.inner));
    EXPECT_EQ(journal[0].result, "null");
    RestartHost();
  }
}

// A list a call gives back is journalled by its first ten entries' names,
// then by how many more there are.
TEST_F(JournalTest, AListIsJournalledByItsFirstTenEntriesAndACountOfTheRest) {
  for (const int size : {10, 11}) {
    SCOPED_TRACE(size);
    scene::StructureScene structure;
    std::string description = "Root:";
    for (int i = 1; i <= size; ++i) description += " P" + std::to_string(i);
    structure.Build(description);
    std::vector<ZYNBaseUnknown*> parts;
    std::string named;
    for (int i = 1; i <= size; ++i) {
      parts.push_back(structure.Component("P" + std::to_string(i)));
      if (i <= 10) named += (i == 1 ? "" : ", ") + std::string("P") + std::to_string(i);
    }
    const ZYNIPLMComponentsSet_var set(structure.ComponentsSet(parts));
    control::ClearJournal();
    ZYNListPtrZYNIPLMComponent components;
    ASSERT_EQ(set->GetComponents(components), S_OK);
    for (int i = 1; i <= components.Size(); ++i) {
      static_cast<ZYNBaseUnknown*>(components[i])->Release();
    }
    const std::vector<control::JournalEntry> journal = control::Journal();
    ASSERT_EQ(journal.size(), 1U);
    EXPECT_EQ(journal[0].result, "S_OK, [" + named + (size > 10 ? ", +1 more]" : "]"));
  }
}

}  // namespace
}  // namespace zyntest
