// host/session/plm_id.cpp - PLM identifiers, their lists, and the lookup through an identificator.
#include "platform/plm_id.h"

#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/live_registry.h"
#include "host/session/plm_session_access.h"
#include "host/session/session_scene.h"

ZYNHOST_DEFINE_IID(IID_ZYNIAdpPLMIdentificator, 0x5a1e0601U, 0x5e06U, 0x4f0bU, 0x8b, 0x21, 0x3c,
                   0x7d, 0x02, 0x8e, 0x4f, 0x61);

ZYNHOST_API extern const ZYNPLMID ZYNPLMID_Null{};

int ZYNPLMID::operator==(const ZYNPLMID& other) const {
  zynhost::JournalCall entry = zynhost::JournalEntry(
      "ZYNPLMID::operator==", [&] { return zynhost::scene::SessionScene::IdText(*this); },
      [&] { return zynhost::scene::SessionScene::IdText(other); });
  return entry.Value(key_ == other.key_ ? 1 : 0);
}

int ZYNPLMID::operator!=(const ZYNPLMID& other) const { return key_ != other.key_ ? 1 : 0; }

HRESULT ZYNPLMID::GetPLMIDFromAdpIdentificator(ZYNIAdpPLMIdentificator* identificator,
                                               ZYNPLMID& id) {
  constexpr const char* kCall = "ZYNPLMID::GetPLMIDFromAdpIdentificator";
  auto [entry, injected] = zynhost::Enter(kCall, identificator);
  if (injected) return entry.Status(injected->result);
  if (identificator == nullptr) return entry.Status(E_INVALIDARG);
  ZYNPLMID found;
  const HRESULT status = identificator->GetPLMID(found);
  if (FAILED(status)) return entry.Status(status);
  id = found;
  return entry.Status(S_OK);
}

// --- ZYNListValZYNPLMID --------------------------------------------------------

ZYNListValZYNPLMID::ZYNListValZYNPLMID() = default;
ZYNListValZYNPLMID::ZYNListValZYNPLMID(const ZYNListValZYNPLMID& other) = default;
ZYNListValZYNPLMID& ZYNListValZYNPLMID::operator=(const ZYNListValZYNPLMID& other) = default;
ZYNListValZYNPLMID::~ZYNListValZYNPLMID() = default;

int ZYNListValZYNPLMID::Size() const {
  return ids_.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(ids_.size());
}

namespace {

// The 0-based index of the 1-based `position` in a list of `size`
// identifiers; any other position is misuse.
std::size_t Slot(int position, std::size_t size) {
  if (position < 1 || static_cast<std::size_t>(position) > size) {
    zynhost::Misuse("ZYNListValZYNPLMID: position " + std::to_string(position) + " outside 1.." +
                    std::to_string(size));
  }
  return static_cast<std::size_t>(position) - 1;
}

}  // namespace

ZYNPLMID& ZYNListValZYNPLMID::operator[](int position) { return ids_[Slot(position, ids_.size())]; }

const ZYNPLMID& ZYNListValZYNPLMID::operator[](int position) const {
  return ids_[Slot(position, ids_.size())];
}

void ZYNListValZYNPLMID::Append(const ZYNPLMID& id) { ids_.push_back(id); }

void ZYNListValZYNPLMID::RemoveAll(ZYNCollec::MemoryHandling handling) {
  ids_.clear();
  if (handling == ZYNCollec::ReleaseAllocatedMemory) ids_.shrink_to_fit();
}
