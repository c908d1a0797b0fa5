// tools/navhost/main.cpp - navhost, the headless navigator host: its command line.
//
// navhost loads the library as the navigator does, with the project's host as
// its platform: it builds the scene a scenario describes, runs its steps and
// prints what each operation returned and did. Exit status: 0 when every
// expectation held and nothing leaked, 1 when one did not, 2 for a bad
// scenario or command line (then nothing has run).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/os/os.h"
#include "tools/navhost/default_scenario.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/scenario.h"
#include "tools/navhost/settings_command.h"

namespace navhost {

namespace {

constexpr const char* kUsage =
    "usage: navhost [--json] [--journal[=PATTERN]] [--settings-dir DIR]        run the default "
    "scenario\n"
    "       navhost run FILE [--json] [--journal[=PATTERN]] [--settings-dir DIR]  run a scenario "
    "(- for stdin)\n"
    "       navhost check FILE [--json]                              only check a scenario\n"
    "       navhost settings ...                                     a settings folder (see "
    "below)\n"
    "       navhost --help | --version\n";

struct CommandLine {
  std::string command;  // "", "run", "check", "settings", "help", "version"
  std::vector<std::string> positional;
  bool json = false;
  bool journal = false;
  std::string journalPattern;
  std::string settingsDir;
};

bool Parse(int argc, char** argv, CommandLine& line, std::string& problem) {
  // As UTF-8 on every system (Windows hands argv over in its ANSI code page).
  std::vector<std::string> arguments = zynhost::os::CommandLineArguments(argc, argv);
  if (!arguments.empty()) arguments.erase(arguments.begin());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (line.command == "settings" && argument != "--settings-dir" && argument != "--json") {
      // The settings command's own words (--preference, --) pass through.
      line.positional.push_back(argument);
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      line.command = "help";
      return true;
    }
    if (argument == "--version") {
      line.command = "version";
      return true;
    }
    if (argument == "--json") {
      line.json = true;
      continue;
    }
    if (argument == "--journal") {
      line.journal = true;
      continue;
    }
    if (argument.rfind("--journal=", 0) == 0) {
      line.journal = true;
      line.journalPattern = argument.substr(10);
      if (line.journalPattern.empty()) {
        problem = "--journal= needs a pattern (--journal alone shows every call)";
        return false;
      }
      continue;
    }
    if (argument == "--settings-dir") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        problem = "--settings-dir needs a folder";
        return false;
      }
      line.settingsDir = arguments[++i];
      continue;
    }
    if (argument.size() > 1 && argument[0] == '-') {
      problem = "unknown option \"" + argument + "\"";
      return false;
    }
    if (line.command.empty() && line.positional.empty()) {
      if (argument == "run" || argument == "check" || argument == "settings") {
        line.command = argument;
        continue;
      }
      problem = "unknown command \"" + argument + "\"";
      return false;
    }
    line.positional.push_back(argument);
  }
  if (line.command == "run" || line.command == "check") {
    if (line.positional.size() != 1) {
      problem = line.command + " takes one scenario file";
      return false;
    }
  }
  if (line.command == "check" && (line.journal || !line.settingsDir.empty())) {
    problem = "check runs nothing: --journal and --settings-dir do not apply";
    return false;
  }
  return true;
}

// Whether --json is among the arguments, wherever parsing stopped.
bool WantsJson(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--json") return true;
  }
  return false;
}

