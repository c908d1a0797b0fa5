// tools/navhost/scenario.h - reading a scenario and checking it whole before anything runs.
//
// A scenario is one JSON object with the optional members "description",
// "env", the registered sections ("settings", "preferences", ...) and "steps".
// Parsing reports a syntax error with its line and column, and refuses arrays
// and objects nested deeper than 256 levels the same way, so that nothing
// after it walks a document deeper than that, and a member given twice in one
// object; checking reports every other fault with the JSON pointer of the
// offending member, which the text's positions then place at a line and
// column. A scenario
// that checked clean can be run without a fault of its own showing up half
// way. Checking touches no file: the "structure" section alone is built in a
// host scene of the check's own, given up before the check returns, so that
// the names it declares are those the host gives.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENARIO_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENARIO_H

#include <string>

#include "tools/navhost/diagnostics.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/source_positions.h"

namespace navhost {

// Parses `text` into `document`; false, with one diagnostic, on a syntax
// error, and false with one for each member whose name its object already
// has. `positions`, when given, receives where each member starts.
bool ParseScenario(const std::string& text, Json& document, Diagnostics& diagnostics,
                   SourcePositions* positions = nullptr);

// Adds to each diagnostic at a pointer the line and column where that member
// starts in `text`.
void PlaceDiagnostics(const std::string& text, const SourcePositions& positions,
                      Diagnostics& diagnostics);

// Checks a parsed scenario against the registry.
void CheckScenario(const Json& document, const Registry& registry, Diagnostics& diagnostics);

// What a checked scenario's scene cannot serve, as warnings at the steps
// that will fail for it (unserved_steps.cpp): a highlight through an adapter
// with no tree to search (E_NOINTERFACE) or whose editor's 3D navigator
// window has no root set (E_FAIL); root-path, root-path-for-open and
// filtered-root with no current editor, filtered-root with a current editor
// that has no active path (E_FAIL); window-root with no current 3D navigator
// window, or one without a root (a null root). A step whose expect asserts
// that outcome is not warned about.
void WarnUnservedSteps(const Json& document, Diagnostics& warnings);

// Environment variables that the run itself sets, refused in "env".
bool IsReservedVariable(const std::string& name);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENARIO_H
