// A span of months or days into the next year in Chinese and Japanese ("11月-次年3月"): the dash
// before the word of the year is the range's word, whichever dash is written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_year_ranges_test {

struct YearRangeLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::string rangeWord;               // 到, から
  std::vector<std::string> yearWords;  // the next or the same year
  std::vector<std::pair<std::string, std::string>> around;
};

YearRangeLanguage chinese() {
  return {"zh",
          zh::normalize,
          "到",
          {"次年", "翌年", "来年", "明年"},
          {{"移栽最好在", "之间进行。"}, {"供暖期为", "。"}, {"", "，共五个月"}, {"展期：", ""}}};
}

YearRangeLanguage japanese() {
  return {"ja",
          ja::normalize,
          "から",
          {"翌年", "来年", "同年"},
          {{"見頃は", "です。"}, {"期間：", ""}, {"", "の間、休業します。"}, {"工事は", "まで続きます。"}}};
}

void checkYearRanges(const YearRangeLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  const auto said = [&](int v) { return testing::spellOut(l.code, "%spellout-numbering", v); };
  const std::vector<std::string> dashes = {"-", "–", "—", "～", "〜", "~"};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 24; ++i) {
    const int from = pick(8, 12), to = pick(1, 5), day = pick(1, 28), endDay = pick(1, 28);
    const std::string& dash = dashes[static_cast<size_t>(i) % dashes.size()];
    const std::string& year = l.yearWords[static_cast<size_t>(i) % l.yearWords.size()];
    const auto& [before, after] = l.around[static_cast<size_t>(i) % l.around.size()];
    v.push_back({"months", before + std::to_string(from) + "月" + dash + year + std::to_string(to) + "月" + after,
                 before + said(from) + "月" + l.rangeWord + year + said(to) + "月" + after});
    v.push_back({"days",
                 before + std::to_string(from) + "月" + std::to_string(day) + "日" + dash + year + std::to_string(to) +
                     "月" + std::to_string(endDay) + "日" + after,
                 before + said(from) + "月" + said(day) + "日" + l.rangeWord + year + said(to) + "月" + said(endDay) +
                     "日" + after});
  }
  // A year word after a space or a word keeps its text; a number's minus stays one.
  v.push_back({"stays", l.yearWords[0] + "-5", l.yearWords[0] + l.normalize("-5")});
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanYearRanges, ChineseRangeIntoTheNextYear) { checkYearRanges(chinese(), 113); }

TEST(HanYearRanges, JapaneseRangeIntoTheNextYear) { checkYearRanges(japanese(), 117); }

}  // namespace han_year_ranges_test
}  // namespace
}  // namespace normwright::grammar
