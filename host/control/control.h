// host/control/control.h - the host's control side: what tests and tools use to drive the platform.
//
// Through it a caller resets the host, builds scenes, injects faults, reads the
// journal of platform calls, the trace and the attribute hash, and checks that
// no reference or BSTR was leaked. Scene builders of the frame and the product
// structure live in headers of their own beside this one.
//
// Not thread-safe against itself: the control side is driven from one thread,
// while the platform it controls may be called from several.
#ifndef ZYNIMMQXRBASESERVICES_HOST_CONTROL_H
#define ZYNIMMQXRBASESERVICES_HOST_CONTROL_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/object_model/host_export.h"
#include "platform/base_unknown.h"
#include "platform/hresult.h"

namespace zynhost {

// What an operation raises when the control side injected a raise.
class ZYNHOST_API InjectedFault : public std::runtime_error {
 public:
  // An injected raise of `operation`, named in its message.
  explicit InjectedFault(const std::string& operation);
};

}  // namespace zynhost

namespace zynhost::control {

// --- Statuses --------------------------------------------------------------

// The platform's name of `status` ("S_OK", "S_FALSE", "E_FAIL", "E_INVALIDARG",
// "E_NOINTERFACE", ...: every status platform/hresult.h names), or "0x" and
// eight upper-case hexadecimal digits for any other, so that a test or a tool
// prints what a caller would look up.
ZYNHOST_API std::string StatusName(HRESULT status);
// The status `name` stands for: one of the names above, or "0x" (or "0X") and
// one to eight hexadecimal digits. False, and `*status` untouched, for
// anything else.
ZYNHOST_API bool StatusFromName(const std::string& name, HRESULT* status);

// --- Whole host -----------------------------------------------------------

// Forgets every fault, journal entry, trace line, hash entry, callback
// registration and repository held in memory, and re-reads the host's
// environment (settings folder, separator, record, trace). Live objects are
// not touched: check for leaks first.
ZYNHOST_API void Reset();

// --- Journal ---------------------------------------------------------------

// One platform call the library made, as the journal keeps it.
struct JournalEntry {
  // The operation's journal name ("ZYNCSO::AddElement").
  std::string call;
  // Its arguments as texts, objects by their journal names.
  std::vector<std::string> arguments;
  // What the call gave back ("S_OK", "/Car/Axle.1", "3", "raised"); empty for
  // a call that gives nothing back.
  std::string result;
};

// Starts or stops recording platform calls into the journal.
ZYNHOST_API void SetJournalOn(bool on);
// Whether platform calls are recorded.
ZYNHOST_API bool JournalIsOn();
// Whether the calls recorded are kept as entries (the default, and again
// after Reset) or only counted: a call that is not kept counts towards the
// bound and names the objects it passes as a kept one does, but Journal()
// and JournalCount() never see it and it costs no memory. Turning keeping
// off forgets the entries kept so far.
ZYNHOST_API void SetJournalKept(bool keep);
// The number of journal entries kept since the process started, whatever
// was cleared or reset since: what a run spent on its journal.
ZYNHOST_API std::size_t JournalEntriesKept();
// Bounds the journal: once `calls` entries were added since the last Reset
// (cleared ones count too), a platform operation that would add one raises
// JournalFull instead of running, so that a call that would never end (a walk
// of a structure too large to expand) stops. 0 (the default) sets no bound.
ZYNHOST_API void SetJournalLimit(std::size_t calls);
// Whether an operation was stopped by the bound since the last Reset.
ZYNHOST_API bool JournalIsFull();

// What an operation raises instead of running once the journal's bound is
// reached (SetJournalLimit).
class ZYNHOST_API JournalFull : public std::runtime_error {
 public:
  // Names `limit` in its message.
  explicit JournalFull(std::size_t limit);
};
// The journal's entries since the last ClearJournal or Reset, oldest first.
ZYNHOST_API std::vector<JournalEntry> Journal();
// Forgets the journal's entries (they still count towards its bound).
ZYNHOST_API void ClearJournal();
// The number of entries whose call is `call`.
ZYNHOST_API std::size_t JournalCount(const std::string& call);
// Names `object` in journal arguments, and with it every other interface
// pointer of its component that has no name of its own; Reset forgets names.
// Names are the caller's to keep apart: a name given to two live objects
// names both (a scene names an editor's component after its editor on
// purpose), and the journal then cannot tell them apart.
ZYNHOST_API void NameInJournal(const ZYNBaseUnknown* object, const std::string& name);
// How the journal's arguments name `object` ("null", its name, or "Class #n").
ZYNHOST_API std::string JournalName(const ZYNBaseUnknown* object);
// The same for memory that is no platform object and that the library is
// given or hands over (a bag, a query-engine callback, a value list): named
// until that memory goes (the host sees its end) or Reset; unnamed, the
// journal names it by `kind` and a serial ("ZYNPLMBag #1"), the kind the
// journal's entries give it.
ZYNHOST_API void NameMemoryInJournal(const void* memory, const std::string& name);
// How the journal's arguments name `memory` that is no object: "null", the
// name given to it, or `kind` and a serial.
ZYNHOST_API std::string JournalMemoryName(const void* memory, const char* kind);

// Turns the journal off for a scope and, when it ends, puts back what it found,
// so that pauses nest: an inner pause that ends leaves the journal off while an
// outer one is still open. What a caller does to set up a call or read its
// results stays out of the journal.
class JournalPause {
 public:
  JournalPause() : wasOn_(JournalIsOn()) { SetJournalOn(false); }
  ~JournalPause() { SetJournalOn(wasOn_); }
  JournalPause(const JournalPause&) = delete;
  JournalPause& operator=(const JournalPause&) = delete;

