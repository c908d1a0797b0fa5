// tools/navhost/default_scenario.h - the scenario navhost runs when it is given none.
#ifndef TOOLS_NAVHOST_DEFAULT_SCENARIO_H
#define TOOLS_NAVHOST_DEFAULT_SCENARIO_H

namespace navhost {

// The embedded default scenario, a JSON text.
const char* DefaultScenario();

}  // namespace navhost

#endif  // TOOLS_NAVHOST_DEFAULT_SCENARIO_H
