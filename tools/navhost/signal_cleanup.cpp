// tools/navhost/signal_cleanup.cpp - removing a run's temporary folder on SIGINT, SIGTERM and
// SIGABRT.
//
// On POSIX systems SIGINT and SIGTERM are blocked in the run's thread and taken
// by the watcher with sigwait: the run is never stopped inside its own work
// (holding the allocator's lock, say) while the watcher removes the folder,
// so the removal cannot wait on it. SIGABRT is raised by the aborting thread
// itself and cannot be waited for that way: its handler wakes the watcher and
// waits (at most two seconds) for the removal. Elsewhere every signal goes
// through that handler.
#include "tools/navhost/signal_cleanup.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace navhost {

namespace {

#ifdef _WIN32
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGABRT};
#else
constexpr int kHandled[] = {SIGABRT};
constexpr int kWaited[] = {SIGINT, SIGTERM};
#endif

std::atomic<int> caught{0};        // the signal a handler caught, 0 before
std::atomic<bool> removed{false};  // the watcher has removed the folder
std::atomic<bool> stopping{false};
#ifndef _WIN32
pthread_t watcherThread;  // set before any handler is installed
#endif

extern "C" void OnSignal(int signal) {
  int none = 0;
  if (caught.compare_exchange_strong(none, signal)) {
#ifndef _WIN32
    // Not a kill: the watcher blocks SIGTERM and takes it with sigwait, so this
    // only wakes it (pthread_kill is async-signal-safe).
    pthread_kill(watcherThread, SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
#endif
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!removed.load() && std::chrono::steady_clock::now() < until) {
    }
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

#ifndef _WIN32
sigset_t WaitedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kWaited) sigaddset(&set, signal);
  return set;
}
#endif

}  // namespace

RemoveOnSignal::RemoveOnSignal() {
  caught.store(0);
  removed.store(false);
  stopping.store(false);
#ifndef _WIN32
  // Blocked before the watcher starts, so that it inherits the mask and a
  // process signal waits for its sigwait.
  const sigset_t waited = WaitedSignals();
  pthread_sigmask(SIG_BLOCK, &waited, &previousMask_);
#endif
  watcher_ = std::thread([this] { WatchLoop(); });
#ifndef _WIN32
  watcherThread = watcher_.native_handle();
#endif
  for (std::size_t i = 0; i < std::size(kHandled); ++i) {
    previous_[i] = std::signal(kHandled[i], OnSignal);
  }
}

RemoveOnSignal::~RemoveOnSignal() {
  for (std::size_t i = 0; i < std::size(kHandled); ++i) {
    std::signal(kHandled[i], previous_[i] == SIG_ERR ? SIG_DFL : previous_[i]);
  }
  stopping.store(true);
#ifndef _WIN32
  // Wakes the watcher's sigwait (SIGTERM is blocked there), as the handler does.
  pthread_kill(watcher_.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
#else
  wake_.notify_one();
#endif
  watcher_.join();
#ifndef _WIN32
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
#endif
}

void RemoveOnSignal::Watch(const std::filesystem::path& folder) {
  const std::lock_guard<std::mutex> lock(mutex_);
  folder_ = folder;
}

void RemoveOnSignal::BeforeRemoval(std::function<void(int)> stop) {
  const std::lock_guard<std::mutex> lock(mutex_);
  stop_ = std::move(stop);
}

void RemoveOnSignal::Stop(int signal) {
  std::function<void(int)> stop;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop = stop_;
  }
  if (stop) stop(signal);
}

void RemoveOnSignal::RemoveFolder() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (folder_.empty()) return;
  // The run may still be writing into it (it is not stopped while SIGINT or
  // SIGTERM is handled): try again while something is left.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
    if (!std::filesystem::exists(folder_, error)) return;
  }
}

void RemoveOnSignal::WatchLoop() {
#ifndef _WIN32
  // A handled signal must land on a thread that can wait for this one.
  sigset_t blocked = WaitedSignals();
  sigaddset(&blocked, SIGABRT);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  const sigset_t waited = WaitedSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&waited, &signal) != 0) continue;
    if (stopping.load()) return;
    Stop(signal);
    RemoveFolder();
    if (caught.load() != 0) {  // a handler waits for the removal and raises its signal
      removed.store(true);
      return;
    }
    // Dies of the signal as the process would have without us.
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    std::raise(signal);
    return;
  }
#else
  std::unique_lock<std::mutex> lock(wakeMutex_);
  while (!stopping.load()) {
    wake_.wait_for(lock, std::chrono::milliseconds(10));
    if (caught.load() == 0) continue;
    Stop(caught.load());
    RemoveFolder();
    removed.store(true);
    return;
  }
#endif
}

}  // namespace navhost
