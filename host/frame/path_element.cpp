// host/frame/path_element.cpp - the platform's path: a chain of held objects with two walks.
//
// Every operation the navigator may call journals itself as
// "ZYNPathElement::<Operation>" with the path first and then what it gave back,
// so that a test can tell which path was walked and how far, and honours the
// faults injected under that name (construction and assignment excepted).
// With the journal off and no fault injected an operation costs three tests
// more than its work (two flags and the entry's own).
#include "platform/path_element.h"

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/held.h"
#include "host/object_model/live_registry.h"
#include "host/object_model/object_access.h"
#include "host/text/inline_list.h"

namespace zynhost {

// Held in place up to the usual depth of a navigator tree.
class PathChain final : public InlineList<Held<ZYNBaseUnknown>, 16> {};

}  // namespace zynhost

namespace {

using Element = zynhost::Held<ZYNBaseUnknown>;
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

// A new, empty chain in `room`; default-made, not value-made, so that the
// room in place is not cleared first.
void MakeChainIn(std::byte* room) { ::new (static_cast<void*>(room)) zynhost::PathChain; }

// Shares each element of `from` in [first, last) onto the end of `onto`.
void ShareOnto(zynhost::PathChain& onto, const zynhost::PathChain& from, std::size_t first,
               std::size_t last) {
  onto.reserve(onto.size() + (last - first));
  for (std::size_t i = first; i < last; ++i) onto.emplace_back(zynhost::Share(from[i].Get()));
}

ZYNBaseUnknown* Mutable(const ZYNBaseUnknown* object) {
  return const_cast<ZYNBaseUnknown*>(object);
}

}  // namespace

zynhost::PathChain& ZYNPathElement::Chain() noexcept {
  // The room the platform's class keeps for the chain holds it exactly.
  static_assert(sizeof(zynhost::PathChain) == kChainRoom &&
                alignof(zynhost::PathChain) == alignof(void*));
  return *std::launder(reinterpret_cast<zynhost::PathChain*>(chain_));
}

const zynhost::PathChain& ZYNPathElement::Chain() const noexcept {
  return *std::launder(reinterpret_cast<const zynhost::PathChain*>(chain_));
}

// The chain is made in its room first thing in each constructor's body.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
ZYNPathElement::ZYNPathElement(const ZYNBaseUnknown* object) {
  MakeChainIn(chain_);
  JournalEntry("ZYNPathElement::ZYNPathElement", this, PointerText(object));
  if (object == nullptr) return;
  Chain().emplace_back(zynhost::Share(Mutable(object)));
  RestartWalks();
}

// The base named although it is the default: g++ asks for it in a copy constructor.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
ZYNPathElement::ZYNPathElement(const ZYNPathElement& other)
    : ZYNBaseUnknown(),  // NOLINT(readability-redundant-member-init)
      context_(other.context_),
      searchOffset_(other.searchOffset_) {
  MakeChainIn(chain_);
  JournalEntry("ZYNPathElement::ZYNPathElement", this,
               [&other] { return "copy of " + zynhost::JournalPointer(&other); });
  ShareOnto(Chain(), other.Chain(), 0, other.Chain().size());
  RestartWalks();
}

ZYNPathElement& ZYNPathElement::operator=(const ZYNPathElement& other) {
  JournalEntry("ZYNPathElement::operator=", this, PointerText(&other));
  if (this == &other) return *this;
  // The new references are taken before the old ones go, so that an element
  // both paths share is never destroyed on the way.
  zynhost::PathChain& chain = Chain();
  zynhost::PathChain old = std::move(chain);
  ShareOnto(chain, other.Chain(), 0, other.Chain().size());
  RestartWalks();
  old.clear();
  context_ = other.context_;
  searchOffset_ = other.searchOffset_;
  return *this;
}

// The elements leave the path before the first goes, then go top first.
ZYNPathElement::~ZYNPathElement() {
  zynhost::PathChain taken = std::move(Chain());
  RestartWalks();
  taken.clear();
  std::destroy_at(&Chain());
}

