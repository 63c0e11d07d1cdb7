// Chinese numbers told by the words around them: years counted after a word of duration, ranges
// of money written with their sign, and units counted per day, person or time; each beside the
// neighbours that keep their readings.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace chinese_counted_test {

const std::vector<std::string> kDigitWords = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

std::string icu(int64_t n) {
  std::string text = testing::spellOut("zh", "%spellout-numbering", n);
  for (size_t at; (at = text.find("〇")) != std::string::npos;) text.replace(at, 3, "零");
  return text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// An amount as said: two thousand and two ten-thousands are 两千, 两万, a bare two 两.
std::string amount(int64_t n) {
  if (n == 2) return "两";
  std::string text = icu(n);
  replaceAll(text, "二千", "两千");
  if (text.rfind("二万", 0) == 0) text.replace(0, 6, "两万");
  return text;
}

std::string withCommas(int64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

TEST(ChineseCounted, YearsCountedAfterAWordOfDurationAreANumber) {
  testing::CasePicker pick{83};
  std::vector<testing::Variant> v;
  const std::vector<std::string> words = {"在位", "历时", "持续了", "工作了", "执政", "统治了", "服役", "相隔", "时隔", "长达",
                                          "整整", "连续", "为期", "工龄", "从业", "阔别"};
  for (int i = 0; i < 48; ++i) {
    const std::string& word = words[static_cast<size_t>(i) % words.size()];
    const int years = i % 3 == 0 ? pick(51, 99) : pick(1, 2999);
    v.push_back({"count", "康熙" + word + std::to_string(years) + "年。", "康熙" + word + amount(years) + "年。"});
    v.push_back({"count", word + std::to_string(years) + "年", word + amount(years) + "年"});
    // A year stays one: after 于, about one, with its month, and one of the century's second half
    // alone (a round one may be a span).
    const int year = pick(1000, 2099), late = pick(5, 9) * 10 + pick(1, 9), month = pick(1, 12);
    const std::string Y = std::to_string(year), L = std::to_string(late);
    v.push_back({"year", "始建于约" + Y + "年", "始建于约" + testing::digitsSaid(Y, kDigitWords) + "年"});
    v.push_back({"year", L + "年" + std::to_string(month) + "月", testing::digitsSaid(L, kDigitWords) + "年" + icu(month) + "月"});
    v.push_back({"year", "那是" + L + "年的事", "那是" + testing::digitsSaid(L, kDigitWords) + "年的事"});
  }
  testing::expectVariants("zh", v, zh::normalize);
}

TEST(ChineseCounted, MoneyRangesWithTheirSignSayTheCurrencyOnce) {
  testing::CasePicker pick{89};
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"$", "美元"}, {"€", "欧元"}, {"£", "英镑"}, {"¥", "元"}, {"￥", "元"}, {"HK$", "港元"}, {"US$", "美元"}};
  const std::vector<std::string> dashes = {"-", "–", "~", "～", " - ", "—"};
  for (int i = 0; i < 60; ++i) {
    const auto& [sign, said] = signs[static_cast<size_t>(i) % signs.size()];
    const int64_t from = pick(1, 4999), to = from + pick(1, 4999);
    const bool commas = pick(0, 1) == 1, again = pick(0, 3) == 0;
    const std::string written = sign + (commas ? withCommas(from) : std::to_string(from)) +
                                dashes[static_cast<size_t>(pick(0, 5))] + (again ? sign : "") +
                                (commas ? withCommas(to) : std::to_string(to));
    const std::string spoken = amount(from) + "到" + amount(to) + said;
    v.push_back({"range", written, spoken});
    v.push_back({"range", "预算在" + written + "之间。", "预算在" + spoken + "之间。"});
    // The currency's word written after the range too is said once.
    if (said != "美元" || sign == "$") v.push_back({"range", written + said, spoken});
    // One amount with its sign, and a range written with the word after it, stay as they were.
    v.push_back({"single", sign + std::to_string(to), amount(to) + said});
    const int low = pick(1, 999), high = low + pick(1, 999);
    v.push_back({"single", std::to_string(low) + "-" + std::to_string(high) + "美元", amount(low) + "到" + amount(high) + "美元"});
  }
  testing::expectVariants("zh", v, zh::normalize);
}

