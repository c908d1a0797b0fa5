// host/system/record.cpp - the capture-and-replay record of the run.
//
// ZYNHOST_RECORD=capture:FILE starts a capture: each stored level is written to
// FILE at once, as {"levels": {"NAME": INT}}, through a temporary file flushed
// to disk and put in its place, so that a crash keeps every level stored
// before it. replay:FILE
// reads FILE once, at the first GetMain; a file that cannot be read or parsed
// is reported on standard error and replays no level. Unset (or any other
// text), there is no record. Injected answers steer GetMain, IsCapture and
// IsReplay apart from the mode, so that a record can capture and replay at
// once; levels are stored in capture mode only and read in any mode.
#include "platform/record.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/control/resets.h"
#include "host/os/os.h"

namespace zynhost {

namespace {

enum class RecordMode { kNone, kCapture, kReplay };

class HostRecord final : public ZYNRecord {};

struct RecordState {
  std::mutex mutex;
  bool configured = false;
  RecordMode mode = RecordMode::kNone;
  std::string file;
  std::map<std::string, int> levels;
  HostRecord record;
};

RecordState& TheState() {
  static auto* state = new RecordState;  // never destroyed: calls may come during exit
  return *state;
}

void LoadReplay(RecordState& state) {
  std::string bytes;
  if (os::ReadFile(os::PathFromUtf8(state.file), &bytes)) {
    std::fprintf(stderr, "zynhost: record %s: cannot be read\n", state.file.c_str());
    return;
  }
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("levels") ||
      !document["levels"].is_object()) {
    std::fprintf(stderr, "zynhost: record %s: not a record of levels\n", state.file.c_str());
    return;
  }
  for (const auto& [name, level] : document["levels"].items()) {
    if (level.is_number_integer()) state.levels[name] = level.get<int>();
  }
}

void SaveCapture(const RecordState& state) {
  nlohmann::json document;
  document["levels"] = nlohmann::json::object();
  for (const auto& [name, level] : state.levels) document["levels"][name] = level;
  const std::filesystem::path target = os::PathFromUtf8(state.file);
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  os::OutputFile out;
  std::error_code error = out.Create(temporary);
  if (!error) error = out.Write(document.dump(2) + "\n");
  if (!error) error = out.Flush();
  if (!error) error = out.Close();
  if (!error) error = os::ReplaceFile(temporary, target);
  if (!error) return;
  out.Close();
  os::RemoveFile(temporary);
  std::fprintf(stderr, "zynhost: record %s: cannot be written: %s\n", state.file.c_str(),
               error.message().c_str());
}

// Called with the state locked.
void Configure(RecordState& state) {
  if (state.configured) return;
  state.configured = true;
  state.mode = RecordMode::kNone;
  state.levels.clear();
  state.file.clear();
  const char* setting = os::EnvironmentValue("ZYNHOST_RECORD");
  if (setting == nullptr) return;
  const std::string text(setting);
  if (text.rfind("capture:", 0) == 0 && text.size() > 8) {
    state.mode = RecordMode::kCapture;
    state.file = text.substr(8);
    return;
  }
  if (text.rfind("replay:", 0) == 0 && text.size() > 7) {
    state.mode = RecordMode::kReplay;
    state.file = text.substr(7);
    LoadReplay(state);
  }
}

}  // namespace

void ResetRecord() {
  RecordState& state = TheState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  state.configured = false;
}

}  // namespace zynhost

ZYNRecord* ZYNRecord::GetMain() {
  zynhost::JournalCall entry = zynhost::JournalAdd("ZYNRecord::GetMain");
  const std::optional<zynhost::control::Answer> injected = zynhost::Injected("ZYNRecord::GetMain");
  zynhost::RecordState& state = zynhost::TheState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  zynhost::Configure(state);
  // An injected non-zero result gives the record whatever ZYNHOST_RECORD says
  // (steer IsCapture and IsReplay to choose what it answers).
  if (injected) return entry.Named(injected->result != 0 ? &state.record : nullptr, "ZYNRecord");
  if (state.mode == zynhost::RecordMode::kNone) return entry.Object(nullptr);
  return entry.Named(&state.record, "ZYNRecord");
}

int ZYNRecord::IsCapture() const {
  zynhost::JournalCall entry = zynhost::JournalAdd("ZYNRecord::IsCapture");
  if (const auto injected = zynhost::Injected("ZYNRecord::IsCapture"))
    return entry.Value(injected->result);
  zynhost::RecordState& state = zynhost::TheState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  return entry.Value(state.mode == zynhost::RecordMode::kCapture ? 1 : 0);
}

int ZYNRecord::IsReplay() const {
  zynhost::JournalCall entry = zynhost::JournalAdd("ZYNRecord::IsReplay");
  if (const auto injected = zynhost::Injected("ZYNRecord::IsReplay"))
    return entry.Value(injected->result);
  zynhost::RecordState& state = zynhost::TheState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  return entry.Value(state.mode == zynhost::RecordMode::kReplay ? 1 : 0);
}

void ZYNRecord::SetSoftwareRecordLevel(char* name, int level) {
  zynhost::JournalCall entry =
      zynhost::EnterRaising("ZYNRecord::SetSoftwareRecordLevel", name, level);
  if (name == nullptr) return;
  zynhost::RecordState& state = zynhost::TheState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (state.mode != zynhost::RecordMode::kCapture) return;
  state.levels[name] = level;
  zynhost::SaveCapture(state);
}

int ZYNRecord::GetSoftwareRecordLevel(char* name, int* level) {
  auto [entry, injected] = zynhost::Enter("ZYNRecord::GetSoftwareRecordLevel", name);
  if (injected) {
    return entry.Value(injected->result);
  }
  if (name == nullptr || level == nullptr) return entry.Value(-1);
  zynhost::RecordState& state = zynhost::TheState();
  const std::lock_guard<std::mutex> lock(state.mutex);
  const auto found = state.levels.find(name);
  if (found == state.levels.end()) return entry.Value(-1);
  *level = found->second;
  return entry.Value(0);
}
