// Chinese grammars. Numbers in groups of four (万, 亿) with 零 for the zeros between, 两 before
// 千, 万 and 亿; years digit by digit ("2021年": 二零二一年); times as "三点四分"; currencies and
// units said after the amount; percentages and fractions as "百分之五", "三分之一".

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "normwright/grammar/compiler/han_common.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using han::kDigits;

// One group of four digits. `head`: the first group of the number ("十五", not "一十五").
std::string group(uint64_t v, bool head) {
  static const std::array<const char*, 4> kUnits = {"千", "百", "十", ""};
  const std::array<uint64_t, 4> d = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
  std::string out;
  bool started = false, pendingZero = false;
  for (size_t i = 0; i < 4; ++i) {
    if (d[i] == 0) {
      pendingZero = started;
      continue;
    }
    if (pendingZero) out += "零";
    pendingZero = false;
    if (i == 0 && d[i] == 2) {
      out += "两";
    } else if (!(i == 2 && d[i] == 1 && head && !started)) {
      out += kDigits[d[i]];
    }
    out += kUnits[i];
    started = true;
  }
  return out;
}

const std::array<const char*, 3> kScales = {"", "万", "亿"};

// A group of exactly two before 万 or 亿 is 两.
std::string scaled(uint64_t v, int level, bool head) {
  if (v == 2 && level > 0) return std::string("两") + kScales[static_cast<size_t>(level)];
  return group(v, head) + kScales[static_cast<size_t>(level)];
}

struct Numbers {
  Rule positive;  // a written whole number without leading zeros (commas allowed) to words
  Rule cardinal;  // as positive, "0" included
  Rule digits;    // digit by digit
};

const Numbers& numbers() {
  static const Numbers n = [] {
    NumberSystem s;
    s.groupDigits = {4, 4, 4};
    s.top = [](uint64_t v, int level) { return scaled(v, level, true); };
    s.lower = [](uint64_t v, int level) -> std::string {
      if (v == 0) return "";
      return std::string(v < 1000 ? "零" : "") + scaled(v, level, false);
    };
    s.gapWord = "零";
    Numbers out;
    const Rule number = groupedNumber(s);
    const Rule wholeIn = optimize((nonZeroDigit() + star(digit())) | groupedDigits(","));
    out.positive = optimize(compose(wholeIn, number));
    out.cardinal = optimize(out.positive | cross("0", "零"));
    out.digits = han::digitByDigit("零");
    return out;
  }();
  return n;
}

Rule minus() { return han::sign("负"); }
Rule optionalSpace() { return erase(star(accept(" "))); }

// A whole number or a decimal as said: "十点五六七".
Rule amount(const Numbers& n) { return optimize(n.cardinal + optional(cross(".", "点") + n.digits)); }

// Amounts written after a number: "9940亿", "5万".
Rule quantityWord() { return optimize(stringMap({{"万", "万"}, {"亿", "亿"}, {"万亿", "万亿"}, {"千万", "千万"}, {"百万", "百万"}})); }

// --- cardinal, ordinal, decimal, fraction ----------------------------------------------------

Rule cardinalClass(const Numbers& n) {
  // Leading zeros and runs too long to say are read digit by digit, dearer than any reading.
  const Rule spelled = weighted(compose(plus(digit()), n.digits), 1);
  // "2万": 两万, as in 20000; the scale word is part of the number (and taken before the word
  // it begins, "2万元").
  const Rule scaledGroup = numberMap(1, 9999, 0, [](uint64_t v) { return scaled(v, 1, true); }) + erase("万") |
                           numberMap(1, 9999, 0, [](uint64_t v) { return scaled(v, 2, true); }) + erase("亿");
  return classToken("cardinal", field("integer", (optional(minus()) + (n.cardinal | weighted(scaledGroup, -0.5f))) | spelled), false);
}

Rule ordinalClass(const Numbers& n) {
  return classToken("ordinal", erase("第") + field("integer", n.cardinal | compose(plus(digit()), n.digits)), false);
}

