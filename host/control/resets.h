// host/control/resets.h - the parts of the host's state that the control side's Reset starts over.
#ifndef ZYNIMMQXRBASESERVICES_HOST_RESETS_H
#define ZYNIMMQXRBASESERVICES_HOST_RESETS_H

namespace zynhost {

void ResetCallbacks();
// Re-reads ZYNHOST_RECORD at the next GetMain.
void ResetRecord();
// Re-reads ZYNHOST_TRACE; drops captured lines and turns capture off.
void ResetTrace();
// Re-reads ZYNHOST_LIST_SEPARATOR; empties the attribute hash.
void ResetSettingsBis();
// Forgets the cross-highlighting registrations and the null answers to queries.
void ResetNavigatorServices();

// No current editor, layout or 3D window; live preview off, no smart-zoom
// notification recorded.
void ResetFrame();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_RESETS_H
