// tools/navhost/sweep.cpp - the fault sweep: a scenario run again with each platform call it makes
// failed in turn.
#include "tools/navhost/sweep.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/control/control.h"
#include "host/os/os.h"
#include "tools/navhost/checked_output.h"
#include "tools/navhost/child_processes.h"
#include "tools/navhost/output.h"
#include "tools/navhost/run_report.h"
#include "tools/navhost/runner.h"
#include "tools/navhost/signal_cleanup.h"
#include "tools/navhost/suite.h"

namespace navhost {

namespace {

// A case process that ran past its bound ends with this status, after one
// document saying so.
constexpr int kExitHung = 124;
// Seconds. PrintSweepHelp spells out the same 60 by hand, so the two must change together.
constexpr double kDefaultTimeout = 60.0;

// One struct serves both modes of the command: a sweep reads file and the options around it, while
// a case process needs just caseFile and timeout.
struct SweepOptions {
  std::string file;
  std::size_t step = 0;  // 0: every step
  bool allocations = false;
  // 0 means no -j was given; Sweep then puts in DefaultJobs(). The parser refuses an explicit 0,
  // so the two cannot be confused.
  std::size_t jobs = 0;
  bool json = false;
  // Folder for the failing cases, made if needed; "" writes none.
  std::string writeFailing;
  // File of successes that are right and why; "" accepts none, so a success after a fault then
  // counts as failing.
  std::string accepted;
  // Bounds one process, not the whole sweep: the first run and each case get it afresh.
  double timeout = kDefaultTimeout;
  std::string caseFile;  // the internal case mode: run this file and print its document
};

// The --case option is left out here because the sweep itself passes it to its child processes.
constexpr const char* kSweepUsage =
    "usage: navhost sweep FILE [--step N] [--allocations] [-j N] [--json] [--timeout SECONDS]\n"
    "                     [--accepted FILE] [--write-failing DIR]\n";

// Takes the value of option `name` at `i` (as --name VALUE or --name=VALUE).
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
               std::string& value, std::string& problem) {
  // With "--step=3" the value is "3" and i stays; with "--step 3" i moves on to the value, so that
  // the caller's loop does not read "3" as the scenario file.
  const std::string& argument = arguments[i];
  if (argument.rfind(name + "=", 0) == 0) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= arguments.size()) {
    problem = name + " needs a value";
    return false;
  }
  value = arguments[++i];
  return true;
}

// The "=" in the prefix test keeps names apart: "--step=2" is --step, but "--steps" is not and
// ends up as an unknown option.
bool Named(const std::string& argument, const std::string& name) {
  return argument == name || argument.rfind(name + "=", 0) == 0;
}

// Plain decimal digits only, so a sign, a space or an empty text is refused. At nine digits the
// largest value is 999999999, which fits an unsigned long of 32 bits, so std::stoul cannot throw.
bool Number(const std::string& text, std::size_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return false;
  value = std::stoul(text);
  return true;
}

// Fills options from left to right and stops at the first problem, whose text SweepCommand prints
// before the usage. On false, options may be partly filled and must not be used.
bool ParseSweep(const std::vector<std::string>& arguments, SweepOptions& options,
                std::string& problem) {
  std::set<std::string> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string value;
    // Fails on the second use of a name. It runs before TakeValue in each condition, so a repeated
    // option is reported as such even when its value is missing.
    const auto once = [&](const std::string& name) {
      if (given.insert(name).second) return true;
      problem = name + " is given twice";
      return false;
    };
    if (argument == "--allocations") {
      options.allocations = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (Named(argument, "--step")) {
      if (!once("--step") || !TakeValue(arguments, i, "--step", value, problem)) return false;
      if (!Number(value, options.step) || options.step == 0) {
        problem = "--step takes a step's number, from 1";
        return false;
      }
    } else if (Named(argument, "-j") || Named(argument, "--jobs")) {
      // Both spellings are recorded as "-j", so "-j 2 --jobs 3" is refused as given twice, while a
      // missing value is still reported under the spelling used.
      if (!once("-j") ||
          !TakeValue(arguments, i, argument.substr(0, 2) == "-j" ? "-j" : "--jobs", value, problem))
        return false;
      if (!Number(value, options.jobs) || options.jobs == 0) {
        problem = "-j takes a number of cases to run at once, from 1";
        return false;
      }
    } else if (Named(argument, "--timeout")) {
      if (!once("--timeout") || !TakeValue(arguments, i, "--timeout", value, problem)) return false;
      char* end = nullptr;
      options.timeout = std::strtod(value.c_str(), &end);
      // The end pointer must have moved and reached the end of the text, which refuses "" and
      // "5s". The comparison is negated so that NaN, which compares false with everything, is
      // refused too.
      if (end == value.c_str() || *end != '\0' || !(options.timeout > 0.0)) {
        problem = "--timeout takes a number of seconds above 0";
        return false;
      }
    } else if (Named(argument, "--accepted")) {
      if (!once("--accepted") || !TakeValue(arguments, i, "--accepted", options.accepted, problem))
        return false;
    } else if (Named(argument, "--write-failing")) {
      if (!once("--write-failing") ||
          !TakeValue(arguments, i, "--write-failing", options.writeFailing, problem))
        return false;
    } else if (Named(argument, "--case")) {
      // Given by RunCaseProcess, together with --timeout. When it is set SweepCommand goes to
      // RunCase and no scenario file is needed.
      if (!TakeValue(arguments, i, "--case", options.caseFile, problem)) return false;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
      // A lone "-" does not come here: it falls through and is taken as the scenario's name.
      problem = "unknown option \"" + argument + "\" of sweep";
      return false;
    } else if (options.file.empty()) {
      options.file = argument;
    } else {
      problem = "sweep takes one scenario file";
      return false;
    }
  }
  if (options.file.empty() && options.caseFile.empty()) {
    problem = "sweep needs a scenario file";
    return false;
  }
  return true;
}

