// host/structure/product_structure.cpp - PLM components, product structures, their types and
// component sets.
#include "host/structure/product_structure.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/live_registry.h"
#include "platform/navigator_tree.h"

// Builds the graph of components and keeps the type tables that go with it. ProductStructure makes
// its components in Add, which files each by id in components_ and by name in byName_; NewInstance
// then sets the borrowed links that AppendChildren follows. Structures enter themselves in one
// process-wide list, guarded by a mutex, so the static type lookups can search the live ones
// without being handed a structure. ComponentsSet stands apart from this: it keeps interface
// handles on the members it is given and hands them out as counted pointers.
ZYNHOST_DEFINE_IID(IID_ZYNIPLMComponent, 0x5a1e0501U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x01);
ZYNHOST_DEFINE_IID(IID_ZYNIPLMComponentsSet, 0x5a1e0502U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x02);

namespace zynhost {

namespace {

struct LiveStructures {
  std::mutex mutex;
  std::vector<const ProductStructure*> structures;
};

LiveStructures& TheStructures() {
  static auto* structures = new LiveStructures;  // never destroyed: lookups may come during exit
  return *structures;
}

}  // namespace

// --- PLMComponent --------------------------------------------------------------

PLMComponent::PLMComponent(int id, ComponentKind kind, std::string name, std::string type)
    : id_(id), kind_(kind), name_(std::move(name)), type_(std::move(type)) {
  control::ExposeInterface(this, IID_ZYNIPLMComponent, static_cast<ZYNIPLMComponent*>(this));
  // The component goes in twice: as the implementation the extensions are bound to, and as the
  // node they read. The extensions keep a plain reference to the node, so they must not be used
  // after the component is gone.
  BindNavigatorNode(this, *this);
}

PLMComponent::~PLMComponent() = default;

const std::string* PLMComponent::Attribute(std::string_view name) const {
  const auto found = attributes_.find(name);
  // The pointer leads into the map. It stays valid when other attributes are set, and SetAttribute
  // on the same name changes the text it points to.
  return found == attributes_.end() ? nullptr : &found->second;
}

void PLMComponent::AppendChildren(ZYNListValZYNBaseUnknown_var& children) const {
  // An instance has no children of its own and shows those of the reference it instantiates. If A
  // holds B.1, an instance of B, and B holds C.1, then the children of B.1 are C.1.
  const PLMComponent* reference = kind_ == ComponentKind::kReference ? this : instanced_;
  // An instance whose structure is gone has lost instanced_; it then adds nothing and leaves the
  // list as it was.
  if (reference == nullptr) return;
  for (PLMComponent* instance : reference->instances_)
    children.Append(ZYNBaseUnknown_var(instance));
}

void PLMComponent::SetAttribute(const std::string& name, const std::string& value) {
  attributes_.insert_or_assign(name, value);
}

void PLMComponent::Unlink() {
  parent_ = nullptr;
  instanced_ = nullptr;
  instances_.clear();
}

HRESULT PLMComponent::GetComponentAdpType(ZYNIAdpType** type) {
  auto [entry, injected] = Enter("ZYNIPLMComponent::GetComponentAdpType", name_);
  // An injected answer is dealt with before the argument check, so its result is returned even to
  // a caller that passed a null `type`.
  if (injected) {
    if (type != nullptr) HandOver(*injected, *type);
    return entry.Status(injected->result);
  }
  if (type == nullptr) return entry.Status(E_INVALIDARG);
  const HRESULT status = ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId(type_.c_str()), *type);
  if (FAILED(status)) return entry.Status(status);
  return entry.Status(status, *type);
}

// --- ProductStructure ----------------------------------------------------------

ProductStructure::ProductStructure() {
  LiveStructures& live = TheStructures();
  const std::lock_guard<std::mutex> lock(live.mutex);
  live.structures.push_back(this);
}

ProductStructure::~ProductStructure() {
  {
    // The structure leaves the list before its members are torn down, so a lookup from another
    // thread cannot reach a half-destroyed one. The inner scope frees the mutex before components
    // are released; it is not recursive, so a release that led to a type lookup under the lock
    // would deadlock.
    LiveStructures& live = TheStructures();
    const std::lock_guard<std::mutex> lock(live.mutex);
    std::erase(live.structures, this);
  }
  for (const Held<PLMComponent>& component : components_) component->Unlink();
  // Last created first, as a scene gives up what it made.
  ReleaseLastFirst(components_);
}

PLMComponent* ProductStructure::NewReference(const std::string& name, const std::string& type) {
  return Add(ComponentKind::kReference, name, type);
}

PLMComponent* ProductStructure::NewInstance(PLMComponent* parent, PLMComponent* instanced,
                                            const std::string& name, const std::string& type) {
  // Both ends are checked before Add runs, so a refused call leaves no component or name behind.
  // The parent may be the instantiated reference itself.
  if (parent == nullptr || instanced == nullptr || parent->kind_ != ComponentKind::kReference ||
      instanced->kind_ != ComponentKind::kReference) {
    Misuse(
        "product structure: an instance needs a parent reference and a reference to instantiate");
  }
  PLMComponent* instance = Add(ComponentKind::kInstance, name, type);
  instance->parent_ = parent;
  instance->instanced_ = instanced;
  // The order of these entries is the order in which AppendChildren lists the children.
  parent->instances_.push_back(instance);
  return instance;
}

