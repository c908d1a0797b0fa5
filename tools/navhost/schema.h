// tools/navhost/schema.h - a JSON Schema of the scenario format, made from the registry.
//
// The schema is built from the same registry that checks scenarios: every
// section by name, every verb with its arguments (their types, which are
// required, the choices of a choice) and the results its "expect" may name,
// so that it cannot drift from what navhost accepts. It is looser than the
// check (names are not resolved, sections are only objects, expected values
// are not typed): a scenario the check accepts always validates.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCHEMA_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCHEMA_H

#include "tools/navhost/registry.h"

namespace navhost {

// The schema (JSON Schema draft 2020-12) of scenarios `registry` accepts.
Json ScenarioSchema(const Registry& registry);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCHEMA_H
