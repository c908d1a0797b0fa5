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
#include "tools/navhost/output.h"
#include "tools/navhost/run_context.h"

namespace navhost {

namespace {

// A new, empty folder under the system's temporary folder.
std::filesystem::path MakeTemporaryFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path folder =
        base / ("navhost-" + std::to_string(random() % 1000000000ULL));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error)
      throw std::filesystem::filesystem_error("cannot make a temporary folder", base, error);
  }
}

// The settings folder of the run; removes a temporary one when it goes.
class SettingsFolder {
 public:
  explicit SettingsFolder(const std::string& given) {
    if (given.empty()) {
      path_ = MakeTemporaryFolder();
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
  std::filesystem::path path_;
  bool temporary_ = false;
};

std::string CallText(const zynhost::control::JournalEntry& entry) {
  std::string text = entry.call + "(";
  for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
    text += (i == 0 ? "" : ", ") + entry.arguments[i];
  }
  return text + ")";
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
  for (const auto& entry : zynhost::control::Journal()) report.journal.push_back(CallText(entry));
  if (step.contains("expect")) {
    const Json& expect = step["expect"];
    report.hasExpect = true;
    const bool raiseExpected = expect.value("raised", false);
    if (raiseExpected && report.error.empty()) {
      report.mismatches.push_back("raised: expected true, got false");
    }
    if (expect.contains("raised") && !raiseExpected && !report.error.empty()) {
      report.mismatches.push_back("raised: expected false, got true");
    }
    report.raiseExpected = raiseExpected;
    std::vector<std::string> results = CompareExpectations(expect, report.result);
    if (report.error.empty()) {
      report.mismatches.insert(report.mismatches.end(), results.begin(), results.end());
    }
  }
  return report;
}

}  // namespace

void SetVariable(const std::string& name, const char* value) {
  zynhost::os::SetEnvironmentValue(name.c_str(), value);
}

int RunScenario(const Json& scenario, const std::string& source, const Registry& registry,
                const RunOptions& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<SettingsFolder> folder;
  try {
    folder = std::make_unique<SettingsFolder>(options.settingsDir);
  } catch (const std::exception& error) {
    // A folder that cannot be used is a bad command line: nothing has run.
    const std::string problem = std::string("cannot use the settings folder: ") + error.what();
    err << "navhost: " << problem << "\n";
    if (options.json) {
      out << Json({{"source", source},
                   {"ok", false},
                   {"errors", Json::array({Json({{"message", problem}})})}})
                 .dump(2)
          << "\n";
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
  zynhost::control::SetTraceCapture(true);

  bool ok = true;
  std::string failedSteps;
  std::vector<std::string> unfired;
  Json steps = Json::array();
  {
    RunContext context;
    for (const SectionSpec* section : registry.Sections()) {
      if (!scenario.contains(section->name)) continue;
      try {
        section->build(scenario[section->name], context);
      } catch (const std::exception& error) {
        const std::string problem =
            "cannot build the section \"" + section->name + "\": " + error.what();
        err << source << ": " << problem << "\n";
        if (options.json) {
          out << Json({{"source", source}, {"ok", false}, {"error", problem}}).dump(2) << "\n";
        }
        context.Teardown();
        zynhost::control::Reset();
        return kExitFailed;
      }
    }

    if (!options.json) {
      out << "navhost: " << source;
      if (scenario.contains("description"))
        out << ": " << scenario["description"].get<std::string>();
      out << "\n";
    }
    const Json& stepList = scenario.contains("steps") ? scenario["steps"] : Json::array();
    for (std::size_t i = 0; i < stepList.size(); ++i) {
      const Json& step = stepList[i];
      const VerbSpec* verb = registry.FindVerb(step["verb"].get<std::string>());
      StepReport report = RunStep(step, i + 1, *verb, context);
      if ((!report.error.empty() && !report.raiseExpected) || !report.mismatches.empty()) {
        ok = false;
        failedSteps += (failedSteps.empty() ? "" : ", ") + std::to_string(i + 1);
      }
      if (options.json) {
        steps.push_back(StepJson(report, options.journal));
        continue;
      }
      PrintStepText(out, report, options.journal);
    }
    // Faults a step left pending must not reach the teardown.
    SettleFaults(context);
    unfired = UnfiredFaults(context);
    zynhost::control::ClearFaults();
    context.Teardown();
  }

  const std::string leaks = zynhost::control::LeakReport();
  if (!leaks.empty() || !unfired.empty()) ok = false;
  if (options.json) {
    Json report = Json::object();
    report["source"] = source;
    if (scenario.contains("description")) report["description"] = scenario["description"];
    report["steps"] = steps;
    report["leaks"] = leaks;
    report["unfired"] = unfired;
    report["ok"] = ok;
    out << report.dump(2) << "\n";
  } else {
    if (!leaks.empty()) err << "navhost: leak check failed: still alive at exit:\n" << leaks;
    for (const std::string& fault : unfired) out << "navhost: " << fault << "\n";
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
