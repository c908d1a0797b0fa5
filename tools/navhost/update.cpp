// tools/navhost/update.cpp - rewriting a scenario's expectations in place from its run.
#include "tools/navhost/update.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "tools/navhost/checked_output.h"
#include "tools/navhost/diagnostics.h"
#include "tools/navhost/output.h"
#include "tools/navhost/scenario_file.h"
#include "tools/navhost/update_rules.h"

namespace navhost {

namespace {

// One change of the scenario's text: the bytes [start, end) become `text`
// (an insertion when start == end).
struct Edit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
};

// A rewritten place as the listing names it: the pointer of the member (its
// line is looked up in the new text) and what happened to it.
struct Place {
  std::string pointer;
  std::string change;
  std::string
      lineAt;  // the pointer whose line is given: the member's, or its expect's when removed
};

// The extent of a member in the text: where its name, its value and the
// value's end are.
struct Span {
  std::size_t name = 0;
  std::size_t value = 0;
  std::size_t end = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipSpace(const std::string& text, std::size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

// The end of the string whose opening quote is at `at`.
std::size_t StringEnd(const std::string& text, std::size_t at) {
  ++at;
  while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
  return at + 1;
}

// The end of the value that starts at `at` (the text already parsed as JSON).
std::size_t ValueEnd(const std::string& text, std::size_t at) {
  if (at >= text.size()) return at;
  if (text[at] == '"') return StringEnd(text, at);
  if (text[at] != '{' && text[at] != '[') {
    while (at < text.size() && !IsSpace(text[at]) && text[at] != ',' && text[at] != ']' &&
           text[at] != '}')
      ++at;
    return at;
  }
  std::size_t depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = StringEnd(text, at);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return at + 1;
    ++at;
  }
  return at;
}

// The member whose name starts at `name`.
Span MemberSpan(const std::string& text, std::size_t name) {
  Span span;
  span.name = name;
  const std::size_t colon = SkipSpace(text, StringEnd(text, name));
  span.value = SkipSpace(text, colon + 1);
  span.end = ValueEnd(text, span.value);
  return span;
}

// Whether the byte at `at` is the first on its line but for spaces.
bool StartsLine(const std::string& text, std::size_t at) {
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  return at == 0 || text[at - 1] == '\n';
}

// The spaces that open the line holding the byte at `at`.
std::string IndentOf(const std::string& text, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && text[start - 1] != '\n') --start;
  std::size_t end = start;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  return text.substr(start, end - start);
}

// A number as short as it can be written and still read back as the same
// value: a float result (a colour) as the float it was, not its double's
// seventeen digits.
std::string NumberText(double value) {
  if (!std::isfinite(value)) return "null";
  const bool isFloat = static_cast<double>(static_cast<float>(value)) == value;
  char text[64];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    const double back = std::strtod(text, nullptr);
    if (back == value || (isFloat && static_cast<float>(back) == static_cast<float>(value))) break;
  }
  std::string result = text;
  // A whole number keeps a point, so that it reads back as a float.
  if (result.find_first_of(".en") == std::string::npos) result += ".0";
  return result;
}

// A value as the scenarios write it: on one line, ", " between elements and
// ": " after names.
std::string ValueText(const Json& value) {
  if (value.is_number_float()) return NumberText(value.get<double>());
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i)
      text += (i == 0 ? "" : ", ") + ValueText(value[i]);
    return text + "]";
  }
  if (value.is_object()) {
    std::string text = "{";
    bool first = true;
    for (const auto& member : value.items()) {
      text += (first ? "" : ", ") +
              Json(member.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " +
              ValueText(member.value());
      first = false;
    }
    return text + "}";
  }
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A journal as the expected calls, one a line below `indent` when it holds
// more than one.
std::string JournalText(const std::vector<JournalLine>& journal, const std::string& indent,
                        const std::string& newline) {
  if (journal.size() <= 1) {
    Json calls = Json::array();
    for (const JournalLine& line : journal) calls.push_back(line.Text());
    return ValueText(calls);
  }
  std::string text = "[";
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (i > 0) text += ",";
    text += newline;
    text += indent;
    text += "  ";
    text += ValueText(Json(journal[i].Text()));
  }
  return text + newline + indent + "]";
}

