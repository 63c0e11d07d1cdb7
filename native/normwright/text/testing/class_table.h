#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace normwright::testing {

// One row of a class table: the class's reading of `input`, or no match when `expected` is null.
struct ClassCase {
  std::string input;
  const char* expected;
};

template <typename Parse>
void expect_class_table(Parse parse, const std::vector<ClassCase>& cases) {
  for (const ClassCase& c : cases) {
    const std::optional<std::string> got = parse(std::string_view(c.input));
    if (c.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << "'" << c.input << "' gave '" << got.value_or("") << "'";
    } else {
      EXPECT_EQ(got.value_or("<no match>"), c.expected) << "input '" << c.input << "'";
    }
  }
}

inline std::string repeat_word(std::string_view word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    if (i > 0) out += ' ';
    out += word;
  }
  return out;
}

}  // namespace normwright::testing
