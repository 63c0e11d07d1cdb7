#include "normwright/grammar/compiler/han_common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace normwright::grammar::compiler::han {

using namespace builder;

// Put before a minus where it may be a sign: at the start, after white space or after a
// character that is neither a digit nor a Latin letter. Only signed classes read it, so each class
// is in the classifier once.
constexpr const char* kSign = "\x1D";
// Put where two tokens abut: never inside a run of digits or of Latin letters, so that no token
// ends inside a number or a word ("5months" has no unit "m").
constexpr const char* kBreak = "\x1C";
// Put before a range mark that a number follows; only the range token reads it.
constexpr const char* kRange = "\x1E";

Rule asciiForms() {
  static const Rule rule = [] {
    std::vector<std::pair<std::string, std::string>> wide;
    for (int d = 0; d < 10; ++d) {
      wide.emplace_back(std::string{'\xEF', '\xBC', static_cast<char>(0x90 + d)}, std::string(1, static_cast<char>('0' + d)));
    }
    for (const auto& [w, a] : std::vector<std::pair<std::string, std::string>>{
             {"\xEF\xBC\x9A", ":"},
             {"\xEF\xBC\x8E", "."},
             {"\xEF\xBC\x8F", "/"},
             {"\xEF\xBC\x85", "%"},
             {"\xEF\xBC\x8D", "-"},
             {"\xE2\x88\x92", "-"},
             {"\xEF\xBC\x8B", "+"},
             {"\xEF\xBC\x9D", "="},
             {"\xEF\xBC\x84", "$"},
             {"\xEF\xBF\xA1", "\xC2\xA3"},
             {"\xEF\xBF\xA6", "\xE2\x82\xA9"},
             // A no-break, narrow no-break or thin space is a space to a class ("2.5 kg").
             {"\xC2\xA0", " "},
             {"\xE2\x80\xAF", " "},
             {"\xE2\x80\x89", " "}}) {
      wide.emplace_back(w, a);
    }
    // A full-width colon may also stay one, and does where a class reads it: the word
    // before a number with its colon ("密码：") is written as the writer wrote it.
    const Rule forms = stringMap(wide);
    // A full-width comma is the sentence's, never a decimal mark ("早上6:48，4人"); before three
    // digits it may group them ("３，５００円").
    const Rule digitForm = digit() | compose(forms, digit());
    const Rule groupingComma = cross("\xEF\xBC\x8C", ",") + repeat(digitForm, 3, 3);
    return optimize(star(difference(utf8Char(), inputSide(forms)) | forms | groupingComma |
                         weighted(accept("\xEF\xBC\x9A"), -0.01f)));
  }();
  return rule;
}

Rule digitByDigit(const std::string& zero) {
  std::vector<std::string> words(kDigits.begin(), kDigits.end());
  words[0] = zero;
  return spellDigits(words, "");
}

Rule asciiSpaces() { return erase(star(accept(" "))); }

namespace {

// The readings of a number's digit groups, as groupedNumber() reads them, where every group above
// the lowest reads alike but for the scale word at its end (万, 亿): the maps of those groups are
// built once, without the scale word, which each level writes after them.
Rule scaledGroups(const NumberSystem& system) {
  const auto limit = [](int digits) {
    uint64_t p = 1;
    for (int i = 0; i < digits; ++i) p *= 10;
    return p - 1;
  };
  // The scale word of a level: what its reading of one adds to the lowest level's.
  const auto scaleOf = [&](int level) {
    const std::string one = system.top(1, level), bare = system.top(1, 0);
    return level == 0 ? std::string() : one.substr(one.size() - (one.size() - bare.size()));
  };
  const auto stripped = [&](const std::string& reading, int level) {
    return level == 0 ? reading : reading.substr(0, reading.size() - scaleOf(level).size());
  };
  std::vector<Rule> alternatives;
  Rule tail = epsilon();
  Rule gapTail = epsilon();
  for (size_t level = 0; level < system.groupDigits.size(); ++level) {
    const int d = system.groupDigits[level];
    const int l = static_cast<int>(level);
    // Level 1 stands for every level above the lowest: the same maps, found built.
    const int like = std::min(l, 1);
    const Rule scale = insert(scaleOf(l));
    std::vector<Rule> tops;
    for (int length = 1; length <= d; ++length) {
      tops.push_back(numberMap(limit(length - 1) + 1, limit(length), 0,
                               [&](uint64_t v) { return stripped(system.top(v, like), like); }));
    }
    alternatives.push_back(optimize(unionOf(std::move(tops)) + scale) + tail);
    if (system.gapWord.empty()) {
      tail = optimize((numberMap(1, limit(d), d, [&](uint64_t v) { return stripped(system.lower(v, like), like); }) + scale) |
                      numberMap(0, 0, d, [&](uint64_t v) { return system.lower(v, l); })) +
             tail;
      tail = optimize(tail);
      continue;
    }
    const Rule zeros = numberMap(0, 0, d, [&](uint64_t v) { return system.lower(v, l); });
    const Rule lower = numberMap(1, limit(d), d, [&](uint64_t v) { return stripped(system.lower(v, like), like); }) + scale;
    const Rule gapped = numberMap(1, limit(d), d, [&](uint64_t v) {
                          const std::string reading = stripped(system.lower(v, like), like);
                          return reading.rfind(system.gapWord, 0) == 0 ? reading : system.gapWord + reading;
                        }) +
                        scale;
    const Rule nextTail = optimize((lower + tail) | (zeros + gapTail));
    gapTail = optimize((gapped + tail) | (zeros + gapTail));
    tail = nextTail;
  }
  return optimize(unionOf(std::move(alternatives)));
}

}  // namespace

Numbers numbers(const NumberSystem& system) {
  Numbers out;
  const Rule number = scaledGroups(system);
  const Rule wholeIn = optimize((nonZeroDigit() + star(digit())) | groupedDigits(","));
  out.positive = optimize(compose(wholeIn, number));
  out.cardinal = optimize(out.positive | cross("0", "零"));
  out.digits = digitByDigit("零");
  out.amount = optimize(out.cardinal + optional(cross(".", "点") + out.digits));
  return out;
}

Rule amount(const Numbers& n) { return n.amount; }

Rule quantityWord(const std::vector<std::string>& words) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& w : words) pairs.emplace_back(w, w);
  return optimize(stringMap(pairs));
}

Rule negativeField(const Rule& minus) { return optional(field("negative", minus) + insert(" ")); }

Rule cardinalClass(const Numbers& n, const Rule& minus, const Rule& scaled, const std::optional<Rule>& other) {
  const Rule spelled = weighted(compose(plus(digit()), n.digits), 1);
  const Rule integer = (optional(minus) + (n.cardinal | weighted(scaled, -0.5f))) | spelled;
  return classToken("cardinal", field("integer", other ? integer | *other : integer), false);
}

Rule decimalClass(const Numbers& n, const Rule& minus, const Rule& quantity) {
  // "0805.10": a whole part with a leading zero is a code's, said digit by digit.
  const Rule whole = n.cardinal | compose(accept("0") + plus(digit()), n.digits);
  const Rule body = negativeField(minus) + field("integer_part", whole) + erase(".") + insert(" ") +
                    field("fractional_part", n.digits) + optional(insert(" ") + field("quantity", quantity));
  return classToken("decimal", body, true);
}

// Two numbers a slash joins that a writer means as a fraction (see fractionClass), as written.
Rule meantFraction() {
  static const Rule rule = [] {
    // One digit over any number as large or larger, of up to four digits.
    Rule small = Rule();
    for (int a = 0; a <= 9; ++a) {
      for (int b = std::max(a, 1); b <= 9; ++b) small = small | accept(std::to_string(a) + "/" + std::to_string(b));
    }
    // A year-shaped denominator after a month is a month and its year ("1/2026").
    const Rule year = (accept("19") | accept("20")) + repeat(digit(), 2, 2);
    const Rule oneDigit = small | (digit() + accept("/") + difference(nonZeroDigit() + repeat(digit(), 1, 3),
                                                                       year));
    // "1/25,000", "1/100000": one over a number of five digits or more, or grouped by commas, is a
    // scale or a chance, one in so many.
    const Rule grouped = nonZeroDigit() + repeat(digit(), 0, 2) + plus(accept(",") + repeat(digit(), 3, 3));
    const Rule oneIn = accept("1/") + ((nonZeroDigit() + repeat(digit(), 4, 8)) | grouped);
    // Two digits or more over a usual denominator larger than them.
    return optimize(oneDigit | oneIn | usualFraction());
  }();
  return rule;
}

Rule fractionClass(const Numbers& n, const Rule& minus, const std::string& mixedWord, const std::string& spokenJoin,
                   const std::optional<Rule>& rootWord, const std::vector<std::string>& about) {
  const Rule slash = erase(asciiSpaces() + accept("/") + asciiSpaces());
  // "4.6/5": a numerator with a point is read whole, not cut after its point.
  const Rule numerator = rootWord ? *rootWord + amount(n) : amount(n);
  const Rule denominator = rootWord ? *rootWord + n.positive : n.positive;
  // The denominator is said first: the written numerator moves behind it. The shape is read with
  // the roots, the numerator's point and the spaces a fraction may carry put aside.
  const Rule root = optional(erase("√"));
  const Rule spaces = erase(star(accept(" ")));
  const Rule bare = root + plus(digit()) + optional(erase(accept(".") + plus(digit()))) + spaces + accept("/") + spaces +
                    root + plus(digit() | accept(","));
  const Rule fractionShape = optimize(inputSide(compose(bare, meantFraction())));
  const Rule simple = compose(fractionShape, field("numerator", numerator) + slash + insert(" ") +
                                                 field("denominator", denominator));
  // "½", "1½": the single-character fractions.
  const Rule vulgar = vulgarFractions({{"½", "一", "二"}, {"⅓", "一", "三"}, {"⅔", "二", "三"},
                                       {"¼", "一", "四"}, {"¾", "三", "四"}});
  // The whole part carries its join: the written word is said as written, a space or a fraction
  // character after the number is said `spokenJoin`.
  const auto whole = [&](const Rule& join) {
    return field("integer_part", (rootWord ? *rootWord + n.positive : n.positive) + join) + insert(" ");
  };
  const Rule said = whole(insert(spokenJoin));
  const Rule fraction =
      simple | vulgar | (whole(accept(mixedWord)) + simple) | (said + erase(" ") + simple) | (said + vulgar);
  Rule out = classToken("fraction", negativeField(minus) + fraction, false);
  if (!about.empty()) {
    // After a word of about, a numerator of up to two digits over a denominator of two ("约11/20").
    Rule word = Rule();
    for (const auto& w : about) word = word | accept(w);
    const Rule pair = compose(nonZeroDigit() + optional(digit()) + accept("/") + nonZeroDigit() + digit(),
                              field("numerator", n.positive) + slash + insert(" ") + field("denominator", n.positive));
    out = out | (nameToken(word) + insert(" ") + classToken("fraction", pair, false));
  }
  return out;
}

