// Japanese grammars. Numbers in groups of four (万, 億, 兆) with a silent one before 十, 百 and
// 千 ("千二", but "一千万"); years as numbers ("二千二十一年"); times as "三時十五分"; fractions
// as "二分の一" with "荷" before the fraction of a mixed number; currencies and units said after
// the amount in katakana or kanji.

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

// One group of four digits. `beforeScale`: "一千万" keeps the one that "千" alone drops.
std::string group(uint64_t v, bool beforeScale) {
  static const std::array<const char*, 4> kUnits = {"千", "百", "十", ""};
  const std::array<uint64_t, 4> d = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    if (d[i] == 0) continue;
    const bool silentOne = d[i] == 1 && i < 3 && !(i == 0 && beforeScale);
    if (!silentOne) out += kDigits[d[i]];
    out += kUnits[i];
  }
  return out;
}

std::string said(uint64_t v) { return v == 0 ? "零" : group(v, false); }

struct Numbers {
  Rule positive;  // a written whole number without leading zeros (commas allowed) to words
  Rule cardinal;  // as positive, "0" included
  Rule digits;    // digit by digit
};

const Numbers& numbers() {
  static const Numbers n = [] {
    static const std::array<const char*, 4> kScales = {"", "万", "億", "兆"};
    NumberSystem s;
    s.groupDigits = {4, 4, 4, 4};
    s.top = [](uint64_t v, int level) { return group(v, level > 0) + kScales[static_cast<size_t>(level)]; };
    s.lower = [](uint64_t v, int level) -> std::string {
      return v == 0 ? "" : group(v, level > 0) + kScales[static_cast<size_t>(level)];
    };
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

Rule minus() { return han::sign("マイナス"); }
Rule optionalSpace() { return erase(star(accept(" "))); }

// A whole number or a decimal as said: "二点三".
Rule amount(const Numbers& n) { return optimize(n.cardinal + optional(cross(".", "点") + n.digits)); }

Rule quantityWord() { return optimize(stringMap({{"万", "万"}, {"億", "億"}, {"兆", "兆"}, {"千万", "千万"}, {"百万", "百万"}})); }

// --- cardinal, ordinal, decimal, fraction ----------------------------------------------------

Rule cardinalClass(const Numbers& n) {
  // Leading zeros and runs too long to say are read digit by digit, dearer than any reading.
  const Rule spelled = weighted(compose(plus(digit()), n.digits), 1);
  // "1000万": 一千万, as in 10000000; the scale word is part of the number (and taken before the
  // word it begins, "1000万円").
  static const std::array<const char*, 3> kScales = {"万", "億", "兆"};
  Rule scaledGroup = Rule();
  for (const char* scale : kScales) {
    scaledGroup = scaledGroup | (numberMap(1, 9999, 0, [&](uint64_t v) { return group(v, true) + scale; }) + erase(scale));
  }
  const Rule root = cross("√", "ルート") + n.cardinal;
  return classToken("cardinal", field("integer", (optional(minus()) + (n.cardinal | weighted(scaledGroup, -0.5f))) | spelled | root), false);
}

// "第5": 第五; "1002番目": 千二番目.
Rule ordinalClass(const Numbers& n) {
  return classToken("ordinal", erase("第") + field("integer", n.cardinal), false) |
         classToken("ordinal", field("integer", n.cardinal) + insert(" ") + field("morphosyntactic_features", accept("番目")), true);
}

Rule decimalClass(const Numbers& n) {
  const Rule sign = optional(field("negative", minus()) + insert(" "));
  const Rule body = sign + field("integer_part", n.cardinal) + erase(".") + insert(" ") +
                    field("fractional_part", n.digits) + optional(insert(" ") + field("quantity", quantityWord()));
  return classToken("decimal", body, true);
}

// "1/2": 二分の一; "1荷1/2": 一荷二分の一; "√1/4": 四分のルート一; "50%": 五十パーセント.
Rule fractionClass(const Numbers& n) {
  const Rule sign = optional(field("negative", minus()) + insert(" "));
  const Rule root = optional(cross("√", "ルート"));
  const Rule slash = erase(optionalSpace() + accept("/") + optionalSpace());
  // The denominator is said first: the written numerator moves behind it.
  const Rule simple = field("numerator", root + n.cardinal) + slash + insert(" ") + field("denominator", root + n.positive);
  // "½", "1½": the single-character fractions.
  const Rule vulgar = stringMap({{"½", "numerator: \"一\" denominator: \"二\""},
                                 {"⅓", "numerator: \"一\" denominator: \"三\""},
                                 {"⅔", "numerator: \"二\" denominator: \"三\""},
                                 {"¼", "numerator: \"一\" denominator: \"四\""},
                                 {"¾", "numerator: \"三\" denominator: \"四\""}});
  const Rule mixed = field("integer_part", n.positive) + ((erase(accept(" ") | accept("荷")) + insert(" ") + simple) |
                                                          (insert(" ") + vulgar));
  return classToken("fraction", sign + (simple | vulgar | mixed), false);
}

Rule percentClass(const Numbers& n) {
  const Rule sign = optional(minus());
  return classToken("measure", field("quantity", sign + amount(n)) + insert(" ") +
                                   field("units", cross("%", "パーセント")), true);
}

// --- date ----------------------------------------------------------------------------------

Rule dateClass(const Numbers& n) {
  const Rule monthNumber = numberMap(1, 12, 0, said) | numberMap(1, 9, 2, said);
  const Rule dayNumber = numberMap(1, 31, 0, said) | numberMap(1, 9, 2, said);
  const Rule year = field("year", compose(repeat(digit(), 4, 4), n.positive) + insert("年"));
  const Rule sp = insert(" ");
  // 2021年06月, 06月05日: months and days written with a leading zero.
  const Rule month = field("month", monthNumber + accept("月"));
  const Rule day = field("day", dayNumber + accept("日"));
  // "05月", "08日": a month or day alone with its leading zero.
  const Rule padded = field("month", numberMap(1, 9, 2, said) + accept("月")) |
                      field("day", numberMap(1, 9, 2, said) + accept("日"));
  const Rule written = (field("year", n.positive + accept("年")) + sp + month + optional(sp + day)) | (month + sp + day) |
                       padded;
  // 2021/12/05, 2021-12-05, 2021.12.05
  Rule numeric = Rule();
  for (const char* mark : {"/", "-", "."}) {
    numeric = numeric | (year + erase(mark) + sp + field("month", monthNumber + insert("月")) +
                         erase(mark) + sp + field("day", dayNumber + insert("日")));
  }
  return optimize(classToken("date", written | numeric, true));
}

// --- time ----------------------------------------------------------------------------------

Rule timeClass() {
  const Rule hour = numberMap(0, 24, 0, said) | numberMap(0, 9, 2, said);
  const Rule minute = numberMap(1, 59, 2, said) | numberMap(1, 59, 0, said);
  const Rule sp = insert(" ");
  const Rule hours = field("hours", hour + insert("時"));
  // After a colon the minutes have two digits: "3:1" is a score.
  const Rule minutes = field("minutes", numberMap(1, 59, 2, said) + insert("分"));
  const Rule seconds = field("seconds", (numberMap(1, 59, 2, said) | numberMap(0, 0, 2, said)) + insert("秒"));
  // 03:04, 15:30:05, 12:00
  const Rule colon = (hours + erase(":00") + optional(erase(":00"))) |
                     (hours + erase(":") + sp + minutes + optional(erase(":") + sp + seconds)) |
                     (hours + erase(":00:") + sp + seconds);
  // 3時15分, 0時: leading zeros read as the number.
  const Rule written = field("hours", hour + accept("時")) +
                       optional(sp + field("minutes", minute + accept("分")) +
                                optional(sp + field("seconds", numberMap(0, 59, 0, said) + accept("秒"))));
  Pairs suffixes;
  for (const auto& [w, s] : Pairs{{"am", "午前"}, {"a.m.", "午前"}, {"pm", "午後"}, {"p.m.", "午後"}}) {
    for (const auto& v : caseVariants(w)) suffixes.emplace_back(v, s);
  }
  // "10:30am": 午前十時三十分; the part of day is said first.
  const Rule suffix = field("suffix", optionalSpace() + stringMap(suffixes));
  const Rule bareHour = field("hours", numberMap(1, 12, 0, said) + insert("時"));
  return optimize(classToken("time", colon | written, true) |
                  classToken("time", (colon | bareHour) + sp + suffix, false));
}

// --- money ---------------------------------------------------------------------------------

struct Currency {
  std::vector<std::string> before;  // written before the amount
  std::vector<std::string> after;   // Latin codes written after it (Japanese words pass as text)
  const char* spoken;
};

Rule moneyClass(const Numbers& n) {
  const std::vector<Currency> currencies = {
      {{"¥", "￥", "JPY"}, {"JPY"}, "円"},
      {{"$", "US$", "USD"}, {"USD"}, "ドル"},
      {{"€", "EUR"}, {"EUR"}, "ユーロ"},
      {{"£", "GBP"}, {"GBP"}, "ポンド"},
      {{"₩", "KRW"}, {"KRW"}, "ウォン"},
      {{"CNY", "RMB"}, {"CNY", "RMB"}, "元"},
      {{"HK$", "HKD"}, {"HKD"}, "香港ドル"},
      {{"A$", "AUD"}, {"AUD"}, "豪ドル"},
      {{"C$", "CAD"}, {"CAD"}, "カナダドル"},
      {{"₹", "INR"}, {"INR"}, "ルピー"},
      {{"CHF"}, {"CHF"}, "スイスフラン"},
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
      {{"mm"}, "ミリメートル"}, {{"cm"}, "センチメートル"}, {{"m"}, "メートル"}, {{"km"}, "キロメートル"},
      {{"nm"}, "ナノメートル"}, {{micro + "m", micro2 + "m"}, "マイクロメートル"},
      {{"mg"}, "ミリグラム"}, {{"g"}, "グラム"}, {{"kg"}, "キログラム"}, {{"t"}, "トン"},
      {{"ml", "mL"}, "ミリリットル"}, {{"l", "L"}, "リットル"}, {{"cc"}, "シーシー"},
      {{"m" + sq, "m2"}, "平方メートル"}, {{"km" + sq, "km2"}, "平方キロメートル"},
      {{"cm" + sq, "cm2"}, "平方センチメートル"}, {{"m" + cube, "m3"}, "立方メートル"},
      {{"cm" + cube, "cm3"}, "立方センチメートル"}, {{"ha"}, "ヘクタール"},
      {{"h", "hr"}, "時間"}, {{"min"}, "分"}, {{"s", "sec"}, "秒"}, {{"ms"}, "ミリ秒"},
      {{"km/h"}, "キロメートル毎時"}, {{"m/s"}, "メートル毎秒"},
      {{deg + "C", "℃"}, "度"}, {{deg + "F", "℉"}, "華氏度"}, {{deg}, "度"},
      {{"mi"}, "マイル"}, {{"ft"}, "フィート"}, {{"yd"}, "ヤード"}, {{"lb", "lbs"}, "ポンド"}, {{"oz"}, "オンス"},
      {{"V"}, "ボルト"}, {{"W"}, "ワット"}, {{"kW"}, "キロワット"}, {{"kWh"}, "キロワット時"},
      {{"mA"}, "ミリアンペア"}, {{"mAh"}, "ミリアンペア時"},
      {{"Hz"}, "ヘルツ"}, {{"kHz"}, "キロヘルツ"}, {{"MHz"}, "メガヘルツ"}, {{"GHz"}, "ギガヘルツ"},
      {{"KB", "kB"}, "キロバイト"}, {{"MB"}, "メガバイト"}, {{"GB"}, "ギガバイト"}, {{"TB"}, "テラバイト"},
      {{"kcal"}, "キロカロリー"}, {{"cal"}, "カロリー"}, {{"hPa"}, "ヘクトパスカル"}, {{"dB"}, "デシベル"},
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
      ready(cardinalClass(n), 1.1f), ready(ordinalClass(n), 1.1f),   ready(decimalClass(n), 1.1f),
      ready(fractionClass(n), 1.1f), ready(percentClass(n), 1.1f),   ready(dateClass(n), 1.0f),
      ready(timeClass(), 1.0f),      ready(moneyClass(n), 1.0f),     ready(measureClass(n), 1.0f)};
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
      verbalizeBlock("ordinal", joined | (insert("第") + f("integer") + marker)),
      verbalizeBlock("decimal", optional(f("negative")) + f("integer_part") + insert("点") + f("fractional_part") +
                                    optional(f("quantity")) + marker),
      verbalizeBlock("fraction", optional(f("negative")) + optional(f("integer_part") + insert("荷")) +
                                     f("denominator") + insert("分の") + f("numerator") + marker),
      verbalizeBlock("date", joined),
      // The part of day is said before the time.
      verbalizeBlock("time", joined | (f("suffix") + f("hours") + optional(f("minutes") + optional(f("seconds"))))),
      verbalizeBlock("money", joined | (optional(f("negative")) + f("integer_part") + optional(f("quantity")) + f("currency_maj"))),
      verbalizeBlock("measure", joined),
  });
}

}  // namespace

std::vector<Archive> buildJapanese() {
  return {{"ja_classify.fst", builder::finish(classifier())},
          {"ja_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))}};
}

}  // namespace normwright::grammar::compiler
