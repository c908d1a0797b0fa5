// tests/support/guard_page.cpp - memory before an unreadable page, from the system's page
// mapping calls.
#include "tests/support/guard_page.h"

#include <stdexcept>

#if defined(_WIN32)
// Before <windows.h>: no rarely used headers, no min and max macros. Some
// standard libraries define NOMINMAX already.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zyntest {

namespace {

// Provides memory that ends exactly where an unreadable page begins, so that a read past the end
// faults at once. The constructor maps whole pages plus one more, takes away access to the last,
// and sets start_ so that the final byte touches it. The destructor returns the whole mapping
// through Unmap.
std::size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  return system.dwPageSize;
#else
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#endif
}

void Unmap(char* base, std::size_t length) {
#if defined(_WIN32)
  (void)length;
  ::VirtualFree(base, 0, MEM_RELEASE);
#else
  ::munmap(base, length);
#endif
}

}  // namespace

BytesBeforeAGuardPage::BytesBeforeAGuardPage(std::size_t bytes) {
  const std::size_t page = PageSize();
  // Rounds up to whole pages. With pages of 4096, 10 bytes give readable = 4096, length_ = 8192
  // and start_ = base_ + 4086.
  const std::size_t readable = (bytes + page - 1) / page * page;
  length_ = readable + page;
#if defined(_WIN32)
  base_ = static_cast<char*>(
      ::VirtualAlloc(nullptr, length_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (base_ == nullptr) throw std::runtime_error("no memory for a guard page");
  DWORD old = 0;
  const bool guarded = ::VirtualProtect(base_ + readable, page, PAGE_NOACCESS, &old) != 0;
#else
  void* const mapped =
      ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::runtime_error("no memory for a guard page");
  base_ = static_cast<char*>(mapped);
  const bool guarded = ::mprotect(base_ + readable, page, PROT_NONE) == 0;
#endif
  if (!guarded) {
    // A constructor that throws gets no destructor call, so the mapping has to be released here.
    Unmap(base_, length_);
    throw std::runtime_error("the system made no page unreadable");
  }
  start_ = base_ + readable - bytes;
}

BytesBeforeAGuardPage::~BytesBeforeAGuardPage() { Unmap(base_, length_); }

}  // namespace zyntest
