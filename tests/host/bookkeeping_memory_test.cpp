// tests/host/bookkeeping_memory_test.cpp - the host with no memory left for its own bookkeeping.
//
// This executable replaces the allocation that may fail without raising
// (operator new with std::nothrow): while it is told to, that allocation
// gives null, as on a system out of memory. An object that the class
// allocator did not place (one on the stack or in another object's memory)
// has its record from the registry: when there is no record to reuse and no
// memory for a new one, the host cannot keep the object and aborts, naming
// its bookkeeping, rather than build an object it does not know. On Windows
// the host's own library keeps the allocation of its runtime, which no
// executable replaces, and the test does not run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>

#include "tests/support/test_widget.h"

namespace {

std::atomic<bool> gNoMemory{false};

}  // namespace

// While gNoMemory is set, an allocation that may fail without raising fails.
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  if (gNoMemory.load(std::memory_order_relaxed)) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace zyntest {
namespace {

// Not a HostTest: the body runs in a fresh process, where no dead object has
// left a record to reuse.
TEST(BookkeepingMemoryDeathTest, AnObjectTheHostCannotKeepARecordOfAbortsNamingTheBookkeeping) {
#if defined(_WIN32)
  GTEST_SKIP() << "the host's library allocates through its own runtime";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        alignas(Widget) static unsigned char storage[sizeof(Widget)];
        gNoMemory.store(true, std::memory_order_relaxed);
        ::new (static_cast<void*>(storage)) Widget;
      },
      "platform misuse: ZYNBaseUnknown: no memory for the host's bookkeeping");
#endif
}

}  // namespace
}  // namespace zyntest
