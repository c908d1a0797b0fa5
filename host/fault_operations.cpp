// host/fault_operations.cpp - the names of the operations that honour injected faults.
//
// A platform operation that asks InjectedResult or RaiseIfInjected for its own
// name is listed here under that name, so that a tool can refuse a fault that
// names no operation (a misspelling would never fire) before anything runs.
#include <algorithm>
#include <string>
#include <vector>

#include "host/control.h"

namespace zynhost::control {

const std::vector<std::string>& FaultOperations() {
  static const std::vector<std::string> operations = [] {
    std::vector<std::string> names = {
        "AddCallback",
        "RepositorySave::Flush",
        "RepositorySave::Lock",
        "RepositorySave::Reread",
        "RepositorySave::Rename",
        "RepositorySave::WriteTemp",
        "ZYNIASettingRepository::SetAttrVariant",
        "ZYNIImmContainedObject::GetContainer",
        "ZYNIImmInstanceNavigate::GetOccurrences",
        "ZYNIImmNavigateFactory::CreateNavigateObject",
        "ZYNIImmOccurrenceNavigate::GetParentOccurrence",
        "ZYNIImmReferenceNavigate::GetOccurrences",
        "ZYNIImmUITreeNode::GetParentNode",
        "ZYNImmModelServices::GetApplicativeItf",
        "ZYNINavigateObject::GetChildNodes",
        "ZYNInstantiateComponent",
        "ZYNIPLMComponent::GetComponentAdpType",
        "ZYNIPLMComponentsSet::GetComponents",
        "ZYNIQXRNavObjAttrRead::GetAttrValue",
        "ZYNIQXRNavTOS::GetNavigateObject",
        "ZYNIQXRNavTOS::GetNavigateObject/status",
        "ZYNIXHiliteProvider::RegisterDocument",
        "ZYNIXHiliteProvider::UnregisterDocument",
        "ZYNPLMID::GetPLMIDFromAdpIdentificator",
        "ZYNPLMSessionHelpers::Commit",
        "ZYNPLMSessionHelpers::GetRoots",
        "ZYNPLMSessionHelpers::PrepareLoad",
        "ZYNPLMSettingsBis::WriteAttrInHash",
        "ZYNPLMType::GetAdpTypeFromPLMTypeId",
        "ZYNSysInstantiateSettingRepository",
        "ZYNSysPreferenceRepository::GetPreferenceRepository",
        "ZYNSysPreferenceRepository::ReadPreference",
        "ZYNSysPreferenceRepository::SaveRepository",
        "ZYNSysPreferenceRepository::WritePreference",
        "ZYNSysSettingRepository::GetRepository",
        "ZYNSysSettingRepository::ReadAttr",
        "ZYNSysSettingRepository::SaveRepository",
        "ZYNSysSettingRepository::WriteAttr",
        "ZYNUNIFinderServices::IsCloudEnvironment",
    };
    std::sort(names.begin(), names.end());
    return names;
  }();
  return operations;
}

}  // namespace zynhost::control
