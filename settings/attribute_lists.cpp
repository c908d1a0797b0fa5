// settings/attribute_lists.cpp - the five attribute-list reads and writes of the settings object.
//
// Each form tests its arguments before it clears, reads or writes anything,
// copies the separator, builds the attribute name from its key parts, and
// then reads and parses, or builds, checks and writes, the stored text. Key
// parts are used as they come: nothing is trimmed, escaped or tested for the
// separator.
#include "public/plm_settings.h"

#include "platform/plm_settings_bis.h"
#include "platform/setting_repository.h"
#include "platform/zyn_collections.h"
#include "settings/attribute_list_format.h"

namespace {

using zynimm::BuildAttributeList;
using zynimm::ParseAttributeList;
using zynimm::ReadsBackAs;

// The three-part forms: the second part may be empty only while the metadata
// switch is on; the third part never; the first is not tested.
bool KeyPartsAccepted(const ZYNString& secondPart, const ZYNString& thirdPart) {
  const unsigned char unicorn = ZYNQXRNavMetadataServices::IsUnicornActivated();
  if (unicorn == 0 && secondPart.GetLengthInChar() == 0) return false;
  return thirdPart.GetLengthInChar() != 0;
}

ZYNUnicodeString JoinKeys(const ZYNListValZYNString& keys, const ZYNUnicodeString& separator) {
  ZYNUnicodeString name(keys[1].CastToCharPtr());
  for (int position = 2; position <= keys.Size(); ++position) {
    name.Append(separator);
    name.Append(ZYNUnicodeString(keys[position].CastToCharPtr()));
  }
  return name;
}

ZYNUnicodeString JoinParts(const ZYNString& first, const ZYNString& second, const ZYNString& third,
                           const ZYNUnicodeString& separator) {
  ZYNUnicodeString name(static_cast<const char*>(first));
  name.Append(separator);
  name.Append(ZYNUnicodeString(static_cast<const char*>(second)));
  name.Append(separator);
  name.Append(ZYNUnicodeString(static_cast<const char*>(third)));
  return name;
}

// Reads `name` from the repository of the object's kind: S_OK only when the
// read returned exactly 1.
HRESULT ReadOwnRepository(unsigned char kind, ZYNSysSettingRepository* settingRepo,
                          ZYNSysPreferenceRepository* prefRepo, const ZYNUnicodeString& name,
                          ZYNUnicodeString& value) {
  if (kind != 0) {
    if (settingRepo == nullptr) return E_FAIL;
    return settingRepo->ReadAttr(name, &value) == 1 ? S_OK : E_FAIL;
  }
  if (prefRepo == nullptr) return E_FAIL;
  return prefRepo->ReadPreference(name, &value) == 1 ? S_OK : E_FAIL;
}

HRESULT WritePreferenceList(ZYNSysPreferenceRepository* prefRepo, const ZYNUnicodeString& name,
                            ZYNUnicodeString& value) {
  if (prefRepo == nullptr) return E_FAIL;
  return prefRepo->WritePreference(name, &value) == 1 ? S_OK : E_FAIL;
}

void AppendUnicode(ZYNListValZYNUnicodeString& values, const ZYNUnicodeString& value,
                   const ZYNUnicodeString& separator) {
  ParseAttributeList(value, separator,
                     [&values](const ZYNUnicodeString& piece) { values.Append(piece); });
}

}  // namespace

HRESULT ZYNPLMSettings::GetAttrsList(const ZYNListValZYNString& keys, ZYNListValZYNString& values) {
  if (keys.Size() < 2) return E_INVALIDARG;
  const ZYNUnicodeString separator(ZYNPLMSettingsBis::Separator);
  // The name is built before the out-list is emptied: a caller may pass one
  // list as both keys and values.
  const ZYNUnicodeString name = JoinKeys(keys, separator);
  values.RemoveAll(ZYNCollec::KeepAllocatedMemory);
  ZYNUnicodeString value;
  const HRESULT status = ReadOwnRepository(_IsSettingRepo, _pSettingRepo, _pPrefRepo, name, value);
  ParseAttributeList(value, separator, [&values](const ZYNUnicodeString& piece) {
    values.Append(ZYNString(piece.ConvertToChar()));
  });
  return status;
}

