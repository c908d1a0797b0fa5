// tests/support/guard_page.h - memory whose end is the start of an unreadable page, so that a
// read past the end of what it holds faults at once.
//
// A std::basic_string always has a terminator after its last unit, and a heap
// block usually has more of the heap after it, so a reader that reads one unit
// too far reads something harmless and no test sees it; placed here, the text
// it reads ends where the memory does.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_GUARD_PAGE_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_GUARD_PAGE_H

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zyntest {

// `bytes` bytes, readable and writable, right before a page that cannot be
// read; throws std::runtime_error when the system gives no such page.
class BytesBeforeAGuardPage {
 public:
  explicit BytesBeforeAGuardPage(std::size_t bytes);
  BytesBeforeAGuardPage(const BytesBeforeAGuardPage&) = delete;
  BytesBeforeAGuardPage& operator=(const BytesBeforeAGuardPage&) = delete;
  ~BytesBeforeAGuardPage();

  // The first of the bytes; the one after the last cannot be read.
  [[nodiscard]] char* Start() const { return start_; }

 private:
  char* base_ = nullptr;
  std::size_t length_ = 0;
  char* start_ = nullptr;
};

// A copy of `text` that ends right before an unreadable page.
template <class Unit>
class TextBeforeAGuardPage {
 public:
  explicit TextBeforeAGuardPage(std::basic_string_view<Unit> text)
      : memory_(text.size() * sizeof(Unit)), size_(text.size()) {
    std::copy(text.begin(), text.end(), Units());
  }

  [[nodiscard]] std::basic_string_view<Unit> View() const { return {Units(), size_}; }

 private:
  // The end of the memory is a page boundary, so the start is as aligned as
  // any multiple of sizeof(Unit) before it.
  [[nodiscard]] Unit* Units() const {
    return reinterpret_cast<Unit*>(memory_.Start());  // NOLINT(*-reinterpret-cast): raw memory
  }

  BytesBeforeAGuardPage memory_;
  std::size_t size_;
};

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_GUARD_PAGE_H