Rule decimalClass(const Numbers& n) {
  const Rule sign = optional(field("negative", minus()) + insert(" "));
  const Rule body = sign + field("integer_part", n.cardinal) + erase(".") + insert(" ") +
                    field("fractional_part", n.digits) +
                    optional(insert(" ") + field("quantity", quantityWord()));
  return classToken("decimal", body, true);
}

// "1/3": 三分之一; "30%": 百分之三十; "2 1/2": 二又二分之一.
Rule fractionClass(const Numbers& n) {
  const Rule sign = optional(field("negative", minus()) + insert(" "));
  const Rule slash = erase(optionalSpace() + accept("/") + optionalSpace());
  // The denominator is said first: the written numerator moves behind it.
  const Rule simple = field("numerator", n.cardinal) + slash + insert(" ") + field("denominator", n.positive);
  // "½", "1½": the single-character fractions.
  const Rule vulgar = stringMap({{"½", "numerator: \"一\" denominator: \"二\""},
                                 {"⅓", "numerator: \"一\" denominator: \"三\""},
                                 {"⅔", "numerator: \"二\" denominator: \"三\""},
                                 {"¼", "numerator: \"一\" denominator: \"四\""},
                                 {"¾", "numerator: \"三\" denominator: \"四\""}});
  const Rule mixed = field("integer_part", n.positive) + ((erase(accept(" ") | accept("又")) + insert(" ") + simple) |
                                                          (insert(" ") + vulgar));
  const Rule percent = (field("denominator", insert("百")) + insert(" ") + field("numerator", amount(n)) + erase("%")) |
                       (field("denominator", insert("千")) + insert(" ") + field("numerator", amount(n)) + erase("‰"));
  return classToken("fraction", sign + (simple | vulgar | mixed), false) |
         classToken("fraction", sign + percent, true);
}

// --- date ----------------------------------------------------------------------------------

Rule dateClass(const Numbers& n) {
  const auto said = [](uint64_t v) { return v == 0 ? std::string("零") : group(v, true); };
  const Rule monthNumber = numberMap(1, 12, 0, said) | numberMap(1, 9, 2, said);
  const Rule dayNumber = numberMap(1, 31, 0, said) | numberMap(1, 9, 2, said);
  const Rule fourDigits = compose(repeat(digit(), 4, 4), n.digits);
  const Rule anyYear = compose(repeat(digit(), 1, 4), n.digits);
  const Rule sp = insert(" ");
  Pairs eraAfter;
  for (const auto& [written, spoken] : Pairs{{"ad", "公元"}, {"a.d.", "公元"}, {"ce", "公元"}, {"c.e.", "公元"},
                                             {"bc", "公元前"}, {"b.c.", "公元前"}, {"bce", "公元前"}, {"b.c.e.", "公元前"}}) {
    std::string upper = written;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    eraAfter.emplace_back(written, spoken);
    if (upper != written) eraAfter.emplace_back(upper, spoken);
  }
  const Rule eraPrefix = field("era", accept("公元前") | accept("公元")) + sp;
  const Rule month = field("month", monthNumber + accept("月"));
  const Rule day = field("day", dayNumber + (accept("日") | accept("号")));
  const Rule monthDay = optional(sp + month + optional(sp + day));
  // 2021年, 2021年12月, 2021年12月5日, 12月5日 (a lone "3月" or "5日" is read as a number).
  // "2010-2015年": both years digit by digit, the mark between them kept.
  const Rule yearRange = fourDigits + (accept("-") | accept("~") | accept("～") | accept("—") | accept("至") | accept("到")) +
                         fourDigits + accept("年");
  // "05月", "08日": a month or day alone with its leading zero.
  const Rule padded = field("month", numberMap(1, 9, 2, said) + accept("月")) |
                      field("day", numberMap(1, 9, 2, said) + (accept("日") | accept("号")));
  const Rule written = (field("year", fourDigits + accept("年")) + monthDay) | (month + sp + day) |
                       field("year", yearRange) | padded;
  // 公元前221年: any year after an era is said digit by digit.
  const Rule eraFirst = eraPrefix + field("year", anyYear + accept("年")) + monthDay;
  // 2934a.d., 1823年3月bc: the era written after the date is said first.
  const Rule eraLast = ((field("year", anyYear + insert("年"))) | (field("year", anyYear + accept("年")) + monthDay)) +
                       sp + optionalSpace() + field("era", stringMap(eraAfter));
  // 2021-12-05, 2021/12/05, 2021.12.05
  Rule numeric = Rule();
  for (const char* mark : {"-", "/", "."}) {
    numeric = numeric | (field("year", fourDigits + insert("年")) + erase(mark) + sp +
                         field("month", monthNumber + insert("月")) + erase(mark) + sp +
                         field("day", dayNumber + insert("日")));
  }
  return optimize(classToken("date", written | eraFirst | numeric, true) | classToken("date", eraLast, false));
}

