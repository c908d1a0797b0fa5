// tools/navhost/html_report.cpp - one self-contained page from the JSON documents of runs.
#include "tools/navhost/html_report.h"

#include <utility>

#include "tools/navhost/ci_reports.h"
#include "tools/navhost/diagnostics.h"

namespace navhost {

namespace {

// The UTF-8 bytes of U+FFFD, the replacement character.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence that starts at `text[i]`, or 0 when the
// bytes there are not one (an overlong form, a surrogate, past U+10FFFF, cut
// short).
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  // char may be signed, in which case bytes from 0x80 up would be negative and fail the range
  // tests below. The caller must pass an `i` inside the text.
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Leads start at 0xC2: 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could start
  // nothing but overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a second byte below 0xA0 would encode a value that fits in two bytes. After 0xED
    // one above 0x9F would give a surrogate, so ED A0 80 is refused.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // The same for four bytes: below 0x90 after 0xF0 the form is overlong, and above 0x8F after
    // 0xF4 it lies past U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the loop, which reads up to `length` bytes from `i`.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    // The narrowed range applies to the second byte alone; later ones may be anything from 0x80 to
    // 0xBF. E2 82 AC passes with length 3.
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// The first `limit` characters of `text` (never cutting one in two), and
// what was left out.
std::string Cut(const std::string& text, std::size_t limit) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size() && characters < limit; ++characters) {
    const std::size_t length = Utf8Length(text, at);
    // A byte that starts no valid sequence counts as one character, which matches the single
    // replacement HtmlText writes for it. Moving on by at least 1 also makes the loop end.
    at += length == 0 ? 1 : length;
  }
  // Text of exactly `limit` characters comes back unchanged. With limit 3, "abcde" keeps abc and
  // notes 2 bytes more; the remainder is counted in bytes, not characters.
  if (at >= text.size()) return text;
  return text.substr(0, at) + " \xE2\x80\xA6 (" + std::to_string(text.size() - at) +
         " bytes more; --json holds it whole)";
}

// A value as one line of JSON, its texts' bytes that are not UTF-8 as U+FFFD.
std::string JsonText(const Json& value) {
  // The indent of -1 keeps the text on one line, and false leaves characters beyond ASCII as they
  // are. The replace handler is needed because dump() throws on invalid UTF-8 by default.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A value as the page shows it, cut to the bound, escaped.
std::string Value(const Json& value) { return HtmlText(Cut(JsonText(value), kHtmlValueChars)); }

// A document for the page's data block: JSON in which no '<', '>' or '&'
// can end the block or open a comment, and no line separator can end a
// line of the script that reads it.
std::string ScriptData(const Json& data) {
  const std::string json = JsonText(data);
  std::string safe;
  // The extra sixteenth is just room for some escapes; the string grows further if it needs to.
  safe.reserve(json.size() + json.size() / 16);
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '<') {
      safe += "\\u003c";
    } else if (c == '>') {
      safe += "\\u003e";
    } else if (c == '&') {
      // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9. The length test keeps the look
      // ahead inside the text.
      safe += "\\u0026";
    } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      safe += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Together with the loop's own step this passes all three bytes of the separator.
      i += 2;
    } else {
      safe += c;
    }
  }
  return safe;
}

// The mark of a step: "failed", "todo" (a known failure), "passed" (its
// expect held) or "ran" (it expects nothing).
std::string StepStatus(const Json& step) {
  // The order decides: a step that is not ok is failed even if it is also marked as a known
  // failure. A step without "ok" counts as ok. The words returned here are also CSS classes and
  // badge texts.
  if (!step.value("ok", true)) return "failed";
  if (step.value("knownFailure", false)) return "todo";
  return step.contains("expect") ? "passed" : "ran";
}

// Whether `mismatch` points at `at` ("/expect/NAME" or below it) in its step.
bool PointsAt(const Json& mismatch, const std::string& at) {
  // The pointer may be placed in the whole scenario, as in /steps/1/expect/values, so `at` is
  // looked for inside it rather than at its start.
  const std::string pointer = StringOr(mismatch, "pointer");
  const std::size_t found = pointer.rfind(at);
  if (found == std::string::npos) return false;
  const std::size_t end = found + at.size();
  // The match must end at the pointer's end or at a slash. Otherwise /expect/journal/1 would also
  // claim the mismatch at /expect/journal/12.
  return end == pointer.size() || pointer[end] == '/';
}

