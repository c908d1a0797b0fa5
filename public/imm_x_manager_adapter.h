// public/imm_x_manager_adapter.h - the navigator's answer to the platform's cross-highlight
// requests.
//
// ZYNEImmXManagerAdapter implements ZYNIVpdmXManager for a component that has
// an editor side: HighlightObject looks each requested object up in the
// navigator's trees (those of the 3D navigator window showing the editor, or
// else the component's own) and replaces the selection set of the
// component's editor with one path per occurrence found, from the editor's
// top object down to the occurrence. It keeps nothing between calls; every
// reference a call takes is given back before it returns, except the
// selection set's own reference on each path. The application creates the
// adapter (with the base object's class allocator) and binds it into its
// component; the adapter relies on GetImpl giving that component and on
// queries being answered for the whole component. Called on the
// application's interactive thread.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_IMM_X_MANAGER_ADAPTER_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_IMM_X_MANAGER_ADAPTER_H

#include "platform/base_unknown_var.h"
#include "platform/hresult.h"
#include "platform/path_element.h"
#include "platform/x_manager.h"
#include "platform/zyn_collections.h"
#include "public/export.h"

// The navigator component's implementation of ZYNIVpdmXManager: a highlight
// becomes the selection of the component's editor.
class ZYNIMM_API ZYNEImmXManagerAdapter : public ZYNIVpdmXManager {
 public:
  ZYNEImmXManagerAdapter();
  ~ZYNEImmXManagerAdapter() override;

  // E_FAIL, touching nothing, for an empty request or a component without
  // editor side, frame editor or selection set. Otherwise the selection set
  // is emptied and receives the paths, roots by request entries by
  // occurrences; the result is the status of the last lookup made (the
  // roots' query, the object's navigate object, its occurrences), E_FAIL
  // when none was made.
  HRESULT HighlightObject(const ZYNRawCollPV& request) override;

 private:
  // A new path, with one reference for the caller, from the editor's top
  // object down to `occurrence`; null for a null handle or when the path
  // cannot be allocated.
  ZYNPathElement* GetPath(const ZYNBaseUnknown_var& occurrence);
};

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_IMM_X_MANAGER_ADAPTER_H
