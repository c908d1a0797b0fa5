// tools/navhost/picture.h - the picture of a highlight: only the branches that lit up.
//
// A tree of thousands of occurrences would print thousands of lines for each
// highlight. The picture draws each lit occurrence with the branch above it,
// and folds the rest: under each drawn occurrence, one line counts what it
// folded away. Connectors are box-drawing characters when the locale is
// UTF-8, and ASCII otherwise. A lit occurrence shows its name as "expect"
// and the journal name it. The caller gives the trees the adapter searched.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_PICTURE_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_PICTURE_H

#include <set>
#include <string>
#include <vector>

#include "tools/navhost/structure_state.h"

namespace navhost {

// The lines of the picture of `trees` with the occurrences named in `lit`
// highlighted; a tree with nothing lit takes one line.
std::vector<std::string> HighlightPicture(const std::vector<DrawnTree>& trees,
                                          const std::set<std::string>& lit, bool utf8);

// Whether the locale the process runs in (LC_ALL, else LC_CTYPE, else LANG)
// is UTF-8.
bool LocaleIsUtf8();

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_PICTURE_H