// Returns finished HTML, which must not go through HtmlText again. Value cuts the text before it
// escapes it, so the cut cannot fall inside an entity such as &lt;.
std::string Code(const Json& value) { return "<code>" + Value(value) + "</code>"; }

// One row of the expectations' table: the member, what it asked for, what
// came, and the verdict (each mismatch at its place, or "ok").
std::string ExpectRow(const std::string& source, const std::string& member, const Json& expected,
                      const std::string& actual, const std::vector<const Json*>& mismatches) {
  // `member` is plain text and is escaped here, while `actual` must already be HTML, as Code and
  // Actual return it. The class held or mismatch is what the style sheet colours the row by.
  std::string row = std::string("<tr class=\"") + (mismatches.empty() ? "held" : "mismatch") +
                    R"("><th scope="row">)" + HtmlText(member) + "</th><td>" + Code(expected) +
                    "</td><td>" + actual + "</td><td>";
  if (mismatches.empty()) return row + "ok</td></tr>\n";
  // Several mismatches can lie below one member, for instance in different parts of one object, so
  // each gets its own line in the verdict cell.
  for (const Json* mismatch : mismatches) {
    row += R"(<div class="verdict"><span class="place">)" +
           HtmlText(Place(source, *mismatch) + ": at " + StringOr(*mismatch, "pointer")) +
           "</span> " + HtmlText(Cut(StringOr(*mismatch, "message"), kHtmlValueChars)) + "</div>";
  }
  return row + "</td></tr>\n";
}

// What the step gave for the expect member `name`.
std::string Actual(const Json& step, const std::string& name) {
  if (name == "status")
    return step.contains("status") ? Code(step["status"]) : "<em>no status</em>";
  // Shows true or false, for whether the step raised at all. The text of the raise is in the table
  // of facts above.
  if (name == "raised") return Code(step.contains("raised"));
  // A step without "results" reads as an empty object, so the name is then simply not found.
  const Json results = step.value("results", Json::object());
  if (results.contains(name)) return Code(results[name]);
  return "<em>nothing</em>";
}

// The table of a step's expectations: each member of its expect (each call
// of an expected journal on a row of its own) beside what the step gave,
// then the mismatches no member holds (--strict, a todo that passes).
std::string ExpectTable(const std::string& source, const Json& step) {
  // Both are copies local to this call. The rows are built from pointers into `mismatches`, so it
  // must not be changed while they are in use.
  const Json expected = step.value("expected", Json::object());
  const Json mismatches = step.value("mismatches", Json::array());
  // Marks the mismatches that already have a row. Each is shown once: under the member that claims
  // it first, or else in the loop at the end.
  std::vector<bool> shown(mismatches.size(), false);
  // Besides finding the mismatches at `at`, this marks them as shown, so a second call for the
  // same place returns none.
  const auto matching = [&](const std::string& at) {
    std::vector<const Json*> found;
    for (std::size_t i = 0; i < mismatches.size(); ++i) {
      if (!shown[i] && PointsAt(mismatches[i], at)) {
        shown[i] = true;
        found.push_back(&mismatches[i]);
      }
    }
    return found;
  };
  std::string rows;
  for (const auto& member : expected.items()) {
    const std::string at = Member("/expect", member.key());
    // An expected journal is split up: its calls become the rows journal[0], journal[1] and so on,
    // looked up at /expect/journal/0 and onwards. A "journal" that is not an array is treated like
    // any other member.
    if (member.key() == "journal" && member.value().is_array()) {
      for (std::size_t i = 0; i < member.value().size(); ++i) {
        const std::vector<const Json*> missed = matching(Element(at, i));
        std::string actual = "<em>made</em>";
        // A mismatch that carries "got" shows that value in place of the plain note that the call
        // was not made.
        if (!missed.empty())
          actual = missed[0]->contains("got") ? Code((*missed[0])["got"]) : "<em>not made</em>";
        rows += ExpectRow(source, "journal[" + std::to_string(i) + "]", member.value()[i], actual,
                          missed);
      }
      continue;
    }
    rows +=
        ExpectRow(source, member.key(), member.value(), Actual(step, member.key()), matching(at));
  }
  // What no member has claimed gets a row named after its own "result", so that a step never fails
  // without a visible reason when it has a mismatch.
  for (std::size_t i = 0; i < mismatches.size(); ++i) {
    if (shown[i]) continue;
    const Json& mismatch = mismatches[i];
    const std::string got =
        mismatch.contains("got") ? Code(mismatch["got"]) : std::string("<em>nothing</em>");
    // The braces make a vector of one pointer. It refers to an element of `mismatches`, which
    // outlives the call.
    rows += ExpectRow(source, StringOr(mismatch, "result"), mismatch.value("expected", Json()), got,
                      {&mismatch});
  }
  // A step without expectations and mismatches gets no table at all, rather than a heading with
  // nothing below it.
  if (rows.empty()) return "";
  return "<table class=\"expect\"><thead><tr><th>expect</th><th>expected</th><th>actual</th>"
         "<th>verdict</th></tr></thead><tbody>\n" +
         rows + "</tbody></table>\n";
}

