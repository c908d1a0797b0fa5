// host/structure/navigator_tree.cpp - navigator trees, occurrences, UI nodes, navigate objects and
// containers.
//
// Each operation the navigator may call journals itself as "Interface::Operation"
// with the names of the objects concerned, and honours the faults the control
// side injected under that name: a raise, a result instead of its work, an
// answer's object handed back, a null entry at the end of an occurrence list,
// or its work done and then the injected status (a platform that hands back a
// navigate object with a failure).
#include "host/structure/navigator_tree.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/live_registry.h"
#include "host/object_model/object_access.h"

// Builds occurrence trees from root references and answers the navigator's questions about them.
// Open creates one occurrence per instance path and enters it in indexes by instance, by reference
// and by path. A caller gets a navigate object from the tree or from a type's factory; both end in
// MakeNavigate, and the object's GetOccurrences reads the tree's index afresh on each call. Parent
// queries go through extensions that follow an occurrence's borrowed links up to its parent or its
// tree. Those links carry no reference, so Close has to cut them before it releases the
// occurrences and folders.
ZYNHOST_DEFINE_IID(IID_ZYNIQXRNavObjAttrRead, 0x5a1e0510U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x10);
ZYNHOST_DEFINE_IID(IID_ZYNINavigateObject, 0x5a1e0511U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x11);
ZYNHOST_DEFINE_IID(IID_ZYNIQXRNavTOS, 0x5a1e0512U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d, 0x02,
                   0x8e, 0x4f, 0x12);
ZYNHOST_DEFINE_IID(IID_ZYNIImmInstanceNavigate, 0x5a1e0513U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c,
                   0x7d, 0x02, 0x8e, 0x4f, 0x13);
ZYNHOST_DEFINE_IID(IID_ZYNIImmReferenceNavigate, 0x5a1e0514U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c,
                   0x7d, 0x02, 0x8e, 0x4f, 0x14);
ZYNHOST_DEFINE_IID(IID_ZYNIImmOccurrenceNavigate, 0x5a1e0515U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c,
                   0x7d, 0x02, 0x8e, 0x4f, 0x15);
ZYNHOST_DEFINE_IID(IID_ZYNIImmUITreeNode, 0x5a1e0516U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x16);
ZYNHOST_DEFINE_IID(IID_ZYNIImmContainedObject, 0x5a1e0517U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c,
                   0x7d, 0x02, 0x8e, 0x4f, 0x17);
ZYNHOST_DEFINE_IID(IID_ZYNIImmNavigateFactory, 0x5a1e0518U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c,
                   0x7d, 0x02, 0x8e, 0x4f, 0x18);

namespace zynhost {

namespace {

// A handle holding exactly `node`, with a reference of its own.
ZYNIImmUITreeNode_var HoldNode(ZYNIImmUITreeNode* node) {
  ZYNIImmUITreeNode_var handle;
  static_cast<ZYNBaseUnknown_var&>(handle) = static_cast<ZYNBaseUnknown*>(node);
  return handle;
}

// The navigator's name for an object: a node's name, or its address.
std::string NameOf(const ZYNBaseUnknown* object) {
  if (object == nullptr) return "null";
  // The cast is made on the implementation object, not on the pointer passed in, so a node reached
  // through one of its interfaces still gets its node name.
  if (const auto* node = dynamic_cast<const NavigatorNode*>(object->GetImpl())) {
    return JournalNodeName(*node);
  }
  return JournalPointer(object);
}

// --- Occurrence extensions -------------------------------------------------------

class OccurrenceNavigate final : public StructureObject<ZYNIImmOccurrenceNavigate> {
 public:
  explicit OccurrenceNavigate(const Occurrence& occurrence) : occurrence_(occurrence) {}

  HRESULT GetParentOccurrence(ZYNIImmOccurrenceNavigate*& parent) override {
    auto [entry, injected] = Enter("ZYNIImmOccurrenceNavigate::GetParentOccurrence",
                                   [&] { return JournalNodeName(occurrence_); });
    // An injected answer replaces the work here whatever it holds; GetOccurrences and
    // GetNavigateObject can also do their work first and then return the injected status.
    if (injected) {
      return HandOverAnswer(*injected, parent, entry);
    }
    const Occurrence* above = occurrence_.Parent();
    // A root occurrence and one that Cut has orphaned both end here. S_FALSE passes a SUCCEEDED
    // test, so a caller has to check the pointer as well.
    if (above == nullptr) {
      parent = nullptr;
      return entry.Status(S_FALSE, parent);
    }
    // Navigate() only lends the extension; this reference is the one the caller receives.
    above->Navigate()->AddRef();
    parent = above->Navigate();
    return entry.Status(S_OK, parent);
  }

