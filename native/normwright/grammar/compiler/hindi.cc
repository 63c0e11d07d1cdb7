// Hindi grammars. Numbers in Indian grouping (हज़ार, लाख, करोड़, अरब ...) from ASCII or
// Devanagari digits; ordinals keep their written suffix ("९१वीं": इक्यानबेवीं); currencies and
// units after the amount; dates as "तीस मई दो हज़ार सत्तर"; times as "पाँच बजकर बारह मिनट";
// electronic addresses with Latin letters named in Devanagari.

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <cstdio>
#include <cstdlib>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;


const std::array<const char*, 100> kHindi = {
    "शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ",
    "दस", "ग्यारह", "बारह", "तेरह", "चौदह", "पंद्रह", "सोलह", "सत्रह", "अठारह", "उन्नीस",
    "बीस", "इक्कीस", "बाईस", "तेईस", "चौबीस", "पच्चीस", "छब्बीस", "सत्ताईस", "अट्ठाईस", "उनतीस",
    "तीस", "इकतीस", "बत्तीस", "तैंतीस", "चौंतीस", "पैंतीस", "छत्तीस", "सैंतीस", "अड़तीस", "उनतालीस",
    "चालीस", "इकतालीस", "बयालीस", "तैंतालीस", "चौवालीस", "पैंतालीस", "छियालीस", "सैंतालीस", "अड़तालीस", "उनचास",
    "पचास", "इक्यावन", "बावन", "तिरेपन", "चौवन", "पचपन", "छप्पन", "सत्तावन", "अट्ठावन", "उनसठ",
    "साठ", "इकसठ", "बासठ", "तिरेसठ", "चौंसठ", "पैंसठ", "छियासठ", "सड़सठ", "अड़सठ", "उनहत्तर",
    "सत्तर", "इकहत्तर", "बहत्तर", "तिहत्तर", "चौहत्तर", "पचहत्तर", "छिहत्तर", "सतहत्तर", "अठहत्तर", "उन्यासी",
    "अस्सी", "इक्यासी", "बयासी", "तिरासी", "चौरासी", "पचासी", "छियासी", "सत्तासी", "अट्ठासी", "नवासी",
    "नब्बे", "इक्यानबे", "बानबे", "तिरानबे", "चौरानबे", "पंचानबे", "छियानबे", "सत्तानबे", "अट्ठानबे", "निन्यानबे"};

const std::array<const char*, 9> kScales = {"", "हज़ार", "लाख", "करोड़", "अरब", "खरब", "नील", "पद्म", "शंख"};

std::string below1000(uint64_t v) {
  const uint64_t h = v / 100, r = v % 100;
  std::string out = h ? std::string(kHindi[h]) + " सौ" : "";
  if (r > 0) out += (out.empty() ? "" : " ") + std::string(kHindi[r]);
  return out;
}

// Indian grouping: the last three digits, then thousands, lakhs, crores, arabs, kharabs, neels
// padmas and shankhs by two digits.
std::string group(uint64_t v, int level) {
  return level == 0 ? below1000(v) : std::string(kHindi[v]) + " " + kScales[static_cast<size_t>(level)];
}

std::string cardinalWords(uint64_t n) { return n == 0 ? kHindi[0] : groupWords(n, {3, 2}, group); }

// Years 1000..2999 by their first two digits and their last two. Years whose hundreds digit is
// not 0 are said in hundreds ("उन्नीस सौ नब्बे", "इक्कीस सौ एक"), the others ("दो हज़ार सत्तर") as
// cardinals.
Rule yearNumber() {
  const Rule head = numberMap(10, 29, 0, [](uint64_t c) {
    return c % 10 == 0 ? std::string(kHindi[c / 10]) + " हज़ार" : std::string(kHindi[c]) + " सौ";
  });
  const Rule tail = numberMap(0, 99, 2, [](uint64_t v) { return v == 0 ? std::string() : after(" ", kHindi[v]); });
  return optimize(head + tail);
}

// Devanagari digits read as ASCII digits; every other character copied. A digit is written at
// its last byte: written at its first, it would leave each class that reads digits ten ways to
// follow at every Devanagari character (most of the search's work on Hindi text).
Rule asciiDigits() {
  const Rule devanagari = accept("\xE0\xA5") + byteRange(0xA6, 0xAF);
  std::vector<Rule> forms{difference(utf8Char(), devanagari)};
  for (int d = 0; d < 10; ++d) {
    const std::string last(1, static_cast<char>(0xA6 + d));
    forms.push_back(erase("\xE0\xA5") + cross(last, std::string(1, static_cast<char>('0' + d))));
  }
  return optimize(star(unionOf(forms)));
}

Rule digitWords() { return spellDigits({kHindi.begin(), kHindi.begin() + 10}, " "); }

struct Numbers {
  Rule number;    // ASCII digits without leading zeros (up to 17) to words
  Rule wholeIn;   // a whole number as written (plain, or grouped by commas) to plain digits
  Rule cardinal;  // a written whole number to words, "0" included
  Rule positive;  // as cardinal, without "0"
  Rule digits;    // digit by digit
  // As cardinal, up to 19 digits (शंख): only where numbers stand alone (cardinals, decimals,
  // numerators), as each level costs every rule that reads numbers a copy of its words.
  Rule large;
};

const Numbers& numbers() {
  static const Numbers n = [] {
    Numbers out;
    out.number = groupedNumber(spacedGroups({3, 2, 2, 2, 2, 2, 2, 2}, group));
    const Rule comma = erase(",");
    // 1,00,000 (Indian) and 100,000 (Western).
    const Rule indian = nonZeroDigit() + repeat(digit(), 0, 1) + star(comma + repeat(digit(), 2, 2)) + comma +
                        repeat(digit(), 3, 3);
    out.wholeIn = optimize((nonZeroDigit() + star(digit())) | indian | groupedDigits(","));
    out.positive = optimize(compose(out.wholeIn, out.number));
    out.cardinal = optimize(out.positive | cross("0", kHindi[0]));
    const Rule upToShankh = groupedNumber(spacedGroups({3, 2, 2, 2, 2, 2, 2, 2, 2}, group));
    out.large = optimize(compose(out.wholeIn, upToShankh) | cross("0", kHindi[0]));
    out.digits = digitWords();
    return out;
  }();
  return n;
}

Rule minusSign() { return minusWord("ऋण "); }

// --- cardinal, ordinal, decimal, fraction ----------------------------------------------------

Rule cardinalClass(const Numbers& n) {
  // Leading zeros and runs too long to say are read digit by digit, dearer than any reading.
  const Rule spelled = weighted(compose(plus(digit()), n.digits), 1);
  return classToken("cardinal", field("integer", n.large | spelled), false);
}

// Versions and other dotted runs of three numbers or more ("3.10.2"): each number said alone,
// दशमलव between them.
Rule versionClass(const Numbers& n) {
  // The first number has at most three digits: a longer run of digits, as running text has many,
  // is dropped at its fourth digit instead of being followed through a second number reading.
  const Rule first = numberMap(0, 999, 0, cardinalWords);
  const Rule part = compose(repeat(digit(), 1, 6), n.cardinal | compose(accept("0") + plus(digit()), n.digits));
  // Three parts or more are never a decimal: their points are said डॉट ("3.2.1").
  const Rule dot = cross(".", " डॉट ");
  const Rule parts = first + dot + part + plus(dot + part);
  // "v2.0.1", "v3.1": a version with its letter glued before it, of two numbers or more.
  const Rule glued = (cross("v", "वी ") | cross("V", "वी ")) + (parts | (first + cross(".", " दशमलव ") + part));
  return classToken("cardinal", field("integer", parts | glued), false);
}

// "Python 3.12", "संस्करण 4.0": a number with one point after a version word or a Latin name is a
// version, each part said as a number. The word is passed through, which the weight counts.
Rule namedVersionClass(const Numbers& n) {
  const Rule major = numberMap(0, 999, 0, cardinalWords);
  const Rule minor = compose(noLeadingZero(), n.number) | compose(accept("0") + star(digit()), n.digits);
  Rule words = Rule();
  for (const char* w : {"संस्करण", "वर्ज़न", "वर्जन", "अपडेट", "रिलीज़"}) words = words | accept(w);
  for (const char* w : {"version", "ver", "v", "release", "update", "build"}) {
    for (const auto& v : caseVariants(w)) words = words | accept(v);
  }
  const Rule latinName = (byteRange('A', 'Z') + plus(letter())) | (byteRange('a', 'z') + byteRange('A', 'Z') + star(letter()));
  return nameToken(optimize(words | latinName)) + space() +
         classToken("cardinal", field("integer", major + cross(".", " दशमलव ") + minor), false);
}

// "#8812": a number sign before a number is नंबर.
Rule numberSignClass(const Numbers& n) {
  return classToken("cardinal", field("integer", cross("#", "नंबर ") + n.positive), false);
}

Rule negativeCardinalClass(const Numbers& n) {
  // "~10 मिनट": about so many.
  return classToken("cardinal", field("integer", (minusSign() + n.large) | (cross("~", "लगभग ") + n.large)), false);
}

// English ordinals written with Latin suffixes, read as the English words in Devanagari.
Rule englishOrdinal() {
  static const std::array<const char*, 20> kOnesOrdinal = {
      "", "फ़र्स्ट", "सेकंड", "थर्ड", "फ़ोर्थ", "फ़िफ्थ", "सिक्स्थ", "सेवंथ", "एटथ", "नाइंथ", "टेंथ", "इलेवंथ",
      "ट्वेल्फ़्थ", "थर्टींथ", "फ़ोर्टींथ", "फ़िफ़्टींथ", "सिक्सटींथ", "सेवनटींथ", "एटींथ", "नाइनटींथ"};
  static const std::array<const char*, 10> kTens = {"", "", "ट्वेंटी", "थर्टी", "फ़ोर्टी", "फ़िफ़्टी",
                                                    "सिक्सटी", "सेवंटी", "एटी", "नाइंटी"};
  static const std::array<const char*, 10> kTensOrdinal = {"", "", "ट्वेंटिएथ", "थर्टिएथ", "फ़ोर्टिएथ",
                                                           "फ़िफ़्टिएथ", "सिक्सटिएथ", "सेवंटिएथ", "एटिएथ", "नाइंटिएथ"};
  static const std::array<const char*, 10> kOnes = {"", "वन", "टू", "थ्री", "फ़ोर", "फ़ाइव", "सिक्स", "सेवन", "एट", "नाइन"};
  const auto below100 = [](uint64_t v) {
    if (v < 20) return std::string(kOnesOrdinal[v]);
    if (v % 10 == 0) return std::string(kTensOrdinal[v / 10]);
    return std::string(kTens[v / 10]) + " " + kOnesOrdinal[v % 10];
  };
  Pairs pairs;
  for (uint64_t v = 1; v < 1000; ++v) {
    const uint64_t last = v % 10, lastTwo = v % 100;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    std::string spoken;
    if (v >= 100) spoken = std::string(kOnes[v / 100]) + (lastTwo == 0 ? " हंड्रेडथ" : " हंड्रेड ");
    if (lastTwo > 0) spoken += below100(lastTwo);
    for (const auto& s : caseVariants(suffix)) pairs.emplace_back(std::to_string(v) + s, spoken);
  }
  return stringMap(pairs);
}

Rule ordinalClass(const Numbers& n) {
  // The Hindi suffix as written, joined to the number: "९वां" नौवां, "२१वीं" इक्कीसवीं.
  Rule suffix = Rule();
  for (const char* s : {"वां", "वाँ", "वीं", "वी", "वें", "वे", "वा"}) suffix = suffix | accept(s);
  // Spaced from the number it is the same ordinal ("21 वीं सदी"); "वे" and "वी" alone are words.
  Rule spacedSuffix = Rule();
  for (const char* s : {"वां", "वाँ", "वीं", "वें"}) spacedSuffix = spacedSuffix | accept(s);
  const Rule regular = n.positive + (suffix | (erase(" ") + spacedSuffix));
  // The first few have ordinals of their own: "1ला" पहला, "2री" दूसरी, "4थे" चौथे, "6ठा" छठा.
  Pairs own;
  const std::vector<std::tuple<const char*, const char*, const char*>> stems = {
      {"1", "ल", "पहल"}, {"2", "र", "दूसर"}, {"3", "र", "तीसर"}, {"4", "थ", "चौथ"}, {"6", "ठ", "छठ"}};
  for (const auto& [digitText, letter, stem] : stems) {
    for (const char* ending : {"ा", "ी", "े"}) {
      own.emplace_back(std::string(digitText) + letter + ending, std::string(stem) + ending);
    }
  }
  return classToken("ordinal", field("integer", optimize(regular | stringMap(own) | englishOrdinal())), false);
}

// Amounts written after a number: "१.५ लाख", "2 करोड़".
Rule quantityWord() {
  Pairs pairs = {{"हज़ार", "हज़ार"}, {"हजार", "हज़ार"}, {"लाख", "लाख"}, {"करोड़", "करोड़"},
                 {"करोड", "करोड़"}, {"अरब", "अरब"}, {"खरब", "खरब"}};
  for (const auto& [written, spoken] : Pairs{{"million", "मिलियन"}, {"billion", "बिलियन"}, {"trillion", "ट्रिलियन"}}) {
    for (const auto& v : caseVariants(written)) pairs.emplace_back(v, spoken);
  }
  // "1.25 लाख करोड़", "5 हज़ार करोड़": a scale of a scale, said as written.
  const Rule lower = stringMap({{"हज़ार", "हज़ार"}, {"हजार", "हज़ार"}, {"लाख", "लाख"}});
  const Rule upper = stringMap({{"करोड़", "करोड़"}, {"करोड", "करोड़"}, {"अरब", "अरब"}});
  return optimize(stringMap(pairs) | (lower + accept(" ") + upper));
}

Rule decimalNumber(const Numbers& n) { return n.cardinal + cross(".", " दशमलव ") + n.digits; }

Rule decimalBody(const Numbers& n, const Rule& sign) {
  return decimalFields(sign + n.large, erase(".") + n.digits, erase(" ") + quantityWord());
}

Rule decimalClass(const Numbers& n) { return classToken("decimal", decimalBody(n, epsilon()), false); }
// "-3.5", and ".5" without its zero: both only at the start or after white space.
Rule negativeDecimalClass(const Numbers& n) {
  return classToken("decimal", decimalBody(n, minusSign()), false) |
         classToken("decimal", field("fractional_part", erase(".") + n.digits), false);
}

Rule fractionBody(const Numbers& n) {
  // A numerator with a point, as a score out of five has: "4.8/5" (two digits on each side at
  // most, which keeps the rule small).
  const Rule score = compose(repeat(digit(), 1, 2) + accept(".") + repeat(digit(), 1, 2), decimalNumber(n));
  const Rule simple = field("numerator", n.large | score) + erase("/") + insert(" ") + field("denominator", n.cardinal);
  const Rule vulgar = vulgarFractions({{"½", "एक", "दो"}, {"¼", "एक", "चार"}, {"¾", "तीन", "चार"},
                                       {"⅓", "एक", "तीन"}, {"⅔", "दो", "तीन"}});
  return mixedFraction(simple, vulgar, field("integer_part", n.positive) + insert(" "), erase(" "), epsilon());
}

// "1½", "2½", "3¼", "4¾", "½": halves and quarters as they are said, not as fractions: डेढ़, ढाई,
// साढ़े तीन, सवा तीन, पौने पाँच, आधा; whole numbers up to `most`.
Rule halvesAndQuarters(uint64_t most = 99) {
  Pairs out = {{"1½", "डेढ़"}, {"2½", "ढाई"}};
  // Alone only up to a hundred: a measure's table stops sooner, and "25½ kg" is then no "25" and "½ kg".
  if (most == 99) out.insert(out.end(), {{"½", "आधा"}, {"¼", "एक चौथाई"}, {"¾", "तीन चौथाई"}});
  for (uint64_t v = 1; v <= most; ++v) {
    const std::string w = std::to_string(v);
    out.emplace_back(w + "¼", "सवा " + cardinalWords(v));
    out.emplace_back(w + "¾", "पौने " + cardinalWords(v + 1));
    if (v >= 3) out.emplace_back(w + "½", "साढ़े " + cardinalWords(v));
  }
  return stringMap(out);
}

Rule fractionClass(const Numbers& n) { return classToken("fraction", fractionBody(n), true); }
Rule negativeFractionClass(const Numbers& n) {
  return classToken("fraction", field("negative", minusWord("ऋण")) + insert(" ") + fractionBody(n), true);
}

// --- date ----------------------------------------------------------------------------------

const std::array<const char*, 12> kMonths = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून",
                                             "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};

