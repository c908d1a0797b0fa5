// tools/navhost/runner.cpp - one run of a scenario: environment, sections, steps, leak check.
#include "tools/navhost/runner.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>

#include "host/control/control.h"
#include "host/os/os.h"
#include "tools/navhost/bounds.h"
#include "tools/navhost/diagnostics.h"
#include "tools/navhost/expectations.h"
#include "tools/navhost/fault_watch.h"
#include "tools/navhost/output.h"
#include "tools/navhost/run_context.h"
#include "tools/navhost/run_report.h"
#include "tools/navhost/scene_listing.h"
#include "tools/navhost/signal_cleanup.h"
#include "tools/navhost/step_leaks.h"

namespace navhost {

namespace {

// The settings folder of the run; removes a temporary one when it goes, and
// (when asked) when the process is interrupted.
class SettingsFolder {
 public:
  SettingsFolder(const std::string& given, bool removeOnSignal) {
    if (given.empty()) {
      if (removeOnSignal) cleanup_ = std::make_unique<RemoveOnSignal>();
      path_ = MakeTemporaryFolder(cleanup_.get());
      temporary_ = true;
      return;
    }
    path_ = std::filesystem::absolute(given);
    std::filesystem::create_directories(path_);
  }
  ~SettingsFolder() {
    if (!temporary_) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::unique_ptr<RemoveOnSignal> cleanup_;  // goes after the folder is removed
  std::filesystem::path path_;
  bool temporary_ = false;
};

JournalLine LineOf(const zynhost::control::JournalEntry& entry) {
  std::string call = entry.call + "(";
  for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
    call += (i == 0 ? "" : ", ") + entry.arguments[i];
  }
  return {call + ")", entry.result};
}

// What is alive at the end of a run, as members: each base object with its
// class, serial, references and the call that made it, and the BSTRs not
// freed. Both empty after a clean run.
Json LeaksJson() {
  std::vector<zynhost::control::LiveObject> live = zynhost::control::LiveObjects();
  std::sort(live.begin(), live.end(),
            [](const auto& a, const auto& b) { return a.serial < b.serial; });
  Json objects = Json::array();
  for (const zynhost::control::LiveObject& object : live) {
    Json item = {
        {"class", object.className}, {"serial", object.serial}, {"references", object.references}};
    if (!object.createdBy.empty()) item["createdBy"] = object.createdBy;
    objects.push_back(item);
  }
  return {{"objects", objects}, {"bstrs", zynhost::control::LiveBSTRCount()}};
}

// The results a step gave (its status first) that its expect does not
// assert, in order.
std::vector<std::string> Unasserted(const Json& step, const StepResult& result) {
  static const Json kNothing = Json::object();
  const Json& expect = step.contains("expect") ? step["expect"] : kNothing;
  std::vector<std::string> left;
  if (result.hasStatus && !expect.contains("status")) left.emplace_back("status");
  for (const auto& member : result.results.items()) {
    if (!expect.contains(member.key())) left.push_back(member.key());
  }
  return left;
}

// Whether the journal of `step` is read: printed (--journal, which its
// pattern only filters), written by an update or compared with its expect.
// Otherwise the host only counts its calls, for the run's bound, and keeps
// none.
bool JournalNeeded(const Json& step, const RunOptions& options) {
  return options.journal || options.keepJournal ||
         (step.contains("expect") && step["expect"].contains("journal"));
}

StepReport RunStep(const Json& step, std::size_t number, const VerbSpec& verb,
                   const RunOptions& options, RunContext& context) {
  const bool strict = options.strict;
  StepReport report;
  report.number = number;
  report.verb = verb.name;
  for (const auto& member : step.items()) {
    if (member.key() != "verb" && member.key() != "expect" && member.key() != "note" &&
        member.key() != "todo") {
      report.arguments[member.key()] = member.value();
    }
  }
  if (step.contains("note")) report.note = step["note"].get<std::string>();
  if (step.contains("todo")) report.todo = step["todo"].get<std::string>();
  context.SetStepNumber(number);
  zynhost::control::ClearJournal();
  zynhost::control::SetJournalKept(JournalNeeded(step, options));
  zynhost::control::ClearTrace();
  try {
    report.result = verb.run(step, context);
  } catch (const std::exception& raised) {
    report.error = raised.what();
  }
  for (const auto& entry : zynhost::control::Journal()) report.journal.push_back(LineOf(entry));
  // What comes between the steps belongs to none of them.
  zynhost::control::SetJournalKept(false);
  if (step.contains("expect")) {
    const Json& expect = step["expect"];
    report.hasExpect = true;
    report.expect = expect;
    const bool raiseExpected = expect.contains("raised") && expect["raised"] == true;
    if (raiseExpected && report.error.empty()) {
      report.mismatches.push_back(Mismatch{"raised", true, false, false,
                                           "raised: expected true, got false", "/expect/raised"});
    }
    if (expect.contains("raised") && !raiseExpected && !report.error.empty()) {
      report.mismatches.push_back(Mismatch{"raised", false, true, false,
                                           "raised: expected false, got true", "/expect/raised"});
    }
    report.raiseExpected = raiseExpected;
    if (expect.contains("journal")) {
      const std::vector<Mismatch> missing = CompareJournal(expect["journal"], report.journal);
      report.mismatches.insert(report.mismatches.end(), missing.begin(), missing.end());
    }
    std::vector<Mismatch> results = CompareExpectations(expect, report.result);
    if (report.error.empty()) {
      report.mismatches.insert(report.mismatches.end(), results.begin(), results.end());
    }
  }
  if (report.error.empty()) report.unasserted = Unasserted(step, report.result);
  if (strict && !report.unasserted.empty()) {
    std::string names;
    for (const std::string& name : report.unasserted) names += (names.empty() ? "" : ", ") + name;
    report.mismatches.push_back(Mismatch{"strict", Json(report.unasserted), nullptr, true,
                                         "not asserted (--strict): " + names,
                                         step.contains("expect") ? "/expect" : ""});
  }
  // A step marked todo is expected to fail; one that passes fails the run,
  // so that the fix is noticed and the mark removed.
  if (!report.todo.empty()) {
    if (report.Failed()) {
      report.knownFailure = true;
    } else {
      report.mismatches.push_back(
          Mismatch{"todo", report.todo, nullptr, true, "todo: passes now: remove todo", "/todo"});
    }
  }
  return report;
}

// Makes each mismatch's pointer one of the scenario (the step is at
// `stepPointer`) and, where the text is known, finds its line and column.
void PlaceMismatches(const std::string& stepPointer, const RunOptions& options,
                     StepReport& report) {
  for (Mismatch& mismatch : report.mismatches) {
    mismatch.pointer = stepPointer + mismatch.pointer;
    if (options.text == nullptr || options.positions == nullptr) continue;
    const auto found = options.positions->offsets.find(mismatch.pointer);
    if (found == options.positions->offsets.end()) continue;
    LineAndColumn(*options.text, found->second, mismatch.line, mismatch.column);
  }
}

// Lists the built scene in place of the steps, tears it down and checks for
// leaks: 0, or 1 when something leaked or the host refused a repository file.
int ShowScene(const Json& scenario, const std::string& source, const RunOptions& options,
              const SettingsFolder& folder, RunContext& context, std::ostream& out,
              std::ostream& err) {
  zynhost::control::SetJournalOn(false);
  bool clean = true;
  const Json listing = SceneListing(scenario, context, folder.Path(), clean);
  context.Teardown();
  const std::string leaks = zynhost::control::LeakReport();
  const bool ok = clean && leaks.empty();
  if (options.json) {
    Json report = Document();
    report["source"] = source;
    if (scenario.contains("description")) report["description"] = scenario["description"];
    for (const auto& member : listing.items()) report[member.key()] = member.value();
    report["leaks"] = LeaksJson();
    report["ok"] = ok;
    out << report.dump(2) << "\n";
  } else {
    out << "navhost: " << source;
    if (scenario.contains("description")) out << ": " << scenario["description"].get<std::string>();
    out << "\n";
    PrintSceneText(out, listing);
    if (!leaks.empty()) err << "navhost: leak check failed: still alive at exit:\n" << leaks;
  }
  zynhost::control::Reset();
  return ok ? kExitOk : kExitFailed;
}

}  // namespace

std::filesystem::path MakeTemporaryFolder(RemoveOnSignal* cleanup) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path folder = base / ("navhost-" + std::to_string(random() % 1000000000ULL));
    if (cleanup != nullptr) cleanup->Watch(folder);
    // Made private in the one call that creates it: there is no moment at
    // which another user could enter it.
    const std::error_code error = zynhost::os::CreateNewFolder(folder);
    if (!error) return folder;
    if (error != std::errc::file_exists)
      throw std::filesystem::filesystem_error("cannot make a temporary folder", base, error);
  }
}

