#include "normwright/tn/en/number_words.h"

#include <gtest/gtest.h>

#include "normwright/tn/en/cardinal.h"
#include "normwright/tn/en/measure.h"
#include "normwright/text/testing/class_table.h"

namespace normwright::tn::en {
namespace {
namespace number_words_test {

using testing::expect_class_table;
using testing::repeat_word;

const char* const kInt64MinWords =
    "minus nine quintillion two hundred twenty three quadrillion three hundred seventy two "
    "trillion thirty six billion eight hundred fifty four million seven hundred seventy five "
    "thousand eight hundred eight";

TEST(NumberWords, ChunkAndPlainReadings) {
  const std::pair<std::uint32_t, const char*> chunks[] = {
      {0, ""}, {7, "seven"}, {40, "forty"}, {42, "forty two"}, {110, "one hundred ten"},
      {305, "three hundred five"}, {999, "nine hundred ninety nine"}};
  for (const auto& [n, words] : chunks) EXPECT_EQ(chunk_to_words(n), words) << n;

  const std::pair<std::int64_t, const char*> plain[] = {
      {0, "zero"}, {13, "thirteen"}, {105, "one hundred five"}, {1005, "one thousand five"},
      {2019, "two thousand nineteen"}, {1000000, "one million"},
      {2500000, "two million five hundred thousand"}, {7000000000, "seven billion"},
      {-42, "minus forty two"}, {INT64_MIN, kInt64MinWords},
      {INT64_MAX,
       "nine quintillion two hundred twenty three quadrillion three hundred seventy two trillion "
       "thirty six billion eight hundred fifty four million seven hundred seventy five thousand "
       "eight hundred seven"}};
  for (const auto& [n, words] : plain) EXPECT_EQ(number_to_words(n), words) << static_cast<long long>(n);
}

TEST(NumberWords, AndReadingAndDigitSpelling) {
  const std::pair<std::uint64_t, const char*> with_and[] = {
      {0, "zero"}, {105, "one hundred and five"}, {100, "one hundred"},
      {250, "two hundred and fifty"}, {1005, "one thousand five"}, {1050, "one thousand fifty"},
      {1105, "one thousand one hundred and five"}, {105000, "one hundred five thousand"},
      {105105, "one hundred five thousand one hundred and five"}, {1000000, "one million"}};
  for (const auto& [n, words] : with_and) EXPECT_EQ(number_to_words_and(n), words) << n;

  const text::uint128 e21 = static_cast<text::uint128>(1000000000000000000ULL) * 1000;
  EXPECT_EQ(number_to_words_and(e21 - 1),
            "nine hundred ninety nine quintillion nine hundred ninety nine quadrillion nine hundred "
            "ninety nine trillion nine hundred ninety nine billion nine hundred ninety nine million "
            "nine hundred ninety nine thousand nine hundred and ninety nine");
  // No scale word above quintillion: from 10^21 on the digits are read one by one.
  EXPECT_EQ(number_to_words_and(e21), "one " + repeat_word("zero", 21));
  EXPECT_EQ(number_to_words_and(text::kUint128Max),
            spell_digits("340282366920938463463374607431768211455"));

  EXPECT_EQ(spell_digits("0123"), "zero one two three");
  EXPECT_EQ(spell_digits("4-5"), "four five");
  EXPECT_EQ(spell_digits("abc"), "");
}

TEST(CardinalClass, WrittenIntegers) {
  const std::string spelled_max = spell_digits("340282366920938463463374607431768211455");
  const std::string zeros21 = "one " + repeat_word("zero", 21);
  expect_class_table(cardinal::parse, {
      {"1000", "one thousand"},
      {"1001", "one thousand one"},
      {"1100", "one thousand one hundred"},
      {"1101", "one thousand one hundred and one"},
      {"2024", "two thousand twenty four"},
      {"10,000", "ten thousand"},
      {"10000", "one zero zero zero zero"},
      {"1,2,3", "one hundred and twenty three"},
      {"007", "zero zero seven"},
      {"00", "zero zero"},
      {"0,007", "seven"},
      {"0", "zero"},
      {"-0", "minus zero"},
      {"-12345", "minus twelve thousand three hundred and forty five"},
      {" 42 ", "forty two"},
      {"\u3000105\t", "one hundred and five"},
      {"9223372036854775807", "nine two two three three seven two zero three six eight five four seven seven five eight zero seven"},
      {"-9223372036854775808",
       "minus nine quintillion two hundred twenty three quadrillion three hundred seventy two "
       "trillion thirty six billion eight hundred fifty four million seven hundred seventy five "
       "thousand eight hundred and eight"},
      {"-12345678901234567890",
       "minus twelve quintillion three hundred forty five quadrillion six hundred seventy eight "
       "trillion nine hundred one billion two hundred thirty four million five hundred sixty "
       "seven thousand eight hundred and ninety"},
      {"1,000,000,000,000,000,000,000", zeros21.c_str()},
      {"-1" + std::string(38, '0'), ("minus one " + repeat_word("zero", 38)).c_str()},
      {"340,282,366,920,938,463,463,374,607,431,768,211,455", spelled_max.c_str()},
      {"340,282,366,920,938,463,463,374,607,431,768,211,456", nullptr},
      {"4 2", nullptr},
      {"12a", nullptr},
      {"--5", nullptr},
      {"+5", nullptr},
      {"1.5", nullptr},
      {"-", nullptr},
      {",", nullptr},
      {"", nullptr},
      {"  ", nullptr},
  });
}

TEST(MeasureClass, QuantitiesBeyondTheScaleWordsAreSpelled) {
  EXPECT_EQ(measure::parse("1,000,000,000,000,000,000,000 km"),
            "one " + repeat_word("zero", 21) + " kilometers");
  EXPECT_EQ(measure::parse("340282366920938463463374607431768211455 kg"),
            spell_digits("340282366920938463463374607431768211455") + " kilograms");
  EXPECT_FALSE(measure::parse("340282366920938463463374607431768211456 kg"));
}

}  // namespace number_words_test
}  // namespace
}  // namespace normwright::tn::en
