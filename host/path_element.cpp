// host/path_element.cpp - the platform's path: a chain of held objects with two walks.
//
// Every operation the navigator may call journals itself as
// "ZYNPathElement::<Operation>" with the path first and then what it gave back,
// so that a test can tell which path was walked and how far, and honours the
// faults injected under that name (construction and assignment excepted).
// With the journal off and no fault injected an operation costs three tests
// more than its work (two flags and the entry's own).
#include "platform/path_element.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/faults.h"
#include "host/held.h"
#include "host/journal.h"
#include "host/live_registry.h"
#include "host/object_access.h"
#include "host/operation_entry.h"

namespace {

using zynhost::Enter;
using zynhost::Entered;
using zynhost::JournalEntry;

// The journal's text of a pointer argument, built when the entry is written.
auto PointerText(const ZYNBaseUnknown* pointer) {
  return [pointer] { return zynhost::JournalPointer(pointer); };
}

// The answer's object as a new path for the caller: one reference added.
ZYNPathElement* NewPathFrom(const zynhost::control::Answer& answer) {
  auto* path = zynhost::AnsweredPointer<ZYNPathElement>(answer);
  if (path != nullptr) path->AddRef();
  return path;
}

// The room in place is sized for pointers, the one member of a holder.
static_assert(sizeof(zynhost::Held<ZYNBaseUnknown>) == sizeof(void*) &&
              alignof(zynhost::Held<ZYNBaseUnknown>) == alignof(void*));

ZYNBaseUnknown* Mutable(const ZYNBaseUnknown* object) {
  return const_cast<ZYNBaseUnknown*>(object);
}

}  // namespace

ZYNPathElement::ZYNPathElement(const ZYNBaseUnknown* object) : elements_(InPlace()) {
  JournalEntry("ZYNPathElement::ZYNPathElement", this, PointerText(object));
  if (object == nullptr) return;
  Append(zynhost::Share(Mutable(object)));
  RestartWalks();
}

// The base named although it is the default: g++ asks for it in a copy constructor.
ZYNPathElement::ZYNPathElement(const ZYNPathElement& other)
    : ZYNBaseUnknown(),  // NOLINT(readability-redundant-member-init)
      elements_(InPlace()),
      context_(other.context_),
      searchOffset_(other.searchOffset_) {
  JournalEntry("ZYNPathElement::ZYNPathElement", this,
               [&other] { return "copy of " + zynhost::JournalPointer(&other); });
  ShareFrom(other, 0, other.size_);
}

ZYNPathElement& ZYNPathElement::operator=(const ZYNPathElement& other) {
  JournalEntry("ZYNPathElement::operator=", this, PointerText(&other));
  if (this == &other) return *this;
  // The new references are taken before the old ones go, so that an element
  // both paths share is never destroyed on the way.
  std::vector<Element> old = TakeFrom(0);
  ShareFrom(other, 0, other.size_);
  zynhost::ReleaseInOrder(old);
  context_ = other.context_;
  searchOffset_ = other.searchOffset_;
  return *this;
}

ZYNPathElement::~ZYNPathElement() { ReleaseAll(); }

void ZYNPathElement::Reserve(std::uint32_t count) {
  if (count <= capacity_) return;
  std::allocator<Element> heap;
  Element* room = heap.allocate(count);
  std::uninitialized_move_n(elements_, size_, room);
  std::destroy_n(elements_, size_);
  if (elements_ != InPlace()) heap.deallocate(elements_, capacity_);
  elements_ = room;
  capacity_ = count;
}

void ZYNPathElement::Append(Element element) {
  if (size_ == capacity_) Reserve(2 * capacity_);
  std::construct_at(elements_ + size_, std::move(element));
  ++size_;
}

std::vector<ZYNPathElement::Element> ZYNPathElement::TakeFrom(std::uint32_t at) {
  std::vector<Element> taken(std::make_move_iterator(elements_ + at),
                             std::make_move_iterator(elements_ + size_));
  std::destroy(elements_ + at, elements_ + size_);
  size_ = at;
  return taken;
}

void ZYNPathElement::ShareFrom(const ZYNPathElement& other, std::uint32_t from, std::uint32_t to) {
  Reserve(to - from);
  for (std::uint32_t i = from; i < to; ++i) {
    std::construct_at(elements_ + size_, zynhost::Share(other.elements_[i].Get()));
    ++size_;
  }
  RestartWalks();
}

void ZYNPathElement::ReleaseAll() {
  // The elements leave the path before the first goes; those in place are
  // moved out, an array of the heap is taken whole.
  std::array<Element, kElementsInPlace> moved;
  Element* taken = elements_;
  const std::uint32_t count = size_;
  const std::uint32_t capacity = capacity_;
  if (taken == InPlace()) {
    std::move(taken, taken + count, moved.begin());
    std::destroy_n(taken, count);
    taken = moved.data();
  }
  elements_ = InPlace();
  size_ = 0;
  capacity_ = kElementsInPlace;
  RestartWalks();
  for (std::uint32_t i = 0; i < count; ++i) taken[i].Reset();
  if (taken != moved.data()) {
    std::destroy_n(taken, count);
    std::allocator<Element>().deallocate(taken, capacity);
  }
}

