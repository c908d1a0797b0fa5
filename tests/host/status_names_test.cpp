// tests/host/status_names_test.cpp - statuses named as the platform names them, and read back.
#include <gtest/gtest.h>

#include <string>

#include "host/control/control.h"
#include "platform/hresult.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using StatusNamesTest = HostTest;

// The table is checked in both directions, status to name and name to status, so a spelling that
// differs on one side alone fails here.
TEST_F(StatusNamesTest, EveryPlatformStatusHasItsNameAndIsReadBack) {
  const struct {
    HRESULT status;
    const char* name;
  } rows[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_FAIL, "E_FAIL"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_UNEXPECTED, "E_UNEXPECTED"},
      {E_ACCESSDENIED, "E_ACCESSDENIED"},
      {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(control::StatusName(row.status), row.name);
    // The output starts at a value that differs from the row's status. For E_FAIL it starts as
    // S_OK, and for S_OK as S_FALSE, so a call that returns true without writing anything fails
    // the next check.
    HRESULT read = row.status == S_OK ? S_FALSE : S_OK;  // anything but the answer
    EXPECT_TRUE(control::StatusFromName(row.name, &read)) << row.name;
    EXPECT_EQ(read, row.status) << row.name;
  }
}

TEST_F(StatusNamesTest, OtherStatusesAreEightHexadecimalDigitsThatReadBack) {
  // The two large values need a cast because they do not fit a signed 32-bit HRESULT, and braces
  // would reject the narrowing. HRESULT{-1} has all bits set, and 2 needs seven leading zeros.
  for (const HRESULT status : {HRESULT{2}, static_cast<HRESULT>(0xDEADBEEFU),
                               static_cast<HRESULT>(0x80070006U), HRESULT{-1}}) {
    const std::string name = control::StatusName(status);
    // Ten is the "0x" prefix plus eight digits, zeros included.
    ASSERT_EQ(name.size(), 10U) << name;
    EXPECT_EQ(name.substr(0, 2), "0x");
    HRESULT read = S_OK;
    EXPECT_TRUE(control::StatusFromName(name, &read)) << name;
    EXPECT_EQ(read, status) << name;
  }
  EXPECT_EQ(control::StatusName(static_cast<HRESULT>(0xDEADBEEFU)), "0xDEADBEEF");
  EXPECT_EQ(control::StatusName(2), "0x00000002");
}

TEST_F(StatusNamesTest, HexadecimalIsReadInEitherCaseAndAnyLength) {
  HRESULT read = S_OK;
  EXPECT_TRUE(control::StatusFromName("0Xdeadbeef", &read));
  EXPECT_EQ(read, static_cast<HRESULT>(0xDEADBEEFU));
  // The hexadecimal form also reaches statuses that have a name: 0x80070057 is E_INVALIDARG and
  // 0x1 is S_FALSE.
  EXPECT_TRUE(control::StatusFromName("0x80070057", &read));
  EXPECT_EQ(read, E_INVALIDARG);
  EXPECT_TRUE(control::StatusFromName("0x1", &read));
  EXPECT_EQ(read, S_FALSE);
  // Each end of each range of digits.
  EXPECT_TRUE(control::StatusFromName("0x09afAF", &read));
  EXPECT_EQ(read, static_cast<HRESULT>(0x09AFAFU));
}

TEST_F(StatusNamesTest, AnythingElseNamesNoStatusAndLeavesTheOutputAlone) {
  // Names match exactly, in case and without trimming. Hexadecimal needs its prefix and from one
  // to eight digits, so "0x" and the nine digits of "0x123456789" both fail, as do signs and inner
  // spaces.
  for (const char* name : {"", "s_ok", " S_OK", "S_OK ", "E_FAIL\n", "0x", "0x123456789",
                           "0xG0000000", "0x0x5", "0x-1", "0x+1", "0x 1", "80004005", "-1",
                           // The characters just outside each range of digits.
                           "0x/", "0x:", "0x@", "0xG", "0x`", "0xg"}) {
    HRESULT read = S_FALSE;
    EXPECT_FALSE(control::StatusFromName(name, &read)) << '"' << name << '"';
    EXPECT_EQ(read, S_FALSE) << '"' << name << '"';
  }
  // The name is valid here, so the null output alone makes the call return false.
  EXPECT_FALSE(control::StatusFromName("S_OK", nullptr));
}

}  // namespace
}  // namespace zyntest
