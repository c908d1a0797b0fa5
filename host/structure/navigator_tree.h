// host/structure/navigator_tree.h - the host's navigator trees: occurrence trees expanded from root
// references.
//
// A navigator tree is a component answering ZYNIQXRNavTOS; it also has a node
// in the navigator's UI tree (its top) and answers ZYNINavigateObject with its
// root occurrences. Opening a root reference expands its occurrence tree at
// once, depth first: one occurrence per instance path, a node before its
// children, children in the order of the reference's instances. An occurrence
// whose reference already lies on the way up to its root (a structure that
// contains itself) is not expanded further. An occurrence is a component of its
// own: its implementation object, which reads the navigator attributes of its
// instance (or, failing that, of its reference) and lists its child
// occurrences, with a ZYNIImmOccurrenceNavigate extension (the pointer that
// occurrence lists and parent queries hand out) and, when the tree shows UI
// nodes, a ZYNIImmUITreeNode extension. The UI parent of a root occurrence is
// the innermost UI folder of the tree, or the tree's own node.
//
// The tree holds one reference on each occurrence and folder and on each root
// it opened; an occurrence holds one on its instance and its reference, and
// borrows its tree, parent and children. Closing the tree (or its end) cuts
// those borrowed links first, so an occurrence still held elsewhere is an
// orphan: no parent, no UI parent, no children, no attributes. The tree is a
// snapshot: changes to the structure after opening do not show in it.
// Not thread-safe against changes; reading is safe while nobody opens or closes.
#ifndef ZYNIMMQXRBASESERVICES_HOST_NAVIGATOR_TREE_H
#define ZYNIMMQXRBASESERVICES_HOST_NAVIGATOR_TREE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/object_model/held.h"
#include "host/structure/product_structure.h"
#include "host/structure/structure_object.h"
#include "platform/base_unknown_var.h"
#include "platform/navigator_tree.h"

namespace zynhost {

class Occurrence;

class NavigatorTree final : public StructureObject<ZYNIQXRNavTOS>, public NavigatorNode {
 public:
  NavigatorTree(std::string name, bool showUINodes);

  HRESULT GetNavigateObject(ZYNBaseUnknown* object, ZYNBaseUnknown*& navigate) override;

  const std::string& NodeName() const override { return name_; }
  const std::string* Attribute(std::string_view /*name*/) const override { return nullptr; }
  void AppendChildren(ZYNListValZYNBaseUnknown_var& children) const override;

  // Expands `root`'s occurrence tree after those already open; returns its
  // root occurrence. The root lies in this tree from now on.
  Occurrence* Open(PLMComponent* root);
  // A new UI folder below the innermost one (or the tree's node), above the
  // root occurrences; returns its implementation object.
  ZYNBaseUnknown* AddFolder(const std::string& name);

  // The navigate object of `component` in this tree, with one reference for
  // the caller: S_OK; E_FAIL when the tree shows no occurrence of it.
  HRESULT MakeNavigate(PLMComponent* component, ZYNBaseUnknown*& navigate);
  // The occurrences of an instance (whose last instance it is) or of a
  // reference (whose reference it is), in tree order.
  const std::vector<Occurrence*>& OccurrencesOf(const PLMComponent* component) const;
  // Every occurrence, in tree order.
  const std::vector<Held<Occurrence>>& Occurrences() const { return occurrences_; }
  // The occurrence of that path ("Root/Inst.1/Inst.2"), or null.
  Occurrence* FindOccurrence(std::string_view path) const;

  bool ShowsUINodes() const { return showUINodes_; }
  ZYNIImmUITreeNode* UINode() const { return uiNode_; }
  // The UI node that root occurrences hang below.
  ZYNIImmUITreeNode* RootParentNode() const;

  void Close();

 private:
  ~NavigatorTree() override;
  Occurrence* NewOccurrence(Occurrence* parent, PLMComponent* instance, PLMComponent* reference,
                            std::string name);