Rule monthName() {
  // Written forms: the Hindi names (with and without nukta or anusvara variants) and English.
  // Names written short keep their point: "5 जन. 2024", "21 नव." ("जन." alone is a title).
  const std::vector<std::vector<std::string>> hindiForms = {
      {"जनवरी", "जन."}, {"फ़रवरी", "फरवरी", "फ़र.", "फर.", "फ़रव.", "फरव."}, {"मार्च"}, {"अप्रैल", "अप्रेल", "अप्रै."},
      {"मई"}, {"जून"}, {"जुलाई", "जुला."}, {"अगस्त", "अग."}, {"सितंबर", "सितम्बर", "सितं.", "सित."},
      {"अक्टूबर", "अक्तूबर", "अक्टू.", "अक्तू."}, {"नवंबर", "नवम्बर", "नवं.", "नव."}, {"दिसंबर", "दिसम्बर", "दिसं.", "दिस."}};
  const std::array<const char*, 12> english = {"january", "february", "march", "april", "may", "june",
                                               "july", "august", "september", "october", "november", "december"};
  const std::array<const char*, 12> shortNames = {"jan", "feb", "mar", "apr", "", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  Pairs pairs;
  for (size_t m = 0; m < 12; ++m) {
    for (const auto& f : hindiForms[m]) pairs.emplace_back(f, kMonths[m]);
    for (const auto& v : caseVariants(english[m])) pairs.emplace_back(v, kMonths[m]);
    if (*shortNames[m]) {
      for (const auto& v : caseVariants(shortNames[m])) {
        pairs.emplace_back(v, kMonths[m]);
        pairs.emplace_back(v + ".", kMonths[m]);
      }
    }
  }
  return optimize(stringMap(pairs));
}

// A number is said as a year ("उन्नीस सौ निन्यानबे") where the words around it make it one: a
// postposition after it ("1999 में", "1992 की"), "सन" before it, or an era ("१२० ई. पू."). A range
// of years is said with से: "१९२०-२६ तक" उन्नीस सौ बीस से छब्बीस तक. The words stay tokens of their own.
Rule yearInContext() {
  const Rule year = yearNumber();
  const Rule yearEnd = year | numberMap(1, 99, 2, cardinalWords);
  const Rule years = year | (year + (cross("-", " से ") | cross("\xE2\x80\x93", " से ")) + yearEnd);
  Rule postposition = Rule();
  for (const char* w : {"में", "की", "के", "का", "से", "तक", "को"}) postposition = postposition | accept(w);
  Rule before = Rule();
  for (const char* w : {"सन", "सन्", "वर्ष", "साल"}) before = before | accept(w);
  // Marks glued after the word are no part of it: "1936 में, ..." and "1975 तक।" are years too.
  const Rule marks = star(anyOf(",:;!?") | accept("।"));
  const Rule followed = classToken("date", field("year", years), true) + space() + nameToken(postposition + marks);
  const Rule since = nameToken(before) + space() + classToken("date", field("year", years), true);
  // Eras count years of any size: "१२० ई. पू.", "297-272 ई. पू.".
  const Rule anyYear = optimize(compose(nonZeroDigit() + repeat(digit(), 0, 2), numbers().number) | year);
  const Rule eraYears = anyYear | (anyYear + cross("-", " से ") + anyYear);
  const Rule era = stringMap({{"ई. पू.", "ईसा पूर्व"}, {"ई.पू.", "ईसा पूर्व"}, {"ईसा पूर्व", "ईसा पूर्व"},
                              {"ईसापूर्व", "ईसा पूर्व"}, {"ईस्वी", "ईस्वी"}, {"ईसवी", "ईसवी"},
                              {"ई.", "ईसवी"}});
  const Rule withEra = classToken("date", field("year", eraYears) + space() + field("era", era), true);
  // "का 1936 संस्करण", "1984 बैच": a year names the edition, batch or event that follows it.
  // Amounts of these in the thousands are rare; two thousand and after read the same either way.
  Rule named = Rule();
  for (const char* w : {"संस्करण", "संस्करणों", "एडिशन", "बैच",     "मॉडल",  "सीज़न",   "सीजन",   "सत्र",    "चुनाव",  "चुनावों",
                        "ओलंपिक", "ओलंपिक्स", "विश्व",  "अधिवेशन", "सम्मेलन", "आंदोलन",  "आन्दोलन", "क्रांति",  "युद्ध",   "विद्रोह",
                        "दंगे",    "दंगों",    "अकाल",  "भूकंप",    "बाढ़",   "जनगणना", "बजट",    "टूर्नामेंट", "सीरीज़", "सीरीज",
                        "श्रृंखला", "फ़िल्म",   "फिल्म",  "मेला",    "मेले",    "कुंभ",     "विंटेज",   "क्लास",   "पीढ़ी"}) {
    named = named | accept(w);
  }
  const Rule oldYear = compose(accept("1") + nonZeroDigit() + repeat(digit(), 2, 2), year);
  const Rule naming = classToken("date", field("year", oldYear), true) + space() + nameToken(named + marks);
  // The word read with the year costs what a word passed through costs: the year wins over a
  // number, not over a reading of the text before it ("03-06-2024 को" is one date).
  return optimize(weighted(followed | since | naming, TokenWeights{}.word - 0.1f) | withEra);
}

Rule dateClass() {
  const auto monthWord = [](uint64_t m) { return std::string(kMonths[m - 1]); };
  const Rule dayReading = optimize(numberMap(1, 31, 0, cardinalWords) | numberMap(1, 9, 2, cardinalWords));
  const Rule day = field("day", dayReading);
  const Rule monthNumber = field("month", numberMap(1, 12, 0, monthWord) | numberMap(1, 9, 2, monthWord));
  const Rule year = field("year", yearNumber());
  const Rule named = field("month", monthName());
  const Rule sp = insert(" ");
  std::vector<Rule> numeric;
  for (const char* mark : {"-", "/", "."}) {
    numeric.push_back(day + erase(mark) + sp + monthNumber + erase(mark) + sp + year);
  }
  // "15/08/47", "15-08-47": a year in two digits, said as a number; with dots only in two digits
  // each, as "1.2.3" is a version.
  const Rule shortYear = field("year", numberMap(0, 99, 2, cardinalWords));
  for (const char* mark : {"-", "/"}) numeric.push_back(day + erase(mark) + sp + monthNumber + erase(mark) + sp + shortYear);
  numeric.push_back(field("day", numberMap(1, 31, 2, cardinalWords)) + erase(".") + sp +
                    field("month", numberMap(1, 12, 2, monthWord)) + erase(".") + sp + shortYear);
  // "12-15 सितंबर", "3–5 जून 2025": days of one month, said as a range with से.
  const Rule days = field("day", dayReading + (erase("-") | erase("\xE2\x80\x93")) + insert(" से ") + dayReading);
  // A comma before the year is kept after the month: "26 जनवरी, 1950".
  const Rule namedComma = field("month", monthName() + optional(accept(",")));
  const Rule inOrder = unionOf({
      unionOf(numeric),
      // 12-07, 05/06: day and month, both in two digits ("5-6" is a range); with a dot only
      // after a zero ("01.07"), as "12.05" is a decimal
      ((field("day", numberMap(1, 31, 2, cardinalWords)) + erase(anyOf("-/"))) |
       (field("day", numberMap(1, 9, 2, cardinalWords)) + erase("."))) + sp +
          field("month", numberMap(1, 12, 2, monthWord)),
      // 30 मई 2070, 26 जनवरी, 1950, 30 मई, मई 2070
      (day | days) + space() + ((namedComma + space() + year) | named),
      namedComma + space() + year,
  });
  // Jan 1, 2020: the month first, said day first; the comma after the day goes with the month.
  // "जून 1–15", "दिसंबर 24-31, 2025": days of the month after it too.
  const Rule monthFirst =
      (named + space() + (day | days) + optional(space() + year)) |
      (field("month", monthName() + insert(",")) + space() + (day | days) + erase(",") + space() + year);
  // 2070-05-30: the year first; the driver's field orders bring the day to the front.
  const Rule iso = year + erase("-") + sp + field("month", numberMap(1, 12, 2, monthWord)) + erase("-") + sp +
                   field("day", numberMap(1, 31, 2, cardinalWords));
  std::vector<Rule> monthYear;
  for (const char* mark : {"-", "/"}) {
    // 03-2010: a month in two digits and a year
    monthYear.push_back(field("month", numberMap(1, 12, 2, monthWord)) + erase(mark) + sp + year);
  }
  // "05/26": a zero-led month and a year of two digits past any month (an expiry).
  monthYear.push_back(field("month", numberMap(1, 9, 2, monthWord)) + erase("/") + sp +
                      field("year", numberMap(13, 99, 0, cardinalWords)));
  // With a dot only after a zero: "11.2051" is a decimal.
  monthYear.push_back(field("month", numberMap(1, 9, 2, monthWord)) + erase(".") + sp + year);
  // "15/9 को", "1/10 तक": a day and a month in one or two digits are a date before a
  // postposition, not a fraction. The word costs what a word passed through costs.
  Rule postposition = Rule();
  for (const char* w : {"को", "तक", "से", "की", "के", "का", "में", "पर"}) postposition = postposition | accept(w);
  const Rule dayMonth = classToken("date", day + erase("/") + sp + monthNumber, true) + space() + nameToken(postposition);
  // "11/2014": a month and a year, not eleven over two thousand fourteen.
  return optimize(classToken("date", inOrder | weighted(unionOf(monthYear), -0.05f), true) | classToken("date", iso | monthFirst, false) |
                  yearInContext() | weighted(dayMonth, TokenWeights{}.word - 0.1f));
}

// "1 जून–15 जून", "3 मार्च - 10 अप्रैल 2025", "जून 1 – जुलाई 15", "01/06/2025–15/06/2025",
// "मई 2024–जून 2025": from a date to a date written alike, said with से as a range of numbers is;
// either dash, spaced or not.
Rule dateSpan() {
  const auto monthWord = [](uint64_t m) { return std::string(kMonths[m - 1]); };
  const Rule dayReading = optimize(numberMap(1, 31, 0, cardinalWords) | numberMap(1, 9, 2, cardinalWords));
  const Rule day = field("day", dayReading), year = field("year", yearNumber()), sp = insert(" ");
  const Rule named = day + space() +
                     ((field("month", monthName()) + optional(space() + year)) |
                      (field("month", monthName() + accept(",")) + space() + year));
  // "जून 1 – जुलाई 15": the month first, each date said day first as one alone is.
  const Rule monthFirst = (field("month", monthName()) + space() + day + optional(space() + year)) |
                          (field("month", monthName() + insert(",")) + space() + day + erase(",") + space() + year);
  Rule numeric = Rule();
  for (const char* mark : {"-", "/", "."}) {
    numeric = numeric |
              (day + erase(mark) + sp + field("month", numberMap(1, 12, 0, monthWord) | numberMap(1, 9, 2, monthWord)) +
               erase(mark) + sp + year);
  }
  const Rule monthYear = field("month", monthName()) + space() + year;
  const Rule dash = erase(optional(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + optional(accept(" "))) +
                    insert(" ") + nameToken(insert("से")) + insert(" ");
  const auto span = [&](const Rule& form, bool inOrder = true) {
    const Rule date = classToken("date", form, inOrder);
    return date + dash + date;
  };
  return span(named) | span(monthFirst, false) | span(optimize(numeric)) | span(monthYear);
}

// Latin letters by their Hindi names.
const std::array<const char*, 26> kLetters = {
    "ए", "बी", "सी", "डी", "ई", "एफ", "जी", "एच", "आई", "जे", "के", "एल", "एम",
    "एन", "ओ", "पी", "क्यू", "आर", "एस", "टी", "यू", "वी", "डब्ल्यू", "एक्स", "वाई", "ज़ेड"};

// Time zones by the names of their letters: "IST" आई एस टी.
Pairs zoneNames() {
  Pairs out;
  for (const char* z : {"IST", "GMT", "UTC", "EST", "PST", "CET", "BST", "EDT", "PDT", "CST", "CDT", "MST", "JST",
                        "SGT", "GST", "CEST", "EET", "KST", "HKT", "PKT", "NPT", "AEST"}) {
    std::string spoken;
    for (const char* c = z; *c; ++c) spoken += (spoken.empty() ? "" : " ") + std::string(kLetters[static_cast<size_t>(*c - 'A')]);
    out.emplace_back(z, spoken);
  }
  return out;
}

// --- time ----------------------------------------------------------------------------------

// `withFollowing`: a time before "बजे" and a word that is no postposition takes the one it needs
// ("5:25 बजे पहुँचे" पाँच बजकर पच्चीस मिनट पर पहुँचे); before a postposition ("5:25 बजे तक"), a mark
// or at the end it is said as it is, a quarter hour as the hour is but before a postposition. The
// ranges build the token alone.
Rule timeClass(bool withFollowing = false) {
  const Rule hours = field("hours", numberMap(0, 24, 0, cardinalWords) | numberMap(0, 9, 2, cardinalWords));
  const Rule sp = insert(" ");
  const Rule colon = erase(":");
  const Rule minutes = field("minutes", numberMap(1, 59, 2, cardinalWords));
  const Rule anyMinutes = field("minutes", numberMap(0, 59, 2, cardinalWords));
  const Rule seconds = field("seconds", numberMap(1, 59, 2, cardinalWords));
  // No zero seconds are said: "14:00:00" चौदह बजे, "14:30:00" चौदह बजकर तीस मिनट.
  const Rule fullHour = hours + erase(":00") + optional(erase(":00"));  // 3:00: तीन बजे
  const Rule withMinutes = (hours + colon + sp + minutes + optional(erase(":00"))) |  // 3:59
                           (hours + colon + sp + anyMinutes + colon + sp + seconds);  // 3:59:36
  const Rule body = fullHour | withMinutes;
  // "3:00 बजे" is said once: तीन बजे.
  const Rule oClock = erase(plus(whitespaceChar()) + accept("बजे"));
  Pairs suffixes;
  for (const auto& [written, spoken] : Pairs{{"am", "ए एम"}, {"pm", "पी एम"}, {"a.m.", "ए एम"}, {"p.m.", "पी एम"}}) {
    for (const auto& v : caseVariants(written)) suffixes.emplace_back(v, spoken);
  }
  const Rule suffix = optionalSpace() + sp + field("suffix", stringMap(suffixes));
  // "14:30 IST": a time zone after a time, its letters by their names.
  const Rule zone = space() + field("zone", stringMap(zoneNames()));
  // "10 AM", "5pm": an hour of the dial with its am or pm is a time too (दस बजे ए एम), as "10:00 AM" is.
  const Rule hourAlone = field("hours", numberMap(1, 12, 0, cardinalWords)) + suffix;
  const Rule token =
      classToken("time", optimize(((body + optional(oClock | suffix)) | hourAlone) + optional(zone)), true);
  if (!withFollowing) return token;
  // A quarter past, half past or a quarter to an hour of the dial is said as the hour is: "5:30
  // बजे" साढ़े पाँच बजे, "1:30" डेढ़, "2:30" ढाई, "6:15" सवा छह, "9:45" पौने दस; other minutes take पर.
  Pairs quarters;
  for (uint64_t h = 1; h <= 12; ++h) {
    const std::string said = cardinalWords(h);
    const std::string half = h == 1 ? "डेढ़" : h == 2 ? "ढाई" : "साढ़े " + said;
    for (const std::string& written : {std::to_string(h), h < 10 ? "0" + std::to_string(h) : std::string()}) {
      if (written.empty()) continue;
      quarters.emplace_back(written + ":15", "सवा " + said);
      quarters.emplace_back(written + ":30", half);
      quarters.emplace_back(written + ":45", "पौने " + cardinalWords(h % 12 + 1));
    }
  }
  const Rule quarter = weighted(field("hours", stringMap(quarters)) + optional(erase(":00")), -0.01f);
  Rule postposition;
  for (const char* w : {"से", "तक", "पर", "के", "की", "का", "को", "में", "वाला", "वाली", "वाले"}) postposition = postposition | accept(w);
  const Rule plainChar = difference(wordChar(), accept("\x1D"));
  // "6:40 बजे है": before the copula the time is what is said, no पर.
  Rule copula;
  for (const char* w : {"है", "हैं", "था", "थी", "थे"}) copula = copula | accept(w);
  const Rule closing = star(anyOf(",:;!?") | accept("।"));
  const Rule follower = space() + nameToken(difference(plus(plainChar), (postposition | copula) + closing));
  const Rule said = classToken("time", optimize((quarter | (withMinutes + sp + field("suffix", insert("पर")))) + oClock), true);
  // A quarter before a mark or at the end too; the minutes before a postposition.
  const Rule quarterAlone = classToken("time", quarter + oClock, true);
  const Rule beforePostposition = classToken("time", withMinutes + oClock, true) + space() +
                                  nameToken(postposition + star(anyOf(",:;!?") | accept("।")));
  const Rule beforeCopula = classToken("time", optimize((quarter | withMinutes) + oClock), true) + space() + nameToken(copula + closing);
  return token | quarterAlone | weighted(said + follower, TokenWeights{}.word - 0.05f) |
         weighted(beforePostposition | beforeCopula, TokenWeights{}.word - 0.05f);
}

// --- duration ------------------------------------------------------------------------------

Pairs perUnits();  // with the measures below

// "1:42", "52:14", "1:02:33", "1:42.6": a span of minutes and seconds, or hours, minutes and
// seconds, each part with its unit ("एक मिनट बयालीस सेकंड"); parts that are zero go unsaid.
// `hoursMinutes`: "7:30" read as hours and minutes (before घंटे or "h").
struct DurationForms {
  Rule any;          // every form
  Rule unambiguous;  // forms no clock shows: 25 minutes or hours or more, a fraction of a second
  Rule hoursMinutes;
  Rule primes;       // 5'30", 52′14″
  Rule zeroHours;    // "0:30" तीस मिनट: a clock writes no single zero for its hour
  Rule timecode;     // "00:12:34:10" शून्य शून्य बारह चौंतीस दस: hours, minutes, seconds, frames
  Rule anyPrimes;    // 1'05: primes of any seconds, after a word of spans
};

DurationForms durationForms(const Numbers& n) {
  const Rule colon = erase(":");
  // Each part ends in a space, taken off the whole at the end.
  const auto counted = [](uint64_t from, uint64_t to, std::function<std::string(uint64_t)> said) {
    const auto withSpace = [said](uint64_t v) { return said(v) + " "; };
    Rule out = numberMap(from, to, 0, withSpace);
    if (from <= 9) out = out | numberMap(from, 9, 2, withSpace);
    return out;
  };
  const auto unit = [](const char* name) {
    return [name](uint64_t v) { return cardinalWords(v) + " " + name; };
  };
  const Rule zero = erase(accept("0") | accept("00"));
  const Rule hours = counted(1, 99, [](uint64_t v) { return v == 1 ? std::string("एक घंटा") : cardinalWords(v) + " घंटे"; });
  const Rule manyHours = counted(25, 99, [](uint64_t v) { return cardinalWords(v) + " घंटे"; });
  const Rule leadMinutes = counted(1, 99, unit("मिनट"));
  const Rule manyMinutes = counted(25, 99, unit("मिनट"));
  const Rule minutes = numberMap(1, 59, 2, [](uint64_t v) { return cardinalWords(v) + " मिनट "; });
  const Rule seconds = numberMap(1, 59, 2, [](uint64_t v) { return cardinalWords(v) + " सेकंड "; });
  const Rule fraction = numberMap(0, 59, 2, cardinalWords) + cross(".", " दशमलव ") + compose(repeat(digit(), 1, 3), n.digits) +
                        insert(" सेकंड ");
  const Rule secondsOrNone = seconds | erase("00");
  const Rule minutesOrNone = minutes | erase("00");
  // Takes off the last space; a span of nothing ("0:00") is no duration.
  const Rule trim = plus(anyByte()) + erase(" ");
  const auto finish = [&](const Rule& r) { return optimize(compose(r, trim)); };
  const Rule anyMs = ((leadMinutes | zero) + colon + secondsOrNone) | ((leadMinutes | zero) + colon + fraction);
  const Rule anyHms = (hours | zero) + colon + minutesOrNone + colon + (secondsOrNone | fraction);
  DurationForms out;
  out.any = finish(anyMs | anyHms);
  out.unambiguous = finish((manyMinutes + colon + (secondsOrNone | fraction)) | ((leadMinutes | zero) + colon + fraction) |
                           (manyHours + colon + minutesOrNone + colon + (secondsOrNone | fraction)) |
                           (hours + colon + minutesOrNone + colon + fraction));
  out.hoursMinutes = finish((hours | zero) + colon + minutesOrNone);
  out.zeroHours = finish(erase("0") + colon + minutes);
  const Rule pair = numberMap(10, 99, 2, cardinalWords) | cross("00", "शून्य शून्य") |
                    numberMap(1, 9, 2, [](uint64_t v) { return after("शून्य ", cardinalWords(v)); });
  const Rule sp = cross(":", " ");
  out.timecode = optimize(pair + sp + pair + sp + pair + sp + pair);
  // Primes: 12 seconds or more, as 5'11" is a height.
  const Rule manySeconds = numberMap(12, 59, 2, [](uint64_t v) { return cardinalWords(v) + " सेकंड "; });
  const Rule minutePrime = accept("'") | accept("′");
  const Rule secondPrime = accept("\"") | accept("″") | accept("''");
  // The closing mark goes with the span rather than with a mark after it ("5'30\".").
  const Rule closing = optional(weighted(erase(secondPrime), -0.01f));
  out.primes = finish(leadMinutes + erase(minutePrime) + manySeconds + closing);
  // After a word of spans any seconds: "लैप 1'05".
  out.anyPrimes = finish(leadMinutes + erase(minutePrime) + secondsOrNone + closing);
  return out;
}

// Durations where no clock time is meant: forms no clock shows; a span after a word of sport,
// media, work, timers, charging or outages ("लैप 1:42", "स्प्लिट 52:14", "एल्बम 1:02:33"), in
// brackets or square brackets, before a comma or a stop; before its unit ("1:50 मिनट", "7:30 घंटे")
// or a pace ("5:30/km"); in square brackets as a timestamp ("[00:12:45]"); h:mm:ss before a dash
// ("01:03:10 — सवाल"); before a verb of lasting or taking ("चला", "लगते"); and before "में पूरी की"
// (finished in). A sign before a span is said: "+2:15 घंटे" प्लस दो घंटे पंद्रह मिनट. The words are
// passed through, which the weights count.
Rule durationClass(const Numbers& n) {
  const DurationForms d = durationForms(n);
  const Rule sign = optional(cross("+", "प्लस ") | cross("\xE2\x88\x92", "ऋण "));
  const auto token = [](const Rule& spoken) { return classToken("measure", field("quantity", spoken), true); };
  const float word = TokenWeights{}.word;
  const auto words = [](std::initializer_list<const char*> list) {
    Rule out;
    for (const char* w : list) out = out | accept(w);
    return out;
  };
  const Rule marks = star(anyOf(",:"));
  // Words after which a time-like number is a span, not the hour of the day. "टाइमिंग" is none: it
  // names the hours of a thing ("ज्वार की टाइमिंग: हाई टाइड 11:42").
  const Rule cue = words({"लैप",  "स्प्लिट", "पेस",    "अवधि",   "रनटाइम", "टाइमर",    "ड्यूरेशन",   "लंबाई",
                          "ट्रैक", "फ़िनिश", "फिनिश", "रिकॉर्ड", "रफ़्तार",  "रफ्तार",    "मिनट",    "गाना",
                          "गाने", "गीत",   "एल्बम",  "वीडियो", "क्लिप",   "टाइमस्टैम्प", "स्टॉपवॉच", "प्लेबैक"}) +
                   marks;
  // Words of work, charging and outages, which last hours: "ओवरटाइम 2:15" दो घंटे पंद्रह मिनट.
  const Rule hourCue = words({"ओवरटाइम", "आउटेज", "डाउनटाइम", "चार्जिंग", "ब्रेक", "शिफ़्ट", "शिफ्ट", "पाली"}) + marks;
  const Rule minuteUnit = optionalSpace() + erase(words({"मिनट", "मिनिट", "min", "mins", "Min", "min."}));
  const Rule hourUnit = optionalSpace() + erase(words({"घंटे", "घंटा", "h", "hr", "hrs", "घं."}));
  Pairs pace;
  for (const auto& [written, spoken] : perUnits()) pace.emplace_back("/" + written, "प्रति " + spoken);
  const Rule perUnit = insert(" ") + stringMap(pace);
  const Rule done = words({"पूरी", "पूरा", "पूरे", "तय", "ख़त्म", "खत्म", "समाप्त", "जीती", "जीता", "जीत"});
  const Rule dash = words({"-", "–", "—"});
  const Rule race = words({"मैराथन", "दौड़", "रेस", "ट्रायथलॉन", "PB", "पीबी", "रिकॉर्ड", "फ़िनिश", "फिनिश"});
  const Rule hms = compose(digit() + star(digit()) + accept(":") + repeat(digit(), 2, 2) + accept(":") + star(anyByte()), d.any);
  // The cue may stand five words or numbers before ("लैप सबसे तेज़ रहा: 1:42"), each at the cost
  // it has read apart; a part of the day between makes the number the hour ("गाना कल 7:30 पर").
  const Rule dayPart = words({"सुबह", "सवेरे", "दोपहर", "शाम", "रात", "आज", "कल", "परसों"});
  // Words between are read without the markers of abutting tokens, which a part of the day
  // would otherwise slip through with.
  const Rule plainChar = difference(wordChar(), accept("\x1D"));
  const Rule between =
      (weighted(nameToken(difference(plus(plainChar), (star(anyByte()) + digit() + star(anyByte())) | dayPart)), word) |
       weighted(classToken("cardinal", field("integer", compose(nonZeroDigit() + optional(digit()), n.cardinal)), false), 1.1f)) +
      space();
  // "1:42:10 चला", "2:05 लगे": a span lasted or taken.
  const Rule lasted = words({"चला", "चली", "चले", "लगा", "लगी", "लगे", "चलेगा", "चलेगी", "लगेंगे", "लगेगा", "चलता",
                             "चलती", "चलते"});
  // One copy of the span between its words: the span alone costs more than any other reading and
  // a word on either side (or square brackets around it) takes that back.
  const Rule none = epsilon();
  const float alone = 1000;
  // "11-12 मिनट, ... 8:30": minutes counted as a range are the cue too; its numbers stay a range
  // (not a day and month), read as the ranges before a noun are.
  const Rule whole =
      classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), n.number)), false);
  const Rule se = insert(" ") + nameToken(insert("से")) + insert(" ");
  const Rule minuteRange = optimize(compose(risingNumberPair(accept("-") | accept("\xE2\x80\x93"), false),
                                            whole + (erase("-") | erase("\xE2\x80\x93")) + se + whole));
  const Rule rangeCue = weighted(minuteRange + space() + nameToken(accept("मिनट") + marks), -0.1f);
  const Rule cueBefore =
      weighted((nameToken(cue) | rangeCue) + space() + repeat(between, 0, 5), word - 0.5f - alone) | none;
  const Rule cueAfter = weighted(space() + nameToken(lasted + star(anyOf(",:;!?") | accept("।"))), word - 0.5f - alone) |
                        weighted(space() + nameToken(accept("में")) + space() + nameToken(done), 2 * word - 0.5f - alone) | none;
  // Brackets are kept around the span; square ones alone make it a timestamp.
  const Rule open = weighted(accept("["), -alone / 2) | accept("[") | accept("(");
  const Rule close = weighted(accept("]"), -alone / 2) | accept("]") | accept(")");
  const Rule bracketed = optional(open) + sign + (d.any | d.anyPrimes | d.timecode) + optional(close);
  const Rule hours = optional(open) + sign + (d.hoursMinutes | hms | d.timecode) + optional(close);
  const Rule hourCueBefore = weighted(nameToken(hourCue) + space() + repeat(between, 0, 5), word - 0.5f - alone);
  // A break or shift is also given by the hour it starts at: "ब्रेक 11:15 और 3:45 पर", "शिफ़्ट 6:00
  // से 2:00" are times of the day. Times listed before पर (joined by commas, और or या) or a time
  // from which another runs; "2:15 से ज़्यादा" and "2:15 तक रहा" stay spans.
  const Rule clock =
      compose(difference(star(anyByte()), (accept("0") | accept("00")) + accept(":") + star(anyByte())), timeClass());
  const Rule join = (insert(" ") + nameToken(weighted(accept(","), TokenWeights{}.punct)) + space()) |
                    (space() + nameToken(weighted(words({"और", "या", "व", "तथा"}), word)) + space());
  const Rule at = nameToken(accept("पर") + star(anyOf(",:;!?") | accept("।")));
  const Rule pointed = weighted(
      nameToken(hourCue) + space() + repeat(between, 0, 5) +
          ((clock + star(join + clock) + space() + at) | (clock + space() + nameToken(accept("से")) + space() + clock)),
      2 * word - 1);
  // "T+00:18:20", "T-00:10:00": a mission's time from its launch.
  const Rule missionSign = cross("+", "प्लस ") | cross("-", "माइनस ") | cross("\xE2\x88\x92", "माइनस ");
  const Rule mission = cross("T", "टी ") + missionSign + d.any;
  // "साइड A: 21:34", "ट्रैक 3: 4:12": a side, track or lap named by a letter (and a digit) or a
  // number right before its span; a minute's sign after the span goes unsaid.
  const Rule sideWord = words({"साइड", "ट्रैक", "लैप"});
  const Rule sideName = sideOrTrackName(n.cardinal);
  const Rule named = weighted(nameToken(sideWord) + space() + nameToken(sideName) + space(), word - 5) +
                     token(d.any + optional(minuteUnit));
  return weighted(token(sign + (d.unambiguous | d.primes | d.timecode)), -0.2f) |
         weighted(token(sign + d.zeroHours), -0.1f) | named | weighted(token(mission), -0.2f) |
         (cueBefore + weighted(token(bracketed), alone) + cueAfter) |
         (hourCueBefore + weighted(token(hours), alone) + cueAfter) | pointed |
         // "6:30 मिनट/km", "6:30 /km": a pace, minutes and seconds per the unit after them.
         weighted(token(sign + d.any + ((minuteUnit + optional(perUnit)) | (optionalSpace() + perUnit))), -0.2f) |
         weighted(token(sign + d.hoursMinutes + hourUnit), -0.2f) |
         weighted(token(hms) + space() + nameToken(dash), TokenWeights{}.punct - 0.5f) |
         // "1:15:20 में पूरा किया", "प्रिंट समय 3:45:20": hours, minutes and seconds taken, or after "समय".
         weighted(token(hms) + space() + nameToken(accept("में")), word - 0.5f) |
         weighted(nameToken(accept("समय") + marks) + space() + token(hms), word - 0.5f) |
         // "मैराथन टाइम 3:48:20", "PB: 1:52:07": hours, minutes and seconds right after a race or a word on
         // (its start, "मैराथन 6:30 पर", stays an hour of the day).
         weighted(nameToken(race + marks) + space() + optional(between) + token(hms), word - 0.5f);
}

