// tools/navhost/checked_output.h - standard output that remembers why a write failed.
//
// navhost's answer goes to standard output through this buffer, which hands
// each write to the C stream and keeps the system's reason for the first one
// that failed (a full device, a pipe nobody reads any more). Once a write has
// failed, nothing more is written. Finish() flushes what is left, so that a
// command knows whether its whole answer reached its reader; it does not say
// whether the reader kept it.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CHECKED_OUTPUT_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CHECKED_OUTPUT_H

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

namespace navhost {

class CheckedOutput final : public std::streambuf {
 public:
  // Writes go to `stream` (standard output). On POSIX systems a write to a
  // pipe with no reader then fails with EPIPE instead of ending the process
  // by SIGPIPE, so that the failure can be reported.
  explicit CheckedOutput(std::FILE* stream);

  // Flushes the stream; true when every write so far reached it.
  bool Finish();

  // True once a write or a flush failed.
  bool Failed() const { return error_ != 0; }

  // The line for standard error after a failure:
  // "navhost: cannot write the output: REASON".
  std::string Problem() const;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  void Fail();

  std::FILE* stream_;
  int error_ = 0;
};

// Exit status of a command whose output could not be written whole.
constexpr int kExitOutputFailed = 3;

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_CHECKED_OUTPUT_H
