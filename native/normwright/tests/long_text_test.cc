#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "normwright/normwright.h"

namespace {
namespace long_text_test {

std::optional<std::string> take(char* result) {
  if (result == nullptr) return std::nullopt;
  std::string copy(result);
  nemo_free_string(result);
  return copy;
}

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) {
    if (i > 0) out += ' ';
    out += piece;
  }
  return out;
}

// 8,000 numbers (about 45 KB) through both roads of the exported interface: every one read.
TEST(LongText, EightThousandNumbersThroughBothRoads) {
  std::string numerals;
  for (int i = 0; i < 8000; ++i) {
    if (i > 0) numerals += ' ';
    numerals += std::to_string(100 + (i * 7919) % 900);
  }
  // Written figures stay figures on the spoken-to-written road.
  EXPECT_EQ(take(nemo_normalize_sentence(numerals.c_str())), numerals);
  EXPECT_EQ(take(nemo_normalize_sentence(repeated("one hundred and five", 2000).c_str())),
            repeated("105", 2000));

  const std::optional<std::string> spoken = take(nemo_tn_fst(numerals.c_str(), "en"));
  ASSERT_TRUE(spoken.has_value());
  const std::string start = "one hundred eight hundred and nineteen six hundred and thirty eight ";
  EXPECT_EQ(spoken->substr(0, start.size()), start);
  EXPECT_EQ(spoken->find_first_of("0123456789"), std::string::npos);
}

}  // namespace long_text_test
}  // namespace
