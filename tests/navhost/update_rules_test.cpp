// tests/navhost/update_rules_test.cpp - the steps run --update selects and those it never
// rewrites.
#include "tools/navhost/update_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_test.h"

namespace zyntest {
namespace {

using UpdateRulesTest = HostTest;

// A step that is a known failure, raised when nobody expected it or left an
// object alive is never rewritten, the first of those reasons named; an
// expected raise is no reason.
TEST_F(UpdateRulesTest, AStepIsNeverRewrittenForWhatItsRunShowsAboutIt) {
  const auto step = [](const std::string& todo, const std::string& error, bool raiseExpected,
                       navhost::Json leaks) {
    navhost::StepReport report;
    report.todo = todo;
    report.error = error;
    report.raiseExpected = raiseExpected;
    report.leaks = std::move(leaks);
    return report;
  };
  const struct {
    const char* name;
    navhost::StepReport step;
    std::string why;
  } rows[] = {
      {"clean", step("", "", false, {}), ""},
      {"expected raise", step("", "boom", true, {}), ""},
      {"todo", step("not yet", "", false, {}), "a todo step (not yet)"},
      {"raise", step("", "boom\nagain", false, {}), "it raised unexpectedly: boom\\nagain"},
      {"leak",
       step("", "", false,
            navhost::Json::array({{{"class", "ZYNFoo"}, {"serial", 3}, {"references", 1}},
                                  {{"class", "ZYNBar"}, {"serial", 9}, {"references", 2}}})),
       "it leaked ZYNFoo #3, ZYNBar #9"},
      {"todo first", step("not yet", "boom", false, {"ZYNFoo #3"}), "a todo step (not yet)"},
      {"raise before leak", step("", "boom", false, {"ZYNFoo #3"}), "it raised unexpectedly: boom"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(navhost::WhyNeverRewritten(row.step), row.why);
  }
}

// --step takes numbers separated by commas, else a text of the notes.
TEST_F(UpdateRulesTest, StepSelectsByNumberOrByNote) {
  const struct {
    const char* steps;
    std::size_t number;
    const char* note;
    bool selected;
  } rows[] = {
      {"", 4, "", true},
      {"4", 4, "", true},
      {"2,4", 4, "", true},
      {"2,14", 4, "", false},
      {"14", 1, "", false},
      {"read", 3, "the second read", true},
      {"Read", 3, "the second read", false},
      {"2 ,4", 4, "2 ,4 here", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.steps) + " at " + std::to_string(row.number));
    EXPECT_EQ(navhost::UpdateSelects(row.steps, row.number, row.note), row.selected);
  }
}

}  // namespace
}  // namespace zyntest
