// tools/navhost/step_leaks.cpp - putting what is alive at exit at the step that made it.
#include "tools/navhost/step_leaks.h"

#include <string>

#include "host/control/control.h"

namespace navhost {

namespace {

std::set<unsigned long long> AliveNow() {
  std::set<unsigned long long> serials;
  for (const zynhost::control::LiveObject& object : zynhost::control::LiveObjects())
    serials.insert(object.serial);
  return serials;
}

}  // namespace

void StepLeakWatch::Start() {
  alive_ = AliveNow();
  keptByStep_.clear();
}

void StepLeakWatch::AfterStep() {
  std::set<unsigned long long> now = AliveNow();
  std::set<unsigned long long> kept;
  for (const unsigned long long serial : now) {
    if (alive_.count(serial) == 0) kept.insert(serial);
  }
  keptByStep_.push_back(std::move(kept));
  alive_ = std::move(now);
}

void StepLeakWatch::PlaceLeaks(RunReport& report) const {
  for (const zynhost::control::LiveObject& object : zynhost::control::LiveObjects()) {
    for (std::size_t i = 0; i < keptByStep_.size() && i < report.steps.size(); ++i) {
      if (keptByStep_[i].count(object.serial) == 0) continue;
      report.steps[i].leaked.push_back(object.className + " #" + std::to_string(object.serial));
    }
  }
}

}  // namespace navhost
