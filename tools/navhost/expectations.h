// tools/navhost/expectations.h - comparing a step's results with its "expect" block.
//
// Every member of "expect" must match the result of the same name: statuses
// by value (a name or a hexadecimal text), numbers within 1e-5 (colours are
// floats), strings and booleans exactly, arrays element by element with the
// same length, and objects member by member for the members the expectation
// names. Results the expectation does not name are not compared.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_EXPECTATIONS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_EXPECTATIONS_H

#include <string>
#include <vector>

#include "tools/navhost/registry.h"

namespace navhost {

// One line per mismatch, "NAME: expected X, got Y"; empty when all match.
std::vector<std::string> CompareExpectations(const Json& expect, const StepResult& result);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_EXPECTATIONS_H
