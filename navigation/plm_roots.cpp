// navigation/plm_roots.cpp - PLM roots: the test of an object, the roots under a node, the filtered
// root.
//
// A PLM root is an object whose navigator attribute "IsRoot" reads "1". The
// search under a node is the depth-first walk of the navigator's children,
// stopping at PLM roots, written with an explicit stack so that a deep tree
// cannot exhaust the call stack: each frame keeps its node's navigation
// interface and list of children until the node is finished, exactly as the
// recursive walk would, so memory and held references grow with the depth
// only. The route from the start node down to the current node is kept in a
// hash set beside the stack; a child already on it is passed over without any
// call, so a children relation with a cycle ends that branch instead of
// looping. Shared subtrees are still searched once per route. A query that
// answers success with a null interface counts as a failed one. The search
// catches nothing; an exception that leaves it (no memory for the walk, a
// platform call that raised) still finds every reference it held given back.
#include "public/qxr_nav_utilities.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/owner.h"
#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/navigator_tree.h"
#include "platform/path_element.h"
#include "platform/plm_component.h"
#include "platform/plm_type.h"
#include "platform/zyn_collections.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"

namespace {

using zynimm::Out;
using zynimm::Owner;
using zynimm::QueryInto;

// The attribute name, built the first time an attribute interface is had.
const ZYNString& IsRootName() {
  static const ZYNString kIsRoot("IsRoot");
  return kIsRoot;
}

// The PLM-root test of a non-null object.
bool IsMarkedAsRoot(ZYNBaseUnknown* object) {
  Owner<ZYNIQXRNavObjAttrRead> attributes;
  if (FAILED(QueryInto(*object, attributes)) || !attributes) {
    return false;
  }
  ZYNUnicodeString value;
  return SUCCEEDED(attributes->GetAttrValue(IsRootName(), value)) && value == "1";
}

// A node on the route, and its hash: types of this file only, so that the
// set's code stays inside the library instead of joining its exported surface.
struct RouteEntry {
  const ZYNBaseUnknown* node;
  bool operator==(const RouteEntry& other) const = default;
};

struct RouteHash {
  std::size_t operator()(const RouteEntry& entry) const noexcept {
    return std::hash<const void*>{}(entry.node);
  }
};

// A node whose children are being searched. When the node is finished, its
// list of children is deleted, then its navigation interface released.
struct Frame {
  ZYNBaseUnknown* node;
  Owner<ZYNINavigateObject> navigation;
  std::unique_ptr<ZYNListValZYNBaseUnknown_var> children;
  int next;  // 1-based position of the next child
};

class RootSearch {
 public:
  explicit RootSearch(ZYNListValZYNBaseUnknown_var& roots) : roots_(roots) {}
  // A search left by an exception (memory for the walk, a platform call that
  // raised) gives back what its unfinished nodes hold.
  ~RootSearch() {
    while (!stack_.empty()) Finish();
  }
  RootSearch(const RootSearch&) = delete;
  RootSearch& operator=(const RootSearch&) = delete;

  void Run(ZYNBaseUnknown* start) {
    if (start == nullptr) return;
    Visit(start);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.next > frame.children->Size()) {
        Finish();
        continue;
      }
      ZYNBaseUnknown* child = (*frame.children)[frame.next++].Get();
      if (child == nullptr || route_.contains(RouteEntry{child})) continue;
      Visit(child);
    }
  }

 private:
  // A node is listed when it is a PLM root; otherwise its children, if it
  // has any, are searched next.
  void Visit(ZYNBaseUnknown* node) {
    if (IsMarkedAsRoot(node)) {
      roots_.Append(ZYNBaseUnknown_var(node));
      return;
    }
    // Room for the node's frame before it holds anything, so that the push
    // below cannot fail once the references are taken (growing as the vector
    // would, twice the room at a time).
    if (stack_.size() == stack_.capacity())
      stack_.reserve(stack_.empty() ? 16 : 2 * stack_.capacity());
    Owner<ZYNINavigateObject> navigation;
    const HRESULT status = QueryInto(*node, navigation);
    if (FAILED(status) || !navigation) return;
    std::unique_ptr<ZYNListValZYNBaseUnknown_var> children(navigation->GetChildNodes());
    if (!children) return;
    stack_.push_back(Frame{node, std::move(navigation), std::move(children), 1});
    route_.insert(RouteEntry{node});  // should it raise, the frame is on the stack
  }

  void Finish() {
    route_.erase(RouteEntry{stack_.back().node});
    stack_.pop_back();
  }

  ZYNListValZYNBaseUnknown_var& roots_;
  std::vector<Frame> stack_;
  std::unordered_set<RouteEntry, RouteHash> route_;
};

}  // namespace

unsigned char ZYNQXRNavUtilities::IsPLMRoot(ZYNBaseUnknown* object) {
  if (object == nullptr) return 0;
  return IsMarkedAsRoot(object) ? 1 : 0;
}

void ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(ZYNBaseUnknown* node,
                                                   ZYNListValZYNBaseUnknown_var& roots) {
  RootSearch(roots).Run(node);
}

HRESULT ZYNQXRNavUtilities::GetFilteredRoot(ZYNBaseUnknown_var& root) {
  root = ZYNBaseUnknown_var();
  ZYNBaseUnknown* leaf = nullptr;
  ZYNPathElement path;
  ZYNFrmEditor* editor = ZYNFrmEditor::GetCurrentEditor();
  if (editor != nullptr) {
    path = editor->GetActivePath();
    if (path.GetSize() > 0) {
      path.InitToLeafElement();
      leaf = path.NextFatherElement();
      for (ZYNBaseUnknown* element = leaf; element != nullptr; element = path.NextFatherElement()) {
        if (IsMarkedAsRoot(element)) {
          root = element;
          break;
        }
      }
    }
  }
  if (root != nullptr) return S_OK;
  if (leaf == nullptr) return E_FAIL;

  ZYNListValZYNBaseUnknown_var below;
  GetListOfPLMRootsFromNode(leaf, below);
  if (below.Size() != 1) return E_FAIL;
  root = below[1];
  return S_OK;
}

HRESULT ZYNQXRNavUtilities::GetNavigateFactory(const ZYNPLMTypeId& type,
                                               ZYNIImmNavigateFactory** factory) {
  Owner<ZYNIAdpType> adpType;
  const HRESULT status = ZYNPLMType::GetAdpTypeFromPLMTypeId(type, Out(adpType));
  if (!adpType) return status;
  // The type object is given back once the interface is had.
  return ZYNImmModelServices::GetApplicativeItf(adpType.Get(), "NavigateFactory",
                                                IID_ZYNIImmNavigateFactory,
                                                reinterpret_cast<void**>(factory), nullptr);
}

HRESULT ZYNQXRNavUtilities::GetApplicativeItf(ZYNIPLMComponent* component, const ZYNString& name,
                                              const IID& iid, void** itf) {
  if (component == nullptr) return E_FAIL;
  Owner<ZYNIAdpType> adpType;
  const HRESULT status = component->GetComponentAdpType(Out(adpType));
  if (!adpType) return status;
  return ZYNImmModelServices::GetApplicativeItf(adpType.Get(), name, iid, itf, nullptr);
}