void PrintHelp(std::ostream& out) {
  out << "navhost " << NAVHOST_VERSION
      << ": the headless navigator host. It loads a scenario, builds its scene in the host,\n"
         "runs its steps through the library and prints what each returned and did.\n\n"
      << kUsage << "\n"
      << SettingsUsage()
      << "\nexit status: 0 all expectations held, 1 a mismatch, an unexpected raise, a fault that\n"
         "never fired, a full journal or a leak, 2 a bad scenario or command line (nothing ran).\n"
         "\nscenario sections:\n"
         "  description  a text shown at the start of the run\n"
         "  env          {\"NAME\": \"text\" or null}: set before the library is first called\n";
  const Registry& registry = Registry::Get();
  for (const SectionSpec* section : registry.Sections()) {
    out << "  " << section->name
        << std::string(section->name.size() < 12 ? 12 - section->name.size() : 1, ' ') << " "
        << section->summary << "\n";
  }
  out << "  steps        [{\"verb\": ..., arguments..., \"expect\": {...}, \"note\": "
         "...}]\n\nverbs:\n";
  std::string group;
  for (const VerbSpec& verb : registry.Verbs()) {
    if (verb.group != group) {
      group = verb.group;
      out << " " << group << ":\n";
    }
    out << "  " << verb.name << ": " << verb.summary << "\n";
    for (const ArgSpec& arg : verb.args) {
      out << "      " << arg.name << (arg.required ? "" : " (optional)") << ": " << arg.help
          << "\n";
    }
    std::string results = verb.hasStatus ? "status" : "";
    for (const std::string& result : verb.results)
      results += (results.empty() ? "" : ", ") + result;
    if (!results.empty()) out << "      results: " << results << "\n";
  }
}

bool ReadScenario(const std::string& file, std::string& text, std::string& problem) {
  if (file == "-") {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    text = buffer.str();
    return true;
  }
  std::ifstream in(zynhost::os::PathFromUtf8(file), std::ios::binary);
  if (!in) {
    problem = "cannot open the scenario file";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

void ReportDiagnostics(const Diagnostics& diagnostics, const std::string& source, bool json) {
  std::cerr << diagnostics.Format(source);
  if (!json) return;
  Json report = {{"source", source}, {"ok", false}, {"errors", Json::array()}};
  for (const Diagnostic& item : diagnostics.Items()) {
    Json error = {{"message", item.message}};
    if (item.line > 0) {
      error["line"] = item.line;
      error["column"] = item.column;
    } else {
      error["pointer"] = item.pointer;
    }
    report["errors"].push_back(error);
  }
  std::cout << report.dump(2) << "\n";
}

int Main(int argc, char** argv) {
  CommandLine line;
  std::string problem;
  if (!Parse(argc, argv, line, problem)) {
    std::cerr << "navhost: " << problem << "\n" << kUsage;
    if (WantsJson(argc, argv)) {
      std::cout
          << Json({{"ok", false}, {"errors", Json::array({Json({{"message", problem}})})}}).dump(2)
          << "\n";
    }
    return kExitBadInput;
  }
  if (line.command == "help") {
    PrintHelp(std::cout);
    return kExitOk;
  }
  if (line.command == "version") {
    std::cout << "navhost " << NAVHOST_VERSION << "\n";
    return kExitOk;
  }
  if (line.command == "settings") {
    return SettingsCommand(line.positional, line.settingsDir, line.json, std::cout, std::cerr);
  }

  std::string source = "<default scenario>";
  std::string text = DefaultScenario();
  if (line.command == "run" || line.command == "check") {
    source = line.positional[0] == "-" ? "<stdin>" : line.positional[0];
    if (!ReadScenario(line.positional[0], text, problem)) {
      std::cerr << source << ": error: " << problem << "\n";
      return kExitBadInput;
    }
  }
  const Registry& registry = Registry::Get();
  Diagnostics diagnostics;
  Json scenario;
  if (ParseScenario(text, scenario, diagnostics)) CheckScenario(scenario, registry, diagnostics);
  if (!diagnostics.Empty()) {
    ReportDiagnostics(diagnostics, source, line.json);
    return kExitBadInput;
  }
  if (line.command == "check") {
    const std::size_t steps = scenario.contains("steps") ? scenario["steps"].size() : 0;
    if (line.json) {
      std::cout << Json({{"source", source}, {"ok", true}, {"steps", steps}}).dump(2) << "\n";
    } else {
      std::cout << source << ": ok (" << steps << (steps == 1 ? " step" : " steps") << ")\n";
    }
    return kExitOk;
  }
  RunOptions options;
  options.json = line.json;
  options.journal = line.journal;
  options.journalPattern = line.journalPattern;
  options.settingsDir = line.settingsDir;
  options.removeOnSignal = true;
  return RunScenario(scenario, source, registry, options, std::cout, std::cerr);
}

}  // namespace

}  // namespace navhost

int main(int argc, char** argv) { return navhost::Main(argc, argv); }