// A number before 号 names the thing written after it, whatever the thing ("3号蜂箱", "6号锥"); a
// day keeps 日 alone, after its month, and before a time of it, another day or a word of before
// and after.
TEST(ChineseCounted, NumberedThingsAndTheDaysThatStay) {
  testing::CasePicker pick{97};
  std::vector<testing::Variant> v;
  const std::vector<std::string> things = {"蜂箱", "锥", "赛场", "模具", "色", "染膏", "探头", "泵", "展台", "钢琴", "塔吊",
                                           "线圈", "油井", "鸡舍", "画布", "货车", "闸门", "滤芯"};
  const std::vector<std::string> after = {"上午", "下午", "晚上", "以后", "之前", "的会议", "开始", "到期", "是周一", "和"};
  for (int i = 0; i < 60; ++i) {
    const int n = pick(1, 99), day = pick(1, 31);
    const std::string& thing = things[static_cast<size_t>(pick(0, static_cast<int>(things.size()) - 1))];
    const std::string& next = after[static_cast<size_t>(pick(0, static_cast<int>(after.size()) - 1))];
    v.push_back({"thing", "用" + std::to_string(n) + "号" + thing + "。", "用" + icu(n) + "号" + thing + "。"});
    v.push_back({"day", "我们" + std::to_string(day) + "号" + next, "我们" + icu(day) + "日" + next});
    v.push_back({"day", "5月" + std::to_string(day) + "号。", "五月" + icu(day) + "日。"});
  }
  testing::expectVariants("zh", v, zh::normalize);
}

// "用Φ6.8的钻头": a diameter's letter after the sentence's words is 直径; "420μS/cm" is said.
TEST(ChineseCounted, DiametersAndConductivity) {
  testing::CasePicker pick{89};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 30; ++i) {
    const int n = pick(1, 999), tenth = pick(1, 9);
    const std::string mark = std::vector<std::string>{"Φ", "φ", "⌀"}[static_cast<size_t>(pick(0, 2))];
    v.push_back({"diameter", "用" + mark + std::to_string(n) + "的钻头", "用直径" + icu(n) + "的钻头"});
    v.push_back({"diameter", "孔径" + mark + std::to_string(n) + "." + std::to_string(tenth) + "。",
                 "孔径直径" + icu(n) + "点" + icu(tenth) + "。"});
    v.push_back({"unit", "电导率为" + std::to_string(n) + "μS/cm", "电导率为" + icu(n) + "微西门子每厘米"});
  }
  testing::expectVariants("zh", v, zh::normalize);
}

TEST(ChineseCounted, UnitsCountedPerDayPersonOrTime) {
  testing::CasePicker pick{97};
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> units = {
      {"kg", "千克"}, {"g", "克"}, {"km", "千米"}, {"L", "升"}, {"ml", "毫升"}, {"mg", "毫克"}, {"kWh", "千瓦时"}};
  for (const char* per : {"天", "周", "月", "人", "次", "小时", "年"}) {
    for (const auto& [unit, said] : units) {
      const int n = pick(1, 999);
      v.push_back({"per", std::to_string(n) + unit + "/" + per, amount(n) + said + "每" + per});
      v.push_back({"per", "建议每人" + std::to_string(n) + " " + unit + "/" + per + "。",
                   "建议每人" + amount(n) + said + "每" + per + "。"});
    }
  }
  // A range of measures counted per a unit: 到 between them.
  for (int i = 0; i < 12; ++i) {
    const int low = pick(1, 9), high = low + pick(1, 9), tenth = pick(0, 9);
    v.push_back({"range per", "应在" + std::to_string(low) + "." + std::to_string(tenth) + "～" + std::to_string(high) + ".0mg/L之间",
                 "应在" + icu(low) + "点" + icu(tenth) + "到" + icu(high) + "点零毫克每升之间"});
    v.push_back({"range per", std::to_string(low * 10) + "-" + std::to_string(high * 10) + "kg/天",
                 amount(low * 10) + "到" + amount(high * 10) + "千克每天"});
  }
  // A unit with its own slash stays one unit.
  v.push_back({"per", "限速60km/h", "限速六十千米每小时"});
  v.push_back({"per", "血糖5.4mmol/L", "血糖五点四毫摩尔每升"});
  testing::expectVariants("zh", v, zh::normalize);
}

