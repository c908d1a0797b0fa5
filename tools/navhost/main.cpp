// tools/navhost/main.cpp - navhost, the headless navigator host: its command line.
//
// navhost loads the library as the navigator does, with the project's host as
// its platform: it builds the scene a scenario describes, runs its steps and
// prints what each operation returned and did. Exit status: 0 when every
// expectation held and nothing leaked, 1 when one did not, 2 for a bad
// scenario or command line (then nothing has run), 3 when the output could
// not be written.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/os/os.h"
#include "tools/navhost/bounds.h"
#include "tools/navhost/checked_output.h"
#include "tools/navhost/ci_reports.h"
#include "tools/navhost/default_scenario.h"
#include "tools/navhost/diff_command.h"
#include "tools/navhost/html_report.h"
#include "tools/navhost/output.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/report_schema.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/scenario.h"
#include "tools/navhost/schema.h"
#include "tools/navhost/settings_command.h"
#include "tools/navhost/suite.h"
#include "tools/navhost/sweep.h"
#include "tools/navhost/update.h"

namespace navhost {

namespace {

// This text is printed on standard error after a refused command line and also inside the full
// help, so a change to an option has to be made here once for both. PrintHelp adds the longer
// descriptions after it.
constexpr const char* kUsage =
    "usage: navhost [--json] [--journal[=PATTERN]] [--settings-dir DIR] [--no-picture]\n"
    "                                                                run the default scenario\n"
    "       navhost run FILE [--json] [--journal[=PATTERN]] [--settings-dir DIR]  run a scenario "
    "(- for stdin)\n"
    "       navhost run FILE|FOLDER... [-j N] [options as above]     run a suite: each scenario "
    "apart\n"
    "       navhost run ... [--tap] [--junit FILE] [--json-file FILE]  reports for CI\n"
    "       navhost run --update[=journal] [--step N,...|NOTE] [--force] FILE|FOLDER...\n"
    "                                                                write what the run observed "
    "into expect\n"
    "       navhost diff A.json B.json                               what differs between two "
    "run --json reports\n"
    "       navhost run ... [--html FILE]                            a report page to look at\n"
    "       navhost check FILE [--json]                              only check a scenario\n"
    "       navhost show FILE [--json]                               the scene it builds, before "
    "any step\n"
    "       navhost settings ...                                     a settings folder (see "
    "below)\n"
    "       navhost sweep FILE [--step N] [--allocations] [-j N] [--json] ...  each platform call "
    "failed in turn\n"
    "       navhost schema [--report]                                the scenario format (or the "
    "run --json report) as a JSON Schema\n"
    "       navhost help [VERB | show | settings | update | diff | sweep]  one verb's arguments "
    "and results\n"
    "       navhost --help | --version\n"
    "options take their value as --opt=VALUE or --opt VALUE; -- ends the options\n";

// Parse fills this and Main reads it. The defaults mean "not given": an empty text, or 0 for jobs,
// is how the later checks tell that an option was absent, so an option that takes a value must
// refuse an empty one. Besides the names listed at the field, command also takes "schema", "diff"
// and the internal "settings-help", which stands for "settings --help".
struct CommandLine {
  std::string command;  // "", "run", "check", "show", "settings", "help", "version"
  std::vector<std::string> positional;
  bool json = false;
  bool journal = false;
  std::string journalPattern;
  std::string settingsDir;
  bool picture = true;
  std::size_t jobs = 0;  // 0: as many as the system has processors
  bool tap = false;
  bool strict = false;
  bool report = false;             // "schema --report"
  std::string junit;               // the JUnit XML file to write, or ""
  std::string jsonFile;            // the file to write the JSON report to, or ""
  std::string html;                // the HTML page to write, or ""
  std::vector<std::string> given;  // the options with a value seen so far
  std::string update;              // "run --update": "expect", or "journal" for the calls too
  bool force = false;              // --update even on CI
  std::string steps;               // --step: the steps --update rewrites
};

// Parse accepts a word as the command when it is in this list, and offers near matches from it.
// "sweep" is not here because Main hands it to its own parser before Parse runs.
const std::vector<std::string> kCommands = {"run",  "check",  "show", "settings",
                                            "help", "schema", "diff"};
// The list serves the suggestions for a mistyped option and decides nothing about what is
// accepted; that is the chain of tests in TakeOption. A new option needs a branch there, and an
// entry here to be suggested.
const std::vector<std::string> kOptions = {
    "--json",    "--journal", "--settings-dir", "--no-picture", "--jobs", "--tap",
    "--strict",  "--report",  "--junit",        "--json-file",  "--html", "--help",
    "--version", "--update",  "--force",        "--step"};

// The most scenarios a suite runs at once.
constexpr std::size_t kMaxJobs = 1024;

// The number of "-j N": a whole number from 1 to kMaxJobs, or 0.
std::size_t JobsOf(const std::string& text) {
  // The limit of four digits keeps std::stoul from overflowing and throwing. So "0016" gives 16
  // and "1024" gives 1024, while "1025" fails the range test below and "00016" is refused for its
  // length; both give 0, which the caller reports.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const std::size_t jobs = std::stoul(text);
  return jobs <= kMaxJobs ? jobs : 0;
}

// Takes the option `argument` (GNU style: "--name", "--name=value", or
// "--settings-dir VALUE"), moving `i` past a value that follows it. False,
// with a message, for an unknown option or a value that is missing or not
// taken.
bool TakeOption(const std::vector<std::string>& arguments, std::size_t& i, CommandLine& line,
                std::string& problem) {
  // A copy, because the short form of --jobs is rewritten here while the list of arguments stays
  // as it was given.
  std::string argument = arguments[i];
  // "-jN" and "-j N" are "--jobs=N" and "--jobs N".
  if (argument.rfind("-j", 0) == 0) {
    // The rewrite comes before the name is split off, so the rest of the function knows one
    // spelling only: "-j8" becomes "--jobs=8", and a bare "-j" becomes "--jobs" with its value in
    // the next argument. The test is on the prefix, so "-jx" becomes "--jobs=x" and is refused as
    // a bad number.
    argument = argument.size() > 2 ? "--jobs=" + argument.substr(2) : "--jobs";
  }
  // The first '=' ends the name and later ones belong to the value: "--journal=a=b" is the name
  // "--journal" with the value "a=b". Without an '=', equals is npos and substr takes the whole
  // argument as the name.
  const std::size_t equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  const bool hasValue = equals != std::string::npos;
  const std::string value = hasValue ? argument.substr(equals + 1) : "";
  if (name == "--journal" || name == "--settings-dir" || name == "--jobs" || name == "--junit" ||
      name == "--json-file" || name == "--html" || name == "--update" || name == "--step") {
    // One value each: a second would silently win over the first.
    if (std::find(line.given.begin(), line.given.end(), name) != line.given.end()) {
      // Because "-j" has been rewritten by now, "-j4 --jobs=2" counts as the same option twice.
      // Plain switches such as --json are not recorded and may be repeated.
      problem = name + " is given twice";
      return false;
    }
    line.given.push_back(name);
  }
  if ((name == "--help" || name == "-h" || name == "--version" || name == "--json" ||
       name == "--no-picture" || name == "--tap" || name == "--strict" || name == "--report" ||
       name == "--force") &&
      hasValue) {
    // An unknown option with a value does not end here; it falls through to the last branch and
    // gets the "unknown option" message.
    problem = name + " takes no value";
    return false;
  }
  if (name == "--help" || name == "-h") {
    // After "settings", help means that command's own usage, so it gets a command name of its own.
    // Parse tests for that name to stop reading at once.
    line.command = line.command == "settings" ? "settings-help" : "help";
  } else if (name == "--version") {
    line.command = "version";
  } else if (name == "--json") {
    line.json = true;
  } else if (name == "--no-picture") {
    line.picture = false;
  } else if (name == "--journal") {
    // The pattern is taken only from after the '=', since --journal may stand alone. With
    // "--journal X" the X is left in place and Parse reads it as the next argument.
    line.journal = true;
    line.journalPattern = value;
    if (hasValue && value.empty()) {
      problem = "--journal= needs a pattern (--journal alone shows every call)";
      return false;
    }
  } else if (name == "--tap") {
    line.tap = true;
  } else if (name == "--strict") {
    line.strict = true;
  } else if (name == "--report") {
    line.report = true;
  } else if (name == "--force") {
    line.force = true;
  } else if (name == "--update") {
    // As with --journal, the value must follow an '=', so that in "--update a.json" the file stays
    // a positional argument. The stored text is "expect" or "journal", and an empty one keeps
    // meaning that no update was asked for.
    line.update = hasValue ? value : "expect";
    if (line.update != "expect" && line.update != "journal") {
      problem = R"(--update takes no value or "journal" (got ")" + OneLine(value) + "\")";
      return false;
    }
  } else if (name == "--step") {
    // Advancing i here consumes the value: Parse's loop goes on after it and does not see it as a
    // file. At the end of the list there is nothing to take, and the empty text leads to the
    // message below.
    line.steps = hasValue ? value : (i + 1 < arguments.size() ? arguments[++i] : "");
    if (line.steps.empty()) {
      problem = "--step needs step numbers (2,5) or a text of their notes";
      return false;
    }
  } else if (name == "--junit" || name == "--json-file" || name == "--html") {
    // One branch serves the three report files, with a reference to the field the name selects. A
    // missing next argument and an empty value as in "--junit=" both leave the field empty and are
    // refused together, which keeps an empty field meaning "no such report".
    std::string& file =
        name == "--junit" ? line.junit : (name == "--html" ? line.html : line.jsonFile);
    if (!hasValue && i + 1 < arguments.size()) file = arguments[++i];
    if (hasValue) file = value;
    if (file.empty()) {
      problem = name + " needs a file";
      return false;
    }
  } else if (name == "--jobs") {
    const std::string jobs = hasValue ? value : (i + 1 < arguments.size() ? arguments[++i] : "");
    line.jobs = JobsOf(jobs);
    // JobsOf gives 0 for whatever it refuses, so a jobs count of 0 after parsing can only mean
    // that the option was not given; the callers then choose the default.
    if (line.jobs == 0) {
      problem = "-j needs a number of scenarios to run at once, from 1 to " +
                std::to_string(kMaxJobs) + " (got \"" + OneLine(jobs) + "\")";
      return false;
    }
  } else if (name == "--settings-dir") {
    // The same two forms as the report files: the next argument when there is no '=', else the
    // text after it. An empty folder is refused because an empty settingsDir stands for the option
    // not being given.
    if (!hasValue && i + 1 < arguments.size()) line.settingsDir = arguments[++i];
    if (hasValue) line.settingsDir = value;
    if (line.settingsDir.empty()) {
      problem = "--settings-dir needs a folder";
      return false;
    }
  } else {
    problem = "unknown option \"" + name + "\"" + DidYouMean(name, kOptions);
    return false;
  }
  return true;
}

// Works in two passes. The loop sorts the arguments into the command, its options and its
// positional arguments; then the tests after it refuse combinations that make no sense. Those
// tests have to wait for the end of the loop because options may stand before the command, as in
// "--json run a.json". The first problem found ends the parse with its message in `problem`.
bool Parse(int argc, char** argv, CommandLine& line, std::string& problem) {
  // As UTF-8 on every system (Windows hands argv over in its ANSI code page).
  std::vector<std::string> arguments = zynhost::os::CommandLineArguments(argc, argv);
  // The first entry is the program's own name. The test matters because a process can be started
  // with no arguments at all, not even that one.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  bool optionsEnded = false;  // after "--", or after the values of "settings set"
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is no option, as it names standard input; that is why the length must be more
    // than one. Once options have ended, a text such as "-5" is an ordinary argument.
    const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (line.command == "settings" && option) {
      const std::string name = argument.substr(0, argument.find('='));
      if (name == "--settings-dir" || name == "--json" || name == "--help" || name == "-h") {
        // TakeOption may advance i past a value, so `argument` must not be relied on after this
        // call to be the argument at i.
        if (!TakeOption(arguments, i, line, problem)) return false;
        if (line.command == "settings-help") return true;
        continue;
      }
      // The settings command's own words (--preference, and the "--" before
      // the values, after which everything is a value) pass through.
      optionsEnded = argument == "--";
      // With "settings ... -- -5" the "--" is itself passed on and ends the options, so "-5"
      // reaches the settings command as a value. Another unknown word with a dash is passed on too
      // but leaves options open, so a later --json is still taken here.
      line.positional.push_back(argument);
      continue;
    }
    if (option && argument == "--") {
      // Outside the settings command the "--" is dropped, which lets a file whose name starts with
      // a dash be given after it.
      optionsEnded = true;
      continue;
    }
    if (option) {
      if (!TakeOption(arguments, i, line, problem)) return false;
      // Returning here skips the rest of the arguments and the combination tests below, so
      // "--version --bogus" still prints the version.
      if (line.command == "help" || line.command == "version") return true;
      continue;
    }
    if (line.command.empty() && line.positional.empty()) {
      // The first argument that is no option must be a command. A scenario file therefore needs
      // "run" before it; with no such word the command stays empty, which means the default
      // scenario.
      if (std::find(kCommands.begin(), kCommands.end(), argument) != kCommands.end()) {
        line.command = argument;
        continue;
      }
      problem = "unknown command \"" + argument + "\"" + DidYouMean(argument, kCommands);
      return false;
    }
    line.positional.push_back(argument);
  }
  // NamesASuite and Main read the first positional argument without testing that there is one, so
  // they depend on this check and the next. DiffCommand's two arguments depend in the same way on
  // the check for diff further down.
  if (line.command == "run" && line.positional.empty()) {
    problem = "run takes scenario files or folders";
    return false;
  }
  if ((line.command == "check" || line.command == "show") && line.positional.size() != 1) {
    problem = line.command + " takes one scenario file";
    return false;
  }
  if (line.jobs != 0 && line.command != "run") {
    problem = "-j applies to run only";
    return false;
  }
  // The empty command is let through because it runs a scenario too, the default one. The test for
  // -j above has no such exception, as there is a single scenario to run.
  if ((line.tap || line.strict || !line.junit.empty() || !line.jsonFile.empty() ||
       !line.html.empty()) &&
      line.command != "run" && !line.command.empty()) {
    problem =
        "--strict, --tap, --junit, --json-file and --html concern a run: they apply to run only";
    return false;
  }
  if ((!line.update.empty() || line.force || !line.steps.empty()) && line.command != "run") {
    problem = "--update, --step and --force apply to run only";
    return false;
  }
  // The test before this one has already limited these options to run, so here only their partner
  // --update can be missing.
  if (line.update.empty() && (line.force || !line.steps.empty())) {
    problem = "--step and --force go with --update";
    return false;
  }
  // --json-file is not in this list: the update path in Main hands its document to
  // WriteReportFiles, so that file can still be written.
  if (!line.update.empty() &&
      (line.json || line.tap || !line.junit.empty() || !line.html.empty())) {
    problem =
        "--update lists what it rewrote as text: --json, --tap, --junit and --html do not apply";
    return false;
  }
  // "-" is looked for among all the files, not just when it stands alone, since a suite may name
  // it between others.
  if (!line.update.empty() &&
      std::find(line.positional.begin(), line.positional.end(), "-") != line.positional.end()) {
    problem = "--update rewrites scenario files: standard input cannot be updated";
    return false;
  }
  if (line.command == "diff" && line.positional.size() != 2) {
    problem = "diff takes two run --json reports";
    return false;
  }
  if (line.report && line.command != "schema") {
    problem = "--report applies to schema only";
    return false;
  }
  // WriteReportFiles output can be combined with either of them, as it goes to files; these two
  // compete for the one stream.
  if (line.tap && line.json) {
    problem = "--tap and --json each choose what standard output holds: give one";
    return false;
  }
  if (line.command == "help" && line.positional.size() > 1) {
    problem = R"(help takes one verb, "show", "settings", "update", "diff" or "sweep")";
    return false;
  }
  // Refusing these is deliberate: taken in silence, they would suggest that something had been run
  // with them.
  if (line.command == "check" && (line.journal || !line.settingsDir.empty())) {
    problem = "check runs nothing: --journal and --settings-dir do not apply";
    return false;
  }
  if (line.command == "show" && (line.journal || !line.settingsDir.empty() || !line.picture)) {
    problem = "show runs no step: --journal, --settings-dir and --no-picture do not apply";
    return false;
  }
  return true;
}

