// host/journal.h - the journal of platform calls, as the host's own code writes it.
//
// Each platform operation that the library may call adds one entry: the
// operation's name ("Class::Operation") and its arguments as text. Recording is
// off until the control side turns it on, and then costs one flag test per
// call; callers build the argument texts only behind JournalOn().
#ifndef ZYNIMMQXRBASESERVICES_HOST_JOURNAL_H
#define ZYNIMMQXRBASESERVICES_HOST_JOURNAL_H

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

class ZYNBaseUnknown;

namespace zynhost {

namespace journal_detail {
// Whether recording is on; constant-initialised, so it is valid before any
// static initialiser runs.
extern std::atomic<bool> recording;
// Whether an object the journal named died, so that its address may come
// back as another object's; constant-initialised too.
extern std::atomic<bool> namedObjectDied;
// True once memory that is no object has been named.
extern std::atomic<bool> memoryNamed;
}  // namespace journal_detail

// One relaxed load, inlined at every call site.
inline bool JournalOn() { return journal_detail::recording.load(std::memory_order_relaxed); }
void JournalAdd(std::string_view call, std::initializer_list<std::string> arguments = {});

// Text forms used for arguments, so that entries read alike across the host.
// Objects are named, never shown by address, so that two runs of one scene
// journal the same texts: by the name the control side gave the object or its
// component, else by its platform class and a serial counted from 1 per class
// since the last reset, in the order the journal first meets the objects.
std::string JournalText(const char* text);                 // "null" for null, else the text
std::string JournalPointer(const ZYNBaseUnknown* object);  // "null", its name or "Class #n"
// Memory that is no platform object: "null", or `kind` and a serial.
std::string JournalPointer(const void* pointer, const char* kind = "pointer");

// A new object at `address` is not the one the journal named there: the
// name goes. One relaxed load until a named object dies.
void JournalForgetAddress(const void* address);
inline void JournalNewObjectAt(const void* address) {
  if (journal_detail::namedObjectDied.load(std::memory_order_relaxed)) {
    JournalForgetAddress(address);
  }
}
// Memory that is no object and whose life the host sees (a bag, an engine
// callback, a list) forgets its name when it goes, so that the next one at
// the same address gets a serial of its own, whatever the allocator reuses.
// One relaxed load until such memory has been named.
void JournalForgetMemoryAt(const void* address);
inline void JournalMemoryGone(const void* address) {
  if (journal_detail::memoryNamed.load(std::memory_order_relaxed)) JournalForgetMemoryAt(address);
}
inline void JournalNamedObjectDied() {
  journal_detail::namedObjectDied.store(true, std::memory_order_relaxed);
}

// The index (0-based) the next entry will get; a new object remembers it as its
// creating entry.
std::size_t JournalNextIndex();
// "call(argument, ...)" of the entry at `index`, or "" when there is none.
std::string JournalEntryText(std::size_t index);
// Forgets every entry and turns recording off (the control side's Reset).
void JournalReset();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_JOURNAL_H