TEST(ChineseCounted, CodesOfCapitalsAndDigitsAndUnitsOfPowerAndVolume) {
  testing::CasePicker pick{101};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 24; ++i) {
    std::string digits;
    for (int d = pick(3, 15); d > 0; --d) digits += static_cast<char>('0' + pick(0, 9));
    const std::string letters = std::vector<std::string>{"SF", "YT", "JD", "CA", "ZTO"}[static_cast<size_t>(i % 5)];
    v.push_back({"code", "快递单号" + letters + digits + "。", "快递单号" + letters + testing::digitsSaid(digits, kDigitWords) + "。"});
    const int n = pick(3, 999);
    v.push_back({"unit", "装机" + std::to_string(n) + "kWp", "装机" + amount(n) + "千瓦峰值"});
    v.push_back({"unit", "新增" + std::to_string(n) + "MW", "新增" + amount(n) + "兆瓦"});
    // Amounts per volume and distance per volume.
    v.push_back({"unit", "血糖" + std::to_string(n) + "mg/dL。", "血糖" + amount(n) + "毫克每分升。"});
    v.push_back({"unit", "维生素D为" + std::to_string(n) + " ng/mL", "维生素D为" + amount(n) + "纳克每毫升"});
    v.push_back({"unit", "油耗" + std::to_string(n) + ".5km/L", "油耗" + icu(n) + "点五千米每升"});
  }
  testing::expectVariants("zh", v, zh::normalize);
}

// After an amount, a slash before any Han character is 每 ("1,500元/艘", "8kW/柜"); without a
// number before it, a word that starts with one stays ("个人/家庭"), and so does a Latin word after
// a unit ("元/gram").
TEST(ChineseCounted, AnAmountPerAnyThingCounted) {
  testing::CasePicker pick{103};
  std::vector<testing::Variant> v;
  const std::vector<std::string> things = {"艘", "株", "桌", "柜", "户", "架", "栋", "双", "首", "篇", "棵", "批", "项", "顶",
                                           "扇", "副", "轮", "趟", "床", "亩", "头", "窝", "箱"};
  const std::vector<std::pair<std::string, std::string>> amounts = {{"元", "元"}, {"kW", "千瓦"}, {"kg", "千克"}, {"美元", "美元"},
                                                                    {"L", "升"}, {"次", "次"}, {"人", "人"}};
  const std::vector<std::string> after = {"。", "，", "起", "", "的价格"};
  for (int i = 0; i < 60; ++i) {
    const std::string& thing = things[static_cast<size_t>(i) % things.size()];
    const auto& [unit, said] = amounts[static_cast<size_t>(pick(0, static_cast<int>(amounts.size()) - 1))];
    const std::string& next = after[static_cast<size_t>(pick(0, static_cast<int>(after.size()) - 1))];
    const int64_t n = pick(1, 99999);
    const std::string written = pick(0, 1) == 1 ? withCommas(n) : std::to_string(n);
    v.push_back({"per", "报价" + written + unit + "/" + thing + next, "报价" + amount(n) + said + "每" + thing + next});
    const int whole = pick(0, 99), tenth = pick(1, 9);
    v.push_back({"per", "约" + std::to_string(whole) + "." + std::to_string(tenth) + "元/" + thing + "。",
                 "约" + icu(whole) + "点" + icu(tenth) + "元每" + thing + "。"});
  }
  for (const char* stays : {"个人/家庭用户", "元/gram", "次/share", "成人/儿童票", "人/车辆"}) v.push_back({"stays", stays, stays});
  testing::expectVariants("zh", v, zh::normalize);
}