 private:
  bool wasOn_;
};

// --- Faults ----------------------------------------------------------------
//
// Every platform operation that the library calls honours the injections
// below under the name it journals itself with ("ZYNCSO::AddElement",
// "ZYNIQXRNavTOS::GetNavigateObject", "AddCallback", ...), and asks for them
// once per call, after journalling the call and before doing its work:
// - a raise throws zynhost::InjectedFault (a std::runtime_error), as a
//   platform operation that fails by exception;
// - an injected result replaces the work: an operation that returns a status,
//   a number or a truth value gives `result` (a one-byte truth value its low
//   byte); one that returns a pointer gives null, or the answer's object; one
//   that returns nothing or a reference to what the host keeps (a path, a
//   list) honours raises only.
// `skip` calls of the operation pass untouched first, then `times` calls get
// the injection (every further call when `times` is negative); so `skip` 1,
// `times` 1 fails only the second call. A later injection for the same
// operation and kind replaces the earlier one; raises and answers are counted
// apart, and a raise comes first.

// What an operation gives instead of, or after, its work.
struct Answer {
  // What the operation gives: its status, number or truth value.
  int result = 0;
  // The operation does its work first (fills its outputs, takes the
  // references it hands over) and then gives `result` in place of its own
  // status: a read that fails and still fills its value, a navigate object
  // handed back with a failure, a registration under another identifier
  // (AddCallback). Honoured where the work leaves something behind besides
  // its result: the reads of a text, the queries and lists named here, and
  // AddCallback; elsewhere the answer is a plain result. ZYNBaseUnknown::
  // QueryInterface, whose caller
  // may rely on the pointer only on success, gives the reference back first
  // when `result` is a failure: the pointer is then borrowed.
  bool afterWork = false;
  // The value an operation reads (ReadAttr and ReadPreference of a text,
  // GetAttrValue) is set to this text.
  std::optional<std::string> text;
  // The pointer an operation hands back (through an out-parameter or as its
  // return) is this object, with one reference added for the caller where
  // the operation hands one over. The caller keeps the object alive while
  // the injection lasts.
  ZYNBaseUnknown* object = nullptr;
  // A list the operation fills (GetChildNodes, GetOccurrences, GetComponents,
  // GetRoots) gets a null entry after the entries it holds.
  bool nullEntry = false;
};

// Answers as tests most often want them.
inline Answer AfterWork(int result) {
  Answer answer;
  answer.result = result;
  answer.afterWork = true;
  return answer;
}
// `result`, with `object` handed back in place of the work's pointer.
inline Answer WithObject(int result, ZYNBaseUnknown* object) {
  Answer answer;
  answer.result = result;
  answer.object = object;
  return answer;
}
// `result`, with the value read set to `text` (after the work when
// `afterWork`).
inline Answer WithText(int result, const std::string& text, bool afterWork = false) {
  Answer answer;
  answer.result = result;
  answer.text = text;
  answer.afterWork = afterWork;
  return answer;
}
// The work's list with a null entry after its entries, and the work's status
// replaced by `result`.
inline Answer WithNullEntry(int result) {
  Answer answer = AfterWork(result);
  answer.nullEntry = true;
  return answer;
}

// From now on, `operation` gives `answer` (see above for `times` and `skip`).
ZYNHOST_API void InjectAnswer(const std::string& operation, const Answer& answer, int times = -1,
                              int skip = 0);
// InjectAnswer with `result` alone.
ZYNHOST_API void InjectResult(const std::string& operation, int result, int times = -1,
                              int skip = 0);
// From now on, `operation` raises InjectedFault (see above for `times` and
// `skip`).
ZYNHOST_API void InjectRaise(const std::string& operation, int times = 1, int skip = 0);
// Which calls of an operation an injection is aimed at, besides its `skip`
// and `times`.
struct Aim {
  // The call's arguments as its journal entry writes them ("Tables", "Parts",
  // an object by its journal name), first to last; an argument left empty
  // matches any, and a call with fewer arguments than listed matches none.
  // A call is matched against its own journal entry, so with the journal off
  // (or once the entry is cleared) no call matches a non-empty `when`.
  std::vector<std::optional<std::string>> when;
  // The chance that a matching call past the skip is failed: 1 fails each
  // one, 0 none.
  double probability = 1.0;
  // Where the draws start: a generator of the host's own, so that one seed
  // fails the same calls of one run on every system.
  std::uint64_t seed = 0;
};
// InjectAnswer aimed at the calls `aim` matches: a call it does not match
// passes untouched and counts neither towards `skip` nor towards `times`, and
// a call past the skip that the draw spares passes without counting towards
// `times` (which counts the failures given).
ZYNHOST_API void InjectAnswer(const std::string& operation, const Answer& answer, int times,
                              int skip, const Aim& aim);
// InjectResult aimed at the calls `aim` matches, as InjectAnswer above.
ZYNHOST_API void InjectResult(const std::string& operation, int result, int times, int skip,
                              const Aim& aim);
// InjectRaise aimed at the calls `aim` matches, as InjectAnswer above.
ZYNHOST_API void InjectRaise(const std::string& operation, int times, int skip, const Aim& aim);
// The `nth` base-object allocation from now on (1 for the next one) fails.
ZYNHOST_API void FailAllocation(int nth);
// The number of base-object allocations made since the last Reset.
ZYNHOST_API std::size_t AllocationCount();
// How many injected results and raises `operation` has given since the last
// ClearFaults (or Reset).
ZYNHOST_API std::size_t FaultsFired(const std::string& operation);
// The operations that consult injected results and raises, by the names
// InjectResult and InjectRaise take, sorted.
ZYNHOST_API const std::vector<std::string>& FaultOperations();
// Forgets every injected answer, raise and failed allocation, and the counts
// of those that fired.
ZYNHOST_API void ClearFaults();

// --- Leak check -----------------------------------------------------------

// A base object still alive, as the leak check lists it.
struct LiveObject {
  // Its class as C++ names it.
  std::string className;
  // The serial number the host gave it at construction.
  unsigned long long serial;
  // The references held on it now.
  int references;
  // The journal entry current when it was created ("ZYNGetEnv(HOME)"), kept
  // when the journal is cleared, or "" when there was none.
  std::string createdBy;
};

// Every base object alive now, oldest first.
ZYNHOST_API std::vector<LiveObject> LiveObjects();
// The serial number the next base object will get: serials only grow, so
// that the objects made from a moment on are those from this number.
ZYNHOST_API unsigned long long NextObjectSerial();
// Every base object alive now whose serial is `serial` or later, oldest
// first: what a part of a run made and left alive, read without walking the
// older objects.
ZYNHOST_API std::vector<LiveObject> LiveObjectsFrom(unsigned long long serial);
// The number of BSTRs handed out and not yet freed.
ZYNHOST_API std::size_t LiveBSTRCount();
// An empty text when no base object and no BSTR is alive; otherwise one line
// per survivor, with its class, serial, references and creating call.
ZYNHOST_API std::string LeakReport();
// The number of references held on the component of `object`.
ZYNHOST_API int ReferenceCount(const ZYNBaseUnknown* object);

// --- Components ------------------------------------------------------------

// Binds `extension` to the component of `implementation` and exposes it as the
// component's interface `iid` (`itf` is the extension seen as that interface).
ZYNHOST_API void BindExtension(ZYNBaseUnknown* implementation, ZYNBaseUnknown* extension,
                               const IID& iid, void* itf);
// Exposes `itf` as the interface `iid` of the component `object` belongs to.
ZYNHOST_API void ExposeInterface(ZYNBaseUnknown* object, const IID& iid, void* itf);

// A factory of a component class: a new component's interface `iid` with one
// reference, or a status and null.
using ComponentFactory = HRESULT (*)(const IID& iid, void** object);
// Makes `factory` what instantiating the component class `className` calls.
ZYNHOST_API void RegisterComponentClass(const std::string& className, ComponentFactory factory);
// Forgets the component class `className`.
ZYNHOST_API void UnregisterComponentClass(const std::string& className);

// --- Callbacks -------------------------------------------------------------

// Sends `notification` from `publisher` to every registration for it, in the
// order of registration. Returns the number of methods called.
ZYNHOST_API int Publish(ZYNBaseUnknown* publisher, const char* notification);
// The number of callback registrations in place.
ZYNHOST_API std::size_t CallbackCount();

// A registration still in place, its objects named as the leak check names
// them ("Class #serial"). A publisher destroyed while registered is named by
// what it was, with `publisherAlive` false: its registration outlived it.
struct CallbackRegistration {
  // The object that publishes the notification.
  std::string publisher;
  // False when the publisher was destroyed while registered.
  bool publisherAlive = false;
  // The object the method is called on.
  std::string subscriber;
  // The notification's name.
  std::string notification;
};
// Every registration still in place, in the order they were made.
ZYNHOST_API std::vector<CallbackRegistration> CallbackRegistrations();

// --- Trace, hash, separator ------------------------------------------------

// While capture is on, every trace call is kept in memory (whether or not
// ZYNHOST_TRACE sends it anywhere) until ClearTrace or Reset.
ZYNHOST_API void SetTraceCapture(bool on);
// The trace lines captured since the last ClearTrace or Reset.
ZYNHOST_API std::vector<std::string> TraceLines();
// Forgets the captured trace lines.
ZYNHOST_API void ClearTrace();
// The attribute hash that ZYNPLMSettingsBis::WriteAttrInHash fills, by
// attribute name.
ZYNHOST_API std::map<std::string, std::string> AttributeHash();
// Sets ZYNPLMSettingsBis::Separator and SeparatorAsStr to `separator`.
ZYNHOST_API void SetListSeparator(const std::string& separator);

// --- Settings --------------------------------------------------------------

// The folder that holds settings/ and preferences/.
ZYNHOST_API std::string SettingsFolder();
// Makes the repository of that name (and kind) missing: its lookup gives null
// until Reset. `preference` chooses the preference repositories.
ZYNHOST_API void HideRepository(const std::string& name, bool preference = false);

// A repository file as the host's own loader reads it: its attributes in the
// file's order (a text, or unsigned integers), or the reason the host refuses
// it ("line 1, column 9: ..."), so that a listing never disagrees with what a
// lookup would give. A refusal also puts the host's own line on standard
// error, as a lookup does.
struct StoredRepository {
  // The attributes in the file's order: a name with a text or unsigned integers.
  std::vector<std::pair<std::string, std::variant<std::string, std::vector<std::uint32_t>>>>
      attributes;
  std::string refused;  // empty when the file was read
};
// Reads the repository file `file` as the host's loader does.
ZYNHOST_API StoredRepository ReadRepositoryFile(const std::string& file);

// True when a lookup would take `name` as a repository's name (the host's own
// rule: no separator, control character or leading dot, and a name that can be
// a file on every system), so that a scenario is refused at its check for a
// name its run could not use.
ZYNHOST_API bool NamesRepository(const std::string& name);

}  // namespace zynhost::control

#endif  // ZYNIMMQXRBASESERVICES_HOST_CONTROL_H
