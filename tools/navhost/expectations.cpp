// tools/navhost/expectations.cpp - matching expected results against what a step gave.
#include "tools/navhost/expectations.h"

#include <algorithm>
#include <cmath>

#include "tools/navhost/diagnostics.h"

namespace navhost {

namespace {

// Serves as an absolute bound for expected numbers up to 1 in size and as a relative one above
// that.
constexpr double kTolerance = 1e-5;

// The comparison is not symmetric: expected {"a":1} matches actual {"a":1,"b":2}, but not the
// other way round. This holds at any depth, while arrays must agree in length.
bool Matches(const Json& expected, const Json& actual) {
  if (expected.is_number() && actual.is_number()) {
    const double want = expected.get<double>();
    const double got = actual.get<double>();
    // An expected 200 accepts a difference of up to 0.002, an expected 0 one of up to 0.00001.
    return std::fabs(want - got) <= std::max(kTolerance, kTolerance * std::fabs(want));
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (!Matches(expected[i], actual[i])) return false;
    }
    return true;
  }
  if (expected.is_object()) {
    if (!actual.is_object()) return false;
    for (const auto& member : expected.items()) {
      // contains() comes first because the const operator[] requires the key to exist.
      if (!actual.contains(member.key()) || !Matches(member.value(), actual[member.key()])) {
        return false;
      }
    }
    return true;
  }
  // Strings, booleans, null and values of different kinds are compared exactly.
  return expected == actual;
}

// Whether `expected` names the call of `line`: by its operation or its whole
// call text, each alone or with the result.
bool NamesCall(const std::string& expected, const JournalLine& line) {
  // For the call A::B(1) with the result 0, four texts are accepted: A::B, A::B(1), A::B -> 0 and
  // A::B(1) -> 0. A call without parentheses is its own operation, since substr() with npos takes
  // all of it.
  const std::string operation = line.call.substr(0, line.call.find('('));
  if (expected == operation || expected == line.call) return true;
  if (line.result.empty()) return false;
  const std::string result = " -> " + line.result;
  return expected == operation + result || expected == line.call + result;
}

// The parts of an expected call: its operation, its "(arguments)" when it
// gives them, and its result after " -> " when it gives one.
struct ExpectedCall {
  std::string operation;
  std::string arguments;  // with the parentheses, or ""
  std::string result;     // or ""
};

// A::B(1) -> 0 gives the operation A::B, the arguments (1) and the result 0. The result is cut off
// first, so a parenthesis inside it cannot be taken for the start of the arguments.
ExpectedCall Split(const std::string& expected) {
  ExpectedCall call;
  std::string text = expected;
  if (const std::size_t arrow = text.rfind(" -> "); arrow != std::string::npos) {
    call.result = text.substr(arrow + 4);
    text.resize(arrow);
  }
  const std::size_t open = text.find('(');
  call.operation = text.substr(0, open);
  if (open != std::string::npos) call.arguments = text.substr(open);
  return call;
}

// The calls of the step that come closest to `expected`, nearest first: the
// same call with another result, then the same operation with other
// arguments; at most kNearMisses, none twice.
constexpr std::size_t kNearMisses = 3;
// Looks through the whole journal, including calls that earlier expectations have already used up,
// so a suggestion may be a call that was made too early.
std::vector<std::string> NearMisses(const std::string& expected,
                                    const std::vector<JournalLine>& journal) {
  const ExpectedCall want = Split(expected);
  std::vector<std::string> sameCall;
  std::vector<std::string> sameOperation;
  for (const JournalLine& line : journal) {
    const std::size_t open = line.call.find('(');
    if (line.call.substr(0, open) != want.operation) continue;
    const std::string arguments = open == std::string::npos ? "" : line.call.substr(open);
    // An expectation without arguments accepts any, so calls of that operation then all count as
    // the same call.
    const bool argumentsMatch = want.arguments.empty() || arguments == want.arguments;
    std::vector<std::string>& list = argumentsMatch ? sameCall : sameOperation;
    const std::string text = line.Text();
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
  }
  // Calls with the wanted arguments go in front, so the cut to the limit drops the others first.
  sameCall.insert(sameCall.end(), sameOperation.begin(), sameOperation.end());
  if (sameCall.size() > kNearMisses) sameCall.resize(kNearMisses);
  return sameCall;
}

}  // namespace