// --- The case process ---------------------------------------------------------

// Writes `text` to standard output unbuffered by the C++ streams, so that it
// is whole before the process ends at once.
void WriteNow(const std::string& text) {
  // The flush matters on the hung path, where std::_Exit follows and is not bound to write out
  // stdio buffers.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Runs one case in this process and prints its document: the run's report
// with its journal, and the base-object allocations each step made. A run
// that passes `timeout` prints {"hung": true} and ends the process.
int RunCase(const SweepOptions& options, const ScenarioLoader& load) {
  // Loaded before the watchdog starts, so reading the scenario does not count against the bound.
  Json scenario;
  if (!load(options.caseFile, scenario)) return kExitBadInput;
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  // The bound counts from here, however late the watchdog starts to wait.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(options.timeout));
  // Shared by the watchdog and the late check below. std::_Exit runs no destructors and no exit
  // handlers, so a run stuck on the main thread cannot hold up the end of the process.
  const auto hung = [] {
    WriteNow(Json({{"hung", true}}).dump() + "\n");
    std::_Exit(kExitHung);
  };
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate guards against spurious wakeups and against a run that finished before this
    // thread began to wait. False means the deadline came with done still unset.
    if (changed.wait_until(lock, deadline, [&] { return done; })) return;
    hung();
  });
  RunOptions run;
  // The parent builds its cases from the journal and reads results from the JSON, so both are
  // needed in every case process.
  run.json = true;
  run.journal = true;
  const RunReport report = RunScenarioReport(scenario, options.caseFile, Registry::Get(), run);
  {
    // Setting done under the mutex closes the gap between the watchdog's test of it and its going
    // to sleep, in which the notification would be lost.
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  changed.notify_all();
  // The thread must be joined before its locals go out of scope; destroying a joinable std::thread
  // would end the process through std::terminate.
  watchdog.join();
  // A run that ended past its bound has hung as one that never ended has.
  if (std::chrono::steady_clock::now() > deadline) hung();
  // One entry for each step report, in the same order, because MakeCases looks up a step's count
  // by the step's index.
  Json allocations = Json::array();
  for (const StepReport& step : report.steps) allocations.push_back(step.allocations);
  const PrintOptions printing{true, "", false};
  WriteNow(Json({{"run", RunJson(report, printing)}, {"allocations", allocations}}).dump() + "\n");
  return kExitOk;
}

// --- Cases --------------------------------------------------------------------

enum class FaultKind { kStatus, kRaise, kAllocation };

// These names are more than display text: the "kind" of an accepted outcome is compared with them,
// and they appear in the JSON report and in the names of written files.
const char* KindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kStatus:
      return "status";
    case FaultKind::kRaise:
      return "raise";
    case FaultKind::kAllocation:
      return "allocation";
  }
  return "";
}

