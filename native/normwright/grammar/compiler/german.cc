// German grammars. Numbers are read as separate lower-case words ("zwei tausend drei",
// "sieben und neunzig"), ordinals in the masculine nominative ("vierter"), currencies and units
// after the amount, dates as "zweiter märz zwei tausend drei", times as "elf uhr dreißig".

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;

// A word as written in small letters, with a capital first and in capitals; a first umlaut takes
// its capital too ("öffnungs" Öffnungs), which the kit's ASCII forms leave out.
std::vector<std::string> germanCaseVariants(std::string_view lower) {
  auto out = caseVariants(lower);
  for (const auto& [small, capital] : std::vector<std::pair<std::string, std::string>>{{"ä", "Ä"}, {"ö", "Ö"}, {"ü", "Ü"}}) {
    if (lower.substr(0, small.size()) == small) out.push_back(capital + std::string(lower.substr(small.size())));
  }
  return out;
}

const std::array<const char*, 20> kUnits = {
    "null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn",
    "elf", "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
const std::array<const char*, 10> kTens = {"", "", "zwanzig", "dreißig", "vierzig",
                                           "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
// Scales from a million up: singular and plural.
const std::array<std::pair<const char*, const char*>, 5> kScales = {{{"million", "millionen"},
                                                                     {"milliarde", "milliarden"},
                                                                     {"billion", "billionen"},
                                                                     {"billiarde", "billiarden"},
                                                                     {"trillion", "trillionen"}}};

// `final`: a closing 1 is "eins" ("ein hundert eins"), before a scale or "und" it is "ein".
std::string below100(uint64_t n, bool final) {
  if (n == 1) return final ? "eins" : "ein";
  if (n < 20) return kUnits[n];
  const uint64_t u = n % 10;
  if (u == 0) return kTens[n / 10];
  return std::string(u == 1 ? "ein" : kUnits[u]) + " und " + kTens[n / 10];
}

std::string below1000(uint64_t n, bool final) {
  const uint64_t h = n / 100, r = n % 100;
  std::string out;
  if (h > 0) out = std::string(h == 1 ? "ein" : kUnits[h]) + " hundert";
  if (r > 0) out += (out.empty() ? "" : " ") + below100(r, final);
  return out;
}

std::string group(uint64_t v, int level) {
  if (level == 0) return below1000(v, true);
  if (level == 1) return below1000(v, false) + " tausend";
  const auto& [one, many] = kScales[static_cast<size_t>(level - 2)];
  // Before a plural scale a closing 1 stays "eins": "drei hundert eins milliarden".
  return v == 1 ? after("eine ", one) : below1000(v, true) + " " + many;
}

std::string cardinalWords(uint64_t n) { return n == 0 ? "null" : groupWords(n, {3}, group); }

// A space between the parts of one thing ("3,4 Mio.", "0171 2345678"), no-break ones too.
Rule blank() { return accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF"); }

// Years 1100-1999 in hundreds ("neunzehn hundert vier und neunzig"), others as cardinals.
std::string yearWords(uint64_t y) {
  if (y >= 1100 && y < 2000) {
    const std::string hundreds = std::string(kUnits[y / 100]) + " hundert";
    return y % 100 == 0 ? hundreds : hundreds + " " + below100(y % 100, true);
  }
  return cardinalWords(y);
}

// Rewrites the last word of a reading through `last` (the words before it are copied).
Rule lastWord(const std::vector<std::pair<std::string, std::string>>& last) {
  return optimize(optional(star(anyByte()) + accept(" ")) + stringMap(last));
}

// The last word of a number with `ending` after "t" (units) or "st" (tens and scales), beyond the
// irregular forms `last` starts with: "zwei" zweiter, "zwanzig" zwanzigster, "hundert" hundertstel.
Rule withEnding(std::vector<std::pair<std::string, std::string>> last, std::string_view ending) {
  for (int n = 2; n < 20; ++n) {
    if (n == 3 || n == 7 || n == 8) continue;
    last.emplace_back(kUnits[n], after(kUnits[n], "t") + std::string(ending));
  }
  for (int t = 2; t < 10; ++t) last.emplace_back(kTens[t], after(kTens[t], "st") + std::string(ending));
  for (const auto& [one, many] : kScales) {
    std::string stem(one);  // "milliarde" to "milliard"
    if (stem.back() == 'e') stem.pop_back();
    last.emplace_back(one, stem + "st" + std::string(ending));
    last.emplace_back(many, stem + "st" + std::string(ending));
  }
  return lastWord(last);
}

// "zwei" to "zweiter", "zwanzig" to "zwanzigster" ...
Rule ordinalize() {
  return withEnding({{"null", "nullter"}, {"eins", "erster"}, {"drei", "dritter"}, {"sieben", "siebter"},
                     {"acht", "achter"}, {"hundert", "hundertster"}, {"tausend", "tausendster"}},
                    "er");
}

// "drei" to "drittel", "hundert" to "hundertstel"; halves are handled apart.
// A closing "eins" after other words is "erstel" ("ein hundert erstel"); alone, "eintel".
Rule denominatorize() {
  const Rule others = withEnding({{"drei", "drittel"}, {"sieben", "siebtel"}, {"acht", "achtel"},
                                  {"hundert", "hundertstel"}, {"tausend", "tausendstel"}},
                                 "el");
  return optimize(others | cross("eins", "eintel") |
                  (star(anyByte()) + accept(" ") + cross("eins", "erstel")));
}

// A denominator's words ("drittel", "ein hundert erstel"). A scale alone keeps its "ein" after a
// numerator of one ("ein ein hundertstel") and drops it after more ("drei hundertstel", "drei
// millionstel"); a part is neuter ("ein millionstel").
Rule denominatorWords(const Rule& cardinal, bool many) {
  Pairs scales;
  Rule powers;
  for (const auto& [digits, said] : Pairs{{"100", "hundertstel"},
                                          {"1000", "tausendstel"},
                                          {"1000000", "millionstel"},
                                          {"1000000000", "milliardstel"}}) {
    scales.emplace_back(digits, many ? said : "ein " + said);
    powers = powers | accept(digits);
  }
  return optimize(compose(difference(noLeadingZero(), accept("2") | powers), compose(cardinal, denominatorize())) |
                  stringMap(scales));
}

Rule digitWords() {
  return spellDigits({kUnits.begin(), kUnits.begin() + 10}, " ");
}

struct Numbers {
  Rule number;        // digits without leading zeros (up to 21) to words
  Rule wholeIn;       // digits as written (thousands groups allowed) to plain digits
  Rule cardinal;      // a written whole number to words, "0" included
  Rule ein;           // as cardinal, but a lone 1 is "ein"
  Rule einPositive;   // as ein, without "0"
  Rule digits;        // digit by digit
  Rule fraction;      // digits after the decimal comma, one word each
};

// `groups`: how many groups of three digits are read (7: below 10^21).
Numbers numbers(size_t groups) {
  Numbers n;
  n.number = groupedNumber(spacedGroups(std::vector<int>(groups, 3), group));
  // Thousands separators are optional at every group boundary: one path for plain and grouped
  // digits keeps every rule that reads numbers small.
  const Rule separator = erase(accept(".") | accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF") |
                               accept("\xE2\x80\x89"));
  n.wholeIn = optimize(nonZeroDigit() + repeat(digit(), 0, 2) + star(optional(separator) + repeat(digit(), 3, 3)));
  const Rule zero = cross("0", "null");
  n.cardinal = optimize(compose(n.wholeIn, n.number) | zero);
  const Rule many = compose(difference(inputSide(n.wholeIn), accept("1")), compose(n.wholeIn, n.number));
  n.einPositive = optimize(cross("1", "ein") | many);
  n.ein = optimize(n.einPositive | zero);
  n.digits = digitWords();
  n.fraction = n.digits;
  return n;
}

// After a version word or number with points: no date comes next (see versionWord); and before a
// version's reading that may only come there.
const char kVersion[] = "\xFF";
const char kNeedsVersion[] = "\xFD";
// After a range of years: no noun comes next ("1500-2000 Teilnehmer" counts).
const char kYears[] = "\xC1";
// Around a token that must neither begin the text nor be followed by anything.
const char kNotFirst[] = "\xFC";
const char kLast[] = "\xF7";
// After a token that a number must follow after white space ("Sa" in "Sa 8–13 Uhr"); the seam
// filter passes its first byte nowhere else.
const char kBeforeNumber[] = "\xC0\x80";
// After "Fr." that must be followed by hours ("Fr. 9–12 Uhr"), not an amount; before "So." or
// "Do." that must come after a comma.
const char kBeforeHours[] = "\xC0\x81";
const char kAfterComma[] = "\xC0\x82";
// Before "Fr." the day: no number before it ("12 Fr. am Tag" are francs).
const char kNotAfterNumber[] = "\xC0\x83";
// After a sign comparing a number: the number comes next, glued or after a space.
const char kComparedNumber[] = "\xC0\x85";
// Before the end of the text, a mark or a word in small letters ("um 9.30 im Büro").
const char kBeforeSmall[] = "\xC0\x88";
// After a number after white space ("S. 45 f.").
const char kAfterNumber[] = "\xC0\x87";
// Before "/Zug" said "pro Zug": a measure's unit comes before it, glued.
const char kPerNoun[] = "\xC0\x86";
// After a sign that a number must follow glued to it.
const char kGluedNumber[] = "\xC0\x89";
// Before no hyphen, slash or number sign glued after it ("pro t-Shirt", "0,5 ct/kWh", "4471#"), nor
// a mark and a number ("4471,5").
const char kNoHyphen[] = "\xC0\x8B";
// After an amount or a measure ending in a sign or letter, after white space ("950 € KM").
const char kAfterUnit[] = "\xC0\x8C";
// Before no number ("3 x täglich" so many times; "1 x 3 m" a product).
const char kNotBeforeNumber[] = "\xC0\x8D";
// In a range's dash written with spaces around it.
const char kSpacedDash[] = "\xC0\x8E";

Rule minusSign() { return minusWord("minus "); }
// "-5", "+5 %": a sign before a number is said.
// "±0,5 mm": a tolerance says both signs.
Rule signWord() { return minusSign() | (erase("+") + insert("plus ")) | (erase("\xC2\xB1") + insert("plus minus ")); }
// "ab –1,5 °C", "–500 €": an en dash glued before a number that stands apart (not after a number:
// "5 –10") is its minus, as typesetters write it; a token of its own, which spares a copy of the
// signed classes. "(–12 %)": a little cheaper than the bracket and the dash as one run of marks.
Rule dashMinus() {
  return insert(kNotAfterNumber) + nameToken(weighted(cross("\xE2\x80\x93", "minus"), -0.2f)) + insert(kGluedNumber);
}

// --- cardinal, ordinal, decimal, fraction ----------------------------------------------------

Rule cardinalClass(const Numbers& n) {
  // Leading zeros and numbers too long to say are read digit by digit.
  const Rule spelled = compose((accept("0") + plus(digit())) |
                                   (nonZeroDigit() + repeat(digit(), 21, 21) + star(digit())),
                               n.digits);
  return classToken("cardinal", field("integer", n.cardinal | spelled), false);
}

Rule negativeCardinalClass(const Numbers& n) {
  return classToken("cardinal", field("integer", signWord() + n.cardinal), false);
}

Rule ordinalReading(const Numbers& n) { return optimize(compose(n.cardinal, ordinalize())); }

// A hyphen or an en dash between two numbers of a range.
Rule rangeMark() { return accept("-") | accept("\xE2\x80\x93"); }

// "1.-3. Platz": erster bis dritter.
Rule ordinalRange(const Numbers& n) {
  const Rule one = classToken("ordinal", field("integer", ordinalReading(n) + erase(".")), false);
  return one + erase(rangeMark()) + insert(" ") + nameToken(insert("bis")) + insert(" ") + one;
}

Rule ordinalClass(const Numbers& n) {
  return classToken("ordinal", field("integer", ordinalReading(n) + erase(".")), false) | ordinalRange(n);
}

// "4te", "4ten", "20sten": the ending written after the digits is said after the ordinal's stem.
Rule inflectedOrdinalClass(const Numbers& n) {
  const Rule stem = compose(ordinalReading(n), star(anyByte()) + erase("r"));
  const Rule ending = (erase("te") | erase("ste")) + optional(anyOf("rnsm"));
  return classToken("ordinal", field("integer", stem + ending), false);
}

// Words for large amounts written after a number: "18 milliarden", "€1 million", "2 Mio.".
Rule quantityWord() {
  std::vector<Rule> forms;
  for (const char* w : {"tausend", "million", "millionen", "milliarde", "milliarden", "billion",
                        "billionen", "billiarde", "billiarden"}) {
    for (const auto& v : germanCaseVariants(w)) forms.push_back(cross(v, w));
  }
  for (const auto& [written, spoken] : std::vector<std::pair<const char*, const char*>>{
           {"Tsd.", "tausend"}, {"Mio.", "millionen"}, {"Mio", "millionen"},
           {"Mrd.", "milliarden"}, {"Mrd", "milliarden"}, {"Bio.", "billionen"}}) {
    for (const auto& v : germanCaseVariants(ascii_lower(written))) forms.push_back(cross(v, spoken));
  }
  return optimize(unionOf(forms));
}

// "1 Mio.", "1 Million": one of a scale agrees with it (eine million, eine milliarde; ein
// tausend), in the fields `integer` and `quantity`; a little cheaper than the counted "eins".
Rule oneAndScale(const Rule& sign, std::string_view integer, std::string_view quantity) {
  Pairs feminine, masculine;
  for (const auto& [written, spoken] : Pairs{{"Mio.", "million"}, {"Mio", "million"}, {"Mrd.", "milliarde"},
                                             {"Mrd", "milliarde"}, {"Bio.", "billion"}, {"Tsd.", "tausend"}}) {
    for (const auto& v : germanCaseVariants(ascii_lower(written))) (spoken == "tausend" ? masculine : feminine).emplace_back(v, spoken);
  }
  for (const char* noun : {"Million", "Milliarde", "Billion", "Billiarde"}) feminine.emplace_back(noun, ascii_lower(noun));
  const auto one = [&](const char* said, const Pairs& scales) {
    return field(integer, sign + cross("1", said)) + insert(" ") + field(quantity, erase(blank()) + stringMap(scales));
  };
  return weighted(one("eine", feminine) | one("ein", masculine), -0.01f);
}

Rule fractionWords(const Numbers& n);

// "1/2 Mio." eine halbe million, "3/4 Mrd." drei viertel milliarde, "1/2 Tsd." ein halbes
// tausend: a fraction of one scale, its half agreeing with it.
Rule fractionAndScale(const Numbers& n, const Rule& sign, std::string_view integer, std::string_view quantity) {
  Pairs feminine, neuter;
  for (const auto& [written, spoken] : Pairs{{"Mio.", "million"},
                                             {"Mio", "million"},
                                             {"Mrd.", "milliarde"},
                                             {"Mrd", "milliarde"},
                                             {"Bio.", "billion"},
                                             {"Tsd.", "tausend"}}) {
    for (const auto& v : germanCaseVariants(ascii_lower(written)))
      (spoken == "tausend" ? neuter : feminine).emplace_back(v, spoken);
  }
  for (const char* noun : {"Million", "Milliarde", "Billion"}) feminine.emplace_back(noun, ascii_lower(noun));
  neuter.emplace_back("Tausend", "tausend");
  // Parts of a few digits only: the rule is copied for every sign.
  const Rule shape = nonZeroDigit() + accept("/") + (byteRange('2', '9') | accept("10") | accept("12"));
  const Rule others = optimize(compose(difference(shape, accept("1/") + anyByte()), fractionWords(n)));
  // One part of a feminine scale is "eine" ("eine viertel million", as the word Viertelmillion).
  const Rule onePart =
      optimize(compose(difference(accept("1/") + plus(digit()), accept("1/2")), compose(shape, fractionWords(n))));
  const Rule femininePart = optimize(compose(onePart, cross("ein", "eine") + star(anyByte())));
  const auto of = [&](const char* half, const Rule& part, const Pairs& scales) {
    return field(integer, sign + (cross("1/2", half) | part | others)) + insert(" ") +
           field(quantity, erase(blank()) + stringMap(scales));
  };
  return of("eine halbe", femininePart, feminine) | of("ein halbes", onePart, neuter);
}

// "1 Mio.", "1/2 Mrd.": one or a part of a scale, as the decimal class reads it.
Rule scaleReading(const Numbers& n) {
  return classToken(
      "decimal",
      oneAndScale(epsilon(), "integer_part", "quantity") | fractionAndScale(n, epsilon(), "integer_part", "quantity"),
      true);
}

Rule decimalBody(const Numbers& n, const Rule& sign) {
  return decimalFields(sign + n.cardinal, erase(",") + n.fraction, erase(blank()) + quantityWord()) |
         oneAndScale(sign, "integer_part", "quantity") | fractionAndScale(n, sign, "integer_part", "quantity");
}

// `small`: the numbers before a point ("2.0", "1.5") are small.
Rule decimalClass(const Numbers& n, const Numbers& small) {
  // Points as in versions ("2.0", "1.5"; not thousands groups) are said as "punkt".
  const Rule point = nameToken(small.cardinal + cross(".", " punkt ") +
                               compose(difference(plus(digit()), repeat(digit(), 3, 3)), n.fraction)) +
                     insert(kVersion);
  // Versions: "1.2.3", "2.10.1"; dates and thousands groups go first.
  const Rule part = compose((nonZeroDigit() + repeat(digit(), 0, 2)) | accept("0"), n.cardinal);
  // "4.2.0-beta.2": a pre-release after it is said with its number.
  const Rule preRelease = cross("-", " ") + (accept("alpha") | accept("beta") | cross("rc", "r c")) +
                          optional(cross(".", " ") + part);
  const Rule version =
      nameToken(part + plus(cross(".", " punkt ") + part) + cross(".", " punkt ") + part + optional(preRelease)) +
      insert(kVersion);
  // After a version word ("Python 3.12") two parts are a version too, each part a number.
  const Rule named =
      insert(kNeedsVersion) + nameToken(small.cardinal + cross(".", " punkt ") + part) + insert(kVersion);
  // "192.168.10.0/24": an address of a network with its prefix's length, not a fraction.
  const Rule octet = compose((nonZeroDigit() + repeat(digit(), 0, 2)) | accept("0"), small.cardinal);
  const Rule network = nameToken(octet + repeat(cross(".", " punkt ") + octet, 3, 3) + cross("/", " slash ") +
                                 compose((nonZeroDigit() + optional(digit())) | accept("0"), small.cardinal));
  return classToken("decimal", decimalBody(n, epsilon()), true) | weighted(point, 0.1f) | weighted(version, 0.2f) |
         weighted(named, 0.05f) | network;
}
Rule negativeDecimalClass(const Numbers& n) { return classToken("decimal", decimalBody(n, signWord()), true); }

// A simple fraction's words: "1/2" ein halb, "4/2" vier halbe, "3/4" drei viertel.
Rule fractionWords(const Numbers& n) {
  const Rule many = compose(difference(noLeadingZero(), accept("1")), n.cardinal);
  const Rule slash = erase("/") + insert(" ");
  return optimize((cross("1", "ein") + slash + (cross("2", "halb") | denominatorWords(n.cardinal, false))) |
                  (many + slash + (cross("2", "halbe") | denominatorWords(n.cardinal, true))));
}

// The fractions a writer means: a numerator of one digit over any denominator but one ("3/4", "1/72",
// "4/2"), or a larger one below a usual denominator ("11/12", "15/16", "63/64", "99/100"). Sizes
// and numbers in parts ("17/3", "32/34", "15/21") have another shape.
Rule fractionShape() {
  const Rule d = digit();
  // (Nothing is divided into ones: "7/1", a colour's or a hook's number, is a pair.)
  return optimize((d + accept("/") + difference(noLeadingZero(), accept("1"))) | usualFraction());
}

// `meant`: only the fractions of fractionShape; a signed one ("-17/3") is arithmetic, any fraction.
Rule fractionBody(const Numbers& n, bool meant) {
  const Rule numeratorOne = field("numerator", cross("1", "ein"));
  const Rule numeratorMany =
      field("numerator", compose(difference(noLeadingZero(), accept("1")), n.cardinal) | cross("0", "null"));
  const Rule slash = erase("/");
  const Rule any = (numeratorOne + slash + insert(" ") +
                    field("denominator", cross("2", "halb") | denominatorWords(n.cardinal, false))) |
                   (numeratorMany + slash + insert(" ") +
                    field("denominator", cross("2", "halbe") | denominatorWords(n.cardinal, true)));
  const Rule simple = meant ? compose(fractionShape(), any) : any;
  const Rule vulgar = vulgarFractions({{"½", "ein", "halb"},     {"¼", "ein", "viertel"},   {"¾", "drei", "viertel"},
                                       {"⅓", "ein", "drittel"},   {"⅔", "zwei", "drittel"},  {"⅕", "ein", "fünftel"},
                                       {"⅖", "zwei", "fünftel"},  {"⅗", "drei", "fünftel"},  {"⅘", "vier", "fünftel"},
                                       {"⅙", "ein", "sechstel"},  {"⅚", "fünf", "sechstel"}, {"⅐", "ein", "siebtel"},
                                       {"⅛", "ein", "achtel"},    {"⅜", "drei", "achtel"},   {"⅝", "fünf", "achtel"},
                                       {"⅞", "sieben", "achtel"}, {"⅑", "ein", "neuntel"},   {"⅒", "ein", "zehntel"}});
  // "1 1/2" ein ein halb, "2 3/4" zwei drei viertel: the whole number as before a noun.
  return mixedFraction(simple, vulgar, field("integer_part", n.einPositive) + insert(" "), erase(" "), epsilon());
}

Rule fractionClass(const Numbers& n) { return classToken("fraction", fractionBody(n, true), true); }
Rule negativeFractionClass(const Numbers& n) {
  return classToken("fraction", field("negative", minusWord("minus")) + insert(" ") + fractionBody(n, false), true);
}

// --- date ----------------------------------------------------------------------------------

const std::array<const char*, 12> kMonths = {"januar", "februar", "märz", "april", "mai", "juni",
                                             "juli", "august", "september", "oktober", "november", "dezember"};

const std::vector<std::vector<std::string>>& monthAbbreviations() {
  static const std::vector<std::vector<std::string>> abbreviations = {
      {"jan", "jän"}, {"feb", "febr"}, {"mär", "mrz", "märz"}, {"apr"}, {}, {"jun"},
      {"jul"}, {"aug"}, {"sep", "sept"}, {"okt"}, {"nov"}, {"dez"}};
  return abbreviations;
}

Rule monthName() {
  const auto& abbreviations = monthAbbreviations();
  std::vector<Rule> months;
  for (size_t m = 0; m < 12; ++m) {
    std::vector<Rule> forms;
    for (const auto& v : germanCaseVariants(kMonths[m])) forms.push_back(accept(v));
    for (const auto& a : abbreviations[m]) {
      for (const auto& v : germanCaseVariants(a)) forms.push_back(accept(v) + accept("."));
    }
    months.push_back(compose(unionOf(forms), erase(star(anyByte())) + insert(kMonths[m])));
  }
  return optimize(unionOf(months));
}

std::string monthWord(uint64_t m) { return kMonths[m - 1]; }

Rule dayReading() {
  return optimize(compose(numberMap(1, 31, 0, cardinalWords) | numberMap(1, 9, 2, cardinalWords), ordinalize()));
}

Rule monthNumber() { return field("month", numberMap(1, 12, 0, monthWord) | numberMap(1, 9, 2, monthWord)); }

Rule yearField() { return field("year", numberMap(1000, 2999, 0, yearWords)); }

// An ordinal's reading with its ending "er" (erster, dritter) replaced: "e", "en" or "es" as
// the words before it and the noun after it ask.
Rule declined(const Rule& reading, std::string_view ending) {
  return optimize(compose(reading, star(anyByte()) + cross("er", ending)));
}

// Dates with the day first, as the fields of a token in the order they are said; the day's
// ordinal ends in `ending`. "3.-5. März", "3. bis 5. März": a range of days, "dritter bis fünfter
// märz", both days agreeing.
Rule datesInOrder(std::string_view ending = "er") {
  const Rule dayWords = declined(dayReading(), ending);
  const Rule dot = erase(".");
  const Rule dash = ((optionalSpace() + erase(accept("-") | accept("\xE2\x80\x93")) + optionalSpace()) | erase(" bis ")) +
                    insert(" bis ");
  const Rule day = field("day", dayWords + optional(dot + dash + dayWords));
  const Rule named = field("month", monthName());
  const Rule sp = insert(" ");
  return unionOf({
      // 2.3.2003, 02.03.2003, 2.3., 2.3; 12/03/2025, with slashes only with its year
      day + dot + sp + monthNumber() + dot + sp + yearField(),
      field("day", dayWords) + erase("/") + sp + monthNumber() + erase("/") + sp + yearField(),
      day + dot + sp + monthNumber() + optional(dot),
      // 12. 5., 31. 12. 2025: spaced, the month's period written
      day + dot + erase(blank()) + sp + monthNumber() + dot + optional(erase(blank()) + sp + yearField()),
      // 2. März 2003, 2. mär. 2003, 30. juni
      day + dot + optionalSpace() + sp + named + optional(space() + yearField()),
      // März 2003
      named + space() + yearField(),
  });
}

// 2003-03-02, 2003-3-2: written year first; the driver's field orders bring the day to the front.
Rule isoDate(std::string_view ending = "er") {
  return yearField() + erase("-") + insert(" ") + monthNumber() + erase("-") + insert(" ") +
         field("day", declined(dayReading(), ending));
}

// "Ende Sept.", "im Dez. 2024", "Apr.–Okt.": a month abbreviated with its period outside a date, to
// its name; two joined by a dash are a range.
// "Jan.", "Jun." are names too ("Ich heiße Jan."): alone they are months only after a word of
// the calendar ("Ende Jan.", "seit Jan."), before a year or in a range.
Rule monthAbbreviatedAlone() {
  Pairs pairs, plain;
  for (size_t m = 0; m < 12; ++m) {
    for (const auto& a : monthAbbreviations()[m]) {
      for (const auto& v : germanCaseVariants(a)) {
        pairs.emplace_back(v + ".", kMonths[m]);
        if (a != "jan" && a != "jun") plain.emplace_back(v + ".", kMonths[m]);
      }
    }
  }
  const Rule month = stringMap(pairs);
  // ("Dez. 1999": the year after it said as a year.)
  const Rule year = classToken("date", field("year", numberMap(1100, 2999, 0, yearWords)), false);
  const Rule range = (cross("-", " bis ") | cross("\xE2\x80\x93", " bis ")) + month;
  Rule cue;
  for (const char* w : {"Ende", "Anfang", "Mitte", "im", "Im", "seit", "Seit", "bis", "Bis", "ab", "Ab", "vom", "Vom", "zum",
                        "von", "Von", "Stand", "Stand:"}) {
    cue = cue | accept(w);
  }
  // ("Jan. und Feb.", "Jan., Apr. und Jul.": another month after it makes it one.)
  const Rule joiner = nameToken(accept("und") | accept("oder") | accept("bis") | accept("sowie"));
  const Rule item = nameToken(month + optional(accept(",")));
  const Rule listed = item + plus(space() + optional(joiner + space()) + item);
  const Rule alone = nameToken(stringMap(plain)) | (nameToken(cue) + space() + nameToken(month)) | listed;
  return (nameToken(month) + space() + year) | ((nameToken(month + range) | alone) + optional(space() + year));
}

// A weekday written out or abbreviated ("Mo.", "Di"), to its name.
Rule weekdayName() {
  const std::array<const char*, 7> days = {"montag", "dienstag", "mittwoch", "donnerstag",
                                           "freitag", "samstag", "sonntag"};
  Pairs pairs;
  for (const auto& d : days) {
    const std::string name(d);
    for (const auto& v : germanCaseVariants(name)) pairs.emplace_back(v, name);
    for (const auto& v : germanCaseVariants(name.substr(0, 2))) {
      pairs.emplace_back(v + ".", name);
      if (v != "so" && v != "So" && v != "do" && v != "Do") pairs.emplace_back(v, name);
    }
  }
  return stringMap(pairs);
}

Rule periodMayEnd(const Rule& c);

// "Mo., 2.3.2003", "Sonntag 30. Juni": a weekday, written out or abbreviated, before a date;
// and ranges of weekdays.
Rule weekdayDate() {
  const Rule weekday = weekdayName();
  // "Mo.-Fr.", "Mo - Fr": a range of weekdays.
  const Rule dash = optionalSpace() + (erase("-") | erase("\xE2\x80\x93")) + optionalSpace() + insert(" bis ");
  // "bis Fr., 14 Uhr", "am Di.": a weekday's abbreviation before a comma or after "am", "bis",
  // "ab" is the weekday, not a title ("Fr." frau).
  std::vector<std::string> links;
  for (const char* w : {"am", "bis", "ab", "seit", "jeden"}) {
    for (const auto& v : germanCaseVariants(w)) links.push_back(v);
  }
  Rule link;
  for (const auto& w : links) link = link | accept(w);
  const Rule abbreviated = compose(byteRange('A', 'Z') + byteRange('a', 'z') + accept("."), weekday);
  // "Do, 6.11.": the two that are words too ("so", "do") without their period only before a date.
  const Rule wordlike = cross("Do", "donnerstag") | cross("So", "sonntag");
  return (nameToken(weekday) + optional(insert(" ") + nameToken(accept(","))) + space() +
          classToken("date", datesInOrder(), true)) |
         (nameToken(wordlike) + insert(" ") + nameToken(accept(",")) + space() + classToken("date", datesInOrder(), true)) |
         // "Di–So", "Do–Sa": in a range of weekdays "So" and "Do" are weekdays.
         nameToken((weekday | wordlike) + dash + (weekday | wordlike)) | (nameToken(abbreviated) + insert(" ") + nameToken(accept(","))) |
         // Dearer than the link agreeing with a date after the weekday ("am Di., 12.11."); its period
         // may end the sentence too ("bis Fr.").
         periodMayEnd(weighted(nameToken(link) + space() + nameToken(abbreviated), TokenWeights{}.word - 5));
}

// "Mo", "Di.": the seven days' two letters, with their period or without, to their names.
Rule abbreviatedWeekday(bool bare, bool dotted, bool dottedFriday = true) {
  Pairs pairs;
  const std::array<const char*, 7> days = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
  for (const char* d : days) {
    const std::string name(d), said = ascii_lower(name.substr(0, 1)) + name.substr(1);
    if (bare) pairs.emplace_back(name.substr(0, 2), said);
    if (dotted && (dottedFriday || said != "freitag")) pairs.emplace_back(name.substr(0, 2) + ".", said);
  }
  return stringMap(pairs);
}

// "Sa./So.", "Mo–Mi": days joined by a slash or a dash in one word.
Rule joinedWeekdays(const Rule& last) {
  const Rule day = abbreviatedWeekday(true, true);
  const Rule dash = optionalSpace() + (erase("-") | erase("\xE2\x80\x93")) + optionalSpace() + insert(" bis ");
  return nameToken(star(day + (cross("/", " und ") | dash)) + last);
}

// What stands between the days of a list: "Mo, Mi", "Di. und Fr.", "Di. u. Fr.", "Sa. & So.".
Rule weekdayListJoin() {
  const Rule comma = insert(" ") + nameToken(accept(",")) + space();
  const Rule word = accept("und") | accept("oder") | cross("u.", "und") | cross("&", "und");
  return comma | (space() + nameToken(word) + space());
}

// "Sa 8–13 Uhr", "Do bis 20 Uhr", "Mo, Mi 9:00–12:00", "Di. und Fr. 9–12 Uhr": abbreviated
// weekdays (also "Do" and "So", words too) before the hours they name, a number after them (the
// seam filter sees to that). "Fr." before a number is as often the Swiss franc's sign: it is the
// day only before hours ("Fr. 9–12 Uhr", "Fr. 14:00"), and there it goes before the franc.
Rule weekdayBeforeHours() {
  const Rule items = star(joinedWeekdays(abbreviatedWeekday(true, true)) + weekdayListJoin());
  const Rule link = space() + nameToken(accept("bis") | accept("ab") | accept("von") | accept("um"));
  const Rule friday = cross("Fr.", "freitag");
  const Rule notFriday = abbreviatedWeekday(true, true, false);
  return (items + ((joinedWeekdays(abbreviatedWeekday(true, true)) + link) | joinedWeekdays(notFriday)) +
          insert(kBeforeNumber)) |
         weighted(items + joinedWeekdays(friday) + insert(kBeforeHours), -2.0f);
}

// "Sa. und So. geschlossen", "Mi. Ruhetag", ", So. geschlossen": abbreviated weekdays alone. Two
// or more in a list are days; "Mo.", "Di.", "Mi.", "Sa." with their period are days anywhere;
// "Do.", "So." (the words "do", "so" at a sentence's end) and "Fr." (frau) only before a word in
// small letters, where no sentence and no name begins, and the first two also after a comma,
// where "so" would be written small ("Fr." there may be the title: "…, Fr. Weber").
Rule weekdaysAlone() {
  const Rule any = abbreviatedWeekday(true, true);
  const Rule list = joinedWeekdays(any) + plus(weekdayListJoin() + joinedWeekdays(any));
  const Rule dottedOnly = cross("Mo.", "montag") | cross("Di.", "dienstag") | cross("Mi.", "mittwoch") | cross("Sa.", "samstag");
  const Rule wordLike = cross("Do.", "donnerstag") | cross("So.", "sonntag");
  const Rule lower = byteRange('a', 'z') | accept("\xC3\xA4") | accept("\xC3\xB6") | accept("\xC3\xBC") | accept("\xC3\x9F");
  const Rule plainWord = plus(lower) + optional(anyOf(".,;:!?"));
  // Not the small words of a name after "Fr." ("Fr. von Arnim"), nor "und" ("Fr. und Hr. Weber").
  Rule particles;
  for (const char* w : {"von", "vom", "van", "zu", "zum", "zur", "de", "del", "della", "di", "da", "du", "la", "le", "ten", "ter", "und"}) {
    particles = particles | accept(w) | (accept(w) + anyOf(".,;:!?"));
  }
  const Rule friday = cross("Fr.", "freitag");
  // (The word after it costs what a word passed on costs.)
  const Rule small = nameToken(weighted(plainWord, TokenWeights{}.word - 0.2f));
  const Rule beforeSmall = (nameToken(wordLike) + space() + small) |
                           (insert(kNotAfterNumber) + nameToken(friday) + space() + nameToken(weighted(difference(plainWord, particles), TokenWeights{}.word - 0.2f)));
  const Rule slashed = nameToken(plus(any + cross("/", " und ")) + any);
  // Their period may end the sentence too ("am Sa. und So.").
  return periodMayEnd(list | slashed | joinedWeekdays(dottedOnly) | (insert(kAfterComma) + nameToken(wordLike))) | beforeSmall;
}

Rule dateClass() {
  const Rule sp = insert(" ");
  const Rule year = yearField();
  const Rule inOrder = datesInOrder();
  const Rule iso = isoDate();
  // 2003-03: a year and its month; "2010-11" is a season.
  const Rule yearMonth = compose(difference(star(anyByte()), yearHyphenNext()),
                                 year + erase("-") + sp + field("month", numberMap(1, 12, 2, monthWord)));
  // Decades and numbers as nouns: "90er" neunziger, "1990er" neunzehn hundert neunziger, "3er" dreier,
  // "585er" fünf hundert fünf und achtziger.
  std::vector<std::pair<std::string, std::string>> nouns = {
      {"eins", "einer"},     {"sieben", "siebener"}, {"hundert", "hunderter"}, {"tausend", "tausender"}};
  for (int d = 2; d < 20; ++d) {
    if (d != 7) nouns.emplace_back(kUnits[d], after(kUnits[d], "er"));
  }
  for (int t = 2; t < 10; ++t) nouns.emplace_back(kTens[t], after(kTens[t], "er"));
  // "585er Gold", "750er", "100er": three digits too, their last word with the ending. "2021er
  // Spätburgunder", "ein 1989er Porsche": a vintage or a model's year, said as the year.
  Pairs vintages;
  for (uint64_t y = 1100; y < 2100; ++y) {
    if (y % 10 != 0) vintages.emplace_back(std::to_string(y), yearWords(y));
  }
  const Rule decade = compose(numberMap(1, 99, 0, cardinalWords) | numberMap(100, 999, 0, cardinalWords) |
                                  (numberMap(100, 299, 0, [](uint64_t y) { return yearWords(y * 10); }) + erase("0")) |
                                  stringMap(vintages),
                              lastWord(nouns));
  // "in den 90ern": the dative's ending stays.
  // "eine 0,18er Schnur": a size with decimals named by its number.
  const Rule decades = field("year", optional(numberMap(0, 9, 0, cardinalWords) + cross(",", " komma ")) + decade +
                                         (erase("er") | cross("ern", "n")));
  // "1990-1995", "1914-18": a range of years says its years as years (a second part of two
  // digits past the months, which "1990-05" is).
  const Rule dash = optionalSpace() + erase(accept("-") | accept("\xE2\x80\x93")) + optionalSpace() + insert(" bis ");
  const Rule years = field("year", numberMap(1100, 1999, 0, yearWords) + dash +
                                       (numberMap(1100, 2099, 0, yearWords) | numberMap(13, 99, 0, cardinalWords)));
  // "3.1.-5.1.", "3.1.2024 – 5.1.2024": a range of whole dates, each said in full, "bis" between.
  const Rule dayAndMonth = field("day", dayReading()) + erase(".") + sp + monthNumber() + erase(".");
  const Rule datesRange = classToken("date", dayAndMonth + optional(sp + year), true) + optionalSpace() +
                          erase(rangeMark()) + optionalSpace() + insert(" ") +
                          nameToken(insert("bis")) + insert(" ") + classToken("date", dayAndMonth + optional(sp + year), true);
  return optimize(classToken("date", inOrder, true) | classToken("date", iso | yearMonth, false) | datesRange |
                  (classToken("date", years, false) + insert(kYears)) |
                  // Cheap enough to beat a number followed by a word: "90er-Jahre".
                  weighted(classToken("date", decades, false), -3.5f));
}

// "09/2026", "05/26", "3/2027": a month and its year, as an expiry is written (a month written
// with zero before a year of two digits). No version is written with a slash, so unlike the dates
// with points it may follow a version's word or capitals ("HU 04/2026", "Release 09/2025").
Rule slashedMonthClass() {
  const Rule sp = insert(" ");
  const Rule year = yearField();
  const Rule slash = erase("/") + sp;
  const Rule twoDigits = numberMap(0, 99, 2, [](uint64_t v) { return v < 10 ? "null " + cardinalWords(v) : cardinalWords(v); });
  const Rule zeroMonth = field("month", numberMap(1, 9, 2, monthWord));
  const Rule otherMonth = field("month", numberMap(1, 12, 0, monthWord));
  const Rule century = (accept("19") | accept("20")) + difference(digit() + digit(), accept("00"));
  const Rule slashed = (zeroMonth + slash + (year | field("year", twoDigits))) |
                       compose(star(anyByte()) + accept("/") + century, otherMonth + slash + year);
  return classToken("date", slashed, true);
}

// Numbers whose shape says what they are: "Wintersemester 2024/25", "Saison 2024/2025": a year and
// the next one, both said (never a fraction); "5W-40", "0W-16": an oil's grade, never watts nor a
// range; "090°": a heading of three digits, digit by digit; "4,5/5": a rating on a scale.
Rule shapedNumbersClass(const Numbers& small) {
  const auto two = [](uint64_t v) { return v < 10 ? "null " + cardinalWords(v) : cardinalWords(v); };
  const Rule grade = compose(repeat(digit(), 1, 2), small.cardinal);
  const Rule oil = grade + insert(" ") + accept("W") + (cross("-", " ") | insert(" ")) + grade;
  const Rule heading = compose(accept("0") + digit() + digit(), small.digits);
  // "4,5/5", "8,7/10": a rating with a decimal on a scale, "vier komma fünf von fünf".
  const Rule rating = compose(digit() + optional(digit()), small.cardinal) + cross(",", " komma ") +
                      compose(digit(), small.digits) +
                      stringMap({{"/5", " von fünf"}, {"/6", " von sechs"}, {"/10", " von zehn"}, {"/20", " von zwanzig"},
                                 {"/100", " von ein hundert"}});
  return classToken("date", field("year", yearAndNext(yearWords, two)), false) |
         classToken("cardinal", field("integer", oil | rating), false) |
         classToken("measure", field("quantity", heading) + insert(" ") + field("units", cross("\xC2\xB0", "grad")),
                    true);
}

// "im Jahr 1989", "Jahrgang 1985": after the word "Jahr" a number of four digits is a year.
Rule yearAfterWord() {
  std::vector<Rule> words;
  for (const char* w : {"Jahr", "Jahre", "Jahres", "Jahren", "jahr", "Jahrgang", "Baujahr", "Geburtsjahr", "Sterberegister",
                        "Geburtsregister", "Taufregister", "Heiratsregister", "Kirchenbuch", "geboren", "gestorben"}) {
    words.push_back(accept(w));
  }
  // "Modelljahr 1998", "Erscheinungsjahr 2004", "Erstzulassung 1998": a compound of "jahr" (the
  // year of some event) and a car's first registration; "Baujahr: 1987" with its colon.
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  words.push_back(upper + plus(lower) + accept("jahr"));
  words.push_back(accept("Erstzulassung"));
  const Rule yearWord = unionOf(words) + optional(accept(":"));
  // "(geb. 1840, gest. 1926)", "† 1926": born and died; cheaper than "(geb." as one word.
  const Rule lifeWords = stringMap({{"geb.", "geboren"}, {"Geb.", "geboren"}, {"gest.", "gestorben"},
                                    {"Gest.", "gestorben"}, {"\xE2\x80\xA0", "gestorben"}});
  // "Jg. 1985", "Bj. 2015": a year of birth, of building (before the abbreviation and a number).
  const Rule abbreviated = stringMap({{"Jg.", "jahrgang"}, {"Bj.", "baujahr"}});
  // "seit 1925", "Ende 1999": after a word of time a number of a year's size is the year, unless a
  // noun follows ("ab 1500 Teilnehmer" counts).
  std::vector<Rule> times;
  // "starb 1889", "heiratete 1850": after the verb of an event in a life. "um 1830", "gegen 1900",
  // "ca. 1750": a year told roughly (a count of that size said so is as right: "um zwölf hundert").
  for (const char* w : {"seit", "bis", "ab", "vor", "nach", "zwischen", "anno", "um", "gegen", "circa", "Anfang", "Mitte", "Ende", "Herbst", "Sommer", "Winter",
                        "Frühjahr", "Frühling", "starb", "verstarb", "heiratete", "emigrierte", "promovierte"}) {
    for (const auto& v : germanCaseVariants(w)) times.push_back(accept(v));
  }
  const Rule year = classToken("date", field("year", numberMap(1100, 1999, 0, yearWords)), false);
  // The verbs a thing's year is told before: "die Münze von 1871 hat", "das Haus aus 1905 steht".
  Rule verbs;
  for (const char* w : {"ist", "war", "sind", "waren", "hat", "hatte", "haben", "hatten", "wird", "wurde", "wurden", "zeigt",
                        "zeigen", "trägt", "tragen", "stammt", "stammen", "lebte", "lebten", "gilt", "galt", "steht", "stand",
                        "liegt", "lag", "kostet", "kostete", "gehört", "enthält", "nennt", "listet", "verzeichnet"}) {
    verbs = verbs | accept(w);
  }
  Rule being;
  for (const char* w : {"ist", "war", "sind", "waren", "stammt", "stammen", "stammte", "stammten"})
    being = being | accept(w);
  // "(Baujahr 1987, ...)", "(seit 1998)": the word read with the bracket or quote glued before it,
  // which as a mark of its own would cost more than the year saves.
  const Rule opener = optional(anyOf("(\"") | accept("\xE2\x80\x9E"));
  const auto cue = [&opener](const Rule& w, float weight) { return nameToken(weighted(opener + w, weight)); };
  // "von 1998 bis 2004", "1998 bis heute": the year that closes a span from a year, into this
  // century too (its reading is the cardinal's, but the span's first year needs it to be one).
  // A noun after the closing year counts ("bis 2004 Stück"), not one after "heute".
  const Rule closing =
      (classToken("date", field("year", numberMap(1100, 2099, 0, yearWords)), false) + insert(kYears)) |
      nameToken(weighted(accept("heute") | accept("jetzt") | accept("dato"), TokenWeights{}.word));
  const Rule untilYear = space() + nameToken(accept("bis")) + space() + closing;
  return (cue(yearWord, 100 - 0.2f) + space() +
          classToken("date", field("year", numberMap(1000, 2099, 0, yearWords)), false)) |
         (cue(lifeWords, TokenWeights{}.word - 6) + space() +
          classToken("date", field("year", numberMap(1000, 2099, 0, yearWords)), false)) |
         (cue(abbreviated, 0) + space() +
          classToken("date", field("year", numberMap(1000, 2099, 0, yearWords)), false)) |
         // "zwischen 1925 und 1930", "seit 1925 bis 1930": a second year joined to the first.
         ((cue(unionOf(times), 100 - 0.2f) |
           // Cheaper than the abbreviation of the whitelist and the number apart (a class each).
           nameToken(weighted(cross("ca.", "circa") | cross("Ca.", "circa"), 0.9f))) +
          space() + year +
          ((optional(space() + nameToken(accept("und")) + space() + year) + insert(kYears)) | untilYear)) |
         // "von 1740 bis 1786": both years of such a span; "Die Münze von 1871 hat", "aus 1905 stammt":
         // after "von" or "aus" before a verb.
         (cue(accept("von") | accept("Von") | accept("aus"), 100 - 0.2f) + space() + year +
          (untilYear | (space() + nameToken(weighted(verbs, TokenWeights{}.word) + star(asciiPunctuation()))))) |
         // "Die Orgel ist von 1887.", "Das Bild stammt aus 1905, ...": after a verb of being or
         // stemming, "von" or "aus" and a number of a year's size closing the clause are the
         // thing's year ("ist von 1500 auf 2000 gestiegen", "kostet von 1500 bis" are amounts).
         (nameToken(weighted(being, TokenWeights{}.word)) + space() + cue(accept("von") | accept("aus"), 100 - 0.2f) +
          space() + year + insert(" ") +
          nameToken(weighted(anyOf(".,;)!?") + star(asciiPunctuation()), TokenWeights{}.punct))) |
         // "Er lebte 1998 bis 2004 in Bonn": a span of years without a word before it (no noun after it).
         (year + untilYear) |
         // "Metropolis (1927)", "Thomas Mann (1875)": a number of a year's size alone in brackets.
         (nameToken(weighted(accept("("), TokenWeights{}.punct - 1)) + insert(" ") + year + insert(" ") +
          nameToken(weighted(accept(")") + star(asciiPunctuation()), TokenWeights{}.punct - 1)));
}

// "1925 gebaut", "1871 gegründet": a number of a year's size before the participle of an event is
// the year.
Rule yearBeforeParticiple() {
  std::vector<Rule> participles;
  for (const char* w : {"gebaut", "erbaut", "umgebaut", "wiederaufgebaut", "aufgebaut", "gegründet", "geboren", "gestorben",
                        "verstorben", "eröffnet", "wiedereröffnet", "errichtet", "erschienen", "veröffentlicht", "eingeführt",
                        "entdeckt", "erfunden", "entstanden", "fertiggestellt", "vollendet", "abgerissen", "zerstört",
                        "renoviert", "saniert", "restauriert", "eingeweiht", "gestiftet", "gedreht", "komponiert",
                        "geschrieben", "gemalt", "übernommen", "aufgelöst", "eingestellt", "uraufgeführt", "verabschiedet",
                        "unterzeichnet", "beschlossen", "gegründete", "erbaute", "geborene", "geborener", "erschienene",
                        "stillgelegt", "geschlossen", "umbenannt", "patentiert", "eingemeindet", "erbaut", "datiert",
                        "gefunden", "ausgegraben", "getauft", "geheiratet", "emigriert", "ausgewandert", "promoviert",
                        "habilitiert", "gewählt", "gekrönt", "erobert", "besetzt", "befreit", "gegossen", "geweiht"}) {
    participles.push_back(accept(w));
  }
  return classToken("date", field("year", numberMap(1100, 1999, 0, yearWords)), false) + space() +
         nameToken(weighted(unionOf(participles), TokenWeights{}.word - 0.2f) + star(asciiPunctuation()));
}

// "Brillant 0,25 ct", "1 ct Diamanten", "18 kt Gold": a gem's or a gold's carats beside its word ("29,5 ct/kWh",
// "0,5 ct pro Stück", "99 ct" are cents).
Rule caratClass(const Numbers& n) {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  // The gem's word, its inflections and the compounds it begins ("Brillanten", "Solitärring").
  Rule capitals;
  for (const char* w :
       {"Diamant", "Brillant", "Rubin", "Saphir", "Smaragd", "Solitär", "Gold", "Gelbgold", "Weißgold", "Rotgold",
        "Roségold", "Edelstein", "Aquamarin", "Amethyst", "Topas", "Turmalin", "Spinell", "Tansanit"}) {
    capitals = capitals | accept(w);
  }
  const Rule gem = capitals + star(lower) + optional(accept("-") + upper + star(lower));
  const Rule decimal = n.cardinal + cross(",", " komma ") + compose(repeat(digit(), 1, 2), n.fraction);
  // "18 kt Gold", "Gelbgold, 18 kt": a gold's karats too (elsewhere "kt" are knots).
  const Rule unit = insert(" ") + field("units", optionalSpace() + (cross("ct", "karat") | cross("kt", "karat") |
                                                                    cross("Kt", "karat") | cross("Kt.", "karat")));
  const Rule carats = classToken("measure", field("quantity", n.ein | decimal) + unit, true) + insert(kNoHyphen);
  const Rule gemWord = nameToken(weighted(gem, TokenWeights{}.word - 0.2f) + star(asciiPunctuation()));
  // "Gold von 9 kt bis 22 kt", "Gold in 14 oder 18 kt": a small word between, two values joined.
  const auto words = [](std::initializer_list<const char*> list) {
    Rule r;
    for (const char* w : list) r = r | accept(w);
    return nameToken(weighted(r, TokenWeights{}.word - 0.2f));
  };
  // (A gold's karats have two digits at most, which keeps these small.)
  const Rule karats = compose(nonZeroDigit() + optional(digit()), n.ein);
  const Rule gold = classToken("measure", field("quantity", karats) + unit, true) + insert(kNoHyphen);
  const Rule value = classToken("cardinal", field("integer", karats), false);
  const Rule joiner = space() + words({"bis", "und", "oder"}) + space();
  const Rule between = words({"von", "mit", "aus", "in", "ab", "zu"}) + space();
  const Rule pair = optimize((value | gold) + joiner + gold);
  // "Brillanten von 0,5 ct", "Diamant mit je 0,1 ct bis 0,3 ct", "der Saphir hat 1,2 ct": a gem's
  // weight a word or two after it (a stone's "ct" is never a cent).
  const Rule weighing = words({"von", "mit", "zu", "je", "à", "hat", "haben", "wiegt", "wiegen", "insgesamt",
                               "zusammen", "gesamt", "etwa", "rund", "über", "unter", "ab", "bis"}) +
                        space();
  const Rule weights = optimize(carats + optional(joiner + carats));
  return (gemWord + space() +
          (optimize(repeat(weighing, 1, 2) + weights) | carats | optimize(optional(between) + (pair | gold)))) |
         (carats + space() + gemWord) | (pair + space() + gemWord);
}

// "bei km 12,5", "Gr. 38": a word standing before its number, the road's kilometre and a size
// (never after a number: "5 km 12" is a measure and a number).
Rule wordsBeforeTheirNumber() {
  // ("min. 18 Jahre": the least; after a number "min." is minutes.)
  const Rule words = cross("km", "kilometer") | cross("Km", "kilometer") | cross("Gr.", "größe") | cross("min.", "mindestens") |
                     cross("Min.", "mindestens");
  // (Cheaper than the word passed on, with the cost of a class.)
  return insert(kNotAfterNumber) + nameToken(weighted(words, TokenWeights{}.word - 2)) + insert(kBeforeNumber);
}

// "Gr. L", "Gr. XXL", "(Gr. S/M)": a size in letters after the abbreviated word, the letters as
// written ("Gr. Garten" stays).
Rule sizeInLetters() {
  const Rule many = stringMap({{"2", "zwei "}, {"3", "drei "}, {"4", "vier "}, {"5", "fünf "}, {"6", "sechs "}});
  const Rule letters = (optional(many) + repeat(accept("X"), 0, 3) + anyOf("SL")) | accept("M");
  const Rule sizes = letters + optional((accept("/") | cross("-", " bis ") | cross("\xE2\x80\x93", " bis ")) + letters);
  // One token, the marks after it its own: cheaper than the two words ("S." would be a page), not
  // cheap enough for a word glued after it ("Gr. Lamm").
  return nameToken(
      weighted(cross("Gr.", "größe") + erase(plus(whitespaceChar())) + insert(" ") + sizes + star(asciiPunctuation()),
               TokenWeights{}.word - 1));
}

// "NK 120 €", "BK: 80 €", "450 € zzgl. NK": a rent's extra costs, abbreviated before their amount
// or after "zuzüglich" and "inklusive" (elsewhere the capitals may be anything).
Rule extraCosts() {
  const Rule costs = stringMap({{"NK", "nebenkosten"}, {"BK", "betriebskosten"}, {"HK", "heizkosten"}});
  const Rule with = stringMap({{"zzgl.", "zuzüglich"}, {"inkl.", "inklusive"}, {"exkl.", "exklusive"}});
  // "950 € KM", "1.130 € WM", "120 € NK": the rent, cold or warm, and its extra costs after the
  // amount; "KM: 650 €" before it with a colon ("KM 12" may be a road's kilometre).
  const Rule rents = stringMap({{"KM", "kaltmiete"}, {"WM", "warmmiete"}});
  return (nameToken(weighted(costs + optional(accept(":")), 0.9f)) + insert(kBeforeNumber)) |
         (nameToken(weighted(rents + accept(":"), 0.9f)) + insert(kBeforeNumber)) |
         (insert(kAfterUnit) + nameToken(weighted(costs | rents, 0.9f) + star(asciiPunctuation()))) |
         (nameToken(with) + space() + nameToken(weighted(costs, 0.9f)));
}

// "Zimmer mit HP", "inkl. VP", "58 € HP", "Lagerplatz mit ÜF oder HP": a lodging's board,
// abbreviated after a word of including, after "mit" after a noun of lodging, after an amount, and
// after another board joined to it; never before a hyphen ("mit HP-Druckern"). Elsewhere "HP" is
// as often a maker ("Gespräche mit HP") or horsepower.
Rule boardTerms() {
  const Rule board = stringMap({{"HP", "halbpension"}, {"VP", "vollpension"}, {"ÜF", "übernachtung mit frühstück"}});
  const Rule including = stringMap({{"ohne", "ohne"},
                                    {"samt", "samt"},
                                    {"inkl.", "inklusive"},
                                    {"inklusive", "inklusive"},
                                    {"incl.", "inklusive"},
                                    {"exkl.", "exklusive"},
                                    {"zzgl.", "zuzüglich"},
                                    {"zuzüglich", "zuzüglich"}});
  // "Zimmer", "Doppelzimmer", "Übernachtungen", "Lagerplatz", "DZ": what a board comes with.
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  Rule lodging = accept("DZ") | accept("EZ") | accept("MBZ") | accept("FeWo");
  for (const char* w :
       {"zimmer",         "platz",       "plätze",  "bett",       "betten",  "lager",      "übernachtung",
        "übernachtungen", "nacht",       "nächte",  "woche",      "wochen",  "aufenthalt", "urlaub",
        "preis",          "preise",      "angebot", "unterkunft", "hütte",   "pension",    "hotel",
        "apartment",      "appartement", "wohnung", "person",     "personen"}) {
    for (const auto& v : germanCaseVariants(w)) lodging = lodging | accept(v);
    lodging = lodging | (upper + star(lower) + accept(w));
  }
  const Rule join =
      (space() + (accept("und") | accept("oder") | cross("bzw.", "beziehungsweise")) + space()) | cross("/", " oder ");
  const Rule boards = nameToken(weighted(board + star(join + board), 0.9f)) + insert(kNoHyphen);
  return (nameToken(including) + space() + boards) |
         (nameToken(optimize(lodging)) + space() + nameToken(accept("mit")) + space() + boards) |
         (insert(kAfterUnit) + boards);
}

// "420 € VB", "1.200,- VHB", "80 € FP", "NP 599 €", "Preis: VB": a seller's terms of a price,
// after the amount or before it with its number; alone only after the word "Preis" (elsewhere the
// capitals may be anything).
Rule priceTerms() {
  const Rule terms = stringMap({{"VB", "verhandlungsbasis"}, {"VHB", "verhandlungsbasis"}, {"FP", "festpreis"}});
  const Rule before = terms | stringMap({{"NP", "neupreis"}});
  Rule price;
  for (const auto& v : germanCaseVariants("preis")) price = price | accept(v);
  return (insert(kAfterUnit) + nameToken(weighted(terms, 0.9f) + star(asciiPunctuation()))) |
         (nameToken(weighted(before + optional(accept(":")), 0.9f)) + insert(kBeforeNumber)) |
         (nameToken(price + optional(accept(":"))) + space() +
          nameToken(weighted(terms, 0.9f) + star(asciiPunctuation())));
}

// "EZ 03/2019", "EZ: 2016": a car's first registration before its month and year (an "EZ" alone
// may be a single room).
Rule firstRegistration() {
  // Cheaper than the capitals read as a class of their own.
  return nameToken(weighted(cross("EZ", "erstzulassung") + optional(accept(":")), 0.9f)) + space() +
         (slashedMonthClass() | classToken("date", yearField(), false));
}

Rule writtenNoun();

// "3-Zi.-Whg.", "2,5-Zimmer-Whg.", "4-Zi.-Wohnung": a flat by its rooms, the abbreviations said.
Rule flatByRooms(const Numbers& n) {
  const Rule count = compose(nonZeroDigit() + optional(digit()), n.einPositive) + optional(cross(",5", " komma fünf"));
  // (Written in full, "3-Zimmer-Wohnung" stays a compound.)
  const Rule rooms = (cross("Zi.", "zimmer") + cross("-", " ") + (cross("Whg.", "wohnung") | accept("Wohnung"))) |
                     (accept("Zimmer") + cross("-", " ") + cross("Whg.", "wohnung"));
  return nameToken(count + cross("-", " ") + rooms) | nameToken(count + cross("-Zi.", " zimmer"));
}

// "DOT 2324", "DOT-Nummer: 0125": a tyre's date code, its week and year, digit by digit.
Rule tyreDateCode(const Numbers& n) {
  const Rule word = accept("DOT") + optional(accept("-") + writtenNoun()) + optional(accept(":"));
  return nameToken(weighted(word, 0.9f)) + space() + nameToken(compose(repeat(digit(), 4, 4), n.digits));
}

// "1999 hatten wir": a number of a year's size that begins the text before a verb (a word in lower
// case; a counted noun has a capital) is the year.
Rule yearFirst() {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  return classToken("date", field("year", numberMap(1100, 1999, 0, yearWords)), false) + space() +
         nameToken(weighted(plus(lower), TokenWeights{}.word - 0.2f));
}

// "Python 3.12", "Version 3.11", "Update von 1.2 auf 1.3", "Kapitel 4.1": after a version word, a
// product's name or a part of a text, and after such a number, numbers with points are a
// version or a section, never a date. These words (cheaper than other words) and such numbers
// are marked (kVersion); the seam filter keeps dates from coming next, or next but for a word
// between.

const Pairs& versionLinks() {
  static const Pairs links = [] {
    Pairs out;
    // Also a verb between: "Die Version ist 3.12".
    for (const char* w :
         {"auf",        "von",     "zu",        "nach",    "ab",        "bis",  "und",     "oder",     "bzw.",
          "ist",        "sind",    "war",       "lautet",  "bleibt",    "wird", "ersetzt", "ersetzen", "statt",
          "als",        "vs.",     "gegenüber", "folgt",   "löst",      "mit",  "neben",   "jetzt",    "nun",
          "mindestens", "künftig", "aktuell",   "derzeit", "weiterhin", "noch", "neu"}) {
      out.emplace_back(w, w);
    }
    return out;
  }();
  return links;
}

Rule versionWord() {
  Pairs words = {{"Kap.", "kapitel"}, {"Abb.", "abbildung"}, {"Tab.", "tabelle"}, {"Nr.", "nummer"},
                 {"Abs.", "absatz"}, {"Ver.", "Ver."}, {"v", "v"}, {"V", "V"},
                 {"\xC2\xA7", "paragraph"}, {"\xC2\xA7\xC2\xA7", "paragraphen"}};
  for (const char* w : {"Version", "Versionen", "Update", "Updates", "Upgrade", "Release", "Patch", "Build",
                        "Firmware", "Kernel", "Treiber", "Software", "Kapitel", "Abschnitt", "Absatz", "Paragraph",
                        "Schritt", "Nummer", "Tabelle", "Abbildung", "Anhang", "Folie", "Punkt"}) {
    for (const auto& v : germanCaseVariants(ascii_lower(w))) words.emplace_back(v, v);
  }
  // Compounds of them ("Raumnummer", "Softwareversion", "VPN-Client", "iOS-App") and rooms
  // ("Raum 4.12", "R. 4.12").
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  Rule heads, capitalHeads;
  // ("app" only as a word of its own or after a hyphen: "Knapp" is none.)
  for (const char* w : {"nummer", "version", "kapitel", "abschnitt", "client", "update", "upgrade", "release",
                        "firmware", "software", "treiber", "plugin", "browser", "build", "patch", "kernel", "framework",
                        "bibliothek", "library", "paket", "package", "tool", "modul", "server", "editor", "engine"}) {
    heads = heads | accept(w);
    std::string title(w);
    title[0] = ascii_upper(title[0]);
    capitalHeads = capitalHeads | accept(title);
  }
  for (const char* w : {"SDK", "API", "App"}) capitalHeads = capitalHeads | accept(w);
  const Rule compound = (upper + star(lower) + heads) | (plus(lower | upper) + accept("-") + capitalHeads) | capitalHeads;
  for (const char* w : {"Raum", "Zimmer", "Saal", "Hörsaal", "Büro", "Labor", "R.", "Rm."}) words.emplace_back(w, w);
  // "Seminarraum 3.07", "Sitzungssaal 1.12": rooms named by their use ("Zeitraum" is none).
  Rule use;
  for (const char* w : {"Seminar", "Besprechungs", "Konferenz", "Sitzungs", "Schulungs", "Gruppen", "Unterrichts",
                        "Meeting", "Team", "Projekt", "Arbeits", "Lese", "Übungs", "Vortrags", "Mehrzweck"}) {
    use = use | accept(w);
  }
  const Rule room = use + (accept("raum") | accept("räume") | accept("saal") | accept("zimmer"));
  // "Mindestversion: 3.10": with the colon glued to it; "Mindestversion ist jetzt 3.10": with a verb
  // and a word of time after it (one word between is a link of versionLinks).
  Rule verb, now;
  for (const char* w : {"ist", "bleibt", "wird", "war", "sind", "lautet"}) verb = verb | accept(w);
  for (const char* w : {"jetzt", "nun", "mindestens", "künftig", "aktuell", "derzeit", "weiterhin", "noch", "neu"}) {
    now = now | accept(w);
  }
  const Rule named = stringMap(words) | productName() | optimize(compound) | room;
  return nameToken(weighted(named + (optional(accept(":")) | (accept(" ") + verb + accept(" ") + now)),
                            TokenWeights{}.word - 5)) +
         insert(kVersion);
}

// ".22 lfB", "Kaliber .22", ".308 Win": a cartridge's bore in hundredths or thousandths of an inch
// beside a word of guns or its ammunition's letters is said as its number ("zwei und zwanzig",
// "drei null acht"), not as a decimal.
Rule calibre() {
  const float word = TokenWeights{}.word;
  const auto boreWords = [](uint64_t v) {
    if (v < 100 || v % 100 == 0) return cardinalWords(v);
    return cardinalWords(v / 100) + " " + (v % 100 < 10 ? "null " + cardinalWords(v % 100) : cardinalWords(v % 100));
  };
  const Rule bore = classToken("cardinal", field("integer", erase(".") + numberMap(10, 999, 0, boreWords)), false);
  Rule after, before;
  for (const char* w : {"lfB", "lr", "LR", "Win", "Win.", "Mag", "Mag.", "Magnum", "ACP", "WMR", "Rem", "Rem.", "Remington",
                        "Special", "Spl", "Long", "Short", "Kaliber", "Patronen", "Patrone", "Munition", "Gewehr", "Büchse",
                        "Pistole", "Revolver", "Karabiner"}) {
    after = after | accept(w);
  }
  for (const char* w : {"Kaliber", "Kal.", "Patronen", "Patrone", "Munition", "Gewehr", "Büchse", "Pistole", "Revolver"}) {
    before = before | accept(w);
  }
  const Rule marks = star(anyOf(".,;:!?"));
  // (Cheaper than the point as a mark and the letters spelled: ".308 LR".)
  return weighted((bore + space() + nameToken(optimize(after) + marks)) | (nameToken(optimize(before)) + space() + bore),
                  word - 3);
}

// "12\"-Maxis", "27\"-Monitor": a straight quote glued to a number before a hyphened noun is the
// inch ("zwölf zoll-Maxis"); a quote opening before the number is a quotation ("\"12\"-Mal").
Rule inchBeforeNoun(const Numbers& small) {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  // After a word: a quote glued before the number opens no token of its own here.
  return nameToken(weighted(plus(upper | lower), TokenWeights{}.word)) + space() +
         nameToken(compose(nonZeroDigit() + optional(digit()), small.cardinal) + cross("\"", " zoll") + accept("-") + upper +
                   plus(lower));
}

// "Raum 2.014", "Hörsaal 1.101", "Seminarraum 3.110": after a room's word a floor and three digits
// are the room's number, not thousands (after other words of versions "Nummer 1.234" counts).
Rule roomNumber(const Numbers& small) {
  Pairs words;
  for (const char* w : {"Raum", "Zimmer", "Saal", "Hörsaal", "Büro", "Labor", "R.", "Rm."}) words.emplace_back(w, w);
  Rule use;
  for (const char* w : {"Seminar", "Besprechungs", "Konferenz", "Sitzungs", "Schulungs", "Gruppen", "Unterrichts",
                        "Meeting", "Team", "Projekt", "Arbeits", "Lese", "Übungs", "Vortrags", "Mehrzweck"}) {
    use = use | accept(w);
  }
  const Rule room = stringMap(words) | (use + (accept("raum") | accept("saal") | accept("zimmer")));
  const Rule three = compose(nonZeroDigit() + digit() + digit(), small.cardinal) |
                     (cross("0", "null ") + compose(nonZeroDigit() + digit(), small.cardinal)) |
                     (cross("00", "null null ") + compose(digit(), digitWords()));
  const Rule floor = compose(accept("0") | (nonZeroDigit() + optional(digit())), small.cardinal);
  return nameToken(weighted(room, TokenWeights{}.word - 5)) + space() + nameToken(floor + cross(".", " punkt ") + three);
}

// --- time ----------------------------------------------------------------------------------

Pairs timeZones() {
  Pairs zones;
  for (const char* z : {"MEZ", "MESZ", "UTC", "GMT", "CET", "CEST", "EST", "PST"}) {
    zones.emplace_back(z, spacedLetters(ascii_lower(z)));
  }
  return zones;
}

// "(UTC+1)", "GMT-5" apart from a time: the zone and its offset.
Rule zoneWithOffset() { return nameToken(stringMap(timeZones()) + zoneOffset("plus", "minus", cardinalWords)); }

Rule timeClass() {
  const auto hourWord = [](uint64_t h) { return h == 1 ? std::string("ein") : cardinalWords(h); };
  const Rule hours = field("hours", numberMap(0, 24, 0, hourWord) | numberMap(0, 9, 2, hourWord));
  const Rule minuteReading = numberMap(1, 59, 2, cardinalWords);
  const Rule minutes = field("minutes", minuteReading);
  // With seconds the minutes and seconds are counted nouns: "eine minute", "eine sekunde".
  const auto counted = [](uint64_t v) { return v == 1 ? std::string("eine") : cardinalWords(v); };
  const Rule seconds = field("seconds", numberMap(0, 59, 2, counted));
  const Rule sp = insert(" ");
  std::vector<Rule> uhr;
  for (const auto& v : germanCaseVariants("uhr")) uhr.push_back(erase(v));
  const Rule clock = optionalSpace() + unionOf(uhr);
  const Rule zone = optional(space() + field("zone", stringMap(timeZones()) + optional(zoneOffset("plus", "minus", cardinalWords))));
  const Rule colon = erase(":");
  // With seconds every part is said, zeros too: "00:00:00" null uhr null minuten null sekunden.
  const Rule hm = (hours + colon + sp + minutes) | (hours + erase(":00"));
  const Rule hms = hours + colon + sp + field("minutes", numberMap(0, 59, 2, counted)) + colon + sp + seconds;
  // "9.00–17.00 Uhr", "9.30–12 Uhr", "9.30 bis 12 Uhr": a dotted time before a range's dash or
  // "bis" takes the "Uhr" of the second.
  const Rule dotted = (hours + erase(".") + sp + minutes) | (hours + erase(".00"));
  const Rule toDash = optionalSpace() + erase(accept("-") | accept("\xE2\x80\x93")) + optionalSpace() + insert(" ") +
                      nameToken(insert("bis")) + insert(" ");
  const Rule toWord = space() + nameToken(accept("bis")) + space();
  const Rule dottedRange = classToken("time", dotted, true) + (toDash | toWord) +
                           classToken("time", (dotted | hours) + (clock | (optionalSpace() + erase("h"))) + zone, true);
  const Rule body = unionOf({
      // 11:30, 11:30 Uhr, 23:30:15 Uhr, 14:30h
      (hm | hms) + optional(clock | (optionalSpace() + erase("h"))) + zone,
      // 11.30 Uhr, 20.15h (the dot needs the "Uhr" or the "h" to be a time)
      ((hours + erase(".") + sp + minutes) | (hours + erase(".00"))) + (clock | (optionalSpace() + erase("h"))) + zone,
      // 11 Uhr, 11 Uhr 30
      hours + clock + optional(space() + minutes) + zone,
      // 14h30
      hours + erase("h") + sp + minutes + zone,
  });
  return classToken("time", optimize(body), true) | optimize(dottedRange);
}

// "um 9.30", "gegen 14.15": after "um" or "gegen" a dotted hour and minutes are a time without
// "Uhr" (elsewhere "8.05." is as often a date); not before a capital ("um 2.50 Euro"), which the
// seam filter sees to.
Rule dottedTimeAfterWord() {
  const auto hourWord = [](uint64_t h) { return h == 1 ? std::string("ein") : cardinalWords(h); };
  const Rule hours = field("hours", numberMap(0, 23, 0, hourWord) | numberMap(0, 9, 2, hourWord));
  const Rule minutes = field("minutes", numberMap(1, 59, 2, cardinalWords));
  const Rule dotted = (hours + erase(".") + insert(" ") + minutes) | (hours + erase(".00"));
  Rule words;
  for (const char* w : {"um", "Um", "gegen", "Gegen"}) words = words | accept(w);
  // ("um 14.30 h": the hour's sign after it is not said.)
  return nameToken(words) + space() +
         ((classToken("time", dotted, true) + insert(kBeforeSmall)) | classToken("time", dotted + optionalSpace() + erase("h"), true));
}

// "48:30 Minuten", "2:18 Std.", "1:05:30 h": a span with its unit written after it, not a time of
// day nor a score. Two parts say the unit after the first ("zwei Stunden achtzehn"); with seconds
// every part is named. Up to 199 of the first unit, which keeps the rule small.
Rule durationClass(const Rule& sign = epsilon()) {
  const Rule count = numberMap(2, 199, 0, cardinalWords) | numberMap(2, 9, 2, cardinalWords);
  const Rule one = cross("1", "eine") | cross("01", "eine");
  const auto counted = [&](const char* singular, const char* plural) {
    return (one + insert(after(" ", singular))) | (count + insert(after(" ", plural)));
  };
  const auto written = [](std::initializer_list<const char*> forms) {
    Rule out;
    for (const char* f : forms) out = out | accept(f);
    return optionalSpace() + erase(out);
  };
  const Rule rest = erase(":00") | (erase(":") + insert(" ") + numberMap(1, 59, 2, cardinalWords));
  const Rule minutes = written({"Minuten", "Minute", "Min.", "Min", "min"});
  const Rule hours = written({"Stunden", "Stunde", "Std.", "Std"});
  // Hours, minutes and seconds: "zwei stunden fünf minuten und dreißig sekunden".
  const auto countedTo59 = [](const char* singular, const char* plural) {
    return numberMap(1, 59, 2, [=](uint64_t v) { return v == 1 ? after("eine ", singular) : after(cardinalWords(v) + " ", plural); });
  };
  const Rule seconds = erase(":00") | (erase(":") + insert(" und ") + countedTo59("sekunde", "sekunden"));
  const Rule hms = counted("stunde", "stunden") + erase(":") + ((insert(" ") + countedTo59("minute", "minuten")) | erase("00")) +
                   seconds + (hours | written({"h"}));
  // "0:45 Min." says the seconds alone, "0:42 Stunden" the minutes.
  const Rule zero = erase(accept("0:") | accept("00:"));
  const Rule noMinutes = zero + countedTo59("sekunde", "sekunden") + minutes;
  const Rule noHours = zero + countedTo59("minute", "minuten") + hours;
  const Rule body = (counted("Minute", "Minuten") + rest + minutes) | (counted("Stunde", "Stunden") + rest + hours) |
                    noMinutes | noHours | hms;
  return classToken("measure", field("quantity", sign + optimize(body)), true);
}

// Spans written like times: every part said with its unit, a part of zero left out. "52:14"
// zwei und fünfzig minuten vierzehn, "1:03:10" eine stunde drei minuten zehn sekunden,
// "00:12:45" zwölf minuten fünf und vierzig sekunden. `plain` says minutes and seconds as
// numbers, as after "alle" or "bei Minute" and in a race's time with tenths ("1:42,6" eins zwei
// und vierzig komma sechs).
struct SpanReadings {
  Rule minutesSeconds;
  Rule hoursMinutesSeconds;
  Rule plain;
  Rule fractional;  // m:ss with tenths or hundredths, as numbers
  Rule hoursMinutes;  // h:mm with both units named, a part of zero left out
};

SpanReadings spanReadings(const Numbers& n) {
  const auto counted = [](uint64_t from, uint64_t to, int width, const char* singular, const char* plural) {
    return numberMap(from, to, width, [=](uint64_t v) {
      return v == 1 ? std::string("eine ") + singular : cardinalWords(v) + " " + plural;
    });
  };
  const Rule sp = insert(" ");
  const Rule zeroLead = erase(accept("0") | accept("00"));
  SpanReadings out;
  const Rule minutes = counted(1, 199, 0, "minute", "minuten") | counted(1, 9, 2, "minute", "minuten");
  out.minutesSeconds = optimize((minutes + (erase(":00") | (erase(":") + sp + numberMap(1, 59, 2, cardinalWords)))) |
                                (zeroLead + erase(":") + counted(1, 59, 2, "sekunde", "sekunden")));
  const Rule hours = counted(1, 99, 0, "stunde", "stunden") | counted(1, 9, 2, "stunde", "stunden");
  const Rule minutePart = erase(":") + counted(1, 59, 2, "minute", "minuten");
  const Rule secondPart = erase(":") + counted(1, 59, 2, "sekunde", "sekunden");
  out.hoursMinutesSeconds =
      optimize((hours + ((sp + minutePart) | erase(":00")) + ((sp + secondPart) | erase(":00"))) |
               (zeroLead + minutePart + ((sp + secondPart) | erase(":00"))) | (zeroLead + erase(":00") + secondPart));
  const Rule plainMinutes = numberMap(0, 199, 0, cardinalWords) | numberMap(0, 9, 2, cardinalWords);
  out.plain = optimize(plainMinutes + cross(":", " ") + numberMap(0, 59, 2, [](uint64_t v) {
                         return v < 10 ? "null " + cardinalWords(v) : cardinalWords(v);
                       }));
  out.hoursMinutes = optimize((hours + ((sp + minutePart) | erase(":00"))) | (zeroLead + minutePart));
  out.fractional = optimize(out.plain + (cross(",", " komma ") | cross(".", " komma ")) +
                            compose(repeat(digit(), 1, 3), n.fraction));
  return out;
}

// "mit 1:42,6", "in 13:05,62 min": minutes and seconds with tenths or hundredths are a race's time,
// never a time of day; a minute's abbreviation after them is said.
Rule raceTimeClass(const SpanReadings& spans, const Numbers& n) {
  // "5'30", "52'14\"", "5′30″": minutes and seconds with primes are a span wherever they stand.
  const Rule prime = accept("'") | accept("\xE2\x80\xB2") | accept("\xE2\x80\x99");
  const Rule doublePrime = accept("\"") | accept("\xE2\x80\xB3") | accept("''");
  const Rule primed =
      compose(repeat(digit(), 1, 3) + erase(prime) + insert(":") + digit() + digit() + erase(optional(doublePrime)),
              spans.minutesSeconds);
  // "5:30 min/km", "5'30/km": a pace, minutes and seconds for each kilometre.
  const Rule perKilometre = optionalSpace() + erase(optional(accept("min")) + accept("/km")) + insert(" pro kilometer");
  // "1:58:07,43": every part named, the fraction with the seconds.
  const auto counted = [](const char* singular, const char* plural) {
    return numberMap(1, 99, 0, [=](uint64_t v) {
      return v == 1 ? std::string("eine ") + singular : cardinalWords(v) + " " + plural;
    });
  };
  const Rule fractionalHours =
      counted("stunde", "stunden") + erase(":") +
      ((insert(" ") +
        compose(optional(erase("0")) + nonZeroDigit() + optional(digit()), counted("minute", "minuten"))) |
       erase("00")) +
      cross(":", " ") + numberMap(0, 59, 2, cardinalWords) + (cross(",", " komma ") | cross(".", " komma ")) +
      compose(repeat(digit(), 1, 3), n.fraction) + insert(" sekunden");
  // "13:05,62 min", "2:28,41 Minuten": with the minute's unit after them both parts are named
  // ("zwei minuten acht und zwanzig komma vier eins sekunden"), never one figure of minutes.
  const Rule minuteUnit =
      optionalSpace() + erase(accept("min") | accept("Min.") | accept("Min") | accept("Minuten") | accept("Minute"));
  const Rule namedParts = numberMap(1, 199, 0, [](uint64_t v) { return v == 1 ? std::string("eine minute") : cardinalWords(v) + " minuten"; }) +
                          cross(":", " ") + numberMap(0, 59, 2, cardinalWords) + (cross(",", " komma ") | cross(".", " komma ")) +
                          compose(repeat(digit(), 1, 3), n.fraction) + insert(" sekunden") + minuteUnit;
  return classToken("cardinal",
                    field("integer", spans.fractional | namedParts | primed | fractionalHours |
                                         ((spans.minutesSeconds | primed) + perKilometre)),
                    false);
}

// A span after a word of sport, media, work or measure ("Zwischenzeit 52:14", "Laufzeit:
// 1:02:33", "Dauer von 12:45"), after a verb of lasting ("dauert 3:45", "dauert eine Ladung
// 0:45"), a timer set to it ("Timer auf 12:30"), in square brackets or around h:mm:ss in round ones
// ("[12:45]", "(1:02:33)"), after "bei Minute" or "alle" (said as numbers: "bei Minute sieben und
// vierzig dreißig"). Words of starts and departures are no such words, nor compounds of "zeit"
// that name a time of day ("Startzeit 14:00", "Öffnungszeiten 9:00"): their times are times of day.
struct SpanCues {
  Rule cued;     // its end marked as a number's
  Rule lasting;  // after a verb of lasting: no range may follow ("dauert 10:00–12:00")
  Rule journey;  // a journey's time, optimized apart: its words would cost the union of the others more
};

SpanCues spanAfterWord(const SpanReadings& spans) {
  Rule heads, capitalHeads;
  for (const char* w : {"zeit", "zeiten", "dauer", "länge", "split", "splits", "pace", "tempo", "schnitt", "rekord",
                        "runde", "timer", "stoppuhr", "countdown", "marathon"}) {
    heads = heads | accept(w);
    std::string title(w);
    if (title[0] >= 'a' && title[0] <= 'z') title[0] = ascii_upper(title[0]);
    capitalHeads = capitalHeads | accept(title);
  }
  // (No calls nor breaks: "Call 14:00", "Pause 12:30–13:30" are times of day; nor matches, whose
  // "3:1" is a score.)
  for (const char* w : {"Track", "Titel", "Song", "Video", "Clip", "Folge", "Episode", "Podcast", "Lauf",
                        "Halbmarathon", "Rennen", "Etappe", "Spielzeit", "Album", "Hörbuch", "Playlist",
                        "Aufnahme", "Mitschnitt", "Ladevorgang", "Waschgang", "Überstunden",
                        // A coffee's extraction, a sprint, a spot: timed in seconds.
                        "Extraktion", "Espresso-Extraktion", "Bezug", "Shot", "Sprint", "Spot", "Werbespot", "Trailer",
                        "Intro", "Jingle"}) {
    capitalHeads = capitalHeads | accept(w);
  }
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule letters = plus(lower | upper);
  // Compounds of "zeit" that name a time of day.
  Rule ofDay;
  for (const char* w : {"start", "abfahrt", "abfahrts", "ankunft", "ankunfts", "uhr", "öffnungs", "anstoß", "beginn",
                        "end", "abgabe", "abflug", "abflugs", "mittags", "abend", "essens", "schluss", "anpfiff",
                        "anreise", "abreise", "check-in-", "check-out-", "abhol", "sprech", "geschäfts", "kern",
                        "termin", "treff", "einlass", "landungs", "weck", "arbeits", "kernarbeits", "service"}) {
    for (const auto& v : germanCaseVariants(w)) ofDay = ofDay | accept(v);
  }
  const Rule timeOfDay = ofDay + optional(accept("-")) + (accept("zeit") | accept("zeiten") | accept("Zeit") | accept("Zeiten"));
  // "Laufzeit", "Rundenzeit", "Gesamt-Zeit": compounds end in the word.
  Rule past, present;
  for (const char* w : {"dauerte", "dauerten", "gedauert", "brauchte", "benötigte"}) past = past | accept(w);
  for (const char* w : {"dauert", "dauern", "braucht", "brauchen", "benötigt", "Dauert"}) present = present | accept(w);
  const Rule cue = optimize(difference((upper + star(lower) + heads) | (letters + accept("-") + capitalHeads) |
                                           capitalHeads | heads,
                                       timeOfDay));
  Rule links;
  // (No "von", "nach", "auf": "von 10:30 bis 12 Uhr", "auf 14:00 verschoben" are times of day.)
  for (const char* w : {"mit", "bei", "war", "ist", "betrug", "beträgt", "betragen", "betrugen", "lag", "liegt", "in",
                        "exakt", "genau", "nur", "knapp", "rund", "etwa", "ca.", "dauert", "dauerte", "insgesamt",
                        "jetzt", "nun", "heute", "damals", "stets", "immer", "noch", "schon", "gerade"}) {
    links = links | accept(w);
  }
  // After a verb of lasting any two words but those that open a time of day.
  Rule notLinks;
  for (const char* w : {"von", "vom", "bis", "ab", "um", "gegen", "nach", "auf", "zwischen", "seit", "vor", "am", "an",
                        "zu", "zum", "zur", "Uhr", "täglich", "morgens", "abends"}) {
    notLinks = notLinks | accept(w);
  }
  const Rule anyLink = optimize(difference(letters + optional(accept(".")), notLinks));
  // Cheaper than a word glued to an opening bracket ("(Spielzeit").
  const float cheap = TokenWeights{}.word - 5;
  const float word = TokenWeights{}.word;
  // "Meine Zwischenzeit bei Kilometer 10 war 52:14": the place of a split between, its number too.
  Rule places;
  for (const char* w : {"Kilometer", "km", "Meter", "Runde", "Etappe", "Bahn", "Loch", "dem", "der", "den", "die",
                        "das", "nach"}) {
    places = places | accept(w);
  }
  const Rule placeNumber = classToken("cardinal", field("integer", numberMap(1, 99, 0, cardinalWords)), false);
  const Rule cueToken = nameToken(weighted(cue + optional(accept(":")), cheap)) + space() +
                        optional(nameToken(weighted(accept("bei") | accept("nach"), word)) + space() +
                                 nameToken(weighted(places, word)) + space() +
                                 optional(weighted(placeNumber, 1.1f) + space())) +
                        repeat(nameToken(weighted(links, word)) + space(), 0, 2);
  const auto verbCue = [&](const Rule& verbs) {
    // A little dearer than a word of media or sport before it ("Der Track dauert 0:53" is seconds).
    return nameToken(weighted(verbs, cheap + 0.5f)) + space() + repeat(nameToken(weighted(anyLink, word)) + space(), 0, 2);
  };
  // "Stellen Sie den Timer auf 12:30": a timer is set to a span.
  const Rule timers = (upper + star(lower) + accept("timer")) | accept("Timer") | accept("Stoppuhr") |
                      accept("Countdown") | accept("Eieruhr");
  const Rule timerCue = nameToken(weighted(timers, cheap)) + space() + nameToken(weighted(accept("auf"), word)) + space();
  const auto span = [](const Rule& reading) { return classToken("cardinal", field("integer", reading), false); };
  // "Die Blockzeit von Frankfurt nach Mallorca betrug 2:05", "Der Film läuft 2:17", "nach 8:11
  // Flugzeit": the time of a journey, a shift or a film is hours and minutes, also words
  // before the verb that gives it.
  Rule journeys;
  for (const char* w : {"Flug", "Block", "Fahr", "Fahrt", "Reise", "Geh", "Wander", "Lade", "Schicht", "Spiel", "Bau"}) {
    journeys = journeys | accept(w);
  }
  Rule longOnes;
  for (const char* w : {"Film", "Spielfilm", "Kinofilm", "Flug", "Fahrt", "Reise", "Wanderung", "Tour", "Oper", "Schicht"}) {
    longOnes = longOnes | accept(w);
  }
  const Rule hourNoun =
      optimize((journeys + (accept("zeit") | accept("dauer") | accept("zeiten"))) | longOnes);
  Rule giving;
  for (const char* w : {"dauert", "dauerte", "läuft", "lief", "beträgt", "betrug", "betragen", "betrugen", "liegt", "lag",
                        "war", "ist"}) {
    giving = giving | accept(w);
  }
  const Rule wordOnly = nameToken(weighted(letters, word)) + space();
  const Rule hoursOf = span(compose(optional(nonZeroDigit()) + digit() + accept(":") + digit() + digit(), spans.hoursMinutes));
  // "1:15 h": hours and minutes with the hour's sign are both named.
  const Rule inHours = spans.hoursMinutes + optionalSpace() + erase("h");
  const Rule counted = optimize(spans.minutesSeconds | spans.hoursMinutesSeconds | inHours);
  Rule minuteWords;
  for (const char* w : {"Minute", "minute", "Min.", "Spielminute"}) minuteWords = minuteWords | accept(w);
  const Rule plainCue = nameToken(weighted(minuteWords | accept("alle") | accept("Alle"), cheap)) + space();
  // "00:12:34:10": a video's timecode, every pair said as a number ("null null zwölf vier und dreißig zehn").
  const Rule pair = numberMap(0, 99, 2, [](uint64_t v) {
    return v == 0 ? std::string("null null") : v < 10 ? "null " + cardinalWords(v) : cardinalWords(v);
  });
  const Rule timecode = optimize(pair + repeat(cross(":", " ") + pair, 3, 3));
  // "[12:45]", "[00:12:45]", "(1:02:33)": a mark of a recording's place.
  const Rule bracketed = (accept("[") + counted + accept("]")) | (accept("(") + spans.hoursMinutesSeconds + accept(")"));
  // What follows a span after a verb of lasting, which must not open a range ("dauert
  // 10:00–12:00", "dauert 10:00 bis 12:00" are from a time to a time): the text's end, a mark
  // but a dash, or a word but "bis".
  const Rule marks = optimize(difference(asciiPunctuation() | typographicPunctuation(),
                                         accept("-") | accept("\xE2\x80\x93") | accept("\xE2\x80\x94") | accept(":")));
  // (A glued mark costs what the sentence's join would.)
  const auto followedBy = [&](const Rule& notWords, float wordWeight) {
    return insert(kLast) |
           (weighted(insert(" "), TokenWeights{}.adjacent) + nameToken(plus(weighted(marks, TokenWeights{}.punct)))) |
           (space() + nameToken(weighted(difference(letters, notWords), wordWeight)));
  };
  const Rule notARange = followedBy(accept("bis"), word);
  // (Seconds or a unit after it are read by the span's own rules.)
  const Rule journey =
      (nameToken(weighted(hourNoun, cheap - 3)) + space() + star(wordOnly) + nameToken(weighted(giving, word)) +
       space() + repeat(nameToken(weighted(links, word)) + space(), 0, 1) + hoursOf +
       followedBy(accept("bis") | accept("Uhr") | accept("h") | accept("Std") | accept("Stunden") | accept("Minuten") |
                  accept("min"),
                  word - 2)) |
      (hoursOf + space() + nameToken(weighted(hourNoun, cheap)));
  // After a verb of lasting "0:45" is minutes: a charge, a break, a programme.
  const Rule lasted = optimize(weighted(compose(accept("0:") + digit() + digit(), spans.hoursMinutes), -0.01f) | counted);
  // "Seite A: 21:34", "Track 3: 4:12", "Stück 2: 3:45": a side, track or lap named by a letter or
  // a number before its span. With a minute's sign after it ("Seite B 19:50 Min.") the span is a
  // measure, read as such.
  Rule sides;
  for (const char* w : {"Seite", "Track", "Stück", "Titel", "Song", "Spur", "Runde", "Lauf", "Folge", "Etappe"}) {
    sides = sides | accept(w);
  }
  const Rule sideName = sideOrTrackName(numberMap(1, 99, 0, cardinalWords));
  // What makes the span a time of day or a measure, and the beginnings of those words: being this
  // cheap the side would else split "bis" into "b" and "is".
  Rule sideStops;
  for (const std::string w : {"bis", "Uhr", "h", "Min", "min", "Minuten", "Std", "Stunden"}) {
    for (size_t k = 1; k <= w.size(); ++k) sideStops = sideStops | accept(w.substr(0, k));
  }
  const Rule named = nameToken(weighted(optimize(sides), cheap)) + space() +
                     nameToken(weighted(optimize(sideName), TokenWeights{}.adjacent)) + space() +
                     repeat(nameToken(weighted(links, word)) + space(), 0, 1) +
                     span(optimize(spans.minutesSeconds | spans.hoursMinutesSeconds)) +
                     followedBy(sideStops, word);
  // A span after its word opens no range either: "Übergabezeit 7:00 bis 9:00 Uhr" are times of day.
  return {optimize(((cueToken | timerCue) + span(counted) + notARange) | (plainCue + span(spans.plain)) | named) | span(optimize(bracketed)) |
              span(timecode) |
              // "T+00:08:42": the time since a launch, "T plus acht minuten zwei und vierzig sekunden".
              span((cross("T+", "T plus ") | cross("T-", "T minus ") | cross("T\xE2\x88\x92", "T minus ")) +
                   spans.hoursMinutesSeconds),
          optimize(verbCue(past | present) + span(lasted) + notARange), optimize(journey)};
}

// "nach 2:11:05", "bei 1:45:30": hours of one digit with minutes and seconds are a span (a time of
// day with seconds has hours of two digits, or "Uhr" after it, which makes it a time).
Rule hoursMinutesSecondsClass(const SpanReadings& spans) {
  return classToken("cardinal",
                    field("integer", compose(digit() + accept(":") + repeat(digit(), 2, 2) + accept(":") + repeat(digit(), 2, 2),
                                             spans.hoursMinutesSeconds)),
                    false);
}

// "01:03:10 – Fragen": h:mm:ss opening a text is a place in a recording, and the mark or the word
// after it a title's beginning.
Rule spanOpeningText(const SpanReadings& spans) {
  return classToken("cardinal", field("integer", spans.hoursMinutesSeconds), false);
}

// "7:30 h gearbeitet", "nur 0:30 h", "+2:15 h": hours and minutes with the hour's sign after a
// space are a span, both units named ("sieben stunden dreißig minuten"); glued ("14:30h"), with
// hours of two digits ("14:30 h", "07:30 h") and after a word that opens a time of day ("um 9:30 h")
// they stay a time.
Rule hourSpanClass(const SpanReadings& spans, bool withSign = false) {
  // Unsigned, hours of two digits ("07:30 h", "14:30 h") are a time of day.
  const Rule hours = withSign ? (nonZeroDigit() + optional(digit())) | accept("0") : digit();
  const Rule written = hours + accept(":") + digit() + digit();
  return classToken("measure",
                    field("quantity", (withSign ? signWord() : epsilon()) + compose(written, spans.hoursMinutes) +
                                          erase(blank() + accept("h"))),
                    true);
}

Rule clockBeforeHourSign() {
  const auto hourWord = [](uint64_t h) { return h == 1 ? std::string("ein") : cardinalWords(h); };
  // (Hours of one digit: those of two before "h" are a time anyway.)
  const Rule hours = field("hours", numberMap(0, 9, 0, hourWord));
  const Rule minutes = field("minutes", numberMap(1, 59, 2, cardinalWords));
  const Rule clock = (hours + erase(":") + insert(" ") + minutes) | (hours + erase(":00"));
  Rule opens;
  for (const char* w : {"um", "gegen", "ab", "bis", "von", "Um", "Ab", "Beginn:", "Start:"}) {
    opens = opens | accept(w);
  }
  // "um 17 h", "ab 9 h", "bis 18 h": a whole hour with the sign is a time of day after these
  // words too, from six on: "um 2 h verschoben", "ab 2 h" (a least span), "bis zu 8 h" are spans.
  const Rule wholeHour = field("hours", numberMap(6, 24, 0, hourWord)) + erase(blank() + accept("h"));
  Rule before;
  for (const char* w : {"um", "gegen", "ab", "bis", "von", "Um", "Gegen", "Ab", "Bis", "Von"}) before = before | accept(w);
  return (nameToken(weighted(opens, TokenWeights{}.word - 5)) + space() +
          classToken("time", optimize(clock + erase(blank() + accept("h"))), true)) |
         (nameToken(weighted(before, TokenWeights{}.word - 5)) + space() + classToken("time", optimize(wholeHour), true));
}

// Scores and ratios: "3:1" drei zu eins, "98:87", "1:87", "1:100", "1:25000", "1:2,5", "2,5:1". A
// time has two digits up to 59 after the colon and hours up to 24, and no decimal part but in
// its seconds ("1:38,45", a race's time).
Rule scoreClass(const Numbers& n) {
  const Rule side = compose((nonZeroDigit() + repeat(digit(), 0, 2)) | accept("0"), n.cardinal);
  const Rule notHours = compose((accept("2") + byteRange('5', '9')) | (byteRange('3', '9') + digit()) |
                                    (nonZeroDigit() + digit() + digit()),
                                n.cardinal);
  const Rule zu = cross(":", " zu ");
  const Rule notMinutesShape = digit() | (byteRange('6', '9') + digit()) | (nonZeroDigit() + digit() + repeat(digit(), 1, 4));
  const Rule notMinutes = compose(notMinutesShape, n.cardinal);
  const Rule decimals = cross(",", " komma ") + compose(repeat(digit(), 1, 2), n.fraction);
  const Rule decimalSide = compose((nonZeroDigit() + repeat(digit(), 0, 2)) | accept("0"), n.cardinal) + decimals;
  return classToken("cardinal",
                    field("integer", (side + zu + notMinutes) | (notHours + zu + side) |
                                         (decimalSide + zu + (side | decimalSide)) |
                                         (side + zu + compose(notMinutesShape, n.cardinal) + decimals)),
                    false);
}

// "Maßstab 1:50", "Platzquote 14:10", "im Seitenverhältnis 16:9", "Verdünnungen von 1:2,5",
// "Endergebnis 21:14": after a word of ratios, odds or scores, in its inflections and at a
// compound's end, a pair is a ratio also where it looks like a time.
Rule ratioClass(const Numbers& n) {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  Rule heads, capitalHeads;
  // Each stem in both cases with the endings of its inflections.
  for (const auto& [stem, capital, endings] : std::vector<std::tuple<const char*, const char*, Rule>>{
           {"verhältnis", "Verhältnis", optional(accept("se") | accept("sen") | accept("ses"))},
           {"maßstab", "Maßstab", optional(accept("s") | accept("es"))},
           {"maßstäbe", "Maßstäbe", optional(accept("n"))},
           {"verdünnung", "Verdünnung", optional(accept("en"))},
           {"mischung", "Mischung", optional(accept("en"))},
           {"übersetzung", "Übersetzung", optional(accept("en"))},
           {"quote", "Quote", optional(accept("n"))},
           {"chance", "Chance", optional(accept("n"))},
           {"odds", "Odds", epsilon()},
           {"ergebnis", "Ergebnis", optional(accept("se") | accept("ses"))}}) {
    heads = heads | (accept(stem) + endings);
    capitalHeads = capitalHeads | (accept(capital) + endings);
  }
  // A game's score: "Endstand 24:17", "Halbzeitstand". Only in a compound: "Stand 14:30 Uhr" is a
  // time.
  const Rule scores = upper + plus(lower) + accept("stand") + optional(accept("s") | accept("es"));
  const Rule cue = optimize((upper + star(lower) + heads) | capitalHeads | (plus(lower | upper) + accept("-") + capitalHeads) | scores);
  Rule links;
  for (const char* w : {"von", "im", "etwa", "ca.", "rund", "bei", "liegt", "lag", "beträgt", "betrug", "ist", "war",
                        "mit", "nur", "steht", "stand", "ungefähr", "knapp", "sogar", "jetzt", "nun", "genau", "exakt",
                        "lautet", "lautete", "endete", "endet"}) {
    links = links | accept(w);
  }
  const float word = TokenWeights{}.word;
  const Rule link = nameToken(weighted(optimize(links), word)) + space();
  // Either side a whole number, thousands grouped or not ("1:25.000"), or one with decimals.
  const Rule whole = compose(n.wholeIn, n.number);
  // (A score may be nil: "Endstand 0:26".)
  const Rule side = optimize(whole | cross("0", "null") |
                             (compose(nonZeroDigit() + repeat(digit(), 0, 2), whole) + cross(",", " komma ") +
                              compose(repeat(digit(), 1, 2), n.fraction)));
  const Rule pair = classToken("cardinal", field("integer", side + cross(":", " zu ") + side), false);
  // A game's result after its verb: "Das Spiel endete 24:17", "gewann gegen Kiel 3:1", "schlug
  // Bochum 24:17", "verlor knapp mit 20:21". Not after "um" or "gegen" alone: "endete um 14:30 Uhr".
  Rule verbs;
  // The forms of "enden" also close a deadline or a journey ("Die Frist endete 23:59"): they are
  // below.
  for (const char* w : {"gewinnen", "gewinnt", "gewann", "gewannen",
                        "gewonnen", "verlieren", "verliert", "verlor", "verloren", "siegen", "siegt", "siegte",
                        "siegten", "gesiegt", "unterliegen", "unterliegt", "unterlag", "unterlagen", "unterlegen"}) {
    verbs = verbs | accept(w);
  }
  // Those that take the beaten side after them: "schlug Bochum", "besiegte den HSV".
  Rule beats;
  for (const char* w : {"schlagen", "schlägt", "schlug", "schlugen", "geschlagen", "besiegen", "besiegt", "besiegte",
                        "besiegten"}) {
    beats = beats | accept(w);
  }
  // A side in capitals ("HSV") as cheap as capitals read as a class of their own.
  const Rule name = nameToken(weighted(upper + plus(lower), word) | weighted(upper + plus(upper), 0.9f)) + space();
  const Rule article = nameToken(weighted(accept("den") | accept("die") | accept("das"), word)) + space();
  const Rule against = nameToken(weighted(accept("gegen"), word)) + space() + optional(article) + name;
  Rule manners;
  for (const char* w : {"mit", "knapp", "deutlich", "klar", "hoch", "verdient", "sogar", "nur", "schließlich", "letztlich"}) {
    manners = manners | accept(w);
  }
  const Rule manner = nameToken(weighted(optimize(manners), word)) + space();
  // "endete 24:17", "endete 2:1": a score bare only where no clock reads the pair; with a side or
  // a manner between any pair.
  const Rule ends = nameToken(weighted(unionOf({accept("endet"), accept("enden"), accept("endete"), accept("endeten"),
                                                accept("geendet")}),
                                       word - 1)) +
                    space();
  const Rule clock = ((optional(anyOf("01")) + digit()) | (accept("2") + anyOf("0123"))) + accept(":") + anyOf("012345") + digit();
  const Rule noClockPair = compose(difference(star(anyByte()), clock), pair);
  const Rule afterVerb =
      (nameToken(weighted(optimize(verbs), word - 1)) + space() + optional(against)) |
      (ends + (against | manner)) |
      (nameToken(weighted(optimize(beats), word - 1)) + space() + ((optional(article) + name) | against));
  // "Sieg mit 24:17", "Heimsieg mit 3:1", "Niederlage mit 20:23", "Unentschieden mit 2:2": the
  // noun of a result wants "mit" before its score.
  Rule results, capitalResults;
  for (const auto& [stem, capital, endings] : std::vector<std::tuple<const char*, const char*, Rule>>{
           {"sieg", "Sieg", optional(accept("e") | accept("es") | accept("s"))},
           {"niederlage", "Niederlage", optional(accept("n"))},
           {"unentschieden", "Unentschieden", epsilon()},
           {"remis", "Remis", epsilon()}}) {
    results = results | (accept(stem) + endings);
    capitalResults = capitalResults | (accept(capital) + endings);
  }
  const Rule resultNoun = nameToken(weighted(optimize(capitalResults | (upper + plus(lower) + results)), word - 1)) +
                          space() + optional(manner) + nameToken(weighted(accept("mit"), word)) + space();
  return (nameToken(weighted(cue + optional(accept(":")), word - 1)) + space() + repeat(link, 0, 2) + pair) |
         (afterVerb + repeat(manner, 0, 2) + pair) | (ends + noClockPair) | (resultNoun + pair);
}

struct Unit {
  std::vector<std::string> written;
  const char* one;
  const char* many;
  bool feminine;  // "eine stunde"
};
std::vector<Unit> units();
// A unit after "pro", "je" or a slash is in the accusative: its adjective ends in "en" ("pro
// laufenden meter").
std::string perUnitForm(std::string_view one) {
  constexpr std::string_view adjective = "laufender ";
  if (one.starts_with(adjective)) return "laufenden " + std::string(one.substr(adjective.size()));
  return std::string(one);
}

// --- money ---------------------------------------------------------------------------------

struct Currency {
  std::vector<std::string> before;  // written before the amount ("€")
  std::vector<std::string> after;   // written after it ("€", "EUR")
  const char* major;
  const char* minor;  // nullptr: no minor unit
  // One of the minor unit, where it differs: "ein penny" but "zwei pence", "eine kopeke".
  const char* minorOne = nullptr;
  bool minorFeminine = false;
};

const std::vector<Currency>& currencies() {
  static const std::vector<Currency> all = {
      {{"\xE2\x82\xAC", "EUR", "eur"}, {"\xE2\x82\xAC", "EUR", "Euro", "euro", "eur"}, "euro", "cent"},
      {{"$", "US$", "USD", "usd"}, {"$", "USD", "US$", "Dollar", "dollar", "usd"}, "dollar", "cent"},
      {{"\xC2\xA3", "GBP", "gbp"}, {"\xC2\xA3", "GBP", "gbp"}, "pfund", "pence", "penny"},
      {{"\xC2\xA5", "JPY", "jpy"}, {"\xC2\xA5", "JPY", "Yen", "yen", "jpy"}, "yen", nullptr},
      {{"CHF", "Fr.", "chf"}, {"CHF", "Fr.", "Franken", "franken", "chf"}, "franken", "rappen"},
      {{"\xE2\x82\xBD", "RUB"}, {"\xE2\x82\xBD", "RUB", "Rubel"}, "rubel", "kopeken", "kopeke", true},
      {{"\xE2\x82\xA9", "KRW"}, {"\xE2\x82\xA9", "KRW", "Won"}, "won", nullptr},
      {{"CNY", "RMB"}, {"CNY", "RMB", "Yuan"}, "yuan", nullptr},
  };
  return all;
}

// The readings of a currency's minor unit: its word for one and for more, and how one is said.
struct MinorForms {
  const char* one;
  const char* many;
  const char* oneSaid;  // "ein" or "eine"
};
MinorForms minorForms(const Currency& c) {
  return {c.minorOne ? c.minorOne : c.minor, c.minor, c.minorFeminine ? "eine" : "ein"};
}

// Fields in the order they are said (amount, currency, cents, cent word), except after a
// currency sign written first: then the currency's fields come first and the verbalizer, which
// knows every currency, says them after the amount. Both keep one field order per token.
// `signs`: amounts with a sign, written before the amount ("-5 €", "+5 €") or the currency ("-€5"),
// each read by its rule and said as its words. Where the sign is said where it is read, one copy
// of the amounts serves every sign.
struct MoneySign {
  Rule read;
  std::string said;
};
// "180 € pro t", "2,50 € je m", "12 km pro h": after an amount or a measure one small letter after
// "pro" is a unit too (not a word's start: "pro t-Shirt").
Rule perLetterUnit() {
  Pairs letters;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (w.size() == 1 && w[0] >= 'a' && w[0] <= 'z') letters.emplace_back(w, u.one);
    }
  }
  return space() + nameToken((accept("pro") | accept("je")) + space() + stringMap(letters)) + insert(kNoHyphen);
}

Rule moneyClass(const Numbers& n, const std::vector<MoneySign>& signs = {{epsilon(), ""}}) {
  const Rule sp = insert(" ");
  const auto say = [](const std::string& said) { return said.empty() ? epsilon() : insert(said); };
  std::vector<Rule> readAndSaid;
  for (const auto& s : signs) readAndSaid.push_back(s.read + say(s.said));
  const Rule signHere = unionOf(readAndSaid);
  // Cents: two digits (or one, in tenths), a lone 1 is "ein".
  const auto centWord = [](uint64_t v) { return v == 1 ? std::string("ein") : cardinalWords(v); };
  std::vector<std::pair<std::string, std::string>> centPairs, tenths;
  for (uint64_t v = 1; v <= 99; ++v) {
    centPairs.emplace_back(after(v < 10 ? "0" : "", std::to_string(v)), centWord(v));
    if (v % 10 == 0) tenths.emplace_back(std::to_string(v / 10), centWord(v));
  }
  // Zeros after the cents say nothing: "$2,20000" zwei dollar zwanzig cent. After a point only
  // two digits are cents ("$1.50"): three group thousands ("3.200 Euro").
  const Rule anyCents = optimize(
      (erase(",") + (stringMap(centPairs) | stringMap(tenths)) + optional(erase(plus(accept("0"))))) |
      (erase(".") + stringMap(centPairs)));
  // One cent apart, for the minor units whose one differs ("ein penny", "eine kopeke").
  const Rule oneCentIn = (accept(",01") + star(accept("0"))) | accept(".01");
  const Rule oneCent = optimize(compose(oneCentIn, anyCents));
  const Rule manyCents = optimize(compose(difference(inputSide(anyCents), oneCentIn), anyCents));
  const Rule komma = n.cardinal + cross(",", " komma ");
  // "€ 1,5–2 Mio.", "2–3 Mio. €": a range of one scale, each side a plain number.
  const Rule scaledSide = optimize(compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal) +
                                   optional(cross(",", " komma ") + compose(repeat(digit(), 1, 2), n.fraction)));
  const Rule scaleDash =
      optionalSpace() + erase(accept("-") | accept("\xE2\x80\x93")) + optionalSpace() + insert(" bis ");
  // The amounts are shared by all currencies; `sign` reads the minus where the amount has it.
  struct Amounts {
    Rule withoutCents, positive, anyDecimal;
    std::function<Rule(const Rule&)> zeroCents, withCents;
  };
  const auto amounts = [&](const Rule& sign) {
    // A quantity word makes the amount a plain number: "€1 million" is "eins million euro".
    const Rule large = (field("integer_part", sign + (n.cardinal | (komma + n.fraction))) + sp +
                        field("quantity", erase(blank()) + quantityWord())) |
                       oneAndScale(sign, "integer_part", "quantity") |
                       fractionAndScale(n, sign, "integer_part", "quantity") |
                       (field("integer_part", sign + scaledSide + scaleDash + scaledSide) + sp +
                        field("quantity", erase(blank()) + quantityWord()));
    const Rule whole = field("integer_part", sign + n.ein) +
                       optional(erase(",-") | erase(",--") | erase(",\xE2\x80\x93") | erase(accept(",") + plus(accept("0"))) | erase(".00") |
                                // "Fr. 12.–": the Swiss write the whole franc's dash after a point.
                                erase(".-") | erase(".--") | erase(".\xE2\x80\x93"));
    // More than two digits after the comma are no cents: "2,555 €" is zwei komma fünf fünf fünf euro.
    const Rule fine = difference(repeat(digit(), 3, 3) + star(digit()), repeat(digit(), 2, 2) + plus(accept("0")));
    const Rule decimal = field("integer_part", sign + komma + compose(fine, n.fraction));
    const Rule positive = field("integer_part", sign + n.einPositive);
    // Currencies without cents: "¥1,50" is eins komma fünf null yen.
    const Rule anyDecimal = field("integer_part", sign + komma + n.fraction);
    const auto zeroCents = [sign](const Rule& cents) { return field("fractional_part", sign + erase("0") + cents); };
    const auto withCents = [=](const Rule& cents) {
      return optimize((positive + sp + field("fractional_part", cents)) | zeroCents(cents));
    };
    // "$1,000,000": two groups or more after commas are thousands, as English amounts are written.
    const Rule commaGrouped = field(
        "integer_part",
        sign + compose(nonZeroDigit() + repeat(digit(), 0, 2) + repeat(erase(",") + repeat(digit(), 3, 3), 2, 6), n.number));
    return Amounts{optimize(whole | large | decimal | commaGrouped), positive, anyDecimal, zeroCents, withCents};
  };
  const Amounts trailing = amounts(signHere);  // the sign comes after the amount
  std::vector<Rule> before, beforeNoCents, behind, behindCents, behindZero, behindNoCents;
  // Signs written first with their minor unit's word, by the cents read after them: every cent
  // (the minor unit has one word), one cent ("ein", "eine") and more than one.
  std::map<std::string, std::pair<Rule, std::vector<Rule>>> beforeCents;
  for (const auto& c : currencies()) {
    const Rule major = field("currency_maj", insert(c.major));
    std::vector<Rule> signsAfter;
    for (const auto& a : c.after) signsAfter.push_back(erase(a));
    const Rule signAfter = optionalSpace() + unionOf(signsAfter);
    // (the key of the cents' reading, the cents, the field of the minor unit's word)
    std::vector<std::tuple<std::string, Rule, Rule>> minors;
    if (c.minor) {
      const MinorForms m = minorForms(c);
      if (std::string_view(m.one) == m.many && std::string_view(m.oneSaid) == "ein") {
        minors.emplace_back("all", anyCents, field("currency_min", insert(m.many)));
      } else {
        minors.emplace_back(m.oneSaid, compose(oneCent, cross("ein", m.oneSaid)), field("currency_min", insert(m.one)));
        minors.emplace_back("many", manyCents, field("currency_min", insert(m.many)));
      }
    }
    for (const auto& b : c.before) {
      before.push_back(erase(b) + optionalSpace() + major + sp);
      for (const auto& [key, cents, minor] : minors) {
        auto& group = beforeCents[key];
        group.first = cents;
        group.second.push_back(erase(b) + optionalSpace() + major + sp + minor + sp);
      }
      if (!c.minor) beforeNoCents.push_back(erase(b) + optionalSpace() + major + sp);
    }
    behind.push_back(sp + major + signAfter);
    for (const auto& [key, cents, minor] : minors) {
      // The cents are read before the sign: each currency has its own small copy of them.
      behindCents.push_back(sp + major + sp + field("fractional_part", cents) + sp + minor + signAfter);
      behindZero.push_back(trailing.zeroCents(cents) + sp + major + sp + minor + signAfter);
    }
    if (!c.minor) behindNoCents.push_back(sp + major + signAfter);
  }
  // A sign before the currency's sign ("-€5") is said with the amount after it: the amounts once
  // for each sign.
  std::vector<Rule> signedBefore;
  for (const auto& s : signs) {
    const Amounts prefixed = amounts(say(s.said));
    std::vector<Rule> prefixedCents;
    for (const auto& [key, group] : beforeCents) prefixedCents.push_back(unionOf(group.second) + prefixed.withCents(group.first));
    signedBefore.push_back(s.read + ((unionOf(before) + prefixed.withoutCents) | unionOf(prefixedCents) |
                                     (unionOf(beforeNoCents) + prefixed.anyDecimal)));
  }
  // "50 ct", "99 Cent": cents alone.
  const Rule centsOnly =
      field("fractional_part", signHere + compose(nonZeroDigit() + repeat(digit(), 0, 1), n.ein)) + sp +
      field("currency_min", optionalSpace() + erase(accept("ct") | accept("Cent") | accept("cent")) + insert("cent"));
  // "1,2 Cent", "0,5 ct": a decimal amount of cents, "eins komma zwei Cent" (the word as written).
  const Rule decimalCents =
      field("fractional_part", signHere +
                                   compose((nonZeroDigit() + repeat(digit(), 0, 2)) | accept("0"), n.cardinal) +
                                   cross(",", " komma ") + compose(repeat(digit(), 1, 3), n.fraction)) +
      sp + field("currency_min", optionalSpace() + (cross("ct", "cent") | accept("Cent") | accept("cent")));
  const Rule body = decimalCents | unionOf(signedBefore) |
                    (trailing.withoutCents + unionOf(behind)) | (trailing.positive + unionOf(behindCents)) |
                    unionOf(behindZero) | (trailing.anyDecimal + unionOf(behindNoCents)) | centsOnly;
  // "5 €/Monat": the rate's unit follows as a word of its own ("fünf euro pro Monat"); a noun
  // written out keeps its capital, as after a spaced "pro".
  Pairs rates = {{"Mo.", "monat"}, {"Mt.", "monat"}, {"J.", "jahr"}};
  for (const char* noun : {"Monat", "Jahr", "Tag", "Woche", "Stunde", "Minute", "Nacht", "Person", "Stück"})
    rates.emplace_back(noun, noun);
  // "95 €/Fm", "450 €/ha", "0,29 €/km": per one of any unit of the table (not per a percent or a degree).
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      const bool taken = std::any_of(rates.begin(), rates.end(), [&](const auto& r) { return r.first == w; });
      if (!taken && w.find('%') == std::string::npos && w.find("\xC2\xB0") == std::string::npos &&
          w.find("\xE2\x80\xB0") == std::string::npos && w.find('/') == std::string::npos)
        rates.emplace_back(w, perUnitForm(u.one));
    }
  }
  const Rule rateUnit = stringMap(rates);
  // "5 €/100 g": so much per a number of a unit ("pro ein hundert gramm").
  const Rule countedUnit = stringMap({{"kg", "kilogramm"}, {"g", "gramm"}, {"l", "liter"}, {"ml", "milliliter"},
                                      {"m", "meter"}, {"m\xC2\xB2", "quadrat meter"}, {"qm", "quadrat meter"},
                                      {"km", "kilometer"}, {"kWh", "kilowattstunden"}, {"Stück", "stück"}});
  // "0,4-mm-Düse": a decimal too.
  const Rule count = compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.cardinal) |
                     (compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2)), n.cardinal) + cross(",", " komma ") +
                      compose(repeat(digit(), 1, 3), n.fraction));
  const Rule perLetter = perLetterUnit();
  // "199 €/mtl.": a monthly rate.
  const Rule monthly = insert(" ") + nameToken(cross("/mtl.", "monatlich") | cross("/monatl.", "monatlich"));
  // "178,00 € / 100 ml": a base price's slash spaced too.
  const Rule slash = optionalSpace() + cross("/", "pro ") + optionalSpace();
  // "25 €/ermäßigt 18 €", "12 €/erm. 8 €": a slash glued before a word in small letters parts two
  // prices; the amount is read, the slash and the word stay (dearer than a rate's unit).
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule parted =
      insert(" ") + nameToken(weighted(accept("/") + plus(lower) + star(asciiPunctuation()), TokenWeights{}.word - 1));
  // ("12 €/Std.": an abbreviation's period may also end the sentence.)
  const Rule rate =
      optional((insert(" ") +
                periodMayEnd(nameToken(slash + (rateUnit | (count + optionalSpace() + insert(" ") + countedUnit))))) |
               perLetter | monthly | parted);
  return classToken("money", optimize(body), true) + rate;
}

// Says the currency after the amount when the classifier wrote it first.
Rule moneyVerbalizer() {
  const Rule v = fieldValue();
  const auto f = [&](const char* name) { return verbalizeField(name, v); };
  const auto skip = [](const char* name, const char* value) {
    return erase(std::string(name) + ":") + skipSpaces() + erase(std::string("\"") + value + "\"") + skipSpaces();
  };
  const Rule sp = insert(" ");
  const Rule amount = f("integer_part") + optional(sp + f("quantity"));
  std::vector<Rule> alternatives = {
      amount + sp + f("currency_maj") + optional(sp + f("fractional_part") + sp + f("currency_min")),
      f("fractional_part") + optional(verbalizeField("currency_maj", erase(v))) + sp + f("currency_min"),
  };
  for (const auto& c : currencies()) {
    const std::string major(c.major);
    alternatives.push_back(skip("currency_maj", c.major) + amount + insert(" " + major));
    if (c.minor) {
      const MinorForms m = minorForms(c);
      for (const char* form : {m.one, m.many}) {
        alternatives.push_back(skip("currency_maj", c.major) + skip("currency_min", form) +
                               optional(amount + insert(" " + major) + sp) + f("fractional_part") +
                               insert(" " + std::string(form)));
        if (m.one == m.many) break;
      }
    }
  }
  return unionOf(alternatives) + verbalizeOrderMarker();
}

// --- measure -------------------------------------------------------------------------------

std::vector<Unit> units() {
  const std::string micro1 = "\xC2\xB5", micro2 = "\xCE\xBC", deg = "\xC2\xB0";
  return {
      {{"mm"}, "millimeter", "millimeter", false},
      {{"cm"}, "zentimeter", "zentimeter", false},
      {{"dm"}, "dezimeter", "dezimeter", false},
      {{"m"}, "meter", "meter", false},
      {{"km"}, "kilometer", "kilometer", false},
      {{micro1 + "m", micro2 + "m"}, "mikrometer", "mikrometer", false},
      {{"nm"}, "nanometer", "nanometer", false},
      {{"mg"}, "milligramm", "milligramm", false},
      {{micro1 + "g", micro2 + "g"}, "mikrogramm", "mikrogramm", false},
      {{"g"}, "gramm", "gramm", false},
      {{"kg"}, "kilogramm", "kilogramm", false},
      {{"t"}, "tonne", "tonnen", true},
      {{"ml"}, "milliliter", "milliliter", false},
      {{"cl"}, "zentiliter", "zentiliter", false},
      {{"dl"}, "deziliter", "deziliter", false},
      {{"l"}, "liter", "liter", false},
      {{"hl"}, "hektoliter", "hektoliter", false},
      // Squares and cubes are said as two words: "quadrat meter", "kubik zentimeter".
      {{"m\xC2\xB2", "qm", "m2"}, "quadrat meter", "quadrat meter", false},
      {{"km\xC2\xB2", "km2"}, "quadrat kilometer", "quadrat kilometer", false},
      {{"cm\xC2\xB2", "cm2"}, "quadrat zentimeter", "quadrat zentimeter", false},
      {{"mm\xC2\xB2", "mm2"}, "quadrat millimeter", "quadrat millimeter", false},
      {{"m\xC2\xB3", "m3"}, "kubik meter", "kubik meter", false},
      {{"cm\xC2\xB3", "cm3", "ccm", "cc"}, "kubik zentimeter", "kubik zentimeter", false},
      {{"mm\xC2\xB3", "mm3"}, "kubik millimeter", "kubik millimeter", false},
      {{"ha"}, "hektar", "hektar", false},
      {{"h", "Std.", "std."}, "stunde", "stunden", true},
      // A machine's hours of work ("6.500 Bh").
      {{"Bh", "Bh.", "Bstd."}, "betriebsstunde", "betriebsstunden", true},
      {{"min", "Min."}, "minute", "minuten", true},
      {{"s", "sek", "Sek."}, "sekunde", "sekunden", true},
      {{"ms"}, "millisekunde", "millisekunden", true},
      {{"km/h", "kmh"}, "kilometer pro stunde", "kilometer pro stunde", false},
      {{"m/s"}, "meter pro sekunde", "meter pro sekunde", false},
      {{"m/s\xC2\xB2", "m/s2"}, "meter pro quadrat sekunde", "meter pro quadrat sekunde", false},
      {{"mph"}, "meile pro stunde", "meilen pro stunde", true},
      {{deg + "C", deg + " C", deg + "c", deg + " c"}, "grad celsius", "grad celsius", false},
      {{deg + "F", deg + " F", deg + "f", deg + " f"}, "grad fahrenheit", "grad fahrenheit", false},
      // "47,42° N", "10,98° O": a latitude's or a longitude's side.
      {{deg + " N", deg + "N"}, "grad nord", "grad nord", false},
      {{deg + " S"}, "grad süd", "grad süd", false},
      {{deg + " O", deg + "O", deg + " E", deg + "E"}, "grad ost", "grad ost", false},
      {{deg + " W"}, "grad west", "grad west", false},
      {{deg}, "grad", "grad", false},
      {{"K"}, "kelvin", "kelvin", false},
      {{"%", "\xEF\xBC\x85"}, "prozent", "prozent", false},
      {{"\xE2\x80\xB0"}, "promille", "promille", false},
      {{"V"}, "volt", "volt", false},
      {{"mV", "mv"}, "millivolt", "millivolt", false},
      {{"kV", "kv"}, "kilovolt", "kilovolt", false},
      {{"W"}, "watt", "watt", false},
      {{"kW", "kw", "KW"}, "kilowatt", "kilowatt", false},
      {{"MW"}, "megawatt", "megawatt", false},
      {{"kWh", "kwh", "KWh"}, "kilowattstunde", "kilowattstunden", true},
      {{"A"}, "ampere", "ampere", false},
      {{"mA"}, "milliampere", "milliampere", false},
      {{"mAh"}, "milliamperestunde", "milliamperestunden", true},
      {{"Ah"}, "amperestunde", "amperestunden", true},
      {{"Hz", "hz"}, "hertz", "hertz", false},
      {{"kHz", "khz"}, "kilohertz", "kilohertz", false},
      {{"MHz", "mhz"}, "megahertz", "megahertz", false},
      {{"GHz", "ghz"}, "gigahertz", "gigahertz", false},
      {{"kB", "KB", "kb"}, "kilobyte", "kilobyte", false},
      {{"MB", "mb"}, "megabyte", "megabyte", false},
      {{"GB", "gb"}, "gigabyte", "gigabyte", false},
      {{"TB", "tb"}, "terabyte", "terabyte", false},
      {{"Mbit/s", "MBit/s", "Mbps", "mbps"}, "megabit pro sekunde", "megabit pro sekunde", false},
      {{"kcal"}, "kilokalorie", "kilokalorien", true},
      {{"PS", "ps"}, "pferdestärke", "pferdestärken", true},
      {{"ft"}, "fuß", "fuß", false},
      // A canopy's or a flat's area in square feet ("230 sqft").
      {{"sqft", "sq ft", "ft\xC2\xB2"}, "quadrat fuß", "quadrat fuß", false},
      {{"mi"}, "meile", "meilen", true},
      {{"lb", "lbs"}, "pfund", "pfund", false},
      {{"oz"}, "unze", "unzen", true},
      {{"bar"}, "bar", "bar", false},
      {{"hPa"}, "hektopascal", "hektopascal", false},
      {{"kPa", "kpa"}, "kilopascal", "kilopascal", false},
      {{"kn"}, "knoten", "knoten", false},
      {{"sm", "NM", "nmi"}, "seemeile", "seemeilen", true},
      {{"dpt"}, "dioptrie", "dioptrien", true},
      {{"\xC3\x97 g", "x g", "\xC3\x97g", "xg"}, "mal g", "mal g", false},
      {{"mol"}, "mol", "mol", false},
      {{"mmol"}, "millimol", "millimol", false},
      // A laboratory's activities and salts per a volume; a paper's weight.
      {{"U/l", "U/L"}, "einheit pro liter", "einheiten pro liter", true},
      {{"U/ml", "U/mL"}, "einheit pro milliliter", "einheiten pro milliliter", true},
      {{"mIU/ml", "mIU/mL", "mIE/ml"},
       "milli internationale einheit pro milliliter",
       "milli internationale einheiten pro milliliter",
       true},
      {{"mEq/l", "mEq/L"}, "milliäquivalent pro liter", "milliäquivalent pro liter", false},
      {{"gsm"}, "gramm pro quadrat meter", "gramm pro quadrat meter", false},
      // A water's conductivity.
      {{micro1 + "S/cm", micro2 + "S/cm"}, "mikrosiemens pro zentimeter", "mikrosiemens pro zentimeter", false},
      {{"mS/cm"}, "millisiemens pro zentimeter", "millisiemens pro zentimeter", false},
      {{"mmHg"}, "millimeter quecksilbersäule", "millimeter quecksilbersäule", false},
      {{"ng"}, "nanogramm", "nanogramm", false},
      {{"lm"}, "lumen", "lumen", false},
      {{"lx"}, "lux", "lux", false},
      {{"Pa"}, "pascal", "pascal", false},
      {{"dB"}, "dezibel", "dezibel", false},
      // A sound level weighted by the ear's curve: "85 dB(A)", "dB (A)", "dBA".
      {{"dB(A)", "dB (A)", "dBA"}, "dezibel A", "dezibel A", false},
      {{"dB(C)", "dB (C)", "dBC"}, "dezibel C", "dezibel C", false},
      {{micro1 + "s", micro2 + "s"}, "mikrosekunde", "mikrosekunden", true},
      {{"ns"}, "nanosekunde", "nanosekunden", true},
      {{"Std"}, "stunde", "stunden", true},
      {{"Min"}, "minute", "minuten", true},
      {{"Sek"}, "sekunde", "sekunden", true},
      {{"kbit/s", "kBit/s", "kbps", "Kbps"}, "kilobit pro sekunde", "kilobit pro sekunde", false},
      {{"Gbit/s", "GBit/s", "Gbps", "gbps"}, "gigabit pro sekunde", "gigabit pro sekunde", false},
      {{"mW", "mw"}, "milliwatt", "milliwatt", false},
      {{"GW"}, "gigawatt", "gigawatt", false},
      {{"Wh"}, "wattstunde", "wattstunden", true},
      {{"MWh"}, "megawattstunde", "megawattstunden", true},
      {{"GWh"}, "gigawattstunde", "gigawattstunden", true},
      {{"J"}, "joule", "joule", false},
      {{"kJ"}, "kilojoule", "kilojoule", false},
      {{"N"}, "newton", "newton", false},
      {{"kN"}, "kilonewton", "kilonewton", false},
      // The tenfold prefix: a force in decanewtons ("9.800 daN"), a weight in decagrams ("10 dag").
      {{"daN"}, "dekanewton", "dekanewton", false},
      {{"dag"}, "dekagramm", "dekagramm", false},
      {{"Nm"}, "newtonmeter", "newtonmeter", false},
      {{"\xE2\x84\xA6", "\xCE\xA9"}, "ohm", "ohm", false},
      {{"k\xE2\x84\xA6", "k\xCE\xA9"}, "kiloohm", "kiloohm", false},
      {{"M\xE2\x84\xA6", "M\xCE\xA9"}, "megaohm", "megaohm", false},
      {{"mbar"}, "millibar", "millibar", false},
      {{"U/min", "rpm"}, "umdrehung pro minute", "umdrehungen pro minute", true},
      {{"yd"}, "yard", "yard", false},
      {{"gal"}, "gallone", "gallonen", true},
      {{"PB"}, "petabyte", "petabyte", false},
      {{"THz"}, "terahertz", "terahertz", false},
      {{"cal"}, "kalorie", "kalorien", true},
      {{micro1 + "F", micro2 + "F"}, "mikrofarad", "mikrofarad", false},
      {{"nF"}, "nanofarad", "nanofarad", false},
      {{"pF"}, "pikofarad", "pikofarad", false},
      {{micro1 + "l", micro2 + "l"}, "mikroliter", "mikroliter", false},
      {{"% vol.", "% Vol."}, "prozent volumen", "prozent volumen", false},
      {{deg + "P"}, "grad plato", "grad plato", false},
      // A must's or a juice's sugar.
      {{deg + "Oe", deg + "Oechsle"}, "grad Oechsle", "grad Oechsle", false},
      {{deg + "Bx", deg + "Brix"}, "grad Brix", "grad Brix", false},
      {{deg + "dH", deg + "dGH"}, "grad deutscher härte", "grad deutscher härte", false},
      {{"Wp"}, "watt peak", "watt peak", false},
      {{"kWp"}, "kilowatt peak", "kilowatt peak", false},
      {{"MWp"}, "megawatt peak", "megawatt peak", false},
      {{"IE", "I.E."}, "internationale einheit", "internationale einheiten", true},
      // A course's lessons: "20 UE pro Woche".
      {{"UE"}, "unterrichtseinheit", "unterrichtseinheiten", true},
      // A course's or a tour's participants: "max. 12 TN".
      {{"TN"}, "teilnehmer", "teilnehmer", false},
      // A firm's or a team's staff: "Team mit 8 MA" (a milliampere is "mA").
      {{"MA"}, "mitarbeiter", "mitarbeiter", false},
      // Thousands of euros in a balance or a budget: "450 T€", "1.200 TEUR", "80 k€".
      {{"T\xE2\x82\xAC", "TEUR", "k\xE2\x82\xAC"}, "tausend euro", "tausend euro", false},
      // "Zahlung innerhalb 14 Tg.".
      {{"Tg."}, "tag", "tage", false},
      // Counts and spans abbreviated with a period: a unit's symbol never has one.
      {{"Pers."}, "person", "personen", true},
      {{"Stk.", "Stck."}, "stück", "stück", false},
      {{"Mon."}, "monat", "monate", false},
      {{"Wo."}, "woche", "wochen", true},
      {{"Pp."}, "prozentpunkt", "prozentpunkte", false},
      // Wood and timber: running metres, solid and stacked cubic metres.
      {{"lfm", "lfdm"}, "laufender meter", "laufende meter", false},
      {{"Fm", "fm", "Efm"}, "festmeter", "festmeter", false},
      {{"Rm", "rm"}, "raummeter", "raummeter", false},
      {{"srm", "Srm"}, "schüttraummeter", "schüttraummeter", false},
      // A wind's force.
      {{"Bft", "bft"}, "beaufort", "beaufort", false},
      {{"Hm"}, "höhenmeter", "höhenmeter", false},
      // A height above the sea by its datum: "312 m ü. NHN", "450 m ü. NN", "1.200 m ü. M." (Swiss),
      // "m ü. A." (Austrian), "m ü. d. M.".
      {{"m ü. NN", "m ü.NN", "m ü. N. N."}, "meter über Normalnull", "meter über Normalnull", false},
      {{"m ü. NHN", "m ü.NHN"}, "meter über Normalhöhennull", "meter über Normalhöhennull", false},
      {{"m ü. M.", "m ü.M.", "m.ü.M."}, "meter über Meer", "meter über Meer", false},
      {{"m ü. A.", "m ü.A."}, "meter über Adria", "meter über Adria", false},
      {{"m ü. d. M.", "m ü.d.M."}, "meter über dem Meeresspiegel", "meter über dem Meeresspiegel", false},
      {{"dt"}, "dezitonne", "dezitonnen", true},
      {{"%-Punkte", "%-Pkt.", "Prozentpkt."}, "prozentpunkt", "prozentpunkte", false},
      // "3,5%ige Milch", "ein 10%iger Rabatt": the share as an adjective, its ending kept.
      {{"%ig"}, "prozentig", "prozentig", false},
      {{"%ige"}, "prozentige", "prozentige", false},
      {{"%igen"}, "prozentigen", "prozentigen", false},
      {{"%iger"}, "prozentiger", "prozentiger", false},
      {{"%iges"}, "prozentiges", "prozentiges", false},
      {{"%igem"}, "prozentigem", "prozentigem", false},
      // Knots: a wind's or a ship's speed ("12 kt"); the kilotonne of an explosive or an emission
      // is named by what it weighs ("15 kt TNT", "40 kt CO₂").
      {{"kt"}, "knoten", "knoten", false},
      {{"kt TNT"}, "kilotonne TNT", "kilotonnen TNT", true},
      {{"kt CO\xE2\x82\x82", "kt CO2"}, "kilotonne CO zwei", "kilotonnen CO zwei", true},
      // A heat transfer coefficient (a window's or a wall's U-value).
      {{"W/(m\xC2\xB2K)", "W/(m\xC2\xB2\xC2\xB7K)", "W/m\xC2\xB2K", "W/(m2K)", "W/m2K", "W/(m\xC2\xB2 K)"},
       "watt pro quadrat meter kelvin",
       "watt pro quadrat meter kelvin",
       false},
      {{"GbE"}, "gigabit ethernet", "gigabit ethernet", false},
      // Index points, a picture's pixels; a recipe's spoons, packets and pinches.
      {{"Pkt."}, "punkt", "punkte", false},
      {{"px"}, "pixel", "pixel", false},
      // A camera's or a screen's resolution: "24 MP", "12-MP-Sensor".
      {{"MP", "MPx", "Mpx", "MPix"}, "megapixel", "megapixel", false},
      // A type's size in points ("10 pt", "12pt").
      {{"pt"}, "punkt", "punkt", false},
      {{"EL"}, "esslöffel", "esslöffel", false},
      // (See measureBody: not after a number of two digits and more.)
      {{"TL"}, "teelöffel", "teelöffel", false},
      {{"Pck.", "Pkg."}, "päckchen", "päckchen", false},
      // A dose's forms counted: "1 Tbl.", "2 Kps.", "1 Btl.".
      {{"Tbl.", "Tabl."}, "tablette", "tabletten", true},
      {{"Kps.", "Kaps."}, "kapsel", "kapseln", true},
      {{"Btl."}, "beutel", "beutel", false},
      {{"Fl."}, "flasche", "flaschen", true},
      {{"Amp."}, "ampulle", "ampullen", true},
      {{"Trpf."}, "tropfen", "tropfen", false},
      // A heart's or a piece of music's beats.
      {{"bpm", "BPM"}, "schlag pro minute", "schläge pro minute", false},
      {{"Msp."}, "messerspitze", "messerspitzen", true},
      // A concentration: "150 mM NaCl" (a capital M alone, see molarBeforeFormula).
      {{"mM"}, "millimolar", "millimolar", false},
      {{micro1 + "M", micro2 + "M"}, "mikromolar", "mikromolar", false},
  };
}

Rule measureBody(const Numbers& n, const Numbers& fractionSmall, const Rule& sign) {
  std::vector<std::pair<std::string, std::string>> one, oneFeminine, many, perOne;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      (u.feminine ? oneFeminine : one).emplace_back(w, u.one);
      many.emplace_back(w, u.many);
      perOne.emplace_back(w, perUnitForm(u.one));
    }
  }
  // After a fraction the unit is singular ("1/60 s" ein sechzigstel sekunde, "3/4 h" drei viertel
  // stunde): the units whose plural differs.
  Pairs singular;
  for (const auto& u : units()) {
    if (std::string_view(u.one) != u.many) {
      for (const auto& w : u.written) singular.emplace_back(w, u.one);
    }
  }
  // "3 kWh/Tag": per a span of the calendar too, the noun as written ("pro Tag").
  // "2 mg/d": a dose's day by its letter.
  for (const auto& [written, said] :
       Pairs{{"Tag", "Tag"}, {"Woche", "Woche"}, {"Monat", "Monat"}, {"Jahr", "Jahr"}, {"d", "tag"}})
    perOne.emplace_back(written, said);
  const Rule gap = optionalSpace() + insert(" ");
  // A unit per another: "2,5 kg/m³" zwei komma fünf kilogramm pro kubik meter.
  // "5 l/100 km": so much per a number of another unit.
  const Rule perUnit = optional(cross("/", " pro ") +
                                optional(compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal) + optionalSpace() +
                                         insert(" ")) +
                                stringMap(perOne) +
                                // "89 dB/W/m": a speaker's sensitivity, per one unit and per another.
                                optional(cross("/", " pro ") + stringMap(perOne)));
  const auto unitsOf = [&](const Pairs& pairs) {
    return (gap + field("units", stringMap(loneCapitals(pairs, false)) + perUnit)) |
           (space() + insert(" ") + field("units", stringMap(loneCapitals(pairs, true)) + perUnit));
  };
  // "2.5 kg", "12.5 %": a point before one digit and a unit is a decimal's written the English way
  // (three digits after it are thousands, two may be minutes: "20.15 h").
  const Rule pointed = compose(nonZeroDigit() + repeat(digit(), 0, 2) + accept(".") + digit(),
                               n.cardinal + cross(".", " komma ") + n.fraction);
  const Rule manyNumber = compose(difference(inputSide(n.wholeIn), accept("1")), compose(n.wholeIn, n.number)) |
                          cross("0", "null") | (n.cardinal + cross(",", " komma ") + n.fraction) | pointed;
  const Rule single = (field("quantity", sign + cross("1", "ein")) + unitsOf(one)) |
                      (field("quantity", sign + cross("1", "eine")) + unitsOf(oneFeminine));
  // "90,4 millionen g": a quantity word between the amount and the unit.
  const Rule amount = sign + (manyNumber | ((n.cardinal + optional(cross(",", " komma ") + n.fraction)) +
                                               erase(" ") + insert(" ") + quantityWord()));
  // "1/2 ft" ein halb fuß, "1 1/2 ft" ein ein halb fuß.
  const Rule fraction = sign + optional(fractionSmall.ein + erase(" ") + insert(" ")) + fractionWords(fractionSmall);
  // Only a fraction alone makes the unit singular: "2 1/2 Std." zwei ein halb stunden.
  const Rule bareFraction = sign + fractionWords(fractionSmall);
  // "42259/m²": so many per unit.
  const Rule per = optionalSpace() + erase("/") + insert(" ") + field("units", insert("pro ") + stringMap(perOne));
  // "½″", "7/16\"", "1 1/2\"": a fraction with the inch's mark glued to it is so many inches (after
  // a whole number the mark is seconds as often, or a closing quote).
  const Rule vulgar = stringMap({{"½", "ein halb"}, {"¼", "ein viertel"}, {"¾", "drei viertel"}, {"⅛", "ein achtel"},
                                 {"⅜", "drei achtel"}, {"⅝", "fünf achtel"}, {"⅞", "sieben achtel"}});
  // "15,6″": a screen's diagonal, a decimal before the double prime (a straight quote after one
  // may close a quotation).
  const Rule decimalInches = sign + n.cardinal + cross(",", " komma ") + compose(repeat(digit(), 1, 2), n.fraction);
  const Rule inches = (field("quantity", fraction | (sign + optional(fractionSmall.ein + insert(" ")) + vulgar)) + insert(" ") +
                       field("units", cross("\"", "zoll") | cross("\xE2\x80\xB3", "zoll"))) |
                      (field("quantity", decimalInches) + insert(" ") + field("units", cross("\xE2\x80\xB3", "zoll")));
  // A teaspoon's "TL" only after a number of one digit: "150 TL" are Turkish lira.
  const Rule lira = nonZeroDigit() + plus(digit() | accept(".")) + optional(accept(",") + plus(digit())) +
                    optional(blank()) + accept("TL");
  const Rule notLira = difference(star(anyByte()), lira);
  // "28.800 A/h": a watch's beats, half oscillations an hour (an ampere is never per hour).
  const Rule beats = field("quantity", amount) + gap + field("units", cross("A/h", "halbschwingungen pro stunde"));
  // (A little cheaper than the plural of the same unit.)
  return compose(notLira, single | (field("quantity", amount | fraction) + unitsOf(many)) | weighted(beats, -0.01f) |
                             weighted(field("quantity", bareFraction) + unitsOf(singular), -0.01f) |
                             (field("quantity", sign + n.cardinal) + per) | inches);
}

// "1 M NaOH", "0,1 M HCl", "2 M H₂SO₄": a capital M between a number and a chemical formula (two
// capitals at least) is molar; alone after a number it may be a million as well.
Rule formulaClass(const Numbers& n);
Rule molarBeforeFormula(const Numbers& n) {
  const Rule upper = byteRange('A', 'Z');
  const Rule lower = byteRange('a', 'z');
  const Rule sub = byteRange(0x80, 0x89);
  const Rule subscript = accept("\xE2\x82") + sub;
  const Rule formulaChar = upper | lower | digit() | subscript;
  // (Not a currency's code: "5 M EUR" may be millions.)
  Rule codes;
  for (const char* c : {"EUR", "USD", "CHF", "GBP", "JPY", "CNY", "SEK", "NOK", "DKK", "PLN", "CZK", "HUF", "CAD", "AUD"}) {
    codes = codes | accept(c);
  }
  const Rule formula = difference(compose(upper + plus(formulaChar) + star(accept("-") + plus(formulaChar)),
                                          star(anyByte()) + upper + star(anyByte()) + upper + star(anyByte())),
                                  codes);
  const Rule quantity = cross("1", "ein") | compose(difference(inputSide(n.cardinal), accept("1")), n.cardinal) |
                        (n.cardinal + cross(",", " komma ") + compose(repeat(digit(), 1, 3), n.fraction));
  const Rule molar = classToken("measure", field("quantity", quantity) + insert(" ") + erase(blank()) +
                                               field("units", cross("M", "molar")),
                                true);
  // A formula with subscripts is read as elsewhere ("H zwei SO vier").
  const Rule plain = difference(formula, star(anyByte()) + subscript + star(anyByte()));
  return molar + space() + (nameToken(plain + star(asciiPunctuation())) | formulaClass(n));
}

// "1 cm groß", "1 m lange" (not "21,1 km lang"): a measure before an adjective of size is in the accusative, so one of
// a masculine unit is "einen" ("einen zentimeter groß"); "20-l-Rucksack", "100-m-Lauf": a
// number and a unit inside a compound are said there, joined by its hyphens.
Rule measuresBeforeWords(const Numbers& n) {
  Pairs masculine, compound;
  for (const auto& u : units()) {
    const std::string one(u.one);
    const bool isMasculine = !u.feminine && (one.ends_with("meter") || one.ends_with("liter") || one == "grad");
    for (const auto& w : u.written) {
      if (isMasculine) masculine.emplace_back(w, one);
      // ("12-V-Batterie", "25-GbE-Uplinks", "150-PS-Motor": capitals too, but no lone one but
      // a volt's or a watt's: "3-D-Drucker".)
      const bool ascii = std::all_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
      const bool capital = w[0] >= 'A' && w[0] <= 'Z' && ascii && (w.size() > 1 || w == "V" || w == "W");
      // ("50-Ω-Koax", "5-kΩ-Poti", "10-µm-Filter": signs count as the letters they stand for.)
      const auto letters =
          std::count_if(w.begin(), w.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
      const bool sign = static_cast<unsigned char>(w[0]) >= 0x80 && w.find(' ') == std::string::npos;
      if (letters <= 3 && w.find('/') == std::string::npos && w != "%" &&
          ((w[0] >= 'a' && w[0] <= 'z') || capital || sign)) {
        compound.emplace_back(w, w);
      }
    }
  }
  // "15-Min.-Takt", "2-Std.-Kurs": spans abbreviated with their period too.
  for (const char* w : {"Min.", "Std.", "Sek."}) compound.emplace_back(w, w);
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  Rule size;
  for (const char* a : {"groß", "lang", "läng", "breit", "hoch", "hoh", "höher", "tief", "dick", "stark", "weit", "dünn",
                        "schmal", "kurz", "entfernt", "schwer"}) {
    size = size | accept(a);
  }
  const Rule accusative = classToken("measure", field("quantity", cross("1", "einen")) + insert(" ") + erase(blank()) +
                                                    field("units", stringMap(masculine)),
                                     true) +
                          space() + nameToken(size + star(lower) + star(asciiPunctuation()));
  // The unit's name as a number before it asks: "ein-kilogramm-Packung", "fünf-tonnen-LKW".
  Pairs oneNames, manyNames;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (std::find(compound.begin(), compound.end(), std::pair<std::string, std::string>(w, w)) == compound.end()) continue;
      oneNames.emplace_back(w, u.one);
      manyNames.emplace_back(w, u.many);
    }
  }
  // "0,4-mm-Düse": a decimal too; "1.000-m-Lauf", "10.000-l-Tank": thousands with their point.
  const Rule thousands =
      compose(nonZeroDigit() + repeat(digit(), 0, 2) + erase(".") + repeat(digit(), 3, 3), n.cardinal);
  const Rule count = compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.cardinal) | thousands |
                     (compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2)), n.cardinal) +
                      cross(",", " komma ") + compose(repeat(digit(), 1, 3), n.fraction));
  // "70–200-mm-Objektiv": a range of the unit.
  const Rule from = optional(compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal) +
                             (cross("-", " bis ") | cross("\xE2\x80\x93", " bis ")));
  // "4/3-mm-Neoprenanzug", "230/400-V-Anschluss": two values of the unit, said one after the other;
  // not the fractions a writer means ("1/2-mm", "3/4-l").
  const Rule value = accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2));
  const Rule fractionMeant = (accept("1") + accept("/") + nonZeroDigit()) | (accept("2") + accept("/") + anyOf("3456789")) |
                             (accept("3") + accept("/") + anyOf("456789"));
  const Rule valueWords = cross("0", "null") | compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  const Rule pair = compose(difference(value + accept("/") + difference(value, accept("0")), fractionMeant),
                            valueWords + cross("/", " ") + valueWords);
  // "1/2-mm-Draht", "3/4-l-Krug": a fraction of one unit.
  const Rule named = (cross("1", "ein") + accept("-") + stringMap(oneNames)) |
                     (compose(fractionMeant, fractionWords(n)) + accept("-") + stringMap(oneNames)) |
                     (((from + count) | pair) + accept("-") + stringMap(manyNames));
  // "100-€-Gutschein", "10-$-Note": a currency's sign in such a compound is its name.
  Pairs currencySigns;
  for (const auto& c : currencies()) {
    for (const auto& w : c.after) {
      if (w == "$" || static_cast<unsigned char>(w[0]) >= 0x80) currencySigns.emplace_back(w, c.major);
    }
  }
  const Rule wholeCount =
      compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.cardinal) | thousands;
  const Rule priced = (cross("1", "ein") | (from + wholeCount)) + accept("-") + stringMap(currencySigns);
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule inCompound = nameToken(optimize(named | priced) + accept("-") + upper + plus(lower | upper | accept("-")));
  return accusative | inCompound;
}

// "Kinder bis 15 J. zahlen", "ab 18 J.,": "J." after a number inside a sentence is years (joule's
// symbol takes no period). Where the period may end the sentence it stays the symbol's.
// `one`: the article of one year ("ein", "einem"); `many`: the plural ("jahre", "jahren").
Rule yearsToken(const Numbers& n, const char* one, const char* many) {
  const Rule more = compose(difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1")), n.cardinal) |
                    (compose(accept("0") | (nonZeroDigit() + optional(digit())), n.cardinal) + cross(",", " komma ") +
                     compose(digit(), n.fraction));
  const Rule unit = insert(" ") + erase(optional(blank())) + erase("J.");
  return classToken("measure",
                    (field("quantity", cross("1", one)) + unit + field("units", insert("jahr"))) |
                        (field("quantity", more) + unit + field("units", insert(many))),
                    true);
}
// "KW 42", "KW3", "KW 3/2025": a calendar week by its number, the year after a slash (after a
// number "KW" is the kilowatt).
Rule calendarWeek(const Numbers& n) {
  const Rule week = numberMap(1, 53, 0, cardinalWords) | numberMap(1, 9, 2, cardinalWords);
  const Rule year = compose(nonZeroDigit() + repeat(digit(), 3, 3), n.cardinal) | numberMap(0, 99, 2, cardinalWords);
  return nameToken(cross("KW", "kalenderwoche") + optionalSpace() + insert(" ") + week + optional(cross("/", " ") + year));
}

// Aviation's numbers before which their word stands: "FL 240", "FL080" a flight level, "Bft 9"
// a wind's force on the Beaufort scale; "Landebahn 25R", "Piste 07L", "RWY 09" a runway, its
// heading's two digits one by one and its side said (a "Piste" only with its side: a bare one is a
// ski run's).
Rule aviationNumbers(const Numbers& n) {
  const Rule d = compose(digit(), n.digits);
  const Rule said = d + insert(" ") + d;
  const Rule level = cross("FL", "flugfläche") + optionalSpace() + insert(" ") + said + optional(insert(" ") + d);
  const Rule force = (cross("Bft", "beaufort") | cross("Bft.", "beaufort")) + space() + insert(" ") +
                     numberMap(0, 12, 0, cardinalWords);
  const Rule heading = runwayNumber(said);
  const Rule side = insert(" ") + stringMap({{"L", "links"}, {"R", "rechts"}, {"C", "mitte"}});
  Rule runwayWords, pisteWords;
  for (const char* w : {"Landebahn", "Landebahnen", "Runway", "RWY", "Rwy", "Start-", "Startbahn", "Startbahnen"}) {
    runwayWords = runwayWords | accept(w);
  }
  for (const char* w : {"Piste", "Pisten", "Bahn"}) pisteWords = pisteWords | accept(w);
  const auto runway = [&](const Rule& r) { return classToken("cardinal", field("integer", r), false); };
  return nameToken(level) | nameToken(force) |
         (nameToken(runwayWords) + space() + runway(heading + optional(side))) |
         (nameToken(pisteWords) + space() + runway(heading + side));
}

// "Müller & Söhne", "GmbH & Co. KG", "Forschung & Entwicklung": an ampersand after a name or a
// noun is "und" (a sign alone stays as written).
// Initials too ("S & T"); glued between capitals it stays ("B&B", "M&A" are said in English).
Rule ampersandAfterName() {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  // (Cheap enough to win also after an opening quote glued to the name.)
  return nameToken(weighted(upper + star(lower | upper), TokenWeights{}.word - 4)) + space() +
         nameToken(cross("&", "und"));
}

// A game of chess: "Sf3", "Lxb5", "Dd8+" a piece's move (the piece named, its square letter and
// digit), "1. e4 c5", "12. Sf3 d6" a move's number said as a number, never as an ordinal.
Rule chessMoves(const Numbers& n) {
  const Rule square = byteRange('a', 'h') + insert(" ") + compose(byteRange('1', '8'), n.digits);
  const Rule piece = stringMap({{"K", "könig"}, {"D", "dame"}, {"T", "turm"}, {"L", "läufer"}, {"S", "springer"}});
  const Rule check = optional(cross("+", " schach") | cross("#", " matt"));
  const Rule pieceMove = piece + insert(" ") + optional(cross("x", "schlägt ")) + square + check;
  const Rule pawnMove = optional(byteRange('a', 'h') + cross("x", " schlägt ")) + square + check;
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  // A numbered move only with the reply after it ("1. e4 c5"): "Schritt 2. b2b-Geschäft", "1. a4
  // Blätter" are none.
  const Rule move = pieceMove | pawnMove;
  return nameToken(pieceMove) |
         (nameToken(number + erase(".")) + space() + nameToken(move) + space() + nameToken(move + star(anyOf(",.;:!?)"))));
}

// "#0033A0", "#fff": a colour's hexadecimal code, its characters one by one without the sign
// (with a letter among them, and a digit or capitals: "#4521" is a number, "#cafe" a tag).
Rule colourCode(const Numbers& n) {
  const Rule d = compose(digit(), n.digits);
  const Rule upperHex = byteRange('A', 'F'), lowerHex = byteRange('a', 'f');
  const Rule any = star(anyByte());
  const auto shaped = [&](const Rule& letters) {
    const Rule chars = digit() | letters;
    const Rule lengths = repeat(chars, 3, 3) | repeat(chars, 6, 6);
    return compose(lengths, any + letters + any);
  };
  const Rule withDigit = compose(shaped(upperHex) | shaped(lowerHex), any + digit() + any);
  const Rule capitals = repeat(upperHex, 3, 3) | repeat(upperHex, 6, 6);
  const Rule said = compose(withDigit | capitals, (d | upperHex | lowerHex) + star(insert(" ") + (d | upperHex | lowerHex)));
  return classToken("cardinal", field("integer", erase("#") + said), false);
}

// "RAL 7016", "Pantone 19-4052": a colour of a chart, a code whose digits are said one by one
// (the hyphen unsaid), never an amount or a range.
Rule colourChart(const Numbers& n) {
  const auto code = [&](int count) {
    const Rule d = compose(digit(), n.digits);
    return d + repeat(insert(" ") + d, count - 1, count - 1);
  };
  return (nameToken(accept("RAL")) + space() + classToken("cardinal", field("integer", code(4)), false)) |
         (nameToken(accept("Pantone") | accept("PANTONE")) + space() +
          classToken("cardinal", field("integer", code(2) + cross("-", " ") + code(4)), false));
}

// "A1/A3", "B1/B2", "A4/A5": two codes of a capital and a number joined by a slash (a licence's
// or a language's levels, paper sizes), each said, the slash not.
Rule codePair(const Numbers& n) {
  const Rule code = byteRange('A', 'Z') + insert(" ") + compose(nonZeroDigit() + optional(digit()), n.cardinal);
  return classToken("cardinal", field("integer", code + cross("/", " ") + code), false);
}

// "RTW 3/83-1", "Florian Köln 1/46-1": a radio's call sign, numbers joined by a slash and then a
// hyphen, each said as a number; the number after the slash has two digits or three ("1/2-1
// Tasse" is a range of fractions).
Rule callSign(const Numbers& n) {
  const Rule first = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  const Rule second = compose(nonZeroDigit() + repeat(digit(), 1, 2), n.cardinal);
  const Rule last = compose(optional(nonZeroDigit()) + digit(), n.cardinal);
  return classToken("cardinal", field("integer", first + cross("/", " ") + second + cross("-", " ") + last), false);
}

// "RR 90/60", "Blutdruck: 135/85", "der Blutdruck lag bei 140/90": a blood pressure after its word,
// its two values "zu" each other (with its unit after them the measure reads it).
Rule bloodPressure(const Numbers& n) {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule heads = accept("RR") | accept("BD") |
                     ((accept("Blutdruck") | (upper + plus(lower) + accept("blutdruck"))) +
                      optional(accept("s") | accept("wert") | accept("werte") | accept("werten")));
  Rule links;
  for (const char* w : {"lag", "liegt", "war", "ist", "bei", "von", "beträgt", "betrug", "ca.", "etwa", "nur", "noch", "jetzt",
                        "um", "auf"}) {
    links = links | accept(w);
  }
  const Rule value = compose(nonZeroDigit() + repeat(digit(), 1, 2), n.cardinal);
  return nameToken(weighted(heads + optional(accept(":")), TokenWeights{}.word - 8)) + space() +
         repeat(nameToken(weighted(links, TokenWeights{}.word)) + space(), 0, 2) +
         classToken("cardinal", field("integer", value + cross("/", " zu ") + value), false);
}

// "a¹ = 443 Hz", "c²", "fis¹": a note in its octave, the superscript said as a number.
Rule noteInOctave() {
  // ("as", "es": the flats of a and e.)
  const Rule note = (byteRange('a', 'h') + optional(accept("is") | accept("es"))) | accept("as") | accept("es");
  const Rule octave = stringMap({{"\xC2\xB9", "eins"}, {"\xC2\xB2", "zwei"}, {"\xC2\xB3", "drei"}, {"\xE2\x81\xB4", "vier"},
                                 {"\xE2\x81\xB5", "fünf"}});
  return nameToken(note + insert(" ") + octave);
}

// "Ug = 0,6", "Uw = 1,3": a symbol of a capital and its index before an equals sign and a
// number, letter by letter.
Rule indexedSymbolEquals() {
  const Rule symbol = byteRange('A', 'Z') + insert(" ") + byteRange('a', 'z');
  return nameToken(symbol) + space() + nameToken(cross("=", "gleich")) + insert(kComparedNumber);
}

// "lfd. Meter", "lfd. Nr.": "laufend" agreeing with the words around it: after a preposition or
// an oblique article "laufenden" ("pro lfd. Meter", "im lfd. Jahr"), before a masculine
// measure "laufender", else "laufende" ("lfd. Nr.").
Rule runningAbbreviation() {
  Rule oblique;
  for (const char* w : {"pro", "je", "per", "für", "den", "dem", "des", "im", "am", "vom", "zum", "zur", "beim", "einen",
                        "einem", "eines", "einer", "der", "unter", "mit", "nach", "bis"}) {
    for (const auto& v : germanCaseVariants(w)) oblique = oblique | accept(v);
  }
  Rule masculine;
  for (const char* w : {"Meter", "Kilometer", "m", "km"}) masculine = masculine | accept(w);
  const Rule measure = space() + nameToken(weighted(masculine + star(anyOf(".,;:!?)")), TokenWeights{}.word - 1));
  const Rule afterPreposition = nameToken(weighted(oblique, TokenWeights{}.word - 1)) + space() +
                                nameToken(cross("lfd.", "laufenden")) + optional(measure);
  const Rule beforeMeasure = nameToken(cross("lfd.", "laufender")) + measure;
  return afterPreposition | beforeMeasure | nameToken(cross("lfd.", "laufende") | cross("Lfd.", "laufende"));
}

// "Kennzeichen M-AB 1234", "Nummernschild B-XY 12E": a car's number plate after its word, its
// letters and digits one by one (a town's one to three letters, a hyphen, one or two letters, up to
// four digits, an electric or a historic car's "E" or "H"). Without the word the shape is as often a
// product's ("CD-R 80").
Rule numberPlate(const Numbers& n) {
  const Rule upper = byteRange('A', 'Z') | accept("\xC3\x84") | accept("\xC3\x96") | accept("\xC3\x9C");
  const Rule spelled = upper + repeat(insert(" ") + upper, 0, 2);
  const Rule pair = upper + optional(insert(" ") + upper);
  const Rule said = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.digits);
  Rule words;
  for (const char* w : {"Kennzeichen", "Kennzeichens", "Kfz-Kennzeichen", "Kfz-Kennzeichens", "Nummernschild",
                        "Nummernschilds", "Nummernschildes", "Nummernschilder", "Nummernschildern"}) {
    words = words | accept(w);
  }
  return nameToken(words + optional(accept(":"))) + space() +
         nameToken(spelled + cross("-", " ") + pair + space() + said + optional(insert(" ") + anyOf("EH")));
}

Rule yearsAbbreviated(const Numbers& n) {
  const Rule years = yearsToken(n, "ein", "jahre");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  // ("ab 3 J. 6 €": a number after it too.)
  const Rule next = (space() + nameToken(lower + star(lower | upper | accept("-")) + star(asciiPunctuation()))) |
                    (insert(" ") + nameToken(anyOf(",;)") + star(asciiPunctuation()))) | insert(kBeforeNumber);
  return optimize(years + next);
}

// "Ø 8 mm", "Ø8mm": the sign before a length is the diameter (elsewhere an average, see the
// whitelist). `measure` is the measure class's reading.
Rule diameterOfLength(const Rule& measure) {
  Rule lengths;
  for (const char* u : {"mm", "cm", "dm", "m", "km", "\xC2\xB5m", "\xCE\xBCm", "nm", "\"", "\xE2\x80\xB3", "Zoll"}) {
    lengths = lengths | accept(u);
  }
  const Rule shape = plus(digit() | anyOf(",.")) + optional(blank()) + lengths;
  return nameToken(cross("\xC3\x98", "durchmesser") | cross("\xE2\x8C\x80", "durchmesser")) + (space() | insert(" ")) +
         compose(shape, measure);
}

// "Ø 15, 20 und 25 cm", "Ø 16/20/24 cm", "Ø 8 bis 10 mm": before a list or a range of numbers that
// a length closes the sign is the diameter too; the slash between sizes is said as a pause
// (cheaper than a pair of numbers with a slash).
Rule diameterOfLengths(const Numbers& small, const Rule& measure) {
  Rule lengths;
  for (const char* u : {"mm", "cm", "dm", "m", "km", "\xC2\xB5m", "\xCE\xBCm", "nm", "\"", "\xE2\x80\xB3", "Zoll"}) {
    lengths = lengths | accept(u);
  }
  const Rule value = nonZeroDigit() + repeat(digit(), 0, 3) + optional(accept(",") + repeat(digit(), 1, 2));
  const Rule item =
      classToken("decimal", compose(value, decimalBody(small, epsilon())), false) |
      classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 3), small.cardinal)), false);
  const Rule joint =
      (insert(" ") + nameToken(weighted(accept(","), TokenWeights{}.punct)) + space()) |
      (space() + nameToken(accept("und") | accept("oder") | accept("bis") | cross("u.", "und")) + space()) |
      (insert(" ") + nameToken(cross("/", ",")) + insert(" ")) |
      (optionalSpace() + insert(" ") + nameToken(cross("-", "bis") | cross("\xE2\x80\x93", "bis")) + optionalSpace() +
       insert(" "));
  const Rule last = compose(value + optional(blank()) + lengths, measure);
  return nameToken(cross("\xC3\x98", "durchmesser") | cross("\xE2\x8C\x80", "durchmesser")) + (space() | insert(" ")) +
         weighted(optimize(plus(item + joint) + last), -1.0f) + insert(kNoHyphen);
}

// "Abflussrohr Ø 110", "Räder mit Ø 60", "Rohr (Ø 32)": after the noun of a round thing, also a
// compound's end or its plural, with a small word between or not, the sign before a bare number
// is its diameter too; so after a lens's base curve ("BC 8,6 und Ø 14,2"). Elsewhere ("Note Ø 2,3")
// it is an average.
Rule diameterAfterRoundThing(const Numbers& small) {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  Rule ends, alone;
  for (const char* w :
       {"rohr",      "rohre",    "röhre",     "röhren",    "rad",       "räder",    "reifen", "felge",    "felgen",
        "scheibe",   "scheiben", "bohrung",   "bohrungen", "loch",      "löcher",   "linse",  "linsen",   "welle",
        "wellen",    "achse",    "achsen",    "teller",    "pfanne",    "pfannen",  "topf",   "töpfe",    "form",
        "formen",    "schlauch", "schläuche", "kabel",     "draht",     "drähte",   "stab",   "stäbe",    "stange",
        "stangen",   "dübel",    "schraube",  "schrauben", "bolzen",    "zylinder", "kolben", "objektiv", "objektive",
        "filter",    "spiegel",  "trommel",   "trommeln",  "flansch",   "flansche", "düse",   "düsen",    "öffnung",
        "öffnungen", "stamm",    "stämme",    "säule",     "säulen",    "kugel",    "kugeln", "münze",    "münzen",
        "dose",      "dosen",    "schale",    "schalen",   "schüssel",  "kreis",    "kreise", "nabe",     "naben",
        "gehäuse",   "torte",    "torten",    "pizza",     "trampolin", "pool",     "schirm"}) {
    ends = ends | accept(w);
    const auto variants = germanCaseVariants(w);
    for (size_t i = 1; i < variants.size(); ++i) alone = alone | accept(variants[i]);
  }
  const Rule nouns =
      difference((upper + star(lower) + ends) | alone, accept("Grad") | accept("Uniform") | accept("Plattform"));
  const float word = TokenWeights{}.word;
  const Rule link = nameToken(weighted(stringMap({{"mit", "mit"},
                                                  {"hat", "hat"},
                                                  {"haben", "haben"},
                                                  {"von", "von"},
                                                  {"und", "und"},
                                                  {"aus", "aus"},
                                                  {"ca.", "circa"}}),
                                       word - 6)) +
                    space();
  const Rule noun = nameToken(weighted(nouns, word - 6)) +
                    optional(insert(" ") + nameToken(weighted(anyOf(",:"), TokenWeights{}.punct)));
  // "BC 8,6 und Ø 14,2": a contact lens's base curve before its diameter.
  const Rule curve = nameToken(accept("BC")) + space() +
                     classToken("decimal",
                                compose(digit() + optional(digit()) + accept(",") + repeat(digit(), 1, 2),
                                        decimalBody(small, epsilon())),
                                false) +
                     optional(insert(" ") + nameToken(accept(",")));
  const Rule opener = nameToken(weighted(accept("("), TokenWeights{}.punct)) + insert(" ");
  return (noun | curve) + space() + optional(link) + optional(opener) +
         nameToken(cross("\xC3\x98", "durchmesser") | cross("\xE2\x8C\x80", "durchmesser"));
}

// The points of the compass by their letters ("NO", "SSW"; "E" as on a chart).
Pairs compassPoints() {
  return {{"N", "nord"},           {"O", "ost"},           {"E", "ost"},           {"S", "süd"},
          {"W", "west"},           {"NO", "nordost"},      {"NE", "nordost"},      {"NW", "nordwest"},
          {"SO", "südost"},        {"SE", "südost"},       {"SW", "südwest"},      {"NNO", "nordnordost"},
          {"ONO", "ostnordost"},   {"OSO", "ostsüdost"},   {"SSO", "südsüdost"},   {"SSW", "südsüdwest"},
          {"WSW", "westsüdwest"},  {"WNW", "westnordwest"}, {"NNW", "nordnordwest"}};
}

// "Expositionen N bis O", "Wind aus NW", "Hänge von W–NO": points of the compass in a range or
// after the word a wind or a slope comes from; alone, a letter may be anything.
Rule compassClass() {
  const Rule point = stringMap(compassPoints());
  const Rule marks = star(anyOf(",.;:)!?"));
  const Rule range = nameToken(point) + ((space() + nameToken(accept("bis") | accept("und") | accept("oder")) + space()) |
                                         (optionalSpace() + erase("\xE2\x80\x93") + optionalSpace() + insert(" ") +
                                          nameToken(insert("bis")) + insert(" "))) +
                     nameToken(point + marks);
  const Rule from = nameToken(accept("aus") | accept("Aus") | accept("Wind") | accept("Winde")) + space() +
                    nameToken(point + marks);
  return range | from;
}

// "54°10,5' N", "007°53,2′ E", "47°22'15\" N": a position in degrees and minutes (and seconds),
// the side of the equator or of the meridian after it.
Rule coordinateClass(const Numbers& n) {
  const Rule degrees = erase(repeat(accept("0"), 0, 2)) + compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal);
  const Rule zero = erase(accept("0") + repeat(accept("0"), 0, 2)) + insert("null");
  const Rule part = (erase(optional(accept("0"))) + compose(nonZeroDigit() + optional(digit()), n.cardinal)) |
                    cross("0", "null") | cross("00", "null");
  const Rule decimalPart = part +
                    optional((cross(",", " komma ") | cross(".", " komma ")) + compose(repeat(digit(), 1, 3), n.fraction));
  const Rule minuteMark = erase(accept("'") | accept("\xE2\x80\xB2") | accept("\xE2\x80\x99"));
  const Rule secondMark = erase(accept("\"") | accept("\xE2\x80\xB3") | accept("''"));
  const Rule side = stringMap({{"N", "nord"}, {"S", "süd"}, {"O", "ost"}, {"E", "ost"}, {"W", "west"}});
  const Rule quantity = (degrees | zero) + cross("\xC2\xB0", " grad ") + decimalPart + minuteMark + insert(" minuten") +
                        optional(insert(" ") + decimalPart + secondMark + insert(" sekunden"));
  return classToken("measure",
                    field("quantity", quantity) + optional(insert(" ") + field("units", optional(blank()) + side)), true);
}

// "82 % Ar", "18 % Cr, 10 % Ni": a share of a gas or an alloy names its element by its symbol.
// `measure` is the measure class's reading.
Rule elementShare(const Rule& measure) {
  const Rule element = stringMap({{"Ar", "argon"},     {"He", "helium"},   {"Ne", "neon"},      {"Kr", "krypton"},
                                  {"Xe", "xenon"},     {"Cr", "chrom"},    {"Ni", "nickel"},    {"Mo", "molybdän"},
                                  {"Mn", "mangan"},    {"Si", "silizium"}, {"Cu", "kupfer"},    {"Zn", "zink"},
                                  {"Sn", "zinn"},      {"Pb", "blei"},     {"Al", "aluminium"}, {"Mg", "magnesium"},
                                  {"Ti", "titan"},     {"Fe", "eisen"},    {"Co", "kobalt"},    {"Nb", "niob"},
                                  {"Ag", "silber"},    {"Au", "gold"},     {"Pt", "platin"},    {"C", "kohlenstoff"}});
  const Rule share = plus(digit() | anyOf(",.")) + optional(blank()) + accept("%");
  return compose(share, measure) + space() + nameToken(element + star(anyOf(",.;:)!?")));
}

// "CO₂", "H₂O", "CH₄": a formula's subscript numbers said after its letters.
Rule formulaClass(const Numbers& n) {
  Pairs subscripts;
  for (int d = 0; d < 10; ++d) subscripts.emplace_back("\xE2\x82" + std::string(1, static_cast<char>(0x80 + d)), std::to_string(d));
  const Rule elements = plus(byteRange('A', 'Z') + optional(byteRange('a', 'z')));
  const Rule count = insert(" ") + compose(plus(stringMap(subscripts)), compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal));
  // "CO₂-Emissionen", "CO₂-neutral": the formula begins a compound, whose words stay as written.
  const Rule letters = plus(byteRange('A', 'Z') | byteRange('a', 'z') | accept("\xC3\xA4") | accept("\xC3\xB6") |
                            accept("\xC3\xBC") | accept("\xC3\x9F") | accept("\xC3\x84") | accept("\xC3\x96") |
                            accept("\xC3\x9C"));
  return nameToken(elements + count + star(insert(" ") + elements + optional(count)) + star(accept("-") + letters));
}

// "jede weitere angefangene Std.", "die erste Min.", "nach einer Std.": after an article or an
// adjective of one span the abbreviated span is one ("stunde"); after a number it is a measure.
Rule oneSpanAbbreviated() {
  Rule words;
  for (const char* w : {"jede", "jeder", "jeden", "erste", "ersten", "letzte", "letzten", "angefangene", "angefangenen",
                        "volle", "vollen", "halbe", "halben", "eine", "einer", "nächste", "nächsten"}) {
    for (const auto& v : germanCaseVariants(w)) words = words | accept(v);
  }
  return nameToken(words) + space() +
         nameToken(stringMap({{"Std.", "stunde"}, {"Min.", "minute"}, {"Sek.", "sekunde"}}));
}

// "pro km", "je Std.": a unit after the word for "per" is said as the unit's name.
Rule perUnitWord() {
  Pairs named;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      // One letter alone ("pro m") may be a variable or a code.
      if (w.size() > 1 && w != "%" && w.find('/') == std::string::npos) named.emplace_back(w, perUnitForm(u.one));
    }
  }
  // "pro Mio.": per one of a scale.
  // "pro Mo.": per month, not Monday.
  for (const auto& [w, said] : Pairs{{"Mio.", "million"}, {"Mrd.", "milliarde"}, {"Tsd.", "tausend"}, {"Mo.", "monat"},
                                     {"Mt.", "monat"}, {"Mtl.", "monat"}})
    named.emplace_back(w, said);
  return nameToken((accept("pro") | accept("je")) + space() + stringMap(named));
}

// A noun as written: a capital and small letters, two at least ("Zug", "Pflanzen").
Rule writtenNoun() {
  const Rule upper = byteRange('A', 'Z') | accept("\xC3\x84") | accept("\xC3\x96") | accept("\xC3\x9C");
  const Rule lower = byteRange('a', 'z') | accept("\xC3\xA4") | accept("\xC3\xB6") | accept("\xC3\xBC") | accept("\xC3\x9F");
  return upper + lower + plus(lower);
}

// "30 Sek./Zug", "5 l/Person": per a noun after a measure ("dreißig sekunden pro Zug"), a token
// of its own glued to the unit (the seam filter sees to that); dearer than a unit's own rate
// ("km/Tag").
Rule perNoun() { return insert(kPerNoun) + nameToken(cross("/", "pro ") + weighted(writtenNoun(), 0.5f)); }

// "2500 Pflanzen/ha", "Besucher/h": a noun per a unit of the table ("Pflanzen pro hektar"); not
// one letter but the hour's "h", nor "in" ("Lehrer/in").
Rule nounPerUnit() {
  Pairs per = {{"h", "stunde"}};
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (w.size() > 1 && w != "in" && w[0] >= 'a' && w[0] <= 'z' && w.find('/') == std::string::npos) per.emplace_back(w, perUnitForm(u.one));
    }
  }
  return nameToken(writtenNoun() + cross("/", " pro ") + stringMap(per));
}

// "280 Eier/Jahr", "20 Zigaretten/Tag", "3 Mahlzeiten/Tag": after a number, what is counted per a
// span of the calendar or per a head ("Tag/Nacht" and "Sommer/Herbst" are pairs).
Rule nounPerCount() {
  Rule per;
  for (const char* w : {"Tag", "Woche", "Monat", "Jahr", "Stunde", "Minute", "Nacht", "Saison", "Quartal", "Person", "Kopf",
                        "Kind", "Tier", "Einwohner"}) {
    per = per | accept(w);
  }
  return insert(kAfterNumber) + nameToken(difference(writtenNoun(), per) + cross("/", " pro ") + per);
}

Rule measureClass(const Numbers& n, const Numbers& small) {
  // "128/82 mmHg": a blood pressure, "ein hundert acht und zwanzig zu zwei und achtzig"; up to
  // three digits each, which keeps the rule small.
  const Rule value = compose(nonZeroDigit() + repeat(digit(), 0, 2), small.cardinal);
  // "70/55 °C": a heating's flow and return, "siebzig zu fünf und fünfzig grad celsius".
  const Rule pressure = field("quantity", value + cross("/", " zu ") + value) + insert(" ") +
                        field("units", optionalSpace() + (cross("mmHg", "millimeter quecksilbersäule") |
                                                          cross("\xC2\xB0" "C", "grad celsius")));
  // "Schotter 16/32 mm", "Splitt 0/2 mm": a grain's two sieve sizes, said one after the other
  // ("sechzehn zwei und dreißig millimeter"). Only where no fraction of a millimetre is meant:
  // "1/2 mm", "3/4 mm" stay fractions.
  const Rule sieve = accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2));
  const Rule smallFraction = (accept("1") + accept("/") + anyOf("234")) | (accept("2") + accept("/") + anyOf("34")) |
                             (accept("3") + accept("/") + accept("4"));
  const Rule size = cross("0", "null") | compose(nonZeroDigit() + repeat(digit(), 0, 2), small.cardinal);
  const Rule grain =
      field("quantity", compose(difference(sieve + accept("/") + difference(sieve, accept("0")), smallFraction),
                                size + cross("/", " ") + size)) +
      insert(" ") + field("units", optionalSpace() + cross("mm", "millimeter"));
  return classToken("measure", optimize(measureBody(n, small, epsilon()) | pressure | weighted(grain, -0.02f)), true) +
         optional(perLetterUnit());
}
Rule negativeMeasureClass(const Numbers& n, const Numbers& small) {
  return classToken("measure", optimize(measureBody(n, small, signWord())), true);
}

// "Golf 1.5 TSI", "2.0 TDI": a number with a point before the code of an engine (two capitals at
// least) is its size, "eins punkt fünf", never the date "erster mai".
Rule engineSize(const Numbers& small) {
  const Rule upper = byteRange('A', 'Z');
  const Rule letters = upper | byteRange('a', 'z');
  // Not a unit ("1.5 GB" is a measure).
  Rule unit;
  for (const auto& u : units()) {
    for (const auto& w : u.written) unit = unit | accept(w);
  }
  const Rule code = compose(difference(repeat(letters, 2, 5), unit), star(letters) + upper + star(letters) + upper + star(letters));
  const Rule size = compose(digit(), small.cardinal) + cross(".", " punkt ") + compose(digit(), small.cardinal);
  return classToken("cardinal", field("integer", size), false) + space() +
         // Cheaper than capitals read as a class of their own.
         nameToken(weighted(code, 0.9f) + star(asciiPunctuation()));
}

// "Auflage 250 Expl.", "1 Expl.": copies of a printed thing after their count.
Rule copiesClass(const Numbers& n) {
  const Rule copies = optionalSpace() + erase("Expl.");
  const Rule count = nonZeroDigit() + repeat(digit(), 0, 6);
  return periodMayEnd(classToken("measure",
                                 (field("quantity", compose(accept("1"), n.ein)) + insert(" ") + field("units", copies + insert("exemplar"))) |
                                     (field("quantity", compose(difference(count, accept("1")), n.ein)) + insert(" ") +
                                      field("units", copies + insert("exemplare"))),
                                 true));
}

// "Flug + Hotel", "Bahn + Bus + Rad": a plus standing apart before a word is said "plus" ("C++",
// "B+", "+49" keep theirs).
Rule plusBeforeWord() {
  return nameToken(cross("+", "plus")) + space() +
         nameToken(weighted(plus(optimize(difference(wordChar(), digit()))), TokenWeights{}.word));
}

// "Fotos + 79 €", "Eintritt + 3 Getränke": a plus standing apart before a number is said "plus"
// ("+49 89 ..." glued to its number is a telephone's, read by its class).
Rule plusBeforeNumber() { return nameToken(cross("+", "plus")) + insert(kBeforeNumber); }

// "P+R am Flughafen", "P+R-Anlage": a plus glued between two single capitals is said "plus" ("C++",
// "3+" keep theirs). A little cheaper than the word as written.
Rule plusBetweenCapitals() {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule compound = accept("-") + plus(optimize(difference(wordChar(), digit())));
  return nameToken(weighted(upper + cross("+", " plus ") + upper + optional(compound) + star(asciiPunctuation()),
                            TokenWeights{}.word - 2));
}

// "29\" Laufräder", "ein 27″ Monitor", "mit 55\"-Fernseher": a whole or decimal number with the
// inch's mark glued to it before a noun is so many inches, the noun read as written. A double prime
// alone may be seconds; a straight quote only after a word in small letters ("hat", "der") or an
// article opening the sentence, since
// after a noun it may close a quotation ("„Staffel 3\" Folge 2").
Rule inchesBeforeNoun(const Numbers& n) {
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.ein) +
                      optional(cross(",", " komma ") + compose(repeat(digit(), 1, 2), n.fraction));
  const auto inches = [&](const Rule& mark) {
    return classToken("measure", field("quantity", number) + insert(" ") + field("units", erase(mark) + insert("zoll")), true);
  };
  const Rule noun = writtenNoun() + star(accept("-") + writtenNoun());
  const Rule after = (space() + nameToken(weighted(noun, TokenWeights{}.word - 0.2f))) |
                     nameToken(weighted(cross("-", " ") + noun, TokenWeights{}.word - 0.2f));
  const Rule lower = byteRange('a', 'z') | accept("\xC3\xA4") | accept("\xC3\xB6") | accept("\xC3\xBC") | accept("\xC3\x9F");
  // (Or an article or a preposition opening the sentence: "Der 55\"-Fernseher".)
  Rule opening;
  for (const char* w : {"Der", "Die", "Das", "Den", "Dem", "Ein", "Eine", "Einen", "Einem", "Mit", "Für", "Ab", "Unser", "Unsere"}) {
    opening = opening | accept(w);
  }
  const Rule smallWord = nameToken(weighted(plus(lower) | opening, TokenWeights{}.word - 0.2f)) + space();
  return ((inches(accept("\xE2\x80\xB3")) | (smallWord + inches(accept("\"")))) + after);
}

// "5 St., 6,90 €", "3 St. 4,50 €": after a number "St." is pieces before a small word, a mark, a
// number or the end ("9000 St. Gallen" is a saint's town).
Rule piecesClass(const Numbers& n) {
  const Rule pieces = classToken("measure", field("quantity", n.ein) + insert(" ") +
                                                field("units", optionalSpace() + cross("St.", "stück")), true);
  return periodMayEnd(pieces + (insert(kBeforeSmall) | insert(kBeforeNumber)));
}

// "230/400 V", "50/60 Hz", "540/1000 U/min": two values of one unit with a slash, said one after
// the other; not a fraction, which has one digit above it or a denominator of inches or of
// hundredths ("1/125 s", "3/4 h", "15/16 Zoll", "5/100 mm" stay fractions).
Rule valuePairsOfAUnit(const Numbers& n) {
  // "24/48 h": of a span the one or the other ("vier und zwanzig oder acht und vierzig stunden").
  Pairs many, spans;
  for (const auto& u : units()) {
    const std::string_view said(u.many);
    const bool span = said == "stunden" || said == "minuten" || said == "sekunden" || said == "tage" || said == "wochen";
    for (const auto& w : u.written) {
      // (A blood pressure's "mmHg" says "zu" between; the sizes of grains in "mm" have their rule.)
      if (w.find("\xC2\xB0") == std::string::npos && w != "%" && w != "mmHg" && w != "mm") (span ? spans : many).emplace_back(w, u.many);
    }
  }
  const Rule below100 = nonZeroDigit() + digit();
  const Rule inchesOrHundredths = accept("16") | accept("32") | accept("64") | accept("100") | accept("1000");
  const Rule shape = difference(nonZeroDigit() + repeat(digit(), 1, 3) + accept("/") + nonZeroDigit() + repeat(digit(), 0, 3),
                                below100 + accept("/") + inchesOrHundredths);
  const Rule value = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal);
  // "2,4/5 GHz", "1,5/2,0 mm": with a decimal on either side the one or the other, which keeps
  // "komma vier fünf" from sounding like one number.
  const Rule decimal = compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2)), n.cardinal) + cross(",", " komma ") +
                       compose(repeat(digit(), 1, 2), n.fraction);
  const Rule decimalPair = (decimal + cross("/", " oder ") + (decimal | value)) | (value + cross("/", " oder ") + decimal);
  Pairs anyUnit = many;
  anyUnit.insert(anyUnit.end(), spans.begin(), spans.end());
  anyUnit.emplace_back("mm", "millimeter");
  return classToken("measure",
                    (field("quantity", compose(shape, value + cross("/", " ") + value)) + insert(" ") +
                     field("units", optionalSpace() + stringMap(many))) |
                        (field("quantity", decimalPair) + insert(" ") + field("units", optionalSpace() + stringMap(anyUnit))) |
                        (field("quantity", compose(shape, value + cross("/", " oder ") + value)) + insert(" ") +
                         field("units", optionalSpace() + stringMap(spans))),
                    true);
}

// --- telephone -----------------------------------------------------------------------------

Rule telephoneClass(const Numbers& n) {
  const Rule sp = insert(" ");
  const Rule separator = blank() | anyOf("-/");
  // Groups of digits of any size read one by one; the separators between them are not read.
  const Rule groups = n.digits + star(erase(separator) + insert(" ") + n.digits);
  const auto atLeast = [&](int digits) { return digit() + repeat(optional(separator) + digit(), digits - 1, 40); };
  const Rule country =
      field("country_code", cross("+", "plus ") + compose(countryCallingCode(), n.number));
  // +49 89 12345678, +49 (0)89 1234-5678, +49-171-1234567, +44 20 7946 0958
  const Rule trunk = erase("(0)") + erase(optional(blank()));
  const Rule international = country + erase(blank() | accept("-")) + optional(trunk) + sp +
                             field("number_part", compose(compose(afterCallingCode(), atLeast(5)), groups));
  // (0411) 0234-1234, 0411/12345, 030 1234567, 030 12 34 56 78
  const Rule area = compose(accept("0") + repeat(digit(), 2, 5), n.digits);
  const Rule rest = compose(atLeast(4), groups);
  // "08821 93-0", "0228 770-217": a switchboard's short number and its extension after a hyphen
  // (no range: the area code before them makes it a telephone's number).
  const Rule extended = compose(repeat(digit(), 2, 8) + accept("-") + repeat(digit(), 1, 5), groups);
  const Rule national = field("number_part", ((erase("(") + area + erase(")") + erase(optional(blank()))) |
                                              (area + erase(separator)) | (area + erase(" / "))) +
                                                 sp + (rest | extended));
  // "+43 238 510566": a little cheaper than a signed number, which reads any groups of three.
  return classToken("telephone", optimize(weighted(international, -0.2f) | national), true);
}

// "Friedrich II.", "Ludwig XIV": a ruler's or a pope's number after his name, "der zweite",
// "die zweite" after a queen's.
// Roman numerals from I to XXXIX to their words.
Rule romanNumeral() {
  Pairs numerals;
  for (uint64_t v = 1; v < 40; ++v) numerals.emplace_back(romanLetters(v), std::to_string(v));
  return compose(stringMap(numerals), numberMap(1, 39, 0, cardinalWords));
}

// "Steuerklasse III", "Teil II", "Band IV", "Widerstandsgrad II": a roman numeral after a word of
// classes and parts, or a compound ending in a word of classes, is a number, "drei".
Rule romanAfterWord() {
  Rule words;
  for (const char* w :
       {"Klasse", "Stufe", "Phase", "Teil", "Band", "Gruppe", "Kategorie", "Typ", "Anhang", "Akt", "Grad"}) {
    words = words | accept(w);
  }
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  Rule ends;
  for (const char* w : {"klasse", "stufe", "grad", "gruppe", "kategorie", "phase", "typ"}) ends = ends | accept(w);
  // ("Feuerwiderstandsgrad", "Gefahrenstufe", "Brandschutzklasse"; "Verband II" is no class.)
  const Rule compound = upper + plus(lower) + ends;
  return nameToken(weighted(words | compound, TokenWeights{}.word - 1)) + space() +
         classToken("cardinal", field("integer", romanNumeral()), false);
}

// "f/1.8", "f/2,8", "f/11": an aperture, the letter and its number ("f eins komma acht").
Rule apertureClass(const Numbers& small) {
  const Rule number = compose(nonZeroDigit() + optional(digit()), small.cardinal) +
                      optional((erase(".") | erase(",")) + insert(" komma ") + compose(digit(), small.digits));
  return classToken("cardinal",
                    field("integer", (accept("f") | cross("F", "f") | cross("\xC6\x92", "f")) + cross("/", " ") + number),
                    false);
}

// "Abs. 2 S. 1", "Absatz 1 S. 3": after a paragraph's part of a law "S." is its sentence, "satz",
// never pages.
Rule sentenceOfALaw(const Numbers& n) {
  const Rule number = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), n.cardinal)), false);
  return nameToken(cross("Abs.", "absatz") | accept("Absatz")) + space() + number + space() + nameToken(cross("S.", "satz")) +
         space() + number;
}

// "312 S.": a count of pages, "seiten"; the abbreviation's period may end the sentence too.
Rule pageCount(const Numbers& n) {
  return classToken("cardinal",
                    field("integer", compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.cardinal)),
                    false) +
         space() + nameToken(cross("S.", "seiten"));
}

Rule regnalNumber() {
  const Rule ordinal = compose(romanNumeral(), compose(ordinalize(), star(anyByte()) + erase("r")));
  Rule kings, queens;
  for (const char* w : {"Friedrich", "Wilhelm", "Karl", "Ludwig", "Heinrich", "Otto", "Leopold", "Joseph", "Josef", "Franz",
                        "Maximilian", "Peter", "Johannes", "Johann", "Paul", "Pius", "Benedikt", "Gregor", "Innozenz", "Leo",
                        "Georg", "Eduard", "Richard", "Philipp", "Albrecht", "Rudolf", "Ferdinand", "Konrad", "Lothar",
                        "Sigismund", "Ernst", "August", "Alexander", "Nikolaus", "Jakob", "Christian", "Gustav", "Olaf",
                        "Harald", "Napoleon", "Iwan", "Ramses", "Clemens", "Urban", "Sixtus", "Hadrian", "Alfons",
                        "Ludwig", "Kaspar", "Eberhard", "Ulrich", "Bernhard", "Albert", "Manuel", "Juan", "Felipe"}) {
    kings = kings | accept(w);
  }
  for (const char* w : {"Elisabeth", "Maria", "Katharina", "Viktoria", "Margarethe", "Christina", "Anna", "Isabella",
                        "Johanna", "Mathilde"}) {
    queens = queens | accept(w);
  }
  const auto after = [&](const Rule& names, const char* article) {
    return nameToken(weighted(names, TokenWeights{}.word - 1)) + space() +
           nameToken(insert(std::string(article) + " ") + ordinal + erase(optional(accept("."))));
  };
  // "unter Ludwig XIV." unter Ludwig dem vierzehnten, "für Karl V." für den fünften: after a
  // preposition the article and the ordinal take its case.
  Rule dative, accusative;
  for (const char* w :
       {"unter", "von", "mit", "bei", "nach", "seit", "zu", "aus", "vor", "neben", "hinter", "gegenüber"}) {
    for (const auto& v : germanCaseVariants(w)) dative = dative | accept(v);
  }
  for (const char* w : {"für", "gegen", "durch", "ohne", "um", "wider"}) {
    for (const auto& v : germanCaseVariants(w)) accusative = accusative | accept(v);
  }
  const auto governed = [&](const Rule& preposition, const Rule& names, const char* article, const char* ending) {
    return nameToken(weighted(preposition, TokenWeights{}.word)) + space() +
           nameToken(weighted(names, TokenWeights{}.word - 1)) + space() +
           nameToken(insert(std::string(article) + " ") + ordinal + insert(ending) + erase(optional(accept("."))));
  };
  return after(kings, "der") | after(queens, "die") |
         optimize(governed(dative, kings, "dem", "n") | governed(dative, queens, "der", "n") |
                  governed(accusative, kings, "den", "n") | governed(accusative, queens, "die", ""));
}

// "Tel. 0228 770", "Fax: 030 12 34": after a word for a telephone every group of digits is read
// digit by digit, also a short last one.
Rule digitsAfterTelephoneWord(const Numbers& n) {
  const Rule word = cross("Tel.", "telefon") | cross("Tel", "telefon") | accept("Telefon") | accept("Fax") | accept("Mobil") |
                    accept("Handy") | cross("Tel.:", "telefon:") | accept("Telefon:") | accept("Fax:") | accept("Mobil:");
  const Rule groups = n.digits + plus(erase(blank() | anyOf("-/")) + insert(" ") + n.digits);
  // As cheap as the whitelist's reading of the word alone.
  return nameToken(word) + space() +
         classToken("telephone", field("number_part", compose(repeat(digit() | blank() | anyOf("-/"), 5, 40), groups)), true);
}

// "Notruf 112", "Feuerwehr: 112", "die 110 wählen", "116117": a number to call for help or a
// service is said digit by digit. Not before a noun: "116000 Einwohner", "Notruf 112 Einsätze" count.
Rule serviceNumber(const Numbers& n) {
  const auto words = [](std::initializer_list<const char*> list) {
    Rule out;
    for (const char* w : list) {
      for (const auto& v : germanCaseVariants(w)) out = out | accept(v);
    }
    return out + optional(accept(":"));
  };
  const Rule calls = words({"Notruf", "Notrufs", "Notrufnummer", "Notrufnummern", "Euronotruf", "Rufnummer", "Servicenummer",
                            "Behördennummer", "Hotline"});
  const Rule helpers = words({"Polizei", "Feuerwehr", "Rettungsdienst", "Rettungsdienstes", "Notarzt", "Krankenwagen"});
  const Rule article = accept("die") | accept("Die") | accept("der");
  // The numbers of the whole country: 110, 112, 115, 116 and three digits (also in two groups),
  // 19222.
  const Rule eu = accept("116") + optional(erase(blank()) + insert(" ")) + repeat(digit(), 3, 3);
  const Rule known = accept("110") | accept("112") | accept("115") | accept("19222") | eu;
  const Rule spoken = insert(" ") + classToken("telephone", field("number_part", compose(known, n.digits + star(accept(" ") + n.digits))), true);
  // After "Notruf", "Hotline": any number, also in groups ("0800 330 1000").
  const Rule groups = repeat(digit(), 2, 6) + star(erase(blank() | anyOf("-/")) + insert(" ") + repeat(digit(), 1, 6));
  const Rule anyNumber =
      insert(" ") + classToken("telephone", field("number_part", compose(groups | eu, n.digits + star(accept(" ") + n.digits))), true);
  Rule verbs;
  for (const char* w : {"wählen", "wählt", "wählte", "wähle", "gewählt", "anrufen", "angerufen", "rufen", "ruft", "rief",
                        "gerufen", "an", "alarmieren", "alarmiert", "alarmierte", "verständigen", "verständigt", "informieren"}) {
    verbs = verbs | accept(w);
  }
  // (Cheaper than a word of numbers, "Rufnummer", that a version may follow.)
  const Rule cue = nameToken(weighted(calls, TokenWeights{}.word - 5.2f)) + erase(plus(whitespaceChar())) + anyNumber;
  const Rule helper = nameToken(weighted(helpers, TokenWeights{}.word - 0.2f)) + erase(plus(whitespaceChar())) + spoken;
  const Rule called = nameToken(weighted(article, TokenWeights{}.word - 0.2f)) + erase(plus(whitespaceChar())) + spoken +
                      space() + nameToken(weighted(verbs, TokenWeights{}.word) + star(asciiPunctuation()));
  // "Wählen Sie 112", "ruft die 110": after the verb of calling, with its pronoun and article.
  Rule calling;
  for (const char* w : {"wählen", "wählt", "wähle", "rufen", "ruft", "rufe", "anrufen", "alarmieren"}) {
    for (const auto& v : germanCaseVariants(w)) calling = calling | accept(v);
  }
  const Rule pronoun = accept("Sie") | accept("du") | accept("ihr") | accept("man");
  const Rule dialled = nameToken(weighted(calling + optional(accept(" ") + pronoun) + optional(accept(" ") + article),
                                          TokenWeights{}.word - 0.2f)) +
                       erase(plus(whitespaceChar())) + spoken;
  return optimize(((cue | helper | dialled) + insert(kYears)) | called);
}

// "116117", "116 117": the numbers of services in all of Europe, alone.
Rule europeanServiceNumber(const Numbers& n) {
  const Rule eu = accept("116") + optional(erase(blank()) + insert(" ")) + repeat(digit(), 3, 3);
  return classToken("telephone", field("number_part", compose(eu, n.digits + star(accept(" ") + n.digits))), true) +
         insert(kYears);
}

// "Durchwahl -217": the extension after a switchboard's number, its digits one by one; the hyphen
// stands for that number and is not said (it is no minus).
Rule extensionClass(const Numbers& n) {
  // ("Fax -99", "Tel.: -0": the extension after the number of the line's own word.)
  const Rule word = accept("Durchwahl") | accept("durchwahl") | accept("DW") | accept("Fax") | cross("Tel.", "telefon") | accept("Telefon");
  return classToken("telephone",
                    field("number_part", word + optional(accept(":")) + accept(" ") + erase("-") +
                                             compose(repeat(digit(), 1, 6), n.digits)),
                    true);
}

// --- electronic ----------------------------------------------------------------------------

// The letters of an address and, spelled as written in lower case, the language's own ones.
Pairs withLetters(Pairs chars, std::initializer_list<std::string> lower) {
  for (const auto& l : lower) {
    chars.emplace_back(l, l);
    for (const auto& [small, capital] : Pairs{{"ä", "Ä"}, {"ö", "Ö"}, {"ü", "Ü"}}) {
      if (l == small) chars.emplace_back(capital, l);
    }
  }
  return chars;
}

// A label shaped like a word, said as written ("imkerei", "sonnenhang", "strike", "gutschein"), a
// capital first too ("Imkerei-Sonnenhang.de", "Anna.Schmidt@"); "gmx", "hdmi", "DHL" stay spelled.
Rule germanWordLabel() {
  const Rule consonant = anyOf("bcdfghjklmnpqrstvwxz") | accept("ß");
  Rule onset = consonant;
  for (const char* c : {"bl",  "br",  "ch",  "cl",  "cr",  "dr",  "fl",  "fr",   "gl",   "gn",   "gr",   "kl",  "kn",
                        "kr",  "pf",  "ph",  "pl",  "pr",  "ps",  "sc",  "sh",   "sk",   "sl",   "sm",   "sn",  "sp",
                        "st",  "sw",  "sz",  "th",  "tr",  "tw",  "wh",  "wr",   "zw",   "sch",  "chr",  "thr", "str",
                        "spr", "spl", "scr", "skr", "pfl", "pfr", "shr", "schl", "schm", "schn", "schr", "schw"}) {
    onset = onset | accept(c);
  }
  Pairs capitals;
  for (char c = 'a'; c <= 'z'; ++c) capitals.emplace_back(std::string(1, ascii_upper(c)), std::string(1, c));
  for (const auto& [small, capital] : Pairs{{"ä", "Ä"}, {"ö", "Ö"}, {"ü", "Ü"}}) capitals.emplace_back(capital, small);
  return wordShapedLabel({
      .vowel = anyOf("aeiouy") | accept("ä") | accept("ö") | accept("ü"),
      .consonant = consonant,
      .onset = onset,
      // ("deutsch", "tschüss", "angst": "sch" counts as one sound among the others.)
      .cluster = repeat(consonant, 1, 4) | (repeat(consonant, 0, 2) + accept("sch") + repeat(consonant, 0, 2)),
      .capitals = capitals,
  });
}

// Labels spelled letter by letter but for a few words said whole ("com", "g mail"; "de", the
// country's own ending, as a syllable) and those shaped like words, marks by name, the top-level
// domains a bare host ends in.
const AddressWords& addressWords() {
  static const AddressWords words = {
      .known = {{"com", "com"},
                {"de", "de"},
                {"org", "org"},
                {"net", "net"},
                {"info", "info"},
                {"gmail", "g mail"},
                {"hotmail", "hotmail"},
                {"yahoo", "yahoo"},
                {"outlook", "outlook"}},
      .chars = withLetters(lettersAndDigits({kUnits.begin(), kUnits.begin() + 10}), {"ä", "ö", "ü", "ß"}),
      .marks = {{".", "punkt"},
                {"-", "bindestrich"},
                {"_", "unterstrich"},
                {"/", "slash"},
                {":", "doppelpunkt"},
                {"+", "plus"},
                {"~", "tilde"},
                {"?", "fragezeichen"},
                {"=", "gleichheitszeichen"},
                {"&", "und"},
                {"%", "prozent"},
                {"#", "raute"},
                {"|", "senkrechter strich"},
                {"@", "at"},
                {"(", "klammer auf"},
                {")", "klammer zu"},
                {"!", "ausrufezeichen"},
                {"*", "stern"},
                {"$", "dollar"},
                {",", "komma"},
                {";", "semikolon"},
                {"'", "apostroph"}},
      .domains = {{"com", "com"},   {"de", "de"},  {"org", "org"},   {"net", "net"},   {"at", "a t"},
                  {"ch", "c h"},    {"eu", "e u"}, {"info", "info"}, {"io", "i o"},    {"edu", "e d u"},
                  {"gov", "g o v"}, {"fr", "f r"}, {"uk", "u k"},    {"it", "i t"},    {"es", "e s"},
                  {"nl", "n l"},    {"be", "b e"}, {"pl", "p l"},    {"us", "u s"},    {"co", "c o"},
                  {"tv", "t v"},    {"me", "m e"}, {"biz", "b i z"}, {"dev", "d e v"}, {"app", "app"},
                  {"ai", "a i"},    {"li", "l i"}, {"lu", "l u"}},
      .wordShape = germanWordLabel(),
      .pathStopsBeforeMark = true,
      .pathMarks = "/-_.?=&%#~+|@()!*$,;'"};
  return words;
}

// The kit's addresses; handles ("@jensen": at j e n s e n); and a bare host name, whose labels
// are words said as written ("brettspielversand.de": brettspielversand punkt de).
Rule germanElectronicClass() {
  // Words too short for a word's shape that the names of hosts are made of ("haus-am-see",
  // "hotel-zur-post"): said whole. Abbreviations of as many letters ("gmx", "dhl") stay spelled.
  AddressWords words = addressWords();
  for (const char* w : {"am",  "an",  "im",  "in",  "um",  "zu",  "der", "die", "das", "den", "dem", "des",
                        "zum", "zur", "vom", "von", "ins", "ans", "ums", "auf", "aus", "bei", "vor", "und",
                        "see", "tal", "hof", "bad", "rad", "tor", "alt", "neu", "weg", "eck"})
    words.known.emplace_back(w, w);
  // (Weighed against their spelling rather than cut out of it: a far smaller rule.)
  words.knownByWeight = true;
  // A handle is a name of its own, spelled ("@jensen": at j e n s e n), short words too.
  AddressWords spelledWords = addressWords();
  spelledWords.wordShape.reset();
  // Three characters at least: "@a" among marks is no handle.
  const Rule handleName =
      compose(letter() + (letter() | digit()) + plus(anyByte()), labelsJoinedBy(spelledWords, "._-"));
  const Rule handle = field("domain", cross("@", "at ") + handleName);
  // "weingut-kessler.de": the hyphen said, as in an address with "@" or "www".
  const Rule name = plus(letter() | digit()) + star(cross("-", " bindestrich ") + plus(letter() | digit()));
  // A label with digits is read as in any address ("fahrrad24": fahrrad zwei vier).
  const Rule withDigits = star(anyByte()) + digit() + star(anyByte());
  const Rule plain = compose(difference(inputSide(name), accept("www") | accept("WWW") | withDigits), name);
  const Rule label = optimize(plain | compose(withDigits, labelsJoinedBy(words, "-")));
  Rule tld = Rule();
  for (const auto& d : words.domains) tld = tld | accept(d.first);
  const Rule dot = cross(".", " punkt ");
  const Rule bareHost = field("domain", label + star(dot + label) + dot + tld);
  return electronicClass(words, handle | weighted(bareHost, -0.5f));
}

// "Art.-Nr.", "Kd.-Nr.", "Rg.Nr.": a number named by an abbreviated word, joined to "Nr." by a
// hyphen or a point alone, is said as one compound ("artikelnummer").
Pairs abbreviatedNumberWords() {
  const Pairs stems = {{"Art.", "artikel"},   {"Best.", "bestell"},     {"Kd.", "kunden"},      {"Kto.", "konto"},
                       {"Tel.", "telefon"},   {"Rg.", "rechnungs"},     {"Rechn.", "rechnungs"}, {"Mitgl.", "mitglieds"},
                       {"Pers.", "personal"}, {"Reg.", "register"},     {"Auftr.", "auftrags"}, {"Lief.", "liefer"},
                       {"St.", "steuer"},     {"Ser.", "serien"},       {"Vers.", "versicherungs"}, {"Masch.", "maschinen"},
                       {"Zi.", "zimmer"},     {"Bestell.", "bestell"},  {"Ref.", "referenz"}, {"Fahrz.", "fahrzeug"}};
  Pairs out;
  for (const auto& [written, said] : stems) {
    for (const char* join : {"-Nr.", "Nr."}) out.emplace_back(written + join, said + "nummer");
  }
  return out;
}

// --- whitelist -----------------------------------------------------------------------------

Rule whitelistClass() {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"z.B.", "zum beispiel"},
      {"z. B.", "zum beispiel"},
      {"Dr.", "doktor"},
      {"Prof.", "professor"},
      {"Mr.", "mister"},
      {"Mrs.", "misses"},
      {"Ms.", "miss"},
      {"Hr.", "herr"},
      {"Fr.", "frau"},
      {"Nr.", "nummer"},
      {"bzw.", "beziehungsweise"},
      {"usw.", "und so weiter"},
      {"u.a.", "unter anderem"},
      {"u. a.", "unter anderem"},
      {"d.h.", "das heißt"},
      {"d. h.", "das heißt"},
      {"ca.", "circa"},
      {"evtl.", "eventuell"},
      {"ggf.", "gegebenenfalls"},
      {"inkl.", "inklusive"},
      {"exkl.", "exklusive"},
      {"zzgl.", "zuzüglich"},
      {"z.T.", "zum teil"},
      {"vgl.", "vergleiche"},
      {"St.", "sankt"},
      {"etc.", "et cetera"},
      {"Str.", "straße"},
      {"bspw.", "beispielsweise"},
      {"sog.", "sogenannte"},
      {"Tel.", "telefon"},
      {"Abb.", "abbildung"},
      {"Jh.", "jahrhundert"},
      {"o.ä.", "oder ähnliches"},
      {"u.U.", "unter umständen"},
      {"i.d.R.", "in der regel"},
      {"v.a.", "vor allem"},
      {"m.E.", "meines erachtens"},
      {"Hrsg.", "herausgeber"},
      {"Hrsg. von", "herausgegeben von"},
      {"hrsg. von", "herausgegeben von"},
      {"Dipl.-Ing.", "diplomingenieur"},
      {"Jr.", "junior"},
      {"Sr.", "senior"},
      {"Ing.", "ingenieur"},
      {"Dipl.", "diplom"},
      {"gem.", "gemäß"},
      {"ggü.", "gegenüber"},
      {"Kap.", "kapitel"},
      {"Bd.", "band"},
      {"Jg.", "jahrgang"},
      {"Tab.", "tabelle"},
      {"Anm.", "anmerkung"},
      {"Az.", "aktenzeichen"},
      {"Hbf.", "hauptbahnhof"},
      {"bzgl.", "bezüglich"},
      {"einschl.", "einschließlich"},
      {"max.", "maximal"},
      {"mind.", "mindestens"},
      {"allg.", "allgemein"},
      {"Mio.", "millionen"},
      {"Mrd.", "milliarden"},
      {"Tsd.", "tausend"},
      {"p.a.", "pro jahr"},
      {"p. a.", "pro jahr"},
      {"p. P.", "pro person"},
      {"p.P.", "pro person"},
      {"Bf.", "bahnhof"},
      {"Bhf.", "bahnhof"},
      {"Bhf", "bahnhof"},
      {"Hbf.", "hauptbahnhof"},
      {"Hbf", "hauptbahnhof"},
      {"Hj.", "halbjahr"},
      {"p. N.", "pro nacht"},
      {"p.N.", "pro nacht"},
      {"p. St.", "pro stück"},
      {"p.St.", "pro stück"},
      {"p. Std.", "pro stunde"},
      {"MwSt.", "mehrwertsteuer"},
      {"USt.", "umsatzsteuer"},
      {"a. M.", "am main"},
      {"s/w", "schwarz weiß"},
      {"S/W", "schwarz weiß"},
      {"S.", "seite"},
      {"ff.", "folgende"},
      {"v. Chr.", "vor christus"},
      {"n. Chr.", "nach christus"},
      {"v.Chr.", "vor christus"},
      {"n.Chr.", "nach christus"},
      {"s. c.", "subkutan"},
      {"s.c.", "subkutan"},
      {"i. v.", "intravenös"},
      {"i.v.", "intravenös"},
      {"i. m.", "intramuskulär"},
      {"fol.", "folio"},
      {"rd.", "rund"},
      {"o. ä.", "oder ähnliches"},
      {"tgl.", "täglich"},
      {"Erw.", "erwachsene"},
      {"erm.", "ermäßigt"},
      {"Fa.", "firma"},
      {"Whg.", "wohnung"},
      {"Zi.", "zimmer"},
      {"vorm.", "vormittags"},
      {"nachm.", "nachmittags"},
      {"lt.", "laut"},
      {"z.Zt.", "zur zeit"},
      {"i.A.", "im auftrag"},
      {"u.v.m.", "und vieles mehr"},
      {"ggfs.", "gegebenenfalls"},
      {"o.g.", "oben genannt"},
      {"s.o.", "siehe oben"},
      {"s.u.", "siehe unten"},
      {"z. Hd.", "zu händen"},
      {"z.Hd.", "zu händen"},
      {"Fn.", "fußnote"},
      {"Temp.", "temperatur"},
      {"Jhd.", "jahrhundert"},
      {"tägl.", "täglich"},
      {"i.V.m.", "in verbindung mit"},
      {"a.F.", "alte fassung"},
      {"n.F.", "neue fassung"},
      {"Rn.", "randnummer"},
      {"Urt.", "urteil"},
      {"Beschl.", "beschluss"},
      {"BGBl.", "bundesgesetzblatt"},
      {"\xC3\x98", "durchschnitt"},
      {"\xE2\x8C\x80", "durchschnitt"},
      {"24/7", "vier und zwanzig sieben"},
      {"o.\xC3\x84.", "oder ähnliches"},
      {"o. \xC3\x84.", "oder ähnliches"},
      {"u.\xC3\x84.", "und ähnliches"},
      {"u. \xC3\x84.", "und ähnliches"},
      {"Abt.", "abteilung"},
      {"Bsp.", "beispiel"},
      {"zw.", "zwischen"},
      {"Pos.", "position"},
      {"ugs.", "umgangssprachlich"},
      {"wg.", "wegen"},
      {"Anh.", "anhang"},
      {"Verf.", "verfasser"},
      {"i.O.", "in ordnung"},
      {"gegr.", "gegründet"},
      {"verh.", "verheiratet"},
      {"Inh.", "inhaber"},
      {"Gebr.", "gebrüder"},
      {"Kto.", "konto"},
      {"Mwst.", "mehrwertsteuer"},
      {"Vereinb.", "vereinbarung"},
      {"versch.", "verschiedene"},
      {"unbegr.", "unbegrenzt"},
      {"begr.", "begrenzt"},
      {"Tel.-Nr.", "telefonnummer"},
      {"p.o.", "per os"},
      {"mtl.", "monatlich"},
      {"n.V.", "nach verlängerung"},
      {"Bhf.", "bahnhof"},
      {"insb.", "insbesondere"},
      {"bes.", "besonders"},
      {"zus.", "zusammen"},
      {"Wfl.", "wohnfläche"},
      // A cheese's fat in its dry mass ("45 % Fett i. Tr.").
      {"i.Tr.", "in der Trockenmasse"},
      {"jew.", "jeweils"},
      {"Geschw.", "geschwindigkeit"},
      {"rel.", "relative"},
      // A watch's movement ("Omega Kal. 8500").
      {"Kal.", "kaliber"},
  };
  std::vector<std::pair<std::string, std::string>> pairs, all(entries);
  for (const auto& entry : abbreviatedNumberWords()) {
    if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == entry.first; })) all.push_back(entry);
  }
  // "v. a.", "u. U.", "i. d. R.": abbreviations of several words are written spaced as often as not.
  for (const auto& [written, spoken] : entries) {
    std::string spaced;
    for (size_t i = 0; i < written.size(); ++i) {
      spaced += written[i];
      if (written[i] == '.' && i + 1 < written.size() && std::isalpha(static_cast<unsigned char>(written[i + 1]))) spaced += ' ';
    }
    if (spaced != written && std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == spaced; }))
      all.emplace_back(spaced, spoken);
  }
  for (const auto& [written, spoken] : all) {
    pairs.emplace_back(written, spoken);
    // "s. c.", "z. B." are as often spaced with a no-break space, a narrow one too.
    if (written.find(' ') != std::string::npos) {
      for (const char* gap : {"\xC2\xA0", "\xE2\x80\xAF"}) {
        std::string spaced;
        for (const char c : written) spaced += c == ' ' ? std::string(gap) : std::string(1, c);
        pairs.emplace_back(spaced, spoken);
      }
    }
    // Sentence-initial capital: "Z.B.", "Usw."
    if (written[0] >= 'a' && written[0] <= 'z') {
      std::string title = written;
      title[0] = static_cast<char>(title[0] - 'a' + 'A');
      pairs.emplace_back(title, spoken);
    }
  }
  // "Bahnhofstr. 5": a street's name shortened to "str." is said whole.
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  // "Karl-Liebknecht-Str. 45", "Bertha-von-Suttner-Str.": a name of hyphened words before it, its
  // own word with a capital.
  const Rule street =
      (upper + star(lower | accept("-")) + lower + cross("str.", "straße")) |
      (upper + plus(lower) + accept("-") + star(plus(upper | lower) + accept("-")) + cross("Str.", "Straße")) |
      // "Marktpl.", "Rathaus-Pl.": a square the same (a name of three letters and more: "Expl.").
      (upper + repeat(lower, 3, 3) + star(lower) + cross("pl.", "platz")) |
      (upper + plus(lower) + accept("-") + cross("Pl.", "Platz"));
  // "S/W-Kopien": black and white as a compound's first part.
  const Rule blackWhite =
      (cross("S/W", "schwarz-weiß") | cross("s/w", "schwarz-weiß")) + accept("-") + upper + plus(lower);
  // "Abo-Nr.", "Kunden-Nr.": a compound's number said whole.
  // ("WBK-Nr.": an abbreviation of capitals too.)
  const Rule numbered = upper + star(lower | upper) + accept("-") + cross("Nr.", "Nummer");
  // "Hausnr.", "Rechnungsnr.": a compound's number shortened.
  const Rule shortened = upper + plus(lower) + cross("nr.", "nummer");
  // "Ø-Verbrauch", "Ø-Preis": the average as a compound's first part.
  const Rule average = cross("\xC3\x98-", "durchschnitts-") + upper + plus(lower | upper | accept("-"));
  return nameToken(stringMap(pairs) | street | numbered | shortened | blackWhite | average);
}

// --- sentence ------------------------------------------------------------------------------

// Two tokens side by side with digits at the seam ("2" then "003-2005") never read as well as
// one. Tokens mark a digit at either end with bytes that UTF-8 text never holds; a filter over
// the tagged text removes the paths where such tokens abut, then the marks. More marks say what
// else a seam must not join: a unit glued to a word ("80/t" and "cp"), a date glued to letters
// ("TLSv" and "1.3").
const char kEndsInDigit[] = "\xF8";
const char kAbut[] = "\xF9";
const char kStartsWithDigit[] = "\xFA";
const char kUnitEnd[] = "\xFB";            // a measure or amount that ends in a letter or sign
const char kDate[] = "\xFE";               // a date
// Around the dash of a range, which stands only between a number's end and a number's start.
const char kRangeStart[] = "\xF5";
const char kRangeEnd[] = "\xF6";
// Before a token that only begins the text.
const char kOnlyFirst[] = "\xC0";

// The first byte of a letter: an ASCII one or a Latin, Greek or Cyrillic one (not the marks and
// signs of U+0080-U+00BF and U+2000 up: a quote or a currency sign after a unit is no word).
Rule letterLike() { return letter() | byteRange(0xC3, 0xDF); }

// Marks a class by the digits at its ends, then writes its tags after its first byte.
Rule markedClass(const Rule& c) {
  const Rule any = star(anyByte());
  const Rule nonDigit = difference(anyByte(), digit());
  std::vector<Rule> pieces;
  for (const bool startDigit : {true, false}) {
    for (const bool endDigit : {true, false}) {
      // The input side of the class's paths with these ends (a single byte is its own first and last).
      const Rule input =
          optimize(compose((startDigit ? digit() : nonDigit) + any, any + (endDigit ? digit() : nonDigit)));
      pieces.push_back(insert(startDigit ? kStartsWithDigit : "") + compose(input, c) +
                       insert(endDigit ? kEndsInDigit : ""));
    }
  }
  return outputAfterFirstByte(optimize(unionOf(pieces)));
}

// A measure or an amount ending in a letter or a sign ("5 kg", "80/t", "5 €", "30 %"), or a class of
// letters ("aus NW", "CO₂"), is marked: no word or number may be glued after it ("aus Eiche").
// With `orPeriod` an abbreviated unit's period ends it too ("90 Min. + 30 Sek.").
Rule markUnitEnd(const Rule& c, bool orPeriod = false) {
  const Rule any = star(anyByte());
  const Rule endsInLetter =
      any + (letter() | byteRange(0x80, 0xBF) | accept("%")) + (orPeriod ? optional(accept(".")) : epsilon());
  return (compose(endsInLetter, c) + insert(kUnitEnd)) | compose(difference(any, endsInLetter), c);
}

// Words that begin sentences: before one of them the period after a number ends the sentence.
const std::vector<std::string>& sentenceStarts() {
  static const std::vector<std::string> words = {
      "Der", "Die", "Das", "Den", "Dem", "Des", "Ein", "Eine", "Einen", "Einem", "Einer", "Eines",
      "Ich", "Du", "Er", "Sie", "Es", "Wir", "Ihr", "Man", "Mein", "Meine", "Dein", "Deine", "Sein", "Seine",
      "Unser", "Unsere", "Euer", "Eure", "Ihre", "Dies", "Diese", "Dieser", "Dieses", "Diesen", "Jeder",
      "Jede", "Jedes", "Alle", "Viele", "Manche", "Kein", "Keine", "Aber", "Und", "Oder", "Denn", "Doch",
      "Dann", "Danach", "Deshalb", "Daher", "Darum", "Deswegen", "Also", "Auch", "Noch", "Nun", "Jetzt",
      "Heute", "Gestern", "Hier", "Dort", "Da", "So", "Wenn", "Als", "Ob", "Weil", "Dass", "Damit",
      "Obwohl", "Trotzdem", "Außerdem", "Zudem", "Allerdings", "Jedoch", "Dennoch", "Somit", "Leider",
      "Vielleicht", "Bitte", "Danke", "Wie", "Was", "Wer", "Wo", "Wann", "Warum", "Welche", "Welcher",
      "Welches", "Im", "In", "Am", "An", "Auf", "Aus", "Bei", "Mit", "Nach", "Seit", "Von", "Vom", "Vor",
      "Zu", "Zum", "Zur", "Für", "Über", "Unter", "Um", "Durch", "Gegen", "Ohne", "Bis", "Ab", "Nicht",
      "Nur", "Schon", "Sehr", "Immer", "Nie", "Ja", "Nein", "Dabei", "Dazu", "Dafür", "Darüber",
      "Sonst", "Zuerst", "Zuletzt", "Schließlich", "Anschließend", "Inzwischen", "Mittlerweile",
      "Bald", "Oft", "Manchmal", "Meist", "Meistens", "Natürlich", "Eigentlich", "Zwar", "Erst",
      "Nachdem", "Bevor", "Während", "Sobald", "Falls", "Insgesamt", "Zusätzlich", "Ebenso", "Genau",
      "Hallo", "Bereits", "Gleichzeitig", "Trotz", "Wegen", "Laut", "Dadurch", "Hierbei", "Dagegen"};
  return words;
}

// Removes the paths where tokens abut that must not, then the marks. Words are told by their
// tagged text: what a word starts or ends with is in its value.
Rule seamFilter() {
  const Rule any = star(anyByte());
  const std::string abut = std::string(" ") + kAbut;
  const Rule wordStart = accept("tokens { name: \"");
  const Rule value = star(difference(anyByte(), accept("\"")));
  const Rule letterEnd = letter() | byteRange(0x80, 0xBF);
  // After a version word or number, with a word of `versionLinks` between or not: no date.
  const Rule version = accept(kVersion) + optional(accept(kEndsInDigit)) + accept(" ");
  Rule links;
  for (const auto& [w, said] : versionLinks()) links = links | accept(w);
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  // "Raum B 3.07", "Raum B-3.07": a wing's or building's letter between, also joined by a hyphen.
  const Rule link = (wordStart + (links | upper) + accept("\" } ")) |
                    (wordStart + upper + accept("-\" }") + accept(abut)) |
                    (wordStart + upper + accept("\" }") + accept(abut) + wordStart + accept("-\" }") + accept(abut)) |
                    (wordStart + upper + accept("\" } ") + wordStart + accept("-\" } "));
  // "Version: 3.10": its colon glued to it.
  const Rule colon = accept(kAbut) + wordStart + accept(":\" } ");
  const Rule afterVersion = version + (optional(accept(kAbut)) | link | colon) + optional(accept(kStartsWithDigit));
  // "neuer als 3.1.": a number compared by a version's or a size's comparative is no date (one
  // compared by "früher" or "später" may be).
  Rule comparatives;
  for (const char* w : {"neuer", "älter", "aktueller", "höher", "niedriger", "größer", "kleiner", "geringer"}) {
    for (const auto& v : germanCaseVariants(w)) comparatives = comparatives | accept(v);
  }
  const Rule compared = wordStart + comparatives + accept("\" } ") + wordStart + accept("als\" } ") +
                        optional(accept(kStartsWithDigit));
  const Rule bad = unionOf({
      // ("von 1998 bis 2004 €": a currency's or a share's sign counts too.)
      accept(kYears) + optional(accept(kEndsInDigit)) + accept(" ") + wordStart +
          (upper | anyOf("$%") | accept("\xE2\x82\xAC") | accept("\xC2\xA3") | accept("\xE2\x80\xB0")),
      accept(kEndsInDigit + abut + kStartsWithDigit),
      accept(kUnitEnd + abut) + (accept(kStartsWithDigit) | (wordStart + letterLike())),
      wordStart + value + letterEnd + accept("\" }" + abut) + optional(accept(kStartsWithDigit)) + accept(kDate),
      afterVersion + accept(kDate),
      compared + accept(kDate),
      accept(kNoHyphen) + optional(accept(kUnitEnd) | accept(kEndsInDigit)) + accept(abut) + wordStart + anyOf("-/#"),
      accept(kNoHyphen) + optional(accept(kEndsInDigit)) + accept(abut) + wordStart + anyOf(",.:") +
          accept("\" }" + abut) + accept(kStartsWithDigit),
      accept(kNoHyphen) + optional(accept(kEndsInDigit)) + accept(" ") + optional(accept(kAbut)) + accept(kRangeStart),
      accept(kNotBeforeNumber) + optional(accept(kUnitEnd)) + accept(" ") + optional(accept(kAbut)) +
          accept(kStartsWithDigit),
      // "14,95 € – 4 Stück": a spaced dash after a whole amount or measure before a count with a noun
      // of its own is a pause, no range ("5 € – 10 €", "3 – 5 kg" are ranges).
      accept(kUnitEnd + abut + kRangeStart + kSpacedDash + "tokens { name: \"bis\" }" + kRangeEnd + abut +
             kStartsWithDigit + "tokens { cardinal { integer: \"") +
          value + accept("\" } }") + optional(accept(kEndsInDigit)) + accept(" ") + wordStart + upper,
      // "01.02. bis 15.02.": a number, a period and a date glued together are one date, never three.
      accept(kEndsInDigit + abut) + wordStart + accept(".\" }" + abut) + optional(accept(kStartsWithDigit)) +
          accept(kDate),
  });
  // A reading that needs a version before it has one.
  const Rule notAfterVersion = difference(any, any + afterVersion);
  // "Fr." the day has hours after it: a time, or a number and a range's dash or "bis" before one.
  const Rule between = star(
      anyOf(std::string(" ") + kEndsInDigit + kAbut + kStartsWithDigit + kUnitEnd + kDate + kRangeStart + kRangeEnd) |
      accept(kSpacedDash));
  const Rule time = accept("tokens { time {");
  const Rule hours = between + (time | (accept("tokens { cardinal { integer: \"") + value + accept("\" } }") + between +
                                        accept("tokens { name: \"bis\" }") + between + time));
  const Rule notHours = difference(any, hours + any);
  // "So." the day after a comma.
  const Rule notAfterComma = difference(any, any + (accept(",\" } ") | accept(";\" } ")));
  const Rule small = byteRange('a', 'z') | accept("\xC3\xA4") | accept("\xC3\xB6") | accept("\xC3\xBC") | accept("\xC3\x9F") |
                     anyOf(".,;:!?)") | accept("\xE2\x80\x93");
  const Rule ends = star(anyOf(std::string(" ") + kEndsInDigit + kAbut + kStartsWithDigit + kUnitEnd + kDate +
                               kRangeStart + kRangeEnd + kLast) |
                         accept(kNoHyphen) | accept(kSpacedDash));
  const Rule notBeforeSmall = difference(any, (ends + wordStart + small + any) | ends);
  const Rule allowed =
      difference(difference(difference(any, any + bad + any), notAfterVersion + accept(kNeedsVersion) + any),
                 (any + accept(kBeforeHours) + notHours) | (notAfterComma + accept(kAfterComma) + any) |
                     (any + accept(kEndsInDigit) + accept(" ") + optional(accept(kAbut)) +
                      optional(accept(kStartsWithDigit)) + accept(kNotAfterNumber) + any) |
                     (difference(any, any + accept(kUnitEnd + abut)) + accept(kPerNoun) + any) |
                     (any + accept(kBeforeSmall) + notBeforeSmall) |
                     (difference(any, any + accept(kUnitEnd) + accept(" ")) + accept(kAfterUnit) + any) |
                     (difference(any, any + accept(kEndsInDigit) + accept(" ") + optional(accept(kNotFirst))) +
                      accept(kAfterNumber) + any));
  const Rule marks = anyOf(std::string(kEndsInDigit) + kAbut + kStartsWithDigit + kUnitEnd + kDate + kVersion +
                           kNeedsVersion + kYears);
  const Rule ownMarks = anyOf(std::string(kRangeStart) + kRangeEnd + kLast + kNotFirst + kOnlyFirst);
  // The marks of a range's dash (or a size's "x") go only with a number's end (or a unit's) glued
  // before it and a number's start glued after it.
  const Rule joined = accept(" ") + erase(kAbut);
  const Rule rangeStart = erase(accept(kEndsInDigit) | accept(kUnitEnd)) + joined + erase(kRangeStart);
  const Rule rangeEnd = erase(kRangeEnd) + joined + erase(kStartsWithDigit);
  const Rule beforeNumber = (erase(accept(kBeforeNumber) | accept(kBeforeHours)) + accept(" ") + erase(kStartsWithDigit)) |
                            (erase(kComparedNumber) + accept(" ") + optional(erase(kAbut)) + erase(kStartsWithDigit)) |
                            (erase(kGluedNumber) + accept(" ") + erase(kAbut) + erase(kStartsWithDigit));
  const Rule step = difference(anyByte(), marks | ownMarks) | erase(marks) | rangeStart | rangeEnd | beforeNumber |
                    erase(accept(kAfterComma) | accept(kNotAfterNumber) | accept(kPerNoun) | accept(kAfterNumber) |
                          accept(kSpacedDash) | accept(kBeforeSmall) | accept(kNoHyphen) | accept(kAfterUnit) |
                          accept(kNotBeforeNumber));
  // A token marked as never first nor followed: not after the marks a text may begin with, and
  // only at the end.
  const Rule first = star(erase(accept(kStartsWithDigit) | accept(kDate) | accept(kOnlyFirst)));
  const Rule rest = step | erase(kNotFirst);
  // (A number that ends the text is marked after its kLast, an amount with its rate too.)
  const Rule eraseMarks = first + optional(step + star(rest)) +
                          optional(erase(kLast) + optional(erase(accept(kEndsInDigit) | accept(kUnitEnd))));
  return optimize(compose(allowed, eraseMarks));
}

// The nouns of the unit, currency and time tables and a few everyday ones, by gender: before them
// a lone 1 is "eine" (feminine) or "ein", not the "eins" of counting.
const std::vector<std::string>& feminineNouns() {
  static const std::vector<std::string> nouns = {
      "Stunde", "Minute", "Sekunde", "Millisekunde", "Woche", "Nacht", "Tonne", "Meile", "Unze", "Kilokalorie",
      "Kalorie", "Kilowattstunde", "Pferdestärke", "Gallone", "Umdrehung", "Million", "Milliarde", "Billion", "Krone",
      "Rupie", "Lira", "Mark", "Person", "Seite", "Zeile", "Frage", "Sache", "Stelle", "Zahl", "Nummer", "Stadt",
      "Straße", "Tasse", "Flasche", "Packung", "Portion", "Datei", "Version", "Runde", "Folge", "Ausgabe", "Klasse",
      "Stufe", "Gruppe", "Spalte", "Tabelle", "Antwort", "Idee", "Möglichkeit", "Ausnahme", "Variante", "Methode",
      "Funktion", "Reihe", "Ebene", "Kategorie", "Lösung", "Regel", "Option", "Änderung", "Art", "Frau", "Tür", "Karte",
      "Liste",
      // Feminine nouns that no ending marks: the kitchen's, the household's and everyday ones.
      "Zwiebel", "Kartoffel", "Mandel", "Dattel", "Nudel", "Nuss", "Paprika", "Zucchini", "Avocado", "Mango", "Ananas",
      "Handvoll", "Milch", "Butter", "Wurst", "Frucht", "Gabel", "Schüssel", "Kugel", "Tafel", "Schachtel", "Nadel",
      "Insel", "Formel", "Mutter", "Tochter", "Schwester", "Feder", "Kammer", "Mauer", "Maus", "Bahn", "Fahrt", "Kraft",
      "Hand", "Welt", "Zeit", "Arbeit", "Schicht", "Pflicht", "Kunst", "Wahl", "Ankunft", "Auskunft", "Unterkunft",
      "Firma", "Pizza", "Kamera", "Box", "Mail", "Couch"};
  return nouns;
}
const std::vector<std::string>& otherNouns() {
  static const std::vector<std::string> nouns = {
      "Tag", "Monat", "Jahr", "Jahrzehnt", "Jahrhundert", "Quartal", "Semester", "Wochenende", "Moment",
      "Augenblick", "Mal", "Meter", "Kilometer", "Zentimeter", "Millimeter", "Liter", "Milliliter", "Gramm",
      "Kilogramm", "Pfund", "Grad", "Prozent", "Euro", "Dollar", "Franken", "Cent", "Rappen", "Yen", "Rubel",
      "Stück", "Teil", "Punkt", "Schritt", "Beispiel", "Fall", "Wort", "Satz", "Kapitel", "Bild", "Byte",
      "Bit", "Kind", "Mann", "Mensch", "Haus", "Auto", "Zimmer", "Buch", "Land", "Jahrgang", "Spiel", "Tor",
      "Ziel", "Problem", "Fehler", "Projekt", "Produkt", "Programm", "Gerät", "System", "Konto", "Paket"};
  return nouns;
}

// "Heute ist der 3.4." and "am 5. Danach": the period that a date or an ordinal reads is also the
// end of the sentence at the end of a text or before a word that begins sentences; it is written
// again after the reading. A date alone (`first` false) keeps its period as part of it; without
// `atTextEnd` only a next sentence shows the period ends one.
Rule periodAfter(const Rule& c, bool first, bool atTextEnd = true) {
  Rule starts;
  for (const auto& w : sentenceStarts()) starts = starts | accept(w);
  const Rule read = compose(star(anyByte()) + accept("."), c);
  // A little cheaper than the reading alone, which would keep the period to itself.
  const Rule period = weighted(insert(" ") + nameToken(insert(".")), -0.2f);
  const Rule nextSentence = erase(plus(whitespaceChar())) + insert(" ") +
                            nameToken(weighted(starts, TokenWeights{}.word - 8) + star(asciiPunctuation()));
  const Rule beforeNext = read + period + nextSentence;
  if (!atTextEnd) return optimize(beforeNext);
  return optimize((insert(first ? "" : kNotFirst) + read + period + insert(kLast)) | beforeNext);
}

// "Äpfel, Birnen usw. Danach": the period of an abbreviation that closes a list also ends the
// sentence before a word that begins sentences (titles such as "Dr." never do).
Rule sentenceEndingAbbreviations() {
  Rule closing, scales;
  for (const char* w :
       {"usw.", "Usw.",  "etc.",  "u.a.",  "u. a.", "o.ä.", "p.a.",    "p. a.",   "p. P.",    "p.P.",  "p. N.",
        "p.N.", "ggf.",  "evtl.", "bzgl.", "MwSt.", "USt.", "ff.",     "u.v.m.",  "u. v. m.", "s.o.",  "s. o.",
        "s.u.", "s. u.", "tgl.",  "Hbf.",  "Bhf.",  "Bf.",  "v. Chr.", "n. Chr.", "v.Chr.",   "n.Chr."}) {
    closing = closing | accept(w);
  }
  // After a number a scale's abbreviation at the text's end is read with it.
  for (const char* w : {"Mio.", "Mrd.", "Tsd."}) scales = scales | accept(w);
  // Any other abbreviation read keeps its period where it ends the text ("aus dem 14. Jh."); a
  // title never ends one.
  Rule titles;
  for (const char* w : {"Dr.", "Prof.", "Hr.", "Fr.", "Mr.", "Mrs.", "Ms.", "St."}) titles = titles | accept(w);
  const Rule others = compose(difference(star(anyByte()) + accept("."), closing | scales | titles), whitelistClass());
  const Rule atTextEnd =
      insert(kNotFirst) + others + weighted(insert(" ") + nameToken(insert(".")), -0.2f) + insert(kLast);
  return periodAfter(compose(closing, whitelistClass()), false) |
         periodAfter(compose(scales, whitelistClass()), true, false) | optimize(atTextEnd);
}

// A reading whose last word is an abbreviation with its period, or the same where the period also
// ends the sentence ("pro Min.", "Ludwig XIV."): the sentence keeps its full stop. Alone,
// as the whole text, the reading is no sentence.
Rule periodMayEnd(const Rule& c) { return c | periodAfter(c, false); }

Rule wordsStartingEitherCase(const std::vector<std::string>& words);

// "Kinder unter 6 J.", "Eintritt ab 18 J.": after a preposition of ages "J." is years, in its
// dative, also where its period ends the sentence.
Rule yearsAfterAPreposition(const Numbers& n) {
  const Rule preposition = wordsStartingEitherCase({"ab", "unter", "über", "von", "mit", "seit", "vor", "nach"});
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule next = (space() + nameToken(lower + star(lower | upper | accept("-")) + star(asciiPunctuation()))) |
                    (insert(" ") + nameToken(anyOf(",;)") + star(asciiPunctuation()))) | insert(kBeforeNumber);
  // "älter als 15 J.", "bis 12 J.": the nominative and the accusative.
  // "Kinder < 6 J.": the signs as the prepositions (cheaper than the sign compared).
  const Rule signs = cross("<", "unter") | cross(">", "über");
  const Rule ages = (nameToken(weighted(preposition, TokenWeights{}.word - 6)) + space() + yearsToken(n, "einem", "jahren")) |
                    (nameToken(weighted(signs, 0.5f)) + space() + yearsToken(n, "einem", "jahren")) |
                    (nameToken(weighted(wordsStartingEitherCase({"als", "bis"}), TokenWeights{}.word - 6)) + space() +
                     yearsToken(n, "ein", "jahre"));
  // "Laufzeit 10 J.", "Garantie: 2 J.", "Zinsbindung 15 J.": after a noun of a span (and the
  // compounds it ends) "J." is years also where its period ends the sentence.
  const Rule spanEnd = wordsStartingEitherCase({"laufzeit", "garantie", "gewährleistung", "alter", "dauer", "bindung",
                                                "frist", "haltbarkeit", "erfahrung", "zeit"});
  const Rule spanNoun = optional(upper + star(lower)) + spanEnd;
  // ("Die Laufzeit beträgt 10 J.": its verb between.)
  const Rule verb = space() + nameToken(accept("beträgt") | accept("betragen"));
  const Rule spans = nameToken(weighted(spanNoun + optional(accept(":")), TokenWeights{}.word - 6)) + optional(verb) +
                     space() + yearsToken(n, "ein", "jahre");
  return optimize((ages + next) | periodAfter(ages, false) | (spans + next) | periodAfter(spans, true));
}

// "20. Das": before a word that begins sentences the period after a number ends the sentence.
Rule numberEndsSentence(const Numbers& n) {
  Rule starts;
  for (const auto& w : sentenceStarts()) starts = starts | accept(w);
  return optimize(classToken("cardinal", field("integer", n.cardinal), false) + insert(" ") +
                  nameToken(accept(".")) + erase(plus(whitespaceChar())) + insert(" ") +
                  nameToken(starts + star(asciiPunctuation())));
}

// "5-10 Uhr", "14:00 – 15:30": a hyphen or an en dash between two numbers is said "bis" (the
// seam filter keeps it there).
Rule rangeDash() {
  const Rule dash = accept("-") | accept("\xE2\x80\x93");
  const Rule spaces = erase(plus(whitespaceChar()));
  return insert(kRangeStart) +
         (nameToken(erase(dash) + insert("bis")) |
          (insert(kSpacedDash) + nameToken(spaces + erase(dash) + spaces + insert("bis")))) +
         insert(kRangeEnd);
}

// "zwischen 8–12 Uhr", "zwischen 10 - 15 €", "zwischen 1,5–2 kg": after "zwischen" the dash of a
// range is "und"; the number after it is read by its class. Up to three digits before it: a range
// of years ("zwischen 1990–2000") is read by its own class. "zwischen 8:00–12:00 Uhr", "zwischen
// 8:30–12 Uhr": a time before it the same, a full hour said as its number ("zwischen acht und
// zwölf uhr").
Rule rangeAfterBetween(const Numbers& small) {
  const Rule fullHour = numberMap(0, 24, 0, cardinalWords) | numberMap(0, 9, 2, cardinalWords);
  const auto hourWord = [](uint64_t h) { return h == 1 ? std::string("ein") : cardinalWords(h); };
  const Rule clock = field("hours", numberMap(0, 24, 0, hourWord) | numberMap(0, 9, 2, hourWord)) + erase(":") +
                     insert(" ") + field("minutes", numberMap(1, 59, 2, cardinalWords));
  const Rule first =
      classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), small.cardinal)), false) |
      classToken("cardinal", field("integer", fullHour + erase(":00")), false) | classToken("time", clock, true) |
      classToken("decimal",
                 compose(repeat(digit(), 1, 3) + accept(",") + repeat(digit(), 1, 2), decimalBody(small, epsilon())),
                 false);
  return nameToken(weighted(wordsStartingEitherCase({"zwischen"}), TokenWeights{}.word - 6)) + space() + first +
         insert(" ") + nameToken(gluedOrSpaced(rangeMark()) + insert("und"));
}

// "978-3-16-148410-0", "12-345-678", "2024-0312": a code in parts, read digit by digit.
Rule dashedGroupsClass(const Numbers& n) {
  return classToken("telephone", field("number_part", dashedDigitGroups(n.digits)), true);
}

// "in 12345 Fällen", "aus 23456 Bestellungen", "bei 34567 Besuchern": nouns in the dative plural,
// by the endings and the last parts that close no town's name ("-ern" closes a few).
Rule pluralNounNoTown() {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  Rule tails, capitals;
  for (const char* t :
       {"ungen",   "heiten",    "keiten",     "schaften",   "ionen",      "täten",     "innen",     "nissen",
        "ismen",   "ereien",    "fällen",     "jahren",     "tagen",      "wochen",    "monaten",   "stunden",
        "minuten", "sekunden",  "haushalten", "betrieben",  "städten",    "gemeinden", "menschen",  "personen",
        "kunden",  "schritten", "stücken",    "exemplaren", "fahrzeugen", "filialen",  "schulen",   "unternehmen",
        "punkten", "seiten",    "zeilen",     "fragen",     "proben",     "teilen",    "spielen",   "sprachen",
        "farben",  "größen",    "varianten",  "artikeln",   "produkten",  "geräten",   "dateien",   "objekten",
        "euro",    "mitteln",   "regeln",     "zügen",      "flügen",     "patienten", "studenten", "tieren"}) {
    tails = tails | accept(t);
    capitals = capitals | accept(std::string(1, ascii_upper(t[0])) + (t + 1));
  }
  const Rule ern = difference(upper + star(lower) + accept("ern"),
                              accept("Geldern") | accept("Haltern") | (upper + star(lower) + accept("lautern")));
  return optimize((upper + star(lower) + tails) | capitals | ern);
}

// "Hauptstraße 12, 80331 München": a postal code after the comma of an address and before its
// town is said digit by digit (before a noun without the comma it is a count).
Rule postalCodeClass(const Numbers& n) {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule gap = erase(plus(whitespaceChar())) + insert(" ");
  const Rule code = classToken("telephone", field("number_part", compose(repeat(digit(), 5, 5), n.digits)), true);
  const Rule name = upper + plus(lower) + star(accept("-") + upper + plus(lower));
  // "aus 92318 Neumarkt", "von 10115 Berlin nach 80331 München": after a preposition of place a
  // code that no count rounds (a count of five digits is written with its point or ends in
  // hundreds: "in 10000 Jahren"), before a town that is no counted noun ("ab 12345 Stück").
  Rule places;
  for (const char* w : {"aus", "in", "von", "nach", "bis", "ab"}) {
    for (const auto& v : germanCaseVariants(w)) places = places | accept(v);
  }
  Rule counted;
  for (const char* w :
       {"Stück",      "Mal",    "Euro",       "Dollar",      "Franken",      "Pfund",     "Besucher", "Einwohner",
        "Teilnehmer", "Nutzer", "Mitglieder", "Mitarbeiter", "Exemplare",    "Punkte",    "Schritte", "Zeichen",
        "Wörter",     "Seiten", "Tonnen",     "Kilogramm",   "Gramm",        "Liter",     "Meter",    "Kilometer",
        "Jahre",      "Tage",   "Leute",      "Menschen",    "Personen",     "Kunden",    "Fans",     "Follower",
        "Stimmen",    "Bilder", "Zentimeter", "Millimeter",  "Quadratmeter", "Höhenmeter"}) {
    counted = counted | accept(w);
  }
  const Rule town = nameToken(difference(name, pluralNounNoTown() | counted) + star(asciiPunctuation()));
  const Rule unround = compose(repeat(digit(), 3, 3) + difference(digit() + digit(), accept("00")), code);
  // "Postleitzahl 80331 München", "PLZ: 10115 Berlin" the same.
  const Rule named = accept("PLZ") | accept("Postleitzahl") | accept("PLZ:") | accept("Postleitzahl:");
  // The comma alone or after a house number's letter ("5a, 50667 Köln").
  return (nameToken(star(lower | upper) + accept(",")) + gap + code + gap + town) |
         (nameToken(places | named) + gap + unround + gap + town);
}

// "10115 Berlin, Invalidenstr. 5": a code that no count rounds at the start of the text before a
// town and its comma (a line of an address).
Rule postalCodeFirst(const Numbers& n) {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule gap = erase(plus(whitespaceChar())) + insert(" ");
  const Rule code = classToken("telephone", field("number_part", compose(repeat(digit(), 5, 5), n.digits)), true);
  const Rule unround = compose(repeat(digit(), 3, 3) + difference(digit() + digit(), accept("00")), code);
  const Rule name = upper + plus(lower) + star(accept("-") + upper + plus(lower));
  return unround + gap + nameToken(difference(name, pluralNounNoTown()) + accept(","));
}

// Numbers that name a thing are read as codes, never as a range, a fraction or a large number:
// "HX-4471-209" H X vier vier sieben eins zwei null neun (letters joined to digits by hyphens),
// "EZ123456789IN", "1ESY1160452871" (letters among a run of five digits or more), "0x80070005"
// (a hexadecimal number), "2024/0173" (a year and a sequence that begins with zero: zwei tausend
// vier und zwanzig schrägstrich null eins sieben drei), after a word of numbers ("Zählernummer",
// "Sendungsnummer: 1Z 999 AA1 01") any code of letters and digits; after a word of files a file
// number ("Az. 3 O 123/24", "Signatur 2015 A 1234": numbers and the letters of a court or a shelf,
// "strich" for the slash).
Rule identifierClass(const Numbers& n) {
  const Rule upper = byteRange('A', 'Z');
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule any = star(anyByte());
  const Rule alnum = upper | digit();
  const Rule digitSaid = compose(digit(), n.digits);
  // Letters and digits one by one, a space between them; hyphens and spaces are not said.
  const Rule item = upper | digitSaid;
  const Rule spelled = optimize(item + star(optional(erase(accept("-") | blank())) + insert(" ") + item));
  const auto both = [&](const Rule& shape) {
    return compose(compose(shape, any + upper + any), any + digit() + any);
  };
  const Rule year = compose((accept("19") | accept("20")) + digit() + digit(), n.cardinal);
  // A year and a sequence: one that begins with zero or has five digits and more alone
  // ("2024/0173", "2024/18834"), any of three digits and more after a series' letters
  // ("V-2026/18834"): no fraction has such a denominator.
  const Rule slash = cross("/", " schrägstrich ");
  const Rule yearAndSequence =
      optimize(year + slash + compose((accept("0") + plus(digit())) | (repeat(digit(), 5, 5) + star(digit())), n.digits));

  // Letters, then two groups or more joined by hyphens ("PROJ-2291", one group, is a ticket's
  // number: the number is said).
  const Rule letters = repeat(upper, 1, 4);
  const Rule seriesAndYear =
      optimize(letters + cross("-", " ") + year + slash +
               compose(repeat(digit(), 3, 3) + star(digit()), n.digits));
  const Rule hyphenCode = compose(letters + accept("-") + plus(alnum) + plus(accept("-") + plus(alnum)), spelled);
  // (A letter before a digit: "18045MB" is an amount and its unit.)
  const Rule mixed = compose(compose(plus(alnum), any + upper + any + digit() + any),
                             compose(any + repeat(digit(), 5, 5) + any, spelled));
  // "205/55 R16": a tyre's width, height and rim, number by number.
  const Rule twoDigits = compose(nonZeroDigit() + digit(), n.cardinal);
  const Rule tyre = compose(nonZeroDigit() + digit() + digit(), n.cardinal) + cross("/", " ") + twoDigits +
                    erase(blank()) + insert(" ") + accept("R") + insert(" ") + twoDigits;
  // "123456-7": a number and its check digit ("MSCU 123456-7", a container's).
  const Rule checked = compose(repeat(digit(), 5, 5) + star(digit()) + accept("-") + digit(), spelled);
  // "DE12 3456 7890 1234 5678 90": an account's number (a country's letters, two check digits and
  // groups of four), every character said.
  const Rule iban = compose(upper + upper + digit() + digit() + repeat(blank() + repeat(alnum, 4, 4), 2, 7) +
                                optional(blank() + repeat(alnum, 1, 3)),
                            spelled);
  // "UP1A.231005.007", "TQ3A.230805.001": a build's code, letters and digits then groups of digits
  // joined by points, one of four digits or more (no thousands group: "CHF1.000" is an amount);
  // every character said, the points too.
  const Rule dottedCode = compose(both(plus(alnum)) + plus(accept(".") + plus(digit())),
                                  any + accept(".") + repeat(digit(), 4, 4) + any);
  const Rule dotted = compose(dottedCode, optimize(item + star(((cross(".", " punkt") + insert(" ")) | insert(" ")) + item)));
  const Rule hexDigit = digitSaid | byteRange('A', 'F') | byteRange('a', 'f');
  const Rule hex = cross("0x", "null x ") + hexDigit + plus(insert(" ") + hexDigit);
  const auto code = [](const Rule& reading) { return classToken("cardinal", field("integer", reading), false); };
  // After a word of numbers ("Zählernummer", "Nr."): groups of letters and digits with a letter
  // and a digit among them, or six digits and more.
  // "Seriennr.", "Kunden-Nr.": a compound's number shortened. "Auftrag 241173", "Ticket 558812": a
  // record's word is followed by its number as by a word of numbers.
  Rule records;
  for (const char* w : {"Auftrag", "Bestellung", "Vorgang", "Ticket", "Rechnung", "Sendung", "Lieferung", "Buchung",
                        "Reservierung", "Reklamation", "Vertrag", "Police", "Kundenkonto", "Mandat"}) {
    records = records | accept(w);
  }
  const Rule numberWords = (upper + star(lower) + accept("nummer")) | accept("Nummer") | cross("Nr.", "nummer") |
                           cross("No.", "nummer") | stringMap(abbreviatedNumberWords()) |
                           (upper + plus(lower) + cross("nr.", "nummer")) |
                           (upper + star(lower | upper) + accept("-") + cross("Nr.", "Nummer"));
  const float word = TokenWeights{}.word;
  const Rule cue = nameToken(weighted(numberWords + optional(accept(":")), word - 5)) + space() +
                   optional(nameToken(weighted(accept("lautet") | accept("ist"), word)) + space());
  const Rule groups = plus(alnum) + star(blank() + plus(alnum));
  // (Groups of digits alone, "276 098 100 452 331", are a chip's or a card's number too.)
  const Rule afterNumberWord =
      cue + code(compose(both(groups) | (repeat(digit(), 6, 6) + star(digit())) | (plus(digit()) + plus(blank() + plus(digit()))),
                         spelled));
  // "WBK-Nr. 0412/2019", "Az. 12/2020": a record's number and its year, the slash said (never a
  // date nor a fraction); a number led by zero digit by digit.
  const Rule recordNumber = compose(accept("0") + repeat(digit(), 1, 7), n.digits) |
                            compose(nonZeroDigit() + repeat(digit(), 0, 5), n.cardinal);
  // (A year of two digits stays as it was: "Nummer 042/41" keeps its "strich", "Nummer 2/61" may
  // be a fraction.)
  const Rule recordOfYear = optimize(recordNumber + slash + year);
  // (Cheaper than a dialling code and its number, "0412/2019", but not after a word of phones.)
  Rule phones;
  for (const char* w : {"Tel", "tel", "Fax", "fax", "Ruf", "ruf", "Handy", "handy", "Mobil", "mobil", "Fon", "fon"}) {
    phones = phones | accept(w);
  }
  const Rule recordWords = compose(difference(any, any + phones + any), numberWords) |
                           stringMap({{"Az.", "aktenzeichen"}}) | accept("Aktenzeichen") | accept("Geschäftszeichen");
  // (An abbreviation as cheap as the whitelist's reading of it alone.)
  const Rule shortened = any + accept(".");
  const Rule recordCue = nameToken((weighted(compose(difference(any, shortened), recordWords), word - 5) |
                                    weighted(compose(shortened, recordWords), 0.4f)) +
                                   optional(accept(":"))) +
                         space() + optional(nameToken(weighted(accept("lautet") | accept("ist"), word)) + space());
  // "IMEI 356938035643809", "EAN 4006381333931": thirteen digits and more unbroken after a word are
  // a device's or an article's code, never an amount. After a noun or an abbreviation only: alone
  // or after a verb ("Die Zahl ist 3065526317412", "Es waren ...") the number is counted.
  const Rule anyLetters = upper | lower | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule capital = upper | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule longRun = nameToken(weighted(capital + star(anyLetters) + optional(accept(":")), word - 5)) + space() +
                       code(compose(repeat(digit(), 13, 13) + star(digit()), spelled));
  // (Before a noun the number counts: "Lieferung 100000 Stück".)
  const Rule afterRecord =
      nameToken(weighted(records, word - 5)) + space() + optional(nameToken(weighted(accept("ist"), word)) + space()) +
      code(compose(both(plus(alnum)) | (repeat(digit(), 6, 6) + star(digit())), spelled)) + insert(kBeforeSmall);
  // "Bestellung #20931", "Ticket #558812": a record's number after its sign, digit by digit.
  const Rule signedRecord = nameToken(weighted(records, word - 5)) + space() +
                            code(cross("#", "nummer ") + compose(repeat(digit(), 5, 5) + star(digit()), spelled));
  // "Az. 3 O 123/24", "Aktenzeichen 7 C 1234/23", "Signatur 2015 A 1234".
  Rule fileWords;
  for (const char* w : {"Aktenzeichen", "Geschäftszeichen", "Signatur", "Az", "Az.", "Aktenzeichen:", "Az.:", "Signatur:"}) {
    fileWords = fileWords | accept(w);
  }
  const Rule fileCue = nameToken(weighted(stringMap({{"Az.", "aktenzeichen"}, {"Az.:", "aktenzeichen"}}) |
                                              difference(fileWords, accept("Az.") | accept("Az.:")),
                                          word - 5)) +
                       space() + optional(nameToken(weighted(accept("ist") | accept("lautet"), word)) + space());
  // (Numbers of up to four digits, which keeps the rule small.)
  const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal);
  const Rule gap = erase(blank()) + insert(" ");
  const Rule fileCore = part + gap + repeat(upper, 1, 3) + gap + part;
  const Rule ofYear = cross("/", " strich ") + (compose(repeat(digit(), 2, 2), n.cardinal) | year);
  // "MAD-48213", "AZ-2024117": capitals, a hyphen and five digits or more are a file's or a
  // case's code, the digits said one by one ("PROJ-2291", four, is a ticket's number).
  const Rule prefixed = repeat(upper, 2, 5) + cross("-", " ") + compose(repeat(digit(), 5, 10), spelled);
  return code(optimize(hyphenCode | mixed | hex | dotted | iban |
                       (optional(letters + cross("-", " ")) + yearAndSequence) | seriesAndYear | checked | tyre |
                       prefixed)) |
         afterNumberWord | afterRecord | signedRecord | (fileCue + code(optimize(fileCore + optional(ofYear)))) |
         weighted(recordCue + code(recordOfYear), -3.0f) | longRun;
}

// "Der Tor-Code lautet 4471", "PIN: 2580", "Leserausweis Nr. 20417785": after a word of codes a
// run of digits is keyed in, said digit by digit; after a word of numbers only from six digits
// ("Bestellung Nr. 1187" counts). A number that goes on ("Code: 3/4", "Code 7741-79") or has a
// noun or a sign after it ("Der Quellcode ist 500 Zeilen lang", "100 %") keeps its reading.
Rule codeAfterCodeWord(const Numbers& n) {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule codes = accept("Code") | accept("PIN") | accept("TAN") | accept("Pin") | accept("Passwort") |
                     accept("Kennwort") |
                     (upper + plus(lower | upper) + optional(accept("-")) +
                      (accept("code") | accept("Code") | accept("passwort") | accept("Passwort") | accept("kennwort") |
                       accept("Kennwort")));
  // "Art.-Nr. 40217", "Bestell-Nr. 2093": a compound number word abbreviated names a code from four
  // digits.
  const Rule compounds = (upper + plus(lower) + cross("nr.", "nummer")) |
                         (upper + plus(lower) + accept("-") + cross("Nr.", "Nummer")) |
                         stringMap(abbreviatedNumberWords());
  const Rule numbers = cross("Nr.", "nummer") | accept("Nummer") | (upper + plus(lower) + accept("nummer"));
  const float word = TokenWeights{}.word;
  const Rule verb = optional(nameToken(weighted(accept("lautet") | accept("ist") | accept("heißt"), word)) + space());
  // (A word of numbers abbreviated is as cheap as the whitelist's reading of it alone.)
  const auto cue = [&](const Rule& words, float weight) {
    return nameToken(weighted(words + optional(accept(":")), weight)) + space() + verb;
  };
  const auto code = [&](int least) {
    return classToken("cardinal",
                      field("integer", compose(repeat(digit(), least, least) + repeat(digit(), 0, 12), n.digits)),
                      false) +
           insert(kBeforeSmall) + insert(kNoHyphen);
  };
  // "Der Code für die Haustür lautet 2580": what the code opens, between it and its verb.
  Rule article;
  for (const char* a : {"die", "den", "das", "der", "unsere", "unseren", "Ihre", "Ihren", "eure", "euren"})
    article = article | accept(a);
  const auto plain = [&](const Rule& r) { return nameToken(weighted(r, word)) + space(); };
  const Rule opens = plain(accept("für")) + optional(plain(article)) +
                     plain(upper + plus(lower | upper | accept("-"))) +
                     plain(accept("lautet") | accept("ist") | accept("heißt") | accept("lautet:") | accept("ist:"));
  // "Az. 513.204.887.1", "Aktenzeichen 12.345.678": a file's number in groups joined by points, its
  // digits said one by one and the points not (no amount, no date).
  const Rule files = cross("Az.", "aktenzeichen") | accept("Aktenzeichen") | accept("Geschäftszeichen") |
                     cross("Gz.", "geschäftszeichen");
  const Rule oneDigit = compose(digit(), n.digits);
  const Rule grouped = compose(repeat(digit(), 1, 4) + repeat(accept(".") + repeat(digit(), 1, 4), 1, 6),
                               oneDigit + star((insert(" ") | cross(".", " ")) + oneDigit));
  const Rule fileNumber =
      classToken("cardinal", field("integer", grouped), false) + insert(kBeforeSmall) + insert(kNoHyphen);
  // "Abholcode 583 201": a code keyed in groups of three spaced apart, its digits said alone.
  const Rule spaced =
      classToken("cardinal",
                 field("integer", compose(repeat(digit(), 3, 3) + repeat(accept(" ") + repeat(digit(), 3, 3), 1, 2),
                                          oneDigit + star((insert(" ") | accept(" ")) + oneDigit))),
                 false) +
      insert(kBeforeSmall) + insert(kNoHyphen);
  return (cue(codes, word - 5.3f) + (code(3) | spaced)) |
         (nameToken(weighted(codes, word - 5.3f)) + space() + opens + code(3)) | (cue(numbers, -1) + code(6)) |
         (cue(compounds, -1) + code(4)) | (cue(files, -1) + fileNumber);
}

// Numbers joined by hyphens or a slash after the word that says what they number are read by that
// word, never as a range or a fraction: after a word of numbers or items ("Nr. 12-34",
// "Artikelnummer 7730-22", "Art.-Nr. 0815-22", "Signatur 860-3") one number in parts, "strich"
// between them (a part beginning with zero digit by digit); after "Artikel" only with four digits
// and more first ("Artikel 3-5" are articles of a law); a fertilizer's grade ("NPK 15-15-15")
// number by number; a rib's stitches ("Rippenmuster 2/2") and sizes ("Größe 38/40") the same. "S.
// 12-18": pages in a range
// are said in the plural.
Rule numberInParts(const Numbers& n) {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 5), n.cardinal);
  const Rule part = whole | compose(accept("0") + repeat(digit(), 0, 5), n.digits);
  const Rule longPart = compose(nonZeroDigit() + repeat(digit(), 3, 5), n.cardinal);
  const Rule dash = accept("-") | accept("\xE2\x80\x93");
  const Rule strich = cross("-", " strich ");
  const Rule items = cross("Nr.", "nummer") | (upper + star(lower) + accept("nummer")) | accept("Nummer") |
                     accept("Signatur") | accept("SKU") |
                     stringMap(abbreviatedNumberWords()) |
                     stringMap({{"Bestell-Nr.", "bestellnummer"}, {"Teile-Nr.", "teilenummer"}, {"Kunden-Nr.", "kundennummer"}});
  const Rule link = space() + optional(nameToken(weighted(accept("lautet") | accept("ist"), TokenWeights{}.word)) + space());
  const auto number = [](const Rule& r) { return classToken("cardinal", field("integer", r), false); };
  const Rule grades = compose(repeat(digit(), 1, 2), n.cardinal);
  const Rule fertilizer = accept("NPK") | accept("NPK-Dünger") | (upper + star(lower) + accept("dünger")) | accept("Dünger");
  // "Rippenmuster 2/2", "Größe 38/40": a rib's stitches, two sizes.
  Rule pairs;
  for (const char* w : {"Rippen", "Rippenmuster", "Rippenbündchen", "Bündchen", "Patentmuster", "Größe", "Größen",
                        "Kleidergröße", "Konfektionsgröße"}) {
    pairs = pairs | accept(w);
  }
  pairs = pairs | cross("Gr.", "größe");
  const Rule paired = compose(nonZeroDigit() + optional(digit()), n.cardinal);
  // (Three groups and more, and two whose second begins with zero, stay a code said digit by
  // digit, also after such a word.)
  return (nameToken(items + optional(accept(":"))) + link +
          number(weighted(part + strich + part, 0.01f) | dashedDigitGroups(n.digits))) |
         (nameToken(accept("Artikel")) + link + number(longPart + strich + whole)) |
         (nameToken(fertilizer) + space() + number(grades + repeat(cross("-", " ") + grades, 2, 3))) |
         (nameToken(pairs) + space() + number(paired + cross("/", " ") + paired)) |
         (nameToken(cross("S.", "seiten")) + space() + number(whole + erase(dash) + insert(" bis ") + whole));
}

// "17/3", "32/34", "0815-22", "458120-3", "1234-5678": numbers joined by a slash, or by a hyphen
// in a shape no range has, are said number by number with "strich" between them (a part beginning
// with zero digit by digit), whatever word stands before them: a size or a number in parts read
// so is never wrong, as a fraction or a range would be. Ranges are left their shapes: a second
// number of as many digits and no smaller first digit, or a year and two digits ("1914-18").
Rule joinedNumbersClass(const Numbers& n) {
  const Rule d = digit();
  const Rule nz = nonZeroDigit();
  // (Parts of up to four digits, which keeps the rule small; longer ones are codes said digit by
  // digit by their own rules.)
  const Rule part = compose(nz + repeat(d, 0, 3), n.cardinal) | compose(accept("0") + repeat(d, 0, 3), n.digits);
  const Rule dash = accept("-");
  std::vector<Rule> shapes = {accept("0") + repeat(d, 0, 3) + dash + repeat(d, 1, 4),
                              // Four and four digits that are no years nor round ("1234-5678", an ISSN).
                              nz + repeat(d, 3, 3) + dash +
                                  ((byteRange('3', '9') + d + d + nz) | (accept("2") + nz + d + nz))};
  for (int length = 1; length <= 4; ++length) {
    const Rule rest = repeat(d, length - 1, length - 1);
    if (length > 1) {
      const Rule shorter = nz + repeat(d, 0, length - 2);
      shapes.push_back(nz + rest + dash + (length == 4 ? difference(shorter, nz + d) : shorter));
    }
    // (A smaller second number of as many digits only up to two: "3-1", "7-0", "98-87".)
    for (char first = length == 1 ? '1' : '2'; first <= '9' && length <= 2; ++first) {
      shapes.push_back(accept(std::string(1, first)) + rest + dash +
                       byteRange(length == 1 ? '0' : '1', static_cast<unsigned char>(first - 1)) + rest);
    }
  }
  const Rule joined = part + plus((cross("/", " strich ") | cross("-", " strich ")) + part);
  // A hyphen only between two parts of those shapes; slashes between any.
  const Rule slashes = plus(d) + plus(accept("/") + plus(d));
  const Rule r = optimize(compose(optimize(unionOf(shapes)) | slashes, joined));
  return classToken("cardinal", field("integer", r), false);
}

// "Art. 12", "Ziff. 3": the parts of a law or a contract before their number, said in full
// ("eine neue Art." stays).
Rule partOfATextClass(const Numbers& n) {
  const Rule part = cross("Art.", "artikel") | cross("Ziff.", "ziffer") | cross("Anl.", "anlage") | cross("Bd.", "band") |
                    cross("H.", "heft") | cross("Vol.", "volume") |
                    cross("Rn.", "randnummer");
  return nameToken(part) + space() +
         classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal)), false);
}

// "#4521": a number after a number sign is a number, "nummer".
Rule numberSignClass(const Numbers& n) {
  return classToken("cardinal", field("integer", cross("#", "nummer ") + n.cardinal), false);
}

// "2x pro Woche": a number with an "x" is so many times.
Rule timesClass(const Numbers& small) {
  // "3 x täglich": also a space before the "x"; "1x jährlich" ein mal. Before a number the "x" is
  // a product's ("1 × 3 m" eins mal drei meter).
  return classToken(
             "cardinal",
             field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), small.einPositive) +
                                  erase(optional(accept(" ")) + (accept("x") | accept("\xC3\x97"))) + insert(" mal")),
             false) +
         insert(kNotBeforeNumber);
}

// "2x-Barlowlinse", "10×-Zoom", "3X-Vergrößerung": a number and its "x" glued before a hyphened
// noun are how many fold, said as the compound's first part ("zweifach-Barlowlinse").
Rule foldBeforeNoun(const Numbers& small) {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule fold = compose(nonZeroDigit() + repeat(digit(), 0, 2), small.cardinal) +
                    (cross("x", "fach") | cross("X", "fach") | cross("\xC3\x97", "fach"));
  return nameToken(weighted(fold + accept("-") + upper + plus(lower | accept("-") | upper), -0.1f));
}

// "1 € = 1,08 $": an equals sign between two amounts or numbers is said "gleich".
Rule equalsSign() {
  return insert(kRangeStart) + nameToken(gluedOrSpaced(accept("=")) + insert("gleich")) + insert(kRangeEnd);
}

// "1 : 139.838.160", "1 : 2,5": a colon with spaces around it between two numbers is a ratio's
// "zu" (a time or a score is written without them).
Rule ratioColon() {
  return insert(kRangeStart) +
         nameToken(erase(plus(whitespaceChar())) + erase(":") + erase(plus(whitespaceChar())) + insert("zu")) +
         insert(kRangeEnd);
}

// "3 ÷ 4": the division sign between two numbers is "geteilt durch".
Rule divisionSign() {
  return insert(kRangeStart) + nameToken(gluedOrSpaced(accept("\xC3\xB7")) + insert("geteilt durch")) + insert(kRangeEnd);
}

// "15+10", "2 + 2": a plus between two numbers is said "plus" (a chess clock's minutes and seconds,
// a sum).
Rule plusSign() {
  return insert(kRangeStart) + nameToken(gluedOrSpaced(accept("+")) + insert("plus")) + insert(kRangeEnd);
}

// "n = 2.048", "p < 0,01", "r ≥ 0,5": a statistic's letter and the sign comparing it, said.
Rule statisticSign() {
  const Rule sign = stringMap({{"=", "gleich"}, {"<", "kleiner"}, {">", "größer"}, {"\xE2\x89\xA4", "kleiner gleich"},
                               {"\xE2\x89\xA5", "größer gleich"}, {"\xE2\x89\x88", "ungefähr"}});
  return nameToken(byteRange('a', 'z') | byteRange('A', 'Z')) + space() + nameToken(sign);
}

// "dem sog. Modell": after an article of the dative or genitive "sogenannten" (elsewhere the
// whitelist's "sogenannte"); "S. 45 f.": after a number "f." is the next page, "folgende".
Rule agreeingAbbreviations() {
  Rule articles;
  for (const char* w : {"dem", "den", "des", "einem", "einen", "eines", "einer", "im", "vom", "zum", "zur", "beim", "am"}) {
    for (const auto& v : germanCaseVariants(w)) articles = articles | accept(v);
  }
  // "Anna Schmidt geb. Müller": before a name "geb." is the maiden name's "geborene"; "geb. am 3. Mai",
  // "gest. in Köln": before a word in small letters born and died (before a year, see yearAfterWord).
  const Rule small = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule capital = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule name = capital + plus(small) + optional(accept("-") + capital + plus(small));
  const Rule life = stringMap({{"geb.", "geboren"}, {"Geb.", "geboren"}, {"gest.", "gestorben"}, {"Gest.", "gestorben"},
                               {"verst.", "verstorben"}});
  return (nameToken(weighted(articles, TokenWeights{}.word - 1)) + space() + nameToken(cross("sog.", "sogenannten"))) |
         (insert(kAfterNumber) + nameToken(cross("f.", "folgende"))) |
         (nameToken(cross("geb.", "geborene")) + space() + nameToken(weighted(name, TokenWeights{}.word - 1))) |
         (nameToken(life) + insert(kBeforeSmall));
}

// "12 kg u. 3 J.", "Größe u. Gewicht": "u." is "und" before a word or a number; a job's genders
// ("(m/w/d)") are said by their words in the order written.
Rule joiningAbbreviations() {
  const Rule small = byteRange('a', 'z') | accept("\xC3\xA4") | accept("\xC3\xB6") | accept("\xC3\xBC") | accept("\xC3\x9F");
  const Rule letter = small | byteRange('A', 'Z') | accept("\xC3\x84") | accept("\xC3\x96") | accept("\xC3\x9C");
  // (Never at the text's end, "endet auf u.", nor before a word that begins sentences: "auf u. Dann".)
  Rule starts;
  for (const auto& w : sentenceStarts()) starts = starts | accept(w);
  const Rule word = difference(letter + plus(small) + star(accept("-") + plus(letter)), starts) + star(anyOf(",.;:!?)"));
  // (Between numbers only: "Kinder u. 6 J." is "unter".)
  const Rule und = (nameToken(cross("u.", "und")) + space() + nameToken(weighted(word, TokenWeights{}.word))) |
                   (insert(kAfterNumber) + nameToken(cross("u.", "und")) + insert(kBeforeNumber));
  const Rule gender = stringMap({{"m", "männlich"}, {"w", "weiblich"}, {"d", "divers"}, {"f", "weiblich"}, {"x", "divers"}});
  const Rule genders = gender + cross("/", " ") + gender + cross("/", " ") + gender;
  return und | nameToken(genders);
}

// A building's storeys by their capitals ("OG" obergeschoss), all neuter.
Rule floorNames() {
  return stringMap({{"OG", "obergeschoss"}, {"EG", "erdgeschoss"}, {"UG", "untergeschoss"},
                    {"DG", "dachgeschoss"}, {"KG", "kellergeschoss"}});
}

// "im EG", "ins DG": a floor's letters after a preposition with its article; "OG" alone may be
// anything.
Rule floorLetters() {
  Rule cues;
  for (const char* w : {"im", "Im", "ins", "Ins", "vom", "Vom", "zum", "Zum"}) cues = cues | accept(w);
  return nameToken(cues) + space() + nameToken(floorNames());
}

// "< 0,01 %", ">5 mg/l", "≥ 18 Jahre": a sign comparing the number after it, said; "± 0,5 mm" a
// tolerance spaced from its number; "a¹ = 443 Hz", "Preis = 5 €": whatever stands before it, an
// equals sign before a number is "gleich".
Rule comparingSign() {
  const Rule sign = stringMap({{"<", "kleiner"}, {">", "größer"}, {"=", "gleich"}, {"\xE2\x89\xA4", "kleiner gleich"},
                               {"\xE2\x89\xA5", "größer gleich"}, {"\xE2\x89\x88", "ungefähr"},
                               {"\xC2\xB1", "plus minus"}});
  return nameToken(sign) + insert(kComparedNumber);
}

// "3x4 m", "12 cm x 4 cm": an "x" between two sizes is said "mal".
Rule timesSign() {
  return insert(kRangeStart) + nameToken(gluedOrSpaced(accept("x") | accept("\xC3\x97")) + insert("mal")) +
         insert(kRangeEnd);
}

// --- ordinals agreeing with the words around them ----------------------------------------------

// Words after which an ordinal ends in "en" (dative, genitive, the accusative "den"; "am
// fünften", "zum ersten Mal", "seinem dritten"), and those after which it ends in "e" (the
// nominative of the definite and demonstrative words: "die zweite Auflage", "der fünfte März").
const std::vector<std::string>& obliqueWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out = {"am", "im", "vom", "zum", "zur", "beim", "den", "dem", "des"};
    for (const char* stem : {"ein", "kein", "mein", "dein", "sein", "ihr", "unser", "eur"}) {
      for (const char* end : {"en", "em", "er", "es"}) out.push_back(std::string(stem) + end);
    }
    for (const char* w : {"diesen", "diesem", "jeden", "jedem", "welchen", "welchem"}) out.emplace_back(w);
    return out;
  }();
  return words;
}
const std::vector<std::string>& weakWords() {
  static const std::vector<std::string> words = {
      "der", "die", "das", "eine", "keine", "meine", "deine", "seine", "ihre", "unsere", "eure", "diese",
      "dieser", "dieses", "jede", "jeder", "jedes", "welche", "welcher", "welches",
      // "ins dritte Jahr": a preposition joined to "das".
      "ins", "ans", "aufs", "fürs", "ums"};
  return words;
}

// Lower-case words and the same with a capital first letter, as a sentence begins.
Rule wordsStartingEitherCase(const std::vector<std::string>& words) {
  Pairs pairs;
  for (const auto& w : words) {
    pairs.emplace_back(w, w);
    std::string title = w;
    title[0] = ascii_upper(title[0]);
    for (const auto& [small, capital] : Pairs{{"ä", "Ä"}, {"ö", "Ö"}, {"ü", "Ü"}}) {
      if (w.rfind(small, 0) == 0) title = capital + w.substr(small.size());
    }
    pairs.emplace_back(title, title);
  }
  return stringMap(pairs);
}

// Nouns by the gender an ordinal before them takes without an article: feminine ("2. Auflage"
// zweite Auflage) and neuter ("3. Kapitel" drittes Kapitel) by their endings and by name; any other
// noun keeps the masculine "-er".
struct Genders {
  Rule feminine;
  Rule neuter;
  Rule notFeminine;  // every other noun: masculine or neuter ("ein Monitor")
};
const Genders& genders() {
  static const Genders g = [] {
    const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
    const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
    const Rule noun = upper + plus(lower);
    const auto endingIn = [&](std::initializer_list<const char*> ends) {
      Rule out;
      for (const char* e : ends) out = out | accept(e);
      return noun + star(lower) + out;
    };
    const auto listed = [](const std::vector<std::string>& words) {
      Rule out;
      for (const auto& w : words) out = out | accept(w);
      return out;
    };
    const std::vector<std::string> neuterWords = {
        "Jahr", "Jahrzehnt", "Jahrhundert", "Jahrtausend", "Quartal", "Semester", "Halbjahr", "Wochenende", "Mal",
        "Kapitel", "Spiel", "Tor", "Ziel", "Problem", "Projekt", "Produkt", "Programm", "Gerät", "System", "Konto",
        "Paket", "Kind", "Haus", "Auto", "Zimmer", "Buch", "Land", "Bild", "Wort", "Beispiel", "Treffen", "Meeting",
        "Gespräch", "Team", "Level", "Update", "Release", "Feature", "Interface", "Feld", "Fenster", "Stück", "Angebot",
        "Ergebnis", "Modul", "Element", "Argument", "Dokument", "Objekt", "Thema", "Rennen", "Finale", "Viertel",
        "Drittel", "Jubiläum", "Turnier", "Konzert", "Album", "Heft", "Blatt", "Stockwerk", "Geschoss", "Obergeschoss",
        "OG", "UG", "EG", "Kriterium", "Video", "Foto", "Büro", "Kino", "Datum", "Zentrum", "Studium", "Semester",
        "Gebäude", "Gebiet", "Gesetz", "Verfahren", "Kapital", "Lied", "Ticket", "Gleis", "Tutorial", "Webinar",
        "Seminar", "Festival",
        // Last parts of many compounds ("Brauereifest", "Heimspiel", "Trainingslager").
        "Fest", "Werk", "Zeug", "Event", "Training", "Lager", "Geschenk", "Hotel", "Theater", "Stadion", "Schiff",
        "Modell", "Unternehmen", "Geschäft", "Zeugnis", "Erlebnis", "Essen", "Konzept",
        // The kitchen's vessels and measures ("ein halbes Blech").
        "Blech", "Glas", "Pfund", "Kilo", "Dutzend", "Brot", "Ei", "Fass", "Rezept",
        // What is measured ("Körpergewicht", "Füllvolumen").
        "Gewicht", "Volumen", "Alter", "Tempo", "Budget", "Drehmoment"};
    // Masculine and neuter nouns in "-e": no feminine reading for them.
    const std::vector<std::string> notFeminineInE = {
        "Name", "Käse", "Ende", "Auge", "Erbe", "Interesse", "Junge", "Kunde", "Gedanke", "Glaube",
        "Buchstabe", "Friede", "Wille", "Same", "Kollege", "Experte", "Gebirge", "Gemüse", "Getreide",
        "Gelände", "Update", "Release", "Feature", "Interface", "Finale", "Gebäude", "Service", "Software"};
    // A compound takes its last part's gender ("Haustür", "Bürogebäude"). Short last parts that
    // close other words are left out ("Start", "Motor", "Legende", "Urkunde").
    const std::set<std::string> notLastParts = {"Art",  "Mark", "Tor",  "Mal",   "Ei",   "OG",       "UG",     "EG",
                                                "Lira", "Ende", "Erbe", "Kunde", "Same", "Software", "Service"};
    const auto compoundsOf = [&](const std::vector<std::string>& words) {
      Rule last;
      for (const auto& w : words) {
        if (notLastParts.contains(w)) continue;
        const std::string tail = w.starts_with("Ä")   ? "ä" + w.substr(2)
                                 : w.starts_with("Ö") ? "ö" + w.substr(2)
                                 : w.starts_with("Ü") ? "ü" + w.substr(2)
                                                      : ascii_lower(w.substr(0, 1)) + w.substr(1);
        last = last | accept(tail) | (accept("-") + accept(w));
      }
      return noun + star(lower) + last;
    };
    const std::vector<std::string> feminineParts = [] {
      auto words = feminineNouns();
      words.push_back("Bank");
      return words;
    }();
    const Rule feminineByEnding = endingIn({"ung", "heit", "keit", "schaft", "ion", "tät", "ie", "ik", "ei",
                                            "enz", "anz", "ur", "e", "erin", "antin", "entin", "istin", "egin"});
    // Words that begin sentences ("Die", "Diese") are no nouns.
    const Rule notNouns = listed(sentenceStarts());
    const Rule feminineListed = listed(feminineParts) | accept("Software");
    const Rule neuterCompounds = difference(compoundsOf(neuterWords), feminineListed);
    const Rule notFeminineCompounds = compoundsOf(notFeminineInE);
    Rule feminine = feminineListed | difference(compoundsOf(feminineParts), listed(neuterWords)) |
                    difference(feminineByEnding, listed(notFeminineInE) | listed(neuterWords) | neuterCompounds |
                                                     notFeminineCompounds | notNouns);
    Rule neuter = listed(neuterWords) | difference(neuterCompounds, feminine) |
                  difference(endingIn({"chen", "lein", "ment", "um", "tum"}),
                             accept("Moment") | accept("Irrtum") | notNouns | (upper + star(lower) + accept("aum")));
    Rule notFeminine = difference(noun, feminine | notNouns);
    return Genders{optimize(feminine), optimize(neuter), optimize(notFeminine)};
  }();
  return g;
}

// "Max. Körpergewicht: 120 kg", "Min. Leistung", "; max. Druck": the abbreviated bound before a
// noun at the start of the text or of a part after a mark is its adjective, agreeing without an
// article (maximales Körpergewicht, minimale Leistung, maximaler Druck). Nouns whose gender is not
// plain ("Teilnehmer" may be plural) keep "maximal"; so does the bound before a number.
Rule boundBeforeANoun(bool first) {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  // What is bounded, by its last part ("Körpergewicht", "Zuladung", "Stromverbrauch"): a short
  // list, which keeps the rule small.
  const auto nouns = [&](std::initializer_list<const char*> parts) {
    Rule out;
    for (const std::string p : parts) {
      std::string capital = p;
      capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
      out = out | accept(capital) | (byteRange('A', 'Z') + star(lower) + accept(p));
    }
    return optimize(out);
  };
  const Rule feminine = nouns({"leistung", "last",     "zuladung", "geschwindigkeit", "temperatur", "höhe",
                               "breite",   "länge",    "tiefe",    "größe",           "dauer",      "anzahl",
                               "zahl",     "spannung", "frequenz", "kapazität",       "auflösung",  "belastung",
                               "stärke",   "menge",    "weite",    "fläche",          "helligkeit", "laufzeit",
                               "zeit",     "miete",    "gebühr",   "förderung",       "wartezeit"});
  const Rule neuter = nouns({"gewicht", "volumen", "alter", "tempo", "budget", "drehmoment", "maß", "gefälle"});
  const Rule masculine = nouns({"druck",  "strom", "wert",    "preis",  "verbrauch",  "abstand",    "betrag",
                                "umfang", "puls",  "verlust", "ertrag", "durchfluss", "hub",        "zoom",
                                "lohn",   "satz",  "bedarf",  "kredit", "radius",     "durchmesser"});
  const Rule bound = stringMap({{"Max.", "Maximal"}, {"max.", "maximal"}, {"Min.", "Minimal"}, {"min.", "minimal"}});
  const Rule marks = star(asciiPunctuation());
  const auto agreeing = [&](const char* ending, const Rule& nouns) {
    return bound + insert(ending) + erase(plus(whitespaceChar())) + insert(" ") + nouns + marks;
  };
  const Rule reading = nameToken(
      weighted(agreeing("e", feminine) | agreeing("es", neuter) | agreeing("er", masculine), TokenWeights{}.word - 1));
  if (first) return reading;
  // After a mark, alone or glued to the word before it ("Daten: max. Zuladung").
  const Rule mark = anyOf(",;:");
  const Rule word = plus(lower | byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü")) + mark;
  return nameToken(weighted(mark, TokenWeights{}.punct) | weighted(word, TokenWeights{}.word)) + space() + reading;
}

// "mit nur 1 Hinweis", "für knapp 1 €", "nach ca. 1 h": a word that bounds or hedges the amount
// stands between the preposition or verb and the number and leaves the case as it is; after a
// white space, as cheap as the word before it.
Rule hedgeBeforeOne() {
  Rule words;
  for (const char* w : {"nur", "etwa", "circa", "rund", "knapp", "fast", "genau", "mindestens", "höchstens", "maximal",
                        "lediglich", "bloß", "gerade", "schon", "noch", "bereits", "über", "unter", "ungefähr"}) {
    words = words | accept(w);
  }
  // The abbreviations as cheap as the whitelist reads them.
  const Rule abbreviated =
      stringMap({{"ca.", "circa"}, {"rd.", "rund"}, {"mind.", "mindestens"}, {"max.", "maximal"}, {"min.", "minimal"}});
  return optional(nameToken(weighted(words, TokenWeights{}.word - 6) | weighted(abbreviated, 0.5f)) + insert(" ") +
                  erase(plus(whitespaceChar())));
}

// "1 Stunde" eine Stunde, "1 Tag" ein Tag, "1 Praktikantin" eine Praktikantin: the number and the
// noun after it in one reading.
Rule oneBeforeANoun() {
  const auto words = [](const std::vector<std::string>& list) {
    Rule out;
    for (const auto& w : list) out = out | accept(w);
    return out;
  };
  const Rule marks = star(asciiPunctuation());
  const auto one = [](const char* said) { return classToken("cardinal", field("integer", cross("1", said)), false); };
  // White space, not glue: "size=1K" has no noun.
  const Rule gap = erase(plus(whitespaceChar())) + insert(" ");
  const Genders& g = genders();
  const Rule feminine = words(feminineNouns()) | g.feminine;
  const Rule other = words(otherNouns()) | g.neuter | g.notFeminine;
  const auto noun = [&](const Rule& nouns) { return gap + nameToken(nouns + marks); };
  // Masculine nouns: by name and by endings no feminine or neuter noun has here.
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  Rule endings;
  for (const char* e : {"or", "er", "ling", "ismus", "ist", "eur", "ant"}) endings = endings | accept(e);
  const Rule masculine = optimize(difference(
      compose(g.notFeminine, words({"Tag", "Monat", "Termin", "Moment", "Platz", "Raum", "Euro", "Dollar", "Cent", "Punkt",
                                    "Schritt", "Fall", "Satz", "Mann", "Vertrag", "Bericht",
                                    "Antrag", "Stuhl", "Tisch", "Schrank", "Schlüssel", "Ausweis", "Account", "Server",
                                    "Test", "Plan", "Kurs", "Preis", "Wert", "Zugang", "Link", "Brief"}) |
                                  (byteRange('A', 'Z') + star(lower) + endings)),
      g.neuter));
  // The word before, cheaper than a word alone.
  const auto before = [](const std::vector<std::string>& list) {
    return nameToken(weighted(wordsStartingEitherCase(list), TokenWeights{}.word - 6)) + insert(" ") +
           erase(plus(whitespaceChar())) + hedgeBeforeOne();
  };
  // "mit 1 Monitor" mit einem Monitor: after a preposition that asks for the dative.
  // "inkl. 1 Übernachtung" inklusive einer Übernachtung: the dative after "inklusive" and
  // "zuzüglich" (a genitive would change the noun), the abbreviations as cheap as the whitelist's.
  const Rule including = nameToken(weighted(stringMap({{"inkl.", "inklusive"}, {"zzgl.", "zuzüglich"}}), 0.5f)) +
                         insert(" ") + erase(plus(whitespaceChar())) + hedgeBeforeOne();
  const Rule dative = before({"mit", "von", "bei", "nach", "aus", "zu", "seit", "gegenüber", "samt", "nebst",
                              "inklusive", "zuzüglich"}) |
                      including;
  // "für 1 Monitor", "Wir haben 1 Monitor bestellt": after a preposition that asks for the
  // accusative or a verb of having, needing or getting, a masculine noun takes "einen".
  const Rule accusative =
      before({"für", "durch", "gegen", "ohne", "haben", "habe", "hat", "hatte", "hatten", "brauchen", "brauche",
              "braucht", "benötigen", "benötigt", "bestellen", "bestelle", "bestellt", "kaufen", "kaufe", "kauft",
              "bekommen", "bekommt", "suchen", "sucht", "gibt", "nehmen", "nimmt", "planen", "plant",
              // A span or an amount a thing has: "beträgt 1 Monat", "dauert 1 Tag".
              "beträgt", "betragen", "betrug", "betrugen", "dauert", "dauern", "dauerte", "dauerten", "kostet",
              "kosten", "kostete", "kosteten", "umfasst", "umfassen", "erhält", "erhalten", "um",
              // A pronoun before it: "planen wir 1 Tag ein", "gib mir 1 Tag", "sind wir 1 Tag
              // unterwegs" (a span is the accusative too).
              "ich", "du", "er", "es", "wir", "ihr", "man", "sie", "mir", "dir", "uns", "euch", "ihm", "ihnen"});
  // "1 Tag später", "1 Meter hoch", "1 Schritt zurück", "1 Monat alt": a span or a length before a
  // word of its extent is in the accusative, wherever it stands ("einen Tag später").
  const Rule extents = optimize(
      words({"Tag", "Monat", "Moment", "Augenblick", "Abend", "Morgen", "Vormittag", "Nachmittag", "Schritt", "Zoll",
             "Fuß", "Liter", "Zentner"}) |
      (byteRange('A', 'Z') + star(lower) + (accept("tag") | accept("monat") | accept("meter") | accept("liter"))) |
      words({"Meter"}));
  Rule extentWords;
  for (const char* w :
       {"später", "früher", "eher",      "vorher",   "zuvor",  "danach", "darauf", "davor", "lang",
        "läng",   "kürzer", "alt",       "älter",    "jünger", "her",    "vor",    "nach",  "zurück",
        "weiter", "voraus", "hinterher", "entfernt", "groß",   "hoch",   "hoh",    "höher", "breit",
        "tief",   "dick",   "weit",      "dünn",     "schmal", "kurz",   "schwer", "mehr",  "weniger"}) {
    extentWords = extentWords | accept(w);
  }
  const Rule extent = one("einen") + gap + nameToken(extents) + erase(plus(whitespaceChar())) + insert(" ") +
                      nameToken(weighted(optimize(extentWords) + star(lower) + marks, TokenWeights{}.word - 0.2f));
  // "in 1 Stunde", "vor 1 Jahr", "binnen 1 Tag": a span after these is in the dative (elsewhere
  // "in 1 Topf geben" asks where to).
  const Rule spanDative = before({"in", "vor", "binnen"});
  const Rule feminineSpans = words({"Stunde", "Minute", "Sekunde", "Woche", "Nacht", "Viertelstunde"});
  const Rule otherSpans = words({"Tag", "Monat", "Jahr", "Quartal", "Moment", "Augenblick", "Jahrzehnt", "Jahrhundert",
                                 "Semester", "Wochenende", "Werktag", "Arbeitstag"});
  const Rule spans = (spanDative + one("einer") + noun(feminineSpans)) | (spanDative + one("einem") + noun(otherSpans));
  // "½ Stunde" eine halbe Stunde, "½ Jahr" ein halbes Jahr, "½ Tag" ein halber Tag; "nach ½ Tag"
  // nach einem halben Tag, "für ½ Tag" für einen halben Tag.
  // "1/2 Tasse" the same: a half before a noun is never "ein halb".
  const auto half = [](const char* said) {
    return nameToken(erase(accept("\xC2\xBD") | accept("1/2")) + insert(said));
  };
  // "ein 1/2 Blech" ein halbes Blech, "einen ½ Tag" einen halben Tag: the article written before
  // it is the one said, and halb agrees with it ("ein ein halb" would be heard as eineinhalb).
  const auto article = [](const std::vector<std::string>& list) {
    return nameToken(weighted(wordsStartingEitherCase(list), TokenWeights{}.word - 6)) + insert(" ") +
           erase(plus(whitespaceChar()));
  };
  const Rule anyNoun = feminine | other;
  const Rule articled = (article({"ein"}) + half("halbes") + noun(g.neuter)) |
                        (article({"ein"}) + half("halber") + noun(difference(other, feminine | g.neuter))) |
                        (article({"eine"}) + half("halbe") + noun(anyNoun)) |
                        (article({"einen", "einem", "einer"}) + half("halben") + noun(anyNoun));
  const Rule halves = articled | (half("eine halbe") + noun(feminine)) | (half("ein halbes") + noun(g.neuter)) |
                      (half("ein halber") + noun(difference(other, feminine | g.neuter))) |
                      (dative + half("einer halben") + noun(feminine)) | (dative + half("einem halben") + noun(other)) |
                      (accusative + half("einen halben") + noun(masculine));
  // "1/2 l" ein halber liter, "½ kg" ein halbes kilogramm, "nach 1/2 h" nach einer halben stunde: a
  // half before a unit's sign agrees with the unit's name as before a noun (units whose gender is
  // plain from their name).
  Pairs feminineUnits, masculineUnits, neuterUnits;
  for (const auto& u : units()) {
    const std::string one(u.one);
    Pairs* to = u.feminine                                                                    ? &feminineUnits
                : one.ends_with("meter") || one.ends_with("liter") || one.ends_with("löffel") ? &masculineUnits
                : one.ends_with("gramm") || one == "pfund" || one == "prozent"                ? &neuterUnits
                                                                                              : nullptr;
    for (const auto& w : u.written) {
      if (to && w.find('/') == std::string::npos && w.find(' ') == std::string::npos) to->emplace_back(w, one);
    }
  }
  Pairs masculineOrNeuter = masculineUnits;
  masculineOrNeuter.insert(masculineOrNeuter.end(), neuterUnits.begin(), neuterUnits.end());
  const auto unit = [&](const Pairs& signs) { return noun(stringMap(signs)); };
  // (A unit's sign is no word: without a noun's price, a little cheaper than the measure. After a
  // number the half is its fraction: "3 ½ h" dreieinhalb stunden.)
  const auto unitHalf = [&](const char* said) { return insert(kNotAfterNumber) + half(said); };
  const Rule unitHalves = weighted(
      (unitHalf("eine halbe") + unit(feminineUnits)) | (unitHalf("ein halbes") + unit(neuterUnits)) |
          (unitHalf("ein halber") + unit(masculineUnits)) | (dative + unitHalf("einer halben") + unit(feminineUnits)) |
          (dative + unitHalf("einem halben") + unit(masculineOrNeuter)) |
          (accusative + unitHalf("einen halben") + unit(masculineUnits)),
      0.4f - TokenWeights{}.word);
  // "1 ½ Stunden" eineinhalb Stunden, "2½ Tassen" zweieinhalb Tassen, "3¼ Std." dreieinviertel
  // stunden: one word, as written in full.
  const auto joined = [](uint64_t v) {
    std::string words = v == 1 ? "ein" : cardinalWords(v), out;
    for (const char c : words) {
      if (c != ' ') out += c;
    }
    return out;
  };
  const Rule parts = stringMap({{"\xC2\xBD", "einhalb"}, {"\xC2\xBC", "einviertel"}, {"\xC2\xBE", "dreiviertel"}});
  const Rule mixedNumberWord = nameToken(numberMap(1, 99, 0, joined) + erase(optional(blank())) + parts);
  // "2 ½ Std.", "1½ h": before a unit's abbreviation its plural ("zweieinhalb stunden").
  Pairs plurals;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (w.find('%') == std::string::npos && w.find('/') == std::string::npos) plurals.emplace_back(w, u.many);
    }
  }
  plurals.emplace_back("%", "prozent");
  const Rule unitsOfAndAHalf = space() + nameToken(stringMap(plurals)) + insert(kUnitEnd);
  // (Before a unit's sign priced as the measure is, which a sign like "%" read apart undercuts.)
  const Rule andAHalf = mixedNumberWord + (noun(feminine | other) | unitsOfAndAHalf);
  const Rule andAHalfOfAUnit = weighted(mixedNumberWord + unitsOfAndAHalf, 0.4f - TokenWeights{}.word);
  // "ca. 2½ Std.", "½ Std.": the unit's period also ends the sentence.
  return optimize(halves | unitHalves | periodAfter(unitHalves, true) | andAHalf | andAHalfOfAUnit |
                  periodAfter(andAHalfOfAUnit, true) | (one("eine") + noun(feminine)) | (one("ein") + noun(other)) |
                  (dative + one("einer") + noun(feminine)) | (dative + one("einem") + noun(other)) |
                  (accusative + one("einen") + noun(masculine)) | extent | spans);
}

// "besser als 3.1", "schneller als 2.4.": a number with a point compared by any comparative but
// those of time is a version, never a date ("später als 3.1." stays one). The seam filter knows a
// few comparatives by name; here the rest, each read with "als" and the number in one reading.
Rule comparedVersion(const Numbers& n, const Numbers& small) {
  Rule notComparatives;
  for (const char* w : {"früher", "später", "eher", "länger", "kürzer", "der", "oder", "aber", "wieder", "immer", "jeder",
                        "dieser", "jener", "welcher", "mancher", "unser", "euer", "er", "wer", "hier", "über", "unter",
                        "hinter", "weder", "entweder", "sicher", "außer", "ander", "anderer", "einer", "keiner", "meiner",
                        "deiner", "seiner", "ihrer", "weiter", "vorher", "nachher", "bisher", "daher", "seither", "mehr",
                        "weniger"}) {
    for (const auto& v : germanCaseVariants(w)) notComparatives = notComparatives | accept(v);
  }
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule comparatives = optimize(difference((lower | upper) + star(lower) + accept("er"), notComparatives));
  const Rule point = small.cardinal + cross(".", " punkt ") +
                     compose(difference(plus(digit()), repeat(digit(), 3, 3)), n.fraction);
  return nameToken(weighted(comparatives, TokenWeights{}.word - 0.5f)) + space() +
         nameToken(weighted(accept("als"), TokenWeights{}.word)) + space() + nameToken(point) + insert(kVersion) +
         // "als 3.1.": the period after it is the sentence's.
         optional(insert(" ") + nameToken(accept(".")));
}

// "unterstützt Matter 1.2.", "nutzt iOS 17.2.": a number with a point after the product a verb of
// support or use names is its version, also where the sentence's period follows and it looks like
// a date ("am 1.2." stays one: no such verb).
Rule supportedVersion(const Numbers& n, const Numbers& small) {
  Rule verbs;
  for (const char* w : {"unterstützt", "unterstützen", "unterstützte", "unterstützten", "nutzt", "nutzen", "nutzte",
                        "nutzten", "verwendet", "verwenden", "verwendete", "benötigt", "benötigen", "erfordert",
                        "erfordern", "setzt", "setzen", "basiert", "basieren", "beherrscht",
                        "integriert", "implementiert"}) {
    verbs = verbs | accept(w);
  }
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule letters = lower | upper;
  // A product with a capital ("Matter", "HDMI", "iOS", "Wi-Fi"); "auf"/"unter" between ("basiert
  // auf Android 14.1."). Small words ("am", "bis") are never one.
  const Rule word = (upper + star(letters)) | (plus(lower) + upper + star(letters));
  const Rule product = word + optional(accept("-") + plus(letters));
  const float cost = TokenWeights{}.word;
  const Rule on = nameToken(weighted(accept("auf") | accept("unter"), cost)) + space();
  const Rule point = small.cardinal + cross(".", " punkt ") +
                     compose(difference(plus(digit()), repeat(digit(), 3, 3)), n.fraction);
  return nameToken(weighted(optimize(verbs), cost - 0.5f)) + space() + optional(on) +
         nameToken(weighted(optimize(product), cost)) + space() + nameToken(point) + insert(kVersion) +
         // The period after it is the sentence's.
         optional(insert(" ") + nameToken(accept(".")));
}

// "1–2 Tabletten", "1 bis 2 Tage", "1 oder 2 Mal": the one that opens a range before a plural noun is
// "ein".
Rule oneOpeningARange(const Numbers& n) {
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  // Abbreviations of scales and units are read by their own classes ("1-2 Mio.", "1-2 Std."). (No
  // list of the words that begin sentences: it would copy the rule many times over.)
  Rule notNouns;
  for (const char* w : {"Mio", "Mrd", "Tsd", "Bio", "Std", "Min", "Sek", "Jh"}) notNouns = notNouns | accept(w);
  const Rule noun = optimize(difference(upper + lower + plus(lower), notNouns));
  const Rule marks = difference(asciiPunctuation(), accept(".")) | (accept(".") + star(asciiPunctuation()));
  const Rule link = (insert(" ") + nameToken(gluedOrSpaced(rangeMark()) + insert("bis")) + insert(" ")) |
                    (space() + nameToken(accept("bis") | accept("oder")) + space());
  // Up to three digits after it, which keeps the rule small.
  return classToken("cardinal", field("integer", cross("1", "ein")), false) + link +
         classToken("cardinal", field("integer", compose(difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1")),
                                                            n.number)), false) +
         erase(plus(whitespaceChar())) + insert(" ") +
         nameToken(weighted(noun + optional(marks), TokenWeights{}.word - 0.5f));
}

// "1-2 kg" ein bis zwei kilogramm, "1–2 h" eine bis zwei stunden: the one that opens a range of a
// measure agrees with its unit. `measure` is the measure class's reading.
Rule oneOpeningAMeasuredRange(const Rule& measure) {
  std::vector<std::string> feminineUnits;
  for (const auto& u : units()) {
    if (u.feminine) feminineUnits.insert(feminineUnits.end(), u.written.begin(), u.written.end());
  }
  Rule feminine;
  for (const auto& w : feminineUnits) feminine = feminine | accept(w);
  // Up to two digits after it, and the unit right after them, which keeps the rule small.
  const Rule amount =
      difference(nonZeroDigit() + optional(digit()), accept("1")) + optional(accept(" ") | accept("\xC2\xA0"));
  const Rule unit = difference(anyByte(), digit() | anyOf(",. /")) + star(difference(anyByte(), accept("/")));
  const Rule ofFeminine = optimize(compose(amount + feminine + optional(accept(".")), measure));
  const Rule ofOther = optimize(compose(difference(amount + unit, amount + feminine + optional(accept("."))), measure));
  const Rule link = (insert(" ") + nameToken(gluedOrSpaced(rangeMark()) + insert("bis")) + insert(" ")) |
                    (space() + nameToken(accept("bis") | accept("oder")) + space());
  const auto one = [](const char* said) { return classToken("cardinal", field("integer", cross("1", said)), false); };
  return (one("eine") + link + ofFeminine) | (one("ein") + link + ofOther);
}

// "bei 1,27 €" bei einem euro, "mit 1 kg" mit einem kilogramm, "nach 1 h" nach einer stunde, "für
// 1 €" für einen euro: one of an amount or a measure after a preposition agrees with its case (and
// with the gender of the currency or unit). `money` and `measure` are the classes' readings, `scale`
// a number before a scale alone.
Rule oneAfterAPreposition(const Rule& money, const Rule& measure, const Rule& scale) {
  const Rule any = star(anyByte());
  const Rule nonDigit = difference(anyByte(), digit());
  // The amounts whose whole part is one: "1 €", "€1,27", "1,- €", "$1.50".
  const Rule oneIn = optimize(star(nonDigit) + accept("1") +
                              optional((accept(",") + star(digit() | accept("-") | accept("\xE2\x80\x93"))) |
                                       (accept(".") + digit() + digit())) +
                              optional(nonDigit + star(difference(anyByte(), accept("/")))));
  const Rule oneMoney = optimize(compose(oneIn, money));
  const Rule oneMeasure = optimize(compose(oneIn, measure));
  const auto rewrite = [&](const char* name, const char* from, const char* to) {
    return optimize(any + accept(std::string(name) + ": \"") + cross(std::string(from) + "\"", std::string(to) + "\"") + any);
  };
  Rule masculine;
  for (const auto& u : units()) {
    const std::string one(u.one);
    if (!u.feminine && (one.ends_with("meter") || one.ends_with("liter") || one.starts_with("grad"))) {
      masculine = masculine | accept("units: \"" + one);
    }
  }
  const Rule masculineUnit = optimize(any + masculine + any);
  const Rule notPfund = difference(any, any + accept("pfund") + any);
  const auto before = [](std::initializer_list<const char*> words) {
    Rule out;
    for (const char* w : words) {
      for (const auto& v : germanCaseVariants(w)) out = out | accept(v);
    }
    return nameToken(weighted(out, TokenWeights{}.word - 6)) + insert(" ") + erase(plus(whitespaceChar())) +
           hedgeBeforeOne();
  };
  const Rule dative = before({"mit", "von", "bei", "nach", "aus", "zu", "seit", "ab", "gegenüber", "samt", "nebst", "außer",
                              "in", "vor"});
  // "kostet 1 €", "zahlt 1 €", "beträgt 1 €", "wiegt 1 Ztr.": the object of a verb of paying,
  // amounting, getting or measuring is the accusative too (in small letters only: "Kosten" is the
  // noun).
  Rule paying;
  for (const char* w :
       {"kostet",  "kosten",   "kostete",   "kosteten", "zahlt",    "zahlen",    "zahlte",   "bezahlt",   "spart",
        "sparen",  "verlangt", "verlangen", "beträgt",  "betragen", "betrug",    "betrugen", "macht",     "machen",
        "bekommt", "bekommen", "erhält",    "erhalten", "verdient", "verdienen", "kassiert", "kassieren", "gibt",
        "wiegt",   "wiegen",   "wog",       "misst",    "messen",   "maß"}) {
    paying = paying | accept(w);
  }
  // ("zahlen wir 1 €": after a pronoun.)
  const Rule accusative = before({"für", "durch", "gegen", "ohne", "um",  "pro", "ich", "du",   "er",  "es",
                                  "wir", "ihr",   "man",   "sie",  "mir", "dir", "uns", "euch", "ihm", "ihnen"}) |
                          (nameToken(weighted(paying, TokenWeights{}.word - 6)) + insert(" ") +
                           erase(plus(whitespaceChar())) + hedgeBeforeOne());
  // "mit 1 Cent", "für 1 ct": a cent alone has its one among the cents.
  const Rule noWhole = difference(any, any + accept("integer_part") + any);
  const auto cent = [&](const char* to) {
    return compose(compose(oneMoney, rewrite("fractional_part", "ein", to)), noWhole);
  };
  // "von 1 Mio. €": one of a feminine scale ("eine million") takes the dative's "einer"; so does
  // a part of one ("mit 1/2 Mio. €" mit einer halben million, "1/2 Tsd." einem halben tausend).
  const Rule scaled =
      rewrite("integer_part", "eine", "einer") | rewrite("integer_part", "eine halbe", "einer halben") |
      rewrite("integer_part", "ein halbes", "einem halben") |
      optimize(any + accept("integer_part: \"") + cross("eine ", "einer ") +
               difference(plus(difference(anyByte(), anyOf("\" "))), accept("halbe")) + accept("\"") + any);
  const Rule dativeOne =
      compose(oneMoney, rewrite("integer_part", "ein", "einem")) | cent("einem") | compose(oneMoney, scaled) |
      compose(oneMeasure, rewrite("quantity", "ein", "einem") | rewrite("quantity", "eine", "einer"));
  const Rule accusativeOne = compose(compose(oneMoney, rewrite("integer_part", "ein", "einen")), notPfund) |
                             cent("einen") |
                             compose(compose(oneMeasure, rewrite("quantity", "ein", "einen")), masculineUnit);
  // "von 1 Mio. Einwohnern": a scale without a currency agrees the same way.
  return (dative + (markUnitEnd(optimize(dativeOne)) | optimize(compose(compose(oneIn, scale), scaled)))) |
         (accusative + markUnitEnd(optimize(accusativeOne)));
}

// "Vinyl VG+", "Cover: NM", "LP M-/VG", "Zustand EX": a record's or its sleeve's grade as sellers
// write it, after the word of what it grades; alone only the grades with a sign ("VG+", "NM-"),
// which nothing else writes so.
Rule recordGrades() {
  const Rule grade = stringMap({{"M", "mint"},
                                {"NM", "near mint"},
                                {"EX", "excellent"},
                                {"VG", "very good"},
                                {"G", "good"},
                                {"F", "fair"},
                                {"P", "poor"}});
  const Rule sign = optional(cross("++", " plus plus") | cross("+", " plus") | cross("-", " minus"));
  const Rule graded = grade + sign + optional(cross("/", " ") + grade + sign);
  const Rule withSign = stringMap({{"VG", "very good"}, {"NM", "near mint"}, {"EX", "excellent"}}) +
                        (cross("++", " plus plus") | cross("+", " plus") | cross("-", " minus"));
  Rule things;
  for (const char* w : {"vinyl", "platte", "schallplatte", "lp", "ep", "single", "maxi", "cover", "hülle", "innenhülle",
                        "sleeve", "media", "zustand", "label", "disc", "cd"}) {
    for (const auto& v : germanCaseVariants(w)) things = things | accept(v);
  }
  return (nameToken(things + optional(accept(":"))) + space() + nameToken(weighted(graded, 0.9f)) + insert(kUnitEnd)) |
         (nameToken(weighted(withSign, 0.9f)) + insert(kUnitEnd));
}

// "7,5J x 17", "8 J x 18", "7.5Jx17": a rim's width in inches with its flange's letter, then its
// diameter: "sieben komma fünf J mal siebzehn".
Rule rimSize(const Numbers& small) {
  const Rule whole = compose(nonZeroDigit() + optional(digit()), small.cardinal);
  const Rule width = whole + optional((cross(",", " komma ") | cross(".", " komma ")) + compose(digit(), small.digits));
  const Rule times = erase(optional(blank()) + accept("x") + optional(blank()));
  return classToken("cardinal",
                    field("integer", width + erase(optional(blank())) + insert(" ") + accept("J") + times +
                                         insert(" mal ") + compose(repeat(digit(), 2, 2), small.cardinal)),
                    false);
}

// "XS–XL", "S-XXL", "M - 3XL": a range of sizes in letters, the smaller first, "bis" for the dash
// (neither side a word's start: "S-Bahn", "XL-Format").
Rule sizeRange() {
  const std::vector<std::string> order = {"XXS", "XS", "S", "M", "L", "XL", "XXL", "XXXL", "3XL", "4XL", "5XL"};
  const std::map<std::string, std::string> said = {{"3XL", "drei XL"}, {"4XL", "vier XL"}, {"5XL", "fünf XL"}};
  const auto spoken = [&](const std::string& s) { return said.contains(s) ? said.at(s) : s; };
  Pairs ranges;
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      if (order[i].ends_with("XL") && order[j].ends_with("XL") && order[i].size() == order[j].size()) continue;
      for (const char* dash : {"-", "\xE2\x80\x93", " - ", " \xE2\x80\x93 "}) {
        ranges.emplace_back(order[i] + dash + order[j], spoken(order[i]) + " bis " + spoken(order[j]));
      }
    }
  }
  return nameToken(weighted(stringMap(ranges), TokenWeights{}.word - 8)) + insert(kUnitEnd);
}

// "Note 2-", "Zustand 1-", "Gesamtnote: 3+": a grade with its sign after the word of grades, the
// sign said ("eins minus"); glued to no number after it ("Note 1-2" is a range).
Rule schoolGrade() {
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule grades = (upper + star(lower) + accept("note")) | accept("Note") | accept("Noten") | accept("Zensur") |
                      accept("Zustand") | accept("Zustandsnote") | accept("Bewertung") | accept("Schulnote");
  const Rule grade =
      stringMap({{"1", "eins"}, {"2", "zwei"}, {"3", "drei"}, {"4", "vier"}, {"5", "fünf"}, {"6", "sechs"}}) +
      (cross("-", " minus") | cross("\xE2\x80\x93", " minus") | cross("+", " plus"));
  return nameToken(grades + optional(accept(":"))) + space() + nameToken(weighted(grade, 0.9f)) + insert(kUnitEnd);
}

// Ordinals and dates that agree with an article or a preposition before them or, without one,
// with the gender of the noun after them. Their tokens carry the ending in a field of its own
// ("ending": "en") before the ordinal's stem ("fünft"), which the verbalizer joins: the stem's
// readings are then shared by every ending. `leading` gets the readings that, like a lone
// ordinal, need another word after them; `dates` and `nouns` read what comes after them.
struct AgreedOrdinals {
  Rule leading;
  Rule oblique;  // the part of `leading` after a preposition or an oblique article
  Rule dates;
  Rule nouns;
};
AgreedOrdinals agreedOrdinals(const Numbers& n) {
  const float word = TokenWeights{}.word;
  const auto ending = [](const char* e) { return field("ending", insert(e)) + insert(" "); };
  const Rule stem = field("integer", declined(ordinalReading(n), "") + erase("."));
  const auto ordinal = [&](const char* e) { return insert("tokens { ordinal { ") + ending(e) + stem + insert(" } }"); };
  // An article is cheaper than a noun: "das 3. Kapitel" is "das dritte".
  const auto before = [&](const Rule& words) { return nameToken(weighted(words, word - 6)) + space(); };
  // A noun is cheaper than a word, also than one that marks a version ("3. Kapitel").
  const auto noun = [&](const Rule& nouns) {
    return erase(plus(whitespaceChar())) + insert(" ") + nameToken(weighted(nouns + star(asciiPunctuation()), word - 5.5f));
  };
  const Rule oblique = wordsStartingEitherCase(obliqueWords());
  const Rule weak = wordsStartingEitherCase(weakWords());
  const Rule dativePrepositions =
      wordsStartingEitherCase({"mit", "von", "bei", "nach", "aus", "zu", "seit", "in", "an", "auf", "vor", "hinter",
                               "über", "unter", "neben", "zwischen", "gegenüber", "ab"});
  const Rule dativeDer = before(dativePrepositions) + before(accept("der"));
  const Rule strong = wordsStartingEitherCase({"ein", "kein", "mein", "dein", "sein", "ihr", "unser", "euer"});
  const Genders& g = genders();
  AgreedOrdinals out;
  // "der 1.-3. Platz": a range of ordinals, both agreeing, "bis" between them.
  const auto upTo = [&](const char* e) { return optional(ordinal(e) + erase(rangeMark()) + insert(" ") + nameToken(insert("bis")) + insert(" ")); };
  // "am 2. und 3. Juni", "die 2., 3. oder 4. Auflage": every ordinal of the list agrees. Those
  // before the last have up to three digits, which keeps the rule small.
  const Rule fewStem = field("integer", declined(ordinalReading(numbers(1)), "") + erase("."));
  const auto listed = [&](const char* e) {
    const Rule few = insert("tokens { ordinal { ") + ending(e) + fewStem + insert(" } }");
    const Rule comma = insert(" ") + nameToken(accept(",")) + space();
    // ("am 3. u. 4. Juni": "und" abbreviated.)
    return star(few + comma) + few + space() + nameToken(accept("und") | cross("u.", "und") | accept("oder")) + space();
  };
  out.oblique = optimize((before(oblique) + (upTo("en") | listed("en")) + ordinal("en")) |
                         (dativeDer + (upTo("en") | listed("en")) + ordinal("en")));
  out.leading = optimize(out.oblique | (before(weak) + (upTo("e") | listed("e")) + ordinal("e")));
  // "am 5. März", "bis 5.3.", "der 3. Oktober", "am Dienstag, 21.5.".
  const auto date = [&](const char* e) {
    return insert("tokens { date { ") + ending(e) + datesInOrder("") + insert(" preserve_order: true } }");
  };
  // "am 2024-03-12": the same, its fields in the written order, which the driver turns.
  const auto iso = [&](const char* e) { return insert("tokens { date { ") + ending(e) + isoDate("") + insert(" } }"); };
    // "bis spätestens 30.11.", "frühestens 2.5.": a limit's adverb asks for the accusative too.
  // "Urteil v. 12.3.2024": the abbreviated "vom".
  const Rule dateOblique =
      oblique | wordsStartingEitherCase({"bis", "ab", "spätestens", "frühestens"}) | cross("v.", "vom");
  const Rule weekday = nameToken(weekdayName()) + optional(insert(" ") + nameToken(accept(","))) + space();
  // "am 24.12. und 31.12.": a second date joined to the first agrees as the first does.
  // "vom 3.1.-5.1.": a range of whole dates, both agreeing.
  const Rule joinedDate = optional(((space() + nameToken(accept("und") | accept("oder") | accept("sowie")) + space()) |
                                    (optionalSpace() + erase(rangeMark()) + optionalSpace() + insert(" ") +
                                     nameToken(insert("bis")) + insert(" "))) +
                                   date("en"));
  // "am 3./4. Mai": two days of one month, "am dritten und vierten mai".
  const auto slashed = [&](const char* e) { return ordinal(e) + erase("/") + insert(" ") + nameToken(insert("und")) + insert(" "); };

  // "Termine: 5., 12. und 19. März", "5./12./19. März": days listed before one month without an
  // article, each in the nominative; the slashes said as a list.
  const Rule day = classToken("ordinal", field("integer", dayReading() + erase(".")), false);
  const Rule comma = insert(" ") + nameToken(accept(",")) + space();
  const Rule listedDays = star(day + comma) + day +
                      ((space() + nameToken(accept("und") | cross("u.", "und") | accept("oder") | accept("sowie")) + space()) | comma);
  const Rule slashedDay = day + erase("/") + insert(" ");
  const Rule slashedDays = star(slashedDay + nameToken(insert(",")) + insert(" ")) + slashedDay + nameToken(insert("und")) + insert(" ");
  const Rule daysBeforeMonth = (listedDays | slashedDays) + classToken("date", datesInOrder(), true);
  // "Saison: 1. April bis 31. Oktober": a range of dates with no word before it that asks for a
  // case, both in the nominative (after one that does each date has its own: "vom ... bis ...").
  const Rule nominative = classToken("date", datesInOrder(), true);
  const Rule nominativeRange = nominative + space() + nameToken(weighted(accept("bis"), word - 6)) + space() + nominative;
  out.dates = optimize(
      daysBeforeMonth | nominativeRange |
      (before(dateOblique) + optional(weekday) + optional(slashed("en") | listed("en")) + date("en") + joinedDate) |
      (before(dateOblique) + optional(weekday) + iso("en")) |
      // "seit 1. Mai" seit erstem mai: the dative without an article.
      (before(wordsStartingEitherCase({"seit"})) + optional(weekday) + optional(slashed("em") | listed("em")) +
       date("em") + joinedDate) |
      (before(wordsStartingEitherCase({"seit"})) + optional(weekday) + iso("em")) |
      (before(wordsStartingEitherCase({"der"})) + ((optional(slashed("e") | listed("e")) + date("e")) | iso("e"))));
  // "3. Aufl." dritte auflage: the abbreviations of feminine nouns of texts, said whole.
  // "in der 89. Min.": a match's minute, "neun und achtzigsten minute".
  const Rule feminineAbbreviations = cross("Aufl.", "auflage") | cross("Ausg.", "ausgabe") | cross("Kl.", "klasse") |
                                     cross("Min.", "minute") | cross("Std.", "stunde");
  // "der 4. Auflage" der vierten Auflage: before a feminine noun "der" is a genitive or a dative.
  const Rule opening = insert("tokens { ordinal { ");
  out.nouns = optimize((((dativeDer + opening + ending("en")) | (before(wordsStartingEitherCase({"der"})) + opening + ending("en")) |
                          (opening + ending("e"))) +
                        stem + insert(" } }") + noun(g.feminine | feminineAbbreviations)) |
                       (optional(before(strong)) + ordinal("es") + noun(g.neuter)));
  // "im 3. OG", "ins 2. UG", "das 1.-3. OG", "Wohnung 2. OG": a storey after its ordinal, which
  // agrees as before a neuter noun. Storeys have few digits.
  const auto few = [&](const char* e) { return insert("tokens { ordinal { ") + ending(e) + fewStem + insert(" } }"); };
  const auto upToFew = [&](const char* e) { return optional(few(e) + erase(rangeMark()) + insert(" ") + nameToken(insert("bis")) + insert(" ")); };
  // Cheaper than "OG" kept as a neuter noun.
  const Rule floor = weighted(noun(floorNames()), -0.1f);
  out.nouns = out.nouns | optimize((((before(oblique) | dativeDer) + upToFew("en") + few("en")) |
                                    (before(weak) + upToFew("e") + few("e")) |
                                    (optional(before(strong)) + few("es"))) +
                                   floor);
  return out;
}

// "wurde im B-Turnier 3.", "Beim Stadtlauf wurde er 12.": a place in a contest after "wurde" is an
// ordinal also where its period ends the sentence, with the word of the contest beside it ("Opa
// wurde im Mai 80." is an age). "wurden" and "sie" ask for "dritte", the rest "dritter".
Rule placeAtSentenceEnd(const Numbers& n) {
  const float word = TokenWeights{}.word;
  const Rule place = compose(nonZeroDigit() + optional(digit()), ordinalReading(n));
  const Rule feminineOrdinal = insert("tokens { ordinal { ") + field("ending", insert("e")) + insert(" ") +
                               field("integer", declined(place, "") + erase(".")) + insert(" } }");
  const Rule masculineOrdinal = classToken("ordinal", field("integer", place + erase(".")), false);
  // The word alone or at a compound's end ("Stadtlauf", "B-Turnier").
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  Rule small, capital;
  for (const char* w : {"turnier", "lauf", "rennen", "wertung", "finale", "meisterschaft", "wettbewerb", "wettkampf",
                        "regatta", "pokal", "cup", "liga", "runde", "marathon", "staffel"}) {
    small = small | accept(w);
    capital = capital | accept(caseVariants(w)[1]);
  }
  const Rule contests = capital | (upper + star(lower) + (small | (accept("-") + capital)));
  const auto token = [&](const Rule& w) { return nameToken(weighted(w, word - 6)) + space(); };
  const Rule contest = token(optimize(contests));
  const Rule at = token(accept("im") | accept("beim") | accept("in") | accept("bei") | accept("Im") | accept("Beim") |
                        accept("In") | accept("Bei")) +
                  optional(token(accept("der") | accept("dem") | accept("den")));
  const Rule she = accept("sie") | accept("Sie");
  const Rule feminine = (token(she) + token(accept("wurde"))) | (token(accept("wurde")) + token(she)) |
                        (token(accept("wurden")) + optional(token(accept("wir") | accept("sie"))));
  const Rule masculine = token(accept("wurde")) + optional(token(accept("er") | accept("es")));
  // Its period at the sentence's end, or a mark glued after it ("wurde sie 2., beim ...").
  const Rule mark = insert(" ") + nameToken(weighted(anyOf(",;:!?)") + star(asciiPunctuation()), TokenWeights{}.punct));
  const auto placed = [&](const Rule& head, const Rule& ordinal) {
    return ((head + at + contest) | (at + contest + head)) + (periodAfter(ordinal, false) | (ordinal + mark));
  };
  return placed(feminine, feminineOrdinal) | placed(masculine, masculineOrdinal);
}

// "Unsere Damen sind jetzt 2. in der Bezirksliga", "Wir wurden 2.": a place as the predicate of a
// plural subject takes the plural's ending (zweite); "Er wurde 2." zweiter. After "sind", "waren",
// "bleiben" only before a word in small letters ("Wir sind 3." may count people); after "wurden",
// "werden" also at the sentence's end or before a mark.
Rule placeAsPredicate(const Numbers& n) {
  const float word = TokenWeights{}.word;
  const Rule place = compose(nonZeroDigit() + optional(digit()), ordinalReading(n));
  const auto ordinal = [&](const char* e) {
    return insert("tokens { ordinal { ") + field("ending", insert(e)) + insert(" ") +
           field("integer", declined(place, "") + erase(".")) + insert(" } }");
  };
  const auto token = [&](const Rule& w) { return nameToken(weighted(w, word - 6)) + space(); };
  const auto words = [](std::initializer_list<const char*> list) {
    Rule out;
    for (const char* w : list) out = out | accept(w);
    return out;
  };
  const Rule adverbs = token(words({"jetzt",  "aktuell", "nun",   "derzeit", "momentan",  "zurzeit",   "erneut",
                                    "wieder", "damit",   "dann",  "zuletzt", "gemeinsam", "insgesamt", "noch",
                                    "immer",  "bereits", "schon", "knapp",   "nur",       "souverän",  "verdient"}) |
                             (accept("am") + erase(plus(whitespaceChar())) + insert(" ") + accept("Ende")));
  const Rule pronoun = token(words({"wir", "sie", "ihr"}));
  const Rule being = token(words({"sind", "waren", "bleiben", "blieben", "wären", "seid"}));
  const Rule becoming = token(words({"wurden", "werden", "würden", "wurdet", "werdet"}));
  const Rule lower = byteRange('a', 'z') | accept("ä") | accept("ö") | accept("ü") | accept("ß");
  const Rule upper = byteRange('A', 'Z') | accept("Ä") | accept("Ö") | accept("Ü");
  const Rule small = space() + nameToken(weighted(lower + star(lower | upper) + star(asciiPunctuation()), word));
  const Rule mark = insert(" ") + nameToken(weighted(anyOf(",;:!?)") + star(asciiPunctuation()), TokenWeights{}.punct));
  const auto ending = [&](const Rule& ordinalToken) {
    return (ordinalToken + (small | mark)) | periodAfter(ordinalToken, false);
  };
  const Rule plural = ((being + optional(pronoun) + star(adverbs) + ordinal("e") + small) |
                       (becoming + optional(pronoun) + star(adverbs) + ending(ordinal("e"))));
  const Rule he = words({"er", "es", "Er", "Es"});
  const Rule masculine = classToken("ordinal", field("integer", place + erase(".")), false);
  const Rule singular =
      ((token(accept("wurde")) + token(he)) | (token(he) + token(accept("wurde")))) + star(adverbs) + ending(masculine);
  return plural | singular;
}

// Like the shared sentence rule, but an ordinal ("4.") must be followed by another token after
// white space, unless it is the whole text: a number at the end of a sentence keeps its period.
Rule germanSentence(const Rule& classes, const Rule& classesAfterSpace, const Rule& ordinal, const Rule& first) {
  const TokenWeights weights;
  const Rule narrow = optimize(difference(wordChar(), digit()));
  return compose(
      sentence({.classes = classes,
                .classesAfterSpace = classesAfterSpace,
                .word = nameToken(weighted(plus(narrow), weights.word)) |
                        nameToken(weighted(plus(wordChar()), weights.anyWord)),
                // Priced per mark, so that "8,75 %." reads the "%" with the number.
                .punct = nameToken(plus(weighted(asciiPunctuation() | typographicPunctuation(), weights.punct))),
                .abut = insert(std::string(" ") + kAbut),
                .leading = ordinal,
                .first = first}),
      seamFilter());
}

Rule classifier() {
  // Plain numbers are read up to 21 digits, amounts, measures and ordinals up to 12, fractions
  // up to 6: every rule holds its own copy of the number readings.
  const Numbers full = numbers(7);
  const Numbers n = numbers(4);
  const Numbers small = numbers(2);
  const SpanReadings spans = spanReadings(n);
  const SpanCues cuedSpans = spanAfterWord(spans);
  const float w = 1.1f;
  const std::vector<std::pair<const char*, Rule>> parts = {
      {"cardinal", cardinalClass(full)},
      {"decimal", decimalClass(n, small)},
      {"fraction", fractionClass(n)},
      // "−3:40 Stunden" on a time account: minus drei Stunden vierzig (the sign in the one copy).
      {"duration", durationClass(optional(signWord()))},
      {"race time", raceTimeClass(spans, n)},
      {"date", dateClass()},
      {"month and year", slashedMonthClass()},
      {"time", timeClass()},
      {"score", scoreClass(small)},
      {"times", timesClass(small)},
      {"fold", foldBeforeNoun(small)},
      {"number sign", numberSignClass(n)},
      // "Op. 28 Nr. 4" ("nach der Op. 3 Tage" is an operation).
      {"opus", opusNumber({}, {{"Op.", "opus"}, {"op.", "opus"}}, cross("Nr.", "nummer"), n.cardinal)},
      {"money", moneyClass(n)},
      {"measure", measureClass(n, small)},
      {"years", yearsAbbreviated(small)},
      {"coordinate", markUnitEnd(coordinateClass(small))},
      {"telephone", telephoneClass(n)},
      {"ordinal", inflectedOrdinalClass(n)},
      {"one", oneBeforeANoun()},
      {"one opening a range", oneOpeningARange(n)},
      {"sentence end", numberEndsSentence(n)},
      // "Die Plätze 1.-3.": a range of ordinals is one at the end of a sentence too, its last
      // period the sentence's.
      {"ordinal range", periodAfter(ordinalRange(numbers(1)), true)}};
  // The classes that may stand anywhere, each at its cost above `w`, marked as one: marking them
  // apart and then joining them costs the build far more than one marking of their union.
  std::vector<Rule> classes, plain;
  Rule moneyReading, measureReading;
  for (const auto& [name, rule] : parts) {
    const std::string_view kind(name);
    Rule c = optimize(rule);
    if (kind == "money") moneyReading = c;
    if (kind == "measure") measureReading = c;
    const bool measure = kind == "measure" || kind == "duration";
    if (measure || kind == "money" || kind == "times") c = markUnitEnd(c, true);
    if (kind == "date") c = insert(kDate) + (c | periodAfter(c, false));
    // "90 Min." at the end of a sentence: the unit's period ends it too.
    if (measure) c = c | periodAfter(c, true);
    if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) std::fprintf(stderr, "%s %zu\n", name, c.numStates());
    // A number with its unit or currency goes before a bare number: "5%-Hürde".
    const bool unit = measure || kind == "money";
    // The number and its noun in one reading go before the number and the noun as a word.
    // The number that ends a sentence also beats an ordinal after an article ("die 3. Dann").
    const float noun = kind == "one" ? TokenWeights{}.word - 0.5f : kind == "sentence end" ? TokenWeights{}.word - 7 : 0.0f;
    plain.push_back(weighted(c, (unit ? -0.05f : 0.0f) + noun));
  }
  // Dearer than a date or a telephone number of the same digits ("2003-03-02", "030-1234-5678").
  plain.push_back(weighted(optimize(dashedGroupsClass(n)), 0.2f));
  // A little cheaper than the time of the same digits, dearer than it with "Uhr" after it.
  plain.push_back(weighted(hoursMinutesSecondsClass(spans), -0.05f));
  // Dearer than a fraction, a date, a telephone number or a code in groups of the same digits.
  plain.push_back(weighted(joinedNumbersClass(n), 0.25f));
  plain.push_back(optimize(callSign(small)));
  // Cheaper than the comma, the number and the town apart.
  plain.push_back(weighted(optimize(postalCodeClass(n)), TokenWeights{}.word));
  plain.push_back(optimize(zoneWithOffset()));
  // Cheaper than the fraction of the same digits.
  plain.push_back(weighted(optimize(shapedNumbersClass(small)), -0.1f));
  plain.push_back(optimize(yearBeforeParticiple()));
  plain.push_back(optimize(engineSize(small)));
  plain.push_back(optimize(caratClass(small)));
  plain.push_back(optimize(piecesClass(small)));
  plain.push_back(optimize(copiesClass(small)));
  plain.push_back(optimize(inchesBeforeNoun(small)));
  // Cheaper than the fraction of the same digits.
  plain.push_back(weighted(optimize(valuePairsOfAUnit(small)), -0.1f));
  plain.push_back(perNoun());
  plain.push_back(weighted(rimSize(small), -0.1f));
  // "350+ Aussteller", "ab 18+", "50+": a number with a plus after it, "or more".
  plain.push_back(classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 6), small.cardinal) +
                                                              cross("+", " plus")),
                             false));
  // Cheaper than the cardinal of the same digits.
  plain.push_back(weighted(europeanServiceNumber(n), -0.1f));
  const AgreedOrdinals agreed = agreedOrdinals(n);
  plain.push_back(agreed.dates | agreed.nouns | periodAfter(agreed.dates | agreed.oblique, true));
  // "am Freitag, den 13., ab 11 Uhr", "bis zum 5.;": an agreeing ordinal keeps its period where
  // another mark is glued after it.
  plain.push_back(agreed.leading + insert(" ") +
                  nameToken(weighted(anyOf(",;:!?)") + star(asciiPunctuation()), TokenWeights{}.punct)));
  classes.push_back(weighted(markedClass(unionOf(plain)), w));
  classes.push_back(versionWord());
  classes.push_back(weighted(optimize(placeAtSentenceEnd(small)), w));
  classes.push_back(weighted(optimize(placeAsPredicate(small)), w));
  // "Hotel 4*": a rating in stars after its count (a run of stars alone may be glued to marks here).
  classes.push_back(weighted(compose(digit() + star(anyByte()),
                                     starRating({"ein stern", "zwei sterne", "drei sterne", "vier sterne", "fünf sterne"})),
                             w - 1));
  classes.push_back(insert(kOnlyFirst) + weighted(markedClass(optimize(yearFirst())), w));
  classes.push_back(insert(kOnlyFirst) + weighted(markedClass(boundBeforeANoun(true)), w));
  classes.push_back(insert(kOnlyFirst) +
                    weighted(markedClass(weighted(optimize(postalCodeFirst(n)), TokenWeights{}.word)), w));
  classes.push_back(weighted(markedClass(boundBeforeANoun(false)), w));
  // Cheaper than the dash as a mark, also with the two joins to its neighbours it always has.
  classes.push_back(weighted(rangeDash() | timesSign() | equalsSign() | plusSign() | divisionSign() | ratioColon(), 0.5f - 2 * TokenWeights{}.adjacent));
  // Signed numbers, and the classes that begin with a letter: these never start inside a word,
  // which spares trying them at every letter.
  const Rule signedClasses = weighted(
      optimize(
          negativeCardinalClass(full) | negativeDecimalClass(n) | negativeFractionClass(n) |
          markUnitEnd(optimize(
              negativeMeasureClass(n, small) |
              moneyClass(n, {{minusMark(), "minus "}, {erase("+"), "plus "}, {erase("\xC2\xB1"), "plus minus "}}))) |
          germanElectronicClass() | whitelistClass() | sentenceEndingAbbreviations() | yearAfterWord() | weekdayDate() |
          numberInParts(n) | extensionClass(n) | weekdayBeforeHours() | weekdaysAlone() | markUnitEnd(compassClass()) |
          markUnitEnd(formulaClass(small)) | markUnitEnd(diameterOfLength(measureReading)) |
          markUnitEnd(diameterOfLengths(small, measureReading)) | diameterAfterRoundThing(small) | nounPerUnit() |
          nounPerCount() | markUnitEnd(elementShare(measureReading)) | yearsAfterAPreposition(small) |
          romanAfterWord() | apertureClass(small) | periodMayEnd(pageCount(n)) | statisticSign() |
          indexedSymbolEquals() | dashMinus() | noteInOctave() | periodMayEnd(monthAbbreviatedAlone()) |
          bloodPressure(small) | comparingSign() |
          markUnitEnd(aviationNumbers(small) | colourCode(small) | codePair(small)) | colourChart(small) |
          chessMoves(small) | ampersandAfterName() | plusBeforeWord() | plusBeforeNumber() | plusBetweenCapitals() |
          sentenceOfALaw(small) | runningAbbreviation() | joiningAbbreviations() | dottedTimeAfterWord() |
          markUnitEnd(floorLetters()) | periodMayEnd(agreeingAbbreviations()) | calendarWeek(small) |
          numberPlate(small) |
          // "Maßstab 1:50", "Verdünnung 1:10": a ratio, also where it looks like a time.
          ratioClass(small) |
          // "pro Min." at the end of a sentence: the abbreviation's period ends it too.
          markUnitEnd(periodMayEnd(perUnitWord())) | markUnitEnd(periodMayEnd(oneSpanAbbreviated())) |
          partOfATextClass(n) | markUnitEnd(optimize(measuresBeforeWords(n))) | markUnitEnd(molarBeforeFormula(small)) |
          oneAfterAPreposition(moneyReading, measureReading, scaleReading(n)) |
          markUnitEnd(periodMayEnd(oneOpeningAMeasuredRange(measureReading))) | comparedVersion(n, small) |
          supportedVersion(n, small) | periodMayEnd(regnalNumber()) | roomNumber(small) | inchBeforeNoun(small) |
          calibre() | cuedSpans.cued | digitsAfterTelephoneWord(n) | serviceNumber(n) |
          // "4527#", "*123#": keys pressed on a telephone, cheaper than the digits and the mark apart.
          weighted(keypadKeys(n.digits, "Stern", "Raute"), -1) | firstRegistration() | extraCosts() | boardTerms() |
          priceTerms() | recordGrades() | rangeAfterBetween(small) | flatByRooms(small) | tyreDateCode(small) |
          wordsBeforeTheirNumber() | sizeInLetters() | sizeRange() | schoolGrade() |
          // "7:30 h": a little cheaper than the time of the same digits.
          markUnitEnd(hourSpanClass(spans, true) | weighted(hourSpanClass(spans), -0.05f)) |
          markUnitEnd(clockBeforeHourSign()) | cuedSpans.lasting |
          // Cheaper than a fraction or a large number of the same digits.
          weighted(identifierClass(n), -0.1f) | codeAfterCodeWord(n)),
      w);
  const Rule ordinal = weighted(optimize(ordinalClass(n) | agreed.leading), w);
  // "(+12 %)", "„-5 €“": signed numbers and the words that begin a class also right after an
  // opening bracket or quote.
  const Rule opener = nameToken(weighted(anyOf("([{\"'") | accept("\xE2\x80\x9E") | accept("\xE2\x80\x9A") |
                                             accept("\xC2\xBB") | accept("\xC2\xAB") | accept("\xE2\x80\x9C"),
                                         TokenWeights{}.punct));
  const Rule afterOpener = optional(opener + weighted(insert(std::string(" ") + kAbut), TokenWeights{}.adjacent));
  return germanSentence(unionOf(classes),
                        afterOpener + (markedClass(signedClasses) | markedClass(weighted(cuedSpans.journey, w))),
                        markedClass(ordinal),
                        markedClass(weighted(spanOpeningText(spans), w - 1)));
}

// --- verbalizer ----------------------------------------------------------------------------

Rule verbalizerClasses() {
  const Rule v = fieldValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const auto f = [&](const char* name) { return verbalizeField(name, v); };
  const Rule sp = insert(" ");
  const Rule joined = joinedFields(" ");
  // An agreeing ordinal's ending after its stem, and after both days of a range ("dritten bis
  // fünften"): each ending has its own copy of the field's reading.
  const Rule stem = difference(v, star(anyByte()) + accept(" bis ") + star(anyByte()));
  const Rule days = stem + insert("\x01") + optional(accept(" bis ") + stem + insert("\x01"));
  const auto withEnding = [&](const Rule& stemField) {
    Rule out;
    for (const char* e : {"e", "en", "em", "es"}) {
      out = out | (verbalizeField("ending", erase(e)) + compose(stemField, star(difference(anyByte(), accept("\x01")) |
                                                                                cross("\x01", e))));
    }
    return out;
  };
  const auto counted = [&](const char* name, const char* one, const char* many) {
    return (verbalizeField(name, accept("eine")) + insert(one)) |
           (verbalizeField(name, difference(v, accept("eine"))) + insert(many));
  };
  return unionOf({
      verbalizeBlock("cardinal", f("integer") + marker),
      verbalizeBlock("ordinal", f("integer") + marker),
      verbalizeBlock("ordinal", withEnding(verbalizeField("integer", v + insert("\x01")))),
      decimalVerbalizer(" komma "),
      fractionVerbalizer(" ", " "),
      verbalizeBlock("date", (dayMonthYear() | f("year")) + marker),
      verbalizeBlock("date", withEnding(verbalizeField("day", days)) + sp + f("month") + optional(sp + f("year")) + marker),
      verbalizeBlock("time", f("hours") + insert(" uhr") +
                                 optional(sp + (f("minutes") | (counted("minutes", " minute", " minuten") + sp +
                                                                counted("seconds", " sekunde", " sekunden")))) +
                                 optional(sp + f("zone")) + marker),
      verbalizeBlock("money", moneyVerbalizer()),
      verbalizeBlock("measure", joined),
      verbalizeBlock("telephone", joined),
      electronicVerbalizer(" at "),
  });
}

}  // namespace

std::vector<Archive> buildGerman() {
  return {{"de_classify.fst", builder::finish(classifier())},
          {"de_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))}};
}

}  // namespace normwright::grammar::compiler
