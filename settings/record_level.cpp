// settings/record_level.cpp - the software level kept in the capture-and-replay record.
//
// Every call asks the platform for the record of the current run; the library
// keeps no state. Replay is tested before capture wherever both matter.
#include "public/qxr_nav_utilities.h"

#include "platform/record.h"

namespace {

constexpr int kNavigatorLevel = 1;

// The record takes a writable name: each call hands it a copy of its own.
struct NavigatorLevelName {
  char text[sizeof "TPC_PLMNewFace"] = "TPC_PLMNewFace";  // NOLINT(modernize-avoid-c-arrays)
};

}  // namespace

int ZYNQXRNavUtilities::GetRecordLevel() {
  int level = kNavigatorLevel;
  ZYNRecord* record = ZYNRecord::GetMain();
  if (record != nullptr && record->IsReplay() != 0) {
    NavigatorLevelName name;
    record->GetSoftwareRecordLevel(name.text, &level);
  }
  return level;
}

HRESULT ZYNQXRNavUtilities::GetRecordLevel(ZYNString& name, int& level) {
  level = 0;
  ZYNRecord* record = ZYNRecord::GetMain();
  if (record == nullptr) return E_FAIL;
  if (record->IsReplay() != 0) {
    record->GetSoftwareRecordLevel(name.CastToCharPtr(), &level);
    return S_OK;
  }
  return record->IsCapture() != 0 ? S_FALSE : E_FAIL;
}

void ZYNQXRNavUtilities::SetRecordLevel(ZYNString& name, int& level) {
  ZYNRecord* record = ZYNRecord::GetMain();
  if (record == nullptr || record->IsCapture() == 0) return;
  record->SetSoftwareRecordLevel(name.CastToCharPtr(), level);
}

void ZYNQXRNavUtilities::StoreRecordLevel() {
  ZYNRecord* record = ZYNRecord::GetMain();
  if (record == nullptr || record->IsCapture() == 0) return;
  NavigatorLevelName name;
  record->SetSoftwareRecordLevel(name.text, kNavigatorLevel);
}
