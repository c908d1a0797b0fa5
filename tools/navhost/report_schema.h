// tools/navhost/report_schema.h - the JSON Schema of the documents "run --json" prints.
//
// `navhost schema --report` prints it, so that a program reading navhost's
// reports can check them and an editor can describe each member: a run of
// one scenario, a run that could not start or whose scene could not be
// built, and a suite. Every member says what it holds. A test validates real
// reports against it, so that it follows the printers.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_REPORT_SCHEMA_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_REPORT_SCHEMA_H

#include "tools/navhost/registry.h"

namespace navhost {

Json ReportSchema();

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_REPORT_SCHEMA_H