void ZYNPathElement::RestartWalks() {
  nextChild_ = 0;
  fatherLeft_ = size_;
}

unsigned int ZYNPathElement::AddRef() { return ZYNBaseUnknown::AddRef(); }

unsigned int ZYNPathElement::Release() { return ZYNBaseUnknown::Release(); }

const ZYNMetaClass* ZYNPathElement::MetaObject() {
  static const ZYNMetaClass meta("ZYNPathElement", ZYNBaseUnknown::MetaObject());
  return &meta;
}

const ZYNMetaClass* ZYNPathElement::GetMetaObject() const { return MetaObject(); }

const char* ZYNPathElement::IsA() const { return GetMetaObject()->GetName(); }

int ZYNPathElement::IsAKindOf(const char* className) const {
  return GetMetaObject()->IsAKindOf(className);
}

int ZYNPathElement::operator==(const ZYNPathElement& other) const {
  Entered call = Enter("ZYNPathElement::operator==", this, PointerText(&other));
  if (call.injected) return call.entry.Value(call.injected->result);
  if (size_ != other.size_) return call.entry.Value(0);
  for (std::uint32_t i = 0; i < size_; ++i) {
    if (elements_[i].Get()->IsEqual(other.elements_[i].Get()) == 0) return call.entry.Value(0);
  }
  return call.entry.Value(1);
}

ZYNPathElement* ZYNPathElement::Clone() const {
  Entered call = Enter("ZYNPathElement::Clone", this);
  if (call.injected) return call.entry.Object(NewPathFrom(*call.injected));
  return call.entry.Object(new ZYNPathElement(*this));
}

