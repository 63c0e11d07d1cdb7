// Number plates, batch and part codes, amperes, equals signs and rates per unit of time in Chinese
// and Japanese: generated over their written forms, beside the ranges, counts, grades and marks
// written the same way, which stay what they are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_plates_test {

const std::vector<std::string> kChineseDigits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
const std::vector<std::string> kDialled = {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

std::string num(int v) { return std::to_string(v); }

std::string japaneseSaid(int v) { return testing::spellOut("ja", "%spellout-numbering", v); }

// Up to four digits; a bare 2 before a unit is 两.
std::string chineseAmount(int v) {
  if (v == 2) return "两";
  std::string text = testing::spellOut("zh", "%spellout-numbering", v);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  if (text.rfind("二千", 0) == 0) text.replace(0, 3, "两");
  return text;
}

// Digits said one by one, everything else as written.
std::string spelled(const std::string& text, const std::vector<std::string>& digits) {
  std::string out;
  for (const char c : text) out += c >= '0' && c <= '9' ? digits[static_cast<size_t>(c - '0')] : std::string(1, c);
  return out;
}

template <typename T>
const T& any(testing::CasePicker& pick, const std::vector<T>& list) {
  return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))];
}

// A Japanese plate: region, class number, kana and a serial of four digits in two hyphened pairs
// (a zero-led pair digit by digit) or fewer padded with dots; spaced or glued; the region may be left
// out only where spaces set the kana apart. Beside it, a single kana glued between numbers after a
// word is a particle, and a hyphen pair after it a range.
TEST(HanPlates, JapanesePlates) {
  testing::CasePicker pick{311};
  const std::vector<std::string> regions = {"品川", "練馬", "なにわ", "札幌", "尾張小牧", "富士山", "いわき", "横浜", "つくば"};
  const std::vector<std::string> kana = {"さ", "あ", "わ", "れ", "て", "ぬ", "を", "と", "は", "ら", "よ", "ゆ"};
  const std::vector<std::string> dots = {"・", "･"};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 40; ++i) {
    const std::string region = any(pick, regions), k = any(pick, kana);
    const int classNumber = pick(1, 999), first = pick(10, 99), second = pick(0, 99);
    const std::string secondWritten = (second < 10 ? "0" : "") + num(second);
    const std::string secondSaid = second < 10 ? testing::digitsSaid(secondWritten, kDialled) : japaneseSaid(second);
    const std::string serial = num(first) + "-" + secondWritten, serialSaid = japaneseSaid(first) + "の" + secondSaid;
    v.push_back({"spaced", region + " " + num(classNumber) + " " + k + " " + serial + "の車です。",
                 region + " " + japaneseSaid(classNumber) + " " + k + " " + serialSaid + "の車です。"});
    // Glued, three digits of class and a kana that is no particle.
    const int threeDigits = pick(100, 999);
    const std::string gluedKana = any(pick, std::vector<std::string>{"さ", "あ", "わ", "れ", "て", "ぬ", "ら", "よ"});
    v.push_back({"glued", region + num(threeDigits) + gluedKana + serial + "を見た。",
                 region + japaneseSaid(threeDigits) + gluedKana + serialSaid + "を見た。"});
    v.push_back({"no region", "車は" + num(classNumber) + " " + k + " " + serial + "です。",
                 "車は" + japaneseSaid(classNumber) + " " + k + " " + serialSaid + "です。"});
    // Fewer digits: dots before them, unsaid.
    const std::string dot = any(pick, dots);
    const int one = pick(1, 9), two = pick(10, 99), three = pick(100, 999);
    const std::vector<std::pair<std::string, int>> padded = {{dot + dot + dot + num(one), one}, {dot + dot + num(two), two},
                                                             {dot + num(three), three}};
    const auto& [written, value] = any(pick, padded);
    v.push_back({"dots", region + " " + num(classNumber) + " " + k + " " + written + "の車",
                 region + " " + japaneseSaid(classNumber) + " " + k + " " + japaneseSaid(value) + "の車"});
    // What stays: a particle between numbers glued to them, a range after it.
    const int a = pick(1, 40), b = a + pick(1, 40), c = pick(1, 9);
    v.push_back({"stays", "図" + num(c) + "と" + num(a) + "-" + num(b) + "を参照",
                 "図" + japaneseSaid(c) + "と" + japaneseSaid(a) + "から" + japaneseSaid(b) + "を参照"});
    v.push_back({"stays", "気温は" + num(a) + "-" + num(b) + "度", "気温は" + japaneseSaid(a) + "から" + japaneseSaid(b) + "度"});
  }
  testing::expectVariants("ja", v, ja::normalize);
}

