// platform/base_unknown_var.h - the platform's owning handles on base objects.
//
// A handle holds at most one object and one reference on it while it holds it.
// Building a handle from a pointer adds a reference and leaves the pointer's own
// reference with its owner. A typed handle is built from any object through its
// private __CastTo: it holds the object's interface of that type (the reference
// the query gave), or is null when the pointer is null or the interface is not
// offered. Access through a null handle raises ZYNNullVarError.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_BASE_UNKNOWN_VAR_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_BASE_UNKNOWN_VAR_H

#include <stdexcept>
#include <utility>

#include "platform/base_unknown.h"
#include "platform/host_export.h"

// What ThrowErrorNullVar raises. The library never catches it.
class ZYNHOST_API ZYNNullVarError : public std::logic_error {
 public:
  explicit ZYNNullVarError(const char* what);
};

class ZYNHOST_API ZYNBaseUnknown_var {  // NOLINT(readability-identifier-naming)
 public:
  ZYNBaseUnknown_var() noexcept = default;
  explicit ZYNBaseUnknown_var(ZYNBaseUnknown* object);
  ZYNBaseUnknown_var(const ZYNBaseUnknown_var& other);
  ZYNBaseUnknown_var(ZYNBaseUnknown_var&& other) noexcept;
  ZYNBaseUnknown_var& operator=(const ZYNBaseUnknown_var& other);
  ZYNBaseUnknown_var& operator=(ZYNBaseUnknown_var&& other) noexcept;
  // Holds `object` (with a reference of its own) in place of what was held.
  ZYNBaseUnknown_var& operator=(ZYNBaseUnknown* object);
  virtual ~ZYNBaseUnknown_var();

  // The object held; raises ZYNNullVarError on a null handle.
  ZYNBaseUnknown* operator->() const;
  // The object held, or null; borrowed.
  ZYNBaseUnknown* Get() const { return object_; }

  // Non-zero when the handle holds exactly `object` (null: when it is null).
  int operator==(const ZYNBaseUnknown* object) const { return object_ == object ? 1 : 0; }
  int operator!=(const ZYNBaseUnknown* object) const { return object_ != object ? 1 : 0; }
  int operator==(const ZYNBaseUnknown_var& other) const { return object_ == other.object_ ? 1 : 0; }
  int operator!=(const ZYNBaseUnknown_var& other) const { return object_ != other.object_ ? 1 : 0; }

  [[noreturn]] static void ThrowErrorNullVar();

 protected:
  // Takes over a reference the caller already owns on `object`.
  void Adopt(ZYNBaseUnknown* object) noexcept;

 private:
  ZYNBaseUnknown* object_ = nullptr;
};

// A handle on the interface T of an object. T names its identifier through the
// static ClassId() every platform interface declares.
template <class T>
class ZYNTypedVar : public ZYNBaseUnknown_var {
 public:
  ZYNTypedVar() noexcept = default;
  explicit ZYNTypedVar(const ZYNBaseUnknown* object) { __CastTo(object); }
  explicit ZYNTypedVar(const ZYNBaseUnknown_var& handle) { __CastTo(handle.Get()); }

  // Replaces what the handle holds by the interface T of `object`.
  ZYNTypedVar& operator=(const ZYNBaseUnknown* object) {
    ZYNTypedVar cast(object);
    ZYNBaseUnknown_var::operator=(std::move(cast));
    return *this;
  }

  T* operator->() const { return static_cast<T*>(ZYNBaseUnknown_var::operator->()); }
  T* Get() const { return static_cast<T*>(ZYNBaseUnknown_var::Get()); }

 private:
  // NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): the platform's
  // name.
  void __CastTo(const ZYNBaseUnknown* object) {
    if (object == nullptr) return;
    void* itf = nullptr;
    const HRESULT status = const_cast<ZYNBaseUnknown*>(object)->QueryInterface(T::ClassId(), &itf);
    if (FAILED(status) || itf == nullptr) {
      if (itf != nullptr) static_cast<T*>(itf)->Release();
      return;
    }
    Adopt(static_cast<T*>(itf));
  }
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_BASE_UNKNOWN_VAR_H
