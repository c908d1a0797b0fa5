// host/object_model/base_unknown.cpp - reference counting, components and the class allocator.
//
// A component's count lives on its implementation object; extensions forward
// AddRef and Release to it. The count reaching zero destroys the extensions,
// then the implementation. Misuse aborts, naming the class and serial: an
// AddRef on an object with no reference left (during or after destruction),
// and a Release with no reference left. To make the after-destruction case
// reliable, freed memory of base objects is held in a short quarantine before
// it goes back to the system, so that a late Release still reads our
// tombstone instead of someone else's object. Under AddressSanitizer the
// memory goes back at once, and the sanitizer reports the late access. The
// class allocator's blocks hold the object's record in front of the object.
#include "platform/base_unknown.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/live_registry.h"
#include "host/object_model/object_access.h"

ZYNHOST_DEFINE_IID(IID_ZYNBaseUnknown, 0x00000000U, 0x0000U, 0x0000U, 0xC0, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x46);

namespace {

// The count an object holds from the start of its destruction on.
constexpr int kDead = -(1 << 28);

const ZYNMetaClass kBaseUnknownMeta("ZYNBaseUnknown", nullptr);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kQuarantine = false;  // AddressSanitizer keeps a quarantine of its own and reports
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kQuarantine = false;
#else
constexpr bool kQuarantine = true;
#endif
#else
constexpr bool kQuarantine = true;
#endif

// Freed blocks wait here before going back to the system.
class Quarantine {
 public:
  void Hold(void* memory) {
    void* release = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      blocks_.push_back(memory);
      if (blocks_.size() <= kCapacity) return;
      release = blocks_.front();
      blocks_.pop_front();
    }
    ::operator delete(release);
  }

 private:
  static constexpr std::size_t kCapacity = 4096;
  std::mutex mutex_;
  std::deque<void*> blocks_;
};

Quarantine& TheQuarantine() {
  static auto* quarantine = new Quarantine;  // never destroyed: objects may die after exit begins
  return *quarantine;
}

// Every block of the class allocator starts with room for its object's
// record, so that the record shares the object's memory (and its cache lines)
// instead of lying elsewhere on the heap; the object follows, aligned as
// operator new aligns.
constexpr std::size_t kRecordRoom =
    (sizeof(zynhost::ObjectRecord) + __STDCPP_DEFAULT_NEW_ALIGNMENT__ - 1) /
    __STDCPP_DEFAULT_NEW_ALIGNMENT__ * __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// The object the class allocator handed out last on this thread, until a
// constructor takes it. Only a base object constructed at exactly that
// address (the allocation's own object, whose base lies first) owns the room
// before it; any other construction in between (a temporary, a member, a
// base placed later in its class) finds a different address and falls back
// to a record of the registry's, and leaves the room unused.
thread_local void* tPendingBlock = nullptr;

// The room for the record of the object being constructed at `object`, or null.
void* TakeRecordSlot(const ZYNBaseUnknown* object) {
  void* pending = tPendingBlock;
  tPendingBlock = nullptr;
  if (pending != object) return nullptr;
  return static_cast<char*>(pending) - kRecordRoom;
}

// "Class #serial" of a live object.
std::string Describe(const ZYNBaseUnknown& object) {
  const zynhost::ObjectRecord* record = zynhost::ObjectAccess::Record(object);
  return zynhost::ClassNameOf(object) + " #" + std::to_string(record->serial);
}

}  // namespace

namespace zynhost {

bool ObjectAccess::IsDead(const ZYNBaseUnknown& object) {
  return object.references_.load(std::memory_order_acquire) == kDead;
}

void ObjectAccess::DestroyComponent(ZYNBaseUnknown* implementation) {
  implementation->references_.store(kDead, std::memory_order_release);
  implementation->record_->dyingAs = &typeid(*implementation);
  // Extensions go first: they may still refer to their implementation.
  const InlineList<ZYNBaseUnknown*, 4> extensions = std::move(implementation->record_->extensions);
  for (ZYNBaseUnknown* extension : extensions) {
    extension->references_.store(kDead, std::memory_order_release);
    extension->record_->dyingAs = &typeid(*extension);
    delete extension;
  }
  delete implementation;
}

void ObjectAccess::Expose(ZYNBaseUnknown& object, const IID& iid, void* itf) {
  object.record_->interfaces.push_back(ExposedInterface{iid, itf});
}

}  // namespace zynhost

