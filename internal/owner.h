// internal/owner.h - the library's owner of one platform reference, and the out-slot that fills it.
//
// An Owner holds at most one pointer together with the one reference it
// carries, and gives that reference back with Release when it is reset,
// reassigned or destroyed, an exception's unwinding included. It never adds a
// reference: it only takes over one that a platform call handed out (a pointer
// from QueryInterface, from a component or repository instantiation, or from
// an interface's out-parameter carries one reference for the caller), or a
// new object's first reference. Out(owner) is where such a call
// writes its pointer: the owner takes it over when the call's full expression
// ends, also when the call raises after writing. QueryInto runs a query into
// an owner and hands back the query's status as it came; the owner keeps the
// pointer only when the query succeeded.
//
// Private to the library: shared by its folders, never installed, and all
// inline, so that nothing of it joins the exported surface.
#ifndef ZYNIMMQXRBASESERVICES_INTERNAL_OWNER_H
#define ZYNIMMQXRBASESERVICES_INTERNAL_OWNER_H

#include <utility>

#include "platform/base_unknown.h"
#include "platform/hresult.h"

namespace zynimm {

template <class T>
class Owner {
 public:
  Owner() noexcept = default;
  // Takes over the reference that `adopted` carries (null: holds nothing).
  explicit Owner(T* adopted) noexcept : object_(adopted) {}
  ~Owner() { Reset(); }

  Owner(Owner&& other) noexcept : object_(other.Take()) {}
  // Holds what `other` held; the reference held before is given back after.
  Owner& operator=(Owner&& other) noexcept {
    Reset(other.Take());
    return *this;
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  // The object held, or null; borrowed.
  T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // Holds `adopted` in place of what was held, whose reference is given back
  // once the new pointer is stored.
  void Reset(T* adopted = nullptr) noexcept {
    T* previous = std::exchange(object_, adopted);
    if (previous != nullptr) previous->Release();
  }
  // Hands the reference over to the caller; the owner is empty afterwards.
  [[nodiscard]] T* Take() noexcept { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

// Where a platform call writes a pointer that carries a reference: a T*&, a
// T** or a void**, holding null when the call begins. The owner gives back
// what it held when the slot is made, and takes over what was written when
// the slot goes, at the end of the call's full expression.
template <class T>
class OutSlot {
 public:
  explicit OutSlot(Owner<T>& owner) noexcept : owner_(owner) { owner_.Reset(); }
  ~OutSlot() { owner_.Reset(typed_ != nullptr ? typed_ : static_cast<T*>(untyped_)); }
  OutSlot(const OutSlot&) = delete;
  OutSlot& operator=(const OutSlot&) = delete;
  OutSlot(OutSlot&&) = delete;
  OutSlot& operator=(OutSlot&&) = delete;

  // The slot stands where the call wants its pointer, so these convert implicitly.
  operator T*&() && noexcept { return typed_; }
  operator T**() && noexcept { return &typed_; }
  operator void**() && noexcept { return &untyped_; }

 private:
  Owner<T>& owner_;
  T* typed_ = nullptr;
  void* untyped_ = nullptr;
};

template <class T>
OutSlot<T> Out(Owner<T>& owner) noexcept {
  return OutSlot<T>(owner);
}

// Queries `object` for the interface `T` (by the identifier it declares) into
// `owner`: the status of the query as it came. Tying the identifier to the
// owner's type means a query can never fill an owner of another interface.
// Only a successful query hands a reference over: after a failure the owner
// is empty, and a pointer the query left anyway is dropped, not given back.
template <class T>
HRESULT QueryInto(ZYNBaseUnknown& object, Owner<T>& owner) {
  const HRESULT status = object.QueryInterface(T::ClassId(), Out(owner));
  if (FAILED(status)) static_cast<void>(owner.Take());
  return status;
}

}  // namespace zynimm

#endif  // ZYNIMMQXRBASESERVICES_INTERNAL_OWNER_H
