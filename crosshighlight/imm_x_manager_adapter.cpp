// crosshighlight/imm_x_manager_adapter.cpp - highlight requests turned into the editor's selection
// of occurrence paths.
//
// HighlightObject follows the request in a fixed order: find the component's
// frame editor and selection set (and stop, touching nothing, without them),
// empty the selection set, find the 3D navigator window that shows the
// editor, take the navigator trees from that window's root (the containers of
// its components) or, without such a window, the component's own tree, then
// for each tree and each requested object add one path per occurrence. The
// status is that of the last lookup made. Every handle and pointer is tested
// before use; a path element that cannot be allocated skips its occurrence.
#include "public/imm_x_manager_adapter.h"

#include "crosshighlight/imm_x_path_element.h"
#include "platform/frame.h"
#include "platform/frame_interfaces.h"
#include "platform/navigator_tree.h"
#include "platform/plm_component.h"

namespace {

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
    auto* component = static_cast<ZYNIPLMComponent*>(components[i]);
    if (component == nullptr) continue;
    ZYNIImmContainedObject_var contained(component);
    if (contained != nullptr) {
      ZYNBaseUnknown* container = nullptr;
      contained->GetContainer(container);
      if (container != nullptr) {
        roots.Append(ZYNBaseUnknown_var(container));
        container->Release();
      }
    }
    component->Release();
  }
  return status;
}

}  // namespace

ZYNEImmXManagerAdapter::ZYNEImmXManagerAdapter() = default;
ZYNEImmXManagerAdapter::~ZYNEImmXManagerAdapter() = default;

HRESULT ZYNEImmXManagerAdapter::HighlightObject(const ZYNRawCollPV& request) {
  HRESULT status = E_FAIL;
  if (request.Size() <= 0) return E_FAIL;
  ZYNIEditor_var editorSide(GetImpl(0));
  if (editorSide == nullptr) return E_FAIL;
  ZYNFrmEditor* editor = editorSide->GetFrmEditor();
  if (editor == nullptr) return E_FAIL;
  ZYNCSO* selection = editor->GetCSO();
  if (selection == nullptr) return E_FAIL;
  selection->Empty(1);

  ZYNListValZYNBaseUnknown_var roots;
  if (ZYN3DNFrmWindow* window = Find3DWindow(editor)) {
    status = AddWindowRoots(*window, roots);
  } else {
    void* itf = nullptr;
    status = QueryInterface(IID_ZYNIQXRNavTOS, &itf);
    auto* ownTree = static_cast<ZYNIQXRNavTOS*>(itf);
    if (SUCCEEDED(status) && ownTree != nullptr) roots.Append(ZYNBaseUnknown_var(ownTree));
    if (ownTree != nullptr) ownTree->Release();
  }

  for (int r = 1; r <= roots.Size(); ++r) {
    ZYNBaseUnknown* root = roots[r].Get();
    if (root == nullptr) continue;
    void* itf = nullptr;
    status = root->QueryInterface(IID_ZYNIQXRNavTOS, &itf);
    auto* tree = static_cast<ZYNIQXRNavTOS*>(itf);
    if (FAILED(status) || tree == nullptr) {
      if (tree != nullptr) tree->Release();
      continue;
    }
    for (int j = 1; j <= request.Size(); ++j) {
      const auto* entry = static_cast<const ZYNRawCollPV*>(request[j]);
      if (entry == nullptr || entry->Size() <= 0) continue;
      auto* object = static_cast<ZYNBaseUnknown*>((*entry)[entry->Size()]);
      if (object == nullptr) continue;

      ZYNBaseUnknown* navigate = nullptr;
      status = tree->GetNavigateObject(object, navigate);
      if (navigate == nullptr) continue;
      ZYNListPtrZYNIImmOccurrenceNavigate occurrences;
      ZYNIImmInstanceNavigate_var instance(navigate);
      if (instance != nullptr) {
        status = instance->GetOccurrences(occurrences);
      } else {
        ZYNIImmReferenceNavigate_var reference(navigate);
        if (reference != nullptr) status = reference->GetOccurrences(occurrences);
      }
      if (SUCCEEDED(status)) {
        for (int k = 1; k <= occurrences.Size(); ++k) {
          auto* occurrence = static_cast<ZYNIImmOccurrenceNavigate*>(occurrences[k]);
          ZYNPathElement* path = GetPath(ZYNBaseUnknown_var(occurrence));
          if (path != nullptr) {
            selection->AddElement(path, 1);
            path->Release();
          }
          if (occurrence != nullptr) occurrence->Release();
        }
      }
      navigate->Release();
    }
    tree->Release();
  }
  return status;
}

ZYNPathElement* ZYNEImmXManagerAdapter::GetPath(const ZYNBaseUnknown_var& occurrence) {
  if (occurrence == nullptr) return nullptr;
  ZYNBaseUnknown* leaf = occurrence->GetImpl(0);
  ZYNPathElement* path = new (nullptr, nullptr, 0) ZYNImmXPathElement(leaf);
  if (path == nullptr) return nullptr;

  // The occurrence's ancestors, each as the pointer its child's query gave.
  ZYNBaseUnknown* topmost = leaf;
  ZYNIImmOccurrenceNavigate_var navigation(leaf);
  ZYNIImmOccurrenceNavigate* parent = nullptr;
  if (navigation != nullptr) navigation->GetParentOccurrence(parent);
  while (parent != nullptr) {
    topmost = parent->GetImpl(0);
    path->AddFatherElement(parent, nullptr);
    ZYNIImmOccurrenceNavigate* grandParent = nullptr;
    parent->GetParentOccurrence(grandParent);
    parent->Release();
    parent = grandParent;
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
  return path;
}
