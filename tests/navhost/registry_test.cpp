// tests/navhost/registry_test.cpp - the helpers that the sections and verbs check their values
// with, on values as the JSON parser stores them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "tests/support/host_test.h"
#include "tools/navhost/registry.h"

namespace zyntest {
namespace {

using RegistryTest = HostTest;

struct RangeRow {
  const char* text;  // parsed as a scenario's value is
  long long low;
  long long high;
  bool in;
};

TEST_F(RegistryTest, AnIntegerIsInItsRangeUpToBothEnds) {
  const RangeRow rows[] = {
      {"0", 0, 0, true},
      {"0", 1, 5, false},
      {"1", 1, 5, true},
      {"5", 1, 5, true},
      {"6", 1, 5, false},
      {"3", -5, 5, true},
      {"0", -5, -1, false},
      {"-1", -5, -1, true},
      {"-5", -5, -1, true},
      {"-6", -5, -1, false},
      {"-1", 0, 5, false},
      {"255", 0, 255, true},
      {"256", 0, 255, false},
      {"4294967295", 0, UINT32_MAX, true},
      {"4294967296", 0, UINT32_MAX, false},
      {"2147483647", INT_MIN, INT_MAX, true},
      {"2147483648", INT_MIN, INT_MAX, false},
      {"-2147483648", INT_MIN, INT_MAX, true},
      {"-2147483649", INT_MIN, INT_MAX, false},
      {"9223372036854775807", 0, LLONG_MAX, true},
      // Above the signed range the parser keeps the number unsigned: it is
      // never read as the negative number of the same bits.
      {"18446744073709551615", INT_MIN, INT_MAX, false},
      {"18446744073709551615", LLONG_MIN, -1, false},
      {"1.0", 0, 5, false},
      {"\"1\"", 0, 5, false},
      {"true", 0, 5, false},
  };
  for (const RangeRow& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.low) + ".." +
                 std::to_string(row.high));
    EXPECT_EQ(navhost::IntegerIn(navhost::Json::parse(row.text), row.low, row.high), row.in);
  }
}

}  // namespace
}  // namespace zyntest
