// tests/navhost/html_report_test.cpp - the HTML report page: escaping, the expectations' table,
// its bounds, and the --html option of the built navhost.
#include "tools/navhost/html_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

using navhost::Json;
using ::testing::HasSubstr;
using ::testing::Not;

using HtmlReportTest = HostTest;

// Counts overlapping occurrences too, since the search moves on by one byte and not by the length
// of `part`: "aa" is found twice in "aaa". The tags counted here cannot overlap themselves, so for
// them it is a plain count. An empty `part` would match at each position, the end included.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The page's data block, parsed back.
Json PageData(const std::string& page) {
  // This must match the page's opening tag byte for byte, the order of its attributes included; a
  // change of the tag in the report has to be made here as well.
  const std::string open = R"(<script type="application/json" id="navhost-data">)";
  const std::size_t begin = page.find(open);
  // Without the block the result is a null Json, which a caller can tell from data by is_object().
  if (begin == std::string::npos) return Json();
  const std::size_t start = begin + open.size();
  // The block ends at the first "</script>" after its start, as it does for a browser. A text of
  // the run that kept that tag unescaped would cut the JSON short, and parse would throw. If no
  // end tag follows, substr takes the rest of the page.
  return Json::parse(page.substr(start, page.find("</script>", start) - start));
}

// One row of the escaping table. The texts are std::string and not char pointers so that a row can
// hold a NUL, given with an explicit length.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string html;
};

// GoogleTest finds this by argument-dependent lookup and prints a row by its name; otherwise a
// failure would show the raw control and malformed bytes of the row.
void PrintTo(const EscapeCase& row, std::ostream* out) { *out << row.name; }

// HostTest is not parameterized, so the parameter comes in through WithParamInterface, which is
// what TEST_P and GetParam need.
class HtmlTextTest : public HostTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(HtmlTextTest, EscapesWhatHtmlWouldReadAsMarkup) {
  EXPECT_EQ(navhost::HtmlText(GetParam().text), GetParam().html);
}

