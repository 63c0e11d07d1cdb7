// Measures as trades write them, in Chinese and Japanese: blood pressures, microlitres, amperes, a
// product of three sides, amounts with a scale word before a unit, a unit per a unit's symbol, the
// time from a launch, a price per a unit's symbol; beside the times, fractions and angles that stay.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_trade_test {

struct TradeLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::string (*said)(int);
  std::string fraction, degree, clockHour;
  std::string pressureJoin, millimetresOfMercury;
  std::string microlitres, amperes;          // amperes: empty where "A" after a number is no unit (5A级)
  std::string times, centimetres;            // a product of three sides: empty where another test has it
  std::string kilometres, squareKilometres, milligrams, perMillilitre, perKilogram;
  std::string launchPlus, launchMinus;       // T+, T- before the time from a launch
};

std::string chineseSaid(int v) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  // Two thousand and twenty thousand are 两千, 两万 as the grammar counts them.
  for (const char* two : {"二千", "二万"}) {
    if (text.rfind(two, 0) == 0) text.replace(0, 3, "两");
  }
  for (size_t at; (at = text.find("万二千")) != std::string::npos;) text.replace(at + 3, 3, "两");
  return text;
}

std::string japaneseSaid(int v) { return testing::spellOut("ja", "%spellout-numbering", v); }

TradeLanguage chinese() {
  return {"zh", zh::normalize, chineseSaid, "分之", "度", "点", "比", "毫米汞柱", "微升", "", "", "",
          "千米", "平方千米", "毫克", "每毫升", "每千克", "加", "减"};
}

TradeLanguage japanese() {
  return {"ja", ja::normalize, japaneseSaid, "分の", "度", "時", "の", "ミリメートル水銀柱", "マイクロリットル", "アンペア", "かける",
          "センチメートル", "キロメートル", "平方キロメートル", "ミリグラム", "毎ミリリットル", "毎キログラム", "プラス", "マイナス"};
}


void checkTrade(const TradeLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const std::vector<int> shutters = {30, 60, 125, 250, 500, 1000, 4000, 8000};
  for (int i = 0; i < 16; ++i) {
    const int high = pick(100, 180), low = pick(60, 99);
    v.push_back({"pressure", "血压" + std::to_string(high) + "/" + std::to_string(low) + "mmHg。",
                 "血压" + l.said(high) + l.pressureJoin + l.said(low) + l.millimetresOfMercury + "。"});
    const int volume = pick(1, 500), current = pick(1, 60);
    v.push_back({"unit", "加" + std::to_string(volume) + "\xC2\xB5l。", "加" + l.said(volume) + l.microlitres + "。"});
    v.push_back({"unit", "加" + std::to_string(volume) + "\xCE\xBCL。", "加" + l.said(volume) + l.microlitres + "。"});
    if (!l.amperes.empty()) v.push_back({"unit", "约" + std::to_string(current) + "A。", "约" + l.said(current) + l.amperes + "。"});
    if (!l.times.empty()) {
      const int a = pick(3, 90), b = pick(3, 90), c = pick(3, 90);
      v.push_back({"product", std::to_string(a) + "×" + std::to_string(b) + "×" + std::to_string(c) + "cm。",
                   l.said(a) + l.times + l.said(b) + l.times + l.said(c) + l.centimetres + "。"});
    }
    // An amount with a scale word before its unit, written as a decimal or with the groups after it.
    const int tens = pick(1, 9), hundredths = pick(1, 9), rest = pick(1000, 9999);
    v.push_back({"scaled", "约" + std::to_string(tens) + "." + std::to_string(hundredths) + "万km²。",
                 "约" + l.said(tens) + "点" + l.said(hundredths) + "万" + l.squareKilometres + "。"});
    v.push_back({"scaled", "跑了" + std::to_string(tens) + "万" + std::to_string(rest / 1000) + "," + std::to_string(rest).substr(1) + "km。",
                 "跑了" + l.said(tens * 10000 + rest) + l.kilometres + "。"});
    // The amount before the scale word may carry its thousands comma, which is not said.
    const int grouped = pick(1001, 9999);
    const std::string withComma = std::to_string(grouped / 1000) + "," + std::to_string(grouped).substr(1);
    v.push_back({"scaled", "高达" + withComma + "万km。", "高达" + l.said(grouped) + "万" + l.kilometres + "。"});
    v.push_back({"scaled", withComma + "万km²，", l.said(grouped) + "万" + l.squareKilometres + "，"});
    v.push_back({"stays", "约" + withComma + ",000km。", "约" + l.said(grouped * 1000) + l.kilometres + "。"});
    v.push_back({"per", "配制" + std::to_string(volume) + "mg/ml的", "配制" + l.said(volume) + l.milligrams + l.perMillilitre + "的"});
    v.push_back({"per", "按" + std::to_string(volume) + "mg/kg给药", "按" + l.said(volume) + l.milligrams + l.perKilogram + "给药"});
    const int mm = pick(1, 59), ss = pick(1, 59);
    const auto two = [](int x) { return (x < 10 ? "0" : "") + std::to_string(x); };
    v.push_back({"launch", "点火后T+00:" + two(mm) + ":" + two(ss) + "，",
                 "点火后T" + l.launchPlus + l.said(mm) + "分" + l.said(ss) + "秒，"});
    v.push_back({"launch", "T-01:" + two(mm) + ":" + two(ss) + "，",
                 "T" + l.launchMinus + l.said(1) + (l.code == std::string("zh") ? "小时" : "時間") + l.said(mm) + "分" + l.said(ss) + "秒，"});
    // What stays: a time of day, a fraction, an angle in whole degrees.
    const int hour = pick(13, 23), minute = pick(10, 59), a = pick(1, 9), degrees = pick(1, 89);
    v.push_back({"stays", "会议" + std::to_string(hour) + ":" + std::to_string(minute) + "开始",
                 "会议" + l.said(hour) + l.clockHour + l.said(minute) + "分开始"});
    v.push_back({"stays", "约" + std::to_string(a) + "/" + std::to_string(a + 1) + "。",
                 "约" + l.said(a + 1) + l.fraction + l.said(a) + "。"});
    v.push_back({"stays", "约" + std::to_string(degrees) + "°。", "约" + l.said(degrees) + l.degree + "。"});
  }
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanTrade, ChineseMeasuresAsTradesWriteThem) { checkTrade(chinese(), 101); }

