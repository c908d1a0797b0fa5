// tools/navhost/signal_cleanup.cpp - removing a run's temporary folder on SIGINT, SIGTERM and
// SIGABRT.
#include "tools/navhost/signal_cleanup.h"

#include <atomic>
#include <chrono>
#include <system_error>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace navhost {

namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGABRT};

std::atomic<int> caught{0};        // the first signal caught, 0 before
std::atomic<bool> removed{false};  // the watcher has removed the folder

extern "C" void OnSignal(int signal) {
  int none = 0;
  if (caught.compare_exchange_strong(none, signal)) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!removed.load() && std::chrono::steady_clock::now() < until) {
    }
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal() {
  caught.store(0);
  removed.store(false);
  watcher_ = std::thread([this] { WatchLoop(); });
  for (int i = 0; i < 3; ++i) previous_[i] = std::signal(kSignals[i], OnSignal);
}

RemoveOnSignal::~RemoveOnSignal() {
  for (int i = 0; i < 3; ++i)
    std::signal(kSignals[i], previous_[i] == SIG_ERR ? SIG_DFL : previous_[i]);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  watcher_.join();
}

void RemoveOnSignal::Watch(const std::filesystem::path& folder) {
  const std::lock_guard<std::mutex> lock(mutex_);
  folder_ = folder;
}

void RemoveOnSignal::WatchLoop() {
#ifndef _WIN32
  // A process signal must land on a thread that can wait for this one.
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : kSignals) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
#endif
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    wake_.wait_for(lock, std::chrono::milliseconds(10));
    if (caught.load() == 0) continue;
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    removed.store(true);
    return;
  }
}

}  // namespace navhost