// --- money ---------------------------------------------------------------------------------

struct Currency {
  std::vector<std::string> before;  // written before the amount ("₹")
  std::vector<std::string> after;   // written after it ("₹", "INR")
  const char* major;
  const char* minor;  // nullptr: no minor unit
};

Pairs perUnits();

Rule moneyClass(const Numbers& n, bool negative) {
  const std::vector<Currency> currencies = {
      {{"₹", "Rs.", "Rs", "INR", "रु.", "रू."}, {"₹", "INR", "Rs.", "Rs", "रु.", "रु", "रू"}, "रुपए", "पैसे"},
      {{"$", "US$", "USD"}, {"$", "USD"}, "डॉलर", "सेंट"},
      {{"€", "EUR"}, {"€", "EUR"}, "यूरो", "सेंट"},
      {{"£", "GBP"}, {"£", "GBP"}, "पाउंड", "पेंस"},
      {{"¥", "JPY"}, {"¥", "JPY"}, "येन", "सेन"},
      {{"₩", "KRW"}, {"₩", "KRW"}, "वॉन", "जिओन"},
      {{"₺", "TRY"}, {"₺", "TRY"}, "लीरा", "कुरस"},
      {{"৳", "BDT"}, {"৳", "BDT"}, "टका", "पैसे"},
      {{"₦", "NGN"}, {"₦", "NGN"}, "नाइरा", "कोबो"},
      {{"₨", "PKR", "NPR", "LKR"}, {"₨", "PKR", "NPR", "LKR"}, "रुपए", "पैसे"},
      {{"₽", "RUB"}, {"₽", "RUB"}, "रूबल", "कोपेक"},
      {{"฿", "THB"}, {"฿", "THB"}, "बाट", "सतांग"},
      {{"₱", "PHP"}, {"₱", "PHP"}, "पेसो", "सेंटावो"},
      {{"₫", "VND"}, {"₫", "VND"}, "डोंग", nullptr},
      {{"₪", "ILS"}, {"₪", "ILS"}, "शेकेल", "अगोरा"},
      {{"CHF"}, {"CHF"}, "फ़्रैंक", "रैपेन"},
      {{"AED"}, {"AED"}, "दिरहम", "फ़िल्स"},
  };
  const Rule sp = insert(" ");
  Pairs minorPairs;
  for (uint64_t v = 1; v <= 99; ++v) {
    minorPairs.emplace_back(after(v < 10 ? "0" : "", std::to_string(v)), kHindi[v]);
    if (v % 10 == 0) minorPairs.emplace_back(std::to_string(v / 10), kHindi[v]);
  }
  const Rule minor = field("fractional_part", erase(".") + stringMap(minorPairs));
  // A quantity word makes the amount a plain number: "₹1.5 करोड़" एक दशमलव पाँच करोड़ रुपए.
  const Rule large = field("integer_part", n.cardinal | decimalNumber(n)) + sp +
                     field("quantity", optionalSpace() + quantityWord());
  // A negative amount ("-₹5", "₹-5", "-5 USD") is said with ऋण before its number.
  const Rule sign = negative ? insert("ऋण ") : epsilon();
  const Rule whole = field("integer_part", sign + n.cardinal) + optional(erase(".00") | erase(".-") | erase("/-"));
  // Amounts with more decimals than the minor unit has are read as decimals.
  const Rule fine = field("integer_part", sign + n.cardinal + cross(".", " दशमलव ") + compose(repeat(digit(), 3, 6), n.digits));
  const Rule withoutMinor = optimize(negative ? whole | fine : whole | large | fine);
  const Rule withMinor = optimize(negative ? field("integer_part", sign + n.positive) + sp + minor
                                           : (field("integer_part", n.positive) + sp + minor) | (erase("0") + minor));
  std::vector<Rule> before, behind, beforeMinor, behindMinor;
  for (const auto& c : currencies) {
    const Rule major = field("currency_maj", insert(c.major));
    const Rule both = c.minor ? major + sp + field("currency_min", insert(c.minor)) : Rule();
    for (const auto& b : c.before) {
      before.push_back(erase(b) + optionalSpace() + major + sp);
      if (c.minor) beforeMinor.push_back(erase(b) + optionalSpace() + both + sp);
    }
    for (const auto& a : c.after) {
      behind.push_back(sp + optionalSpace() + erase(a) + major);
      if (c.minor) behindMinor.push_back(sp + optionalSpace() + erase(a) + both);
    }
  }
  // "₹499/माह", "$5/kg": so much for one unit.
  Pairs perWords = perUnits();
  for (const auto& [written, spoken] : Pairs{{"month", "माह"}, {"mo", "माह"}, {"year", "वर्ष"}, {"yr", "वर्ष"}}) {
    perWords.emplace_back(written, spoken);
  }
  // "₹499 / किग्रा": a base price's slash spaced too.
  const Rule per = optional(optionalSpace() + sp + field("per", erase("/") + optionalSpace() + insert("प्रति ") + stringMap(perWords)));
  const Rule m = negative ? erase(accept("-") | accept("\xE2\x88\x92")) : epsilon();
  const Rule body = negative ? (m + unionOf(before) + withoutMinor) | (m + unionOf(beforeMinor) + withMinor) |
                                   (unionOf(before) + m + withoutMinor) | (unionOf(beforeMinor) + m + withMinor) |
                                   (m + withoutMinor + unionOf(behind)) | (m + withMinor + unionOf(behindMinor))
                             : (unionOf(before) + withoutMinor) | (unionOf(beforeMinor) + withMinor) |
                                   (withoutMinor + unionOf(behind)) | (withMinor + unionOf(behindMinor));
  return classToken("money", optimize(body + per), false);
}

// --- measure -------------------------------------------------------------------------------

struct Unit {
  std::vector<std::string> written;
  const char* spoken;
  const char* one = nullptr;  // said after "1" where it differs: एक फुट, दो फीट
  std::vector<std::string> otherCase = {};  // the keys in other cases, read after a number only
};

std::vector<Unit> withCaseVariants(std::vector<Unit> table);
bool isCommonWordUnit(const std::string& key);

const std::vector<Unit>& units() {
  static const std::vector<Unit> table = withCaseVariants([] {
    const std::string micro1 = "\xC2\xB5", micro2 = "\xCE\xBC", deg = "\xC2\xB0", sq = "\xC2\xB2", cube = "\xC2\xB3";
    // "m²", "sq m", "sq. m", "sqm": a square of a length written by its sign or by "sq" before it;
    // a cube by its sign or "cu" ("cu ft"; a glued "cum" is a word).
    const auto raised = [](const std::string& u, const std::string& sign, std::vector<std::string> prefixes,
                           std::vector<std::string> more) {
      std::vector<std::string> out = {u + sign};
      for (const auto& p : prefixes) out.push_back(p + u);
      out.insert(out.end(), more.begin(), more.end());
      return out;
    };
    const auto square = [&](const std::string& u, std::vector<std::string> more) {
      return raised(u, sq, {"sq ", "sq. ", "sq", "sq."}, std::move(more));
    };
    const auto cubic = [&](const std::string& u, std::vector<std::string> more) {
      return raised(u, cube, {"cu ", "cu. "}, std::move(more));
    };
    return std::vector<Unit>{
        {{"mm", "मि.मी.", "मिमी"}, "मिलीमीटर"},
        {{"cm", "से.मी.", "सेमी"}, "सेंटीमीटर"},
        {{"dm"}, "डेसीमीटर"},
        {{"dam"}, "डेकामीटर"},
        {{"hm"}, "हेक्टोमीटर"},
        {{"m", "मी."}, "मीटर"},
        {{"km", "कि.मी.", "किमी"}, "किलोमीटर"},
        {{micro1 + "m", micro2 + "m"}, "माइक्रोमीटर"},
        {{"nm"}, "नैनोमीटर"},
        {{"in"}, "इंच"},
        {{"ft"}, "फीट", "फुट"},
        {{"yd"}, "यार्ड"},
        {{"mi"}, "मील"},
        {{"mg"}, "मिलीग्राम"},
        {{micro1 + "g", micro2 + "g", "mcg"}, "माइक्रोग्राम"},
        {{"g", "ग्रा."}, "ग्राम"},
        {{"dg"}, "डेसीग्राम"},
        {{"cg"}, "सेंटीग्राम"},
        {{"dag"}, "डेकाग्राम"},
        {{"hg"}, "हेक्टोग्राम"},
        {{"kg", "कि.ग्रा.", "किग्रा"}, "किलोग्राम"},
        {{"t"}, "टन"},
        {{"q"}, "क्विंटल"},
        {{"st"}, "स्टोन"},
        {{"lb", "lbs"}, "पाउंड"},
        {{"oz"}, "आउन्स"},
        {{"ml", "mL"}, "मिलीलीटर"},
        {{"cl"}, "सेंटीलीटर"},
        {{"dl"}, "डेसीलीटर"},
        {{"kl", "kL"}, "किलोलीटर"},
        {{"hl"}, "हेक्टोलीटर"},
        {{"fl oz"}, "फ्लूइड आउन्स"},
        {{"l", "L", "ली."}, "लीटर"},
        {{"gal"}, "गैलन"},
        {{"qt"}, "क्वार्ट"},
        {{"pt"}, "पिंट"},
        {square("m", {"m2"}), "वर्ग मीटर"},
        {square("km", {"km2"}), "वर्ग किलोमीटर"},
        {square("cm", {"cm2"}), "वर्ग सेंटीमीटर"},
        {square("mm", {}), "वर्ग मिलीमीटर"},
        {square("ft", {"sq. ft.", "sq.ft."}), "वर्ग फीट", "वर्ग फुट"},
        {square("in", {}), "वर्ग इंच"},
        {square("yd", {}), "वर्ग यार्ड"},
        {square("mi", {}), "वर्ग मील"},
        {cubic("m", {"m3"}), "घन मीटर"},
        {cubic("cm", {"cm3", "cc"}), "घन सेंटीमीटर"},
        {cubic("ft", {"cu. ft.", "cu.ft."}), "घन फीट", "घन फुट"},
        {cubic("mm", {}), "घन मिलीमीटर"},
        {cubic("km", {}), "घन किलोमीटर"},
        {cubic("in", {}), "घन इंच"},
        {cubic("yd", {}), "घन यार्ड"},
        {{"ha"}, "हेक्टेयर"},
        {{"ac"}, "एकड़"},
        {{"h", "hr", "hrs"}, "घंटे", "घंटा"},
        {{"min"}, "मिनट"},
        {{"s", "sec"}, "सेकंड"},
        {{"ms"}, "मिलीसेकंड"},
        {{micro1 + "s", micro2 + "s"}, "माइक्रोसेकंड"},
        {{"ns"}, "नैनोसेकंड"},
        {{"km/h", "kmph", "kmh"}, "किलोमीटर प्रति घंटा"},
        {{"mph"}, "मील प्रति घंटा"},
        {{deg + "C", deg + " C"}, "डिग्री सेल्सियस"},
        {{deg + "F", deg + " F"}, "डिग्री फ़ारेनहाइट"},
        {{deg}, "डिग्री"},
        {{"K"}, "केल्विन"},
        {{micro1 + "F", micro2 + "F", "uF"}, "माइक्रोफ़ैरड"},
        {{"nF"}, "नैनोफ़ैरड"},
        {{"pF"}, "पिकोफ़ैरड"},
        {{"V"}, "वोल्ट"},
        {{"mV"}, "मिलीवोल्ट"},
        {{"kV"}, "किलोवोल्ट"},
        {{"W"}, "वाट"},
        {{"kW"}, "किलोवाट"},
        {{"MW"}, "मेगावाट"},
        {{"MP"}, "मेगापिक्सेल"},
        {{"kWh"}, "किलोवाट घंटा"},
        {{"Wp"}, "वाट पीक"},
        {{"kWp"}, "किलोवाट पीक"},
        {{"MWp"}, "मेगावाट पीक"},
        {{"A"}, "एम्पियर"},
        {{"mA"}, "मिलीएम्पियर"},
        {{"mAh"}, "मिलीएम्पियर घंटा"},
        {{"Hz"}, "हर्ट्ज़"},
        {{"kHz"}, "किलोहर्ट्ज़"},
        {{"MHz"}, "मेगाहर्ट्ज़"},
        {{"GHz"}, "गीगाहर्ट्ज़"},
        {{"KB", "kB"}, "किलोबाइट"},
        // Written in lower case the sizes of files and plans are bytes ("1012 mb", "2 gb").
        {{"MB", "mb"}, "मेगाबाइट"},
        {{"GB", "gb"}, "गीगाबाइट"},
        {{"TB", "tb"}, "टेराबाइट"},
        {{"kb", "Kb"}, "किलोबिट"},
        {{"Mb"}, "मेगाबिट"},
        {{"Gb"}, "गीगाबिट"},
        {{"kbps"}, "किलोबिट प्रति सेकंड"},
        // Conductivity of water and nutrient solutions (EC).
        {{"mS/cm"}, "मिलीसीमेंस प्रति सेंटीमीटर"},
        {{micro1 + "S/cm", micro2 + "S/cm", "uS/cm"}, "माइक्रोसीमेंस प्रति सेंटीमीटर"},
        {{"dS/m"}, "डेसीसीमेंस प्रति मीटर"},
        {{"Mbps", "mbps"}, "मेगाबिट प्रति सेकंड"},
        {{"Gbps", "gbps"}, "गीगाबिट प्रति सेकंड"},
        {{"kcal"}, "किलोकैलोरी"},
        {{"cal"}, "कैलोरी"},
        {{"hp"}, "हॉर्सपावर"},
        {{"Pa"}, "पास्कल"},
        {{"kPa"}, "किलोपास्कल"},
        {{"dB"}, "डेसिबल"},
        {{"yr", "yrs"}, "वर्ष"},
        {{"kms", "Km", "KM"}, "किलोमीटर"},
        {{"Kg", "KG", "kgs"}, "किलोग्राम"},
        {{"gm", "gms"}, "ग्राम"},
        {{"mins"}, "मिनट"},
        {{"secs"}, "सेकंड"},
        {{"inch", "inches"}, "इंच"},
        {{"acre", "acres"}, "एकड़"},
        {{"hectare", "hectares"}, "हेक्टेयर"},
        {{"lit", "litre", "litres", "liter", "liters", "ltr"}, "लीटर"},
        {{"ton", "tons", "tonne", "tonnes"}, "टन"},
        {{"tsp"}, "टीस्पून"},
        {{"tbsp"}, "टेबलस्पून"},
        {{"mmol"}, "मिलीमोल"},
        {{"kmpl"}, "किलोमीटर प्रति लीटर"},
        {{"kph"}, "किलोमीटर प्रति घंटा"},
        {{"m/s"}, "मीटर प्रति सेकंड"},
        {{"rpm"}, "आर पी एम"},
        {{"bpm"}, "बीट्स प्रति मिनट"},
        {{"mm Hg", "mmHg"}, "मिलीमीटर पारा"},
        {{"hPa"}, "हेक्टोपास्कल"},
        {{"MPa"}, "मेगापास्कल"},
        {{"mbar"}, "मिलीबार"},
        {{"atm"}, "वायुमंडल"},
        {{"mW"}, "मिलीवाट"},
        {{"GW"}, "गीगावाट"},
        {{"Wh"}, "वाट घंटा"},
        {{"MWh"}, "मेगावाट घंटा"},
        {{"GWh"}, "गीगावाट घंटा"},
        {{"Ah"}, "एम्पियर घंटा"},
        {{"kJ"}, "किलोजूल"},
        {{"MJ"}, "मेगाजूल"},
        {{"\xE2\x84\xA6", "\xCE\xA9", "ohm"}, "ओम"},
        {{"k\xE2\x84\xA6", "k\xCE\xA9"}, "किलोओम"},
        {{"mol"}, "मोल"},
        {{"ppm"}, "पी पी एम"},
        {{"dpi"}, "डी पी आई"},
        {{"ppi"}, "पी पी आई"},
        {{"fps"}, "एफ पी एस"},
        {{"bhp"}, "बी एच पी"},
        // A stone's weight ("0.75 ct"); gold's fineness is read before its word ("22K सोना").
        {{"ct", "cts"}, "कैरेट"},
        {{"PB", "pb"}, "पेटाबाइट"},
        {{"IU"}, "अंतर्राष्ट्रीय यूनिट"},
        {{"dL"}, "डेसीलीटर"},
        // A paper's weight by its letters' names, as "ppm" is said; a tyre's pressure.
        {{"gsm"}, "जी एस एम"},
        {{"bar"}, "बार"},
        // A laboratory's activities and small amounts per volume.
        {{"U/L"}, "यूनिट प्रति लीटर"},
        {{"U/mL"}, "यूनिट प्रति मिलीलीटर"},
        {{"mIU/mL"}, "मिली अंतर्राष्ट्रीय यूनिट प्रति मिलीलीटर"},
        {{"mEq/L"}, "मिलीइक्विवेलेंट प्रति लीटर"},
        {{"pg"}, "पिकोग्राम"},
        {{micro1 + "mol", micro2 + "mol", "umol"}, "माइक्रोमोल"},
        {{"km/hr"}, "किलोमीटर प्रति घंटा"},
        {{"ng"}, "नैनोग्राम"},
        {{micro1 + "l", micro2 + "l", micro1 + "L", micro2 + "L"}, "माइक्रोलीटर"},
        {{"psi"}, "पी एस आई"},
        {{"PS"}, "पी एस"},
        {{"Nm"}, "न्यूटन मीटर"},
        {{"%"}, "प्रतिशत"},
        // A drink's alcohol by volume: "40 % vol", "12%vol".
        {{"% vol", "%vol", "% Vol", "%Vol"}, "प्रतिशत वॉल्यूम"},
    };
  }());
  return table;
}

// Units of two letters or more written all in capitals, all in lower case or with a capital first
// ("5 KMS", "10 Hrs", "500 ML"), where no other unit is written so and the key is no common word.
// Those that name something else in capitals ("250 Nm" torque, "5 MS") are left out.
std::vector<Unit> withCaseVariants(std::vector<Unit> table) {
  const auto isLetters = [](const std::string& w) {
    return w.size() >= 2 && std::all_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
  };
  const std::vector<std::string> left = {"Nm", "NM", "Mm", "MM", "Ms", "MS", "Hm", "HM", "Dm", "DM", "PA", "PG", "Pg"};
  std::map<std::string, std::vector<size_t>> owners;
  for (size_t i = 0; i < table.size(); ++i) {
    for (const auto& w : table[i].written) owners[w].push_back(i);
  }
  std::map<std::string, std::set<size_t>> variants;
  for (size_t i = 0; i < table.size(); ++i) {
    for (const auto& w : table[i].written) {
      if (!isLetters(w) || isCommonWordUnit(w)) continue;
      std::string lower = w, upper = w;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::string title = lower;
      title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
      for (const auto& v : {lower, upper, title}) {
        if (owners.count(v) == 0 && std::find(left.begin(), left.end(), v) == left.end()) variants[v].insert(i);
      }
    }
  }
  // A form two units could be written as ("mw": milliwatt or megawatt) is none of them.
  for (const auto& [v, from] : variants) {
    if (from.size() == 1) table[*from.begin()].otherCase.push_back(v);
  }
  return table;
}

// What a unit is said as after "/": "mi/hr" मील प्रति घंटा, "100/m²" सौ प्रति वर्ग मीटर.
Pairs perUnits() {
  Pairs out;
  for (const auto& u : units()) {
    if (std::string(u.spoken).rfind("प्रतिशत", 0) == 0 || std::string(u.spoken).find(" प्रति ") != std::string::npos) continue;
    for (const auto& w : u.written) out.emplace_back(w, u.one ? u.one : u.spoken);
  }
  out.emplace_back("day", "दिन");
  // "2 mg/d": a dose per day, its letter a day only after the slash.
  out.emplace_back("d", "दिन");
  // Hindi words after "/" are said as written: "60 किमी/घंटा", "₹499/माह".
  // "₹22/वर्ग फ़ुट", "₹40/दर्जन": the units a price is quoted in, of one word or two.
  for (const char* w :
       {"घंटा",  "घंटे",    "मिनट",   "सेकंड",    "दिन",     "सप्ताह",   "हफ़्ता",     "हफ्ता",   "माह",    "महीना",
        "महीने", "वर्ष",   "साल",    "रात",    "व्यक्ति",   "किलो",    "किलोग्राम", "ग्राम",   "क्विंटल",  "टन",
        "लीटर", "मीटर",  "फ़ुट",     "फुट",     "फ़ीट",     "फीट",     "इंच",       "गज़",     "गज",     "एकड़",
        "बीघा", "हेक्टेयर", "वर्ग फ़ुट", "वर्ग फुट", "वर्ग फ़ीट", "वर्ग फीट", "वर्ग मीटर", "वर्ग गज़", "वर्ग गज", "दर्जन",
        "नग",   "पैकेट",   "बोरी",   "बोतल",   "थाली",    "प्लेट",     "सीट",      "यूनिट",   "पीस"}) {
    out.emplace_back(w, w);
  }
  return out;
}

