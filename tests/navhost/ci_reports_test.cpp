// tests/navhost/ci_reports_test.cpp - the JUnit XML of made-up runs: what a text may hold and how
// it is written.
#include "tools/navhost/ci_reports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

using navhost::Json;
using ::testing::HasSubstr;

struct XmlCase {
  const char* name;
  std::string note;
  std::string attribute;  // the note as the test case's name writes it
};

void PrintTo(const XmlCase& row, std::ostream* out) { *out << row.name; }

class JUnitTextTest : public HostTest, public ::testing::WithParamInterface<XmlCase> {};

// A step's note goes into the name of its test case, as XML reads it back:
// the special characters as entities, the controls XML 1.0 cannot hold as
// U+FFFD, and tab, line feed and carriage return as they are.
TEST_P(JUnitTextTest, ANoteIsWrittenAsXmlReadsItBack) {
  const Json run = {{"source", "s.json"},
                    {"steps", {{{"step", 1}, {"verb", "commit"}, {"note", GetParam().note}}}}};
  EXPECT_THAT(navhost::JUnitXml({run}),
              HasSubstr("<testcase name=\"step 1: commit: " + GetParam().attribute +
                        "\" classname=\"s.json\">"));
}

INSTANTIATE_TEST_SUITE_P(
    Notes, JUnitTextTest,
    ::testing::Values(
        XmlCase{"Markup", R"(<a href="x">&'b')", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;b&apos;"},
        XmlCase{"LineEndsAndTab", "a\tb\nc\rd", "a\tb\nc\rd"},
        XmlCase{"Controls",
                std::string("a\x01"
                            "b\x1F"
                            "c\0d",
                            7),
                "a\xEF\xBF\xBD"
                "b\xEF\xBF\xBD"
                "c\xEF\xBF\xBD"
                "d"},
        XmlCase{"Utf8Kept", "Rad \xC3\xBC \xE2\x94\x9C", "Rad \xC3\xBC \xE2\x94\x9C"}),
    RowName());

using CiReportsTest = HostTest;

// What failed outside the steps, in order: the run's errors, where it
// stopped, what it left alive (each object with its references), the faults
// that never fired.
TEST_F(CiReportsTest, ARunsProblemsOutsideItsStepsComeInOrder) {
  const Json run = Json::parse(R"({
    "errors": [{"message": "first error"}, {"message": "second error"}],
    "stopped": {"step": 2, "journalLimit": 500000, "message": "the journal is full"},
    "leaks": {"objects": [{"class": "ZYNPLMSession", "serial": 4, "references": 2}], "bstrs": 1},
    "unfired": [{"step": 1, "message": "a fault that never fired"}]})");
  const std::string leak =
      "leak check failed: still alive at exit: 1 object, 1 BSTR\n  ZYNPLMSession #4 (2 references)";
  EXPECT_EQ(navhost::RunProblems(run),
            (std::vector<std::string>{"first error", "second error", "the journal is full", leak,
                                      "a fault that never fired"}));

  const struct {
    const char* leaks;
    const char* message;
  } cases[] = {
      {R"({"objects": [], "bstrs": 0})", nullptr},
      {R"({"objects": [], "bstrs": 2})",
       "leak check failed: still alive at exit: 0 objects, 2 BSTRs"},
      {R"({"objects": [{"class": "A", "serial": 1, "references": 1},
                       {"class": "B", "serial": 2, "references": 1}], "bstrs": 0})",
       "leak check failed: still alive at exit: 2 objects, 0 BSTRs\n  A #1 (1 references)\n"
       "  B #2 (1 references)"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.leaks);
    const std::vector<std::string> problems =
        navhost::RunProblems(Json{{"leaks", Json::parse(row.leaks)}});
    EXPECT_EQ(problems, row.message == nullptr ? std::vector<std::string>{}
                                               : std::vector<std::string>{row.message});
  }
}

