// tools/navhost/step_leaks.h - which step made each object still alive at the end of a run.
//
// Between steps the watch notes the base objects alive; an object alive after
// a step that was not alive before it was made by that step (or handed to it
// by the scene). When the scene is torn down, each object still alive is put
// at the step that made it. Objects made while the scene was built belong to
// no step. The watch costs a pass over the live objects after every step, so
// a run asks for it only when it needs to know (an update of the scenario).
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STEP_LEAKS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STEP_LEAKS_H

#include <set>
#include <vector>

#include "tools/navhost/run_report.h"

namespace navhost {

class StepLeakWatch {
 public:
  // Notes what is alive before the first step.
  void Start();
  // Notes what the step that just ran kept alive.
  void AfterStep();
  // After the teardown: gives each step of `report` the objects it made that
  // are still alive ("Class #serial").
  void PlaceLeaks(RunReport& report) const;

 private:
  std::set<unsigned long long> alive_;                    // after the last step noted
  std::vector<std::set<unsigned long long>> keptByStep_;  // made alive by step i + 1
};

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STEP_LEAKS_H
