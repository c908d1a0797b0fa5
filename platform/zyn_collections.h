// platform/zyn_collections.h - the platform's 1-based value lists and pointer collection.
//
// Every position runs from 1 to Size() inclusive. An access outside that range
// is misuse: the host reports it on standard error, naming the list and the
// position, and aborts. Value lists hold copies; Append copies at the end.
// A ZYNRawCollPV holds untyped pointers and never owns what they point to.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_COLLECTIONS_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_COLLECTIONS_H

#include <vector>

#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"

namespace ZYNCollec {  // NOLINT(readability-identifier-naming): the platform's name.
// What RemoveAll does with the storage; callers pass KeepAllocatedMemory (0).
enum MemoryHandling { KeepAllocatedMemory = 0, ReleaseAllocatedMemory = 1 };
}  // namespace ZYNCollec

class ZYNHOST_API ZYNListValZYNString {
 public:
  ZYNListValZYNString();
  ZYNListValZYNString(const ZYNListValZYNString& other);
  ZYNListValZYNString& operator=(const ZYNListValZYNString& other);
  virtual ~ZYNListValZYNString();

  int Size() const;
  ZYNString& operator[](int position);
  const ZYNString& operator[](int position) const;
  void Append(const ZYNString& value);
  void Append(ZYNString&& value);
  void RemoveAll(ZYNCollec::MemoryHandling handling = ZYNCollec::KeepAllocatedMemory);

 private:
  std::vector<ZYNString> values_;
};

class ZYNHOST_API ZYNListValZYNUnicodeString {
 public:
  ZYNListValZYNUnicodeString();
  ZYNListValZYNUnicodeString(const ZYNListValZYNUnicodeString& other);
  ZYNListValZYNUnicodeString& operator=(const ZYNListValZYNUnicodeString& other);
  virtual ~ZYNListValZYNUnicodeString();

  int Size() const;
  ZYNUnicodeString& operator[](int position);
  const ZYNUnicodeString& operator[](int position) const;
  void Append(const ZYNUnicodeString& value);
  void Append(ZYNUnicodeString&& value);
  void RemoveAll(ZYNCollec::MemoryHandling handling = ZYNCollec::KeepAllocatedMemory);

 private:
  std::vector<ZYNUnicodeString> values_;
};

// A list of handles; each element holds its own reference. The destructor is
// virtual: a list handed over by a platform operation is deleted by the caller.
class ZYNHOST_API ZYNListValZYNBaseUnknown_var {  // NOLINT(readability-identifier-naming)
 public:
  ZYNListValZYNBaseUnknown_var();
  ZYNListValZYNBaseUnknown_var(const ZYNListValZYNBaseUnknown_var& other);
  ZYNListValZYNBaseUnknown_var& operator=(const ZYNListValZYNBaseUnknown_var& other);
  virtual ~ZYNListValZYNBaseUnknown_var();

  int Size() const;
  // The stored handle, by reference.
  ZYNBaseUnknown_var& operator[](int position);
  const ZYNBaseUnknown_var& operator[](int position) const;
  void Append(const ZYNBaseUnknown_var& value);
  void Append(ZYNBaseUnknown_var&& value);
  void RemoveAll(ZYNCollec::MemoryHandling handling = ZYNCollec::KeepAllocatedMemory);

 private:
  std::vector<ZYNBaseUnknown_var> values_;
};

// A collection of untyped pointers, on which the platform's typed pointer lists
// are built.
class ZYNHOST_API ZYNRawCollPV {
 public:
  ZYNRawCollPV();
  ZYNRawCollPV(const ZYNRawCollPV& other);
  ZYNRawCollPV& operator=(const ZYNRawCollPV& other);
  virtual ~ZYNRawCollPV();

  int Size() const;
  void* operator[](int position) const;
  void*& operator[](int position);
  void Append(void* pointer);
  void RemoveAll(ZYNCollec::MemoryHandling handling = ZYNCollec::KeepAllocatedMemory);

 private:
  std::vector<void*> pointers_;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_COLLECTIONS_H
