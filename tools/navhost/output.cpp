// tools/navhost/output.cpp - text and JSON forms of a run's steps.
#include "tools/navhost/output.h"

#include <cstdio>

#include "tools/navhost/bounds.h"

namespace navhost {

namespace {

// Turns a run's report into lines for a person or a Json document for a program. Both forms pass
// each step through Printed, which drops the drawing when the options say so, then through the
// step's own printer, and both filter platform calls with Shown and CallMatches. A report with an
// error takes a separate path that prints no steps. Whether a step or a run is ok is asked of the
// report, and nothing is kept between calls, so the printers can be called in any order.
constexpr int kLabelWidth = 10;

// Pads the label so that the values after it line up: "status" grows from 8 characters with its
// indent to 12, and the final space puts the value in column 14. A label longer than kLabelWidth
// is not cut; it only pushes its value to the right.
std::string Label(const std::string& label) {
  std::string text = "  " + label;
  while (text.size() < kLabelWidth + 2) text += ' ';
  return text + " ";
}

}  // namespace

// The elements must be strings, since get throws on any other type.
std::string PathText(const Json& names) {
  if (names.empty()) return "(empty)";
  std::string text;
  for (const Json& name : names) text += (text.empty() ? "" : " > ") + name.get<std::string>();
  return text;
}

std::string ResultText(const Json& value) {
  // Floats are taken before dump() can see them, so that 0.5 reads "0.500000" and the number of
  // decimals does not vary with the value.
  if (value.is_number_float()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value.get<double>());
    return text;
  }
  // Arrays and objects call back into this function, so a float nested in them gets the same six
  // decimals: {"a": 1, "b": [2, 0.5]} gives "a=1 b=[2, 0.500000]".
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      text += (i == 0 ? "" : ", ") + ResultText(value[i]);
    }
    return text + "]";
  }
  // An object gets no brackets of its own, so an empty one gives an empty text, where an empty
  // array gives "[]".
  if (value.is_object()) {
    std::string text;
    for (const auto& member : value.items()) {
      text += (text.empty() ? "" : " ") + member.key() + "=" + ResultText(member.value());
    }
    return text;
  }
  // Strings, integers, booleans and null remain; dump() puts the quotes around a string and
  // escapes what is inside it.
  return value.dump();
}

bool CallMatches(const std::string& pattern, const std::string& call) {
  if (pattern.empty()) return true;
  // Only a pattern without '*' is open at both ends: "Open" becomes "*Open*". One that has a '*'
  // is anchored, so "Open*" matches only a call that begins with "Open".
  const std::string glob = pattern.find('*') == std::string::npos ? "*" + pattern + "*" : pattern;
  // Greedy glob match with backtracking to the last '*'.
  std::size_t p = 0;
  std::size_t c = 0;
  // The place of the last '*' met in the glob; npos means there is none to fall back to.
  std::size_t star = std::string::npos;
  // Where in the call the text after that '*' was last tried; it moves on by one at each retry.
  std::size_t resume = 0;
  while (c < call.size()) {
    // Tested before the literal comparison, so a '*' in the pattern is a wildcard even where the
    // call holds a '*' too.
    if (p < glob.size() && glob[p] == '*') {
      star = p++;
      resume = c;
    } else if (p < glob.size() && glob[p] == call[c]) {
      ++p;
      ++c;
    } else if (star != std::string::npos) {
      // Let the last '*' swallow one more character and try again. For "a*c" on "abcbc", the 'c'
      // first matches at index 2, but the glob then ends before the call does, so the search
      // resumes at index 3 and matches the final 'c' at index 4. Going back to an earlier '*' is
      // not needed, as the later one can swallow whatever the earlier one could.
      p = star + 1;
      c = ++resume;
    } else {
      // A mismatch ahead of the first '*' is final, because the start of the match cannot move.
      return false;
    }
  }
  while (p < glob.size() && glob[p] == '*') ++p;
  // Glob text left over here means that the call ended too early. Trailing stars were skipped
  // above because they match the empty text.
  return p == glob.size();
}

namespace {

// The texts of the calls that match, in journal order. Both the text and the JSON form filter
// through here, so they show the same calls.
std::vector<std::string> Shown(const std::vector<JournalLine>& journal,
                               const std::string& pattern) {
  std::vector<std::string> shown;
  for (const JournalLine& line : journal) {
    std::string call = line.Text();
    if (CallMatches(pattern, call)) shown.push_back(std::move(call));
  }
  return shown;
}

}  // namespace

