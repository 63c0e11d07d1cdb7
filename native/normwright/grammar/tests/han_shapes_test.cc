// Numbers whose shape tells what they are, in Chinese and Japanese: shutter times, apertures, tyre
// sizes, oil grades, a variable's relation, ratios told by a word of proportion, angles with
// minutes, headings, a drawn game, a fertiliser's three numbers, seasons; generated over their
// values and written forms, beside the ranges, fractions, dates, times and scores written with the
// same marks, which stay what they are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_shapes_test {

struct ShapeLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::string (*said)(int);
  std::string fraction, tyreJoin, ratio, degree, rangeWord, clockHour;
  std::string equals, less, greater;
  std::string ratioBefore, ratioAfter;  // 比例为, の割合
  std::string gradeAfter;               // what follows a fertiliser's grade ("复合肥", "の化成肥料")
  bool seasons;                         // "2024/25" said as two years
  std::string codeZero, codeJoin;       // a code's zero and what is said between its groups
  std::string year;                     // "2025年" as said
  std::string scoreBefore, scoreWord;   // a score's word before it and said between its goals
  std::string telephoneJoin;            // said between a telephone number's groups
  bool tyreDigits;                      // a tyre's width and aspect said digit by digit
};

std::string chineseSaid(int v) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  // Two thousand and twenty thousand are 两千, 两万 as the grammar counts them.
  for (const char* two : {"二千", "二万"}) {
    if (text.rfind(two, 0) == 0) text.replace(0, 3, "两");
  }
  return text;
}

std::string japaneseSaid(int v) { return testing::spellOut("ja", "%spellout-numbering", v); }

ShapeLanguage chinese() {
  return {"zh",         zh::normalize, chineseSaid, "分之",   "",       "比",     "度", "到", "点",
          "等于",       "小于",        "大于",      "比例为", "的比例", "复合肥", true, "零", "",
          "二零二五年", "比分为",      "比",        "",       true};
}

ShapeLanguage japanese() {
  return {"ja",   ja::normalize, japaneseSaid,   "分の",     "の",     "対",     "度",         "から",
          "時",   "イコール",    "小なり",       "大なり",   "比率は", "の割合", "の化成肥料", false,
          "ゼロ", "の",          "二千二十五年", "スコアは", "対",     "の",     false};
}

const std::vector<std::string> kDigitWords = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

std::string num(int v) { return std::to_string(v); }

