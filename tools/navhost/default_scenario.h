// tools/navhost/default_scenario.h - the scenario navhost runs when it is given none.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DEFAULT_SCENARIO_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DEFAULT_SCENARIO_H

namespace navhost {

// The embedded default scenario, a JSON text.
const char* DefaultScenario();

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_DEFAULT_SCENARIO_H
