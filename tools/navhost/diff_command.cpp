// tools/navhost/diff_command.cpp - comparing two run reports of one scenario, step by step.
#include "tools/navhost/diff_command.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <vector>

#include "host/os/os.h"
#include "tools/navhost/diagnostics.h"
#include "tools/navhost/output.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_report.h"

namespace navhost {

namespace {

// The largest report diff reads: a run's report with every call of a large
// highlight's journal stays well below it.
constexpr std::uint64_t kMaxReportBytes = std::uint64_t{1} << 30U;

// Results' numbers are equal within the tolerance of expectations (colours
// are floats).
constexpr double kTolerance = 1e-5;

// Whether `a` and `b` hold the same values, numbers within `tolerance` (0:
// exactly), an object's members in any order.
bool Same(const Json& a, const Json& b, double tolerance = kTolerance) {
  // Integers and floats are both read as double, so 1 in one report equals 1.0 in the other. This
  // case has to come before the plain comparison at the end, which knows no tolerance.
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>();
    const double y = b.get<double>();
    // The bound is absolute for small numbers and relative for large ones: with 1e-5, x = 0.5
    // allows a difference of 0.00001 and x = 1000 allows 0.01. It is scaled by the value from `a`.
    // With a tolerance of 0 both terms are 0, and just equal values pass.
    return std::fabs(x - y) <= std::max(tolerance, tolerance * std::fabs(x));
  }
  if (a.is_array() && b.is_array()) {
    // Checking the sizes first keeps both indexes in range in the loop. Elements are compared by
    // position, so the same values in another order differ.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!Same(a[i], b[i], tolerance)) return false;
    }
    return true;
  }
  if (a.is_object() && b.is_object()) {
    // With equal counts, finding each member of `a` in `b` also shows that `b` has no further
    // member, so one walk is enough.
    if (a.size() != b.size()) return false;
    for (const auto& member : a.items()) {
      // contains() must run before b[...]: the const operator[] of the JSON library requires the
      // key to exist.
      if (!b.contains(member.key()) || !Same(member.value(), b[member.key()], tolerance))
        return false;
    }
    return true;
  }
  // Strings, booleans, nulls and pairs of different kinds end here. A number against a string is
  // unequal, whatever the tolerance.
  return a == b;
}

// Reads the run report in `file`; false, with why in `problem`, when it is
// none.
bool LoadReport(const std::string& file, Json& report, std::string& problem) {
  // The checks below run from general to specific, and the first that fails sets `problem`. After
  // true, the callers may index "steps", and "verb" and "arguments" in each step, without looking
  // again.
  std::string bytes;
  const std::error_code error =
      zynhost::os::ReadRegularFile(zynhost::os::PathFromUtf8(file), kMaxReportBytes, &bytes);
  if (error) {
    problem = "cannot read the report: " + error.message();
    return false;
  }
  // The last argument turns exceptions off, so malformed text gives a discarded value instead of a
  // throw. The condition below tests for that value first.
  report = Json::parse(bytes, nullptr, false);
  if (report.is_discarded() || !report.is_object() || !report.contains("format")) {
    problem = "not a navhost report (navhost run FILE --json writes one)";
    return false;
  }
  // The format is checked before the other members, so a report of another format gets a message
  // with both format numbers and not a complaint about its steps. dump() prints the value whatever
  // its JSON type is.
  if (report["format"] != kJsonFormat) {
    problem = "a report of format " + report["format"].dump() + ": this navhost reads format " +
              std::to_string(kJsonFormat);
    return false;
  }
  // A suite's report is told by its "scenarios" member. It gets its own message, because the check
  // for "steps" below would say less about what to do.
  if (report.contains("scenarios")) {
    problem =
        "the report of a suite: diff compares the reports of one scenario "
        "(navhost run FILE --json)";
    return false;
  }
  // The order of the tests matters: element 0 is read after the array is known to have one. An
  // empty "errors" array does not reject the report.
  if (report.contains("errors") && report["errors"].is_array() && !report["errors"].empty() &&
      report["errors"][0].contains("message")) {
    problem = "the report of a run that did not run its steps: " +
              OneLine(report["errors"][0]["message"].dump());
    return false;
  }
  if (!report.contains("steps") || !report["steps"].is_array()) {
    problem = "not a run report: it has no \"steps\" (navhost run FILE --json writes one)";
    return false;
  }
  // DiffCommand and StepName read both members with the const operator[], which requires them to
  // exist, so one step without them rejects the whole report.
  for (const Json& step : report["steps"]) {
    if (!step.is_object() || !step.contains("verb") || !step.contains("arguments")) {
      problem = R"(not a run report: a step has no "verb" or "arguments")";
      return false;
    }
  }
  return true;
}

