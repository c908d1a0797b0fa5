// host/control/faults.cpp - injected answers, raises and failing allocations.
//
// Each injection counts the calls of its operation that its aim matches: the
// first `skip` pass untouched, then each one the aim's draw hits gets the
// injection, `times` of them (every one when negative), and then it is
// forgotten.
#include "host/control/faults.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zynhost {

namespace fault_detail {
std::atomic<bool> armed{false};
}  // namespace fault_detail

namespace {

// The draws of a random aim: a 64-bit generator of the host's own
// (splitmix64), so that a seed fails the same calls with every standard
// library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  // True with the chance `probability`.
  bool Hit(double probability) {
    if (probability >= 1.0) return true;
    if (probability <= 0.0) return false;
    constexpr double kUnit = 1.0 / 9007199254740992.0;  // 2^-53
    return static_cast<double>(Next() >> 11) * kUnit < probability;
  }

 private:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

// Whether the call of `operation` in progress matches `when`, read from its
// journal entry.
bool CallMatches(std::string_view operation, const std::vector<std::optional<std::string>>& when) {
  if (when.empty()) return true;
  std::vector<std::string> arguments;
  if (!JournalLastArgumentsOf(operation, arguments)) return false;
  if (arguments.size() < when.size()) return false;
  for (std::size_t i = 0; i < when.size(); ++i) {
    if (when[i] && *when[i] != arguments[i]) return false;
  }
  return true;
}

struct Window {
  int skip;
  int remaining;  // negative: every call
  control::Aim aim;
  Draws draws{aim.seed};

  Window(int skipped, int times, control::Aim aimed)
      : skip(skipped < 0 ? 0 : skipped), remaining(times), aim(std::move(aimed)) {}

  // Whether this call of `operation` is one the injection applies to;
  // counts a matching call towards the skip, and a failure given towards
  // the times.
  bool Applies(std::string_view operation) {
    if (!CallMatches(operation, aim.when)) return false;
    if (skip > 0) {
      --skip;
      return false;
    }
    if (!draws.Hit(aim.probability)) return false;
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
  const bool applies = window.Applies(found->first);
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

void InjectAnswer(const std::string& operation, const Answer& answer, int times, int skip,
                  const Aim& aim) {
  if (times == 0) return;
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.answers.insert_or_assign(operation, AnswerInjection{answer, Window{skip, times, aim}});
  fault_detail::armed.store(true, std::memory_order_release);
}

void InjectAnswer(const std::string& operation, const Answer& answer, int times, int skip) {
  InjectAnswer(operation, answer, times, skip, Aim{});
}

void InjectResult(const std::string& operation, int result, int times, int skip, const Aim& aim) {
  Answer answer;
  answer.result = result;
  InjectAnswer(operation, answer, times, skip, aim);
}

void InjectResult(const std::string& operation, int result, int times, int skip) {
  InjectResult(operation, result, times, skip, Aim{});
}

void InjectRaise(const std::string& operation, int times, int skip, const Aim& aim) {
  if (times == 0) return;
  Faults& faults = TheFaults();
  const std::lock_guard<std::mutex> lock(faults.mutex);
  faults.raises.insert_or_assign(operation, Window{skip, times, aim});
  fault_detail::armed.store(true, std::memory_order_release);
}

void InjectRaise(const std::string& operation, int times, int skip) {
  InjectRaise(operation, times, skip, Aim{});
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
