// tests/host/tokens_test.cpp - the tokenizer: whole-text delimiters, runs of delimiters, the end of
// the text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/zyn_token.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

using TokensTest = HostTest;

// The flag is kept as an int, although the tokenizer hands it back in an unsigned char, so that
// PrintTo writes it as a number and not as a character. The defaulted comparison lets EXPECT_EQ
// hold whole vectors of pieces against each other.
struct Piece {
  std::string text;
  int endedAtDelimiter;
  bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& piece, std::ostream* out) {
  *out << '"' << piece.text << "\"/" << piece.endedAtDelimiter;
}

// Every piece up to and including the first empty one, with its flag.
std::vector<Piece> Tokenise(const std::string& text, const std::string& delimiter) {
  ZYNToken token(ZYNUnicodeString(text.c_str()), 0);
  const ZYNUnicodeString separators(delimiter.c_str());
  std::vector<Piece> pieces;
  for (;;) {
    // 7 is neither 0 nor 1, so a call that leaves the flag unwritten shows up as a mismatch.
    unsigned char found = 7;
    const ZYNUnicodeString piece = token.GetNextToken(separators, &found);
    pieces.push_back({piece.ConvertToChar(), found});
    // The piece is stored before this test, which is why an expected list ends with the empty
    // piece. The size bound ends the loop if the tokenizer never runs dry: a text of 3 bytes stops
    // after 5 pieces.
    if (piece.GetLengthInChar() == 0 || pieces.size() > text.size() + 1) return pieces;
  }
}

struct TokenRow {
  const char* name;
  std::string text;
  std::string delimiter;
  std::vector<Piece> pieces;
};

void PrintTo(const TokenRow& row, std::ostream* out) { *out << row.name; }

class TokenTableTest : public HostTest, public testing::WithParamInterface<TokenRow> {};

TEST_P(TokenTableTest, GivesThePiecesBetweenDelimiters) {
  const TokenRow& row = GetParam();
  EXPECT_EQ(Tokenise(row.text, row.delimiter), row.pieces);
}

const Piece kEnd{"", 0};

INSTANTIATE_TEST_SUITE_P(
    Rows, TokenTableTest,
    testing::Values(
        TokenRow{"StoredList", "|a|b|c", "|", {{"a", 1}, {"b", 1}, {"c", 0}, kEnd}},
        TokenRow{"RunsCountAsOne", "|a||b|", "|", {{"a", 1}, {"b", 1}, kEnd}},
        TokenRow{"NoDelimiter", "abc", "|", {{"abc", 0}, kEnd}},
        TokenRow{"EmptyText", "", "|", {kEnd}}, TokenRow{"OnlyDelimiters", "|||", "|", {kEnd}},
        TokenRow{"MultiByteDelimiter", "xabababy", "ab", {{"x", 1}, {"y", 0}, kEnd}},
        TokenRow{"DelimiterIsTheWholeText", "a,b;c,;d", ",;", {{"a,b;c", 1}, {"d", 0}, kEnd}},
        TokenRow{"OverlappingDelimiter", "aaa", "aa", {{"a", 0}, kEnd}},
        // A partial match that must fall back inside the delimiter: "aab" in "aaab".
        TokenRow{"PartialMatchFallsBack", "xaaabyaab", "aab", {{"xa", 1}, {"y", 1}, kEnd}},
        TokenRow{"RepeatingDelimiter", "1abaabab2", "abab", {{"1aba", 1}, {"2", 0}, kEnd}},
        // After "aab" the search falls back to nothing matched, not to "a":
        // the text holds no "aabc".
        TokenRow{
            "FallsBackNoFurtherThanTheDelimiterRepeats", "aababc", "aabc", {{"aababc", 0}, kEnd}},
        TokenRow{"EmptyDelimiterGivesNothing", "a|b", "", {kEnd}},
        TokenRow{"LongerThanTheText", "ab", "abc", {{"ab", 0}, kEnd}},
        TokenRow{"UnicodeDelimiter",
                 "\xe2\x86\x92\xc3\xa9\xe2\x86\x92\xe2\x86\x92\xe8\xa8\xad",
                 "\xe2\x86\x92",
                 {{"\xc3\xa9", 1}, {"\xe8\xa8\xad", 0}, kEnd}},
        TokenRow{"MultiCharacterSeparatorSetting", "<>x<><>y<>", "<>", {{"x", 1}, {"y", 1}, kEnd}}),
    RowName());

TEST_F(TokensTest, StaysEmptyOnceUsedUp) {
  ZYNToken token(ZYNUnicodeString("|a"), 0);
  const ZYNUnicodeString bar("|");
  EXPECT_STREQ(token.GetNextToken(bar, nullptr), "a");
  // Asking again after the end must keep giving an empty piece and write 0 over the 7.
  for (int i = 0; i < 3; ++i) {
    unsigned char found = 7;
    EXPECT_EQ(token.GetNextToken(bar, &found).GetLengthInChar(), 0);
    EXPECT_EQ(found, 0);
  }
  EXPECT_EQ(token.GetNextToken(ZYNUnicodeString(""), nullptr).GetLengthInChar(), 0);
}

TEST_F(TokensTest, EachCallMayUseAnotherDelimiter) {
  ZYNToken token(ZYNUnicodeString("a,b;c,d"), 0);
  EXPECT_STREQ(token.GetNextToken(ZYNUnicodeString(";"), nullptr), "a,b");
  EXPECT_STREQ(token.GetNextToken(ZYNUnicodeString(","), nullptr), "c");
  // "d" is still unread here. The empty delimiter gives nothing and also drops the rest, so the
  // next call finds no "d".
  EXPECT_STREQ(token.GetNextToken(ZYNUnicodeString(""), nullptr), "");
  EXPECT_STREQ(token.GetNextToken(ZYNUnicodeString(","), nullptr), "");  // used up
}

TEST_F(TokensTest, KeepsItsOwnCopyOfTheText) {
  auto text = std::make_unique<ZYNUnicodeString>("|one|two");
  ZYNToken token(*text, 0);
  // The source is destroyed before the first piece is read, so a token that merely pointed into it
  // would read freed memory.
  text.reset();
  const ZYNUnicodeString bar("|");
  EXPECT_STREQ(token.GetNextToken(bar, nullptr), "one");
  EXPECT_STREQ(token.GetNextToken(bar, nullptr), "two");
}

TEST_F(TokensTest, LongTextsLoseNoPiece) {
  // Many pieces between runs of a delimiter that partly matches the pieces.
  std::string text;
  std::vector<Piece> expected;
  for (int i = 0; i < 5000; ++i) {
    // For i = 7 this adds "<-<<7<-<<-<": the leading "<-<" is skipped, "<7" is the piece, and the
    // two delimiters after it join the next round's leading one as a single run. The piece begins
    // with the delimiter's own first character.
    text += "<-<<" + std::to_string(i) + "<-<<-<";
    expected.push_back({"<" + std::to_string(i), 1});
  }
  expected.push_back(kEnd);
  EXPECT_EQ(Tokenise(text, "<-<"), expected);
}

}  // namespace
}  // namespace zyntest
