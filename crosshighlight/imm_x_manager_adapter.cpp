// crosshighlight/imm_x_manager_adapter.cpp - highlight requests turned into the editor's selection
// of occurrence paths.
//
// HighlightObject follows the request in a fixed order: find the component's
// frame editor and selection set (and stop, touching nothing, without them),
// empty the selection set, find the 3D navigator window that shows the
// editor, take the navigator trees from that window's root (the containers of
// its components) or, without such a window, the component's own tree, then
// for each tree and each requested object add one path per occurrence. The
// status is that of the last lookup made: each step below hands back the
// status of its own last lookup, or the one it was given when it made none.
// Every handle and pointer is tested before use; every reference a step is
// handed sits in an owner, given back where its loop body or step ends; a
// path element that cannot be allocated skips its occurrence.
#include "public/imm_x_manager_adapter.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "crosshighlight/imm_x_path_element.h"
#include "internal/owner.h"
#include "platform/frame.h"
#include "platform/frame_interfaces.h"
#include "platform/navigator_tree.h"
#include "platform/plm_component.h"

namespace {

using zynimm::Out;
using zynimm::Owner;
using zynimm::QueryInto;

// The 3D navigator window of the current layout that shows `editor`: the
// first window showing it, when that one is a 3D navigator window.
ZYN3DNFrmWindow* Find3DWindow(const ZYNFrmEditor* editor) {
  ZYNFrmLayout* layout = ZYNFrmLayout::GetCurrentLayout();
  if (layout == nullptr) return nullptr;
  ZYNListPtrZYNFrmWindow windows(0);
  windows = layout->GetWindowList(0, 0);
  ZYNFrmWindow* showing = nullptr;
  for (int i = 1; i <= windows.Size() && showing == nullptr; ++i) {
    auto* window = static_cast<ZYNFrmWindow*>(windows[i]);
    if (window == nullptr) continue;
    const ZYNFrmEditor* shown = window->GetFrmEditor();
    if (shown != nullptr && shown == editor) showing = window;
  }
  if (showing == nullptr) return nullptr;
  const ZYNMetaClass* meta = showing->GetMetaObject();
  if (meta == nullptr || meta->IsAKindOf(ZYN3DNFrmWindow::MetaObject()) == 0) return nullptr;
  return static_cast<ZYN3DNFrmWindow*>(showing);
}

// Appends to `roots` the container of each component of the window's root
// set; the status of GetComponents, or E_FAIL when the root is no set.
HRESULT AddWindowRoots(const ZYN3DNFrmWindow& window, ZYNListValZYNBaseUnknown_var& roots) {
  ZYNBaseUnknown_var root = window.GetRoot();
  if (root == nullptr) return E_FAIL;
  ZYNIPLMComponentsSet_var set(root);
  if (set == nullptr) return E_FAIL;
  ZYNListPtrZYNIPLMComponent components;
  const HRESULT status = set->GetComponents(components);
  if (FAILED(status)) return status;
  for (int i = 1; i <= components.Size(); ++i) {
    const Owner<ZYNIPLMComponent> component(static_cast<ZYNIPLMComponent*>(components[i]));
    if (!component) continue;
    ZYNIImmContainedObject_var contained(component.Get());
    if (contained == nullptr) continue;
    Owner<ZYNBaseUnknown> container;
    contained->GetContainer(Out(container));
    if (container) roots.Append(ZYNBaseUnknown_var(container.Get()));
  }
  return status;
}

// The roots to search: the containers of the 3D window's components, or,
// without a 3D window, the adapter's own tree (never as a second choice).
HRESULT RootsToSearch(ZYNEImmXManagerAdapter& adapter, const ZYNFrmEditor& editor,
                      ZYNListValZYNBaseUnknown_var& roots) {
  if (const ZYN3DNFrmWindow* window = Find3DWindow(&editor)) return AddWindowRoots(*window, roots);
  Owner<ZYNIQXRNavTOS> ownTree;
  const HRESULT status = QueryInto(adapter, ownTree);
  if (SUCCEEDED(status) && ownTree) roots.Append(ZYNBaseUnknown_var(ownTree.Get()));
  return status;
}

// The object a request entry names: the last element of its inner
// collection, or null for an entry that is null or empty.
ZYNBaseUnknown* RequestedObject(const ZYNRawCollPV& request, int position) {
  const auto* entry = static_cast<const ZYNRawCollPV*>(request[position]);
  if (entry == nullptr || entry->Size() <= 0) return nullptr;
  return static_cast<ZYNBaseUnknown*>((*entry)[entry->Size()]);
}

// The occurrences of a navigate object, into `occurrences`: the status of its
// GetOccurrences as an instance or as a reference, or `status` when it is
// neither.
HRESULT OccurrencesOf(ZYNBaseUnknown* navigate, ZYNListPtrZYNIImmOccurrenceNavigate& occurrences,
                      HRESULT status) {
  const ZYNIImmInstanceNavigate_var instance(navigate);
  if (instance != nullptr) return instance->GetOccurrences(occurrences);
  const ZYNIImmReferenceNavigate_var reference(navigate);
  if (reference != nullptr) return reference->GetOccurrences(occurrences);
  return status;
}

// The paths of one object in one tree: `addPath` is given each occurrence of
// the object's navigate object. The status of the last lookup.
template <class AddPath>
HRESULT AddPathsOfObject(ZYNIQXRNavTOS& tree, ZYNBaseUnknown* object, AddPath& addPath) {
  Owner<ZYNBaseUnknown> navigate;
  HRESULT status = tree.GetNavigateObject(object, Out(navigate));
  if (!navigate) return status;
  ZYNListPtrZYNIImmOccurrenceNavigate occurrences;
  status = OccurrencesOf(navigate.Get(), occurrences, status);
  if (FAILED(status)) return status;
  // Every occurrence's reference is taken into an owner before the first
  // path is made, so that a platform call raising on the way gives back
  // those not walked yet too.
  std::vector<Owner<ZYNIImmOccurrenceNavigate>> owned;
  owned.reserve(static_cast<std::size_t>(occurrences.Size()));  // a list's size is never negative
  for (int k = 1; k <= occurrences.Size(); ++k) {
    owned.emplace_back(static_cast<ZYNIImmOccurrenceNavigate*>(occurrences[k]));
  }
  for (const Owner<ZYNIImmOccurrenceNavigate>& occurrence : owned) addPath(occurrence.Get());
  return status;
}

// The paths of every requested object in one root's tree: the status of the
// last lookup, or `status` for a null root.
template <class AddPath>
HRESULT AddPathsInRoot(ZYNBaseUnknown* root, const ZYNRawCollPV& request, AddPath& addPath,
                       HRESULT status) {
  if (root == nullptr) return status;
  Owner<ZYNIQXRNavTOS> tree;
  status = QueryInto(*root, tree);
  if (FAILED(status) || !tree) return status;
  for (int j = 1; j <= request.Size(); ++j) {
    ZYNBaseUnknown* object = RequestedObject(request, j);
    if (object == nullptr) continue;
    status = AddPathsOfObject(*tree.Get(), object, addPath);
  }
  return status;
}

}  // namespace

