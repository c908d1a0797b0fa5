// tools/navhost/step_leaks.h - the objects a run left alive, each placed at the step that made it.
//
// The host numbers its objects in the order they are made, so that the
// objects a step made are those numbered from its first serial to the next
// step's. Whatever is still alive after the teardown is reported under the
// step that made it, with the journalled call that created it; an object made
// while the scene was built, or by navhost between steps, is reported at exit
// only.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STEP_LEAKS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STEP_LEAKS_H

#include "tools/navhost/run_report.h"

namespace navhost {

// Adds to each step of `report` the objects of `report.leaks` that it made.
void PlaceLeaks(RunReport& report);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STEP_LEAKS_H
