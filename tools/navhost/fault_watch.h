// tools/navhost/fault_watch.h - faults a scenario injected, and whether each has fired.
//
// Every "fault" and "fail-allocation" step is watched from the step on; when
// the faults are cleared (a "clear-faults" step, or the end of the run) each
// one that never fired, and was not marked "optional", becomes a failure of
// the run: a fault that never fires tests nothing.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_FAULT_WATCH_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_FAULT_WATCH_H

#include <cstddef>
#include <string>
#include <vector>

namespace navhost {

class RunContext;

// A watched fault that never fired.
struct UnfiredFault {
  std::size_t step = 0;   // 1-based, the step that injected it
  std::string operation;  // "Class::Operation", or "" for a failed allocation
  // "step 3: the fault on Class::Operation never fired"
  std::string Text() const;
};

// The watched faults that never fired; forgets every watched fault. Call it
// before the host's faults are cleared.
std::vector<UnfiredFault> SettleFaults(RunContext& context);

// The faults settled so far that never fired.
const std::vector<UnfiredFault>& UnfiredFaults(RunContext& context);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_FAULT_WATCH_H
