// host/control/journal.cpp - the journal of platform calls.
#include "host/control/journal.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/control/control.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/object_access.h"
#include "platform/base_unknown.h"

namespace zynhost {

namespace {

struct Journal {
  std::mutex mutex;
  std::vector<control::JournalEntry> entries;
  std::size_t recorded = 0;    // entries added since the last reset, cleared or not
  std::size_t generation = 0;  // resets so far: an entry's call may outlive its journal
  std::size_t limit = 0;       // 0: none
  bool full = false;           // an entry was refused for the limit
  bool keep = true;            // entries are kept, not only counted
  std::size_t kept = 0;        // entries kept since the process started
  // Names by address: those the control side gave and those made on first
  // sight. An object's death keeps its name, so that a pointer the library
  // holds past it is named without being read; a new object at the address
  // drops it.
  std::unordered_map<const void*, std::string> names;
  // Memory that is no object, apart: its address may have been an object's.
  std::unordered_map<const void*, std::string> memory;
  std::map<std::string, std::size_t, std::less<>> serials;  // per class: the last one given
  // The entries current when an object was made, by their number since the
  // reset: those still in `entries`, and the texts of those cleared since, so
  // that a survivor names its creating call after its entry is gone.
  std::vector<std::size_t> creating;
  std::unordered_map<std::size_t, std::string> cleared;
};

// "call(argument, ...)" of `entry`.
std::string EntryText(const control::JournalEntry& entry) {
  std::string text = entry.call + "(";
  for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
    if (i > 0) text += ", ";
    text += entry.arguments[i];
  }
  return text + ")";
}

Journal& TheJournal() {
  static auto* journal = new Journal;  // never destroyed: calls may come during exit
  return *journal;
}

// Drops every entry, keeping the texts of those that made objects; under the
// journal's lock.
void ClearEntries(Journal& journal) {
  const std::size_t cleared = journal.recorded - journal.entries.size();
  for (const std::size_t sequence : journal.creating) {
    if (sequence >= cleared)
      journal.cleared[sequence] = EntryText(journal.entries[sequence - cleared]);
  }
  journal.creating.clear();
  journal.entries.clear();
}

// The last entry this thread added: the journal's generation and the entry's
// number since that reset (kNoEntry: none).
constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
struct ThreadEntry {
  std::size_t generation = 0;
  std::size_t sequence = kNoEntry;
  bool kept = true;  // else the entry is lastUnkeptOfThread
};
thread_local ThreadEntry lastOfThread;
thread_local control::JournalEntry lastUnkeptOfThread;

}  // namespace

namespace journal_detail {
std::atomic<bool> recording{false};
std::atomic<bool> namedObjectDied{false};
std::atomic<bool> memoryNamed{false};
}  // namespace journal_detail

JournalCall JournalAdd(std::string_view call, std::initializer_list<std::string> arguments) {
  if (!JournalOn()) return {};
  Journal& journal = TheJournal();
  control::JournalEntry entry{std::string(call), std::vector<std::string>(arguments), {}};
  std::size_t limit = 0;
  {
    const std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.limit == 0 || journal.recorded < journal.limit) {
      // An entry that is not kept counts as one cleared at once: no result
      // is attached to it. The thread still holds on to its call, whose
      // arguments an aimed fault reads while the call is in progress.
      if (journal.keep) {
        journal.entries.push_back(std::move(entry));
        ++journal.kept;
        lastOfThread = ThreadEntry{journal.generation, journal.recorded, true};
      } else {
        lastUnkeptOfThread = std::move(entry);
        lastOfThread = ThreadEntry{journal.generation, journal.recorded, false};
      }
      return {journal.generation, journal.recorded++, std::uncaught_exceptions()};
    }
    limit = journal.limit;
    journal.full = true;
  }
  // Past the limit the call is stopped, as a platform operation that fails by
  // exception; never while another exception unwinds.
  if (std::uncaught_exceptions() == 0) throw control::JournalFull(limit);
  return {};
}

JournalCall::JournalCall(JournalCall&& other) noexcept
    : generation_(other.generation_), sequence_(other.sequence_), unwinding_(other.unwinding_) {
  other.sequence_ = kNone;
}

std::string JournalCall::StatusText(HRESULT status) { return control::StatusName(status); }