Rule smallWhole(const Numbers& n);

Rule slashPairs(const Numbers& n, const SlashPairWords& words) {
  const auto monthOrDay = [&](uint64_t most) { return numberMap(1, most, 0, words.said) | numberMap(1, 9, 2, words.said); };
  const Rule monthDay = classToken("date", field("month", monthOrDay(12) + insert("月")) + erase("/") + insert(" ") +
                                               field("day", monthOrDay(31) + insert("日")),
                                   true);
  // The month is said after its year: each month is a branch of its own.
  const Rule fourDigits = compose((accept("19") | accept("20")) + repeat(digit(), 2, 2), words.year);
  const Rule noDay = compose(difference(byteRange('3', '9') + digit(), accept("30") | accept("31")), words.shortYear);
  Rule monthYear = Rule();
  for (uint64_t m = 1; m <= 12; ++m) {
    const Rule month = insert(" ") + field("month", insert(words.said(m) + "月"));
    const std::string plain = std::to_string(m), padded = m < 10 ? after("0", plain) : plain;
    const Rule year = field("year", fourDigits + insert("年"));
    Rule branch = erase(padded + "/") + (year | field("year", noDay + insert("年")));
    if (plain != padded) branch = branch | (erase(plain + "/") + year);
    monthYear = monthYear | (branch + month);
  }
  // Sizes and codes: up to four digits a side, a leading zero said.
  const Rule side = smallWhole(n) | compose(accept("0") + repeat(digit(), 1, 3), n.digits);
  const Rule neutral = side + plus(cross("/", words.slash) + side);
  return optimize(weighted(classToken("date", monthYear, true) | monthDay, 0.2f) |
                  weighted(classToken("cardinal", field("integer", neutral), false), 0.4f));
}

Rule feetAndInches(const Numbers& n, const std::string& foot, const std::string& inch, const std::string& two) {
  const Rule prime = erase(accept("'") | accept("\xE2\x80\xB2"));
  const Rule doublePrime = erase(accept("\"") | accept("\xE2\x80\xB3"));
  const auto count = [&](const Rule& written) {
    return compose(difference(written, accept("2")), n.positive) | cross("2", two);
  };
  const Rule feet = count(nonZeroDigit() + optional(digit())) + insert(foot);
  const Rule inches = count(nonZeroDigit()) + insert(inch);
  return nameToken(optimize(feet + prime + (erase("0") | inches) + doublePrime));
}

Rule inchMark(const Rule& size, const Rule& number, const std::string& inches, const std::string& to) {
  const Rule written = repeat(digit(), 1, 3) + optional(accept(".") + plus(digit()));
  const Rule sized = classToken(
      "measure", field("quantity", compose(written, size)) + insert(" ") + field("units", cross("\"", inches)), true);
  const Rule quote = nameToken(accept("\""));
  const Rule quoted = quote + insert(" ") + classToken("cardinal", field("integer", compose(written, number)), false) +
                      insert(" ") + quote;
  const Rule range = sized + insert(" ") + nameToken(cross("-", to) | cross("\xE2\x80\x93", to)) + insert(" ") + sized;
  return optimize(sized | quoted | range);
}

namespace {
// "192.168.1.1": four groups of up to three digits, each said digit by digit, the points 点.
Rule addressDigits(const Rule& digits) {
  const Rule part = compose(repeat(digit(), 1, 3), digits);
  return part + cross(".", "点") + part + cross(".", "点") + part + cross(".", "点") + part;
}
}  // namespace

Rule dottedAddress(const Rule& digits) { return classToken("cardinal", field("integer", addressDigits(digits)), false); }

Rule runwayHeading(const Rule& said) {
  const Rule side = accept("L") | accept("R") | accept("C");
  return (runwayNumber(said) + side) | compose(accept("0") + nonZeroDigit(), said);
}

Rule versionClass(const Numbers& n, const Versions& words) {
  // The first number has at most three digits: a longer run is dropped at its fourth digit.
  const Rule first = compose(repeat(digit(), 1, 3), n.cardinal);
  const Rule part = compose(repeat(digit(), 1, 6), n.cardinal | compose(accept("0") + plus(digit()), n.digits));
  const Rule dot = cross(".", "点");
  Rule preRelease = Rule();
  for (const auto& [written, said] : words.preReleases) {
    preRelease = preRelease | (erase("-") + cross(written, said) + erase(optional(accept("."))) +
                               compose(nonZeroDigit() + optional(digit()), n.positive));
  }
  const Rule version = classToken("cardinal", field("integer", first + dot + part + plus(dot + part) + optional(preRelease)), false);
  const Rule twoParts = classToken("cardinal", field("integer", first + dot + part), false);
  // After a Latin word and a space ("iOS 16.4.1") or a word that names a version ("版本12.2.3",
  // "版本号：3.12"), a version even where the numbers could make a date.
  const Rule latin = plus(byteRange('a', 'z') | byteRange('A', 'Z'));
  const Rule gap = insert(" tokens { name: \"") + accept(" ") + insert("\" } ");
  const Rule colon = optional(accept(":") | accept("\xEF\xBC\x9A"));
  Rule named = Rule(), written = Rule(), joins = Rule();
  for (const auto& w : words.before) named = named | accept(w);
  for (const auto& w : words.after) written = written | accept(w);
  for (const auto& w : words.joins) joins = joins | accept(w);
  // The version word may end a longer run of the sentence's own characters ("升级到版本3.12").
  const Rule run = star(difference(utf8Char(), byteRange(0, 0x7F)));
  const Rule before = (nameToken(latin) + gap) | (nameToken(latin) + insert(" ")) |
                      (nameToken(run + named + colon) + (gap | insert(" ")));
  // "3.11和3.12", "3.9-3.12": versions listed or in a range after the first are versions too.
  // A wave dash a number follows may carry the range mark, which the sentence prices as the range
  // token does.
  const Rule dash = erase(asciiSpaces() + (accept("-") | accept("\xE2\x80\x93") | rangeMarks() |
                                           weighted(accept(kRange) + rangeMarks(), -150)) +
                          asciiSpaces());
  const Rule link = (insert(" ") + nameToken(joins) + insert(" ")) |
                    (dash + insert(" ") + nameToken(insert(words.rangeWord)) + insert(" "));
  const Rule series = (version | twoParts) + star(link + (version | twoParts));
  // "3.12版": a version named by the word after it.
  const Rule after = insert(" ") + nameToken(written);
  // After such a word two numbers are a version too ("Python 3.12": 三点十二).
  // Priced without the word's own price, so that the word may begin a longer one ("3.12版本已发布").
  return weighted(version, 0.6f) | weighted(before + series, 99.5f) | weighted((version | twoParts) + after, 0);
}

Rule rangeOf(const Rule& from, const Rule& to, const std::string& word, bool waves) {
  // An em dash or a horizontal bar alone between numbers is a range too ("200—300元"); two of them
  // are a break in the sentence.
  Rule marks = accept("-") | accept("\xE2\x80\x93") | accept("\xEF\xBC\x8D") | accept("\xE2\x80\x94") |
               accept("\xE2\x80\x95") | hyphens();
  if (waves) marks = marks | rangeMarks();
  const Rule dash = erase(asciiSpaces() + marks + asciiSpaces());
  return from + dash + insert(" ") + nameToken(insert(word)) + insert(" ") + to;
}

Rule product(const Rule& from, const Rule& to, const std::string& word) {
  const Rule times = erase(asciiSpaces() + (accept("\xC3\x97") | accept("*")) + asciiSpaces());
  return from + times + insert(" ") + nameToken(insert(word)) + insert(" ") + to;
}

Rule equation(const Numbers& n, const Rule& minus, const Arithmetic& words, float signPrice) {
  const Rule operand = smallAmount(n);
  const Rule gap = asciiSpaces();
  const Rule plusMinus = cross("+", words.plus) | cross("-", words.minus);
  const Rule times = cross("\xC3\x97", words.times), star = cross("*", words.times), divide = cross("\xC3\xB7", words.divide);
  const Rule joins = plusMinus | times | star | divide;
  const Rule priced = plusMinus | weighted(times, signPrice) | star | weighted(divide, signPrice) | cross("/", words.divide);
  const Rule equals = gap + (cross("=", words.equals) | cross("\xEF\xBC\x9D", words.equals)) + gap + optional(minus) + operand;
  const auto steps = [&](const Rule& sign) { return plus(gap + sign + gap + operand); };
  const Rule first = optional(minus) + operand;
  if (signPrice == 0) {
    // One way through, cheaper to build: a slash stays a fraction's ("6/2=3").
    return classToken("cardinal", field("integer", optimize(first + steps(joins) + optional(equals))), false);
  }
  const Rule expression = (first + steps(joins)) | (first + steps(priced) + equals);
  return classToken("cardinal", field("integer", optimize(expression)), false);
}

Rule zoneOffset(const std::string& plus, const std::string& minus, const std::function<std::string(uint64_t)>& said) {
  const Rule zone = accept("UTC") | accept("GMT");
  const Rule sign = cross("+", plus) | cross("-", minus) | cross("\xE2\x88\x92", minus);
  const Rule hours = numberMap(0, 14, 0, said) | numberMap(0, 9, 2, said);
  return nameToken(zone + erase(asciiSpaces()) + sign + erase(asciiSpaces()) + hours + optional(erase(":00")));
}