ZYNBaseUnknown::ZYNBaseUnknown() noexcept
    : references_(1), record_(zynhost::RegisterObject(this, TakeRecordSlot(this))) {
  if (record_ == nullptr) zynhost::Misuse("ZYNBaseUnknown: no memory for the host's bookkeeping");
  zynhost::JournalNewObjectAt(this);
  if (zynhost::JournalOn()) {
    record_->createdBy = zynhost::JournalCreatingEntry();
    record_->journalled = record_->createdBy != zynhost::kNoCreatingEntry;
  }
}

ZYNBaseUnknown::~ZYNBaseUnknown() {
  if (record_->journalNamed) {
    record_->journalNamed = false;
    zynhost::JournalNamedObjectDied();
  }
  zynhost::UnregisterObject(this);  // takes the record back
  record_ = nullptr;
  // The one member a late AddRef or Release reads: an atomic store, which the
  // compiler keeps although the object's lifetime ends here.
  references_.store(kDead, std::memory_order_release);
}

void* ZYNBaseUnknown::operator new(std::size_t size) noexcept {
  if (zynhost::AllocationMustFail()) return nullptr;
  void* block = ::operator new(kRecordRoom + size, std::nothrow);
  if (block == nullptr) return nullptr;
  void* object = static_cast<char*>(block) + kRecordRoom;
  tPendingBlock = object;
  return object;
}

void ZYNBaseUnknown::operator delete(void* memory) noexcept {
  if (memory == nullptr) return;
  if (tPendingBlock == memory) tPendingBlock = nullptr;  // a constructor that never ran
  void* block = static_cast<char*>(memory) - kRecordRoom;
  if (!kQuarantine) {
    ::operator delete(block);
    return;
  }
  TheQuarantine().Hold(block);
}

namespace zynhost {
// The host's own answer to a query of `implementation`'s component.
HRESULT AnswerQuery(ZYNBaseUnknown& implementation, const IID& iid, void** object);
}  // namespace zynhost

HRESULT ZYNBaseUnknown::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  ZYNBaseUnknown* implementation = zynhost::ObjectAccess::Implementation(*this);
  auto [entry, injected] = zynhost::Enter("ZYNBaseUnknown::QueryInterface", this,
                                          [&] { return zynhost::InterfaceName(iid); });
  if (!injected) return entry.Status(zynhost::AnswerQuery(*implementation, iid, object));
  if (zynhost::ReplacesWork(injected)) {
    *object = injected->object;
    if (injected->object != nullptr && SUCCEEDED(injected->result)) injected->object->AddRef();
    return entry.Status(injected->result);
  }
  zynhost::AnswerQuery(*implementation, iid, object);
  // A failure hands back no reference: what the work found stays, borrowed.
  if (FAILED(injected->result) && *object != nullptr) {
    static_cast<ZYNBaseUnknown*>(*object)->Release();
  }
  return entry.Status(injected->result);
}

