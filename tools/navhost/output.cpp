// tools/navhost/output.cpp - text and JSON forms of a run's steps.
#include "tools/navhost/output.h"

#include <cstdio>

namespace navhost {

namespace {

// Renders a finished StepReport in two forms: PrintStepText writes labelled lines to a stream and
// StepJson builds an object. Both filter the journal through Shown, so a pattern picks the same
// calls in either form, and both leave out a note, error or status the step does not have. The
// other functions turn single values into text or start a JSON document. Nothing here keeps state
// or changes the report.
constexpr int kLabelWidth = 10;

// Pads to a column of 13 characters: two spaces, ten for the label and one more. A longer label
// pushes its text to the right but keeps the last space.
std::string Label(const std::string& label) {
  std::string text = "  " + label;
  while (text.size() < kLabelWidth + 2) text += ' ';
  return text + " ";
}

}  // namespace

std::string PathText(const Json& names) {
  if (names.empty()) return "(empty)";
  std::string text;
  // An element that is not a string makes get raise a type error.
  for (const Json& name : names) text += (text.empty() ? "" : " > ") + name.get<std::string>();
  return text;
}

std::string ResultText(const Json& value) {
  if (value.is_number_float()) {
    char text[64];
    // Only floats take this form: 0.5 prints as 0.500000, while the integer 3 falls through to
    // dump and prints as 3.
    std::snprintf(text, sizeof text, "%.6f", value.get<double>());
    return text;
  }
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      text += (i == 0 ? "" : ", ") + ResultText(value[i]);
    }
    return text + "]";
  }
  if (value.is_object()) {
    std::string text;
    for (const auto& member : value.items()) {
      // Objects get no braces, even when nested: {"x": 1, "y": 2.5} becomes "x=1 y=2.500000".
      text += (text.empty() ? "" : " ") + member.key() + "=" + ResultText(member.value());
    }
    return text;
  }
  return value.dump();
}

bool CallMatches(const std::string& pattern, const std::string& call) {
  if (pattern.empty()) return true;
  // A pattern with a '*' has to cover the whole call, so one without is wrapped: "ReadAttr"
  // becomes "*ReadAttr*".
  const std::string glob = pattern.find('*') == std::string::npos ? "*" + pattern + "*" : pattern;
  // Greedy glob match with backtracking to the last '*'.
  std::size_t p = 0;
  std::size_t c = 0;
  // `star` is the place of the last '*' met, npos before the first, and `resume` is where in the
  // call the text after it was last tried.
  std::size_t star = std::string::npos;
  std::size_t resume = 0;
  while (c < call.size()) {
    if (p < glob.size() && glob[p] == '*') {
      star = p++;
      resume = c;
    } else if (p < glob.size() && glob[p] == call[c]) {
      ++p;
      ++c;
    } else if (star != std::string::npos) {
      // Lets the last '*' take one more character and tries again behind it. With "*ab" on "aab",
      // the 'b' fails against the second 'a', so matching restarts at index 1 and succeeds.
      p = star + 1;
      c = ++resume;
    } else {
      return false;
    }
  }
  while (p < glob.size() && glob[p] == '*') ++p;
  return p == glob.size();
}

namespace {

std::vector<std::string> Shown(const std::vector<JournalLine>& journal,
                               const std::string& pattern) {
  std::vector<std::string> shown;
  for (const JournalLine& line : journal) {
    // The pattern is matched against the text with its result, so it can select calls by status.
    std::string call = line.Text();
    if (CallMatches(pattern, call)) shown.push_back(std::move(call));
  }
  return shown;
}

}  // namespace

void PrintStepText(std::ostream& out, const StepReport& step, bool journal,
                   const std::string& pattern) {
  out << "step " << step.number << ": " << step.verb;
  if (!step.arguments.empty()) out << " " << step.arguments.dump();
  out << "\n";
  if (!step.note.empty()) out << Label("note") << step.note << "\n";
  if (!step.error.empty()) out << Label("raised") << step.error << "\n";
  if (step.result.hasStatus) out << Label("status") << StatusName(step.result.status) << "\n";
  // Lines the verb wrote itself replace the generic listing of its results; StepJson gives the
  // results in either case.
  if (!step.result.lines.empty()) {
    for (const auto& [label, text] : step.result.lines) out << Label(label) << text << "\n";
  } else {
    for (const auto& member : step.result.results.items()) {
      out << Label(member.key()) << ResultText(member.value()) << "\n";
    }
  }
  for (const std::string& line : step.result.drawing) out << "    " << line << "\n";
  if (journal) {
    // Counts all calls of the step, whatever the pattern; the number that match follows
    // separately.
    out << Label("journal") << step.journal.size()
        << (step.journal.size() == 1 ? " call" : " calls");
    const std::vector<std::string> shown = Shown(step.journal, pattern);
    if (!pattern.empty()) out << ", " << shown.size() << " matching " << Json(pattern).dump();
    out << "\n";
    for (const std::string& call : shown) out << "    " << call << "\n";
  }
  if (!step.hasExpect) return;
  if (step.mismatches.empty()) {
    out << Label("expect") << "ok\n";
    return;
  }
  out << Label("expect") << "MISMATCH\n";
  for (const Mismatch& mismatch : step.mismatches) out << "    " << mismatch.message << "\n";
}

Json Document() { return Json({{"format", kJsonFormat}}); }

Json ErrorDocument(const std::string& message, const std::string& source) {
  Json document = Document();
  if (!source.empty()) document["source"] = source;
  document["ok"] = false;
  // Json::array makes this a list outright, since the library otherwise guesses from the shape of
  // the braces whether an array or an object is meant.
  document["errors"] = Json::array({Json({{"message", message}})});
  return document;
}

Json StepJson(const StepReport& step, bool journal, const std::string& pattern) {
  Json json = Json::object();
  json["step"] = step.number;
  json["verb"] = step.verb;
  json["arguments"] = step.arguments;
  if (!step.note.empty()) json["note"] = step.note;
  if (!step.error.empty()) json["raised"] = step.error;
  if (step.result.hasStatus) json["status"] = StatusName(step.result.status);
  json["results"] = step.result.results;
  if (!step.result.drawing.empty()) json["drawing"] = step.result.drawing;
  if (journal) json["journal"] = Shown(step.journal, pattern);
  if (step.hasExpect) {
    json["expect"] = step.mismatches.empty() ? "ok" : "mismatch";
    // Present even when everything matched, as an empty array.
    json["mismatches"] = Json::array();
    for (const Mismatch& mismatch : step.mismatches) {
      Json item = {{"result", mismatch.result}, {"expected", mismatch.expected}};
      // Leaving "got" out tells a result the step never gave from one that was null.
      if (!mismatch.gotNothing) item["got"] = mismatch.got;
      item["message"] = mismatch.message;
      json["mismatches"].push_back(item);
    }
  }
  return json;
}

}  // namespace navhost