  std::string name_;
  bool showUINodes_;
  ZYNIImmUITreeNode* uiNode_ = nullptr;  // the tree's own node, an extension
  std::vector<ZYNBaseUnknown_var> roots_;
  std::vector<Occurrence*> rootOccurrences_;
  std::vector<Held<Occurrence>> occurrences_;  // tree order
  std::vector<Held<ZYNBaseUnknown>> folders_;  // UI folders, outermost first
  std::unordered_map<const PLMComponent*, std::vector<Occurrence*>> byInstance_;
  std::unordered_map<const PLMComponent*, std::vector<Occurrence*>> byReference_;
  std::unordered_map<std::string_view, Occurrence*> byPath_;
};

class Occurrence final : public StructureObject<ZYNBaseUnknown>, public NavigatorNode {
 public:
  Occurrence(NavigatorTree* tree, Occurrence* parent, PLMComponent* instance,
             PLMComponent* reference, std::string name);

  const std::string& NodeName() const override { return name_; }
  const std::string* Attribute(std::string_view name) const override;
  void AppendChildren(ZYNListValZYNBaseUnknown_var& children) const override;

  NavigatorTree* Tree() const { return links_.tree; }
  Occurrence* Parent() const { return links_.parent; }
  // Null for a root occurrence.
  PLMComponent* Instance() const { return static_cast<PLMComponent*>(instance_.Get()); }
  PLMComponent* Reference() const { return static_cast<PLMComponent*>(reference_.Get()); }
  // The occurrence's extensions (borrowed); the UI node is null when the
  // tree shows none.
  ZYNIImmOccurrenceNavigate* Navigate() const { return links_.navigate; }
  ZYNIImmUITreeNode* UINode() const { return links_.uiNode; }

 private:
  friend class NavigatorTree;
  ~Occurrence() override = default;
  void Cut();

  // What the walks up a tree read, in the order they read it, on one cache
  // line. Being the first member, it lies next to the object's header (the
  // members of one access are laid out in their declared order).
  struct Links {
    NavigatorTree* tree = nullptr;
    Occurrence* parent = nullptr;
    ZYNIImmOccurrenceNavigate* navigate = nullptr;
    ZYNIImmUITreeNode* uiNode = nullptr;
  };
  static_assert(std::is_standard_layout_v<Links>);
  static_assert(offsetof(Links, tree) == 0 && offsetof(Links, parent) == sizeof(void*) &&
                offsetof(Links, navigate) == 2 * sizeof(void*) &&
                offsetof(Links, uiNode) == 3 * sizeof(void*) && sizeof(Links) == 4 * sizeof(void*));

  Links links_;
  std::vector<Occurrence*> children_;
  ZYNBaseUnknown_var instance_;
  ZYNBaseUnknown_var reference_;
  std::string name_;
};

// The one expansion of an occurrence tree, which Open makes and the control
// side measures: depth first from the root occurrence `top` of `root`, a node
// before its children, children in the order of their reference's instances.
// `visit(parent, instance, instanced)` gives the node of each occurrence below
// `top`, or nullopt to stop the walk (ExpandOccurrences then returns false).
// An occurrence whose reference already lies on the way up to the root (a
// structure that contains itself) is a leaf. An explicit stack keeps a deep
// structure off the host's own stack.
template <class Node, class Visit>
bool ExpandOccurrences(PLMComponent* root, Node top, Visit&& visit) {
  struct Step {
    Node node;
    PLMComponent* reference;
    std::size_t next;
  };
  std::vector<Step> stack{{top, root, 0}};
  std::unordered_set<const PLMComponent*> route{root};
  while (!stack.empty()) {
    Step& step = stack.back();
    const std::vector<PLMComponent*>& instances = step.reference->Instances();
    if (step.next >= instances.size()) {
      route.erase(step.reference);
      stack.pop_back();
      continue;
    }
    PLMComponent* instance = instances[step.next++];
    PLMComponent* instanced = instance->Instanced();
    if (instanced == nullptr) continue;
    std::optional<Node> child = visit(step.node, instance, instanced);
    if (!child) return false;
    if (!route.insert(instanced).second) continue;
    stack.push_back(Step{*child, instanced, 0});
  }
  return true;
}

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_NAVIGATOR_TREE_H
