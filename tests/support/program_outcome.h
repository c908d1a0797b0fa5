// tests/support/program_outcome.h - what a program a test ran gave back: its exit status and what
// it printed on its two output streams, as text.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_PROGRAM_OUTCOME_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_PROGRAM_OUTCOME_H

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "host/os/os.h"
#include "tests/support/files.h"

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

// Runs `program` with `arguments` and `environment` added to this process's,
// its output streams caught in files of `folder`: what it gave back.
inline Outcome RunProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments,
                          const std::vector<zynhost::os::EnvironmentEntry>& environment,
                          const std::filesystem::path& folder) {
  const std::filesystem::path out = folder / "program.out";
  const std::filesystem::path err = folder / "program.err";
  Outcome outcome;
  const std::error_code error = zynhost::os::RunProcess(
      program, arguments, environment, {zynhost::os::NullDevice(), out, err}, &outcome.exit);
  if (error) ADD_FAILURE() << "cannot run " << program.string() << ": " << error.message();
  outcome.out = TextOf(ReadBytes(out));
  outcome.err = TextOf(ReadBytes(err));
  return outcome;
}

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_PROGRAM_OUTCOME_H
