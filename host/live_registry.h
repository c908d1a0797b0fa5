// host/live_registry.h - the registry of live base objects and BSTRs behind the leak check.
//
// Every base object is entered at construction with a serial number and the
// journal entry that was current, and removed at destruction; every BSTR the
// platform hands out is counted until ZYNFreeString frees it. Freeing a BSTR the
// platform did not hand out (or freeing one twice) is misuse and aborts.
#ifndef ZYNIMMQXRBASESERVICES_HOST_LIVE_REGISTRY_H
#define ZYNIMMQXRBASESERVICES_HOST_LIVE_REGISTRY_H

#include <cstddef>
#include <string>
#include <vector>

class ZYNBaseUnknown;

namespace zynhost {

// Reports misuse of the platform on standard error and aborts. `what` names
// the class or the list concerned.
[[noreturn]] void Misuse(const std::string& what);

// The class name of an object as C++ knows it (its dynamic type).
std::string ClassNameOf(const ZYNBaseUnknown& object);

// Enters a new object; returns its serial number.
unsigned long long RegisterObject(const ZYNBaseUnknown* object);
void UnregisterObject(const ZYNBaseUnknown* object);
// Notes what a dying object was ("Class #serial"), for misuse reports about it
// after its death; the registry keeps the most recent few thousand.
void Bury(const ZYNBaseUnknown* object, std::string description);
std::string Epitaph(const ZYNBaseUnknown* object);
// Forgets every live object and BSTR (the control side's Reset).
void ForgetLiveObjects();

// A BSTR of `characters` wide characters plus its terminator, counted as live.
wchar_t* AllocateBSTR(std::size_t characters);
void FreeBSTR(wchar_t* bstr);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_LIVE_REGISTRY_H
