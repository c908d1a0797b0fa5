// platform/zyn_token.h - a tokenizer over a Unicode string.
//
// GetNextToken returns, by value, the next piece of the text between
// occurrences of the separators argument, which is one whole delimiter text (not
// a set of characters). A run of adjacent delimiters counts as one, so a
// delimiter at the start is skipped and no piece after an empty one is lost; an
// empty string comes back once the text is used up. An empty delimiter
// separates nothing: it gives the empty string, and the text counts as used
// up. Tokenising a whole text is linear in its length.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_TOKEN_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_TOKEN_H

#include <cstddef>
#include <string>

#include "platform/host_export.h"
#include "platform/zyn_unicode_string.h"

class ZYNHOST_API ZYNToken {
 public:
  // `mode` is reserved; callers pass 0.
  ZYNToken(const ZYNUnicodeString& text, unsigned char mode);
  ~ZYNToken();
  ZYNToken(const ZYNToken&) = delete;
  ZYNToken& operator=(const ZYNToken&) = delete;

  // `foundSeparator`, when not null, receives 1 when the piece returned ended
  // at a delimiter and 0 when it ended at the end of the text.
  ZYNUnicodeString GetNextToken(const ZYNUnicodeString& separators, unsigned char* foundSeparator);

 private:
  std::string text_;  // UTF-8
  std::size_t position_ = 0;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_ZYN_TOKEN_H
