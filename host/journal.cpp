// host/journal.cpp - the journal of platform calls.
#include "host/journal.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "host/control.h"

namespace zynhost {

namespace {

struct Journal {
  std::mutex mutex;
  std::vector<control::JournalEntry> entries;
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
  const std::lock_guard<std::mutex> lock(journal.mutex);
  journal.entries.push_back(std::move(entry));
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
}

}  // namespace zynhost

namespace zynhost::control {

void SetJournalOn(bool on) { journal_detail::recording.store(on, std::memory_order_relaxed); }

bool JournalIsOn() { return JournalOn(); }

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
