// host/control/fault_points.h - the plainest fault points: a raise or an injected result by name.
//
// Kept apart from faults.h, which speaks the platform's types, so that code
// that must not see them (the OS layer, beside the system's own headers) can
// still be a fault point. The control side injects as control.h says.
#ifndef ZYNIMMQXRBASESERVICES_HOST_FAULT_POINTS_H
#define ZYNIMMQXRBASESERVICES_HOST_FAULT_POINTS_H

#include <atomic>
#include <optional>
#include <string_view>

namespace zynhost {

namespace fault_detail {
// Whether the control side has armed any raise or answer since the last
// clear; constant-initialised, so it is valid before any static initialiser
// runs. A call with nothing armed pays this one load and a branch.
extern std::atomic<bool> armed;

// The lookups behind the inline tests below, for a call made while something
// is armed.
void RaiseIfArmed(std::string_view operation);
std::optional<int> ArmedResult(std::string_view operation);
}  // namespace fault_detail

inline bool AnyFaultArmed() { return fault_detail::armed.load(std::memory_order_acquire); }

// The halves of Injected (faults.h), each consuming one call of its own kind:
// the raise (alone for operations without a result), and the result of the
// answer alone (after RaiseIfInjected).
inline void RaiseIfInjected(std::string_view operation) {
  if (AnyFaultArmed()) fault_detail::RaiseIfArmed(operation);
}
inline std::optional<int> InjectedResult(std::string_view operation) {
  if (!AnyFaultArmed()) return std::nullopt;
  return fault_detail::ArmedResult(operation);
}

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_FAULT_POINTS_H