Rule slashDateBetweenWords(const Rule& monthDay, const std::vector<std::string>& before,
                           const std::vector<std::string>& after) {
  Rule first = Rule(), last = Rule();
  for (const auto& w : before) first = first | accept(w);
  for (const auto& w : after) last = last | accept(w);
  const Rule colon = optional(accept(":") | accept("\xEF\xBC\x9A"));
  // "周四 6/11": a space may part the word before from the date, and stays.
  return optimize((nameToken(first + colon + optional(accept(" "))) + insert(" ") + monthDay) |
                  (monthDay + insert(" ") + nameToken(last)));
}

Rule smallWhole(const Numbers& n) { return compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 3)), n.cardinal); }

Rule smallAmount(const Numbers& n) { return optimize(smallWhole(n) + optional(cross(".", "点") + n.digits)); }

Rule groupedFourDigits(const Numbers& n) {
  return compose(nonZeroDigit() + erase(",") + repeat(digit(), 3, 3), smallWhole(n));
}

Rule rangeDecimal(const Numbers& n, const Rule& quantity) {
  const Rule whole = smallWhole(n);
  return classToken("decimal", field("integer_part", whole) + erase(".") + insert(" ") + field("fractional_part", n.digits) +
                                   optional(insert(" ") + field("quantity", quantity)), true);
}

Rule closingMark() {
  Rule mark = anyOf(".!?;)");
  for (const char* c : {"。", "、", "，", "！", "？", "；", "）"}) mark = mark | accept(c);
  return mark;
}

Rule groupedRangeEnd(const Numbers& n) {
  const Rule grouped =
      compose(nonZeroDigit() + repeat(digit(), 0, 2) + plus(accept(",") + repeat(digit(), 3, 3)), n.positive);
  return classToken("cardinal", field("integer", grouped), false) |
         classToken("decimal",
                    field("integer_part", grouped) + erase(".") + insert(" ") + field("fractional_part", n.digits),
                    true);
}

Rule scaleWordsBetweenGroups(const Numbers& n, const std::string& tenThousand, const std::string& hundredMillion) {
  // The scale words go and the groups after them stand for four digits each ("3亿500万" is
  // 305000000). The last group has its four digits: "1万2" is said 一万二 by those who write it
  // so, which is no number's reading.
  // A group may carry its thousands comma ("1億2,500万").
  // "8千", "5百": a group written with its thousands or hundreds word ("8億8千万").
  const Rule four = repeat(digit(), 4, 4) | (digit() + erase(",") + repeat(digit(), 3, 3)) |
                    (nonZeroDigit() + cross("千", "000")) | (insert("0") + nonZeroDigit() + cross("百", "00"));
  const Rule group = (insert("000") + digit()) | (insert("00") + repeat(digit(), 2, 2)) |
                     (insert("0") + repeat(digit(), 3, 3)) | four;
  const Rule head = nonZeroDigit() + repeat(digit(), 0, 3);
  const Rule tens = head + erase(tenThousand) + four;
  const Rule hundreds = head + erase(hundredMillion) + group + erase(tenThousand) + (four | insert("0000"));
  return optimize(compose(optimize(tens | hundreds), n.positive));
}

Rule wordFormula(const Numbers& n, const std::string& equals, const std::string& minus, const std::string& plus) {
  const Rule han = byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF);
  const Rule equalsSign = cross("=", equals) | cross("\xEF\xBC\x9D", equals);
  const Rule sign = cross("-", minus) | cross("\xE2\x88\x92", minus) | cross("\xEF\xBC\x8D", minus) | cross("+", plus) |
                    cross("\xEF\xBC\x8B", plus);
  const Rule gap = asciiSpaces();
  return classToken("cardinal",
                    field("integer", optimize(equalsSign + gap + optional(accept("(") | accept("\xEF\xBC\x88")) +
                                              smallAmount(n) + gap + sign + gap + han)),
                    false);
}

Rule ordinalRange(const Numbers& n, const std::string& word) {
  const Rule han = byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF);
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal);
  const Rule ordinal = classToken("ordinal", erase("第") + field("integer", number), false);
  const Rule counter = insert(" ") + nameToken(han);
  // "第2-3名": one 第 before both numbers, each said as an ordinal's (第二到三名, no 两).
  const Rule end = classToken("cardinal", field("integer", number), false);
  return optimize(rangeOf(ordinal + counter, ordinal + counter, word, true) | rangeOf(ordinal, end + counter, word, true));
}

Rule letteredNumber(const Numbers& n, bool spellLongGroups) {
  const Rule wholeGroup =
      spellLongGroups
          ? compose(nonZeroDigit() + optional(digit()), n.cardinal) |
                compose((nonZeroDigit() + repeat(digit(), 2, 3)) | (accept("0") + repeat(digit(), 1, 3)), n.digits)
          : compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal);
  // "PM-2.5": a decimal too.
  const Rule number = wholeGroup + optional(cross(".", "点") + compose(plus(digit()), n.digits));
  return classToken("cardinal", field("integer", optimize(repeat(byteRange('A', 'Z'), 1, 4) + erase("-") + number)),
                    false);
}

Rule aircraftSeries(const std::vector<std::string>& makers, const Rule& digits, const Rule& number) {
  Rule maker = Rule();
  for (const auto& m : makers) maker = maker | accept(m);
  const Rule model = optional(byteRange('A', 'Z')) + compose(repeat(digit(), 3, 3), digits);
  const Rule series = compose(nonZeroDigit() + repeat(digit(), 0, 2), number);
  const Rule said = maker + asciiSpaces() + model + erase("-") + series;
  return classToken("cardinal", field("integer", optimize(said)), false);
}

Rule gluedSerial(const Rule& digits) {
  const Rule capital = byteRange('A', 'Z');
  const Rule alnum = capital | digit();
  const Rule threeRuns =
      star(alnum) + ((digit() + plus(capital) + digit()) | (capital + plus(digit()) + capital)) + star(alnum);
  // A run of three digits or more: a formula's small counts ("C2H5OH") are no serial, nor are
  // volts and amperes glued ("354V49A").
  const Rule longRun = star(alnum) + repeat(digit(), 3, 3) + star(alnum);
  const Rule electric = plus(digit()) + anyOf("VWA") + plus(digit()) + anyOf("VWA") + optional(accept("h"));
  const Rule shape = difference(compose(compose(repeat(alnum, 5, 16), threeRuns), longRun), electric);
  const Rule said = compose(shape, plus(plus(capital) | compose(plus(digit()), digits)));
  return classToken("cardinal", field("integer", optimize(said)), false);
}

Rule bracketedSign(const std::string& plus, const std::string& minus, const std::string& plusMinus, bool alone) {
  Rule signs = cross("+", plus) | cross("\xEF\xBC\x8B", plus) | cross("-", minus) | cross("\xE2\x88\x92", minus) |
               cross("\xEF\xBC\x8D", minus);
  if (!plusMinus.empty()) signs = signs | cross("\xC2\xB1", plusMinus);
  const Rule bracketed = (erase("(") + signs + erase(")")) | (erase("\xEF\xBC\x88") + signs + erase("\xEF\xBC\x89"));
  const Rule rh = accept("Rh") + optional(accept("D")) + (signs | bracketed);
  return optimize(alone ? rh | bracketed : rh);
}

Rule signalReport(const std::vector<std::string>& cues, const std::vector<std::string>& links,
                  const std::vector<std::string>& after, const Rule& digits) {
  Rule cue = Rule(), link = Rule(), following = Rule();
  for (const auto& w : cues) cue = cue | accept(w);
  for (const auto& w : links) link = link | accept(w);
  for (const auto& w : after) following = following | accept(w);
  const Rule report = compose(byteRange('1', '5') + nonZeroDigit() + optional(nonZeroDigit()), digits);
  const Rule named = cue + optional(link) + optional(accept(" ")) + report;
  return classToken("cardinal", field("integer", optimize(named | (report + following))), false);
}

Rule identifier(const std::vector<std::string>& cues, const std::vector<std::string>& links, const Rule& digits,
                const std::string& slash, const std::string& point, const std::string& hyphen,
                const std::optional<std::string>& afterCapitals) {
  Rule cue = Rule(), link = Rule();
  for (const auto& w : cues) cue = cue | accept(w);
  for (const auto& w : links) link = link | accept(w);
  const Rule letters = repeat(byteRange('A', 'Z'), 1, 4);
  const Rule spelled = compose(plus(digit()), digits), twoOrMore = compose(digit() + plus(digit()), digits);
  // A group holds digits, or is capitals alone between groups that do ("AA1", "1Z", "EZ…IN");
  // digits and capitals may alternate in it ("3M8812", "2B45C").
  const Rule numbered = optional(letters) + spelled + star(letters + spelled) + optional(letters);
  const Rule dash = hyphen.empty() ? accept("-") : cross("-", hyphen);
  const Rule mark = point.empty() ? dash | cross("/", slash) : dash | cross("/", slash) | cross(".", point);
  // A space joins groups of two characters or more ("2345 6784"); a lone character after a space
  // is the sentence's ("订单号20231105 2件").
  const Rule wide = (letters + spelled + optional(letters)) | (twoOrMore + optional(letters)) | (spelled + letters) |
                    repeat(byteRange('A', 'Z'), 2, 4);
  const Rule capitalsMark = afterCapitals ? cross("-", *afterCapitals) | cross("/", slash) : mark;
  const Rule body =
      star(letters + capitalsMark) + numbered + star((mark + (numbered | letters)) | (accept(" ") + wide));
  // "PROJ-2291", "KT-5520": capitals and one group of up to four digits are said as the number
  // they write, as a code's name and its number are; longer ones ("A-20931") are codes.
  const Rule counted = letters + accept("-") + repeat(digit(), 1, 4);
  // "型号5W-30": an oil's grade is read by its shape (shapes()), not as a code, nor its first half.
  const Rule oilGrade = repeat(digit(), 1, 2) + accept("W") + optional(accept("-") + repeat(digit(), 1, 2));
  const Rule named =
      cue + optional(link) + optional(accept(" ")) + compose(difference(star(anyByte()), counted | oilGrade), body);
  const Rule year = compose((accept("1") | accept("2")) + repeat(digit(), 3, 3), digits);
  const Rule sequence = year + cross("/", slash) + compose(accept("0") + repeat(digit(), 2, 6), digits);
  return classToken("cardinal", field("integer", optimize(named | sequence)), false);
}