// "step 3 (open {"object":"Car"})".
std::string StepName(const Json& step, std::size_t number) {
  // Number 3, verb open and arguments {"object":"Car"} give: step 3: open {"object":"Car"}. Empty
  // arguments are left out, so the name then ends with the verb.
  std::string name = "step " + std::to_string(number) + ": " + step["verb"].get<std::string>();
  if (!step["arguments"].empty()) name += " " + step["arguments"].dump();
  return name;
}

// The call and the result of a journal line "Class::Operation(arguments) -> result".
void SplitCall(const std::string& line, std::string& call, std::string& result) {
  // The last arrow splits the line, so an arrow inside a quoted argument stays with the call:
  // A::B("x -> y") -> 0 gives the call A::B("x -> y") and the result 0. A line without an arrow is
  // all call, with an empty result. The 4 below is the length of the arrow with its spaces.
  const std::size_t arrow = line.rfind(" -> ");
  call = arrow == std::string::npos ? line : line.substr(0, arrow);
  result = arrow == std::string::npos ? "" : line.substr(arrow + 4);
}

// Collects and prints the differences of one pair of reports. Step is called once per step and
// queues its findings in `lines_`, so that the step's heading is printed just when there is
// something under it. What it learns about absent journals is kept across the steps until Notes
// prints it, so Notes belongs after the last Step. The stream is held by reference and must
// outlive the object.
class Differ {
 public:
  Differ(std::string before, std::string after, std::ostream& out)
      : before_(std::move(before)), after_(std::move(after)), out_(out) {}

  // Prints what differs in the step numbered `number`; true when anything does.
  bool Step(const Json& a, const Json& b, std::size_t number) {
    // The list is shared by all steps, so leftovers of the step before would be printed again
    // under this one.
    lines_.clear();
    if (a.contains("journal") && b.contains("journal")) {
      Journal(a["journal"], b["journal"]);
    } else if (a.contains("journal") != b.contains("journal")) {
      // An absent journal queues no line, so it does not make the step count as differing. It is
      // remembered for Notes alone.
      journalMissing_ = a.contains("journal") ? after_ : before_;
    } else {
      journalsUnread_ = true;
    }
    if (a.contains("raised") || b.contains("raised")) {
      // Whether a step raised and what it raised are folded into one text, so a single comparison
      // covers both a raise on one side and two different raises.
      const auto raised = [](const Json& step) {
        return step.contains("raised") ? "raised " + step["raised"].dump() : "did not raise";
      };
      if (raised(a) != raised(b)) Pair("raised differs", raised(a), raised(b));
    }
    // A status that neither step has is passed over. When one side lacks it, value() supplies a
    // null and the two flags tell Value which side is real.
    if (a.contains("status") || b.contains("status"))
      Value("status", a.value("status", Json()), b.value("status", Json()), !b.contains("status"),
            !a.contains("status"));
    // The empty object is static so that the references below have something lasting to bind to.
    // Both branches of the conditional are const lvalues, so no results are copied.
    static const Json kNone = Json::object();
    const Json& resultsA = a.contains("results") ? a["results"] : kNone;
    const Json& resultsB = b.contains("results") ? b["results"] : kNone;
    // This walk handles the members of A, shared or not, and the next one those that B alone has,
    // so a name is reported at most once.
    for (const auto& member : resultsA.items()) {
      const bool both = resultsB.contains(member.key());
      Value(member.key(), member.value(), both ? resultsB[member.key()] : Json(), !both, false);
    }
    for (const auto& member : resultsB.items()) {
      if (!resultsA.contains(member.key()))
        Value(member.key(), Json(), member.value(), false, true);
    }
    // Nothing has been written to the stream so far, so an equal step leaves no trace in the
    // output.
    if (lines_.empty()) return false;
    // The heading is taken from `a` and stands for both, since DiffCommand has already made sure
    // that verb and arguments agree.
    out_ << StepName(a, number) << "\n";
    for (const std::string& line : lines_) out_ << line;
    return true;
  }

  // Prints what differs in what the runs left alive; true when anything does.
  bool Leaks(const Json& a, const Json& b) {
    // The summaries themselves are compared, so the wording of LeakText and the number of objects
    // it names decide what counts as a difference here.
    const std::string left = LeakText(a);
    const std::string right = LeakText(b);
    if (left == right) return false;
    out_ << "leaks at exit\n    " << before_ << ": " << left << "\n    " << after_ << ": " << right
         << "\n";
    return true;
  }

