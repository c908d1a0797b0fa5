// crosshighlight/imm_x_path_element.h - the path element the cross-highlight adapter builds its
// paths with.
//
// A path element of the platform's own kind with nothing added: it exists so
// that the adapter's paths are allocated with the path element's class
// allocator (the form with three extra arguments). Reference counted like
// every path element, created with one reference. Private to this folder.
#ifndef ZYNIMMQXRBASESERVICES_CROSSHIGHLIGHT_IMM_X_PATH_ELEMENT_H
#define ZYNIMMQXRBASESERVICES_CROSSHIGHLIGHT_IMM_X_PATH_ELEMENT_H

#include "platform/base_unknown.h"
#include "platform/path_element.h"

class ZYNImmXPathElement : public ZYNPathElement {
 public:
  explicit ZYNImmXPathElement(const ZYNBaseUnknown* object) : ZYNPathElement(object) {}
  ~ZYNImmXPathElement() override = default;

  ZYNImmXPathElement(const ZYNImmXPathElement&) = delete;
  ZYNImmXPathElement& operator=(const ZYNImmXPathElement&) = delete;
};

#endif  // ZYNIMMQXRBASESERVICES_CROSSHIGHLIGHT_IMM_X_PATH_ELEMENT_H