// EF BF BD is U+FFFD, the replacement character. Each byte that belongs to no well-formed
// character becomes one of its own: in BadBytes, FF gives one, C3 before "(" gives one while "("
// stays, and the cut-off E2 82 gives two. The Nul row splits its expected literal because "\xBDb"
// would read the b as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlTextTest,
    ::testing::Values(
        EscapeCase{"Markup", "</script><img src=x onerror=alert(1)>",
                   "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"},
        EscapeCase{"QuotesAndAmpersand", R"(a"b'c&d)", "a&quot;b&#39;c&amp;d"},
        EscapeCase{"ControlsButLineEnds", std::string("a\x01\tb\nc\rd\x7F", 9),
                   "a\xEF\xBF\xBD\tb\nc\rd\xEF\xBF\xBD"},
        EscapeCase{"Nul", std::string("a\0b", 3),
                   "a\xEF\xBF\xBD"
                   "b"},
        EscapeCase{"Utf8Kept", "Rad \xC3\xBC \xE2\x94\x9C \xF0\x9F\x9A\x97",
                   "Rad \xC3\xBC \xE2\x94\x9C \xF0\x9F\x9A\x97"},
        EscapeCase{"BadBytes", "a\xFF\xC3(\xE2\x82",
                   "a\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD"
                   "\xEF\xBF\xBD"},
        EscapeCase{"OverlongAndSurrogate", "\xC0\xBC\xED\xA0\x80",
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // The first and last characters of each lead byte's own range.
        EscapeCase{"EdgesOfTheRanges",
                   "\xE0\xA0\x80\xE1\x80\x80\xED\x9F\xBF\xEE\x80\x80"
                   "\xF0\x90\x80\x80\xF1\x80\x80\x80\xF3\xBF\xBF\xBF\xF4\x8F\xBF\xBF",
                   "\xE0\xA0\x80\xE1\x80\x80\xED\x9F\xBF\xEE\x80\x80"
                   "\xF0\x90\x80\x80\xF1\x80\x80\x80\xF3\xBF\xBF\xBF\xF4\x8F\xBF\xBF"},
        // Overlong three- and four-byte forms, and past U+10FFFF.
        EscapeCase{"JustOutsideTheRanges", "\xE0\x9F\xBF\xF0\x8F\xBF\xBF\xF4\x90\x80\x80",
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}),
    RowName());

// A run whose every text, from the scenario or the library, tries to end
// its element or the data block, or to open an element of its own.
Json HostileRun() {
  // The end tag would close the data block or an element, the img would open an element with a
  // handler, and "<!--" would start a comment in the markup or change how a script block is
  // tokenized.
  const std::string attack = "</script><img src=x onerror=alert(1)><!--";
  // The counts agree with the single branch: one occurrence, lit and drawn, nothing folded. The
  // doubled braces round the branch make an array of one object; with one pair less it would be
  // the object itself.
  const Json tree = {
      {"tree", attack},
      {"folders", {attack}},
      {"occurrences", 1},
      {"lit", 1},
      {"drawn", 1},
      {"folded", 0},
      {"foldedLit", 0},
      {"branches", {{{"depth", 0}, {"label", attack}, {"name", attack}, {"lit", true}}}}};
  // Puts the text in each place a step can carry free text here: note, arguments, results,
  // picture, expectation, mismatch, journal and trees. The journal's call also ends in U+2028,
  // which JSON allows raw but which older JavaScript took for a line end inside a string literal.
  const Json step = {{"step", 1},
                     {"verb", "highlight"},
                     {"note", attack},
                     {"arguments", {{"objects", {attack}}}},
                     {"status", "S_OK"},
                     {"results", {{"selection", {attack}}}},
                     {"drawing", {attack}},
                     {"ok", false},
                     {"unasserted", Json::array()},
                     {"expected", {{"selection", {attack}}}},
                     {"expect", "mismatch"},
                     {"mismatches",
                      {{{"result", "selection"},
                        {"expected", {attack}},
                        {"got", {attack}},
                        {"message", attack},
                        {"pointer", "/steps/0/expect/selection"}}}},
                     {"journal", {attack + "\u2028"}},
                     {"trees", {tree}}};
  // The source, the description and an error outside the steps carry the text as well, so the
  // scenario's head is covered along with its step.
  return {{"format", 1},
          {"source", attack},
          {"description", attack},
          {"ok", false},
          {"steps", {step}},
          {"leaks", {{"objects", Json::array()}, {"bstrs", 0}}},
          {"errors", {{{"message", attack}}}},
          {"unfired", Json::array()}};
}

TEST_F(HtmlReportTest, NoTextOfTheRunCanEndAnElementOrOpenOne) {
  const Json run = HostileRun();
  const std::string page = navhost::HtmlReport({run});
  // The page's own two scripts and nothing more; no element the texts name.
  EXPECT_EQ(Count(page, "<script"), 2U);
  // Both end tags are the page's own, of the data block and of the drawing script. One more would
  // mean that a text of the run got through as markup.
  EXPECT_EQ(Count(page, "</script"), 2U);
  EXPECT_EQ(Count(page, "<img"), 0U);
  EXPECT_EQ(Count(page, "<!--"), 0U);
  // These three bytes are U+2028 in UTF-8. The character may not stand raw in the page, yet the
  // journal compared below still has to hold it, so the data block must carry it as a JSON escape.
  EXPECT_EQ(Count(page, "\xE2\x80\xA8"), 0U);
  EXPECT_THAT(page, HasSubstr("&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&lt;!--"));
  // What the script draws from holds the texts as they were.
  const Json data = PageData(page);
  // Stops the test when the block is missing: looking up a key in a null Json would throw, and the
  // page would not be printed.
  ASSERT_TRUE(data.is_object()) << page;
  // The journals are indexed by step, then by call, and "trees" by step, then by tree. Comparing
  // with the run's own values shows that the escaping in the block is undone by a JSON parser.
  EXPECT_EQ(data["journals"][0][0], run["steps"][0]["journal"][0]);
  EXPECT_EQ(data["trees"][0], run["steps"][0]["trees"]);
}

TEST_F(HtmlReportTest, EachExpectationShowsWhatItAskedBesideWhatCame) {
  // Three kinds of mismatch: one with a line and column, one whose pointer ends in the index of a
  // journal entry, and one named "strict", which the expect has no member for and which has no
  // "got". The status is in no mismatch, so its row must hold.
  const Json run = Json::parse(R"({"format": 1, "source": "s.json", "ok": false, "steps": [{
      "step": 2, "verb": "get-list", "arguments": {}, "status": "S_OK",
      "results": {"values": ["x", "y"], "count": 2}, "ok": false, "unasserted": ["count"],
      "journal": ["C::E(1) -> S_OK"],
      "expected": {"status": "S_OK", "values": ["x"], "journal": ["A::B", "C::D"]},
      "expect": "mismatch", "mismatches": [
        {"result": "values", "expected": ["x"], "got": ["x", "y"],
         "message": "values: expected [\"x\"], got [\"x\",\"y\"]",
         "pointer": "/steps/1/expect/values", "line": 5, "column": 15},
        {"result": "journal", "expected": "C::D", "got": ["C::E(1) -> S_OK"],
         "message": "journal: expected C::D", "pointer": "/steps/1/expect/journal/1"},
        {"result": "strict", "expected": ["count"], "message": "not asserted (--strict): count",
         "pointer": "/steps/1/expect"}]}],
      "leaks": {"objects": [], "bstrs": 0}, "unfired": []})");
  const std::string page = navhost::HtmlReport({run});
  EXPECT_THAT(page, HasSubstr("<tr class=\"held\"><th scope=\"row\">status</th><td><code>&quot;"
                              "S_OK&quot;</code></td><td><code>&quot;S_OK&quot;</code></td>"
                              "<td>ok</td></tr>"));
  // The place is the source with the mismatch's line and column, 5 and 15, followed by its JSON
  // pointer; the pointer counts steps from 0, so /steps/1 is step 2.
  EXPECT_THAT(page, HasSubstr("<tr class=\"mismatch\"><th scope=\"row\">values</th><td><code>["
                              "&quot;x&quot;]</code></td><td><code>[&quot;x&quot;,&quot;y&quot;]"
                              "</code></td><td><div class=\"verdict\"><span class=\"place\">"
                              "s.json:5:15: at /steps/1/expect/values</span> values: expected"));
  // Each expected call has a row, counted from 0. The only journal mismatch points at /journal/1,
  // so entry 0 counts as made, although the journal of this run holds no A::B: the page goes by
  // the mismatches and does not match the calls again.
  EXPECT_THAT(page, HasSubstr("<th scope=\"row\">journal[0]</th><td><code>&quot;A::B&quot;</code>"
                              "</td><td><em>made</em></td><td>ok</td>"));
  EXPECT_THAT(page, HasSubstr("<tr class=\"mismatch\"><th scope=\"row\">journal[1]</th><td><code>"
                              "&quot;C::D&quot;</code></td><td><code>[&quot;C::E(1) -&gt; S_OK"
                              "&quot;]</code>"));
  // A mismatch no member of the expect holds has a row of its own.
  EXPECT_THAT(page, HasSubstr("<th scope=\"row\">strict</th>"));
  EXPECT_THAT(page, HasSubstr("<summary>journal: 1 call</summary>"));
  // The scenario's number is its position in the report, the step's is its own "step" member: 2
  // here, though it is the first in the array.
  EXPECT_THAT(page, HasSubstr("<details class=\"step failed\" id=\"scenario-1-step-2\" open>"));
  EXPECT_THAT(page, HasSubstr("<title>navhost: 0 passed, 1 failed</title>"));
}

