// tools/navhost/result_shapes.h - the shape of every result a verb gives, for checking "expect".
//
// A shape is a small JSON value: "boolean", "number", "integer" or "text"
// (with a trailing "?" null is accepted too), [S] for an array of S, an object
// of member shapes (an expectation may name some of the members), or
// {"?": S} for S or null. A scenario that expects a result of the wrong type,
// or a member a result does not have, fails its check, not its run.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RESULT_SHAPES_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RESULT_SHAPES_H

#include <string>

#include "tools/navhost/registry.h"

namespace navhost {

// The shape of result `result` of verb `verb`, or null when none is declared.
const Json& ResultShape(const std::string& verb, const std::string& result);

// Reports at `pointer` every place where `expected` cannot be a value of
// `shape`.
void CheckExpectedValue(const Json& shape, const Json& expected, const std::string& pointer,
                        Diagnostics& diagnostics);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RESULT_SHAPES_H