// A Chinese plate: province, city capital, any mark after it unsaid, five or six capitals and
// digits (at least one digit), each digit said, a kind's character after it; an amount or a code
// without the province stays as it was read.
TEST(HanPlates, ChinesePlates) {
  testing::CasePicker pick{313};
  const std::vector<std::string> provinces = {"京", "沪", "粤", "川", "苏", "浙", "鲁", "渝", "琼", "蒙"};
  const std::vector<std::string> marks = {"·", "", " ", "-", "•"};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 40; ++i) {
    std::string body;
    const int length = pick(5, 6);
    for (int c = 0; c < length; ++c) {
      body += pick(0, 3) == 0 && c != length - 1 ? static_cast<char>('A' + pick(0, 25)) : static_cast<char>('0' + pick(0, 9));
    }
    const std::string city(1, static_cast<char>('A' + pick(0, 25)));
    const std::string province = any(pick, provinces), kind = any(pick, std::vector<std::string>{"", "", "挂", "学"});
    v.push_back({"plate", "车牌" + province + city + any(pick, marks) + body + kind + "的车下周保养。",
                 "车牌" + province + city + spelled(body, kChineseDigits) + kind + "的车下周保养。"});
  }
  const int amount = pick(10000, 99999);
  v.push_back({"stays", "共" + num(amount) + "辆车", "共" + testing::spellOut("zh", "%spellout-numbering", amount) + "辆车"});
  testing::expectVariants("zh", v, zh::normalize);
}

