// tools/navhost/suite.cpp - many scenarios, each in a process of its own, reported in order.
#include "tools/navhost/suite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
// POSIX declares kill here, not in <csignal>.
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#endif

#include "host/os/os.h"
#include "tools/navhost/checked_output.h"
#include "tools/navhost/child_processes.h"
#include "tools/navhost/ci_reports.h"
#include "tools/navhost/output.h"
#include "tools/navhost/signal_cleanup.h"

namespace navhost {

namespace {

struct Finished {
  bool done = false;
  int exit = -1;
  std::string problem;  // why the child could not be run, or ""
};

// What one child printed, read back and removed.
std::string TakeFile(const std::filesystem::path& file) {
  std::string bytes;
  zynhost::os::ReadFile(file, &bytes);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return bytes;
}

// A child's text as this process prints it: on Windows the child's streams
// wrote each line end as CR LF, which this process's own text streams would
// write again, so they become LF first.
std::string AsPrinted(std::string text) {
#ifdef _WIN32
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  text.swap(lines);
#endif
  return text;
}

std::vector<std::string> ChildArguments(const SuiteScenario& scenario, const SuiteOptions& options,
                                        const std::filesystem::path& document) {
  const RunOptions& run = options.run;
  std::vector<std::string> arguments = {"run"};
  // The suite has already weighed CI: each scenario's update is forced.
  if (!options.update.empty())
    arguments.insert(arguments.end(), {"--update=" + options.update, "--force"});
  if (!options.updateSteps.empty()) arguments.push_back("--step=" + options.updateSteps);
  if (!document.empty()) arguments.push_back("--json-file=" + zynhost::os::PathToUtf8(document));
  if (run.json) arguments.emplace_back("--json");
  if (run.journal)
    arguments.push_back(run.journalPattern.empty() ? "--journal"
                                                   : "--journal=" + run.journalPattern);
  if (!run.picture) arguments.emplace_back("--no-picture");
  if (run.strict) arguments.emplace_back("--strict");
  if (!run.settingsDir.empty()) arguments.push_back("--settings-dir=" + run.settingsDir);
  arguments.emplace_back("--");
  arguments.push_back(scenario.file);
  return arguments;
}

// The children's work: a pool of threads takes the scenarios in input order
// and runs each to its end; the printing thread waits for them one by one.
// A scenario starts only while fewer than `jobs` of those before it wait to
// be printed, so that a run stopped by its output starts nothing more than
// what already ran, and no more reports wait on disk than run at once.
class Pool {
 public:
  Pool(const std::vector<SuiteScenario>& scenarios, const SuiteOptions& options,
       std::filesystem::path folder, Children& children)
      : scenarios_(scenarios),
        options_(options),
        folder_(std::move(folder)),
        children_(children),
        finished_(scenarios.size()),
        window_(std::max<std::size_t>(options.jobs, 1)) {
    const std::size_t workers = std::min(window_, scenarios.size());
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    Stop();
    for (std::thread& worker : workers_) worker.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Waits for scenario `i` to end.
  Finished Wait(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return finished_[i].done; });
    return finished_[i];
  }
  // Scenario `i` has been printed: one more may start.
  void Printed(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    printed_ = i + 1;
    changed_.notify_all();
  }
  // No scenario starts any more; those running end as they do.
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

  std::filesystem::path Output(std::size_t i) const {
    return folder_ / (std::to_string(i) + ".out");
  }
  std::filesystem::path Errors(std::size_t i) const {
    return folder_ / (std::to_string(i) + ".err");
  }
  std::filesystem::path Document(std::size_t i) const {
    return folder_ / (std::to_string(i) + ".json");
  }

 private:
  // A worker keeps SIGINT and SIGTERM blocked, as the suite's other threads
  // do, so that they reach the signal watcher alone; its children start with
  // them unblocked. Once the suite stops by a signal, a worker records
  // nothing more: the suite dies of the signal without printing.
  void Work() {
    for (;;) {
      const std::size_t i = next_++;
      if (i >= scenarios_.size()) return;
      bool stopped = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || i < printed_ + window_; });
        stopped = stop_;
      }
      Finished result;
      if (stopped) {
        result.problem = "not run";
      } else {
        const SuiteScenario& scenario = scenarios_[i];
        const zynhost::os::StandardStreams streams{
            scenario.file == "-" ? folder_ / "stdin.json" : zynhost::os::NullDevice(), Output(i),
            Errors(i)};
        bool signalled = false;
        const std::error_code error =
            children_.Run(options_.program,
                          ChildArguments(scenario, options_,
                                         options_.reports ? Document(i) : std::filesystem::path()),
                          streams, &result.exit, &signalled);
        if (signalled) return;
        if (error) result.problem = "cannot run navhost: " + error.message();
      }
      std::lock_guard<std::mutex> lock(mutex_);
      result.done = true;
      finished_[i] = result;
      changed_.notify_all();
    }
  }

  const std::vector<SuiteScenario>& scenarios_;
  const SuiteOptions& options_;
  const std::filesystem::path folder_;
  Children& children_;
  std::mutex mutex_;  // guards finished_, printed_ and stop_
  std::condition_variable changed_;
  std::vector<Finished> finished_;
  const std::size_t window_;
  std::size_t printed_ = 0;
  bool stop_ = false;
  std::atomic<std::size_t> next_{0};
  std::vector<std::thread> workers_;
};