// Whether --json is among the arguments, wherever parsing stopped.
bool WantsJson(int argc, char** argv) {
  // Used when Parse has failed, possibly before it reached --json: for "run --bogus --json" the
  // field in CommandLine is still false, yet a script reading standard output expects a JSON error
  // document.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--json") return true;
  }
  return false;
}

// Prints one verb in the layout shared by the full help and "help VERB". A verb that has a status
// lists it before its other results, as in "status, a, b"; without one the list is "a, b", and
// with neither the results line is left out.
void PrintVerb(std::ostream& out, const VerbSpec& verb) {
  out << "  " << verb.name << ": " << verb.summary << "\n";
  for (const ArgSpec& arg : verb.args) {
    out << "      " << arg.name << (arg.required ? "" : " (optional)") << ": " << arg.help << "\n";
  }
  std::string results = verb.hasStatus ? "status" : "";
  for (const std::string& result : verb.results) results += (results.empty() ? "" : ", ") + result;
  if (!results.empty()) out << "      results: " << results << "\n";
}

// What --journal prints and how it names things, and the bounds of a run.
void PrintJournalHelp(std::ostream& out) {
  // The limits at the end are built from the constants that the tool enforces, so the help follows
  // when a bound is changed.
  out << "\njournal (--journal): under each step, the platform calls the library made during it,\n"
         "in order, one a line as  Class::Operation(arguments) -> result\n"
         "  names   an occurrence by its path from the top of its tree, as expect spells it\n"
         "          (/Car/Axle.1); a component, editor, window, document, adapter or repository\n"
         "          by its scenario name (Car, Main, Nav, QXRNavigator); an object the scenario\n"
         "          did not name by its platform class and a serial counted from 1 in the run,\n"
         "          in the order the journal meets it (ZYNCSO #1); null for none\n"
         "  result  after \" -> \", what the call gave back: a status by name (S_OK, E_FAIL,\n"
         "          0x...) and, when it succeeded, the object or list it handed back through\n"
         "          an out-parameter (S_OK, /Car); an object; a list as [names] (the first 10,\n"
         "          then +N more); a number; \"raised\" when the call raised. A call that gives\n"
         "          nothing back (a constructor, a void operation) has no \" -> \"\n"
         "  --journal=PATTERN  prints only the lines PATTERN matches ('*' stands for any text;\n"
         "          a pattern without '*' matches the lines containing it): --journal=ReadAttr,\n"
         "          --journal='* -> E_*'; the step's count of calls stays whole\n"
         "  expect  \"journal\": [...] lists calls the step makes in that order, each as\n"
         "          Class::Operation, with its (arguments), and either with \" -> RESULT\"\n"
         "\nlimits: a scenario holds at most "
      << (kMaxScenarioBytes >> 20U)
      << " MiB (a larger file or standard input is refused unread, exit 2);\n"
         "arrays and objects nest at most "
      << kMaxNesting
      << " levels in a scenario (deeper is a syntax\n"
         "error, exit 2); a tree expands to at most "
      << kMaxOccurrences
      << " occurrences and a structure's trees\n"
         "to at most "
      << kMaxPathElements << " path elements (more fails check, exit 2); a run makes at most "
      << kMaxJournalCalls
      << "\njournalled platform calls (the call past the bound raises and the run stops at that\n"
         "step, exit 1).\n";
}