// --- time ----------------------------------------------------------------------------------

// Two o'clock is 两点.
std::string hourWords(uint64_t h) { return h == 2 ? "两" : h == 0 ? "零" : group(h, true); }

Rule timeClass() {
  const auto said = [](uint64_t v) { return v == 0 ? std::string("零") : group(v, true); };
  const Rule hour = numberMap(0, 24, 0, hourWords) | numberMap(0, 9, 2, hourWords);
  const Rule minute = numberMap(1, 59, 2, said) | numberMap(1, 59, 0, said);
  const Rule sp = insert(" ");
  const Rule hours = field("hours", hour + insert("点"));
  // After a colon the minutes have two digits: "3:1" is a score.
  const Rule minutes = field("minutes", numberMap(1, 59, 2, said) + insert("分"));
  const Rule seconds = field("seconds", (numberMap(1, 59, 2, said) | numberMap(0, 0, 2, said)) + insert("秒"));
  // 03:04, 15:30:05, 12:00
  const Rule colon = (hours + erase(":00") + optional(erase(":00"))) |
                     (hours + erase(":") + sp + minutes + optional(erase(":") + sp + seconds)) |
                     (hours + erase(":00:") + sp + seconds);
  // 3点4分5秒, 5点1刻, 3点半, 3时
  const Rule writtenHours = field("hours", hour + (accept("点") | accept("时")));
  const Rule writtenMinutes = field("minutes", (minute + accept("分")) | (numberMap(1, 3, 0, said) + accept("刻")));
  const Rule writtenSeconds = field("seconds", numberMap(0, 59, 0, said) + accept("秒"));
  const Rule written = writtenHours + optional(sp + writtenMinutes + optional(sp + writtenSeconds));
  Pairs suffixes;
  for (const auto& [w, s] : Pairs{{"am", "上午"}, {"a.m.", "上午"}, {"pm", "下午"}, {"p.m.", "下午"}}) {
    for (const auto& v : caseVariants(w)) suffixes.emplace_back(v, s);
  }
  // "10:30am": 上午十点三十分; the part of day is said first.
  const Rule suffix = field("suffix", optionalSpace() + stringMap(suffixes));
  const Rule bareHour = field("hours", (numberMap(1, 12, 0, hourWords)) + insert("点"));
  return optimize(classToken("time", colon | written, true) |
                  classToken("time", (colon | bareHour) + sp + suffix, false));
}

// --- money ---------------------------------------------------------------------------------

struct Currency {
  std::vector<std::string> before;  // written before the amount
  std::vector<std::string> after;   // written after it (Latin codes; Chinese words pass as text)
  const char* spoken;
};

