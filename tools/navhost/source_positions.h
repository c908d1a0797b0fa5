// tools/navhost/source_positions.h - where each member and element of a JSON text starts.
//
// A scan of a text that already parsed as JSON records, for every member and
// array element, its JSON pointer (escaped as Member and Element escape it)
// and the offset where it starts: a member at its name, an element at its
// value. It also notes every member whose name its object already had, which
// the JSON parser would silently let the last one win. Nesting is bounded by
// the parser's own limit, checked before.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SOURCE_POSITIONS_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SOURCE_POSITIONS_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace navhost {

struct SourcePositions {
  std::unordered_map<std::string, std::size_t> offsets;         // by pointer, first occurrence
  std::vector<std::pair<std::string, std::size_t>> duplicates;  // pointer, offset of the repeat
};

// Scans `text`, which must be valid JSON.
SourcePositions ScanPositions(const std::string& text);

// The line and column (both 1-based, a column counting bytes) of the byte at
// `offset` of `text`.
void LineAndColumn(const std::string& text, std::size_t offset, int& line, int& column);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SOURCE_POSITIONS_H