TEST(HanTrade, JapaneseMeasuresAsTradesWriteThem) { checkTrade(japanese(), 103); }

// "0.3779元/kWh", "12块/m", "5元/t": a price per any unit of the table is 每 that unit, at any
// place of the sentence; a slash between numbers stays a fraction.
TEST(HanTrade, ChinesePricesPerAUnitSymbol) {
  testing::CasePicker pick{107};
  const std::vector<std::pair<std::string, std::string>> units = {{"kWh", "千瓦时"}, {"m", "米"},      {"km", "千米"},
                                                                  {"t", "吨"},       {"L", "升"},      {"kg", "千克"},
                                                                  {"h", "小时"},     {"MWh", "兆瓦时"}};
  const std::vector<std::pair<std::string, std::string>> around = {
      {"上网电价", "。"}, {"", "，"}, {"单价约", ""}, {"按", "计费"}};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 24; ++i) {
    const auto& [symbol, unit] = units[static_cast<size_t>(i) % units.size()];
    const auto& [before, after] = around[static_cast<size_t>(pick(0, 3))];
    const int whole = pick(3, 99), tenths = pick(1, 9);
    const std::string money = i % 3 == 0 ? "块" : "元";
    v.push_back({"whole", before + std::to_string(whole) + money + "/" + symbol + after,
                 before + chineseSaid(whole) + money + "每" + unit + after});
    v.push_back({"decimal", before + "0." + std::to_string(tenths) + "5" + money + "/" + symbol + after,
                 before + "零点" + chineseSaid(tenths) + "五" + money + "每" + unit + after});
  }
  v.push_back({"stays", "约3/4。", "约四分之三。"});
  testing::expectVariants("zh", v, zh::normalize);
}

// "3-5万", "1.5～2億円", "8000-12000元": a range whose scale word is written once, after the second
// end, and a range from four digits to five before what it counts, said with the range's word at
// any place of the sentence; a number alone with its scale stays one.
void checkScaledRanges(const TradeLanguage& l, const std::string& to, const std::vector<std::string>& scales,
                       const std::string& money, const std::vector<std::string>& before, uint64_t seed) {
  testing::CasePicker pick{seed};
  const std::vector<std::pair<std::string, std::string>> around = {
      {before[0], ""}, {before[1], "。"}, {"", money}, {before[0], money + "，"}};
  const std::vector<std::string> dashes = {"-", "～", "\u2013"};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 24; ++i) {
    const int a = pick(3, 50), b = a + pick(1, 40), tenths = pick(1, 9);
    const std::string& scale = scales[static_cast<size_t>(i) % scales.size()];
    const std::string& dash = dashes[static_cast<size_t>(i) % dashes.size()];
    const auto& [lead, after] = around[static_cast<size_t>(i / 3) % around.size()];
    v.push_back({"whole", lead + std::to_string(a) + dash + std::to_string(b) + scale + after,
                 lead + l.said(a) + to + l.said(b) + scale + after});
    v.push_back({"decimal",
                 lead + std::to_string(a) + "." + std::to_string(tenths) + dash + std::to_string(b) + scale + after,
                 lead + l.said(a) + "点" + l.said(tenths) + to + l.said(b) + scale + after});
    const int low = pick(1000, 9999), high = pick(10000, 99999);
    v.push_back({"four to five digits", lead + std::to_string(low) + dash + std::to_string(high) + money,
                 lead + l.said(low) + to + l.said(high) + money});
  }
  v.push_back({"stays", before[1] + "5" + scales[0] + "。", before[1] + l.said(5) + scales[0] + "。"});
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanTrade, ChineseRangesWithTheScaleOnce) {
  checkScaledRanges(chinese(), "到", {"万", "亿"}, "元", {"预算", "约"}, 109);
}

TEST(HanTrade, JapaneseRangesWithTheScaleOnce) {
  checkScaledRanges(japanese(), "から", {"万", "億"}, "円", {"予算", "約"}, 113);
}

}  // namespace han_trade_test
}  // namespace
}  // namespace normwright::grammar