// `name` is plain text and is escaped here; `value` goes in as it is, so callers pass it through
// Code or HtmlText first.
std::string FactRow(const std::string& name, const std::string& value) {
  return "<tr><th scope=\"row\">" + HtmlText(name) + "</th><td>" + value + "</td></tr>\n";
}

// The page as it is built: its HTML and the data its script draws from
// (each tree list and each journal once, referred to by index).
class Page {
 public:
  // Call it once per run, in the order of the page, and Html after the last. `number` becomes part
  // of the element ids, so it must differ between the runs of one page. `openPassed` unfolds a run
  // that passed; failed ones are unfolded anyway.
  void Run(const Json& run, std::size_t number, bool openPassed);
  std::string Html(std::size_t passed, std::size_t failed) const;

 private:
  // `id` becomes the id of the step's element and must be unique on the page.
  void Step(const std::string& source, const Json& step, const std::string& id);

  // Markup of the runs so far. Text from the reports is escaped before it is added, because Html
  // writes this out unchanged.
  std::string body_;
  // The position of an entry is the number in the data-trees attribute of its place in the body.
  // The script works out parents from the depth of successive branches, so the branches must keep
  // their order.
  Json trees_ = Json::array();
  // The position of an entry is the number in the data-journal attribute. The script numbers the
  // calls by their index, so a list has to start with the journal's first call and leave none out
  // in between.
  Json journals_ = Json::array();
};

