// host/faults.cpp - injected results and failing allocations.
#include "host/faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "host/control.h"

namespace zynhost {

namespace {

struct Injection {
  int result;
  int remaining;  // negative: every call
};

struct Faults {
  std::mutex mutex;
  std::map<std::string, Injection, std::less<>> injections;
  std::map<std::string, int, std::less<>> raises;
  std::map<std::string, std::size_t, std::less<>> fired;  // injections given, per operation
  // Lets calls skip the mutex while nothing was injected. It stays true after the injections are
  // spent, until ClearFaults.
  std::atomic<bool> anyInjection{false};
  std::atomic<std::size_t> allocations{0};
  std::atomic<std::size_t> failAt{0};  // 0: none; else the allocation number that fails
};

Faults& TheFaults() {
  static auto* faults = new Faults;  // never destroyed: calls may come during exit
  return *faults;
}

}  // namespace

std::optional<int> InjectedResult(std::string_view operation) {
  Faults& faults = TheFaults();
  if (!faults.anyInjection.load(std::memory_order_acquire)) return std::nullopt;
  const std::lock_guard<std::mutex> lock(faults.mutex);
  const auto found = faults.injections.find(operation);
  if (found == faults.injections.end()) return std::nullopt;
  ++faults.fired[found->first];
  const int result = found->second.result;
  if (found->second.remaining > 0 && --found->second.remaining == 0) {
    faults.injections.erase(found);
  }
  return result;
}

InjectedFault::InjectedFault(const std::string& operation)
    : std::runtime_error("injected fault: " + operation + " raised") {}

void RaiseIfInjected(std::string_view operation) {
  Faults& faults = TheFaults();
  if (!faults.anyInjection.load(std::memory_order_acquire)) return;
  {
    const std::lock_guard<std::mutex> lock(faults.mutex);
    const auto found = faults.raises.find(operation);
    if (found == faults.raises.end()) return;
    ++faults.fired[found->first];
    if (--found->second == 0) faults.raises.erase(found);
  }
  throw InjectedFault(std::string(operation));
}

bool AllocationMustFail() {
  Faults& faults = TheFaults();
  // Numbers start at 1, so a failAt of 0 matches no allocation.
  const std::size_t number = faults.allocations.fetch_add(1, std::memory_order_acq_rel) + 1;
  return number == faults.failAt.load(std::memory_order_acquire);
}

}  // namespace zynhost

namespace zynhost::control {

void InjectResult(const std::string& operation, int result, int times) {
  if (times == 0) return;
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.injections.insert_or_assign(operation, Injection{result, times < 0 ? -1 : times});
  faults.anyInjection.store(true, std::memory_order_release);
}

void InjectRaise(const std::string& operation, int times) {
  if (times <= 0) return;
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.raises.insert_or_assign(operation, times);
  faults.anyInjection.store(true, std::memory_order_release);
}

void FailAllocation(int nth) {
  Faults& faults = TheFaults();
  if (nth <= 0) {
    faults.failAt.store(0, std::memory_order_release);
    return;
  }
  // After 5 allocations, an nth of 2 stores 7, and the second allocation from now gets number 7.
  // Later numbers differ, so it fails once.
  faults.failAt.store(
      faults.allocations.load(std::memory_order_acquire) + static_cast<std::size_t>(nth),
      std::memory_order_release);
}

std::size_t FaultsFired(const std::string& operation) {
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  const auto found = faults.fired.find(operation);
  // Counts outlive the injections that earned them, as spent entries leave only their own map.
  return found == faults.fired.end() ? 0 : found->second;
}

std::size_t AllocationCount() { return TheFaults().allocations.load(std::memory_order_acquire); }

void ClearFaults() {
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.injections.clear();
  faults.raises.clear();
  faults.fired.clear();
  faults.anyInjection.store(false, std::memory_order_release);
  faults.failAt.store(0, std::memory_order_release);
  faults.allocations.store(0, std::memory_order_release);
}

}  // namespace zynhost::control
