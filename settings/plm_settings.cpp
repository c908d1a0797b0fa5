// settings/plm_settings.cpp - the settings object: current-object rule, construction, separator,
// commit.
//
// The current object and its repository name change together: the name takes
// the new value only at the very end of a construction, so a platform
// exception raised while an object is being built leaves both naming the
// previous object, and releases whatever reference the construction took.
#include "public/plm_settings.h"

#include "internal/owner.h"
#include "platform/automation_repository.h"
#include "platform/plm_settings_bis.h"
#include "platform/setting_repository.h"
#include "settings/automation_values.h"

namespace {

constexpr const char* kDefaultRepository = "QXRSearch";
constexpr const char* kSeparatorAttribute = "Separator";

// A null repository name is the empty name, which names no repository.
const char* NameOrEmpty(const char* repositoryName) {
  return repositoryName != nullptr ? repositoryName : "";
}

}  // namespace

ZYNPLMSettings* ZYNPLMSettings::_pCurrentSet = nullptr;

ZYNPLMSettings* ZYNPLMSettings::GetSettings(const char* repositoryName, unsigned char kind) {
  const char* name = NameOrEmpty(repositoryName);
  if (_pCurrentSet != nullptr && _RepoName == name) return _pCurrentSet;
  _pCurrentSet = new ZYNPLMSettings(name, kind);
  return _pCurrentSet;
}

ZYNPLMSettings* ZYNPLMSettings::GetSettings() {
  if (_pCurrentSet != nullptr) return _pCurrentSet;
  _pCurrentSet = new ZYNPLMSettings(kDefaultRepository, 1);
  return _pCurrentSet;
}

ZYNPLMSettings::ZYNPLMSettings(const char* repositoryName, unsigned char kind)
    : _IsSettingRepo(kind) {
  const char* name = NameOrEmpty(repositoryName);
  // Held by an owner until the object takes it over at the very end, so that
  // a raise in between gives it back.
  zynimm::Owner<ZYNIASettingRepository> automation;
  // Its status is of no interest: the pointer stays null when nothing came.
  ZYNSysInstantiateSettingRepository(name, zynimm::Out(automation));
  if (_IsSettingRepo != 0) {
    _pSettingRepo = ZYNSysSettingRepository::GetRepository(name, 0);
  } else {
    _pPrefRepo = ZYNSysPreferenceRepository::GetPreferenceRepository(name);
  }
  _RepoName = name;
  _pIARepo = automation.Take();
}

ZYNPLMSettings::~ZYNPLMSettings() {
  _pPrefRepo = nullptr;
  _pSettingRepo = nullptr;
  _RepoName = "Empty";
  _pCurrentSet = nullptr;
  if (_pIARepo != nullptr) {
    _pIARepo->Release();
    _pIARepo = nullptr;
  }
}

HRESULT ZYNPLMSettings::Commit() {
  if (_IsSettingRepo != 0) {
    if (_pSettingRepo == nullptr) return E_FAIL;
    return _pSettingRepo->SaveRepository(nullptr);
  }
  if (_pPrefRepo == nullptr) return E_FAIL;
  return _pPrefRepo->SaveRepository(nullptr);
}

HRESULT ZYNPLMSettings::GetSeparator(ZYNUnicodeString& separator) {
  if (_IsSettingRepo != 0) {
    if (_pSettingRepo == nullptr) return E_FAIL;
    return _pSettingRepo->ReadAttr(kSeparatorAttribute, &separator) == 1 ? S_OK : E_FAIL;
  }
  if (_pPrefRepo == nullptr) return E_FAIL;
  return _pPrefRepo->ReadPreference(kSeparatorAttribute, &separator) >= 0 ? S_OK : E_FAIL;
}

HRESULT ZYNPLMSettings::SetSeparator(ZYNUnicodeString& separator) {
  if (_IsSettingRepo != 0) {
    if (_pSettingRepo == nullptr ||
        _pSettingRepo->WriteAttr(kSeparatorAttribute, &separator) != 1) {
      return E_FAIL;
    }
    PropagateWrite(ZYNString(kSeparatorAttribute), ZYNUnicodeString(kSeparatorAttribute),
                   separator);
    return S_OK;
  }
  if (_pPrefRepo == nullptr) return E_FAIL;
  return _pPrefRepo->WritePreference(kSeparatorAttribute, &separator) >= 0 ? S_OK : E_FAIL;
}

void ZYNPLMSettings::PropagateWrite(const ZYNString& narrowName,
                                    const ZYNUnicodeString& unicodeName,
                                    const ZYNUnicodeString& value) {
  ZYNPLMSettingsBis::WriteAttrInHash(narrowName, value);
  ZYNBstrHolder name;
  ZYNUnicodeString(unicodeName).ConvertToBSTR(name.Slot());
  ZYNVariantHolder variant;
  ZYNScriptSystemCalls::BuildVariant(value, variant.Get());
  if (_pIARepo != nullptr) _pIARepo->SetAttrVariant(name.Get(), variant.Get());
}
