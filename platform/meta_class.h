// platform/meta_class.h - the descriptor of a platform class.
//
// A meta-class names a class and the class it derives from, so that a caller can
// ask whether an object's class is, or derives from, a given class. Descriptors
// are static data of the platform; they are never created or freed by callers.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_META_CLASS_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_META_CLASS_H

#include "platform/host_export.h"

class ZYNHOST_API ZYNMetaClass {
 public:
  // `base` may be null for a root class. Both texts must outlive the descriptor.
  constexpr ZYNMetaClass(const char* name, const ZYNMetaClass* base) : name_(name), base_(base) {}

  const char* GetName() const { return name_; }
  const ZYNMetaClass* GetBaseClass() const { return base_; }

  // Non-zero when this class is `other` or derives from it; 0 for null.
  int IsAKindOf(const ZYNMetaClass* other) const;
  // The same test by class name.
  int IsAKindOf(const char* className) const;

 private:
  const char* name_;
  const ZYNMetaClass* base_;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_META_CLASS_H
