// tools/navhost/update_rules.h - which steps of a run an update may rewrite.
//
// Apart from the rewriting itself, so that the rules read (and are tested)
// on their own: the steps --step selects, and the steps never rewritten
// whatever their expectations, because what they observed is no snapshot to
// keep (a known failure, a raise nobody expected, an object left alive).
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_UPDATE_RULES_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_UPDATE_RULES_H

#include <cstddef>
#include <string>

#include "tools/navhost/run_report.h"

namespace navhost {

// Whether the step numbered `number` with the note `note` is one that the
// --step value `steps` selects: every step for "", those numbered for
// numbers separated by commas ("2,5"), else those whose note contains it.
bool UpdateSelects(const std::string& steps, std::size_t number, const std::string& note);

// Why the step must never be rewritten ("a todo step (why)", "it raised
// unexpectedly: ...", "it leaked Class #7"), or "" when it may be.
std::string WhyNeverRewritten(const StepReport& step);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_UPDATE_RULES_H