// A batch named by six digits or more, digit by digit; fewer after 批次 count what a batch holds.
// Capitals glued to digit groups joined by hyphens are a code's, in both languages; after a word of
// a number (番号, a number's sign, a word ending in 号) hyphened groups are its parts.
TEST(HanPlates, BatchesAndCodes) {
  testing::CasePicker pick{317};
  std::vector<testing::Variant> zh, ja;
  for (int i = 0; i < 20; ++i) {
    uint64_t x = static_cast<uint64_t>(pick(1, 1 << 30));
    const std::string batch = num(pick(1, 9)) + testing::randomDigits(x, 5, 12);
    const std::string link = any(pick, std::vector<std::string>{"", "为", "：", "是"});
    zh.push_back({"batch", "批次" + link + batch + "因检测异常暂扣。", "批次" + link + testing::digitsSaid(batch, kChineseDigits) + "因检测异常暂扣。"});
    const int count = pick(3, 99);
    zh.push_back({"count", "每批次" + num(count) + "吨。", "每批次" + chineseAmount(count) + "吨。"});
    std::string capitals;
    for (int c = pick(1, 3); c > 0; --c) capitals += static_cast<char>('A' + pick(0, 25));
    // The second group larger: a smaller one is a pair that its shape reads ("70-23").
    const std::string a = num(pick(10, 99)), b = num(pick(100, 9999));
    zh.push_back({"code", "代码" + capitals + a + "-" + b + "。",
                  "代码" + capitals + testing::digitsSaid(a, kChineseDigits) + "杠" +
                      testing::digitsSaid(b, kChineseDigits) + "。"});
    ja.push_back(
        {"code", "コード" + capitals + a + "-" + b + "です。",
         "コード" + capitals + testing::digitsSaid(a, kDialled) + "の" + testing::digitsSaid(b, kDialled) + "です。"});
    const std::string word = any(pick, std::vector<std::string>{"部屋番号", "受験番号", "座席番号", "車両番号"});
    ja.push_back({"numbered", word + "は" + a + "-" + b + "です。",
                  word + "は" + testing::digitsSaid(a, kDialled) + "の" + testing::digitsSaid(b, kDialled) + "です。"});
    const std::string sign = any(pick, std::vector<std::string>{"No.", "No. ", "NO."});
    ja.push_back({"numbered", "部品" + sign + a + "-" + b + "を交換。",
                  "部品ナンバー" + std::string(sign.back() == ' ' ? " " : "") + testing::digitsSaid(a, kDialled) + "の" +
                      testing::digitsSaid(b, kDialled) + "を交換。"});
    const std::string seat = any(pick, std::vector<std::string>{"车位号", "座位号", "柜号", "桌号：", "储位号为"});
    zh.push_back({"numbered", seat + a + "-" + b + "。",
                  seat + testing::digitsSaid(a + b, kChineseDigits) + "。"});
    const int low = pick(1, 50), high = low + pick(1, 49);
    zh.push_back({"numbered", seat + num(low) + "-" + num(high) + "。", seat + testing::digitsSaid(num(low) + num(high), kChineseDigits) + "。"});
    // After a day's digits the hours that follow are a range.
    const int day = pick(1, 28), from = pick(8, 12), to = from + pick(1, 6);
    zh.push_back({"stays", "5月" + num(day) + "号" + num(from) + "-" + num(to) + "点开会。",
                  "五月" + testing::spellOut("zh", "%spellout-numbering", day) + "日" + chineseAmount(from) + "到" + chineseAmount(to) + "点开会。"});
    // A number alone after such a word may be counted ("背番号10").
    const int shirt = pick(10, 99);
    ja.push_back({"stays", "背番号" + num(shirt) + "の選手", "背番号" + japaneseSaid(shirt) + "の選手"});
  }
  testing::expectVariants("zh", zh, zh::normalize);
  testing::expectVariants("ja", ja, ja::normalize);
}