HRESULT ZYNPLMSettings::GetAttrsList(const ZYNString& repositoryName, const ZYNString& firstPart,
                                     const ZYNString& secondPart, const ZYNString& thirdPart,
                                     ZYNListValZYNUnicodeString& values) {
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository(repositoryName, 0);
  if (repository == nullptr) return E_FAIL;
  if (!KeyPartsAccepted(secondPart, thirdPart)) return E_INVALIDARG;
  const ZYNUnicodeString separator(ZYNPLMSettingsBis::Separator);
  const ZYNUnicodeString name = JoinParts(firstPart, secondPart, thirdPart, separator);
  values.RemoveAll(ZYNCollec::KeepAllocatedMemory);
  ZYNUnicodeString value;
  const HRESULT status = repository->ReadAttr(name, &value) == 1 ? S_OK : E_FAIL;
  AppendUnicode(values, value, separator);
  return status;
}

HRESULT ZYNPLMSettings::GetAttrsList(const ZYNString& firstPart, const ZYNString& secondPart,
                                     const ZYNString& thirdPart,
                                     ZYNListValZYNUnicodeString& values) {
  if (!KeyPartsAccepted(secondPart, thirdPart)) return E_INVALIDARG;
  const ZYNUnicodeString separator(ZYNPLMSettingsBis::Separator);
  const ZYNUnicodeString name = JoinParts(firstPart, secondPart, thirdPart, separator);
  values.RemoveAll(ZYNCollec::KeepAllocatedMemory);
  ZYNUnicodeString value;
  const HRESULT status = ReadOwnRepository(_IsSettingRepo, _pSettingRepo, _pPrefRepo, name, value);
  AppendUnicode(values, value, separator);
  return status;
}

HRESULT ZYNPLMSettings::SetAttrsList(const ZYNListValZYNString& keys,
                                     const ZYNListValZYNString& values) {
  if (keys.Size() < 2) return E_INVALIDARG;
  const ZYNUnicodeString separator(ZYNPLMSettingsBis::Separator);
  const ZYNUnicodeString name = JoinKeys(keys, separator);
  ZYNString narrowName(keys[1]);
  for (int position = 2; position <= keys.Size(); ++position) {
    narrowName.Append(ZYNPLMSettingsBis::SeparatorAsStr);
    narrowName.Append(keys[position]);
  }
  ZYNUnicodeString value = BuildAttributeList(values.Size(), separator, [&values](int position) {
    return values[position].CastToCharPtr();
  });
  const bool readsBack = ReadsBackAs(value, separator, values.Size(),
                                     [&values](int position, const ZYNUnicodeString& piece) {
                                       return values[position] == piece.ConvertToChar();
                                     });
  if (!readsBack) return E_INVALIDARG;
  if (_IsSettingRepo == 0) return WritePreferenceList(_pPrefRepo, name, value);
  if (_pSettingRepo == nullptr || _pSettingRepo->WriteAttr(name, &value) != 1) return E_FAIL;
  PropagateWrite(narrowName, name, value);
  return S_OK;
}

HRESULT ZYNPLMSettings::SetAttrsList(const ZYNString& firstPart, const ZYNString& secondPart,
                                     const ZYNString& thirdPart,
                                     const ZYNListValZYNUnicodeString& values) {
  if (!KeyPartsAccepted(secondPart, thirdPart)) return E_INVALIDARG;
  const ZYNUnicodeString separator(ZYNPLMSettingsBis::Separator);
  const ZYNUnicodeString name = JoinParts(firstPart, secondPart, thirdPart, separator);
  const char* narrowSeparator = separator.ConvertToChar();
  const ZYNString narrowName =
      ZYNString(firstPart) + narrowSeparator + secondPart + narrowSeparator + thirdPart;
  ZYNUnicodeString value = BuildAttributeList(values.Size(), separator,
                                              [&values](int position) { return values[position]; });
  const bool readsBack = ReadsBackAs(
      value, separator, values.Size(),
      [&values](int position, const ZYNUnicodeString& piece) { return values[position] == piece; });
  if (!readsBack) return E_INVALIDARG;
  if (_IsSettingRepo == 0) return WritePreferenceList(_pPrefRepo, name, value);
  if (_pSettingRepo == nullptr) return E_FAIL;
  // A write the repository did not take is a failure; the hash learns only
  // what was written. This form never calls the automation repository.
  if (_pSettingRepo->WriteAttr(name, &value) != 1) return E_FAIL;
  ZYNPLMSettingsBis::WriteAttrInHash(narrowName, value);
  return S_OK;
}