// MakeCases fills the first half, Classify the findings, and Sweep sets accepted and failing at
// the end. An empty outcome means nothing has been found yet, which Classify relies on.
struct Case {
  std::size_t step = 0;  // 1-based, in the scenario as given
  std::string verb;
  std::string call;            // the journal line's call, "Class::Operation(arguments)"
  std::string operation;       // "Class::Operation", or "allocation"
  // Handed to the fault step as "skip": for the third call of an operation in its step it is 2, so
  // two calls go through and the third fails. An allocation case holds its number less one.
  std::size_t occurrence = 0;  // calls of the operation before it in its step
  FaultKind kind = FaultKind::kStatus;
  // Stays null for a raise, and is written as null in the JSON report.
  Json injected;  // the failure given: a status name or 0 (status), or the allocation's number
  Json scenario;  // the scenario with its fault step

  // What the case found.
  std::string outcome;  // "failure", "success", "no status", "raised", "leaked", "crashed",
                        // "hung", "never fired" (the call was not made again, or its
                        // operation honours raises only), "not run" (the run stopped
                        // before the step)
  std::string status;   // the status the step returned, by name, or ""
  // True only when the status returned equals an injected status name. An injected 0, a raise or a
  // failed allocation leaves it false, whatever the step returned.
  bool passedOn = false;
  std::optional<bool> held;  // the step's expectations besides its status; none when raised
  std::string detail;        // what crashed or hung, a leak's objects
  Json leaks = Json::array();
  std::string accepted;  // the reason a success is right, or ""
  bool failing = false;
};

// The call and the result of a journal line "call -> result" ("call" alone
// for an operation that gives nothing back).
void SplitLine(const std::string& line, std::string& call, std::string& result) {
  // The last arrow is taken, so one inside the call's arguments stays in the call. The 4 added
  // below is the length of " -> ": "A::B(x) -> S_OK" gives "A::B(x)" and "S_OK".
  const std::size_t arrow = line.rfind(" -> ");
  call = arrow == std::string::npos ? line : line.substr(0, arrow);
  result = arrow == std::string::npos ? "" : line.substr(arrow + 4);
}

// Whether a journal result is a status ("S_OK", "E_FAIL, /Car", "0x80070005").
bool IsStatus(const std::string& result) {
  // Without a comma find gives npos and substr takes the whole result; with one, values after the
  // status are dropped, so "E_FAIL, /Car" is judged by "E_FAIL".
  const std::string first = result.substr(0, result.find(','));
  return first.rfind("S_", 0) == 0 || first.rfind("E_", 0) == 0 || first.rfind("0x", 0) == 0;
}

// Puts the fault step right before the 1-based step it aims at, in a copy, since the given
// scenario serves many cases. For step 2 of a, b, c the result is a, fault, b, c: the target moves
// to 0-based index 2, which is the index Classify reads.
Json WithFault(const Json& scenario, std::size_t step, const Json& fault) {
  Json copy = scenario;
  Json& steps = copy["steps"];
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(step - 1), fault);
  return copy;
}

// The cases of a sweep, from the first run's report and allocations.
std::vector<Case> MakeCases(const Json& scenario, const Json& first, const SweepOptions& options) {
  // The binary search below needs this list in sorted order.
  const std::vector<std::string>& known = zynhost::control::FaultOperations();
  std::vector<Case> cases;
  const Json& steps = first["run"]["steps"];
  // A journal line of a known operation gives one or two cases and an allocation gives one. They
  // stand in step order, calls before allocations, and the report keeps that order.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::size_t number = i + 1;
    if (options.step != 0 && options.step != number) continue;
    const Json& step = steps[i];
    const std::string verb = step["verb"].get<std::string>();
    // Made anew for each step, so occurrences count from 0 within the step and per operation.
    std::map<std::string, std::size_t> seen;
    for (const Json& line : step.value("journal", Json::array())) {
      Case made;
      made.step = number;
      made.verb = verb;
      std::string result;
      SplitLine(line.get<std::string>(), made.call, result);
      made.operation = made.call.substr(0, made.call.find('('));
      // Operations that cannot be failed are passed over before anything is counted for them.
      if (!std::binary_search(known.begin(), known.end(), made.operation)) continue;
      made.occurrence = seen[made.operation]++;
      Json fault = {{"verb", "fault"},
                    {"operation", made.operation},
                    {"times", 1},
                    {"skip", made.occurrence},
                    {"note", "the sweep's fault"}};
      // A call that gave nothing back has no result to replace, and one that already raised has no
      // result either, so these get just the raise case below.
      if (!result.empty() && result != "raised") {
        Case status = made;
        status.kind = FaultKind::kStatus;
        // The failure must suit what the call gives: E_FAIL where the journal showed a status, 0
        // where it showed a number or an object. A result of "S_OK" leads to E_FAIL, a result of
        // "7" to 0.
        status.injected = IsStatus(result) ? Json("E_FAIL") : Json(0);
        Json given = fault;
        given["result"] = status.injected;
        status.scenario = WithFault(scenario, number, given);
        cases.push_back(std::move(status));
      }
      Case raise = made;
      raise.kind = FaultKind::kRaise;
      Json given = fault;
      given["raise"] = true;
      raise.scenario = WithFault(scenario, number, given);
      cases.push_back(std::move(raise));
    }
    if (!options.allocations) continue;
    // The count comes from the first run. If the step made 3 allocations there, three cases
    // follow, with nth 1, 2 and 3, each failing a single one.
    const std::size_t made = first["allocations"].at(i).get<std::size_t>();
    for (std::size_t nth = 1; nth <= made; ++nth) {
      Case allocation;
      allocation.step = number;
      allocation.verb = verb;
      allocation.call = "allocation " + std::to_string(nth) + " of " + std::to_string(made);
      allocation.operation = "allocation";
      allocation.occurrence = nth - 1;
      allocation.kind = FaultKind::kAllocation;
      allocation.injected = nth;
      allocation.scenario =
          WithFault(scenario, number, {{"verb", "fail-allocation"}, {"nth", nth}});
      cases.push_back(std::move(allocation));
    }
  }
  return cases;
}

