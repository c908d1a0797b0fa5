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
// goes.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H

#include <condition_variable>
#include <csignal>
#include <filesystem>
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

 private:
  void WatchLoop();
  void RemoveFolder();

  std::mutex mutex_;  // guards folder_
  std::filesystem::path folder_;
  void (*previous_[3])(int) = {};
#ifdef _WIN32
  std::mutex wakeMutex_;
  std::condition_variable wake_;
#else
  sigset_t previousMask_{};
#endif
  std::thread watcher_;
};

// Lets SIGINT and SIGTERM reach the calling thread, which a live
// RemoveOnSignal blocks in the threads made after it: a thread that starts
// child processes calls it first, so that they start with the signals as a
// process normally has them (a child inherits its starter's mask) and die of
// an interrupt. The handler still hands the signal to the watcher.
void UnblockStopSignals();

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H