// Writes the whole help in one go, from fixed texts and from the registry. The sections and verbs
// come from their specifications, so one added to the registry shows up here without an edit; the
// description, env and steps entries are written out by hand around them.
void PrintHelp(std::ostream& out) {
  out << "navhost " << NAVHOST_VERSION
      << ": the headless navigator host. It loads a scenario, builds its scene in the host,\n"
         "runs its steps through the library and prints what each returned and did.\n\n"
      << kUsage << "\n"
      << SettingsUsage()
      << "\nexit status: 0 all expectations held, 1 a mismatch, an unexpected raise, a fault that\n"
         "never fired, a full journal or a leak, 2 a bad scenario or command line (nothing ran),\n"
         "3 the output could not be written whole (a full device, a closed pipe; one line on\n"
         "standard error says why), or run --update could not rewrite a scenario.\n";
  out << "\nsuite: navhost run FILE|FOLDER|-... runs each scenario (every *.json under a folder, "
         "in\n"
         "sorted order; - once, for standard input) in a navhost process of its own, on a host "
         "and\n"
         "a settings folder of its own, up to -j N at once (default: the processors, "
      << DefaultJobs()
      << " here),\n"
         "and prints their reports whole in input order, then one line \"N passed, N failed\".\n"
         "Every scenario is checked before any runs: when one is bad, none runs (exit 2). Exit 1\n"
         "when any failed, 0 when all passed. With --settings-dir the scenarios share that folder\n"
         "and run one at a time, in input order. With --json the suite is one document:\n"
         "{\"format\", \"scenarios\": [each run's report], \"passed\", \"failed\", \"ok\"}. One "
         "FILE alone\n"
         "runs in this process and prints its report as before, with no closing line.\n"
         "\nreports (run, one scenario or a suite):\n"
         "  --tap              standard output is TAP version 13: one test point per step, a YAML\n"
         "                     block (message, expect, got, at, pointer) under each failure, one\n"
         "                     more failed point for what failed outside the steps; plan last\n"
         "  --junit FILE       also writes JUnit XML: a testsuite per scenario file, a testcase "
         "per\n"
         "                     step (\"step N: verb: note\"), a failure with each mismatch's "
         "place,\n"
         "                     expected and actual value; the step's journal as its system-out\n"
         "                     with --journal\n"
         "  --json-file FILE   also writes the run's --json document (one scenario)\n"
         "  --html FILE        also writes one page to open in a browser, standing alone (inline\n"
         "                     style and script, nothing fetched): each scenario and step with "
         "its\n"
         "                     status, each expectation's expected and actual value side by side,\n"
         "                     the journal (with --journal) under a filter box, a highlight's\n"
         "                     trees as branches that open and close with the lit occurrences\n"
         "                     marked and a box that finds one by name; a value shows its first\n"
         "                     "
      << kHtmlValueChars << " characters, a step's journal its first " << kHtmlJournalCalls
      << " calls\n"
         "  --strict           a step fails when its expect leaves a result (or its status)\n"
         "                     unasserted, naming those left; without it the text marks them\n"
         "                     under a step that has an expect (\"unasserted\")\n"
         "A report file that cannot be written is an output error (exit 3).\n";
  out << "\n" << kUpdateHelp << "\n" << kDiffHelp;
  out << "\n";
  PrintSweepHelp(out);
  PrintJournalHelp(out);
  out << "\nscenario sections:\n"
         "  description  a text shown at the start of the run\n"
         "  env          {\"NAME\": \"text\" or null}: set before the library is first called\n";
  const Registry& registry = Registry::Get();
  // Names are padded to a column of 12 and then one more space. A name of 5 characters gets 7 and
  // 1; one of 14 gets 1 and 1, so it still stands apart from its summary. The size is compared
  // first because 12 minus a longer unsigned length would wrap to a huge count.
  for (const SectionSpec* section : registry.Sections()) {
    out << "  " << section->name
        << std::string(section->name.size() < 12 ? 12 - section->name.size() : 1, ' ') << " "
        << section->summary << "\n";
  }
  out << "  steps        [{\"verb\": ..., arguments..., \"expect\": {...}, \"note\": "
         "...}]\n"
         "               a step with \"todo\": \"why\" is expected to fail: a known failure while "
         "it\n"
         "               fails (TAP # TODO, JUnit skipped); once it passes it fails the run with\n"
         "               \"passes now: remove todo\"\n\nverbs:\n";
  std::string group;
  for (const VerbSpec& verb : registry.Verbs()) {
    // A heading is printed when the group differs from that of the verb before, so the verbs of
    // one group must be adjacent in the registry's list or their heading appears more than once.
    if (verb.group != group) {
      group = verb.group;
      out << " " << group << ":\n";
    }
    PrintVerb(out, verb);
  }
}