// A second slash after a rate counts it per a second unit too: "12元/m²/月" 十二元每平方米每月, after
// a measure too ("100g/m²/天"); words joined by slashes alone stay.
TEST(ChineseCounted, ARatePerTwoUnits) {
  testing::CasePicker pick{107};
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> firsts = {{"m²", "平方米"}, {"㎡", "平方米"}, {"人", "人"}, {"台", "台"},
                                                                   {"立方米", "立方米"}, {"个", "个"}, {"间", "间"}, {"辆", "辆"}};
  const std::vector<std::string> seconds = {"月", "天", "年", "晚", "人", "次", "小时", "周"};
  const std::vector<std::pair<std::string, std::string>> measures = {{"g", "克"}, {"kg", "千克"}, {"m³", "立方米"}, {"L", "升"}};
  for (int i = 0; i < 32; ++i) {
    const auto& [first, firstSaid] = firsts[static_cast<size_t>(pick(0, static_cast<int>(firsts.size()) - 1))];
    const std::string& second = seconds[static_cast<size_t>(pick(0, static_cast<int>(seconds.size()) - 1))];
    const int64_t n = pick(3, 99999);
    const std::string written = pick(0, 1) == 1 ? withCommas(n) : std::to_string(n);
    v.push_back({"money", "租金" + written + "元/" + first + "/" + second + "。", "租金" + amount(n) + "元每" + firstSaid + "每" + second + "。"});
    v.push_back({"money", "¥" + written + "/" + first + "/" + second, amount(n) + "元每" + firstSaid + "每" + second});
    const auto& [unit, unitSaid] = measures[static_cast<size_t>(pick(0, static_cast<int>(measures.size()) - 1))];
    const int64_t m = pick(3, 999);
    v.push_back({"measure", "用量" + std::to_string(m) + unit + "/m²/" + second + "，", "用量" + amount(m) + unitSaid + "每平方米每" + second + "，"});
  }
  for (const char* stays : {"日期格式：年/月/日", "男/女", "个人/家庭/企业"}) v.push_back({"stays", stays, stays});
  v.push_back({"stays", "收费80元/人。", "收费八十元每人。"});
  testing::expectVariants("zh", v, zh::normalize);
}

// A unit's symbol after 每 is said as after a slash: "续重每kg加2元" 每千克; Han words after 每 and
// Latin words that start with a symbol's letter stay.
TEST(ChineseCounted, AUnitSymbolAfterEach) {
  testing::CasePicker pick{113};
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> symbols = {
      {"kg", "千克"},   {"g", "克"},   {"km", "千米"},    {"m", "米"},     {"L", "升"},   {"ml", "毫升"},
      {"m²", "平方米"}, {"h", "小时"}, {"kWh", "千瓦时"}, {"min", "分钟"}, {"mg", "毫克"}};
  for (const auto& [symbol, said] : symbols) {
    const int64_t n = pick(2, 99);
    v.push_back(
        {"per", "续重每" + symbol + "加" + std::to_string(n) + "元", "续重每" + said + "加" + amount(n) + "元"});
    v.push_back({"per", "价格是每" + symbol + "。", "价格是每" + said + "。"});
    v.push_back({"per", "每" + symbol + "收费" + std::to_string(n) + "元", "每" + said + "收费" + amount(n) + "元"});
  }
  for (const char* stays : {"每hour计费", "每个人", "每家每户", "每公里两元", "每GB流量"})
    v.push_back({"stays", stays, stays});
  testing::expectVariants("zh", v, zh::normalize);
}