namespace {

// A side of a ratio: a whole number of up to `most` digits (the last three may be spaced off,
// "100 000") or a decimal.
Rule ratioSide(const Numbers& n, int most) {
  const Rule written = accept("0") | (nonZeroDigit() + repeat(digit(), 0, std::min(most, 3) - 1) +
                                      (most > 3 ? optional(optional(erase(" ")) + repeat(digit(), 3, 3)) : epsilon()));
  return optimize(compose(optimize(written), n.cardinal) + optional(cross(".", "点") + n.digits));
}

// Two or three sides joined by colons, a colon with or without spaces around it; only the last
// side is large ("1:50000").
Rule ratioSides(const Numbers& n, const std::string& ratio) {
  const Rule small = ratioSide(n, 3);
  const Rule colon = optional(erase(" ")) + cross(":", ratio) + optional(erase(" "));
  return optimize(small + colon + optional(small + colon) + ratioSide(n, 6));
}

// Two or three numbers joined by colons that no clock and no stopwatch writes (see shapes()).
Rule ratioShapes() {
  const Rule decimal = plus(digit()) + accept(".") + plus(digit());
  const Rule notMinutes = digit() | (byteRange('6', '9') + digit()) | (nonZeroDigit() + repeat(digit(), 2, 5)) |
                          (nonZeroDigit() + repeat(digit(), 0, 2) + accept(" ") + repeat(digit(), 3, 3));
  // The second side of a ratio with a fraction has no seconds' two digits before its point ("1:38.45").
  const Rule notSeconds = notMinutes | (notMinutes + accept(".") + plus(digit()));
  const Rule lead = nonZeroDigit() + repeat(digit(), 0, 2);
  const Rule spaced = accept(" ") + accept(":") + accept(" ");
  const Rule side = lead | decimal;
  const Rule shape = (lead + accept(":") + notSeconds) | (decimal + accept(":") + (lead | decimal)) |
                     (side + spaced + side) | (lead + accept(":") + lead + accept(":") + notMinutes);
  return optimize(shape);
}

}  // namespace

Rule shapes(const Numbers& n, const ShapeWords& words) {
  const auto whole = [&](int least, int most) {
    return compose(nonZeroDigit() + repeat(digit(), least - 1, most - 1), n.positive);
  };
  const Rule small = optimize(compose(accept("0") | (nonZeroDigit() + optional(digit())), n.cardinal));
  const Rule gap = erase(star(accept(" ")));
  const Rule shutter = erase("1/") + whole(1, 5) + insert(words.fraction + "一") + gap + (cross("s", "秒") | accept("秒"));
  const Rule aperture = (accept("f") | accept("F")) + erase("/") + smallAmount(n);
  const auto tyreSide = [&](int digits) {
    return words.tyreDigits ? compose(nonZeroDigit() + repeat(digit(), digits - 1, digits - 1), star(words.codeDigit))
                            : whole(digits, digits);
  };
  const Rule tyre = tyreSide(3) + cross("/", words.tyreJoin) + tyreSide(2) + star(accept(" ")) + optional(accept("Z")) +
                    accept("R") + whole(2, 2) +
                    // "91V": the load index and the speed's letter after the rim.
                    optional(accept(" ") + whole(2, 3) + anyOf("HJKLMNPQRSTUVWYZ"));
  const Rule grade = small + accept("W") + erase("-") + small;
  Rule relation = Rule();
  for (const auto& [sign, said] : words.relations) relation = relation | cross(sign, said);
  const Rule value = smallAmount(n) | compose(nonZeroDigit() + accept(",") + repeat(digit(), 3, 3), n.cardinal);
  const Rule variable = (byteRange('a', 'z') | byteRange('A', 'Z')) + gap + relation + gap + value;
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  Rule before = Rule(), after = Rule(), link = Rule();
  for (const auto& w : words.ratioBefore) before = before | accept(w);
  for (const auto& w : words.ratioAfter) after = after | accept(w);
  for (const auto& w : words.ratioLinks) link = link | accept(w);
  // Any ratio a word names: decimals, a spaced colon, thousands spaced, three numbers.
  const Rule ratio = ratioSides(n, words.ratio);
  // "セメント1:砂3": the second thing named between the colon and its share.
  const Rule named = (accept("\xE3") + byteRange(0x82, 0x83) + byteRange(0x80, 0xBF)) |
                     (byteRange(0xE4, 0xE9) + byteRange(0x80, 0xBF) + byteRange(0x80, 0xBF));  // kana and Han
  const Rule things = side + cross(":", words.ratio) + repeat(named, 1, 2) + side;
  const Rule proportion = (optimize(before + optional(link) + optional(accept(":") | accept("\xEF\xBC\x9A"))) + ratio) |
                         ((ratio | things) + optimize(after));
  const Rule minutes = numberMap(0, 9, 2, [](uint64_t v) { return v == 0 ? std::string("零") : std::string(kDigits[v]); }) |
                       whole(1, 2);
  const Rule prime = erase(accept("\xE2\x80\xB2") | accept("'")), doublePrime = erase(accept("\xE2\x80\xB3") | accept("\""));
  const Rule degree = cross("\xC2\xB0", words.degree);
  const Rule angle = whole(1, 3) + degree + minutes + prime + insert("分") +
                     optional(minutes + optional(cross(".", "点") + n.digits) + doublePrime + insert("秒"));
  const Rule heading = compose(accept("0") + repeat(digit(), 2, 2), n.digits) + degree;
  // "½-½": a drawn game's score. A dash after a character that is no digit is marked as a sign may
  // be: the mark goes with it.
  const std::string half = "二" + words.fraction + "一";
  const Rule draw = cross("\xC2\xBD", half) + erase(optional(accept(kSign))) +
                    (cross("-", words.ratio) | cross("\xE2\x80\x93", words.ratio)) + cross("\xC2\xBD", half);
  // "15-15-15": a fertiliser's nitrogen, phosphate and potash, each a number of its own.
  const Rule dash = erase("-");
  const Rule npk = small + dash + small + dash + small;
  Rule grades = npk;
  if (!words.gradeBefore.empty() || !words.gradeAfter.empty()) {
    Rule gradeBefore = Rule(), gradeAfter = Rule();
    for (const auto& w : words.gradeBefore) gradeBefore = gradeBefore | accept(w);
    for (const auto& w : words.gradeAfter) gradeAfter = gradeAfter | accept(w);
    grades = (gradeBefore + star(accept(" ")) + npk) | (npk + gradeAfter);
  }
  // Codes: the groups as an acceptor first, what no other class reads taken away, then said.
  const Rule group = plus(digit()), hyphen = accept("-");
  const Rule chain = group + hyphen + group + plus(hyphen + group);
  const Rule smallGroup = repeat(digit(), 1, 2);
  // "2025-12-31": a date; "15-15-15": a fertiliser's grade.
  const Rule month = (optional(accept("0")) + nonZeroDigit()) | (accept("1") + byteRange('0', '2'));
  const Rule day = (optional(accept("0")) + nonZeroDigit()) | (byteRange('1', '2') + digit()) | (accept("3") + byteRange('0', '1'));
  Rule other = (repeat(digit(), 4, 4) + hyphen + month + hyphen + day) |
               (smallGroup + plus(hyphen + smallGroup));
  if (words.addresses) other = other | (repeat(digit(), 1, 3) + plus(hyphen + repeat(digit(), 1, 4)));
  // Two groups no range reads: four digits and four but two years or two round numbers; a first
  // group with a leading zero; a first of three digits or more and a second of fewer, but a year and
  // its next year's last digits ("1990-95"). Two years of an earlier century and the same or the
  // next are a span too ("1867-1916", a life's; "1014-1649" stays a code).
  const Rule four = repeat(digit(), 4, 4), year = (accept("19") | accept("20")) + repeat(digit(), 2, 2);
  Rule centuries = Rule();
  for (int c = 10; c <= 19; ++c) {
    const Rule hundreds = accept(std::to_string(c)), next = accept(std::to_string(c + 1));
    centuries = centuries | (hundreds + repeat(digit(), 2, 2) + hyphen + (hundreds | next) + repeat(digit(), 2, 2));
  }
  const Rule round = repeat(digit(), 3, 3) + accept("0");
  const Rule fourAndFour =
      difference(four + hyphen + four, (year + hyphen + year) | optimize(centuries) | (round + hyphen + round));
  // Where three groups are an address's parts, a district's number of three digits is one too.
  const int shortest = words.addresses ? 4 : 3;
  Rule smaller = Rule();
  for (int length = shortest; length <= 8; ++length) {
    smaller = smaller | (nonZeroDigit() + repeat(digit(), length - 1, length - 1) + hyphen +
                         repeat(digit(), 1, length - 1));
  }
  const Rule descending = difference(optimize(smaller), year + hyphen + repeat(digit(), 1, 2));
  const Rule codeShape = optimize(difference(optimize(chain), optimize(other)) |
                                  (repeat(digit(), 1, 4) + hyphen + accept("0") + repeat(digit(), 2, 6)) |
                                  (accept("0") + plus(digit()) + hyphen + repeat(digit(), 1, 2)) | fourAndFour | descending);
  const Rule code = compose(codeShape, star(words.codeDigit | cross("-", words.codeJoin)));
  // "12-5": the second of two small numbers smaller.
  Rule pairShape = Rule();
  if (!words.pairJoin.empty()) {
    for (int a = 2; a <= 9; ++a) {
      const Rule below = byteRange('1', static_cast<uint8_t>('0' + a - 1));
      pairShape = pairShape | (accept(std::to_string(a)) + hyphen + below) |
                  (accept(std::to_string(a)) + digit() + hyphen + below + digit());
    }
    pairShape = pairShape | (nonZeroDigit() + digit() + hyphen + nonZeroDigit());
  }
  const Rule pair = words.pairJoin.empty()
                        ? Rule()
                        : compose(optimize(pairShape), small + cross("-", words.pairJoin) + small);
  // "14-10-3": three small numbers or more where no grade's word tells them and no address's parts
  // are, a score list or a code; each is said, and the hyphens between, lest they run together.
  const Rule listed = words.pairJoin.empty() || words.addresses || (words.gradeBefore.empty() && words.gradeAfter.empty())
                          ? Rule()
                          : small + cross("-", words.pairJoin) + small + plus(cross("-", words.pairJoin) + small);
  Rule secondsBefore = Rule(), secondsAfter = Rule();
  for (const auto& w : words.secondsBefore) secondsBefore = secondsBefore | accept(w);
  for (const auto& w : words.secondsAfter) secondsAfter = secondsAfter | accept(w);
  const Rule seconds = whole(1, 3) + cross("\xE2\x80\xB3", "秒");
  const Rule exposure = (secondsBefore + seconds) | (seconds + secondsAfter);
  Rule ribWords = Rule();
  for (const auto& w : words.ribs) ribWords = ribWords | accept(w);
  const Rule stitches = compose(nonZeroDigit(), n.positive);
  const Rule rib = stitches + cross("/", words.ratio) + stitches + ribWords;
  // "C100 M60 Y0 K20": a colour's four inks, each a share of a hundred said as a number.
  const Rule share = compose(accept("0") | (nonZeroDigit() + optional(digit())) | accept("100"), n.cardinal);
  const Rule inkGap = accept(" ") | accept(", ") | accept(",") | accept("/");
  const Rule inks = accept("C") + share + inkGap + accept("M") + share + inkGap + accept("Y") + share + inkGap + accept("K") + share;
  // Colours named by a standard's numbers, which are codes and no amounts or ranges: "S 2010-Y30R"
  // (a share of black and of colour, then the hue, its share of the second hue said as a number; the
  // hyphen unsaid), "RAL 9010", "Pantone 19-4052".
  const Rule hueLetter = anyOf("YRBG");
  const Rule hue = (hueLetter + optional(compose(nonZeroDigit() + digit(), n.positive) + hueLetter)) | accept("N");
  const Rule fullHue = hueLetter + compose(nonZeroDigit() + digit(), n.positive) + hueLetter;
  const Rule nuance = repeat(words.codeDigit, 4, 4) + erase("-");
  const Rule spaces = star(accept(" "));
  const Rule colours = (accept("S") + erase(spaces) + nuance + hue) | (nuance + fullHue) |
                       (accept("RAL") + spaces + repeat(words.codeDigit, 4, 4)) |
                       ((accept("Pantone") | accept("PANTONE")) + spaces + repeat(words.codeDigit, 2, 2) +
                        cross("-", words.codeJoin) + repeat(words.codeDigit, 4, 4));
  // "DOT 2324": a tyre's date code, its week and year.
  const Rule tyreDate = accept("DOT") + spaces + repeat(words.codeDigit, 4, 4);
  Rule all = shutter | aperture | tyre | grade | variable | proportion | angle | heading | grades | code | exposure | rib | inks | colours | tyreDate | pair | listed |
             // "½" is a character of the words around it: the draw is priced below the word it would split.
             weighted(draw, -201) | compose(ratioShapes(), ratio);
  if (words.seasons) all = all | *words.seasons;
  return classToken("cardinal", field("integer", optimize(all)), false);
}