namespace {

// An object a step left alive, as the host's leak report lists it:
// "ZYNCSO #3: 1 reference(s), created during ZYNFrmEditor::GetCSO(Main)".
std::string LeakedText(const Json& object) {
  // The class, serial and references are read without a check, so each leak must hold them with
  // these types; only createdBy may be absent.
  std::string text = object["class"].get<std::string>() + " #" +
                     std::to_string(object["serial"].get<unsigned long long>()) + ": " +
                     std::to_string(object["references"].get<int>()) + " reference(s)";
  if (object.contains("createdBy"))
    text += ", created during " + object["createdBy"].get<std::string>();
  return text;
}

// Under a step with an expect, the results it left unasserted.
void PrintUnasserted(std::ostream& out, const StepReport& step) {
  // Without an expect every result would count as unasserted, so the list is worth a line only for
  // a step that asserts something.
  if (!step.hasExpect || step.unasserted.empty()) return;
  // --strict has named them already.
  for (const Mismatch& mismatch : step.mismatches) {
    if (mismatch.result == "strict") return;
  }
  std::string names;
  for (const std::string& name : step.unasserted) names += (names.empty() ? "" : ", ") + name;
  out << Label("unasserted") << names << "\n";
}

}  // namespace

void PrintStepText(std::ostream& out, const StepReport& step, const std::string& source,
                   bool journal, const std::string& pattern) {
  out << "step " << step.number << ": " << step.verb;
  if (!step.arguments.empty()) out << " " << step.arguments.dump();
  out << "\n";
  if (!step.note.empty()) out << Label("note") << step.note << "\n";
  if (step.knownFailure) out << Label("todo") << step.todo << " (a known failure)\n";
  if (!step.error.empty()) out << Label("raised") << step.error << "\n";
  if (step.result.hasStatus) out << Label("status") << StatusName(step.result.status) << "\n";
  // Lines the verb wrote itself replace the generic listing, so a result is not printed in both
  // ways. The JSON form writes the results in either case.
  if (!step.result.lines.empty()) {
    for (const auto& [label, text] : step.result.lines) out << Label(label) << text << "\n";
  } else {
    for (const auto& member : step.result.results.items()) {
      out << Label(member.key()) << ResultText(member.value()) << "\n";
    }
  }
  for (const std::string& line : step.result.drawing) out << "    " << line << "\n";
  for (const Json& object : step.leaks) out << Label("leaked") << LeakedText(object) << "\n";
  if (journal) {
    // The count is of the whole journal; the pattern only narrows the calls listed below, as in "5
    // calls, 2 matching "Open"".
    out << Label("journal") << step.journal.size()
        << (step.journal.size() == 1 ? " call" : " calls");
    const std::vector<std::string> shown = Shown(step.journal, pattern);
    if (!pattern.empty()) out << ", " << shown.size() << " matching " << Json(pattern).dump();
    out << "\n";
    for (const std::string& call : shown) out << "    " << call << "\n";
  }
  // Mismatches can be present without an expect, and they must still be shown, so the verdict is
  // skipped only when both are missing.
  if (!step.hasExpect && step.mismatches.empty()) return;
  if (step.mismatches.empty()) {
    out << Label("expect") << "ok\n";
    PrintUnasserted(out, step);
    return;
  }
  out << Label("expect") << "MISMATCH\n";
  for (const Mismatch& mismatch : step.mismatches) {
    out << "    ";
    if (mismatch.line > 0) out << source << ":" << mismatch.line << ":" << mismatch.column << ": ";
    if (!mismatch.pointer.empty()) out << "at " << mismatch.pointer << ": ";
    out << mismatch.message << "\n";
  }
  PrintUnasserted(out, step);
}

Json Document() { return Json({{"format", kJsonFormat}}); }

Json ErrorDocument(const std::string& message, const std::string& source) {
  Json document = Document();
  if (!source.empty()) document["source"] = source;
  document["ok"] = false;
  // Json::array and the inner Json are spelled out because a bare brace list of pairs that start
  // with a string would become an object; "errors" has to stay a list, even with one entry.
  document["errors"] = Json::array({Json({{"message", message}})});
  return document;
}