// Writes the step as a foldable block: a summary line, then the facts, the expectations, the
// trees, the drawing and the journal, each where the step has it. Trees and journals leave just an
// empty element with an index here, and their data goes into the page's data block for the script.
void Page::Step(const std::string& source, const Json& step, const std::string& id) {
  const std::string status = StepStatus(step);
  const std::string note = StringOr(step, "note");
  // Failed steps are written open, so they can be seen without the script. The status serves both
  // as a class and as the badge's text.
  body_ += "<details class=\"step " + status + "\" id=\"" + id + "\"" +
           (status == "failed" ? " open" : "") + "><summary><span class=\"badge " + status + "\">" +
           status + "</span> <span class=\"name\">step " + std::to_string(step.value("step", 0)) +
           ": " + HtmlText(StringOr(step, "verb")) + "</span>" +
           (note.empty() ? "" : " <span class=\"note\">" + HtmlText(note) + "</span>") +
           "</summary>\n<div class=\"body\">\n<table class=\"facts\"><tbody>\n";
  const Json arguments = step.value("arguments", Json::object());
  if (!arguments.empty()) body_ += FactRow("arguments", Code(arguments));
  if (step.contains("todo")) body_ += FactRow("todo", HtmlText(StringOr(step, "todo")));
  if (step.contains("raised")) body_ += FactRow("raised", HtmlText(StringOr(step, "raised")));
  if (step.contains("status")) body_ += FactRow("status", Code(step["status"]));
  const Json results = step.value("results", Json::object());
  // The names are escaped by FactRow and the values by Code, so neither needs it here.
  for (const auto& result : results.items()) body_ += FactRow(result.key(), Code(result.value()));
  body_ += "</tbody></table>\n";
  body_ += ExpectTable(source, step);
  std::string unasserted;
  for (const Json& name : step.value("unasserted", Json::array()))
    unasserted += (unasserted.empty() ? "" : ", ") + name.get<std::string>();
  // The list is shown for steps that expect something. On a step without "expect" it would name
  // each result and say nothing new.
  if (step.contains("expect") && !unasserted.empty())
    body_ += "<p class=\"unasserted\">unasserted: " + HtmlText(unasserted) + "</p>\n";
  if (step.contains("trees") && !step["trees"].empty()) {
    // The size before the push is the index the new entry will get, so the attribute has to be
    // written first.
    body_ += R"(<div class="trees" data-trees=")" + std::to_string(trees_.size()) + "\"></div>\n";
    trees_.push_back(step["trees"]);
  }
  if (step.contains("drawing")) {
    std::string lines;
    for (const Json& line : step["drawing"]) lines += line.get<std::string>() + "\n";
    // The lines are joined and then escaped as a whole; <pre> keeps their breaks and spacing.
    body_ += "<details class=\"drawing\"><summary>the picture as text</summary><pre>" +
             HtmlText(lines) + "</pre></details>\n";
  }
  if (step.contains("journal")) {
    const Json& journal = step["journal"];
    Json calls = Json::array();
    // At most kHtmlJournalCalls calls go into the page, which bounds its size for long journals.
    // The title below still gives the full count and says when the list is cut.
    for (std::size_t i = 0; i < journal.size() && i < kHtmlJournalCalls; ++i)
      calls.push_back(journal[i]);
    std::string title =
        "journal: " + std::to_string(journal.size()) + (journal.size() == 1 ? " call" : " calls");
    if (journal.size() > calls.size())
      title += " (the first " + std::to_string(calls.size()) + " here; --json holds them all)";
    // The script finds these elements by class: journal, filter, count and calls. A rename has to
    // be made in the script and the style sheet as well. The count and the list stay empty until
    // the reader opens the journal.
    body_ += R"(<details class="journal" data-journal=")" + std::to_string(journals_.size()) +
             "\"><summary>" + HtmlText(title) +
             "</summary><input type=\"search\" class=\"filter\" placeholder=\"filter: text, or a "
             "pattern with *\" aria-label=\"filter the journal\"><p class=\"count\"></p>"
             "<ol class=\"calls\"></ol></details>\n";
    // The move leaves `calls` without its content, so it comes after the title has used its size.
    journals_.push_back(std::move(calls));
  }
  // Closes the body div and the details element opened at the top of this method.
  body_ += "</div></details>\n";
}

// Writes the block of one run: its summary, its problems and its steps, for which it calls Step in
// order.
void Page::Run(const Json& run, std::size_t number, bool openPassed) {
  const std::string source = StringOr(run, "source", "<unknown>");
  // A run without "ok" counts as failed, as in the count HtmlReport keeps, so that badge and
  // totals agree.
  const bool ok = run.value("ok", false);
  const std::string id = "scenario-" + std::to_string(number);
  // A failed run is always unfolded; a run that passed is unfolded when `openPassed` asks for it.
  body_ += "<details class=\"scenario " + std::string(ok ? "passed" : "failed") + "\" id=\"" + id +
           "\"" + (!ok || openPassed ? " open" : "") + "><summary><span class=\"badge " +
           (ok ? "passed\">passed" : "failed\">failed") + "</span> <span class=\"source\">" +
           HtmlText(source) + "</span>";
  const std::string description = StringOr(run, "description");
  if (!description.empty())
    body_ += " <span class=\"description\">" + HtmlText(description) + "</span>";
  body_ += "</summary>\n";
  // The problems stand above the steps, so a run that has problems but no steps still shows why it
  // failed. They are plain text and are escaped one by one.
  const std::vector<std::string> problems = RunProblems(run);
  if (!problems.empty()) {
    body_ += "<ul class=\"problems\">\n";
    for (const std::string& problem : problems) body_ += "<li>" + HtmlText(problem) + "</li>\n";
    body_ += "</ul>\n";
  }
  // The ids combine run and step: step 3 of the second run is scenario-2-step-3. A report without
  // "steps" gives no blocks here.
  for (const Json& step : run.value("steps", Json::array()))
    Step(source, step, id + "-step-" + std::to_string(step.value("step", 0)));
  body_ += "</details>\n";
}