// Kept apart from the general usage, as it is the whole answer to "help show".
constexpr const char* kShowUsage =
    "usage: navhost show FILE [--json]\n"
    "  builds the scene of the scenario FILE (- for stdin) in the host, as a run does, and lists\n"
    "  it before any step, running none: each navigator tree with its occurrences named as\n"
    "  \"expect\" and the journal name them (/Car/Axle.1, or Tree:/Car/Axle.1 with several "
    "trees),\n"
    "  their PLM types and PLM-root marks; component sets; editors with their active paths and\n"
    "  selections; windows, their editors and 3D roots; adapters; the repositories as stored.\n"
    "  A bad scenario exits 2 as check does; a leak or a refused repository file exits 1.\n";

// "navhost help WHAT": one verb, the show command or the settings command.
int PrintHelpOn(const std::string& what, std::ostream& out, std::ostream& err) {
  // The fixed topics are tested before the registry, so a scenario verb with one of these names
  // could not be looked up through help. An unknown word gives the bad-input status and a
  // suggestion on the error stream, leaving the output stream empty.
  if (what == "settings") {
    out << SettingsUsage();
    return kExitOk;
  }
  if (what == "show") {
    out << kShowUsage;
    return kExitOk;
  }
  if (what == "update" || what == "diff") {
    out << (what == "update" ? kUpdateHelp : kDiffHelp);
    return kExitOk;
  }
  if (what == "sweep") {
    PrintSweepHelp(out);
    return kExitOk;
  }
  const Registry& registry = Registry::Get();
  const VerbSpec* verb = registry.FindVerb(what);
  if (verb == nullptr) {
    err << "navhost help: no verb \"" << OneLine(what) << "\""
        << DidYouMean(what, registry.VerbNames()) << " (navhost --help lists the verbs)\n";
    return kExitBadInput;
  }
  out << verb->group << ":\n";
  PrintVerb(out, *verb);
  return kExitOk;
}