void SetVariable(const std::string& name, const char* value) {
  zynhost::os::SetEnvironmentValue(name.c_str(), value);
}

namespace {

// The settings folder and the environment of a run, in place before the host
// starts over and before the library's first call; null, with `report`
// holding why, when the folder cannot be used.
std::unique_ptr<SettingsFolder> PrepareRun(const Json& scenario, const RunOptions& options,
                                           RunReport& report) {
  std::unique_ptr<SettingsFolder> folder;
  try {
    folder = std::make_unique<SettingsFolder>(options.settingsDir, options.removeOnSignal);
  } catch (const std::exception& error) {
    // A folder that cannot be used is a bad command line: nothing has run.
    report.error = std::string("cannot use the settings folder: ") + error.what();
    report.badInput = true;
    return nullptr;
  }
  SetVariable("ZYNHOST_SETTINGS_DIR", zynhost::os::PathToUtf8(folder->Path()).c_str());
  if (scenario.contains("env")) {
    for (const auto& member : scenario["env"].items()) {
      const Json& value = member.value();
      SetVariable(member.key(), value.is_null() ? nullptr : value.get<std::string>().c_str());
    }
  }
  zynhost::control::Reset();
  // The sections' calls are counted, never read: the first step clears them.
  zynhost::control::SetJournalKept(false);
  zynhost::control::SetJournalOn(true);
  zynhost::control::SetJournalLimit(kMaxJournalCalls);
  zynhost::control::SetTraceCapture(true);
  return folder;
}

// Builds the scenario's sections into `context`; false, with `report`
// holding why, when one cannot be built.
bool BuildSections(const Json& scenario, const Registry& registry, RunContext& context,
                   RunReport& report) {
  for (const SectionSpec* section : registry.Sections()) {
    if (!scenario.contains(section->name)) continue;
    try {
      section->build(scenario[section->name], context);
    } catch (const std::exception& error) {
      report.error = "cannot build the section \"" + section->name + "\": " + error.what();
      return false;
    }
  }
  return true;
}

// Tears the scene down unjournalled and records what is still alive.
void TearDown(RunContext& context, RunReport& report) {
  zynhost::control::SetJournalOn(false);
  context.Teardown();
  report.leakText = zynhost::control::LeakReport();
  report.leaks = LeaksJson();
}

RunReport StartReport(const Json& scenario, const std::string& source) {
  RunReport report;
  report.source = source;
  if (scenario.contains("description")) {
    report.description = scenario["description"].get<std::string>();
    report.hasDescription = true;
  }
  return report;
}

}  // namespace

