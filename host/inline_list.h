// host/inline_list.h - a short list that keeps its first few entries inside its owner.
//
// InlineList<T, N> holds up to N entries in place and moves them to the heap
// only when an (N+1)th comes; the host's object records keep their interfaces
// and extensions in one, so that answering a query reads memory beside the
// object instead of following a pointer to a block of its own. T is a plain
// value (copied bytewise). The list moves and never copies; a moved-from list
// is empty. Not thread-safe.
#ifndef ZYNIMMQXRBASESERVICES_HOST_INLINE_LIST_H
#define ZYNIMMQXRBASESERVICES_HOST_INLINE_LIST_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace zynhost {

template <class T, std::size_t N>
class InlineList {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  InlineList() noexcept = default;
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;
  InlineList(InlineList&& other) noexcept { TakeFrom(other); }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      spilled_.reset();
      TakeFrom(other);
    }
    return *this;
  }
  ~InlineList() = default;

  void push_back(const T& value) {
    if (size_ == capacity_) Grow();
    data()[size_++] = value;
  }
  // Keeps the room the list has (in place or on the heap) for later entries.
  void clear() noexcept { size_ = 0; }

  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  const T& front() const noexcept { return data()[0]; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size_; }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size_; }

 private:
  T* data() noexcept { return spilled_ ? spilled_.get() : inPlace_.data(); }
  const T* data() const noexcept { return spilled_ ? spilled_.get() : inPlace_.data(); }

  void Grow() {
    const std::uint32_t capacity = capacity_ * 2;
    auto room = std::make_unique_for_overwrite<T[]>(capacity);
    std::copy(begin(), end(), room.get());
    spilled_ = std::move(room);
    capacity_ = capacity;
  }

  void TakeFrom(InlineList& other) noexcept {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.spilled_) {
      spilled_ = std::move(other.spilled_);
    } else {
      std::copy(other.begin(), other.end(), inPlace_.data());
    }
    other.size_ = 0;
    other.capacity_ = N;
  }

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
  std::unique_ptr<T[]> spilled_;  // null while the entries fit in place
  std::array<T, N> inPlace_{};
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_INLINE_LIST_H