PLMComponent* ProductStructure::Add(ComponentKind kind, const std::string& name,
                                    const std::string& type) {
  if (name.empty()) Misuse("product structure: the component name '' is empty or taken");
  // One lookup both refuses a taken name and makes the name's entry.
  const auto [entry, added] = byName_.try_emplace(name, nullptr);
  if (!added) Misuse("product structure: the component name '" + name + "' is empty or taken");
  // The id is the position in components_ plus one: with two components present the next gets 3.
  // Find(int) depends on this, so components must not be removed or reordered while the structure
  // lives.
  auto* component = new PLMComponent(static_cast<int>(components_.size()) + 1, kind, name, type);
  if (component == nullptr) Misuse("product structure: no memory for a component");
  components_.push_back(Adopt(component));
  // The name was entered with a null pointer and is filled in through the iterator. Nothing may be
  // inserted into byName_ in between, because a rehash would invalidate `entry`.
  entry->second = component;
  DeclareType(type);
  return component;
}

PLMComponent* ProductStructure::Find(int id) const {
  // With three components, ids 1 to 3 are found and 0 or 4 gives null. Zero must be refused here,
  // since it would pass the size test and then index before the first element.
  if (id < 1 || static_cast<std::size_t>(id) > components_.size()) return nullptr;
  return components_[static_cast<std::size_t>(id) - 1].Get();
}

PLMComponent* ProductStructure::Find(std::string_view name) const {
  // byName_ has no lookup by view, unlike the maps that use std::less<>, so a string is built for
  // the search.
  const auto found = byName_.find(std::string(name));
  return found == byName_.end() ? nullptr : found->second;
}

void ProductStructure::DeclareType(const std::string& type) {
  if (types_.contains(type)) return;
  types_.emplace(type, std::map<std::string, control::ComponentFactory, std::less<>>{});
}

void ProductStructure::AddApplicative(const std::string& type, const std::string& name,
                                      control::ComponentFactory factory) {
  // Declaring the type first guarantees that the find below succeeds. It also makes the type known
  // to TypeKnown even if no component has it.
  DeclareType(type);
  types_.find(type)->second.insert_or_assign(name, factory);
}

bool ProductStructure::TypeKnown(std::string_view type) {
  LiveStructures& live = TheStructures();
  const std::lock_guard<std::mutex> lock(live.mutex);
  return std::any_of(live.structures.begin(), live.structures.end(),
                     [&](const ProductStructure* structure) {
                       return structure->types_.find(type) != structure->types_.end();
                     });
}

control::ComponentFactory ProductStructure::FindApplicative(std::string_view type,
                                                            std::string_view name) {
  LiveStructures& live = TheStructures();
  const std::lock_guard<std::mutex> lock(live.mutex);
  // Structures are searched in the order they were constructed and the first match wins. One that
  // knows the type but not the name does not end the search.
  for (const ProductStructure* structure : live.structures) {
    const auto found = structure->types_.find(type);
    if (found == structure->types_.end()) continue;
    const auto applicative = found->second.find(name);
    if (applicative != found->second.end()) return applicative->second;
  }
  return nullptr;
}

// --- ComponentsSet -------------------------------------------------------------

ComponentsSet::ComponentsSet(const std::vector<ZYNBaseUnknown*>& members) {
  control::ExposeInterface(this, IID_ZYNIPLMComponentsSet,
                           static_cast<ZYNIPLMComponentsSet*>(this));
  members_.reserve(members.size());
  for (ZYNBaseUnknown* member : members) members_.emplace_back(member);
}

HRESULT ComponentsSet::GetComponents(ZYNListPtrZYNIPLMComponent& components) {
  auto [entry, injected] = Enter("ZYNIPLMComponentsSet::GetComponents", this, members_.size());
  if (!ReplacesWork(injected)) {
    for (const ZYNIPLMComponent_var& member : members_) {
      ZYNIPLMComponent* component = member.Get();
      // The list takes plain pointers, so each non-null entry gets a reference of its own,
      // separate from the one the set keeps. A null member is passed on as a null entry, which
      // keeps the positions in step with members_.
      if (component != nullptr) component->AddRef();
      components.Append(component);
    }
  }
  // The null entry comes after the members when the work was done, and is the only one added when
  // the injected answer replaced it.
  if (injected && injected->nullEntry) components.Append(nullptr);
  return entry.StatusAndList(AnswerAfterWork(injected, S_OK), components.Size(), [&](int i) {
    return static_cast<const ZYNIPLMComponent*>(components[i]);
  });
}

}  // namespace zynhost

// --- ZYNListPtrZYNIPLMComponent ---------------------------------------------------

ZYNListPtrZYNIPLMComponent::ZYNListPtrZYNIPLMComponent(int /*initialSize*/) {}
ZYNListPtrZYNIPLMComponent::ZYNListPtrZYNIPLMComponent(const ZYNListPtrZYNIPLMComponent& other) =
    default;
ZYNListPtrZYNIPLMComponent& ZYNListPtrZYNIPLMComponent::operator=(
    const ZYNListPtrZYNIPLMComponent& other) = default;
ZYNListPtrZYNIPLMComponent::~ZYNListPtrZYNIPLMComponent() = default;
