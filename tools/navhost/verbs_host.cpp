// tools/navhost/verbs_host.cpp - verbs that steer the host rather than call the library: injected
// faults.
//
// A fault makes a platform operation, named as in the journal
// ("Class::Operation"), give a result instead of doing its work, raise, or
// fail a base-object allocation, so that a scenario can show what the library
// does when the platform fails it. An operation the host does not know is a
// bad scenario, and a fault that never fires fails the run (fault_watch.h).
#include <algorithm>
#include <cstdint>
#include <random>

#include "host/control/control.h"
#include "tools/navhost/fault_watch.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace navhost {

namespace {

// Steps here plant faults in the host, and the run later learns which of them never fired. A
// running step notes the host's current counters in a FaultWatch kept with the run, and only then
// injects its fault. SettleFaults compares the counters with those notes and moves whatever has
// not fired to the unfired list, which UnfiredFaults hands out. The run functions read their
// arguments without testing them again, so CheckFault has to pass a fault step before Fault runs
// it.
struct WatchedFault {
  // The number of the step that set the fault, quoted when it is reported as unfired.
  std::size_t step;
  std::string operation;  // "" for a failed allocation
  // The operation's firing count when the step ran, so that earlier firings are not credited to
  // this fault. It stays 0 for a failed allocation, which is judged by its allocation number
  // instead.
  std::size_t firedBefore;
  std::size_t allocation;  // the allocation number that fails
};

// Faults move one way: from watched, where they are still undecided, to unfired when they are
// settled without having fired. Those that did fire are simply dropped.
struct FaultWatch final : RunState {
  std::vector<WatchedFault> watched;
  std::vector<UnfiredFault> unfired;
};

FaultWatch& Watch(RunContext& context) { return context.State<FaultWatch>(); }

// An optional fault is never put on the watch list, so it can stay unfired without being reported.
bool Optional(const Json& step) { return step.value("optional", false); }

// A seed for a random fault that was given none: drawn anew each run, and
// reported so that the run can be replayed by giving it back.
std::uint64_t DrawnSeed() {
  // One draw yields an unsigned int, so a drawn seed is usually narrower than the 64-bit one a
  // step may give.
  std::random_device device;
  return device();
}

// The calls the fault is aimed at: its "when" and "probability" with its
// seed, the seed reported in `result` when navhost drew it.
zynhost::control::Aim AimOf(const Json& step, StepResult& result) {
  zynhost::control::Aim aim;
  if (step.contains("when")) {
    for (const Json& argument : step["when"]) {
      if (argument.is_null()) {
        // A null still takes up a place in the list, because the texts are matched by position: in
        // [null, "Red"] the text belongs to the second argument.
        aim.when.emplace_back();
        continue;
      }
      aim.when.emplace_back(argument.get<std::string>());
    }
  }
  // Without a probability there are no draws, so no seed is read, drawn or reported.
  if (!step.contains("probability")) return aim;
  aim.probability = step["probability"].get<double>();
  if (step.contains("seed")) {
    // A seed the step gave is not reported back; only a drawn one is news to the reader.
    aim.seed = step["seed"].get<std::uint64_t>();
    return aim;
  }
  aim.seed = DrawnSeed();
  result.results["seed"] = aim.seed;
  return aim;
}

// Sets one fault, either a raise or a result. CheckFault has made sure that exactly one of the two
// is asked for, so when "raise" is absent or false, "result" is there to be read.
StepResult Fault(const Json& step, RunContext& context) {
  const std::string operation = step["operation"].get<std::string>();
  const int times = step.value("times", -1);
  const int skip = step.value("skip", 0);
  if (!Optional(step)) {
    // The firing count must be read before the injection below. If the operation has fired twice
    // by now, this fault counts as fired once the total reaches 3.
    Watch(context).watched.push_back(
        {context.StepNumber(), operation, zynhost::control::FaultsFired(operation), 0});
  }
  StepResult report;
  const zynhost::control::Aim aim = AimOf(step, report);
  if (step.contains("raise") && step["raise"].get<bool>()) {
    // A negative count, which is also the default of -1, becomes a single raise. InjectResult
    // below gets the -1 as it stands, for every matching call.
    zynhost::control::InjectRaise(operation, times < 0 ? 1 : times, skip, aim);
    return report;
  }
  HRESULT result = S_OK;
  if (step["result"].is_string()) {
    // The return value is not needed, since CheckFault has already parsed this text once.
    ParseStatus(step["result"].get<std::string>(), result);
  } else {
    // HRESULT is signed, so a failure code written as an integer is negative: E_FAIL, 0x80004005,
    // is -2147467259.
    result = step["result"].get<int>();
  }
  zynhost::control::InjectResult(operation, result, times, skip, aim);
  return report;
}

// "when", "probability" and "seed" of a fault step, beyond their types.
void CheckAim(const Json& step, const std::string& pointer, CheckContext& context) {
  if (step.contains("when")) {
    const Json& when = step["when"];
    bool texts = when.is_array();
    // The loop ends at the first element that is neither text nor null, so a bad list gets one
    // diagnostic however many elements are wrong. An empty array passes.
    for (std::size_t i = 0; texts && i < when.size(); ++i) {
      texts = when[i].is_string() || when[i].is_null();
    }
    if (!texts) {
      context.diagnostics.AtPointer(Member(pointer, "when"),
                                    "\"when\" lists the call's arguments as the journal writes "
                                    "them, first to last, null for any: an array of texts and "
                                    "nulls");
    }
  }
  if (step.contains("probability")) {
    const Json& probability = step["probability"];
    // The type test comes first because get<double> on a text would throw. Both ends are allowed:
    // 0 and 1 pass, 1.5 does not.
    if (!probability.is_number() || probability.get<double>() < 0.0 ||
        probability.get<double>() > 1.0) {
      context.diagnostics.AtPointer(Member(pointer, "probability"),
                                    "\"probability\" is the chance that a matching call fails: "
                                    "a number from 0 to 1");
    }
  }
  if (!step.contains("seed")) return;
  if (!step.contains("probability")) {
    context.diagnostics.AtPointer(Member(pointer, "seed"),
                                  R"(a "seed" replays the draws of a "probability": give both)");
    return;
  }
  // The JSON parser stores a whole number without a minus sign as unsigned, so 7 passes while -7
  // and 7.0 are refused.
  if (!step["seed"].is_number_unsigned()) {
    context.diagnostics.AtPointer(Member(pointer, "seed"),
                                  "\"seed\" is a non-negative integer (the one a run printed)");
  }
}

// Checks what the argument types alone cannot express. Several diagnostics can come from one step,
// since only the result part at the end returns early.
void CheckFault(const Json& step, const std::string& pointer, CheckContext& context) {
  CheckAim(step, pointer, context);
  // The integer test guards the get, which would throw on a text.
  if (step.contains("skip") && step["skip"].is_number_integer() && step["skip"].get<int>() < 0) {
    context.diagnostics.AtPointer(Member(pointer, "skip"),
                                  "\"skip\" is how many matching calls pass first: 0 or more");
  }
  if (step.contains("operation") && step["operation"].is_string()) {
    const std::string operation = step["operation"].get<std::string>();
    const std::vector<std::string>& known = zynhost::control::FaultOperations();
    // A binary search is right only while FaultOperations returns its names in ascending order; a
    // name out of order could be taken for unknown.
    if (!std::binary_search(known.begin(), known.end(), operation)) {
      context.diagnostics.AtPointer(
          Member(pointer, "operation"),
          "the host has no fault point \"" + operation + "\"" + DidYouMean(operation, known));
    }
  }
  const bool raise =
      step.contains("raise") && step["raise"].is_boolean() && step["raise"].get<bool>();
  // Both sides being equal means both were given or neither was. An explicit "raise": false counts
  // as not given, so it needs a "result" beside it.
  if (raise == step.contains("result")) {
    context.diagnostics.AtPointer(pointer,
                                  "give either \"result\" (what the operation gives) or "
                                  "\"raise\": true");
    return;
  }
  if (!step.contains("result")) return;
  const Json& result = step["result"];
  HRESULT status = S_OK;
  if (result.is_string() && ParseStatus(result.get<std::string>(), status)) return;
  // Anything but a readable status name is checked as an integer, so a misspelt name is reported
  // here as well.
  CheckValue(ArgSpec{"result", ArgType::kInt, false, "", {}, {}}, result, Member(pointer, "result"),
             context);
}

// Makes the nth allocation counted from this step fail. An nth of 0 or less names no coming
// allocation, so it is passed on to the host but not watched.
StepResult FailAllocation(const Json& step, RunContext& context) {
  const int nth = step.value("nth", 1);
  if (!Optional(step) && nth > 0) {
    // The relative number is made absolute while the count is still that of this moment: after 10
    // allocations, an nth of 3 waits for number 13.
    Watch(context).watched.push_back(
        {context.StepNumber(), "", 0,
         zynhost::control::AllocationCount() + static_cast<std::size_t>(nth)});
  }
  zynhost::control::FailAllocation(nth);
  return StepResult{};
}

StepResult ClearFaults(const Json& /*step*/, RunContext& context) {
  // Settling must come before clearing, so that faults removed unfired are still recorded. The
  // returned list can be dropped because SettleFaults also keeps it in the run's state.
  SettleFaults(context);
  zynhost::control::ClearFaults();
  return StepResult{};
}

// Shared by "fault" and "fail-allocation", the two verbs that put faults on the watch list.
const ArgSpec kOptional{
    "optional", ArgType::kBool, false, "true: the run may end without it firing", {}, {}};

}  // namespace