namespace zynhost {

HRESULT AnswerQuery(ZYNBaseUnknown& implementation, const IID& iid, void** object) {
  if (iid == IID_ZYNBaseUnknown) {
    implementation.AddRef();
    *object = &implementation;
    return S_OK;
  }
  auto answer = [&](const ZYNBaseUnknown& member) -> bool {
    for (const zynhost::ExposedInterface& exposed :
         zynhost::ObjectAccess::Record(member)->interfaces) {
      if (exposed.iid == iid) {
        implementation.AddRef();
        *object = exposed.itf;
        return true;
      }
    }
    return false;
  };
  if (answer(implementation)) return S_OK;
  for (const ZYNBaseUnknown* extension :
       zynhost::ObjectAccess::Record(implementation)->extensions) {
    if (answer(*extension)) return S_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace zynhost

HRESULT ZYNBaseUnknown::QueryInterface(const char* interfaceName, void** object) const {
  if (interfaceName == nullptr || object == nullptr) return E_INVALIDARG;
  const IID* iid = zynhost::InterfaceByName(interfaceName);
  if (iid == nullptr) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  return const_cast<ZYNBaseUnknown*>(this)->QueryInterface(*iid, object);
}

unsigned int ZYNBaseUnknown::AddRef() {
  if (references_.load(std::memory_order_acquire) == kDead) {
    // Nothing of a destroyed object but its tombstone count may be read.
    zynhost::Misuse("AddRef on a destroyed " + zynhost::Epitaph(this));
  }
  ZYNBaseUnknown* implementation = zynhost::ObjectAccess::Implementation(*this);
  const int previous = implementation->references_.fetch_add(1, std::memory_order_relaxed);
  if (previous <= 0) {
    zynhost::Misuse("AddRef on " + Describe(*implementation) + " with no reference left");
  }
  return static_cast<unsigned int>(previous + 1);
}

unsigned int ZYNBaseUnknown::Release() {
  if (references_.load(std::memory_order_acquire) == kDead) {
    zynhost::Misuse("Release of " + zynhost::Epitaph(this) +
                    " with no reference left (already destroyed)");
  }
  ZYNBaseUnknown* implementation = zynhost::ObjectAccess::Implementation(*this);
  const int previous = implementation->references_.fetch_sub(1, std::memory_order_acq_rel);
  if (previous <= 0) {
    zynhost::Misuse("Release of " + Describe(*implementation) + " with no reference left");
  }
  if (previous == 1) zynhost::ObjectAccess::DestroyComponent(implementation);
  return static_cast<unsigned int>(previous - 1);
}

HRESULT ZYNBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  if (count == nullptr) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT ZYNBaseUnknown::GetTypeInfo(unsigned int /*index*/, unsigned int /*locale*/,
                                    void** typeInfo) {
  if (typeInfo != nullptr) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT ZYNBaseUnknown::GetIDsOfNames(const IID& /*iid*/, wchar_t** /*names*/,
                                      unsigned int /*count*/, unsigned int /*locale*/,
                                      int* /*dispatchIds*/) {
  return E_NOTIMPL;
}

HRESULT ZYNBaseUnknown::Invoke(int /*dispatchId*/, const IID& /*iid*/, unsigned int /*locale*/,
                               unsigned short /*flags*/, void* /*parameters*/,
                               tagVARIANT* /*result*/, void* /*exceptionInfo*/,
                               unsigned int* /*argumentError*/) {
  return E_NOTIMPL;
}

const ZYNMetaClass* ZYNBaseUnknown::MetaObject() { return &kBaseUnknownMeta; }

const ZYNMetaClass* ZYNBaseUnknown::GetMetaObject() const { return MetaObject(); }

const char* ZYNBaseUnknown::IsA() const { return GetMetaObject()->GetName(); }

int ZYNBaseUnknown::IsAKindOf(const char* className) const {
  return GetMetaObject()->IsAKindOf(className);
}

ZYNBaseUnknown* ZYNBaseUnknown::GetImpl(int flag) const {
  // The host knows the implementation object (flag 0) and nothing else: a
  // caller asking for another is told rather than answered as if it had
  // asked for that one.
  if (flag != 0)
    zynhost::Misuse("GetImpl(" + std::to_string(flag) + "): the host knows flag 0 only");
  return zynhost::ObjectAccess::Implementation(*this);
}

int ZYNBaseUnknown::SetImpl(ZYNBaseUnknown* implementation) {
  if (implementation == nullptr || implementation == this) return 0;
  if (implementation_ != nullptr || !record_->extensions.empty()) return 0;
  ZYNBaseUnknown* root = zynhost::ObjectAccess::Implementation(*implementation);
  if (root == this) return 0;
  const int held = references_.exchange(0, std::memory_order_acq_rel);
  root->references_.fetch_add(held, std::memory_order_acq_rel);
  implementation_ = root;
  root->record_->extensions.push_back(this);
  return 1;
}

int ZYNBaseUnknown::IsNull() const { return 0; }

int ZYNBaseUnknown::IsEqual(const ZYNBaseUnknown* other) const {
  if (other == nullptr) return 0;
  return zynhost::ObjectAccess::Implementation(*this) ==
                 zynhost::ObjectAccess::Implementation(*other)
             ? 1
             : 0;
}

void ZYNBaseUnknown::ChangeComponentState(int /*fromState*/, int /*toState*/,
                                          const void* /*data*/) {}
