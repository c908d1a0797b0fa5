// tests/host/strings_test.cpp - narrow and Unicode strings, UTF-8 repair and the wide conversions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/control/control.h"
#include "host/text/utf.h"
#include "platform/variant.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/guard_page.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace utf = zynhost::utf;
using StringsTest = HostTest;

// --- ZYNString ---------------------------------------------------------------

TEST_F(StringsTest, NarrowNullIsTheEmptyText) {
  const ZYNString fromNull(nullptr);
  EXPECT_EQ(fromNull.GetLengthInChar(), 0);
  EXPECT_STREQ(static_cast<const char*>(fromNull), "");
  EXPECT_TRUE(fromNull == "");
  EXPECT_TRUE(fromNull == static_cast<const char*>(nullptr));
  ZYNString text("abc");
  // Assigning null replaces the old text: the length drops from 3 to 0 instead of "abc" being
  // kept.
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(text.GetLengthInChar(), 0);
  text.Append(static_cast<const char*>(nullptr));
  EXPECT_EQ((text + static_cast<const char*>(nullptr)).GetLengthInChar(), 0);
}

TEST_F(StringsTest, NarrowComparesTheWholeText) {
  const ZYNString text("QXRSearch");
  // The operators give an int, and the tests pin it to exactly 1 or 0, not just to a true or false
  // meaning.
  EXPECT_EQ(text == "QXRSearch", 1);
  EXPECT_EQ(text != "QXRSearch", 0);
  // A prefix, a longer text, another case and the empty text must all differ. A comparison that
  // stopped at the shorter length would take "QXR" for a match.
  for (const char* other : {"QXR", "QXRSearchX", "qxrsearch", ""}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(text == other, 0);
    EXPECT_EQ(text != other, 1);
    EXPECT_EQ(text == ZYNString(other), 0);
    EXPECT_EQ(text != ZYNString(other), 1);
  }
  EXPECT_EQ(text == ZYNString("QXRSearch"), 1);
  EXPECT_EQ(text != ZYNString("QXRSearch"), 0);
}

TEST_F(StringsTest, NarrowLengthCountsBytesOfUtf8) {
  EXPECT_EQ(ZYNString("").GetLengthInChar(), 0);
  EXPECT_EQ(ZYNString("abc").GetLengthInChar(), 3);
  // Two bytes for each accented letter and one for the t make 5. ZYNUnicodeString counts the same
  // text as 3, because it counts characters.
  EXPECT_EQ(ZYNString("\xc3\xa9t\xc3\xa9").GetLengthInChar(), 5);  // "été"
}

TEST_F(StringsTest, NarrowAppendAndPlusBuildTheSameTextAndLeaveOperandsAlone) {
  ZYNString left("ab");
  const ZYNString right("cd");
  const ZYNString sum = left + right;
  const ZYNString sumText = left + "cd";
  EXPECT_STREQ(sum, "abcd");
  EXPECT_STREQ(sumText, "abcd");
  // This must come before the Append calls below, which do change left. It shows that neither plus
  // wrote into its left operand.
  EXPECT_STREQ(left, "ab");
  // Append returns the string it extended, so calls can be chained and both pieces land in left.
  left.Append(right).Append("ef");
  EXPECT_STREQ(left, "abcdef");
  EXPECT_EQ(left.GetLengthInChar(), 6);
}

TEST_F(StringsTest, NarrowAppendAndAssignCopeWithTheirOwnText) {
  ZYNString text("abc");
  // Source and destination are the same storage here. The old bytes must stay readable until they
  // are copied, even if the string has to move to a larger block.
  text.Append(text);
  EXPECT_STREQ(text, "abcabc");
  text.Append(static_cast<const char*>(text) + 3);  // grows past its capacity
  EXPECT_STREQ(text, "abcabcabc");
  // The source is the tail of the target's own buffer: offset 6 of "abcabcabc" is the last "abc".
  // Releasing or overwriting the buffer before the copy would lose it.
  text = static_cast<const char*>(text) + 6;
  EXPECT_STREQ(text, "abc");
}

