// tests/support/text_lists.h - the host's lists of texts, built from and read back into
// std::strings.
//
// Tests and fuzz targets state lists as vectors of UTF-8 texts; these turn
// them into the lists the settings calls take and give back what a list holds,
// in order.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_TEXT_LISTS_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_TEXT_LISTS_H

#include <string>
#include <vector>

#include "platform/zyn_collections.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"

namespace zyntest {

inline ZYNListValZYNString NarrowList(const std::vector<std::string>& texts) {
  ZYNListValZYNString list;
  for (const std::string& text : texts) list.Append(ZYNString(text.c_str()));
  return list;
}

inline ZYNListValZYNUnicodeString UnicodeList(const std::vector<std::string>& texts) {
  ZYNListValZYNUnicodeString list;
  for (const std::string& text : texts) list.Append(ZYNUnicodeString(text.c_str()));
  return list;
}

// The texts of either kind of list; its positions count from 1.
template <class List>
std::vector<std::string> TextsOf(const List& list) {
  std::vector<std::string> texts;
  for (int i = 1; i <= list.Size(); ++i) texts.emplace_back(static_cast<const char*>(list[i]));
  return texts;
}

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_TEXT_LISTS_H