// An empty operation marks a failed allocation. A fault set by step 4 reads "step 4: the fault on
// Class::Operation never fired".
std::string UnfiredFault::Text() const {
  return "step " + std::to_string(step) + ": the " +
         (operation.empty() ? std::string("failed allocation") : "fault on " + operation) +
         " never fired";
}

// Decides every fault watched so far and returns only those found unfired in this call. The run's
// own list gathers them over all calls.
std::vector<UnfiredFault> SettleFaults(RunContext& context) {
  FaultWatch& watch = Watch(context);
  std::vector<UnfiredFault> unfired;
  for (const WatchedFault& fault : watch.watched) {
    // An allocation has failed once the count reaches its number, hence >=. An operation must have
    // fired beyond its earlier count, hence >.
    const bool fired = fault.operation.empty()
                           ? zynhost::control::AllocationCount() >= fault.allocation
                           : zynhost::control::FaultsFired(fault.operation) > fault.firedBefore;
    if (fired) continue;
    unfired.push_back(UnfiredFault{fault.step, fault.operation});
  }
  // Emptying the list keeps a second call from reporting the same faults again.
  watch.watched.clear();
  watch.unfired.insert(watch.unfired.end(), unfired.begin(), unfired.end());
  return unfired;
}

// Holds only what has been settled, so call SettleFaults first to include faults still being
// watched. The reference points into the run's state, and later settling adds to the same list.
const std::vector<UnfiredFault>& UnfiredFaults(RunContext& context) {
  return Watch(context).unfired;
}

