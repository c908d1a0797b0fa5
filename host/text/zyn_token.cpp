// host/text/zyn_token.cpp - the tokenizer: pieces of a text between occurrences of one delimiter
// text.
//
// The delimiter is searched with Knuth-Morris-Pratt, so each call costs the
// bytes it moves over plus the delimiter's length, and a whole text is
// tokenised in time linear in its length whatever the delimiter. Text and
// delimiter are both valid UTF-8, so a byte match always falls on character
// boundaries. The mode argument is accepted and ignored.
#include "platform/zyn_token.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host/object_model/live_registry.h"
#include "host/text/string_access.h"

namespace {

// KMP search for one delimiter: the failure table is built once per call of
// GetNextToken and serves every search that call makes.
class DelimiterSearch {
 public:
  // The inline table is left unfilled: the search writes each entry before reading it.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  explicit DelimiterSearch(std::string_view delimiter) : delimiter_(delimiter) {
    if (delimiter_.size() <= 1) return;  // a single byte is found with memchr
    if (delimiter_.size() > kInline) heapFailure_.resize(delimiter_.size(), 0);
    std::size_t* failure = Failure();
    failure[0] = 0;
    std::size_t matched = 0;
    for (std::size_t i = 1; i < delimiter_.size(); ++i) {
      while (matched > 0 && delimiter_[i] != delimiter_[matched]) matched = failure[matched - 1];
      if (delimiter_[i] == delimiter_[matched]) ++matched;
      failure[i] = matched;
    }
  }

  // The position of the first occurrence in `text` at or after `from`, or npos.
  std::size_t FindIn(std::string_view text, std::size_t from) const {
    if (delimiter_.size() == 1) return text.find(delimiter_[0], from);
    const std::size_t* failure = Failure();
    std::size_t matched = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
      while (matched > 0 && text[i] != delimiter_[matched]) matched = failure[matched - 1];
      if (text[i] == delimiter_[matched]) ++matched;
      if (matched == delimiter_.size()) return i + 1 - matched;
    }
    return std::string_view::npos;
  }

 private:
  // Delimiters are short: their table lives on the stack, so a call of
  // GetNextToken allocates nothing but the piece it returns. Only the first
  // delimiter-length entries are ever written or read.
  static constexpr std::size_t kInline = 32;

  std::size_t* Failure() {
    return heapFailure_.empty() ? inlineFailure_.data() : heapFailure_.data();
  }
  const std::size_t* Failure() const {
    return heapFailure_.empty() ? inlineFailure_.data() : heapFailure_.data();
  }

  std::string_view delimiter_;
  std::array<std::size_t, kInline> inlineFailure_;
  std::vector<std::size_t> heapFailure_;
};

}  // namespace

ZYNToken::ZYNToken(const ZYNUnicodeString& text, unsigned char mode)
    : text_(zynhost::StringAccess::Utf8(text)) {
  // The host tokenizes in mode 0 only; another mode is told, not run as 0.
  if (mode != 0)
    zynhost::Misuse("a tokenizer in mode " + std::to_string(mode) + ": the host knows mode 0 only");
}

ZYNToken::~ZYNToken() = default;

ZYNUnicodeString ZYNToken::GetNextToken(const ZYNUnicodeString& separators,
                                        unsigned char* foundSeparator) {
  if (foundSeparator != nullptr) *foundSeparator = 0;
  const std::string_view text(text_);
  if (position_ >= text.size()) return ZYNUnicodeString();

  const std::string_view delimiter(zynhost::StringAccess::Utf8(separators));
  // An empty delimiter separates nothing: no piece can be told apart, and the
  // text reads as used up. (Taking the rest as one piece would make a stored
  // "x" read back as the list x under an empty separator, while "xy" written
  // as x, y reads back as xy.)
  if (delimiter.empty()) {
    position_ = text.size();
    return ZYNUnicodeString();
  }

  const DelimiterSearch search(delimiter);
  // A run of adjacent delimiters counts as one: skip every one that starts
  // here. Each skipped delimiter is scanned once, so the skipping is linear too.
  std::size_t next = search.FindIn(text, position_);
  while (next == position_) {
    position_ += delimiter.size();
    next = search.FindIn(text, position_);
  }
  if (position_ >= text.size()) return ZYNUnicodeString();

  // Text and delimiter are valid UTF-8, so a piece between two matches is too.
  const std::size_t end = next == std::string_view::npos ? text.size() : next;
  const std::string_view piece = text.substr(position_, end - position_);
  if (next == std::string_view::npos) {
    position_ = text.size();
    return zynhost::StringAccess::FromValid(piece);
  }
  position_ = next + delimiter.size();
  if (foundSeparator != nullptr) *foundSeparator = 1;
  return zynhost::StringAccess::FromValid(piece);
}
