// tests/reliability/standard_allocation_test.cpp - each standard allocation of the library fails.
//
// This executable replaces the global operator new. While a sweep is armed it
// counts the allocations that the library's code asks for (directly, or
// through the standard library's code), and the k-th raises std::bad_alloc;
// what the host allocates for itself is left alone (its own memory failures
// are reported as misuse). A sweep runs one operation with k = 1, 2, ...
// until a run makes no failing call. A settings object is not a platform
// object: when its memory cannot be had, GetSettings lets std::bad_alloc
// reach its caller and the current object stays what it was. The PLM-root
// search keeps its walk in memory of its own: when that cannot grow, the
// search lets std::bad_alloc through, and every reference it held is given
// back. Telling who asked for memory walks the call stack (dladdr,
// backtrace), which this test has on POSIX systems only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <execinfo.h>
#endif

#include "host/control/control.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/setting_repository.h"
#include "platform/zyn_collections.h"
#include "public/module_marker.h"
#include "public/plm_settings.h"
#include "public/qxr_nav_utilities.h"
#include "tests/support/host_test.h"

namespace {

std::atomic<bool> gArmed{false};
std::atomic<long> gCalls{0};
std::atomic<long> gFailAt{0};

#if defined(_WIN32)
constexpr bool kCanTellTheAsker = false;
bool AskedByTheLibrary() { return false; }
#else
constexpr bool kCanTellTheAsker = true;

const void* ModuleOf(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

struct Modules {
  const void* library;
  const void* host;
};

const Modules& TheModules() {
  static const Modules modules = [] {
    void* frames[1];
    backtrace(frames, 1);  // loads the unwinder now, not inside an allocation
    return Modules{
        ModuleOf(reinterpret_cast<const void*>(&KELVORAN_NQA2_INTERNAL_ZYNImmQXRBaseServices)),
        ModuleOf(reinterpret_cast<const void*>(&zynhost::control::Reset))};
  }();
  return modules;
}

thread_local bool tWalking = false;

// Whether the allocation under way was asked for by the library's code: the
// innermost caller that lies in the library or in the host decides (code of
// the standard library, of the C library and of this test is passed over).
bool AskedByTheLibrary() {
  if (tWalking) return false;
  tWalking = true;
  void* frames[128];
  const int count = backtrace(frames, 128);
  bool library = false;
  for (int i = 0; i < count; ++i) {
    const void* module = ModuleOf(frames[i]);
    if (module == TheModules().host) break;
    if (module == TheModules().library) {
      library = true;
      break;
    }
  }
  tWalking = false;
  return library;
}
#endif

}  // namespace

// While a sweep is armed, the library's k-th allocation fails.
void* operator new(std::size_t size) {
  if (gArmed.load(std::memory_order_relaxed) && AskedByTheLibrary() &&
      gCalls.fetch_add(1, std::memory_order_relaxed) + 1 ==
          gFailAt.load(std::memory_order_relaxed)) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The nothrow forms too, so that every form meets the same delete (a
// sanitizer's own would not).
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
// Not inlined: the compiler would see free() meet memory from operator new.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete[](void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept {
  std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, const std::nothrow_t& /*tag*/) noexcept {
  std::free(memory);
}

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;

// One run of a sweep: whether the operation raised std::bad_alloc.
struct SweepRun {
  long failAt;
  bool raised;
};

// Runs `operation` between `setUp` and `check`, the k-th standard allocation
// failing, for every k up to the operation's count of allocations, and once
// more with none failing. Returns the count of failure points.
long Sweep(const std::function<void()>& setUp, const std::function<void()>& operation,
           const std::function<void(const SweepRun&)>& check) {
  for (long k = 1;; ++k) {
    setUp();
    SweepRun run{k, false};
    gCalls.store(0);
    gFailAt.store(k);
    gArmed.store(true);
    try {
      operation();
    } catch (const std::bad_alloc&) {
      run.raised = true;
    }
    gArmed.store(false);
    const long calls = gCalls.load();
    if (calls < k) {
      run.failAt = 0;  // nothing failed: the operation's own result
      if (run.raised) ADD_FAILURE() << "std::bad_alloc with no failed allocation";
      check(run);
      return k - 1;
    }
    SCOPED_TRACE("allocation " + std::to_string(k) + " failed");
    check(run);
    if (::testing::Test::HasFatalFailure() || k > 100000) return k;
  }
}

std::string Live() { return control::LeakReport(); }

// Every live object with the references held on it.
std::vector<std::pair<unsigned long long, int>> References() {
  std::vector<std::pair<unsigned long long, int>> references;
  for (const control::LiveObject& object : control::LiveObjects()) {
    references.emplace_back(object.serial, object.references);
  }
  return references;
}

class StandardAllocationTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (!kCanTellTheAsker) GTEST_SKIP() << "telling the library's allocations apart needs dladdr";
  }
};

