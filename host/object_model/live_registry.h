// host/object_model/live_registry.h - the registry of live base objects and BSTRs behind the leak
// check.
//
// Every base object is entered at construction with a serial number and the
// journal entry that was current, and removed at destruction, through a slot
// in its own record (no global table of objects); every BSTR the platform
// hands out is counted until ZYNFreeString frees it. Freeing a BSTR the
// platform did not hand out (or freeing one twice) is misuse and aborts.
#ifndef ZYNIMMQXRBASESERVICES_HOST_LIVE_REGISTRY_H
#define ZYNIMMQXRBASESERVICES_HOST_LIVE_REGISTRY_H

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

class ZYNBaseUnknown;

namespace zynhost {

struct ObjectRecord;

// Reports misuse of the platform on standard error and aborts. `what` names
// the class or the list concerned.
[[noreturn]] void Misuse(const std::string& what);

// The class name of an object as C++ knows it (its dynamic type), demangled
// once per class.
std::string ClassNameOf(const ZYNBaseUnknown& object);
std::string ClassName(const std::type_info& type);

// The record of a new object, with its serial, the object entered in the
// list of live objects; null when no memory is left. `slot`, when not null,
// is room for the record in the object's own block, and the record is made
// there; else records are reused: a dead object's record, its lists' room
// included, serves a later object. Entering and leaving cost a few pointer
// writes under one lock.
ObjectRecord* RegisterObject(const ZYNBaseUnknown* object, void* slot);
// Removes a dying object and takes its record back (one in the object's
// block ends there, before the block is freed). When the record names
// the class it died as (a component's end notes it), its death leaves an
// epitaph, "Class #serial", for misuse reports about it afterwards; the
// registry keeps the most recent 8192, and builds their texts only when a
// report asks for one. An object its component's end is destroying has its
// epitaph from the start of its destruction (misuse from within a
// destructor names it too).
void UnregisterObject(const ZYNBaseUnknown* object);
std::string Epitaph(const ZYNBaseUnknown* object);
// How the leak check names `object`: "Class #serial" while it lives (with
// `*alive` true), its epitaph once it is dead (`*alive` false); "null" for
// null. A dead object's memory is never read.
std::string ObjectName(const ZYNBaseUnknown* object, bool* alive);
// Forgets every live object and BSTR (the control side's Reset).
void ForgetLiveObjects();

// A BSTR of `characters` wide characters plus its terminator, counted as live.
wchar_t* AllocateBSTR(std::size_t characters);
void FreeBSTR(wchar_t* bstr);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_LIVE_REGISTRY_H