Json StepJson(const StepReport& step, bool journal, const std::string& pattern) {
  Json json = Json::object();
  json["step"] = step.number;
  json["verb"] = step.verb;
  json["arguments"] = step.arguments;
  if (!step.note.empty()) json["note"] = step.note;
  if (!step.todo.empty()) {
    json["todo"] = step.todo;
    json["knownFailure"] = step.knownFailure;
  }
  if (!step.error.empty()) json["raised"] = step.error;
  if (step.result.hasStatus) json["status"] = StatusName(step.result.status);
  json["results"] = step.result.results;
  if (!step.result.drawing.empty()) json["drawing"] = step.result.drawing;
  if (!step.result.trees.empty()) json["trees"] = step.result.trees;
  // Holds only the matching calls; unlike the text form, it gives no count of the whole journal.
  if (journal) json["journal"] = Shown(step.journal, pattern);
  json["ok"] = !step.Failed();
  json["unasserted"] = step.unasserted;
  if (!step.leaks.empty()) json["leaks"] = step.leaks;
  if (step.hasExpect) {
    json["expected"] = step.expect;
    json["expect"] = step.mismatches.empty() ? "ok" : "mismatch";
    json["mismatches"] = Json::array();
    for (const Mismatch& mismatch : step.mismatches) {
      Json item = {{"result", mismatch.result}, {"expected", mismatch.expected}};
      // "got" is left out when there was no result at all, which keeps that case apart from a
      // result that is null.
      if (!mismatch.gotNothing) item["got"] = mismatch.got;
      item["message"] = mismatch.message;
      item["pointer"] = mismatch.pointer;
      if (mismatch.line > 0) {
        item["line"] = mismatch.line;
        item["column"] = mismatch.column;
      }
      json["mismatches"].push_back(item);
    }
  }
  return json;
}

namespace {

Json UnfiredJson(const std::vector<UnfiredFault>& unfired) {
  Json list = Json::array();
  for (const UnfiredFault& fault : unfired) {
    Json item = {{"step", fault.step}};
    // A fault without an operation name is one on an allocation, and is marked by a flag in place
    // of the name.
    if (fault.operation.empty()) {
      item["allocation"] = true;
    } else {
      item["operation"] = fault.operation;
    }
    item["message"] = fault.Text();
    list.push_back(item);
  }
  return list;
}

// "navhost: FAILED: steps 2, 4; leaks at exit; faults that never fired".
std::string FailedLine(const RunReport& report) {
  // Gathers the reasons first, so that the separators come out right whichever of them apply. With
  // none of them the line is a plain "navhost: FAILED", without a colon.
  std::vector<std::string> parts;
  const std::vector<std::size_t> failed = report.FailedSteps();
  if (!failed.empty()) {
    std::string steps = failed.size() == 1 ? "step " : "steps ";
    for (std::size_t i = 0; i < failed.size(); ++i)
      steps += (i == 0 ? "" : ", ") + std::to_string(failed[i]);
    parts.push_back(steps);
  }
  if (!report.leakText.empty()) parts.emplace_back("leaks at exit");
  if (!report.unfired.empty()) parts.emplace_back("faults that never fired");
  std::string line = "navhost: FAILED";
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? ": " : "; ") + parts[i];
  return line;
}

StepReport Printed(const StepReport& step, const PrintOptions& options) {
  // Works on a copy, as the report is const and may be printed again with other options. Empty
  // drawing and trees are enough, since the step printers skip them when empty.
  StepReport printed = step;
  if (!options.picture) {
    printed.result.drawing.clear();
    printed.result.trees = Json::array();
  }
  return printed;
}

}  // namespace

void PrintErrorReport(std::ostream& out, std::ostream& err, const RunReport& report, bool json,
                      bool asRun) {
  // Bad input gets the short document even when asRun is set: no description, leaks or steps.
  if (report.badInput) {
    err << "navhost: " << report.error << "\n";
    if (json) out << ErrorDocument(report.error, report.source).dump(2) << "\n";
    return;
  }
  err << report.source << ": " << report.error << "\n";
  if (!json) {
    if (!report.leakText.empty())
      err << "navhost: leak check failed: still alive at exit:\n" << report.leakText;
    return;
  }
  Json document = ErrorDocument(report.error, report.source);
  if (report.hasDescription) document["description"] = report.description;
  document["leaks"] = report.leaks;
  // Empty lists let a reader of run documents go through "steps" and "unfired" without first
  // testing that they exist.
  if (asRun) {
    document["steps"] = Json::array();
    document["unfired"] = Json::array();
  }
  out << document.dump(2) << "\n";
}