Rule moneyClass(const Numbers& n) {
  const std::vector<Currency> currencies = {
      {{"$", "US$", "USD"}, {"USD"}, "美元"},
      {{"€", "EUR"}, {"EUR"}, "欧元"},
      {{"£", "GBP"}, {"GBP"}, "英镑"},
      {{"¥", "￥", "RMB", "CNY"}, {"RMB", "CNY"}, "元"},
      {{"JPY", "JP¥"}, {"JPY"}, "日元"},
      {{"HK$", "HKD"}, {"HKD"}, "港元"},
      {{"₩", "KRW"}, {"KRW"}, "韩元"},
      {{"₹", "INR"}, {"INR"}, "卢比"},
      {{"₽", "RUB"}, {"RUB"}, "卢布"},
      {{"A$", "AUD"}, {"AUD"}, "澳元"},
      {{"C$", "CAD"}, {"CAD"}, "加元"},
      {{"NT$", "TWD"}, {"TWD"}, "新台币"},
  };
  const Rule sp = insert(" ");
  // "$1,000", "$5.5", "$3亿": the amount as said, then any quantity word written after it.
  const Rule value = field("integer_part", amount(n)) + optional(sp + field("quantity", quantityWord()));
  std::vector<Rule> signs, codes;
  for (const auto& c : currencies) {
    const Rule major = field("currency_maj", insert(c.spoken));
    for (const auto& b : c.before) signs.push_back(erase(b) + major);
    for (const auto& a : c.after) codes.push_back(erase(optionalSpace() + accept(a)) + major);
  }
  // A sign written first gives its field first (one copy of the amount for all signs); the
  // verbalizer takes the order that says the amount first. "-$5": the minus before the sign.
  const Rule negative = optional(field("negative", minus()) + sp);
  const Rule signFirst = negative + unionOf(signs) + sp + optionalSpace() + value;
  const Rule codeAfter = negative + value + sp + unionOf(codes);
  return classToken("money", optimize(signFirst), false) | classToken("money", optimize(codeAfter), true);
}

// --- measure -------------------------------------------------------------------------------

Pairs units() {
  const std::string sq = "\xC2\xB2", cube = "\xC2\xB3", deg = "\xC2\xB0", micro = "\xCE\xBC", micro2 = "\xC2\xB5";
  const std::vector<std::pair<std::vector<std::string>, const char*>> table = {
      {{"mm"}, "毫米"},      {{"cm"}, "厘米"},    {{"dm"}, "分米"},     {{"m"}, "米"},
      {{"km"}, "千米"},      {{"nm"}, "纳米"},    {{micro + "m", micro2 + "m"}, "微米"},
      {{"mg"}, "毫克"},      {{"g"}, "克"},       {{"kg"}, "千克"},     {{"t"}, "吨"},
      {{micro + "g", micro2 + "g"}, "微克"},
      {{"ml", "mL"}, "毫升"}, {{"l", "L"}, "升"},
      {{"m" + sq, "m2"}, "平方米"}, {{"km" + sq, "km2"}, "平方千米"}, {{"cm" + sq, "cm2"}, "平方厘米"},
      {{"mm" + sq, "mm2"}, "平方毫米"},
      {{"m" + cube, "m3"}, "立方米"}, {{"cm" + cube, "cm3"}, "立方厘米"},
      {{"ha"}, "公顷"},
      {{"h", "hr"}, "小时"}, {{"min"}, "分钟"}, {{"s", "sec"}, "秒"}, {{"ms"}, "毫秒"},
      {{"km/h", "kmh"}, "千米每小时"}, {{"m/s"}, "米每秒"}, {{"mph"}, "英里每小时"},
      {{deg + "C", "℃"}, "摄氏度"}, {{deg + "F", "℉"}, "华氏度"}, {{deg}, "度"},
      {{"mi"}, "英里"}, {{"ft"}, "英尺"}, {{"lb", "lbs"}, "磅"}, {{"oz"}, "盎司"},
      {{"V"}, "伏"}, {{"kV"}, "千伏"}, {{"W"}, "瓦"}, {{"kW"}, "千瓦"}, {{"kWh"}, "千瓦时"},
      {{"mA"}, "毫安"}, {{"mAh"}, "毫安时"},
      {{"Hz"}, "赫兹"}, {{"kHz"}, "千赫兹"}, {{"MHz"}, "兆赫兹"}, {{"GHz"}, "吉赫兹"},
      {{"kcal"}, "千卡"}, {{"cal"}, "卡"}, {{"Pa"}, "帕"}, {{"kPa"}, "千帕"}, {{"MPa"}, "兆帕"},
      {{"dB"}, "分贝"},
  };
  Pairs out;
  for (const auto& [written, spoken] : table) {
    for (const auto& w : written) out.emplace_back(w, spoken);
  }
  return out;
}

