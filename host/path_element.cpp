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
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "host/faults.h"
#include "host/held.h"
#include "host/journal.h"

namespace {

// The entry itself, apart from the flag test, so that the test stays inline
// in each operation and the walk pays nothing more with the journal off.
zynhost::JournalCall AddEntry(const char* call, const ZYNPathElement* path) {
  return zynhost::JournalAdd(call, {zynhost::JournalPointer(path)});
}

inline zynhost::JournalCall Journal(const char* call, const ZYNPathElement* path) {
  if (zynhost::JournalOn()) return AddEntry(call, path);
  return {};
}

// The entry's second text comes from `argument`, which runs only with the
// journal on: with it off, no text is built.
template <class Argument>
zynhost::JournalCall Journal(const char* call, const ZYNPathElement* path,
                             const Argument& argument) {
  if (!zynhost::JournalOn()) return {};
  return zynhost::JournalAdd(call, {zynhost::JournalPointer(path), argument()});
}

// An operation journalled (its entry, for the result), and what was injected for it.
struct Entered {
  zynhost::JournalCall entry;
  std::optional<zynhost::control::Answer> injected;
};

// A braced list runs in order: the call is journalled before it asks for its fault.
inline Entered Enter(const char* call, const ZYNPathElement* path) {
  return Entered{Journal(call, path), zynhost::Injected(call)};
}

template <class Argument>
Entered Enter(const char* call, const ZYNPathElement* path, const Argument& argument) {
  return Entered{Journal(call, path, argument), zynhost::Injected(call)};
}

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

// The elements most paths have, from the object up through its navigator tree.
constexpr std::size_t kUsualDepth = 16;

ZYNBaseUnknown* Mutable(const ZYNBaseUnknown* object) {
  return const_cast<ZYNBaseUnknown*>(object);
}

}  // namespace

ZYNPathElement::ZYNPathElement(const ZYNBaseUnknown* object) {
  Journal("ZYNPathElement::ZYNPathElement", this, PointerText(object));
  if (object == nullptr) return;
  elements_.push_back(zynhost::Share(Mutable(object)));
  RestartWalks();
}

// The base named although it is the default: g++ asks for it in a copy constructor.
ZYNPathElement::ZYNPathElement(const ZYNPathElement& other)
    : ZYNBaseUnknown(),  // NOLINT(readability-redundant-member-init)
      context_(other.context_),
      searchOffset_(other.searchOffset_) {
  Journal("ZYNPathElement::ZYNPathElement", this,
          [&other] { return "copy of " + zynhost::JournalPointer(&other); });
  Hold(zynhost::ShareEach(other.elements_.begin(), other.elements_.end()));
}

ZYNPathElement& ZYNPathElement::operator=(const ZYNPathElement& other) {
  Journal("ZYNPathElement::operator=", this, PointerText(&other));
  if (this == &other) return *this;
  // The new references are taken before the old ones go, so that an element
  // both paths share is never destroyed on the way.
  std::vector<zynhost::Held<ZYNBaseUnknown>> old;
  old.swap(elements_);
  Hold(zynhost::ShareEach(other.elements_.begin(), other.elements_.end()));
  zynhost::ReleaseInOrder(old);
  context_ = other.context_;
  searchOffset_ = other.searchOffset_;
  return *this;
}

ZYNPathElement::~ZYNPathElement() { ReleaseAll(); }

void ZYNPathElement::Hold(std::vector<zynhost::Held<ZYNBaseUnknown>> elements) {
  elements_ = std::move(elements);
  RestartWalks();
}

void ZYNPathElement::ReleaseAll() {
  zynhost::ReleaseInOrder(elements_);
  RestartWalks();
}