std::string ClosingLine(std::size_t passed, std::size_t failed) {
  return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
}

// Whether the run's document says that it rewrote its scenario.
bool Updated(const Json& document) {
  const auto update = document.find("update");
  return update != document.end() && update->is_object() && update->value("updated", 0) > 0;
}

// Removes the suite's own temporary folder when it goes.
class FolderRemoval {
 public:
  explicit FolderRemoval(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~FolderRemoval() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  FolderRemoval(const FolderRemoval&) = delete;
  FolderRemoval& operator=(const FolderRemoval&) = delete;

 private:
  std::filesystem::path folder_;
};

}  // namespace

std::size_t DefaultJobs() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : processors;
}

int RunSuite(const std::vector<SuiteScenario>& scenarios, const SuiteOptions& options,
             std::ostream& out, std::ostream& err, std::vector<Json>& runs) {
  Children children;  // outlives the signal watcher, which stops them
  std::unique_ptr<RemoveOnSignal> cleanup;
  if (options.run.removeOnSignal) {
    cleanup = std::make_unique<RemoveOnSignal>();
    cleanup->BeforeRemoval([&children](int signal) { children.Stop(signal); });
  }
  const std::filesystem::path folder = MakeTemporaryFolder(cleanup.get());
  const FolderRemoval removal(folder);
  {
    std::ofstream input(folder / "stdin.json", std::ios::binary);
    input << options.standardInput;
  }
  SuiteOptions effective = options;
  // Scenarios that share a settings folder run one after another, in order.
  if (!options.run.settingsDir.empty()) effective.jobs = 1;

  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t updated = 0;  // scenarios rewritten by --update, counted apart from those passed
  Json documents = Json::array();
  std::unique_ptr<TapWriter> tap;
  if (options.tap) tap = std::make_unique<TapWriter>(out);
  Pool pool(scenarios, effective, folder, children);
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    const Finished finished = pool.Wait(i);
    const std::string printed = AsPrinted(TakeFile(pool.Output(i)));
    const std::string errors = AsPrinted(TakeFile(pool.Errors(i)));
    const bool ok = finished.problem.empty() && finished.exit == kExitOk;
    (ok ? passed : failed) += 1;
    if (options.reports) {
      Json document = Json::parse(TakeFile(pool.Document(i)), nullptr, false);
      if (document.is_discarded() || !document.is_object())
        document = ErrorDocument("the run wrote no report", scenarios[i].source);
      // A scenario rewritten by --update is counted as updated, never as passed.
      if (ok && Updated(document)) {
        --passed;
        ++updated;
      }
      runs.push_back(document);
      if (tap) tap->Run(document);
    }
    if (tap) {
      // The TAP stream holds the reports.
    } else if (options.run.json) {
      Json document = Json::parse(printed, nullptr, false);
      if (document.is_discarded() || !document.is_object())
        document = ErrorDocument("the run printed no report", scenarios[i].source);
      documents.push_back(document);
    } else {
      out << printed;
    }
    err << errors;
    if (!finished.problem.empty()) {
      err << "navhost: " << scenarios[i].source << ": " << finished.problem << "\n";
    } else if (finished.exit > kExitOutputFailed) {
      err << "navhost: " << scenarios[i].source << ": its run ended with status " << finished.exit
          << "\n";
    } else if (finished.exit == kExitOutputFailed) {
      err << "navhost: " << scenarios[i].source << ": its report could not be kept\n";
    }
    out.flush();
    if (!out) {
      // Nobody reads the reports any more: no scenario starts after this one.
      pool.Stop();
      return kExitOutputFailed;
    }
    pool.Printed(i);
  }
  if (tap) {
    tap->End();
  } else if (options.run.json) {
    Json suite = Document();
    suite["scenarios"] = documents;
    suite["passed"] = passed;
    suite["failed"] = failed;
    suite["ok"] = failed == 0;
    out << suite.dump(2) << "\n";
  } else {
    out << ClosingLine(passed, failed)
        << (options.update.empty() ? "" : ", " + std::to_string(updated) + " updated") << "\n";
  }
  return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace navhost