// The JUnit document counts each scenario's steps, failures and known
// failures, and a run that failed outside its steps has one failed test case
// more, its first problem as the message and all of them as the text.
TEST_F(CiReportsTest, JUnitCountsStepsFailuresAndWhatFailedAfterTheSteps) {
  const Json failing = Json::parse(R"({"source": "a.json", "steps": [
    {"step": 1, "verb": "commit", "ok": true},
    {"step": 2, "verb": "get-list", "ok": false, "mismatches": [
      {"result": "values", "expected": ["x"], "got": [], "message": "values: expected [\"x\"], got []",
       "pointer": "/steps/1/expect/values", "line": 3, "column": 7}]},
    {"step": 3, "verb": "option", "ok": false, "knownFailure": true, "todo": "not yet",
     "raised": "an error"}],
    "errors": [{"message": "no scene"}], "unfired": [{"step": 1, "message": "never fired"}]})");
  const Json passing =
      Json::parse(R"({"source": "b.json", "steps": [{"step": 1, "verb": "commit"}]})");
  const std::string xml = navhost::JUnitXml({failing, passing});
  EXPECT_THAT(
      xml,
      HasSubstr(R"(<testsuites name="navhost" tests="5" failures="2" errors="0" skipped="1">)"));
  EXPECT_THAT(
      xml, HasSubstr(R"(<testsuite name="a.json" tests="4" failures="2" errors="0" skipped="1">)"));
  EXPECT_THAT(
      xml, HasSubstr(R"(<testsuite name="b.json" tests="1" failures="0" errors="0" skipped="0">)"));
  EXPECT_THAT(xml, HasSubstr("<failure message=\"values: expected [&quot;x&quot;], got []\" "
                             "type=\"mismatch\">a.json:3:7: at /steps/1/expect/values: values: "
                             "expected [&quot;x&quot;], got []\n  expected: [&quot;x&quot;]\n"
                             "  got: []\n</failure>"));
  EXPECT_THAT(xml, HasSubstr("<skipped message=\"todo: not yet\">raised: an error\n</skipped>"));
  EXPECT_THAT(xml, HasSubstr("<testcase name=\"after the steps: leaks, faults and the run itself\" "
                             "classname=\"a.json\">\n      <failure message=\"no scene\" "
                             "type=\"run\">no scene\nnever fired\n</failure>"));
  EXPECT_EQ(xml.find("after the steps", xml.find("b.json")), std::string::npos);
}

// TAP: one point per step and one for what failed after them, a YAML block
// under each failure (the first mismatch, the others under "also"; what a
// raise said when nothing mismatched), a known failure as TODO, the plan
// last.
TEST_F(CiReportsTest, TapHasAPointPerStepWithWhatFailedUnderIt) {
  const Json run = Json::parse(R"({"source": "a.json", "steps": [
    {"step": 1, "verb": "commit", "ok": true},
    {"step": 2, "verb": "get-list", "note": "two # lines\nhere", "ok": false, "mismatches": [
      {"expected": ["x"], "got": [], "message": "values: expected", "pointer": "/steps/1/expect/values",
       "line": 3, "column": 7},
      {"expected": "S_OK", "message": "status: expected", "pointer": "/steps/1/expect/status"}]},
    {"step": 3, "verb": "option", "ok": false, "raised": "an error"},
    {"step": 4, "verb": "option", "ok": false, "knownFailure": true, "todo": "not # yet",
     "raised": "an error"}],
    "unfired": [{"step": 1, "message": "never fired"}]})");
  std::ostringstream out;
  navhost::TapWriter tap(out);
  tap.Run(run);
  tap.Run(Json::parse(R"({"source": "b.json", "steps": [{"step": 1, "verb": "commit"}]})"));
  tap.End();
  EXPECT_EQ(out.str(),
            "TAP version 13\n"
            "ok 1 - a.json step 1: commit\n"
            "not ok 2 - a.json step 2: get-list: two \\# lines here\n"
            "  ---\n"
            "  message: \"values: expected\"\n"
            "  expect: [\"x\"]\n"
            "  got: []\n"
            "  at: \"a.json:3:7\"\n"
            "  pointer: \"/steps/1/expect/values\"\n"
            "  also: [\"a.json: at /steps/1/expect/status: status: expected\"]\n"
            "  ...\n"
            "not ok 3 - a.json step 3: option\n"
            "  ---\n"
            "  message: \"raised: an error\"\n"
            "  at: \"a.json\"\n"
            "  ...\n"
            "not ok 4 - a.json step 4: option # TODO not \\# yet\n"
            "  ---\n"
            "  message: \"raised: an error\"\n"
            "  at: \"a.json\"\n"
            "  ...\n"
            "not ok 5 - a.json after the steps: leaks, faults and the run itself\n"
            "  ---\n"
            "  message: \"never fired\"\n"
            "  at: \"a.json\"\n"
            "  problems: [\"never fired\"]\n"
            "  ...\n"
            "ok 6 - b.json step 1: commit\n"
            "1..6\n");

  // A mismatch that got nothing says so; one mismatch alone has no "also".
  std::ostringstream nothing;
  navhost::TapWriter(nothing).Run(Json::parse(R"({"source": "c.json", "steps": [
    {"step": 1, "verb": "commit", "ok": false, "mismatches": [
      {"expected": "S_OK", "message": "status", "pointer": "/steps/0/expect/status"}]}]})"));
  EXPECT_EQ(nothing.str(),
            "TAP version 13\nnot ok 1 - c.json step 1: commit\n  ---\n  message: \"status\"\n"
            "  expect: \"S_OK\"\n  got: \"nothing\"\n  at: \"c.json\"\n"
            "  pointer: \"/steps/0/expect/status\"\n  ...\n");
}

}  // namespace
}  // namespace zyntest