// Latin unit keys that are English words or letters ("in", "st", "A"): units only before a mark,
// a word in Devanagari or the end, never before a number or a Latin word ("5 in 1 चार्जर").
bool isCommonWordUnit(const std::string& key) {
  static const std::vector<std::string> kKeys = {"in", "st", "pt", "ac", "A", "mi", "ha", "q", "t", "s", "h",
                                                 "m", "g", "l", "K", "V", "W", "min", "cal", "bar"};
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

// The amounts with a unit; `commonWords` picks the units whose keys are common words, else the
// others.
Rule measureBody(const Numbers& n, const Rule& sign, bool commonWords) {
  const Rule sp = insert(" ");
  // Lone letters that end other words ("1990s", "1st") or name a resolution ("4K") are units only
  // after a space; letters that name sections or grades ("कक्षा 5 A") only when joined to the number.
  Pairs glued, spaced, gluedOne, spacedOne;
  const std::vector<std::string> notGlued = {"s", "h", "t", "st", "in", "K"};
  for (const auto& u : units()) {
    std::vector<std::string> keys = u.written;
    keys.insert(keys.end(), u.otherCase.begin(), u.otherCase.end());
    for (const auto& w : keys) {
      if (isCommonWordUnit(w) != commonWords) continue;
      const bool glue = std::find(notGlued.begin(), notGlued.end(), w) == notGlued.end();
      if (glue) glued.emplace_back(w, u.spoken);
      if (w != "A") spaced.emplace_back(w, u.spoken);
      if (u.one && glue) gluedOne.emplace_back(w, u.one);
      if (u.one && w != "A") spacedOne.emplace_back(w, u.one);
    }
  }
  const Rule per = cross("/", " प्रति ") + stringMap(perUnits());
  const auto unitsAfter = [&](const Pairs& spacedUnits, const Pairs& gluedUnits) {
    return (space() + field("units", stringMap(spacedUnits) + optional(per))) |
           (sp + field("units", stringMap(gluedUnits) + optional(per)));
  };
  const Rule units = unitsAfter(spaced, glued);
  // Years are वर्ष from a thousand on ("९९९९ yr") and साल below and in decimals ("५ yr"): numbers
  // of one to three digits go on to units of their own rather than through a second reading.
  const auto yearsAs = [](const Pairs& pairs, const char* word) {
    Pairs out;
    for (const auto& [written, spoken] : pairs) {
      out.emplace_back(written, written == "yr" || written == "yrs" ? word : spoken);
    }
    return out;
  };
  const Rule unitsBelowThousand = unitsAfter(yearsAs(spaced, "साल"), yearsAs(glued, "साल"));
  const Rule few = compose(repeat(digit(), 1, 3), n.cardinal) | decimalNumber(n);
  // Four characters at least: "1000", "1,000".
  const Rule many = compose(repeat(anyByte(), 4, 4) + star(anyByte()), n.cardinal);
  // "42 /m²": so many per unit.
  const Rule perOnly = optionalSpace() + sp + field("units", erase("/") + insert("प्रति ") + stringMap(perUnits()));
  // Sizes: "५x५" पाँच बाई पाँच, "10 x 20 ft".
  const Rule small = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number) | cross("0", kHindi[0]);
  const Rule smallDecimal = small + optional(cross(".", " दशमलव ") + n.digits);
  const Rule byLetter = optionalSpace() + (cross("x", "बाई ") | cross("X", "बाई ")) + optionalSpace();
  const Rule by = byLetter | (optionalSpace() + cross("×", "बाई ") + optionalSpace());
  const auto across = [&](const Rule& between) {
    return between + smallDecimal + optional(insert(" ") + between + smallDecimal);
  };
  // "×" between bare numbers is a product ("5 × 4 = 20" गुणा); before a unit, in letters or in
  // Hindi ("10 × 12 फ़ीट"), it is a size.
  const Rule times = optionalSpace() + cross("×", "गुणा ") + optionalSpace();
  Pairs lengths;
  for (const char* w : {"मीटर", "फ़ुट", "फुट", "फ़ीट", "फीट", "इंच", "गज़", "गज", "सेमी", "सेंटीमीटर", "मिमी", "मिलीमीटर"}) {
    lengths.emplace_back(w, w);
  }
  const Rule size = (sp + field("quantity", across(by)) + (units | (space() + field("units", stringMap(lengths))))) |
                    (sp + field("quantity", across(byLetter) | across(times)));
  // "6+12+6 mm": layers summed, each said with प्लस, the unit after the last.
  const Rule sums = sp + field("quantity", cross("+", "प्लस ") + small + star(insert(" ") + cross("+", "प्लस ") + small)) + units;
  // "4-12-4 mm": three numbers or more hyphened before a unit are a build's layers, each said, no
  // range (two are one: "4-12 mm" से).
  const Rule layers = sp + field("quantity", erase("-") + small + plus(insert(" ") + erase("-") + small)) + units;
  // One of a unit with a singular of its own: "1 ft" एक फुट.
  const Rule one = spacedOne.empty() && gluedOne.empty()
                       ? Rule()
                       : weighted(field("quantity", sign + cross("1", kHindi[1])) + unitsAfter(spacedOne, gluedOne), -0.5f);
  // "1/2 kg", "1 3/4 inch", "½ kg": a fraction of a unit, said as the fraction alone is (the slash
  // was left between two numbers: "एक/दो किलोग्राम").
  const Rule part = compose(nonZeroDigit() + optional(digit()), n.cardinal);
  const Rule slashed = part + cross("/", " बटा ") + part;
  const Rule fraction = slashed | (part + cross(" ", " और ") + slashed) |
                        stringMap({{"½", "आधा"}, {"¼", "एक चौथाई"}, {"¾", "तीन चौथाई"}});
  const Rule ofUnit = field("quantity", fraction) + units;
  // "2.4/5 GHz": a decimal on either side of the slash, the one or the other.
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  const Rule decimal = (whole | cross("0", kHindi[0])) + cross(".", " दशमलव ") + compose(repeat(digit(), 1, 2), n.digits);
  const Rule orPair = optimize((decimal + cross("/", " या ") + (decimal | whole)) | (whole + cross("/", " या ") + decimal));
  const Rule eitherOf = field("quantity", orPair) + units;
  // "120/80 mmHg": a blood pressure's two readings before their unit, बटा between them as without
  // the unit ("BP 120/80").
  const Rule reading = compose(nonZeroDigit() + repeat(digit(), 1, 2), n.cardinal);
  const Rule pressure = field("quantity", reading + cross("/", " बटा ") + reading) + optionalSpace() + sp +
                        field("units", stringMap({{"mmHg", "मिलीमीटर पारा"}, {"mm Hg", "मिलीमीटर पारा"}}));
  // "1.2x1.2 m": sides before a unit that is also a word, the unit said.
  const Rule sides = field("quantity", sign + few) + sp + field("quantity", across(by)) + units;
  if (commonWords) return (field("quantity", sign + (few | many)) + units) | one | ofUnit | eitherOf | sides;
  // A volt's or a watt's capital glued to its number is no word, whatever follows ("12V 7Ah").
  const Rule gluedElectrical = sp + field("units", stringMap({{"V", "वोल्ट"}, {"W", "वाट"}}));
  const Rule plain = (field("quantity", sign + (few | halvesAndQuarters(20))) +
                      (unitsBelowThousand | perOnly | size | sums | layers | gluedElectrical)) |
                     (field("quantity", sign + many) + (units | perOnly | size));
  // Half years have words of their own: डेढ़ साल, ढाई साल, साढ़े तीन साल.
  const Rule yr = (space() | sp) + field("units", erase(accept("yr") | accept("yrs")) + insert("साल"));
  const Rule half = sign + (stringMap({{"1.5", "डेढ़"}, {"2.5", "ढाई"}}) |
                            (insert("साढ़े ") + numberMap(3, 99, 0, cardinalWords) + erase(".5")));
  // "9.8s": an "s" glued to a decimal is seconds ("1990s" stays a decade).
  const Rule gluedSeconds = field("quantity", sign + decimalNumber(n)) + sp + field("units", cross("s", "सेकंड"));
  return plain | one | weighted(field("quantity", half) + yr, -1) | ofUnit | eitherOf | pressure | gluedSeconds;
}

// Written after a measure whose unit is a common word; the sentence filter lets only a mark, a
// Devanagari word or the end follow it. A control character no text the grammars read contains.
constexpr const char* kCommonWordUnitEnd = "\x1E";
// Written after a roman numeral read after a name: as kCommonWordUnitEnd, and no hyphen or slash
// may follow it.
constexpr const char* kNameNumeralEnd = "\x1A";

Rule measureClass(const Numbers& n, const Rule& sign) {
  return classToken("measure", optimize(measureBody(n, sign, false)), true) |
         (classToken("measure", optimize(measureBody(n, sign, true)), true) + insert(kCommonWordUnitEnd));
}

// "15 करोड़ किमी", "2.5 लाख टन": a number of a scale's words before its unit (no unit that is a
// common word).
Rule scaledMeasureClass(const Numbers& n) {
  Rule scale = Rule();
  for (const char* w : {"हज़ार", "हज़ार", "हजार", "लाख", "करोड़", "करोड़", "करोड", "अरब", "खरब"}) scale = scale | accept(w);
  Pairs spaced;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (!isCommonWordUnit(w)) spaced.emplace_back(w, u.spoken);
    }
  }
  const Rule few = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal) + optional(cross(".", " दशमलव ") + n.digits);
  return classToken("measure", field("quantity", few + accept(" ") + scale) + space() + field("units", stringMap(spaced)), true);
}

// "3 × 10⁸": a number times a power of ten written with raised digits, "दस की घात आठ".
Rule scientificClass(const Numbers& n) {
  const Rule raised = raisedDigit();
  const Rule exponent = optional(cross("\xE2\x81\xBB", "ऋण ")) + compose(raised + optional(raised), numberMap(1, 99, 0, cardinalWords));
  const Rule mantissa = compose(repeat(digit(), 1, 3), n.cardinal) | decimalNumber(n);
  const Rule times = erase(star(accept(" ")) + (accept("\xC3\x97") | accept("x")) + star(accept(" ")));
  // A unit after it is said too ("3 × 10⁸ m/s").
  Pairs unitWords;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (!isCommonWordUnit(w)) unitWords.emplace_back(w, u.spoken);
    }
  }
  return nameToken(optimize(mantissa + times + insert(" गुणा दस की घात ") + erase("10") + exponent +
                            optional(erase(" ") + insert(" ") + stringMap(unitWords))));
}

// Postpositions and month names: after a number and a hyphen they make it a date or a year, not
// a range before a noun.
Rule postpositionOrMonth() {
  Rule out = Rule();
  for (const char* w : {"में", "की", "के", "का", "से", "तक", "को", "पर", "ने"}) out = out | accept(w);
  return out | inputSide(monthName());
}

// "5-10 मिनट", "12–15", "2020-21", "5-10 km": a range, said with से. An en dash always joins one; a
// hyphen where no date reads the same text, or before a word that is no postposition. The amount
// after it is read with the units of the table alone, not the whole measure class.
Rule rangeClass(const Numbers& n) {
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number);
  // "1.5–2 फ़ुट", "0.5-1 मीटर", "2.5–3.5 लाख": either end may have decimals.
  const Rule decimal = compose(
      (accept("0") | (nonZeroDigit() + repeat(digit(), 0, 3))) + accept(".") + repeat(digit(), 1, 3), decimalNumber(n));
  const Rule small = whole | decimal;
  const Rule number = classToken("cardinal", field("integer", small), false);
  // A decimal at either end; an end below one only after another ("1.5-0.5" is a score).
  const auto cardinal = [](const Rule& said) { return classToken("cardinal", field("integer", said), false); };
  const Rule belowOne = cardinal(compose(accept("0.") + repeat(digit(), 1, 3), decimalNumber(n)));
  const Rule aboveOne =
      cardinal(compose(nonZeroDigit() + repeat(digit(), 0, 3) + accept(".") + repeat(digit(), 1, 3), decimalNumber(n)));
  const Rule wholeEnd = cardinal(whole);
  Pairs unitWords;
  for (const auto& u : units()) {
    for (const auto& w : u.written) unitWords.emplace_back(w, u.spoken);
  }
  // "18-20 km/l", "80-120 mg/dl": a unit counted per another after the slash too.
  const Rule measure =
      classToken("measure",
                 field("quantity", small) + optionalSpace() + insert(" ") +
                     field("units", stringMap(unitWords) + optional(cross("/", " प्रति ") + stringMap(perUnits()))),
                 true);
  const Rule se = insert(" ") + nameToken(insert("से")) + insert(" ");
  const Rule hyphen = erase(optional(accept(" ")) + accept("-") + optional(accept(" "))) + se;
  const Rule enDash = erase(optional(accept(" ")) + accept("\xE2\x80\x93") + optional(accept(" "))) + se;
  const Rule dashes = hyphen | enDash;
  const Rule decimalPair = (aboveOne + dashes + (aboveOne | wholeEnd)) | (wholeEnd + dashes + aboveOne) |
                           (belowOne + dashes + (belowOne | aboveOne | wholeEnd));
  const Rule year = yearNumber();
  const Rule years = classToken("date", field("year", year + (erase("-") | erase("\xE2\x80\x93")) + insert(" से ") +
                                                      (year | numberMap(1, 99, 2, cardinalWords))),
                                false);
  // Marks glued after the word are no part of it: "31-12 तक।" is a date before a postposition.
  const Rule devanagari = accept("\xE0") + ((accept("\xA4") + byteRange(0x80, 0xBF)) | (accept("\xA5") + byteRange(0x80, 0xA3)));
  const Rule noun = nameToken(difference(plus(devanagari), postpositionOrMonth()) + star(anyOf(",;:!?") | accept("।")));
  // "9:00-10:30": from a time to a time.
  const Rule clock = timeClass();
  const Rule clockTimes = clock + (hyphen | enDash) + clock;
  // "₹6,00,000–₹8,00,000", "$50-$80": from an amount to an amount, each with its sign.
  const Rule currency = stringMap({{"₹", "रुपए"}, {"Rs.", "रुपए"}, {"Rs", "रुपए"}, {"रु.", "रुपए"}, {"$", "डॉलर"},
                                   {"US$", "डॉलर"}, {"€", "यूरो"}, {"£", "पाउंड"}});
  // Up to a hundred crore, which keeps the rule small.
  const Rule upTo = optimize(compose((nonZeroDigit() + repeat(digit(), 0, 9)) |
                                         (nonZeroDigit() + repeat(digit(), 0, 2) + repeat(accept(",") + repeat(digit(), 2, 2), 0, 3) +
                                          accept(",") + repeat(digit(), 3, 3)) |
                                         (nonZeroDigit() + repeat(digit(), 0, 2) + repeat(accept(",") + repeat(digit(), 3, 3), 1, 2)),
                                     n.cardinal));
  const Rule amount = classToken("money", field("currency_maj", currency) + optionalSpace() + insert(" ") +
                                              field("integer_part", upTo),
                                 false);
  Rule amounts = amount + (hyphen | enDash) + amount;
  // "₹500-800": the sign once, before the first; one amount of both numbers, its currency said
  // after the second (one copy of the numbers for every currency).
  const Rule dash = erase(optional(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + optional(accept(" "))) +
                    insert(" से ");
  // "₹40-50/kg": so much to so much for one unit.
  const Rule perUnit = insert(" ") + field("per", erase("/") + insert("प्रति ") + stringMap(perUnits()));
  amounts = amounts | classToken("money",
                                 field("currency_maj", currency) + optionalSpace() + insert(" ") +
                                     field("integer_part", upTo + dash + upTo) + optional(perUnit),
                                 false);
  // "₹2-3 लाख", "₹1.5–2 करोड़": so many of a scale, the scale and the currency said after the second.
  amounts = amounts | classToken("money",
                                 field("currency_maj", currency) + optionalSpace() + insert(" ") +
                                     field("integer_part", small + dash + small) + insert(" ") +
                                     field("quantity", optionalSpace() + quantityWord()),
                                 false);
  // A hyphen joins two numbers as a range only where the second is no shorter ("1234-5" is a
  // code); the pair is checked once, small, and read before a noun from there.
  const Rule rising = optimize(compose(risingNumberPair(optional(accept(" ")) + accept("-") + optional(accept(" ")), false),
                                       number + hyphen + number));
  const Rule zero = classToken("cardinal", field("integer", cross("0", kHindi[0])), false);
  // "24/48 घंटे", "12/24 घंटों": two counts of hours of two digits are either of them; no fraction
  // of an hour is written so ("1/2 घंटे" stays half).
  const Rule twoDigits = compose(nonZeroDigit() + digit(), n.number);
  const Rule hourCounts = classToken("cardinal", field("integer", twoDigits + cross("/", " या ") + twoDigits), false) +
                          space() + nameToken((accept("घंटे") | accept("घंटों")) + star(anyOf(",;:!?") | accept("।")));
  // "20-20 मिनट", "5-5 किलो": a number hyphened to itself is so many each, said twice with the
  // hyphen (बीस-बीस), as a score of equal sides is.
  Pairs each;
  for (uint64_t v = 1; v <= 999; ++v) {
    each.emplace_back(std::to_string(v) + "-" + std::to_string(v), cardinalWords(v) + "-" + cardinalWords(v));
  }
  const Rule twice = classToken("cardinal", field("integer", stringMap(each)), false);
  // "6 माह–2 साल", "3 दिन - 2 हफ़्ते": from a span to a span, each with its word (the second number
  // was left in digits where the dash was glued to the word).
  Rule spanWord = Rule();
  for (const char* w : {"सेकंड", "मिनट", "घंटा", "घंटे", "दिन", "हफ़्ता", "हफ़्ते", "हफ्ता", "हफ्ते", "सप्ताह", "माह", "महीना",
                        "महीने", "साल", "वर्ष"}) {
    spanWord = spanWord | accept(w);
  }
  const Rule spanEnd = number + space() + nameToken(spanWord);
  const Rule spans = spanEnd + dashes + number + space() + nameToken(spanWord + star(anyOf(",;:!?") | accept("।")));
  // "20Hz–20kHz", "5 kg-10 kg": from a measure to a measure.
  return weighted(twice, -0.2f) | weighted(spans, 2 * TokenWeights{}.word - 0.1f) | optimize(amounts) |
         (number + weighted(enDash, -0.05f) + (number | measure)) | weighted(rising, 0.05f) |
         (measure + weighted(enDash | hyphen, -0.05f) + measure) | (number + weighted(hyphen, 0.05f) + measure) |
         // "0-4 °C", "0–5 km": from zero, only before a unit ("0-4" alone may be a score).
         (zero + weighted(hyphen | enDash, 0.05f) + measure) |
         weighted(rising + space() + noun, TokenWeights{}.word - 0.1f) |
         weighted(decimalPair + space() + noun, TokenWeights{}.word - 0.1f) |
         // "2–3 लाख रुपये", "1.5-2 करोड़": a range of so many of a scale, what they count after it.
         weighted(
             number + dashes +
                 classToken("decimal", decimalFields(small, erase(".") + n.digits, erase(" ") + quantityWord()), false),
             -0.1f) |
         // "0–6 महीने", "0-3 साल": from zero before a noun too, as any number, with either dash.
         weighted(zero + (hyphen | enDash) + number + space() + noun, TokenWeights{}.word - 0.1f) |
         weighted(hourCounts, TokenWeights{}.word - 0.1f) | weighted(years, -0.1f) | clockTimes |
         weighted(dateSpan(), -0.1f) |
         // "9:00-17:00 खुला रहता है": before a word that is no postposition the span closes with तक.
         weighted(clockTimes + insert(" ") + nameToken(insert("तक")) + space() + noun, TokenWeights{}.word - 0.1f);
}

// "7–2 से जीता", "2-1 की बढ़त", "स्कोर 3-3 था": a score, its two numbers joined by a hyphen as they
// are said, not a range with से.
Rule scoreClass() {
  const Rule goals = numberMap(0, 99, 0, cardinalWords);
  // "स्कोर 6-4, 3-6, 7-5": the sets after it are scores too, whichever way they fall.
  const Rule pair = goals + (accept("-") | cross("\xE2\x80\x93", "-")) + goals;
  const Rule score = classToken("cardinal", field("integer", pair + star(accept(", ") + pair)), false);
  Rule result = Rule();
  for (const char* w : {"जीत", "जीता", "जीती", "जीते", "जीतकर", "जीतने", "हराया", "हराकर", "हरा", "हार", "हारा", "हारी",
                        "हारे", "हारकर", "मात", "पराजित", "शिकस्त", "आगे", "पीछे", "बढ़त", "बराबरी", "बराबर"}) {
    result = result | accept(w);
  }
  Rule scoreWord = Rule();
  for (const char* w : {"स्कोर", "स्कोरलाइन", "स्कोर:"}) scoreWord = scoreWord | accept(w);
  const Rule link = nameToken(accept("से") | accept("की") | accept("के")) + space();
  // The words are passed through, which the weights count.
  const float word = TokenWeights{}.word;
  // The verb keeps the marks glued after it ("जीता।"), as a word passed through does.
  const Rule marks = star(accept("।") | anyOf(",.!;"));
  // "12–3 मतों से": a vote is so many against so many, not a range.
  const Rule count = numberMap(0, 999, 0, cardinalWords);
  const Rule tally = classToken("cardinal", field("integer", count + erase(accept("-") | accept("\xE2\x80\x93")) +
                                                                 insert(" के मुक़ाबले ") + count),
                                false);
  Rule votes = Rule();
  for (const char* w : {"मतों", "मत", "वोटों", "वोट", "मतो"}) votes = votes | accept(w);
  return weighted(score + space() + link + nameToken(result + marks), 2 * word - 0.5f) |
         weighted(nameToken(scoreWord) + space() + score, word - 0.5f) |
         weighted(tally + space() + insert(" ") + nameToken(votes), word - 0.5f);
}

// "60/40", "50/50": shares of a hundred are a split, said as the two numbers, not a fraction.
Rule sharesClass() {
  Pairs pairs;
  for (uint64_t a = 10; a <= 90; ++a) {
    pairs.emplace_back(std::to_string(a) + "/" + std::to_string(100 - a), cardinalWords(a) + " " + cardinalWords(100 - a));
  }
  return classToken("cardinal", field("integer", stringMap(pairs)), false);
}

// "65:35", "70:30": a blend's shares in fives are a ratio rather than minutes and seconds (no clock
// time has its two parts add up to a hundred).
Rule colonSharesClass() {
  Pairs pairs;
  for (uint64_t a = 5; a <= 95; a += 5) {
    pairs.emplace_back(std::to_string(a) + ":" + std::to_string(100 - a), cardinalWords(a) + " अनुपात " + cardinalWords(100 - a));
  }
  return classToken("cardinal", field("integer", stringMap(pairs)), false);
}

// "3:1", "1:100": a ratio, said with अनुपात; a colon before two digits is a time's.
Rule ratioClass(const Numbers& n) {
  const Rule left = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  // Two digits from 60 up are no clock's minutes ("1:80").
  const Rule right = compose(digit() | (byteRange('6', '9') + digit()) | (nonZeroDigit() + repeat(digit(), 2, 3)), n.cardinal);
  // "1:15 का अनुपात", "1:87 स्केल", "रेशियो 1:16": beside a word of ratio, mix or scale two digits
  // after the colon are a ratio's too, not a clock's minutes. The words are passed through, which
  // the weight counts.
  const Rule clockLike = classToken("cardinal", field("integer", left + cross(":", " अनुपात ") +
                                                                     compose(nonZeroDigit() + digit(), n.cardinal)),
                                    false);
  Rule cue = Rule();
  for (const char* w : {"अनुपात", "रेशियो", "रेश्यो", "रैशियो", "मिक्स", "मिश्रण", "स्केल", "पैमाना", "पैमाने"}) {
    cue = cue | accept(w);
  }
  Rule link = Rule();
  for (const char* w : {"का", "के", "की"}) link = link | accept(w);
  const float word = TokenWeights{}.word;
  // "1:1.5", "2.5:1": a decimal on either side (one digit before the point after the colon, as
  // "1:38.45" is a lap's seconds) makes no clock nor span.
  const Rule point = cross(".", " दशमलव ") + compose(repeat(digit(), 1, 3), n.digits);
  // "1:50,000": a map's scale, its second number grouped.
  const Rule grouped = compose(nonZeroDigit() + repeat(digit(), 0, 2) + plus(accept(",") + repeat(digit(), 2, 3)),
                               compose(n.wholeIn, n.cardinal));
  // "2:1:1": more parts after the second, each of one digit (minutes and seconds have two).
  const Rule more = plus(cross(":", " अनुपात ") + compose(digit(), n.cardinal));
  const Rule ratio = (left + cross(":", " अनुपात ") + compose(digit(), n.cardinal) + more) |
                     (left + cross(":", " अनुपात ") + (right | grouped | (compose(digit(), n.cardinal) + point))) |
                     (left + point + cross(":", " अनुपात ") + left + optional(point));
  // "5/2 का भाव", "7/4 पर फ़ेवरेट", "ऑड्स 11/4": a slash pair above one beside a word of betting is
  // odds, "पाँच बटा दो", not a date.
  Pairs oddsPairs;
  for (uint64_t d = 1; d <= 10; ++d) {
    for (uint64_t o = d + 1; o <= 40; ++o) oddsPairs.emplace_back(std::to_string(o) + "/" + std::to_string(d), cardinalWords(o) + " बटा " + cardinalWords(d));
  }
  const Rule odds = classToken("cardinal", field("integer", stringMap(oddsPairs)), false);
  Rule bet = Rule();
  for (const char* w : {"भाव", "ऑड्स", "ऑड", "फ़ेवरेट", "फेवरेट", "दांव", "दाँव", "सट्टा", "सट्टे"}) bet = bet | accept(w);
  const Rule betWord = nameToken(bet + star(anyOf(",:;!?") | accept("।")));
  Rule oddsLink = link | accept("पर");
  const Rule oddsBeside = weighted(odds + space() + betWord, word - 0.5f) |
                          weighted(odds + space() + nameToken(oddsLink) + space() + betWord, 2 * word - 0.5f) |
                          weighted(betWord + space() + odds, word - 0.5f);
  return classToken("cardinal", field("integer", ratio), false) | oddsBeside |
         weighted(nameToken(cue + optional(accept(":"))) + space() + clockLike, word - 0.5f) |
         weighted(clockLike + space() + nameToken(cue), word - 0.5f) |
         weighted(clockLike + space() + nameToken(link) + space() + nameToken(cue), 2 * word - 0.5f);
}

