// tests/support/fresh_process.h - running part of a test in a fresh process.
//
// For checks on state that a process fixes once (an environment variable read
// at first use, a first lookup): the body runs in a child started for it, with
// nothing done before, and must exit with 0. Inside it, CHECK_OR_EXIT names a
// failed check on standard error, which the parent shows, and exits with 1.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FRESH_PROCESS_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FRESH_PROCESS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Runs `body` in a fresh process, which must exit with 0.
#define IN_FRESH_PROCESS(body)                           \
  do {                                                   \
    GTEST_FLAG_SET(death_test_style, "threadsafe");      \
    EXPECT_EXIT({body}, testing::ExitedWithCode(0), ""); \
  } while (false)

// Inside IN_FRESH_PROCESS: ends the process with 1 when `condition` is false,
// naming the check and its line first.
#define CHECK_OR_EXIT(condition)                                                   \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition); \
      std::exit(1);                                                                \
    }                                                                              \
  } while (false)

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FRESH_PROCESS_H
