// host/object_model/held.h - the host's own owner of one reference on a base object, and the two
// ways it gives up a list of them.
//
// A Held<T> holds at most one object together with one reference on it, and
// gives that reference back with Release when it is reset, reassigned or
// destroyed. It is made in one of two visible ways: Adopt takes over a
// reference the caller already has (a new object's first one, and so its only
// one: adopting an object that has others aborts, naming its class), Share
// adds a reference of its own. It moves and never copies, so that every added
// reference shows as a Share. Releasing a list of holders in a stated order
// is left to ReleaseInOrder and ReleaseLastFirst: the order of destruction of
// a std::vector's elements is not given by the language, and the host's
// teardowns (and the journal and epitaphs that report them) depend on it.
// Host-private; the library has an owner of its own. The platform's classes
// that the host implements name it in their private members only.
#ifndef ZYNIMMQXRBASESERVICES_HOST_HELD_H
#define ZYNIMMQXRBASESERVICES_HOST_HELD_H

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/host_export.h"

class ZYNBaseUnknown;

namespace zynhost {

// Aborts, naming the object's class and its count, unless `object` has
// exactly one reference: the one a holder adopting it takes over. An object
// that has others was not new, and adopting it would give back a reference
// that its other owners count on.
ZYNHOST_API void CheckSoleReference(const ZYNBaseUnknown& object);

template <class T>
class Held {
 public:
  Held() noexcept = default;
  ~Held() { Reset(); }

  Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  // Holds what `other` held; the reference held before is given back after.
  Held& operator=(Held&& other) noexcept {
    Reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  // The object held, or null; borrowed.
  T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // Gives back the reference held, once the new pointer is stored.
  void Reset(T* adopted = nullptr) noexcept {
    T* previous = std::exchange(object_, adopted);
    if (previous != nullptr) previous->Release();
  }

  template <class U>
  friend Held<U> Adopt(U* object);
  template <class U>
  friend Held<U> Share(U* object);

 private:
  explicit Held(T* adopted) noexcept : object_(adopted) {}

  T* object_ = nullptr;
};

// A holder taking over the one reference there is on `object`, a new
// object's first (null: empty).
template <class T>
Held<T> Adopt(T* object) {
  if (object != nullptr) CheckSoleReference(*object);
  return Held<T>(object);
}

// A holder with a reference of its own on `object` (null: empty).
template <class T>
Held<T> Share(T* object) {
  if (object != nullptr) object->AddRef();
  return Held<T>(object);
}

// Holders of the objects that [first, last) holds, each with a reference of
// its own, in the same order.
template <class Iterator>
auto ShareEach(Iterator first, Iterator last) {
  std::vector<typename std::iterator_traits<Iterator>::value_type> shared;
  shared.reserve(static_cast<std::size_t>(std::distance(first, last)));
  for (; first != last; ++first) shared.push_back(Share(first->Get()));
  return shared;
}

// Empties `handles`, releasing them first to last. The list is emptied
// before the first release, so that whatever a dying object reaches sees its
// owner's list already empty. Works on any handle that a default-made handle
// of its type empties by move assignment.
template <class Handle>
void ReleaseInOrder(std::vector<Handle>& handles) {
  std::vector<Handle> taken;
  taken.swap(handles);
  for (Handle& handle : taken) handle = Handle();
}

// Empties `handles` as ReleaseInOrder does, but releasing them last to first:
// what was made last, and may hold on what came before it, goes first.
template <class Handle>
void ReleaseLastFirst(std::vector<Handle>& handles) {
  std::vector<Handle> taken;
  taken.swap(handles);
  while (!taken.empty()) taken.pop_back();
}

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_HELD_H
