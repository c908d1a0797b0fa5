// tests/navhost/html_browser.cpp - navhost's HTML report loaded in a real browser, Debian's
// headless Chromium: the page of a failing run loads without a console message, and what its
// scripts drew (the failing step, a lit occurrence, the journal's filter) is in the rendered page.
//
// The tests skip, saying why, when no browser is found or it cannot start.
// They carry the label "browser", which the sanitizer, valgrind and coverage
// presets leave out: the browser is none of ours to instrument.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/os/os.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Whether the rendered page holds `part` (a failure names the part, not
// the page: a large one would drown it).
::testing::AssertionResult Holds(const std::string& dom, const std::string& part) {
  if (dom.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the page does not hold: " << part;
}

// A file URL of `path`, every byte but the unreserved ones and '/' escaped.
std::string FileUrl(const std::filesystem::path& path) {
  const std::string text = std::filesystem::absolute(path).generic_string();
  std::string url = "file://";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += c;
    } else {
      constexpr const char* kHex = "0123456789ABCDEF";
      url += '%';
      url += kHex[byte >> 4U];
      url += kHex[byte & 0xFU];
    }
  }
  return url;
}

struct Loaded {
  std::string dom;      // the document after its scripts ran
  std::string console;  // what the page wrote to the console, one message a line
};

class HtmlBrowserTest : public HostTest {
 protected:
  int Navhost(const std::vector<std::string>& arguments) {
    int exit = -1;
    const std::error_code error = zynhost::os::RunProcess(
        zynhost::os::PathFromUtf8(NAVHOST_BINARY), arguments, {},
        {zynhost::os::NullDevice(), SettingsDir() / "navhost.out", SettingsDir() / "navhost.err"},
        &exit);
    if (error) ADD_FAILURE() << "cannot run navhost: " << error.message();
    return exit;
  }

  std::string Scenario(const nlohmann::json& scenario) {
    const std::filesystem::path file = SettingsDir() / "scenario.json";
    WriteBytes(file, scenario.dump());
    return file.string();
  }

  // A copy of `page` that runs `script` after the page's own.
  std::filesystem::path Driven(const std::filesystem::path& page, const std::string& script) {
    std::string text = ReadBytes(page);
    text.insert(text.rfind("</body>"), "<script>\n" + script + "</script>\n");
    std::filesystem::path copy = SettingsDir() / "driven.html";
    WriteBytes(copy, text);
    return copy;
  }

  // Loads `page` in headless Chromium, in a profile of the test's own, and
  // returns the document once its scripts and their timers ran; false, with
  // `why`, when there is no browser or it does not start.
  bool Load(const std::filesystem::path& page, Loaded& loaded, std::string& why) {
    const std::string browser = NAVHOST_CHROMIUM;
    if (browser.empty()) {
      why = "no chromium found (tools/ensure-deps installs it)";
      return false;
    }
    const std::filesystem::path dom = SettingsDir() / "dom.html";
    const std::filesystem::path log = SettingsDir() / "browser.log";
    int exit = -1;
    // No sandbox: a browser run as root (in CI's containers) starts only
    // without it, and it loads nothing but the test's own page.
    const std::error_code error = zynhost::os::RunProcess(
        browser,
        {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
         "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + (SettingsDir() / "profile").string(), "--enable-logging=stderr",
         "--v=0", "--virtual-time-budget=5000", "--dump-dom", FileUrl(page)},
        {}, {zynhost::os::NullDevice(), dom, log}, &exit);
    loaded.dom = ReadBytes(dom);
    if (error || exit != 0 || loaded.dom.empty()) {
      why = "chromium did not start (" +
            (error ? error.message() : "exit " + std::to_string(exit)) +
            "): " + ReadBytes(log).substr(0, 2000);
      return false;
    }
    // Chromium logs each console message, an uncaught exception and a
    // blocked fetch included, as a line with ":CONSOLE".
    const std::string lines = ReadBytes(log);
    for (std::size_t at = 0; at < lines.size();) {
      std::size_t end = lines.find('\n', at);
      if (end == std::string::npos) end = lines.size();
      const std::string line = lines.substr(at, end - at);
      if (line.find(":CONSOLE") != std::string::npos) loaded.console += line + "\n";
      at = end + 1;
    }
    return true;
  }
};