// The raw string ends at its own delimiter, so quotes and parentheses in the CSS need no escapes.
// The badge classes are the words of StepStatus; "ran" has no rule of its own and keeps the muted
// default. The last rule hides what did not fail once the script sets failures-only on the body.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; --fail: #c62828; --pass: #2e7d32; --todo: #8d6e00;
  --lit: #ffe082; --muted: #777; --line: #8884; }
body { font: 14px/1.45 system-ui, sans-serif; margin: 1rem 2rem; }
h1 { font-size: 1.3rem; margin: 0 0 .5rem; }
header p { margin: .2rem 0; }
details.scenario { border: 1px solid var(--line); border-radius: 4px; margin: .6rem 0;
  padding: .3rem .6rem; }
details.scenario > summary { font-weight: 600; }
details.step { margin: .3rem 0 .3rem 1rem; }
details.step > .body { margin: .2rem 0 .6rem 1.2rem; }
.badge { display: inline-block; min-width: 4.2em; text-align: center; border-radius: 3px;
  color: #fff; font-size: .8rem; padding: 0 .3em; background: var(--muted); }
.badge.failed { background: var(--fail); } .badge.passed { background: var(--pass); }
.badge.todo { background: var(--todo); }
.note, .description { color: var(--muted); }
table { border-collapse: collapse; margin: .3rem 0; }
th, td { border: 1px solid var(--line); padding: .15rem .4rem; text-align: left;
  vertical-align: top; }
table.expect td:nth-child(2), table.expect td:nth-child(3) { width: 30%; }
tr.mismatch > th, tr.mismatch .verdict { color: var(--fail); }
code, pre, .calls { font: 12px/1.4 ui-monospace, monospace; white-space: pre-wrap;
  word-break: break-all; }
.place { color: var(--muted); }
ul.problems { color: var(--fail); white-space: pre-line; }
.tree ul { list-style: none; margin: 0; padding-left: 1.2rem; border-left: 1px dotted var(--line); }
.tree > ul { border-left: 0; padding-left: .2rem; }
.tree summary { cursor: pointer; }
.tree .leaf { padding-left: 1.1rem; display: inline-block; }
mark.lit { background: var(--lit); color: #000; padding: 0 .2em; border-radius: 2px; }
.tree .occ { color: var(--muted); margin-left: .4em; }
.tree .count, .folded, .count { color: var(--muted); font-size: .9em; }
.tree h4 { margin: .4rem 0 .1rem; font-size: 1rem; }
.find { margin: .2rem 0; } .found button { font: inherit; margin: .1rem; }
input.filter, input.find-box { width: 28rem; max-width: 90%; }
body.failures-only details.step:not(.failed), body.failures-only details.scenario.passed
  { display: none; }
)css";

// Builds the trees and the journals from the data block, as their readers
// open them; writes nothing to the console.
constexpr const char* kScript = R"js(
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('navhost-data').textContent);
  var BRANCH_PAGE = data.branchPage, JOURNAL_PAGE = data.journalPage;

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function plural(n, one, many) { return n + ' ' + (n === 1 ? one : many); }

  // A tree of the picture: its flat branches indexed as parents and children.
  function Tree(tree) {
    var b = tree.branches, n = b.length, stack = [];
    this.tree = tree;
    this.parent = new Array(n);
    this.children = [];
    this.top = [];
    this.litBelow = new Array(n);
    this.built = new Array(n);
    for (var i = 0; i < n; ++i) {
      this.children.push([]);
      while (stack.length && b[stack[stack.length - 1]].depth >= b[i].depth) stack.pop();
      this.parent[i] = stack.length ? stack[stack.length - 1] : -1;
      (stack.length ? this.children[stack[stack.length - 1]] : this.top).push(i);
      stack.push(i);
      this.litBelow[i] = b[i].foldedLit || 0;
    }
    for (var j = n - 1; j >= 0; --j) {
      var p = this.parent[j];
      if (p >= 0) this.litBelow[p] += this.litBelow[j] + (b[j].lit ? 1 : 0);
    }
  }

  Tree.prototype.label = function (i) {
    var b = this.tree.branches[i], span = el('span');
    if (b.lit) {
      span.appendChild(el('mark', 'lit', b.label));
      span.appendChild(el('span', 'occ', b.name));
    } else {
      span.appendChild(document.createTextNode(b.label));
    }
    if (this.litBelow[i] > 0) span.appendChild(el('span', 'count', ' (' + this.litBelow[i] + ' lit below)'));
    return span;
  };

  Tree.prototype.foldedLine = function (folded, foldedLit) {
    var text = '(' + plural(folded, 'occurrence', 'occurrences') + ' folded';
    if (foldedLit) text += ', ' + foldedLit + ' highlighted';
    return el('li', 'folded', text + ')');
  };

  // The list of `indices` (the children of one branch), BRANCH_PAGE at a
  // time; `until` is one of them that must be shown.
  Tree.prototype.list = function (ul, indices, folded, foldedLit) {
    var self = this;
    ul.shown = 0;
    ul.more = null;
    ul.showUntil = function (position) {
      if (ul.more) { ul.removeChild(ul.more); ul.more = null; }
      var end = Math.min(indices.length, Math.max(ul.shown + BRANCH_PAGE, position + 1));
      for (; ul.shown < end; ++ul.shown) ul.appendChild(self.item(indices[ul.shown]));
      if (ul.shown < indices.length) {
        var li = el('li'), button = el('button', 'more',
          'show ' + Math.min(BRANCH_PAGE, indices.length - ul.shown) + ' more of ' +
          (indices.length - ul.shown));
        button.type = 'button';
        button.addEventListener('click', function () { ul.showUntil(ul.shown); });
        li.appendChild(button);
        ul.more = li;
        ul.appendChild(li);
      } else if (folded && !ul.foldedShown) {
        ul.foldedShown = true;
        ul.appendChild(self.foldedLine(folded, foldedLit));
      }
    };
    ul.showUntil(0);
  };

  Tree.prototype.item = function (i) {
    var b = this.tree.branches[i], li = el('li'), self = this;
    li.dataset.branch = i;
    this.built[i] = li;
    if (!this.children[i].length && !b.folded) {
      var leaf = el('span', 'leaf');
      leaf.appendChild(this.label(i));
      li.appendChild(leaf);
      return li;
    }
    var details = el('details'), summary = el('summary');
    summary.appendChild(this.label(i));
    details.appendChild(summary);
    details.addEventListener('toggle', function () { if (details.open) self.build(i); });
    li.appendChild(details);
    return li;
  };

  // The children of branch `i`, made the first time it opens.
  Tree.prototype.build = function (i) {
    var details = this.built[i].firstChild;
    if (details.ul) return details.ul;
    var b = this.tree.branches[i], ul = el('ul');
    details.ul = ul;
    details.appendChild(ul);
    this.list(ul, this.children[i], b.folded || 0, b.foldedLit || 0);
    return ul;
  };

  // Opens the branches above `i` and shows it.
  Tree.prototype.reveal = function (i) {
    var chain = [];
    for (var p = i; p >= 0; p = this.parent[p]) chain.unshift(p);
    var ul = this.rootList;
    for (var k = 0; k < chain.length; ++k) {
      var siblings = k === 0 ? this.top : this.children[chain[k - 1]];
      ul.showUntil(siblings.indexOf(chain[k]));
      if (k + 1 < chain.length) {
        ul = this.build(chain[k]);
        this.built[chain[k]].firstChild.open = true;
      }
    }
    return this.built[i];
  };

  Tree.prototype.render = function (container) {
    var t = this.tree, self = this, section = el('div', 'tree');
    var head = t.lit === 0 ? 'tree ' + t.tree + ': nothing highlighted (' +
      plural(t.occurrences, 'occurrence', 'occurrences') + ')' :
      'tree ' + t.tree + ': ' + t.lit + ' of ' + plural(t.occurrences, 'occurrence', 'occurrences') + ' lit' +
      (t.drawn < t.lit ? ' (the first ' + t.drawn + ' drawn, the others counted where they fold)' : '');
    section.appendChild(el('h4', '', head));
    container.appendChild(section);
    if (!t.branches.length) return;
    var outer = section;
    t.folders.forEach(function (folder) {
      var inner = el('div', 'folder', '[' + folder + ']');
      outer.appendChild(inner);
      outer = inner;
    });
    this.rootList = el('ul');
    outer.appendChild(this.rootList);
    this.list(this.rootList, this.top, t.folded, t.foldedLit);
    var lit = [];
    t.branches.forEach(function (b, i) { if (b.lit) lit.push(i); });
    // A small tree opens whole; a large one down to its first lit occurrence.
    if (t.branches.length <= BRANCH_PAGE) {
      for (var i = 0; i < t.branches.length; ++i) if (self.children[i].length || t.branches[i].folded) self.reveal(i);
      lit.forEach(function (i) { self.reveal(i); });
    } else if (lit.length) {
      this.reveal(lit[0]);
    }
    if (lit.length > 1) this.finder(section, lit);
  };

  // A box that lists the lit occurrences whose name holds its text; a click
  // opens the branches down to one.
  Tree.prototype.finder = function (section, lit) {
    var self = this, box = el('input', 'find-box'), found = el('div', 'found');
    box.type = 'search';
    box.placeholder = 'find a lit occurrence by name (' + lit.length + ')';
    box.setAttribute('aria-label', 'find a lit occurrence');
    var p = el('p', 'find');
    p.appendChild(box);
    section.insertBefore(p, section.children[1]);
    section.insertBefore(found, p.nextSibling);
    box.addEventListener('input', function () {
      found.textContent = '';
      var text = box.value;
      if (!text) return;
      var shown = 0, matching = 0;
      lit.forEach(function (i) {
        var name = self.tree.branches[i].name;
        if (name.indexOf(text) < 0) return;
        ++matching;
        if (shown >= 50) return;
        ++shown;
        var button = el('button', '', name);
        button.type = 'button';
        button.addEventListener('click', function () {
          var li = self.reveal(i);
          li.scrollIntoView({block: 'center'});
        });
        found.appendChild(button);
      });
      if (matching > shown) found.appendChild(el('span', 'count', ' and ' + (matching - shown) + ' more'));
      if (!matching) found.appendChild(el('span', 'count', 'none'));
    });
  };

  // "*" stands for any text; without one, a call matches when it holds the text.
  function matcher(pattern) {
    if (!pattern) return function () { return true; };
    if (pattern.indexOf('*') < 0) return function (call) { return call.indexOf(pattern) >= 0; };
    var source = pattern.split('*').map(function (part) {
      return part.replace(/[.+?^${}()|[\]\\]/g, '\\$&');
    }).join('[\\s\\S]*');
    var re = new RegExp('^' + source + '$');
    return function (call) { return re.test(call); };
  }

  function journal(details, calls) {
    var input = details.querySelector('input.filter'), count = details.querySelector('.count');
    var ol = details.querySelector('ol.calls'), matching = [], shown = 0, more = null;
    function page() {
      if (more) { ol.removeChild(more); more = null; }
      var end = Math.min(matching.length, shown + JOURNAL_PAGE);
      for (; shown < end; ++shown) {
        var li = el('li', '', calls[matching[shown]]);
        li.value = matching[shown] + 1;
        ol.appendChild(li);
      }
      if (shown < matching.length) {
        more = el('li', 'more');
        var button = el('button', '', 'show ' + Math.min(JOURNAL_PAGE, matching.length - shown) +
          ' more of ' + (matching.length - shown));
        button.type = 'button';
        button.addEventListener('click', page);
        more.appendChild(button);
        ol.appendChild(more);
      }
    }
    function filter() {
      var match = matcher(input.value);
      matching = [];
      for (var i = 0; i < calls.length; ++i) if (match(calls[i])) matching.push(i);
      ol.textContent = '';
      shown = 0;
      more = null;
      count.textContent = input.value ? matching.length + ' of ' + plural(calls.length, 'call', 'calls') + ' match' :
        plural(calls.length, 'call', 'calls');
      page();
    }
    var done = false;
    details.addEventListener('toggle', function () {
      if (!details.open || done) return;
      done = true;
      input.addEventListener('input', filter);
      filter();
    });
  }

  document.querySelectorAll('div.trees').forEach(function (div) {
    data.trees[+div.dataset.trees].forEach(function (tree) { new Tree(tree).render(div); });
  });
  document.querySelectorAll('details.journal').forEach(function (details) {
    journal(details, data.journals[+details.dataset.journal]);
  });
  var only = document.getElementById('failures-only');
  only.addEventListener('change', function () {
    document.body.classList.toggle('failures-only', only.checked);
  });
  document.body.dataset.ready = 'true';
})();
)js";

