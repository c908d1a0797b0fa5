// tests/host/variant_test.cpp - VARIANTs holding BSTRs, and the BSTR count of the leak check.
#include "platform/variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <string_view>

#include "host/control/control.h"
#include "host/text/utf.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using VariantTest = HostTest;
using VariantDeathTest = HostTest;

// The view is built from the pointer alone, so it ends at the first NUL: bstr must not be null,
// and text after an embedded NUL would not be compared.
std::string Utf8Of(const wchar_t* bstr) {
  return zynhost::utf::DecodeWide(std::wstring_view(bstr));
}

TEST_F(VariantTest, InitGivesAnEmptyVariant) {
  VARIANT variant;
  // The variant starts as a number, so the VT_EMPTY read below can only come from VariantInit.
  variant.vt = VT_I4;
  variant.lVal = 42;
  EXPECT_EQ(ZYNScriptSystemCalls::VariantInit(&variant), S_OK);
  EXPECT_EQ(variant.vt, VT_EMPTY);
  EXPECT_EQ(ZYNScriptSystemCalls::VariantInit(nullptr), E_INVALIDARG);
}

TEST_F(VariantTest, BuildHoldsACountedBSTRCopyThatClearFrees) {
  // The text holds a two-byte and a four-byte UTF-8 character. The second needs a surrogate pair
  // where wchar_t has 16 bits, so the comparison covers that conversion too.
  const char* const text = "Sep\xc3\xa9rateur \xf0\x9f\x98\x80";
  VARIANT variant;
  ZYNScriptSystemCalls::VariantInit(&variant);
  {
    const ZYNUnicodeString value(text);
    EXPECT_EQ(ZYNScriptSystemCalls::BuildVariant(value, variant), S_OK);
  }
  // An ASSERT, because bstrVal may be read only while vt says VT_BSTR.
  ASSERT_EQ(variant.vt, VT_BSTR);
  EXPECT_EQ(Utf8Of(variant.bstrVal), text);  // outlives the string it was built from
  EXPECT_EQ(control::LiveBSTRCount(), 1U);
  EXPECT_THAT(control::LeakReport(), testing::Not(testing::IsEmpty()));

  EXPECT_EQ(ZYNScriptSystemCalls::VariantClear(&variant), S_OK);
  EXPECT_EQ(variant.vt, VT_EMPTY);
  EXPECT_EQ(control::LiveBSTRCount(), 0U);
  EXPECT_EQ(ZYNScriptSystemCalls::VariantClear(&variant), S_OK);  // clearing twice is harmless
}

TEST_F(VariantTest, RebuildingAVariantFreesTheBSTRItHeld) {
  VARIANT variant;
  ZYNScriptSystemCalls::VariantInit(&variant);
  ZYNScriptSystemCalls::BuildVariant(ZYNUnicodeString("first"), variant);
  EXPECT_EQ(ZYNScriptSystemCalls::BuildVariant(ZYNUnicodeString("second"), variant), S_OK);
  EXPECT_EQ(Utf8Of(variant.bstrVal), "second");
  // Two builds and one live BSTR: the second build gave back "first" before or while it stored
  // "second".
  EXPECT_EQ(control::LiveBSTRCount(), 1U);
  ZYNScriptSystemCalls::VariantClear(&variant);
}

TEST_F(VariantTest, TheUserMayFreeTheBSTRItself) {
  VARIANT variant;
  ZYNScriptSystemCalls::VariantInit(&variant);
  ZYNScriptSystemCalls::BuildVariant(ZYNUnicodeString(""), variant);
  ASSERT_EQ(variant.vt, VT_BSTR);
  EXPECT_EQ(variant.bstrVal[0], L'\0');
  // After this call the variant still says VT_BSTR and points at freed memory, so it must not be
  // cleared as well: that would be a second free.
  ZYNFreeString(variant.bstrVal);
  EXPECT_EQ(control::LiveBSTRCount(), 0U);
  ZYNFreeString(nullptr);  // accepted and ignored
}

TEST_F(VariantTest, ClearOfAValueTypeEmptiesIt) {
  VARIANT variant;
  variant.vt = VT_R8;
  variant.dblVal = 2.5;
  EXPECT_EQ(ZYNScriptSystemCalls::VariantClear(&variant), S_OK);
  EXPECT_EQ(variant.vt, VT_EMPTY);
}

TEST_F(VariantTest, UnknownTypesAndNullAreRefusedAndLeftAlone) {
  EXPECT_EQ(ZYNScriptSystemCalls::VariantClear(nullptr), E_INVALIDARG);
  VARIANT variant;
  variant.vt = 77;
  variant.lVal = 5;
  EXPECT_EQ(ZYNScriptSystemCalls::VariantClear(&variant), E_INVALIDARG);
  EXPECT_EQ(ZYNScriptSystemCalls::BuildVariant(ZYNUnicodeString("x"), variant), E_INVALIDARG);
  // A refusal changes neither the tag nor the value, and the refused build leaves no BSTR behind.
  EXPECT_EQ(variant.vt, 77);
  EXPECT_EQ(variant.lVal, 5);
  EXPECT_EQ(control::LiveBSTRCount(), 0U);
}

TEST_F(VariantDeathTest, FreeingABSTRTwiceAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a child process, so neither its BSTR nor its abort touches this process's
  // counts.
  EXPECT_DEATH(
      {
        wchar_t* bstr = nullptr;
        ZYNUnicodeString("twice").ConvertToBSTR(&bstr);
        ZYNFreeString(bstr);
        ZYNFreeString(bstr);
      },
      "ZYNFreeString of a BSTR the platform did not hand out, or freed twice");
}

TEST_F(VariantDeathTest, FreeingAStringThePlatformDidNotMakeAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is searched for in the child's error output, so the start of the message is
  // enough.
  EXPECT_DEATH(
      {
        wchar_t own[] = L"mine";
        ZYNFreeString(own);
      },
      "ZYNFreeString of a BSTR the platform did not hand out");
}

}  // namespace
}  // namespace zyntest