void checkShapes(const ShapeLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  const auto said = l.said;
  const auto zeroOr = [&](int v) { return v == 0 ? std::string("零") : said(v); };
  std::vector<testing::Variant> v;
  const std::vector<int> shutters = {8, 15, 30, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  for (int i = 0; i < 24; ++i) {
    const int shutter = shutters[static_cast<size_t>(pick(0, static_cast<int>(shutters.size()) - 1))];
    const std::string second = std::vector<std::string>{"s", " s", "秒"}[static_cast<size_t>(pick(0, 2))];
    v.push_back({"shutter", "用1/" + num(shutter) + second + "。", "用" + said(shutter) + l.fraction + "一秒。"});
    const int stop = pick(1, 22), tenth = pick(1, 9);
    const std::string f = pick(0, 1) ? "f" : "F";
    v.push_back({"aperture", "光圈" + f + "/" + num(stop) + "。", "光圈" + f + said(stop) + "。"});
    v.push_back({"aperture", f + "/" + num(stop) + "." + num(tenth) + "、",
                 f + said(stop) + "点" + kDigitWords[static_cast<size_t>(tenth)] + "、"});
    const int width = pick(15, 32) * 10 + 5, aspect = pick(6, 16) * 5, rim = pick(13, 22), load = pick(70, 120);
    const std::string gap = pick(0, 1) ? " " : "", z = pick(0, 3) ? "" : "Z";
    const std::string speed = std::string(1, "HTVWY"[pick(0, 4)]);
    // Chinese says the width and the aspect digit by digit, as a code's.
    const auto side = [&](int value) {
      if (!l.tyreDigits) return said(value);
      std::string out;
      for (const char ch : num(value)) out += ch == '0' ? l.codeZero : kDigitWords[static_cast<size_t>(ch - '0')];
      return out;
    };
    v.push_back({"tyre", "规格" + num(width) + "/" + num(aspect) + gap + z + "R" + num(rim) + "。",
                 "规格" + side(width) + l.tyreJoin + side(aspect) + gap + z + "R" + said(rim) + "。"});
    v.push_back({"tyre", num(width) + "/" + num(aspect) + " R" + num(rim) + " " + num(load) + speed + "。",
                 side(width) + l.tyreJoin + side(aspect) + " R" + said(rim) + " " + said(load) + speed + "。"});
    const int tyres = 3 + rim % 7;
    v.push_back({"tyre", "换" + num(tyres) + "条" + num(width) + "/" + num(aspect) + z + "R" + num(rim) + "的轮胎",
                 "换" + said(tyres) + "条" + side(width) + l.tyreJoin + side(aspect) + z + "R" + said(rim) + "的轮胎"});
    const int cold = pick(0, 5) * 5, hot = std::vector<int>{8, 12, 16, 20, 30, 40, 50, 60}[static_cast<size_t>(pick(0, 7))];
    v.push_back({"oil", "用" + num(cold) + "W-" + num(hot) + "机油。", "用" + zeroOr(cold) + "W" + said(hot) + "机油。"});
    const int count = pick(20, 999), thousands = pick(1, 9), hundredths = pick(1, 9);
    const std::string letter = pick(0, 1) ? "n" : "N";
    v.push_back({"relation", "样本" + letter + "=" + num(count) + "。", "样本" + letter + l.equals + said(count) + "。"});
    v.push_back({"relation", "样本" + letter + "=" + num(thousands) + ",2" + num(count % 10) + "0。",
                 "样本" + letter + l.equals + said(thousands * 1000 + 200 + count % 10 * 10) + "。"});
    v.push_back({"relation", "（p<0.0" + num(hundredths) + "）",
                 "（p" + l.less + "零点零" + kDigitWords[static_cast<size_t>(hundredths)] + "）"});
    v.push_back({"relation", "（P>0." + num(hundredths) + "）",
                 "（P" + l.greater + "零点" + kDigitWords[static_cast<size_t>(hundredths)] + "）"});
    const int a = pick(1, 9), b = pick(2, 99);
    v.push_back({"ratio", l.ratioBefore + num(a) + ":" + num(b) + "。", l.ratioBefore + said(a) + l.ratio + said(b) + "。"});
    v.push_back({"ratio", "按" + num(a) + ":" + num(b) + l.ratioAfter, "按" + said(a) + l.ratio + said(b) + l.ratioAfter});
    v.push_back({"ratio", "水泥" + num(a) + ":砂" + num(b) + l.ratioAfter, "水泥" + said(a) + l.ratio + "砂" + said(b) + l.ratioAfter});
    const int degrees = pick(1, 89), minutes = pick(1, 59), seconds = pick(1, 59);
    v.push_back({"angle", "北纬" + num(degrees) + "°" + num(minutes) + "′。", "北纬" + said(degrees) + "度" + said(minutes) + "分。"});
    v.push_back({"angle", "东经" + num(degrees + 90) + "°" + num(minutes) + "′" + num(seconds) + "″",
                 "东经" + said(degrees + 90) + "度" + said(minutes) + "分" + said(seconds) + "秒"});
    const int heading = pick(1, 99);
    const std::string written = (heading < 10 ? "00" : "0") + num(heading);
    v.push_back({"heading", "航向" + written + "°。", "航向" + testing::digitsSaid(written, kDigitWords) + l.degree + "。"});
    const int n = pick(5, 30), p = pick(5, 30), k = pick(5, 30);
    v.push_back({"grade", "施用" + num(n) + "-" + num(p) + "-" + num(k) + l.gradeAfter,
                 "施用" + said(n) + said(p) + said(k) + l.gradeAfter});
    const int year = pick(1950, 2097), next = (year + 1) % 100;
    if (l.seasons && (next > 12 || next == 0)) {
      const std::string two = (next < 10 ? "0" : "") + num(next);
      v.push_back({"season", num(year) + "/" + two + "赛季",
                   testing::digitsSaid(num(year), kDigitWords) + "到" + testing::digitsSaid(two, kDigitWords) + "赛季"});
      v.push_back({"season", num(year) + "/" + num(year + 1) + "财年",
                   testing::digitsSaid(num(year), kDigitWords) + "到" + testing::digitsSaid(num(year + 1), kDigitWords) + "财年"});
    }
    // Groups of digits joined by hyphens that no date, range or sum is: a code, digit by digit.
    uint64_t x = static_cast<uint64_t>(pick(1, 1 << 30));
    // Its second group is no month: "2025-9-9" is a date.
    std::string code = testing::randomDigits(x, 4, 4) + "-" + testing::randomDigits(x, 3, 6), codeSaid;
    for (int g = pick(1, 3); g > 0; --g) code += "-" + testing::randomDigits(x, 1, 6);
    if (pick(0, 1)) code = num(pick(100, 999)) + "-" + num(pick(1, 9)) + "-" + num(pick(10, 99)) + "-" + testing::randomDigits(x, 5, 6);
    for (const char ch : code) {
      codeSaid += ch == '-' ? l.codeJoin : ch == '0' ? l.codeZero : kDigitWords[static_cast<size_t>(ch - '0')];
    }
    v.push_back({"code", "参见" + code + "。", "参见" + codeSaid + "。"});
    const std::string sequence = "0" + testing::randomDigits(x, 2, 4);
    std::string sequenceSaid;
    for (const char ch : num(year) + "-" + sequence) {
      sequenceSaid += ch == '-' ? l.codeJoin : ch == '0' ? l.codeZero : kDigitWords[static_cast<size_t>(ch - '0')];
    }
    v.push_back({"code", "文件" + num(year) + "-" + sequence + "。", "文件" + sequenceSaid + "。"});
    // What stays: ranges, fractions, times of day, a whole heading, a date.
    const int m = pick(1, 12), d = pick(1, 28);
    v.push_back({"stays", "2025-" + num(m) + "-" + num(d), l.year + said(m) + "月" + said(d) + "日"});
    const int home = pick(0, 9), away = pick(0, 9);
    v.push_back({"stays", l.scoreBefore + num(home) + "-" + num(away), l.scoreBefore + zeroOr(home) + l.scoreWord + zeroOr(away)});
    const std::string line = num(pick(1000, 9999)), rest = num(pick(1000, 9999));
    std::string lineSaid;
    for (const char ch : "03-" + line + "-" + rest) {
      lineSaid += ch == '-' ? l.telephoneJoin : ch == '0' ? l.codeZero : kDigitWords[static_cast<size_t>(ch - '0')];
    }
    v.push_back({"stays", "电话03-" + line + "-" + rest, "电话" + lineSaid});
    const int patch = pick(1, 9);
    v.push_back({"stays", "版本" + num(m) + "." + num(d) + "." + num(patch),
                 "版本" + said(m) + "点" + said(d) + "点" + said(patch)});
    const int from = pick(1, 20), to = from + pick(1, 20), hour = pick(13, 23), minute = pick(10, 59), c = pick(1, 8);
    v.push_back({"stays", "需要" + num(from) + "-" + num(to) + "天", "需要" + said(from) + l.rangeWord + said(to) + "天"});
    v.push_back({"stays", "约" + num(c) + "/" + num(c + 1) + "。", "约" + said(c + 1) + l.fraction + said(c) + "。"});
    v.push_back({"stays", "会议" + num(hour) + ":" + num(minute) + "开始", "会议" + said(hour) + l.clockHour + said(minute) + "分开始"});
    v.push_back({"stays", "航向" + num(degrees + 100) + "°。", "航向" + said(degrees + 100) + l.degree + "。"});
  }
  v.push_back({"draw", "比分½-½。", "比分二" + l.fraction + "一" + l.ratio + "二" + l.fraction + "一。"});
  v.push_back({"draw", "比分½–½。", "比分二" + l.fraction + "一" + l.ratio + "二" + l.fraction + "一。"});
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanShapes, ChineseNumbersReadByTheirShape) { checkShapes(chinese(), 211); }

TEST(HanShapes, JapaneseNumbersReadByTheirShape) { checkShapes(japanese(), 223); }

// Three small numbers or more joined by hyphens with no grade's word: in Chinese each is said, the
// hyphens 杠 between, so that none runs into the next ("14-10-3" was 十四十三); in Japanese they are
// an address's parts, の between. After a grade's word the grade is read as before; a date, a code
// and a telephone number with the same marks stay what they are.
TEST(HanShapes, SmallNumbersJoinedByHyphens) {
  testing::CasePicker pick{241};
  std::vector<testing::Variant> zhCases, jaCases;
  for (int i = 0; i < 24; ++i) {
    std::vector<int> parts = {pick(1, 99), pick(1, 99), pick(1, 99)};
    if (pick(0, 2) == 0) parts.push_back(pick(1, 99));
    std::string written, zhSaid, jaSaid;
    for (size_t k = 0; k < parts.size(); ++k) {
      written += (k ? "-" : "") + num(parts[k]);
      zhSaid += (k ? "杠" : "") + chineseSaid(parts[k]);
      jaSaid += (k ? "の" : "") + japaneseSaid(parts[k]);
    }
    zhCases.push_back({"list", written, zhSaid});
    zhCases.push_back({"list", "记录" + written + "。", "记录" + zhSaid + "。"});
    jaCases.push_back({"address", "住所は" + written + "です", "住所は" + jaSaid + "です"});
    const int n = pick(5, 30), p = pick(5, 30), k = pick(5, 30);
    const std::string grade = num(n) + "-" + num(p) + "-" + num(k), gradeSaid = chineseSaid(n) + chineseSaid(p) + chineseSaid(k);
    zhCases.push_back({"grade", "NPK " + grade, "NPK " + gradeSaid});
    zhCases.push_back({"grade", "用" + grade + "的复合肥", "用" + gradeSaid + "的复合肥"});
    const int m = pick(1, 12), d = pick(1, 28);
    zhCases.push_back({"date", "2024-" + num(m) + "-" + num(d), "二零二四年" + chineseSaid(m) + "月" + chineseSaid(d) + "日"});
    jaCases.push_back({"date", "2024-" + num(m) + "-" + num(d), "二千二十四年" + japaneseSaid(m) + "月" + japaneseSaid(d) + "日"});
    const std::string code = num(pick(100, 999)) + "-" + num(pick(10, 99)) + "-" + num(pick(1, 9));
    zhCases.push_back({"code", "参见" + code + "。", "参见" + testing::digitsSaid(code, kDigitWords) + "。"});
    const int from = pick(3, 20), to = from + pick(1, 20);
    zhCases.push_back({"range", num(from) + "-" + num(to) + "天", chineseSaid(from) + "到" + chineseSaid(to) + "天"});
  }
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// Colours named by a standard's numbers: a nuance and a hue ("S 2010-Y30R"), a RAL number and a
// Pantone pair are codes, said digit by digit (the hue's share as a number); the same digits after a
// word that ends in those letters, a year and a range of years stay what they are.
void checkColours(const ShapeLanguage& l, uint64_t seed) {
  testing::CasePicker pick{seed};
  std::vector<std::string> digitWords = kDigitWords;
  digitWords[0] = l.codeZero;
  std::vector<testing::Variant> v;
  for (int i = 0; i < 16; ++i) {
    uint64_t x = static_cast<uint64_t>(pick(1, 1 << 30));
    const std::string nuance = testing::randomDigits(x, 4, 4);
    const std::string first(1, "YRBG"[pick(0, 3)]), second(1, "YRBG"[pick(0, 3)]);
    const int share = pick(1, 9) * 10 + (pick(0, 3) ? 0 : pick(1, 9));
    const std::string hue = pick(0, 2) ? first + num(share) + second : pick(0, 1) ? first : "N";
    const std::string hueSaid = hue.size() > 1 ? first + l.said(share) + second : hue;
    const std::string gap = pick(0, 1) ? " " : "";
    v.push_back({"ncs", "色号NCS S" + gap + nuance + "-" + hue + "。", "色号NCS S" + testing::digitsSaid(nuance, digitWords) + hueSaid + "。"});
    v.push_back({"ncs", "墙面" + nuance + "-" + first + num(share) + second + "，",
                 "墙面" + testing::digitsSaid(nuance, digitWords) + first + l.said(share) + second + "，"});
    const std::string ral = std::to_string(pick(1000, 9023));
    v.push_back({"ral", "RAL" + gap + ral + "的", "RAL" + gap + testing::digitsSaid(ral, digitWords) + "的"});
    const std::string book = std::to_string(pick(11, 19)), number = testing::randomDigits(x, 4, 4);
    v.push_back({"pantone", "Pantone " + book + "-" + number + " TCX",
                 "Pantone " + testing::digitsSaid(book, digitWords) + l.codeJoin + testing::digitsSaid(number, digitWords) + " TCX"});
    const int count = pick(1001, 9999);
    v.push_back({"stays", "CORAL " + num(count) + "。", "CORAL " + l.said(count) + "。"});
    v.push_back({"stays", "BOSS " + num(count) + "。", "BOSS " + l.said(count) + "。"});
    v.push_back({"stays", "S 2025年", "S " + l.year});
    v.push_back({"stays", "Pantone " + num(count % 900 + 100) + " C", "Pantone " + l.said(count % 900 + 100) + " C"});
  }
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanShapes, ColoursNamedByAStandardsNumbers) {
  checkColours(chinese(), 251);
  checkColours(japanese(), 257);
}

// Floors from one to another, an age and up, and a range whose first end carries a minus: "1F-3F"
// 一楼到三楼 / 一階から三階, "3岁+" 三岁以上, "-5~5℃" 负五到五摄氏度; a plus that adds and a floor alone stay.
TEST(HanShapes, FloorRangesAgesAndUpAndRangesBelowZero) {
  testing::CasePicker pick{263};
  std::vector<testing::Variant> zhCases, jaCases;
  const auto zhAmount = [](int v) { return v == 2 ? std::string("两") : chineseSaid(v); };
  for (int i = 0; i < 16; ++i) {
    const int low = pick(1, 9), high = low + pick(1, 30), below = pick(1, 3);
    const std::string dash = pick(0, 1) ? "-" : "\u2013";
    zhCases.push_back({"floors", num(low) + "F" + dash + num(high) + "F为服装区", chineseSaid(low) + "楼到" + chineseSaid(high) + "楼为服装区"});
    zhCases.push_back({"floors", "B" + num(below) + "F～" + num(low) + "F", "地下" + chineseSaid(below) + "层到" + chineseSaid(low) + "楼"});
    jaCases.push_back({"floors", num(low) + "F" + dash + num(high) + "Fは売り場です", japaneseSaid(low) + "階から" + japaneseSaid(high) + "階は売り場です"});
    jaCases.push_back({"floors", "B" + num(below) + "F" + dash + num(low) + "F", "地下" + japaneseSaid(below) + "階から" + japaneseSaid(low) + "階"});
    const int years = pick(1, 18), months = pick(1, 24);
    const std::string after = std::vector<std::string>{"可用", "。", ""}[static_cast<size_t>(pick(0, 2))];
    zhCases.push_back({"age", "适用年龄" + num(years) + "岁+" + after, "适用年龄" + zhAmount(years) + "岁以上" + after});
    zhCases.push_back({"age", "宝宝" + num(months) + "个月+" + after, "宝宝" + zhAmount(months) + "个月以上" + after});
    jaCases.push_back({"age", "対象年齢" + num(years) + "歳+", "対象年齢" + japaneseSaid(years) + "歳以上"});
    jaCases.push_back({"age", num(months) + "か月+のお子様", japaneseSaid(months) + "か月以上のお子様"});
    const int cold = pick(1, 40), warm = pick(1, 40);
    const std::string wave = std::vector<std::string>{"~", "～", "-"}[static_cast<size_t>(pick(0, 2))];
    zhCases.push_back({"below zero", "温度范围-" + num(cold) + wave + num(warm) + "℃。", "温度范围负" + chineseSaid(cold) + "到" + zhAmount(warm) + "摄氏度。"});
    const int tenth = pick(1, 9);
    zhCases.push_back({"below zero", "-" + num(cold) + "." + num(tenth) + "~-" + num(warm) + "℃",
                       "负" + chineseSaid(cold) + "点" + kDigitWords[static_cast<size_t>(tenth)] + "到负" + zhAmount(warm) + "摄氏度"});
    jaCases.push_back({"below zero", "気温は-" + num(cold) + "〜" + num(warm) + "℃", "気温はマイナス" + japaneseSaid(cold) + "から" + japaneseSaid(warm) + "度"});
    const int plus = pick(1, 59);
    zhCases.push_back({"stays", "90分钟+" + num(plus) + "秒", "九十分钟加" + chineseSaid(plus) + "秒"});
    zhCases.push_back({"stays", "会议在" + num(low) + "F。", "会议在" + chineseSaid(low) + "楼。"});
  }
  zhCases.push_back({"stays", "剪发+染发", "剪发加染发"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// A hotel's rating in stars before the word of the lodging: "4*酒店" 四星酒店, "4*ホテル" 四つ星ホテル;
// a product written with the same star stays one.
TEST(HanShapes, HotelStars) {
  std::vector<testing::Variant> zhCases, jaCases;
  for (int stars = 1; stars <= 5; ++stars) {
    for (const char* mark : {"*", "☆", "★"}) {
      for (const char* lodging : {"酒店", "度假村", "级酒店"}) {
        zhCases.push_back({"stars", "入住" + num(stars) + mark + lodging + "。", "入住" + chineseSaid(stars) + "星" + lodging + "。"});
      }
      for (const char* lodging : {"ホテル", "リゾート", "の宿"}) {
        jaCases.push_back({"stars", num(stars) + mark + lodging + "に泊まる", japaneseSaid(stars) + "つ星" + lodging + "に泊まる"});
      }
    }
    zhCases.push_back({"stays", num(stars) + "*" + num(stars + 3) + "=" + num(stars * (stars + 3)),
                       chineseSaid(stars) + "乘" + chineseSaid(stars + 3) + "等于" + chineseSaid(stars * (stars + 3))});
    jaCases.push_back({"stays", num(stars) + "*" + num(stars + 3) + "=" + num(stars * (stars + 3)),
                       japaneseSaid(stars) + "かける" + japaneseSaid(stars + 3) + "イコール" + japaneseSaid(stars * (stars + 3))});
  }
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// Hours and minutes glued ("1h30m": the m no metre), a litre written ℓ after a slash and horsepower
// written PS; metres alone and a name with a digit between letters stay.
TEST(HanShapes, HoursAndMinutesGluedAndUnitsOfCars) {
  testing::CasePicker pick{269};
  std::vector<testing::Variant> zhCases, jaCases;
  const auto zhAmount = [](int v) { return v == 2 ? std::string("两") : chineseSaid(v); };
  for (int i = 0; i < 16; ++i) {
    const int hours = pick(1, 23), minutes = pick(1, 59), metres = pick(3, 900), power = pick(50, 600), distance = pick(5, 40);
    const std::string unit = pick(0, 1) ? "m" : "min";
    const std::string written = num(hours) + "h" + (minutes < 10 && pick(0, 1) ? "0" : "") + num(minutes) + unit;
    zhCases.push_back({"hours", "用时" + written + "。", "用时" + zhAmount(hours) + "小时" + chineseSaid(minutes) + "分钟。"});
    jaCases.push_back({"hours", written + "のコース", japaneseSaid(hours) + "時間" + japaneseSaid(minutes) + "分のコース"});
    zhCases.push_back({"cars", "油耗" + num(distance) + "km/ℓ，" + num(power) + "PS",
                       "油耗" + chineseSaid(distance) + "千米每升，" + chineseSaid(power) + "马力"});
    jaCases.push_back({"cars", "燃費" + num(distance) + "km/ℓ、" + num(power) + "ps",
                       "燃費" + japaneseSaid(distance) + "キロメートル毎リットル、" + japaneseSaid(power) + "馬力"});
    zhCases.push_back({"stays", "前方" + num(metres) + "m", "前方" + zhAmount(metres) + "米"});
    jaCases.push_back({"stays", num(metres) + "m先", japaneseSaid(metres) + "メートル先"});
  }
  jaCases.push_back({"stays", "HbA1cは高め", "HbA1cは高め"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// A book's number after any word joining it to ISBN, digit by digit; a product's number and a
// call number after their words, as codes; a fertiliser's grade only after its words in Japanese,
// where three numbers joined by dashes are an address's parts; a range of signed measures and a
// circled number in Japanese.
TEST(HanShapes, NamedNumbersAndAddresses) {
  testing::CasePicker pick{227};
  std::vector<testing::Variant> zhCases, jaCases;
  for (int i = 0; i < 12; ++i) {
    const std::string isbn = "978-7-" + num(pick(10, 99)) + "-" + num(pick(100000, 999999)) + "-" + num(pick(0, 9));
    const std::string link = std::vector<std::string>{"为", "是", "号", "：", " "}[static_cast<size_t>(pick(0, 4))];
    zhCases.push_back({"isbn", "本书ISBN" + link + isbn + "。", "本书ISBN" + link + testing::digitsSaid(isbn, kDigitWords) + "。"});
    const int a = pick(1000, 9999), b = pick(10, 99);
    // Digits joined by の, as the numbers dialled and named are; the hyphen after a capital is silent.
    const std::vector<std::string> dialled = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    jaCases.push_back({"item", "品番" + num(a) + "-" + num(b) + "です",
                       "品番" + testing::digitsSaid(num(a), dialled) + "の" + testing::digitsSaid(num(b), dialled) + "です"});
    jaCases.push_back(
        {"item", "品番A-" + num(a) + "-" + num(b) + "です",
         "品番A" + testing::digitsSaid(num(a), dialled) + "の" + testing::digitsSaid(num(b), dialled) + "です"});
    const std::string issn = num(a) + "-" + num(pick(1000, 9999));
    zhCases.push_back({"issn", "期刊的ISSN为" + issn + "。", "期刊的ISSN为" + testing::digitsSaid(issn, kDigitWords) + "。"});
    jaCases.push_back({"issn", "雑誌のISSNは" + issn + "です",
                       "雑誌のISSNは" + testing::digitsSaid(issn.substr(0, 4), dialled) + "の" +
                           testing::digitsSaid(issn.substr(5), dialled) + "です"});
    const int n = pick(5, 20), p = pick(5, 20), k = pick(5, 20);
    jaCases.push_back({"grade", "NPK " + num(n) + "-" + num(p) + "-" + num(k) + "です",
                       "NPK " + japaneseSaid(n) + japaneseSaid(p) + japaneseSaid(k) + "です"});
    // A call number's groups, its dot said 点 and its slash 斜杠.
    const int shelf = pick(100, 999), mark = pick(10, 99), copy = pick(1, 999);
    zhCases.push_back({"call number", "索书号为I" + num(shelf) + "." + num(mark) + "/" + num(copy) + "。",
                       "索书号为I" + testing::digitsSaid(num(shelf), kDigitWords) + "点" +
                           testing::digitsSaid(num(mark), kDigitWords) + "斜杠" + testing::digitsSaid(num(copy), kDigitWords) + "。"});
    // A range between measures with signs; a circled number.
    const int cold = pick(1, 40), hot = pick(1, 120), circled = pick(1, 20);
    jaCases.push_back({"range", "範囲は-" + num(cold) + "℃〜+" + num(hot) + "℃です",
                       "範囲はマイナス" + japaneseSaid(cold) + "度からプラス" + japaneseSaid(hot) + "度です"});
    const std::string circle = circled <= 19 ? std::string{'\xE2', '\x91', static_cast<char>(0x9F + circled)} : "\xE2\x91\xB3";
    jaCases.push_back({"circled", "第一表の" + circle + "に記入", "第一表の丸" + japaneseSaid(circled) + "に記入"});
    const int block = pick(1, 9), house = pick(1, 30), room = pick(1, 20);
    jaCases.push_back({"address", "みなとみらい" + num(block) + "-" + num(house) + "-" + num(room),
                       "みなとみらい" + japaneseSaid(block) + "の" + japaneseSaid(house) + "の" + japaneseSaid(room)});
  }
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// Marks and words around a number that tell its kind: a double prime after an exposure's word is
// seconds (elsewhere it stays), a version's pre-release, pages cited in Japanese, numbers and units
// written in full-width letters, a knitted rib's stitches, an item's number after SKU, spans told by
// a mountain's or a plank's word, units after numbers, letters and digits taking turns.
TEST(HanShapes, MarksAroundNumbers) {
  testing::CasePicker pick{229};
  std::vector<testing::Variant> zhCases, jaCases;
  const std::vector<std::string> dialled = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  for (int i = 0; i < 12; ++i) {
    const int s = pick(2, 300), inches = pick(20, 80);
    zhCases.push_back({"exposure", "单张曝光" + num(s) + "″。", "单张曝光" + chineseSaid(s) + "秒。"});
    jaCases.push_back({"exposure", num(s) + "″の露光にします", japaneseSaid(s) + "秒の露光にします"});
    zhCases.push_back({"stays", "买了" + num(inches) + "″显示器", "买了" + chineseSaid(inches) + "″显示器"});
    const int major = pick(1, 9), minor = pick(0, 9), patch = pick(0, 9), pre = pick(1, 9);
    const std::string version = "v" + num(major) + "." + num(minor) + "." + num(patch);
    const std::string said = "v" + kDigitWords[static_cast<size_t>(major)] + "点" + kDigitWords[static_cast<size_t>(minor)] + "点" +
                             kDigitWords[static_cast<size_t>(patch)];
    zhCases.push_back({"pre-release", "已在" + version + "-rc." + num(pre) + "中修复", "已在" + said + "rc" + chineseSaid(pre) + "中修复"});
    jaCases.push_back({"pre-release", version + "-beta." + num(pre) + "で修正", said + "ベータ" + japaneseSaid(pre) + "で修正"});
    const int page = pick(1, 400), last = page + pick(1, 40);
    jaCases.push_back({"pages", "（佐藤, 2021, p. " + num(page) + "）", "（佐藤, 二千二十一, " + japaneseSaid(page) + "ページ）"});
    jaCases.push_back({"pages", "pp." + num(page) + "–" + num(last) + "を参照", japaneseSaid(page) + "から" + japaneseSaid(last) + "ページを参照"});
    const int a = pick(1, 4), b = pick(1, 4);
    zhCases.push_back({"rib", "织" + num(a) + "/" + num(b) + "罗纹", "织" + chineseSaid(a) + "比" + chineseSaid(b) + "罗纹"});
    jaCases.push_back({"rib", num(a) + "/" + num(b) + "ゴム編み", japaneseSaid(a) + "対" + japaneseSaid(b) + "ゴム編み"});
    const int sku = pick(1000, 9999), variant = pick(10, 99);
    zhCases.push_back(
        {"item", "SKU " + num(sku) + "-" + num(variant),
         "SKU " + testing::digitsSaid(num(sku), kDigitWords) + "杠" + testing::digitsSaid(num(variant), kDigitWords)});
    // A walk down a mountain takes hours and minutes; a plank, minutes and seconds.
    const int h = pick(3, 9), mm = pick(10, 59);
    zhCases.push_back({"span", "下撤用了" + num(h) + ":" + num(mm) + "，", "下撤用了" + chineseSaid(h) + "小时" + chineseSaid(mm) + "分钟，"});
    zhCases.push_back({"span", "我坚持了" + num(h) + ":" + num(mm) + "，", "我坚持了" + chineseSaid(h) + "分" + chineseSaid(mm) + "秒，"});
    jaCases.push_back({"span", "下山には" + num(h) + ":" + num(mm) + "かかりました", "下山には" + japaneseSaid(h) + "時間" + japaneseSaid(mm) + "分かかりました"});
    // Units: per hour, alcohol by volume, degrees Plato, microfarads and the volts they are rated
    // for, two figures the slash only separates.
    const int flow = pick(50, 900), tenth = pick(1, 9), farads = pick(1, 470), volts = pick(5, 63);
    zhCases.push_back({"unit", "风量为" + num(flow) + "m³/h。", "风量为" + chineseSaid(flow) + "立方米每小时。"});
    zhCases.push_back({"unit", "酒精度是" + num(h) + "." + num(tenth) + "%vol。", "酒精度是百分之" + chineseSaid(h) + "点" + chineseSaid(tenth) + "。"});
    zhCases.push_back({"unit", "原麦汁浓度" + num(mm) + "°P。", "原麦汁浓度" + chineseSaid(mm) + "度。"});
    jaCases.push_back({"unit", "コンデンサは" + num(farads) + "μF/" + num(volts) + "Vを使う",
                       "コンデンサは" + japaneseSaid(farads) + "マイクロファラッド" + japaneseSaid(volts) + "ボルトを使う"});
    // Letters and digits taking turns: a part's or a commit's name, each digit said.
    uint64_t x = static_cast<uint64_t>(pick(1, 1 << 30));
    const std::string first = testing::randomDigits(x, 1, 3), second = testing::randomDigits(x, 1, 3), third = testing::randomDigits(x, 1, 2);
    const std::string part = "STM" + first + "F" + second + "C" + third;
    zhCases.push_back({"mixed", "采用" + part + "芯片", "采用STM" + testing::digitsSaid(first, kDigitWords) + "F" +
                                                     testing::digitsSaid(second, kDigitWords) + "C" + testing::digitsSaid(third, kDigitWords) + "芯片"});
    jaCases.push_back({"mixed", "コミットa" + first + "f" + second + "eで修正", "コミットa" + testing::digitsSaid(first, dialled) + "f" +
                                                                       testing::digitsSaid(second, dialled) + "eで修正"});
    const int cyan = pick(0, 100), magenta = pick(0, 100), black = pick(0, 100);
    zhCases.push_back({"inks", "底色为C" + num(cyan) + " M" + num(magenta) + " Y0 K" + num(black) + "。",
                       "底色为C" + (cyan ? chineseSaid(cyan) : "零") + " M" + (magenta ? chineseSaid(magenta) : "零") + " Y零 K" +
                           (black ? chineseSaid(black) : "零") + "。"});
  }
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// Measures around a slash: two figures of one thing the slash only separates ("384kHz/32bit"),
// so much per so much of a mass, a volume or a time ("10mg/5ml"), a unit per two units in
// parentheses, counts per a unit of time; one over a large number, a scale; an oil's grade after
// a word that names a code; the units of force and apparent power, a type's points and a
// supplement's doses, which never take the letters that start a word.
TEST(HanShapes, MeasuresAroundASlash) {
  testing::CasePicker pick{331};
  std::vector<testing::Variant> zhCases, jaCases;
  const auto zhSaid = [](int v) { return v == 2 ? std::string("两") : chineseSaid(v); };
  struct Unit {
    const char *written, *zh, *ja;
  };
  const std::vector<Unit> figures = {{"kHz", "千赫兹", "キロヘルツ"}, {"bit", "比特", "ビット"}, {"W", "瓦", "ワット"},
                                     {"\xCE\xA9", "欧", "オーム"}, {"V", "伏", "ボルト"}, {"mAh", "毫安时", "ミリアンペア時"},
                                     {"dB", "分贝", "デシベル"}, {"kN", "千牛", "キロニュートン"}};
  const std::vector<Unit> amounts = {{"ml", "毫升", "ミリリットル"}, {"L", "升", "リットル"}, {"kg", "千克", "キログラム"},
                                     {"h", "小时", "時間"}};
  const std::vector<Unit> forces = {
      {"kN", "千牛", "キロニュートン"}, {"kVA", "千伏安", "キロボルトアンペア"}, {"MVA", "兆伏安", "メガボルトアンペア"},
      {"VA", "伏安", "ボルトアンペア"}, {"kJ", "千焦", "キロジュール"}, {"lm", "流明", "ルーメン"}, {"lx", "勒克斯", "ルクス"},
      {"GPa", "吉帕", "ギガパスカル"}, {"mbar", "毫巴", "ミリバール"}, {"mV", "毫伏", "ミリボルト"},
      {"\xCE\xBC" "A", "微安", "マイクロアンペア"}, {"ns", "纳秒", "ナノ秒"}, {"MWh", "兆瓦时", "メガワット時"},
      {"dBm", "分贝毫瓦", "デシベルミリワット"}, {"HP", "马力", "馬力"}, {"mSv", "毫希沃特", "ミリシーベルト"},
      {"Bq", "贝克勒尔", "ベクレル"}, {"px", "像素", "ピクセル"}, {"pt", "磅", "ポイント"},
      {"IU", "国际单位", "国際単位"}, {"mcg", "微克", "マイクログラム"}};
  for (int i = 0; i < 16; ++i) {
    const Unit& u = figures[static_cast<size_t>(pick(0, static_cast<int>(figures.size()) - 1))];
    const Unit& v = figures[static_cast<size_t>(pick(0, static_cast<int>(figures.size()) - 1))];
    const int a = pick(1, 999), b = pick(1, 999);
    const std::string pair = num(a) + u.written + "/" + num(b) + v.written;
    zhCases.push_back({"figures", "规格为" + pair + "。", "规格为" + zhSaid(a) + u.zh + zhSaid(b) + v.zh + "。"});
    jaCases.push_back({"figures", "仕様は" + pair + "です", "仕様は" + japaneseSaid(a) + u.ja + japaneseSaid(b) + v.ja + "です"});
    const Unit& per = amounts[static_cast<size_t>(pick(0, static_cast<int>(amounts.size()) - 1))];
    const int mg = pick(1, 500), ml = pick(1, 20);
    const std::string dose = num(mg) + "mg/" + num(ml) + per.written;
    zhCases.push_back({"per amount", "浓度为" + dose + "。", "浓度为" + zhSaid(mg) + "毫克每" + zhSaid(ml) + per.zh + "。"});
    jaCases.push_back({"per amount", "濃度は" + dose + "です", "濃度は" + japaneseSaid(mg) + "ミリグラム毎" + japaneseSaid(ml) + per.ja + "です"});
    // "1/25,000", "1/100000": a map's scale, one in so many.
    const int large = pick(10000, 99999999), grouped = pick(1000, 999999);
    std::string commas = num(grouped);
    commas.insert(commas.size() - 3, ",");
    // The grammars count thousands after ten thousands 两千 and say ten millions 一千万.
    const auto zhLarge = [](int v) {
      std::string said = chineseSaid(v);
      if (const size_t at = said.find("万二千"); at != std::string::npos) said.replace(at + 3, 3, "两");
      return said;
    };
    std::string jaLarge = japaneseSaid(large);
    if (large >= 10000000 && jaLarge.rfind("千", 0) == 0) jaLarge = "一" + jaLarge;
    zhCases.push_back({"one in", "比例尺1/" + num(large) + "的地图", "比例尺" + zhLarge(large) + "分之一的地图"});
    zhCases.push_back({"one in", "比例尺1/" + commas + "的地图", "比例尺" + zhLarge(grouped) + "分之一的地图"});
    jaCases.push_back({"one in", "縮尺1/" + num(large) + "の地図", "縮尺" + jaLarge + "分の一の地図"});
    jaCases.push_back({"one in", "縮尺1/" + commas + "の地図", "縮尺" + japaneseSaid(grouped) + "分の一の地図"});
    // A unit per two units in parentheses: a heat transfer's coefficient, a conductivity.
    const int whole = pick(0, 9), tenth = pick(0, 9);
    const std::string coefficient = num(whole) + "." + num(tenth);
    const std::string zhCoefficient = (whole ? chineseSaid(whole) : "零") + "点" + kDigitWords[static_cast<size_t>(tenth)];
    const std::string jaCoefficient = (whole ? japaneseSaid(whole) : "零") + "点" + kDigitWords[static_cast<size_t>(tenth)];
    const char* area = i % 2 ? "m\xC2\xB2" : "㎡";
    const char* dot = i % 2 ? "\xC2\xB7" : "・";
    zhCases.push_back({"per product", "K值" + coefficient + "W/(" + area + dot + "K)。", "K值" + zhCoefficient + "瓦每平方米开尔文。"});
    zhCases.push_back({"per product", "导热系数" + coefficient + "W/(m" + dot + "K)。", "导热系数" + zhCoefficient + "瓦每米开尔文。"});
    jaCases.push_back({"per product", "熱貫流率" + coefficient + "W/(" + area + dot + "K)以下",
                       "熱貫流率" + jaCoefficient + "ワット毎平方メートルケルビン以下"});
    // Turns per minute.
    const int turns = pick(10, 9999);
    zhCases.push_back({"rate", "转速" + num(turns) + "转/分。", "转速" + chineseSaid(turns) + "转每分。"});
    zhCases.push_back({"rate", "转速" + num(turns) + "转/分钟。", "转速" + chineseSaid(turns) + "转每分钟。"});
    jaCases.push_back({"rate", "回転数は" + num(turns) + "回転/分です", "回転数は" + japaneseSaid(turns) + "回転毎分です"});
    const int db = pick(60, 130);
    zhCases.push_back({"rate", "灵敏度为" + num(db) + "dB/mW。", "灵敏度为" + chineseSaid(db) + "分贝每毫瓦。"});
    zhCases.push_back({"rate", "写入速度" + num(db) + "MB/s。", "写入速度" + chineseSaid(db) + "兆字节每秒。"});
    // An oil's grade after the word of a model's code.
    const int cold = pick(1, 4) * 5, hot = pick(2, 6) * 10;
    const std::string grade = num(cold) + "W-" + num(hot);
    zhCases.push_back({"oil grade", "机油型号" + grade + "，", "机油型号" + chineseSaid(cold) + "W" + chineseSaid(hot) + "，"});
    jaCases.push_back({"oil grade", "型番は" + grade + "です", "型番は" + japaneseSaid(cold) + "W" + japaneseSaid(hot) + "です"});
    const Unit& force = forces[static_cast<size_t>(pick(0, static_cast<int>(forces.size()) - 1))];
    const int rated = pick(1, 9999);
    zhCases.push_back({"unit", "额定" + num(rated) + force.written + "。", "额定" + chineseSaid(rated) + force.zh + "。"});
    jaCases.push_back({"unit", "定格" + num(rated) + force.written + "です", "定格" + japaneseSaid(rated) + force.ja + "です"});
    const int points = pick(6, 72);
    jaCases.push_back({"unit", "本文は" + num(points) + "pt、", "本文は" + japaneseSaid(points) + "ポイント、"});
    jaCases.push_back({"unit", "濃度は" + num(points) + "ppmです", "濃度は" + japaneseSaid(points) + "ピーピーエムです"});
  }
  // Letters that start a word stay the word's, in either case.
  for (const char* word : {"kNow", "kNOW", "VAX", "VAlue", "pta", "ptx", "PtX", "kVARS", "lmao", "hpa", "HPC", "pxl", "nsx",
                           "mVP", "ppmx", "Bqs", "lxx", "dBmx", "IUD", "IUCN", "mcgx"}) {
    zhCases.push_back({"word", std::string("编号8") + word + "。", std::string("编号八") + word + "。"});
    jaCases.push_back({"word", std::string("番号8") + word + "です", std::string("番号八") + word + "です"});
  }
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// An amount and its word at both ends of a dash or a wave is a range, never a minus before the
// second ("50元-80元", "2020年-2025年"); a wave after an amount that no number follows is its least
// ("99元～"); a plus between two words joins them; an ordinal to a number ("第3-5章"); scaled
// amounts, measures and days of the week at both ends.
TEST(HanShapes, AmountsWithTheirWordsAtBothEnds) {
  testing::CasePicker pick{347};
  std::vector<testing::Variant> zhCases, jaCases;
  const auto zhSaid = [](int v) { return v == 2 ? std::string("两") : chineseSaid(v); };
  const auto grouped = [](int v) {
    std::string written = num(v);
    if (v >= 1000) written.insert(written.size() - 3, ",");
    return written;
  };
  struct Word {
    const char *zh, *ja;
  };
  const std::vector<Word> words = {{"元", "円"}, {"人", "人"}, {"个", "個"}, {"次", "回"}, {"天", "日"}, {"岁", "歳"}, {"楼", "階"}};
  const std::vector<std::string> marks = {"-", "\xE2\x80\x93", "～", "〜"};
  for (int i = 0; i < 16; ++i) {
    const Word& w = words[static_cast<size_t>(pick(0, static_cast<int>(words.size()) - 1))];
    const std::string& mark = marks[static_cast<size_t>(pick(0, static_cast<int>(marks.size()) - 1))];
    const int low = pick(1, 4999), high = low + pick(1, 4999);
    zhCases.push_back({"range", "约" + grouped(low) + w.zh + mark + grouped(high) + w.zh + "。",
                       "约" + zhSaid(low) + w.zh + "到" + zhSaid(high) + w.zh + "。"});
    jaCases.push_back({"range", "約" + grouped(low) + w.ja + mark + grouped(high) + w.ja + "です",
                       "約" + japaneseSaid(low) + w.ja + "から" + japaneseSaid(high) + w.ja + "です"});
    const int from = pick(1950, 2030), to = from + pick(1, 9);
    zhCases.push_back({"years", num(from) + "年-" + num(to) + "年", testing::digitsSaid(num(from), kDigitWords) + "年到" +
                                                                 testing::digitsSaid(num(to), kDigitWords) + "年"});
    jaCases.push_back({"years", num(from) + "年-" + num(to) + "年", japaneseSaid(from) + "年から" + japaneseSaid(to) + "年"});
    const int chapter = pick(1, 30), last = chapter + pick(1, 9);
    jaCases.push_back({"ordinal", "第" + num(chapter) + "-" + num(last) + "章を読む",
                       "第" + japaneseSaid(chapter) + "から" + japaneseSaid(last) + "章を読む"});
    const int price = pick(3, 9999);
    const char* wave = i % 3 == 0 ? "～" : i % 3 == 1 ? "〜" : "~";
    zhCases.push_back({"least", "套餐价" + grouped(price) + "元" + wave + "。", "套餐价" + zhSaid(price) + "元起。"});
    jaCases.push_back({"least", "料金は" + grouped(price) + "円" + wave + "。", "料金は" + japaneseSaid(price) + "円から。"});
    // Shares with decimals at both ends; a price per square metre written as one character.
    const int lowShare = pick(0, 9), tenth = pick(1, 9), highShare = lowShare + pick(1, 9);
    zhCases.push_back({"range", "收益率" + num(lowShare) + "." + num(tenth) + "%" + mark + num(highShare) + "." + num(tenth) + "%。",
                       "收益率百分之" + (lowShare ? chineseSaid(lowShare) : "零") + "点" + kDigitWords[static_cast<size_t>(tenth)] +
                           "到百分之" + chineseSaid(highShare) + "点" + kDigitWords[static_cast<size_t>(tenth)] + "。"});
    zhCases.push_back({"per", "单价" + num(price) + "元/㎡。", "单价" + zhSaid(price) + "元每平方米。"});
  }
  // Scaled amounts and measures at both ends.
  for (int i = 0; i < 8; ++i) {
    const int low = pick(1, 9), high = low + pick(1, 9);
    const char* scale = i % 2 ? "万" : "亿";
    const char* jaScale = i % 2 ? "万" : "億";
    zhCases.push_back({"scaled", "预算" + num(low) + scale + "-" + num(high) + scale + "元。",
                       "预算" + zhSaid(low) + scale + "到" + zhSaid(high) + scale + "元。"});
    jaCases.push_back({"scaled", "予算は" + num(low) + jaScale + "-" + num(high) + jaScale + "円です",
                       "予算は" + japaneseSaid(low) + jaScale + "から" + japaneseSaid(high) + jaScale + "円です"});
    jaCases.push_back({"measures", "重さ" + num(low) + ".5kg-" + num(high) + "kg", "重さ" + japaneseSaid(low) + "点五キログラムから" +
                                                                                  japaneseSaid(high) + "キログラム"});
  }
  // An earlier day to a later one; a month before a day stays a month.
  const std::vector<std::string> zhDays = {"一", "二", "三", "四", "五", "六", "日"};
  const std::vector<std::string> jaDays = {"月", "火", "水", "木", "金", "土", "日"};
  for (size_t i = 0; i < zhDays.size(); ++i) {
    for (size_t j = i + 1; j < zhDays.size(); ++j) {
      zhCases.push_back({"days", "营业时间周" + zhDays[i] + "-周" + zhDays[j] + "。", "营业时间周" + zhDays[i] + "到周" + zhDays[j] + "。"});
      jaCases.push_back({"days", "営業は" + jaDays[i] + "-" + jaDays[j] + "です", "営業は" + jaDays[i] + "曜日から" + jaDays[j] + "曜日です"});
    }
  }
  jaCases.push_back({"month", "5月-金", "五月-金"});
  // A 2 that starts a range of what is counted is 两; alone it stays 二.
  for (int high = 3; high <= 9; ++high) {
    zhCases.push_back({"two", "每天2-" + num(high) + "次。", "每天两到" + chineseSaid(high) + "次。"});
    zhCases.push_back({"two", "比例2-" + num(high) + "。", "比例二到" + chineseSaid(high) + "。"});
  }
  zhCases.push_back({"later first", "周五-周一", "周五-周一"});
  // A minus after a word with no amount before it stays a sign; a plus between two words is 加.
  for (const char* pair : {"剪发+染发", "剪发＋染发", "门票+午餐", "课程+教材"}) {
    std::string said = pair;
    const size_t at = said.find("+") != std::string::npos ? said.find("+") : said.find("＋");
    said.replace(at, said[at] == '+' ? 1 : 3, "加");
    zhCases.push_back({"plus", std::string("套餐包含") + pair + "。", "套餐包含" + said + "。"});
  }
  zhCases.push_back({"sign", "气温为-5℃。", "气温为负五摄氏度。"});
  jaCases.push_back({"sign", "気温は-5℃です", "気温はマイナス五度です"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// A protection's rating said mark by mark ("IP68", "IPX7"), an address glued to the same letters
// read as one; two years in a row a season (Chinese, said as years); a less-than or a more-than
// sign before an amount, said with it; a place's label after its word (Japanese "搭乗口12A").
TEST(HanShapes, RatingsSeasonsAndBounds) {
  testing::CasePicker pick{353};
  std::vector<testing::Variant> zhCases, jaCases;
  const std::vector<std::string> dialled = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  for (int solid = 0; solid <= 6; ++solid) {
    for (int liquid = 0; liquid <= 9; ++liquid) {
      const std::string rating = "IP" + num(solid) + num(liquid);
      zhCases.push_back({"rating", "防护等级" + rating + "。", "防护等级IP" + kDigitWords[static_cast<size_t>(solid)] +
                                                               kDigitWords[static_cast<size_t>(liquid)] + "。"});
      jaCases.push_back({"rating", "防水性能は" + rating + "です", "防水性能はIP" + dialled[static_cast<size_t>(solid)] +
                                                                dialled[static_cast<size_t>(liquid)] + "です"});
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int liquid = pick(4, 8), solid = pick(5, 6);
    zhCases.push_back({"rating", "达到IPX" + num(liquid) + "防水", "达到IPX" + kDigitWords[static_cast<size_t>(liquid)] + "防水"});
    jaCases.push_back({"rating", "IP" + num(solid) + "X相当", "IP" + dialled[static_cast<size_t>(solid)] + "X相当"});
    const int a = pick(1, 254), b = pick(0, 255);
    const std::string address = "IP192.168." + num(a) + "." + num(b);
    zhCases.push_back({"address", "访问" + address + "。", "访问IP一九二点一六八点" + testing::digitsSaid(num(a), kDigitWords) + "点" +
                                                        testing::digitsSaid(num(b), kDigitWords) + "。"});
    const int year = pick(1950, 2060);
    const std::string season = num(year) + "-" + num(year + 1);
    zhCases.push_back({"season", season + "赛季", testing::digitsSaid(num(year), kDigitWords) + "到" +
                                                    testing::digitsSaid(num(year + 1), kDigitWords) + "赛季"});
    const int ms = pick(1, 999);
    zhCases.push_back({"bound", "延迟<" + num(ms) + "ms。", "延迟小于" + chineseSaid(ms) + "毫秒。"});
    zhCases.push_back({"bound", "重量>" + num(ms) + "kg。", "重量大于" + chineseSaid(ms) + "千克。"});
    jaCases.push_back({"bound", "遅延<" + num(ms) + "msです", "遅延" + japaneseSaid(ms) + "ミリ秒未満です"});
    jaCases.push_back({"bound", "重さ>" + num(ms) + "kgです", "重さ" + japaneseSaid(ms) + "キログラム超です"});
    // A place's label: no ampere after a gate's or a seat's number; an ampere elsewhere.
    const int gate = pick(1, 99);
    jaCases.push_back({"label", "搭乗口" + num(gate) + "Aから", "搭乗口" + japaneseSaid(gate) + "Aから"});
    jaCases.push_back({"label", "座席は" + num(gate) + "Aです", "座席は" + japaneseSaid(gate) + "Aです"});
    jaCases.push_back({"ampere", num(gate) + "Aのブレーカー", japaneseSaid(gate) + "アンペアのブレーカー"});
  }
  // Words that begin with the letters stay words; years further apart stay a range of numbers.
  zhCases.push_back({"word", "支持IPv6协议", "支持IPv六协议"});
  zhCases.push_back({"word", "IPhone用户", "IPhone用户"});
  zhCases.push_back({"not a season", "海拔1900-2000米", "海拔一千九百到两千米"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// A tyre's date code after DOT is said digit by digit; a price written with its sign is said per the
// unit after its slash, spaced or not; an extension's digits after its word and a hyphen are dialled
// (the hyphen no minus). Longer numbers after DOT, two prices apart and a minus before a degree stay.
TEST(HanShapes, TyreDatesBasePricesAndExtensions) {
  testing::CasePicker pick{2324};
  std::vector<testing::Variant> zhCases, jaCases;
  const std::vector<std::string> dialled = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  struct Per {
    const char *written, *zh, *ja;
  };
  const std::vector<Per> pers = {{"kg", "千克", "一キログラム"}, {"月", "月", "一か月"}, {"小时", "小时", ""}, {"人", "", "一人"}, {"100g", "", "百グラム"}};
  for (int i = 0; i < 16; ++i) {
    uint64_t x = static_cast<uint64_t>(pick(1, 1 << 30));
    const std::string code = testing::randomDigits(x, 4, 4), gap = pick(0, 1) ? " " : "";
    zhCases.push_back({"dot", "轮胎的DOT" + gap + code + "表示生产日期。", "轮胎的DOT" + gap + testing::digitsSaid(code, kDigitWords) + "表示生产日期。"});
    jaCases.push_back({"dot", "タイヤのDOT" + gap + code + "は製造週です", "タイヤのDOT" + gap + testing::digitsSaid(code, dialled) + "は製造週です"});
    // (Chinese says a two thousand inside a larger number 两千.)
    int longer = pick(10000, 99999);
    if (longer / 1000 % 10 == 2) longer += 1000;
    zhCases.push_back({"stays", "DOT " + num(longer) + "。", "DOT " + chineseSaid(longer) + "。"});
    jaCases.push_back({"stays", "DOT " + num(longer) + "です", "DOT " + japaneseSaid(longer) + "です"});
    // Prices of up to three digits with no two before a hundred, which Chinese says 两.
    const int price = pick(0, 1) ? pick(11, 99) : pick(3, 9) * 100 + pick(0, 99), other = price + pick(1, 90);
    const std::string before = std::vector<std::string>{"/", " / ", "/ "}[static_cast<size_t>(pick(0, 2))];
    const Per& per = pers[static_cast<size_t>(pick(0, static_cast<int>(pers.size()) - 1))];
    if (*per.zh) {
      zhCases.push_back({"base price", "售价¥" + num(price) + before + per.written + "。", "售价" + chineseSaid(price) + "元每" + per.zh + "。"});
    }
    if (*per.ja) {
      jaCases.push_back({"base price", "価格¥" + num(price) + before + per.written + "です", "価格" + std::string(per.ja) + "あたり" + japaneseSaid(price) + "円です"});
      jaCases.push_back({"base price", "価格" + num(price) + "円" + before + per.written + "です", "価格" + std::string(per.ja) + "あたり" + japaneseSaid(price) + "円です"});
    }
    zhCases.push_back({"stays", "¥" + num(price) + " / ¥" + num(other), chineseSaid(price) + "元 / " + chineseSaid(other) + "元"});
    jaCases.push_back({"stays", "¥" + num(price) + " / ¥" + num(other), japaneseSaid(price) + "円 / " + japaneseSaid(other) + "円"});
    const std::string extension = testing::randomDigits(x, 1, 5);
    zhCases.push_back({"extension", "电话010-12345678 分机-" + extension + "。", "电话" + testing::digitsSaid("01012345678", kDigitWords) + " 分机" + testing::digitsSaid(extension, kDigitWords) + "。"});
    zhCases.push_back({"extension", "请拨分机号-" + extension + "。", "请拨分机号" + testing::digitsSaid(extension, kDigitWords) + "。"});
    jaCases.push_back({"extension", "内線-" + extension + "までお電話ください", "内線" + testing::digitsSaid(extension, dialled) + "までお電話ください"});
    const int cold = pick(1, 40);
    zhCases.push_back({"stays", "温度-" + num(cold) + "度。", "温度负" + chineseSaid(cold) + "度。"});
    jaCases.push_back({"stays", "気温-" + num(cold) + "度です", "気温マイナス" + japaneseSaid(cold) + "度です"});
  }
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// A unit per a unit written in letters after a slash is said with 每 or 毎, a decilitre, a day, a
// paper's grams per square metre and a laboratory's units among them; a Latin word after the slash
// and a rack's unit ("1U") stay.
TEST(HanShapes, UnitsPerUnitsInLetters) {
  testing::CasePicker pick{1251};
  std::vector<testing::Variant> zhCases, jaCases;
  const auto zhSaid = [](int v) { return v == 2 ? std::string("两") : chineseSaid(v); };
  struct Unit {
    const char *written, *zh, *ja;
  };
  const std::vector<Unit> counted = {{"g", "克", "グラム"},
                                     {"mg", "毫克", "ミリグラム"},
                                     {"kg", "千克", "キログラム"},
                                     {"\xCE\xBCg", "微克", "マイクログラム"},
                                     {"mL", "毫升", "ミリリットル"}};
  const std::vector<Unit> per = {
      {"dL", "分升", "デシリットル"}, {"L", "升", "リットル"}, {"mL", "毫升", "ミリリットル"},
      {"kg", "千克", "キログラム"},   {"d", "天", "日"},       {"h", "小时", "時"},
      {"min", "分钟", "分"}};
  for (int i = 0; i < 24; ++i) {
    const Unit& u = counted[static_cast<size_t>(pick(0, static_cast<int>(counted.size()) - 1))];
    const Unit& v = per[static_cast<size_t>(i) % per.size()];
    if (std::string(u.written) == v.written) continue;
    const int a = pick(1, 999);
    const std::string rate = num(a) + u.written + "/" + v.written;
    zhCases.push_back({"per", "含量为" + rate + "。", "含量为" + zhSaid(a) + u.zh + "每" + v.zh + "。"});
    jaCases.push_back({"per", "含有量は" + rate + "です", "含有量は" + japaneseSaid(a) + u.ja + "毎" + v.ja + "です"});
    const int whole = pick(1, 20), tenth = pick(1, 9);
    const std::string decimal = num(whole) + "." + num(tenth) + "g/dL";
    zhCases.push_back(
        {"decilitre", "血红蛋白" + decimal + "。",
         "血红蛋白" + chineseSaid(whole) + "点" + kDigitWords[static_cast<size_t>(tenth)] + "克每分升。"});
    jaCases.push_back({"decilitre", "ヘモグロビンは" + decimal + "です",
                       "ヘモグロビンは" + japaneseSaid(whole) + "点" + kDigitWords[static_cast<size_t>(tenth)] +
                           "グラム毎デシリットルです"});
    const int paper = pick(60, 400);
    zhCases.push_back(
        {"paper", "名片用" + num(paper) + "gsm铜版纸", "名片用" + chineseSaid(paper) + "克每平方米铜版纸"});
    jaCases.push_back(
        {"paper", "名刺は" + num(paper) + "gsmの用紙", "名刺は" + japaneseSaid(paper) + "グラム毎平方メートルの用紙"});
    zhCases.push_back({"stays", "每次" + num(paper) + "g/day", "每次" + chineseSaid(paper) + "克/day"});
    jaCases.push_back({"stays", "毎回" + num(paper) + "g/day", "毎回" + japaneseSaid(paper) + "グラム/day"});
  }
  // A laboratory's units, activities and small amounts per a volume.
  const std::vector<Unit> lab = {{"U/L", "单位每升", "単位毎リットル"},
                                 {"U/mL", "单位每毫升", "単位毎ミリリットル"},
                                 {"mIU/mL", "毫国际单位每毫升", "ミリ国際単位毎ミリリットル"},
                                 {"mEq/L", "毫当量每升", "ミリ当量毎リットル"},
                                 {"pg/mL", "皮克每毫升", "ピコグラム毎ミリリットル"},
                                 {"\xCE\xBCmol/L", "微摩尔每升", "マイクロモル毎リットル"}};
  for (const Unit& u : lab) {
    const int a = pick(3, 999);
    zhCases.push_back({"lab", "检测值" + num(a) + u.written + "。", "检测值" + chineseSaid(a) + u.zh + "。"});
    jaCases.push_back({"lab", "検査値は" + num(a) + u.written + "です", "検査値は" + japaneseSaid(a) + u.ja + "です"});
  }
  zhCases.push_back({"stays", "1U服务器", "一U服务器"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// "2.5 sq mm", "1200 sqft", "3 cu m": a square or a cube of a length written with "sq" or "cu" before
// it is 平方 or 立方 as its sign says; "m²" reads as before.
TEST(HanShapes, SquaresAndCubesInLetters) {
  testing::CasePicker pick{2560};
  std::vector<testing::Variant> zhCases, jaCases;
  struct Unit {
    const char *written, *zh, *ja;
  };
  const std::vector<Unit> lengths = {{"mm", "毫米", "ミリメートル"},
                                     {"cm", "厘米", "センチメートル"},
                                     {"m", "米", "メートル"},
                                     {"km", "千米", "キロメートル"},
                                     {"ft", "英尺", "フィート"}};
  const std::vector<std::string> squares = {"sq ", "sq. ", "sq", "sq."};
  for (int i = 0; i < 20; ++i) {
    const Unit& u = lengths[static_cast<size_t>(i) % lengths.size()];
    const int a = pick(2, 999), tenth = pick(1, 9);
    const std::string square = squares[static_cast<size_t>(i / 5) % squares.size()] + u.written;
    zhCases.push_back(
        {"square", "面积" + num(a) + " " + square + "。", "面积" + chineseSaid(a) + "平方" + u.zh + "。"});
    jaCases.push_back(
        {"square", "面積は" + num(a) + " " + square + "です", "面積は" + japaneseSaid(a) + "平方" + u.ja + "です"});
    const std::string wire = num(a % 9 + 1) + "." + num(tenth) + " " + square;
    const std::string decimalZh = chineseSaid(a % 9 + 1) + "点" + kDigitWords[static_cast<size_t>(tenth)];
    const std::string decimalJa = japaneseSaid(a % 9 + 1) + "点" + kDigitWords[static_cast<size_t>(tenth)];
    zhCases.push_back({"square", wire + "的电线", decimalZh + "平方" + u.zh + "的电线"});
    jaCases.push_back({"square", wire + "の電線", decimalJa + "平方" + u.ja + "の電線"});
    if (std::string(u.written) == "mm" || std::string(u.written) == "km") continue;
    zhCases.push_back(
        {"cube", "体积" + num(a) + " cu " + u.written + "。", "体积" + chineseSaid(a) + "立方" + u.zh + "。"});
    jaCases.push_back(
        {"cube", "容積は" + num(a) + " cu " + u.written + "です", "容積は" + japaneseSaid(a) + "立方" + u.ja + "です"});
  }
  zhCases.push_back({"as before", "这个房子大概有120m²", "这个房子大概有一百二十平方米"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

// Chinese: two or three capitals, a space and four digits name a model, said digit by digit; a word
// of capitals, a round thousand, an amount with its currency, a count with its word, a decimal and
// a name's short number stay numbers.
TEST(HanShapes, SpacedModelNumbers) {
  testing::CasePicker pick{4090};
  std::vector<testing::Variant> cases;
  const std::vector<std::string> prefixes = {"RTX", "GTX", "RX", "GT", "MX", "XPS", "EOS", "ZV", "SM", "DDR"};
  for (int i = 0; i < 24; ++i) {
    const std::string& prefix = prefixes[static_cast<size_t>(i) % prefixes.size()];
    int model = pick(1001, 9999);
    if (model % 1000 == 0) ++model;
    cases.push_back({"model", "显卡是" + prefix + " " + num(model) + "，",
                     "显卡是" + prefix + " " + testing::digitsSaid(num(model), kDigitWords) + "，"});
    cases.push_back({"model", prefix + " " + num(model) + "显卡",
                     prefix + " " + testing::digitsSaid(num(model), kDigitWords) + "显卡"});
    const int round = pick(1, 9) * 1000, count = pick(3, 9999);
    cases.push_back({"stays", prefix + " " + num(round) + "。", prefix + " " + chineseSaid(round) + "。"});
    cases.push_back({"stays", "KTV " + num(round) + "元一晚", "KTV " + chineseSaid(round) + "元一晚"});
    cases.push_back({"stays", "BOSS " + num(model) + "。", "BOSS " + chineseSaid(model) + "。"});
    cases.push_back({"stays", "ABC " + num(model) + "个", "ABC " + chineseSaid(model) + "个"});
    cases.push_back({"stays", "ABC " + num(count) + ".5", "ABC " + chineseSaid(count) + "点五"});
    cases.push_back(
        {"stays", "iPhone " + num(count % 20 + 3) + "手机", "iPhone " + chineseSaid(count % 20 + 3) + "手机"});
  }
  testing::expectVariants("zh", cases, zh::normalize);
}

// A straight quote glued to a size of up to three digits is inches, spaced from the words or not,
// two of them joined by a hyphen a range; a number between two quotes, a quoted word and feet
// with inches stay what they are.
TEST(HanShapes, InchMarkAfterASize) {
  testing::CasePicker pick{2755};
  std::vector<testing::Variant> zhCases, jaCases;
  const auto zhSaid = [](int v) { return v == 2 ? std::string("两") : chineseSaid(v); };
  for (int i = 0; i < 24; ++i) {
    const int size = i < 4 ? i + 1 : pick(5, 999), tenth = pick(1, 9);
    zhCases.push_back({"inches", "买了一台" + num(size) + "\"显示器。", "买了一台" + zhSaid(size) + "英寸显示器。"});
    zhCases.push_back({"inches", "一台 " + num(size) + "\" 电视", "一台 " + zhSaid(size) + "英寸 电视"});
    jaCases.push_back({"inches", num(size) + "\"のテレビ", japaneseSaid(size) + "インチのテレビ"});
    const std::string decimal = num(size % 20 + 1) + "." + num(tenth) + "\"";
    const std::string tenthSaid = "点" + kDigitWords[static_cast<size_t>(tenth)];
    zhCases.push_back({"inches", "屏幕" + decimal + "，", "屏幕" + chineseSaid(size % 20 + 1) + tenthSaid + "英寸，"});
    jaCases.push_back(
        {"inches", "画面は" + decimal + "です", "画面は" + japaneseSaid(size % 20 + 1) + tenthSaid + "インチです"});
    zhCases.push_back({"after a quote", "他说\"好\"，又买了" + num(size) + "\"的屏幕。",
                       "他说\"好\"，又买了" + zhSaid(size) + "英寸的屏幕。"});
    zhCases.push_back({"stays", "口号是\"" + num(size) + "\"。", "口号是\"" + chineseSaid(size) + "\"。"});
    jaCases.push_back({"stays", "合言葉は\"" + num(size) + "\"です", "合言葉は\"" + japaneseSaid(size) + "\"です"});
    const int least = pick(3, 20), most = least + pick(1, 20);
    zhCases.push_back({"range", "用" + num(least) + "\"-" + num(most) + "\"的管子",
                       "用" + chineseSaid(least) + "英寸到" + chineseSaid(most) + "英寸的管子"});
    jaCases.push_back({"range", num(least) + "\"-" + num(most) + "\"の管",
                       japaneseSaid(least) + "インチから" + japaneseSaid(most) + "インチの管"});
  }
  zhCases.push_back({"stays", "他说\"好\"。", "他说\"好\"。"});
  zhCases.push_back({"stays", "身高6'2\"。", "身高六英尺两英寸。"});
  jaCases.push_back({"stays", "身長6'2\"です", "身長六フィート二インチです"});
  testing::expectVariants("zh", zhCases, zh::normalize);
  testing::expectVariants("ja", jaCases, ja::normalize);
}

}  // namespace han_shapes_test
}  // namespace
}  // namespace normwright::grammar