std::string JournalCall::StatusText(HRESULT status, const ZYNBaseUnknown* handedBack) {
  // A failed call leaves what it hands back undefined: only the status counts.
  if (FAILED(status)) return control::StatusName(status);
  return control::StatusName(status) + ", " + JournalPointer(handedBack);
}

std::string JournalCall::TextOf(const char* text) {
  if (text == nullptr) return "null";
  return *text == '\0' ? "\"\"" : std::string(text);
}

std::string JournalCall::ObjectText(const ZYNBaseUnknown* object) { return JournalPointer(object); }

void JournalCall::Attach(std::string result) {
  Journal& journal = TheJournal();
  const std::size_t sequence = sequence_;
  sequence_ = kNone;
  const std::lock_guard<std::mutex> lock(journal.mutex);
  // Entries cleared since the call began are gone, and so is its own.
  const std::size_t cleared = journal.recorded - journal.entries.size();
  if (generation_ != journal.generation || sequence < cleared) return;
  journal.entries[sequence - cleared].result = std::move(result);
}

void JournalCall::Close() {
  if (std::uncaught_exceptions() > unwinding_) {
    Attach("raised");
    return;
  }
  sequence_ = kNone;
}

std::string JournalText(const char* text) { return text == nullptr ? "null" : std::string(text); }

namespace {

// The platform's name for the class of `object`: its meta-class's, or, for an
// object that keeps the base meta-class, the first interface its component
// answers for with it.
std::string PlatformClassName(const ZYNBaseUnknown& object) {
  const char* meta = object.GetMetaObject()->GetName();
  if (std::strcmp(meta, ZYNBaseUnknown::MetaObject()->GetName()) != 0) return meta;
  const ObjectRecord* record = ObjectAccess::Record(object);
  if (record != nullptr && !record->interfaces.empty()) {
    return InterfaceName(record->interfaces.front().iid);
  }
  return meta;
}

std::string NextSerialName(Journal& journal, const std::string& kind) {
  auto counted = journal.serials.try_emplace(kind, 0).first;
  return kind + " #" + std::to_string(++counted->second);
}

// The name kept for `address`, or null.
const std::string* KeptName(Journal& journal, const void* address) {
  const auto named = journal.names.find(address);
  return named == journal.names.end() ? nullptr : &named->second;
}

}  // namespace

std::string JournalPointer(const ZYNBaseUnknown* object) {
  if (object == nullptr) return "null";
  Journal& journal = TheJournal();
  {
    const std::lock_guard<std::mutex> lock(journal.mutex);
    if (const std::string* kept = KeptName(journal, object)) return *kept;
  }
  // Of an object destroyed before the journal met it, only the tombstone may
  // be read.
  if (ObjectAccess::IsDead(*object)) return "destroyed object";
  const ZYNBaseUnknown* implementation = ObjectAccess::Implementation(*object);
  if (implementation != object) {
    const std::lock_guard<std::mutex> lock(journal.mutex);
    if (const std::string* kept = KeptName(journal, implementation)) return *kept;
  }
  // Virtual calls, made outside the lock: an object that names itself (a node
  // of the structure, as the navigator names it) by that name, other objects
  // by their class.
  if (const auto* named = dynamic_cast<const JournalSelfNamed*>(implementation)) {
    return named->JournalOwnName();
  }
  const std::string kind = PlatformClassName(*object);
  const std::lock_guard<std::mutex> lock(journal.mutex);
  if (const std::string* kept = KeptName(journal, object)) return *kept;
  ObjectAccess::Record(*object)->journalNamed = true;
  return journal.names.emplace(object, NextSerialName(journal, kind)).first->second;
}

std::string JournalPointer(const void* pointer, const char* kind) {
  if (pointer == nullptr) return "null";
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  const auto kept = journal.memory.find(pointer);
  if (kept != journal.memory.end()) return kept->second;
  journal_detail::memoryNamed.store(true, std::memory_order_relaxed);
  return journal.memory.emplace(pointer, NextSerialName(journal, kind)).first->second;
}

void JournalForgetMemoryAt(const void* address) {
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.memory.erase(address);
}

void JournalForgetAddress(const void* address) {
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.names.erase(address);
}