RunReport RunScenarioReport(const Json& scenario, const std::string& source,
                            const Registry& registry, const RunOptions& options) {
  RunReport report = StartReport(scenario, source);
  const std::unique_ptr<SettingsFolder> folder = PrepareRun(scenario, options, report);
  if (folder == nullptr) return report;
  {
    RunContext context;
    if (!BuildSections(scenario, registry, context, report)) {
      TearDown(context, report);
      zynhost::control::Reset();
      return report;
    }
    static const Json kNoSteps = Json::array();
    const Json& stepList = scenario.contains("steps") ? scenario["steps"] : kNoSteps;
    for (std::size_t i = 0; i < stepList.size(); ++i) {
      const Json& step = stepList[i];
      const VerbSpec* verb = registry.FindVerb(step["verb"].get<std::string>());
      const unsigned long long firstSerial = zynhost::control::NextObjectSerial();
      const std::size_t allocations = zynhost::control::AllocationCount();
      report.steps.push_back(RunStep(step, i + 1, *verb, options, context));
      report.steps.back().firstSerial = firstSerial;
      report.steps.back().endSerial = zynhost::control::NextObjectSerial();
      report.steps.back().allocations = zynhost::control::AllocationCount() - allocations;
      PlaceMismatches(Element("/steps", i), options, report.steps.back());
      if (zynhost::control::JournalIsFull()) {
        report.steps.back().raiseExpected = false;
        report.stoppedStep = i + 1;
        report.stopped = "navhost: the run stopped at step " + std::to_string(i + 1) +
                         ": its journal passed " + std::to_string(kMaxJournalCalls) + " calls";
        break;
      }
    }
    // What the teardown releases is not a step's: unjournalled, and never
    // stopped by a full journal.
    zynhost::control::SetJournalOn(false);
    // Faults a step left pending must not reach the teardown.
    SettleFaults(context);
    report.unfired = UnfiredFaults(context);
    zynhost::control::ClearFaults();
    TearDown(context, report);
    PlaceLeaks(report);
  }
  zynhost::control::Reset();
  return report;
}

int ShowScenario(const Json& scenario, const std::string& source, const Registry& registry,
                 const RunOptions& options, std::ostream& out, std::ostream& err) {
  RunReport report = StartReport(scenario, source);
  const std::unique_ptr<SettingsFolder> folder = PrepareRun(scenario, options, report);
  if (folder != nullptr) {
    RunContext context;
    if (BuildSections(scenario, registry, context, report))
      return ShowScene(scenario, source, options, *folder, context, out, err);
    TearDown(context, report);
    zynhost::control::Reset();
  }
  PrintErrorReport(out, err, report, options.json, /*asRun=*/false);
  return report.ExitStatus();
}

int RunScenario(const Json& scenario, const std::string& source, const Registry& registry,
                const RunOptions& options, std::ostream& out, std::ostream& err) {
  if (options.sceneOnly) return ShowScenario(scenario, source, registry, options, out, err);
  const RunReport report = RunScenarioReport(scenario, source, registry, options);
  const PrintOptions printing{options.journal, options.journalPattern, options.picture};
  if (options.json) {
    PrintRunJson(out, err, report, printing);
  } else {
    PrintRunText(out, err, report, printing);
  }
  return report.ExitStatus();
}

}  // namespace navhost
