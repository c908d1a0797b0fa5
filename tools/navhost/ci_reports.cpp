// tools/navhost/ci_reports.cpp - JUnit XML and TAP version 13 from a run's JSON document.
#include "tools/navhost/ci_reports.h"

namespace navhost {

namespace {

// `text` as XML character data or an attribute value: the five special
// characters as entities, a character XML 1.0 cannot hold (the controls but
// tab, line feed and carriage return) as U+FFFD.
std::string XmlText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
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
        escaped += "&apos;";
        break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, count as less than 0x20 and be replaced. The replacement is the three UTF-8 bytes
        // of U+FFFD.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          escaped += "\xEF\xBF\xBD";
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

}  // namespace

std::string StringOr(const Json& object, const char* name, const std::string& fallback) {
  const auto found = object.find(name);
  // A member of another type, null included, also gives the fallback; value() would throw on it
  // instead.
  return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

namespace {

// "step 2: get-list: what the step's note says".
std::string StepName(const Json& step) {
  std::string name =
      "step " + std::to_string(step.value("step", 0)) + ": " + StringOr(step, "verb");
  const std::string note = StringOr(step, "note");
  return note.empty() ? name : name + ": " + note;
}

// A step without "ok" counts as passed.
bool StepFailed(const Json& step) { return !step.value("ok", true); }
// A known failure may also have "ok" false, so the reports ask this before they treat a step as
// failed.
bool KnownFailure(const Json& step) { return step.value("knownFailure", false); }

}  // namespace

std::string Place(const std::string& source, const Json& mismatch) {
  // The line alone decides whether the place is known; a mismatch with a line but no column gets
  // column 0.
  if (!mismatch.contains("line")) return source;
  return source + ":" + std::to_string(mismatch.value("line", 0)) + ":" +
         std::to_string(mismatch.value("column", 0));
}

std::vector<std::string> RunProblems(const Json& run) {
  std::vector<std::string> problems;
  // The order matters to both reports: they take the first problem as the headline, so an error or
  // a stopped run comes before the leaks and faults that may follow from it.
  for (const Json& error : run.value("errors", Json::array()))
    problems.push_back(StringOr(error, "message"));
  if (run.contains("stopped")) problems.push_back(StringOr(run["stopped"], "message"));
  const Json leaks = run.value("leaks", Json::object());
  // Leaked objects come as a list and BSTRs as a bare count. Two objects and one BSTR read "2
  // objects, 1 BSTR".
  const std::size_t objects = leaks.value("objects", Json::array()).size();
  const std::size_t bstrs = leaks.value("bstrs", std::size_t{0});
  if (objects > 0 || bstrs > 0) {
    std::string message = "leak check failed: still alive at exit: " + std::to_string(objects) +
                          (objects == 1 ? " object" : " objects") + ", " + std::to_string(bstrs) +
                          (bstrs == 1 ? " BSTR" : " BSTRs");
    // The objects go on continuation lines of the same message, so that a leak check stays one
    // problem however much is alive.
    for (const Json& object : leaks.value("objects", Json::array())) {
      message += "\n  " + StringOr(object, "class") + " #" +
                 std::to_string(object.value("serial", 0)) + " (" +
                 std::to_string(object.value("references", 0)) + " references)";
    }
    problems.push_back(message);
  }
  for (const Json& fault : run.value("unfired", Json::array()))
    problems.push_back(StringOr(fault, "message"));
  return problems;
}

namespace {

// The lines of a failed step's <failure>: each mismatch at its place with
// what was expected and what came, or what the operation raised.
std::string FailureText(const std::string& source, const Json& step) {
  std::string text;
  // What was raised is told only when there are no mismatches; otherwise they alone explain the
  // failure.
  if (step.contains("raised") && step.value("mismatches", Json::array()).empty())
    text += "raised: " + StringOr(step, "raised") + "\n";
  for (const Json& mismatch : step.value("mismatches", Json::array())) {
    text += Place(source, mismatch) + ": at " + StringOr(mismatch, "pointer") + ": " +
            StringOr(mismatch, "message") + "\n";
    // The values are dumped as JSON, which keeps the string "5" apart from the number 5. A missing
    // "got" prints as nothing, while a value that really was null prints as null.
    text += "  expected: " + mismatch.value("expected", Json()).dump() + "\n";
    text += "  got: " + (mismatch.contains("got") ? mismatch["got"].dump() : "nothing") + "\n";
  }
  return text;
}

std::string FailureMessage(const Json& step) {
  const Json mismatches = step.value("mismatches", Json::array());
  // The first mismatch stands for all of them here; FailureText has the full list.
  if (!mismatches.empty()) return StringOr(mismatches[0], "message");
  return "raised: " + StringOr(step, "raised");
}

// A description is one line, and a '#' in it would start a directive.
std::string Escaped(const std::string& description) {
  std::string text;
  for (const char c : description) {
    // A carriage return and line feed together become two spaces, as each character is replaced by
    // itself.
    if (c == '#') {
      text += "\\#";
    } else if (c == '\n' || c == '\r') {
      text += ' ';
    } else {
      text += c;
    }
  }
  return text;
}

// Shared by both reports, so that a failure outside the steps has the same name in each.
constexpr const char* kAfterSteps = "after the steps: leaks, faults and the run itself";

}  // namespace

// The test cases of a run are built before its <testsuite> tag, and all suites before
// <testsuites>, because the opening tags carry counts that are known only after the steps have
// been walked.
std::string JUnitXml(const std::vector<Json>& runs) {
  std::size_t tests = 0;
  std::size_t failures = 0;
  std::size_t skipped = 0;
  std::string suites;
  for (const Json& run : runs) {
    const std::string source = StringOr(run, "source", "<unknown>");
    std::size_t suiteTests = 0;
    std::size_t suiteFailures = 0;
    std::size_t suiteSkipped = 0;
    std::string cases;
    for (const Json& step : run.value("steps", Json::array())) {
      ++suiteTests;
      cases += "    <testcase name=\"" + XmlText(StepName(step)) + "\" classname=\"" +
               XmlText(source) + "\">\n";
      // Tested before StepFailed, so that a known failure counts as skipped and never as a failure
      // as well. Its mismatches are still written, inside <skipped>.
      if (KnownFailure(step)) {
        ++suiteSkipped;
        cases += "      <skipped message=\"" + XmlText("todo: " + StringOr(step, "todo")) + "\">" +
                 XmlText(FailureText(source, step)) + "</skipped>\n";
      } else if (StepFailed(step)) {
        ++suiteFailures;
        cases += "      <failure message=\"" + XmlText(FailureMessage(step)) +
                 R"(" type="mismatch">)" + XmlText(FailureText(source, step)) + "</failure>\n";
      }
      // The journal is written whatever the step's result. Each entry has to be a string, since
      // get throws on another type.
      if (step.contains("journal")) {
        std::string journal;
        for (const Json& call : step["journal"]) journal += call.get<std::string>() + "\n";
        cases += "      <system-out>" + XmlText(journal) + "</system-out>\n";
      }
      cases += "    </testcase>\n";
    }
    const std::vector<std::string> problems = RunProblems(run);
    if (!problems.empty()) {
      // All problems together add one test and one failure. A run of three steps with one failed
      // step, a leak and an unfired fault has tests="4" and failures="2".
      ++suiteTests;
      ++suiteFailures;
      std::string text;
      for (const std::string& problem : problems) text += problem + "\n";
      cases += "    <testcase name=\"" + std::string(kAfterSteps) + "\" classname=\"" +
               XmlText(source) + "\">\n      <failure message=\"" + XmlText(problems[0]) +
               R"(" type="run">)" + XmlText(text) + "</failure>\n    </testcase>\n";
    }
    tests += suiteTests;
    failures += suiteFailures;
    skipped += suiteSkipped;
    suites += "  <testsuite name=\"" + XmlText(source) + "\" tests=\"" +
              std::to_string(suiteTests) + "\" failures=\"" + std::to_string(suiteFailures) +
              R"(" errors="0" skipped=")" + std::to_string(suiteSkipped) + "\">\n" + cases +
              "  </testsuite>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"navhost\" tests=\"" +
         std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
         R"(" errors="0" skipped=")" + std::to_string(skipped) + "\">\n" + suites +
         "</testsuites>\n";
}

// The version line has to be the first line of a TAP stream, so it is written before a run can add
// a point.
TapWriter::TapWriter(std::ostream& out) : out_(out) { out_ << "TAP version 13\n"; }

void TapWriter::Point(bool ok, const std::string& description, const Json& diagnostics,
                      const std::string& todo) {
  const std::string text = Escaped(description);
  out_ << (ok ? "ok " : "not ok ") << ++count_ << " - " << text;
  if (!todo.empty()) out_ << " # TODO " << Escaped(todo);
  out_ << "\n";
  if (diagnostics.empty()) return;
  // JSON is YAML: each value as one line of JSON.
  out_ << "  ---\n";
  // dump escapes line feeds inside strings, so a message of several lines, such as a leak's,
  // cannot break out of the indented block.
  for (const auto& member : diagnostics.items())
    out_ << "  " << member.key() << ": " << member.value().dump() << "\n";
  out_ << "  ...\n";
}

void TapWriter::Run(const Json& run) {
  const std::string source = StringOr(run, "source", "<unknown>");
  for (const Json& step : run.value("steps", Json::array())) {
    Json diagnostics = Json::object();
    // A passing step leaves the diagnostics empty, and Point then writes no YAML block for it.
    if (StepFailed(step) || KnownFailure(step)) {
      const Json mismatches = step.value("mismatches", Json::array());
      diagnostics["message"] = FailureMessage(step);
      if (!mismatches.empty()) {
        const Json& first = mismatches[0];
        diagnostics["expect"] = first.value("expected", Json());
        // The word stands in for a missing value, so that it differs from a null that was really
        // returned.
        diagnostics["got"] = first.contains("got") ? first["got"] : Json("nothing");
        diagnostics["at"] = Place(source, first);
        diagnostics["pointer"] = StringOr(first, "pointer");
        if (mismatches.size() > 1) {
          // The block's main fields describe the first mismatch; the rest, from index 1 on, are
          // one line of text each.
          Json others = Json::array();
          for (std::size_t i = 1; i < mismatches.size(); ++i)
            others.push_back(Place(source, mismatches[i]) + ": at " +
                             StringOr(mismatches[i], "pointer") + ": " +
                             StringOr(mismatches[i], "message"));
          diagnostics["also"] = others;
        }
      } else {
        diagnostics["at"] = source;
      }
    }
    if (KnownFailure(step)) {
      Point(false, source + " " + StepName(step), diagnostics, StringOr(step, "todo"));
    } else {
      Point(!StepFailed(step), source + " " + StepName(step), diagnostics);
    }
  }
  // As in JUnitXml, the problems make one more point together, with the full list under
  // "problems".
  const std::vector<std::string> problems = RunProblems(run);
  if (!problems.empty())
    Point(false, source + " " + kAfterSteps,
          Json({{"message", problems[0]}, {"at", source}, {"problems", problems}}));
}

void TapWriter::BailOut(const std::string& reason) { out_ << "Bail out! " << reason << "\n"; }

// TAP allows the plan at the end, which suits a writer that learns the number of points only as
// runs arrive. Without any point it reads "1..0".
void TapWriter::End() { out_ << "1.." << count_ << "\n"; }

}  // namespace navhost
