// tests/support/journal_calls.h - the journal as "Call(argument, ...)" texts, for comparing the
// platform calls a library operation made with the ones it must make.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_JOURNAL_CALLS_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_JOURNAL_CALLS_H

#include <algorithm>
#include <string>
#include <vector>

#include "host/control/control.h"

namespace zyntest {

// The journal's entries in order, each as "Call(argument, ...)"; only those
// whose call is in `only` when it is not empty.
inline std::vector<std::string> JournalCalls(const std::vector<std::string>& only = {}) {
  std::vector<std::string> calls;
  for (const zynhost::control::JournalEntry& entry : zynhost::control::Journal()) {
    if (!only.empty() && std::find(only.begin(), only.end(), entry.call) == only.end()) continue;
    std::string text = entry.call + "(";
    for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
      text += (i == 0 ? "" : ", ") + entry.arguments[i];
    }
    calls.push_back(text + ")");
  }
  return calls;
}

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_JOURNAL_CALLS_H