// --- Accepted outcomes ----------------------------------------------------------

struct Accepted {
  std::string verb;
  std::string operation;
  std::string kind;  // "" for any
  std::string reason;
};

// An empty file name is no error and leaves the list empty. On false the list may hold the items
// read so far, and Sweep stops without using it.
bool ReadAccepted(const std::string& file, std::vector<Accepted>& accepted, std::string& problem) {
  if (file.empty()) return true;
  std::string text;
  // A true result from ReadFile is the failure here.
  if (zynhost::os::ReadFile(zynhost::os::PathFromUtf8(file), &text)) {
    problem = file + ": cannot read the accepted outcomes";
    return false;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
  // reports like a document of the wrong shape.
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("accepted") ||
      !document["accepted"].is_array()) {
    problem = file +
              ": the accepted outcomes are {\"accepted\": [{\"verb\", \"operation\", "
              "\"reason\"}, ...]}";
    return false;
  }
  for (const Json& item : document["accepted"]) {
    // An empty reason is refused because AcceptedReason uses "" to say that nothing matched; such
    // an entry would match and still leave its case failing.
    if (!item.is_object() || !item.contains("verb") || !item["verb"].is_string() ||
        !item.contains("operation") || !item["operation"].is_string() || !item.contains("reason") ||
        !item["reason"].is_string() || item["reason"].get<std::string>().empty() ||
        (item.contains("kind") && !item["kind"].is_string())) {
      problem = file +
                ": each accepted outcome names its \"verb\", \"operation\" and a "
                "\"reason\" (and may name its \"kind\"): " +
                item.dump();
      return false;
    }
    accepted.push_back({item["verb"].get<std::string>(), item["operation"].get<std::string>(),
                        item.value("kind", std::string()), item["reason"].get<std::string>()});
  }
  return true;
}

// The first matching entry wins, so with two entries for one verb and operation, an earlier one
// without a kind hides a later one with a kind.
std::string AcceptedReason(const Case& found, const std::vector<Accepted>& accepted) {
  for (const Accepted& item : accepted) {
    if (item.verb != found.verb || item.operation != found.operation) continue;
    if (!item.kind.empty() && item.kind != KindName(found.kind)) continue;
    return item.reason;
  }
  return "";
}

// --- Running the cases ------------------------------------------------------------

struct CaseRun {
  // Keeps -1 unless the process's own status is stored here, so it cannot be mistaken for kExitOk.
  int exit = -1;
  std::string out;
  std::string err;
  std::string problem;   // why the process could not be run
  bool stopped = false;  // the sweep is stopping by a signal: nothing to record
};

CaseRun RunCaseProcess(const std::filesystem::path& program, const std::filesystem::path& file,
                       const SweepOptions& options, Children& children) {
  // Both names derive from the case's own file, so cases running at once do not write into each
  // other's output.
  const std::filesystem::path out = file.string() + ".out";
  const std::filesystem::path err = file.string() + ".err";
  CaseRun run;
  // The child is this same program in its case mode, with no input. The bound goes with it because
  // the child's own watchdog enforces it.
  const std::error_code error =
      children.Run(program,
                   {"sweep", "--case", zynhost::os::PathToUtf8(file), "--timeout",
                    std::to_string(options.timeout)},
                   {zynhost::os::NullDevice(), out, err}, &run.exit, &run.stopped);
  if (error) run.problem = error.message();
  // Read before the files are removed below, and also after a failed start, when problem already
  // decides the outcome.
  zynhost::os::ReadFile(out, &run.out);
  zynhost::os::ReadFile(err, &run.err);
  std::error_code ignored;
  std::filesystem::remove(out, ignored);
  std::filesystem::remove(err, ignored);
  return run;
}