// A step's facts each have a row (arguments, todo, raise, status, results),
// its unasserted results follow its expectations, its picture comes as text;
// a scenario's description and what failed outside its steps head it. In a
// suite only the failed scenarios are open, alone a passed one is too.
TEST_F(HtmlReportTest, EachPartOfARunHasItsPlaceOnThePage) {
  const Json failed = Json::parse(R"({"format": 1, "source": "a.json", "ok": false,
    "description": "lists & more", "steps": [
      {"step": 1, "verb": "get-list", "arguments": {"repo": "R"}, "status": "S_OK",
       "results": {"values": ["x"]}, "ok": true, "unasserted": ["values"],
       "expected": {"status": "S_OK"}, "expect": "ok", "drawing": ["Tree", "+- <Car>"]},
      {"step": 2, "verb": "option", "arguments": {}, "raised": "an <error>", "todo": "not yet",
       "knownFailure": true, "ok": true, "results": {}, "unasserted": []},
      {"step": 3, "verb": "commit", "arguments": {}, "results": {}, "ok": true,
       "unasserted": ["status"]}],
    "leaks": {"objects": [], "bstrs": 0},
    "unfired": [{"step": 1, "message": "step 1: the fault never fired"}]})");
  // Not const, as it is given another source below and reported again alone.
  Json passed = Json::parse(R"({"format": 1, "source": "b.json", "ok": true, "steps": [],
    "leaks": {"objects": [], "bstrs": 0}, "unfired": []})");
  const std::string page = navhost::HtmlReport({failed, passed});
  EXPECT_THAT(page, HasSubstr("<details class=\"scenario failed\" id=\"scenario-1\" open><summary>"
                              "<span class=\"badge failed\">failed</span> <span class=\"source\">"
                              "a.json</span> <span class=\"description\">lists &amp; more</span>"
                              "</summary>\n<ul class=\"problems\">\n<li>step 1: the fault never "
                              "fired</li>\n</ul>\n"));
  EXPECT_THAT(page, HasSubstr("<details class=\"scenario passed\" id=\"scenario-2\"><summary>"));
  // The rows are matched as one string, so their order is checked too: arguments, status, then the
  // results.
  EXPECT_THAT(page, HasSubstr("<tr><th scope=\"row\">arguments</th><td><code>{&quot;repo&quot;:"
                              "&quot;R&quot;}</code></td></tr>\n<tr><th scope=\"row\">status</th>"
                              "<td><code>&quot;S_OK&quot;</code></td></tr>\n<tr><th scope=\"row\">"
                              "values</th><td><code>[&quot;x&quot;]</code></td></tr>\n"));
  EXPECT_THAT(page, HasSubstr("<p class=\"unasserted\">unasserted: values</p>\n"));
  EXPECT_THAT(page, HasSubstr("<details class=\"drawing\"><summary>the picture as text</summary>"
                              "<pre>Tree\n+- &lt;Car&gt;\n</pre></details>\n"));
  EXPECT_THAT(page, HasSubstr("<details class=\"step todo\" id=\"scenario-1-step-2\">"));
  EXPECT_THAT(page, HasSubstr("<tr><th scope=\"row\">todo</th><td>not yet</td></tr>\n<tr><th "
                              "scope=\"row\">raised</th><td>an &lt;error&gt;</td></tr>\n"));
  // A step without expect ran, and lists no unasserted results; no empty row of arguments.
  EXPECT_THAT(page, HasSubstr("<details class=\"step ran\" id=\"scenario-1-step-3\">"));
  // Step 3 has an unasserted status but no expect, and the list of step 2 is empty, so the one
  // paragraph is that of step 1.
  EXPECT_EQ(Count(page, "class=\"unasserted\""), 1U);
  EXPECT_EQ(Count(page, "<th scope=\"row\">arguments</th>"), 1U);

  passed["source"] = "alone.json";
  EXPECT_THAT(navhost::HtmlReport({passed}),
              HasSubstr("<details class=\"scenario passed\" id=\"scenario-1\" open><summary>"));
}

