// tests/support/row_name.h - the test name of a parameterised row: the row's printed name.
//
// Each row type of a parameterised suite has a PrintTo that prints the row's
// name; GoogleTest shows that in listings and failure messages, and RowName
// makes it the test's name too, so both are readable and the same in every
// build (a row without a PrintTo would be listed as its raw bytes).
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_ROW_NAME_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_ROW_NAME_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace zyntest {

// The name generator for INSTANTIATE_TEST_SUITE_P: the row as PrintTo prints
// it, with every character a test name cannot hold turned into '_'.
struct RowName {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& info) const {
    std::string name = testing::PrintToString(info.param);
    for (char& c : name) {
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    }
    return name;
  }
};

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_ROW_NAME_H