void ZYNPathElement::RestartWalks() {
  nextChild_ = 0;
  fatherLeft_ = elements_.size();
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
  if (elements_.size() != other.elements_.size()) return call.entry.Value(0);
  for (std::size_t i = 0; i < elements_.size(); ++i) {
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
  // Room at the leaf end, every element one place down, the new top in front:
  // one move per element (vector's own insertion at the front has g++ warn of
  // a null dereference it cannot reach). A path built from its leaf up takes
  // room for a usual depth at its first father, one allocation instead of one
  // per doubling.
  if (elements_.size() == elements_.capacity()) {
    elements_.reserve(std::max(kUsualDepth, 2 * elements_.size()));
  }
  elements_.emplace_back();
  std::move_backward(elements_.begin(), elements_.end() - 1, elements_.end());
  elements_.front() = zynhost::Share(Mutable(object));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::AddChildElement(const ZYNBaseUnknown* object,
                                        const ZYNBaseUnknown* /*context*/) {
  Entered call = Enter("ZYNPathElement::AddChildElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  elements_.push_back(zynhost::Share(Mutable(object)));
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::AddBrotherElement(const ZYNBaseUnknown* object,
                                          const ZYNBaseUnknown* /*context*/) {
  Entered call = Enter("ZYNPathElement::AddBrotherElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  if (elements_.empty()) {
    elements_.push_back(zynhost::Share(Mutable(object)));
    RestartWalks();
    return call.entry.Status(S_OK);
  }
  elements_.back() = zynhost::Share(Mutable(object));  // the new reference, then the leaf's goes
  RestartWalks();
  return call.entry.Status(S_OK);
}

HRESULT ZYNPathElement::RemoveElement(const ZYNBaseUnknown* object) {
  Entered call = Enter("ZYNPathElement::RemoveElement", this, PointerText(object));
  if (call.injected) return call.entry.Status(call.injected->result);
  if (object == nullptr) return call.entry.Status(E_INVALIDARG);
  std::size_t at = 0;
  while (at < elements_.size() && elements_[at].Get()->IsEqual(object) == 0) ++at;
  if (at == elements_.size()) return call.entry.Status(S_FALSE);
  // The path is cut before the removed elements go, top to leaf.
  std::vector<zynhost::Held<ZYNBaseUnknown>> removed(
      std::make_move_iterator(elements_.begin() + static_cast<std::ptrdiff_t>(at)),
      std::make_move_iterator(elements_.end()));
  elements_.resize(at);
  RestartWalks();
  zynhost::ReleaseInOrder(removed);
  return call.entry.Status(S_OK);
}

ZYNPathElement* ZYNPathElement::GetSubPath(int from, int to) const {
  Entered call = Enter("ZYNPathElement::GetSubPath", this,
                       [from, to] { return std::to_string(from) + ", " + std::to_string(to); });
  if (call.injected) return call.entry.Object(NewPathFrom(*call.injected));
  const int size = static_cast<int>(elements_.size());
  if (from < 1 || to < from || to > size) return call.entry.Object(nullptr);
  auto* sub = new ZYNPathElement;
  if (sub == nullptr) return call.entry.Object(nullptr);
  sub->Hold(zynhost::ShareEach(elements_.begin() + (from - 1), elements_.begin() + to));
  return call.entry.Object(sub);
}

int ZYNPathElement::FindElement(const ZYNBaseUnknown* object) const {
  Entered call = Enter("ZYNPathElement::FindElement", this, PointerText(object));
  if (call.injected) return call.entry.Value(call.injected->result);
  if (object == nullptr) return call.entry.Value(0);
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (elements_[i].Get()->IsEqual(object) != 0) return call.entry.Value(static_cast<int>(i) + 1);
  }
  return call.entry.Value(0);
}

ZYNBaseUnknown* ZYNPathElement::Search(const char* className) const {
  Entered call = Enter("ZYNPathElement::Search", this,
                       [className] { return zynhost::JournalText(className); });
  if (call.injected) return call.entry.Object(call.injected->object);
  if (className == nullptr) return call.entry.Object(nullptr);
  for (std::size_t i = static_cast<std::size_t>(searchOffset_ - 1); i < elements_.size(); ++i) {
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
  for (const zynhost::Held<ZYNBaseUnknown>& held : elements_) {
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
  if (elements_.empty()) return call.entry.Status(S_FALSE);
  zynhost::Held<ZYNBaseUnknown> leaf = std::move(elements_.back());
  elements_.pop_back();
  RestartWalks();
  leaf.Reset();  // the leaf goes once the path no longer holds it
  return call.entry.Status(S_OK);
}

int ZYNPathElement::GetSize() const {
  Entered call = Enter("ZYNPathElement::GetSize", this);
  if (call.injected) return call.entry.Value(call.injected->result);
  return call.entry.Value(static_cast<int>(elements_.size()));
}

void ZYNPathElement::InitToTopElement() {
  Enter("ZYNPathElement::InitToTopElement", this);
  nextChild_ = 0;
}

ZYNBaseUnknown* ZYNPathElement::NextChildElement() {
  Entered call = Enter("ZYNPathElement::NextChildElement", this);
  if (call.injected) return call.entry.Object(call.injected->object);
  if (nextChild_ >= elements_.size()) return call.entry.Object(nullptr);
  return call.entry.Object(elements_[nextChild_++].Get());
}

void ZYNPathElement::InitToLeafElement() {
  Enter("ZYNPathElement::InitToLeafElement", this);
  fatherLeft_ = elements_.size();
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

void* ZYNPathElement::operator new(std::size_t size, void* /*where*/, void* /*data*/,
                                   int /*flags*/) noexcept {
  return ZYNBaseUnknown::operator new(size);
}

void ZYNPathElement::operator delete(void* memory, void* /*where*/, void* /*data*/,
                                     int /*flags*/) noexcept {
  ZYNBaseUnknown::operator delete(memory);
}

void ZYNPathElement::operator delete(void* memory) noexcept {
  ZYNBaseUnknown::operator delete(memory);
}