void ZYNPathElement::RestartWalks() {
  nextChild_ = 0;
  fatherLeft_ = Chain().size();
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
  const zynhost::PathChain& chain = Chain();
  const zynhost::PathChain& others = other.Chain();
  if (chain.size() != others.size()) return call.entry.Value(0);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].Get()->IsEqual(others[i].Get()) == 0) return call.entry.Value(0);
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
  Chain().insert(0, zynhost::Share(Mutable(object)));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::AddChildElement(const ZYNBaseUnknown* object,
                                        const ZYNBaseUnknown* /*context*/) {
  Entered call = Enter("ZYNPathElement::AddChildElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  Chain().emplace_back(zynhost::Share(Mutable(object)));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::AddBrotherElement(const ZYNBaseUnknown* object,
                                          const ZYNBaseUnknown* /*context*/) {
  Entered call = Enter("ZYNPathElement::AddBrotherElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  zynhost::PathChain& chain = Chain();
  if (chain.empty()) {
    chain.emplace_back(zynhost::Share(Mutable(object)));
    RestartWalks();
    return call.entry.Status(S_OK);
  }
  // The new reference is taken, then the leaf's goes.
  chain.back() = zynhost::Share(Mutable(object));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::RemoveElement(const ZYNBaseUnknown* object) {
  Entered call = Enter("ZYNPathElement::RemoveElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  zynhost::PathChain& chain = Chain();
  std::size_t at = 0;
  while (at < chain.size() && chain[at].Get()->IsEqual(object) == 0) ++at;
  if (at == chain.size()) return call.entry.Status(S_FALSE);
  // The path is cut before the removed elements go, top to leaf.
  auto removed = chain.TakeFrom(at);
  RestartWalks();
  removed.clear();
  return call.entry.Status(S_OK);
}

ZYNPathElement* ZYNPathElement::GetSubPath(int from, int to) const {
  Entered call = Enter("ZYNPathElement::GetSubPath", this,
                       [from, to] { return std::to_string(from) + ", " + std::to_string(to); });
  if (call.injected) return call.entry.Object(NewPathFrom(*call.injected));
  const int size = static_cast<int>(Chain().size());
  if (from < 1 || to < from || to > size) return call.entry.Object(nullptr);
  auto* sub = new ZYNPathElement;
  if (sub == nullptr) return call.entry.Object(nullptr);
  ShareOnto(sub->Chain(), Chain(), static_cast<std::size_t>(from - 1),
            static_cast<std::size_t>(to));
  sub->RestartWalks();
  return call.entry.Object(sub);
}

int ZYNPathElement::FindElement(const ZYNBaseUnknown* object) const {
  Entered call = Enter("ZYNPathElement::FindElement", this, PointerText(object));
  if (call.injected) return call.entry.Value(call.injected->result);
  if (object == nullptr) return call.entry.Value(0);
  const zynhost::PathChain& chain = Chain();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].Get()->IsEqual(object) != 0) return call.entry.Value(static_cast<int>(i) + 1);
  }
  return call.entry.Value(0);
}

ZYNBaseUnknown* ZYNPathElement::Search(const char* className) const {
  Entered call = Enter("ZYNPathElement::Search", this,
                       [className] { return zynhost::JournalText(className); });
  if (call.injected) return call.entry.Object(call.injected->object);
  if (className == nullptr) return call.entry.Object(nullptr);
  const zynhost::PathChain& chain = Chain();
  for (auto i = static_cast<std::size_t>(searchOffset_ - 1); i < chain.size(); ++i) {
    if (chain[i].Get()->IsAKindOf(className) != 0) return call.entry.Object(chain[i].Get());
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
  for (const Element& held : Chain()) {
    ZYNBaseUnknown* element = held.Get();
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
  zynhost::PathChain& chain = Chain();
  if (chain.empty()) return call.entry.Status(S_FALSE);
  Element leaf = std::move(chain.back());
  chain.pop_back();
  RestartWalks();
  leaf.Reset();  // the leaf goes once the path no longer holds it
  return call.entry.Status(S_OK);
}

int ZYNPathElement::GetSize() const {
  Entered call = Enter("ZYNPathElement::GetSize", this);
  if (call.injected) return call.entry.Value(call.injected->result);
  return call.entry.Value(static_cast<int>(Chain().size()));
}

void ZYNPathElement::InitToTopElement() {
  Enter("ZYNPathElement::InitToTopElement", this);
  nextChild_ = 0;
}

ZYNBaseUnknown* ZYNPathElement::NextChildElement() {
  Entered call = Enter("ZYNPathElement::NextChildElement", this);
  if (call.injected) return call.entry.Object(call.injected->object);
  const zynhost::PathChain& chain = Chain();
  if (nextChild_ >= chain.size()) return call.entry.Object(nullptr);
  return call.entry.Object(chain[nextChild_++].Get());
}

void ZYNPathElement::InitToLeafElement() {
  Enter("ZYNPathElement::InitToLeafElement", this);
  fatherLeft_ = Chain().size();
}

ZYNBaseUnknown* ZYNPathElement::NextFatherElement() {
  Entered call = Enter("ZYNPathElement::NextFatherElement", this);
  if (call.injected) return call.entry.Object(call.injected->object);
  if (fatherLeft_ == 0) return call.entry.Object(nullptr);
  return call.entry.Object(Chain()[--fatherLeft_].Get());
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
