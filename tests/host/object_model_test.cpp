// tests/host/object_model_test.cpp - reference counting, components, queries and the class
// allocator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "host/control/control.h"
#include "platform/base_unknown.h"
#include "platform/callbacks.h"
#include "platform/frame.h"
#include "platform/path_element.h"
#include "platform/setting_repository.h"
#include "platform/system_services.h"
#include "platform/zyn_token.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/host_test.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using ObjectModelTest = HostTest;
using ObjectModelDeathTest = HostTest;

TEST_F(ObjectModelTest, ObjectStartsWithOneReferenceAndGoesWithTheLast) {
  // The counters are static and run on across tests, so only differences from a starting value are
  // meaningful.
  const int destroyedBefore = Counters::destroyed;
  auto* widget = new Widget;
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  EXPECT_EQ(widget->AddRef(), 2U);
  EXPECT_EQ(control::LiveObjects().size(), 1U);
  EXPECT_EQ(widget->Release(), 1U);
  EXPECT_EQ(Counters::destroyed, destroyedBefore);
  EXPECT_EQ(widget->Release(), 0U);
  EXPECT_EQ(Counters::destroyed, destroyedBefore + 1);
  EXPECT_TRUE(control::LiveObjects().empty());
}

TEST_F(ObjectModelTest, ObjectsForgottenByAResetLiveAndDieUnlisted) {
  auto* older = new Widget;
  Widget* component = NewWidgetWithGadget(2);
  // older, component and the component's gadget now vanish from the list but stay valid. Their
  // later releases must leave the entry of newer alone.
  control::Reset();
  EXPECT_TRUE(control::LiveObjects().empty());
  auto* newer = new Widget;
  EXPECT_EQ(component->Release(), 0U);  // a forgotten component goes, its extension too
  ASSERT_EQ(control::LiveObjects().size(), 1U);
  EXPECT_EQ(control::LiveObjects()[0].className, "zyntest::Widget");
  EXPECT_EQ(older->Release(), 0U);
  EXPECT_EQ(control::LiveObjects().size(), 1U);
  newer->Release();
  EXPECT_TRUE(control::LiveObjects().empty());
}

TEST_F(ObjectModelTest, QueryIsAnsweredForTheWholeComponent) {
  Widget* widget = NewWidgetWithGadget(21);
  void* gadget = nullptr;
  ASSERT_EQ(widget->QueryInterface(IID_TestGadget, &gadget), S_OK);
  // The untyped pointer must be cast to the interface that was asked for, not to the class that
  // implements it.
  auto* gadgetItf = static_cast<TestGadgetItf*>(gadget);
  EXPECT_EQ(control::ReferenceCount(widget), 2);  // one reference for the whole component

  // From the extension: the implementation's interface, the implementation
  // object, and equality with every member.
  EXPECT_EQ(gadgetItf->Twice(), 42);
  EXPECT_EQ(gadgetItf->GetImpl(0), widget);
  EXPECT_EQ(widget->GetImpl(0), widget);
  EXPECT_EQ(gadgetItf->IsEqual(widget), 1);
  EXPECT_EQ(widget->IsEqual(gadgetItf), 1);
  EXPECT_EQ(widget->IsEqual(nullptr), 0);

  // A release through the extension's interface lowers the component's count from 2 to 1. Both
  // objects, the widget and its gadget, therefore stay alive.
  gadgetItf->Release();
  EXPECT_EQ(control::LiveObjects().size(), 2U);
  widget->Release();  // the last reference takes the extension too
  EXPECT_TRUE(control::LiveObjects().empty());
}