// A string assigned its own whole text keeps it, whether the text fills the
// room in place, or a block of the heap to its last byte, or leaves some over.
TEST_F(StringsTest, AStringAssignedItsOwnWholeTextKeepsIt) {
  for (const std::size_t length :
       {std::size_t{3}, std::size_t{23}, std::size_t{24}, std::size_t{40}}) {
    SCOPED_TRACE(length);
    std::string expected;
    // The letters run through the alphabet and start again after z, so a text copied from a
    // shifted position does not compare equal, as it could if all the letters were the same.
    for (std::size_t i = 0; i < length; ++i) expected.push_back(static_cast<char>('a' + i % 26));
    ZYNString narrow(expected.c_str());
    narrow = static_cast<const char*>(narrow);
    EXPECT_EQ(std::string(static_cast<const char*>(narrow)), expected);
    ZYNUnicodeString unicode(expected.c_str());
    unicode = unicode.ConvertToChar();
    EXPECT_EQ(std::string(unicode.ConvertToChar()), expected);
    // The Unicode string also keeps a character count, which has to survive the self-assignment
    // along with the bytes. All the letters are ASCII, so the count equals the length.
    EXPECT_EQ(unicode.GetLengthInChar(), static_cast<int>(length));
  }
}

TEST_F(StringsTest, NarrowCopiesAreIndependentValues) {
  ZYNString original("one");
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
  const ZYNString copy(original);
  ZYNString assigned;
  assigned = original;
  ZYNString moved(ZYNString("two"));
  // The write comes after the copies were made. If copy or assigned shared storage with original,
  // they would show "One" as well.
  original.CastToCharPtr()[0] = 'O';  // writing inside the text is allowed
  EXPECT_STREQ(original, "One");
  EXPECT_STREQ(copy, "one");
  EXPECT_STREQ(assigned, "one");
  EXPECT_STREQ(moved, "two");
  moved = std::move(assigned);
  EXPECT_STREQ(moved, "one");
}

TEST_F(StringsTest, TextsEitherSideOfTheInlineRoomBehaveAlike) {
  // Short texts are held inside the string, longer ones on the heap: every
  // operation must work across that line, in both directions.
  for (const std::size_t length : {0, 1, 30, 31, 32, 33, 100}) {
    SCOPED_TRACE(length);
    const std::string bytes(length, 'x');
    ZYNString text(bytes.c_str());
    EXPECT_EQ(text.GetLengthInChar(), static_cast<int>(length));
    ZYNString copy(text);
    ZYNString moved(std::move(copy));
    EXPECT_EQ(moved == bytes.c_str(), 1);
    EXPECT_STREQ(copy, "");  // NOLINT(bugprone-use-after-move): the state is defined

    // One target starts with 1 byte and the other with 40. Over the lengths of the loop, incoming
    // short and long texts therefore each replace both a short and a long one.
    ZYNString shortTarget("s");
    ZYNString longTarget(std::string(40, 'l').c_str());
    shortTarget = std::move(moved);
    // The move is from a temporary copy, so text keeps its content for the steps below.
    longTarget = ZYNString(text);
    EXPECT_EQ(shortTarget == bytes.c_str(), 1);
    EXPECT_EQ(longTarget == bytes.c_str(), 1);
    longTarget = "y";  // a long text's storage taking a short one
    EXPECT_STREQ(longTarget, "y");

    text.Append(text);
    EXPECT_EQ(std::string(text), bytes + bytes);
    // After the append the text holds 2 * length bytes, so this pointer is the start of the second
    // copy. With length 31 it is offset 31 of 62; with length 0 it points at the terminator and
    // the result is empty.
    text = static_cast<const char*>(text) + length;  // its own second half
    EXPECT_EQ(std::string(text), bytes);

    const std::string accented = "\xc3\xa9" + bytes;
    ZYNUnicodeString unicode("\xc3\xa9");
    unicode.Append(bytes.c_str());
    unicode.Append(unicode.ConvertToChar());
    // The accented letter is one character but two bytes. For length 31 the count is 2 * 32 = 64,
    // while the text takes 2 * 33 = 66 bytes.
    EXPECT_EQ(unicode.GetLengthInChar(), 2 * static_cast<int>(length + 1));
    EXPECT_EQ(std::string(unicode), accented + accented);
  }
}

