// Numbers as trades write them, in Chinese and Japanese: shutter speeds, apertures, tyre sizes, oil
// grades, a variable's relation, ratios told by a word of proportion, angles with minutes,
// headings, amounts with a scale word before a unit, blood pressures; beside what stays.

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
  std::string fraction, tyreJoin, ratio, equals, less, point, degree;
  std::string ratioBefore, ratioAfter;        // 比例为, の割合
  std::string squareKilometres;               // km² as said
  std::string pressureJoin, millimetresOfMercury;
  std::string clockHour;                      // 点, 時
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
  return {"zh", zh::normalize, chineseSaid, "分之", "", "比", "等于", "小于", "点", "度", "比例为", "的比例",
          "平方千米", "比", "毫米汞柱", "点"};
}

TradeLanguage japanese() {
  return {"ja", ja::normalize, japaneseSaid, "分の", "の", "対", "イコール", "小なり", "点", "度", "比率は", "の割合",
          "平方キロメートル", "の", "ミリメートル水銀柱", "時"};
}

const std::vector<std::string> kDigitWords = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

void checkTrade(const TradeLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<testing::Variant> v;
  const std::vector<int> shutters = {30, 60, 125, 250, 500, 1000, 4000, 8000};
  for (int i = 0; i < 16; ++i) {
    const int shutter = shutters[static_cast<size_t>(pick(0, static_cast<int>(shutters.size()) - 1))];
    const std::string second = pick(0, 1) ? "s" : "秒";
    v.push_back({"shutter", "用1/" + std::to_string(shutter) + second + "。", "用" + l.said(shutter) + l.fraction + "一秒。"});
    const int stop = pick(1, 16);
    v.push_back({"aperture", "光圈f/" + std::to_string(stop) + "。", "光圈f" + l.said(stop) + "。"});
    const int width = pick(15, 32) * 10 + 5, aspect = pick(3, 8) * 5, rim = pick(13, 22);
    const std::string gap = pick(0, 1) ? " " : "";
    v.push_back({"tyre", "规格" + std::to_string(width) + "/" + std::to_string(aspect) + gap + "R" + std::to_string(rim) + "。",
                 "规格" + l.said(width) + l.tyreJoin + l.said(aspect) + gap + "R" + l.said(rim) + "。"});
    const int cold = pick(0, 4) * 5, hot = pick(2, 6) * 10;
    v.push_back({"oil", "用" + std::to_string(cold) + "W-" + std::to_string(hot) + "机油。",
                 "用" + (cold == 0 ? std::string("零") : l.said(cold)) + "W" + l.said(hot) + "机油。"});
    const int count = pick(20, 5000), hundredths = pick(1, 9);
    v.push_back({"relation", "样本n=" + std::to_string(count) + "。", "样本n" + l.equals + l.said(count) + "。"});
    v.push_back({"relation", "（p<0.0" + std::to_string(hundredths) + "）",
                 "（p" + l.less + "零" + l.point + "零" + kDigitWords[static_cast<size_t>(hundredths)] + "）"});
    const int a = pick(1, 9), b = pick(10, 99);
    v.push_back({"ratio", l.ratioBefore + std::to_string(a) + ":" + std::to_string(b) + "。",
                 l.ratioBefore + l.said(a) + l.ratio + l.said(b) + "。"});
    v.push_back({"ratio", "按" + std::to_string(a) + ":" + std::to_string(b) + l.ratioAfter,
                 "按" + l.said(a) + l.ratio + l.said(b) + l.ratioAfter});
    v.push_back({"ratio", "水泥" + std::to_string(a) + ":砂" + std::to_string(b) + l.ratioAfter,
                 "水泥" + l.said(a) + l.ratio + "砂" + l.said(b) + l.ratioAfter});
    const int degrees = pick(1, 89), minutes = pick(1, 59), seconds = pick(1, 59);
    v.push_back({"angle", "北纬" + std::to_string(degrees) + "°" + std::to_string(minutes) + "′。",
                 "北纬" + l.said(degrees) + "度" + l.said(minutes) + "分。"});
    v.push_back({"angle", "东经" + std::to_string(degrees + 90) + "°" + std::to_string(minutes) + "′" + std::to_string(seconds) + "″",
                 "东经" + l.said(degrees + 90) + "度" + l.said(minutes) + "分" + l.said(seconds) + "秒"});
    const int heading = pick(1, 99);
    const std::string written = (heading < 10 ? "00" : "0") + std::to_string(heading);
    v.push_back({"heading", "航向" + written + "°。", "航向" + testing::digitsSaid(written, kDigitWords) + l.degree + "。"});
    const int tens = pick(3, 9);
    v.push_back({"scaled", "约" + std::to_string(tens) + "." + std::to_string(hundredths) + "万km²。",
                 "约" + l.said(tens) + l.point + kDigitWords[static_cast<size_t>(hundredths)] + "万" + l.squareKilometres + "。"});
    const int high = pick(100, 180), low = pick(60, 99);
    v.push_back({"pressure", "血压" + std::to_string(high) + "/" + std::to_string(low) + "mmHg。",
                 "血压" + l.said(high) + l.pressureJoin + l.said(low) + l.millimetresOfMercury + "。"});
    v.push_back({"draw", "比分½-½。", "比分二" + l.fraction + "一" + l.ratio + "二" + l.fraction + "一。"});
    // What stays: a time of day, a fraction, a score, an angle in whole degrees.
    const int hour = pick(13, 23), minute = pick(10, 59);
    v.push_back({"stays", "会议" + std::to_string(hour) + ":" + std::to_string(minute) + "开始",
                 "会议" + l.said(hour) + l.clockHour + l.said(minute) + "分开始"});
    v.push_back({"stays", "约" + std::to_string(a) + "/" + std::to_string(a + 1) + "。",
                 "约" + l.said(a + 1) + l.fraction + l.said(a) + "。"});
    v.push_back({"stays", "约" + std::to_string(degrees) + "°。", "约" + l.said(degrees) + l.degree + "。"});
  }
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanTrade, ChineseNumbersAsTradesWriteThem) { checkTrade(chinese(), 101); }

TEST(HanTrade, JapaneseNumbersAsTradesWriteThem) { checkTrade(japanese(), 103); }

}  // namespace han_trade_test
}  // namespace
}  // namespace normwright::grammar
