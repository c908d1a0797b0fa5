// public/qxr_nav_utilities.h - the navigator's static helpers.
//
// The software level kept in the platform's capture-and-replay record.
// Written only while a run is captured, read only while one is replayed; at
// any other time the getters return their defaults and the setters do nothing.
#ifndef PUBLIC_QXR_NAV_UTILITIES_H
#define PUBLIC_QXR_NAV_UTILITIES_H

#include "platform/hresult.h"
#include "platform/zyn_string.h"
#include "public/export.h"

class ZYNIMM_API ZYNQXRNavUtilities {
 public:
  // The navigator's own level: 1 unless a replay supplies another.
  static int GetRecordLevel();
  // The level stored under `name`: S_OK during a replay, S_FALSE during a
  // capture (level 0), E_FAIL otherwise (level 0). `level` is set to 0 first.
  static HRESULT GetRecordLevel(ZYNString& name, int& level);
  // Stores `level` under `name` while a run is captured.
  static void SetRecordLevel(ZYNString& name, int& level);
  // Stores the navigator's own level, 1, while a run is captured.
  static void StoreRecordLevel();

  ZYNQXRNavUtilities& operator=(const ZYNQXRNavUtilities& other);
  ZYNQXRNavUtilities& operator=(ZYNQXRNavUtilities&& other) noexcept;
};

#endif  // PUBLIC_QXR_NAV_UTILITIES_H