Rule rangeToYearWord(const std::vector<std::string>& years, const std::string& word) {
  Rule year = Rule();
  for (const auto& y : years) year = year | accept(y);
  const Rule dash = accept("-") | accept("\xE2\x80\x93") | accept("\xE2\x80\x94") | rangeMarks();
  // The marker of a cut between the dash and the word is read inside the token.
  return nameToken(erase(optional(accept(kSign)) + dash + optional(accept(kBreak))) + insert(word) + year);
}

Rule webAddress(const AddressMarks& words) {
  const Rule alnum = letter() | digit();
  const Rule urlChar = alnum | anyOf("-._~:/?#[]@!$&'()*+,;=%");
  Rule protocols = Rule();
  for (const char* p : {"http://", "https://", "ftp://", "www."}) {
    for (const auto& v : caseVariants(p)) protocols = protocols | accept(v);
  }
  // Ends as it starts, with a letter or digit (or a final slash): a full stop after it is the
  // sentence's.
  const Rule path = optional(accept("/") + optional(star(urlChar) + (alnum | accept("/"))));
  const Rule url = protocols + star(urlChar) + (alnum | accept("/"));
  const Rule label = plus(alnum | anyOf("-_+"));
  const Rule email = label + star(accept(".") + label) + accept("@") + label + plus(accept(".") + label);
  // A host with no protocol ends in a top-level domain in lower case ("lib.szpl.gov.cn",
  // "163.com"), so that "Node.js" and "ASP.NET" are no addresses.
  Rule domain = Rule();
  for (const char* d :
       {"com", "net", "org", "cn",  "jp",  "edu", "gov", "io",  "co",   "info", "me",     "tv", "uk", "de", "hk",
        "tw",  "kr",  "us",  "app", "dev", "top", "xyz", "biz", "shop", "site", "online", "ne", "or", "ac", "go"})
    domain = domain | accept(d);
  const Rule hostLabel = alnum + star(alnum | accept("-"));
  const Rule host = plus(hostLabel + accept(".")) + domain + path;
  // The letters as written, each digit by its word, each mark by its name.
  Rule said = letter() | digitByDigit(words.zero);
  std::string unnamed = "-._~:/?#[]@!$&'()*+,;=%";
  for (const auto& [mark, name] : words.marks) {
    said = said | cross(mark, name);
    unnamed.erase(unnamed.find(mark), 1);
  }
  said = said | anyOf(unnamed);
  return nameToken(compose(optimize(url | email | host), star(said)));
}

DateParts dateParts(const std::function<std::string(uint64_t)>& said, const Rule& dayMark, const Rule& year) {
  const Rule monthNumber = numberMap(1, 12, 0, said) | numberMap(1, 9, 2, said);
  const Rule dayNumber = numberMap(1, 31, 0, said) | numberMap(1, 9, 2, said);
  const Rule sp = insert(" ");
  DateParts parts;
  parts.month = field("month", monthNumber + accept("月"));
  parts.day = field("day", dayNumber + dayMark);
  parts.padded =
      field("month", numberMap(1, 9, 2, said) + accept("月")) | field("day", numberMap(1, 9, 2, said) + dayMark);
  parts.numeric = Rule();
  for (const char* mark : {"-", "/", "."}) {
    parts.numeric = parts.numeric | (field("year", year + insert("年")) + erase(mark) + sp +
                                     field("month", monthNumber + insert("月")) + erase(mark) + sp +
                                     field("day", dayNumber + insert("日")));
  }
  return parts;
}

Rule sizeRange(const std::string& word) {
  const std::vector<std::string> order = {"XXS", "XS", "S", "M", "L", "XL", "XXL", "XXXL", "2XL", "3XL", "4XL", "5XL"};
  Pairs ranges;
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      // "XXL" and "2XL" are one size.
      if (order[i].ends_with("XL") && order[j].ends_with("XL") && order[i].size() == order[j].size()) continue;
      for (const char* dash :
           {"-", "\xE2\x80\x93", "\xE2\x80\x94", "\xEF\xBD\x9E", "\xE3\x80\x9C", "~", "\xEF\xBC\x8D"}) {
        ranges.emplace_back(order[i] + dash + order[j], order[i] + word + order[j]);
      }
    }
  }
  return nameToken(stringMap(ranges));
}

Rule numericDateRange(const std::function<std::string(uint64_t)>& said, const Rule& year, const std::string& word) {
  const Rule monthNumber = numberMap(1, 12, 0, said) | numberMap(1, 9, 2, said);
  const Rule dayNumber = numberMap(1, 31, 0, said) | numberMap(1, 9, 2, said);
  const Rule sp = insert(" ");
  Rule out = Rule();
  for (const char* mark : {"-", "/", "."}) {
    const Rule monthDay =
        field("month", monthNumber + insert("月")) + erase(mark) + sp + field("day", dayNumber + insert("日"));
    const Rule from = classToken("date", field("year", year + insert("年")) + erase(mark) + sp + monthDay, true);
    out = out | rangeOf(from, classToken("date", monthDay, true), word, true);
  }
  return optimize(out);
}

