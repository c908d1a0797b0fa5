// host/control/control.cpp - the control side's reset of the whole host.
#include "host/control/control.h"

#include "host/control/journal.h"
#include "host/control/resets.h"
#include "host/object_model/live_registry.h"
#include "host/settings_store/repository_store.h"

namespace zynhost::control {

void Reset() {
  ClearFaults();
  JournalReset();
  ResetCallbacks();
  ResetRecord();
  ResetTrace();
  ResetSettingsBis();
  ResetNavigatorServices();
  ResetFrame();
  ResetSettingsStore();
  ForgetLiveObjects();
}

}  // namespace zynhost::control
