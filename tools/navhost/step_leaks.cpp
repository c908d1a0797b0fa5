// tools/navhost/step_leaks.cpp - the objects a run left alive, each placed at the step that made
// it.
#include "tools/navhost/step_leaks.h"

namespace navhost {

void PlaceLeaks(RunReport& report) {
  if (!report.leaks.contains("objects")) return;
  for (const Json& object : report.leaks["objects"]) {
    const unsigned long long serial = object["serial"].get<unsigned long long>();
    for (StepReport& step : report.steps) {
      if (serial < step.firstSerial || serial >= step.endSerial) continue;
      step.leaks.push_back(object);
      break;
    }
  }
}

}  // namespace navhost
