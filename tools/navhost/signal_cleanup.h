// tools/navhost/signal_cleanup.h - removing a run's temporary folder when the run is interrupted.
//
// While a RemoveOnSignal lives, SIGINT, SIGTERM and SIGABRT remove the folder
// it watches before the process dies of the signal as it would have (same
// signal, same status). A watching thread removes the folder: on POSIX
// systems it takes SIGINT and SIGTERM itself (they are blocked in the thread
// that makes the RemoveOnSignal), so that the run is never stopped in the
// middle of its own work while the folder goes; a handler only hands SIGABRT
// (and, elsewhere, every signal) to it and waits at most two seconds.
// One lives at a time; the handlers that were there before come back when it
// goes. Threads made after it keep SIGINT and SIGTERM blocked; the child
// processes they start have them unblocked again (zynhost::os::RunProcess
// starts every child so).
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#ifndef _WIN32
// POSIX declares sigset_t and pthread_sigmask here, not in <csignal>.
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#endif

namespace navhost {

class RemoveOnSignal {
 public:
  RemoveOnSignal();
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

  // The folder to remove (set once it exists, or just before).
  void Watch(const std::filesystem::path& folder);
  // What the watcher does first when SIGINT or SIGTERM stops the run, given
  // the signal: stop what the run started, say, before the folder goes and
  // the process dies. `stop` must outlive this RemoveOnSignal.
  void BeforeRemoval(std::function<void(int)> stop);

 private:
  void WatchLoop();
  void Stop(int signal);
  void RemoveFolder();

  std::mutex mutex_;  // guards folder_ and stop_
  std::filesystem::path folder_;
  std::function<void(int)> stop_;
  void (*previous_[3])(int) = {};
#ifdef _WIN32
  std::mutex wakeMutex_;
  std::condition_variable wake_;
#else
  sigset_t previousMask_{};
#endif
  std::thread watcher_;
};

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H
