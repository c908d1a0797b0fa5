// host/journal.cpp - the journal of platform calls.
#include "host/journal.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "host/control.h"

namespace zynhost {

namespace {

struct Journal {
  std::mutex mutex;
  std::vector<control::JournalEntry> entries;
  std::size_t recorded = 0;  // entries added since the last reset, cleared or not
  std::size_t limit = 0;     // 0: none
  bool full = false;         // an entry was refused for the limit
};

Journal& TheJournal() {
  static auto* journal = new Journal;  // never destroyed: calls may come during exit
  return *journal;
}

}  // namespace

namespace journal_detail {
std::atomic<bool> recording{false};
}  // namespace journal_detail

void JournalAdd(std::string_view call, std::initializer_list<std::string> arguments) {
  if (!JournalOn()) return;
  Journal& journal = TheJournal();
  control::JournalEntry entry{std::string(call), std::vector<std::string>(arguments)};
  std::size_t limit = 0;
  {
    const std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.limit == 0 || journal.recorded < journal.limit) {
      ++journal.recorded;
      journal.entries.push_back(std::move(entry));
      return;
    }
    limit = journal.limit;
    journal.full = true;
  }
  // Past the limit the call is stopped, as a platform operation that fails by
  // exception; never while another exception unwinds.
  if (std::uncaught_exceptions() == 0) throw control::JournalFull(limit);
}

std::string JournalText(const char* text) { return text == nullptr ? "null" : std::string(text); }

std::string JournalPointer(const void* pointer) {
  if (pointer == nullptr) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

std::size_t JournalNextIndex() {
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.entries.size();
}

std::string JournalEntryText(std::size_t index) {
  Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  if (index >= journal.entries.size()) return "";
  const control::JournalEntry& entry = journal.entries[index];
  std::string text = entry.call + "(";
  for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
    if (i > 0) text += ", ";
    text += entry.arguments[i];
  }
  return text + ")";
}

void JournalReset() {
  Journal& journal = TheJournal();
  journal_detail::recording.store(false, std::memory_order_relaxed);
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.entries.clear();
  journal.recorded = 0;
  journal.limit = 0;
  journal.full = false;
}

}  // namespace zynhost

namespace zynhost::control {

void SetJournalOn(bool on) { journal_detail::recording.store(on, std::memory_order_relaxed); }

bool JournalIsOn() { return JournalOn(); }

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

std::vector<JournalEntry> Journal() {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.entries;
}

void ClearJournal() {
  zynhost::Journal& journal = TheJournal();
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.entries.clear();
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
