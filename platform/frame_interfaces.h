// platform/frame_interfaces.h - interfaces that components offer to the application frame.
//
// An object offers one of these when its component answers QueryInterface for
// the interface's identifier (a typed handle built from the object is then not
// null). What the operations give is borrowed unless said otherwise.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_FRAME_INTERFACES_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_FRAME_INTERFACES_H

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/path_element.h"

class ZYNFrmEditor;

extern ZYNHOST_API const IID IID_ZYNIEditor;
extern ZYNHOST_API const IID IID_ZYNIDocumentEdit;
extern ZYNHOST_API const IID IID_ZYNIImmNav3DWindowOptions;

// The editor side of a component.
class ZYNHOST_API ZYNIEditor : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIEditor; }
  // The component's frame editor, or null.
  virtual ZYNFrmEditor* GetFrmEditor() = 0;
};

// The editing side of a document; an object that offers it is a document.
class ZYNHOST_API ZYNIDocumentEdit : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIDocumentEdit; }
  // The document's root path, possibly empty.
  virtual ZYNPathElement GetDocumentPath() = 0;
};

// Options of a 3D navigator window.
class ZYNHOST_API ZYNIImmNav3DWindowOptions : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIImmNav3DWindowOptions; }
  // Non-zero when the window accepts the root path it is given as it is.
  virtual int IsRootPathAccepted() = 0;
};

using ZYNIEditor_var = ZYNTypedVar<ZYNIEditor>;  // NOLINT(readability-identifier-naming)
using ZYNIDocumentEdit_var =
    ZYNTypedVar<ZYNIDocumentEdit>;  // NOLINT(readability-identifier-naming)
using ZYNIImmNav3DWindowOptions_var =
    ZYNTypedVar<ZYNIImmNav3DWindowOptions>;  // NOLINT(readability-identifier-naming)

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_FRAME_INTERFACES_H
