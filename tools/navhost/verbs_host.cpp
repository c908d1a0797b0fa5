// tools/navhost/verbs_host.cpp - verbs that steer the host rather than call the library: injected
// faults.
//
// A fault makes a platform operation, named as in the journal
// ("Class::Operation"), give a result instead of doing its work, raise, or
// fail a base-object allocation, so that a scenario can show what the library
// does when the platform fails it.
#include "host/control.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace navhost {

namespace {

StepResult Fault(const Json& step, RunContext& /*context*/) {
  const std::string operation = step["operation"].get<std::string>();
  const int times = step.value("times", -1);
  if (step.contains("raise") && step["raise"].get<bool>()) {
    zynhost::control::InjectRaise(operation, times < 0 ? 1 : times);
    return StepResult{};
  }
  HRESULT result = S_OK;
  if (step["result"].is_string()) {
    ParseStatus(step["result"].get<std::string>(), result);
  } else {
    result = step["result"].get<int>();
  }
  zynhost::control::InjectResult(operation, result, times);
  return StepResult{};
}

void CheckFault(const Json& step, const std::string& pointer, CheckContext& context) {
  const bool raise =
      step.contains("raise") && step["raise"].is_boolean() && step["raise"].get<bool>();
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
  CheckValue(ArgSpec{"result", ArgType::kInt, false, "", {}, {}}, result, Member(pointer, "result"),
             context);
}

StepResult FailAllocation(const Json& step, RunContext& /*context*/) {
  zynhost::control::FailAllocation(step.value("nth", 1));
  return StepResult{};
}

StepResult ClearFaults(const Json& /*step*/, RunContext& /*context*/) {
  zynhost::control::ClearFaults();
  return StepResult{};
}

}  // namespace

void RegisterHostVerbs(Registry& registry) {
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
           "times", ArgType::kInt, false, "for how many calls (default: all; raise: 1)", {}, {}}},
      false,
      {},
      CheckFault,
      Fault});
  registry.AddVerb(
      VerbSpec{"fail-allocation",
               "host",
               "make the nth base-object allocation from now on fail",
               {ArgSpec{"nth", ArgType::kInt, false, "1 (the default) for the next one", {}, {}}},
               false,
               {},
               nullptr,
               FailAllocation});
  registry.AddVerb(VerbSpec{
      "clear-faults", "host", "forget every injected fault", {}, false, {}, nullptr, ClearFaults});
}

}  // namespace navhost
