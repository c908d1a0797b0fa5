// tests/navhost/expectations_test.cpp - a step's results held against its "expect" block, and
// its journal against the expected calls, without running a scenario.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/host_test.h"
#include "tools/navhost/expectations.h"

namespace zyntest {
namespace {

using ExpectationsTest = HostTest;
using navhost::Json;

// The messages of what `expect` finds wrong with a step that gave `results`
// (and S_OK).
std::vector<std::string> Mismatches(const Json& expect, const Json& results) {
  // Only the status flag and the results are filled in. The status keeps its default, so an expect
  // block without a "status" member is judged by its results alone.
  navhost::StepResult step;
  step.hasStatus = true;
  step.results = results;
  std::vector<std::string> messages;
  for (const navhost::Mismatch& mismatch : navhost::CompareExpectations(expect, step)) {
    messages.push_back(mismatch.message);
  }
  return messages;
}

// One comparison: the name goes into the failure trace, and matches says whether the pair must
// pass.
struct ValueRow {
  const char* name;
  Json expected;
  Json got;
  bool matches;
};

TEST_F(ExpectationsTest, AnExpectedValueMatchesByItsKind) {
  // The numbers pin the tolerance from both sides. Near zero it is absolute: 1e-5 passes and
  // 1.1e-5 does not. For large numbers it is a share of the size: at 1e6 a share of 1e-5 is 10, so
  // 9 off passes and 11 off fails. The row with -1e6 shows that the share is taken from the
  // magnitude. Arrays need equal lengths, while an object may leave out members that the result
  // has.
  const ValueRow rows[] = {
      {"the same number", 0.25, 0.25, true},
      {"a number off by the tolerance", 0.0, 1e-5, true},
      {"a number off by more", 0.0, 1.1e-5, false},
      {"a large number off by its share", 1e6, 1e6 + 9.0, true},
      {"a large number off by more than its share", 1e6, 1e6 + 11.0, false},
      {"a negative number off by its share", -1e6, -1e6 - 9.0, true},
      {"an integer and a float of its value", 3, 3.0, true},
      {"the same text", "x", "x", true},
      {"another text", "x", "y", false},
      {"a boolean", true, false, false},
      {"the same array", Json::array({"x", "y"}), Json::array({"x", "y"}), true},
      {"an array differing in its first element", Json::array({"x", "y"}), Json::array({"z", "y"}),
       false},
      {"an array differing in its last element", Json::array({"x", "y"}), Json::array({"x", "z"}),
       false},
      {"a shorter array", Json::array({"x", "y"}), Json::array({"x"}), false},
      {"a longer array", Json::array({"x"}), Json::array({"x", "y"}), false},
      {"an array of numbers within the tolerance", Json::array({0.5, 1}),
       Json::array({0.500001, 1.000001}), true},
      {"an array for a text", Json::array({"x"}), "x", false},
      {"an empty array", Json::array(), Json::array(), true},
      {"an object naming some members", Json{{"a", 1}}, Json{{"a", 1}, {"b", 2}}, true},
      {"an object with a member that differs", Json{{"a", 1}, {"b", 2}}, Json{{"a", 1}, {"b", 3}},
       false},
      {"an object with a member the result lacks", Json{{"c", 1}}, Json{{"a", 1}}, false},
      {"an object for an array", Json{{"a", 1}}, Json::array({1}), false},
      {"nested objects", Json{{"a", {{"b", Json::array({1, 2})}}}},
       Json{{"a", {{"b", Json::array({1, 2})}, {"c", 0}}}}, true},
      {"nested objects that differ deep down", Json{{"a", {{"b", Json::array({1, 2})}}}},
       Json{{"a", {{"b", Json::array({1, 3})}}}}, false},
  };
  for (const ValueRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> said =
        Mismatches(Json{{"value", row.expected}}, Json{{"value", row.got}});
    if (row.matches) {
      EXPECT_THAT(said, testing::IsEmpty());
    } else {
      // A difference deep inside a value still gives one message at the top member, with both
      // whole values as compact JSON. For the last row that is the full nested object, not the 2
      // and the 3 that differ.
      EXPECT_THAT(said, testing::ElementsAre("value: expected " + row.expected.dump() + ", got " +
                                             row.got.dump()));
    }
  }
}

TEST_F(ExpectationsTest, EachExpectationThatFailsIsOneMismatchAtItsMember) {
  // Six expectations, three mismatches: "values" agrees, and "raised" and "journal" add nothing
  // here although the step was given neither. The expected calls are compared by CompareJournal,
  // tested below.
  navhost::StepResult step;
  step.hasStatus = true;
  step.status = E_FAIL;
  step.results = {{"values", Json::array({"x"})}, {"level", 3}};
  const Json expect = {{"status", "S_OK"}, {"values", Json::array({"x"})},
                       {"level", 4},       {"missing", "y"},
                       {"raised", true},   {"journal", Json::array({"Nothing::Called"})}};
  const std::vector<navhost::Mismatch> mismatches = navhost::CompareExpectations(expect, step);
  // The checks below index the list, so a wrong size has to stop the test here.
  ASSERT_EQ(mismatches.size(), 3U);
  EXPECT_EQ(mismatches[0].result, "status");
  EXPECT_EQ(mismatches[0].message, "status: expected S_OK, got E_FAIL");
  EXPECT_EQ(mismatches[0].pointer, "/expect/status");
  EXPECT_FALSE(mismatches[0].gotNothing);
  EXPECT_EQ(mismatches[1].result, "level");
  EXPECT_EQ(mismatches[1].expected, 4);
  EXPECT_EQ(mismatches[1].got, 3);
  EXPECT_EQ(mismatches[1].pointer, "/expect/level");
  EXPECT_FALSE(mismatches[1].gotNothing);
  EXPECT_EQ(mismatches[2].result, "missing");
  EXPECT_EQ(mismatches[2].message, "missing: expected \"y\", got nothing");
  EXPECT_EQ(mismatches[2].pointer, "/expect/missing");
  // gotNothing tells a result the step never gave from one with a wrong value, such as "level"
  // above.
  EXPECT_TRUE(mismatches[2].gotNothing);
}

TEST_F(ExpectationsTest, AStatusMatchesByNameOrByValue) {
  navhost::StepResult step;
  step.hasStatus = true;
  // S_FALSE is 1 and a success code like S_OK. The last check shows that the status is compared
  // exactly, not just as success or failure.
  step.status = S_FALSE;
  EXPECT_THAT(navhost::CompareExpectations({{"status", "S_FALSE"}}, step), testing::IsEmpty());
  EXPECT_THAT(navhost::CompareExpectations({{"status", "0x00000001"}}, step), testing::IsEmpty());
  EXPECT_THAT(navhost::CompareExpectations({{"status", "S_OK"}}, step), testing::SizeIs(1));
}

// A step's journal: three reads of one operation and a save.
std::vector<navhost::JournalLine> Journal() {
  // Each line is a call and its result, which is empty for the save. R::Read(A) stands there twice
  // with different results, and R::Read(B) only before the save; the tests below depend on both.
  return {{"R::Read(A)", "1"}, {"R::Read(B)", "0"}, {"R::Read(A)", "0"},
          {"R::Save()", ""},   {"R::Read(C)", "1"}, {"R::Read(D)", "1"}};
}

TEST_F(ExpectationsTest, ExpectedCallsMatchInOrderByOperationArgumentsOrResult) {
  // Calls in between may be skipped, but the order must hold. "R::Read(A) -> 0" passes over the
  // first line, whose result is 1, and takes the third, after which R::Save takes the fourth. In
  // the next list "R::Read -> 0" takes the second line, which leaves the third for "R::Read(A)".
  // An empty list asks for nothing and matches.
  const navhost::Json found[] = {
      navhost::Json::array({"R::Read", "R::Save"}),
      navhost::Json::array({"R::Read(A) -> 0", "R::Save"}),
      navhost::Json::array({"R::Read -> 0", "R::Read(A)", "R::Save()"}),
      navhost::Json::array({"R::Save", "R::Read(D) -> 1"}),
      navhost::Json::array(),
  };
  for (const navhost::Json& expected : found) {
    SCOPED_TRACE(expected.dump());
    EXPECT_THAT(navhost::CompareJournal(expected, Journal()), testing::IsEmpty());
  }
}

TEST_F(ExpectationsTest, AMissingCallNamesItsPlaceAndTheClosestCallsTheStepMade) {
  struct Row {
    navhost::Json expected;
    std::string message;
    std::string pointer;
  };
  // In the last row R::Read(B) was called, but only before the save that the first entry matched,
  // so it is missing at index 1. The closest calls are taken from the whole journal, those before
  // the save included, which is why it still heads the list.
  const Row rows[] = {
      {navhost::Json::array({"R::Write"}),
       R"js(journal: expected "R::Write", not in the step's journal)js", "/expect/journal/0"},
      // The same call with another result first, then the same operation with
      // other arguments; three at most, none twice.
      {navhost::Json::array({"R::Read(A) -> 2"}),
       R"js(journal: expected "R::Read(A) -> 2", not in the step's journal; closest: "R::Read(A) -> 1", "R::Read(A) -> 0", "R::Read(B) -> 0")js",
       "/expect/journal/0"},
      {navhost::Json::array({"R::Save", "R::Read(B)"}),
       R"js(journal: expected "R::Read(B)" after the calls before it, not in the step's journal; closest: "R::Read(B) -> 0", "R::Read(A) -> 1", "R::Read(A) -> 0")js",
       "/expect/journal/1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected.dump());
    const std::vector<navhost::Mismatch> missed = navhost::CompareJournal(row.expected, Journal());
    ASSERT_EQ(missed.size(), 1U);
    EXPECT_EQ(missed[0].result, "journal");
    EXPECT_EQ(missed[0].message, row.message);
    EXPECT_EQ(missed[0].pointer, row.pointer);
  }
  // With no near miss the mismatch got nothing; with some, it got them.
  EXPECT_TRUE(navhost::CompareJournal(rows[0].expected, Journal())[0].gotNothing);
  // A copy, because CompareJournal returns a temporary vector: a reference to its element would
  // dangle after this line.
  const navhost::Mismatch near = navhost::CompareJournal(rows[1].expected, Journal())[0];
  EXPECT_FALSE(near.gotNothing);
  EXPECT_EQ(near.got,
            navhost::Json::array({"R::Read(A) -> 1", "R::Read(A) -> 0", "R::Read(B) -> 0"}));
}

}  // namespace
}  // namespace zyntest
