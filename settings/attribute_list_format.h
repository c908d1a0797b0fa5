// settings/attribute_list_format.h - the stored text of an attribute list, built and parsed.
//
// A list e1 ... em is stored as SEP e1 SEP e2 ... SEP em, an empty list as
// "Null Wanted". Reading splits the stored text with the platform's tokenizer
// on SEP, stops at the first empty piece and drops pieces equal to
// "Null Wanted"; an empty text or "*" reads as an empty list. A list is
// storable exactly when its stored text reads back as the same elements in the
// same order.
#ifndef ZYNIMMQXRBASESERVICES_SETTINGS_ATTRIBUTE_LIST_FORMAT_H
#define ZYNIMMQXRBASESERVICES_SETTINGS_ATTRIBUTE_LIST_FORMAT_H

#include "platform/zyn_collections.h"
#include "platform/zyn_token.h"
#include "platform/zyn_unicode_string.h"

namespace zynimm {

inline constexpr const char* kNullWanted = "Null Wanted";

// Calls `append` with each element the stored `value` holds, in order.
template <class Append>
void ParseAttributeList(const ZYNUnicodeString& value, const ZYNUnicodeString& separator,
                        Append append) {
  if (value.GetLengthInChar() == 0 || value == "*") return;
  const ZYNUnicodeString nullWanted(kNullWanted);
  ZYNToken token(value, 0);
  for (;;) {
    const ZYNUnicodeString piece = token.GetNextToken(separator, nullptr);
    if (piece.GetLengthInChar() == 0) return;
    if (piece != nullWanted) append(piece);
  }
}

// The stored text of the list whose elements `element(i)` gives, i from 1 to
// `size`, each as Unicode text or as narrow text converted on appending.
template <class Element>
ZYNUnicodeString BuildAttributeList(int size, const ZYNUnicodeString& separator, Element element) {
  if (size == 0) return ZYNUnicodeString(kNullWanted);
  ZYNUnicodeString value;
  for (int position = 1; position <= size; ++position) {
    value.Append(separator);
    value.Append(element(position));
  }
  return value;
}

// True when `value`, as the reads parse it, gives back exactly the `size`
// elements that `sameAs(i, piece)` accepts, in order.
template <class SameAs>
bool ReadsBackAs(const ZYNUnicodeString& value, const ZYNUnicodeString& separator, int size,
                 SameAs sameAs) {
  int position = 0;
  bool same = true;
  ParseAttributeList(value, separator, [&](const ZYNUnicodeString& piece) {
    ++position;
    if (position > size || !sameAs(position, piece)) same = false;
  });
  return same && position == size;
}

}  // namespace zynimm

#endif  // ZYNIMMQXRBASESERVICES_SETTINGS_ATTRIBUTE_LIST_FORMAT_H