// "it is larger than 64 MiB (67108864 bytes), ...".
std::string TooLarge() {
  // Shifting right by 20 divides by 1048576, which turns 67108864 bytes into 64. The exact count
  // follows it because the shift drops a remainder.
  return "cannot read the scenario: it is larger than " + std::to_string(kMaxScenarioBytes >> 20U) +
         " MiB (" + std::to_string(kMaxScenarioBytes) + " bytes), the most a scenario may hold";
}

// Reads `in` to its end into `text`, but never more than the bound: false
// for a stream that holds more.
bool ReadBounded(std::istream& in, std::string& text, std::string& problem) {
  text.clear();
  char buffer[1 << 16];
  // The last block is usually short: read then reports failure although it delivered bytes, and
  // gcount is what keeps them from being lost. The following read delivers none and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto count = static_cast<std::size_t>(in.gcount());
    // Tested before appending, so the text does not grow past the bound. This is the check that
    // holds for standard input, and for a path that gives no size beforehand, such as a pipe.
    if (text.size() + count > kMaxScenarioBytes) {
      problem = TooLarge();
      return false;
    }
    text.append(buffer, count);
  }
  return true;
}

// Reads a scenario from a file or, for "-", from standard input. The path is examined first so
// that a missing file or a folder gets a plain message, since what opening a folder does differs
// between systems. On failure `problem` holds the reason without the file's name, which the
// callers put in front.
bool ReadScenario(const std::string& file, std::string& text, std::string& problem) {
  if (file == "-") return ReadBounded(std::cin, text, problem);
  const std::filesystem::path path = zynhost::os::PathFromUtf8(file);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // status reports a missing file through its type, so this case is told apart before the others
  // and worded the same on every platform's file system.
  if (status.type() == std::filesystem::file_type::not_found) {
    problem = "cannot read the scenario: " +
              std::make_error_code(std::errc::no_such_file_or_directory).message();
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    problem = "cannot read the scenario: it is a folder, not a file";
    return false;
  }
  // A file says its size: one too large is refused before it is opened.
  if (std::filesystem::is_regular_file(status) &&
      std::filesystem::file_size(path, error) > kMaxScenarioBytes && !error) {
    // When the size cannot be read, file_size returns the largest value of its type, which would
    // pass for too large. The test of error after it prevents that, and such a file goes on to be
    // opened.
    problem = TooLarge();
    return false;
  }
  // Cleared so that a value left by an earlier call is not taken for the reason the open failed.
  // If the open leaves errno at 0, the code from the file queries above is used, and without that
  // the message names no cause.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int cause = errno != 0 ? errno : (error ? error.value() : 0);
    problem = "cannot read the scenario" +
              (cause != 0 ? ": " + std::generic_category().message(cause) : std::string());
    return false;
  }
  return ReadBounded(in, text, problem);
}