// --- telephone -----------------------------------------------------------------------------

Rule telephoneClass(const Numbers& n) {
  const Rule sp = insert(" ");
  const Rule separator = anyOf(" -");
  const Rule next = star(erase(separator) + sp + n.digits);
  const Rule country = field("country_code", cross("+", "प्लस ") + compose(nonZeroDigit() + repeat(digit(), 0, 2), n.digits));
  // +91 9876543210 123, +91-98765-43210; abroad in groups of two digits or more: +44 20 7946 0958.
  const Rule international = country + erase(separator) + sp +
                             field("number_part", compose(repeat(digit(), 2, 2) + star(digit()), n.digits) + next);
  // +1 (415) 555-0134: an area code in brackets after the country code.
  const Rule bracketedAbroad = country + erase(optional(separator)) + sp +
                               field("number_part", erase("(") + compose(repeat(digit(), 2, 4), n.digits) + erase(")") +
                                                        next + erase(optional(separator)) + sp +
                                                        compose(repeat(digit(), 2, 8), n.digits) + next);
  // +919876543210: the country code joined to the ten digits of the number.
  const Rule joinedCountry = field("country_code", cross("+", "प्लस ") + compose(nonZeroDigit() + repeat(digit(), 0, 2), n.digits)) +
                             sp + field("number_part", compose(repeat(digit(), 10, 10), n.digits));
  // 011-23456789, 98765 43210, (011) 2345 6789
  const Rule area = compose(accept("0") + repeat(digit(), 2, 4), n.digits);
  // The rest of a landline number in one to three groups: "23456789", "2345 6789", "2345-6789".
  const Rule group = compose(repeat(digit(), 2, 8), n.digits);
  const Rule line = group + repeat(erase(separator) + sp + group, 0, 2);
  const Rule national =
      field("number_part", ((erase("(") + area + erase(")") + erase(optional(accept(" ")))) | (area + erase(separator))) +
                               sp + line) |
      field("number_part", compose(byteRange('6', '9') + repeat(digit(), 4, 4), n.digits) + erase(separator) + sp +
                               compose(repeat(digit(), 5, 5), n.digits));
  // 0168911-4573: a number with its leading zero, in groups.
  const auto groups = [&](int shortest, int longest) {
    return repeat(erase(separator) + sp + compose(repeat(digit(), shortest, longest), n.digits), 1, 2);
  };
  const Rule zeroFirst = field("number_part", compose(accept("0") + repeat(digit(), 2, 7), n.digits) + groups(3, 8));
  // A mobile number written alone is said as dialled at home, with its zero: 9157114007 शून्य नौ एक ...
  const Rule mobile = field("number_part", insert(after(kHindi[0], " ")) +
                                               compose(byteRange('6', '9') + repeat(digit(), 9, 9), n.digits));
  // Toll-free numbers: 1800-180-1551, 1800-11-2233
  const Rule tollFree = field("number_part", compose(accept("1800") | accept("1860"), n.digits) + groups(2, 7));
  // Twelve or sixteen digits in groups of four (an Aadhaar or a card number): 1234 5678 9012
  const Rule fourFourFour = field("number_part", compose(repeat(digit(), 4, 4), n.digits) +
                                                     (repeat(erase(separator) + sp + compose(repeat(digit(), 4, 4), n.digits), 2, 2) |
                                                      repeat(erase(separator) + sp + compose(repeat(digit(), 4, 4), n.digits), 3, 3)));
  const Rule layouts =
      optimize(international | bracketedAbroad | joinedCountry | national | zeroFirst | tollFree | fourFourFour);
  // The mobile number wins over the cardinal that reads the same digits at the same cost.
  const Rule phone = classToken("telephone", optimize(layouts | weighted(mobile, -0.01f)), true);
  // Digits named as such are said one by one: "अंक 1234", "पिन कोड ११००२३", "पिनकोड: 110001".
  Rule cue = Rule();
  for (const char* w : {"अंक", "कोड", "पिन", "पिनकोड", "ओटीपी", "OTP", "PIN", "otp", "एक्सटेंशन"}) cue = cue | accept(w);
  const Rule colon = nameToken(accept(":") | accept("-")) + space();
  // A point in them is said: "HS कोड 6109.10" छह एक शून्य नौ दशमलव एक शून्य.
  const Rule cued =
      nameToken(cue) + (space() | (insert(" ") + colon)) +
      classToken("telephone",
                 field("number_part", compose(repeat(digit(), 3, 12), n.digits) +
                                          optional(cross(".", " दशमलव ") + compose(repeat(digit(), 1, 4), n.digits)) +
                                          // "गेट कोड 4471#": the key that closes it.
                                          optional(cross("#", " हैश"))),
                 true);
  // A number of six digits or more named a number ("नंबर", "संख्या") or an id: "खाता संख्या 123456789012".
  Rule named = Rule();
  for (const char* w : {"नंबर", "नम्बर", "संख्या", "आईडी", "ID", "पासवर्ड"}) named = named | accept(w);
  // The abbreviation is said whole here too, as it is before a short number.
  named = named | cross("नं.", "नंबर");
  // A named number in groups is read whole, in the layouts of a number alone (a named mobile
  // number is read as written, without the zero dialled at home).
  const Rule longCued = nameToken(named) + (space() | (insert(" ") + colon)) +
                        classToken("telephone", field("number_part", compose(repeat(digit(), 6, 16), n.digits)) | layouts, true);
  // "नंबर था 2157114007", "कॉल करो 1168911-4573": after a number's name and a verb, or after a call,
  // digits in one group or in groups are read one by one whatever digit they start with (a mobile
  // number with the zero it has alone).
  const Rule mobileShape = byteRange('6', '9') + repeat(digit(), 9, 9);
  const Rule digitRun = compose(difference(repeat(digit(), 6, 6) + star(digit()), mobileShape), n.digits) |
                        (insert(after(kHindi[0], " ")) + compose(mobileShape, n.digits));
  const Rule grouped = compose(repeat(digit(), 3, 8), n.digits) + repeat(erase(separator) + sp + group, 1, 3);
  Rule verb = Rule();
  for (const char* w : {"था", "थी", "है", "हैं"}) verb = verb | accept(w);
  Rule call = Rule();
  for (const char* w : {"कॉल करो", "कॉल करें", "कॉल करिए", "कॉल कीजिए", "फ़ोन करो", "फ़ोन करें", "फोन करो", "फोन करें"}) {
    call = call | accept(w);
  }
  const Rule dialled = classToken("telephone", field("number_part", digitRun | grouped), true);
  const Rule afterVerb = (nameToken(named) + space() + nameToken(verb) + space() + dialled) | (nameToken(call) + space() + dialled);
  // "112 पर कॉल करें", "कॉल करें 108", "1077 पर संपर्क करें": a service number with a call is said
  // digit by digit. The country's short numbers are a one and two to four digits more.
  const Rule service = accept("1") + repeat(digit(), 2, 4);
  // The last group of a longer number is no service number of its own ("1800-180-1234 पर कॉल करें"):
  // the call takes the whole toll-free number.
  const Rule serviceNumber = classToken("telephone", field("number_part", compose(service, n.digits)) | tollFree, true);
  Rule callWord = Rule();
  for (const char* w : {"कॉल", "फ़ोन", "फोन", "डायल", "संपर्क"}) callWord = callWord | accept(w);
  // So is a mobile in its two groups of five ("98290 12345 पर कॉल करें"): its last group is no
  // service number. Only that layout: "1800-180-2525" must not lose its first group to it.
  const Rule mobileGroups =
      classToken("telephone",
                 field("number_part", compose(byteRange('6', '9') + repeat(digit(), 4, 4), n.digits) +
                                          erase(anyOf(" -")) + sp + compose(repeat(digit(), 5, 5), n.digits)),
                 true);
  const Rule serviceCall = ((serviceNumber | mobileGroups | classToken("telephone", layouts, true)) + space() +
                            nameToken(accept("पर")) + space() + nameToken(callWord)) |
                           (nameToken(call) + space() + serviceNumber);
  // "हेल्पलाइन 1077", "टोल-फ़्री नंबर: 1800 11 4000": a helpline's number, short or long, is dialled.
  Rule helpline = Rule();
  for (const char* w : {"हेल्पलाइन", "हैल्पलाइन", "चाइल्डलाइन", "टोल-फ़्री", "टोल-फ्री", "टोलफ़्री", "टोलफ्री", "Helpline", "helpline"}) {
    helpline = helpline | accept(w);
  }
  const Rule helplineNumber =
      nameToken(helpline) + optional(space() + nameToken(accept("नंबर") | accept("नम्बर") | cross("नं.", "नंबर"))) +
      (space() | (insert(" ") + colon)) +
      classToken("telephone", field("number_part", compose(repeat(digit(), 3, 12), n.digits) | grouped), true);
  // "नई दिल्ली 110001", "मुंबई - 400 001", "जयपुर, 302001": six digits after a city or a state are
  // its PIN code, said digit by digit (in its two groups of three where it is written so).
  Rule place = Rule();
  for (const char* w : {"दिल्ली", "मुंबई", "कोलकाता", "चेन्नई", "बेंगलुरु", "बेंगलूरु", "बैंगलोर", "हैदराबाद", "पुणे",
                        "अहमदाबाद", "जयपुर", "लखनऊ", "कानपुर", "नागपुर", "इंदौर", "भोपाल", "पटना", "वाराणसी", "आगरा",
                        "चंडीगढ़", "गुरुग्राम", "गुड़गांव", "गुड़गाँव", "नोएडा", "गाज़ियाबाद", "गाजियाबाद", "सूरत", "वडोदरा",
                        "लुधियाना", "अमृतसर", "रांची", "राँची", "रायपुर", "देहरादून", "शिमला", "भुवनेश्वर", "गुवाहाटी",
                        "कोच्चि", "तिरुवनंतपुरम", "कोयंबटूर", "मदुरै", "विशाखापत्तनम", "मेरठ", "प्रयागराज", "इलाहाबाद",
                        "जोधपुर", "उदयपुर", "कोटा", "ग्वालियर", "जबलपुर", "नासिक", "औरंगाबाद", "ठाणे", "अजमेर", "बीकानेर",
                        "प्रदेश", "राजस्थान", "महाराष्ट्र", "गुजरात", "बिहार", "कर्नाटक", "केरल", "तमिलनाडु", "पंजाब",
                        "हरियाणा", "ओडिशा", "असम", "झारखंड", "छत्तीसगढ़", "उत्तराखंड", "तेलंगाना", "बंगाल", "गोवा",
                        "Delhi", "Mumbai", "Kolkata", "Chennai", "Bengaluru", "Bangalore", "Hyderabad", "Pune", "Jaipur",
                        "Lucknow", "Noida", "Gurugram", "Gurgaon"}) {
    place = place | accept(w);
  }
  const Rule three = compose(repeat(digit(), 3, 3), n.digits);
  const Rule pin = classToken("telephone",
                              field("number_part", compose(nonZeroDigit() + repeat(digit(), 5, 5), n.digits) |
                                                       (compose(nonZeroDigit() + repeat(digit(), 2, 2), n.digits) +
                                                        erase(" ") + sp + three)),
                              true);
  const Rule placeMark = nameToken(accept("-") | accept("\xE2\x80\x93") | accept(","));
  const Rule beforePin = space() | (optionalSpace() + insert(" ") + placeMark + optionalSpace() + insert(" "));
  const Rule pinAfterPlace = nameToken(place) + beforePin + pin;
  // "एक्सटेंशन-245", "Ext -12": the hyphen after an extension's word stands for the line's number,
  // no minus; the extension's digits are dialled.
  Rule extensionWord = Rule();
  for (const char* w : {"एक्सटेंशन", "Ext", "ext"}) extensionWord = extensionWord | accept(w);
  const Rule extension = nameToken(extensionWord) + (space() | insert(" ")) +
                         classToken("telephone", field("number_part", erase("-") + compose(repeat(digit(), 1, 6), n.digits)), true);
  // A helpline's number in groups before a call is one number: its last group is no service number
  // ("हेल्पलाइन 1860-518-1464 पर कॉल करें").
  const Rule helplineCall =
      weighted(helplineNumber + space() + nameToken(accept("पर")) + space() + nameToken(callWord), -0.5f);
  return optimize(phone | cued | longCued | afterVerb | serviceCall | helplineNumber | helplineCall | pinAfterPlace |
                  extension);
}

// --- electronic ----------------------------------------------------------------------------

// Letters said by their Hindi names; a few words said whole ("gmail": जीमेल).
const AddressWords& addressWords() {
  static const AddressWords words = [] {
    Pairs chars;
    for (char c = 'a'; c <= 'z'; ++c) {
      chars.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'a')]);
      chars.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), kLetters[static_cast<size_t>(c - 'a')]);
    }
    for (int d = 0; d < 10; ++d) chars.emplace_back(std::to_string(d), kHindi[static_cast<size_t>(d)]);
    // Everyday words and the names of the big sites are said whole, in lower or title case;
    // names, acronyms and other labels are spelled.
    const Pairs words = {
        {"com", "कॉम"},         {"org", "ऑर्ग"},           {"net", "नेट"},             {"in", "इन"},
        {"info", "इन्फो"},       {"gmail", "जीमेल"},        {"yahoo", "याहू"},          {"hotmail", "हॉटमेल"},
        {"outlook", "आउटलुक"},   {"live", "लाइव"},          {"rediffmail", "रेडिफ़मेल"},   {"google", "गूगल"},
        {"facebook", "फ़ेसबुक"},   {"youtube", "यूट्यूब"},      {"twitter", "ट्विटर"},        {"instagram", "इंस्टाग्राम"},
        {"linkedin", "लिंक्डइन"},  {"github", "गिटहब"},        {"amazon", "अमेज़ोन"},       {"flipkart", "फ्लिपकार्ट"},
        {"wikipedia", "विकिपीडिया"}, {"microsoft", "माइक्रोसॉफ्ट"}, {"apple", "एप्पल"},          {"netflix", "नेटफ्लिक्स"},
        {"whatsapp", "व्हाट्सएप"}, {"amity", "एमिटी"},         {"sharda", "शारदा"},         {"robin", "रॉबिन"},
        {"search", "सर्च"},       {"data", "डेटा"},           {"home", "होम"},            {"user", "यूज़र"},
        {"users", "यूज़र्स"},      {"download", "डाउनलोड"},     {"downloads", "डाउनलोड्स"},   {"document", "डॉक्युमेंट"},
        {"documents", "डॉक्युमेंट्स"}, {"desktop", "डेस्कटॉप"},   {"pictures", "पिक्चर्स"},     {"music", "म्यूज़िक"},
        {"videos", "वीडियोज़"},    {"video", "वीडियो"},         {"images", "इमेजेज़"},        {"image", "इमेज"},
        {"photos", "फ़ोटोज़"},      {"files", "फ़ाइल्स"},         {"file", "फ़ाइल"},           {"program", "प्रोग्राम"},
        {"windows", "विंडोज़"},    {"system", "सिस्टम"},        {"var", "वार"},             {"mail", "मेल"},
        {"news", "न्यूज़"},        {"blog", "ब्लॉग"},           {"login", "लॉगिन"},          {"index", "इंडेक्स"},
    };
    Pairs known;
    for (const auto& [written, spoken] : words) {
      for (const auto& v : caseVariants(written)) {
        if (v != ascii_upper(written)) known.emplace_back(v, spoken);
      }
    }
    return AddressWords{
        .known = known,
        .chars = chars,
        .marks = {{".", "डॉट"},   {"-", "हाइफ़न"},   {"_", "अंडरस्कोर"}, {"/", "फॉरवर्ड स्लैश"},
                  {":", "कोलन"}, {"+", "प्लस"},    {"~", "टिल्ड"},     {"?", "प्रश्नचिह्न"},
                  {"=", "बराबर"}, {"&", "एंड"},     {"%", "प्रतिशत"},    {"#", "हैश"},
                  {"\\", "बैकवर्ड स्लैश"}, {"@", "एट"}},
        .domains = {{"com", "कॉम"}, {"in", "इन"}, {"org", "ऑर्ग"}, {"net", "नेट"},
                    {"edu", "ई डी यू"}, {"gov", "जी ओ वी"}, {"io", "आई ओ"}, {"co", "सी ओ"},
                    {"info", "इन्फो"}, {"ac", "ए सी"}, {"nic", "एन आई सी"}, {"uk", "यू के"},
                    {"us", "यू एस"}, {"ai", "ए आई"}, {"tv", "टी वी"}, {"me", "एम ई"}},
        .knownByWeight = true,
        // A profile's handle in a path: "youtube.com/@swarsangam".
        .pathMarks = "/-_.?=&%#~+|@"};
  }();
  return words;
}

// The kit's addresses; IP addresses digit by digit ("192.168.1.1"); paths ("C:\Users\HP\",
// "/var/www") and file names ("report.pdf") with their labels and marks named.
Rule electronicClass(const Numbers& n) {
  const AddressWords& words = addressWords();
  const Rule sp = insert(" ");
  const Rule dot = cross(".", "डॉट");
  const Rule part = compose(repeat(digit(), 1, 3), n.digits);
  const Rule ip = field("domain", part + repeat(sp + dot + sp + part, 3, 3));
  const Rule label = labelsJoinedBy(words, "._-");
  const Rule backslash = cross("\\", "बैकवर्ड स्लैश"), slash = cross("/", "फॉरवर्ड स्लैश");
  const Rule drive = compose(byteRange('A', 'Z'), stringMap(words.chars)) + sp + cross(":", "कोलन") + sp + backslash;
  const Rule windowsPath = drive + optional(sp + label + star(sp + backslash + sp + label) + optional(sp + backslash));
  // Two folders at least, of two characters or more: a lone "/a" among marks is no path.
  const Rule folder = compose(repeat(letter() | digit() | anyOf("._-"), 2, 2) + star(anyByte()), label);
  const Rule unixPath = slash + sp + folder + plus(sp + slash + sp + folder) + optional(sp + slash);
  Rule extension = Rule();
  for (const char* e : {"pdf", "csv", "txt", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "jpg", "jpeg", "png",
                        "gif", "mp3", "mp4", "wav", "zip", "rar", "exe", "apk", "html", "htm", "php", "py",
                        "js", "json", "xml", "java", "cpp", "sql", "log"}) {
    for (const auto& v : caseVariants(e)) extension = extension | accept(v);
  }
  const Rule fileName = labelsJoinedBy(words, "_-") + sp + dot + sp + compose(extension, labelReading(words));
  // A UPI id: a name or a phone number, "@" and the handle of a bank or an app, which has no dot
  // ("sweetcrumbs@okicici", "9876543210@ybl").
  Rule handle = accept("ok") + plus(byteRange('a', 'z'));
  for (const char* h : {"ybl",        "ibl",      "axl",        "paytm",   "upi",    "apl",       "yapl",  "icici",
                        "sbi",        "hdfcbank", "axisbank",   "kotak",   "pthdfc", "ptsbi",     "ptyes", "ptaxis",
                        "waicici",    "wasbi",    "wahdfcbank", "waaxis",  "fbl",    "idfcbank",  "indus", "airtel",
                        "freecharge", "ikwik",    "barodampay", "pnb",     "boi",    "unionbank", "cnrb",  "yesbank",
                        "kmbl",       "rbl",      "aubank",     "federal", "dbs"})
    handle = handle | accept(h);
  const Rule upi = field("username", labelsJoinedBy(words, "._-")) + erase("@") + sp +
                   field("domain", compose(handle, labelReading(words)));
  return compiler::electronicClass(words, upi | ip | field("domain", optimize(windowsPath | unixPath | fileName)));
}

// A run of Latin letters and digits as a word passed through says it: its spelled forms alone, and
// all its readings.
struct SaidRun {
  Rule spelled;
  Rule run;
};
SaidRun saidRun();

// "4B", "B12", "5G", "A4": Latin letters and digits glued into a code, the letters by their
// names, a number as a number (digit by digit with a leading zero), a space between the parts.
Rule serialClass(const Numbers& n) {
  Pairs names;
  for (char c = 'a'; c <= 'z'; ++c) {
    names.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'a')]);
    names.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), kLetters[static_cast<size_t>(c - 'a')]);
  }
  const Rule sp = insert(" ");
  const Rule letters = stringMap(names) + optional(sp + stringMap(names));
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal) |
                      compose(accept("0") + repeat(digit(), 0, 3), n.digits);
  // "1990s", "21st": a decade or an ordinal, not a code.
  const Rule suffix = accept("s") | accept("st") | accept("nd") | accept("rd") | accept("th");
  // "2BHK", "3BHK": three capitals after the number, a flat's rooms, each by its name too.
  const Rule capitalName = compose(byteRange('A', 'Z'), stringMap(names));
  const Rule after = compose(difference(letter() + optional(letter()), suffix), letters) |
                     (capitalName + sp + capitalName + sp + capitalName);
  // A Latin word before the number is said as it is alone: "FEAST50" by its capitals' names,
  // "SAVE20" and "Win11" as written.
  const Rule word = compose(repeat(letter(), 3, 3) + star(letter()), saidRun().run);
  // "ABC-1234", "INV-2024-0173": a ticket or an invoice of capitals and digits between hyphens, the
  // letters by their names and the digits one by one.
  // Its capitals are said by their names, as an abbreviation's are ("INC-20931", "PR-482").
  const Rule capital = compose(byteRange('A', 'Z'), stringMap(names));
  const Rule capitals = capital + repeat(sp + capital, 0, 5);
  const Rule digitGroup = compose(repeat(digit(), 3, 8), n.digits);
  // "PSR-E373", "CT-S300": a model's capitals hyphened to a capital glued to digits, each digit said.
  const Rule lettered = capitals + sp + compose(repeat(digit(), 1, 8), n.digits);
  // "GX-25V", "RX-100M": a capital glued after the model's number is a letter of it, no unit.
  const Rule markedNumber = number + sp + capital + optional(sp + capital);
  const Rule ticket = capitals + plus(erase("-") + sp + (digitGroup | lettered | capitals | markedNumber));
  // "INC20931": capitals glued to five digits or more, a ticket too, with capitals after them
  // ("EZ123456789IN", a parcel's number).
  const Rule gluedTicket = capital + repeat(sp + capital, 1, 5) + sp + compose(repeat(digit(), 5, 12), n.digits) +
                           optional(sp + capital + repeat(sp + capital, 1, 2));
  // "5CG1234XYZ", "3M8812": capitals and digits glued in three runs or more, one of three digits or
  // more, a serial number, every character said, the capitals by their names and the digits one
  // by one (no unit or number is read inside it). A vehicle's registration keeps its own reading;
  // a formula ("C2H5OH") and volts and amperes glued ("354V49A") are none.
  const Rule alnum = byteRange('A', 'Z') | digit();
  const Rule cap = byteRange('A', 'Z');
  const Rule threeRuns = star(alnum) + ((digit() + plus(cap) + digit()) | (cap + plus(digit()) + cap)) + star(alnum);
  Pairs chars;
  for (char c = 'A'; c <= 'Z'; ++c) chars.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
  for (int d = 0; d < 10; ++d) chars.emplace_back(std::to_string(d), kHindi[static_cast<size_t>(d)]);
  const Rule longRun = star(alnum) + repeat(digit(), 3, 3) + star(alnum);
  const Rule electric = plus(digit()) + anyOf("VWA") + plus(digit()) + anyOf("VWA") + optional(accept("h"));
  const Rule serialShape = difference(compose(compose(repeat(alnum, 5, 16), threeRuns), longRun), electric);
  const Rule serialNumber = compose(serialShape, stringMap(chars) + star(sp + stringMap(chars)));
  // "Z1234567": a lone capital before five digits or more, a passport's number, said by its name;
  // "B-12": a lone capital hyphened to a number of one or two digits, a shelf or a block.
  const Rule gluedSerial = capital + sp + compose(repeat(digit(), 5, 12), n.digits);
  const Rule shelf = capital + erase("-") + sp + compose(nonZeroDigit() + optional(digit()), n.cardinal);
  // "3D", "2D", "5G", "4G": a coined name of dimensions or a network's generation is said with the
  // English number, as it is heard ("कमरा 3D" after a word of what is numbered stays a room).
  const Rule coined = stringMap({{"2D", "टू डी"},
                                 {"3D", "थ्री डी"},
                                 {"4D", "फ़ोर डी"},
                                 {"2G", "टू जी"},
                                 {"3G", "थ्री जी"},
                                 {"4G", "फ़ोर जी"},
                                 {"5G", "फ़ाइव जी"},
                                 {"6G", "सिक्स जी"}});
  const Rule code = (letters + sp + number + optional(sp + letters)) | (number + sp + after + optional(sp + number)) |
                    weighted(coined, -0.5f) | (word + sp + number) |
                    compose(star(anyByte()) + digit() + star(anyByte()), ticket) | gluedTicket | gluedSerial | shelf |
                    weighted(serialNumber, -0.5f);
  return classToken("cardinal", field("integer", optimize(code)), false);
}