Rule timeClass(const Clock& clock) {
  const auto& said = clock.said;
  const Rule hour = numberMap(0, 24, 0, clock.hour) | numberMap(0, 9, 2, clock.hour);
  const Rule minute = numberMap(1, 59, 2, said) | numberMap(1, 59, 0, said);
  const Rule sp = insert(" ");
  const Rule hours = field("hours", hour + insert(clock.hourWord));
  // After a colon the minutes have two digits: "3:1" is a score.
  const Rule minutes = field("minutes", numberMap(1, 59, 2, said) + insert("分"));
  const Rule seconds = field("seconds", numberMap(1, 59, 2, said) + insert("秒"));
  // 03:04, 15:30:05, 12:00; no seconds are said for ":00" ("15:30:00": 十五点三十分).
  const Rule colon = (hours + erase(":00") + optional(erase(":00"))) |
                     (hours + erase(":") + sp + minutes + optional(erase(":00") | (erase(":") + sp + seconds))) |
                     (hours + erase(":00:") + sp + seconds);
  // 3点4分5秒, 3時15分, 0時: leading zeros read as the number.
  const Rule writtenHours = field("hours", hour + clock.writtenHourMark);
  const Rule plainMinutes = minute + accept("分");
  const Rule writtenMinutes = field("minutes", clock.otherMinutes ? plainMinutes | *clock.otherMinutes : plainMinutes);
  const Rule writtenSeconds = field("seconds", numberMap(0, 59, 0, said) + accept("秒"));
  const Rule written = writtenHours + optional(sp + writtenMinutes + optional(sp + writtenSeconds));
  std::vector<std::pair<std::string, std::string>> suffixes;
  for (const auto& [w, s] : std::vector<std::pair<std::string, std::string>>{
           {"am", clock.morning}, {"a.m.", clock.morning}, {"pm", clock.afternoon}, {"p.m.", clock.afternoon}}) {
    for (const auto& v : caseVariants(w)) suffixes.emplace_back(v, s);
  }
  // "10:30am": 上午十点三十分, 午前十時三十分; the part of day is said first.
  const Rule suffix = field("suffix", asciiSpaces() + stringMap(suffixes));
  const Rule bareHour = field("hours", numberMap(1, 12, 0, clock.hour) + insert(clock.hourWord));
  // Only a twelve-hour time takes a part of day: "13:10pm" keeps its "pm" as written (and its
  // minutes are not an hour of their own).
  const Rule twelveHours = (optional(accept("0")) + digit()) | accept("10") | accept("11") | accept("12");
  const Rule twelve = compose(twelveHours + accept(":") + star(anyByte()), colon);
  const Rule late = compose(difference(digit() + digit(), twelveHours) + accept(":") + star(anyByte()), colon);
  Pairs kept;
  for (const auto& [written, said] : suffixes) kept.emplace_back(written, written);
  // "AM9:00", "PM 6:30": the part of day written before a twelve-hour time with its colon (a bare
  // number after it is no time: "PM2.5").
  Pairs prefixes;
  for (const char* w : {"AM", "PM", "am", "pm", "A.M.", "P.M.", "a.m.", "p.m."}) {
    prefixes.emplace_back(w, w[0] == 'A' || w[0] == 'a' ? clock.morning : clock.afternoon);
  }
  const Rule prefix = field("suffix", stringMap(prefixes) + asciiSpaces());
  return optimize(classToken("time", colon | written | (late + sp + field("suffix", stringMap(kept))), true) |
                  classToken("time", (twelve | bareHour) + sp + suffix, false) | classToken("time", prefix + sp + twelve, false));
}

namespace {

// The first number of a span, one or two digits with `word` after it; a zero is unsaid ("0:45").
// The hours or minutes a span starts with are counted (Chinese says 两小时, 两分).
Rule spanLead(const Clock& clock, const std::string& word, uint64_t most = 99) {
  return ((numberMap(1, most, 0, clock.hour) | numberMap(1, 9, 2, clock.hour)) + insert(word)) | erase("0") | erase("00");
}

// Two digits after a colon with `word` after them, "00" unsaid.
Rule spanPart(const Clock& clock, const std::string& word) {
  return ((numberMap(1, 9, 2, clock.said) | numberMap(10, 59, 0, clock.said)) + insert(word)) | erase("00");
}

// Seconds with a fraction after `point`: "42.6" (四十二点六秒, 四十二秒六).
Rule fractionSeconds(const Clock& clock, const char* point) {
  const Rule seconds = numberMap(0, 9, 2, clock.said) | numberMap(10, 59, 0, clock.said);
  const Rule tenths = compose(repeat(digit(), 1, 3), digitByDigit("零"));
  return clock.pointAfterSeconds ? seconds + erase(point) + insert("秒") + tenths
                                 : seconds + cross(point, "点") + tenths + insert("秒");
}

// Drops the readings that say nothing ("00:00").
Rule saysSomething(const Rule& span) { return optimize(compose(span, plus(anyByte()))); }

// The ways a stopwatch writes a span, each read whole.
struct SpanForms {
  Rule minutesSeconds;  // "5:30", "47:30", "1:42.6"
  Rule hoursMinutes;    // "2:15"
  Rule hours;           // "2:15:08", "01:03:10.5"
  Rule primes;          // "5'30"", "52'14"
};

SpanForms spanForms(const Clock& clock, bool comma) {
  const Rule colon = erase(":");
  Rule seconds = spanPart(clock, "秒") | fractionSeconds(clock, ".");
  if (comma) seconds = seconds | fractionSeconds(clock, ",");
  const Rule hourLead = spanLead(clock, clock.durationHours);
  SpanForms forms;
  forms.minutesSeconds = saysSomething(spanLead(clock, "分") + colon + seconds);
  forms.hoursMinutes = saysSomething(hourLead + colon + spanPart(clock, clock.durationMinutes));
  forms.hours = saysSomething(hourLead + colon + spanPart(clock, "分") + colon + seconds);
  const Rule prime = erase(accept("'") | accept("\xE2\x80\xB2"));
  const Rule doublePrime = erase(accept("\"") | accept("''") | accept("\xE2\x80\xB3"));
  // The double prime is the span's, even before a mark that would join it in a run of marks ("5'30\".").
  forms.primes = saysSomething(spanLead(clock, "分") + prime + spanPart(clock, "秒") + optional(weighted(doublePrime, -1)));
  return forms;
}

Rule spanToken(const Rule& span) { return classToken("time", field("minutes", span), true); }

// "00:00", "00:00:00": the start of a recording.
Rule zeroSpan() {
  return stringMap({{"0:00", "零秒"}, {"00:00", "零秒"}, {"0:00:00", "零秒"}, {"00:00:00", "零秒"}});
}

}  // namespace

Rule stopwatch(const Clock& clock) {
  const Rule colon = erase(":");
  const Rule wholeSeconds = spanPart(clock, "秒");
  // "[00:12:45]", "[01:03:10]", "(1:02:33)": a place in a recording.
  const Rule open = accept("[") | accept("\xE3\x80\x90"), close = accept("]") | accept("\xE3\x80\x91");
  const Rule hourPlace = saysSomething(spanLead(clock, clock.durationHours, 23) + colon + spanPart(clock, "分") + colon +
                                       wholeSeconds) |
                         zeroSpan();
  const Rule roundOpen = accept("(") | accept("\xEF\xBC\x88"), roundClose = accept(")") | accept("\xEF\xBC\x89");
  const Rule fewHours = saysSomething(spanLead(clock, clock.durationHours, 9) + colon + spanPart(clock, "分") + colon +
                                      wholeSeconds);
  const Rule place = (open + hourPlace + close) | (roundOpen + fewHours + roundClose);
  return nameToken(optimize(place));
}

Rule missionTime(const Clock& clock, const std::string& plus, const std::string& minus) {
  const Rule colon = erase(":");
  const Rule place = saysSomething(spanLead(clock, clock.durationHours, 99) + colon + spanPart(clock, "分") + colon +
                                   spanPart(clock, "秒"));
  return nameToken(optimize(accept("T") + (cross("+", plus) | cross("-", minus)) + erase(asciiSpaces()) + place));
}

Rule lineStartPlace(const Clock& clock) {
  const Rule colon = erase(":");
  const Rule seconds = spanPart(clock, "秒") | fractionSeconds(clock, ".");
  const Rule hours = spanLead(clock, clock.durationHours, 9);
  const Rule space = insert(" tokens { name: \"") + plus(accept(" ") | accept("\t")) + insert("\" } ");
  return spanToken(saysSomething(hours + colon + spanPart(clock, "分") + colon + seconds) |
                   stringMap({{"0:00:00", "零秒"}, {"00:00:00", "零秒"}})) +
         space;
}

Rule spans(const Clock& clock, const SpanWords& words, const Rule& sign) {
  const SpanForms forms = spanForms(clock, true);
  const auto any = [](const std::vector<std::string>& list) {
    Rule out = Rule();
    for (const auto& w : list) out = out | accept(w);
    return out;
  };
  const Rule colon = optional(accept(":") | accept("\xEF\xBC\x9A"));
  const Rule gap = insert(" tokens { name: \"") + accept(" ") + insert("\" } ");
  // "用时（3:45）": a bracket may open between the word and its span.
  const Rule open = accept("(") | accept("\xEF\xBC\x88") | accept("[") | accept("\xE3\x80\x90");
  // "トラック3は": a numbered thing's word, its number said.
  const Rule numbered = words.numbered.empty()
                            ? Rule()
                            : any(words.numbered) + (numberMap(1, 99, 0, clock.said) | numberMap(1, 9, 2, clock.said));
  const Rule between = words.numberedBetween.empty()
                           ? Rule()
                           : accept("第") + numberMap(1, 99, 0, clock.said) + any(words.numberedBetween);
  const auto named = [&](const std::vector<std::string>& cues, bool bracket = false, const Rule& more = Rule()) {
    const Rule word = optimize((any(cues) | more) + optional(any(words.links)) + colon);
    return nameToken(bracket ? word + optional(open) : word) + (gap | insert(" "));
  };
  const Rule spaces = asciiSpaces();
  // A span alone is dearer than a time of day, which is read where it may be; the words before
  // and after it make it cheaper than any reading of theirs: priced below nothing, the word before
  // is read with its span even where it ends a longer run of the sentence's own characters
  // ("今天的配速5:30"), which a token of its own then reads. One copy of the span for all words.
  Rule tail = spaces + erase(any(words.minuteUnits));
  for (const auto& p : words.per) tail = tail | (erase("/" + p.written) + insert(p.after));
  // Read without a word: no hour has 47 minutes and no clock tenths of a second.
  const Rule stop = erase(":"), point = fractionSeconds(clock, ".");
  const Rule bare = (numberMap(25, 99, 0, clock.said) + insert("分") + stop + spanPart(clock, "秒")) |
                    saysSomething(spanLead(clock, "分") + stop + point) |
                    saysSomething(spanLead(clock, clock.durationHours) + stop + spanPart(clock, "分") + stop + point) |
                    forms.primes;
  // "00:12:34:10": a timecode's hours, minutes, seconds and frames (";" before drop frames), read
  // whole wherever it stands, its zero hours unsaid and its frames always.
  const Rule frames = (numberMap(1, 9, 2, clock.said) | numberMap(10, 59, 0, clock.said) | cross("00", clock.zeroFrames)) +
                      insert(clock.frameWord);
  const Rule timecode = spanLead(clock, clock.durationHours, 23) + stop + spanPart(clock, "分") + stop +
                        spanPart(clock, "秒") + (stop | erase(";")) + frames;
  const Rule span = optimize(weighted(forms.minutesSeconds | forms.hours, 5) | bare | timecode);
  // "+0:45", "−3:40": a sign is no clock's, so a span follows it; its minutes and seconds unless a
  // word of hours worked or an hour unit tells hours (below).
  // An hour unit after the span tells hours and minutes whatever word stands before ("孵育2:30小时").
  const Rule hourTail = weighted(spaces + erase(any(words.hourUnits)), -5.5f);
  const Rule told = optional(weighted(named(words.before, true, numbered | between), -6.5f)) +
                    spanToken(optional(weighted(sign, -4.5f)) +
                              ((span + optional(weighted(tail, -5.5f))) | (weighted(forms.hoursMinutes, 5) + hourTail))) +
                    optional(weighted(insert(" ") + nameToken(any(words.after)), -5.5f));
  // "加班+2:15", "7:30小时": hours and minutes, priced as a span is; after a break, "0:45" (a
  // break's "12:00" is its start).
  const Rule noHours = erase("0:") + (numberMap(1, 9, 2, clock.said) | numberMap(10, 59, 0, clock.said)) +
                       insert(clock.durationMinutes);
  const Rule worked = (optional(weighted(named(words.hoursBefore, true), -6.5f)) +
                       spanToken(optional(sign) + weighted(forms.hoursMinutes | forms.hours, 5) +
                                 optional(hourTail))) |
                      (weighted(named(words.breaks), -1.5f) + spanToken(noHours));
  return optimize(told) | optimize(worked);
}