// A year glued before an event, a place between or none, is said digit by digit ("2024上海马拉松"
// 二零二四); a count before its noun stays a number.
TEST(ChineseCounted, AYearBeforeAnEvent) {
  testing::CasePicker pick{127};
  std::vector<testing::Variant> v;
  const auto digits = [](int year) {
    std::string out;
    for (char c : std::to_string(year)) out += kDigitWords[static_cast<size_t>(c - '0')];
    return out;
  };
  const std::vector<std::string> places = {"", "上海", "北京", "杭州", "粤港澳"};
  const std::vector<std::string> events = {"马拉松", "世界杯", "奥运会", "博览会", "年会", "音乐节"};
  for (int i = 0; i < 24; ++i) {
    const int year = pick(1900, 2099);
    const std::string& place = places[static_cast<size_t>(pick(0, static_cast<int>(places.size()) - 1))];
    const std::string& event = events[static_cast<size_t>(i) % events.size()];
    v.push_back(
        {"year", "参加" + std::to_string(year) + place + event + "。", "参加" + digits(year) + place + event + "。"});
    v.push_back({"year", std::to_string(year) + place + event, digits(year) + place + event});
    const int count = pick(1000, 9999);
    for (const char* noun : {"人参加", "名选手参加"}) {
      v.push_back({"count", "共" + std::to_string(count) + noun + event, "共" + amount(count) + noun + event});
    }
  }
  testing::expectVariants("zh", v, zh::normalize);
}

// A number of five digits or more after a telephone's word is dialled, digit by digit; fewer
// count calls or sets.
TEST(ChineseCounted, NumbersAfterATelephoneAreDialled) {
  testing::CasePicker pick{107};
  std::vector<testing::Variant> v;
  const std::vector<std::string> words = {"电话", "预约电话", "咨询电话", "投诉电话", "电话号码", "传真", "座机", "服务电话"};
  const std::vector<std::string> links = {"", "：", ":", "是", "为", " "};
  for (int i = 0; i < 54; ++i) {
    const std::string& word = words[static_cast<size_t>(i) % words.size()];
    const std::string& link = links[static_cast<size_t>(pick(0, static_cast<int>(links.size()) - 1))];
    std::string digits;
    for (int d = pick(5, 12); d > 0; --d) digits += static_cast<char>('0' + pick(0, 9));
    v.push_back({"dialled", word + link + digits + "。", word + link + testing::digitsSaid(digits, kDigitWords) + "。"});
    std::string mobile = "1";
    for (int d = 0; d < 10; ++d) mobile += static_cast<char>('0' + pick(0, 9));
    v.push_back({"dialled", "手机：" + mobile + "。", "手机：" + testing::digitsSaid(mobile, kDigitWords) + "。"});
    const int price = pick(10000, 29999);
    v.push_back({"price", "这款手机" + std::to_string(price) + "元", "这款手机" + amount(price) + "元"});
    const int count = pick(3, 99);
    v.push_back({"count", "打了电话" + std::to_string(count) + "次", "打了电话" + amount(count) + "次"});
    v.push_back({"count", "手机" + std::to_string(count * 10) + "台", "手机" + amount(count * 10) + "台"});
  }
  testing::expectVariants("zh", v, zh::normalize);
}