// Chinese amperes where the text is of current: after 电流 and its links, beside volts, before what
// is rated in them; elsewhere a number and A is a grade. Rates per unit of time written with a
// slash and a unit's symbol, in both languages. An equals sign before a number or a measure is
// said; a line of them, with no number after it, stays. So are a plus after a measure and a
// diameter's sign before a number.
TEST(HanPlates, AmperesRatesAndSigns) {
  testing::CasePicker pick{331};
  std::vector<testing::Variant> zh, ja;
  for (int i = 0; i < 20; ++i) {
    const int amps = pick(1, 400), volts = pick(3, 400), grade = pick(1, 5);
    const std::string link = any(pick, std::vector<std::string>{"", "为", "约", "调至", "："});
    zh.push_back({"current", "焊接电流" + link + num(amps) + "A，电压" + num(volts) + "V。",
                  "焊接电流" + link + chineseAmount(amps) + "安，电压" + chineseAmount(volts) + "伏。"});
    const std::string pairMark = any(pick, std::vector<std::string>{"", "/", " "});
    zh.push_back({"paired", "充电器输出" + num(volts) + "V" + pairMark + num(amps) + "A。",
                  "充电器输出" + chineseAmount(volts) + "伏" + (pairMark == " " ? " " : "") + chineseAmount(amps) + "安。"});
    const std::string rated = any(pick, std::vector<std::string>{"插座", "保险丝", "断路器"});
    zh.push_back({"rated", "换一个" + num(amps) + "A" + rated + "。", "换一个" + chineseAmount(amps) + "安" + rated + "。"});
    // With 的 between, or the rated thing before the amperes.
    zh.push_back(
        {"rated", "配" + num(amps) + "A的" + rated + "。", "配" + chineseAmount(amps) + "安的" + rated + "。"});
    const std::string before = any(pick, std::vector<std::string>{"", "最大", "选", "额定"});
    zh.push_back(
        {"rated", "这个" + rated + before + num(amps) + "A。", "这个" + rated + before + chineseAmount(amps) + "安。"});
    zh.push_back({"grade", "他在" + num(grade) + "A班。",
                  "他在" + testing::spellOut("zh", "%spellout-numbering", grade) + "A班。"});
    zh.push_back({"grade", "这是" + num(grade) + "A级景区。", "这是" + testing::spellOut("zh", "%spellout-numbering", grade) + "A级景区。"});
    const int flow = pick(1, 90);
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> units = {
        {"L", {"升", "リットル"}}, {"ml", {"毫升", "ミリリットル"}}, {"kg", {"千克", "キログラム"}}, {"m", {"米", "メートル"}}};
    const auto& [unit, said] = any(pick, units);
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> times = {
        {"min", {"分钟", "分"}}, {"s", {"秒", "秒"}}, {"h", {"小时", "時"}}};
    const auto& [time, timeSaid] = any(pick, times);
    // Metres per second and per hour are units of their own in Japanese, said alike.
    zh.push_back({"rate", "流量" + num(flow) + unit + "/" + time + "。", "流量" + chineseAmount(flow) + said.first + "每" + timeSaid.first + "。"});
    ja.push_back({"rate", "流量は" + num(flow) + unit + "/" + time + "です。",
                  "流量は" + japaneseSaid(flow) + said.second + "毎" + timeSaid.second + "です。"});
    const int w = pick(5, 20), stitches = pick(10, 40), rows = pick(10, 40);
    const std::string equals = any(pick, std::vector<std::string>{"=", "＝"});
    zh.push_back({"equals", "密度：" + num(w) + "cm×" + num(w) + "cm" + equals + num(stitches) + "针×" + num(rows) + "行。",
                  "密度：" + chineseAmount(w) + "厘米乘" + chineseAmount(w) + "厘米等于" + chineseAmount(stitches) + "针乘" +
                      chineseAmount(rows) + "行。"});
    ja.push_back({"equals", "ゲージは" + num(w) + "cm×" + num(w) + "cm" + equals + num(stitches) + "目×" + num(rows) + "段です。",
                  "ゲージは" + japaneseSaid(w) + "センチメートルかける" + japaneseSaid(w) + "センチメートルイコール" +
                      japaneseSaid(stitches) + "目かける" + japaneseSaid(rows) + "段です。"});
    // A plus after a measure; a diameter's sign before a number or a measure; a sign before a
    // number after a word stays the number's.
    const int flour = pick(100, 999), water = pick(100, 999), drill = pick(3, 40);
    zh.push_back({"plus", "面粉" + num(flour) + "g+水" + num(water) + "ml。",
                  "面粉" + chineseAmount(flour) + "克加水" + chineseAmount(water) + "毫升。"});
    ja.push_back({"plus", "小麦粉" + num(flour) + "g+水" + num(water) + "mlを混ぜる。",
                  "小麦粉" + japaneseSaid(flour) + "グラムプラス水" + japaneseSaid(water) + "ミリリットルを混ぜる。"});
    zh.push_back({"sign", "温度+" + num(drill) + "℃。", "温度正" + chineseAmount(drill) + "摄氏度。"});
    const std::string diameter = any(pick, std::vector<std::string>{"\xC3\x98", "\xE2\x8C\x80"});
    zh.push_back({"diameter", "钻头" + diameter + num(drill) + "mm。", "钻头直径" + chineseAmount(drill) + "毫米。"});
    ja.push_back({"diameter", "ドリル" + diameter + num(drill) + "を使う。", "ドリルファイ" + japaneseSaid(drill) + "を使う。"});
    const std::string line(static_cast<size_t>(pick(2, 12)), '=');
    zh.push_back({"line", "标题\n" + line + "\n正文", "标题\n" + line + "\n正文"});
    ja.push_back({"line", "見出し\n" + line + "\n本文", "見出し\n" + line + "\n本文"});
  }
  testing::expectVariants("zh", zh, zh::normalize);
  testing::expectVariants("ja", ja, ja::normalize);
}

}  // namespace han_plates_test
}  // namespace
}  // namespace normwright::grammar
