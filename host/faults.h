// host/faults.h - fault injection, as the host's own code consults it.
//
// The control side names an operation (the same "Class::Operation" text as the
// journal) and the result it must give; the operation asks InjectedResult
// before doing its work and, when a result is injected, returns it instead
// without side effects. Base-object allocations ask AllocationMustFail.
#ifndef ZYNIMMQXRBASESERVICES_HOST_FAULTS_H
#define ZYNIMMQXRBASESERVICES_HOST_FAULTS_H

#include <optional>
#include <string_view>

namespace zynhost {

// The result injected for `operation`, consuming one use of it, or nothing.
std::optional<int> InjectedResult(std::string_view operation);

// Throws zynhost::InjectedFault when the control side has asked `operation` to
// raise (once per request): the way a platform operation fails by exception.
void RaiseIfInjected(std::string_view operation);

// True when the control side has asked for this allocation to fail; counts
// every base-object allocation, failed or not.
bool AllocationMustFail();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_FAULTS_H