void RegisterHostVerbs(Registry& registry) {
  // "result", "when", "probability" and "seed" are declared kAny because their forms go beyond one
  // plain type; CheckFault tests them instead.
  registry.AddVerb(VerbSpec{
      "fault",
      "host",
      "make a platform operation (\"Class::Operation\", as in the journal) give a result or raise",
      {ArgSpec{
           "operation", ArgType::kString, true, "the operation, as the journal names it", {}, {}},
       ArgSpec{"result",
               ArgType::kAny,
               false,
               "what it gives instead of doing its work: an integer or a status name",
               {},
               {}},
       ArgSpec{"raise", ArgType::kBool, false, "true: it raises instead", {}, {}},
       ArgSpec{
           "times", ArgType::kInt, false, "for how many calls (default: all; raise: 1)", {}, {}},
       ArgSpec{"skip",
               ArgType::kInt,
               false,
               "how many matching calls pass untouched first (default: 0)",
               {},
               {}},
       ArgSpec{"when",
               ArgType::kAny,
               false,
               "only calls whose arguments read so in the journal, first to last, null for any: "
               "[\"QXRNavigator\", \"BackgroundColor\"]",
               {},
               {}},
       ArgSpec{"probability",
               ArgType::kAny,
               false,
               "the chance from 0 to 1 that a matching call fails; the seed of its draws is "
               "reported as the step's \"seed\"",
               {},
               {}},
       ArgSpec{"seed",
               ArgType::kAny,
               false,
               "replays the draws of a run that reported this seed (with \"probability\")",
               {},
               {}},
       kOptional},
      false,
      {"seed"},

      CheckFault,
      Fault});
  registry.AddVerb(VerbSpec{
      "fail-allocation",
      "host",
      "make the nth base-object allocation from now on fail",
      {ArgSpec{"nth", ArgType::kInt, false, "1 (the default) for the next one", {}, {}}, kOptional},
      false,
      {},
      nullptr,
      FailAllocation});
  registry.AddVerb(VerbSpec{
      "clear-faults", "host", "forget every injected fault", {}, false, {}, nullptr, ClearFaults});
}

}  // namespace navhost