ZYNEImmXManagerAdapter::ZYNEImmXManagerAdapter() = default;
ZYNEImmXManagerAdapter::~ZYNEImmXManagerAdapter() = default;

HRESULT ZYNEImmXManagerAdapter::HighlightObject(const ZYNRawCollPV& request) {
  if (request.Size() <= 0) return E_FAIL;
  ZYNIEditor_var editorSide(GetImpl(0));
  if (editorSide == nullptr) return E_FAIL;
  ZYNFrmEditor* editor = editorSide->GetFrmEditor();
  if (editor == nullptr) return E_FAIL;
  ZYNCSO* selection = editor->GetCSO();
  if (selection == nullptr) return E_FAIL;
  selection->Empty(1);

  ZYNListValZYNBaseUnknown_var roots;
  HRESULT status = RootsToSearch(*this, *editor, roots);
  // Each occurrence's path goes into the selection, which keeps its own reference.
  auto addPath = [this, selection](ZYNIImmOccurrenceNavigate* occurrence) {
    const Owner<ZYNPathElement> path(GetPath(ZYNBaseUnknown_var(occurrence)));
    if (path) selection->AddElement(path.Get(), 1);
  };
  for (int r = 1; r <= roots.Size(); ++r) {
    status = AddPathsInRoot(roots[r].Get(), request, addPath, status);
  }
  return status;
}

ZYNPathElement* ZYNEImmXManagerAdapter::GetPath(const ZYNBaseUnknown_var& occurrence) {
  if (occurrence == nullptr) return nullptr;
  ZYNBaseUnknown* leaf = occurrence->GetImpl(0);
  Owner<ZYNPathElement> path(new (nullptr, nullptr, 0) ZYNImmXPathElement(leaf));
  if (!path) return nullptr;

  // The occurrence's ancestors, each as the pointer its child's query gave.
  ZYNBaseUnknown* topmost = leaf;
  ZYNIImmOccurrenceNavigate_var navigation(leaf);
  Owner<ZYNIImmOccurrenceNavigate> parent;
  if (navigation != nullptr) navigation->GetParentOccurrence(Out(parent));
  while (parent) {
    topmost = parent->GetImpl(0);
    path->AddFatherElement(parent.Get(), nullptr);
    Owner<ZYNIImmOccurrenceNavigate> grandParent;
    parent->GetParentOccurrence(Out(grandParent));
    parent = std::move(grandParent);
  }

  // The UI nodes above the topmost occurrence's own node.
  ZYNIImmUITreeNode_var node(topmost);
  if (node != nullptr) {
    ZYNIImmUITreeNode_var above = node->GetParentNode();
    while (above != nullptr) {
      path->AddFatherElement(above->GetImpl(0), nullptr);
      above = above->GetParentNode();
    }
  }

  // The top of the editor's active path.
  ZYNIEditor_var editorSide(GetImpl(0));
  if (editorSide != nullptr) {
    ZYNFrmEditor* editor = editorSide->GetFrmEditor();
    if (editor != nullptr) {
      ZYNPathElement active(editor->GetActivePath());
      active.InitToTopElement();
      ZYNBaseUnknown* top = active.NextChildElement();
      if (top != nullptr) path->AddFatherElement(top, nullptr);
    }
  }
  return path.Take();
}
