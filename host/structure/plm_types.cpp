// host/structure/plm_types.cpp - PLM type identifiers, type objects and the model services over
// them.
//
// A type object is made for each lookup and names its type only, so that it
// may outlive the structures that made the type known. What the model
// services find for a type comes from the live product structures.
#include "platform/plm_type.h"

#include <optional>
#include <string>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/structure/product_structure.h"

// Leads from a type's name to a type object, and from there to an interface serving that type.
// GetAdpTypeFromPLMTypeId makes the object if a live structure knows the name; GetApplicativeItf
// recovers the name from it and looks for a factory. Nothing is cached between the two steps, so
// each consults the structures as they are at that moment.
ZYNHOST_DEFINE_IID(IID_ZYNIAdpType, 0x5a1e0503U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d, 0x02,
                   0x8e, 0x4f, 0x03);

namespace zynhost {

namespace {

constexpr std::string_view kNavigateFactory = "NavigateFactory";

// Two lookups of one type give two distinct objects, so the pointers cannot serve to compare
// types.
class AdpType final : public StructureObject<ZYNIAdpType> {
 public:
  explicit AdpType(std::string type) : type_(std::move(type)) {
    control::ExposeInterface(this, IID_ZYNIAdpType, static_cast<ZYNIAdpType*>(this));
  }

  HRESULT GetPLMTypeId(ZYNPLMTypeId& type) override {
    auto [entry, injected] = Enter("ZYNIAdpType::GetPLMTypeId", type_);
    if (injected) return entry.Status(injected->result);
    type = ZYNPLMTypeId(type_.c_str());
    return entry.Status(S_OK);
  }

  // Lets GetApplicativeItf read the name without going through GetPLMTypeId, which would add a
  // journal entry and might meet a fault.
  const std::string& Name() const { return type_; }

 private:
  ~AdpType() override = default;

  std::string type_;
};

}  // namespace

}  // namespace zynhost

ZYNPLMTypeId::ZYNPLMTypeId() = default;
ZYNPLMTypeId::ZYNPLMTypeId(const char* name) : name_(name) {}
const char* ZYNPLMTypeId::GetName() const { return name_; }
int ZYNPLMTypeId::operator==(const ZYNPLMTypeId& other) const { return name_ == other.name_; }

HRESULT ZYNPLMType::GetAdpTypeFromPLMTypeId(const ZYNPLMTypeId& type, ZYNIAdpType*& adpType) {
  auto [entry, injected] = zynhost::Enter("ZYNPLMType::GetAdpTypeFromPLMTypeId", type.GetName());
  if (injected) {
    return zynhost::HandOverAnswer(*injected, adpType, entry);
  }
  // On failure `adpType` is left as the caller set it.
  if (!zynhost::ProductStructure::TypeKnown(type.GetName())) return entry.Status(E_FAIL);
  auto* made = new zynhost::AdpType(type.GetName());
  if (made == nullptr) return entry.Status(E_OUTOFMEMORY);
  adpType = made;
  return entry.Status(S_OK, adpType);
}

HRESULT ZYNImmModelServices::GetApplicativeItf(ZYNIAdpType* adpType, const ZYNString& name,
                                               const IID& iid, void** itf, const char* reserved) {
  // Resolved before the entry is opened, because the journal names the type. Another
  // implementation of ZYNIAdpType gives null here, is journalled by address and refused below.
  const auto* type =
      adpType == nullptr ? nullptr : dynamic_cast<const zynhost::AdpType*>(adpType->GetImpl());
  auto [entry, injected] = zynhost::Enter(
      "ZYNImmModelServices::GetApplicativeItf",
      [&] { return type == nullptr ? zynhost::JournalPointer(adpType) : type->Name(); },
      static_cast<const char*>(name), [&] { return zynhost::InterfaceName(iid); }, reserved);
  if (injected) {
    // The fault comes before the argument check, so `itf` may still be null here.
    if (itf != nullptr && injected->object != nullptr) {
      injected->object->AddRef();
      *itf = injected->object;
    }
    return entry.Status(injected->result);
  }
  if (type == nullptr || itf == nullptr) return entry.Status(E_INVALIDARG);
  const std::string_view applicative = static_cast<const char*>(name);
  // A registered applicative goes first, so one registered as "NavigateFactory" takes the place of
  // the built-in factory.
  if (zynhost::control::ComponentFactory factory =
          zynhost::ProductStructure::FindApplicative(type->Name(), applicative)) {
    return zynhost::HandedBack(entry, factory(iid, itf), itf);
  }
  // The type is checked again because a type object can outlive the structures that knew it; such
  // a type falls through to E_FAIL.
  if (applicative == zynhost::kNavigateFactory &&
      zynhost::ProductStructure::TypeKnown(type->Name())) {
    return zynhost::HandedBack(entry, zynhost::NewNavigateFactory(type->Name(), iid, itf), itf);
  }
  return entry.Status(E_FAIL);
}
