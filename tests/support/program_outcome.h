// tests/support/program_outcome.h - what a program a test ran gave back: its exit status and what
// it printed on its two output streams, as text.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_PROGRAM_OUTCOME_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_PROGRAM_OUTCOME_H

#include <cstddef>
#include <string>

namespace zyntest {

struct Outcome {
  int exit = -1;
  std::string out;
  std::string err;
};

// What a program printed, with the line ends of a Windows text stream (CR LF)
// read as the LF it printed.
inline std::string TextOf(const std::string& printed) {
  std::string text;
  text.reserve(printed.size());
  for (std::size_t i = 0; i < printed.size(); ++i) {
    if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n') continue;
    text += printed[i];
  }
  return text;
}

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_PROGRAM_OUTCOME_H