std::size_t JournalCreatingEntry() {
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  if (journal.recorded == 0) return kNoCreatingEntry;
  const std::size_t sequence = journal.recorded - 1;
  const std::size_t cleared = journal.recorded - journal.entries.size();
  if (sequence < cleared) {
    // A call that is counted, not kept, is still named by its creations:
    // its text is kept at once, as a cleared one's is.
    const ThreadEntry last = lastOfThread;
    if (!last.kept && last.generation == journal.generation && last.sequence == sequence) {
      journal.cleared.try_emplace(sequence, EntryText(lastUnkeptOfThread));
      return sequence;
    }
    // Once the journal is cleared no call is current until the next one.
    return kNoCreatingEntry;
  }
  if (journal.creating.empty() || journal.creating.back() != sequence)
    journal.creating.push_back(sequence);
  return sequence;
}

std::string JournalEntryText(std::size_t sequence) {
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  const std::size_t cleared = journal.recorded - journal.entries.size();
  if (sequence >= cleared && sequence < journal.recorded) {
    return EntryText(journal.entries[sequence - cleared]);
  }
  const auto kept = journal.cleared.find(sequence);
  return kept == journal.cleared.end() ? "" : kept->second;
}

bool JournalLastArgumentsOf(std::string_view call, std::vector<std::string>& arguments) {
  const ThreadEntry last = lastOfThread;
  // With the journal off a call adds no entry: the last one is another call's.
  if (!JournalOn() || last.sequence == kNoEntry) return false;
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  if (last.generation != journal.generation) return false;
  const std::size_t cleared = journal.recorded - journal.entries.size();
  if (last.kept && last.sequence < cleared) return false;
  const control::JournalEntry& entry =
      last.kept ? journal.entries[last.sequence - cleared] : lastUnkeptOfThread;
  if (entry.call != call) return false;
  arguments = entry.arguments;
  return true;
}

void JournalReset() {
  Journal& journal = TheJournal();
  journal_detail::recording.store(false, std::memory_order_relaxed);
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.entries.clear();
  journal.recorded = 0;
  ++journal.generation;
  journal.limit = 0;
  journal.full = false;
  journal.keep = true;
  journal.names.clear();
  journal.memory.clear();
  journal.serials.clear();
  journal.creating.clear();
  journal.cleared.clear();
  journal_detail::namedObjectDied.store(false, std::memory_order_relaxed);
  journal_detail::memoryNamed.store(false, std::memory_order_relaxed);
}

}  // namespace zynhost

namespace zynhost::control {

void SetJournalOn(bool on) { journal_detail::recording.store(on, std::memory_order_relaxed); }

bool JournalIsOn() { return JournalOn(); }

void SetJournalKept(bool keep) {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.keep = keep;
  // What is kept is always the newest calls: an entry that comes while
  // nothing is kept must not sit behind older ones.
  if (!keep) ClearEntries(journal);
}

std::size_t JournalEntriesKept() {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.kept;
}

JournalFull::JournalFull(std::size_t limit)
    : std::runtime_error("the journal passed " + std::to_string(limit) +
                         " calls: the operation was stopped") {}

void SetJournalLimit(std::size_t calls) {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.limit = calls;
}

bool JournalIsFull() {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.full;
}

void NameInJournal(const ZYNBaseUnknown* object, const std::string& name) {
  if (object == nullptr) return;
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  ObjectAccess::Record(*object)->journalNamed = true;
  journal.names[object] = name;
}

std::string JournalName(const ZYNBaseUnknown* object) { return JournalPointer(object); }

void NameMemoryInJournal(const void* memory, const std::string& name) {
  if (memory == nullptr) return;
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal_detail::memoryNamed.store(true, std::memory_order_relaxed);
  journal.memory[memory] = name;
}

std::string JournalMemoryName(const void* memory, const char* kind) {
  return JournalPointer(memory, kind);
}

std::vector<JournalEntry> Journal() {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.entries;
}

void ClearJournal() {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  ClearEntries(journal);
}

std::size_t JournalCount(const std::string& call) {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  std::size_t count = 0;
  for (const JournalEntry& entry : journal.entries) {
    if (entry.call == call) ++count;
  }
  return count;
}

}  // namespace zynhost::control
