// tools/navhost/checked_output.cpp - standard output that remembers why a write failed.
#include "tools/navhost/checked_output.h"

#include <cerrno>
#include <csignal>
#include <system_error>

namespace navhost {

// Hands output straight to the C stream without buffering any here, so that errno can still tell
// why a write fell short. The three overrides clear errno before their stream call and do nothing
// more once Fail has recorded a reason. Finish has to come last, because bytes the C stream still
// holds can fail as late as its flush.
CheckedOutput::CheckedOutput(std::FILE* stream) : stream_(stream) {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void CheckedOutput::Fail() {
  // A stream that failed without saying why still failed.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

std::streambuf::int_type CheckedOutput::overflow(int_type c) {
  // Eof carries no character to write, and returning it unchanged would signal a failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (Failed()) return traits_type::eof();
  errno = 0;
  if (std::fputc(traits_type::to_char_type(c), stream_) == EOF) {
    Fail();
    return traits_type::eof();
  }
  return c;
}

std::streamsize CheckedOutput::xsputn(const char* data, std::streamsize count) {
  if (Failed()) return 0;
  errno = 0;
  const std::size_t written = std::fwrite(data, 1, static_cast<std::size_t>(count), stream_);
  if (written != static_cast<std::size_t>(count)) Fail();
  return static_cast<std::streamsize>(written);
}

int CheckedOutput::sync() {
  if (Failed()) return -1;
  errno = 0;
  if (std::fflush(stream_) != 0) {
    Fail();
    return -1;
  }
  return 0;
}

bool CheckedOutput::Finish() {
  sync();
  return !Failed();
}

std::string CheckedOutput::Problem() const {
  return "navhost: cannot write the output: " + std::generic_category().message(error_);
}

}  // namespace navhost
