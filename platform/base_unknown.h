// platform/base_unknown.h - the reference-counted base of every platform object.
//
// Objects belong to components: one implementation object and the extensions
// bound to it with SetImpl. A component has one reference count, shared by all
// its objects, and an interface query on any of them is answered for the whole
// component. An object starts with one reference, owned by its creator, and is
// given up with Release, never deleted directly. Allocation goes through the
// class allocator, which returns null on failure instead of throwing, so that
// no constructor runs on null.
//
// The seventeen virtual operations keep the platform's slot order; classes that
// derive from this one (interfaces and the library's own classes) append theirs.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_BASE_UNKNOWN_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_BASE_UNKNOWN_H

#include <atomic>
#include <cstddef>

#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/meta_class.h"

struct tagVARIANT;

namespace zynhost {
struct ObjectAccess;
struct ObjectRecord;
}  // namespace zynhost

extern ZYNHOST_API const IID IID_ZYNBaseUnknown;

class ZYNHOST_API ZYNBaseUnknown {
 public:
  ZYNBaseUnknown(const ZYNBaseUnknown&) = delete;
  ZYNBaseUnknown& operator=(const ZYNBaseUnknown&) = delete;

  // Fills *object with the component's interface `iid`, carrying one reference
  // for the caller, and returns S_OK; else E_NOINTERFACE and *object null.
  virtual HRESULT QueryInterface(const IID& iid, void** object);
  virtual unsigned int AddRef();
  virtual unsigned int Release();
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned int locale, void** typeInfo);
  virtual HRESULT GetIDsOfNames(const IID& iid, wchar_t** names, unsigned int count,
                                unsigned int locale, int* dispatchIds);
  virtual HRESULT Invoke(int dispatchId, const IID& iid, unsigned int locale, unsigned short flags,
                         void* parameters, tagVARIANT* result, void* exceptionInfo,
                         unsigned int* argumentError);
  // The query by interface name: the interface whose meta-class has that name.
  virtual HRESULT QueryInterface(const char* interfaceName, void** object) const;

 protected:
  virtual ~ZYNBaseUnknown();

 public:
  virtual const ZYNMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* className) const;
  // The component's implementation object (this object when it is one).
  virtual ZYNBaseUnknown* GetImpl(int flag = 0) const;
  // Binds this object as an extension of `implementation`'s component; the
  // references held on this object become references on the component.
  // Returns 1 on success, 0 when this object is already bound or is itself an
  // implementation with extensions.
  virtual int SetImpl(ZYNBaseUnknown* implementation);
  virtual int IsNull() const;
  // Non-zero when both objects belong to one component.
  virtual int IsEqual(const ZYNBaseUnknown* other) const;
  virtual void ChangeComponentState(int fromState, int toState, const void* data);

  static const ZYNMetaClass* MetaObject();

  // Class allocator: null when memory cannot be had (or the host is told to
  // fail this allocation); never throws.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* memory) noexcept;

 protected:
  ZYNBaseUnknown() noexcept;

 private:
  friend struct zynhost::ObjectAccess;

  std::atomic<int> references_;
  ZYNBaseUnknown* implementation_ = nullptr;  // null while this object is its own implementation
  zynhost::ObjectRecord* record_;             // host bookkeeping: serial, interfaces, extensions
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_BASE_UNKNOWN_H
