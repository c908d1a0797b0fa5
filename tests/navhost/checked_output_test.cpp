// tests/navhost/checked_output_test.cpp - navhost's standard output: what reaches the stream, and
// the reason kept when a write fails.
#include "tools/navhost/checked_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/support/host_test.h"

namespace zyntest {
namespace {

using CheckedOutputTest = HostTest;

// Everything written to `file` so far.
std::string WrittenTo(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  return text;
}

// Single characters (which reach the buffer one by one) and texts alike.
TEST_F(CheckedOutputTest, CharactersAndTextsReachTheStreamInOrder) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    navhost::CheckedOutput output(file);
    std::ostream out(&output);
    out << 'a' << "bc" << '\n' << 'd';
    EXPECT_TRUE(out.good());
    EXPECT_TRUE(output.Finish());
    EXPECT_FALSE(output.Failed());
  }
  EXPECT_EQ(WrittenTo(file), "abc\nd");
  std::fclose(file);
}

#ifndef _WIN32
// A device that takes nothing: the first failed write, a character or a text,
// keeps the system's reason, and nothing more is tried.
TEST_F(CheckedOutputTest, AFailedWriteKeepsTheSystemsReason) {
  for (const bool character : {true, false}) {
    SCOPED_TRACE(character ? "a character" : "a text");
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);  // each write reaches the device at once
    navhost::CheckedOutput output(full);
    std::ostream out(&output);
    if (character) {
      out << 'x';
    } else {
      out << "xyz";
    }
    EXPECT_TRUE(output.Failed());
    EXPECT_FALSE(out.good());
    EXPECT_FALSE(output.Finish());
    EXPECT_EQ(output.Problem(), "navhost: cannot write the output: No space left on device");
    std::fclose(full);
  }
}

// A failed flush of what the C stream buffered fails the flush, as the
// stream's user sees it.
TEST_F(CheckedOutputTest, AFailedFlushFailsTheStream) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  navhost::CheckedOutput output(full);
  std::ostream out(&output);
  out << "kept in the C stream's buffer";
  EXPECT_TRUE(out.good());
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_TRUE(output.Failed());
  EXPECT_EQ(output.Problem(), "navhost: cannot write the output: No space left on device");
  std::fclose(full);
}
#endif

}  // namespace
}  // namespace zyntest