// Puts the page together from what Run has gathered. It changes nothing in the object, and the
// totals come from the caller, since the page itself does not count.
std::string Page::Html(std::size_t passed, std::size_t failed) const {
  // Made of numbers and fixed words, so it needs no escaping in the title or the header.
  const std::string closing =
      std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
  // Nested braces of name and value pairs make a JSON object. The script reads these four members
  // by name, so the names must stay the same on both sides. The two page sizes say how many
  // branches or calls it adds at a time.
  Json data = {{"branchPage", kHtmlBranchPage},
               {"journalPage", kHtmlJournalPage},
               {"trees", trees_},
               {"journals", journals_}};
  // The content policy blocks all loading and allows inline style and script, so anything added to
  // the page has to be embedded and permitted here. The script comes last because it runs as soon
  // as it is read and looks up the data block and the elements of the body, which must exist by
  // then. The data block's type keeps the browser from running it as a script.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>navhost: " +
         closing + "</title>\n<style>" + kStyle +
         "</style>\n</head>\n<body>\n<header><h1>navhost</h1><p class=\"closing\">" + closing +
         "</p><p><label><input type=\"checkbox\" id=\"failures-only\"> failures only</label></p>"
         "</header>\n<main>\n" +
         body_ + "</main>\n<script type=\"application/json\" id=\"navhost-data\">" +
         ScriptData(data) + "</script>\n<script>" + kScript + "</script>\n</body>\n</html>\n";
}

}  // namespace

