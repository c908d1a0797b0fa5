// host/control/faults.cpp - injected answers, raises and failing allocations.
//
// Each injection counts the calls of its operation: the first `skip` pass
// untouched, the next `times` (every one when negative) get the injection,
// and then it is forgotten.
#include "host/control/faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace zynhost {

namespace fault_detail {
std::atomic<bool> armed{false};
}  // namespace fault_detail

namespace {

struct Window {
  int skip;
  int remaining;  // negative: every call

  // Whether this call is one the injection applies to; counts it either way.
  bool Applies() {
    if (skip > 0) {
      --skip;
      return false;
    }
    if (remaining > 0) --remaining;
    return true;
  }
  bool Spent() const { return skip == 0 && remaining == 0; }
};

struct AnswerInjection {
  control::Answer answer;
  Window window;
};

struct Faults {
  std::mutex mutex;
  std::map<std::string, AnswerInjection, std::less<>> answers;
  std::map<std::string, Window, std::less<>> raises;
  std::map<std::string, std::size_t, std::less<>> fired;  // injections given, per operation
  std::atomic<std::size_t> allocations{0};
  std::atomic<std::size_t> failAt{0};  // 0: none; else the allocation number that fails
};

Faults& TheFaults() {
  static auto* faults = new Faults;  // never destroyed: calls may come during exit
  return *faults;
}

// Counts this call against `window`, the injection `found` of `map`, and
// forgets the injection once spent; true when it applies to this call.
template <class Map>
bool Applies(Faults& faults, Map& map, typename Map::iterator found, Window& window) {
  const bool applies = window.Applies();
  if (applies) ++faults.fired[found->first];
  if (window.Spent()) map.erase(found);
  return applies;
}

}  // namespace

namespace fault_detail {

std::optional<control::Answer> ArmedAnswer(std::string_view operation) {
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  const auto found = faults.answers.find(operation);
  if (found == faults.answers.end()) return std::nullopt;
  const control::Answer answer = found->second.answer;
  if (!Applies(faults, faults.answers, found, found->second.window)) return std::nullopt;
  return answer;
}

std::optional<int> ArmedResult(std::string_view operation) {
  const std::optional<control::Answer> answer = ArmedAnswer(operation);
  if (!answer) return std::nullopt;
  return answer->result;
}

void RaiseIfArmed(std::string_view operation) {
  Faults& faults = TheFaults();
  {
    const std::lock_guard<std::mutex> lock(faults.mutex);
    const auto found = faults.raises.find(operation);
    if (found == faults.raises.end()) return;
    if (!Applies(faults, faults.raises, found, found->second)) return;
  }
  throw InjectedFault(std::string(operation));
}

}  // namespace fault_detail

void GiveText(const control::Answer& answer, ZYNUnicodeString& value) {
  if (answer.text) value = answer.text->c_str();
}

InjectedFault::InjectedFault(const std::string& operation)
    : std::runtime_error("injected fault: " + operation + " raised") {}

bool AllocationMustFail() {
  Faults& faults = TheFaults();
  const std::size_t number = faults.allocations.fetch_add(1, std::memory_order_acq_rel) + 1;
  return number == faults.failAt.load(std::memory_order_acquire);
}

}  // namespace zynhost

namespace zynhost::control {

void InjectAnswer(const std::string& operation, const Answer& answer, int times, int skip) {
  if (times == 0) return;
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.answers.insert_or_assign(operation,
                                  AnswerInjection{answer, Window{skip < 0 ? 0 : skip, times}});
  fault_detail::armed.store(true, std::memory_order_release);
}

void InjectResult(const std::string& operation, int result, int times, int skip) {
  Answer answer;
  answer.result = result;
  InjectAnswer(operation, answer, times, skip);
}

void InjectRaise(const std::string& operation, int times, int skip) {
  if (times == 0) return;
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.raises.insert_or_assign(operation, Window{skip < 0 ? 0 : skip, times});
  fault_detail::armed.store(true, std::memory_order_release);
}

void FailAllocation(int nth) {
  Faults& faults = TheFaults();
  if (nth <= 0) {
    faults.failAt.store(0, std::memory_order_release);
    return;
  }
  faults.failAt.store(
      faults.allocations.load(std::memory_order_acquire) + static_cast<std::size_t>(nth),
      std::memory_order_release);
}

std::size_t FaultsFired(const std::string& operation) {
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  const auto found = faults.fired.find(operation);
  return found == faults.fired.end() ? 0 : found->second;
}

std::size_t AllocationCount() { return TheFaults().allocations.load(std::memory_order_acquire); }

void ClearFaults() {
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.answers.clear();
  faults.raises.clear();
  faults.fired.clear();
  fault_detail::armed.store(false, std::memory_order_release);
  faults.failAt.store(0, std::memory_order_release);
  faults.allocations.store(0, std::memory_order_release);
}

}  // namespace zynhost::control