TEST_F(ObjectModelTest, QueryFailuresLeaveNothingBehind) {
  auto* widget = new Widget;
  void* itf = widget;  // not null on purpose: a failed query must clear it
  EXPECT_EQ(widget->QueryInterface(IID_TestGadget, &itf), E_NOINTERFACE);
  EXPECT_EQ(itf, nullptr);
  // Without a place for the answer the query is refused before it takes a reference, as the count
  // below shows.
  EXPECT_EQ(widget->QueryInterface(IID_TestWidget, nullptr), E_INVALIDARG);
  EXPECT_EQ(control::ReferenceCount(widget), 1);

  void* unknown = nullptr;
  // A successful query adds a reference, which the caller must release even when the answer is the
  // same object.
  ASSERT_EQ(widget->QueryInterface(IID_ZYNBaseUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, widget);
  static_cast<ZYNBaseUnknown*>(unknown)->Release();
  widget->Release();
}

// The automation operations the host does not implement say so, with the
// out-parameter they have set to null; the count of type infos is 0.
TEST_F(ObjectModelTest, AutomationOperationsTheHostLacksSayNotImplemented) {
  auto* widget = new Widget;
  unsigned int count = 7;
  EXPECT_EQ(widget->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0U);
  EXPECT_EQ(widget->GetTypeInfoCount(nullptr), E_INVALIDARG);
  void* typeInfo = widget;
  EXPECT_EQ(widget->GetTypeInfo(0, 0, &typeInfo), E_NOTIMPL);
  EXPECT_EQ(typeInfo, nullptr);
  EXPECT_EQ(widget->GetTypeInfo(0, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(widget->GetIDsOfNames(IID_ZYNBaseUnknown, nullptr, 0, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(widget->Invoke(0, IID_ZYNBaseUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr),
            E_NOTIMPL);
  EXPECT_EQ(widget->IsNull(), 0);
  widget->Release();
}

// An answer that replaces a query hands its object over with a reference
// exactly when its status is a success.
TEST_F(ObjectModelTest, AnAnsweredQueryHandsItsObjectOverOnlyWithASuccess) {
  auto* widget = new Widget;
  auto* answer = new Widget;
  for (const HRESULT status : {S_OK, S_FALSE, E_NOINTERFACE}) {
    SCOPED_TRACE(control::StatusName(status));
    control::InjectAnswer("ZYNBaseUnknown::QueryInterface", control::WithObject(status, answer), 1);
    void* object = nullptr;
    EXPECT_EQ(widget->QueryInterface(IID_TestGadget, &object), status);
    EXPECT_EQ(object, answer);
    EXPECT_EQ(control::ReferenceCount(answer), SUCCEEDED(status) ? 2 : 1);
    if (SUCCEEDED(status)) answer->Release();
  }
  answer->Release();
  widget->Release();
}

// An answer given after a query's work keeps what the work found: with a
// success the reference it took goes to the caller, with a failure the
// pointer is only borrowed, and a query that found nothing gives nothing back.
TEST_F(ObjectModelTest, AQueryAnsweredAfterItsWorkHandsItsFindOverOnlyWithASuccess) {
  Widget* widget = NewWidgetWithGadget(4);
  for (const HRESULT status : {S_OK, S_FALSE, E_FAIL}) {
    SCOPED_TRACE(control::StatusName(status));
    control::InjectAnswer("ZYNBaseUnknown::QueryInterface", control::AfterWork(status), 1);
    void* gadget = nullptr;
    EXPECT_EQ(widget->QueryInterface(IID_TestGadget, &gadget), status);
    EXPECT_NE(gadget, nullptr);
    EXPECT_EQ(control::ReferenceCount(widget), SUCCEEDED(status) ? 2 : 1);
    if (SUCCEEDED(status)) static_cast<TestGadgetItf*>(gadget)->Release();
  }
  constexpr IID kLacked = {0x7e57'0003U, 0x1111U, 0x2222U, {1, 2, 3, 4, 5, 6, 7, 10}};
  control::InjectAnswer("ZYNBaseUnknown::QueryInterface", control::AfterWork(E_FAIL), 1);
  void* lacked = widget;
  EXPECT_EQ(widget->QueryInterface(kLacked, &lacked), E_FAIL);
  EXPECT_EQ(lacked, nullptr);
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  widget->Release();
}

TEST_F(ObjectModelTest, BindingIsRefusedTwiceAndOnItself) {
  auto* first = new Widget;
  auto* second = new Widget;
  auto* gadget = new Gadget;
  // SetImpl answers 1 when it binds and 0 when it refuses. Null and the object itself are refused,
  // and neither attempt spoils the valid binding that follows.
  EXPECT_EQ(gadget->SetImpl(nullptr), 0);
  EXPECT_EQ(gadget->SetImpl(gadget), 0);
  EXPECT_EQ(gadget->SetImpl(first), 1);
  EXPECT_EQ(gadget->SetImpl(second), 0);
  EXPECT_EQ(first->SetImpl(second), 0);  // an implementation with extensions stays one
  // Binding does not use up the gadget's creating reference, so it is given back here along with
  // those of the two widgets.
  gadget->Release();
  first->Release();
  second->Release();
  EXPECT_TRUE(control::LiveObjects().empty());
}

TEST_F(ObjectModelTest, FailedAllocationRunsNoConstructor) {
  const int constructedBefore = Counters::constructed;
  // Counts from this point on: the first allocation succeeds, the second fails, and the third
  // succeeds again because the failure happens once.
  control::FailAllocation(2);
  auto* first = new Widget;
  auto* second = new Widget;  // this allocation fails
  auto* third = new Widget;
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(Counters::constructed, constructedBefore + 2);
  first->Release();
  third->Release();
}

// A count of 0 or less takes back a failure asked for and not yet given, even
// before any allocation was made since the reset.
TEST_F(ObjectModelTest, FailingNoAllocationTakesBackTheOneAskedFor) {
  for (const int nth : {0, -1}) {
    SCOPED_TRACE(nth);
    control::Reset();
    control::FailAllocation(1);
    control::FailAllocation(nth);
    auto* widget = new Widget;
    EXPECT_NE(widget, nullptr);
    if (widget != nullptr) widget->Release();
  }
  RestartHost();
}

TEST_F(ObjectModelTest, MetaClassesFollowInheritance) {
  auto* special = new SpecialWidget;
  EXPECT_STREQ(special->IsA(), "TestSpecialWidget");
  EXPECT_EQ(special->GetMetaObject()->IsAKindOf(&kWidgetMeta), 1);
  EXPECT_EQ(special->GetMetaObject()->IsAKindOf(ZYNBaseUnknown::MetaObject()), 1);
  // The relation runs from derived to base only: a special widget is a widget, not the reverse.
  EXPECT_EQ(kWidgetMeta.IsAKindOf(&kSpecialWidgetMeta), 0);
  // The cast picks the overload that takes a metaclass; null is answered with 0 instead of being
  // followed.
  EXPECT_EQ(kWidgetMeta.IsAKindOf(static_cast<const ZYNMetaClass*>(nullptr)), 0);
  EXPECT_EQ(special->IsAKindOf("TestWidget"), 1);
  EXPECT_EQ(special->IsAKindOf("Other"), 0);
  EXPECT_EQ(special->IsAKindOf(nullptr), 0);
  special->Release();
}

TEST_F(ObjectModelTest, QueryByInterfaceName) {
  auto* widget = new Widget;
  void* unknown = nullptr;
  ASSERT_EQ(widget->QueryInterface("ZYNBaseUnknown", &unknown), S_OK);
  static_cast<ZYNBaseUnknown*>(unknown)->Release();
  EXPECT_EQ(widget->QueryInterface("NoSuchInterface", &unknown), E_NOINTERFACE);
  // The cast selects the form that takes a name, where null counts as a bad argument and not as an
  // unknown interface.
  EXPECT_EQ(widget->QueryInterface(static_cast<const char*>(nullptr), &unknown), E_INVALIDARG);
  widget->Release();
}

// An interface the host has no name for is journalled by its identifier,
// every field in its place.
TEST_F(ObjectModelTest, AnUnnamedInterfaceIsJournalledByItsIdentifier) {
  auto* widget = new Widget;
  constexpr IID kUnnamed = {0x12345678U, 0x9ABCU, 0xDEF0U, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* itf = nullptr;
  control::ClearJournal();
  EXPECT_EQ(widget->QueryInterface(kUnnamed, &itf), E_NOINTERFACE);
  const std::vector<control::JournalEntry> journal = control::Journal();
  ASSERT_FALSE(journal.empty());
  ASSERT_EQ(journal.back().arguments.size(), 2U);
  EXPECT_EQ(journal.back().arguments[1], "{12345678-9ABC-DEF0-0102-030405060708}");
  widget->Release();
}

// The host reuses the bookkeeping of dead objects once it has kept enough
// of them as tombstones: nothing of a dead one's interfaces, extensions or
// creating call carries over to the object that takes its place.
TEST_F(ObjectModelTest, AnObjectMadeAfterOneDiedStartsFromNothing) {
  ZYNGetEnv("ZYNTEST_BEFORE");
  for (int dead = 0; dead < 20000; ++dead) NewWidgetWithGadget(5)->Release();
  control::ClearJournal();
  for (int made = 0; made < 100; ++made) {
    auto* plain = new Widget;
    void* gadget = nullptr;
    EXPECT_EQ(plain->QueryInterface(IID_TestGadget, &gadget), E_NOINTERFACE);
    EXPECT_EQ(gadget, nullptr);
    EXPECT_EQ(plain->GetImpl(0), plain);
    EXPECT_THAT(control::LeakReport(), testing::Not(testing::HasSubstr("ZYNTEST_BEFORE")));
    plain->Release();
    if (testing::Test::HasFailure()) break;
  }
}

TEST_F(ObjectModelTest, LeakReportNamesEverySurvivorWithItsCreatingCall) {
  // Called for its trace alone: as the latest recorded call it is named, with its argument, as the
  // one during which the widget was created.
  ZYNGetEnv("ZYNTEST_MARKER");
  auto* widget = new Widget;
  const std::string report = control::LeakReport();
  EXPECT_THAT(report, testing::HasSubstr("zyntest::Widget #"));
  EXPECT_THAT(report,
              testing::HasSubstr("1 reference(s), created during ZYNGetEnv(ZYNTEST_MARKER)"));
  widget->Release();
  EXPECT_EQ(control::LeakReport(), "");
}

struct Listener {
  void OnEvent(const char* /*event*/, void* /*sender*/, ZYNNotification* /*notification*/,
               void* /*data*/, int /*id*/) {}
};

// A dead object is named by what it was ("Class #serial") while the registry
// keeps its epitaph, through the 8192 most recent deaths, its own included:
// so is a publisher destroyed while registered. Past them, it is an object
// that is no longer alive.
TEST_F(ObjectModelTest, ADeadObjectIsNamedByItsEpitaphThroughTheNext8191Deaths) {
  for (const int later : {8191, 8192}) {
    SCOPED_TRACE(later);
    const std::string name = "zyntest::Widget #" + std::to_string(control::NextObjectSerial());
    auto* publisher = new Widget;
    AddCallback(publisher, nullptr, "E", &Listener::OnEvent, nullptr);
    publisher->Release();
    {
      const control::JournalPause pause;
      // All made before any goes, so that none takes the publisher's memory.
      std::vector<Widget*> others(static_cast<std::size_t>(later));
      for (Widget*& other : others) other = new Widget;
      for (Widget* other : others) other->Release();
    }
    const std::vector<control::CallbackRegistration> registrations =
        control::CallbackRegistrations();
    ASSERT_EQ(registrations.size(), 1U);
    EXPECT_FALSE(registrations[0].publisherAlive);
    EXPECT_EQ(registrations[0].publisher,
              later < 8192 ? name : std::string("an object that is no longer alive"));
    RestartHost();  // forgets the registration, whose publisher is gone
  }
}

// Room for one PlacedWidget: every one is made at the same address.
alignas(std::max_align_t) unsigned char gPlace[256];

// A widget whose memory is always gPlace: objects that die one after the
// other at one address.
class PlacedWidget final : public Widget {
 public:
  static void* operator new(std::size_t size) noexcept {
    return size <= sizeof gPlace ? static_cast<void*>(gPlace) : nullptr;
  }
  static void operator delete(void* /*memory*/) noexcept {}

 private:
  ~PlacedWidget() override = default;
};

// Where two dead objects lay at one address, the later one names it, even
// when the earlier one's epitaph is the oldest the registry still keeps.
TEST_F(ObjectModelTest, AnAddressIsNamedByTheLastObjectThatDiedThere) {
  (new PlacedWidget)->Release();
  {
    const control::JournalPause pause;
    std::vector<Widget*> others(8190);
    for (Widget*& other : others) other = new Widget;
    for (Widget* other : others) other->Release();
  }
  const std::string later = " #" + std::to_string(control::NextObjectSerial());
  auto* placed = new PlacedWidget;
  AddCallback(placed, nullptr, "E", &Listener::OnEvent, nullptr);
  placed->Release();
  const std::vector<control::CallbackRegistration> registrations = control::CallbackRegistrations();
  ASSERT_EQ(registrations.size(), 1U);
  EXPECT_THAT(registrations[0].publisher, testing::EndsWith("PlacedWidget" + later));
  RestartHost();  // forgets the registration, whose publisher is gone
}

// A component with more extensions than its record keeps in place, each
// answering an interface of its own: every one is found, and all go together.
TEST_F(ObjectModelTest, ManyExtensionsAnswerAndGoWithTheirComponent) {
  auto* widget = new Widget;
  std::vector<IID> iids;
  std::vector<Gadget*> gadgets;
  for (unsigned short i = 0; i < 7; ++i) {
    // The identifiers differ only in their second field, so each query must find exactly one of
    // the seven gadgets.
    iids.push_back(IID{0x7e57'0100U, i, 0x2222U, {1, 2, 3, 4, 5, 6, 7, 8}});
    gadgets.push_back(new Gadget);
    control::BindExtension(widget, gadgets.back(), iids.back(),
                           static_cast<TestGadgetItf*>(gadgets.back()));
    // Gives back the creating reference once the gadget is bound. The widget's own reference is
    // then the only one left, and a single release ends the whole component.
    gadgets.back()->Release();
  }
  for (std::size_t i = 0; i < iids.size(); ++i) {
    void* itf = nullptr;
    ASSERT_EQ(widget->QueryInterface(iids[i], &itf), S_OK);
    EXPECT_EQ(itf, static_cast<TestGadgetItf*>(gadgets[i]));
    static_cast<TestGadgetItf*>(itf)->Release();
  }
  // The widget and its seven gadgets. The destroyed counter rises by the same 8, so it counts
  // gadgets as well as widgets.
  EXPECT_EQ(control::LiveObjects().size(), 8U);
  const int destroyedBefore = Counters::destroyed;
  widget->Release();
  EXPECT_EQ(Counters::destroyed, destroyedBefore + 8);
  EXPECT_TRUE(control::LiveObjects().empty());
}

// Objects the class allocator did not place as the allocation's own object
// (one on the stack, one whose allocation another object's construction
// overtook) are listed and named like the others.
TEST_F(ObjectModelTest, ObjectsMadeOutsideTheirOwnAllocationAreListedAlike) {
  Widget* widget = nullptr;
  // Since C++17 the storage for the path is allocated before the constructor's arguments are
  // evaluated. The widget is thus allocated and built between the path's allocation and the path's
  // construction.
  auto* path = new ZYNPathElement(widget = new Widget);
  {
    const ZYNPathElement onStack(widget);
    std::vector<std::string> names;
    for (const control::LiveObject& object : control::LiveObjects()) {
      names.push_back(object.className);
    }
    EXPECT_THAT(names, testing::UnorderedElementsAre("zyntest::Widget", "ZYNPathElement",
                                                     "ZYNPathElement"));
    // The creating reference, the one held by the heap path and the one held by the path on the
    // stack. The last goes at the end of the block and the second with path->Release, so the
    // widget's own release reaches 0.
    EXPECT_EQ(control::ReferenceCount(widget), 3);
  }
  path->Release();
  EXPECT_EQ(widget->Release(), 0U);
  EXPECT_TRUE(control::LiveObjects().empty());
}

// A widget and a plain extension that live where they are declared (on the
// stack), as objects the class allocator did not place.
class LocalWidget final : public Widget {
 public:
  ~LocalWidget() override = default;
};

class LocalGadget final : public TestGadgetItf {
 public:
  ~LocalGadget() override = default;
  int Twice() const override { return 0; }
};

// An object made outside the class allocator takes the record a dead one
// left, and starts from nothing: no interface the dead one answered for, no
// creating call of the dead one's.
TEST_F(ObjectModelTest, AnObjectMadeOutsideTheAllocatorStartsFromNothingWhereAnotherDied) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ZYNGetEnv("ZYNTEST_BEFORE_THE_DEAD_ONE");
    { const LocalWidget dead; }
    const control::JournalPause pause;
    LocalGadget later;
    void* itf = nullptr;
    EXPECT_EQ(later.QueryInterface(IID_TestWidget, &itf), E_NOINTERFACE);
    EXPECT_EQ(itf, nullptr);
    const std::vector<control::LiveObject> live = control::LiveObjects();
    ASSERT_EQ(live.size(), 1U);
    EXPECT_EQ(live[0].createdBy, "");
  }
}

// Bytes the process's heap has handed out and not yet had back, where the C
// library tells (glibc), else -1.
long long HeapInUse() {
#if defined(__GLIBC__)
  return static_cast<long long>(mallinfo2().uordblks);
#else
  return -1;
#endif
}

// Objects that come and go give their memory back: their blocks after the
// quarantine, the room their records' lists took on the heap, and the records
// of objects the class allocator did not place. Only a bounded amount is kept
// (the quarantine and the spare records), which the first round fills.
TEST_F(ObjectModelTest, ObjectsThatComeAndGoGiveTheirMemoryBack) {
  if (HeapInUse() < 0) GTEST_SKIP() << "the C library does not tell its heap's use";
  const control::JournalPause pause;  // the journal keeps what it records
  auto comeAndGo = [](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      auto* widget = new Widget;
      control::ExposeInterface(widget, IID_TestGadget, static_cast<TestWidgetItf*>(widget));
      { const ZYNPathElement onStack(widget); }
      widget->Release();
    }
  };
  comeAndGo(10000);
  const long long before = HeapInUse();
  comeAndGo(20000);
  EXPECT_LT(HeapInUse() - before, 256 * 1024);
  EXPECT_TRUE(control::LiveObjects().empty());
}

TEST_F(ObjectModelTest, CountsHoldUnderConcurrentAddRefAndRelease) {
  auto* widget = new Widget;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([widget] {
      // Each thread adds before it releases, and the creating reference is held throughout, so the
      // count cannot reach 0 while the threads run. Eight threads make 160,000 pairs; a single
      // lost update would leave a final count other than 1.
      for (int i = 0; i < 20000; ++i) {
        widget->AddRef();
        widget->Release();
      }
    });
  }
  // All threads must be joined before the count is read, and before the vector is destroyed, since
  // destroying a joinable thread ends the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(control::ReferenceCount(widget), 1);
  widget->Release();
}

// The expected messages keep to the regular expressions that GoogleTest
// understands on every system: Windows builds know no bracket expressions.
TEST_F(ObjectModelDeathTest, ReleaseWithNoReferenceLeftAbortsNamingTheClass) {
  // The first release takes the count from 1 to 0 and destroys the widget; the second must still
  // be able to name the class. GoogleTest runs the block in a child process, so the abort does not
  // end the test program.
  EXPECT_DEATH(
      {
        auto* widget = new Widget;
        widget->Release();
        widget->Release();
      },
      AfterDestruction("Release of zyntest::Widget #.+ with no reference left"));
}

TEST_F(ObjectModelDeathTest, ReleaseOfAnExtensionAfterItsComponentDiedAborts) {
  // The query raises the count to 2, and the two releases that follow bring it to 0, which
  // destroys the gadget with the widget. The third release then goes through an interface pointer
  // that has outlived its component, and the message names the gadget's class, not the widget's.
  EXPECT_DEATH(
      {
        Widget* widget = NewWidgetWithGadget(1);
        void* gadget = nullptr;
        widget->QueryInterface(IID_TestGadget, &gadget);
        static_cast<TestGadgetItf*>(gadget)->Release();
        widget->Release();
        static_cast<TestGadgetItf*>(gadget)->Release();
      },
      AfterDestruction("Release of zyntest::Gadget #.+ with no reference left"));
}

// Arguments the host does not model are refused loudly rather than answered
// as if the caller had passed the ones it knows.
TEST_F(ObjectModelDeathTest, ArgumentsOutsideWhatTheHostModelsAreMisuse) {
  auto* widget = new Widget;
  for (const int flag : {1, -1}) {
    SCOPED_TRACE(flag);
    EXPECT_DEATH(widget->GetImpl(flag), "platform misuse: GetImpl.*flag 0 only");
    EXPECT_DEATH(new (nullptr, nullptr, flag) ZYNPathElement(widget),
                 "platform misuse: a path element's class allocation");
  }
  int place = 0;
  EXPECT_DEATH(new (&place, nullptr, 0) ZYNPathElement(widget),
               "platform misuse: a path element's class allocation");
  EXPECT_DEATH(new (nullptr, &place, 0) ZYNPathElement(widget),
               "platform misuse: a path element's class allocation");
  EXPECT_DEATH(ZYNListPtrZYNFrmWindow(-1), "platform misuse: a window list of initial size -1");
  EXPECT_DEATH(ZYNToken(ZYNUnicodeString("a b"), 1), "platform misuse: a tokenizer in mode 1");
  EXPECT_DEATH(ZYNSysSettingRepository::GetRepository("QXRNavigator", 1),
               "platform misuse: GetRepository with flag 1");
  EXPECT_EQ(widget->GetImpl(0), widget);
  widget->Release();
}

// The control side refuses what would build a broken component, naming the
// call: a null object or interface, and an extension that cannot be bound.
TEST_F(ObjectModelDeathTest, BuildingABrokenComponentIsMisuse) {
  auto* widget = new Widget;
  Widget* bound = NewWidgetWithGadget(3);
  void* gadget = nullptr;
  ASSERT_EQ(bound->QueryInterface(IID_TestGadget, &gadget), S_OK);
  auto* extension = static_cast<TestGadgetItf*>(gadget);
  TestWidgetItf* itf = widget;
  EXPECT_DEATH(control::ExposeInterface(nullptr, IID_TestGadget, itf),
               "platform misuse: ExposeInterface: null object or interface");
  EXPECT_DEATH(control::ExposeInterface(widget, IID_TestGadget, nullptr),
               "platform misuse: ExposeInterface: null object or interface");
  EXPECT_DEATH(control::BindExtension(nullptr, extension, IID_TestGadget, extension),
               "platform misuse: BindExtension: null implementation, extension or interface");
  EXPECT_DEATH(control::BindExtension(widget, nullptr, IID_TestGadget, extension),
               "platform misuse: BindExtension: null implementation, extension or interface");
  EXPECT_DEATH(control::BindExtension(widget, extension, IID_TestGadget, nullptr),
               "platform misuse: BindExtension: null implementation, extension or interface");
  EXPECT_DEATH(
      control::BindExtension(widget, extension, IID_TestGadget, extension),
      "platform misuse: BindExtension: zyntest::Gadget cannot be bound to zyntest::Widget");
  extension->Release();
  bound->Release();
  widget->Release();
}

// A destroyed object's memory waits before anything else may take it, so that
// a late Release still finds the tombstone when new objects came in between.
TEST_F(ObjectModelDeathTest, ALateReleaseFindsTheTombstoneAfterNewObjectsCame) {
  EXPECT_DEATH(
      {
        auto* widget = new Widget;
        widget->Release();
        std::vector<Widget*> newer;
        newer.reserve(64);
        for (int i = 0; i < 64; ++i) newer.push_back(new Widget);
        widget->Release();
      },
      AfterDestruction("Release of zyntest::Widget #.+ with no reference left .already destroyed"));
}

// A component whose end reaches back into it: its implementation releasing
// itself once more, an extension taking a reference on its implementation.
class SelfReleasingWidget final : public Widget {
 private:
  ~SelfReleasingWidget() override { Release(); }
};

class ClingingGadget final : public TestGadgetItf {
 public:
  int Twice() const override { return 0; }

 private:
  ~ClingingGadget() override { GetImpl(0)->AddRef(); }
};

// Misuse from within a component's destruction is refused like misuse after
// it, and names the object: its count reads as destroyed from the start.
TEST_F(ObjectModelDeathTest, MisuseFromWithinAComponentsEndNamesTheDyingObject) {
  EXPECT_DEATH((new SelfReleasingWidget)->Release(),
               "Release of zyntest::.*SelfReleasingWidget #.+ with no reference left "
               ".already destroyed");
  EXPECT_DEATH(
      {
        auto* widget = new Widget;
        auto* gadget = new ClingingGadget;
        control::BindExtension(widget, gadget, IID_TestGadget, static_cast<TestGadgetItf*>(gadget));
        gadget->Release();
        widget->Release();
      },
      "AddRef on a destroyed zyntest::Widget #");
}

// An extension whose end takes a reference through, or gives one back
// through, another extension of its component that the end has not reached.
class SiblingTouchingGadget final : public TestGadgetItf {
 public:
  explicit SiblingTouchingGadget(bool release) : release_(release) {}
  int Twice() const override { return 0; }
  void Touch(ZYNBaseUnknown* sibling) { sibling_ = sibling; }

 private:
  ~SiblingTouchingGadget() override {
    if (release_) {
      sibling_->Release();
    } else {
      sibling_->AddRef();
    }
  }
  bool release_;
  ZYNBaseUnknown* sibling_ = nullptr;
};

// Ends a component whose first extension, as it goes, takes a reference
// through its second (or gives one back through it).
void EndAComponentWhoseEndReachesThroughAnExtension(bool release) {
  constexpr IID kSecond = {0x7e57'0004U, 0x1111U, 0x2222U, {1, 2, 3, 4, 5, 6, 7, 11}};
  auto* widget = new Widget;
  auto* first = new SiblingTouchingGadget(release);
  auto* second = new Gadget;
  control::BindExtension(widget, first, IID_TestGadget, static_cast<TestGadgetItf*>(first));
  control::BindExtension(widget, second, kSecond, static_cast<TestGadgetItf*>(second));
  first->Touch(second);
  first->Release();
  second->Release();
  widget->Release();
}

// A reference taken or given back through a member of a component whose end
// has begun finds its count gone, and is refused naming the component.
TEST_F(ObjectModelDeathTest, AReferenceThroughAComponentThatIsEndingIsMisuse) {
  EXPECT_DEATH(EndAComponentWhoseEndReachesThroughAnExtension(false),
               "AddRef on zyntest::Widget #.+ with no reference left");
  EXPECT_DEATH(EndAComponentWhoseEndReachesThroughAnExtension(true),
               "Release of zyntest::Widget #.+ with no reference left");
}

TEST_F(ObjectModelDeathTest, AddRefOnADestroyedObjectAborts) {
  // A destroyed object cannot be revived: taking a reference after the last release aborts instead
  // of raising the count from 0 to 1.
  EXPECT_DEATH(
      {
        auto* widget = new Widget;
        widget->Release();
        widget->AddRef();
      },
      AfterDestruction("AddRef on a destroyed zyntest::Widget #.+"));
}

}  // namespace
}  // namespace zyntest