// A car of two axles with two wheels each and a body with a door, a wheel
// highlighted (the body folds); the step
// expects a status it does not get, and its note and the description hold
// markup that must show as text, as does the repository name a second step
// reads, which its journal (in the page's data block) holds.
nlohmann::json FailingHighlight() {
  const std::string markup = "</script><img src=x onerror=alert(1)>";
  return {{"description", markup},
          {"structure",
           {{"references",
             {{"Car", {"Axle", "Axle", "Body"}},
              {"Axle", {"Wheel", "Wheel"}},
              {"Body", {"Door"}},
              {"Wheel", {{"type", "Part"}}},
              {"Door", {{"type", "Part"}}}}},
            {"trees", {{"Tree", {{"open", {"Car"}}}}}}}},
          {"frame",
           {{"objects", {"Session"}},
            {"editors", {{"Main", {{"path", {"Session", "/Car"}}}}}},
            {"adapters", {{"H", {{"editor", "Main"}, {"in", "Tree"}}}}}}},
          {"steps",
           {{{"verb", "highlight"},
             {"adapter", "H"},
             {"objects", {"Wheel"}},
             {"note", markup},
             {"expect", {{"status", "E_FAIL"}}}},
            {{"verb", "get-list"}, {"repo", markup}, {"keys", {"A"}}}}}};
}

// What the test's copy of the page does once the page's own script ran: it
// opens the journals, filters the first, and asks the tree's finder for a
// wheel.
constexpr const char* kFilterAndFind = R"(
(function () {
  var journals = document.querySelectorAll('details.journal'), journal = journals[0];
  journals.forEach(function (details) { details.open = true; });
  setTimeout(function () {
    var input = journal.querySelector('input.filter');
    input.value = '*GetParentOccurrence(/Car/Axle.2*';
    input.dispatchEvent(new Event('input'));
    var find = document.querySelector('input.find-box');
    find.value = 'Axle.2/Wheel.2';
    find.dispatchEvent(new Event('input'));
    document.querySelector('.found button').click();
  }, 50);
})();
)";

TEST_F(HtmlBrowserTest, AFailingRunsPageLoadsCleanAndShowsItsFailingStepAndLitOccurrences) {
  const std::filesystem::path page = SettingsDir() / "page.html";
  ASSERT_EQ(Navhost({"run", Scenario(FailingHighlight()), "--journal", "--html", page.string()}),
            1);
  Loaded loaded;
  std::string why;
  if (!Load(page, loaded, why)) GTEST_SKIP() << why;
  EXPECT_EQ(loaded.console, "");
  EXPECT_TRUE(Holds(loaded.dom, "data-ready=\"true\""));
  // The failing step, open, with its expectation beside what came.
  EXPECT_TRUE(Holds(loaded.dom,
                    "<details class=\"step failed\" id=\"scenario-1-step-1\" open=\"\">"
                    "<summary><span class=\"badge failed\">failed</span> <span "
                    "class=\"name\">step 1: highlight</span>"));
  EXPECT_TRUE(Holds(loaded.dom,
                    "<tr class=\"mismatch\"><th scope=\"row\">status</th><td><code>"
                    "\"E_FAIL\"</code></td><td><code>\"S_OK\"</code></td>"));
  // The small tree is drawn whole by the script, its four wheels lit.
  EXPECT_EQ(Count(loaded.dom, "<mark class=\"lit\">Wheel.1</mark>"), 2U);
  EXPECT_EQ(Count(loaded.dom, "<li class=\"folded\">(2 occurrences folded)</li>"), 1U);
  EXPECT_TRUE(Holds(loaded.dom,
                    "<mark class=\"lit\">Wheel.2</mark><span class=\"occ\">"
                    "/Car/Axle.2/Wheel.2</span>"));
  // The markup of the scenario is text: no element of its own.
  EXPECT_TRUE(Holds(loaded.dom, "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"));
  EXPECT_EQ(Count(loaded.dom, "<img"), 0U);

  // Driven: the journal's filter and the tree's finder.
  ASSERT_TRUE(Load(Driven(page, kFilterAndFind), loaded, why)) << why;
  EXPECT_EQ(loaded.console, "");
  EXPECT_TRUE(Holds(loaded.dom, "<p class=\"count\">4 of "));
  // Four calls of the first journal match; the second shows its two whole.
  EXPECT_EQ(Count(loaded.dom, "<li value="), 6U);
  EXPECT_TRUE(Holds(loaded.dom,
                    "<li value=\"1\">ZYNSysInstantiateSettingRepository(&lt;/script&gt;"
                    "&lt;img src=x onerror=alert(1)&gt;) -&gt; E_INVALIDARG</li>"));
  EXPECT_TRUE(Holds(loaded.dom,
                    "\">ZYNIImmOccurrenceNavigate::GetParentOccurrence(/Car/Axle.2/"
                    "Wheel.2) -&gt; S_OK, /Car/Axle.2</li>"));
  EXPECT_TRUE(Holds(loaded.dom, "<button type=\"button\">/Car/Axle.2/Wheel.2</button>"));
}

