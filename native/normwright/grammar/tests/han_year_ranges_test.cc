// A span of months or days into the next year in Chinese and Japanese ("11月-次年3月"): the dash
// before the word of the year is the range's word, whichever dash is written; so is the dash from a
// date with its year to a month and day ("2024.5.10—6.30").

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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
  // A date with its year to a month and day written with the same mark: two dates, padded or not.
  const std::vector<std::string> marks = {".", "/", "-"}, waves = {"—", "～", "〜", "~", "–"};
  const auto padded = [](int v, bool pad) { return (pad && v < 10 ? "0" : "") + std::to_string(v); };
  for (int i = 0; i < 30; ++i) {
    const int year = pick(1990, 2035), month = pick(1, 11), day = pick(1, 28), toMonth = pick(month, 12),
              toDay = pick(1, 30);
    const std::string& mark = marks[static_cast<size_t>(i) % marks.size()];
    const std::string& wave = waves[static_cast<size_t>(i) % waves.size()];
    const bool pad = i % 4 == 0;
    const auto& [before, after] = l.around[static_cast<size_t>(i) % l.around.size()];
    v.push_back({"dated",
                 before + std::to_string(year) + mark + padded(month, pad) + mark + padded(day, pad) + wave +
                     padded(toMonth, pad) + mark + padded(toDay, pad) + after,
                 before + l.normalize(std::to_string(year) + "年") + said(month) + "月" + said(day) + "日" +
                     l.rangeWord + said(toMonth) + "月" + said(toDay) + "日" + after});
  }
  // Decimals and the year's date alone stay what they are.
  v.push_back({"stays", "1.5-2.5", l.normalize("1.5") + l.rangeWord + l.normalize("2.5")});
  v.push_back({"stays", "2024.5.10", l.normalize("2024年") + said(5) + "月" + said(10) + "日"});
  // A year word after a space or a word keeps its text; a number's minus stays one.
  v.push_back({"stays", l.yearWords[0] + "-5", l.yearWords[0] + l.normalize("-5")});
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanYearRanges, ChineseRangeIntoTheNextYear) { checkYearRanges(chinese(), 113); }

TEST(HanYearRanges, JapaneseRangeIntoTheNextYear) { checkYearRanges(japanese(), 117); }

// Two years of any century joined by a hyphen ("（1867-1916）", a life's span) are a range of
// years in Japanese, said as the numbers with から, as a wave dash joins them; two groups of four
// digits that are no years ("0120-3456", "5678-1234") stay a code's.
TEST(HanYearRanges, JapaneseSpanOfYearsWithAHyphen) {
  testing::CasePicker pick{1867};
  const auto said = [](int v) { return testing::spellOut("ja", "%spellout-numbering", v); };
  const std::vector<std::pair<std::string, std::string>> around = {
      {"夏目漱石（", "）は作家です。"}, {"在位は", "年。"}, {"", ""}, {"記録は", "の分です。"}};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 24; ++i) {
    const int from = pick(1000, 2030), to = std::min(2099, from + pick(1, 80));
    const auto& [before, after] = around[static_cast<size_t>(i) % around.size()];
    v.push_back({"years", before + std::to_string(from) + "-" + std::to_string(to) + after,
                 before + said(from) + "から" + said(to) + after});
  }
  v.push_back({"code", "5678-1234", "五六七八の一二三四"});
  testing::expectVariants("ja", v, ja::normalize);
}

}  // namespace han_year_ranges_test
}  // namespace
}  // namespace normwright::grammar
