// Names for the rows of a parameterised table, as GoogleTest and CTest show them: the row's own
// words with each run of other bytes made one underscore, so that a failing row is found by the
// words of the table ("file to pipe, 0x1A inside the data" -> file_to_pipe_0x1A_inside_the_data).
#ifndef MIXCALC_TESTS_SUPPORT_ROW_NAME_H_
#define MIXCALC_TESTS_SUPPORT_ROW_NAME_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mixcalc::testing {

inline std::string row_name(std::string_view words) {
  std::string name;
  bool separate = false;
  for (const char c : words) {
    const bool word_byte =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!word_byte) {
      separate = !name.empty();
      continue;
    }
    if (separate) name += '_';
    separate = false;
    name += c;
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P, where each row has a `name`.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return row_name(info.param.name);
  }
};

// For rows combined with a second table, such as a run and the handles it runs through.
struct PairName {
  template <class First, class Second>
  std::string operator()(const ::testing::TestParamInfo<std::tuple<First, Second>>& info) const {
    return row_name(std::get<0>(info.param).name) + "__" + row_name(std::get<1>(info.param).name);
  }
};

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_ROW_NAME_H_