// --- ZYNUnicodeString ----------------------------------------------------------

struct ValidText {
  const char* name;
  const char* utf8;
  // Counts code points, not bytes or UTF-16 units: the "astral" row has 6 bytes and 3 characters.
  int characters;
  std::u32string scalars;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the
// namespace of ValidText. Failures then show the row's name instead of a dump of the struct.
void PrintTo(const ValidText& row, std::ostream* out) { *out << row.name; }

// The "edges" row holds the first and last characters of the encoded lengths, such as U+07FF in
// two bytes and U+0800 in three. No row may contain a zero byte, since the strings are built from
// C strings. Where a hex escape is followed by a letter that is also a hex digit, the literal must
// be split, or the escape would swallow the letter.
const ValidText kValidTexts[] = {
    {"empty", "", 0, U""},
    {"ascii", "Nav3DHDDensityCV", 16, U"Nav3DHDDensityCV"},
    {"latin", "\xc3\xa9t\xc3\xa9", 3, U"\u00e9t\u00e9"},
    {"cjk", "\xe8\xa8\xad\xe5\xae\x9a", 2, U"\u8a2d\u5b9a"},
    {"astral", "a\xf0\x9f\x98\x80z", 3, U"a\U0001F600z"},
    {"edges", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", 7,
     U"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF"},
    // Eight units whose bits together are exactly the first one past ASCII.
    {"eight_u0080", "\xc2\x80\xc2\x80\xc2\x80\xc2\x80\xc2\x80\xc2\x80\xc2\x80\xc2\x80", 8,
     U"\u0080\u0080\u0080\u0080\u0080\u0080\u0080\u0080"},
    // Longer than a short string's inline room, wide characters at varied
    // offsets of the eight-byte words the counting reads.
    {"mixed_words",
     "0123456\xf0\x9f\x98\x80"
     "abcdefgh\xc3\xa9"
     "ijklmnop\xe8\xa8\xad"
     "qrstuvwx\xf0\x90\x80\x80",
     35, U"0123456\U0001F600abcdefgh\u00e9ijklmnop\u8a2dqrstuvwx\U00010000"},
};

// HostTest supplies the fixture and WithParamInterface adds GetParam, which lets TEST_P use a
// fixture that also serves plain TEST_F tests.
class ValidTextTest : public HostTest, public testing::WithParamInterface<ValidText> {};

// `scalars` in UTF-16: a character above U+FFFF as a surrogate pair.
std::u16string Utf16Of(const std::u32string& scalars) {
  // For U+1F600 the offset from 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D, and its
  // lower ten, 0x200, give 0xDE00. The input must be valid scalars: a lone surrogate value would
  // be passed through unchanged.
  std::u16string units;
  for (const char32_t scalar : scalars) {
    if (scalar < 0x10000) {
      units.push_back(static_cast<char16_t>(scalar));
      continue;
    }
    units.push_back(static_cast<char16_t>(0xD800 + ((scalar - 0x10000) >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF)));
  }
  return units;
}

TEST_P(ValidTextTest, RoundTripsThroughEveryConversion) {
  const ValidText& row = GetParam();
  const ZYNUnicodeString text(row.utf8);
  EXPECT_STREQ(text.ConvertToChar(), row.utf8);
  EXPECT_STREQ(static_cast<const char*>(text), row.utf8);
  EXPECT_EQ(text.GetLengthInChar(), row.characters);
  EXPECT_EQ(text == row.utf8, 1);
  EXPECT_EQ(text != row.utf8, 0);

  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
  const ZYNUnicodeString copy(text);
  ZYNUnicodeString assigned;
  assigned = text.ConvertToChar();
  EXPECT_EQ(copy == text, 1);
  EXPECT_EQ(assigned == text, 1);

  // Appending in pieces gives the same text and count as the whole.
  ZYNUnicodeString doubled(row.utf8);
  // One text grows by appending a string object, the other comes from plus with a C string. Both
  // must agree in bytes and in the character count.
  doubled.Append(text);
  const ZYNUnicodeString plus = text + row.utf8;
  EXPECT_EQ(doubled == plus, 1);
  EXPECT_EQ(std::string(doubled.ConvertToChar()), std::string(row.utf8) + row.utf8);
  EXPECT_EQ(doubled.GetLengthInChar(), 2 * row.characters);
  EXPECT_EQ(plus.GetLengthInChar(), 2 * row.characters);

  wchar_t* bstr = nullptr;
  // The caller owns the BSTR after a result of 0. The live count rises to 1 here and returns to 0
  // only after ZYNFreeString, so a leak or a second allocation shows up.
  ASSERT_EQ(text.ConvertToBSTR(&bstr), 0);
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(control::LiveBSTRCount(), 1U);
  EXPECT_EQ(utf::DecodeWide(std::wstring_view(bstr)), row.utf8);
  // The BSTR holds exactly the wide encoding of the platform: UTF-32 where
  // wchar_t has 32 bits, UTF-16 (surrogate pairs included) on Windows.
  if constexpr (sizeof(wchar_t) == 4) {
    // The iterator pair converts unit by unit. This function is not a template, so both branches
    // must compile whatever the width of wchar_t.
    EXPECT_EQ(std::u32string(bstr, bstr + std::wcslen(bstr)), row.scalars);
  } else {
    EXPECT_EQ(std::u16string(bstr, bstr + std::wcslen(bstr)), Utf16Of(row.scalars));
  }
  ZYNFreeString(bstr);
  EXPECT_EQ(control::LiveBSTRCount(), 0U);
}

TEST_P(ValidTextTest, WideFormsAreUtf16AndUtf32) {
  const ValidText& row = GetParam();
  const std::string_view utf8(row.utf8);

  // EncodeWide receives just a pointer, so the buffer has to be sized with WideUnits first. The
  // returned end pointer must then equal the end of the buffer, which proves that the two
  // functions agree on the length.
  std::u32string utf32(utf::WideUnits<char32_t>(utf8), U'\0');
  EXPECT_EQ(utf::EncodeWide<char32_t>(utf8, utf32.data()), utf32.data() + utf32.size());
  EXPECT_EQ(utf32, row.scalars);
  EXPECT_EQ(utf::DecodeWide<char32_t>(utf32), utf8);

  // The "astral" row needs 4 units here against 3 in UTF-32, because its middle character takes a
  // surrogate pair.
  std::u16string utf16(utf::WideUnits<char16_t>(utf8), u'\0');
  EXPECT_EQ(utf::EncodeWide<char16_t>(utf8, utf16.data()), utf16.data() + utf16.size());
  EXPECT_EQ(utf16, Utf16Of(row.scalars));
  EXPECT_EQ(utf::DecodeWide<char16_t>(utf16), utf8);
}

// Without this line the TEST_P bodies above would have no rows to run on.
INSTANTIATE_TEST_SUITE_P(Texts, ValidTextTest, testing::ValuesIn(kValidTexts), RowName());

TEST_F(StringsTest, SurrogatePairsAreExactInUtf16) {
  const std::string_view grinning("\xf0\x9f\x98\x80");  // U+1F600
  // The array has room for exactly the pair and no terminator, so EncodeWide must write two units
  // and stop.
  char16_t units[2] = {};
  utf::EncodeWide<char16_t>(grinning, units);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  EXPECT_EQ(utf::WideUnits<char16_t>(grinning), 2U);
  EXPECT_EQ(utf::WideUnits<char32_t>(grinning), 1U);
}

TEST_F(StringsTest, BrokenWideTextDecodesToReplacementCharacters) {
  const std::string fffd = "\xef\xbf\xbd";
  struct Row {
    const char* name;
    std::u16string wide;
    std::string utf8;
  };
  const Row rows16[] = {
      {"lone high", u"a\xD83Dz", "a" + fffd + "z"},
      {"lone low", u"a\xDE00z", "a" + fffd + "z"},
      {"high at end", u"a\xD83D", "a" + fffd},
      {"reversed pair", u"\xDE00\xD83D", fffd + fffd},
  };
  for (const Row& row : rows16) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf::DecodeWide<char16_t>(row.wide), row.utf8);
  }
  // The values are given as numbers because a character literal cannot name a surrogate. 0x110000
  // is one past the last code point, and each of the two bad units becomes its own U+FFFD.
  const std::u32string outside = {U'a', char32_t{0xD800}, char32_t{0x110000}, U'z'};
  EXPECT_EQ(utf::DecodeWide<char32_t>(outside), "a" + fffd + fffd + "z");
}