  // The notes about what could not be compared.
  void Notes(std::ostream& err) const {
    // The notes go to the error stream and change neither the counts nor the exit code. One report
    // without a journal takes precedence over steps where both lack one.
    if (!journalMissing_.empty())
      err << "navhost diff: " << journalMissing_
          << " has no journal (run it with --journal): journals not compared\n";
    else if (journalsUnread_)
      err << "navhost diff: neither report holds a journal (run them with --journal): journals "
             "not compared\n";
  }

 private:
  // Stops at the first call that differs. After an added or dropped call the later positions no
  // longer pair up, so reporting them too would bury the first difference.
  void Journal(const Json& a, const Json& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (a[i] == b[i]) continue;
      std::string callA;
      std::string resultA;
      std::string callB;
      std::string resultB;
      SplitCall(a[i].get<std::string>(), callA, resultA);
      SplitCall(b[i].get<std::string>(), callB, resultB);
      // Without a parenthesis find() gives npos, and substr() then takes the whole call as the
      // operation.
      const std::string operationA = callA.substr(0, callA.find('('));
      const std::string operationB = callB.substr(0, callB.find('('));
      // The tests go from the widest difference to the narrowest. A::B(1) -> 0 against A::B(2) ->
      // 0 has the same operation and another call, so its arguments differ. When the calls are
      // equal too, the lines can differ in the result alone.
      const char* what = operationA != operationB ? "another call"
                         : callA != callB         ? "its arguments differ"
                                                  : "its result differs";
      Pair("journal call " + std::to_string(i + 1) + ": " + what, a[i].get<std::string>(),
           b[i].get<std::string>());
      return;
    }
    // Reached when the common part is equal, so what is left to report is a longer journal on one
    // side.
    if (a.size() == b.size()) return;
    const bool longer = a.size() > b.size();
    const Json& calls = longer ? a : b;
    // Index `common` is the first call beyond the shorter journal, which exists because the other
    // is longer. With 5 calls before and 7 after, this reports call 6 as only in the after file,
    // followed by (5 calls, 7 calls).
    Pair("journal call " + std::to_string(common + 1) + ": only in " + (longer ? before_ : after_) +
             " (" + std::to_string(a.size()) + (a.size() == 1 ? " call, " : " calls, ") +
             std::to_string(b.size()) + ")",
         longer ? calls[common].get<std::string>() : "(none)",
         longer ? "(none)" : calls[common].get<std::string>());
  }

  // A result of both steps, or of one of them only (`onlyA`, `onlyB`).
  void Value(const std::string& name, const Json& a, const Json& b, bool onlyA, bool onlyB) {
    // A member present on one side is a difference even when its value is null. Without the flags
    // it would equal the null that stands in for the absent one.
    if (!onlyA && !onlyB && Same(a, b)) return;
    Pair(name + " differs", onlyB ? "(none)" : ResultText(a), onlyA ? "(none)" : ResultText(b));
  }

  void Pair(const std::string& what, const std::string& a, const std::string& b) {
    lines_.push_back("  " + what + "\n    " + before_ + ": " + a + "\n    " + after_ + ": " + b +
                     "\n");
  }

  static std::string LeakText(const Json& report) {
    // A report without "leaks" reads as an empty object and so as nothing alive.
    const Json leaks = report.value("leaks", Json::object());
    const std::size_t objects = leaks.contains("objects") ? leaks["objects"].size() : 0;
    const std::size_t bstrs = leaks.value("bstrs", std::size_t{0});
    if (objects == 0 && bstrs == 0) return "nothing alive";
    std::string text = std::to_string(objects) + (objects == 1 ? " object" : " objects");
    // At most three objects are named. Four objects and no BSTR give: 4 objects (Car #1, Car #2,
    // Car #3, ...), 0 BSTRs.
    for (std::size_t i = 0; i < objects && i < 3; ++i) {
      const Json& object = leaks["objects"][i];
      text += (i == 0 ? " (" : ", ") + object.value("class", std::string("?")) + " #" +
              object.value("serial", Json(0)).dump();
    }
    if (objects > 0) text += objects > 3 ? ", ...)" : ")";
    return text + ", " + std::to_string(bstrs) + (bstrs == 1 ? " BSTR" : " BSTRs");
  }

  const std::string before_;
  const std::string after_;
  std::ostream& out_;
  // Finished entries of the current step, line breaks included, filled by Pair.
  std::vector<std::string> lines_;
  std::string journalMissing_;  // the file whose report has no journal, or ""
  bool journalsUnread_ = false;
};

}  // namespace

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to this source. The text repeats the tolerance and the exit codes by
// hand, so a change to either has to be made here too.
const char* const kDiffHelp =
    "diff: navhost diff A.json B.json\n"
    "  compares two run --json reports of one scenario (say from two revisions of the\n"
    "  library): for each step that differs, the first journal call whose arguments or result\n"
    "  differ (when both runs had --journal) and each result that differs (the status, a raise,\n"
    "  every member of its results; numbers within 1e-5), each with its value in A and in B;\n"
    "  then what was alive at exit. Exit 0 when nothing differs, 1 when something does, 2 when\n"
    "  a file is no run report or the two are of different scenarios (the steps' verbs or\n"
    "  arguments differ), with a line naming the file.\n";