std::vector<Mismatch> CompareExpectations(const Json& expect, const StepResult& result) {
  std::vector<Mismatch> mismatches;
  for (const auto& member : expect.items()) {
    const std::string& name = member.key();
    if (name == "raised" || name == "journal") continue;  // the runner compares these
    // "status" gets this treatment when the step has one. Otherwise it falls through to the lookup
    // among the results, and ends as "got nothing" if there is none of that name.
    if (name == "status" && result.hasStatus) {
      HRESULT want = S_OK;
      // Both sides are compared as HRESULT values, so a name and a hexadecimal text for the same
      // value agree. The member must be a string, as get() throws on other kinds.
      ParseStatus(member.value().get<std::string>(), want);
      if (want != result.status) {
        mismatches.push_back(
            Mismatch{"status", StatusName(want), StatusName(result.status), false,
                     "status: expected " + StatusName(want) + ", got " + StatusName(result.status),
                     Member("/expect", "status")});
      }
      continue;
    }
    // A missing result is a mismatch even when null was expected; `gotNothing` tells it from a
    // result that is present and null.
    if (!result.results.contains(name)) {
      mismatches.push_back(Mismatch{name, member.value(), nullptr, true,
                                    name + ": expected " + member.value().dump() + ", got nothing",
                                    Member("/expect", name)});
      continue;
    }
    const Json& actual = result.results[name];
    if (!Matches(member.value(), actual)) {
      mismatches.push_back(
          Mismatch{name, member.value(), actual, false,
                   name + ": expected " + member.value().dump() + ", got " + actual.dump(),
                   Member("/expect", name)});
    }
  }
  return mismatches;
}

// `next` moves through the journal once, and each expected call takes the first match from there
// on. Taking the earliest leaves the most calls for the rest, so no backtracking is needed.
// Against the journal A, B, C the list A, C is found, while C, A fails at index 1, because nothing
// follows C.
std::vector<Mismatch> CompareJournal(const Json& expected,
                                     const std::vector<JournalLine>& journal) {
  std::size_t next = 0;
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const Json& item = expected[index];
    // Items must be strings, or get_ref() throws. The reference points into `expected`, which
    // outlives the lambda that captures it.
    const std::string& call = item.get_ref<const std::string&>();
    const auto matches = [&](const JournalLine& line) { return NamesCall(call, line); };
    while (next < journal.size() && !matches(journal[next])) ++next;
    if (next == journal.size()) {
      Mismatch missed{"journal",
                      call,
                      nullptr,
                      true,
                      "journal: expected " + Json(call).dump() +
                          (index == 0 ? std::string() : " after the calls before it") +
                          ", not in the step's journal",
                      Element("/expect/journal", index)};
      // What the step did instead, as "did you mean" does for a name.
      const std::vector<std::string> near = NearMisses(call, journal);
      for (std::size_t i = 0; i < near.size(); ++i) {
        missed.message += (i == 0 ? "; closest: " : ", ") + Json(near[i]).dump();
      }
      // The closest calls replace the null in `got`, so the mismatch then no longer counts as
      // having got nothing.
      if (!near.empty()) {
        missed.got = near;
        missed.gotNothing = false;
      }
      // Stops at the first missing call, because the place from which later ones would be searched
      // depends on it.
      return {missed};
    }
    // Steps past the matched call, so an expected call that is listed twice needs two calls in the
    // journal.
    ++next;
  }
  return {};
}

}  // namespace navhost
