// host/object_model/base_unknown_var.cpp - the owning handle on a base object.
#include "platform/base_unknown_var.h"

ZYNNullVarError::ZYNNullVarError(const char* what) : std::logic_error(what) {}

ZYNBaseUnknown_var::ZYNBaseUnknown_var(ZYNBaseUnknown* object) : object_(object) {
  if (object_ != nullptr) object_->AddRef();
}

ZYNBaseUnknown_var::ZYNBaseUnknown_var(const ZYNBaseUnknown_var& other) : object_(other.object_) {
  if (object_ != nullptr) object_->AddRef();
}

ZYNBaseUnknown_var::ZYNBaseUnknown_var(ZYNBaseUnknown_var&& other) noexcept
    : object_(other.object_) {
  other.object_ = nullptr;
}

ZYNBaseUnknown_var& ZYNBaseUnknown_var::operator=(const ZYNBaseUnknown_var& other) {
  return operator=(other.object_);
}

ZYNBaseUnknown_var& ZYNBaseUnknown_var::operator=(ZYNBaseUnknown_var&& other) noexcept {
  if (this == &other) return *this;
  ZYNBaseUnknown* old = object_;
  object_ = other.object_;
  other.object_ = nullptr;
  if (old != nullptr) old->Release();
  return *this;
}

ZYNBaseUnknown_var& ZYNBaseUnknown_var::operator=(ZYNBaseUnknown* object) {
  // The new reference is taken before the old one goes, so that assigning a
  // handle the object it already holds never destroys it on the way.
  if (object != nullptr) object->AddRef();
  ZYNBaseUnknown* old = object_;
  object_ = object;
  if (old != nullptr) old->Release();
  return *this;
}

ZYNBaseUnknown_var::~ZYNBaseUnknown_var() {
  if (object_ != nullptr) object_->Release();
}

ZYNBaseUnknown* ZYNBaseUnknown_var::operator->() const {
  if (object_ == nullptr) ThrowErrorNullVar();
  return object_;
}

void ZYNBaseUnknown_var::ThrowErrorNullVar() {
  throw ZYNNullVarError("access through a null ZYNBaseUnknown_var handle");
}

void ZYNBaseUnknown_var::Adopt(ZYNBaseUnknown* object) noexcept {
  ZYNBaseUnknown* old = object_;
  object_ = object;
  if (old != nullptr) old->Release();
}