// Numbers that name a thing are read as codes, not as ranges, dates or large numbers. After the
// name of a thing that is numbered ("पॉलिसी", "टिकट", "केस", ...) and a word of numbers ("नंबर",
// "संख्या", "नं."): digit groups joined by hyphens digit by digit, the hyphens
// unsaid ("5512-8841"); groups joined by a slash each as a number, बटा between them, a group with a
// leading zero digit by digit ("123/24", "2024/0173"). A number alone after them stays a number
// ("दावा संख्या 88213"; six digits or more are read digit by digit with the telephone's). Alone, three hyphened groups of digits or more ("4471-209-33") and a year with a slash
// before a zero-led sequence ("2024/0173") are such numbers too.
Rule identifierClass(const Numbers& n) {
  const Rule sp = insert(" ");
  const auto words = [](std::initializer_list<const char*> list) {
    Rule out;
    for (const char* w : list) out = out | accept(w);
    return out;
  };
  const Rule group = compose(repeat(digit(), 1, 8), n.digits);
  const Rule hyphened = group + plus(erase("-") + sp + group);
  const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number) | compose(accept("0") + repeat(digit(), 0, 7), n.digits);
  // Two groups, one of three digits or more but no year after a day or a month: "30/06/2026" and
  // "12/2024" stay dates.
  const Rule yearShape = (accept("19") | accept("20")) + repeat(digit(), 2, 2);
  const Rule longPart = repeat(digit(), 3, 8);
  const Rule twoGroups = (longPart + accept("/") + repeat(digit(), 1, 8)) |
                         (repeat(digit(), 1, 2) + accept("/") + difference(longPart, yearShape));
  const Rule slashed = compose(twoGroups, part + cross("/", " बटा ") + part);
  const Rule thing =
      words({"पॉलिसी", "टिकट",   "ऑर्डर",    "आर्डर",   "केस",      "फ़ाइल",    "फाइल",   "वाद",      "मुक़दमा",
             "मुकदमा",  "खाता",   "मीटर",    "अनुबंध",   "कॉन्ट्रैक्ट", "ट्रैकिंग",   "बिल",    "इनवॉइस",   "रसीद",
             "दस्तावेज़", "दस्तावेज", "आवेदन",    "लोन",    "शिकायत",  "सीरियल",  "पंजीकरण", "रजिस्ट्रेशन", "प्रमाणपत्र",
             "चालान",  "एफ़आईआर", "FIR",     "पीएनआर", "PNR",     "कंसाइनमेंट", "डॉकेट",   "संदर्भ",     "रेफ़रेंस",
             "रेफरेंस",   "ग्राहक",  "उपभोक्ता", "कनेक्शन",  "क्लेम",     "दावा",    "पार्सल",  "बुकिंग"});
  const Rule numberWord = words({"नंबर", "नम्बर", "संख्या", "क्रमांक", "आईडी", "ID", "कोड"}) |
                          stringMap({{"नं.", "नंबर"}, {"सं.", "संख्या"}, {"क्र.", "क्रमांक"}, {"No.", "नंबर"}, {"no.", "नंबर"}});
  const Rule colon = nameToken(accept(":")) + space();
  const Rule afterWord = space() | (insert(" ") + colon);
  const auto code = [](const Rule& spoken) { return classToken("cardinal", field("integer", spoken), false); };
  // "1Z 999 AA1 01 2345 6784": spaced groups of capitals and digits, the first holding both, each
  // character said: the capitals by their names, the digits one by one.
  Pairs chars;
  for (char c = 'A'; c <= 'Z'; ++c) chars.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
  for (int d = 0; d < 10; ++d) chars.emplace_back(std::to_string(d), kHindi[static_cast<size_t>(d)]);
  const Rule alnum = byteRange('A', 'Z') | digit();
  const Rule spelled = stringMap(chars) + star(insert(" ") + stringMap(chars));
  const Rule mixed = star(alnum) + ((digit() + star(alnum) + byteRange('A', 'Z')) | (byteRange('A', 'Z') + star(alnum) + digit())) +
                     star(alnum);
  const Rule firstGroup = compose(repeat(alnum, 2, 6), mixed);
  const Rule spacedCode = compose(firstGroup, spelled) + plus(cross(" ", " ") + compose(repeat(alnum, 1, 6), spelled));
  // "ऑर्डर नंबर BK2391": capitals glued to digits there are a code, every character said (a coupon's
  // "FEAST50" elsewhere keeps its number).
  const Rule gluedCode =
      compose(repeat(byteRange('A', 'Z'), 1, 4) + repeat(digit(), 2, 12) + repeat(byteRange('A', 'Z'), 0, 3), spelled);
  const Rule cued = nameToken(thing) + space() + insert(" ") + nameToken(numberWord) + afterWord +
                    code(hyphened | slashed | spacedCode | gluedCode);
  // "ट्रेन संख्या 12951", "बैच नं. 2417": four digits or more after the number of a train, a flight
  // or a batch are said one by one, as they are announced and printed (a claim's or a bill's
  // number is said as a number).
  const Rule numbered = words({"ट्रेन", "गाड़ी", "बैच", "लॉट", "फ़्लाइट", "फ्लाइट", "उड़ान"});
  const Rule plainCode = nameToken(numbered) + space() + insert(" ") + nameToken(numberWord) + afterWord +
                         code(compose(repeat(digit(), 4, 12), n.digits));
  // "ट्रेन 12017": a train's five digits follow its word alone too (fewer count hours or coaches).
  const Rule trainCode =
      nameToken(accept("ट्रेन")) + space() + insert(" ") + code(compose(repeat(digit(), 5, 5), n.digits));
  const Rule threeGroups = group + erase("-") + sp + group + plus(erase("-") + sp + group);
  // "NPK 12-32-16", "15-15-15": three groups of one or two digits or more, none led by a zero,
  // are a grade, each group a number.
  const Rule small = compose(nonZeroDigit() + optional(digit()), n.number);
  const Rule grade = small + erase("-") + sp + small + plus(erase("-") + sp + small);
  const Rule year = compose((accept("19") | accept("20")) + repeat(digit(), 2, 2), n.number);
  const Rule yearSequence = year + cross("/", " बटा ") + compose(accept("0") + repeat(digit(), 1, 6), n.digits);
  // "आइटम 7730-22", "SKU 4410-87": after the name of an article, one hyphen beside a group of three
  // digits or more is its number, not a range (two years joined stay a span).
  const Rule item = words({"आइटम", "आईटम", "SKU", "पार्ट", "मॉडल", "आर्टिकल", "प्रोडक्ट", "उत्पाद", "लॉट", "बैच",
                           "स्टॉक", "Item", "item", "Part", "Model"});
  const Rule longGroup = repeat(digit(), 3, 8);
  const Rule yearShapeSpan = (accept("19") | accept("20")) + repeat(digit(), 2, 2) + accept("-") + repeat(digit(), 2, 4);
  const Rule itemShape = difference((longGroup + accept("-") + repeat(digit(), 1, 8)) | (repeat(digit(), 1, 8) + accept("-") + longGroup),
                                    yearShapeSpan);
  // "3042-B": digits and a capital or two after a hyphen, the capitals kept.
  const Rule lettered = group + erase("-") + sp + repeat(byteRange('A', 'Z'), 1, 2);
  const Rule itemCode = nameToken(item) + space() + insert(" ") + optional(nameToken(numberWord) + afterWord) +
                        code(compose(itemShape, hyphened) | lettered);
  // "V-2026/7781", "HL/2025/004512": capitals (each by its name), a hyphen or a slash, and groups of
  // digits joined by slashes, said one by one with स्लैश between.
  const Rule slash = cross("/", " स्लैश ");
  const Rule letters = compose(byteRange('A', 'Z'), stringMap(chars)) + repeat(insert(" ") + compose(byteRange('A', 'Z'), stringMap(chars)), 0, 2);
  const Rule slashCode = letters + ((erase("-") + sp) | slash) + group + plus(slash + group);
  // The thing's name is passed through, which the weight counts.
  // "PNR 2456789012", "MSKU 5521439": six digits or more after a name of capitals (no currency's)
  // are its number, said one by one.
  const Rule currencies = words({"INR", "USD", "EUR", "GBP", "JPY", "AED", "CNY", "AUD", "CAD", "SGD", "CHF", "RS", "Rs"});
  const Rule named = nameToken(difference(repeat(byteRange('A', 'Z'), 2, 6), currencies)) + space() + insert(" ") +
                     code(compose(repeat(digit(), 6, 12), n.digits));
  // After a word of fertiliser the grade is read so where a date could be ("NPK 7-12-12").
  const Rule fertiliser = nameToken(words({"NPK", "एनपीके", "खाद", "उर्वरक", "फ़र्टिलाइज़र", "फर्टिलाइजर"})) + space() + insert(" ") +
                          code(grade);
  return weighted(cued | plainCode | trainCode | itemCode | fertiliser | named, TokenWeights{}.word - 0.5f) |
         weighted(code(threeGroups | yearSequence), 0.5f) | weighted(code(grade | slashCode), 0.4f);
}

// Numbers whose shape names what they are, read by it rather than as a fraction or a range:
// "2025/26", "2024/2025" a tax or season year, two years; "205/55 R16 91V" a tyre's width over
// its profile, its rim, load and speed (no volts); "1/500 s" a shutter's time, a part of a
// second.
Rule shapeClass(const Numbers& n) {
  // A year as yearNumber says it ("उन्नीस सौ निन्यानबे", "दो हज़ार पच्चीस").
  const auto year = [](uint64_t y) {
    const uint64_t c = y / 100;
    return (c % 10 == 0 ? std::string(kHindi[c / 10]) + " हज़ार" : std::string(kHindi[c]) + " सौ") +
           (y % 100 ? " " + std::string(kHindi[y % 100]) : std::string());
  };
  const auto two = [](uint64_t v) { return cardinalWords(v); };
  const Rule seasons = yearAndNext(year, two);
  Pairs speeds;
  for (const char* c : {"H", "J", "K", "L", "M", "N", "P", "Q", "R", "S", "T", "U", "V", "W", "Y", "Z"}) {
    speeds.emplace_back(c, kLetters[static_cast<size_t>(c[0] - 'A')]);
  }
  const Rule tyre = compose(byteRange('1', '3') + digit() + accept("5"), n.number) + cross("/", " बटा ") +
                    compose(byteRange('2', '9') + digit(), n.number) + (erase(" ") | epsilon()) + insert(" ") +
                    optional(cross("Z", "ज़ेड ")) + cross("R", "आर ") +
                    compose((accept("1") + digit()) | (accept("2") + anyOf("0123")), n.number) +
                    optional(cross(" ", " ") + compose(repeat(digit(), 2, 3), n.number) + insert(" ") + stringMap(speeds));
  const Rule shutter = cross("1", "एक") + cross("/", " बटा ") + compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number) +
                       optionalSpace() + insert(" ") + (cross("s", "सेकंड") | cross("sec", "सेकंड") | accept("सेकंड"));
  // "1234-5678" (an ISSN, a card's groups): two groups of four digits that span no years, said digit
  // by digit; "0805.10": a zero-led group before a point is a code's, its digits one by one.
  const Rule d = digit();
  const Rule yearDigits = anyOf("12") + repeat(d, 3, 3);
  const Rule fours = compose(difference(repeat(d, 4, 4) + accept("-") + repeat(d, 4, 4), yearDigits + accept("-") + yearDigits),
                             n.digits + cross("-", " ") + n.digits);
  const Rule zeroLed = compose(accept("0") + nonZeroDigit() + plus(d) + accept(".") + plus(d),
                               n.digits + cross(".", " दशमलव ") + n.digits);
  return classToken("cardinal", field("integer", optimize(seasons | tyre | shutter | fours | zeroLed)), false);
}

// "जहाज़ ने 142 nm की दूरी तय की": after a word of ships and the sea, and up to two small words
// between, "nm" is nautical miles, not nanometers. The words are passed through, which the weight
// counts.
Rule nauticalClass(const Numbers& n) {
  const float word = TokenWeights{}.word;
  const Rule amount = compose(nonZeroDigit() + repeat(digit(), 0, 4), n.number) +
                      optional(cross(".", " दशमलव ") + compose(repeat(digit(), 1, 2), n.digits));
  const Rule miles = classToken("measure", field("quantity", amount) + optionalSpace() + insert(" ") +
                                               field("units", cross("nm", "समुद्री मील")),
                                true);
  Rule sea;
  for (const char* w : {"जहाज़", "जहाज", "जहाज़ों", "जहाजों", "नाव", "पोत", "नौका", "नौकाओं", "याट", "बेड़ा", "बेड़े"}) {
    sea = sea | accept(w);
  }
  // A small closed set of words between keeps the rule small.
  Rule small;
  for (const char* w : {"ने", "का", "की", "के", "ने", "लगभग", "करीब", "क़रीब", "कुल", "रोज़", "रोज", "प्रतिदिन", "दिन", "में"}) {
    small = small | accept(w);
  }
  const Rule between = weighted(nameToken(small), word) + space();
  return weighted(nameToken(sea) + space() + repeat(between, 0, 2) + miles, word - 0.5f);
}

// ".22 कैलिबर", ".32 बोर की पिस्तौल": a cartridge's bore before a word of guns is said as its
// number ("बाईस"), not as a decimal.
Rule calibreClass(const Numbers& n) {
  const float word = TokenWeights{}.word;
  const Rule bore = erase(".") + compose(repeat(digit(), 2, 3), n.number);
  Rule guns;
  for (const char* w : {"कैलिबर", "कैलीबर", "कैलिबार", "बोर", "राइफ़ल", "राइफल", "राइफ़लों", "राइफलों", "पिस्तौल", "पिस्टल",
                        "रिवॉल्वर", "रिवाल्वर", "कारतूस", "गोली", "गोलियाँ", "गोलियां", "बंदूक", "बंदूक़", "मैग्नम"}) {
    guns = guns | accept(w);
  }
  return weighted(classToken("cardinal", field("integer", bore), false) + space() + nameToken(guns + star(anyOf(",;:!?") | accept("\xE0\xA5\xA4"))),
                  word - 0.5f);
}

// "5-स्टार", "20-वर्षीय": a number hyphened to a word, the hyphen kept ("पाँच-स्टार").
Rule compoundClass(const Numbers& n) {
  const Rule devanagari = accept("\xE0") + byteRange(0xA4, 0xA5) + byteRange(0x80, 0xBF);
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.number);
  return nameToken(number + accept("-") + difference(plus(devanagari), postpositionOrMonth()));
}

// "15+10": a sum, or a chess game's minutes and increment, said with प्लस; "f/1.8": a lens's
// aperture, the number after the letter's name (एफ; a Latin letter left is unread).
Rule plusAndApertureClass(const Numbers& n) {
  const Rule small = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal) | cross("0", kHindi[0]);
  const Rule sum = small + plus(cross("+", " प्लस ") + small);
  const Rule stop = compose(repeat(digit(), 1, 2) + optional(accept(".") + digit()), decimalNumber(n) | n.cardinal);
  const Rule aperture = (cross("f", "एफ") | cross("F", "एफ")) + cross("/", " ") + stop;
  return classToken("cardinal", field("integer", sum | aperture), false);
}

// "28°36′ N", "77°12′30″ E", "28.61° N": a place's degrees, minutes and seconds and its direction;
// "090°", a heading.
Rule coordinateClass(const Numbers& n) {
  const Rule sp = insert(" ");
  const Rule sixty = numberMap(0, 59, 0, cardinalWords) | numberMap(0, 9, 2, cardinalWords);
  const Rule degreeNumber = numberMap(0, 360, 0, cardinalWords);
  const Rule degrees = degreeNumber + cross("°", " डिग्री");
  const Rule minutes = sp + sixty + erase(accept("′") | accept("'")) + insert(" मिनट");
  const Rule seconds = sp + sixty + erase(accept("″") | accept("\"")) + insert(" सेकंड");
  const Rule direction = optionalSpace() + sp +
                         stringMap({{"N", "उत्तर"}, {"S", "दक्षिण"}, {"E", "पूर्व"}, {"W", "पश्चिम"}});
  const Rule decimalDegrees = degreeNumber + cross(".", " दशमलव ") + compose(repeat(digit(), 1, 6), n.digits) + cross("°", " डिग्री");
  // "090°": a heading's three digits one by one.
  const Rule heading = compose(accept("0") + repeat(digit(), 2, 2), n.digits) + cross("°", " डिग्री");
  return classToken("measure", field("quantity", (degrees + minutes + optional(seconds) + optional(direction)) |
                                                    (decimalDegrees + direction) | heading),
                    true);
}

// "ISBN 978-81-267-0871-5": a book number's digits one by one, its hyphens unsaid.
Rule isbnClass(const Numbers& n) {
  const Rule group = compose(repeat(digit(), 1, 13), n.digits);
  return nameToken(accept("ISBN") | cross("isbn", "ISBN")) + optional(insert(" ") + nameToken(accept(":"))) + space() +
         insert(" ") +
         classToken("cardinal", field("integer", group + star(cross("-", " ") + group) + optional(cross("-X", " X"))), false);
}

// --- whitelist -----------------------------------------------------------------------------

