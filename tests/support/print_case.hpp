#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Table-driven tests give each case a `label`; these show that label, not the
// case's bytes, in test names, listings and failure messages.
namespace vexlat::testsupport {

template <class Case>
concept LabelledCase = requires(const Case& c) { std::string(c.label); };

// gtest finds it through a using-declaration in the case's own namespace:
//   using vexlat::testsupport::PrintTo;
template <LabelledCase Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.label;
}

// The last argument of INSTANTIATE_TEST_SUITE_P: names each test by its case's label.
struct CaseLabel {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.label);
  }
};

}  // namespace vexlat::testsupport