// Texts of 0 to 17 ASCII units, each alone and followed by each of `endings`:
// the lengths either side of the eight-unit words the fast paths read.
template <class Unit>
std::vector<std::basic_string<Unit>> TextsEndingAnyWay(
    const std::vector<std::basic_string<Unit>>& endings) {
  std::vector<std::basic_string<Unit>> texts;
  // Lengths 0 to 17 cover no word, one word and two words of eight units, with remainders. With
  // four endings this gives 18 * 5 = 90 texts, the longest ASCII part ending in q.
  for (std::size_t length = 0; length <= 17; ++length) {
    std::basic_string<Unit> ascii;
    for (std::size_t i = 0; i < length; ++i) ascii.push_back(static_cast<Unit>('a' + i));
    texts.push_back(ascii);
    for (const std::basic_string<Unit>& ending : endings) texts.push_back(ascii + ending);
  }
  return texts;
}

// Each reader of a text reads its units and no further: on a text that ends
// at an unreadable page, each gives what it gives on the same text in a
// string of its own.
TEST_F(StringsTest, TextReadersStopAtTheEndOfTheirText) {
  // The endings take two, three and four bytes, and U+0080 is the lowest character that is not
  // ASCII. After a varying ASCII part, they fall at different offsets within a word.
  const std::vector<std::string> utf8Endings = {"\xc3\xa9", "\xe8\xa8\xad", "\xf0\x9f\x98\x80",
                                                "\xc2\x80"};
  for (const std::string& text : TextsEndingAnyWay(utf8Endings)) {
    SCOPED_TRACE(text.size());
    // An ordinary string has a terminator and often spare room after its text, which could hide a
    // read that goes too far. Against the unreadable page such a read faults.
    const TextBeforeAGuardPage<char> guarded{std::string_view(text)};
    const std::string_view view = guarded.View();
    EXPECT_EQ(utf::CountCharacters(view), utf::CountCharacters(text));
    EXPECT_EQ(utf::CountFourByteSequences(view), utf::CountFourByteSequences(text));
    // The buffer is sized from the ordinary copy while the encoder reads the guarded view.
    // Decoding the result must give the original text back.
    std::u16string utf16(utf::WideUnits<char16_t>(text), u'\0');
    utf::EncodeWide<char16_t>(view, utf16.data());
    EXPECT_EQ(utf::DecodeWide<char16_t>(utf16), text);
    std::u32string utf32(utf::WideUnits<char32_t>(text), U'\0');
    utf::EncodeWide<char32_t>(view, utf32.data());
    EXPECT_EQ(utf::DecodeWide<char32_t>(utf32), text);
  }

  // A high surrogate at the end has no low one after it, whatever follows.
  for (const std::u16string& text :
       TextsEndingAnyWay<char16_t>({u"\u00e9", u"\xD83D", u"\xDE00", u"\xD83D\xDE00", u"\u0080"})) {
    SCOPED_TRACE(text.size());
    const TextBeforeAGuardPage<char16_t> guarded{std::u16string_view(text)};
    // Some endings are lone surrogates, so the test does not expect a round trip. It asks only
    // that the guarded view and the ordinary string decode alike.
    EXPECT_EQ(utf::DecodeWide<char16_t>(guarded.View()), utf::DecodeWide<char16_t>(text));
  }
  for (const std::u32string& text : TextsEndingAnyWay<char32_t>(
           {U"\u00e9", U"\U0001F600", std::u32string(1, char32_t{0xD800}), U"\u0080"})) {
    SCOPED_TRACE(text.size());
    const TextBeforeAGuardPage<char32_t> guarded{std::u32string_view(text)};
    EXPECT_EQ(utf::DecodeWide<char32_t>(guarded.View()), utf::DecodeWide<char32_t>(text));
  }
}