// "सोम–शुक्र", "सोमवार-शनिवार": days of the week joined by a dash, said from the first to the last.
// Only forward through the week. The short names from मंगल on are planets too ("गुरु-शुक्र की
// युति", "शनि-राहु"): two short names are days only from सोम, otherwise one of the two is written whole
// or short with its point ("मंगल.–शनि.", "सोम.-गुरु.": no planet is written so).
Rule weekdayRange() {
  static const char* const days[][2] = {{"सोम", "सोमवार"},   {"मंगल", "मंगलवार"}, {"बुध", "बुधवार"}, {"गुरु", "गुरुवार"},
                                         {"शुक्र", "शुक्रवार"}, {"शनि", "शनिवार"},   {"रवि", "रविवार"}};
  const auto whole = [&](size_t i) { return accept(days[i][1]); };
  const auto shortName = [&](size_t i) { return stringMap({{days[i][0], days[i][1]}}); };
  const auto dotted = [&](size_t i) { return shortName(i) + erase("."); };
  const auto day = [&](size_t i) { return shortName(i) | whole(i); };
  const Rule dash = erase(optional(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + optional(accept(" "))) + insert(" से ");
  Rule pairs = Rule();
  for (size_t a = 0; a + 1 < 7; ++a) {
    Rule later = Rule(), laterWhole = Rule();
    for (size_t b = a + 1; b < 7; ++b) {
      later = later | day(b) | dotted(b);
      laterWhole = laterWhole | whole(b) | dotted(b);
    }
    pairs = pairs | (a == 0 ? (day(a) | dotted(a)) + dash + later
                            : ((whole(a) | dotted(a)) + dash + later) | (shortName(a) + dash + laterWhole));
  }
  return optimize(pairs) + star(anyOf(",;:!?") | accept("।"));
}

// "(जून–सितंबर)", "जनवरी-मार्च": months joined by a dash are a stretch of the year, said with से; any
// two differ (a season runs over the new year: "नवंबर–फ़रवरी").
Rule monthRange() {
  Pairs names;  // as written, as said
  for (const char* m : kMonths) names.emplace_back(m, m);
  for (const auto& [variant, month] : Pairs{{"फरवरी", "फ़रवरी"},
                                            {"अप्रेल", "अप्रैल"},
                                            {"सितम्बर", "सितंबर"},
                                            {"अक्तूबर", "अक्टूबर"},
                                            {"नवम्बर", "नवंबर"},
                                            {"दिसम्बर", "दिसंबर"}}) {
    names.emplace_back(variant, month);
  }
  const Rule dash =
      erase(optional(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + optional(accept(" "))) + insert(" से ");
  Rule pairs = Rule();
  for (const auto& [first, firstSaid] : names) {
    Rule later = Rule();
    for (const auto& [last, lastSaid] : names) {
      if (lastSaid != firstSaid) later = later | cross(last, lastSaid);
    }
    pairs = pairs | (cross(first, firstSaid) + dash + later);
  }
  return optimize(pairs) + star(anyOf(",;:!?") | accept("।"));
}

Rule whitelistClass() {
  const Pairs entries = {
      {"मा.", "मास्टर"},   {"कु.", "कुमारी"},   {"डॉ.", "डॉक्टर"},    {"डा.", "डॉक्टर"},  {"डॉ", "डॉक्टर"},
      {"श्री.", "श्री"},    {"श्रीमती.", "श्रीमती"}, {"सुश्री.", "सुश्री"}, {"प्रो.", "प्रोफेसर"},
      {"स्व.", "स्वर्गीय"}, {"पं.", "पंडित"},     {"ई.पू.", "ईसा पूर्व"}, {"ई. पू.", "ईसा पूर्व"},
      {"इं.", "इंजीनियर"},  {"ले.", "लेफ्टिनेंट"}, {"कै.", "कैप्टन"},    {"मे.", "मेजर"},
      {"जन.", "जनरल"},     {"कर्न.", "कर्नल"},   {"एड.", "एडवोकेट"},  {"सु.", "सुश्री"},
      {"कं.", "कंपनी"},     {"लि.", "लिमिटेड"},  {"नं.", "नंबर"},       {"रु.", "रुपए"},
      {"Dr.", "डॉक्टर"},    {"Mr.", "मिस्टर"},   {"Mrs.", "मिसेज़"},   {"Ms.", "मिस"},
      {"Prof.", "प्रोफेसर"}, {"ip", "आई पी"}, {"IP", "आई पी"}, {"ip address", "आई पी एड्रेस"},
      {"IP address", "आई पी एड्रेस"}, {"IP Address", "आई पी एड्रेस"}, {"Pvt.", "प्राइवेट"}, {"Ltd.", "लिमिटेड"},
      {"ब्रि.", "ब्रिगेडियर"}, {"मि.", "मिस्टर"},   {"स्वा.", "स्वामी"},   {"उ.प्र.", "उत्तर प्रदेश"},
      {"म.प्र.", "मध्य प्रदेश"}, {"हि.प्र.", "हिमाचल प्रदेश"}, {"पृ.", "पृष्ठ"}, {"क्र.", "क्रमांक"},
      {"सं.", "संख्या"},     {"वि.सं.", "विक्रम संवत"}, {"आ.", "आदरणीय"},
  };
  // The Devanagari zero stands for the abbreviation's point too: "डॉ०", "प्रो०" (the classes read
  // Devanagari digits as ASCII ones).
  Pairs withZero;
  for (const auto& [written, spoken] : entries) {
    std::string zero = written;
    for (size_t at; (at = zero.find('.')) != std::string::npos;) zero.replace(at, 1, "0");
    if (zero != written) withZero.emplace_back(zero, spoken);
  }
  const Rule abbreviation = stringMap(entries) | stringMap(withZero);
  // An abbreviation with a point and a name written right after it: "डॉ.रमेश" डॉक्टर रमेश.
  const Rule devanagari = accept("\xE0") + byteRange(0xA4, 0xA5) + byteRange(0x80, 0xBF);
  Pairs dotted;
  for (const auto& p : entries) {
    if (!p.first.empty() && p.first.back() == '.') dotted.push_back(p);
  }
  for (const auto& p : withZero) dotted.push_back(p);
  const Rule joined = nameToken(stringMap(dotted)) + insert(" ") + nameToken(weighted(plus(devanagari), 97));
  // A weekday written short before a comma, as a date has it: "शुक्र., 21 नव.".
  const Rule weekday = stringMap({{"सोम.", "सोमवार"}, {"मंगल.", "मंगलवार"}, {"बुध.", "बुधवार"}, {"गुरु.", "गुरुवार"},
                                  {"शुक्र.", "शुक्रवार"}, {"शनि.", "शनिवार"}, {"रवि.", "रविवार"}}) + accept(",");
  return nameToken(abbreviation | weekday | weekdayRange() | monthRange()) | joined;
}

// --- sentence ------------------------------------------------------------------------------

// Written before a mark that abutted the token before it; the post-processor removes it with the
// space the driver put between them. A control character no text the grammars read contains.
constexpr const char* kJoinBefore = "\x1F";

// A "×" standing alone, said once the word before it is known.
constexpr const char* kLoneTimes = "\x19";

// A lone "×" after a length is a size's बाई ("8 फ़ुट × 4 फ़ुट", "0.53 m × 10 m"), elsewhere a
// product's गुणा. Told here by the unit said before it: a rule in the classes grew the grammar by
// megabytes.
Rule postProcessor() {
  const Rule copy = difference(anyByte(), accept(kJoinBefore) | accept(kLoneTimes));
  Rule length;
  for (const char* w : {"मीटर", "फ़ुट", "फुट", "फ़ीट", "फीट", "इंच", "गज़", "गज", "सेमी", "मिमी"}) length = length | accept(w);
  const Rule by = weighted(length + accept(" ") + cross(kLoneTimes, "बाई"), -1);
  return optimize(star(copy | erase(accept(" ") + accept(kJoinBefore)) | weighted(erase(kJoinBefore), 1) | by |
                       cross(kLoneTimes, "गुणा")));
}


// A number is never cut in two: the text is read with a marker between any two characters that
// are not both digits, and two tokens abut only at such a marker ("2020-21" is not
// "20 | 20-2 | 1"). Otherwise as the shared sentence rule.
constexpr const char* kAbut = "\x1D";

Rule digitChar() { return byteRange('0', '9') | (accept("\xE0\xA5") + byteRange(0xA6, 0xAF)); }

Rule abutMarkers() {
  const Rule other = difference(utf8Char(), digitChar() | accept(kAbut));
  // One marker at most between two characters: two would let a number be cut between them, and
  // the second would be left in the word after the cut ("3 × 12345").
  const Rule marked = difference(star(digitChar() | other | accept(kAbut)),
                                 star(anyByte()) + ((digitChar() + accept(kAbut) + digitChar()) | (accept(kAbut) + accept(kAbut))) +
                                     star(anyByte()));
  return optimize(compose(star(digitChar() | other | insert(kAbut)), optimize(marked)));
}

// A Devanagari letter or sign: no digit, no danda.
Rule devanagariLetter() {
  return accept("\xE0") + ((accept("\xA4") + byteRange(0x80, 0xBF)) | (accept("\xA5") + byteRange(0x80, 0xA3)));
}

// Written after a sign read as a word ("+₹217" प्लस ...); the sentence filter lets only an amount
// or a number glued to it follow. A control character no text the grammars read contains.
constexpr const char* kSignBefore = "\x1C";
// Written after a sign standing alone ("₹1,150 + 18%"); the sentence filter lets only a reading of
// a number follow it ("+ और -" keeps its marks).
constexpr const char* kLoneSign = "\x1B";

Rule hindiSentence(const Rule& classes, const Rule& classesAfterSpace) {
  // Curly quotes and dashes are marks: a reading glued to one is read ("‘संस्करण 4.0’").
  // A percent sign heads no run of marks: "7.9%)" is a percentage and a bracket.
  const Rule marks = plus(asciiPunctuation() | typographicPunctuation());
  // Nor does a run end in a telephone's star that keys follow: "(*123#)" is a bracket and keys.
  const Rule punct = nameToken(weighted(
      difference(marks, (accept("%") + marks) | (marks + accept("*") + optional(accept("#")))), TokenWeights{}.punct));
  // A word never holds a number glued to a bracket after it: the number and the marks are read
  // apart ("4(ख)" is चार(ख)).
  const Rule numberAndBracket =
      star(anyByte()) + digitChar() + star(accept(kAbut) | accept(")")) + accept("(") + star(anyByte());
  // Nor a number hyphened after it, at the cost of a word: "चंद्रयान-3", "मिग-21" are read चंद्रयान-तीन.
  const Rule hyphenedNumber = star(anyByte()) + accept("-") + optional(accept(kAbut)) + digitChar() + star(anyByte());
  const Rule wordText = optimize(difference(plus(wordChar()), numberAndBracket));
  const Rule word = nameToken(weighted(optimize(difference(wordText, hyphenedNumber)), TokenWeights{}.word) |
                              weighted(optimize(compose(wordText, hyphenedNumber)), TokenWeights{}.word + 10));
  const Rule marked = sentence({.classes = classes,
                                .classesAfterSpace = classesAfterSpace,
                                .word = word,
                                .punct = punct,
                                .abut = erase(kAbut) + insert(" ")});
  // After a unit that is a common word: the end, or a word or mark that is no Latin word nor
  // digit (a number would be a class of its own).
  const Rule plain = difference(
      anyByte(), accept(kCommonWordUnitEnd) | accept(kNameNumeralEnd) | accept(kSignBefore) | accept(kLoneSign));
  const Rule latinOrDigit = byteRange('a', 'z') | byteRange('A', 'Z') | digit();
  // The word's text holds the markers between its characters. An abbreviation in capitals may
  // follow too ("600 W LED", "12 V DC").
  const Rule capitals = repeat(byteRange('A', 'Z'), 2, 5) + star(anyOf(",.;:!?)")) + accept("\"");
  const Rule allowed = accept(" tokens { name: \"") + ((star(accept(kAbut)) + difference(plain, latinOrDigit | accept(kAbut))) | capitals);
  // A sign said as a word is glued to an amount or a number after it.
  const Rule afterSign = erase(kSignBefore) + accept(" tokens { ") +
                      (accept("money") | accept("decimal") | accept("cardinal") | accept("fraction") | accept("measure")) +
                      accept(" {");
  const Rule afterLoneSign = erase(kLoneSign) + accept(" tokens { ") +
                             (accept("money") | accept("decimal") | accept("cardinal") | accept("fraction") | accept("measure")) +
                             accept(" {");
  const Rule afterName = accept(" tokens { name: \"") + star(accept(kAbut)) +
                         difference(plain, latinOrDigit | accept(kAbut) | accept("-") | accept("/"));
  const Rule filter = optimize(star(plain | (erase(kCommonWordUnitEnd) + allowed) |
                                    (erase(kNameNumeralEnd) + afterName) | afterSign | afterLoneSign) +
                               optional(erase(kCommonWordUnitEnd) | erase(kNameNumeralEnd)));
  return removeEpsilons(compose(compose(abutMarkers(), marked), filter));
}

// "12 लीटर/मिनट", "50 रुपये/किलो": after a number, a unit or a currency written as a word, a slash
// and a word of what it is counted per is said with प्रति (amounts up to five digits, with
// decimals); "दिन/रात", "और/या" are two words. Only after a number: a class that starts at every
// Devanagari word slows every text.
Rule perWordClass(const Numbers& n) {
  std::set<std::string> counted = {"रुपये", "रुपए", "रुपया", "रु.", "पैसे", "किलो", "यूनिट", "पीस"};
  std::set<std::string> per;
  for (const auto& u : units()) {
    for (const char* w : {u.spoken, u.one}) {
      if (w == nullptr || std::string_view(w).find(' ') != std::string_view::npos) continue;
      const std::string word(w);
      // Devanagari only: its first byte is 0xE0.
      if (static_cast<unsigned char>(word[0]) != 0xE0 || word == "प्रतिशत") continue;
      counted.insert(word);
      per.insert(word);
    }
  }
  for (const auto& [written, spoken] : perUnits()) {
    if (static_cast<unsigned char>(written[0]) == 0xE0) per.insert(written);
  }
  const auto oneOf = [](const std::set<std::string>& list) {
    Rule out = Rule();
    for (const auto& w : list) out = out | accept(w);
    return out;
  };
  return classToken("measure",
                    field("quantity", compose((nonZeroDigit() + repeat(digit(), 0, 4)) | accept("0"), n.cardinal) +
                                          optional(cross(".", " दशमलव ") + n.digits)) +
                        space() +
                        field("units", oneOf(counted) + cross("/", " प्रति ") + oneOf(per)),
                    true);
}

// "12 दिन/11 रात", "2 वयस्क/1 बच्चा": two counts of their nouns a slash apart, the second number
// read too (the noun after it is a word of its own). Only after a number, as above.
Rule countPairClass(const Numbers& n) {
  Rule noun = Rule();
  for (const char* w :
       {"दिन", "रात", "रातें",  "नाइट", "नाइट्स", "डे",     "डेज़",   "वयस्क", "बच्चे",   "बच्चा",   "बच्चों", "व्यक्ति",
        "लोग", "कमरे", "कमरा", "घंटे",   "हफ़्ते",   "सप्ताह", "महीने", "पुरुष",  "महिला", "महिलाएँ", "सीट",  "सीटें"}) {
    noun = noun | accept(w);
  }
  const Rule count = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  return classToken("cardinal", field("integer", count + accept(" ") + noun + accept("/") + count), false);
}

// "टाइप II", "ग्रेड III", "भाग IV": after a word of types, grades, classes, stages and parts a roman
// numeral of two letters or more counts, said as its number ("टाइप C", "टाइप X" are a plug's
// letter). After any other Devanagari word it is a king's or a pope's ordinal: "चार्ल्स III"
// चार्ल्स तृतीय, "लुई XIV" लुई चौदहवें, and a lone I or V too ("जॉर्ज V" जॉर्ज पंचम). After Latin the
// capitals are spelled ("World War II").
// The first reads anywhere; the second only from a word's start (first or after white space).
std::pair<Rule, Rule> romanAfterWord(const Numbers& n) {
  Pairs values, regnal;
  static const std::array<const char*, 10> kSanskrit = {"प्रथम", "द्वितीय", "तृतीय", "चतुर्थ", "पंचम",
                                                        "षष्ठ",  "सप्तम",   "अष्टम", "नवम",  "दशम"};
  for (uint64_t v = 1; v <= 30; ++v) {
    const std::string roman = romanLetters(v);
    if (roman.size() >= 2 && v <= 20) values.emplace_back(roman, std::to_string(v));
    if (roman.size() >= 2 || roman == "I" || roman == "V") regnal.emplace_back(roman, std::to_string(v));
  }
  Rule grades;
  for (const char* w : {"टाइप", "ग्रेड", "क्लास", "फेज़",    "फ़ेज़",   "फेज",   "स्टेज",  "लेवल",   "श्रेणी",  "चरण",  "कक्षा",
                        "टियर", "भाग", "खंड",   "अध्याय", "पार्ट", "सीज़न", "सीजन", "वॉल्यूम", "अनुसूची", "अनुच्छेद"})
    grades = grades | accept(w);
  // Words before which a capital is a label's letter, not a numeral ("मॉडल X", "ब्लॉक V"), and
  // words that are no name ("और I").
  Rule labels = grades;
  for (const char* w :
       {"मॉडल",    "विटामिन", "प्लान",  "ब्लॉक", "गेट",   "विंग",   "ग्रुप",  "सेक्शन", "ज़ोन", "सेक्टर", "कोच",  "सीट",  "टर्मिनल",
        "प्लेटफ़ॉर्म", "प्लेटफॉर्म", "कैटेगरी", "फ़ॉर्म", "फॉर्म", "विकल्प", "ऑप्शन", "टावर", "हॉल", "रूम",   "कमरा", "लिफ़्ट", "लिफ्ट",
        "लाइन",    "पंक्ति",    "फ़्लोर",  "फ्लोर", "पेपर",  "सेट",    "और",   "या",   "व",   "तथा",  "एवं",   "का",   "की",
        "के",       "में",       "से",     "पर",   "को",   "ने",     "है",    "हैं",    "था",  "थे"})
    labels = labels | accept(w);
  Pairs sanskrit;
  for (uint64_t v = 1; v <= 10; ++v) sanskrit.emplace_back(std::to_string(v), kSanskrit[v - 1]);
  const Rule above = compose(byteRange('1', '3') + digit(), n.cardinal) + insert("वें");
  const Rule ordinal = compose(stringMap(regnal), stringMap(sanskrit) | above);
  const Rule name = difference(plus(devanagariLetter()), labels);
  // Before a mark, a Devanagari word or the end only: "टाइप IIx" is no numeral; nor is a king's
  // before a hyphen ("I-आकार").
  return {
      nameToken(grades) + space() +
          classToken("cardinal", field("integer", compose(stringMap(values), n.cardinal)), false) +
          insert(kCommonWordUnitEnd),
      nameToken(name) + space() + classToken("ordinal", field("integer", ordinal), false) + insert(kNameNumeralEnd)};
}

Rule classifier() {
  const Numbers& n = numbers();
  const float w = 1.1f;
  const std::vector<std::pair<const char*, Rule>> parts = {
      {"cardinal", cardinalClass(n) | numberSignClass(n)}, {"ordinal", ordinalClass(n)},   {"decimal", decimalClass(n)},
      {"fraction", fractionClass(n)}, {"date", dateClass()},          {"time", timeClass(true)},
      {"duration", durationClass(n)},
      {"money", moneyClass(n, false)},       {"measure", measureClass(n, epsilon())},   {"telephone", telephoneClass(n)},
      {"electronic", electronicClass(n)}, {"whitelist", whitelistClass()}};
  const Rule digitsIn = asciiDigits();
  std::vector<Rule> classes;
  for (const auto& [name, rule] : parts) {
    // Tags written after the first byte cost nothing where the class cannot start: every class
    // is tried at every character.
    const Rule optimized = outputAfterFirstByte(optimize(compose(digitsIn, rule)));
    if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) std::fprintf(stderr, "%s %zu\n", name, optimized.numStates());
    classes.push_back(weighted(optimized, w));
  }
  // Cheaper than the word and the capitals spelled.
  const auto [afterGrade, afterName] = romanAfterWord(n);
  classes.push_back(weighted(outputAfterFirstByte(optimize(afterGrade)), w - 1));
  // Below a fraction.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, sharesClass() | ratioClass(n)))), w - 0.1f));
  // Below a span of minutes and seconds.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, colonSharesClass()))), w - 0.6f));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, classToken("cardinal", field("integer", halvesAndQuarters()), false)))),
                             w - 0.1f));
  // A name after "@" ("@राहुल"), a tag after "#" ("#प्लेटफ़ॉर्म"); elsewhere marks stay as written.
  const Rule handle = plus(devanagariLetter());
  classes.push_back(nameToken(weighted(cross("@", "एट ") + handle + star(anyOf(".,:;!?")), TokenWeights{}.word - 0.5f)));
  classes.push_back(nameToken(weighted(cross("#", "हैशटैग ") + handle, TokenWeights{}.word - 0.5f)));
  Pairs capitalNames;
  for (char c = 'A'; c <= 'Z'; ++c) capitalNames.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
  const Rule letterNames = stringMap(capitalNames);
  // "L-आकार", "T-शर्ट": a capital hyphened to a Devanagari word says its name.
  classes.push_back(nameToken(weighted(letterNames + accept("-") + plus(devanagariLetter()) + star(anyOf(".,:;!?") | accept("।")),
                                       TokenWeights{}.word - 0.5f)));
  // "4 x AA बैटरी", "2 x USB": a small count, a spaced x and a name in capitals are so many of that
  // thing, the x unsaid ("2 x 36W" is so many times a measure).
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                 digitsIn, classToken("cardinal", field("integer", compose(nonZeroDigit() + optional(digit()), n.cardinal)), false) +
                                               erase(plus(accept(" ")) + (accept("x") | accept("X") | accept("\xC3\x97")) + plus(accept(" "))) +
                                               insert(" ") + nameToken(letterNames + repeat(insert(" ") + letterNames, 0, 5))))),
                             w));
  // "स्कोर: 325/6", "325/6 (50 ओवर)": a cricket side's runs for its wickets (ten at most) after the
  // word of the score or before its overs, said with पर, not as a fraction.
  {
    const Rule runs = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
    const Rule wickets = compose(digit() | accept("10"), n.cardinal);
    const Rule score = runs + cross("/", " पर ") + wickets;
    const Rule overCount = compose(nonZeroDigit() + optional(digit()), n.cardinal) +
                           optional(cross(".", " दशमलव ") + compose(digit(), n.cardinal));
    const Rule overs = cross(" (", " (") + overCount + accept(" ओवर") + accept(")");
    Rule scoreWord = Rule();
    for (const char* w : {"स्कोर", "स्कोर:", "स्कोरकार्ड:"}) scoreWord = scoreWord | accept(w);
    classes.push_back(weighted(nameToken(scoreWord) + space() + classToken("cardinal", field("integer", score + optional(overs)), false),
                               TokenWeights{}.word - 0.5f));
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, classToken("cardinal", field("integer", score + overs), false)))),
                               w - 0.5f));
  }
  // "लिफ़्ट G से", "ब्लॉक C में", "विटामिन D की": a capital standing alone between two words in
  // Devanagari, or after one and before a mark, is a label, said by its name; after a number ("कमरा 585 A", "5 M USD")
  // or beside a mark ("A + B", "C++") it stays as written.
  {
    Pairs names;
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
    const Rule word = nameToken(plus(devanagariLetter()));
    // A mark glued after the word ("ग्रेड A मिला।") or the capital ("ब्लॉक C, पंक्ति 14") closes it too.
    const Rule marks = anyOf(",;:!?") | accept("।");
    const Rule marked = nameToken(plus(devanagariLetter()) + star(marks));
    classes.push_back(
        weighted(word + space() + nameToken(stringMap(names)) + space() + marked, 3 * TokenWeights{}.word - 0.5f));
    classes.push_back(
        weighted(word + space() + nameToken(stringMap(names) + plus(marks)), 2 * TokenWeights{}.word - 0.5f));
  }
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, perWordClass(n)))), w));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, countPairClass(n)))), w));
  // A number hyphened to a word is read in the word it is part of.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, compoundClass(n)))), TokenWeights{}.word - 0.5f));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, identifierClass(n)))), w));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, shapeClass(n)))), w - 0.2f));
  classes.push_back(optimize(compose(digitsIn, nauticalClass(n))));
  classes.push_back(optimize(compose(digitsIn, calibreClass(n))));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, coordinateClass(n)))), w - 0.1f));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, plusAndApertureClass(n)))), w));
  // Dearer than a measure ("5A", "10kg") and a version that read the same text.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, serialClass(n)))), w + 0.7f));
  // Dearer than a date or an address that reads the same text.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, versionClass(n)))), w + 0.5f));
  // Below a word and a decimal.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, namedVersionClass(n)))),
                             TokenWeights{}.word + w - 0.05f));
  // "(+12%)": a rise of so many percent, its sign said (below a thousand, with up to two decimals,
  // which keeps the rule small).
  const Rule percent = numberMap(0, 999, 0, cardinalWords) +
                       optional(cross(".", " दशमलव ") + compose(repeat(digit(), 1, 2), n.digits));
  const Rule rise = classToken("measure", field("quantity", cross("+", "प्लस ") + percent) + insert(" ") +
                                              field("units", cross("%", "प्रतिशत")),
                               true);
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, rise))), w));
  // "18+", "3+ वर्ष", "100+ देशों": an age or a count and more, its plus said. Only a word that is
  // no Latin one, a mark or the end may follow, so that sums and codes ("2+3", "5+12A+5") keep
  // their readings.
  const Rule atLeast = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit() | accept(","), 0, 8), n.positive) +
                                                                   cross("+", " प्लस")),
                                  false);
  // Cheaper than a number and a run of marks ("18+!"), which it would tie.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, atLeast))) + insert(kCommonWordUnitEnd), w - 0.5f));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, scientificClass(n)))), w - 0.2f));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, scaledMeasureClass(n)))), w));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, isbnClass(n)))), TokenWeights{}.word + w - 0.3f));
  // "NPK 19:19:19", "10-26-26 NPK": a fertiliser's grade beside its name, its three shares one
  // after another (no time of day, no date).
  {
    const Rule share = numberMap(0, 99, 0, cardinalWords);
    const Rule joint = cross("-", " ") | cross(":", " ");
    const Rule grade = nameToken(share + joint + share + joint + share);
    const Rule npk = nameToken(accept("NPK") | accept("N-P-K") | accept("एनपीके"));
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, (npk + space() + grade) | (grade + space() + npk)))),
                               TokenWeights{}.word + 0.5f));
  }
  // "24-bit", "32-bit/384kHz": a sample's bits, the slash to its rate unsaid.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                 digitsIn, classToken("measure",
                                                      field("quantity", numberMap(1, 64, 0, cardinalWords)) +
                                                          erase(accept("-bit") | accept(" bit")) + insert(" ") +
                                                          field("units", insert("बिट")) + optional(erase("/")),
                                                      true)))),
                             w));
  // "करंट 120 A", "2.5 A": the capital alone after a number is एम्पियर after a word of current or
  // with decimals; elsewhere it may be a section ("कक्षा 5 A").
  {
    Rule current = Rule();
    for (const char* cue : {"करंट", "करेंट", "फ़्यूज़", "फ्यूज़", "फ्यूज", "एमसीबी", "MCB", "current", "Current"}) {
      current = current | accept(cue);
    }
    // Up to four digits and three decimals: a class tried at every number stays small.
    const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal) | cross("0", kHindi[0]);
    const Rule decimal = whole + cross(".", " दशमलव ") + compose(repeat(digit(), 1, 3), n.digits);
    const Rule amps = classToken("measure", field("quantity", whole | decimal) + space() + field("units", cross("A", "एम्पियर")), true);
    const Rule decimalAmps = classToken("measure", field("quantity", decimal) + space() + field("units", cross("A", "एम्पियर")), true);
    // As after the units that are words: no Latin letter glued after it ("5 Amps").
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                   digitsIn, ((nameToken(current) + space() + amps) | decimalAmps) + insert(kCommonWordUnitEnd)))),
                               w));
    // "0.1 M HCl", "2 M घोल": a molar solution, before the formula or the word of what it is.
    const Rule formula = byteRange('A', 'Z') + star(letter() | digit());
    const Rule solute = compose(difference(formula, plus(byteRange('A', 'Z'))), formula) |
                        accept("घोल") | accept("विलयन");
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                   digitsIn, classToken("measure", field("quantity", whole | decimal) + space() +
                                                                       field("units", cross("M", "मोलर")),
                                                        true) +
                                                 space() + nameToken(solute)))),
                               w));
  }
  // "फ़ॉन्ट साइज़ 48 pt", "font 12 pt": after a word of type a point is the type's, not a pint.
  {
    Rule type = Rule();
    for (const char* cue : {"फ़ॉन्ट", "फॉन्ट", "साइज़", "साइज", "font", "Font", "size", "Size"}) type = type | accept(cue);
    const Rule size = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal) + optional(cross(".5", " दशमलव पाँच"));
    const Rule points = classToken("measure", field("quantity", size) + space() + field("units", cross("pt", "पॉइंट")), true);
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                   digitsIn, nameToken(type) + space() + points + insert(kCommonWordUnitEnd)))),
                               w));
  }
  // "₹32 प्रति kg", "प्रति km": a unit written after प्रति without a number is said by its name.
  // Units that are common words ("in", "m") stay as written there.
  {
    Pairs per;
    for (const auto& [written, spoken] : perUnits()) {
      const unsigned char first = static_cast<unsigned char>(written[0]);
      if (first < 0x80 && std::isalpha(first) != 0 && !isCommonWordUnit(written)) per.emplace_back(written, spoken);
    }
    classes.push_back(weighted(nameToken(accept("प्रति")) + space() + nameToken(stringMap(per)), TokenWeights{}.word));
  }
  // "km 112", "किमी 112": a road's kilometre stone, the unit before its number.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                 digitsIn, nameToken(stringMap({{"km", "किलोमीटर"}, {"Km", "किलोमीटर"}, {"KM", "किलोमीटर"},
                                                                {"किमी", "किलोमीटर"}, {"कि.मी.", "किलोमीटर"}})) +
                                               space() + classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal)), false)))),
                             w));
  // "6a+", "7b+": a climbing grade's plus is said.
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                 digitsIn, nameToken(compose(nonZeroDigit() + optional(digit()), n.cardinal) + insert(" ") +
                                                     stringMap({{"a", "ए"}, {"b", "बी"}, {"c", "सी"}}) + cross("+", " प्लस"))))),
                             w));
  // "#FF5733": a colour's three or six hexadecimal characters (a digit among them, or six
  // capitals) one by one, the letters by their names.
  {
    Pairs hex;
    for (char c = '0'; c <= '9'; ++c) hex.emplace_back(std::string(1, c), kHindi[static_cast<size_t>(c - '0')]);
    for (char c = 'a'; c <= 'f'; ++c) {
      hex.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'a')]);
      hex.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), kLetters[static_cast<size_t>(c - 'a')]);
    }
    const Rule hexChar = digit() | byteRange('a', 'f') | byteRange('A', 'F');
    const Rule shape = compose(repeat(hexChar, 3, 3) | repeat(hexChar, 6, 6),
                               (star(hexChar) + digit() + star(hexChar)) | repeat(byteRange('A', 'F'), 6, 6));
    const Rule colour = cross("#", "हैश ") + compose(shape, stringMap(hex) + star(insert(" ") + stringMap(hex)));
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, nameToken(colour)))), w));
  }
  // "27\" मॉनिटर", "6.5\" स्क्रीन": a straight quote glued to a size of up to three digits is its
  // inches; the same number between two quotes stays quoted ("\"100\"").
  {
    const Rule size =
        compose(repeat(digit(), 1, 3), n.cardinal) + optional(cross(".", " दशमलव ") + compose(plus(digit()), n.digits));
    const Rule inches =
        classToken("measure", field("quantity", size) + insert(" ") + field("units", cross("\"", "इंच")), true);
    const Rule quoted = nameToken(accept("\"") + compose(repeat(digit(), 1, 3), n.cardinal) + accept("\""));
    // "5'10\"": a height in feet and inches up to eleven (a lap's "1'05\"" stays a span).
    const Rule feet =
        (cross("1", "एक फुट") | (compose(byteRange('2', '9'), n.cardinal) + insert(" फीट"))) + erase("'") + insert(" ");
    const Rule height =
        classToken("measure",
                   field("quantity", feet + compose(nonZeroDigit() | accept("10") | accept("11"), n.cardinal)) +
                       insert(" ") + field("units", cross("\"", "इंच")),
                   true);
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, inches | quoted | height))), w));
  }
  Rule beside;
  // "DL 3C AB 1234", "MH-12-AB-1234", "KA01MJ4567": a vehicle's registration, its letters by their
  // names, its district as a number ("01" one by one) and its last four digits one by one.
  {
    Pairs letters, digits;
    for (char c = 'A'; c <= 'Z'; ++c) letters.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
    for (char c = '0'; c <= '9'; ++c) digits.emplace_back(std::string(1, c), kHindi[static_cast<size_t>(c - '0')]);
    const Rule letter = stringMap(letters), oneDigit = stringMap(digits);
    const Rule sep = optional(erase(accept(" ") | accept("-"))) + insert(" ");
    const Rule district = (numberMap(1, 99, 0, cardinalWords) | (cross("0", kHindi[0]) + insert(" ") + oneDigit)) + optional(insert(" ") + letter);
    const Rule series = letter + repeat(insert(" ") + letter, 0, 2);
    const Rule plate = letter + insert(" ") + letter + sep + district + sep + series + sep + oneDigit + repeat(insert(" ") + oneDigit, 3, 3);
    beside = weighted(nameToken(optimize(plate) + star(accept("।") | anyOf(",.!;"))), w - 0.2f);
  }
  // "B+ रक्त समूह", "ब्लड ग्रुप O-": a blood group beside a word of blood is पॉज़िटिव or नेगेटिव ("B+
  // ग्रेड" is a grade).
  {
    const Rule group = stringMap({{"A", "ए"}, {"B", "बी"}, {"AB", "ए बी"}, {"O", "ओ"}}) +
                       (cross("+", " पॉज़िटिव") | cross("+ve", " पॉज़िटिव") | cross("-", " नेगेटिव") | cross("-ve", " नेगेटिव") |
                        cross("\xE2\x88\x92", " नेगेटिव"));
    Rule blood = Rule();
    for (const char* b : {"रक्त", "ब्लड", "खून", "ग्रुप", "समूह", "डोनर", "यूनिट"}) blood = blood | accept(b);
    const Rule marks = star(accept("।") | anyOf(",.!;:"));
    beside = beside | weighted(nameToken(group) + space() + nameToken(blood + marks), TokenWeights{}.word - 0.5f) |
             weighted(nameToken(blood + optional(accept(":"))) + space() + nameToken(group + marks), TokenWeights{}.word - 0.5f);
  }
  // "22K सोना", "18KT हॉलमार्क": gold's fineness in carats beside a word of gold or jewellery ("22K
  // फ़ॉलोअर्स" are thousands). The word is passed through, which the weight counts.
  {
    Pairs fineness;
    for (uint64_t v : {9, 14, 18, 20, 22, 23, 24}) fineness.emplace_back(std::to_string(v), cardinalWords(v) + " कैरेट");
    const Rule karat = nameToken(stringMap(fineness) + erase(accept("K") | accept("k") | accept("KT") | accept("kt") | accept("Kt")));
    Rule gold = Rule();
    for (const char* g : {"सोना", "सोने", "सोनी", "गोल्ड", "हॉलमार्क", "हॉलमार्क्ड", "हॉलमार्किंग", "ज्वेलरी", "ज्वैलरी", "गहना", "गहने",
                          "आभूषण", "आभूषणों", "चेन", "अंगूठी", "अंगूठियाँ", "कंगन", "झुमके", "मंगलसूत्र"}) {
      gold = gold | accept(g);
    }
    const Rule cue = nameToken(gold + star(accept("।") | anyOf(",.!;")));
    beside = beside | weighted((karat + space() + cue) | (cue + space() + karat), TokenWeights{}.word - 0.5f);
  }
  // "फ़ॉर्म 4A", "प्लेटफ़ॉर्म 4A", "धारा 144A": a number and a capital glued to it after a word of what
  // is numbered are its designation, the capital said by its name ("2A करंट" stays amperes).
  {
    Rule numbered = Rule();
    for (const char* d : {"फ़ॉर्म", "फॉर्म", "प्लेटफ़ॉर्म", "प्लेटफॉर्म", "सेक्टर", "धारा", "अनुच्छेद", "खंड", "कमरा", "कमरे", "कक्ष",
                          "कक्षा", "गेट", "सीट", "फ़्लैट", "फ्लैट", "ब्लॉक", "वार्ड", "बेड", "हॉल", "कोच", "बर्थ", "टर्मिनल",
                          "रूट", "मकान", "प्लॉट", "गली", "सेक्शन", "नियम", "पृष्ठ", "पेज", "बूथ", "स्टॉल", "काउंटर", "केबिन",
                          "विंग", "टावर", "लेन", "पॉकेट", "फ़ेज़", "फेज", "चरण", "स्तर", "लेवल", "कोर्ट", "Form", "Gate"}) {
      numbered = numbered | accept(d);
    }
    Pairs capitals;
    for (char c = 'A'; c <= 'Z'; ++c) capitals.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
    const Rule designation = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal) + insert(" ") + stringMap(capitals);
    beside = beside | weighted(nameToken(numbered + optional(accept(":"))) + space() +
                                   nameToken(designation + star(accept("।") | anyOf(",.!;"))),
                               TokenWeights{}.word - 0.5f);
  }
  // "जर्मन A1 कोर्स", "लेवल B2", "C1 परीक्षा": a language's level on the European scale is said
  // with the English number, as learners say it (ए वन); only after a language's name or a word of
  // the level, or before such a word ("A1 सड़क", "विटामिन B1" keep the Hindi number).
  {
    const Rule level = stringMap({{"A1", "ए वन"}, {"A2", "ए टू"}, {"B1", "बी वन"}, {"B2", "बी टू"}, {"C1", "सी वन"}, {"C2", "सी टू"}});
    Rule course = Rule(), language = Rule();
    for (const char* w : {"लेवल", "स्तर", "कोर्स", "परीक्षा"}) course = course | accept(w);
    for (const char* w : {"जर्मन", "अंग्रेज़ी", "अंग्रेजी", "इंग्लिश", "फ़्रेंच", "फ्रेंच", "फ़्रांसीसी", "फ्रांसीसी", "स्पेनिश", "स्पैनिश",
                          "इतालवी", "रूसी", "पुर्तगाली", "डच", "जापानी", "चीनी", "कोरियाई", "अरबी", "हिंदी", "हिन्दी", "German",
                          "English", "French", "Spanish"}) {
      language = language | accept(w);
    }
    const Rule marks = star(accept("।") | anyOf(",.!;"));
    beside = beside | weighted(nameToken(((course | language) + optional(accept(":")))) + space() + nameToken(level + marks),
                               TokenWeights{}.word - 0.5f) |
             weighted(nameToken(level) + space() + nameToken(course + marks), TokenWeights{}.word - 0.5f);
  }
  // "RAL 9010", "NCS S 2010-Y30R", "Pantone 19-4052": a colour by a standard's number is a code,
  // no amount nor range: its digits one by one, a hue's share of the second hue a number, the
  // hyphen unsaid.
  {
    Pairs digits, hues;
    for (char c = '0'; c <= '9'; ++c) digits.emplace_back(std::string(1, c), kHindi[static_cast<size_t>(c - '0')]);
    for (char c : std::string("YRBGN")) hues.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
    const Rule sp = insert(" ");
    const Rule one = stringMap(digits);
    const Rule four = one + repeat(sp + one, 3, 3);
    const Rule hueLetter = compose(anyOf("YRBG"), stringMap(hues));
    const Rule share = sp + compose(nonZeroDigit() + digit(), n.cardinal) + sp;
    const Rule hue = (hueLetter + optional(share + hueLetter)) | compose(accept("N"), stringMap(hues));
    const Rule nuance = four + erase("-") + sp;
    const Rule marks = star(accept("।") | anyOf(",.!;"));
    const Rule ncsS = cross("S", std::string(kLetters['S' - 'A']));
    const Rule ncs = (optional(nameToken(accept("NCS")) + space()) + nameToken(ncsS) + space() + nameToken(nuance + hue + marks)) |
                     nameToken(ncsS + sp + nuance + hue + marks);
    const Rule ral = nameToken(accept("RAL")) + space() + nameToken(four + marks);
    const Rule pantone = nameToken(accept("Pantone") | accept("PANTONE")) + space() + nameToken(one + sp + one + erase("-") + sp + four + marks);
    // "DOT 2324": a tyre's date code, its week and year, digit by digit too.
    const Rule dot = nameToken(accept("DOT") + optional(accept(":"))) + space() + nameToken(four + marks);
    beside = beside | weighted(ncs | ral | pantone | dot, TokenWeights{}.word - 0.5f);
  }
  // One branch for them all: its tags written only where one of them can start.
  classes.push_back(outputAfterFirstByte(optimize(compose(digitsIn, beside))));
  // Zones alone, "(IST)", and scores.
  classes.push_back(weighted(nameToken(stringMap(zoneNames())), w));
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, scoreClass()))), w));
  const Rule ranges = rangeClass(n);
  classes.push_back(weighted(outputAfterFirstByte(optimize(compose(digitsIn, ranges))), w));
  // The danda ends a sentence like a full stop: a mark of its own, so that "25।" is read. Joined
  // to the token before it, it carries a marker that tells the post-processor to join it again.
  const Rule danda = accept("।") | accept("॥");
  classes.push_back(nameToken(weighted(insert(kJoinBefore) + danda, 2.1f)));
  // "(1835)", "(1869–1948)": a year or a span of years alone in brackets, as a coin's, a book's or a
  // life's is given, said as a year (अठारह सौ पैंतीस); the brackets are kept as written.
  {
    const Rule year = compose(accept("1") + byteRange('1', '9') + repeat(digit(), 2, 2), yearNumber());
    const Rule dash = cross("-", " से ") | cross("\xE2\x80\x93", " से ");
    classes.push_back(weighted(outputAfterFirstByte(optimize(compose(
                                   digitsIn, nameToken(accept("(") + year + optional(dash + year) + accept(")"))))),
                               w));
  }
  // "4471#", "*123#": keys pressed on a telephone, cheaper than the number a sign follows.
  classes.push_back(
      weighted(outputAfterFirstByte(optimize(compose(digitsIn, keypadKeys(n.digits, "स्टार", "हैश")))), w - 1));
  // "+85 °C", "± 0.05 mm": a measure's sign said.
  const Rule measureSign = minusSign() | cross("+", "प्लस ") | (cross("±", "प्लस माइनस ") + optionalSpace());
  const Rule signedClasses =
      weighted(optimize(compose(digitsIn, negativeCardinalClass(n) | negativeDecimalClass(n) |
                                              negativeFractionClass(n) | measureClass(n, measureSign) | moneyClass(n, true))),
               w);
  // After white space the danda keeps its space: cheaper than the joined one.
  // "+₹217.50", "+2.3 अंकों": a plus sign at the start of an amount or a number is said.
  const Rule plus = nameToken(weighted(cross("+", "प्लस"), TokenWeights{}.punct - 0.1f)) + insert(kSignBefore);
  // A sign standing alone between white space is said: "₹1,150 + 18%" प्लस, "6 फ़ीट × 3 फ़ीट" गुणा.
  // A letter x standing alone before a number is a size's बाई, as "10 x 20 ft" is read ("29 इंच x 29 इंच").
  // "A4 = 440 Hz", "1 इंच = 2.54 सेमी": an equals sign between values is बराबर ("a = b" keeps its mark).
  // "2 रात + खाना", "₹4,999 + GST": before a word in Devanagari or an abbreviation in capitals it is
  // said too, but not before a conjunction ("+ और -" names the marks). The word is passed through,
  // which the weight counts.
  const Rule conjunction = accept("और") | accept("या") | accept("तथा") | accept("व");
  const Rule marks = star(accept("।") | anyOf(",.!;:?"));
  const Rule saidPlus = nameToken(cross("+", "प्लस")) + space();
  const Rule lonePlus =
      weighted(saidPlus + nameToken(difference(builder::plus(devanagariLetter()), conjunction) + marks),
               TokenWeights{}.punct + TokenWeights{}.word - 1) |
      weighted(saidPlus + nameToken(repeat(byteRange('A', 'Z'), 2, 5) + marks), TokenWeights{}.punct - 0.04f);
  const Rule lone = nameToken(weighted(cross("+", "प्लस") | cross("×", kLoneTimes) | cross("x", "बाई") |
                                           cross("X", "बाई") | cross("=", "बराबर"),
                                       TokenWeights{}.punct - 0.05f)) +
                    insert(kLoneSign);
  return hindiSentence(unionOf(classes), signedClasses | plus | lone | lonePlus | nameToken(weighted(danda, 2)) |
                                             weighted(outputAfterFirstByte(optimize(afterName)), w - 1));
}