// All checks of the input come before the first write to `out`, so a return of kExitBadInput
// leaves `out` empty and explains itself on `err`. Only then does a Differ walk the steps,
// followed by the leaks, the notes and the closing line.
int DiffCommand(const std::string& before, const std::string& after, std::ostream& out,
                std::ostream& err) {
  Json a;
  Json b;
  std::string problem;
  if (!LoadReport(before, a, problem)) {
    err << before << ": error: " << problem << "\n";
    return kExitBadInput;
  }
  if (!LoadReport(after, b, problem)) {
    err << after << ": error: " << problem << "\n";
    return kExitBadInput;
  }
  const Json& stepsA = a["steps"];
  const Json& stepsB = b["steps"];
  const std::size_t common = std::min(stepsA.size(), stepsB.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Arguments are compared with tolerance 0: they are the scenario's input, so a small change in
    // a number already makes it another scenario. The order of an object's members still does not
    // matter.
    if (stepsA[i]["verb"] == stepsB[i]["verb"] &&
        Same(stepsA[i]["arguments"], stepsB[i]["arguments"], 0.0))
      continue;
    err << after << ": error: not a report of the scenario of " << before << ": its "
        << StepName(stepsB[i], i + 1) << ", there " << StepName(stepsA[i], i + 1) << "\n";
    return kExitBadInput;
  }
  // A run stops early only at a full journal; any other difference in the
  // number of steps is another scenario.
  if (stepsA.size() != stepsB.size() && !a.contains("stopped") && !b.contains("stopped")) {
    // Reached when neither report has "stopped". If one has it, the steps both runs made are
    // compared and the two counts are printed further down.
    err << after << ": error: not a report of the scenario of " << before << ": it has "
        << stepsB.size() << " steps, there " << stepsA.size() << "\n";
    return kExitBadInput;
  }
  out << "navhost diff: " << before << " -> " << after;
  const std::string sourceA = a.value("source", std::string());
  const std::string sourceB = b.value("source", std::string());
  if (!sourceA.empty()) out << " (" << sourceA << (sourceB == sourceA ? "" : ", " + sourceB) << ")";
  out << "\n";
  Differ differ(before, after, out);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < common; ++i)
    differing += differ.Step(stepsA[i], stepsB[i], i + 1) ? 1 : 0;
  bool other = false;
  // The check above lets unequal counts through just for a run that stopped, so each side's count
  // is printed with the message of its "stopped" member, if it has one.
  if (stepsA.size() != stepsB.size()) {
    const auto ran = [](const Json& report) {
      const std::size_t steps = report["steps"].size();
      std::string text = std::to_string(steps) + (steps == 1 ? " step ran" : " steps ran");
      const Json stopped = report.value("stopped", Json::object());
      if (stopped.is_object() && stopped.contains("message"))
        text += " (" + OneLine(stopped["message"].dump()) + ")";
      return text;
    };
    out << "steps\n    " << before << ": " << ran(a) << "\n    " << after << ": " << ran(b) << "\n";
    // `other` records differences outside the steps, so that the run counts as different even when
    // each compared step is equal.
    other = true;
  }
  // Leaks stands on the left of || because it also prints: on the right it would be skipped
  // whenever `other` is already true.
  other = differ.Leaks(a, b) || other;
  differ.Notes(err);
  // The longer run gives the total, so steps that one run never reached are counted in it, though
  // not among the differing ones.
  const std::size_t steps = std::max(stepsA.size(), stepsB.size());
  if (differing == 0 && !other) {
    out << "navhost diff: no difference in " << steps << (steps == 1 ? " step" : " steps") << "\n";
    return kExitOk;
  }
  // One differing step of four reads: 1 of 4 steps differs. When the difference lies elsewhere it
  // reads: 0 of 4 steps differ, and what is listed after them.
  out << "navhost diff: " << differing << " of " << steps << (steps == 1 ? " step" : " steps")
      << (differing == 1 ? " differs" : " differ")
      << (other ? ", and what is listed after them" : "") << "\n";
  return kExitFailed;
}

}  // namespace navhost
