// settings/automation_owner.h - holds the reference on an automation repository while it is
// obtained.
//
// Construction of a settings object takes a reference before its last steps,
// which may raise: the holder releases it when an exception leaves the scope
// before the object takes it over. It catches nothing.
#ifndef ZYNIMMQXRBASESERVICES_SETTINGS_AUTOMATION_OWNER_H
#define ZYNIMMQXRBASESERVICES_SETTINGS_AUTOMATION_OWNER_H

#include "platform/automation_repository.h"

class ZYNAutomationRepositoryOwner {
 public:
  ZYNAutomationRepositoryOwner() = default;
  ~ZYNAutomationRepositoryOwner() {
    if (repository_ != nullptr) repository_->Release();
  }
  ZYNAutomationRepositoryOwner(const ZYNAutomationRepositoryOwner&) = delete;
  ZYNAutomationRepositoryOwner& operator=(const ZYNAutomationRepositoryOwner&) = delete;

  // Where the platform writes the pointer; it holds null until then.
  ZYNIASettingRepository** Slot() { return &repository_; }
  // Hands the reference over; the holder is empty afterwards.
  ZYNIASettingRepository* Release() noexcept {
    ZYNIASettingRepository* repository = repository_;
    repository_ = nullptr;
    return repository;
  }

 private:
  ZYNIASettingRepository* repository_ = nullptr;
};

#endif  // ZYNIMMQXRBASESERVICES_SETTINGS_AUTOMATION_OWNER_H