struct BrokenText {
  const char* name;
  std::string bytes;
  std::string repaired;
  // Each replacement character counts as one, so "ab" with a truncated sequence after it has 3.
  int characters;
};

void PrintTo(const BrokenText& row, std::ostream* out) { *out << row.name; }

// Each maximal ill-formed subsequence becomes one U+FFFD.
std::vector<BrokenText> BrokenTexts() {
  const std::string r = "\xef\xbf\xbd";
  // The bytes E2 82 begin a valid sequence, so together they become one replacement. ED A0 80
  // gives three, because A0 may not follow ED and each byte then stands alone. The literal before
  // "A" is split because A would otherwise be read as part of the hex escape.
  return {
      {"stray continuation", "a\x80z", "a" + r + "z", 3},
      {"invalid lead", "\xff\xfe", r + r, 2},
      {"truncated at end", "ab\xe2\x82", "ab" + r, 3},
      {"truncated before ascii",
       "\xe2\x82"
       "A",
       r + "A", 2},
      {"truncated astral", "\xf0\x9f\x98", r, 1},
      {"overlong slash", "\xc0\xaf", r + r, 2},
      {"overlong three bytes", "\xe0\x80\xaf", r + r + r, 3},
      {"surrogate", "\xed\xa0\x80", r + r + r, 3},
      {"above U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r, 4},
      {"valid after broken", "\xc3\xa9\xc3\xc3\xa9", "\xc3\xa9" + r + "\xc3\xa9", 3},
  };
}

class BrokenTextTest : public HostTest, public testing::WithParamInterface<BrokenText> {};

TEST_P(BrokenTextTest, ReadsAsReplacementCharactersEverywhere) {
  const BrokenText& row = GetParam();
  // The text is repaired on its way in: ConvertToChar, the count and the comparisons below all see
  // the repaired form.
  const ZYNUnicodeString text(row.bytes.c_str());
  EXPECT_EQ(std::string(text.ConvertToChar()), row.repaired);
  EXPECT_EQ(text.GetLengthInChar(), row.characters);
  // A C string compares as it would be stored.
  EXPECT_EQ(text == row.bytes.c_str(), 1);
  EXPECT_EQ(text == row.repaired.c_str(), 1);
  EXPECT_EQ(text != row.bytes.c_str(), 0);

  ZYNUnicodeString assigned("x");
  assigned = row.bytes.c_str();
  EXPECT_EQ(assigned == text, 1);
  EXPECT_EQ(assigned.GetLengthInChar(), row.characters);

  ZYNUnicodeString appended("<");
  // The broken bytes are repaired as a piece of their own, before ">" follows them. The brackets
  // account for the 2 extra characters.
  appended.Append(row.bytes.c_str()).Append(">");
  EXPECT_EQ(std::string(appended.ConvertToChar()), "<" + row.repaired + ">");
  EXPECT_EQ(appended.GetLengthInChar(), row.characters + 2);
  EXPECT_EQ((ZYNUnicodeString("<") + row.bytes.c_str() + ">") == appended, 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, BrokenTextTest, testing::ValuesIn(BrokenTexts()), RowName());

TEST_F(StringsTest, UnicodeNullIsTheEmptyText) {
  const ZYNUnicodeString fromNull(nullptr);
  EXPECT_EQ(fromNull.GetLengthInChar(), 0);
  EXPECT_STREQ(fromNull.ConvertToChar(), "");
  EXPECT_EQ(fromNull == static_cast<const char*>(nullptr), 1);
  EXPECT_EQ(fromNull != "", 0);
  EXPECT_EQ(ZYNUnicodeString("a") != static_cast<const char*>(nullptr), 1);
  ZYNUnicodeString text("abc");
  // Appending null changes nothing, while assigning null below clears the text.
  text.Append(static_cast<const char*>(nullptr));
  EXPECT_STREQ(text, "abc");
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(text.GetLengthInChar(), 0);
}

TEST_F(StringsTest, UnicodeComparesTheWholeText) {
  const ZYNUnicodeString text("Separator");
  for (const char* other : {"Separato", "SeparatorX", "separator", ""}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(text == other, 0);
    EXPECT_EQ(text != other, 1);
    EXPECT_EQ(text == ZYNUnicodeString(other), 0);
    EXPECT_EQ(text != ZYNUnicodeString(other), 1);
  }
}

TEST_F(StringsTest, UnicodeAppendCopesWithItsOwnText) {
  ZYNUnicodeString text("\xc3\xa9");
  text.Append(text);
  EXPECT_STREQ(text, "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(text.GetLengthInChar(), 2);
  // The text has 2 characters before the loop and doubles four times, to 32 characters or 64
  // bytes.
  for (int i = 0; i < 4; ++i) text.Append(text.ConvertToChar());  // grows past its capacity
  EXPECT_EQ(text.GetLengthInChar(), 32);
  // Offset 60 of 64 bytes leaves the last two letters, 4 bytes in all, and falls on the start of a
  // character. The source lies in the string's own buffer, and the count must drop from 32 to 2
  // with the text.
  text = text.ConvertToChar() + 60;
  EXPECT_STREQ(text, "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(text.GetLengthInChar(), 2);
}

TEST_F(StringsTest, UnicodeMovedFromStringIsEmptyAndConsistent) {
  ZYNUnicodeString source("\xe8\xa8\xad");
  ZYNUnicodeString target(std::move(source));
  EXPECT_EQ(target.GetLengthInChar(), 1);
  // The move must reset the character count as well as the bytes. A count of 1 left beside an
  // empty text would make the source inconsistent.
  EXPECT_EQ(source.GetLengthInChar(), 0);  // NOLINT(bugprone-use-after-move): the state is defined
  EXPECT_STREQ(source.ConvertToChar(), "");
  ZYNUnicodeString other("xy");
  other = std::move(target);
  EXPECT_STREQ(other, "\xe8\xa8\xad");
  EXPECT_EQ(other.GetLengthInChar(), 1);
  EXPECT_EQ(target.GetLengthInChar(), 0);  // NOLINT(bugprone-use-after-move): assigned from
  EXPECT_STREQ(target.ConvertToChar(), "");
}

TEST_F(StringsTest, ConvertToBSTRRefusesANullTarget) {
  // Failure is reported as -1, and the live count shows that no BSTR is left behind that nobody
  // could free.
  EXPECT_EQ(ZYNUnicodeString("abc").ConvertToBSTR(nullptr), -1);
  EXPECT_EQ(control::LiveBSTRCount(), 0U);
}

TEST_F(StringsTest, EmptyTextGivesAnEmptyBSTR) {
  wchar_t* bstr = nullptr;
  ASSERT_EQ(ZYNUnicodeString().ConvertToBSTR(&bstr), 0);
  // An empty text still yields an allocated string holding just its terminator, not a null
  // pointer, and it has to be freed like any other.
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(bstr[0], L'\0');
  ZYNFreeString(bstr);
}

TEST_F(StringsTest, LongTextsKeepTheirCount) {
  // Many small appends of mixed widths: the kept count matches a recount.
  ZYNUnicodeString text;
  std::string expected;
  // The pieces take 1, 2, 3 and 4 bytes. The 20000 appends add 5000 of each, which makes 50000
  // bytes but 20000 characters, so a count taken from bytes would not pass.
  const char* pieces[] = {"a", "\xc3\xa9", "\xe8\xa8\xad", "\xf0\x9f\x98\x80"};
  for (int i = 0; i < 20000; ++i) {
    text.Append(pieces[i % 4]);
    expected += pieces[i % 4];
  }
  EXPECT_EQ(text.GetLengthInChar(), 20000);
  EXPECT_EQ(std::string(text.ConvertToChar()), expected);
}

}  // namespace
}  // namespace zyntest
