// tools/navhost/child_processes.h - the navhost processes a suite or a sweep runs, stopped with it.
//
// A suite or a sweep stopped by SIGINT or SIGTERM stops its children too: the
// signal reaches the whole process group on an interrupt at the terminal, but
// only navhost itself when it is sent to it alone, and a child that a worker
// starts while navhost dies would miss it either way. Once Stop has begun no
// child starts; a start already under way has reported its process before
// Stop signals the children. The workers keep SIGINT and SIGTERM blocked, so
// that the signal watcher (signal_cleanup.h) alone takes them and calls Stop;
// the children start with both at their default action.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CHILD_PROCESSES_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CHILD_PROCESSES_H

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#endif

#include "host/os/os.h"

namespace navhost {

class Children {
 public:
  // Runs `program` as RunProcess does, as one of the children. *stopped is
  // true when it did not start because Stop has begun, or when Stop began
  // while it ran: the caller then records nothing, since the process is
  // about to die of the signal.
  std::error_code Run(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const zynhost::os::StandardStreams& streams, int* exitStatus, bool* stopped) {
    *stopped = false;
    if (!Starting()) {
      *stopped = true;
      return {};
    }
    std::uint64_t child = 0;
    bool started = false;
    const std::error_code error = zynhost::os::RunProcess(
        program, arguments, {}, streams,
        [&](std::uint64_t id) {
          child = id;
          started = true;
          Started(id);
        },
        exitStatus);
    if (started) {
      Ended(child);
    } else {
      NotStarted();
    }
    *stopped = Stopping();
    return error;
  }

  // False once the suite stops: the scenario must not start. Otherwise a
  // start is under way until Started or NotStarted ends it.
  bool Starting() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    ++starting_;
    return true;
  }
  void Started(std::uint64_t id) {
    const std::lock_guard<std::mutex> lock(mutex_);
    running_.push_back(id);
    --starting_;
    changed_.notify_all();
  }
  void NotStarted() {
    const std::lock_guard<std::mutex> lock(mutex_);
    --starting_;
    changed_.notify_all();
  }
  // The child `id` has ended and been waited for.
  void Ended(std::uint64_t id) {
    const std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(std::remove(running_.begin(), running_.end(), id), running_.end());
    changed_.notify_all();
  }
  bool Stopping() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
  }

  // Starts no more children and hands `signal` to those that run; waits up
  // to two seconds for them to end, then kills those left and waits for
  // them (briefly: a killed child ends at once). On Windows an interrupt at
  // the console reaches every process attached to it, and there is no
  // signal to send: the children that run are left to end of it.
  void Stop(int signal) {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.wait(lock, [&] { return starting_ == 0; });
#ifndef _WIN32
    for (const std::uint64_t id : running_) ::kill(static_cast<pid_t>(id), signal);
    const auto ended = [&] { return running_.empty(); };
    if (changed_.wait_for(lock, std::chrono::seconds(2), ended)) return;
    for (const std::uint64_t id : running_) ::kill(static_cast<pid_t>(id), SIGKILL);
    changed_.wait_for(lock, std::chrono::seconds(1), ended);
#else
    static_cast<void>(signal);
#endif
  }

 private:
  std::mutex mutex_;  // guards all that follows
  std::condition_variable changed_;
  bool stopping_ = false;
  int starting_ = 0;
  std::vector<std::uint64_t> running_;
};

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CHILD_PROCESSES_H