// A value's text on one line, cut short for the listing.
std::string Brief(const std::string& text) {
  constexpr std::size_t kLongest = 72;
  std::string line;
  bool space = false;
  for (const char c : text) {
    if (IsSpace(c)) {
      space = !line.empty();
      continue;
    }
    if (space) line += ' ';
    space = false;
    line += c;
  }
  if (line.size() > kLongest) line = line.substr(0, kLongest - 3) + "...";
  return line;
}

std::string Quoted(const std::string& name) {
  return Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What one step's expect should become.
struct StepPlan {
  std::vector<Edit> edits;
  std::vector<Place> places;
};

class StepPlanner {
 public:
  StepPlanner(const std::string& text, const SourcePositions& positions, const std::string& newline)
      : text_(text), positions_(positions), newline_(newline) {}

  StepPlan Plan(const Json& step, const std::string& stepPointer, const StepReport& report,
                bool journal) const {
    static const Json kNothing = Json::object();
    const bool hasExpect = step.contains("expect");
    const Json& expect = hasExpect ? step["expect"] : kNothing;
    const std::string expectPointer = Member(stepPointer, "expect");
    const auto failed = [&](const std::string& name) {
      return std::any_of(report.mismatches.begin(), report.mismatches.end(),
                         [&](const Mismatch& mismatch) { return mismatch.result == name; });
    };
    std::vector<std::string> replace;  // names whose values are rewritten
    std::vector<std::string> remove;   // names of results the step does not give
    std::vector<std::string> add;      // names added, in order
    std::map<std::string, Json> values;
    if (report.error.empty()) {
      if (expect.contains("raised") && expect["raised"] == true) {
        replace.emplace_back("raised");
        values["raised"] = false;
      }
      if (report.result.hasStatus) {
        values["status"] = StatusName(report.result.status);
        if (!expect.contains("status")) add.emplace_back("status");
        if (expect.contains("status") && failed("status")) replace.emplace_back("status");
      }
      for (const auto& member : report.result.results.items()) {
        values[member.key()] = member.value();
        if (!expect.contains(member.key())) add.push_back(member.key());
        if (expect.contains(member.key()) && failed(member.key())) replace.push_back(member.key());
      }
      for (const auto& member : expect.items()) {
        const std::string& name = member.key();
        if (name == "raised" || name == "journal" || values.count(name) > 0) continue;
        if (name == "status" && report.result.hasStatus) continue;
        remove.push_back(name);
      }
    }
    // An empty list of calls would assert nothing: a step that made none gets none.
    const bool writeJournal =
        journal && !report.journal.empty() && (!expect.contains("journal") || failed("journal"));
    if (writeJournal && expect.contains("journal")) replace.emplace_back("journal");
    if (writeJournal && !expect.contains("journal")) add.emplace_back("journal");

    StepPlan plan;
    const auto valueText = [&](const std::string& name, std::size_t at) {
      if (name == "journal") return JournalText(report.journal, IndentOf(text_, at), newline_);
      return ValueText(values.at(name));
    };
    const auto listed = [&](const std::string& name, const std::string& was,
                            const std::string& now) {
      if (name == "journal")
        return (was.empty() ? "added " : "rewritten: ") + std::to_string(report.journal.size()) +
               (report.journal.size() == 1 ? " call" : " calls");
      return was.empty() ? "added " + Brief(now) : Brief(was) + " -> " + Brief(now);
    };
    if (!hasExpect) {
      if (add.empty()) return plan;
      // The step gains "expect" as its last member.
      std::string last;
      for (const auto& member : step.items()) last = member.key();
      const Span lastMember = MemberSpan(text_, positions_.offsets.at(Member(stepPointer, last)));
      const bool ownLine = StartsLine(text_, lastMember.name);
      const std::string indent = IndentOf(text_, lastMember.name);
      std::string inserted = ownLine ? "," + newline_ + indent : ", ";
      inserted += "\"expect\": {";
      for (std::size_t i = 0; i < add.size(); ++i) {
        inserted += (i == 0 ? "" : ", ") + Quoted(add[i]) + ": " +
                    (add[i] == "journal" ? JournalText(report.journal, indent, newline_)
                                         : ValueText(values.at(add[i])));
        const std::string pointer = Member(expectPointer, add[i]);
        plan.places.push_back({pointer, listed(add[i], "", ValueText(values[add[i]])), pointer});
      }
      inserted += "}";
      plan.edits.push_back({lastMember.end, lastMember.end, inserted});
      return plan;
    }

    // The members of expect as they stand, in order.
    std::vector<std::string> names;
    std::vector<Span> spans;
    for (const auto& member : expect.items()) {
      names.push_back(member.key());
      spans.push_back(
          MemberSpan(text_, positions_.offsets.at(Member(expectPointer, member.key()))));
    }
    const auto removed = [&](std::size_t i) {
      return std::find(remove.begin(), remove.end(), names[i]) != remove.end();
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string pointer = Member(expectPointer, names[i]);
      if (std::find(replace.begin(), replace.end(), names[i]) != replace.end()) {
        const std::string now = valueText(names[i], spans[i].name);
        const std::string was = text_.substr(spans[i].value, spans[i].end - spans[i].value);
        plan.edits.push_back({spans[i].value, spans[i].end, now});
        plan.places.push_back({pointer, listed(names[i], was, now), pointer});
      }
      if (removed(i)) {
        plan.places.push_back(
            {pointer, "removed: the step gives no " + Quoted(names[i]), expectPointer});
      }
    }
    // Removed members go with the separator before them; a run of them at
    // the start goes up to the first member kept.
    std::size_t firstKept = 0;
    while (firstKept < names.size() && removed(firstKept)) ++firstKept;
    if (firstKept == names.size() && !names.empty()) {
      plan.edits.push_back({spans.front().name, spans.back().end, ""});
    } else {
      if (firstKept > 0) plan.edits.push_back({spans.front().name, spans[firstKept].name, ""});
      for (std::size_t i = firstKept + 1; i < names.size(); ++i) {
        if (removed(i)) plan.edits.push_back({spans[i - 1].end, spans[i].end, ""});
      }
    }
    if (add.empty()) return plan;
    // Added members follow the last member kept, in its layout.
    std::size_t lastKept = names.size();
    for (std::size_t i = names.size(); i > 0; --i) {
      if (!removed(i - 1)) {
        lastKept = i - 1;
        break;
      }
    }
    const std::size_t open =
        SkipSpace(text_, MemberSpan(text_, positions_.offsets.at(expectPointer)).value);
    const bool none = lastKept == names.size();
    const std::size_t at = none ? open + 1 : spans[lastKept].end;
    const bool ownLine = !none && StartsLine(text_, spans[lastKept].name);
    const std::string indent = none ? IndentOf(text_, open) : IndentOf(text_, spans[lastKept].name);
    std::string inserted;
    for (std::size_t i = 0; i < add.size(); ++i) {
      if (!none || i > 0) inserted += ownLine ? "," + newline_ + indent : ", ";
      const std::string now = add[i] == "journal" ? JournalText(report.journal, indent, newline_)
                                                  : ValueText(values.at(add[i]));
      inserted += Quoted(add[i]) + ": " + now;
      const std::string pointer = Member(expectPointer, add[i]);
      plan.places.push_back({pointer, listed(add[i], "", now), pointer});
    }
    plan.edits.push_back({at, at, inserted});
    return plan;
  }

 private:
  const std::string& text_;
  const SourcePositions& positions_;
  const std::string& newline_;
};

std::string ApplyEdits(const std::string& text, std::vector<Edit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  for (const Edit& edit : edits) {
    result.append(text, at, edit.start - at);
    result += edit.text;
    at = edit.end;
  }
  result.append(text, at, std::string::npos);
  return result;
}

// A scenario less what an update may change: every step's "expect".
Json WithoutExpectations(Json scenario) {
  if (scenario.contains("steps") && scenario["steps"].is_array()) {
    for (Json& step : scenario["steps"]) step.erase("expect");
  }
  return scenario;
}

std::string Count(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

const char* const kUpdateHelp =
    "update: navhost run --update[=journal] [--step N,...|NOTE] [--force] FILE|FOLDER...\n"
    "  runs each scenario, then writes what it observed into each step's \"expect\": a member\n"
    "  that did not hold is rewritten where it stands, the results (and the status) it does not\n"
    "  assert are added after its last member, a result the step no longer gives is removed,\n"
    "  and a step without \"expect\" gains one as its last member. Every other byte of the file\n"
    "  stays. --update=journal also writes the calls of the step as its expected \"journal\"\n"
    "  (when the one there does not hold, or there is none). Each rewritten place is listed\n"
    "  as FILE:LINE: POINTER: what changed, then \"navhost: N steps updated (N places), N passed,\n"
    "  N failed\"; updated steps are never counted as passed, and a suite's closing line ends\n"
    "  with \", N updated\" (scenarios). Never rewritten, each with a line saying why: a step\n"
    "  marked todo, a step that raised when its expect did not say \"raised\": true, a step that\n"
    "  made an object still alive at exit, and with --step a step it does not select (numbers\n"
    "  \"2,5\", or a text that the step's note contains). With CI set (not empty) in the\n"
    "  environment, --update refuses (exit 2) unless --force is given. The file is replaced\n"
    "  through a temporary file beside it (flushed, then renamed over it), keeping its\n"
    "  permission bits; one that cannot be written is left as it was (exit 3, naming it).\n"
    "  Exit 0 when nothing is left failing, 1 when a step still fails (its expected calls\n"
    "  were not made, without --update=journal) or something leaked.\n";

int UpdateScenario(const std::string& file, const std::string& text, const Json& scenario,
                   const SourcePositions& positions, const RunReport& report,
                   const UpdateOptions& options, std::ostream& out, std::ostream& err,
                   Json* document) {
  const PrintOptions printing;
  if (document != nullptr) *document = RunJson(report, printing);
  if (!report.error.empty()) {
    PrintRunText(out, err, report, printing);
    return report.ExitStatus();
  }
  const std::string newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const StepPlanner planner(text, positions, newline);
  std::vector<Edit> edits;
  // In step order: each rewritten place, and each step left as it was with why.
  std::vector<std::pair<Place, bool>> listing;  // with whether it is a rewritten place
  std::size_t placeCount = 0;
  std::size_t updated = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t known = 0;
  std::size_t selected = 0;
  for (std::size_t i = 0; i < report.steps.size(); ++i) {
    const StepReport& step = report.steps[i];
    const std::string stepPointer = Element("/steps", i);
    const bool chosen = UpdateSelects(options.steps, step.number, step.note);
    selected += chosen ? 1 : 0;
    std::string why = WhyNeverRewritten(step);
    StepPlan plan;
    if (why.empty()) plan = planner.Plan(scenario["steps"][i], stepPointer, step, options.journal);
    if (why.empty() && !plan.edits.empty() && !chosen) why = "--step leaves it out";
    if (!why.empty()) {
      listing.push_back(
          {{stepPointer, "step " + std::to_string(step.number) + " not updated: " + why,
            stepPointer},
           false});
      if (step.knownFailure) {
        ++known;
      } else if (step.Failed() || !step.todo.empty() || !step.leaks.empty()) {
        ++failed;
      } else {
        ++passed;
      }
      continue;
    }
    edits.insert(edits.end(), plan.edits.begin(), plan.edits.end());
    for (const Place& place : plan.places) listing.emplace_back(place, true);
    placeCount += plan.places.size();
    // Without the journal option an expected call that was not made still
    // fails the step, whatever else was rewritten.
    const bool journalFails =
        !options.journal &&
        std::any_of(step.mismatches.begin(), step.mismatches.end(),
                    [](const Mismatch& mismatch) { return mismatch.result == "journal"; });
    if (journalFails) {
      const std::string pointer = Member(stepPointer, "expect") + "/journal";
      listing.push_back({{pointer,
                          "step " + std::to_string(step.number) +
                              " still fails: its journal does not hold (--update=journal "
                              "rewrites it)",
                          pointer},
                         false});
      ++failed;
    } else if (!plan.edits.empty()) {
      ++updated;
    } else {
      (step.Failed() ? failed : passed) += 1;
    }
  }
  if (!options.steps.empty() && selected == 0)
    err << file << ": warning: --step \"" << OneLine(options.steps) << "\" selects no step\n";

  std::string updatedText = text;
  int written = kExitOk;
  if (!edits.empty()) {
    updatedText = ApplyEdits(text, edits);
    // The new text must say what the old one did but for the expectations.
    const Json reread = Json::parse(updatedText, nullptr, false);
    if (reread.is_discarded() || WithoutExpectations(reread) != WithoutExpectations(scenario)) {
      err << "navhost: cannot update " << file
          << ": the rewritten text would not hold the same scenario; the file is left as it was\n";
      return kExitOutputFailed;
    }
    const FileReplacement replaced = ReplaceScenarioFile(file, updatedText);
    if (!replaced.problem.empty() && !replaced.replaced) {
      err << "navhost: cannot update " << file << ": " << replaced.problem
          << "; the file is left as it was\n";
      return kExitOutputFailed;
    }
    // Updated, but not assured to last: the listing stands, the exit says so.
    if (!replaced.problem.empty()) {
      err << "navhost: " << file << ": " << replaced.problem << "\n";
      written = kExitOutputFailed;
    }
  }

  const SourcePositions now = ScanPositions(updatedText);
  const auto lineOf = [&](const std::string& pointer) {
    int line = 0;
    int column = 0;
    const auto found = now.offsets.find(pointer);
    if (found != now.offsets.end()) LineAndColumn(updatedText, found->second, line, column);
    return line;
  };
  Json listed = Json::array();
  Json left = Json::array();
  out << "navhost: " << file;
  if (report.hasDescription) out << ": " << report.description;
  out << "\n";
  for (const auto& [place, rewritten] : listing) {
    const int line = lineOf(place.lineAt);
    out << file << ":" << line << ": " << place.pointer << ": " << place.change << "\n";
    Json item = {{"pointer", place.pointer}, {"line", line}, {"message", place.change}};
    (rewritten ? listed : left).push_back(item);
  }
  if (!report.stopped.empty()) err << report.stopped << "\n";
  if (!report.leakText.empty())
    err << "navhost: leak check failed: still alive at exit:\n" << report.leakText;
  for (const UnfiredFault& fault : report.unfired) out << "navhost: " << fault.Text() << "\n";
  const bool ok =
      failed == 0 && report.leakText.empty() && report.unfired.empty() && report.stopped.empty();
  out << "navhost: "
      << (placeCount == 0 ? "nothing updated"
                          : Count(updated, "step", "steps") + " updated (" +
                                Count(placeCount, "place", "places") + ")")
      << ", " << passed << " passed, " << failed << " failed";
  if (known > 0) out << ", " << Count(known, "known failure", "known failures");
  out << (ok ? "" : "; FAILED") << "\n";
  if (document != nullptr) {
    (*document)["update"] = {{"updated", updated},
                             {"passed", passed},
                             {"failed", failed},
                             {"places", listed},
                             {"notUpdated", left}};
    (*document)["ok"] = ok;
  }
  if (written != kExitOk) return written;
  return ok ? kExitOk : kExitFailed;
}

}  // namespace navhost