// The result fits both between tags and inside quoted attributes, because both kinds of quotes are
// escaped. The text is walked by whole UTF-8 sequences, so whatever bytes come in, the output is
// valid UTF-8.
std::string HtmlText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t length = Utf8Length(text, i);
    // One replacement is written per bad byte, and the next byte is looked at afresh. The bytes 61
    // FF 62 become a, U+FFFD, b, and a good character after a bad byte is kept.
    if (length == 0) {
      escaped += kReplacement;
      ++i;
      continue;
    }
    // Longer sequences are copied whole: their bytes are all 0x80 or above, so none can be a
    // markup character.
    if (length > 1) {
      escaped.append(text, i, length);
      i += length;
      continue;
    }
    // From here on the character is a single ASCII byte. Advancing before the switch covers all
    // its cases at once, as the breaks leave the switch and not the loop.
    ++i;
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        // Control characters have no valid place in HTML text, apart from tab, line feed and
        // carriage return, which are kept as white space.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
            c == '\x7F') {
          escaped += kReplacement;
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

// Runs appear in the order given and are numbered from 1. A report of a single run is unfolded
// even when it passed; with several, those that passed stay folded. An empty list gives a page
// with 0 passed and 0 failed.
std::string HtmlReport(const std::vector<Json>& runs) {
  Page page;
  std::size_t passed = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The same test and default as in Page::Run, so the totals match the badges.
    if (runs[i].value("ok", false)) ++passed;
    page.Run(runs[i], i + 1, runs.size() == 1);
  }
  // Whatever did not pass is counted as failed, so the two numbers add up to the number of runs.
  return page.Html(passed, runs.size() - passed);
}

}  // namespace navhost