 private:
  ~OccurrenceNavigate() override = default;

  // Borrowed, without a reference: the occurrence binds this extension to itself in its own
  // constructor.
  const Occurrence& occurrence_;
};

// The UI side of an occurrence, bound only when the tree shows UI nodes. It keeps no parent of its
// own but works it out on each query, so a folder added after a root was opened still becomes that
// root's UI parent.
class OccurrenceUINode final : public StructureObject<ZYNIImmUITreeNode> {
 public:
  explicit OccurrenceUINode(const Occurrence& occurrence) : occurrence_(occurrence) {}

  ZYNIImmUITreeNode_var GetParentNode() override {
    // Only the journal entry is opened here. ParentNode looks up the fault itself, so whichever of
    // its branches yields the node, the result is journalled once, below.
    JournalCall entry = JournalEntry("ZYNIImmUITreeNode::GetParentNode",
                                     [&] { return JournalNodeName(occurrence_); });
    ZYNIImmUITreeNode_var parent = ParentNode();
    entry.Object(parent.Get());
    return parent;
  }

 private:
  ~OccurrenceUINode() override = default;

  ZYNIImmUITreeNode_var ParentNode() const {
    if (const auto injected = Injected("ZYNIImmUITreeNode::GetParentNode")) {
      return HoldNode(AnsweredPointer<ZYNIImmUITreeNode>(*injected));
    }
    // Only an occurrence without a parent asks the tree. The UI parent of "Root/Inst.1" is the
    // node of "Root"; that of "Root" is the innermost folder, or the tree's own node if there is
    // none.
    if (const Occurrence* above = occurrence_.Parent()) return HoldNode(above->UINode());
    const NavigatorTree* tree = occurrence_.Tree();
    // Cut clears the tree link along with the parent, so an orphan answers an empty handle instead
    // of reaching into a closed tree.
    if (tree == nullptr) return {};
    return HoldNode(tree->RootParentNode());
  }

  const Occurrence& occurrence_;
};

// --- UI nodes of trees and folders --------------------------------------------------

class TreeUINode final : public StructureObject<ZYNIImmUITreeNode> {
 public:
  explicit TreeUINode(const NavigatorTree& tree) : tree_(tree) {}

  ZYNIImmUITreeNode_var GetParentNode() override {
    auto [entry, injected] =
        Enter("ZYNIImmUITreeNode::GetParentNode", [&] { return JournalNodeName(tree_); });
    // Stays empty unless an answer is injected, since the tree's own node is the top and has
    // nothing above it.
    ZYNIImmUITreeNode_var parent;
    if (injected) parent = HoldNode(AnsweredPointer<ZYNIImmUITreeNode>(*injected));
    entry.Object(parent.Get());
    return parent;
  }

 private:
  ~TreeUINode() override = default;

  const NavigatorTree& tree_;
};

// A folder is an object of its own, not an extension of the tree, and is owned through the tree's
// folder list. Its parent is fixed when it is made: the folder that was innermost until then, or
// the tree's node.
class UIFolder final : public StructureObject<ZYNIImmUITreeNode> {
 public:
  UIFolder(std::string name, ZYNIImmUITreeNode* parent) : name_(std::move(name)), parent_(parent) {
    control::ExposeInterface(this, IID_ZYNIImmUITreeNode, static_cast<ZYNIImmUITreeNode*>(this));
  }

  ZYNIImmUITreeNode_var GetParentNode() override {
    auto [entry, injected] = Enter("ZYNIImmUITreeNode::GetParentNode", name_);
    ZYNIImmUITreeNode_var parent =
        HoldNode(injected ? AnsweredPointer<ZYNIImmUITreeNode>(*injected) : parent_);
    entry.Object(parent.Get());
    return parent;
  }

  // Close calls this on each folder before it releases the first one. A folder that a caller still
  // holds would otherwise keep a pointer to a parent that may be gone.
  void Cut() { parent_ = nullptr; }

 private:
  ~UIFolder() override = default;

