#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "sonveil/tts/kokoro/mandarin/mandarin_number_normalizer.h"

namespace sonveil {
namespace {
namespace mandarin_number_normalizer_test {

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MandarinNumberNormalizerTest, Normalize) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"2024年5月6日", "二零二四年五月六日"},
      {"2024年5月6号", "二零二四年五月六日"},
      {"2024-05-06", "二零二四年五月六日"},
      {"2024/05/06", "二零二四年五月六日"},
      {"2024-05-06日", "二千零二十四-五-六日"},  // no word boundary before 日: integers only
      {"2024年5月", "二零二四年五月"},
      {"2024年", "二零二四年"},
      {"5月", "五月"},
      {"12:30", "十二点三十分"},
      {"08:05:09", "八点五分九秒"},
      {"12:00", "十二点零分"},
      {"99:99", "九十九点九十九分"},
      {"¥12.50", "十二点五元"},
      {"￥12.50", "十二点五元"},
      {"$3", "三美元"},
      {"€0.5", "零点五欧元"},
      {"£100", "一百英镑"},
      {"50%", "百分之五十"},
      {"3.5%", "百分之三点五"},
      {"3/4", "四分之三"},
      {"3.14", "三点一四"},
      {"10.0", "十"},
      {"0.05", "零点零五"},
      {"0", "零"},
      {"2", "二"},
      {"15", "十五"},
      {"007", "七"},
      {"100015", "十万零一十五"},
      {"9999999999999999", "九千九百九十九兆九千九百九十九亿九千九百九十九万九千九百九十九"},
      {"10000000000000000", "一" + repeated("零", 16)},
      {"12345678901234567890", "12345678901234567890"},  // beyond 64 bits
      {"-5", "-五"},
      {"１２", "１２"},  // full-width digits match \d but do not parse
      {"１.５", "一点五"},
      {"没有数字的句子", "没有数字的句子"},
      {"我有3个苹果和2.5斤梨", "我有三个苹果和二点五斤梨"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MandarinNumberNormalizer::normalize(c.in), c.out) << c.in;
}

TEST(MandarinNumberNormalizerTest, Cardinal) {
  const struct {
    std::int64_t n;
    const char* reading;
  } cases[] = {
      {10, "十"},
      {1001, "一千零一"},
      {1010, "一千零一十"},
      {1100, "一千一百"},
      {101, "一百零一"},
      {2024, "二千零二十四"},
      {100000001, "一亿零一"},
      {10005, "一万零五"},
      {110000, "十一万"},
      {-15, "负十五"},
      {std::numeric_limits<std::int64_t>::min(), "负九二二三三七二零三六八五四七七五八零八"},
  };
  for (const auto& c : cases) EXPECT_EQ(MandarinNumberNormalizer::cardinal(c.n), c.reading) << c.n;
}

TEST(MandarinNumberNormalizerTest, DecimalAndDigits) {
  EXPECT_EQ(MandarinNumberNormalizer::decimal("12.500"), "十二点五");
  EXPECT_EQ(MandarinNumberNormalizer::decimal("12.00"), "十二");
  EXPECT_EQ(MandarinNumberNormalizer::decimal(".5"), "点五");
  EXPECT_EQ(MandarinNumberNormalizer::decimal("1.2.3"), "一点二点三");  // one split only
  EXPECT_EQ(MandarinNumberNormalizer::decimal("99999999999999999999"), "九九九九九九九九九九九九九九九九九九九九");
  EXPECT_EQ(MandarinNumberNormalizer::digitString("-1.٣x"), "负一点三");  // Arabic-Indic three
  EXPECT_EQ(MandarinNumberNormalizer::intToHanzi("+7"), "七");
  EXPECT_EQ(MandarinNumberNormalizer::intToHanzi("-"), "-");
  EXPECT_EQ(MandarinNumberNormalizer::intToHanzi(""), "");
}

}  // namespace mandarin_number_normalizer_test
}  // namespace
}  // namespace sonveil