// Prints the diagnostics of a bad scenario on standard error and returns
// the document --json prints for them.
Json ReportDiagnostics(const Diagnostics& diagnostics, const std::string& source) {
  // The readable form goes to standard error whether or not JSON was asked for; the caller decides
  // if the returned document is printed as well.
  std::cerr << diagnostics.Format(source);
  Json report = Document();
  report["source"] = source;
  report["ok"] = false;
  report["errors"] = DiagnosticsJson(diagnostics);
  return report;
}

// Parses and checks the scenario `text`, noting where its members start in
// `positions`; false, with its diagnostics on standard error and their
// document in `errors`, when it is bad. A sound scenario's warnings (what
// its scene cannot serve) go to standard error when `warn`, and their
// document to `warned` when given.
bool LoadScenario(const std::string& text, const std::string& source, Json& scenario,
                  SourcePositions& positions, Json& errors, bool warn = true,
                  Json* warned = nullptr) {
  Diagnostics diagnostics;
  // The check of the scenario's content needs a parsed document, so it runs only after a
  // successful parse. The places are filled in last, from the positions the parser noted, because
  // the checker is not given the source text.
  if (ParseScenario(text, scenario, diagnostics, &positions)) {
    CheckScenario(scenario, Registry::Get(), diagnostics);
    PlaceDiagnostics(text, positions, diagnostics);
  }
  if (diagnostics.Empty()) {
    // What will fail although the scenario is sound, before anything runs.
    Diagnostics warnings;
    if (warn) WarnUnservedSteps(scenario, warnings);
    PlaceDiagnostics(text, positions, warnings);
    // Warnings do not make the scenario bad: they are reported and the function still returns
    // true. Callers that pass warn as false get an empty set here.
    std::cerr << warnings.Format(source, "warning");
    if (warned != nullptr) *warned = DiagnosticsJson(warnings);
    return true;
  }
  errors = ReportDiagnostics(diagnostics, source);
  return false;
}

// Whether the files a run names make a suite: more than one, or a folder.
bool NamesASuite(const std::vector<std::string>& files) {
  // Expects at least one file, which Parse ensures for run. A single path that does not exist is
  // no folder, so it takes the way of a single scenario and ReadScenario reports it.
  if (files.size() > 1) return true;
  std::error_code error;
  return files[0] != "-" &&
         std::filesystem::is_directory(zynhost::os::PathFromUtf8(files[0]), error);
}

// The scenarios of a suite: each file as given, "-" (once) for standard
// input, and for a folder every *.json file under it, in sorted order.
bool SuiteScenarios(const std::vector<std::string>& files, std::vector<SuiteScenario>& scenarios,
                    std::string& problem) {
  bool standardInput = false;
  for (const std::string& file : files) {
    if (file == "-") {
      // Standard input can be read to its end once only, so a second "-" would find nothing left.
      if (standardInput) {
        problem = "- (standard input) is given twice";
        return false;
      }
      standardInput = true;
      scenarios.push_back({"<stdin>", "-"});
      continue;
    }
    const std::filesystem::path path = zynhost::os::PathFromUtf8(file);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      // A path that is not a folder is taken as it is, whatever its extension and even if it does
      // not exist; reading it later reports the problem together with those of the other
      // scenarios.
      scenarios.push_back({file, file});
      continue;
    }
    std::vector<std::string> found;
    for (std::filesystem::recursive_directory_iterator entry(path, error), end;
         !error && entry != end; entry.increment(error)) {
      // The extension is compared exactly, so "a.JSON" under a folder is passed over. A folder
      // whose name ends in .json is not listed as a scenario, though the walk still goes into it.
      if (entry->path().extension() == ".json" && entry->is_regular_file(error))
        found.push_back(zynhost::os::PathToUtf8(entry->path()));
    }
    // An error part of the way through the walk refuses the whole suite: running just the files
    // found so far would look like a complete run.
    if (error) {
      problem = file + ": cannot read the folder: " + error.message();
      return false;
    }
    if (found.empty()) {
      problem = file + ": the folder holds no scenario (no *.json under it)";
      return false;
    }
    // Directory order is unspecified, so the names are sorted to give the same order each time.
    // Sorting is by folder and by text: arguments keep their order among themselves, and within a
    // folder "10.json" comes before "2.json".
    std::sort(found.begin(), found.end());
    for (const std::string& scenario : found) scenarios.push_back({scenario, scenario});
  }
  return true;
}

// Writes the report files the command line asks for (--json-file with the
// one run's document, --junit, --html) from the runs' JSON documents; false, with a
// line on standard error, when one cannot be written.
bool WriteReportFiles(const CommandLine& line, const std::vector<Json>& runs) {
  const auto write = [](const std::string& file, const std::string& text) {
    std::ofstream out(zynhost::os::PathFromUtf8(file), std::ios::binary);
    if (out) out << text;
    // Written text may still sit in the buffer, and a full disk may show only when it is flushed.
    // Closing before the last test lets that failure count.
    if (out) out.close();
    if (out) return true;
    std::cerr << "navhost: cannot write " << file << ": " << std::strerror(errno) << "\n";
    return false;
  };
  if (!line.jsonFile.empty() && runs.size() == 1 && !write(line.jsonFile, runs[0].dump(2) + "\n"))
    return false;
  // The files are written one after another and the first failure ends the function, so a report
  // after it is not written, while one before it stays in place.
  if (!line.html.empty() && !write(line.html, HtmlReport(runs))) return false;
  return line.junit.empty() || write(line.junit, JUnitXml(runs));
}

