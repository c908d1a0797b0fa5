// tools/navhost/runner.cpp - one run of a scenario: environment, sections, steps, leak check.
#include "tools/navhost/runner.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>

#include "host/control.h"
#include "host/os/os.h"
#include "tools/navhost/expectations.h"
#include "tools/navhost/fault_watch.h"
#include "tools/navhost/limits.h"
#include "tools/navhost/output.h"
#include "tools/navhost/run_context.h"
#include "tools/navhost/scene_listing.h"
#include "tools/navhost/signal_cleanup.h"

namespace navhost {

namespace {

// A new, empty folder under the system's temporary folder, readable by its
// owner only; `cleanup`, when given, watches it from before it exists.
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

StepReport RunStep(const Json& step, std::size_t number, const VerbSpec& verb,
                   RunContext& context) {
  StepReport report;
  report.number = number;
  report.verb = verb.name;
  for (const auto& member : step.items()) {
    if (member.key() != "verb" && member.key() != "expect" && member.key() != "note") {
      report.arguments[member.key()] = member.value();
    }
  }
  if (step.contains("note")) report.note = step["note"].get<std::string>();
  context.SetStepNumber(number);
  zynhost::control::ClearJournal();
  zynhost::control::ClearTrace();
  try {
    report.result = verb.run(step, context);
  } catch (const std::exception& raised) {
    report.error = raised.what();
  }
  for (const auto& entry : zynhost::control::Journal()) report.journal.push_back(LineOf(entry));
  if (step.contains("expect")) {
    const Json& expect = step["expect"];
    report.hasExpect = true;
    const bool raiseExpected = expect.contains("raised") && expect["raised"] == true;
    if (raiseExpected && report.error.empty()) {
      report.mismatches.push_back(
          Mismatch{"raised", true, false, false, "raised: expected true, got false"});
    }
    if (expect.contains("raised") && !raiseExpected && !report.error.empty()) {
      report.mismatches.push_back(
          Mismatch{"raised", false, true, false, "raised: expected false, got true"});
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
  return report;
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

// A scene that could not be built is torn down and checked for leaks like
// any other: the report is the error, with the members of a run's report
// (no step ran) or of a listing.
int ReportUnbuiltScene(const std::string& problem, const Json& scenario, const std::string& source,
                       const RunOptions& options, RunContext& context, std::ostream& out,
                       std::ostream& err) {
  err << source << ": " << problem << "\n";
  zynhost::control::SetJournalOn(false);
  context.Teardown();
  const std::string leaks = zynhost::control::LeakReport();
  if (options.json) {
    Json report = ErrorDocument(problem, source);
    if (scenario.contains("description")) report["description"] = scenario["description"];
    report["leaks"] = LeaksJson();
    if (!options.sceneOnly) {
      report["steps"] = Json::array();
      report["unfired"] = Json::array();
    }
    out << report.dump(2) << "\n";
  } else if (!leaks.empty()) {
    err << "navhost: leak check failed: still alive at exit:\n" << leaks;
  }
  zynhost::control::Reset();
  return kExitFailed;
}

}  // namespace

void SetVariable(const std::string& name, const char* value) {
  zynhost::os::SetEnvironmentValue(name.c_str(), value);
}

int RunScenario(const Json& scenario, const std::string& source, const Registry& registry,
                const RunOptions& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<SettingsFolder> folder;
  try {
    folder = std::make_unique<SettingsFolder>(options.settingsDir, options.removeOnSignal);
  } catch (const std::exception& error) {
    // A folder that cannot be used is a bad command line: nothing has run.
    const std::string problem = std::string("cannot use the settings folder: ") + error.what();
    err << "navhost: " << problem << "\n";
    if (options.json) {
      out << ErrorDocument(problem, source).dump(2) << "\n";
    }
    return kExitBadInput;
  }

  // Everything the host and the library read from the environment is in
  // place before the host starts over and before the library's first call.
  SetVariable("ZYNHOST_SETTINGS_DIR", zynhost::os::PathToUtf8(folder->Path()).c_str());
  if (scenario.contains("env")) {
    for (const auto& member : scenario["env"].items()) {
      const Json& value = member.value();
      SetVariable(member.key(), value.is_null() ? nullptr : value.get<std::string>().c_str());
    }
  }
  zynhost::control::Reset();
  zynhost::control::SetJournalOn(true);
  zynhost::control::SetJournalLimit(kMaxJournalCalls);
  zynhost::control::SetTraceCapture(true);

  bool ok = true;
  std::string failedSteps;
  std::vector<UnfiredFault> unfired;
  std::string stoppedAt;  // why the steps stopped early, or ""
  std::size_t stoppedStep = 0;
  Json steps = Json::array();
  {
    RunContext context;
    for (const SectionSpec* section : registry.Sections()) {
      if (!scenario.contains(section->name)) continue;
      try {
        section->build(scenario[section->name], context);
      } catch (const std::exception& error) {
        return ReportUnbuiltScene(
            "cannot build the section \"" + section->name + "\": " + error.what(), scenario, source,
            options, context, out, err);
      }
    }

    if (options.sceneOnly) return ShowScene(scenario, source, options, *folder, context, out, err);
    if (!options.json) {
      out << "navhost: " << source;
      if (scenario.contains("description"))
        out << ": " << scenario["description"].get<std::string>();
      out << "\n";
    }
    static const Json kNoSteps = Json::array();
    const Json& stepList = scenario.contains("steps") ? scenario["steps"] : kNoSteps;
    for (std::size_t i = 0; i < stepList.size(); ++i) {
      const Json& step = stepList[i];
      const VerbSpec* verb = registry.FindVerb(step["verb"].get<std::string>());
      StepReport report = RunStep(step, i + 1, *verb, context);
      const bool stopped = zynhost::control::JournalIsFull();
      if (stopped) {
        report.raiseExpected = false;
        stoppedStep = i + 1;
        stoppedAt = "navhost: the run stopped at step " + std::to_string(i + 1) +
                    ": its journal passed " + std::to_string(kMaxJournalCalls) + " calls";
      }
      if ((!report.error.empty() && !report.raiseExpected) || !report.mismatches.empty()) {
        ok = false;
        failedSteps += (failedSteps.empty() ? "" : ", ") + std::to_string(i + 1);
      }
      if (!options.picture) report.result.drawing.clear();
      if (options.json) {
        steps.push_back(StepJson(report, options.journal, options.journalPattern));
      } else {
        PrintStepText(out, report, options.journal, options.journalPattern);
      }
      if (stopped) break;
    }
    if (!stoppedAt.empty()) {
      ok = false;
      if (!options.json) err << stoppedAt << "\n";
    }
    // What the teardown releases is not a step's: unjournalled, and never
    // stopped by a full journal.
    zynhost::control::SetJournalOn(false);
    // Faults a step left pending must not reach the teardown.
    SettleFaults(context);
    unfired = UnfiredFaults(context);
    zynhost::control::ClearFaults();
    context.Teardown();
  }

  const std::string leaks = zynhost::control::LeakReport();
  if (!leaks.empty() || !unfired.empty()) ok = false;
  if (options.json) {
    Json report = Document();
    report["source"] = source;
    if (scenario.contains("description")) report["description"] = scenario["description"];
    report["steps"] = steps;
    report["leaks"] = LeaksJson();
    report["unfired"] = Json::array();
    for (const UnfiredFault& fault : unfired) {
      Json item = {{"step", fault.step}};
      if (fault.operation.empty()) {
        item["allocation"] = true;
      } else {
        item["operation"] = fault.operation;
      }
      item["message"] = fault.Text();
      report["unfired"].push_back(item);
    }
    if (!stoppedAt.empty())
      report["stopped"] = {
          {"step", stoppedStep}, {"journalLimit", kMaxJournalCalls}, {"message", stoppedAt}};
    report["ok"] = ok;
    out << report.dump(2) << "\n";
  } else {
    if (!leaks.empty()) err << "navhost: leak check failed: still alive at exit:\n" << leaks;
    for (const UnfiredFault& fault : unfired) out << "navhost: " << fault.Text() << "\n";
    if (ok) {
      out << "navhost: ok\n";
    } else {
      out << "navhost: FAILED"
          << (failedSteps.empty()
                  ? ""
                  : (failedSteps.find(',') == std::string::npos ? ": step " : ": steps ") +
                        failedSteps)
          << (leaks.empty() ? ""
                            : (failedSteps.empty() ? ": " : "; ") + std::string("leaks at exit"))
          << (unfired.empty() ? ""
                              : (failedSteps.empty() && leaks.empty() ? ": " : "; ") +
                                    std::string("faults that never fired"))
          << "\n";
    }
  }
  zynhost::control::Reset();
  return ok ? kExitOk : kExitFailed;
}

}  // namespace navhost
