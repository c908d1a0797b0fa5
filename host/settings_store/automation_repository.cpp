// host/settings_store/automation_repository.cpp - the automation side of the settings repositories.
//
// ZYNSysInstantiateSettingRepository makes one small component per call, bound
// to a repository name; its SetAttrVariant writes a text attribute into the
// settings repository of that name, in memory like WriteAttr. It copies what it
// is given and frees nothing: the caller keeps the name BSTR and the VARIANT.
// The repository is looked up at each call, so a component outlives a reset of
// the store safely (it then writes into the repository as it is after it).
#include "platform/automation_repository.h"

#include <string>
#include <string_view>
#include <utility>

#include "host/control/control.h"
#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/settings_store/repository.h"
#include "host/text/utf.h"

ZYNHOST_DEFINE_IID(IID_ZYNIASettingRepository, 0x5A594E41U, 0x5352U, 0x4570U, 0x8F, 0x21, 0x3C,
                   0x6B, 0x52, 0x65, 0x70, 0x6F);

namespace zynhost {

namespace {

const ZYNMetaClass* InterfaceMeta() {
  static const ZYNMetaClass meta("ZYNIASettingRepository", ZYNBaseUnknown::MetaObject());
  return &meta;
}

// A BSTR as UTF-8; a null BSTR is the empty text, as automation has it.
std::string Utf8Of(const wchar_t* wide) {
  if (wide == nullptr) return {};
  return utf::DecodeWide<wchar_t>(std::wstring_view(wide));
}

// The text a VARIANT stands for in a repository, or false for a kind of value
// that a text attribute cannot hold.
bool TextOf(const VARIANT& value, std::string* text) {
  switch (value.vt) {
    case VT_BSTR:
      *text = Utf8Of(value.bstrVal);
      return true;
    case VT_I4:
      *text = std::to_string(value.lVal);
      return true;
    case VT_EMPTY:
    case VT_R8:
      return false;
  }
  return false;  // a tag outside the enumeration
}

std::string JournalValue(const VARIANT& value) {
  std::string text;
  if (TextOf(value, &text)) return text;
  return "vt " + std::to_string(value.vt);
}

class AutomationRepository final : public ZYNIASettingRepository {
 public:
  explicit AutomationRepository(const char* name) : name_(name) {}

  const ZYNMetaClass* GetMetaObject() const override {
    static const ZYNMetaClass meta("ZYNSysAutomationSettingRepository", InterfaceMeta());
    return &meta;
  }

  HRESULT SetAttrVariant(BSTR& name, VARIANT& value) override;

 private:
  ~AutomationRepository() override = default;

  const std::string name_;  // the repository's
};

HRESULT AutomationRepository::SetAttrVariant(BSTR& name, VARIANT& value) {
  constexpr const char* kCall = "ZYNIASettingRepository::SetAttrVariant";
  const std::string attribute = Utf8Of(name);
  JournalCall entry = EnterRaising(
      kCall, name_, [&] { return name == nullptr ? std::string("null") : attribute; },
      [&] { return JournalValue(value); });
  std::string text;
  if (name == nullptr || !TextOf(value, &text)) return entry.Status(E_INVALIDARG);
  if (const std::optional<int> injected = InjectedResult(kCall)) return entry.Status(*injected);
  Repository* repository = FindRepository(RepositoryKind::kSetting, name_.c_str());
  if (repository == nullptr) return entry.Status(E_FAIL);
  // Decoded text is valid UTF-8: it is stored as it stands.
  if (repository->WriteText(attribute.c_str(), std::move(text)) != kAttributeWritten) {
    return entry.Status(E_INVALIDARG);
  }
  return entry.Status(S_OK);
}

}  // namespace

}  // namespace zynhost

HRESULT ZYNSysInstantiateSettingRepository(const char* name, ZYNIASettingRepository** repository) {
  constexpr const char* kCall = "ZYNSysInstantiateSettingRepository";
  zynhost::JournalCall entry = zynhost::EnterRaising(kCall, name);
  if (repository == nullptr || !zynhost::IsRepositoryName(name)) return entry.Status(E_INVALIDARG);
  if (const std::optional<int> injected = zynhost::InjectedResult(kCall)) {
    return entry.Status(*injected);
  }
  auto* created = new zynhost::AutomationRepository(name);
  // The class allocator gives null, never throws.
  if (created == nullptr) return entry.Status(E_OUTOFMEMORY);
  zynhost::control::ExposeInterface(created, IID_ZYNIASettingRepository,
                                    static_cast<ZYNIASettingRepository*>(created));
  *repository = created;
  return entry.Status(S_OK, *repository);
}
