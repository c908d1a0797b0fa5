// host/structure/product_structure.h - the host's product structures: PLM components, their links,
// attributes and types.
//
// A product structure holds references, and instances of a reference under a
// parent reference. Each component has an identity that names it for as long
// as its structure lives (its id: 1, 2, ... in the order of creation), a name
// unique in the structure, a PLM type and navigator attributes. A component is
// a base object answering ZYNIPLMComponent, ZYNIQXRNavObjAttrRead and
// ZYNINavigateObject: the children of a reference are its instances, those of
// an instance the instances of the reference it instantiates, so that a
// reference used twice is reached along two routes, and a structure in which
// a reference contains itself gives a children relation that is not a tree.
// A component opened as a root in a navigator tree also answers
// ZYNIImmContainedObject.
//
// The structure holds one reference on each component; the links between
// components are borrowed. Destroying the structure first cuts every link (so
// a component that someone still holds is left alone, not dangling), then gives
// up its references. Types are those of the components of live structures:
// every type has the host's navigate factory under "NavigateFactory", and the
// control side may register other applicative objects by type and name.
// Not thread-safe: a structure is built and changed from one thread; reading
// it through the platform interfaces is safe while nobody changes it.
#ifndef ZYNIMMQXRBASESERVICES_HOST_PRODUCT_STRUCTURE_H
#define ZYNIMMQXRBASESERVICES_HOST_PRODUCT_STRUCTURE_H

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/control/control.h"
#include "host/object_model/held.h"
#include "host/structure/structure_object.h"
#include "platform/plm_component.h"
#include "platform/plm_type.h"

namespace zynhost {

class NavigatorTree;

enum class ComponentKind { kReference, kInstance };

class PLMComponent final : public StructureObject<ZYNIPLMComponent>, public NavigatorNode {
 public:
  PLMComponent(int id, ComponentKind kind, std::string name, std::string type);

  HRESULT GetComponentAdpType(ZYNIAdpType** type) override;

  int Id() const { return id_; }
  ComponentKind Kind() const { return kind_; }
  const std::string& TypeName() const { return type_; }
  const std::string& NodeName() const override { return name_; }
  const std::string* Attribute(std::string_view name) const override;
  void AppendChildren(ZYNListValZYNBaseUnknown_var& children) const override;
  void SetAttribute(const std::string& name, const std::string& value);

  // An instance's parent reference and the reference it instantiates; null
  // for a reference, or once the structure is gone.
  PLMComponent* Parent() const { return parent_; }
  PLMComponent* Instanced() const { return instanced_; }
  // A reference's instances, in order.
  const std::vector<PLMComponent*>& Instances() const { return instances_; }

  // The navigator trees the component is open in as a root, first opened first.
  void AddContainer(NavigatorTree* tree);
  void RemoveContainer(NavigatorTree* tree);
  NavigatorTree* FirstContainer() const;

 private:
  friend class ProductStructure;
  ~PLMComponent() override;
  void Unlink();

  const int id_;
  const ComponentKind kind_;
  std::string name_;
  std::string type_;
  std::map<std::string, std::string, std::less<>> attributes_;
  PLMComponent* parent_ = nullptr;
  PLMComponent* instanced_ = nullptr;
  std::vector<PLMComponent*> instances_;
  std::vector<NavigatorTree*> containers_;
  bool containedBound_ = false;
};

class ProductStructure {
 public:
  ProductStructure();
  ~ProductStructure();
  ProductStructure(const ProductStructure&) = delete;
  ProductStructure& operator=(const ProductStructure&) = delete;

  PLMComponent* NewReference(const std::string& name, const std::string& type);
  // An instance of `instanced` in `parent` (both references of this structure).
  PLMComponent* NewInstance(PLMComponent* parent, PLMComponent* instanced, const std::string& name,
                            const std::string& type);

  // The component of that id or name, or null.
  PLMComponent* Find(int id) const;
  PLMComponent* Find(std::string_view name) const;
  // Every component, in the order of creation (ids 1, 2, ...).
  const std::vector<Held<PLMComponent>>& Components() const { return components_; }

  // Registers `factory` as the applicative object `name` of `type`.
  void AddApplicative(const std::string& type, const std::string& name,
                      control::ComponentFactory factory);

  // Across every live structure: whether a component has the type `type`, and
  // the factory of its applicative object `name` (null when there is none).
  static bool TypeKnown(std::string_view type);
  static control::ComponentFactory FindApplicative(std::string_view type, std::string_view name);

 private:
  PLMComponent* Add(ComponentKind kind, const std::string& name, const std::string& type);
  void DeclareType(const std::string& type);

  std::vector<Held<PLMComponent>> components_;
  std::unordered_map<std::string, PLMComponent*> byName_;
  std::map<std::string, std::map<std::string, control::ComponentFactory, std::less<>>, std::less<>>
      types_;
};

// The host's navigate factory of `type`: the "NavigateFactory" of every type.
HRESULT NewNavigateFactory(const std::string& type, const IID& iid, void** itf);

// A set of PLM components, the root a 3D navigator window shows.
class ComponentsSet final : public StructureObject<ZYNIPLMComponentsSet> {
 public:
  explicit ComponentsSet(const std::vector<ZYNBaseUnknown*>& members);
  HRESULT GetComponents(ZYNListPtrZYNIPLMComponent& components) override;
  void Clear() { members_.clear(); }

 private:
  ~ComponentsSet() override = default;

  std::vector<ZYNIPLMComponent_var> members_;
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_PRODUCT_STRUCTURE_H
