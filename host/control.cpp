// host/control.cpp - the control side's reset of the whole host.
#include "host/control.h"

#include "host/journal.h"
#include "host/live_registry.h"
#include "host/repository_store.h"
#include "host/resets.h"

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