  std::string name_;
  ZYNIImmUITreeNode* parent_;  // borrowed: the tree keeps it alive until it cuts it
};

// --- Navigate objects ---------------------------------------------------------------

template <class Itf>
class ComponentNavigate final : public StructureObject<Itf> {
 public:
  // `call` is kept as a bare pointer and must outlive the object; MakeNavigate passes string
  // literals, which do.
  ComponentNavigate(NavigatorTree* tree, PLMComponent* component, const char* call)
      : tree_(tree), component_(component), call_(call) {
    control::ExposeInterface(this, Itf::ClassId(), static_cast<Itf*>(this));
  }

  HRESULT GetOccurrences(ZYNListPtrZYNIImmOccurrenceNavigate& occurrences) override {
    const auto* tree = static_cast<const NavigatorTree*>(tree_.Get());
    const auto* component = static_cast<const PLMComponent*>(component_.Get());
    auto [entry, injected] = Enter(
        call_, [&] { return JournalNodeName(*tree); }, [&] { return JournalNodeName(*component); });
    if (!ReplacesWork(injected)) {
      // Looked up at call time, so roots opened after this object was made are included, and a
      // closed tree yields no entries but still S_OK. Entries are appended: whatever the caller's
      // list already held stays in front.
      const std::vector<Occurrence*>& found = tree->OccurrencesOf(component);
      for (const Occurrence* occurrence : found) {
        // One reference is taken for each entry appended, just as GetParentOccurrence takes one
        // for its answer.
        occurrence->Navigate()->AddRef();
        occurrences.Append(occurrence->Navigate());
      }
    }
    // Independent of the work above: the null entry comes last whether the real entries were
    // listed or skipped.
    if (injected && injected->nullEntry) occurrences.Append(nullptr);
    return entry.StatusAndList(AnswerAfterWork(injected, S_OK), occurrences.Size(), [&](int i) {
      return static_cast<const ZYNIImmOccurrenceNavigate*>(occurrences[i]);
    });
  }

 private:
  ~ComponentNavigate() override = default;

  // These handles own a reference each, so the tree and the component live as long as the navigate
  // object does. The tree does not keep the navigate objects it makes, so no reference cycle
  // arises.
  ZYNBaseUnknown_var tree_;
  ZYNBaseUnknown_var component_;
  const char* call_;
};

using InstanceNavigate = ComponentNavigate<ZYNIImmInstanceNavigate>;
using ReferenceNavigate = ComponentNavigate<ZYNIImmReferenceNavigate>;

// --- The navigate factory of a type and the container of a root ----------------------------

class NavigateFactory final : public StructureObject<ZYNIImmNavigateFactory> {
 public:
  explicit NavigateFactory(std::string type) : type_(std::move(type)) {
    control::ExposeInterface(this, IID_ZYNIImmNavigateFactory,
                             static_cast<ZYNIImmNavigateFactory*>(this));
  }

  HRESULT CreateNavigateObject(ZYNIQXRNavTOS* tree, ZYNBaseUnknown* object,
                               ZYNBaseUnknown*& navigate) override {
    auto [entry, injected] = Enter(
        "ZYNIImmNavigateFactory::CreateNavigateObject", type_, [&] { return NameOf(tree); },
        [&] { return NameOf(object); });
    if (injected) {
      return HandOverAnswer(*injected, navigate, entry);
    }
    // Checked only after the fault, so an injected answer is given even for null arguments.
    if (tree == nullptr || object == nullptr) return entry.Status(E_INVALIDARG);
    auto* navigatorTree = dynamic_cast<NavigatorTree*>(tree->GetImpl());
    auto* component = dynamic_cast<PLMComponent*>(object->GetImpl());
    // The type name must match exactly: a factory made for one type refuses a component of
    // another. That is E_INVALIDARG, whereas a component of the right type without an occurrence
    // in the tree gets E_FAIL from MakeNavigate.
    if (navigatorTree == nullptr || component == nullptr || component->TypeName() != type_) {
      return entry.Status(E_INVALIDARG);
    }
    const HRESULT status = navigatorTree->MakeNavigate(component, navigate);
    // MakeNavigate leaves `navigate` untouched when it fails, so the pointer may hold anything the
    // caller left there and is kept out of the journal entry.
    if (FAILED(status)) return entry.Status(status);
    return entry.Status(status, navigate);
  }

