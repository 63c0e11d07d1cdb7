#include "normwright/text/unicode_text.h"

#include <gtest/gtest.h>

#include "normwright/text/wide_integer.h"

namespace normwright::text {
namespace {
namespace unicode_text_test {

TEST(UnicodeText, TrimsAndSplitsAtEveryWhiteSpaceCharacter) {
  const std::string all_spaces =
      "\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2005\u200a\u2028\u2029\u202f\u205f\u3000";
  EXPECT_EQ(trim_white_space(all_spaces + "a b" + all_spaces), "a b");
  EXPECT_EQ(split_white_space("a" + all_spaces + "b"), (std::vector<std::string_view>{"a", "b"}));
  // Zero-width space and the byte-order mark are not White_Space.
  EXPECT_EQ(trim_white_space("\u200bx\ufeff"), "\u200bx\ufeff");
  EXPECT_TRUE(trim_white_space(all_spaces).empty());
}

TEST(UnicodeText, MalformedBytesAreOrdinaryCharacters) {
  const std::string bad = "\xff a \xe2\x80";  // stray byte, then a cut three-byte sequence
  EXPECT_EQ(split_white_space(bad), (std::vector<std::string_view>{"\xff", "a", "\xe2\x80"}));
  EXPECT_EQ(trim_white_space(" \xc2"), "\xc2");
  EXPECT_EQ(decode_at("\xe2\x80\x93", 0).value, 0x2013u);
  EXPECT_EQ(decode_at("\xc0\x80", 0).value, 0xFFFDu);  // overlong form
  EXPECT_EQ(decode_before("a\xe2\x80\x93", 4).length, 3u);
  EXPECT_EQ(decode_before("\x80\x80\x80\x80\x80", 5).length, 1u);
}

TEST(UnicodeText, FullLowerCasingAndUpperCaseLetters) {
  EXPECT_EQ(to_lower_full("ABC D\u00c9J\u00c0"), "abc d\u00e9j\u00e0");
  EXPECT_EQ(to_lower_full("\u0130"), "i\u0307");  // one character becomes two
  EXPECT_EQ(to_lower_full("\u1e9e"), "\u00df");
  EXPECT_TRUE(is_upper_case_letter(U'\u00c9'));
  EXPECT_TRUE(is_upper_case_letter(U'\u0416'));
  EXPECT_FALSE(is_upper_case_letter(U'\u00e9'));
  EXPECT_FALSE(is_upper_case_letter(U'1'));
}

TEST(WideInteger, ParsesAndPrintsAtTheBoundaries) {
  EXPECT_EQ(to_decimal(kUint128Max), "340282366920938463463374607431768211455");
  EXPECT_EQ(to_decimal(kInt128Min), "-170141183460469231731687303715884105728");
  EXPECT_EQ(parse_u128_digits("340282366920938463463374607431768211455"), kUint128Max);
  EXPECT_FALSE(parse_u128_digits("340282366920938463463374607431768211456"));
  EXPECT_EQ(parse_i128_digits("000170141183460469231731687303715884105727"), kInt128Max);
  EXPECT_FALSE(parse_i128_digits("170141183460469231731687303715884105728"));
  EXPECT_FALSE(parse_u128_digits(""));
  EXPECT_FALSE(parse_u128_digits("1 2"));

  EXPECT_EQ(parse_i64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parse_i64("+9223372036854775807"), INT64_MAX);
  EXPECT_FALSE(parse_i64("9223372036854775808"));
  for (const char* bad : {"", "-", "+", "--1", "1-", " 1", "1.0"}) EXPECT_FALSE(parse_i64(bad)) << bad;

  EXPECT_FALSE(checked_add(kInt128Max, 1));
  EXPECT_FALSE(checked_mul(kInt128Max / 2 + 1, 2));
  EXPECT_EQ(checked_mul(kInt128Max / 2, 2), kInt128Max - 1);
  EXPECT_FALSE(narrow_to_i64(static_cast<int128>(INT64_MAX) + 1));
}

}  // namespace unicode_text_test
}  // namespace
}  // namespace normwright::text
