// tests/navhost/journal_filter_test.cpp - which journalled calls a --journal=PATTERN shows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/host_test.h"
#include "tests/support/row_name.h"
#include "tools/navhost/output.h"

namespace zyntest {
namespace {

// Feeds a table of patterns and journalled calls to navhost::CallMatches and compares the answer
// with the flag in the row. One parameterised body serves the whole table: gtest makes a test of
// each row, RowName supplies its name, and the row's texts reach the matcher unchanged. A new case
// therefore needs a new row and no new code.
struct FilterCase {
  const char* name;
  const char* pattern;
  const char* call;
  bool shown;
};

// gtest finds this overload through the row's own namespace, so it has to stay beside FilterCase;
// without it a failing row would be printed as raw bytes.
void PrintTo(const FilterCase& row, std::ostream* out) { *out << row.name; }

class JournalFilterTest : public HostTest, public ::testing::WithParamInterface<FilterCase> {};

// A pattern without '*' is looked for anywhere in the call; with one, it
// matches the whole call, each '*' standing for any text, case counting.
TEST_P(JournalFilterTest, APatternShowsTheCallsItMatches) {
  EXPECT_EQ(navhost::CallMatches(GetParam().pattern, GetParam().call), GetParam().shown);
}

// In "a*bc" against "abXbc" the first 'b' is followed by 'X', so the matcher must give that place
// up and try the later "bc". "*ReadAttr(" fails because "R)" is left over after the bracket.
INSTANTIATE_TEST_SUITE_P(
    Patterns, JournalFilterTest,
    ::testing::Values(
        FilterCase{"EmptyShowsAll", "", "ZYNPLMSessionHelpers::Commit() -> S_OK", true},
        FilterCase{"TextAnywhere", "Commit", "ZYNPLMSessionHelpers::Commit() -> S_OK", true},
        FilterCase{"CaseCounts", "commit", "ZYNPLMSessionHelpers::Commit() -> S_OK", false},
        FilterCase{"TextNotThere", "ReadAttr", "ZYNPLMSessionHelpers::Commit() -> S_OK", false},
        FilterCase{"StarsAroundIt", "*ReadAttr(*", "ZYNSysSettingRepository::ReadAttr(R) -> 1",
                   true},
        FilterCase{"StarFirstAnchorsTheEnd", "*ReadAttr(", "ZYNSysSettingRepository::ReadAttr(R)",
                   false},
        FilterCase{"StarLastAnchorsTheStart", "Repository*", "ZYNSysSettingRepository::ReadAttr(R)",
                   false},
        FilterCase{"ResultAfterAStar", "* -> QXRNavigator",
                   "ZYNSysSettingRepository::GetRepository(QXRNavigator, 0) -> QXRNavigator", true},
        FilterCase{"BacktracksToTheLastStar", "a*bc", "abXbc", true},
        FilterCase{"SeveralStars", "a*b*c", "aXbYc", true},
        FilterCase{"SeveralStarsMissingTheEnd", "a*b*c", "aXbY", false},
        FilterCase{"StarsAlone", "**", "x", true},
        FilterCase{"StarMatchesNothing", "a*", "a", true}, FilterCase{"EmptyCall", "a*", "", false},
        FilterCase{"StarOnEmptyCall", "*", "", true}),
    RowName());

}  // namespace
}  // namespace zyntest