// 10,000 lit wheels in a tree of 11,111 occurrences: the page opens the
// branches down to the first lit one and builds nothing more until its
// reader opens a branch.
TEST_F(HtmlBrowserTest, ALargeHighlightBuildsOnlyTheBranchesThatAreOpen) {
  nlohmann::json scenario = FailingHighlight();
  scenario["description"] = "ten thousand wheels";
  scenario["structure"]["references"] = {{"Car", std::vector<std::string>(10, "A")},
                                         {"A", std::vector<std::string>(10, "B")},
                                         {"B", std::vector<std::string>(10, "C")},
                                         {"C", std::vector<std::string>(10, "Wheel")},
                                         {"Wheel", {{"type", "Part"}}}};
  const std::filesystem::path page = SettingsDir() / "page.html";
  ASSERT_EQ(Navhost({"run", Scenario(scenario), "--html", page.string()}), 1);
  Loaded loaded;
  std::string why;
  if (!Load(page, loaded, why)) GTEST_SKIP() << why;
  EXPECT_EQ(loaded.console, "");
  EXPECT_TRUE(Holds(loaded.dom, "tree Tree: 10000 of 11111 occurrences lit"));
  EXPECT_TRUE(Holds(loaded.dom,
                    "<mark class=\"lit\">Wheel.1</mark><span class=\"occ\">"
                    "/Car/A.1/B.1/C.1/Wheel.1</span>"));
  EXPECT_TRUE(Holds(loaded.dom, "Car<span class=\"count\"> (10000 lit below)</span>"));
  // The first branch of each level open: the car, ten of each below it.
  EXPECT_EQ(Count(loaded.dom, "<li data-branch="), 41U);
  EXPECT_EQ(Count(loaded.dom, "<span class=\"occ\">/Car/A.10/"), 0U);

  // The finder opens the branches down to the last wheel, and only those.
  ASSERT_TRUE(Load(Driven(page, R"(
    var find = document.querySelector('input.find-box');
    find.value = 'A.10/B.10/C.10/Wheel.10';
    find.dispatchEvent(new Event('input'));
    document.querySelector('.found button').click();
  )"),
                   loaded, why))
      << why;
  EXPECT_EQ(loaded.console, "");
  EXPECT_TRUE(Holds(loaded.dom,
                    "<mark class=\"lit\">Wheel.10</mark><span class=\"occ\">"
                    "/Car/A.10/B.10/C.10/Wheel.10</span>"));
  // Ten more of each level, below the tenth of the level above.
  EXPECT_EQ(Count(loaded.dom, "<li data-branch="), 71U);
}

}  // namespace
}  // namespace zyntest