namespace {

// The document of a run that could not start or whose scene could not be
// built, with a run's members.
Json ErrorRunJson(const RunReport& report) {
  // Builds the same members as PrintErrorReport does with asRun, but writes to no stream, for
  // callers of RunJson that want only the document. A member added to one has to be added to the
  // other.
  Json document = ErrorDocument(report.error, report.source);
  if (report.badInput) return document;
  if (report.hasDescription) document["description"] = report.description;
  document["leaks"] = report.leaks;
  document["steps"] = Json::array();
  document["unfired"] = Json::array();
  return document;
}

}  // namespace

void PrintRunText(std::ostream& out, std::ostream& err, const RunReport& report,
                  const PrintOptions& options) {
  // An error means there are no steps to show, so neither the heading nor the closing verdict is
  // printed.
  if (!report.error.empty()) {
    PrintErrorReport(out, err, report, false, true);
    return;
  }
  out << "navhost: " << report.source;
  if (report.hasDescription) out << ": " << report.description;
  out << "\n";
  for (const StepReport& step : report.steps)
    PrintStepText(out, Printed(step, options), report.source, options.journal,
                  options.journalPattern);
  if (!report.stopped.empty()) err << report.stopped << "\n";
  if (!report.leakText.empty())
    err << "navhost: leak check failed: still alive at exit:\n" << report.leakText;
  for (const UnfiredFault& fault : report.unfired) out << "navhost: " << fault.Text() << "\n";
  out << (report.Ok() ? "navhost: ok" : FailedLine(report));
  // Known failures are added to the closing line whatever the verdict, as in "navhost: ok (known
  // failures: steps 2, 5)".
  const std::vector<std::size_t> known = report.KnownFailures();
  if (!known.empty()) {
    out << " (" << (known.size() == 1 ? "a known failure: step " : "known failures: steps ");
    for (std::size_t i = 0; i < known.size(); ++i) out << (i == 0 ? "" : ", ") << known[i];
    out << ")";
  }
  out << "\n";
}

Json DiagnosticsJson(const Diagnostics& diagnostics) {
  Json items = Json::array();
  for (const Diagnostic& item : diagnostics.Items()) {
    Json json = {{"message", item.message}};
    // An item with neither pointer nor line still gets its empty pointer, which in JSON Pointer
    // names the whole document, so that each item has some place.
    if (!item.pointer.empty() || item.line == 0) json["pointer"] = item.pointer;
    // A step of 0 means that the pointer does not lead into a step, so the member is left out.
    if (const std::size_t step = StepOf(item.pointer); step > 0) json["step"] = step;
    if (item.line > 0) {
      json["line"] = item.line;
      json["column"] = item.column;
    }
    items.push_back(json);
  }
  return items;
}

Json RunJson(const RunReport& report, const PrintOptions& options) {
  if (!report.error.empty()) return ErrorRunJson(report);
  Json document = Document();
  document["source"] = report.source;
  if (report.hasDescription) document["description"] = report.description;
  if (!report.warnings.empty()) document["warnings"] = report.warnings;
  document["steps"] = Json::array();
  for (const StepReport& step : report.steps)
    document["steps"].push_back(
        StepJson(Printed(step, options), options.journal, options.journalPattern));
  document["leaks"] = report.leaks;
  document["unfired"] = UnfiredJson(report.unfired);
  if (!report.stopped.empty())
    document["stopped"] = {{"step", report.stoppedStep},
                           {"journalLimit", kMaxJournalCalls},
                           {"message", report.stopped}};
  document["ok"] = report.Ok();
  return document;
}

void PrintRunJson(std::ostream& out, std::ostream& err, const RunReport& report,
                  const PrintOptions& options) {
  // Goes to PrintErrorReport and not to RunJson, because the error also needs its line on `err`.
  if (!report.error.empty()) {
    PrintErrorReport(out, err, report, true, true);
    return;
  }
  out << RunJson(report, options).dump(2) << "\n";
}

}  // namespace navhost
