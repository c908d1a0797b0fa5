// host/object_model/meta_class.cpp - class descriptors and the kind-of test.
#include "platform/meta_class.h"

#include <cstring>

int ZYNMetaClass::IsAKindOf(const ZYNMetaClass* other) const {
  if (other == nullptr) return 0;
  for (const ZYNMetaClass* meta = this; meta != nullptr; meta = meta->base_) {
    if (meta == other) return 1;
  }
  return 0;
}

int ZYNMetaClass::IsAKindOf(const char* className) const {
  if (className == nullptr) return 0;
  for (const ZYNMetaClass* meta = this; meta != nullptr; meta = meta->base_) {
    if (std::strcmp(meta->name_, className) == 0) return 1;
  }
  return 0;
}
