// tools/navhost/update_rules.cpp - the steps an update selects, and those it never rewrites.
#include "tools/navhost/update_rules.h"

#include <algorithm>

#include "tools/navhost/diagnostics.h"

namespace navhost {

// Settles which steps of a run an update may touch by two independent tests: one matches a step's
// number or note against the selection text, the other returns the first reason that bars a
// rewrite, where an empty string means none.
bool UpdateSelects(const std::string& steps, std::size_t number, const std::string& note) {
  if (steps.empty()) return true;
  if (steps.find_first_not_of("0123456789,") != std::string::npos)
    return note.find(steps) != std::string::npos;
  std::size_t start = 0;
  while (start <= steps.size()) {
    // For the last number find gives npos, which min turns into the length: "2,5" yields "2" and
    // "5", then start is 4 and the loop ends.
    const std::size_t comma = std::min(steps.find(',', start), steps.size());
    // Numbers are compared as text, so "02" does not select step 2.
    if (steps.substr(start, comma - start) == std::to_string(number)) return true;
    start = comma + 1;
  }
  return false;
}

std::string WhyNeverRewritten(const StepReport& step) {
  if (!step.todo.empty()) return "a todo step (" + OneLine(step.todo) + ")";
  if (!step.error.empty() && !step.raiseExpected)
    return "it raised unexpectedly: " + OneLine(step.error);
  if (step.leaks.empty()) return "";
  std::string objects;
  for (const Json& object : step.leaks) {
    objects += (objects.empty() ? "" : ", ") + object.value("class", std::string("?")) + " #" +
               std::to_string(object.value("serial", 0ULL));
  }
  return "it leaked " + objects;
}

}  // namespace navhost
