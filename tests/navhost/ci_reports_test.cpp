// tests/navhost/ci_reports_test.cpp - the JUnit XML of made-up runs: what a text may hold and how
// it is written.
#include "tools/navhost/ci_reports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

}  // namespace
}  // namespace zyntest