Rule measureClass(const Numbers& n) {
  const Rule quantity = field("quantity", optional(minus()) + amount(n));
  return classToken("measure", optimize(quantity + insert(" ") + optionalSpace() + field("units", stringMap(units()))), true);
}

// --- whitelist -----------------------------------------------------------------------------

// Latin abbreviations written in lower case or letter by letter are said in capitals.
Rule whitelistClass() {
  Pairs pairs;
  for (const char* a : {"ceo", "cfo", "cto", "coo", "wto", "iq", "eq", "nba", "cba", "gdp", "cpi", "ppi", "usb",
                        "dna", "rna", "atm", "vip", "ufo", "ktv", "mba", "ipo", "tv", "pc", "cd", "dvd", "gps",
                        "icu", "nasa", "fbi", "cia", "nato", "apec", "imf", "fifa", "mvp", "suv", "led", "lcd",
                        "kfc", "ibm", "hiv", "sos", "ppt", "pdf", "html", "cctv", "qq", "ui", "vr", "cpu", "gpu", "bbc",
                        "cnn", "usa", "nhk", "sim", "vcd", "mtv"}) {
    std::string upper(a), spaced, spacedUpper;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* c = a; *c; ++c) {
      spaced += std::string(spaced.empty() ? "" : " ") + *c;
      spacedUpper += std::string(spacedUpper.empty() ? "" : " ") + static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    for (const auto& v : caseVariants(a)) {
      if (v != upper) pairs.emplace_back(v, upper);
    }
    pairs.emplace_back(spaced, upper);
    if (spacedUpper != upper) pairs.emplace_back(spacedUpper, upper);
  }
  return nameToken(stringMap(pairs));
}

// --- classifier and verbalizer ---------------------------------------------------------------

Rule classifier() {
  const Numbers& n = numbers();
  const Rule in = han::asciiForms();
  const auto ready = [&](const Rule& r, float w) {
    Rule out = optimize(compose(in, r));
    if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) std::fprintf(stderr, "class %zu\n", out.numStates());
    return weighted(out, w);
  };
  const std::vector<Rule> classes = {
      ready(cardinalClass(n), 1.1f), ready(ordinalClass(n), 1.1f), ready(decimalClass(n), 1.1f),
      ready(fractionClass(n), 1.1f), ready(dateClass(n), 1.0f),    ready(timeClass(), 1.0f),
      ready(moneyClass(n), 1.0f),    ready(measureClass(n), 1.0f), ready(whitelistClass(), 1.1f)};
  const Rule out = han::sentence(unionOf(classes));
  if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) std::fprintf(stderr, "sentence %zu\n", out.numStates());
  return out;
}

Rule verbalizerClasses() {
  const Rule v = fieldValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const auto f = [&](const char* name) { return verbalizeField(name, v); };
  const Rule joined = joinedFields("");
  return unionOf({
      verbalizeBlock("cardinal", f("integer") + marker),
      verbalizeBlock("ordinal", insert("第") + f("integer") + marker),
      verbalizeBlock("decimal", optional(f("negative")) + f("integer_part") + insert("点") + f("fractional_part") +
                                    optional(f("quantity")) + marker),
      verbalizeBlock("fraction", optional(f("negative")) + optional(f("integer_part") + insert("又")) +
                                     f("denominator") + insert("分之") + f("numerator") + marker),
      verbalizeBlock("date", joined | (f("era") + f("year") + optional(f("month") + optional(f("day"))))),
      // The part of day is said before the time.
      verbalizeBlock("time", joined | (f("suffix") + f("hours") + optional(f("minutes") + optional(f("seconds"))))),
      verbalizeBlock("money", joined | (optional(f("negative")) + f("integer_part") + optional(f("quantity")) + f("currency_maj"))),
      verbalizeBlock("measure", joined),
  });
}

}  // namespace

std::vector<Archive> buildChinese() {
  return {{"zh_classify.fst", builder::finish(classifier())},
          {"zh_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))}};
}

}  // namespace normwright::grammar::compiler