// --- verbalizer ----------------------------------------------------------------------------

Rule verbalizerClasses() {
  const Rule v = fieldValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const auto f = [&](const char* name) { return verbalizeField(name, v); };
  const Rule sp = insert(" ");
  return unionOf({
      verbalizeBlock("cardinal", f("integer") + marker),
      verbalizeBlock("ordinal", f("integer") + marker),
      verbalizeBlock("decimal", ((optional(f("integer_part") + sp) + insert("दशमलव ") + f("fractional_part") +
                                  optional(sp + f("quantity"))) |
                                 (f("integer_part") + sp + f("quantity"))) +
                                    marker),
      fractionVerbalizer(" और ", " बटा "),
      verbalizeBlock("date", (dayMonthYear() | (f("year") + optional(sp + f("era")))) + marker),
      verbalizeBlock("time", ((f("hours") + insert(" बजे")) |
                              (f("hours") + insert(" बजकर ") + f("minutes") + insert(" मिनट") +
                               optional(sp + f("seconds") + insert(" सेकंड")))) +
                                 optional(sp + f("suffix")) + optional(sp + f("zone")) + marker),
      verbalizeBlock("money", ((f("integer_part") + optional(sp + f("quantity")) + sp + f("currency_maj") +
                                optional(sp + f("fractional_part") + sp + f("currency_min"))) |
                               (verbalizeField("currency_maj", erase(v)) + f("fractional_part") + sp +
                                f("currency_min"))) +
                                  optional(sp + f("per")) + marker),
      verbalizeBlock("measure", joinedFields(" ")),
      verbalizeBlock("telephone", joinedFields(" ")),
      electronicVerbalizer(" एट "),
  });
}

Pairs acronymsSaidAsWords() {
  return {{"NASA", "नासा"},     {"ISRO", "इसरो"},      {"FIDE", "फ़िडे"},      {"FIFA", "फ़ीफ़ा"},   {"UNESCO", "यूनेस्को"},
          {"UNICEF", "यूनिसेफ़"}, {"NATO", "नाटो"},      {"SEBI", "सेबी"},      {"NABARD", "नाबार्ड"}, {"AIIMS", "एम्स"},
          {"SAARC", "सार्क"},    {"ASEAN", "आसियान"},   {"OPEC", "ओपेक"},     {"BHEL", "भेल"},       {"GAIL", "गेल"},
          {"NEET", "नीट"},       {"COVID", "कोविड"},    {"RADAR", "रडार"},    {"LASER", "लेज़र"},     {"SONAR", "सोनार"},
          {"AYUSH", "आयुष"},     {"NITI", "नीति"}};
}

// What a word passed through is said as. An abbreviation in Latin capitals standing apart from
// other letters and digits ("UPI", "DGCA", "(AC)", "NPK") is said letter by letter by the letters'
// names, a code of capitals and digits ("VU2ABC", "CR2032") with its digits one by one, and so is
// "pH"; other words in lower or mixed case ("iPhone"), single letters (see the classifier) and runs
// that start with a digit stay as written, as do runs of seven letters or more and the English
// words shops write in capitals.
SaidRun saidRun() {
  Pairs names;
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(std::string(1, c), kLetters[static_cast<size_t>(c - 'A')]);
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(std::string(1, c), kHindi[static_cast<size_t>(c - '0')]);
  const Rule capital = byteRange('A', 'Z');
  const Rule alnum = letter() | digit();
  Rule words = Rule();
  for (const char* w : {"SALE", "FREE", "NEW", "OFF", "OFFER", "SAVE", "BEST", "HOT", "TOP", "BIG", "BUY", "GET",
                        "NOW", "ONLY", "STOP", "EXIT", "PUSH", "PULL", "OPEN", "DANGER", "NOTE", "YES", "NO", "THE",
                        "AND", "FOR", "WITH", "LIVE", "HOME", "SHOP", "MENU", "LOGIN", "ENTER", "CLICK", "HERE",
                        "COMBO", "MEGA", "SUPER", "EXTRA", "MAX", "PRO", "PLUS", "MINI"}) {
    words = words | accept(w);
  }
  // Abbreviations said as words, as Hindi speakers say them ("ISRO" इसरो, not आई एस आर ओ).
  const Rule saidAsWords = stringMap(acronymsSaidAsWords());
  const Rule letters = difference(repeat(capital, 2, 6), words | inputSide(saidAsWords));
  // Capitals with digits among them, a capital first, two capitals at least: "H2SO4", "VU2ABC".
  const Rule code = compose(compose(capital + star(capital | digit()), star(digit()) + capital + star(digit()) + capital + star(capital | digit())),
                            star(alnum) + digit() + star(alnum));
  const Rule shapes = optimize(letters | compose(code, repeat(alnum, 3, 10)));
  const Rule spelled = compose(shapes, stringMap(names) + star(insert(" ") + stringMap(names)));
  // "pH" is said by its letters' names, as the capitals are.
  const Rule ph = cross("pH", std::string(kLetters[15]) + " " + kLetters[7]);
  const Rule kept = difference(plus(alnum), shapes | inputSide(saidAsWords) | accept("pH"));
  return SaidRun{spelled, spelled | saidAsWords | ph | kept};
}

Rule spokenWord() {
  const Rule alnum = letter() | digit();
  const auto [spelled, run] = saidRun();
  const Rule between = difference(anyByte(), alnum);
  // "NH-48": the hyphen that joins the capitals to a number read after them is not said.
  const Rule last = (run + star(between)) | weighted(spelled + erase("-"), -0.01f);
  return optimize(star(between) + optional(star(run + plus(between)) + last));
}

}  // namespace

std::vector<Archive> buildHindi() {
  return {{"hi_classify.fst", builder::finish(classifier())},
          {"hi_verbalize.fst",
           builder::finish(optimize(verbalizeBlock("tokens", verbalizerClasses() | verbalizeField("name", spokenWord()))))},
          {"hi_postprocess.fst", builder::finish(postProcessor())}};
}

}  // namespace normwright::grammar::compiler
