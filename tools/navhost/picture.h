// tools/navhost/picture.h - the picture of a highlight: only the branches that lit up.
//
// A tree of thousands of occurrences would print thousands of lines for each
// highlight. The picture draws each lit occurrence with the branch above it,
// and folds the rest: under each drawn occurrence, one line counts what it
// folded away. Connectors are box-drawing characters when the locale is
// UTF-8, and ASCII otherwise. A lit occurrence shows its name as "expect"
// and the journal name it. The caller gives the trees the adapter searched.
// A highlight that lights many occurrences is folded by count too: a tree
// draws its first kLitOccurrencesDrawn lit occurrences (in the tree's order)
// and counts the others in the folded lines of their branches, and a list of
// selected paths shows its first kSelectionPathsShown; `--json` has them all.
// The same picture as data (HighlightTreeData) draws up to
// kLitOccurrencesAsData lit occurrences per tree, for a printer that lets
// its reader fold and unfold the branches (the HTML report).
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_PICTURE_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_PICTURE_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "tools/navhost/registry.h"
#include "tools/navhost/structure_state.h"

namespace navhost {

// How many lit occurrences of one tree the picture draws.
constexpr std::size_t kLitOccurrencesDrawn = 50;
// How many selected paths a step's text lists before it counts the rest.
constexpr std::size_t kSelectionPathsShown = 20;

// The lines of the picture of `trees` with the occurrences named in `lit`
// highlighted; a tree with nothing lit takes one line.
std::vector<std::string> HighlightPicture(const std::vector<DrawnTree>& trees,
                                          const std::set<std::string>& lit, bool utf8,
                                          std::size_t litDrawn = kLitOccurrencesDrawn);

// How many lit occurrences of one tree the picture as data holds.
constexpr std::size_t kLitOccurrencesAsData = 20000;

// The picture of `trees` as data, one object per tree: {"tree", "folders",
// "occurrences" (how many the tree has), "lit" (how many of them are lit),
// "drawn" (how many lit ones the data holds), "branches"}: the drawn
// occurrences in tree order, each {"depth" (0 at the top of the drawing),
// "label", "name" and "lit": true for a lit occurrence, "folded" and
// "foldedLit" for what is not drawn under it}, then the tree's own "folded"
// and "foldedLit" for what is not drawn at its top. A tree with nothing lit
// has no branches.
Json HighlightTreeData(const std::vector<DrawnTree>& trees, const std::set<std::string>& lit,
                       std::size_t litDrawn = kLitOccurrencesAsData);

// The first `shown` of `texts`, then one line counting the others (none when
// they all fit).
std::vector<std::string> FoldedList(std::vector<std::string> texts, const char* noun,
                                    std::size_t shown);

// Whether the locale the process runs in (LC_ALL, else LC_CTYPE, else LANG)
// is UTF-8.
bool LocaleIsUtf8();

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_PICTURE_H
