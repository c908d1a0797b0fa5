// host/control/fault_operations.cpp - the names of the operations that honour injected faults.
//
// A platform operation that asks for injected faults under its own name is
// listed here under that name, so that a tool can refuse a fault that
// names no operation (a misspelling would never fire) before anything runs.
#include <algorithm>
#include <string>
#include <vector>

#include "host/control/control.h"

namespace zynhost::control {

// Builds the table of operation names on the first call, sorts it, and hands the same table to
// each later caller by reference. Nothing here registers or injects a fault: the names are plain
// literals kept by hand, so an operation that starts or stops asking for faults, or changes the
// name it asks under, needs the same edit here. The caller gets no copy and cannot change the
// table; the reference holds until the static objects are destroyed at process exit.
const std::vector<std::string>& FaultOperations() {
  // The initializer runs once, even when several threads make the first call together: the others
  // wait until the table is complete. If building it throws, for instance when memory runs out,
  // the static stays uninitialized and the next call tries again. The lambda exists because the
  // table is const: filling and sorting need a vector that can still change.
  static const std::vector<std::string> operations = [] {
    // An entry may go anywhere in this list, since the sort below sets the final order, but its
    // spelling counts in full, with case, scope and "::" included. Nothing removes duplicates, so
    // a name entered twice would be returned twice.
    std::vector<std::string> names = {
        "AddCallback",
        "RemoveCallback",
        "os::FlushFolder",
        "os::OutputFile::Flush",
        "RepositorySave::Flush",
        "RepositorySave::FlushFolder",
        "RepositorySave::Lock",
        "RepositorySave::Rename",
        "RepositorySave::Reread",
        "RepositorySave::WriteTemp",
        "ZYN3DNFrmWindow::GetCurrentWindow",
        "ZYN3DNFrmWindow::GetRoot",
        "ZYNBaseUnknown::QueryInterface",
        "ZYNCSO::AddElement",
        "ZYNCSO::Empty",
        "ZYNCSO::GetElement",
        "ZYNCSO::GetSize",
        "ZYNFrmEditor::EDITOR_CLOSE_ENDED",
        "ZYNFrmEditor::GetActivePath",
        "ZYNFrmEditor::GetCSO",
        "ZYNFrmEditor::GetCurrentEditor",
        "ZYNFrmLayout::GetCurrentLayout",
        "ZYNFrmLayout::GetCurrentWindow",
        "ZYNFrmLayout::GetWindowList",
        "ZYNFrmWindow::GetFrmEditor",
        "ZYNGetEnv",
        "ZYNIASettingRepository::SetAttrVariant",
        "ZYNIAdpType::GetPLMTypeId",
        "ZYNIDocumentEdit::GetDocumentPath",
        "ZYNIEditor::GetFrmEditor",
        "ZYNIImmContainedObject::GetContainer",
        "ZYNIImmInstanceNavigate::GetOccurrences",
        "ZYNIImmNav3DWindowOptions::IsRootPathAccepted",
        "ZYNIImmNavigateFactory::CreateNavigateObject",
        "ZYNIImmOccurrenceNavigate::GetParentOccurrence",
        "ZYNIImmReferenceNavigate::GetOccurrences",
        "ZYNIImmUITreeNode::GetParentNode",
        "ZYNINavigateObject::GetChildNodes",
        "ZYNIPLMComponent::GetComponentAdpType",
        "ZYNIPLMComponentsSet::GetComponents",
        "ZYNIQXRNavObjAttrRead::GetAttrValue",
        "ZYNIQXRNavTOS::GetNavigateObject",
        "ZYNIXHiliteProvider::RegisterDocument",
        "ZYNIXHiliteProvider::UnregisterDocument",
        "ZYNImmModelServices::GetApplicativeItf",
        "ZYNInstantiateComponent",
        "ZYNPLMID::GetPLMIDFromAdpIdentificator",
        "ZYNPLMSessionHelpers::Commit",
        "ZYNPLMSessionHelpers::GetRoots",
        "ZYNPLMSessionHelpers::PrepareLoad",
        "ZYNPLMSettingsBis::WriteAttrInHash",
        "ZYNPLMType::GetAdpTypeFromPLMTypeId",
        "ZYNPathElement::AddBrotherElement",
        "ZYNPathElement::AddChildElement",
        "ZYNPathElement::AddFatherElement",
        "ZYNPathElement::Clone",
        "ZYNPathElement::FindElement",
        "ZYNPathElement::FindObject",
        "ZYNPathElement::GetInteractiveContext",
        "ZYNPathElement::GetSize",
        "ZYNPathElement::GetSubPath",
        "ZYNPathElement::InitToLeafElement",
        "ZYNPathElement::InitToTopElement",
        "ZYNPathElement::NextChildElement",
        "ZYNPathElement::NextFatherElement",
        "ZYNPathElement::RemoveChildElement",
        "ZYNPathElement::RemoveElement",
        "ZYNPathElement::SafeCastToPathElementWithPositions",
        "ZYNPathElement::Search",
        "ZYNPathElement::SetInteractiveContext",
        "ZYNPathElement::SetOffsetForSearch",
        "ZYNPathElement::operator==",
        "ZYNQXRNavMetadataServices::IsUnicornActivated",
        "ZYNRecord::GetMain",
        "ZYNRecord::GetSoftwareRecordLevel",
        "ZYNRecord::IsCapture",
        "ZYNRecord::IsReplay",
        "ZYNRecord::SetSoftwareRecordLevel",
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
    // The header promises sorted names, and the literals are not in that order. The comparison
    // goes by character code, so capitals come before small letters: "os::FlushFolder" stands
    // third above but ends up after every "ZYN" name, and "ZYN3DNFrmWindow::GetRoot" precedes
    // "ZYNBaseUnknown::QueryInterface" because '3' sorts before 'B'. A binary search over the
    // result must use the same ordering.
    std::sort(names.begin(), names.end());
    // The local vector is moved or built in place, so the strings are not copied a second time.
    return names;
  }();
  return operations;
}

}  // namespace zynhost::control
