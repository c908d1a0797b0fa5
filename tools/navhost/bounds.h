// tools/navhost/bounds.h - the bounds navhost holds scenarios and runs to.
//
// Input past a bound ends in a message and an exit status, never in a crash or
// in memory filling up; the help prints these same values.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_BOUNDS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_BOUNDS_H

#include <cstddef>

namespace navhost {

// The most bytes a scenario may hold: a larger file, device or standard
// input is refused (a bad scenario) before it is read whole, so that reading
// it never takes more memory than this.
inline constexpr std::size_t kMaxScenarioBytes = std::size_t{64} << 20U;

// How deep arrays and objects may nest in a scenario: deeper is a syntax error.
inline constexpr std::size_t kMaxNesting = 256;

// What a scenario's trees may expand to: occurrences in one tree, and path
// elements in all of them (zynhost::scene::TreeSize says why those grow).
// More is a bad scenario.
inline constexpr std::size_t kMaxOccurrences = 100000;
inline constexpr std::size_t kMaxPathElements = 2000000;

// The most platform calls one run may make (its journal's bound): a walk that
// would never end stops there.
inline constexpr std::size_t kMaxJournalCalls = 500000;

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_BOUNDS_H