Rule moneyClass(const Numbers& n, const Rule& minus, const Rule& quantity, const std::vector<Currency>& currencies,
                const std::optional<Rule>& amountWords) {
  const Rule sp = insert(" ");
  // "$1,000", "$5.5", "$3亿": the amount as said, then any quantity word written after it.
  // "¥12,480.00": no cents are said.
  const Rule noCents = weighted(erase(accept(".") + plus(accept("0"))), -0.5f);
  const Rule value = field("integer_part", (amountWords ? *amountWords : amount(n)) + optional(noCents)) +
                     optional(sp + field("quantity", quantity));
  std::vector<Rule> signs, codes;
  for (const auto& c : currencies) {
    const Rule major = field("currency_maj", insert(c.spoken));
    for (const auto& b : c.before) signs.push_back(erase(b) + major);
    for (const auto& a : c.after) codes.push_back(erase(asciiSpaces() + accept(a)) + major);
  }
  // A sign written first gives its field first (one copy of the amount for all signs); the
  // verbalizer takes the order that says the amount first. "-$5": the minus before the sign.
  const Rule negative = negativeField(minus);
  // A space after the sign is a little cheaper: "售价￥ 399" reads the sign with the amount after
  // it, not as the end of the word it is glued to.
  const Rule gap = erase(optional(weighted(plus(accept(" ")), -2)));
  Rule signFirst = negative + unionOf(signs) + sp + gap + value;
  // "¥1,299元", "€50欧元", "$100港元": a currency's word written after a sign's amount is said
  // once, and it is the word written that is said (a sign may stand for more than one currency:
  // "¥500日元"). One copy of the amount serves every sign and word.
  std::vector<Rule> anySign, words;
  for (const auto& c : currencies) {
    for (const auto& b : c.before) anySign.push_back(erase(b));
    words.push_back(accept(c.spoken));
  }
  signFirst = signFirst | (negative + unionOf(anySign) + sp + gap + value + sp + asciiSpaces() +
                           field("currency_maj", unionOf(words)));
  const Rule codeAfter = negative + value + sp + unionOf(codes);
  return classToken("money", optimize(signFirst), false) | classToken("money", optimize(codeAfter), true);
}

std::vector<std::string> squareInLetters(const std::string& length) {
  return {"sq " + length, "sq. " + length, "sq" + length, "sq." + length};
}

std::vector<std::string> cubeInLetters(const std::string& length) { return {"cu " + length, "cu. " + length}; }

Rule measureClass(const Numbers& n, const Rule& minus, const UnitTable& units, const std::optional<Rule>& amountWords,
                  const std::optional<Rule>& scaled) {
  // Units written as one square character ("85㎡") are their letters.
  static const std::vector<std::pair<std::string, std::string>> squared = {
      {"m\xC2\xB2", "㎡"}, {"km\xC2\xB2", "㎢"}, {"cm\xC2\xB2", "㎠"}, {"mm\xC2\xB2", "㎟"}, {"m\xC2\xB3", "㎥"},
      {"cm\xC2\xB3", "㎤"}, {"mm", "㎜"}, {"cm", "㎝"}, {"km", "㎞"}, {"kg", "㎏"}, {"mg", "㎎"}, {"\xCE\xBCg", "㎍"},
      {"ml", "㎖"}, {"l", "ℓ"}, {"cc", "㏄"}, {"Hz", "㎐"}, {"kHz", "㎑"}, {"MHz", "㎒"}, {"GHz", "㎓"}, {"kW", "㎾"},
      {"ms", "㎳"}, {"dB", "㏈"}, {"ha", "㏊"}, {"kPa", "㎪"}, {"hPa", "㍱"}, {"kcal", "㎉"}, {"cal", "㎈"}};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [written, spoken] : units) {
    for (const auto& w : written) {
      pairs.emplace_back(w, spoken);
      for (const auto& [letters, square] : squared) {
        if (w == letters) pairs.emplace_back(square, spoken);
      }
    }
  }
  const Rule plain = amountWords ? *amountWords : amount(n);
  const Rule quantity = field("quantity", optional(minus) + (scaled ? plain | *scaled : plain));
  const Rule body = quantity + insert(" ") + asciiSpaces() + field("units", stringMap(pairs));
  return classToken("measure", optimize(body), true);
}

Rule fractionMeasure(const Numbers& n, const UnitTable& units, const std::function<std::string(uint64_t)>& said,
                     const std::string& of, const std::string& mixedWord) {
  std::vector<std::pair<std::string, std::string>> written;
  for (const uint64_t b : {2, 3, 4, 5, 6, 8, 10, 12, 16}) {
    for (uint64_t a = 1; a < b; ++a) written.emplace_back(std::to_string(a) + "/" + std::to_string(b), said(b) + of + said(a));
  }
  std::vector<std::pair<std::string, std::string>> characters;
  for (const auto& [c, a, b] : {std::tuple{"½", 1, 2}, std::tuple{"⅓", 1, 3}, std::tuple{"⅔", 2, 3}, std::tuple{"¼", 1, 4},
                                std::tuple{"¾", 3, 4}}) {
    characters.emplace_back(c, said(static_cast<uint64_t>(b)) + of + said(static_cast<uint64_t>(a)));
  }
  const Rule fraction = stringMap(written), character = stringMap(characters);
  const Rule whole = compose(nonZeroDigit() + optional(digit()), n.positive) + insert(mixedWord);
  const Rule amount = optimize(fraction | character | (whole + erase(" ") + fraction) | (whole + character));
  const Numbers none{Rule(), Rule(), Rule(), amount};
  return measureClass(none, Rule(), units, amount);
}

Rule measurePair(const Rule& amount, const UnitTable& units, const std::vector<std::string>& perUnits,
                 const std::string& per) {
  UnitTable figures, amounts;
  for (const auto& [written, spoken] : units) {
    std::vector<std::string> plain;
    for (const auto& w : written) {
      if (w.find('/') == std::string::npos) plain.push_back(w);
    }
    if (plain.empty()) continue;
    const bool isPer = std::find(perUnits.begin(), perUnits.end(), spoken) != perUnits.end();
    (isPer ? amounts : figures).emplace_back(plain, spoken);
  }
  UnitTable all = figures;
  all.insert(all.end(), amounts.begin(), amounts.end());
  // No number reading of its own: `amount` is the only one, and no sign.
  const Numbers none{Rule(), Rule(), Rule(), amount};
  const Rule first = measureClass(none, Rule(), all, amount);
  const Rule figure = measureClass(none, Rule(), figures, amount);
  const Rule perAmount = measureClass(none, Rule(), amounts, amount);
  return first + ((erase("/") + insert(" ") + figure) |
                  (insert(" ") + nameToken(cross("/", per)) + insert(" ") + perAmount));
}

Rule perProduct(const UnitTable& units, const std::string& per, const std::string& kelvin) {
  // The one-character square and cubic metres say what the table says for "m²" and "m³".
  Pairs symbols, squares;
  for (const auto& [written, spoken] : units) {
    for (const auto& w : written) {
      if (w.find('/') != std::string::npos) continue;
      symbols.emplace_back(w, spoken);
      if (w == "m\xC2\xB2") squares.emplace_back("㎡", spoken);
      if (w == "m\xC2\xB3") squares.emplace_back("㎥", spoken);
    }
  }
  symbols.insert(symbols.begin(), squares.begin(), squares.end());
  const Rule unit = stringMap(symbols);
  const Rule dot = erase(accept("\xC2\xB7") | accept("\xE3\x83\xBB") | accept("\xE2\x8B\x85") | accept("*"));
  return cross("/", per) + erase(accept("(") | accept("\xEF\xBC\x88")) + unit + dot + (unit | cross("K", kelvin)) +
         erase(accept(")") | accept("\xEF\xBC\x89"));
}

Rule protectionRating(const Rule& digits) {
  // Solids 0-6, liquids 0-9, either X where it is not rated.
  const Rule solid = compose(byteRange('0', '6'), digits) | accept("X");
  const Rule liquid = compose(digit(), digits) | accept("X");
  // "IP192.168.1.1": an address glued to the letters is no rating, read as the address it is.
  return classToken("cardinal",
                    field("integer", optimize(accept("IP") + ((solid + liquid + optional(accept("K"))) | addressDigits(digits)))),
                    false);
}

namespace {
// A full-width comma reaches the classes as written, or as an ASCII one before three digits; one
// with a space after it was written so.
Rule gameComma() { return accept("\xE3\x80\x81") | accept("\xEF\xBC\x8C") | cross(",", "\xEF\xBC\x8C") | accept(", "); }
}  // namespace

Rule listedGames(const Rule& pair) { return optimize(pair + star(gameComma() + pair)); }

Rule hyphens() { return accept("\xE2\x80\x90") | accept("\xE2\x80\x91") | accept("\xE2\x80\x92") | accept("\xEF\xB9\xA3"); }

