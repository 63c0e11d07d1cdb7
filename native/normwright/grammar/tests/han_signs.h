#pragma once

// Checks shared by the Chinese and Japanese tests, each over a language's own table: units after
// numbers of every shape, and signs of comparing wherever they stand.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace normwright::grammar::testing {

using SaidTable = std::vector<std::pair<std::string, std::string>>;

// Each unit after a whole and a decimal number: the number said as alone, then the unit's word.
inline void expectUnitsAfterNumbers(std::string (*normalize)(std::string_view), const SaidTable& units) {
  for (const auto& [unit, said] : units) {
    for (const std::string number : {"5", "20", "1.5", "330"}) {
      EXPECT_EQ(normalize(number + unit), normalize(number) + said) << number << unit;
    }
  }
}

// Each sign before a number, between numbers, after a measure and between letters.
inline void expectSignsOfComparing(std::string (*normalize)(std::string_view), const SaidTable& signs) {
  for (const auto& [sign, said] : signs) {
    for (const std::string number : {"3", "30", "2.54", "100"}) {
      EXPECT_EQ(normalize(sign + number), said + normalize(number)) << sign << number;
      EXPECT_EQ(normalize("1" + sign + number), normalize("1") + said + normalize(number)) << sign << number;
      EXPECT_EQ(normalize(number + "cm" + sign + "1"), normalize(number + "cm") + said + normalize("1")) << sign << number;
    }
    EXPECT_EQ(normalize("A" + sign + "B"), "A" + said + "B") << sign;
  }
}

}  // namespace normwright::grammar::testing
