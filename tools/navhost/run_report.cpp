// tools/navhost/run_report.cpp - the verdict of a run, read from its report.
#include "tools/navhost/run_report.h"

namespace navhost {

// Works the verdict out afresh from the report's fields on each call, so later changes to a step
// count.
std::vector<std::size_t> RunReport::FailedSteps() const {
  std::vector<std::size_t> failed;
  for (const StepReport& step : steps) {
    if (step.Failed()) failed.push_back(step.number);
  }
  return failed;
}

std::vector<std::size_t> RunReport::KnownFailures() const {
  std::vector<std::size_t> known;
  for (const StepReport& step : steps) {
    if (step.knownFailure) known.push_back(step.number);
  }
  return known;
}

bool RunReport::Ok() const {
  // A known failure does not spoil the verdict, since Failed() is false for it.
  return error.empty() && leakText.empty() && unfired.empty() && stopped.empty() &&
         FailedSteps().empty();
}

int RunReport::ExitStatus() const {
  // Tested first: the error set with badInput would otherwise give 1, not 2.
  if (badInput) return kExitBadInput;
  return Ok() ? kExitOk : kExitFailed;
}

}  // namespace navhost