// The last line of a process's standard error, for a crash's detail.
std::string LastLine(const std::string& text) {
  // Trailing line ends go first; otherwise "a\nb\n" would give an empty last line instead of "b".
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
  const std::size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// Objects are joined as "Class #serial made by creator; ...", and the creator is left out where
// the report has none.
std::string LeakText(const Json& objects) {
  std::string text;
  for (const Json& object : objects) {
    if (!text.empty()) text += "; ";
    text += object["class"].get<std::string>() + " #" + std::to_string(object["serial"].get<int>());
    if (object.contains("createdBy")) text += " made by " + object["createdBy"].get<std::string>();
  }
  return text;
}

// Reads what the case's process printed into the case.
void Classify(const CaseRun& run, Case& found) {
  // The tests run from the least usable output to the most, and their order decides the outcome
  // where several would fit: a process that did not run or finish first, then leaks, then what the
  // step did.
  if (!run.problem.empty()) {
    found.outcome = "crashed";
    found.detail = "cannot run the case: " + run.problem;
    return;
  }
  const Json document = Json::parse(run.out, nullptr, false);
  // Must come before the document is tested: the document of a hung run has no "run" member and
  // would be taken for a crash.
  if (run.exit == kExitHung) {
    found.outcome = "hung";
    found.detail = "ran past the bound";
    return;
  }
  // A whole document is not enough. A process that printed its report and then ended with another
  // status still counts as crashed.
  if (document.is_discarded() || !document.is_object() || !document.contains("run") ||
      (run.exit != kExitOk)) {
    found.outcome = "crashed";
    found.detail = "exit " + std::to_string(run.exit) + ": " + LastLine(run.err);
    return;
  }
  const Json& report = document["run"];
  if (report.contains("stopped")) {
    found.outcome = "hung";
    found.detail = "its journal passed its bound";
    return;
  }
  const Json& objects = report["leaks"].value("objects", Json::array());
  const std::size_t bstrs = report["leaks"].value("bstrs", std::size_t{0});
  // The fault step is step `found.step`; the step it aims at follows it.
  for (const Json& unfired : report.value("unfired", Json::array())) {
    // Set without returning, since the leak test below still has to run and replaces this outcome
    // if it finds something.
    if (unfired.value("step", std::size_t{0}) == found.step) found.outcome = "never fired";
  }
  const Json& steps = report.value("steps", Json::array());
  // The target sits at index found.step because the fault step was put before it. For step 2 the
  // report needs at least three steps; with fewer the run ended early, and this replaces "never
  // fired".
  if (steps.size() <= found.step) found.outcome = "not run";
  if (!objects.empty() || bstrs > 0) {
    found.outcome = "leaked";
    found.leaks = objects;
    found.detail = LeakText(objects);
    if (bstrs > 0) {
      found.detail += (found.detail.empty() ? "" : "; ") + std::to_string(bstrs) + " BSTR(s)";
    }
    return;
  }
  if (!found.outcome.empty()) return;
  // Within bounds, as a shorter report has set the outcome to "not run" and returned above.
  const Json& step = steps[found.step];
  // Returns before held is set, so a raised step shows "-" in the table's held column.
  if (step.contains("raised")) {
    found.outcome = "raised";
    return;
  }
  bool held = true;
  for (const Json& mismatch : step.value("mismatches", Json::array())) {
    const std::string result = mismatch.value("result", std::string());
    // A different status or a raise is what the fault is there to provoke, so those mismatches do
    // not count against the step; a mismatch in something else it expected does.
    if (result != "status" && result != "raised" && result != "todo") held = false;
  }
  // Left without a value when the step expects nothing, so that "held" is not claimed for a step
  // that had nothing to hold.
  if (step.contains("expect")) found.held = held;
  if (!step.contains("status")) {
    found.outcome = "no status";
    return;
  }
  found.status = step["status"].get<std::string>();
  HRESULT status = S_OK;
  ParseStatus(found.status, status);
  // FAILED tests the severity bit and not for S_OK, so another success code such as S_FALSE counts
  // as a success after the failure.
  if (FAILED(status)) {
    found.outcome = "failure";
    found.passedOn =
        found.injected.is_string() && found.injected.get<std::string>() == found.status;
    return;
  }
  found.outcome = "success";
}

// The workers keep SIGINT and SIGTERM blocked, so that the signal watcher
// alone takes them and stops the cases that run (child_processes.h).
void RunCases(std::vector<Case>& cases, const std::filesystem::path& program,
              const std::filesystem::path& folder, const SweepOptions& options,
              Children& children) {
  // The counter gives each index to one worker, so a worker writes its own case without a lock.
  // That holds as long as the vector is not resized while they run.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (;;) {
      const std::size_t i = next++;
      if (i >= cases.size()) return;
      const std::filesystem::path file = folder / ("case-" + std::to_string(i + 1) + ".json");
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the child opens it.
      std::ofstream(file, std::ios::binary) << cases[i].scenario.dump(1) << "\n";
      const CaseRun run = RunCaseProcess(program, file, options, children);
      // Ends this worker and leaves its case without an outcome, since a process killed by the
      // stop would otherwise be recorded as a crash.
      if (run.stopped) return;
      Classify(run, cases[i]);
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  };
  std::vector<std::thread> workers;
  // No more threads than cases. Jobs must already be above 0 here, as with 0 no worker would start
  // and no case would run; Sweep sees to that.
  const std::size_t count = std::min(options.jobs, cases.size());
  for (std::size_t i = 0; i < count; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
}

// --- Reporting ------------------------------------------------------------------

// `text` and spaces to `width`, or two spaces after a longer text.
std::string Pad(std::string text, std::size_t width) {
  // At least two spaces follow the text. "step" at width 6 gets two and fills the column; a text
  // of 5 gets two as well and runs one past it, rather than touching the next column.
  text.append(text.size() + 2 <= width ? width - text.size() : 2, ' ');
  return text;
}

std::string OutcomeText(const Case& found) {
  if (found.outcome == "failure") {
    return found.status + (found.passedOn ? " (passed on)" : " (another failure)");
  }
  if (found.outcome == "success") return found.status + " (success after the failure)";
  return found.outcome;
}

// The table's fault column: "raise", "allocation", or the result put in, as E_FAIL or 0.
std::string InjectedText(const Case& found) {
  if (found.kind == FaultKind::kRaise) return "raise";
  if (found.kind == FaultKind::kAllocation) return "allocation";
  return found.injected.is_string() ? found.injected.get<std::string>() : found.injected.dump();
}

Json CaseJson(const Case& found) {
  Json item = {{"step", found.step},
               {"verb", found.verb},
               {"call", found.call},
               {"operation", found.operation},
               {"occurrence", found.occurrence},
               {"fault", KindName(found.kind)},
               {"injected", found.injected},
               {"outcome", found.outcome},
               {"failing", found.failing}};
  // Optional members are left out when there is nothing to say, so a missing "status" means the
  // step returned none or its outcome was settled before the status was read.
  if (!found.status.empty()) {
    item["status"] = found.status;
    item["passedOn"] = found.passedOn;
  }
  if (found.held) item["expectationsHeld"] = *found.held;
  if (!found.detail.empty()) item["detail"] = found.detail;
  if (!found.leaks.empty()) item["leaks"] = found.leaks;
  if (!found.accepted.empty()) item["accepted"] = found.accepted;
  return item;
}

// A file name for a case: the scenario's stem, its step, operation and kind.
std::string CaseFileName(const std::string& stem, const Case& found) {
  std::string operation;
  // The colons become dashes, as they are not allowed in file names everywhere. The cast is needed
  // because isalnum is undefined for a negative char. The second status case of A::B in step 3 of
  // "car" becomes "car.step3.A--B.2.status.json".
  for (const char c : found.operation)
    operation += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '-';
  return stem + ".step" + std::to_string(found.step) + "." + operation + "." +
         std::to_string(found.occurrence + 1) + "." + KindName(found.kind) + ".json";
}

bool WriteFailing(const std::vector<Case>& cases, const SweepOptions& options, std::ostream& err) {
  if (options.writeFailing.empty()) return true;
  const std::filesystem::path folder = zynhost::os::PathFromUtf8(options.writeFailing);
  std::error_code error;
  // The error is not tested here; if the folder cannot be made, opening the first file in it fails
  // and is reported below. With no failing case the folder is still made.
  std::filesystem::create_directories(folder, error);
  const std::string stem = zynhost::os::PathFromUtf8(options.file).stem().string();
  for (const Case& found : cases) {
    if (!found.failing) continue;
    Json scenario = found.scenario;
    // Replaces the description the scenario came with; the fault step is already in place, so the
    // file can be run as it is.
    scenario["description"] = "navhost sweep: " + found.call + " failed (" + KindName(found.kind) +
                              ") at step " + std::to_string(found.step) + " of " + options.file +
                              ": " + found.outcome;
    const std::filesystem::path file = folder / CaseFileName(stem, found);
    std::ofstream out(file, std::ios::binary);
    out << scenario.dump(2) << "\n";
    if (!out) {
      err << "navhost sweep: cannot write " << zynhost::os::PathToUtf8(file) << "\n";
      return false;
    }
  }
  return true;
}

int Sweep(const SweepOptions& options, const std::string& program, const ScenarioLoader& load) {
  Json scenario;
  if (!load(options.file, scenario)) return kExitBadInput;
  std::vector<Accepted> accepted;
  std::string problem;
  // The accepted file and the step number are checked before the first process starts, so a
  // mistake in them costs no run.
  if (!ReadAccepted(options.accepted, accepted, problem)) {
    std::cerr << "navhost sweep: " << problem << "\n";
    return kExitBadInput;
  }
  const std::size_t steps = scenario.contains("steps") ? scenario["steps"].size() : 0;
  // Step 0, meaning every step, passes this test even for a scenario without steps.
  if (options.step > steps) {
    std::cerr << "navhost sweep: " << options.file << " has " << steps << " steps: no step "
              << options.step << "\n";
    return kExitBadInput;
  }
  std::filesystem::path self = zynhost::os::ExecutablePath();
  // The name the program was started with is used only when the system does not tell the
  // executable's path.
  if (self.empty()) self = zynhost::os::PathFromUtf8(program);
  Children children;  // outlives the signal watcher, which stops them
  RemoveOnSignal cleanup;
  // The cases are stopped before the folder is removed, so that they are not still writing into
  // it.
  cleanup.BeforeRemoval([&children](int signal) { children.Stop(signal); });
  const std::filesystem::path folder = MakeTemporaryFolder(&cleanup);
  const auto started = std::chrono::steady_clock::now();
  // The first run, as given: its journal names the calls to fail.
  const std::filesystem::path given = folder / "given.json";
  std::ofstream(given, std::ios::binary) << scenario.dump(1) << "\n";
  // Goes through the same case mode as the cases, so the journal and the allocation counts come
  // from a run under the same conditions, with the same bound.
  const CaseRun firstRun = RunCaseProcess(self, given, options, children);
  if (firstRun.stopped) return kExitFailed;  // the watcher ends the process by the signal
  const Json first = Json::parse(firstRun.out, nullptr, false);
  // Without a finished first run there is nothing to make cases from. This is a failed sweep, not
  // bad input, since the scenario itself was loaded.
  if (firstRun.exit != kExitOk || first.is_discarded() || !first.contains("run")) {
    std::cerr << "navhost sweep: " << options.file << ": the run as given did not end: "
              << (firstRun.exit == kExitHung ? "it ran past the bound" : LastLine(firstRun.err))
              << "\n";
    std::filesystem::remove_all(folder);
    return kExitFailed;
  }
  std::vector<Case> cases = MakeCases(scenario, first, options);
  SweepOptions running = options;
  // Done on a copy because options is const; RunCases needs a real number of jobs.
  if (running.jobs == 0) running.jobs = DefaultJobs();
  RunCases(cases, self, folder, running, children);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::map<std::string, std::size_t> counts;
  std::size_t failing = 0;
  std::size_t acceptedCount = 0;
  for (Case& found : cases) {
    // A sorted map, so the totals are printed in the same order from run to run.
    ++counts[found.outcome];
    if (found.outcome == "success") {
      // Accepted reasons are looked up for successes alone: a leak, a crash or a hang cannot be
      // excused by the accepted file.
      found.accepted = AcceptedReason(found, accepted);
      if (!found.accepted.empty()) ++acceptedCount;
    }
    // A failure status, a raise, "no status", "never fired" and "not run" do not fail the sweep,
    // and neither do broken expectations, which are just shown as held "no".
    found.failing = found.outcome == "leaked" || found.outcome == "crashed" ||
                    found.outcome == "hung" ||
                    (found.outcome == "success" && found.accepted.empty());
    if (found.failing) ++failing;
  }
  const bool ok = failing == 0;
  if (options.json) {
    Json document = Document();
    document["source"] = options.file;
    document["cases"] = Json::array();
    for (const Case& found : cases) document["cases"].push_back(CaseJson(found));
    document["counts"] = counts;
    document["accepted"] = acceptedCount;
    document["failing"] = failing;
    document["seconds"] = seconds;
    document["ok"] = ok;
    std::cout << document.dump(2) << "\n";
  } else {
    std::cout << "navhost sweep: " << options.file << ": " << cases.size() << " cases\n";
    std::size_t width = 4;
    for (const Case& found : cases) width = std::max(width, found.call.size());
    // At least 4, for the heading "call", and at most 72. A call of 80 characters goes past its
    // column of 74, and Pad then puts two spaces after it, so only that row is shifted.
    width = std::min<std::size_t>(width, 72);
    std::cout << Pad("step", 6) << Pad("call", width + 2) << Pad("fault", 12) << Pad("held", 6)
              << "outcome\n";
    for (const Case& found : cases) {
      std::string held = found.held ? (*found.held ? "yes" : "no") : "-";
      std::cout << Pad(std::to_string(found.step), 6) << Pad(found.call, width + 2)
                << Pad(InjectedText(found), 12) << Pad(held, 6) << OutcomeText(found);
      if (!found.detail.empty()) std::cout << ": " << found.detail;
      if (!found.accepted.empty()) std::cout << " [accepted: " << found.accepted << "]";
      if (found.failing) std::cout << "  << FAILING";
      std::cout << "\n";
    }
    std::cout << cases.size() << " cases:";
    bool firstCount = true;
    for (const auto& [outcome, count] : counts) {
      std::cout << (firstCount ? " " : ", ") << count << " " << outcome;
      firstCount = false;
    }
    std::cout << " (" << acceptedCount << " accepted); " << static_cast<long long>(seconds * 1000)
              << " ms\n";
    std::cout << (ok ? "navhost sweep: clean\n"
                     : "navhost sweep: FAILED: " + std::to_string(failing) + " failing cases\n");
  }
  // A failing case that cannot be kept is an output error, as a report file
  // that cannot be written is.
  if (!WriteFailing(cases, options, std::cerr)) return kExitOutputFailed;
  // Reached after the report is printed, so the results are seen even when the files could not be
  // written; that error takes precedence over the status for failing cases.
  return ok ? kExitOk : kExitFailed;
}

}  // namespace

