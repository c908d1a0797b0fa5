// host/settings_store/repository_store.h - what the rest of the host asks of the settings store.
#ifndef ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_STORE_H
#define ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_STORE_H

namespace zynhost {

// Forgets every repository held in memory (unsaved writes included) and the
// hidden-repository marks, and re-reads the settings folder from the
// environment at the next lookup. Pointers handed out before are invalid.
void ResetSettingsStore();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_STORE_H
