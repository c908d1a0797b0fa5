// host/session/finder_services.cpp - the deployment the platform runs in: cloud when ZYNHOST_CLOUD
// is "1".
#include "platform/finder_services.h"

#include <cstring>
#include <optional>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/os/os.h"

unsigned char ZYNUNIFinderServices::IsCloudEnvironment() {
  constexpr const char* kCall = "ZYNUNIFinderServices::IsCloudEnvironment";
  auto [entry, injected] = zynhost::Enter(kCall);
  if (injected) {
    return entry.Value(static_cast<unsigned char>(injected->result));
  }
  const char* text = zynhost::os::EnvironmentValue("ZYNHOST_CLOUD");
  return entry.Value(text != nullptr && std::strcmp(text, "1") == 0 ? 1 : 0);
}