Rule rangeMarks() { return accept("\xE3\x80\x9C") | accept("\xEF\xBD\x9E") | accept("~"); }

Rule hoursAndMinutes(const Rule& hours, const std::function<std::string(uint64_t)>& minutes, const std::string& hourWord,
                     const std::string& minuteWord) {
  const Rule minute = numberMap(1, 59, 0, minutes) | numberMap(1, 9, 2, minutes);
  const Rule unit = accept("min") | accept("m");
  return classToken("cardinal", field("integer", hours + cross("h", hourWord) + minute + erase(unit) + insert(minuteWord)), false);
}

Rule rangeDash() {
  return accept("-") | accept("\xE2\x80\x93") | rangeMarks() | weighted(accept(kRange) + rangeMarks(), -150);
}

// The dashes that join two amounts of money written with their signs ("¥100-¥200").
Rule moneyDashes() { return accept("-") | accept("\xE2\x80\x93") | accept("\xEF\xBC\x8D") | accept("\xE2\x80\x94"); }

Rule markers(const Rule& digitChar, const Rule& latin, bool ranges) {
  // A plus is marked where a minus would be: "+5%" has a sign, "3+5" none.
  const Rule minusChar = accept("-") | accept("\xEF\xBC\x8D") | accept("\xE2\x88\x92") | accept("+") | accept("\xEF\xBC\x8B");
  const Rule sign = accept(kSign), cut = accept(kBreak);
  const Rule all = star(utf8Char() | sign | cut);
  const Rule anything = star(anyByte());
  const Rule plain = digitChar | latin;
  // "8月8日-10日": a dash after a date or a time joins two of them; it is no sign. After such a
  // word that no number writes ("今日-5.2") it is one.
  std::vector<Rule> dateWords;
  for (const char* w : {"年", "月", "日", "号", "時", "时", "点", "分", "秒"}) dateWords.push_back(accept(w));
  const Rule wrong = unionOf({
      anything + (plain | (digitChar + unionOf(dateWords))) + optional(cut) + sign + anything,
      anything + sign + difference(utf8Char(), minusChar) + anything,
      anything + sign,
      anything + latin + cut + latin + anything,
      anything + digitChar + cut + digitChar + anything,
      // "15W-20": capitals glued to a number before them are its unit or its grade, no name of a
      // number of their own (letteredNumber()).
      anything + digitChar + cut + repeat(byteRange('A', 'Z'), 1, 4) + accept("-") + digitChar + anything,
      anything + cut + cut + anything,
  });
  const Rule allowed = optimize(difference(all, optimize(wrong)));
  const Rule marked = optimize(compose(star(utf8Char() | insert(kSign) | insert(kBreak)), allowed));
  if (!ranges) return marked;
  // A range mark is said when a number or a date's first word follows it, or when it follows a
  // number or a date word: "3〜4月", "初旬〜9月", "12月〜平成18年", "4月1日〜"; "すごい〜" keeps
  // its mark. The marking reads the character before or after the mark itself (a filter of the
  // places a mark may not stand would be slow to build).
  std::vector<Rule> dateStarts = {digitChar}, dateEnds = {digitChar};
  for (const char* w : {"令和", "平成", "昭和", "大正", "明治", "翌", "同", "来", "今", "昨", "先", "再来", "前", "後"}) {
    dateStarts.push_back(accept(w));
  }
  // "-40℃〜+85℃": a measure's unit ends one too.
  for (const char* c : {"年", "月", "日", "時", "分", "秒", "代", "旬", "期", "末", "頃", "半", "℃"}) dateEnds.push_back(accept(c));
  const Rule mark = insert(kRange) + rangeMarks();
  // "¥100-¥200": a dash between a number and a currency's sign is a range too.
  const Rule currency = accept("\xC2\xA5") | accept("\xEF\xBF\xA5") | accept("$") | accept("\xE2\x82\xAC") | accept("\xC2\xA3");
  // "第1巻〜第12巻": an ordinal's 第 before its number starts the end too.
  const Rule range = (mark + (unionOf(dateStarts) | (accept("第") + digitChar))) | (unionOf(dateEnds) + mark) |
                     (digitChar + insert(kRange) + moneyDashes() + currency + digitChar);
  return optimize(compose(star(utf8Char() | range), marked));
}

Rule power(const Numbers& n, const std::string& of, const std::string& minus, const std::string& power) {
  const Rule raised = raisedDigit();
  const Rule exponent = compose(compose(raised + optional(raised), nonZeroDigit() + optional(digit())), n.positive);
  const Rule base = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.positive);
  return classToken("cardinal",
                    field("integer", base + insert(of) + optional(cross("\xE2\x81\xBB", minus)) + exponent + insert(power)),
                    false);
}

Rule sign(const std::string& word) { return erase(kSign) + cross("-", word); }

Rule plusSign(const std::string& word) { return erase(kSign) + cross("+", word); }

Rule sentence(const Rule& classes, const std::optional<RangeMark>& range, const std::optional<Rule>& lineStart) {
  const Rule digits = asciiForms();
  const Rule digitChar = optimize(inputSide(compose(digits, digit())));
  const Rule latin = byteRange('a', 'z') | byteRange('A', 'Z');
  // The markers are no characters of a word: a word that swallowed one would tie with the reading
  // that uses it.
  const Rule ownChar = optimize(difference(wordChar(), anyOf(std::string(kSign) + kBreak + kRange)));
  // A degree or ohm sign is a unit's: no word takes it from the number before it ("约5 ℃。").
  // Nor a unit written as one square character ("85 ㎡").
  Rule units = accept("℃") | accept("℉") | accept("\xCE\xA9") | accept("\xE2\x84\xA6");
  for (const char* c : {"㎡", "㎢", "㎠", "㎟", "㎥", "㎤", "㎜", "㎝", "㎞", "㎏", "㎎", "㎍", "㎖", "ℓ", "㏄", "㎐", "㎑", "㎒",
                        "㎓", "㎾", "㎳", "㏈", "㏊", "㎪", "㍱", "㎉", "㎈"}) {
    units = units | accept(c);
  }
  const Rule narrow = optimize(difference(ownChar, digitChar | latin | units));
  // Each token costs about the same, so a run is never cut without a reading to gain; a little
  // more per character, so that a class that reads a character of the word beside it ("5℃。",
  // "3.5%，") is taken.
  const Rule cjkWord = nameToken(weighted(plus(weighted(narrow, 0.5f)), 100));
  const Rule latinWord = nameToken(weighted(plus(latin), 100));
  // The fallback that gives every text a path, priced per character.
  const Rule anyWord = nameToken(plus(weighted(ownChar, 1000)));
  // A percent sign stands alone: in a run of marks ("40%)", "10%(8%)") it would be taken from the
  // number it is said with.
  const Rule punct = nameToken(weighted(plus(difference(asciiPunctuation(), accept("%"))) | accept("%"), 2.1f));
  const Rule abut = erase(kBreak) + weighted(insert(" "), 1);
  Rule token = removeEpsilons(classes | cjkWord | latinWord | anyWord | punct);
  if (range) {
    // Only marked where it is a range, so always taken there, even when that splits a word
    // ("令和元年〜令和3年").
    token = token | nameToken(weighted(erase(kRange) + erase(rangeMarks() | moneyDashes()) + insert(range->word), -150));
  }
  // White space is a token of its own, kept as written (an ideographic space stays one).
  const Rule gap = insert(" tokens { name: \"") + plus(whitespaceChar()) + insert("\" } ");
  Rule body = token + star((gap | abut) + token);
  if (lineStart) {
    const Rule white = optimize(difference(whitespaceChar(), accept("\n")));
    const Rule breakGap = insert(" tokens { name: \"") + star(white) + accept("\n") + star(whitespaceChar()) + insert("\" } ");
    body = optional(*lineStart) + token + star((gap | abut | (breakGap + *lineStart)) + token);
  }
  const Rule spaces = optionalSpace();
  return removeEpsilons(
      compose(markers(digitChar, latin, range.has_value()), removeEpsilons(spaces + optional(body) + spaces)));
}

Rule classifier(const std::vector<std::pair<Rule, float>>& classes, const std::optional<RangeMark>& range,
                const std::optional<Rule>& lineStart) {
  const Rule in = asciiForms();
  const bool sizes = std::getenv("NORMWRIGHT_GRAMMAR_SIZES") != nullptr;
  std::vector<Rule> ready;
  for (const auto& [rule, weight] : classes) {
    const Rule out = optimize(compose(in, rule));
    if (sizes) std::fprintf(stderr, "class %zu\n", out.numStates());
    ready.push_back(weighted(out, weight));
  }
  std::optional<Rule> lead;
  // Cheaper than a time of day and the space after it.
  if (lineStart) lead = weighted(optimize(compose(in, *lineStart)), -0.5f);
  const Rule out = sentence(unionOf(ready), range, lead);
  if (sizes) std::fprintf(stderr, "sentence %zu\n", out.numStates());
  return out;
}

Rule verbalizerClasses(const Rule& ordinal, const Rule& date, std::string_view fractionWord) {
  const Rule v = fieldValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const auto f = [&](const char* name) { return verbalizeField(name, v); };
  const Rule joined = joinedFields("");
  return unionOf({
      verbalizeBlock("cardinal", f("integer") + marker),
      verbalizeBlock("ordinal", ordinal),
      verbalizeBlock("decimal", optional(f("negative")) + f("integer_part") + insert("点") + f("fractional_part") +
                                    optional(f("quantity")) + marker),
      verbalizeBlock("fraction", optional(f("negative")) + optional(f("integer_part")) + f("denominator") +
                                     insert(fractionWord) + f("numerator") + marker),
      verbalizeBlock("date", date),
      // The part of day is said before the time.
      verbalizeBlock("time", joined | (f("suffix") + f("hours") + optional(f("minutes") + optional(f("seconds"))))),
      verbalizeBlock("money", joined | (optional(f("negative")) + f("integer_part") + optional(f("quantity")) +
                                        f("currency_maj"))),
      verbalizeBlock("measure", joined),
  });
}

}  // namespace normwright::grammar::compiler::han
