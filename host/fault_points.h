// host/fault_points.h - the plainest fault points: a raise or an injected result by name.
//
// Kept apart from faults.h, which speaks the platform's types, so that code
// that must not see them (the OS layer, beside the system's own headers) can
// still be a fault point. The control side injects as control.h says.
#ifndef ZYNIMMQXRBASESERVICES_HOST_FAULT_POINTS_H
#define ZYNIMMQXRBASESERVICES_HOST_FAULT_POINTS_H

#include <optional>
#include <string_view>

namespace zynhost {

// The halves of Injected (faults.h), each consuming one call of its own kind:
// the raise (alone for operations without a result), and the result of the
// answer alone (after RaiseIfInjected).
void RaiseIfInjected(std::string_view operation);
std::optional<int> InjectedResult(std::string_view operation);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_FAULT_POINTS_H
