// host/text/inline_list.h - a short list that keeps its first few entries inside its owner.
//
// InlineList<T, N> holds up to N entries in place and moves them to the heap
// only when an (N+1)th comes; the host's object records keep their interfaces
// and extensions in one, so that answering a query reads memory beside the
// object instead of following a pointer to a block of its own, and a path
// keeps its chain in one, so that a path and the usual depth of chain are one
// block. T may be a plain value or a holder that moves and never copies (the
// host's Held<T>); its moves must not throw. The list moves and never copies;
// a moved-from list is empty and has its room in place again.
//
// Entries are destroyed first to last (clear, the destructor, and an assigned
// list's old entries), while the list still holds them: an owner whose
// entries' destruction may reach back into it moves them out first (a moved-to
// list, or TakeFrom) and lets the taken list go. Not thread-safe.
#ifndef ZYNIMMQXRBASESERVICES_HOST_INLINE_LIST_H
#define ZYNIMMQXRBASESERVICES_HOST_INLINE_LIST_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace zynhost {

template <class T, std::size_t N>
class InlineList {
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_destructible_v<T>);
  static_assert(N > 0 && N <= UINT32_MAX / 2);

 public:
  InlineList() noexcept = default;
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;
  InlineList(InlineList&& other) noexcept { TakeAll(other); }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      Free();
      TakeAll(other);
    }
    return *this;
  }
  ~InlineList() { Free(); }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Arguments>
  T& emplace_back(Arguments&&... arguments) {
    if (size_ == capacity_) Grow(2 * capacity_);
    T* made = std::construct_at(data_ + size_, std::forward<Arguments>(arguments)...);
    ++size_;
    return *made;
  }
  // Places `value` at index `at` (at most size()), the entries from there on
  // one place further.
  void insert(std::size_t at, T value) {
    if (at == size_) {
      emplace_back(std::move(value));
      return;
    }
    if (size_ == capacity_) Grow(2 * capacity_);
    std::construct_at(end(), std::move(data_[size_ - 1]));
    std::move_backward(data_ + at, end() - 1, end());
    data_[at] = std::move(value);  // over an entry moved from
    ++size_;
  }
  void pop_back() noexcept {
    --size_;
    std::destroy_at(data_ + size_);
  }
  // Room for `count` entries at least, keeping those there.
  void reserve(std::size_t count) {
    if (count > capacity_) Grow(static_cast<std::uint32_t>(count));
  }
  // Destroys every entry; keeps the room the list has (in place or on the
  // heap) for later entries.
  void clear() noexcept {
    std::destroy_n(data_, size_);
    size_ = 0;
  }
  // The entries from index `at` on, moved out into a list of their own; this
  // list keeps those before.
  InlineList TakeFrom(std::size_t at) {
    InlineList taken;
    taken.reserve(size_ - at);
    for (T* entry = data_ + at; entry != end(); ++entry) taken.emplace_back(std::move(*entry));
    std::destroy(data_ + at, end());
    size_ = static_cast<std::uint32_t>(at);
    return taken;
  }

  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }

 private:
  T* InPlace() noexcept { return inPlace_.entries; }
  bool Spilled() const noexcept { return capacity_ != N; }

  void Grow(std::uint32_t capacity) {
    T* room = std::allocator<T>().allocate(capacity);
    std::uninitialized_move_n(data_, size_, room);
    std::destroy_n(data_, size_);
    if (Spilled()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = room;
    capacity_ = capacity;
  }

  // Destroys the entries and gives back a room of the heap; the list is then
  // to be refilled or to go.
  void Free() noexcept {
    clear();
    if (Spilled()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = InPlace();
    capacity_ = N;
  }

  // Takes `other`'s entries into this (empty, in place) list: its room of the
  // heap whole, or its entries in place one by one.
  void TakeAll(InlineList& other) noexcept {
    if (other.Spilled()) {
      data_ = other.data_;
      capacity_ = other.capacity_;
      size_ = other.size_;
    } else {
      std::uninitialized_move_n(other.data_, other.size_, data_);
      std::destroy_n(other.data_, other.size_);
      size_ = other.size_;
    }
    other.data_ = other.InPlace();
    other.size_ = 0;
    other.capacity_ = N;
  }

  // Room for N entries, each made in it as it comes and destroyed as it goes.
  union Room {
    Room() noexcept {}  // NOLINT(modernize-use-equals-default): makes no entry
    ~Room() {}          // NOLINT(modernize-use-equals-default): destroys none
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    T entries[N];
  };

  T* data_ = InPlace();  // inPlace_, or a room of the heap
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
  Room inPlace_;
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_INLINE_LIST_H