// A plus after a counted amount adds, 加; an address of four dotted groups is read digit by digit;
// a runway by its heading's digits and its side; capitals glued to one or two digits read the
// number as a name's (二, never 两 before the word after it); AM and PM before a time.
TEST(ChineseCounted, SumsAddressesRunwaysAndNamesWithNumbers) {
  testing::CasePicker pick{109};
  std::vector<testing::Variant> v;
  const std::vector<std::string> counted = {"分钟", "秒", "个", "天", "次", "张", "小时"};
  for (int i = 0; i < 40; ++i) {
    const std::string& a = counted[static_cast<size_t>(pick(0, static_cast<int>(counted.size()) - 1))];
    const std::string& b = counted[static_cast<size_t>(pick(0, static_cast<int>(counted.size()) - 1))];
    const int x = pick(1, 999), y = pick(1, 999);
    v.push_back({"plus", "采用" + std::to_string(x) + a + "+" + std::to_string(y) + b + "制",
                 "采用" + amount(x) + a + "加" + amount(y) + b + "制"});
    std::string address, said;
    for (int g = 0; g < 4; ++g) {
      const std::string part = std::to_string(pick(0, 255));
      address += (g ? "." : "") + part;
      said += (g ? "点" : "") + testing::digitsSaid(part, kDigitWords);
    }
    v.push_back({"address", "IP地址为" + address + "。", "IP地址为" + said + "。"});
    const int heading = pick(1, 36);
    const std::string H = (heading < 10 ? "0" : "") + std::to_string(heading);
    const std::string side = std::vector<std::string>{"L", "R", "C"}[static_cast<size_t>(pick(0, 2))];
    v.push_back({"runway", "使用跑道" + H + side + "起飞", "使用跑道" + testing::digitsSaid(H, kDigitWords) + side + "起飞"});
    const std::string caps = std::vector<std::string>{"CO", "F", "A", "MP", "NO", "G", "Q"}[static_cast<size_t>(pick(0, 6))];
    const int small = pick(1, 99);
    v.push_back({"name", caps + std::to_string(small) + "排放", caps + icu(small) + "排放"});
    const std::string word = std::vector<std::string>{"栋", "次", "号", "座", "层"}[static_cast<size_t>(pick(0, 4))];
    v.push_back({"name", "住在" + caps + std::to_string(small) + word + "。", "住在" + caps + icu(small) + word + "。"});
  }
  // The part of day written before a time with its colon is said first, as after it.
  for (int i = 0; i < 24; ++i) {
    const int hour = pick(1, 12), minute = pick(1, 59);
    const bool morning = pick(0, 1) == 1;
    const std::string mark = morning ? std::vector<std::string>{"AM", "am", "A.M."}[static_cast<size_t>(pick(0, 2))]
                                     : std::vector<std::string>{"PM", "pm", "P.M."}[static_cast<size_t>(pick(0, 2))];
    const std::string mm = (minute < 10 ? "0" : "") + std::to_string(minute);
    v.push_back({"part of day", "营业到" + mark + " " + std::to_string(hour) + ":" + mm + "。",
                 "营业到" + std::string(morning ? "上午" : "下午") + icu(hour) + "点" + icu(minute) + "分。"});
  }
  // A fraction before a measure word: its 2 is the fraction's, not 两.
  for (const char* word : {"杯", "小时", "个", "块", "勺", "碗", "斤", "张"}) {
    const int d = pick(2, 9), num = pick(1, d - 1);
    v.push_back({"fraction", "加" + std::to_string(num) + "/" + std::to_string(d) + word + "水",
                 "加" + icu(d) + "分之" + icu(num) + word + "水"});
    v.push_back({"fraction", "加1/2" + std::string(word) + "水", "加二分之一" + std::string(word) + "水"});
  }
  // A blood pressure after its word, with or without its unit; a steel's or an alloy's grade.
  for (int i = 0; i < 12; ++i) {
    const int high = pick(90, 180), low = pick(50, 110);
    const std::string pair = std::to_string(high) + "/" + std::to_string(low);
    v.push_back({"pressure", "血压" + pair + "，", "血压" + amount(high) + "比" + amount(low) + "，"});
    v.push_back({"pressure", "血压为" + pair + "mmHg。", "血压为" + amount(high) + "比" + amount(low) + "毫米汞柱。"});
    const std::string grade = std::to_string(pick(100, 9999));
    const std::string material = std::vector<std::string>{"不锈钢", "铝合金", "钢板"}[static_cast<size_t>(pick(0, 2))];
    v.push_back({"grade", "采用" + grade + material, "采用" + testing::digitsSaid(grade, kDigitWords) + material});
  }
  v.push_back({"stays", "采购100吨钢", "采购一百吨钢"});
  // A depth and a rate of samples: the slash between them unsaid.
  for (const int depth : {16, 24, 32}) {
    for (const char* rate : {"44.1", "48", "96", "192", "384"}) {
      const std::string r = rate;
      const std::string rateSaid = r == "44.1" ? "四十四点一" : icu(std::stoi(r));
      v.push_back({"samples", "支持" + std::to_string(depth) + "bit/" + r + "kHz解码", "支持" + icu(depth) + "比特" + rateSaid + "千赫兹解码"});
    }
  }
  // What stays: a sign before a number alone, a length after a runway, a decimal after capitals.
  v.push_back({"stays", "+5℃", "正五摄氏度"});
  v.push_back({"stays", "跑道12公里", "跑道十二公里"});
  v.push_back({"stays", "PM2.5浓度", "PM二点五浓度"});
  v.push_back({"stays", "2个+3个", "两个加三个"});
  testing::expectVariants("zh", v, zh::normalize);
}