// "navhost run FILE|FOLDER...": every scenario is checked before any runs;
// when one is bad, none runs and the exit status is 2.
int RunSuiteCommand(const CommandLine& line, const char* program) {
  std::vector<SuiteScenario> scenarios;
  std::string problem;
  if (!SuiteScenarios(line.positional, scenarios, problem)) {
    std::cerr << "navhost: " << problem << "\n";
    if (line.json) std::cout << ErrorDocument(problem).dump(2) << "\n";
    return kExitBadInput;
  }
  SuiteOptions options;
  Json bad = Json::array();
  for (const SuiteScenario& scenario : scenarios) {
    std::string text;
    if (!ReadScenario(scenario.file, text, problem)) {
      std::cerr << scenario.source << ": error: " << problem << "\n";
      bad.push_back(ErrorDocument(problem, scenario.source));
      continue;
    }
    Json document;
    SourcePositions positions;
    Json errors;
    // Each scenario's own run warns, in its place in the output.
    if (!LoadScenario(text, scenario.source, document, positions, errors, false))
      bad.push_back(errors);
    // Kept because standard input has now been used up and the run needs the text again. Moving it
    // is possible only after LoadScenario has read it.
    if (scenario.file == "-") options.standardInput = std::move(text);
  }
  if (!bad.empty()) {
    const std::string summary = std::to_string(bad.size()) + " of " +
                                std::to_string(scenarios.size()) + " scenarios are bad: none ran";
    std::cerr << "navhost: " << summary << "\n";
    // With --tap, standard output must stay TAP even when nothing runs, so the reason is given as
    // a bail-out. Parse refuses --tap together with --json, so at most one of these two branches
    // prints.
    if (line.tap) TapWriter(std::cout).BailOut(summary);
    if (line.json) {
      Json document = ErrorDocument(summary);
      document["scenarios"] = bad;
      std::cout << document.dump(2) << "\n";
    }
    return kExitBadInput;
  }
  options.run.json = line.json;
  options.run.journal = line.journal;
  options.run.journalPattern = line.journalPattern;
  options.run.settingsDir = line.settingsDir;
  options.run.picture = line.picture;
  options.run.strict = line.strict;
  options.run.removeOnSignal = true;
  // Zero stands for no -j given, as JobsOf refuses a zero from the user.
  options.jobs = line.jobs != 0 ? line.jobs : DefaultJobs();
  options.tap = line.tap;
  // Asks for the runs' reports when an output other than the plain one needs them: TAP, JUnit,
  // HTML or an update.
  options.reports = line.tap || !line.junit.empty() || !line.html.empty() || !line.update.empty();
  options.update = line.update;
  options.updateSteps = line.steps;
  // The scenarios run in processes of this same program, so its path is needed. argv[0] is the
  // fallback, as it may be a bare name or relative to the current folder.
  options.program = zynhost::os::ExecutablePath();
  if (options.program.empty()) options.program = zynhost::os::PathFromUtf8(program);
  std::vector<Json> runs;
  const int status = RunSuite(scenarios, options, std::cout, std::cerr, runs);
  // Once standard output has failed the report files are not attempted. Otherwise they are written
  // even when scenarios failed, and a file that cannot be written replaces the suite's own status.
  if (status == kExitOutputFailed) return status;
  if (!WriteReportFiles(line, runs)) return kExitOutputFailed;
  return status;
}

// "navhost sweep ...": its own options; its scenario is read and checked as
// run reads and checks one.
int Sweep(int argc, char** argv) {
  const std::vector<std::string> arguments = zynhost::os::CommandLineArguments(argc, argv);
  const ScenarioLoader load = [](const std::string& file, Json& scenario) {
    std::string text;
    std::string problem;
    const std::string source = file == "-" ? "<stdin>" : file;
    if (!ReadScenario(file, text, problem)) {
      std::cerr << source << ": error: " << problem << "\n";
      return false;
    }
    SourcePositions positions;
    Json errors;
    return LoadScenario(text, source, scenario, positions, errors, /*warn=*/false);
  };
  return SweepCommand({arguments.begin() + 2, arguments.end()}, argv[0], load);
}