TEST_F(HtmlReportTest, ALargeRunIsCutToThePagesBounds) {
  Json journal = Json::array();
  // Five calls past the bound, so that the number made and the number kept differ in the summary.
  for (std::size_t i = 0; i < navhost::kHtmlJournalCalls + 5; ++i)
    journal.push_back("A::B(" + std::to_string(i) + ")");
  // Long enough to be cut wherever it appears: as a result, as what came instead of "b", and
  // inside the mismatch's message.
  const std::string longText(3 * navhost::kHtmlValueChars, 'a');
  Json run = {{"format", 1},
              {"source", "s.json"},
              {"ok", true},
              {"leaks", Json::object()},
              {"unfired", Json::array()},
              {"steps", Json::array()}};
  run["steps"].push_back({{"step", 1},
                          {"verb", "get-list"},
                          {"arguments", Json::object()},
                          {"results", {{"value", longText}}},
                          {"ok", true},
                          {"unasserted", Json::array()},
                          {"journal", journal},
                          {"expected", {{"value", "b"}}},
                          {"mismatches",
                           {{{"result", "value"},
                             {"expected", "b"},
                             {"got", longText},
                             {"message", "value: expected \"b\", got \"" + longText + "\""},
                             {"pointer", "/steps/0/expect/value"}}}}});
  const std::string page = navhost::HtmlReport({run});
  EXPECT_THAT(page, Not(HasSubstr(longText)));
  // The bound applies to the value as JSON, quotes included. With N for kHtmlValueChars the text
  // is 3N + 2 bytes; the first N are the opening quote and N - 1 letters, which leaves 2N + 2 for
  // the note.
  EXPECT_THAT(page, HasSubstr(std::string(navhost::kHtmlValueChars - 1, 'a') + " \xE2\x80\xA6 (" +
                              std::to_string(2 * navhost::kHtmlValueChars + 2) +
                              " bytes more; --json holds it whole)"));
  EXPECT_THAT(
      page, HasSubstr("journal: " + std::to_string(navhost::kHtmlJournalCalls + 5) +
                      " calls (the first " + std::to_string(navhost::kHtmlJournalCalls) + " here"));
  // The calls past the bound are left out of the data block as well, not merely hidden by the
  // script.
  EXPECT_EQ(PageData(page)["journals"][0].size(), navhost::kHtmlJournalCalls);
}