 private:
  ~NavigateFactory() override = default;

  std::string type_;
};

// Extension of a component that has been opened as a root, bound by its first AddContainer. It
// stays bound after the last tree closes and then answers S_FALSE with null.
class ContainedObject final : public StructureObject<ZYNIImmContainedObject> {
 public:
  explicit ContainedObject(const PLMComponent& component) : component_(component) {}

  HRESULT GetContainer(ZYNBaseUnknown*& container) override {
    auto [entry, injected] =
        Enter("ZYNIImmContainedObject::GetContainer", [&] { return JournalNodeName(component_); });
    if (injected) {
      return HandOverAnswer(*injected, container, entry);
    }
    // The container is the earliest opening still in place: a root opened in tree A and then in
    // tree B answers A, and B once A has closed.
    NavigatorTree* tree = component_.FirstContainer();
    if (tree == nullptr) {
      container = nullptr;
      return entry.Status(S_FALSE, container);
    }
    tree->AddRef();
    container = tree;
    return entry.Status(S_OK, container);
  }

 private:
  ~ContainedObject() override = default;

  const PLMComponent& component_;
};

// The vector is allocated once and not deleted, so the reference stays valid even while other
// static objects are being destroyed at exit.
const std::vector<Occurrence*>& NoOccurrences() {
  static const auto* none = new std::vector<Occurrence*>;
  return *none;
}

}  // namespace

// --- PLMComponent's containers ---------------------------------------------------------

void PLMComponent::AddContainer(NavigatorTree* tree) {
  // The flag is not reset by RemoveContainer, so a component that is closed and opened again keeps
  // its one extension.
  if (!containedBound_) {
    BindNew<ContainedObject, ZYNIImmContainedObject>(this, *this);
    containedBound_ = true;
  }
  // Not checked for duplicates: a tree that opens the same root twice is listed twice, and Close
  // removes one entry for each opening.
  containers_.push_back(tree);
}

void PLMComponent::RemoveContainer(NavigatorTree* tree) {
  // Erases the first match only, which keeps the count right for a root opened more than once. A
  // tree that is not listed is ignored.
  const auto found = std::find(containers_.begin(), containers_.end(), tree);
  if (found != containers_.end()) containers_.erase(found);
}

NavigatorTree* PLMComponent::FirstContainer() const {
  return containers_.empty() ? nullptr : containers_.front();
}

HRESULT NewNavigateFactory(const std::string& type, const IID& iid, void** itf) {
  // Held while it is queried: a query that raises gives it up on the way out.
  const Held<NavigateFactory> factory = Adopt(new NavigateFactory(type));
  if (!factory) return E_OUTOFMEMORY;
  // The caller's reference comes from the query. Held gives up its own on return, so a factory
  // whose query failed does not linger.
  return factory->QueryInterface(iid, itf);
}

// --- Occurrence ---------------------------------------------------------------------

Occurrence::Occurrence(NavigatorTree* tree, Occurrence* parent, PLMComponent* instance,
                       PLMComponent* reference, std::string name)
    : links_{tree, parent}, instance_(instance), reference_(reference), name_(std::move(name)) {
  // Bound once the occurrence is whole (a binding may name it in the
  // journal), although the links come first among its members.
  links_.navigate = BindNew<OccurrenceNavigate, ZYNIImmOccurrenceNavigate>(this, *this);
  // Without UI nodes links_.uiNode stays null. The tree is read here, so it must not be null.
  if (tree->ShowsUINodes()) {
    links_.uiNode = BindNew<OccurrenceUINode, ZYNIImmUITreeNode>(this, *this);
  }
  BindNavigatorNode(this, *this);
}

const std::string* Occurrence::Attribute(std::string_view name) const {
  // The instance's value wins over the reference's. A root occurrence has no instance and goes
  // straight to its reference; after Cut both are gone and each name gives null.
  if (const PLMComponent* instance = Instance()) {
    if (const std::string* value = instance->Attribute(name)) return value;
  }
  const PLMComponent* reference = Reference();
  return reference == nullptr ? nullptr : reference->Attribute(name);
}

void Occurrence::AppendChildren(ZYNListValZYNBaseUnknown_var& children) const {
  for (Occurrence* child : children_) children.Append(ZYNBaseUnknown_var(child));
}

// The extension pointers and the name stay, so an orphan can still be queried and is still
// journalled under its old path.
void Occurrence::Cut() {
  links_.tree = nullptr;
  links_.parent = nullptr;
  children_.clear();
  instance_ = ZYNBaseUnknown_var();
  reference_ = ZYNBaseUnknown_var();
}

// --- NavigatorTree ----------------------------------------------------------------------

NavigatorTree::NavigatorTree(std::string name, bool showUINodes)
    : name_(std::move(name)),
      showUINodes_(showUINodes),
      uiNode_(BindNew<TreeUINode, ZYNIImmUITreeNode>(this, *this)) {
  // The tree's UI node was bound in the initializer list with *this. Members are initialised in
  // declaration order, so name_ and showUINodes_ have to stay declared before uiNode_.
  control::ExposeInterface(this, IID_ZYNIQXRNavTOS, static_cast<ZYNIQXRNavTOS*>(this));
  BindNavigatorNode(this, *this);
}

// A tree may end without an explicit Close; occurrences that others still hold must lose their
// links to it then too.
NavigatorTree::~NavigatorTree() { Close(); }

void NavigatorTree::AppendChildren(ZYNListValZYNBaseUnknown_var& children) const {
  for (Occurrence* root : rootOccurrences_) children.Append(ZYNBaseUnknown_var(root));
}

Occurrence* NavigatorTree::NewOccurrence(Occurrence* parent, PLMComponent* instance,
                                         PLMComponent* reference, std::string name) {
  auto* occurrence = new Occurrence(this, parent, instance, reference, std::move(name));
  if (occurrence == nullptr) Misuse("navigator tree " + name_ + ": no memory for an occurrence");
  occurrences_.push_back(Adopt(occurrence));
  // A root occurrence has no instance and is entered by reference only. Occurrences are made in
  // tree order, and appending keeps that order in each index list.
  if (instance != nullptr) byInstance_[instance].push_back(occurrence);
  byReference_[reference].push_back(occurrence);
  // The key is a view into the occurrence's own name, so this entry must go before the occurrence
  // does. emplace keeps the first entry if a path turns up again, as when the same root is opened
  // twice.
  byPath_.emplace(occurrence->NodeName(), occurrence);
  if (parent != nullptr) parent->children_.push_back(occurrence);
  return occurrence;
}

Occurrence* NavigatorTree::Open(PLMComponent* root) {
  if (root == nullptr || root->Kind() != ComponentKind::kReference) {
    Misuse("navigator tree " + name_ + ": only a reference opens as a root");
  }
  // Close walks this list to take the tree out of its roots' containers, so each opening is
  // recorded once here and once in the component.
  roots_.emplace_back(root);
  root->AddContainer(this);
  Occurrence* top = NewOccurrence(nullptr, nullptr, root, root->NodeName());
  rootOccurrences_.push_back(top);

  // The visitor always returns a node, so the walk never stops early and its result can be
  // ignored. If reference A contains itself through instance A.1, the walk makes "A" and "A/A.1"
  // and stops there, because A is already on the route.
  ExpandOccurrences(root, top,
                    [this](Occurrence* parent, PLMComponent* instance,
                           PLMComponent* instanced) -> std::optional<Occurrence*> {
                      // Below the root, paths are built from instance names, not reference names:
                      // "Root", then "Root/Inst.1", then "Root/Inst.1/Inst.2".
                      return NewOccurrence(parent, instance, instanced,
                                           parent->NodeName() + "/" + instance->NodeName());
                    });
  return top;
}

ZYNBaseUnknown* NavigatorTree::AddFolder(const std::string& name) {
  // The parent is read before the new folder joins the list. After adding F1 and then F2, F1 hangs
  // below the tree's node, F2 below F1, and root occurrences below F2.
  auto* folder = new UIFolder(name, RootParentNode());
  if (folder == nullptr) Misuse("navigator tree " + name_ + ": no memory for a folder");
  folders_.push_back(Adopt<ZYNBaseUnknown>(folder));
  return folder;
}

ZYNIImmUITreeNode* NavigatorTree::RootParentNode() const {
  if (folders_.empty()) return uiNode_;
  // The downcast holds because AddFolder is the only place that fills folders_, and it puts in
  // nothing but UIFolder objects.
  return static_cast<UIFolder*>(folders_.back().Get());
}

HRESULT NavigatorTree::GetNavigateObject(ZYNBaseUnknown* object, ZYNBaseUnknown*& navigate) {
  auto [entry, injected] =
      Enter("ZYNIQXRNavTOS::GetNavigateObject", name_, [&] { return NameOf(object); });
  if (ReplacesWork(injected)) return HandOverAnswer(*injected, navigate, entry);
  if (object == nullptr) return entry.Status(E_INVALIDARG);
  auto* component = dynamic_cast<PLMComponent*>(object->GetImpl());
  // An object that is no component gets E_FAIL here, while the factory's CreateNavigateObject
  // answers E_INVALIDARG for it.
  if (component == nullptr) return entry.Status(E_FAIL);
  const HRESULT status = MakeNavigate(component, navigate);
  if (FAILED(status)) return entry.Status(status);
  // With an injected status the object has already been made, so a failure can come back together
  // with a pointer that carries a reference.
  return entry.Status(AnswerAfterWork(injected, status), navigate);
}

HRESULT NavigatorTree::MakeNavigate(PLMComponent* component, ZYNBaseUnknown*& navigate) {
  // Tested before anything is made. It also turns away components of a tree that has been closed,
  // since Close empties the indexes.
  if (OccurrencesOf(component).empty()) return E_FAIL;
  ZYNBaseUnknown* made = nullptr;
  if (component->Kind() == ComponentKind::kInstance) {
    made = new InstanceNavigate(this, component, "ZYNIImmInstanceNavigate::GetOccurrences");
  } else {
    made = new ReferenceNavigate(this, component, "ZYNIImmReferenceNavigate::GetOccurrences");
  }
  if (made == nullptr) return E_OUTOFMEMORY;
  // The new object's first reference passes to the caller, so there is no AddRef here.
  navigate = made;
  return S_OK;
}

const std::vector<Occurrence*>& NavigatorTree::OccurrencesOf(const PLMComponent* component) const {
  // A component is looked up only in the index of its own kind.
  const auto& index = component->Kind() == ComponentKind::kInstance ? byInstance_ : byReference_;
  const auto found = index.find(component);
  // Both branches are const lvalues, so this returns a reference and copies nothing. A reference
  // into the index ends when Close clears it.
  return found == index.end() ? NoOccurrences() : found->second;
}

Occurrence* NavigatorTree::FindOccurrence(std::string_view path) const {
  const auto found = byPath_.find(path);
  return found == byPath_.end() ? nullptr : found->second;
}

void NavigatorTree::Close() {
  // The indexes go first: they hold bare pointers, and the path keys point into the names of
  // occurrences released further down.
  byInstance_.clear();
  byReference_.clear();
  byPath_.clear();
  rootOccurrences_.clear();
  // Links are cut before any reference goes; then the occurrences and the
  // folders go last made first, children before their parents and inner
  // folders before the outer ones they hang below.
  for (const Held<Occurrence>& occurrence : occurrences_) occurrence->Cut();
  ReleaseLastFirst(occurrences_);
  for (const Held<ZYNBaseUnknown>& folder : folders_) static_cast<UIFolder*>(folder.Get())->Cut();
  ReleaseLastFirst(folders_);
  std::vector<ZYNBaseUnknown_var> roots;
  // The swap empties the member first, while the local handles keep the root components alive
  // until RemoveContainer has run on each; they are released on return.
  roots.swap(roots_);
  for (const ZYNBaseUnknown_var& root : roots)
    static_cast<PLMComponent*>(root.Get())->RemoveContainer(this);
}

}  // namespace zynhost

// --- ZYNListPtrZYNIImmOccurrenceNavigate ---------------------------------------------------

ZYNListPtrZYNIImmOccurrenceNavigate::ZYNListPtrZYNIImmOccurrenceNavigate(int /*initialSize*/) {}
// Defaulted outside the class body, so these members are defined in this file and other code links
// to them.
ZYNListPtrZYNIImmOccurrenceNavigate::ZYNListPtrZYNIImmOccurrenceNavigate(
    const ZYNListPtrZYNIImmOccurrenceNavigate& other) = default;
ZYNListPtrZYNIImmOccurrenceNavigate& ZYNListPtrZYNIImmOccurrenceNavigate::operator=(
    const ZYNListPtrZYNIImmOccurrenceNavigate& other) = default;
ZYNListPtrZYNIImmOccurrenceNavigate::~ZYNListPtrZYNIImmOccurrenceNavigate() = default;