// Dispatches on the parsed command. The commands that need no scenario return first, then a suite;
// what remains is the default scenario, a single run, check or show, which share the reading and
// checking below before they part again.
int Main(int argc, char** argv) {
  // Tested before Parse, which knows none of sweep's own options. It has to be the first argument:
  // after an option, as in "--json sweep", the word reaches Parse and is refused.
  if (argc > 1 && std::string(argv[1]) == "sweep") return Sweep(argc, argv);
  CommandLine line;
  std::string problem;
  if (!Parse(argc, argv, line, problem)) {
    std::cerr << "navhost: " << problem << "\n" << kUsage;
    if (WantsJson(argc, argv)) {
      std::cout << ErrorDocument(problem).dump(2) << "\n";
    }
    return kExitBadInput;
  }
  if (line.command == "help") {
    if (!line.positional.empty()) return PrintHelpOn(line.positional[0], std::cout, std::cerr);
    PrintHelp(std::cout);
    return kExitOk;
  }
  if (line.command == "schema") {
    if (!line.positional.empty()) {
      std::cerr << "navhost: schema takes no arguments\n" << kUsage;
      return kExitBadInput;
    }
    std::cout << (line.report ? ReportSchema() : ScenarioSchema(Registry::Get())).dump(2) << "\n";
    return kExitOk;
  }
  if (line.command == "settings-help") {
    std::cout << SettingsUsage();
    return kExitOk;
  }
  if (line.command == "version") {
    std::cout << "navhost " << NAVHOST_VERSION << "\n";
    return kExitOk;
  }
  if (line.command == "settings") {
    return SettingsCommand(line.positional, line.settingsDir, line.json, std::cout, std::cerr);
  }

  if (line.command == "diff")
    return DiffCommand(line.positional[0], line.positional[1], std::cout, std::cerr);
  // Placed before the choice between suite and single run so that it covers both. The variable
  // counts as set only when it has some text; with --force it is not looked at.
  if (!line.update.empty() && !line.force) {
    const char* ci = zynhost::os::EnvironmentValue(kCiVariable);
    if (ci != nullptr && *ci != '\0') {
      std::cerr << "navhost: --update does not rewrite scenarios on CI (" << kCiVariable
                << " is set): what it wrote would never be reviewed; give --force to update "
                   "anyway\n";
      return kExitBadInput;
    }
  }
  if (line.command == "run" && NamesASuite(line.positional)) return RunSuiteCommand(line, argv[0]);
  // The command can now be only empty, "run", "check" or "show". The built-in scenario is the
  // start value and stays for the empty command; the other three replace it with their file.
  std::string source = "<default scenario>";
  std::string text = DefaultScenario();
  if (line.command == "run" || line.command == "check" || line.command == "show") {
    source = line.positional[0] == "-" ? "<stdin>" : line.positional[0];
    if (!ReadScenario(line.positional[0], text, problem)) {
      std::cerr << source << ": error: " << problem << "\n";
      return kExitBadInput;
    }
  }
  const Registry& registry = Registry::Get();
  Json scenario;
  SourcePositions positions;
  Json errors;
  Json warnings = Json::array();
  if (!LoadScenario(text, source, scenario, positions, errors, true, &warnings)) {
    if (line.json) std::cout << errors.dump(2) << "\n";
    return kExitBadInput;
  }
  if (line.command == "check") {
    // A scenario may have no steps member, which counts as zero steps here.
    const std::size_t steps = scenario.contains("steps") ? scenario["steps"].size() : 0;
    if (line.json) {
      // The steps as a run lists them, less what only running gives.
      Json report = Document();
      report["source"] = source;
      if (!warnings.empty()) report["warnings"] = warnings;
      report["steps"] = Json::array();
      for (std::size_t i = 0; i < steps; ++i) {
        const Json& step = scenario["steps"][i];
        Json arguments = Json::object();
        for (const auto& member : step.items()) {
          // The four names left out describe the step itself, so what remains are the verb's
          // arguments. A first step {"verb": "V", "a": 1, "note": "n"} is listed as step 1, verb
          // "V", arguments {"a": 1}.
          if (member.key() != "verb" && member.key() != "expect" && member.key() != "note" &&
              member.key() != "todo")
            arguments[member.key()] = member.value();
        }
        report["steps"].push_back(
            {{"step", i + 1}, {"verb", step["verb"]}, {"arguments", arguments}});
      }
      report["ok"] = true;
      std::cout << report.dump(2) << "\n";
    } else {
      std::cout << source << ": ok (" << steps << (steps == 1 ? " step" : " steps") << ")\n";
    }
    return kExitOk;
  }
  RunOptions options;
  options.json = line.json;
  options.journal = line.journal;
  // An update of the journal needs the calls to be kept even when --journal was not given to print
  // them.
  options.keepJournal = line.update == "journal";
  options.journalPattern = line.journalPattern;
  options.settingsDir = line.settingsDir;
  options.picture = line.picture;
  options.strict = line.strict;
  options.removeOnSignal = true;
  // The options hold pointers to these two locals, so text and positions must stay alive and
  // unchanged until the run and the update after it are done.
  options.text = &text;
  options.positions = &positions;
  if (line.command == "show")
    return ShowScenario(scenario, source, registry, options, std::cout, std::cerr);
  RunReport report = RunScenarioReport(scenario, source, registry, options);
  // The warnings were found while loading, before the report existed, so they are added by hand;
  // this must precede the printing below, which works from the report.
  report.warnings = warnings;
  // An update prints its own account in place of the run's report, so this branch returns before
  // the printers. Parse has refused the JUnit and HTML options here, which leaves --json-file as
  // the one report that can be written.
  if (!line.update.empty()) {
    Json document;
    const int status =
        UpdateScenario(source, text, scenario, positions, report,
                       {line.update == "journal", line.steps}, std::cout, std::cerr, &document);
    if (!WriteReportFiles(line, {document})) return kExitOutputFailed;
    return status;
  }
  const PrintOptions printing{line.journal, line.journalPattern, line.picture};
  // A single run uses the same TAP writer as a suite, fed with the run's JSON document and closed
  // with End after that one run.
  if (line.tap) {
    TapWriter tap(std::cout);
    tap.Run(RunJson(report, printing));
    tap.End();
  } else if (line.json) {
    PrintRunJson(std::cout, std::cerr, report, printing);
  } else {
    PrintRunText(std::cout, std::cerr, report, printing);
  }
  // The files come after standard output and are written for failed runs too. A file that cannot
  // be written hides the run's own status behind the output error.
  if (!WriteReportFiles(line, {RunJson(report, printing)})) return kExitOutputFailed;
  return report.ExitStatus();
}

}  // namespace

}  // namespace navhost

namespace {

// Whatever escapes the run (memory running out outside a step, most likely)
// ends it with a line and exit 1 after the stack has unwound, so that the
// temporary settings folder is removed, instead of ending in std::terminate.
int MainGuarded(int argc, char** argv) {
  try {
    return navhost::Main(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "navhost: stopped: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "navhost: stopped by an unknown exception\n";
  }
  return 1;
}

}  // namespace

// Every command's answer goes through a checked standard output: one that
// could not be written whole (a full device, a closed pipe) makes the exit
// status 3 with one line on standard error, whatever the command found, so
// that a script never takes a lost answer for a given one.
int main(int argc, char** argv) {
  // Exceptions are caught in MainGuarded, so the lines after it run however the command ended by
  // returning or throwing.
  navhost::CheckedOutput output(stdout);
  std::streambuf* const previous = std::cout.rdbuf(&output);
  int status = MainGuarded(argc, argv);
  // The order matters: the flush sends what is left through the checked buffer, and the old buffer
  // is put back before `output` is destroyed, as std::cout outlives main and would otherwise point
  // at a dead object. Finish is asked last, when nothing more can be written through it.
  std::cout.flush();
  std::cout.rdbuf(previous);
  if (!output.Finish()) {
    std::cerr << output.Problem() << '\n';
    status = navhost::kExitOutputFailed;
  }
  return status;
}