// navhost's --html: a page for one run and for a suite, the option's misuse.
class HtmlOptionTest : public HostTest {
 protected:
  // Runs the built navhost and returns its exit code, with its error output in `err` if asked for.
  // A run that cannot start is recorded as a failure without ending the test; `exit` begins at -1,
  // a code no test here expects.
  int Navhost(const std::vector<std::string>& arguments, std::string* err = nullptr) {
    const std::filesystem::path errors = SettingsDir() / "navhost.err";
    int exit = -1;
    const std::error_code error = zynhost::os::RunProcess(
        zynhost::os::PathFromUtf8(NAVHOST_BINARY), arguments, {},
        {zynhost::os::NullDevice(), SettingsDir() / "navhost.out", errors}, &exit);
    if (error) ADD_FAILURE() << "cannot run navhost: " << error.message();
    if (err != nullptr) *err = ReadBytes(errors);
    return exit;
  }
};

TEST_F(HtmlOptionTest, ARunAndASuiteWriteOnePageEach) {
  const std::filesystem::path page = SettingsDir() / "page.html";
  // Without a scenario file navhost runs its built-in one, which the page names "<default
  // scenario>".
  EXPECT_EQ(Navhost({"--html", page.string()}), 0);
  const std::string alone = ReadBytes(page);
  EXPECT_THAT(alone, HasSubstr("<title>navhost: 1 passed, 0 failed</title>"));
  EXPECT_THAT(alone, HasSubstr("&lt;default scenario&gt;"));
  // The highlight's trees travel as data for the page to draw.
  EXPECT_EQ(PageData(alone)["trees"][0][0]["tree"], "Tree");

  const std::string examples = NAVHOST_EXAMPLES;
  const std::string suite = (SettingsDir() / "suite.html").string();
  // Gives the option in its other form, with "=", and runs with -j 2; the page must still list the
  // scenarios in the order of the arguments, as the last check tests.
  EXPECT_EQ(Navhost({"run", "-j", "2", "--html=" + suite, examples + "/cross-highlight.json",
                     examples + "/root-paths.json"}),
            0);
  const std::string both = ReadBytes(suite);
  EXPECT_THAT(both, HasSubstr("<title>navhost: 2 passed, 0 failed</title>"));
  EXPECT_LT(both.find("cross-highlight.json"), both.find("root-paths.json"));
}

// Exit code 2 stands for a wrong command line and 3 for output that could not be written; the
// message is checked too, since three different mistakes share code 2.
TEST_F(HtmlOptionTest, MisuseIsACommandLineErrorAndAnUnwritablePageAnOutputError) {
  std::string err;
  EXPECT_EQ(Navhost({"--html", "a.html", "--html", "b.html"}, &err), 2);
  EXPECT_THAT(err, HasSubstr("--html is given twice"));
  EXPECT_EQ(
      Navhost({"check", std::string(NAVHOST_EXAMPLES) + "/root-paths.json", "--html=a"}, &err), 2);
  EXPECT_THAT(err, HasSubstr("they apply to run only"));
  EXPECT_EQ(Navhost({"--html="}, &err), 2);
  EXPECT_THAT(err, HasSubstr("--html needs a file"));
  // The directories "no/such" do not exist, and navhost is expected to report that and not to
  // create them.
  EXPECT_EQ(Navhost({"--html", (SettingsDir() / "no" / "such" / "page.html").string()}, &err), 3);
  EXPECT_THAT(err, HasSubstr("cannot write"));
}

}  // namespace
}  // namespace zyntest