// A discount of two digits before 折 is said digit by digit (七五折); one with tenths keeps its
// decimal (八点五折), one digit is a number, and a word that begins with 折 keeps the count before it.
TEST(ChineseCounted, DiscountsOfTwoDigitsAreSaidDigitByDigit) {
  std::vector<testing::Variant> v;
  const std::vector<std::pair<std::string, std::string>> around = {
      {"拼布套装打", ""}, {"全场", "起"}, {"", "。"}, {"会员价", "，仅限今日"}, {"打了", "还贵"}};
  for (int tens = 1; tens <= 9; ++tens) {
    for (int ones = 1; ones <= 9; ++ones) {
      const auto& [before, after] = around[static_cast<size_t>(tens * 9 + ones) % around.size()];
      const std::string said = kDigitWords[static_cast<size_t>(tens)] + kDigitWords[static_cast<size_t>(ones)];
      v.push_back({"two", before + std::to_string(tens * 10 + ones) + "折" + after, before + said + "折" + after});
      v.push_back({"tenths", before + std::to_string(tens) + "." + std::to_string(ones) + "折" + after,
                   before + kDigitWords[static_cast<size_t>(tens)] + "点" + kDigitWords[static_cast<size_t>(ones)] +
                       "折" + after});
    }
    v.push_back({"one", "打" + std::to_string(tens) + "折", "打" + amount(tens) + "折"});
    for (const char* word : {"折叠伞", "折合人民币"}) {
      v.push_back({"word", std::to_string(tens * 10 + 5) + word, icu(tens * 10 + 5) + word});
    }
  }
  testing::expectVariants("zh", v, zh::normalize);
}

// A precious metal's fineness after its name or before it is said digit by digit (足金九九九,
// 九二五银); the same numbers counting coins, flowers or yuan stay numbers.
TEST(ChineseCounted, FinenessOfGoldAndSilverDigitByDigit) {
  std::vector<testing::Variant> v;
  const auto digits = [](const std::string& written) {
    std::string out;
    for (char c : written) out += kDigitWords[static_cast<size_t>(c - '0')];
    return out;
  };
  const std::vector<std::string> finenesses = {"375", "585", "750", "916", "925", "990", "999", "9999"};
  const std::vector<std::pair<std::string, std::string>> before = {{"足金", "的手镯以旧换新。"},
                                                                   {"千足金", "金条。"},
                                                                   {"今天黄金", "一克多少钱？"},
                                                                   {"Au", "的项链"},
                                                                   {"Pt", "铂金戒指"}};
  const std::vector<std::pair<std::string, std::string>> after = {
      {"这是", "足金。"}, {"", "银手镯很亮。"}, {"一枚", "银戒指"}, {"", "纯银的耳环"}, {"这条", "K金项链"}};
  for (size_t i = 0; i < finenesses.size(); ++i) {
    const std::string& f = finenesses[i];
    const auto& [b1, a1] = before[i % before.size()];
    v.push_back({"before", b1 + f + a1, b1 + digits(f) + a1});
    const auto& [b2, a2] = after[i % after.size()];
    v.push_back({"after", b2 + f + a2, b2 + digits(f) + a2});
    const int count = std::stoi(f);
    v.push_back({"count", "攒了" + f + "金币。", "攒了" + icu(count) + "金币。"});
    v.push_back({"count", "兑换" + f + "银币。", "兑换" + icu(count) + "银币。"});
    v.push_back({"count", "金价每克" + f + "元。", "金价每克" + amount(count) + "元。"});
  }
  testing::expectVariants("zh", v, zh::normalize);
}

}  // namespace chinese_counted_test
}  // namespace
}  // namespace normwright::grammar
