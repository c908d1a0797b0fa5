// tools/navhost/signal_cleanup.h - removing a run's temporary folder when the run is interrupted.
//
// While a RemoveOnSignal lives, SIGINT, SIGTERM and SIGABRT remove the folder
// it watches before the process dies of the signal as it would have (same
// signal, same status). The handler itself does nothing but hand the work to
// a watching thread and wait for it (at most two seconds), so that a signal
// that lands in the middle of the run's own file work cannot deadlock it.
// One lives at a time; the handlers that were there before come back when it
// goes.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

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

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::filesystem::path folder_;
  void (*previous_[3])(int) = {};
  std::thread watcher_;
};

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SIGNAL_CLEANUP_H
