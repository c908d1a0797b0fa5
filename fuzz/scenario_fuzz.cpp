// fuzz/scenario_fuzz.cpp - navhost's scenario loader on any input, and runs of what it accepts.
//
// Each input is a scenario text, parsed and checked as `navhost run` does. A
// text that does not parse gives exactly one diagnostic, at a line and column
// within the text (or one for each member given twice); a scenario that does not check gives
// diagnostics that each point at a member of the document (or at the whole of it), say what is
// wrong and print as one line. A scenario that checks clean is run as
// `navhost run --json` runs it, in a settings folder of its own: the run ends
// with 0 or 1, and its report is JSON. Scenarios whose environment would make
// the run write files outside its settings folder (a trace or capture file,
// another temporary or home folder) are only checked. Unless one of its steps
// raised, a run leaves nothing alive. The environment a run changed is put
// back afterwards. Any failure, and any crash, aborts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "tools/navhost/diagnostics.h"
#include "tools/navhost/output.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/scenario.h"

namespace {

using navhost::Json;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "scenario_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Variables that lead a run to files outside its own settings folder.
bool MayRun(const Json& scenario) {
  if (!scenario.contains("env")) return true;
  static const std::set<std::string> kWritesFiles = {
      "ZYNHOST_TRACE", "ZYNHOST_RECORD", "TMPDIR", "TMP", "TEMP", "HOME", "XDG_CONFIG_HOME"};
  for (const auto& member : scenario["env"].items()) {
    if (kWritesFiles.count(member.key()) != 0) return false;
  }
  return true;
}

// The values a run's variables had before it, to put them back.
std::map<std::string, std::optional<std::string>> SavedEnvironment(const Json& scenario) {
  std::map<std::string, std::optional<std::string>> saved;
  saved["ZYNHOST_SETTINGS_DIR"] = std::nullopt;
  if (scenario.contains("env")) {
    for (const auto& member : scenario["env"].items()) saved[member.key()] = std::nullopt;
  }
  for (auto& [name, value] : saved) {
    if (const char* text = std::getenv(name.c_str())) value = text;
  }
  return saved;
}

void RestoreEnvironment(const std::map<std::string, std::optional<std::string>>& saved) {
  for (const auto& [name, value] : saved) {
    navhost::SetVariable(name, value.has_value() ? value->c_str() : nullptr);
  }
}

// Whether a diagnostic's line and column lie within `text`.
bool Placed(const navhost::Diagnostic& item, const std::string& text) {
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return item.line >= 1 && static_cast<std::size_t>(item.line) <= lines && item.column >= 1;
}

// A text that does not parse gives one diagnostic at a line and column, or
// one for each member given twice, each at its pointer and position.
void CheckSyntaxError(const navhost::Diagnostics& diagnostics, const std::string& text) {
  if (diagnostics.Empty()) Fail("a refused text gave no diagnostic");
  const bool duplicates = diagnostics.Items().front().pointer.size() > 0;
  if (!duplicates && diagnostics.Items().size() != 1)
    Fail("a syntax error gave other than one diagnostic");
  for (const navhost::Diagnostic& error : diagnostics.Items()) {
    if (!Placed(error, text)) {
      Fail("a syntax error is placed outside the text: line " + std::to_string(error.line) +
           ", column " + std::to_string(error.column));
    }
    if (error.message.empty()) Fail("a syntax error says nothing");
    if (duplicates && error.pointer.empty()) Fail("a member given twice is not named");
  }
}

void CheckDiagnostics(const navhost::Diagnostics& diagnostics, const Json& document,
                      const std::string& source) {
  // As navhost prints them: one line each, whatever the names they quote.
  const std::string text = diagnostics.Format("<fuzz>");
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  if (lines != diagnostics.Items().size()) Fail("diagnostics take more than a line each:\n" + text);
  for (const navhost::Diagnostic& item : diagnostics.Items()) {
    if (item.message.empty()) Fail("a diagnostic says nothing");
    if (item.pointer.empty()) continue;
    if (item.line != 0 && !Placed(item, source)) Fail("a diagnostic is placed outside the text");
    bool found = false;
    try {
      found = document.contains(Json::json_pointer(item.pointer));
    } catch (const Json::exception&) {
      Fail("a diagnostic's pointer is not a JSON pointer: " + item.pointer);
    }
    if (!found) Fail("a diagnostic points at nothing: " + item.pointer + ": " + item.message);
  }
}

void Run(const Json& scenario) {
  const auto saved = SavedEnvironment(scenario);
  std::ostringstream out;
  std::ostringstream err;
  navhost::RunOptions options;
  options.json = true;
  const int status =
      navhost::RunScenario(scenario, "<fuzz>", navhost::Registry::Get(), options, out, err);
  RestoreEnvironment(saved);
  if (status != navhost::kExitOk && status != navhost::kExitFailed) {
    Fail("a run ended with " + std::to_string(status) + ": " + err.str());
  }
  const Json report = Json::parse(out.str(), nullptr, false);
  if (report.is_discarded() || !report.is_object() || !report.contains("ok") ||
      report.value("format", 0) != navhost::kJsonFormat || !report.contains("leaks")) {
    Fail("a run's report is not JSON: " + out.str());
  }
  // The library catches nothing: a platform operation made to raise may
  // leave references behind. Otherwise a run leaks nothing.
  bool raised = false;
  for (const Json& step : report.value("steps", Json::array()))
    raised = raised || step.contains("raised");
  const Json& leaks = report.at("leaks");
  if (!raised && (!leaks.at("objects").empty() || leaks.at("bstrs") != 0))
    Fail("a run left objects alive:\n" + leaks.dump(1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Each run makes its settings folder in the temporary folder and saves
  // there, flushing to disk: a memory file system when the system has one.
  if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  unsetenv("ZYNHOST_TRACE");
  unsetenv("ZYNHOST_RECORD");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json document;
  navhost::Diagnostics diagnostics;
  navhost::SourcePositions positions;
  if (!navhost::ParseScenario(text, document, diagnostics, &positions)) {
    CheckSyntaxError(diagnostics, text);
    return 0;
  }
  navhost::CheckScenario(document, navhost::Registry::Get(), diagnostics);
  navhost::PlaceDiagnostics(text, positions, diagnostics);
  if (!diagnostics.Empty()) {
    CheckDiagnostics(diagnostics, document, text);
    return 0;
  }
  if (MayRun(document)) Run(document);
  return 0;
}