int SweepCommand(const std::vector<std::string>& arguments, const std::string& program,
                 const ScenarioLoader& load) {
  SweepOptions options;
  std::string problem;
  if (!ParseSweep(arguments, options, problem)) {
    std::cerr << "navhost sweep: " << problem << "\n" << kSweepUsage;
    return kExitBadInput;
  }
  // The case mode wins over a sweep. A child process therefore starts no processes of its own.
  if (!options.caseFile.empty()) return RunCase(options, load);
  return Sweep(options, program, load);
}

// Prints the same usage text that follows a command line error, so a new option needs adding there
// and to the description below.
void PrintSweepHelp(std::ostream& out) {
  out << "\nsweep: " << kSweepUsage
      << "  runs the scenario once, then again with each platform call of its journal (every\n"
         "  step, or --step N) failed in turn: as an injected failure status (E_FAIL, or 0 for\n"
         "  a call that gives a number or an object) and as a raise; --allocations also fails\n"
         "  each base-object allocation of a step, one at a time. Each case runs in a navhost\n"
         "  process of its own, up to -j N at once (default: the processors); one that runs\n"
         "  past --timeout SECONDS (default 60) or the journal's bound has hung. A table (or\n"
         "  --json: {\"cases\": [{\"step\", \"call\", \"fault\", \"outcome\", \"status\",\n"
         "  \"passedOn\", \"expectationsHeld\", \"leaks\", \"accepted\", \"failing\"}], "
         "\"counts\",\n"
         "  \"ok\"}) gives per case what the library did: the status it returned and whether it\n"
         "  passed the failure on, a raise, a leak, a crash or a hang, and whether the step's\n"
         "  other expectations held. --write-failing DIR writes each failing case as a\n"
         "  scenario with its fault step. Exit 1 when a case leaked, crashed or hung, or\n"
         "  succeeded after its failed call without a reason in --accepted FILE\n"
         "  ({\"accepted\": [{\"verb\", \"operation\", \"kind\" (optional), \"reason\"}]}); 2 for "
         "a\n"
         "  bad scenario or command line; 3 when a failing case cannot be written.\n"
         "  example: navhost sweep examples/platform-faults.json --step 2 -j 4\n";
}

}  // namespace navhost
