// host/system/environment.cpp - the platform's environment lookup.
#include "platform/system_services.h"

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/os/os.h"

char* ZYNGetEnv(const char* name) {
  auto [entry, injected] = zynhost::Enter("ZYNGetEnv", name);
  if (injected) {
    // An injected result: defined (as "1") when non-zero, else undefined.
    return entry.Text(injected->result != 0 ? const_cast<char*>("1") : nullptr);
  }
  if (name == nullptr) return entry.Text(static_cast<char*>(nullptr));
  // The platform's signature hands out char*; callers only test it for null.
  return entry.Text(const_cast<char*>(zynhost::os::EnvironmentValue(name)));
}
