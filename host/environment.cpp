// host/environment.cpp - the platform's environment lookup.
#include "host/journal.h"
#include "host/os/os.h"
#include "platform/system_services.h"

char* ZYNGetEnv(const char* name) {
  if (zynhost::JournalOn()) zynhost::JournalAdd("ZYNGetEnv", {zynhost::JournalText(name)});
  if (name == nullptr) return nullptr;
  // The platform's signature hands out char*; callers only test it for null.
  return const_cast<char*>(zynhost::os::EnvironmentValue(name));
}