HRESULT ZYNPathElement::AddFatherElement(const ZYNBaseUnknown* object,
                                         const ZYNBaseUnknown* /*context*/) {
  Entered call = Enter("ZYNPathElement::AddFatherElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  // Room at the leaf end, every element one place down, the new top in front.
  Append(Element());
  std::move_backward(elements_, elements_ + size_ - 1, elements_ + size_);
  elements_[0] = zynhost::Share(Mutable(object));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::AddChildElement(const ZYNBaseUnknown* object,
                                        const ZYNBaseUnknown* /*context*/) {
  Entered call = Enter("ZYNPathElement::AddChildElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  Append(zynhost::Share(Mutable(object)));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::AddBrotherElement(const ZYNBaseUnknown* object,
                                          const ZYNBaseUnknown* /*context*/) {
  Entered call = Enter("ZYNPathElement::AddBrotherElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  if (size_ == 0) {
    Append(zynhost::Share(Mutable(object)));
    RestartWalks();
    return call.entry.Status(S_OK);
  }
  // The new reference is taken, then the leaf's goes.
  elements_[size_ - 1] = zynhost::Share(Mutable(object));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::RemoveElement(const ZYNBaseUnknown* object) {
  Entered call = Enter("ZYNPathElement::RemoveElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  std::uint32_t at = 0;
  while (at < size_ && elements_[at].Get()->IsEqual(object) == 0) ++at;
  if (at == size_) return call.entry.Status(S_FALSE);
  // The path is cut before the removed elements go, top to leaf.
  std::vector<Element> removed = TakeFrom(at);
  RestartWalks();
  zynhost::ReleaseInOrder(removed);
  return call.entry.Status(S_OK);
}

ZYNPathElement* ZYNPathElement::GetSubPath(int from, int to) const {
  Entered call = Enter("ZYNPathElement::GetSubPath", this,
                       [from, to] { return std::to_string(from) + ", " + std::to_string(to); });
  if (call.injected) return call.entry.Object(NewPathFrom(*call.injected));
  const int size = static_cast<int>(size_);
  if (from < 1 || to < from || to > size) return call.entry.Object(nullptr);
  auto* sub = new ZYNPathElement;
  if (sub == nullptr) return call.entry.Object(nullptr);
  sub->ShareFrom(*this, static_cast<std::uint32_t>(from - 1), static_cast<std::uint32_t>(to));
  return call.entry.Object(sub);
}

int ZYNPathElement::FindElement(const ZYNBaseUnknown* object) const {
  Entered call = Enter("ZYNPathElement::FindElement", this, PointerText(object));
  if (call.injected) return call.entry.Value(call.injected->result);
  if (object == nullptr) return call.entry.Value(0);
  for (std::uint32_t i = 0; i < size_; ++i) {
    if (elements_[i].Get()->IsEqual(object) != 0) return call.entry.Value(static_cast<int>(i) + 1);
  }
  return call.entry.Value(0);
}

ZYNBaseUnknown* ZYNPathElement::Search(const char* className) const {
  Entered call = Enter("ZYNPathElement::Search", this,
                       [className] { return zynhost::JournalText(className); });
  if (call.injected) return call.entry.Object(call.injected->object);
  if (className == nullptr) return call.entry.Object(nullptr);
  for (auto i = static_cast<std::size_t>(searchOffset_ - 1); i < size_; ++i) {
    if (elements_[i].Get()->IsAKindOf(className) != 0) return call.entry.Object(elements_[i].Get());
  }
  return call.entry.Object(nullptr);
}

void ZYNPathElement::SetOffsetForSearch(int position) {
  Enter("ZYNPathElement::SetOffsetForSearch", this,
        [position] { return std::to_string(position); });
  searchOffset_ = position < 1 ? 1 : position;
}

void ZYNPathElement::SetInteractiveContext(ZYNBaseUnknown* context) {
  Enter("ZYNPathElement::SetInteractiveContext", this, PointerText(context));
  context_ = context;
}

ZYNBaseUnknown* ZYNPathElement::GetInteractiveContext() const {
  Entered call = Enter("ZYNPathElement::GetInteractiveContext", this);
  if (call.injected) return call.entry.Object(call.injected->object);
  return call.entry.Object(context_.Get());
}

// A path with positions is no ZYNBaseUnknown of the journal's: its null is
// given as text.
const ZYNPathElementWithPositions* ZYNPathElement::SafeCastToPathElementWithPositions() const {
  Enter("ZYNPathElement::SafeCastToPathElementWithPositions", this).entry.Result("null");
  return nullptr;
}

ZYNPathElementWithPositions* ZYNPathElement::SafeCastToPathElementWithPositions() {
  Enter("ZYNPathElement::SafeCastToPathElementWithPositions", this).entry.Result("null");
  return nullptr;
}

ZYNBaseUnknown* ZYNPathElement::FindObject(const IID& iid) const {
  Entered call = Enter("ZYNPathElement::FindObject", this);
  if (call.injected) return call.entry.Object(call.injected->object);
  for (std::uint32_t i = 0; i < size_; ++i) {
    ZYNBaseUnknown* element = elements_[i].Get();
    void* itf = nullptr;
    if (FAILED(element->QueryInterface(iid, &itf)) || itf == nullptr) continue;
    static_cast<ZYNBaseUnknown*>(itf)->Release();  // only the answer was wanted
    return call.entry.Object(element);
  }
  return call.entry.Object(nullptr);
}

HRESULT ZYNPathElement::RemoveChildElement() {
  Entered call = Enter("ZYNPathElement::RemoveChildElement", this);
  if (call.injected) return call.entry.Status(call.injected->result);
  if (size_ == 0) return call.entry.Status(S_FALSE);
  Element leaf = std::move(elements_[size_ - 1]);
  std::destroy_at(elements_ + size_ - 1);
  --size_;
  RestartWalks();
  leaf.Reset();  // the leaf goes once the path no longer holds it
  return call.entry.Status(S_OK);
}

int ZYNPathElement::GetSize() const {
  Entered call = Enter("ZYNPathElement::GetSize", this);
  if (call.injected) return call.entry.Value(call.injected->result);
  return call.entry.Value(static_cast<int>(size_));
}

void ZYNPathElement::InitToTopElement() {
  Enter("ZYNPathElement::InitToTopElement", this);
  nextChild_ = 0;
}

ZYNBaseUnknown* ZYNPathElement::NextChildElement() {
  Entered call = Enter("ZYNPathElement::NextChildElement", this);
  if (call.injected) return call.entry.Object(call.injected->object);
  if (nextChild_ >= size_) return call.entry.Object(nullptr);
  return call.entry.Object(elements_[nextChild_++].Get());
}

void ZYNPathElement::InitToLeafElement() {
  Enter("ZYNPathElement::InitToLeafElement", this);
  fatherLeft_ = size_;
}

ZYNBaseUnknown* ZYNPathElement::NextFatherElement() {
  Entered call = Enter("ZYNPathElement::NextFatherElement", this);
  if (call.injected) return call.entry.Object(call.injected->object);
  if (fatherLeft_ == 0) return call.entry.Object(nullptr);
  return call.entry.Object(elements_[--fatherLeft_].Get());
}

void* ZYNPathElement::operator new(std::size_t size) noexcept {
  return ZYNBaseUnknown::operator new(size);
}

void* ZYNPathElement::operator new(std::size_t size, void* where, void* data, int flags) noexcept {
  // The class allocation form is known with null, null and 0 only.
  if (where != nullptr || data != nullptr || flags != 0) {
    zynhost::Misuse("a path element's class allocation with a place, data or flags " +
                    std::to_string(flags) + ": the host knows null, null and 0 only");
  }
  return ZYNBaseUnknown::operator new(size);
}

void ZYNPathElement::operator delete(void* memory, void* /*where*/, void* /*data*/,
                                     int /*flags*/) noexcept {
  ZYNBaseUnknown::operator delete(memory);
}

void ZYNPathElement::operator delete(void* memory) noexcept {
  ZYNBaseUnknown::operator delete(memory);
}
