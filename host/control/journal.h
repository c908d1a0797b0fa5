// host/control/journal.h - the journal of platform calls, as the host's own code writes it.
//
// Each platform operation that the library may call adds one entry: the
// operation's name ("Class::Operation") and its arguments as text and, once
// the call has it, what the call gave back as the platform would give it (a
// status by name, an object by the name arguments give it, a number). Recording
// is off until the control side turns it on, and then costs one flag test per
// call; callers build the argument texts only behind JournalOn(), and with it
// off a result costs one test of a local.
#ifndef ZYNIMMQXRBASESERVICES_HOST_JOURNAL_H
#define ZYNIMMQXRBASESERVICES_HOST_JOURNAL_H

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hresult.h"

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

// An object that gives the journal a name of its own (a node of the product
// structure, named as the navigator names it) instead of its platform class
// and a serial. The journal finds it by a cast of the object's
// implementation, so that it needs to know nothing of the side that names.
class JournalSelfNamed {
 public:
  virtual const std::string& JournalOwnName() const = 0;

 protected:
  JournalSelfNamed() = default;
  JournalSelfNamed(const JournalSelfNamed&) = default;
  JournalSelfNamed& operator=(const JournalSelfNamed&) = default;
  ~JournalSelfNamed() = default;
};

// One relaxed load, inlined at every call site.
inline bool JournalOn() { return journal_detail::recording.load(std::memory_order_relaxed); }

// The entry of one call in progress, so that its result is attached when the
// call returns: `return entry.Status(status);`. A call that raises instead
// shows "raised". Default-made (the journal off, or the entry refused), it
// attaches nothing and each result is one test.
class JournalCall {
 public:
  JournalCall() = default;
  JournalCall(JournalCall&& other) noexcept;
  JournalCall& operator=(JournalCall&& other) = delete;
  JournalCall(const JournalCall&) = delete;
  JournalCall& operator=(const JournalCall&) = delete;
  ~JournalCall() {
    if (sequence_ != kNone) Close();
  }

  // A status, by the platform's name for it ("S_OK", "E_FAIL", "0x...").
  HRESULT Status(HRESULT status) {
    if (sequence_ != kNone) Attach(StatusText(status));
    return status;
  }
  // A status and, when it is a success, the object the call handed back.
  HRESULT Status(HRESULT status, const ZYNBaseUnknown* handedBack) {
    if (sequence_ != kNone) Attach(StatusText(status, handedBack));
    return status;
  }
  // An object (or null), named as arguments name it.
  template <class T>
  T* Object(T* object) {
    if (sequence_ != kNone) Attach(ObjectText(object));
    return object;
  }
  std::nullptr_t Object(std::nullptr_t) {
    if (sequence_ != kNone) Attach("null");
    return nullptr;
  }
  // An object the journal names apart from platform objects (a repository by
  // its name): "null", else `name`.
  template <class T>
  T* Named(T* object, const std::string& name) {
    if (sequence_ != kNone) Attach(object == nullptr ? "null" : name);
    return object;
  }
  // A text: "null" for null, "" in quotes for the empty text.
  template <class Char>
  Char* Text(Char* text) {
    if (sequence_ != kNone) Attach(TextOf(text));
    return text;
  }
  // A number (a count, a flag, a position, an identifier, a code).
  template <class T>
  T Value(T value) {
    if (sequence_ != kNone) Attach(std::to_string(value));
    return value;
  }
  // A list by its entries' names: `at(i)` is entry i (from 1) of `count`.
  template <class At>
  void List(int count, const At& at) {
    if (sequence_ != kNone) Attach(ListText(count, at));
  }
  // A status and, when it is a success, the list the call filled.
  template <class At>
  HRESULT StatusAndList(HRESULT status, int count, const At& at) {
    if (sequence_ == kNone) return status;
    Attach(FAILED(status) ? StatusText(status) : StatusText(status) + ", " + ListText(count, at));
    return status;
  }
  // Any other result, as `text`.
  void Result(std::string text) {
    if (sequence_ != kNone) Attach(std::move(text));
  }

 private:
  friend JournalCall JournalAdd(std::string_view, std::initializer_list<std::string>);
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  JournalCall(std::size_t generation, std::size_t sequence, int unwinding)
      : generation_(generation), sequence_(sequence), unwinding_(unwinding) {}

  static std::string StatusText(HRESULT status);
  static std::string StatusText(HRESULT status, const ZYNBaseUnknown* handedBack);
  static std::string ObjectText(const ZYNBaseUnknown* object);
  static std::string TextOf(const char* text);
  // The names of the first entries in brackets, then how many more there are.
  template <class At>
  static std::string ListText(int count, const At& at) {
    constexpr int kNamed = 10;
    std::string text = "[";
    for (int i = 1; i <= count && i <= kNamed; ++i) {
      text += (i == 1 ? "" : ", ") + ObjectText(at(i));
    }
    if (count > kNamed) text += ", +" + std::to_string(count - kNamed) + " more";
    return text + "]";
  }
  // Sets the entry's result; the entry attaches nothing more.
  void Attach(std::string result);
  // Marks an entry that got no result because its call raised.
  void Close();

  std::size_t generation_ = 0;    // the journal's reset count when the entry was added
  std::size_t sequence_ = kNone;  // the entry's number since that reset
  int unwinding_ = 0;             // exceptions in flight when the call began
};

// Adds the entry of a call and returns it, for its result. Past the journal's
// limit it raises control::JournalFull instead.
JournalCall JournalAdd(std::string_view call, std::initializer_list<std::string> arguments = {});

// A factory's status as the result of the call of `entry`, with the interface
// it handed back through `out` when it succeeded.
inline HRESULT HandedBack(JournalCall& entry, HRESULT status, void* const* out) {
  if (FAILED(status) || out == nullptr) return entry.Status(status);
  return entry.Status(status, static_cast<const ZYNBaseUnknown*>(*out));
}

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

// What JournalCreatingEntry gives when no entry is current.
constexpr std::size_t kNoCreatingEntry = static_cast<std::size_t>(-1);
// The number (since the reset, cleared entries counted) of the entry current
// now, which a new object remembers as its creating call: the journal keeps
// its text past a clear. kNoCreatingEntry when there is none (nothing was
// journalled since the last clear).
std::size_t JournalCreatingEntry();
// "call(argument, ...)" of the entry numbered `sequence`, or "" when there
// is none.
std::string JournalEntryText(std::size_t sequence);
// The arguments of the last entry this thread added, when that entry is
// still in the journal and is a call of `call`; false otherwise (the journal
// off, cleared since, or another call journalled after it).
bool JournalLastArgumentsOf(std::string_view call, std::vector<std::string>& arguments);
// Forgets every entry and turns recording off (the control side's Reset).
void JournalReset();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_JOURNAL_H
