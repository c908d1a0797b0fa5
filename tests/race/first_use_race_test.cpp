// tests/race/first_use_race_test.cpp - many threads at once on each one-time cache's first call.
//
// The library's only synchronisation is the runtime's one-time initialisation
// of its function-local statics: the four environment caches of the option
// switches, the two caches of "HBQ_ApplyFilterOnExplore" (one per operation
// of the filtered open service) and the attribute name "IsRoot". Each test
// here releases many
// threads together on a cache no call has filled yet, and checks that every
// thread got the right answer and that the cache was filled once: one
// environment lookup per option, one name object for every attribute read.
// Under the tsan preset, ThreadSanitizer checks that nothing else raced.
//
// A cache is filled once per process: each test is the only one of this
// executable to touch its caches, and ctest runs each test in a process of
// its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/control/control.h"
#include "host/session/session_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/navigator_tree.h"
#include "public/imm_filter_async_service.h"
#include "public/qxr_nav_options.h"
#include "public/qxr_nav_utilities.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;

constexpr int kThreads = 16;
constexpr int kCallsPerThread = 200;

// Starts `kThreads` threads that wait for one another, then each run `body`
// with its number.
void RunTogether(const std::function<void(int)>& body) {
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int number = 0; number < kThreads; ++number) {
    threads.emplace_back([&start, &body, number] {
      start.arrive_and_wait();
      body(number);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

using FirstUseRaceTest = HostTest;

TEST_F(FirstUseRaceTest, OptionSwitchesLookTheirVariableUpOnce) {
  struct Option {
    const char* name;
    const char* spellings[2];  // what the threads ask with, in turn
    bool defined;
  };
  const Option options[] = {
      {"PLM_Authoring", {"PLM_Authoring", "plm_authoring"}, true},
      {"WED_AllObjectVisu", {"WED_AllObjectVisu", "WED_ALLOBJECTVISU"}, false},
      {"TPC_Dev_NewPLM", {"TPC_Dev_NewPLM", "tpc_dev_newplm"}, true},
      {"PLM_DebugSaveForVB", {"PLM_DebugSaveForVB", "Plm_DebugSaveForVb"}, false},
  };
  // The first call's spelling is the one looked up, and variable names may
  // be told apart by case: every spelling of an option is defined or none.
  for (const Option& option : options) {
    for (const char* spelling : option.spellings) SetEnv(spelling, option.defined ? "0" : nullptr);
  }
  RestartHost();

  std::atomic<int> wrong{0};
  RunTogether([&](int number) {
    for (int call = 0; call < kCallsPerThread; ++call) {
      // Each thread starts on another option, so that every cache has
      // first callers racing it.
      const Option& option = options[static_cast<std::size_t>(number + call) % 4];
      const unsigned char active = ZYNQXRNavOptions::IsActive(option.spellings[call % 2]);
      if (active != (option.defined ? 1 : 0)) ++wrong;
      // A fixed option among them, which never looks anything up.
      if (ZYNQXRNavOptions::IsActive("WED_ZoomCmd") != 1) ++wrong;
    }
  });
  for (const Option& option : options) {
    for (const char* spelling : option.spellings) SetEnv(spelling, nullptr);
  }

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(control::JournalCount("ZYNGetEnv"), 4U);
  std::set<std::string> looked;
  for (const control::JournalEntry& entry : control::Journal()) {
    if (entry.call == "ZYNGetEnv") looked.insert(entry.arguments.at(0));
  }
  EXPECT_EQ(looked.size(), 4U);  // one lookup for each option, whichever spelling came first
}

// An object whose navigator attributes note the name object each read is
// asked with.
class MarkedObject : public ZYNIQXRNavObjAttrRead {
 public:
  MarkedObject() { control::ExposeInterface(this, IID_ZYNIQXRNavObjAttrRead, this); }

  HRESULT GetAttrValue(const ZYNString& name, ZYNUnicodeString& value) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      names_.insert(&name);
      texts_.insert(static_cast<const char*>(name));
    }
    value = "1";
    return S_OK;
  }

  std::set<const ZYNString*> Names() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }
  std::set<std::string> Texts() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  ~MarkedObject() override = default;

  std::mutex mutex_;
  std::set<const ZYNString*> names_;
  std::set<std::string> texts_;
};

TEST_F(FirstUseRaceTest, IsRootNameIsBuiltOnce) {
  auto* object = new MarkedObject;
  std::atomic<int> wrong{0};
  RunTogether([&](int /*number*/) {
    for (int call = 0; call < kCallsPerThread; ++call) {
      if (ZYNQXRNavUtilities::IsPLMRoot(object) != 1) ++wrong;
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(object->Names().size(), 1U);  // one constant, shared by every call
  EXPECT_EQ(object->Texts(), std::set<std::string>{"IsRoot"});
  object->Release();
}

TEST_F(FirstUseRaceTest, FilteredOpenReadsItsSwitchOncePerOperation) {
  SetEnv("HBQ_ApplyFilterOnExplore", "1");
  SetEnv("QXRNav_CloudOnPremise", nullptr);
  RestartHost();
  zynhost::scene::StructureScene structures;
  ZYNBaseUnknown* car = structures.Build("Car: Axle Body");
  zynhost::scene::SessionScene session(structures);
  ZYNIAdpPLMIdentificator* identificator = session.Identificator(car);
  ZYNIPLMQueryFilter* filter = session.Filter({});
  // The session serves one thread: every preparation is made to fail, after
  // the switch has been read and handed to it.
  control::InjectResult("ZYNPLMSessionHelpers::PrepareLoad", E_FAIL);

  std::atomic<int> wrong{0};
  RunTogether([&](int /*number*/) {
    ZYNImmFilterAsyncService service;
    for (int call = 0; call < kCallsPerThread; ++call) {
      if (service.OpenInHBQ(filter, identificator, nullptr) != E_FAIL) ++wrong;
      // With the switch on and no root at all: E_FAIL, the element untouched.
      ZYNBaseUnknown_var element;
      if (service.GetOpenedElement(element) != E_FAIL || !(element == nullptr)) ++wrong;
    }
  });
  control::ClearFaults();
  SetEnv("HBQ_ApplyFilterOnExplore", nullptr);

  EXPECT_EQ(wrong.load(), 0);
  std::size_t switchLookups = 0;
  std::size_t preparations = 0;
  std::size_t switchedOn = 0;
  for (const control::JournalEntry& entry : control::Journal()) {
    if (entry.call == "ZYNGetEnv" && entry.arguments.at(0) == "HBQ_ApplyFilterOnExplore") {
      ++switchLookups;
    }
    if (entry.call != "ZYNPLMSessionHelpers::PrepareLoad") continue;
    ++preparations;
    if (entry.arguments.back() == "1") ++switchedOn;
  }
  EXPECT_EQ(switchLookups, 2U);  // one for each operation's cache
  EXPECT_EQ(preparations, static_cast<std::size_t>(kThreads * kCallsPerThread));
  EXPECT_EQ(switchedOn, preparations);
}

}  // namespace
}  // namespace zyntest
