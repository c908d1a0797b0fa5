// tools/navhost/html_report.h - a run's report as one page to look at in a browser.
//
// A printer of the JSON documents of runs (RunJson, or what a child process
// of a suite wrote with --json-file), as the JUnit and TAP printers are. The
// page stands alone: its style and its script are inline and it fetches
// nothing (its content security policy forbids every fetch). It shows each
// scenario and step with its status, each expectation with what was expected
// and what came side by side, the journal under a filter box, and a
// highlight's trees as branches that open and close, the lit occurrences
// marked, with a box that finds a lit occurrence by name.
//
// Every text that comes from a scenario or from the library is escaped for
// the place it goes (HTML text, or JSON inside the page's data block), so
// that it shows as text whatever it holds; bytes that are not UTF-8 show as
// U+FFFD.
//
// What the page holds is bounded, so that a large run still makes a page a
// browser opens at once: a value (an argument, a result, an expected value)
// and a mismatch's message show their first kHtmlValueChars characters; a step's journal holds its
// first kHtmlJournalCalls calls; a tree holds what the report's picture data holds (picture.h). The
// script builds a branch's children only when the branch is first opened, kHtmlBranchPage at a
// time, and a journal's lines only when it is opened, kHtmlJournalPage at a time, so that the
// browser's work follows what its reader opens, not the size of the run.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_HTML_REPORT_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_HTML_REPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/navhost/registry.h"

namespace navhost {

inline constexpr std::size_t kHtmlValueChars = 2000;
inline constexpr std::size_t kHtmlJournalCalls = 20000;
inline constexpr std::size_t kHtmlBranchPage = 200;
inline constexpr std::size_t kHtmlJournalPage = 500;

// The page of the runs `runs` (each a run's JSON document), in that order.
std::string HtmlReport(const std::vector<Json>& runs);

// `text` as HTML character data or a quoted attribute value: '&', '<', '>',
// '"' and '\'' as references, a control character (but tab, line feed and
// carriage return) and each byte that is not part of UTF-8 as U+FFFD.
std::string HtmlText(const std::string& text);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_HTML_REPORT_H