TEST_F(StandardAllocationTest, GetSettingsThatCannotAllocateLeavesTheCurrentObject) {
  struct Case {
    const char* name;
    const char* key;
    std::function<ZYNPLMSettings*()> get;
    bool current;  // whether another object is current beforehand
  };
  const Case cases[] = {
      {"settings kind", "settings_kind", [] { return ZYNPLMSettings::GetSettings("After", 1); },
       true},
      {"preference kind", "preference_kind", [] { return ZYNPLMSettings::GetSettings("After", 0); },
       true},
      {"default object", "default_object", [] { return ZYNPLMSettings::GetSettings(); }, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ZYNPLMSettings* before = nullptr;
    ZYNPLMSettings* made = nullptr;
    std::string baseline;
    const long points = Sweep(
        [&] {
          before = row.current ? ZYNPLMSettings::GetSettings("Before", 1) : nullptr;
          baseline = Live();
          made = nullptr;
        },
        [&] { made = row.get(); },
        [&](const SweepRun& run) {
          if (run.raised) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(Live(), baseline);  // the failed construction kept no reference
            if (before != nullptr) {
              EXPECT_EQ(ZYNPLMSettings::_RepoName == "Before", 1);
              EXPECT_EQ(ZYNPLMSettings::GetSettings(), before);  // still the current object
            } else {
              EXPECT_EQ(ZYNPLMSettings::_RepoName == "QXRSearch", 0);
            }
          } else {
            ASSERT_NE(made, nullptr);
            EXPECT_NE(made, before);
            EXPECT_EQ(ZYNPLMSettings::GetSettings(), made);
          }
          delete made;
          delete before;
          EXPECT_EQ(Live(), "");
        });
    EXPECT_EQ(points, 1);  // the object itself
    RecordProperty(std::string("failure_points_") + row.key, std::to_string(points));
  }
}

// A structure whose root search goes four levels deep, with three roots.
TEST_F(StandardAllocationTest, RootSearchThatCannotGrowGivesBackEveryReference) {
  scene::StructureScene structure;
  ZYNBaseUnknown* top = structure.Build(
      "Top: Left Right Mid\n"
      "Left: Deep Deep\n"
      "Deep: Deeper Leaf*\n"
      "Deeper: Leaf*\n"
      "Right: Leaf* Deep\n"
      "Mid: Left\n");
  ZYNBaseUnknown* tree = structure.Tree("Navigator");
  ZYNBaseUnknown* root = structure.Open(tree, top);
  ZYNListValZYNBaseUnknown_var roots;
  ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(root, roots);
  const int found = roots.Size();
  ASSERT_GT(found, 2);
  roots.RemoveAll();
  const std::vector<std::pair<unsigned long long, int>> before = References();

  const long points = Sweep([&] { roots.RemoveAll(); },
                            [&] { ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(root, roots); },
                            [&](const SweepRun& run) {
                              if (!run.raised) {
                                EXPECT_EQ(roots.Size(), found);
                              }
                              roots.RemoveAll();
                              EXPECT_EQ(References(), before);
                            });
  EXPECT_GT(points, 0);
  RecordProperty("failure_points_root_search", std::to_string(points));
}

}  // namespace
}  // namespace zyntest
