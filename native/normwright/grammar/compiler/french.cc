// French grammars. Numbers in the traditional spelling ("soixante et onze", "quatre-vingts",
// "deux cents millions"), ordinals in "-ième" ("troisième", "premier"), decimals with "virgule"
// and the digits after the comma two by two, units and currencies after the amount with their
// plural from two up ("un virgule cinq kilomètre", "deux euros"), "de" after millions
// ("cinq millions d'euros"), dates as "deux mars deux mille trois", times as "quatorze heures
// trente", telephone numbers in pairs.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;

const std::array<const char*, 20> kUnits = {
    "zéro", "un",   "deux", "trois",    "quatre",  "cinq",  "six",   "sept",     "huit",     "neuf",
    "dix",  "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};

// Scales from a thousand up: singular and plural ("mille" never takes an "s").
const std::array<std::pair<const char*, const char*>, 6> kScales = {{{"mille", "mille"},
                                                                     {"million", "millions"},
                                                                     {"milliard", "milliards"},
                                                                     {"billion", "billions"},
                                                                     {"billiard", "billiards"},
                                                                     {"trillion", "trillions"}}};

std::string below100(uint64_t n, bool pluralVingts) {
  static const std::array<const char*, 7> kTens = {"", "dix", "vingt", "trente", "quarante", "cinquante", "soixante"};
  if (n < 20) return kUnits[n];
  if (n < 70) {
    const uint64_t u = n % 10;
    if (u == 0) return kTens[n / 10];
    return std::string(kTens[n / 10]) + (u == 1 ? " et un" : after("-", kUnits[u]));
  }
  if (n < 80) return n == 71 ? "soixante et onze" : after("soixante-", kUnits[n - 60]);
  if (n == 80) return pluralVingts ? "quatre-vingts" : "quatre-vingt";
  return after("quatre-vingt-", kUnits[n - 80]);
}

// `plural`: "cents" and "quatre-vingts" keep their "s" at the end of a number and before a
// scale noun ("deux cents millions"), not before "mille" ("deux cent mille").
std::string below1000(uint64_t n, bool plural) {
  const uint64_t h = n / 100, r = n % 100;
  std::string out;
  if (h == 1) out = "cent";
  if (h > 1) out = std::string(kUnits[h]) + (r == 0 && plural ? " cents" : " cent");
  if (r > 0) out += (out.empty() ? "" : " ") + below100(r, plural);
  return out;
}

std::string group(uint64_t v, int level) {
  if (level == 0) return below1000(v, true);
  if (level == 1) return v == 1 ? "mille" : below1000(v, false) + " mille";
  const auto& [one, many] = kScales[static_cast<size_t>(level - 1)];
  return below1000(v, true) + " " + (v == 1 ? one : many);
}

std::string cardinalWords(uint64_t n) { return n == 0 ? "zéro" : groupWords(n, {3}, group); }

// Years and decades do not take the plural "s" of "quatre-vingts" and "cents" ("en mille neuf
// cent quatre-vingt", "les années quatre-vingt").
std::string invariable(uint64_t v) {
  std::string words = cardinalWords(v);
  const auto endsWith = [&](std::string_view end) {
    return words.size() >= end.size() && words.compare(words.size() - end.size(), end.size(), end) == 0;
  };
  if (endsWith("cents") || endsWith("vingts")) words.pop_back();
  return words;
}

// A number said before a feminine noun: a closing "un" becomes "une" ("vingt et une heures").
std::string feminine(const std::string& words) {
  const size_t n = words.size();
  if (words == "un") return "une";
  if (n > 3 && words.compare(n - 3, 3, " un") == 0) return words + "e";
  if (n > 3 && words.compare(n - 3, 3, "-un") == 0) return words + "e";
  return words;
}

// Words end at a space, a hyphen or the apostrophe of an elision ("d'un").
Rule lastWordBoundary() { return optional(star(anyByte()) + anyOf(" -'")); }

// With decimals the whole part agrees and the digits after the comma stay as counted ("une
// virgule cinq heure", "vingt et une virgule cinq tonnes").
Rule feminize() {
  const Rule endsInUn = lastWordBoundary() + accept("un");
  const Rule whole = (lastWordBoundary() + accept("un") + insert("e")) | difference(star(anyByte()), endsInUn);
  const Rule comma = accept(" virgule ");
  const Rule noComma = difference(star(anyByte()), star(anyByte()) + comma + star(anyByte()));
  return optimize(compose(noComma, whole) + optional(comma + noComma));
}

// The last word of a number to its "-ième" form: "cinq" cinquième, "vingts" vingtième.
std::vector<std::pair<std::string, std::string>> ordinalEndings() {
  std::vector<std::pair<std::string, std::string>> last = {
      {"un", "unième"},       {"cinq", "cinquième"},   {"neuf", "neuvième"},  {"vingt", "vingtième"},
      {"vingts", "vingtième"}, {"trente", "trentième"}, {"quarante", "quarantième"},
      {"cinquante", "cinquantième"}, {"soixante", "soixantième"}, {"cent", "centième"},
      {"cents", "centième"}, {"mille", "millième"}};
  for (int n = 2; n <= 16; ++n) {
    if (n == 5 || n == 9) continue;
    std::string stem = kUnits[n];
    if (stem.back() == 'e') stem.pop_back();  // quatre, onze, douze ... seize
    last.emplace_back(kUnits[n], stem + "ième");
  }
  for (const auto& [one, many] : kScales) {
    if (std::string(one) == "mille") continue;
    last.emplace_back(one, after(one, "ième"));
    last.emplace_back(many, after(one, "ième"));
  }
  return last;
}

// "un millionième" is said "millionième", as "mille" is never "un mille".
Rule ordinalize() {
  std::vector<Rule> scales;
  for (const auto& [one, many] : kScales) scales.push_back(accept(after(one, "ième")));
  const Rule bare = accept("un ") + unionOf(scales);
  const Rule dropOne = optimize((erase("un ") + unionOf(scales)) | difference(star(anyByte()), bare));
  return optimize(compose(lastWordBoundary() + stringMap(ordinalEndings()), dropOne));
}

Rule sp() { return insert(" "); }

// One letter: an ASCII one of `ascii` or one of the accented `others`.
Rule letterIn(std::string_view ascii, const std::vector<const char*>& others) {
  Rule out = anyOf(ascii);
  for (const char* o : others) out = out | accept(o);
  return out;
}

Rule minusSign() { return minusWord("moins "); }
// "-3" moins trois, "+14 %" plus quatorze pour cent.
// "±0,5 mm": a tolerance says both signs.
Rule sign() { return minusSign() | (erase("+") + insert("plus ")) | (erase("\xC2\xB1") + insert("plus ou moins ")); }

// Digits after the decimal comma: up to three said as one number ("303": trois cent trois), any
// zeros before it one by one ("05": zéro cinq); more said two by two ("1313": treize treize), a
// pair that begins with 0 digit by digit and a last lone digit alone.
Rule fractionDigits(const Rule& number) {
  const Rule zero = cross("0", "zéro");
  const Rule said = compose(nonZeroDigit() + repeat(digit(), 0, 2), number);
  const Rule shortPart = compose(repeat(digit(), 1, 3),
                                 said | (zero + insert(" ") + compose(nonZeroDigit() + optional(digit()), number)) |
                                     (zero + insert(" ") + zero + insert(" ") + compose(nonZeroDigit(), number)) |
                                     (zero + star(insert(" ") + zero)));
  const Rule one = numberMap(0, 9, 1, cardinalWords);
  const Rule pair = numberMap(10, 99, 2, cardinalWords) |
                    (cross("0", "zéro") + insert(" ") + one);
  const Rule pairs = compose(repeat(digit(), 4, 4) + star(digit()), star(pair + insert(" ")) + (pair | one));
  return optimize(shortPart | pairs);
}

struct Numbers {
  Rule number;       // digits without leading zeros to words
  Rule wholeIn;      // digits as written (thousands groups allowed) to plain digits
  Rule cardinal;     // a written whole number to words, "0" included
  Rule singular;     // 0 and 1: the amounts a noun stays singular after
  Rule plural;       // 2 and up
  Rule digits;       // digit by digit
  Rule fraction;     // digits after the decimal comma
  Rule amountSingular;  // 0 and 1, possibly with decimals ("1,5": un virgule cinq)
  Rule amountPlural;    // 2 and up, possibly with decimals
  // The ordinal words of `number`, built on first use and then shared: the denominators of
  // fractions, signed fractions and parts of a unit.
  mutable std::optional<Rule> ordinals;
  // The denominators' words (singular, plural), built on first use: fractions and parts of a unit share them.
  mutable std::optional<Rule> denominators[2];
};

// `groups`: how many groups of three digits are read (7: below 10^21); `amounts`: whether the
// rules of amounts (plural, decimals) are built too, which plain cardinals do not read.
Numbers numbers(size_t groups, bool amounts = true) {
  Numbers n;
  n.number = groupedNumber(spacedGroups(std::vector<int>(groups, 3), group));
  // Spaces of any width group thousands, as do the dot of older texts and the Swiss apostrophe.
  const Rule separator = unionOf({accept(" "), accept("."), accept("'"), accept("\xE2\x80\x99"), accept("\xC2\xA0"),
                                  accept("\xE2\x80\xAF"), accept("\xE2\x80\x89")});
  const Rule grouped = nonZeroDigit() + repeat(digit(), 0, 2) + plus(erase(separator) + repeat(digit(), 3, 3));
  n.wholeIn = optimize(amountDigits() | grouped);
  const Rule zero = cross("0", "zéro");
  n.cardinal = optimize(compose(n.wholeIn, n.number) | zero);
  n.digits = spellDigits({kUnits.begin(), kUnits.begin() + 10}, " ");
  if (!amounts) return n;
  n.singular = optimize(cross("1", "un") | zero);
  n.plural = optimize(compose(difference(inputSide(n.wholeIn), accept("1")), compose(n.wholeIn, n.number)));
  n.fraction = fractionDigits(n.number);
  const Rule comma = cross(",", " virgule ");
  n.amountSingular = optimize(n.singular + optional(comma + n.fraction));
  n.amountPlural = optimize(n.plural + optional(comma + n.fraction));
  return n;
}

// --- cardinal, ordinal, decimal, fraction ----------------------------------------------------

Rule cardinalClass(const Numbers& n) {
  // Leading zeros, an identifier's run and numbers too long to say are read digit by digit.
  const Rule spelled = compose(
      (accept("0") + plus(digit())) | identifierRun() | (nonZeroDigit() + repeat(digit(), 21, 21) + star(digit())),
      n.digits);
  return classToken("cardinal", field("integer", n.cardinal | weighted(spelled, 0.5f)), false);
}

Rule negativeCardinalClass(const Numbers& n) {
  // A sign makes a long run an amount, never an identifier.
  const Rule whole = n.cardinal | compose(identifierRun(), n.number);
  const Rule negative =
      classToken("cardinal", field("negative", minusWord("moins")) + sp() + field("integer", whole), true);
  return negative | classToken("cardinal", field("integer", erase("+") + insert("plus ") + whole), false);
}

// Roman numerals 1..399 (upper case) to ASCII digits.
Rule romanNumerals() {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (uint64_t v = 1; v < 400; ++v) {
    const std::string roman = romanLetters(v);
    // "Le" and "Ce" are words, not the fiftieth and the hundredth.
    if (roman == "L" || roman == "C") continue;
    pairs.emplace_back(roman, std::to_string(v));
  }
  return optimize(stringMap(pairs));
}

Rule ordinalReading(const Numbers& n, const Rule& digitsIn) {
  // "1er" premier, "1re" première, "2nd" second, "21e" vingt et unième; "es" makes a plural.
  const Rule e = unionOf({accept("e"), accept("è"), accept("ème"), accept("eme"), accept("ième"), accept("ieme"),
                          accept("\xE1\xB5\x89"), accept("\xE1\xB5\x89\xE1\xB5\x90\xE1\xB5\x89")});
  const Rule s = accept("s") | accept("\xCB\xA2");
  const Rule er = accept("er") | accept("\xE1\xB5\x89\xCA\xB3");
  const Rule re = accept("re") | accept("ère") | accept("ere") | accept("\xCA\xB3\xE1\xB5\x89");
  const Rule one = compose(digitsIn, accept("1"));
  const Rule many = compose(compose(digitsIn, difference(noLeadingZero(), accept("1"))),
                            compose(n.number, ordinalize()));
  const Rule two = compose(digitsIn, accept("2"));
  return unionOf({
      // "1e" too, as some write it.
      erase(one) + insert("premier") + erase(er | accept("e") | accept("\xE1\xB5\x89")),
      erase(one) + insert("premiers") + erase(er + s),
      erase(one) + insert("première") + erase(re),
      erase(one) + insert("premières") + erase(re + s),
      erase(two) + insert("second") + erase(accept("nd") | accept("d") | accept("\xE1\xB5\x88") | accept("\xE2\x81\xBF\xE1\xB5\x88")),
      erase(two) + insert("seconde") + erase(accept("nde") | accept("de") | accept("\xE1\xB5\x88\xE1\xB5\x89") |
                                             accept("\xE2\x81\xBF\xE1\xB5\x88\xE1\xB5\x89")),
      erase(two) + insert("seconds") + erase(accept("nds") | accept("ds")),
      erase(two) + insert("secondes") + erase(accept("ndes") | accept("des") | accept("\xE1\xB5\x88\xE1\xB5\x89\xCB\xA2")),
      many + erase(e),
      many + insert("s") + erase(e + s),
  });
}

// "10°" is the tenth where it opens the text or follows a determiner (a temperature is written
// "10 °C" or "10°C"), as is "10º".
Rule signOrdinal(const Numbers& n) {
  const Rule mark = erase(accept("\xC2\xB0") | accept("\xC2\xBA"));
  return (compose(compose(n.wholeIn, difference(noLeadingZero(), accept("1"))), compose(n.number, ordinalize())) |
          cross("1", "premier")) +
         mark;
}

Rule ordinalClass(const Numbers& n) {
  const Rule reading = ordinalReading(n, n.wholeIn | romanNumerals()) | signOrdinal(n);
  return classToken("ordinal", field("integer", reading), false);
}

// "en 6° position", "de 2° année": an ordinal written with the degree sign before its noun (a
// lower-case word that is no preposition, article, pronoun, verb or adverb), cheaper than the
// angle the sign makes after a word ("à 45° pour").
Rule ordinalBeforeNounClass(const Numbers& n) {
  const Rule lower = byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF));
  Rule notNouns;
  for (const char* w : {"à", "au", "aux", "de", "des", "du", "en", "et", "ou", "sur", "sous", "pour", "par", "avec", "sans",
                        "dans", "vers", "entre", "chez", "contre", "environ", "env", "plus", "moins", "près", "pendant",
                        "depuis", "avant", "après", "selon", "dès", "puis", "mais", "donc", "car", "que", "qui", "est",
                        "sont", "était", "étaient", "sera", "seront", "a", "ont", "avait", "le", "la", "les", "un", "une",
                        "ce", "se", "ne", "pas", "il", "elle", "on", "nous", "vous", "ils", "elles", "soit", "max", "min",
                        "maximum", "minimum", "ni", "afin", "lorsque", "quand", "comme", "voire", "jusqu", "là", "ici",
                        "maxi", "mini", "sud", "nord", "est", "ouest", "celsius", "fahrenheit", "kelvin"}) {
    notNouns = notNouns | accept(w);
  }
  // Verb forms and adverbs, which no noun after an ordinal has.
  const Rule verbLike = star(lower) + unionOf({accept("ent"), accept("ez"), accept("ait"), accept("aient"), accept("ment")});
  const Rule noun = difference(difference(lower + plus(lower), notNouns), verbLike);
  return classToken("ordinal", field("integer", signOrdinal(n)), false) + space() +
         nameToken(weighted(optimize(noun), TokenWeights{}.word - 4));
}

// Words for large amounts written after a number ("0,2 million", "10 billions"), kept as
// written; "M" and "Md" before a currency sign.
Rule quantityWord() {
  std::vector<Rule> forms;
  for (const auto& [one, many] : kScales) {
    if (std::string(one) == "mille") continue;
    forms.push_back(accept(one));
    forms.push_back(accept(many));
  }
  return optimize(unionOf(forms));
}

Rule decimalBody(const Numbers& n, const Rule& sign) {
  return decimalFields(sign + n.cardinal, erase(",") + n.fraction, erase(plus(whitespaceChar())) + quantityWord());
}

// "3.2.0-beta", "1.0-rc2": a version's label after a hyphen is said without it.
Rule versionLabel(const Rule& part) { return cross("-", " ") + plus(byteRange('a', 'z')) + optional(insert(" ") + part); }

Rule decimalClass(const Numbers& n) {
  // Points between numbers that do not group thousands ("2.5", "3.2.1", "192.168.1.1") are
  // said "point"; a part with a leading zero or of four digits and more digit by digit.
  const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.number) |
                    compose((accept("0") + star(digit())) | repeat(digit(), 4, 20), n.digits);
  // "v2.0": a version's letter glued to it stays.
  const Rule letter = optional((accept("v") | accept("V")) + insert(" "));
  const Rule point = nameToken(letter + n.cardinal + plus(cross(".", " point ") + part) + optional(versionLabel(part)));
  return classToken("decimal", decimalBody(n, epsilon()), true) | weighted(point, 0.1f);
}
Rule negativeDecimalClass(const Numbers& n) { return classToken("decimal", decimalBody(n, sign()), true); }

// "Python 3.12", "Node 20.11", "version 2.1", "chapitre 4.1": after a version word, a product's
// name or a part of a text, numbers with points are a version or a section, never a date; each
// word before them costs a little less than a plain word.
Rule versionAfterName(const Numbers& n) {
  const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number) |
                    compose(accept("0") + repeat(digit(), 0, 2), n.digits);
  const Rule version = nameToken(part + plus(cross(".", " point ") + part) + optional(versionLabel(part)));
  Pairs words = {{"v", "v"}, {"V", "V"}};
  for (const char* w : {"version", "versions", "release", "patch", "build", "firmware", "noyau", "pilote", "logiciel",
                        "chapitre", "section", "article", "paragraphe", "étape", "salle", "bureau", "annexe", "point"}) {
    for (const auto& v : caseVariants(w)) words.emplace_back(v, v);
  }
  words.emplace_back("Étape", "Étape");
  Pairs links;
  // Also a verb between: "la version est 3.12".
  for (const char* w : {"à", "de", "vers", "et", "ou", "puis", "est", "sera", "était"}) links.emplace_back(w, w);
  const float word = TokenWeights{}.word - 5;
  const Rule name = nameToken(weighted(stringMap(words) | productName(), word));
  const Rule link = nameToken(weighted(stringMap(links), word)) + space();
  return name + space() + optional(link) + version + star(space() + link + version);
}

// "#4521": a number after a number sign, "numéro".
Rule numberSignClass(const Numbers& n) {
  return classToken("cardinal", field("integer", cross("#", "numéro ") + n.cardinal), false);
}

// "2" demi, "3" tiers, "4" quart, others as ordinals; `plural` for numerators from 2 up.
Rule denominator(const Numbers& n, bool plural) {
  if (n.denominators[plural]) return *n.denominators[plural];
  const std::string s = plural ? "s" : "";
  const Rule special = stringMap({{"2", "demi" + s}, {"3", "tiers"}, {"4", "quart" + s}});
  if (!n.ordinals) n.ordinals = compose(n.number, ordinalize());
  const Rule other = compose(difference(noLeadingZero(), anyOf("234")), *n.ordinals) + insert(s);
  n.denominators[plural] = optimize(special | other);
  return *n.denominators[plural];
}

Rule fractionBody(const Numbers& n) {
  const Rule slash = erase("/") | erase("\xE2\x81\x84");  // "/" and the fraction slash
  const Rule one = field("numerator", n.singular) + erase(slash) + sp() + field("denominator", denominator(n, false));
  const Rule many = field("numerator", n.plural) + erase(slash) + sp() + field("denominator", denominator(n, true));
  // Only the slash pairs a writer means as a fraction; a mark out of ten or twenty is "six sur
  // dix", "huit sur vingt" (a hundredth only after a word of marks, markAfterWordClass).
  static const Rule shape = optimize(compose(
      fractionShape(), difference(star(anyByte()), byteRange('2', '9') + (accept("/10") | accept("/20")))));
  const Rule simple = compose(shape, one | many);
  const Rule vulgar = vulgarFractions({{"½", "un", "demi"},          {"¼", "un", "quart"},          {"¾", "trois", "quarts"},
                                       {"⅓", "un", "tiers"},          {"⅔", "deux", "tiers"},        {"⅕", "un", "cinquième"},
                                       {"⅖", "deux", "cinquièmes"},   {"⅗", "trois", "cinquièmes"},  {"⅘", "quatre", "cinquièmes"},
                                       {"⅙", "un", "sixième"},        {"⅚", "cinq", "sixièmes"},     {"⅐", "un", "septième"},
                                       {"⅛", "un", "huitième"},       {"⅜", "trois", "huitièmes"},   {"⅝", "cinq", "huitièmes"},
                                       {"⅞", "sept", "huitièmes"},    {"⅑", "un", "neuvième"},       {"⅒", "un", "dixième"}});
  return mixedFraction(simple, vulgar, field("integer_part", n.cardinal) + sp(), erase(plus(whitespaceChar())),
                       optionalSpace());
}

// `body` is fractionBody's, built once for both.
Rule fractionClass(const Rule& body) { return classToken("fraction", body, true); }
Rule negativeFractionClass(const Rule& body) {
  return classToken("fraction", field("negative", minusWord("moins")) + sp() + body, true);
}

// --- date ----------------------------------------------------------------------------------

const std::array<const char*, 12> kMonths = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                             "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

Rule monthName() {
  const std::vector<std::vector<std::string>> abbreviations = {
      {"janv", "jan"}, {"févr", "fév", "fevr", "fev"}, {}, {"avr"}, {}, {},
      {"juil"}, {}, {"sept", "sep"}, {"oct"}, {"nov"}, {"déc", "dec"}};
  std::vector<Rule> months;
  for (size_t m = 0; m < 12; ++m) {
    std::vector<std::string> written = caseVariants(kMonths[m]);
    if (m == 1) written.push_back("fevrier");
    if (m == 7) written.push_back("aout");
    if (m == 11) written.push_back("decembre");
    std::vector<Rule> forms;
    for (const auto& w : written) forms.push_back(accept(w));
    for (const auto& a : abbreviations[m]) {
      for (const auto& v : caseVariants(a)) forms.push_back(accept(v) + accept("."));
    }
    // Upper case of the accented names: "FÉVRIER", "AOÛT", "DÉCEMBRE".
    if (m == 1) forms.push_back(accept("FÉVRIER"));
    if (m == 7) forms.push_back(accept("AOÛT"));
    if (m == 11) forms.push_back(accept("DÉCEMBRE"));
    months.push_back(compose(unionOf(forms), erase(star(anyByte())) + insert(kMonths[m])));
  }
  return optimize(unionOf(months));
}

std::string dayWords(uint64_t d) { return d == 1 ? "premier" : cardinalWords(d); }
std::string monthWord(uint64_t m) { return kMonths[m - 1]; }

Rule dateClass() {
  const Rule dayNumber = optimize(numberMap(1, 31, 0, dayWords) | numberMap(1, 9, 2, dayWords));
  const Rule first = cross("1", "premier") + erase(accept("er") | accept("\xE1\xB5\x89\xCA\xB3"));
  const Rule dayWritten = optimize(dayNumber | first);
  // Days of a list: "17-18-19 juin" (the dashes are not said), "1er et 2". Two days with a dash
  // are a range: "du 5-10 mai" is "du cinq au dix mai", never "cinq dix".
  const Rule listMark = erase(anyOf("-/") | accept("\xE2\x80\x93")) + sp();
  const Rule dayList = optimize(dayWritten | (dayWritten + erase("/") + sp() + dayWritten) |
                                (dayWritten + (cross("-", " au") | cross("\xE2\x80\x93", " au")) + sp() + dayWritten) |
                                (dayWritten + listMark + dayWritten + plus(listMark + dayWritten)));
  const Rule day = field("day", dayWritten);
  const Rule monthNumber = field("month", numberMap(1, 12, 0, monthWord) | numberMap(1, 9, 2, monthWord));
  const Rule year = field("year", numberMap(1000, 2999, 0, invariable));
  const Rule named = field("month", monthName());
  std::vector<Rule> numeric;
  for (const char* mark : {".", "/", "-"}) {
    // 02.03.2003, 2/3/2003, 02-03-2003
    numeric.push_back(day + erase(mark) + sp() + monthNumber + erase(mark) + sp() + year);
    // 31/12/99, 10.05.23: a year of two digits is said as its number. With dots only after a
    // day and a month of two digits: "Linux 1.1.22" is a version.
    const Rule shortYear = day + erase(mark) + sp() + monthNumber + erase(mark) + sp() +
                           field("year", numberMap(10, 99, 2, invariable));
    const Rule twoDigits = repeat(digit(), 2, 2);
    numeric.push_back(std::string_view(mark) != "."
                          ? shortYear
                          : compose(twoDigits + accept(".") + twoDigits + accept(".") + twoDigits, shortYear));
  }
  // 17.06, 17/06: a day and month of two digits each, without a year ("2.05" stays a number).
  // With a slash, "11/12" is a fraction: a date has a leading zero or a day past the month's
  // number ("05/11", "25/12").
  // One table of every such date, read whole before its words are written: a union of one branch
  // a day kept a way alive for each day a number's first digit could begin.
  Pairs slashedDates;
  const auto two = [](uint64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (uint64_t d = 1; d <= 31; ++d) {
    // Months 01-09 have their zero; 10-12 after a day below ten or past the month.
    for (uint64_t m = 1; m <= 12; ++m) {
      if (m >= 10 && d >= 10 && m >= d) continue;
      slashedDates.emplace_back(two(d) + "/" + two(m), "day: \"" + dayWords(d) + "\" month: \"" + monthWord(m) + "\"");
    }
  }
  const Rule slashed = stringMap(slashedDates);
  const Rule twoDigits = (field("day", numberMap(1, 31, 2, dayWords)) + erase(".") + sp() +
                          field("month", numberMap(1, 12, 2, monthWord))) |
                         slashed;
  const Rule body = unionOf({
      unionOf(numeric),
      twoDigits,
      // 10 mars 2023, 1er janvier, les 17-18-19 juin
      field("day", dayList) + space() + named + optional(space() + year),
      // févr. 2020
      named + space() + year,
      // 2003-03-02: written year first; the verbalizer says the day first.
      year + erase("-") + sp() + field("month", numberMap(1, 12, 2, monthWord)) + erase("-") + sp() +
          field("day", numberMap(1, 31, 2, dayWords)),
  });
  return classToken("date", optimize(body), false);
}

// --- time ----------------------------------------------------------------------------------

Pairs timeZones() {
  Pairs zones;
  for (const char* z : {"UTC", "GMT", "CET", "CEST", "HNE", "EST", "PST"}) zones.emplace_back(z, spacedLetters(z));
  return zones;
}

// "(UTC+1)", "GMT-5" apart from a time: the zone and its offset.
Rule zoneWithOffset() { return nameToken(stringMap(timeZones()) + zoneOffset("plus", "moins", cardinalWords)); }

Rule timeClass() {
  const auto hourWord = [](uint64_t h) { return feminine(cardinalWords(h)); };
  const auto hours = field("hours", numberMap(0, 24, 0, hourWord) | numberMap(0, 9, 2, hourWord));
  const auto minuteWord = [](uint64_t m) { return feminine(cardinalWords(m)); };
  const Rule minutes = field("minutes", numberMap(1, 59, 2, minuteWord));
  const Rule seconds = field("seconds", numberMap(0, 59, 2, minuteWord));
  const Rule colon = erase(":");
  const Rule h = optionalSpace() + erase(accept("h") | accept("H")) + optionalSpace();
  const Rule zone = optional(space() + field("zone", stringMap(timeZones()) + optional(zoneOffset("plus", "moins", cardinalWords))));
  const Rule body = unionOf({
      // 14h30, 14 h 30, 14h, 8H05
      hours + h + optional((sp() + minutes) | erase("00")),
      // 14:30, 14:30:15, 14:00
      // "7:30 h"
      hours + colon + sp() + minutes + optional(optionalSpace() + erase(accept("h"))),
      hours + erase(":00"),
      hours + colon + sp() + field("minutes", numberMap(0, 59, 2, minuteWord)) + colon + sp() + seconds,
  });
  // 12-hour times: "10 am" dix heures du matin, "7:30 pm" sept heures trente du soir.
  std::vector<Rule> twelveHour;
  const Rule am = unionOf({accept("am"), accept("AM"), accept("a.m."), accept("A.M.")});
  const Rule pm = unionOf({accept("pm"), accept("PM"), accept("p.m."), accept("P.M.")});
  for (uint64_t hour = 1; hour <= 12; ++hour) {
    const Rule written = numberMap(hour, hour, 0, hourWord) | numberMap(hour, hour, 2, hourWord);
    const char* evening = hour >= 6 && hour < 12 ? "du soir" : "de l'après-midi";
    const Rule suffix = compose(am, erase(star(anyByte())) + insert("du matin")) |
                        compose(pm, erase(star(anyByte())) + insert(evening));
    twelveHour.push_back(field("hours", written) + optional(colon + sp() + minutes) + optionalSpace() + sp() +
                         field("suffix", suffix));
  }
  return classToken("time", optimize((body | unionOf(twelveHour)) + zone), true);
}

// The second number of a ratio: up to five digits or thousands in groups, decimals said with
// "virgule" ("2,5" deux virgule cinq).
Rule ratioSide(const Numbers& n) {
  const Rule whole = compose((nonZeroDigit() + repeat(digit(), 0, 4)) |
                                 (nonZeroDigit() + repeat(digit(), 0, 2) + plus(accept(" ") + digit() + digit() + digit())),
                             n.cardinal);
  return whole + optional(cross(",", " virgule ") + compose(repeat(digit(), 1, 2), n.fraction));
}

// Two numbers with a colon that are no time of day: "en 48:30" minutes and seconds of a span
// ("quarante-huit minutes et trente secondes"; from 25 up, or any with "min" after), and "3:1",
// "16:9", "98:87", "1:1000" a score or a ratio, "à" between them.
Rule colonNumbersClass(const Numbers& n) {
  const auto counted = [](const char* one, const char* many) {
    return [=](uint64_t v) { return feminine(cardinalWords(v)) + " " + (v == 1 ? one : many); };
  };
  const Rule span = minutesAndSecondsSpan(counted("minute", "minutes"), counted("seconde", "secondes"), "et",
                                          optionalSpace(), {"minutes", "minute", "min"});
  // "1,5:1", "2,39:1": a first number with decimals is no hour.
  const Rule side = numberMap(0, 999, 0, cardinalWords);
  const Rule decimalSide = compose(nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 1, 2), ratioSide(n));
  const Rule notMinutes = digit() | (byteRange('6', '9') + digit()) | (nonZeroDigit() + digit() + repeat(digit(), 1, 2));
  // "1:2,5", "1:100 000": one digit with decimals or thousands in groups (by any space) are no
  // minutes either.
  const Rule blank = accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF");
  const Rule wider = compose(digit() + accept(",") + repeat(digit(), 1, 2), ratioSide(n)) |
                     compose(nonZeroDigit() + repeat(digit(), 0, 2) + plus(blank + digit() + digit() + digit()), n.cardinal);
  return nameToken(optimize(span | (side + cross(":", " à ") + (compose(notMinutes, n.number | cross("0", "zéro")) | wider)) |
                            (decimalSide + cross(":", " à ") + ratioSide(n))));
}

// Spans written like times, every part said with its unit, a part of zero left out: "cinquante-deux
// minutes quatorze", "une heure trois minutes dix secondes", "00:12:45" douze minutes
// quarante-cinq secondes.
struct SpanReadings {
  Rule minutesSeconds;
  Rule hoursMinutesSeconds;
  Rule plain;    // "quarante-sept trente": after "la minute"
  Rule seconds;  // "05" zéro cinq
};

SpanReadings spanReadings() {
  const auto counted = [](uint64_t from, uint64_t to, int width, const char* one, const char* many) {
    return numberMap(from, to, width,
                     [=](uint64_t v) { return feminine(cardinalWords(v)) + " " + (v == 1 ? one : many); });
  };
  const Rule zeroLead = erase(accept("0") | accept("00"));
  const Rule sp = insert(" ");
  SpanReadings out;
  out.seconds = numberMap(0, 59, 2, [](uint64_t v) { return v < 10 ? "zéro " + cardinalWords(v) : cardinalWords(v); });
  const Rule minutes = counted(1, 199, 0, "minute", "minutes") | counted(1, 9, 2, "minute", "minutes");
  const Rule secondPart = erase(":") + counted(1, 59, 2, "seconde", "secondes");
  out.minutesSeconds = optimize((minutes + (erase(":00") | (erase(":") + sp + out.seconds))) | (zeroLead + secondPart));
  const Rule hours = counted(1, 99, 0, "heure", "heures") | counted(1, 9, 2, "heure", "heures");
  const Rule minutePart = erase(":") + counted(1, 59, 2, "minute", "minutes");
  out.hoursMinutesSeconds =
      optimize((hours + ((sp + minutePart) | erase(":00")) + ((sp + secondPart) | erase(":00"))) |
               (zeroLead + minutePart + ((sp + secondPart) | erase(":00"))) | (zeroLead + erase(":00") + secondPart));
  out.plain = optimize((numberMap(0, 199, 0, cardinalWords) | numberMap(0, 9, 2, cardinalWords)) + cross(":", " ") +
                       out.seconds);
  return out;
}

// "HCl 1 M", "0,1 M NaOH": molar beside a chemical formula.
Rule molarityClass(const Numbers& n) {
  const Rule amount = compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2)), n.cardinal) +
                      optional(cross(",", " virgule ") + compose(repeat(digit(), 1, 3), n.fraction));
  return molarBesideFormula(amount, "molaire");
}

// "1:42,6", "13:05,62": a race's time with tenths or hundredths, never a time of day or a ratio
// ("une minute quarante-deux virgule six"); "5'30/km", "5:30 min/km", "3'50\"/km" a pace.
Rule raceTimeClass(const SpanReadings& spans, const Numbers& small) {
  const auto counted = [](uint64_t v) { return feminine(cardinalWords(v)) + (v == 1 ? " minute" : " minutes"); };
  const Rule minutes = numberMap(1, 199, 0, counted) | numberMap(1, 9, 2, counted);
  const Rule fraction = cross(",", " virgule ") + compose(repeat(digit(), 1, 3), small.fraction);
  // "0:45,2": seconds alone, "quarante-cinq virgule deux secondes".
  const Rule secondsAlone = erase(accept("0:") | accept("00:")) + numberMap(0, 59, 2, cardinalWords) + fraction +
                            insert(" secondes");
  // "1:58:07,43": with hours before them (no clock writes hundredths either).
  const auto countedAs = [](const char* one, const char* many) {
    return [=](uint64_t v) { return feminine(cardinalWords(v)) + " " + (v == 1 ? one : many); };
  };
  const Rule hours = numberMap(1, 99, 0, countedAs("heure", "heures")) | numberMap(1, 9, 2, countedAs("heure", "heures"));
  const Rule hourMinutes = (cross(":", " ") + numberMap(1, 59, 2, countedAs("minute", "minutes"))) | erase(":00");
  const Rule fractional = ((hours + hourMinutes) | minutes) + cross(":", " ") + spans.seconds + fraction;
  const Rule prime = accept("'") | accept("\xE2\x80\xB2") | accept("\xE2\x80\x99");
  const Rule doublePrime = accept("\"") | accept("\xE2\x80\xB3") | accept("''");
  const Rule primed =
      compose(repeat(digit(), 1, 3) + erase(prime) + insert(":") + digit() + digit(), spans.minutesSeconds);
  // "48'02\"": both parts counted, "quarante-huit minutes deux secondes".
  const Rule countedSeconds = (erase(":") + insert(" ") + numberMap(1, 59, 2, countedAs("seconde", "secondes"))) | erase(":00");
  const Rule primedWithSeconds =
      compose(repeat(digit(), 1, 3) + erase(prime) + insert(":") + digit() + digit() + erase(doublePrime),
              (numberMap(1, 199, 0, countedAs("minute", "minutes")) + countedSeconds) |
                  (erase("0") + erase(":") + numberMap(1, 59, 2, countedAs("seconde", "secondes"))));
  const Rule perKilometre = optionalSpace() + erase(optional(accept("min")) + accept("/km")) + insert(" au kilomètre");
  return classToken("cardinal",
                    field("integer", optimize(fractional | secondsAlone | (primedWithSeconds + optional(perKilometre)) |
                                              ((spans.minutesSeconds | primed) + perKilometre))),
                    false);
}

// A span after a word of sport, media or work ("temps : 12:45", "durée de 1:02:33", "toutes les
// 1:50"), in square brackets or around h:mm:ss in round ones ("[12:45]", "(1:02:33)"), after "la
// minute" (said as numbers). Words of starts and departures are no such words: their times are
// times of day.
Rule spanAfterWord(const SpanReadings& spans) {
  Rule cues;
  for (const char* w :
       {"temps",   "chrono",   "chronomètre",   "durée",          "tour",   "record",  "split",   "allure",   "rythme",
        "passage", "morceau",  "titre",         "piste",          "vidéo",  "épisode", "podcast", "minuteur", "course",
        "étape",   "marathon", "semi-marathon", "enregistrement", "toutes", "tous",    "duré",
        "planche", "gainage",  "apnée",         "infusion",       "extraction", "chronométrage"}) {
    for (const auto& v : caseVariants(w)) cues = cues | accept(v);
  }
  // Words of lengths: "le morceau dure 3:45" trois minutes quarante-cinq; from 25 minutes up the
  // span reads as it does without them ("dure 26:30" vingt-six minutes et trente secondes).
  Rule lengthCues;
  Rule lasting;
  for (const char* w : {"dure", "durent", "durait", "duraient", "durera", "durer", "dura", "duré"}) {
    for (const auto& v : caseVariants(w)) lasting = lasting | accept(v);
  }
  for (const char* w : {"album", "chapitre", "clip", "speedrun", "cuisson", "extrait", "bande-annonce"}) {
    for (const auto& v : caseVariants(w)) lengthCues = lengthCues | accept(v);
  }
  lengthCues = lengthCues | lasting;
  // What lasts hours, not minutes: "le film dure 2:14" deux heures quatorze.
  Rule longThings;
  for (const char* w : {"film", "films", "long-métrage", "spectacle", "concert", "opéra", "match", "vol", "trajet",
                        "voyage", "traversée", "randonnée", "séance", "cérémonie", "pièce", "représentation"}) {
    for (const auto& v : caseVariants(w)) longThings = longThings | accept(v);
  }
  // (No calls nor breaks, and no "de" or "à" alone: "appel à 10:00", "pause de 12:30 à 13:30" are
  // times of day.)
  Rule links, second;
  for (const char* w : {"en", "est", "était", "a", "les", "sur", "final", "total", "officiel", "environ", "seulement",
                        "exactement", "précisément", "entier", "complet", "désormais", "maintenant", "aujourd’hui",
                        "bien", "pile", "tout", "juste",
                        // What a display shows or a task takes: "le chrono affichait 3:45", "la cuisson prend 3:29".
                        "affiche", "affichait", "affichaient", "indique", "indiquait", "marque", "marquait", "montre",
                        "montrait", "prend", "prenait", "prendra", "pris", "met", "mettait", "mis", "tenu", "tient",
                        "tenait", "fait", "faisait", "bouclé", "réalisé", "signé"}) {
    links = links | accept(w);
  }
  for (const char* w : {"de", "à", "d’environ", "d'environ"}) second = second | accept(w);
  // "temps : 12:45": the colon after a space costs what a mark does.
  links = weighted(optimize(links), TokenWeights{}.word) | weighted(accept(":"), TokenWeights{}.punct);
  const Rule linked = optional(nameToken(links) + space() +
                               optional(nameToken(links | weighted(optimize(second), TokenWeights{}.word)) + space()));
  // Cheaper than a word glued to an opening bracket ("(tour").
  const float cheap = TokenWeights{}.word - 5;
  const auto number = [](const Rule& reading) { return classToken("cardinal", field("integer", reading), false); };
  const Rule counted = spans.minutesSeconds | spans.hoursMinutesSeconds;
  const Rule bracketed =
      (accept("[") + counted + accept("]")) | (accept("(") + spans.hoursMinutesSeconds + accept(")"));
  // After a clue the span may stand in brackets of either kind.
  // In round ones minutes from 25 up are read as elsewhere in brackets ("(40:19)" quarante minutes
  // et dix-neuf secondes).
  const Rule under25 = (digit() | (anyOf("01") + digit()) | (accept("2") + anyOf("01234"))) + accept(":") + digit() + digit();
  const Rule cuedInBrackets = (accept("(") + (compose(under25, spans.minutesSeconds) | spans.hoursMinutesSeconds) + accept(")")) |
                              (accept("[") + counted + accept("]"));
  const Rule lengths = compose(under25, spans.minutesSeconds) | spans.hoursMinutesSeconds;
  // "00:12:34:10": a video's timecode, every pair said as a number ("zéro zéro douze trente-quatre dix").
  const Rule pair = numberMap(0, 99, 2, [](uint64_t v) {
    return v == 0 ? std::string("zéro zéro") : v < 10 ? "zéro " + cardinalWords(v) : cardinalWords(v);
  });
  // "+2:15" on a time account: plus deux heures quinze; "0:45" quarante-cinq minutes.
  const Rule sign = cross("+", "plus ") | cross("-", "moins ") | cross("\xE2\x88\x92", "moins ");
  const Rule quarter = numberMap(1, 59, 2, cardinalWords);
  const Rule hoursMinutes =
      numberMap(1, 99, 0, [](uint64_t v) { return v == 1 ? std::string("une heure") : cardinalWords(v) + " heures"; }) +
      (erase(":00") | (cross(":", " ") + quarter));
  const Rule minutesAlone = erase("0:") + numberMap(1, 59, 2, [](uint64_t v) {
                              return v == 1 ? std::string("une minute") : feminine(cardinalWords(v)) + " minutes";
                            });
  // "5:00 h", "0:39 h": hours and minutes before the hour's "h" are a span ("cinq heures",
  // "trente-neuf minutes"); with minutes and an hour the time of day reads the same words.
  const Rule hourMark = erase(optionalSpace() + accept("h"));
  const Rule wholeHours = numberMap(1, 99, 0, [](uint64_t v) { return feminine(cardinalWords(v)) + (v == 1 ? " heure" : " heures"); }) +
                          erase(":00");
  // "la posture de l’arbre 1:30", "la planche latérale 0:45": a pose held, up to two words naming
  // it between, minutes and seconds.
  Rule holds;
  for (const char* w : {"posture", "postures", "asana", "asanas", "planche", "planches", "gainage", "chaise", "squat"}) {
    for (const auto& v : caseVariants(w)) holds = holds | accept(v);
  }
  const Rule letters = byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF));
  const Rule elided = optional(anyOf("ldLD") + (accept("’") | accept("'")));
  const Rule nameWord = nameToken(weighted(elided + plus(letters), TokenWeights{}.word)) + space();
  // "Face A : 21:34", "piste 3 : 4:12", "tour 2 : 1:45": a side, track or lap named between the
  // word and its span ("face" and "côté" only so); as cheap as a number read alone.
  Rule sides = cues;
  for (const char* w : {"face", "faces", "côté", "chapitre", "track"}) {
    for (const auto& v : caseVariants(w)) sides = sides | accept(v);
  }
  const Rule sideName = sideOrTrackName(numberMap(1, 99, 0, cardinalWords));
  // The span already says its minutes: a minute's sign after it ("Face A : 21:34 min") goes unsaid.
  const Rule minuteSign = optional(optionalSpace() + erase(accept("min") | accept("mn") | accept("minutes")));
  const Rule named = nameToken(weighted(optimize(sides), cheap)) + space() +
                     nameToken(weighted(optimize(sideName), TokenWeights{}.adjacent)) + space() + linked +
                     (number(optimize(spans.minutesSeconds + minuteSign)) |
                      number(optimize(spans.hoursMinutesSeconds)) | nameToken(optimize(cuedInBrackets)));
  return nameToken(optimize(pair + repeat(cross(":", " ") + pair, 3, 3))) | named |
         (nameToken(weighted(optimize(holds), cheap)) + space() + repeat(nameWord, 0, 2) +
          number(optimize(compose(under25, spans.minutesSeconds)))) |
         nameToken(optimize((sign + hoursMinutes + optional(hourMark)) | (minutesAlone + optional(hourMark)) |
                            (wholeHours + hourMark))) |
         (nameToken(weighted(optimize(cues) + optional(accept(":")), cheap)) + space() + linked +
          (number(optimize(counted)) | nameToken(optimize(cuedInBrackets)))) |
         (nameToken(weighted(optimize(lengthCues), cheap)) + space() + linked +
          (number(optimize(lengths)) | nameToken(optimize(cuedInBrackets)))) |
         (nameToken(weighted(optimize(longThings), cheap)) + space() +
          optional(nameToken(weighted(accept("a") | accept("avait"), TokenWeights{}.word)) + space()) +
          nameToken(weighted(optimize(lasting), cheap)) + space() + linked +
          nameToken(compose(digit() + accept(":") + digit() + digit() + optional(optionalSpace() + accept("h")),
                            ((hoursMinutes | minutesAlone) + optional(hourMark))))) |
         (nameToken(weighted(accept("minute") | accept("Minute"), cheap)) + space() + number(spans.plain)) |
         nameToken(optimize(bracketed));
}

// --- money ---------------------------------------------------------------------------------

struct Currency {
  std::vector<std::string> before;  // written before the amount ("$")
  std::vector<std::string> after;   // written after it ("€", "EUR")
  const char* one;                  // "euro"
  const char* many;                 // "euros"
  const char* ofMany;               // after millions: "d'euros"
  bool feminine;                    // "une livre"
  const char* minorOne;             // "centime"
  const char* minorMany;
};

std::vector<Currency> currencies() {
  const std::string euro = "\xE2\x82\xAC", pound = "\xC2\xA3", yen = "\xC2\xA5";
  return {
      {{euro, "EUR"}, {euro, "EUR"}, "euro", "euros", "d'euros", false, "centime", "centimes"},
      {{"$", "US$", "USD"}, {"$", "USD", "US$"}, "dollar", "dollars", "de dollars", false, "cent", "cents"},
      {{"CA$", "CAD"},
       {"CAD", "$CA", "$ CA"},
       "dollar canadien",
       "dollars canadiens",
       "de dollars canadiens",
       false,
       "cent",
       "cents"},
      {{pound, "GBP"}, {pound, "GBP"}, "livre", "livres", "de livres", true, "penny", "pence"},
      {{yen, "JPY"}, {yen, "JPY"}, "yen", "yens", "de yens", false, "sen", "sen"},
      {{"CHF"}, {"CHF", "FS"}, "franc suisse", "francs suisses", "de francs suisses", false, "centime", "centimes"},
      {{"\xE2\x82\xB9", "INR"}, {"\xE2\x82\xB9", "INR"}, "roupie", "roupies", "de roupies", true, "paisa", "paise"},
      {{"CNY"}, {"CNY"}, "yuan", "yuans", "de yuans", false, "fen", "fen"},
      // The French franc, in old prices and on coins ("5 F Semeuse", "100 FF").
      {{}, {"F", "FF", "FRF"}, "franc", "francs", "de francs", false, "centime", "centimes"},
  };
}

// "5 millions €" and "5 M€": the amount says its scale word.
Rule largeAmount(const Numbers& n, const Rule& sign) {
  const Rule scaleWord = unionOf({accept("millions"), accept("million"), accept("milliards"), accept("milliard"),
                                  accept("billions"), accept("billion")});
  // Abbreviations agree with the amount: "1 Md€" un milliard, "2 Md€" deux milliards; "40 k€"
  // quarante mille.
  const auto abbreviated = [](const std::string& s) {
    // For a singular amount, "1 k€" reads better as "mille euros" below.
    const Rule thousand = weighted(stringMap({{"k", "mille"}, {"K", "mille"}}), s.empty() ? 0.01f : 0.0f);
    return thousand | stringMap({{"M", "million" + s}, {"Md", "milliard" + s}, {"Mds", "milliard" + s},
                                 {"Mrd", "milliard" + s}, {"Mrds", "milliard" + s}});
  };
  const auto quantity = [&](const std::string& s) {
    return sp() + field("quantity", (erase(plus(whitespaceChar())) + scaleWord) | (optionalSpace() + abbreviated(s)));
  };
  // "1 k€" is "mille euros".
  const Rule oneThousand = field("integer_part", sign + cross("1", "mille") + optionalSpace() + erase(anyOf("kK")));
  return (field("integer_part", sign + n.amountSingular) + quantity("")) |
         (field("integer_part", sign + n.amountPlural) + quantity("s")) | oneThousand;
}

// The classifier writes the amount as plain words and the currency by its singular name,
// where the sign is read (before or after the amount); the verbalizer reads the currency first
// (the driver's field orders bring it there), says it after the amount and makes it agree:
// "un euro", "deux euros", "un million d'euros", "une livre".
// `sign` goes into the first amount field when the sign stands next to the number ("-5 €"),
// `lead` is read before a currency written first ("-€5") and `signLater` then marks the amount.
Rule moneyBody(const Numbers& n, const Rule& sign, const Rule& lead, const Rule& signLater) {
  // Minor units: two digits, or one in tenths ("5,5 €").
  std::vector<std::pair<std::string, std::string>> minorPairs;
  for (uint64_t v = 1; v <= 99; ++v) {
    minorPairs.emplace_back(after(v < 10 ? "0" : "", std::to_string(v)), cardinalWords(v));
    if (v % 10 == 0) minorPairs.emplace_back(std::to_string(v / 10), cardinalWords(v));
  }
  const Rule minorReading = optimize(stringMap(minorPairs));
  // "90.–", "45.-": a round amount as the Swiss write it.
  const Rule noMinor =
      erase(",00") | erase(".00") | erase(",-") | erase(",\xE2\x80\x93") | erase(".-") | erase(".\xE2\x80\x93");
  const Rule sep = erase(accept(",") | accept("."));
  const Rule gap = optionalSpace() + sp();
  const Rule positive = compose(n.wholeIn, n.number);
  const auto amount = [&](const Rule& s) {
    const Rule minor = sep + sp() + field("fractional_part", minorReading);
    // "0,50 €": the cents alone.
    return optimize((field("integer_part", s + n.cardinal) + optional(noMinor | minor)) |
                    (erase("0") + sep + field("fractional_part", s + minorReading)) | largeAmount(n, s));
  };
  std::vector<std::pair<std::string, std::string>> before, behind;
  for (const auto& c : currencies()) {
    for (const auto& b : c.before) before.emplace_back(b, c.one);
    for (const auto& a : c.after) behind.emplace_back(a, c.one);
  }
  const auto currency = [](const std::vector<std::pair<std::string, std::string>>& pairs) {
    return field("currency_maj", stringMap(pairs));
  };
  // A sign written first is the English way, and so are its numbers: "$1,500" mille cinq cents,
  // "$2,499.99" with its cents after a point.
  const Rule englishWhole = field("integer_part", signLater + compose(groupedDigits(","), n.number));
  const Rule englishAmount =
      englishWhole +
      optional(erase(".00") | (erase(".") + sp() + field("fractional_part", compose(digit() + digit(), minorReading))));
  // "$20 USD", "$4,500 CAD": a sign and a code around one amount; the code says which currency.
  Pairs codes;
  std::vector<Rule> signs;
  for (const auto& c : currencies()) {
    for (const auto& a : c.after) {
      if (std::all_of(a.begin(), a.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) codes.emplace_back(a, c.one);
    }
    for (const auto& b : c.before) {
      if (!std::all_of(b.begin(), b.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) signs.push_back(erase(b));
    }
  }
  // "$450 dollars": a sign and the currency's name after the amount, read once too.
  for (const auto& c : currencies()) {
    if (c.before.empty()) continue;
    codes.emplace_back(c.one, c.one);
    codes.emplace_back(c.many, c.one);
  }
  const Rule signAndCode = lead + optimize(unionOf(signs)) + optionalSpace() + (amount(signLater) | englishAmount) +
                           erase(plus(whitespaceChar())) + sp() + currency(codes);
  // "2€50": the sign between the whole amount and its cents.
  const Rule between = field("integer_part", sign + positive) + gap + currency(behind) + sp() +
                       field("fractional_part", compose(digit() + digit(), minorReading));
  return (amount(sign) + gap + currency(behind)) |
         (lead + currency(before) + gap + (amount(signLater) | englishAmount)) | between | signAndCode;
}

// The units of the table that may follow a "/", in the singular.
const Pairs& rateUnitNames();

// "€/mois": the rate's unit follows as a word of its own ("euros par mois"); "€/100 g": so much
// per a number of a unit, in the plural ("par cent grammes").
Rule perUnit(const Numbers& n) {
  const Rule unit = stringMap({{"an", "an"},         {"mois", "mois"},           {"jour", "jour"},
                               {"j", "jour"},         {"semaine", "semaine"},     {"nuit", "nuit"},
                               {"h", "heure"},        {"heure", "heure"},         {"personne", "personne"},
                               {"pers.", "personne"}, {"kg", "kilogramme"},       {"g", "gramme"},
                               {"l", "litre"},        {"L", "litre"},             {"litre", "litre"},
                               {"km", "kilomètre"},   {"m\xC2\xB2", "mètre carré"}, {"m2", "mètre carré"},
                               {"kWh", "kilowattheure"}, {"min", "minute"},       {"mot", "mot"},
                               {"page", "page"},      {"unité", "unité"},         {"action", "action"}});
  const Rule counted = stringMap({{"kg", "kilogrammes"}, {"g", "grammes"}, {"l", "litres"}, {"L", "litres"},
                                  {"ml", "millilitres"}, {"km", "kilomètres"}, {"m\xC2\xB2", "mètres carrés"},
                                  {"kWh", "kilowattheures"}, {"mots", "mots"}});
  const Rule count = compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.number);
  // Any other unit of the table: "390 €/t" euros par tonne, "280 €/m³", "40 €/ha".
  const Pairs& others = rateUnitNames();
  const Rule other = compose(difference(inputSide(stringMap(others)), inputSide(unit)), stringMap(others));
  // "4,99 € / kg": a base price, the slash spaced; "12 €/m²/mois": a second rate after the first.
  const Rule spaced = erase(plus(whitespaceChar()));
  const Rule slash = cross("/", "par ") | (spaced + cross("/", "par ") + spaced);
  const Rule time = stringMap({{"an", "an"},     {"mois", "mois"},   {"jour", "jour"},         {"j", "jour"},
                               {"semaine", "semaine"}, {"nuit", "nuit"}, {"h", "heure"}, {"personne", "personne"},
                               {"pers.", "personne"}});
  // "95 €/couvert", "25 €/séance": any other noun after the slash, said as written.
  const Rule lower = byteRange('a', 'z') | (accept("\xC3") + byteRange(0xA0, 0xBF));
  const Rule noun = difference(repeat(lower, 3, 3) + star(lower), inputSide(unit | stringMap(others)));
  return optional(insert(" ") + nameToken(slash + (unit | other | noun | (count + optionalSpace() + sp() + counted)) +
                                          optional(cross("/", " par ") + time)));
}

// "1,739 €/l": a price of a fuel or a rate, more precise than its cents, is a decimal amount, the
// currency singular below two as a unit is ("un virgule sept cent trente-neuf euro"); never a
// decimal glued to a price of its last digits. Said whole here, the currency agreeing already.
Rule finePriceClass(const Numbers& n) {
  Pairs one, many;
  for (const auto& c : currencies()) {
    for (const auto& a : c.after) {
      one.emplace_back(a, c.one);
      many.emplace_back(a, c.many);
    }
  }
  const Rule decimals = cross(",", " virgule ") + compose(repeat(digit(), 3, 6), n.fraction);
  const Rule gap = optionalSpace() + insert(" ");
  return nameToken((n.singular + decimals + gap + stringMap(one)) | (n.plural + decimals + gap + stringMap(many)));
}

Rule moneyClass(const Numbers& n) {
  return (classToken("money", optimize(moneyBody(n, epsilon(), epsilon(), epsilon())), false) | optimize(finePriceClass(n))) + perUnit(n);
}
// "-5 €", "-€5", and "+5 €", "±5 €": the sign said before the amount.
Rule signedMoneyClass(const Numbers& n) {
  std::vector<Rule> bodies;
  for (const auto& [mark, said] : std::vector<std::pair<Rule, std::string>>{
           {minusMark(), "moins "}, {erase("+"), "plus "}, {erase("\xC2\xB1"), "plus ou moins "}}) {
    bodies.push_back(moneyBody(n, mark + insert(said), mark, insert(said)));
  }
  return classToken("money", optimize(unionOf(bodies)), false) + perUnit(n);
}

// The money fields of one currency in spoken order, the currency agreeing with the amount.
Rule verbalizeMoney(const Currency& c) {
  const Rule v = fieldValue();
  const Rule sign = optional(accept("moins ") | accept("plus ") | accept("plus ou moins "));
  const Rule one = optional(accept("d'") | accept("D'")) + sign + (accept("un") | accept("zéro"));
  const Rule scaleNoun = unionOf({accept("million"), accept("millions"), accept("milliard"), accept("milliards"),
                                  accept("billion"), accept("billions")});
  const Rule scaled = star(difference(anyByte(), accept("\""))) + accept(" ") + scaleNoun;
  const Rule other = difference(v, one | scaled);
  const Rule agree = c.feminine ? feminize() : star(anyByte());
  const auto then = [](const char* word) { return insert(after(" ", word)); };
  const Rule integer = (verbalizeField("integer_part", compose(one, agree)) + then(c.one)) |
                       (verbalizeField("integer_part", scaled) + then(c.ofMany)) |
                       (verbalizeField("integer_part", compose(other, agree)) + then(c.many)) |
                       (verbalizeField("integer_part", v) + sp() +
                        ((verbalizeField("quantity", accept("mille")) + then(c.many)) |
                         (verbalizeField("quantity", difference(v, accept("mille"))) + then(c.ofMany))));
  const Rule minorOne = sign + accept("un");
  const Rule minor = (verbalizeField("fractional_part", minorOne) + then(c.minorOne)) |
                     (verbalizeField("fractional_part", difference(v, minorOne)) + then(c.minorMany));
  const Rule amount = (integer + optional(sp() + minor)) | minor;
  const Rule name = verbalizeField("currency_maj", erase(c.one));
  return name + amount;
}

// --- measure -------------------------------------------------------------------------------

struct Unit {
  std::vector<std::string> written;
  const char* one;
  const char* many;
  bool feminine;  // "une tonne"
};

std::vector<Unit> units() {
  const std::string micro1 = "\xC2\xB5", micro2 = "\xCE\xBC", deg = "\xC2\xB0", sq = "\xC2\xB2", cube = "\xC2\xB3";
  return {
      {{"mm"}, "millimètre", "millimètres", false},
      {{"cm"}, "centimètre", "centimètres", false},
      {{"dm"}, "décimètre", "décimètres", false},
      {{"m"}, "mètre", "mètres", false},
      {{"km"}, "kilomètre", "kilomètres", false},
      {{micro1 + "m", micro2 + "m"}, "micromètre", "micromètres", false},
      {{"nm"}, "nanomètre", "nanomètres", false},
      {{"mg"}, "milligramme", "milligrammes", false},
      {{micro1 + "g", micro2 + "g"}, "microgramme", "microgrammes", false},
      {{"g"}, "gramme", "grammes", false},
      {{"kg"}, "kilogramme", "kilogrammes", false},
      {{"t"}, "tonne", "tonnes", true},
      {{"ml", "mL"}, "millilitre", "millilitres", false},
      {{"cl", "cL"}, "centilitre", "centilitres", false},
      {{"dl", "dL"}, "décilitre", "décilitres", false},
      {{"l", "L"}, "litre", "litres", false},
      {{"hl", "hL"}, "hectolitre", "hectolitres", false},
      {{"m" + sq, "m2"}, "mètre carré", "mètres carrés", false},
      {{"km" + sq, "km2"}, "kilomètre carré", "kilomètres carrés", false},
      {{"cm" + sq, "cm2"}, "centimètre carré", "centimètres carrés", false},
      {{"mm" + sq, "mm2"}, "millimètre carré", "millimètres carrés", false},
      {{"m" + cube, "m3"}, "mètre cube", "mètres cubes", false},
      {{"cm" + cube, "cm3"}, "centimètre cube", "centimètres cubes", false},
      {{"mm" + cube, "mm3"}, "millimètre cube", "millimètres cubes", false},
      {{"dm" + sq, "dm2"}, "décimètre carré", "décimètres carrés", false},
      {{"dm" + cube, "dm3"}, "décimètre cube", "décimètres cubes", false},
      {{"km" + cube, "km3"}, "kilomètre cube", "kilomètres cubes", false},
      // The hecto and deca metres, in all their powers.
      {{"hm"}, "hectomètre", "hectomètres", false},
      {{"hm" + sq, "hm2"}, "hectomètre carré", "hectomètres carrés", false},
      {{"hm" + cube, "hm3"}, "hectomètre cube", "hectomètres cubes", false},
      {{"dam"}, "décamètre", "décamètres", false},
      {{"dam" + sq, "dam2"}, "décamètre carré", "décamètres carrés", false},
      {{"dam" + cube, "dam3"}, "décamètre cube", "décamètres cubes", false},
      {{"ha"}, "hectare", "hectares", false},
      {{"h"}, "heure", "heures", true},
      {{"ct"}, "carat", "carats", false},
      {{"min", "mn"}, "minute", "minutes", true},
      {{"s"}, "seconde", "secondes", true},
      {{"ms"}, "milliseconde", "millisecondes", true},
      {{"km/h"}, "kilomètre par heure", "kilomètres par heure", false},
      {{"m/s"}, "mètre par seconde", "mètres par seconde", false},
      {{"m/s\xC2\xB2", "m/s2"}, "mètre par seconde carrée", "mètres par seconde carrée", false},
      {{deg + "C", deg + " C"}, "degré Celsius", "degrés Celsius", false},
      {{deg + "F", deg + " F"}, "degré Fahrenheit", "degrés Fahrenheit", false},
      // A water's hardness; the capital is Fahrenheit's.
      {{deg + "f", deg + "fH"}, "degré français", "degrés français", false},
      // A must's or a juice's sugar.
      {{deg + "Oe", deg + "Oechsle"}, "degré Oechsle", "degrés Oechsle", false},
      {{deg + "Bx", deg + "Brix"}, "degré Brix", "degrés Brix", false},
      {{"K"}, "kelvin", "kelvins", false},
      {{"%", "\xEF\xBC\x85"}, "pour cent", "pour cent", false},
      // A food's fat content: "15 % MG", "40 % de M.G.".
      {{"% MG", "%MG", "% M.G.", "% de MG", "% de M.G."},
       "pour cent de matières grasses",
       "pour cent de matières grasses",
       false},
      // A drink's alcohol by volume ("12,5 % vol.").
      {{"% vol", "%vol", "% vol.", "%vol."}, "pour cent en volume", "pour cent en volume", false},
      {{"\xE2\x80\xB0"}, "pour mille", "pour mille", false},
      {{"V"}, "volt", "volts", false},
      {{"µF", "μF"}, "microfarad", "microfarads", false},
      {{"mV"}, "millivolt", "millivolts", false},
      {{"kV"}, "kilovolt", "kilovolts", false},
      {{"W"}, "watt", "watts", false},
      {{"kW"}, "kilowatt", "kilowatts", false},
      {{"MW"}, "mégawatt", "mégawatts", false},
      {{"kWh"}, "kilowattheure", "kilowattheures", false},
      // A supply's apparent and reactive power.
      {{"VA"}, "voltampère", "voltampères", false},
      {{"kVA"}, "kilovoltampère", "kilovoltampères", false},
      {{"MVA"}, "mégavoltampère", "mégavoltampères", false},
      {{"kVAR", "kVAr", "kvar"}, "kilovoltampère réactif", "kilovoltampères réactifs", false},
      {{"MWh"}, "mégawattheure", "mégawattheures", false},
      // A solar panel's peak power.
      {{"Wc"}, "watt-crête", "watts-crête", false},
      {{"kWc"}, "kilowatt-crête", "kilowatts-crête", false},
      {{"MWc"}, "mégawatt-crête", "mégawatts-crête", false},
      {{"GWh"}, "gigawattheure", "gigawattheures", false},
      {{"A"}, "ampère", "ampères", false},
      {{"mAh"}, "milliampère-heure", "milliampères-heures", false},
      {{"Ah"}, "ampère-heure", "ampères-heures", false},
      {{"mA"}, "milliampère", "milliampères", false},
      {{"Hz"}, "hertz", "hertz", false},
      {{"kHz"}, "kilohertz", "kilohertz", false},
      {{"MHz"}, "mégahertz", "mégahertz", false},
      {{"GHz"}, "gigahertz", "gigahertz", false},
      {{"ko", "Ko"}, "kilooctet", "kilooctets", false},
      {{"Mo"}, "mégaoctet", "mégaoctets", false},
      {{"Go"}, "gigaoctet", "gigaoctets", false},
      {{"To"}, "téraoctet", "téraoctets", false},
      {{"kbit/s", "kb/s", "kbps", "Kbps"}, "kilobit par seconde", "kilobits par seconde", false},
      {{"Mbit/s", "Mb/s", "Mbps"}, "mégabit par seconde", "mégabits par seconde", false},
      {{"Gbit/s", "Gb/s", "Gbps"}, "gigabit par seconde", "gigabits par seconde", false},
      {{"kcal"}, "kilocalorie", "kilocalories", true},
      {{"cal"}, "calorie", "calories", true},
      {{"ch", "CV"}, "cheval", "chevaux", false},
      {{"bar"}, "bar", "bars", false},
      {{"hPa"}, "hectopascal", "hectopascals", false},
      {{"Pa"}, "pascal", "pascals", false},
      {{"dB"}, "décibel", "décibels", false},
      {{"mph"}, "mile par heure", "miles par heure", false},
      {{"mi"}, "mile", "miles", false},
      {{"ft"}, "pied", "pieds", false},
      {{"lb", "lbs"}, "livre", "livres", true},
      // A document's length ("18 p.", "412 pp.", "1 p."); before its number "p. 12" is the page itself.
      {{"p.", "pp."}, "page", "pages", true},
      {{"oz"}, "once", "onces", true},
      {{"Nm", "N\xC2\xB7m", "N.m"}, "newton-mètre", "newtons-mètres", false},
      {{"tr/min", "tr/mn", "rpm"}, "tour par minute", "tours par minute", false},
      {{"kt", "kn"}, "nœud", "nœuds", false},
      {{"Mpx", "MP", "Mpix"}, "mégapixel", "mégapixels", false},
      {{"\xE2\x80\xB0"}, "pour mille", "pour mille", false},
      {{"k\xE2\x84\xA6", "k\xCE\xA9"}, "kiloohm", "kiloohms", false},
      {{"\xE2\x84\xA6", "\xCE\xA9"}, "ohm", "ohms", false},
      {{"mmol"}, "millimole", "millimoles", true},
      {{"mol"}, "mole", "moles", true},
      {{"rg", "rgs"}, "rang", "rangs", false},
      {{"bpm"}, "battement par minute", "battements par minute", false},
      {{"ppm"}, "partie par million", "parties par million", true},
      {{"Wh"}, "wattheure", "wattheures", false},
      // Pieces of a lot ("6 pces"), a vitamin in international units ("1000 UI").
      {{"pcs", "pces"}, "pièce", "pièces", true},
      // A print run's or a lot's copies ("250 ex.", "tiré à 500 ex."), only with its period: "ex" is a prefix.
      {{"ex."}, "exemplaire", "exemplaires", false},
      {{"UI"}, "unité internationale", "unités internationales", true},
      // A laboratory's activities and salts per a volume.
      {{"U/L", "U/l"}, "unité par litre", "unités par litre", true},
      {{"U/mL", "U/ml"}, "unité par millilitre", "unités par millilitre", true},
      {{"mUI/mL", "mUI/ml"},
       "milli-unité internationale par millilitre",
       "milli-unités internationales par millilitre",
       true},
      {{"mEq/L", "mEq/l"}, "milliéquivalent par litre", "milliéquivalents par litre", false},
      // A screen's or a wheel's inches written with the double prime ("15,6″", "29″").
      {{"\xE2\x80\xB3"}, "pouce", "pouces", false},
      // A water's or a nutrient solution's conductivity ("1,2 mS/cm", "450 µS/cm").
      {{"mS"}, "millisiemens", "millisiemens", false},
      {{"\xC2\xB5S", "\xCE\xBCS"}, "microsiemens", "microsiemens", false},
      {{"cp", "cpr"}, "comprimé", "comprimés", false},
      {{micro1 + "L", micro2 + "L", micro1 + "l", micro2 + "l"}, "microlitre", "microlitres", false},
      {{"pt", "pts"}, "point", "points", false},
      {{"mM"}, "millimolaire", "millimolaires", false},
      {{micro1 + "M", micro2 + "M"}, "micromolaire", "micromolaires", false},
      {{"i/s", "ips", "fps"}, "image par seconde", "images par seconde", true},
      {{"kN"}, "kilonewton", "kilonewtons", false},
      {{"daN"}, "décanewton", "décanewtons", false},
      {{"kN\xC2\xB7m", "kNm", "kN.m"}, "kilonewton-mètre", "kilonewtons-mètres", false},
      {{"ppp"}, "point par pouce", "points par pouce", false},
      {{"mmHg"}, "millimètre de mercure", "millimètres de mercure", false},
  };
}

// "25 s/jour", "40 km/semaine": a unit over a time written as a word.
constexpr std::array<const char*, 8> kTimesOver = {"jour",  "semaine", "mois",    "an",
                                                   "heure", "minute",  "seconde", "nuit"};

// Units that may stand on either side of a "/": none that holds one already, no percent or degree.
bool isPerUnit(const std::string& written) {
  return written.find('/') == std::string::npos && written.find('%') == std::string::npos &&
         written.find("\xC2\xB0") == std::string::npos && written.find("\xEF\xBC\x85") == std::string::npos &&
         written.find("\xE2\x80\xB0") == std::string::npos;
}

const Pairs& rateUnitNames() {
  static const Pairs out = [] {
    Pairs names;
    for (const auto& u : units()) {
      for (const auto& w : u.written) {
        if (isPerUnit(w) && std::find_if(names.begin(), names.end(), [&](const auto& p) { return p.first == w; }) == names.end()) {
          names.emplace_back(w, u.one);
        }
      }
    }
    return names;
  }();
  return out;
}

Rule measureBody(const Numbers& n, const Rule& sign) {
  std::vector<std::pair<std::string, std::string>> one, many;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      // "Salle 3 A", "au 12 A rue": a lone "A" is an ampere only where ampereClass finds one.
      if (w == "A") continue;
      one.emplace_back(w, u.one);
      many.emplace_back(w, u.many);
    }
  }
  // "10 kg/m²", "3 l/min": a unit over another of the table, "par" and the second in the singular.
  Pairs over;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (isPerUnit(w)) over.emplace_back(w, u.one);
    }
  }
  // "1,3 W/m².K", "W/(m²·K)": a heat transfer's surface and temperature.
  for (const char* area : {"m\xC2\xB2", "m2"}) {
    for (const char* join : {"", ".", "\xC2\xB7", "\xE2\x8B\x85"}) {
      const std::string both = std::string(area) + join + "K";
      over.emplace_back(both, "mètre carré kelvin");
      over.emplace_back("(" + both + ")", "mètre carré kelvin");
    }
  }
  // "2 mg/j": a dose's day by its letter.
  over.emplace_back("j", "jour");
  for (const char* w : kTimesOver) {
    if (std::none_of(over.begin(), over.end(), [&](const auto& p) { return p.first == w; })) over.emplace_back(w, w);
  }
  // "6,5 l/100 km": per a number of the second unit, in the plural.
  Pairs overMany;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (isPerUnit(w)) overMany.emplace_back(w, u.many);
    }
  }
  const Rule count = compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.number);
  const Rule per = optional(cross("/", " par ") + (stringMap(over) | (count + optionalSpace() + sp() + stringMap(overMany))));
  const Rule gap = optionalSpace() + sp();
  const auto unitsOf = [&](const Pairs& pairs) {
    return (gap + field("units", stringMap(loneCapitals(pairs, false)) + per)) |
           (space() + sp() + field("units", stringMap(loneCapitals(pairs, true)) + per));
  };
  // The verbalizer makes the number agree with a feminine unit. A lone degree sign after a space is a degree ("20 °"); "20°" is the twentieth.
  const auto degree = [](const char* word) { return space() + field("units", erase("\xC2\xB0") + insert(word)); };
  return (field("quantity", sign + n.amountSingular) + (unitsOf(one) | degree("degré"))) |
         (field("quantity", sign + n.amountPlural) + (unitsOf(many) | degree("degrés")));
}

Rule noBreakSpaceTokens();

// Put after an "A" that ends the text ("Disjoncteur 16 A"), where nothing follows to tell an
// ampere; only the ampere reads it, a text that has none reads as if unmarked.
constexpr const char* kAtTextEnd = "\x1F";
// Put after the period of an abbreviation that ends the text ("Fermé le dim.", "52 av. J.-C."):
// the abbreviation that takes that period writes it again, since it ends the sentence too. Only
// after those that may end one, so that no word or code that reads any character takes the mark.
constexpr const char* kDotAtEnd = "\x1B";

Rule textEndMarks() {
  Rule endings;
  for (const char* w :
       {"lun", "mar", "mer", "jeu", "ven", "sam", "dim", "J.-C", "env", "max", "hab", "p", "pp", "vol", "s", "pers"}) {
    for (const auto& v : caseVariants(w)) endings = endings | accept(v);
  }
  // "55 €/pers.": a rate's unit after its slash.
  const Rule before = anyOf(" -(/") | accept("\xE2\x80\x93") | accept("\xC2\xA0");
  const Rule ampere = star(anyByte()) + accept("A") + insert(kAtTextEnd);
  const Rule abbreviation = optional(star(anyByte()) + before) + endings + accept(".") + insert(kDotAtEnd);
  return optimize(star(anyByte()) | ((ampere | abbreviation) + star(whitespaceChar())));
}

// `c`, and where the period it takes ends the text, that period again as the sentence's.
Rule periodAtTextEnd(const Rule& c) {
  return c + optional(weighted(erase(kDotAtEnd) + insert(" tokens { name: \".\" }"), -0.1f));
}

// "16 A.", "10 A, 20 A et 32 A", "de 16 A", "32 A max", "Disjoncteur 16 A": a lone "A" after a
// number is an ampere after "de", before a mark, at the text's end or before a word that goes on
// with an amount; before any other word it is a letter of a room or an address ("Salle 3 A au
// fond", "au 12 A rue").
Rule ampereClass(const Numbers& n) {
  const Rule amperes = classToken("measure",
                                  (field("quantity", n.amountSingular) + space() + sp() + field("units", cross("A", "ampère"))) |
                                      (field("quantity", n.amountPlural) + space() + sp() + field("units", cross("A", "ampères"))),
                                  true);
  Rule goesOn;
  for (const char* w : {"max", "maximum", "min", "minimum", "avec", "et", "ou", "sous", "par", "pour", "maxi", "environ", "nominal",
                        "nominaux", "crête", "ici", "là"}) {
    goesOn = goesOn | accept(w);
  }
  // The word is read with the amount here, so its abbreviation is said as it is elsewhere.
  goesOn = goesOn | cross("max.", "maximum") | cross("min.", "minimum");
  // Also a closing guillemet or a colon after its no-break space.
  const Rule mark = nameToken(weighted(anyOf(".,;:!?)"), TokenWeights{}.punct)) | noBreakSpaceTokens();
  const Rule after = mark | (space() + nameToken(weighted(optimize(goesOn), TokenWeights{}.word))) | erase(kAtTextEnd);
  const Rule de = nameToken(weighted(accept("de") | accept("De"), TokenWeights{}.word)) + space();
  return (de + amperes) | (amperes + after);
}

// "1/1000 s", "1/250 s": one part of a unit, "un millième de seconde", "un deux-cent-cinquantième
// de seconde"; denominators from ten up, and the usual halves, thirds, quarters and eighths.
Rule fractionOfUnitClass(const Numbers& small) {
  Pairs ofUnit;
  for (const auto& u : units()) {
    const std::string one = u.one;
    const bool vowel = !one.empty() && std::string("aeiouhé").find(one[0]) != std::string::npos;
    for (const auto& w : u.written) {
      if (w == "%" || w == "\xC2\xB0") continue;
      ofUnit.emplace_back(w, (vowel ? "d'" : "de ") + one);
    }
  }
  const Rule denominatorSaid = compose(nonZeroDigit() + repeat(digit(), 1, 4), denominator(small, false));
  // "1/2 cm", "3/4 m", "1/2″", "½ kg": the usual parts of a unit, "un demi-centimètre", "trois quarts de
  // mètre"; "une demi-heure" before a feminine one.
  Pairs halfUnit;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (w != "%" && w != "\xC2\xB0")
        halfUnit.emplace_back(w, std::string(u.feminine ? "une demi-" : "un demi-") + u.one);
    }
  }
  const Rule half = erase(accept("1/2") | accept("\xC2\xBD"));
  const Rule part = stringMap({{"1/3", "un tiers"},
                               {"2/3", "deux tiers"},
                               {"1/4", "un quart"},
                               {"3/4", "trois quarts"},
                               {"1/8", "un huitième"},
                               {"3/8", "trois huitièmes"},
                               {"5/8", "cinq huitièmes"},
                               {"7/8", "sept huitièmes"},
                               {"\xC2\xBC", "un quart"},
                               {"\xC2\xBE", "trois quarts"}});
  // "33 1/3 tr/min", "2 1/2 kg": a whole before the part, "trente-trois et un tiers tours par minute",
  // a half after the unit, "deux kilogrammes et demi".
  Pairs manyUnits, halfAfter, oneAndHalf;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (w == "%" || w == "\xC2\xB0") continue;
      manyUnits.emplace_back(w, u.many);
      halfAfter.emplace_back(w, std::string(u.many) + (u.feminine ? " et demie" : " et demi"));
      oneAndHalf.emplace_back(w, std::string(u.feminine ? "une " : "un ") + u.one + (u.feminine ? " et demie" : " et demi"));
    }
  }
  const Rule gap = erase(plus(whitespaceChar()));
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 3), small.cardinal) + gap + sp();
  const Rule mixed =
      (whole + insert("et ") + part + optionalSpace() + sp() + stringMap(loneCapitals(manyUnits, false))) |
      (compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), small.cardinal) + gap + sp() + half +
       optionalSpace() + stringMap(loneCapitals(halfAfter, false))) |
      (erase("1") + gap + half + optionalSpace() + stringMap(loneCapitals(oneAndHalf, false)));
  // A number's token, so that "de" before it is elided ("d'un demi-centimètre").
  return classToken("cardinal",
                    field("integer", (((cross("1/", "un ") + denominatorSaid) | part) + optionalSpace() + sp() +
                                      stringMap(loneCapitals(ofUnit, false))) |
                                         (part + gap + sp() + stringMap(loneCapitals(ofUnit, true))) |
                                         (half + optionalSpace() + stringMap(loneCapitals(halfUnit, false))) |
                                         (half + gap + stringMap(loneCapitals(halfUnit, true))) | mixed),
                    false);
}

// "gravier 6/10 mm", "sable 0/4 mm": the two sieve sizes of an aggregate's grain, said one after
// the other. Only pairs no one writes as a fraction of a millimetre: the first is zero, the second
// above four or the first not below the second ("1/2 mm", "3/4 mm" keep their reading).
Rule grainSize(const Numbers& n) {
  const Rule sieve = accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2));
  const Rule shape = difference(sieve + accept("/") + sieve,
                                unionOf({accept("1/2"), accept("1/3"), accept("1/4"), accept("2/3"), accept("2/4"), accept("3/4")}));
  return field("quantity", compose(shape, n.cardinal + cross("/", " ") + n.cardinal)) + optionalSpace() + sp() +
         field("units", cross("mm", "millimètres"));
}

Rule measureClass(const Numbers& n) {
  return classToken("measure", optimize(measureBody(n, epsilon()) | weighted(grainSize(n), -1)), true);
}

// "Monter 92 m. avec", "22 m. × 30 rgs": a unit's symbol takes no period, so "m." with the
// sentence going on after it (a lower-case word, a times sign) is the stitches' abbreviation,
// "mailles"; "2 m." that ends a sentence stays metres.
Rule stitchesClass(const Numbers& n) {
  const Rule lower = byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF));
  // A count of stitches is a whole number, rarely of more than three digits.
  const Rule one = compose(accept("1"), n.number);
  const Rule many = compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.number);
  const Rule stitches = (field("quantity", one) + space() + field("units", cross("m.", "maille"))) |
                        (field("quantity", many) + space() + field("units", cross("m.", "mailles")));
  // The times sign comes marked ("\xF3", kTimes) and is read with the spaces around it.
  const Rule times = (erase(plus(whitespaceChar())) + erase("\xF3") + erase(plus(whitespaceChar()))) | erase("\xF3");
  return classToken("measure", optimize(stitches), true) +
         ((space() + nameToken(weighted(plus(lower), TokenWeights{}.word))) | (insert(" ") + nameToken(times + insert("fois"))));
}
// "10 × 15 cm", "40x50 cm", "1 250 × 1 450 mm", "3,5 × 1 m": a print's, a window's or a plot's sides, the
// length's unit written once after the last, are said with "par" ("dix par quinze centimètres");
// a count of things of one size stays "fois" ("2 × 100 W").
Rule sidesClass(const Numbers& n) {
  const Rule blank = accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF");
  const Rule written = (nonZeroDigit() + repeat(digit(), 0, 4)) | (nonZeroDigit() + optional(digit()) + blank + repeat(digit(), 3, 3));
  // "3,5 × 1 m": a side with decimals too.
  const Rule decimal = compose(digit() + optional(digit()), n.cardinal) + cross(",", " virgule ") +
                       compose(repeat(digit(), 1, 2), n.fraction);
  const Rule side = compose(written, compose(n.wholeIn, n.number)) | decimal;
  const Rule length = accept("mm") | accept("cm") | accept("m");
  const Rule decimalWritten = digit() + optional(digit()) + accept(",") + repeat(digit(), 1, 2);
  const Rule last = compose((written | decimalWritten) + optional(blank) + length, measureBody(n, epsilon()));
  const Rule times = (erase(plus(whitespaceChar())) + erase("\xF3") + erase(plus(whitespaceChar()))) | erase("\xF3");
  // As cheap as the times sign between classes (frenchSentence), so that three sides are one.
  const Rule by = insert(" ") + nameToken(weighted(times + insert("par"), 0.5f - 2 * TokenWeights{}.adjacent)) + insert(" ");
  return classToken("cardinal", field("integer", side), false) + repeat(by + classToken("cardinal", field("integer", side), false), 0, 1) +
         by + classToken("measure", optimize(last), true);
}

Rule negativeMeasureClass(const Numbers& n) {
  return classToken("measure", optimize(measureBody(n, sign())), true);
}

// --- telephone -----------------------------------------------------------------------------

// Two digits said as one number, a leading 0 apart: "05" zéro cinq, "00" zéro zéro.
Rule digitPair() {
  return optimize(numberMap(10, 99, 2, cardinalWords) | (cross("0", "zéro ") + numberMap(0, 9, 1, cardinalWords)));
}

Rule telephoneClass(const Numbers& n) {
  const Rule pair = digitPair();
  const Rule blankOrMark = anyOf(" .-") | accept("\xC2\xA0") | accept("\xE2\x80\xAF");
  const Rule mark = erase(blankOrMark);
  // 01 23 45 67 89, 01.23.45.67.89, 0123456789
  const auto pairs = [&](int count, bool separated) {
    Rule out = pair;
    for (int i = 1; i < count; ++i) out = out + (separated ? mark : epsilon()) + sp() + pair;
    return out;
  };
  const Rule national = accept("0") + nonZeroDigit();
  // 0 800 123 456, 0800 123 456: service numbers in threes, each said as a number.
  const Rule three = compose(nonZeroDigit() + digit() + digit(), n.number) |
                     compose(accept("0") + digit() + digit(), n.digits);
  const Rule service = cross("0", "zéro ") + optional(mark) + three + mark + sp() + three + mark + sp() + three;
  const Rule nationalNumber = compose(national + repeat(digit(), 8, 8), pairs(5, false)) |
                              compose(national + repeat(blankOrMark + digit() + digit(), 4, 4), pairs(5, true)) |
                              compose(accept("0") + optional(blankOrMark) + accept("8") + star(anyByte()), service);
  // +33 1 23 45 67 89, +33 (0)1 23 45 67 89, +33612345678
  const Rule country = field("country_code", cross("+", "plus ") +
                                                 compose(countryCallingCode(), n.number));
  const Rule frenchRest = optional(erase("(0)") + optionalSpace()) +
                          compose(nonZeroDigit(), n.number) + sp() +
                          ((optionalSpace() + pairs(4, false)) |
                           (mark + pairs(4, true)));
  // Other countries: groups of digits, pairs two by two and the rest digit by digit.
  const Rule groupWords = pair | compose(digit() | repeat(digit(), 3, 12), n.digits);
  const Rule otherRest = compose(afterCallingCode(), groupWords + star(mark + sp() + groupWords));
  const Rule international = (country + erase(plus(whitespaceChar())) + sp() + field("number_part", frenchRest | otherRest)) |
                             (country + sp() + field("number_part", compose(repeat(digit(), 9, 9), frenchRest)));
  return classToken("telephone",
                    optimize(field("number_part", nationalNumber | northAmericanNumber(n.digits)) | international),
                    true);
}

// "au 2/11", "le 24/12", "jeudi 6/11": after an article or a weekday a day and a month with a slash
// are a date, not a fraction; "du 3/4 au 15/4" a span of two.
Rule dateAfterArticleClass() {
  const Rule date = field("day", numberMap(1, 31, 0, dayWords) | numberMap(1, 9, 2, dayWords)) + erase("/") + sp() +
                    field("month", numberMap(1, 12, 0, monthWord) | numberMap(1, 9, 2, monthWord));
  const Rule dated = date + optional(erase("/") + sp() + field("year", numberMap(1000, 2999, 0, invariable)));
  const Rule span = slashedDateSpan({"du", "Du", "entre le", "Entre le"},
                                    {"au", "et le", "jusqu'au",
                                     "jusqu\xE2\x80\x99"
                                     "au"},
                                    classToken("date", date, false), classToken("date", dated, false));
  Rule articles;
  for (const char* a : {"le", "au", "du", "Le", "Au", "Du", "jusqu'au", "jusqu\xE2\x80\x99" "au"}) articles = articles | accept(a);
  for (const char* d : {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"}) {
    for (const auto& v : caseVariants(d)) articles = articles | accept(v);
  }
  return (nameToken(articles) + erase(plus(whitespaceChar())) + sp() +
          // The year written after it stays the date's ("le 27/09/2025").
          classToken("date", compose(slashedDayMonthYear(), dated), false)) |
         span;
}

// "978-3-16-148410-0", "12-345-678": a code in parts, read digit by digit.
Rule dashedGroupsClass(const Numbers& n) {
  return classToken("telephone", field("number_part", dashedDigitGroups(n.digits)), true);
}

// --- identifiers ---------------------------------------------------------------------------

// Codes that name a thing (contracts, parcels, meters, accounts) are read as codes: digits one by
// one, letters spelled, hyphens not said; never a range, a fraction or a large number.
// "6A12345678901", "PK43X7719002": capitals and five digits or more glued together, each
// character said ("six A un deux ..."); but not a number with its unit's letters after it ("10000K").
// "HX-4471-209": three groups or more joined by hyphens, one of capitals and one of digits; the
// capitals kept as a name ("HX quatre quatre sept un deux zéro neuf").
// "FR76 3000 6000 0112 3456 7890 189": an account number, a country's letters, two digits and
// groups of four, every character said.
Rule serialCodeClass(const Numbers& n) {
  const Rule capital = byteRange('A', 'Z');
  const Rule said = capital | numberMap(0, 9, 0, cardinalWords);
  const CodeShapes code = codeShapes(said, n.digits);
  // Two digits leading the code before its first capital are said as a number ("19K0452871"
  // dix-neuf K zéro quatre ...).
  const Rule leading = numberMap(10, 99, 2, cardinalWords) + insert(" ") + capital + star(insert(" ") + said);
  // "1806 32 10", "8517 12 00 00": a customs tariff's heading and its subheadings in pairs, digit by digit.
  const Rule pair = erase(accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF")) + insert(" ") + compose(repeat(digit(), 2, 2), n.digits);
  const Rule tariff = compose(repeat(digit(), 4, 4), n.digits) + repeat(pair, 2, 3);
  // "RAL 9010": a colour of the chart, its four digits said one by one.
  const Rule colour = accept("RAL") + erase(accept(" ") | accept("\xC2\xA0")) + insert(" ") + compose(repeat(digit(), 4, 4), n.digits);
  return nameToken(optimize(compose(code.gluedShape, weighted(code.glued, 0.5f) | leading) | code.hyphened |
                            code.account | code.prefixed | tariff | colour | code.alternating));
}

// "E05", "F012", "PZ007", "A0": capitals and a number with its zero in front, an error's, a part's or a paper's
// code, the digits said one by one ("E zéro cinq"); standing apart, not the end of "#08A064".
Rule zeroLedCodeClass(const Numbers& n) {
  const Rule capital = byteRange('A', 'Z');
  return nameToken(capital + repeat(insert(" ") + capital, 0, 2) + insert(" ") +
                   compose(accept("0") + repeat(digit(), 0, 4), n.digits));
}

// Words that name a code's kind ("numéro", "dossier", "contrat"): after them "24/01234" is a
// number and its sequence ("vingt-quatre barre zéro un deux trois quatre"), "4471-209" a code in
// two parts, each digit said; a name in capitals may stand between ("numéro RG 24/01234").
Rule codeAfterWordClass(const Numbers& n) {
  Rule words;
  for (const char* w : {"numéro", "numéros", "dossier", "contrat", "police", "commande", "facture", "référence", "suivi",
                        "colis", "affaire", "requête", "pourvoi", "ticket", "compteur", "série", "lot", "document",
                        "registre", "client", "adhérent", "prêt", "sinistre", "réservation", "recours", "procédure",
                        "demande", "immatriculation", "code", "bordereau", "quittance", "avis", "rôle", "identification",
                        "d’identification", "d'identification", "puce", "transpondeur", "issn", "isbn"}) {
    for (const auto& v : caseVariants(w)) words = words | accept(v);
  }
  // The abbreviations as cheap as where they are read alone ("Contrat n° 24/01234").
  Rule abbreviations;
  for (const auto& [written, spoken] : Pairs{{"n\xC2\xB0", "numéro"}, {"N\xC2\xB0", "numéro"}, {"n\xC2\xBA", "numéro"},
                                             {"N\xC2\xBA", "numéro"}, {"n\xE1\xB5\x92", "numéro"}, {"N\xE1\xB5\x92", "numéro"},
                                             {"réf.", "référence"}, {"Réf.", "référence"}}) {
    abbreviations = abbreviations | cross(written, spoken);
  }
  Rule links;
  for (const char* w : {"de", "du", "est", "le", "la", "l’", "l'", "sous", "votre", "son", "sa", "au", "numéro"}) links = links | accept(w);
  const Rule link = nameToken(weighted(optimize(links) | plus(byteRange('A', 'Z')) | accept(":"), TokenWeights{}.word)) + space();
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 5), n.number);
  const Rule sequence = number | compose(accept("0") + repeat(digit(), 0, 7), n.digits);
  // "V-2026/30418": a letter of the series before it.
  const Rule slashed = optional(plus(byteRange('A', 'Z')) + cross("-", " ")) + number + cross("/", " barre ") + sequence;
  const Rule parts = compose(repeat(digit(), 2, 8), n.digits) + plus(cross("-", " ") + compose(repeat(digit(), 1, 8), n.digits));
  // "250 268 500 123 456": a long number in spaced groups of three is an identifier's digits.
  const Rule spaced = compose(repeat(digit(), 1, 3), n.digits) +
                     repeat(erase(accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF")) + insert(" ") +
                                compose(repeat(digit(), 3, 3), n.digits),
                            4, 6);
  // "120045678": seven digits and more, ungrouped, are a serial's or an order's digits, never an amount.
  const Rule serial = compose(nonZeroDigit() + repeat(digit(), 6, 6) + star(digit()), n.digits);
  // As cheap as a name in capitals with its number: "n.º V-2026/55102" is no abbreviation and a
  // number glued to capitals apart.
  const Rule cue = nameToken(weighted(optimize(words), TokenWeights{}.word - 15)) | nameToken(optimize(abbreviations));
  // "Contrat : 5663315": the colon after the word too, before a serial only (a size after it is no code).
  const Rule cueAndColon =
      nameToken(weighted(optimize(words) + optionalSpace() + accept(":"), TokenWeights{}.word - 15));
  return (cue + space() + repeat(link, 0, 2) + nameToken(optimize(slashed | parts | spaced | serial))) |
         (cueAndColon + space() + repeat(link, 0, 2) + nameToken(serial));
}

// "dilution 1:20", "échelle 1:100", "rapport 3:2": after a word of ratios two numbers with a
// colon are a ratio, "un à vingt", also where they look like a time.
// Also with a space around the colon or decimals ("rapport 1 : 2,5", "échelle 1:100 000", "format
// 2,39:1" deux virgule trente-neuf à un).
Rule ratioAfterWordClass(const Numbers& n) {
  const Rule first = compose(nonZeroDigit() + repeat(digit(), 0, 4), n.number) |
                     compose(digit() + accept(",") + repeat(digit(), 1, 2), ratioSide(n));
  const Rule colon = cross(":", " à ") | cross(" : ", " à ") | cross(" :", " à ") | cross("\xC2\xA0: ", " à ") |
                     cross("\xE2\x80\xAF: ", " à ");
  return ratioAfterWords({"dilution", "dilutions", "diluer", "dilué", "diluée", "dilués", "diluées", "diluez", "diluant",
                          "proportion", "proportions", "rapport", "rapports", "échelle", "échelles", "mélange",
                          "mélanges", "ratio", "ratios", "format", "formats", "mélanger", "mélangez", "mélangé",
                          "mélangée", "mélangeant", "dosage", "dosé", "dosée"},
                         {"de", "du", "à", "au", "en", "est", "était", "avec", "une", "un", "la", "le", "l’", "l'", "d’environ",
                          "d'environ", "environ", "soit", "selon", ":"},
                         first + colon + ratioSide(n));
}

// "au 1/50", "la maquette au 1/72", "carte au 1/25 000": a scale after "au" names the part, "au
// cinquantième" (up to twelve it is a day and its month, "au 1/10"); its thousands grouped by
// any space a writer types.
Rule partAfterAuClass(const Numbers& small) {
  const Rule over12 = (accept("1") + byteRange('3', '9')) | (byteRange('2', '9') + digit()) | (nonZeroDigit() + repeat(digit(), 2, 3)) |
                      (nonZeroDigit() + repeat(digit(), 0, 2) +
                       (accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF")) + accept("000"));
  const Rule part = compose(over12, compose(small.wholeIn, denominator(small, false)));
  return nameToken(weighted(accept("au") | accept("Au"), TokenWeights{}.word - 1)) + space() + nameToken(erase("1/") + part);
}

// "une mesure à 3/4", "le scherzo est à 3/8": after a word of music a time signature, "trois-huit";
// "PAO 12M": the months a product keeps once opened, "douze mois".
Rule musicAndShelfLifeClass(const Numbers& n) {
  const Rule beats = numberMap(1, 16, 0, cardinalWords);
  const Rule signature = beats + cross("/", "-") + (stringMap({{"2", "deux"}, {"4", "quatre"}, {"8", "huit"}, {"16", "seize"}}));
  const Rule months = compose(nonZeroDigit() + optional(digit()), n.number) + cross("M", " mois");
  return ratioAfterWords({"mesure", "mesures", "signature", "chiffrage", "métrique", "valse", "menuet", "scherzo", "trio",
                          "mouvement", "gigue", "marche", "sicilienne", "barcarolle", "rythme"},
                         {"à", "en", "de", "est", "était", "sont", "le", "la", "un", "une", "passe", "écrit", "écrite"},
                         signature) |
         ratioAfterWords({"pao"}, {":"}, months);
}

// "Risque d’avalanche : 3/5", "indice 4/5": a level on a scale after its word, "trois sur cinq";
// "2d6", "1d20+3": dice, "deux d six plus trois".
Rule levelAndDiceClass(const Numbers& n) {
  const Rule side = compose(nonZeroDigit() + optional(digit()), n.number);
  const Rule dice = side + cross("d", " d ") + compose(nonZeroDigit() + repeat(digit(), 0, 2), n.number) +
                    optional((cross("+", " plus ") | cross("-", " moins ")) + side);
  // "Risque d’avalanche : 3/5": the colon after a space costs what a mark does.
  const Rule colon = nameToken(weighted(accept(":"), TokenWeights{}.punct)) + space();
  return ratioAfterWords({"risque", "avalanche", "d’avalanche", "d'avalanche", "avalanches", "d’avalanches", "indice",
                          "l’indice", "l'indice", "niveau", "échelon", "l’échelon", "l'échelon", "degré", "alerte",
                          "l’alerte", "l'alerte"},
                         {"de", "est", "à", "au", "en", "actuel", "était", ":"}, side + cross("/", " sur ") + side) |
         (nameToken(weighted(accept("d’avalanche") | accept("d'avalanche") | accept("avalanche"), TokenWeights{}.word - 1)) +
          space() + colon + nameToken(side + cross("/", " sur ") + side)) |
         nameToken(dice);
}

// "Reçu 5/9", "signal 4/8": a radio signal report, "cinq neuf".
Rule signalReportClass() {
  return signalReport(
      {.strongWords = {"signal", "signaux", "report", "reports", "rst", "rs", "contrôle"},
       .weakWords = {"reçu", "reçue", "reçus", "reçois", "recevons", "copié", "copie", "copions"},
       .links = {"de", "en", "à", "avec", "un", "une", "le", "la", "est", "était", "vous", "te", "je", ":"}},
      numberMap(0, 9, 0, cardinalWords));
}

// "une note de 1/10", "il a obtenu 4/5": after a word of marks a mark out of five, ten, twenty or a
// hundred is "sur" whatever its numerator ("4/5" alone stays "quatre cinquièmes").
Rule markAfterWordClass() {
  Rule mark;
  for (const int whole : {5, 10, 20, 100}) {
    mark = mark | (numberMap(1, whole, 0, cardinalWords) + cross("/", " sur ") + numberMap(whole, whole, 0, cardinalWords));
  }
  return ratioAfterWords({"note", "notes", "noté", "notée", "notés", "notées", "moyenne", "obtenir", "obtenu", "obtenue",
                          "obtient", "obtiens", "obtenait", "score", "évalué", "évaluée", "sanctionné", "récolte"},
                         {"de", "est", "à", "a", "une", "la", "sa", "été", "finale", "générale", "globale", "seulement", ":"},
                         optimize(mark));
}

// "sérigraphies numérotées 1/50", "exemplaire 12/250": a copy's number out of its edition, "un sur
// cinquante", never a fraction.
Rule copyOfEditionClass(const Numbers& n) {
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number);
  return ratioAfterWords(
      {"numérotée", "numérotées", "numéroté", "numérotés", "exemplaire", "exemplaires", "tirage", "édition"},
      {"de", "du", "limitée", "limité", "n°", "et", "signée", "signées", "signé", "signés", ":"},
      side + cross("/", " sur ") + side);
}

// "un écran 27\"", "des roues de 29\"": after a word of screens or wheels a number with a straight
// quote glued to it is so many inches, and so after "de" ("les maxis de 12\"", "des singles de 7\""):
// a quote opening before the number is a quotation.
// "planche mousse de 8'", "un longboard de 9'6\"": a board's or a boat's length in feet.
Rule feetAfterWordClass(const Numbers& n) {
  return feetAfterWords({"planche", "planches", "surf", "longboard", "longboards", "shortboard", "board", "bateau",
                         "voilier", "coque", "mât"},
                        {"de", "en", "à", "mousse", "est", "fait", "mesure", "un", "une", ":"},
                        compose(difference(nonZeroDigit() + optional(digit()), accept("1")), n.number),
                        compose(byteRange('2', '9') | accept("10") | accept("11"), n.number), "pieds", "pouces");
}

Rule inchesAfterWordClass(const Numbers& n) {
  const Rule size = compose(difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1")), n.number) +
                    optional(cross(",", " virgule ") + compose(repeat(digit(), 1, 2), n.fraction));
  // "un baffle 2x12\"": the count of speakers as the "x" is read elsewhere, "deux fois douze pouces".
  return countBySizeInInches(compose(nonZeroDigit(), n.number), size, "fois", "pouces") |
         inchesAfterWords({"écran",      "écrans", "moniteur", "moniteurs", "téléviseur", "téléviseurs", "télé",
                           "télévision", "TV",     "dalle",    "diagonale", "roue",       "roues",       "jante",
                           "jantes",     "pneu",   "pneus",    "vélo",      "VTT",        "tablette",    "portable"},
                          {"de", "en", "à", "est", "fait", ":"}, size, "pouces");
}

// "classé 15/4", "classements de 15/4 à 30/1": a tennis ranking, its two numbers said apart
// ("quinze quatre"), neither a fraction nor a date; a span of two after "de" read alike.
Rule tennisRankingClass(const Numbers& n) {
  Rule ranks;
  for (const char* r : {"30/5", "30/4", "30/3", "30/2", "30/1", "15/5", "15/4", "15/3", "15/2", "15/1", "5/6", "4/6",
                        "3/6", "2/6", "1/6"}) {
    ranks = ranks | accept(r);
  }
  const Rule number = compose(nonZeroDigit() + optional(digit()), n.number);
  const Rule rank = compose(optimize(ranks), number + cross("/", " ") + number);
  return ratioAfterWords(
      {"classement", "classements", "Classement", "Classements", "classé", "classée", "classés", "classées"},
      {"de", "du", "entre", "est", ":"}, rank + optional(accept(" à ") + rank));
}

// "2024/0173": a file's number, not a fraction.
Rule yearAndSequenceClass(const Numbers& n) { return yearAndSequence(n.number, " barre ", n.digits); }

// Degrees of an angle: "48°51′ N" quarante-huit degrés cinquante et une minutes nord (coordinates,
// also with seconds, the letter of the direction optional); "35°" after a word of slopes, angles
// or weather ("une pente de 35°", "un angle de 90°"), where alone it is an ordinal ("6°").
Rule degreesClass() {
  const auto counted = [](const char* one, const char* many, bool feminineNoun) {
    return [=](uint64_t v) {
      const std::string w = cardinalWords(v);  // "zéro degré"
      return (feminineNoun ? feminine(w) : w) + " " + (v <= 1 ? one : many);
    };
  };
  const Rule degree = accept("\xC2\xB0") | accept("\xC2\xBA");
  const Rule prime = accept("\xE2\x80\xB2") | accept("'") | accept("\xE2\x80\x99");
  const Rule doublePrime = accept("\xE2\x80\xB3") | accept("\"") | accept("''");
  const Rule degreesValue = numberMap(0, 360, 0, counted("degré", "degrés", false));
  const Rule degreesSaid = degreesValue + erase(degree);
  // A longitude is often written in three digits ("002° 01′ O").
  const Rule coordinateDegrees = (degreesValue | numberMap(0, 99, 3, counted("degré", "degrés", false))) + erase(degree);
  const Rule minutes = numberMap(0, 59, 0, counted("minute", "minutes", true)) | numberMap(0, 9, 2, counted("minute", "minutes", true));
  const Rule seconds = numberMap(0, 59, 0, counted("seconde", "secondes", true)) | numberMap(0, 9, 2, counted("seconde", "secondes", true));
  const Rule gap = erase(optional(whitespaceChar())) + insert(" ");
  const Rule direction = gap + (cross("N", "nord") | cross("S", "sud") | cross("E", "est") | cross("O", "ouest") |
                                cross("W", "ouest"));
  const Rule coordinate = coordinateDegrees + gap + minutes + erase(prime) + optional(gap + seconds + erase(doublePrime)) +
                          optional(direction);
  const Rule signOnly = degreesValue + erase(accept("\xC2\xB0"));
  // "25/50°", "30-40°": two numbers of degrees, the sign written once.
  const Rule pairOfDegrees = numberMap(0, 360, 0, cardinalWords) +
                             (cross("/", " ") | cross("-", " à ") | cross("\xE2\x80\x93", " à ")) + signOnly;
  Rule clues;
  for (const char* w : {"pente", "angle", "angles", "inclinaison", "incliné", "inclinée", "rotation", "tourne", "tourner",
                        "tourné", "orientation", "cap", "dénivelé", "température", "températures", "fièvre", "maximale",
                        "minimale", "maximales", "minimales", "thermomètre", "latitude", "longitude", "arc", "rampe",
                        "talus", "fait", "atteint", "affiche", "dépasse", "dépassent", "monte", "grimpe", "avoisine",
                        "frôle", "degrés", "vent", "vents", "route", "relèvement", "azimut", "l’azimut", "l'azimut", "gisement",
                        "direction", "axe", "axes"}) {
    for (const auto& v : caseVariants(w)) clues = clues | accept(v);
  }
  Rule links;
  for (const char* w : {"de", "du", "à", "est", "était", "a", "environ", "presque", "plus", "moins", "jusqu’à", "les", "un",
                        "une", "en", "ses", "déjà", "et", "maximale", "minimale", "d’environ", "d'environ", "au"}) {
    links = links | accept(w);
  }
  const Rule link = nameToken(weighted(optimize(links), TokenWeights{}.word)) + space();
  return nameToken(optimize(coordinate)) | nameToken(optimize(pairOfDegrees)) |
         (nameToken(weighted(optimize(clues), TokenWeights{}.word - 1)) + space() + repeat(link, 0, 2) +
          nameToken(optimize(degreesSaid)));
}

// "vent de NO", "versants N à E": the points of the compass by their letters after a word of
// wind, course or slope (one letter there alone, or two or three after "de", "du" and "au").
Rule compassPointsClass() {
  return compassPointsAfterWords(
      {.single = {{"N", "nord"}, {"S", "sud"}, {"E", "est"}, {"O", "ouest"}, {"W", "ouest"}},
       .compound = {{"NE", "nord-est"},          {"NO", "nord-ouest"},        {"NW", "nord-ouest"},
                    {"SE", "sud-est"},           {"SO", "sud-ouest"},         {"SW", "sud-ouest"},
                    {"NNE", "nord-nord-est"},    {"ENE", "est-nord-est"},     {"ESE", "est-sud-est"},
                    {"SSE", "sud-sud-est"},      {"SSO", "sud-sud-ouest"},    {"SSW", "sud-sud-ouest"},
                    {"OSO", "ouest-sud-ouest"},  {"WSW", "ouest-sud-ouest"},  {"ONO", "ouest-nord-ouest"},
                    {"WNW", "ouest-nord-ouest"}, {"NNO", "nord-nord-ouest"},  {"NNW", "nord-nord-ouest"}},
       .cues = {"vent", "vents", "cap", "direction", "secteur", "secteurs", "orientation", "orienté", "orientée",
                "orientés", "orientées", "versant", "versants", "pente", "pentes", "face", "faces", "exposition",
                "exposé", "exposée", "exposés", "exposées", "houle", "vers"},
       .articles = {"de", "du", "au"},
       .joins = {"à", "et"},
       .articleJoins = {"au", "à", "et"}});
}

// The degree sign is no ordinal indicator (º): in running text "à 45°", "de plus de 35° en",
// "Température : 24°" are degrees. A writer who types it for º writes the ordinal after a
// determiner or a place in a ranking ("au 6° étage", "arrivé 5°"), before its noun ("en 2°
// position", ordinalBeforeNounClass), as an item opening the text ("1° Le locataire") or alone ("6°").
struct DegreeSign {
  Rule bare, afterDeterminer, whole, first;
};

DegreeSign degreeSign(const Numbers& n) {
  const Rule said = numberMap(0, 360, 0, [](uint64_t v) { return cardinalWords(v) + (v <= 1 ? " degré" : " degrés"); }) +
                    erase(accept("\xC2\xB0"));
  const Rule ordinalToken = classToken("ordinal", field("integer", signOrdinal(n)), false);
  Rule determiners;
  for (const char* w : {"le", "la", "l’", "l'", "au", "du", "un", "une", "son", "sa", "mon", "ma", "ton", "ta", "notre",
                        "votre", "leur", "ce", "cet", "cette", "chaque"}) {
    for (const auto& v : caseVariants(w)) determiners = determiners | accept(v);
  }
  // A place in a ranking: "arrivé 5°", "classées 2°".
  for (const char* stem : {"arrivé", "classé", "terminé", "placé", "fini", "sorti", "reçu"}) {
    for (const char* ending : {"", "e", "s", "es"}) {
      for (const auto& v : caseVariants(std::string(stem) + ending)) determiners = determiners | accept(v);
    }
  }
  const Rule item = classToken(
      "ordinal", field("integer", compose(nonZeroDigit() + optional(digit()) + accept("\xC2\xB0"), signOrdinal(n))), false);
  // Dearer than the determiner and the ordinal before its noun with a mark after that noun.
  return {nameToken(optimize(said)), nameToken(weighted(optimize(determiners), TokenWeights{}.word + 0.3f)) + space() + ordinalToken,
          ordinalToken, item};
}

// "75008 Paris", "69002 Lyon": a postal code before the name of its town is said by its
// département, then digit by digit ("soixante-quinze zéro zéro huit").
Rule postalCodeClass(const Numbers& n) {
  const Rule department = compose((accept("0") + nonZeroDigit()) | (nonZeroDigit() + digit()), digitPair());
  const Rule code = department + sp() + compose(repeat(digit(), 3, 3), n.digits);
  const Rule upper = letterIn("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"É", "È", "Î", "Ô"});
  const Rule lower = letterIn("abcdefghijklmnopqrstuvwxyz", {"à", "â", "ç", "é", "è", "ê", "ë", "î", "ï", "ô", "û", "ù", "ü"});
  const Rule town = upper + plus(lower | upper);
  return classToken("telephone", field("number_part", code), true) + erase(plus(whitespaceChar())) + sp() +
         nameToken(town + star(asciiPunctuation()));
}

// --- electronic ----------------------------------------------------------------------------

// The accented letters of French words in an address ("élysée"), spelled as written.
Pairs accentedLetters(Pairs chars) {
  for (const char* l : {"é", "è", "ê", "ë", "à", "â", "ç", "î", "ï", "ô", "û", "ù", "É", "È", "Ê", "À", "Â", "Ç", "Î", "Ô"}) {
    chars.emplace_back(l, l);
  }
  return chars;
}

// A label shaped like a French word, said as written ("collines", "forêt", "Dupont"); "sncf",
// "rdv", "efs" stay spelled.
Rule frenchWordLabel() {
  const Rule consonant = letterIn("bcdfghjklmnpqrstvwxz", {"ç"});
  Rule onset = consonant;
  for (const char* c : {"bl", "br", "ch", "cl", "cr",  "dr",  "fl",  "fr",  "gl",  "gn",  "gr", "kl",
                        "kr", "ph", "pl", "pr", "ps",  "sc",  "sk",  "sl",  "sm",  "sn",  "sp", "st",
                        "th", "tr", "vr", "wh", "chr", "phr", "sch", "scr", "spl", "spr", "str"}) {
    onset = onset | accept(c);
  }
  Pairs capitals;
  for (char c = 'a'; c <= 'z'; ++c) capitals.emplace_back(std::string(1, ascii_upper(c)), std::string(1, c));
  for (const auto& [capital, small] :
       Pairs{{"É", "é"}, {"È", "è"}, {"Ê", "ê"}, {"À", "à"}, {"Â", "â"}, {"Î", "î"}, {"Ô", "ô"}}) {
    capitals.emplace_back(capital, small);
  }
  return wordShapedLabel({
      .vowel = letterIn("aeiouy", {"à", "â", "é", "è", "ê", "ë", "î", "ï", "ô", "û", "ù", "ü"}),
      .consonant = consonant,
      .onset = onset,
      .cluster = repeat(consonant, 1, 4),
      .capitals = capitals,
  });
}

// Labels spelled letter by letter but for the words said whole: those of a French word's shape,
// the short words a name is joined with ("bowling-du-lac"), a few names ("g mail"). Marks by name,
// the top-level domains a bare host ends in.
const AddressWords& addressWords() {
  static const AddressWords words = {
      .known = {{"com", "com"},       {"org", "org"},         {"net", "net"},         {"info", "info"},
                {"gmail", "g mail"},  {"hotmail", "hotmail"}, {"yahoo", "yahoo"},     {"outlook", "outlook"},
                {"orange", "orange"}, {"free", "free"},       {"wanadoo", "wanadoo"}, {"laposte", "laposte"},
                {"le", "le"},         {"la", "la"},           {"les", "les"},         {"de", "de"},
                {"du", "du"},         {"des", "des"},         {"au", "au"},           {"aux", "aux"},
                {"sur", "sur"},       {"mon", "mon"},         {"ma", "ma"},           {"mes", "mes"},
                {"ton", "ton"},       {"en", "en"},           {"et", "et"},           {"lac", "lac"},
                {"mer", "mer"},       {"bon", "bon"},         {"val", "val"},         {"bio", "bio"},
                {"vin", "vin"}},
      .chars = accentedLetters(lettersAndDigits({kUnits.begin(), kUnits.begin() + 10})),
      .marks = {{".", "point"},
                {"-", "tiret"},
                {"_", "tiret bas"},
                {"/", "barre oblique"},
                {":", "deux-points"},
                {"+", "plus"},
                {"~", "tilde"},
                {"?", "point d'interrogation"},
                {"=", "égal"},
                {"&", "et commercial"},
                {"%", "pour cent"},
                {"#", "dièse"}},
      .domains = {{"com", "com"}, {"fr", "f r"},    {"org", "org"},   {"net", "net"},   {"be", "b e"},
                  {"ch", "c h"},  {"ca", "c a"},    {"eu", "e u"},    {"info", "info"}, {"io", "i o"},
                  {"de", "d e"},  {"edu", "e d u"}, {"gouv", "gouv"}, {"uk", "u k"},    {"it", "i t"},
                  {"es", "e s"},  {"lu", "l u"},    {"re", "r e"},    {"tv", "t v"},    {"me", "m e"},
                  {"co", "c o"},  {"us", "u s"},    {"biz", "b i z"}, {"dev", "d e v"}},
      // exemple.fr, service-public.fr: an address's host ends in a known top-level domain too.
      .mailNeedsKnownDomain = true,
      .wordShape = frenchWordLabel(),
      .pathStopsBeforeMark = true};
  return words;
}

// "les années 80": a number naming a decade does not take the plural "s" of "quatre-vingts"
// and "cents" ("les années quatre-vingt", "les années mille neuf cent").
Rule decadesClass(const Numbers& n) {
  std::vector<std::pair<std::string, std::string>> decades;
  for (uint64_t v = 10; v <= 90; v += 10) decades.emplace_back(std::to_string(v), invariable(v));
  for (uint64_t v = 1000; v <= 2090; v += 10) decades.emplace_back(std::to_string(v), invariable(v));
  std::vector<Rule> forms;
  for (const auto& w : caseVariants("années")) forms.push_back(accept(w));
  // "en 1980", "l'an 800": a year after these words (only where the reading differs).
  // A longer number that begins with such a year is said as usual, within the same token: a year
  // read from its first digits ("l'an 3000" is no "l'an 300" and a zero) would cost one token less.
  const auto years = [&](uint64_t from) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (uint64_t v = from; v <= 2099; ++v) {
      if (invariable(v) != cardinalWords(v)) pairs.emplace_back(std::to_string(v), invariable(v));
    }
    const Rule table = stringMap(pairs);
    const Rule longer = compose(inputSide(table) + plus(digit()), n.number);
    return optimize(table | longer);
  };
  const auto wordsOf = [](const std::vector<const char*>& words) {
    std::vector<Rule> out;
    for (const char* w : words) {
      for (const auto& v : caseVariants(w)) out.push_back(accept(v));
    }
    return unionOf(out);
  };
  // "en 200 mètres" is no year: before 1000 only after "l'an" and "année".
  const Rule anyYear = wordsOf({"l'an", "l\xE2\x80\x99" "an", "année"}) + space() + years(100);
  const Rule laterYear = wordsOf({"en", "depuis", "vers"}) + space() + years(1000);
  // "les 80s": decades written the English way are said in English, before the seconds that
  // "80 s" would be.
  // "1980s" nineteen eighties, "2010s" twenty tens.
  Pairs english;
  const std::array<const char*, 9> tens = {"tens",    "twenties", "thirties", "forties", "fifties",
                                           "sixties", "seventies", "eighties", "nineties"};
  for (size_t t = 0; t < tens.size(); ++t) {
    const std::string decade = std::to_string(10 + 10 * t);
    std::vector<std::pair<std::string, std::string>> readings = {{"19" + decade, after("nineteen ", tens[t])},
                                                                 {"20" + decade, after("twenty ", tens[t])}};
    if (t > 0) readings.emplace_back(decade, tens[t]);
    for (const auto& [digits, said] : readings) {
      for (const std::string& written : {digits + "s", digits + "'s", "'" + digits + "s", digits + "\xE2\x80\x99s"}) {
        english.emplace_back(written, said);
      }
    }
  }
  // A little dearer than a class: "en 1980 €" is money after "en", not a year before a sign.
  return nameToken((unionOf(forms) + space() + stringMap(decades)) | weighted(anyYear | laterYear, 5) |
                   weighted(stringMap(english), -0.5f));
}

// "@lesdescritiques": a handle, "arobase" then its name read as a label of an address. Three
// characters at least: "@a" among marks is no handle.
Rule handleClass() {
  const Rule name = compose(letter() + (letter() | digit()) + plus(anyByte()), labelsJoinedBy(addressWords(), "._-"));
  return field("domain", cross("@", "arobase ") + name);
}

// --- whitelist -----------------------------------------------------------------------------

// Before a weekday written short where it is one (see weekdayMarks).
constexpr const char* kWeekday = "\xF2";

Rule whitelistClass() {
  const std::string sup_e = "\xE1\xB5\x89", sup_m = "\xE1\xB5\x90", sup_l = "\xCB\xA1", sup_s = "\xCB\xA2",
                    sup_r = "\xCA\xB3", sup_g = "\xE1\xB5\x8D", sup_t = "\xE1\xB5\x97",
                    sup_i = "\xE2\x81\xB1", sup_v = "\xE1\xB5\x9B", sup_o = "\xE1\xB5\x92",
                    sup_d = "\xE1\xB5\x88";
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"Mme", "madame"},
      {"Mmes", "mesdames"},
      {"M" + sup_m + sup_e, "madame"},
      {"M" + sup_m + sup_e + sup_s, "mesdames"},
      {"Mlle", "mademoiselle"},
      {"Mlles", "mesdemoiselles"},
      {"M" + sup_l + sup_l + sup_e, "mademoiselle"},
      {"M" + sup_l + sup_l + sup_e + sup_s, "mademoiselles"},
      {"Mgr", "monseigneur"},
      {"M" + sup_g + sup_r, "monseigneur"},
      {"M" + sup_e, "maître"},
      {"M" + sup_e + sup_s, "maîtres"},
      {"M" + sup_g + sup_r + sup_s, "messeigneurs"},
      {"D" + sup_r + sup_s, "docteurs"},
      {"D" + sup_r + sup_e, "docteure"},
      {"D" + sup_r + sup_e + sup_s, "docteures"},
      {"P" + sup_r + sup_e, "professeure"},
      {"P" + sup_r + sup_s, "professeurs"},
      {"S" + sup_t, "saint"},
      {"S" + sup_t + sup_e, "sainte"},
      {"C" + sup_i + sup_e, "compagnie"},
      {"V" + sup_v + sup_e, "veuve"},
      {"n" + sup_o, "numéro"},
      {"N" + sup_o, "numéro"},
      {"n" + sup_o + sup_s, "numéros"},
      {"B" + sup_d, "boulevard"},
      {"F" + sup_g, "faubourg"},
      {"Dr", "docteur"},
      {"Dr.", "docteur"},
      {"D" + sup_r, "docteur"},
      {"Drs", "docteurs"},
      // The feminine and the plurals written on the line, as with their letters raised.
      {"Drs.", "docteurs"},
      {"Dre", "docteure"},
      {"Dre.", "docteure"},
      {"Dres", "docteures"},
      {"Pre", "professeure"},
      {"Pres", "professeures"},
      {"Prs", "professeurs"},
      {"Pr", "professeur"},
      {"Pr.", "professeur"},
      {"P" + sup_r, "professeur"},
      {"St", "saint"},
      {"Ste", "sainte"},
      {"etc", "et cetera"},
      {"cf.", "confer"},
      {"p. ex.", "par exemple"},
      {"c.-à-d.", "c'est-à-dire"},
      {"c-à-d", "c'est-à-dire"},
      {"av. J.-C.", "avant Jésus-Christ"},
      {"apr. J.-C.", "après Jésus-Christ"},
      {"J.-C.", "Jésus-Christ"},
      {"n\xC2\xB0", "numéro"},
      {"N\xC2\xB0", "numéro"},
      {"n\xC2\xBA", "numéro"},
      {"N\xC2\xBA", "numéro"},
      {"tél.", "téléphone"},
      {"Tél.", "téléphone"},
      {"env.", "environ"},
      {"réf.", "référence"},
      {"Réf.", "référence"},
      {"bd", "boulevard"},
      // An oven's setting ("th. 6").
      {"th.", "thermostat"},
      {"Th.", "thermostat"},
      {"p.", "page"},
      {"lun.", "lundi"},
      {"mar.", "mardi"},
      {std::string(kWeekday) + "mer.", "mercredi"},
      {std::string(kWeekday) + "jeu.", "jeudi"},
      {"ven.", "vendredi"},
      {"sam.", "samedi"},
      {"dim.", "dimanche"},
      {"Bd", "boulevard"},
      {"vs", "versus"},
      {"Mr", "monsieur"},
      {"Mr.", "monsieur"},
      {"Melle", "mademoiselle"},
      {"Prof.", "professeur"},
      {"Cie", "compagnie"},
      {"Vve", "veuve"},
      {"chap.", "chapitre"},
      {"fig.", "figure"},
      {"hab.", "habitants"},
      {"max.", "maximum"},
      {"N.B.", "nota bene"},
      {"P.S.", "post-scriptum"},
      {"S.V.P.", "s'il vous plaît"},
      {"svp", "s'il vous plaît"},
      {"SVP", "s'il vous plaît"},
      {"rdv", "rendez-vous"},
      {"RDV", "rendez-vous"},
      {"qqn", "quelqu'un"},
      {"qqch", "quelque chose"},
      // Copies and prints in black and white.
      {"N&B", "noir et blanc"},
      {"N/B", "noir et blanc"},
      {"càd", "c'est-à-dire"},
      // The parts of an address inside a building ("bât. B, esc. 2, appt 14").
      {"bât.", "bâtiment"},
      {"Bât.", "bâtiment"},
      {"esc.", "escalier"},
      {"Esc.", "escalier"},
      {"appt", "appartement"},
      {"Appt", "appartement"},
      {"appt.", "appartement"},
      {"Appt.", "appartement"},
      {"rés.", "résidence"},
      {"Rés.", "résidence"},
      // "Ø 3,2 mm", "tube Ø40": the diameter's sign.
      {"\xC3\x98", "diamètre"},
      {"\xE2\x8C\x80", "diamètre"},
  };
  return nameToken(stringMap(entries));
}

// "45 av. Jean-Jaurès", "12 r. de la Paix": a street's kind written short between its house number
// and its name (a capital, or "de", "du", "des"); elsewhere "av." is "avant".
Rule streetAfterNumber(const Numbers& n) {
  Pairs kinds;
  for (const auto& [written, said] : Pairs{{"av.", "avenue"},
                                           {"r.", "rue"},
                                           {"pl.", "place"},
                                           {"all.", "allée"},
                                           {"imp.", "impasse"},
                                           {"ch.", "chemin"},
                                           {"rte", "route"},
                                           {"sq.", "square"},
                                           {"fg", "faubourg"},
                                           {"bd.", "boulevard"},
                                           {"crs", "cours"},
                                           {"qu.", "quai"}}) {
    kinds.emplace_back(written, said);
    kinds.emplace_back(std::string(1, static_cast<char>(written[0] - 32)) + written.substr(1), said);
  }
  const Rule upper = letterIn("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"À", "Â", "Ç", "É", "È", "Ê", "Î", "Ô"});
  const Rule lower =
      letterIn("abcdefghijklmnopqrstuvwxyz", {"à", "â", "ç", "é", "è", "ê", "ë", "î", "ï", "ô", "û", "ù", "ü"});
  // A name begins with a capital and a small letter: "15 av. J.-C." is a year before Christ.
  const Rule nameStart =
      (upper + lower) | accept("de") | accept("du") | accept("des") | accept("d'") | accept("d\xE2\x80\x99");
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal);
  // "au 12 bis, av. Jean-Jaurès", "au 7, bd. Haussmann": the number's repeat and a comma may
  // stand between; the abbreviation's full stop is said with its kind, so it ends no sentence.
  const Rule repeatWord = space() + nameToken(accept("bis") | accept("ter") | accept("quater"));
  const Rule comma = insert(" ") + nameToken(accept(","));
  // The kind and the name one token: a house number does not agree with "avenue" ("au 1 av. Foch").
  return classToken("cardinal", field("integer", number), false) + optional(repeatWord) + optional(comma) + space() +
         nameToken(stringMap(kinds) + space() + nameStart + star(difference(wordChar(), whitespaceChar())));
}

// "Me Dupont" maître Dupont: "Me" only before a name, since "Me voici" begins sentences; "M.
// Dupont", "MM. Roux et Girard" likewise, since "HCl 1 M." is a molar solution and "M." ends it.
Rule maitreBeforeName() {
  const Rule upper = letterIn("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"À", "Â", "Ç", "É", "È", "Ê", "Î", "Ô"});
  const Rule lower = letterIn("abcdefghijklmnopqrstuvwxyz", {"à", "â", "ç", "é", "è", "ê", "ë", "î", "ï", "ô", "û", "ù", "ü"});
  return nameToken(cross("Me", "maître") | cross("M.", "monsieur") | cross("MM.", "messieurs")) + space() +
         nameToken(upper + plus(lower | accept("-")));
}

// --- roman numerals and elision ---------------------------------------------------------------

// Put after a roman numeral's last letter where a token may end there: before white space, a mark
// (not a hyphen or an apostrophe, which go on with a word) or the end, so that "XI" of "XIVe"
// or "X" of "XL" is no numeral of its own. The roman cardinal ends by reading it; no other token
// does. The marking reads the character after the mark itself, which keeps it small.
constexpr const char* kWordEnd = "\x1E";
// A no-break space and a narrow one where French typography puts them (see noBreakSpaceMarks).
constexpr const char* kNoBreakSpace = "\x1C";
constexpr const char* kNarrowNoBreakSpace = "\x1D";

Rule wordEndMarks() {
  const Rule romanLetter = anyOf("IVXLC");
  const Rule end = insert(kWordEnd);
  const Rule next = whitespaceChar() | difference(asciiPunctuation(), anyOf("-'")) |
                    anyOf(std::string(kNoBreakSpace) + kNarrowNoBreakSpace);
  return optimize(star(difference(utf8Char(), romanLetter) | romanLetter | (romanLetter + end + next)) +
                  optional(romanLetter + end));
}

// A roman numeral after a name or a part of a book is a cardinal: "Louis XIV" Louis quatorze,
// "Jean-Paul II", "tome III". "I" alone, "XL" and the like are left to the words they also are.
Rule romanCardinalClass(const Numbers& n) {
  const Rule upper = letterIn("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"À", "Â", "Ç", "É", "È", "Ê", "Ë", "Î", "Ï", "Ô", "Û", "Ù", "Œ"});
  const Rule lower = letterIn("abcdefghijklmnopqrstuvwxyz",
                              {"à", "â", "ç", "é", "è", "ê", "ë", "î", "ï", "ô", "û", "ù", "ü", "œ", "æ", "ÿ"});
  const Rule titleWord = upper + plus(lower) + star(accept("-") + upper + plus(lower));
  std::vector<Rule> parts;
  for (const char* w : {"tome", "chapitre", "acte", "scène", "livre", "volume", "partie", "titre", "article", "annexe",
                        "section", "saison", "épisode"}) {
    parts.push_back(accept(w));
  }
  const Rule ambiguous = unionOf({accept("I"), accept("XL"), accept("CV"), accept("CC"), accept("CI"), accept("LI"),
                                  accept("DI"), accept("MI"), accept("VIVI")});
  const Rule roman = compose(difference(inputSide(romanNumerals()), ambiguous), romanNumerals());
  const Rule said = compose(roman, n.number);
  return nameToken(titleWord | unionOf(parts)) + space() + classToken("cardinal", field("integer", said), false) +
         erase(kWordEnd);
}

// "de 1 kg" d'un kilogramme, "de 1 million" d'un million, "de 1 h" d'une heure: the word "de"
// before a class whose first field is said "un" or "une" elides into that field. Rewrites the
// classifier's tagged text, so the numbers read as they would without the "de".
Rule elision() {
  const Rule anything = star(anyByte());
  const Rule name = plus(byteRange('a', 'z') | accept("_"));
  // "(de 1)": marks written before the "de" stay a token of their own.
  const Rule marks = plus(asciiPunctuation());
  const auto elided = [&](const char* de, const char* apostrophe) {
    const Rule word = erase(std::string("tokens { name: \"") + de + "\" } ") |
                      (accept("tokens { name: \"") + marks + erase(de) + accept("\" } "));
    // "de 1/2 heure": a half before its noun is one name, "d'une demi-heure".
    const Rule half =
        accept("tokens { name: \"") + insert(apostrophe) + accept("un") + optional(accept("e")) + accept(" demi-");
    return word +
           ((accept("tokens { ") + name + accept(" { ") + name + accept(": \"") + insert(apostrophe) + accept("un")) |
            half);
  };
  const Rule rewrite = elided("de", "d'") | elided("De", "D'");
  const Rule unchanged = difference(anything, anything + inputSide(rewrite) + anything);
  return optimize(star(unchanged + rewrite) + unchanged);
}

// Nouns of the unit, currency and time tables that are feminine, singular and plural (not
// "livre", also a book): a number ending in "un" before one of them says "une" ("une minute",
// "vingt et une heures").
const std::vector<std::string>& feminineNouns() {
  static const std::vector<std::string> nouns = [] {
    std::vector<std::string> out;
    for (const char* w :
         {"heure", "minute", "seconde", "milliseconde", "semaine", "journée", "année", "nuit", "fois", "tonne",
          "calorie", "kilocalorie", "once", "roupie", "couronne", "personne", "page", "ligne", "place", "chose",
          "victoire", "défaite", "étape", "édition", "version", "partie", "saison", "question", "réponse", "raison",
          "idée", "ville", "voiture", "maison", "femme", "fille", "équipe", "chambre", "pièce", "décennie",
          "génération", "fraction", "part", "unité", "entreprise", "réunion", "tâche", "clé", "fiche", "note",
          "demande", "offre", "commande", "salle", "date", "liste", "somme",
          // Feminine nouns of no feminine ending that a ticket or a shop counts (each
          // word costs the rewrite some states: the common ones only).
          "veste", "robe", "jupe", "cravate", "table", "chaise", "porte", "carte", "lettre", "boîte", "caisse", "tasse",
          "lampe", "pile", "montre", "boule", "balle", "plante", "fleur", "classe", "photo", "image", "vidéo", "paire",
          "tranche", "pomme", "bière", "dose", "goutte", "zone", "arche", "marche", "planche", "plaque", "fenêtre",
          "bande"}) {
      out.emplace_back(w);
      if (std::string_view(w) != "fois") out.push_back(after(w, "s"));
    }
    return out;
  }();
  return nouns;
}

// Rewrites the classifier's tagged text: a cardinal ending in "un" before a feminine noun ends in
// "une" instead.
// Feminine nouns: those of the tables (but "fois") and those told by their endings, but for the
// masculine ones listed ("licences", "factures"; not "magazines").
// Verbs share these nouns and endings ("le 6201 part", "commence", "termine"): after a number
// other than one, the noun must be in the plural (`plural`).
Rule feminineNoun(bool plural = false) {
  Rule feminine;
  for (const auto& w : feminineNouns()) {
    if (w != "fois" && (!plural || w.back() == 's')) feminine = feminine | accept(w);
  }
  const Rule lower = byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF));
  Rule endings, masculine;
  for (const char* e : {"tion", "sion", "ence", "ance", "ette", "ité", "esse", "ure", "ie", "ine", "ise", "ière", "elle", "eille"}) {
    endings = endings | accept(e);
  }
  for (const char* w : {"silence", "mercure", "murmure", "génie", "incendie", "parapluie", "sosie", "magazine",
                        "cimetière", "violoncelle", "vermicelle"}) {
    masculine = masculine | accept(w) | accept(after(w, "s"));
  }
  return optimize(feminine | difference(plus(lower) + endings + (plural ? accept("s") : optional(accept("s"))), masculine));
}

// "½ heure" une demi-heure, "½ litre" un demi-litre: the half joined to its noun.
Rule halfBeforeNoun() {
  const Rule lower = byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF));
  const Rule nouns = compose(plus(lower), feminineNoun());
  const Rule gap = erase(plus(whitespaceChar()));
  // "1/2 litre", "1/2 heure": written with a slash only before a measure, "1/2 des voix" is a fraction.
  Rule masculineMeasures, feminineMeasures;
  for (const char* m : {"litre", "kilo", "kilogramme", "mètre", "verre", "pot", "paquet", "sachet", "bol", "tour",
                        "siècle", "tube", "centilitre", "centimètre", "baril", "mois"}) {
    masculineMeasures = masculineMeasures | accept(m);
  }
  for (const char* m :
       {"heure", "journée", "tasse", "cuillère", "douzaine", "livre", "bouteille", "baguette", "portion", "part",
        "pinte", "saison", "finale", "minute", "seconde", "page", "année", "boîte", "botte"}) {
    feminineMeasures = feminineMeasures | accept(m);
  }
  // "une ½ douzaine": the article written before the half is the one it says.
  const Rule article = optional(erase((accept("une") | accept("un")) + plus(whitespaceChar())));
  // Words of two letters ("½ et", "½ de") are no nouns.
  return nameToken(article + ((cross("\xC2\xBD", "une demi-") + gap + nouns) |
                              (cross("\xC2\xBD", "un demi-") + gap + difference(lower + lower + plus(lower), nouns)) |
                              (cross("1/2", "une demi-") + gap + feminineMeasures) |
                              (cross("1/2", "un demi-") + gap + masculineMeasures)));
}

// "XVIIIe s.", "au 18e s.": after a century's ordinal "s." is the century; after two joined by
// "et", "ou" or a hyphen ("les XVIIe et XVIIIe s.", "XVIe-XVIIe s.") the centuries.
Rule centuryAbbreviationClass(const Numbers& n) {
  const Rule century = ordinalReading(n, n.wholeIn | romanNumerals());
  const Rule gap = erase(plus(whitespaceChar()));
  const Rule join = (gap + insert(" ") + (accept("et") | accept("ou")) + gap + insert(" ")) |
                    (optional(gap) + accept("-") + optional(gap));
  return nameToken(century + gap + cross("s.", " siècle")) |
         nameToken(century + join + century + gap + cross("s.", " siècles"));
}

// "in-4°", "in-8º", "in-12": a book's format, the folds of its sheet as the trade says them
// ("in-quarto", "in-octavo", "in-douze"), "in-f°" the folio; "l'in-8°" elided before it.
Rule bookFormatClass(const Rule& before) {
  Pairs folds = {{"2", "folio"}, {"4", "quarto"}, {"8", "octavo"}};
  for (const uint64_t v : {12, 16, 18, 24, 32, 64}) folds.emplace_back(std::to_string(v), cardinalWords(v));
  const Rule degree = accept("\xC2\xB0") | accept("\xC2\xBA");
  return nameToken(optional(before) + (accept("in-") | accept("In-")) +
                   ((stringMap(folds) + erase(optional(degree))) | (cross("f", "folio") + erase(degree))));
}

// "3 ans ½", "2 heures ½": the half after its noun, "trois ans et demi", "deux heures et demie".
Rule halfAfterNoun() {
  const Rule lower = byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF));
  const Rule nouns = compose(plus(lower), feminineNoun());
  const Rule gap = erase(plus(whitespaceChar()));
  const Rule count = nonZeroDigit() + repeat(digit(), 0, 2);
  const Rule masculine = compose(count, numberMap(1, 999, 0, cardinalWords));
  const Rule feminineCount = compose(count, numberMap(1, 999, 0, [](uint64_t v) { return feminine(cardinalWords(v)); }));
  return nameToken((feminineCount + gap + insert(" ") + nouns + gap + cross("\xC2\xBD", " et demie")) |
                   (masculine + gap + insert(" ") + difference(lower + plus(lower), nouns) + gap +
                    cross("\xC2\xBD", " et demi")));
}

// "l'année 2024/25": a year and the next one's last two digits.
Rule yearAndNextClass() {
  const auto two = [](uint64_t v) { return v < 10 ? "zéro " + cardinalWords(v) : cardinalWords(v); };
  return classToken("cardinal", field("integer", yearAndNext(invariable, two)), false);
}

Rule agreementBeforeNouns() {
  const Rule anything = star(anyByte());
  const Rule value = star(difference(anyByte(), accept("\"")));
  const Rule endsInUn = optional(value + anyOf(" -'")) + accept("un");
  // "une fois par jour", "Barlow 1x.", but "un fois deux" between sizes: "fois" before a word or a
  // mark only.
  const Rule fois =
      (accept("fois\" } tokens { name: \"") + (letterIn("abcdefghijklmnopqrstuvwxyz", {}) | asciiPunctuation())) |
      (accept("fois") + plus(asciiPunctuation()) + accept("\""));
  const auto startOf = [](const Rule& number) {
    return accept("tokens { cardinal { integer: \"") + number + insert("e") + accept("\" } } tokens { name: \"");
  };
  const Rule start = startOf(endsInUn);
  // "1", "d'1": one alone says the noun in the singular.
  const Rule one = optional(value + accept("'")) + accept("un");
  // "1,5 tasse", "21,5 heures": with decimals the whole part agrees (feminize()).
  const Rule decimal = accept("tokens { decimal { integer_part: \"") + endsInUn + insert("e") +
                       accept("\" fractional_part: \"") + value +
                       accept("\" preserve_order: true } } tokens { name: \"");
  const Rule noun = (startOf(one) + feminineNoun()) | (startOf(difference(endsInUn, one)) + feminineNoun(true)) |
                    (decimal + feminineNoun());
  // A factor with decimals stays as it is counted ("un virgule cinq fois plus grand").
  const Rule rewrite = (noun + star(asciiPunctuation()) + accept("\"")) | (start + fois);
  const Rule unchanged = difference(anything, anything + inputSide(rewrite) + anything);
  // "1 fois" at the end of the text.
  const Rule last = start + accept("fois\" }") + star(accept(" "));
  return optimize(star(unchanged + rewrite) + (difference(unchanged, anything + inputSide(last)) | (unchanged + last)));
}

// --- classifier and verbalizer -------------------------------------------------------------

// The no-break spaces of French typography, before ":", ";", "!", "?" and "»" and after "«",
// are kept as written: they are read as private bytes (see kNoBreakSpace), never white space,
// and written back by tokens of their own (the driver takes out the spaces joined beside them).
// So are those between a number and a word ("5\u00a0jours", "page\u00a05"), where a reading of
// both together (a unit, a date) does not take them as its white space.

Rule noBreakSpaceMarks() {
  const Rule nbsp = accept("\xC2\xA0"), narrow = accept("\xE2\x80\xAF");
  const Rule closing = anyOf(":;!?") | accept("\xC2\xBB");
  const Rule toMark = cross("\xC2\xA0", kNoBreakSpace) | cross("\xE2\x80\xAF", kNarrowNoBreakSpace);
  const Rule letter = byteRange('a', 'z') | byteRange('A', 'Z') | (byteRange(0xC3, 0xC5) + byteRange(0x80, 0xBF));
  // Each such space in place is marked; one left as white space there costs more than any reading,
  // and so does one marked between a number and a word, where white space is the other reading.
  return optimize(star(difference(utf8Char(), nbsp | narrow) | weighted(nbsp | narrow, 1000) |
                       (toMark + closing) | (accept("\xC2\xAB") + toMark) |
                       (digit() + weighted(toMark, 1000) + letter) | (letter + weighted(toMark, 1000) + digit())));
}

Rule noBreakSpaceTokens() {
  const Rule said = cross(kNoBreakSpace, "\xC2\xA0") | cross(kNarrowNoBreakSpace, "\xE2\x80\xAF");
  const Rule closing = anyOf(":;!?") | accept("\xC2\xBB");
  // Alone between a number and a word it is glued to both: cheaper than the two joins.
  return nameToken(weighted((said + plus(closing | asciiPunctuation())) | (accept("\xC2\xAB") + said),
                            TokenWeights{}.punct)) |
         nameToken(weighted(said, -2.5f * TokenWeights{}.adjacent));
}

// A hyphen or an en dash between two digits, glued to both or spaced from both, may be a range's
// dash: marked as a byte UTF-8 text never holds, which only the range's token reads.
constexpr const char* kRangeDash = "\xF5";
// An equals sign with white space around it before a number ("1 € = 1,08 $").
constexpr const char* kEquals = "\xF4";
// A multiplication sign between sizes or after a number ("3 x 4 m", "3x par jour").
constexpr const char* kTimes = "\xF3";
// Signs of comparison with white space around them before a number ("p < 0,05").
constexpr const char* kLess = "\xF7";
constexpr const char* kMore = "\xF8";
constexpr const char* kLessOrEqual = "\xF9";
constexpr const char* kMoreOrEqual = "\xFA";
// A plus sign with white space around it ("90 min + 30 s", "5W30 + filtre"), a plus-minus sign
// before a number ("± 2,5 points").
constexpr const char* kPlus = "\xF6";
constexpr const char* kPlusMinus = "\xFB";

Rule rangeMarks() {
  const Rule dash = cross("-", kRangeDash) | cross("\xE2\x80\x93", kRangeDash);
  const Rule marked = dash | (plus(whitespaceChar()) + dash + plus(whitespaceChar()));
  // Not in a chain of three groups of digits or more ("978-3-16"), which is a code, no range.
  const Rule anyText = star(anyByte());
  const Rule otherDash = accept("-") | accept("\xE2\x80\x93") | accept(kRangeDash);
  const Rule chain = (accept(kRangeDash) + plus(digit()) + otherDash + digit()) |
                     (digit() + otherDash + plus(digit()) + accept(kRangeDash));
  // Nor in a code: a number glued to a capital before the dash ("F2025-0342") or three digits and
  // more with a zero in front after it ("2025-0342"), which no range's end has.
  const Rule code = (byteRange('A', 'Z') + plus(digit()) + accept(kRangeDash) + digit()) |
                    (accept(kRangeDash) + accept("0") + digit() + digit());
  const Rule letter = byteRange('a', 'z') | byteRange('A', 'Z');
  const Rule unequal = cross("<", kLess) | cross(">", kMore) | cross("\xE2\x89\xA4", kLessOrEqual) |
                       cross("\xE2\x89\xA5", kMoreOrEqual);
  const Rule signs = cross("=", kEquals) | cross("<", kLess) | cross(">", kMore) | cross("\xE2\x89\xA4", kLessOrEqual) |
                     cross("\xE2\x89\xA5", kMoreOrEqual);
  const Rule letterStart = byteRange('a', 'z') | byteRange('A', 'Z') | accept("\xC3");
  // "Uw = 1,3", also "Uw =1,3" with the number glued to the sign.
  const Rule equals = (plus(whitespaceChar()) + signs + star(whitespaceChar()) +
                      optional(accept("$") | accept("\xE2\x82\xAC") | accept("\xC2\xA3")) + digit()) |
                     // "90 min + 30 s", "5W30 + filtre", "service gratuit + prix appel": spaced
                     // between any two words it adds them; the white space after it ends where
                     // a word or a number starts, so that it is split one way only.
                     (plus(whitespaceChar()) + cross("+", kPlus) + plus(whitespaceChar()) +
                      (digit() | letterStart)) |
                     (plus(whitespaceChar()) + cross("\xC2\xB1", kPlusMinus) + star(whitespaceChar()) + digit()) |
                     // "p<0,01": a variable's letter glued to the sign (not "=", which web addresses hold).
                     (letter + unequal + digit());
  // "3x4", "10x20 cm" (not the "0x" of a hexadecimal number), "40 m x 25 m", "3 x par jour".
  const Rule by = cross("x", kTimes) | cross("\xC3\x97", kTimes);
  const Rule ws = plus(whitespaceChar());
  // "Barlow 2x,", "vitesse 1,5x.": a count glued to its "x" before a mark; "zoom x10", "pack ×6":
  // the sign glued before a number after a space is so many times too.
  // "40×40×2 mm": in a size of three glued factors the middle one's digits lie between two signs.
  const Rule times = ((nonZeroDigit() | (digit() + accept("0"))) + by + digit()) |
                     ((nonZeroDigit() | (digit() + accept("0"))) + by + plus(digit()) + by + digit()) |
                     (ws + by + ws + digit()) | (digit() + optional(ws) + by + ws + letterStart) |
                     (digit() + by + anyOf(".,;:!?)")) | (ws + by + nonZeroDigit());
  // "9 h-12 h", "8h-12h", "5 cm-10 cm", "2 kg–3 kg", "5 €-10 €": the commonest units' symbols
  // and the currency after a number before the dash of a range to the next number (only these:
  // any symbol there made the grammar an eighth larger).
  Rule symbol;
  for (const char* u : {"h", "m", "cm", "mm", "km", "g", "kg", "l", "cl", "ml", "%", "\xE2\x82\xAC"}) symbol = symbol | accept(u);
  const Rule hour = digit() + optional(plus(whitespaceChar())) + optimize(symbol);
  // "estimation 3 000/4 000 €", "5/10 €": a slash between two amounts before their currency is a
  // range too (two digits after it at least, "1 200" too: "1/2 €" stays half a euro).
  const Rule group = accept(" ") | accept(kNoBreakSpace) | accept(kNarrowNoBreakSpace) | accept("\xC2\xA0") |
                     accept("\xE2\x80\xAF");
  const Rule prices = digit() + cross("/", kRangeDash) + nonZeroDigit() + optional(group) + digit() + star(digit() | group) +
                      optional(group) + (accept("\xE2\x82\xAC") | accept("$") | accept("\xC2\xA3"));
  return optimize(
      compose(star(utf8Char() | ((digit() | hour) + marked + digit()) | prices | equals | times),
              difference(anyText, anyText + (chain | code | (letter + inputSide(unequal) + digit())) + anyText)));
}

// "jeu. 6 mars", "mer. et jeu.": the weekdays written as "jeu." and "mer." are also the words "jeu"
// and "mer" ending a sentence ("36 heures de jeu."), so they are read as weekdays only where a
// number or a word in lower case follows them, and marked there (at a word's start, always).
Rule weekdayMarks() {
  const Rule anyText = star(anyByte());
  const Rule day = accept("jeu.") | accept("mer.");
  const Rule white = whitespaceChar() | anyOf(std::string(kNoBreakSpace) + kNarrowNoBreakSpace);
  const Rule next = plus(white) + (digit() | byteRange('a', 'z') | accept("\xC3"));
  const Rule boundary = white | asciiPunctuation() | typographicPunctuation();
  const Rule unmarked = optional(anyText + boundary) + day + next + anyText;
  const Rule inWord = anyText + difference(utf8Char(), boundary) + accept(kWeekday) + anyText;
  return optimize(compose(star(anyByte() | (insert(kWeekday) + day + next)),
                          difference(anyText, unmarked | inWord)));
}

// "d'1h", "d’1 an", "D'1kg": a number glued to the elided "de" is split from it, so that the
// number reads as after "de" and elides again where it is said "un" or "une" ("d'une heure",
// "d'un an"); "d'2 kg" is "de deux kilogrammes".
Rule elidedDeMarks() {
  const Rule anyText = star(anyByte());
  const Rule boundary = whitespaceChar() | asciiPunctuation() | typographicPunctuation();
  Rule elided;
  for (const auto& [written, said] :
       Pairs{{"d'", "de "}, {"d\xE2\x80\x99", "de "}, {"D'", "De "}, {"D\xE2\x80\x99", "De "}}) {
    elided = elided | cross(written, said);
  }
  const Rule unsplit =
      optional(anyText + boundary) + anyOf("dD") + (accept("'") | accept("\xE2\x80\x99")) + digit() + anyText;
  return optimize(compose(optional(elided + digit()) + star(anyByte() | (boundary + elided + digit())),
                          difference(anyText, unsplit)));
}

// "5-10 heures", "14:00 – 15:30": a range said with "à".
Rule rangeDash() { return nameToken(gluedOrSpaced(accept(kRangeDash)) + insert("à")); }

// "p. 12-18": pages in a range are said in the plural.
Rule pageRangeClass(const Numbers& n) {
  const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 4), n.number);
  return nameToken(cross("p.", "pages") | cross("pp.", "pages")) + space() +
         classToken("cardinal", field("integer", part + erase(accept("-") | accept("\xE2\x80\x93") | accept(kRangeDash)) + insert(" à ") + part), false);
}

// "630 millions de km", "des milliers de km²": a unit after a scale word and "de" is said by its
// name, in the plural. Of the units of one letter only those of length, mass and volume: "de A",
// "de s" are letters there as often.
const Pairs& scaleUnits() {
  static const Pairs out = [] {
    Pairs named;
    for (const auto& u : units()) {
      for (const auto& w : u.written) {
        if ((w.size() == 1 && std::string_view("mgtl").find(w[0]) == std::string_view::npos) || w.find('%') != std::string::npos ||
            w.rfind("\xC2\xB0", 0) == 0 || w == "\xE2\x80\xB0" || w == "\xE2\x80\xB3" || w == "bar" || w == "cal" || w == "mi" ||
            w.back() == '.') {
          continue;
        }
        named.emplace_back(w, u.many);
      }
    }
    return named;
  }();
  return out;
}

const Rule& scaleWords() {
  static const Rule rule = [] {
    Rule scale;
    for (const char* w : {"million", "millions", "milliard", "milliards", "milliers", "centaines", "dizaines"}) scale = scale | accept(w);
    return optimize(scale);
  }();
  return rule;
}

// The unit ends where white space or a mark follows it, which the class reads with it (the next
// token then joins it), so that "millions de mots" has no "m" before "ots".
Rule unitAfterScaleClass() {
  const Rule mark = nameToken(weighted(anyOf(".,;:!?)"), TokenWeights{}.punct));
  return nameToken(scaleWords() + space() + accept("de") + space() + stringMap(scaleUnits())) + insert(" ") +
         (erase(plus(whitespaceChar())) | mark);
}

// The shared sentence rule, written so that each class appears twice rather than three times
// (the first token, then every later one): signed classes only at the start, after white space
// or right after an opening mark ("(-5 °C)"), the others anywhere.
Rule frenchSentence(const Rule& classes, const Rule& signedClasses, const Rule& first) {
  const TokenWeights weights;
  // "« +5 % »": the guillemet with its no-break space, as noBreakSpaceTokens reads it.
  const Rule guillemet = accept("\xC2\xAB") + optional(cross(kNoBreakSpace, "\xC2\xA0") | cross(kNarrowNoBreakSpace, "\xE2\x80\xAF"));
  const Rule opener =
      nameToken(weighted(anyOf("([{\"'") | guillemet | accept("\xE2\x80\x9C") | accept("\xE2\x80\x98"), weights.punct));
  // A word never ends inside a number glued to it by a slash: "bits/384 kHz" is no word "bits/3"
  // before "84 kHz".
  const Rule wordChars = plus(difference(
      wordChar(), accept(kWordEnd) | accept(kDotAtEnd) | anyOf(std::string(kNoBreakSpace) + kNarrowNoBreakSpace)));
  const Rule word = nameToken(
      weighted(difference(wordChars, star(anyByte()) + accept("/") + plus(digit())), weights.word));
  const Rule marks = optimize(
      compose(compose(compose(compose(compose(noBreakSpaceMarks(), wordEndMarks()), rangeMarks()), weekdayMarks()),
                      elidedDeMarks()),
              textEndMarks()));
  // The range's dash is cheaper than a mark, also with the two joins it always has.
  // "1 € = 1,08 $": an equals sign with white space around it before a number is said "égale", a
  // sign of comparison by its words ("p < 0,05").
  const Rule equals = nameToken((gluedOrSpaced(accept(kEquals)) + insert("égale")) |
                                (gluedOrSpaced(accept(kLess)) + insert("inférieur à")) |
                                (gluedOrSpaced(accept(kMore)) + insert("supérieur à")) |
                                (gluedOrSpaced(accept(kLessOrEqual)) + insert("inférieur ou égal à")) |
                                (gluedOrSpaced(accept(kMoreOrEqual)) + insert("supérieur ou égal à")) |
                                (gluedOrSpaced(accept(kPlus)) + insert("plus")) |
                                ((erase(kPlusMinus) | (erase(plus(whitespaceChar())) + erase(kPlusMinus) +
                                                       erase(star(whitespaceChar())))) +
                                 insert("plus ou moins")));
  // "3 x 4 m" trois fois quatre mètres, "3x par jour" trois fois par jour, "zoom x10" fois dix.
  const Rule times =
      nameToken((gluedOrSpaced(accept(kTimes)) | (erase(plus(whitespaceChar())) + erase(kTimes))) + insert("fois"));
  const Rule range = weighted(rangeDash() | equals | times, 0.5f - 2 * weights.adjacent);
  return removeEpsilons(compose(
      marks, sentence({.classes = classes | range,
                       .classesAfterSpace = optional(opener + weighted(insert(" "), weights.adjacent)) + signedClasses,
                       // Priced per mark, so that "14 %." reads the "%" with the number rather than with the period.
                       .word = word | noBreakSpaceTokens(),
                       .punct = nameToken(plus(weighted(asciiPunctuation() | typographicPunctuation(), weights.punct))),
                       .separateAfterSpace = true,
                       .first = first})));
}

// "livraison 24/48 h", "2/3 jours": two counts of hours or days over a slash are the one or the
// other, "vingt-quatre ou quarante-huit heures". After a unit's letter only counts from ten up, so
// that "1/2 h" and "3/4 h" keep their reading as parts of an hour; before the plural noun any.
Rule eitherCountClass(const Numbers& n) {
  const Rule anyCount = nonZeroDigit() + repeat(digit(), 0, 2);
  const Rule tens = nonZeroDigit() + digit() + optional(digit());
  const Rule masculine = compose(anyCount, n.cardinal);
  const Rule feminine = compose(masculine, feminize());
  const auto pair = [&](const Rule& shape, const Rule& said, const Rule& unit) {
    return compose(shape + accept("/") + shape, said + cross("/", " ou ") + said) + unit;
  };
  const Rule glued = optionalSpace() + sp();
  const Rule apart = space() + sp();
  return nameToken(pair(tens, feminine, glued + cross("h", "heures")) | pair(anyCount, feminine, apart + accept("heures")) |
                   pair(tens, masculine, glued + cross("j", "jours")) | pair(anyCount, masculine, apart + accept("jours")));
}

// "24 h/24", "7j/7": round the clock, every day of the week.
Rule aroundTheClockClass() {
  Pairs forms;
  for (const auto& [count, letter, said] : {std::tuple{"24", "h", "vingt-quatre heures sur vingt-quatre"},
                                            std::tuple{"7", "j", "sept jours sur sept"}}) {
    for (const char* gap : {"", " ", kNoBreakSpace, kNarrowNoBreakSpace}) {
      forms.emplace_back(std::string(count) + gap + letter + "/" + count, said);
    }
  }
  return nameToken(stringMap(forms));
}

// "par km": a unit after "par" is said as the unit's name.
Rule perUnitWordClass() {
  Pairs named;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      // One letter alone ("par m") may be a variable or a code.
      if (w.size() > 1 && w != "%" && w.find('/') == std::string::npos) named.emplace_back(w, u.one);
    }
  }
  // "plants/ha", "tours/min", "litres/h": what is counted over a unit, "plants par hectare".
  Pairs over;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      if (isPerUnit(w)) over.emplace_back(w, u.one);
    }
  }
  // Any noun in the plural (lower-case letters, accented ones, a final "s"): "cellules/mL",
  // "comprimés/jour"; and over a day, a week, a month or a year too.
  const Rule lowerLetters = plus(byteRange('a', 'z') | (accept("\xC3") + byteRange(0xA0, 0xBF)));
  const Rule counted = compose(lowerLetters, byteRange('a', 'z') + plus(anyByte()) + accept("s"));
  for (const auto& [written, said] : Pairs{{"jour", "jour"}, {"j", "jour"}, {"semaine", "semaine"}, {"mois", "mois"}, {"an", "an"}}) {
    over.emplace_back(written, said);
  }
  // "12 € le m²", "vendu au kg", "le prix du m³", "40 € l'ha", "chaque km supplémentaire", "les km
  // parcourus", "en km/h": the units things are priced or counted by, after a determiner, are said
  // as the unit's name too, in the plural after a plural one and "en"; only these, whose symbols are
  // no word of their own (the hectare, whose "h" is mute, only after "l'").
  Pairs priced, pricedMany;
  for (const auto& u : units()) {
    for (const auto& w : u.written) {
      for (const char* p :
           {"kg", "m\xC2\xB2", "m2", "m\xC2\xB3",  "m3", "km", "ml",   "mL",   "cl",  "cL",  "hl",  "hL",  "kWh", "MWh",
            "cm", "mm",        "mg", "km\xC2\xB2", "kW", "MW", "km/h", "kcal", "kHz", "MHz", "GHz", "hPa", "mAh"}) {
        if (w == p) {
          priced.emplace_back(w, u.one);
          pricedMany.emplace_back(w, u.many);
        }
      }
    }
  }
  const auto determiners = [](std::initializer_list<const char*> words) {
    Rule out;
    for (const char* a : words) {
      for (const auto& v : caseVariants(a)) out = out | accept(v);
    }
    return optimize(out) + erase(plus(whitespaceChar())) + insert(" ");
  };
  const Rule article = determiners({"le", "au", "du", "chaque", "ce", "cet", "un"});
  const Rule plural = determiners({"les", "des", "aux", "ces", "en", "quelques", "plusieurs", "combien de"});
  // Glued after "l'" the unit is one word with it, a mark after it apart: dearer than that word alone.
  const Rule elided = accept("l'") | accept("l\xE2\x80\x99") | accept("L'") | accept("L\xE2\x80\x99");
  // Priced as the word "par" it replaces: a unit glued to more letters ("par minute", "par mirage")
  // then costs more than the two words, and the unit never starts a word.
  return weighted(nameToken(accept("par") + erase(plus(whitespaceChar())) + insert(" ") + stringMap(named)),
                  TokenWeights{}.word) |
         weighted(nameToken((article + stringMap(priced)) | (plural + stringMap(pricedMany))), TokenWeights{}.word) |
         weighted(nameToken(elided + cross("ha", "hectare")), TokenWeights{}.word - 4) |
         nameToken(counted + cross("/", " par ") + stringMap(over));
}

// "côtes 1/1", "côtes 2/2": a knitted rib's stitches, the two numbers apart.
Rule ribAfterWords(const Rule& upTo99) {
  Rule cue;
  for (const char* w : {"côtes", "côte", "Côtes", "Côte"}) cue = cue | accept(w);
  const Rule side = compose(nonZeroDigit(), upTo99);
  return nameToken(weighted(cue, TokenWeights{}.word - 1)) + space() + nameToken(side + cross("/", " ") + side);
}

Rule classifier() {
  // Plain numbers are read up to 21 digits; amounts and measures up to 12, fractions up to 6.
  const Numbers full = numbers(7, false);
  const Numbers n = numbers(4);
  const Numbers small = numbers(2);
  const Rule fractions = optimize(fractionBody(small));
  const float w = 1.1f;
  const DegreeSign degreeSigns = degreeSign(n);
  const std::vector<std::pair<const char*, Rule>> parts = {
      {"cardinal", cardinalClass(full)},
      {"ordinal", ordinalClass(n)},
      {"decimal", decimalClass(n)},
      {"fraction", fractionClass(fractions)},
      {"date", dateClass()},
      {"time", timeClass()},
      {"money", periodAtTextEnd(moneyClass(n))},
      {"measure", periodAtTextEnd(measureClass(n))},
      {"telephone", telephoneClass(n)},
      {"electronic", electronicClass(addressWords(), handleClass())},
      {"whitelist", periodAtTextEnd(whitelistClass())},
      {"decades", decadesClass(n)},
      {"roman", romanCardinalClass(full)},
      {"version", versionAfterName(small)},
      {"number sign", numberSignClass(n)},
      {"opus",
       opusNumber({{"op.", "opus"}, {"Op.", "opus"}, {"l'op.", "l'opus"}, {"l\xE2\x80\x99op.", "l\xE2\x80\x99opus"}},
                  {}, Rule(), n.cardinal)},
      {"colon", colonNumbersClass(n)}};
  std::vector<Rule> classes;
  for (const auto& [name, rule] : parts) {
    const Rule optimized = optimize(rule);
    if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) {
      const Transducer t = builder::finish(optimized);
      size_t arcs = 0;
      for (int64_t st = 0; st < t.numStates(); ++st) arcs += t.arcs(st).size();
      std::fprintf(stderr, "%s %zu states %zu arcs\n", name, optimized.numStates(), arcs);
    }
    classes.push_back(weighted(optimized, w));
  }
  // Dearer than a date or a telephone number of the same digits ("02-03-2003").
  classes.push_back(weighted(optimize(dashedGroupsClass(n)), w + 0.2f));
  // Cheaper than the number and the town's name apart, also with a mark after the name.
  classes.push_back(weighted(optimize(postalCodeClass(n)), w + TokenWeights{}.word - 1));
  classes.push_back(weighted(optimize(maitreBeforeName()), w + TokenWeights{}.word - 1));
  classes.push_back(weighted(optimize(streetAfterNumber(n)), w + TokenWeights{}.word - 1));
  classes.push_back(weighted(optimize(dateAfterArticleClass()), w + TokenWeights{}.word - 1));
  // Cheaper than the hours and the fraction apart.
  classes.push_back(weighted(aroundTheClockClass(), w - 1));
  classes.push_back(weighted(eitherCountClass(n), w - 1));
  // "le XV de France": a rugby side by its number of players, the number as it is said.
  classes.push_back(weighted(nameToken((accept("le") | accept("Le")) + space() + sp() + cross("XV", "quinze") + space() + sp() +
                                       (accept("de") | accept("du"))),
                             w - 1));
  classes.push_back(weighted(unitAfterScaleClass(), w - 1));
  classes.push_back(weighted(optimize(ampereClass(n)), w));
  // "COVID-19", "(A4)": cheaper than the whole as one word, also with the marks or brackets around it.
  classes.push_back(weighted(aircraftSeries(n.cardinal), w - 1));
  classes.push_back(weighted(optimize(capitalsAndNumber(n.cardinal, n.digits) | capitalsGluedToNumber(n.cardinal)),
                             w + TokenWeights{}.word - 10));
  // "SpO2", "PaCO2", "FiO2": a blood gas or a saturation, a capital, a small letter and capitals
  // before one digit, each letter said as a capital.
  {
    Rule small;
    for (char c = 'a'; c <= 'z'; ++c) small = small | cross(std::string(1, c), std::string(1, static_cast<char>(c - 'a' + 'A')));
    const Rule capital = byteRange('A', 'Z');
    classes.push_back(weighted(nameToken(capital + insert(" ") + optimize(small) + insert(" ") + capital +
                                         optional(insert(" ") + capital) + insert(" ") + compose(nonZeroDigit(), n.cardinal)),
                               w + TokenWeights{}.word - 10));
  }
  // "L4-L5", "C5-C6", "SP95-E10": two designations of capitals glued to a number joined by a hyphen
  // (vertebrae, fuel grades, roads), each said as it is alone, the hyphen not said.
  {
    const Rule designation = repeat(byteRange('A', 'Z'), 1, 3) + insert(" ") + compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal);
    classes.push_back(weighted(nameToken(designation + cross("-", " ") + designation), w + TokenWeights{}.word - 10));
  }
  // "l'A321", "d'A4": elided before the designation too.
  const Rule elidedBefore = anyOf("lLdD") + (accept("'") | accept("\xE2\x80\x99"));
  classes.push_back(weighted(bookFormatClass(elidedBefore), w + TokenWeights{}.word - 10));
  classes.push_back(weighted(optimize(capitalsAroundNumber(n.cardinal, n.digits, optional(elidedBefore)) |
                                      nameToken(elidedBefore + repeat(byteRange('A', 'Z'), 1, 3) + insert(" ") +
                                                compose(nonZeroDigit() + repeat(digit(), 0, 3), n.cardinal))),
                             w + TokenWeights{}.word - 10));
  classes.push_back(weighted(optimize(zoneWithOffset() | pageRangeClass(n) | halfBeforeNoun()), w));
  classes.push_back(weighted(optimize(periodAtTextEnd(centuryAbbreviationClass(n))), w - 1));
  // Cheaper than a noun and a half before a word apart, or a fraction and a measure glued to it.
  classes.push_back(weighted(optimize(halfAfterNoun() | fractionOfUnitClass(small)), w - 1));
  // Cheaper than the capitals and a number apart, a seat's number, or a range between them.
  classes.push_back(weighted(serialCodeClass(n), w - 1));
  classes.push_back(weighted(nameToken(energyClass("plus")), w - 1));
  classes.push_back(weighted(nameToken(capitalsAmidDigitGroups(n.number, n.digits)), w - 1.5f));
  classes.push_back(weighted(optimize(yearAndSequenceClass(n)), w - 1));
  // "23C", "7F": a seat or a row's number with one capital glued after it, said apart; a unit of
  // one capital stands only after a space.
  classes.push_back(weighted(nameToken(compose(nonZeroDigit() + repeat(digit(), 0, 2), n.number) + insert(" ") +
                                       byteRange('A', 'Z')),
                             w));
  // Dearer than a unit's letters glued to their number ("100MW"), cheaper than the whole as one word.
  classes.push_back(weighted(nameToken(digitsThenCapitals(n.number, n.digits)), w + 1.5f));
  // "l’art. 4", "art. 12": the article of a text before its number ("C'est de l'art." stays).
  const Rule elided = optional(accept("l’") | accept("l'") | accept("L’") | accept("L'"));
  classes.push_back(weighted(nameToken(elided + (cross("art.", "article") | cross("Art.", "article") | cross("al.", "alinéa") |
                                                  cross("vol.", "volume") | cross("Vol.", "volume"))) +
                                 space() + classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number)), false),
                             w));
  // Cheaper than the fraction of the same digits.
  classes.push_back(weighted(optimize(yearAndNextClass()), w - 0.1f));
  // Numbers in the shape of a size or a grade ("5W-40", "205/55 R16", "f/2,8", "15-15-15", "10+5"):
  // cheaper than a range, a fraction or the numbers apart.
  const Rule upTo99 = numberMap(0, 99, 0, cardinalWords);
  classes.push_back(weighted(optimize(oilGrade(upTo99) | aperture(upTo99, numberMap(0, 9, 0, cardinalWords), "virgule") |
                                      fertilizerGrade({"npk", "engrais"}, upTo99) | gluedPlus(n.number, "plus") |
                                      ribAfterWords(upTo99)),
                             w - 1));
  // "lun.-ven.", "lun-sam", "Lun.–Ven.": a span of weekdays written short, "lundi au vendredi".
  {
    Pairs days;
    for (const auto& [written, name] : Pairs{{"lun", "lundi"}, {"mar", "mardi"}, {"mer", "mercredi"}, {"jeu", "jeudi"},
                                             {"ven", "vendredi"}, {"sam", "samedi"}, {"dim", "dimanche"}}) {
      for (const std::string& w : {written, std::string(1, static_cast<char>(written[0] - 32)) + written.substr(1)}) {
        days.emplace_back(w, name);
        days.emplace_back(w + ".", name);
        // weekdayMarks has marked "mer." and "jeu." before a word.
        if (written == std::string("mer") || written == std::string("jeu")) days.emplace_back(kWeekday + w + ".", name);
      }
    }
    const Rule day = optimize(stringMap(days));
    classes.push_back(
        weighted(periodAtTextEnd(nameToken(day + (cross("-", " au ") | cross("\xE2\x80\x93", " au ")) + day)), w - 1));
    // "jeudi–dimanche": whole names by an en dash too (a hyphen may pair two days, "lundi-mardi").
    Rule whole;
    for (const char* name : {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"}) {
      for (const auto& v : caseVariants(name)) whole = whole | accept(v);
    }
    classes.push_back(weighted(nameToken(whole + cross("\xE2\x80\x93", " au ") + whole), w - 1));
  }
  // "1080p", "720p", "1080i": a video's lines, progressive or interlaced, the letter said alone
  // (a count of pages glued to its "p" is some other number).
  {
    Rule lines;
    for (const char* h : {"144", "240", "360", "480", "576", "720", "1080", "1440", "2160", "4320"}) lines = lines | accept(h);
    // At a sentence's end its full stop stays one ("en 1080p."), never a page's abbreviation.
    classes.push_back(
        weighted(nameToken(compose(optimize(lines), n.number) + insert(" ") + (anyOf("pi") | accept("p."))), w - 1));
  }
  // "6b+", "7a+", "5c": a climb's grade, its number and letter said, and its plus.
  classes.push_back(weighted(nameToken(compose(byteRange('3', '9'), n.number) + insert(" ") + anyOf("abc") + optional(cross("+", " plus"))), w - 1));
  // "SPF 50+", "les 65+", "18+": a plus sign glued after a number is said after it.
  classes.push_back(
      weighted(nameToken(compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number) + cross("+", " plus")), w - 1));
  classes.push_back(weighted(colourCode("dièse", numberMap(0, 9, 0, cardinalWords)), w - 1));
  classes.push_back(weighted(runwayWithSide({"piste", "Piste", "pistes", "Pistes", "RWY", "runway", "Runway"}, "zéro", n.number,
                                            {{"L", "gauche"}, {"R", "droite"}, {"C", "centre"}}),
                             w - 1));
  classes.push_back(weighted(tyreSize(n.number, optional(accept(" ") | accept(kNoBreakSpace))), w - 1));
  classes.push_back(weighted(bicycleTyreSize(n.number, "par"), w - 1));
  classes.push_back(weighted(keypadKeys(n.digits, "étoile", "dièse"), w - 1));

  // "05/2026": a month and a year; "45,9237° N": degrees with decimals; "km 30": a kilometre point.
  const std::vector<std::string> months(kMonths.begin(), kMonths.end());
  classes.push_back(weighted(optimize(monthAndYear(months, " ", n.number) |
                                      decimalDegrees(numberMap(0, 180, 0, cardinalWords), numberMap(0, 9, 0, cardinalWords), "virgule",
                                                     "degrés", {{"N", "nord"}, {"S", "sud"}, {"E", "est"}, {"O", "ouest"}, {"W", "ouest"}})),
                             w - 1));
  classes.push_back(weighted(nameToken(cross("km", "kilomètre") + erase(plus(whitespaceChar())) + insert(" ") +
                                       compose(nonZeroDigit() + repeat(digit(), 0, 3), n.number) +
                                       optional(cross(",", " virgule ") + compose(repeat(digit(), 1, 3), n.fraction))),
                             w - 1));
  // "15,5/20": a mark out of a whole, "quinze virgule cinq sur vingt"; "52'14": minutes and seconds.
  const Rule seconds = numberMap(0, 59, 2, [](uint64_t v) { return v < 10 ? "zéro " + cardinalWords(v) : cardinalWords(v); });
  classes.push_back(weighted(
      optimize(classToken("cardinal",
                          field("integer", (small.cardinal + cross(",", " virgule ") + small.fraction + cross("/", " sur ") +
                                            compose(nonZeroDigit() + repeat(digit(), 0, 2), small.cardinal)) |
                                               (cross("1", "une minute") + erase("'") + insert(" ") + seconds) |
                                               (numberMap(2, 99, 0, [](uint64_t v) { return feminine(cardinalWords(v)); }) +
                                                cross("'", " minutes ") + seconds)),
                          false)),
      w));
  // "Sa tension était de 12/8": a blood pressure, "douze sur huit".
  Rule links;
  for (const char* l : {"était", "est", "de", "à", ":", "a", "reste", "mesurée"}) links = links | accept(l);
  classes.push_back(weighted(
      optimize(nameToken(weighted(accept("tension") | accept("Tension"), TokenWeights{}.word - 1)) + space() +
               repeat(nameToken(weighted(links, TokenWeights{}.word)) + space(), 0, 2) +
               classToken("cardinal", field("integer", compose(nonZeroDigit() + optional(digit()), small.cardinal) + cross("/", " sur ") +
                                                           compose(nonZeroDigit() + optional(digit()), small.cardinal)),
                          false)),
      w));
  const SpanReadings spans = spanReadings();
  classes.push_back(weighted(raceTimeClass(spans, small), w));
  classes.push_back(weighted(molarityClass(n), w));
  // Dearer than a class of its own: the unit glued to a word after it ("3 x 4 mètres") is no unit.
  classes.push_back(weighted(sidesClass(n), w + 1));
  // After a space only, so that no number's first digits stand apart before them:
  // "32/34", "15/21", "18/20": two numbers and a slash no fraction, date or score fits, "sur"
  // between them (dearer than those); "05/26": an expiry's month and year; "458120-3": a code's
  // digits.
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 3), small.number) | compose(accept("0") + repeat(digit(), 0, 3), n.digits);
  // The code dearer than a range whose second number's first digits would end it ("1939-1" and
  // "945"), cheaper than the range of all its digits.
  // "coté à 12/1", "une cote de 7/2": a horse's odds, "douze contre un".
  Rule odds;
  for (const char* w : {"coté", "cotée", "cotés", "cotées", "cote", "cotes"}) {
    for (const auto& v : caseVariants(w)) odds = odds | accept(v);
  }
  const Rule oddsLink = nameToken(weighted(accept("à") | accept("de") | accept("était") | accept("est"), TokenWeights{}.word)) + space();
  // "4/16/4", "6/12/6": three numbers or more joined by slashes that no date fits are the parts of
  // a build-up, a glazing's or a layer's, said one after the other.
  const Rule pairs = weighted(optimize(slashPair(side, " sur ")), w + 1.5f) |
                     weighted(optimize(nameToken(side + repeat(cross("/", " ") + side, 2, 4))), w + 1.5f) |
                     weighted(optimize(nameToken(weighted(optimize(odds), TokenWeights{}.word - 1)) + space() +
                                       repeat(oddsLink, 0, 2) +
                                       slashPair(compose(nonZeroDigit() + repeat(digit(), 0, 2), small.number), " contre ")),
                              w - 1) |
                     weighted(optimize(monthAndShortYear(months, " ", upTo99)), w - 1) |
                     weighted(optimize(hyphenedCode(n.digits)), w + 0.5f);
  // "Hôtel 4*", "certifiée A2P **.", "hôtel ****,": a rating in stars.
  const Rule stars =
      weighted(starRating({"une étoile", "deux étoiles", "trois étoiles", "quatre étoiles", "cinq étoiles"}), w - 1);
  const Rule signedClasses =
      weighted(optimize(negativeCardinalClass(full) | negativeDecimalClass(n) | negativeFractionClass(fractions) |
                        negativeMeasureClass(n) | signedMoneyClass(n) | perUnitWordClass() | spanAfterWord(spans)),
               w) |
      weighted(optimize(ordinalBeforeNounClass(n)), w) | weighted(optimize(stitchesClass(n)), w - 1) |
      weighted(degreeSigns.afterDeterminer, w - 1) | weighted(compassPointsClass(), w) |
      weighted(zeroLedCodeClass(n), w - 1) |
      weighted(optimize(codeAfterWordClass(n) |
                        codeDigitsAfterWords(
                            {.cues = {"code", "codes", "digicode", "PIN"},
                             .links = {"de", "du", "d'accès", "d’accès", "secret", "confidentiel", "est", "PIN"},
                             .finals = {"est", "sera", "reste"},
                             .barred = {"postal", "postaux", "civil", "pénal", "route", "travail", "commerce", "barre",
                                        "barres"}},
                            n.digits, digitsThenCapitals(n.number, n.digits)) |
                        degreesClass() | ratioAfterWordClass(n) | tennisRankingClass(small) | partAfterAuClass(small) |
                        musicAndShelfLifeClass(small) | levelAndDiceClass(small) | markAfterWordClass() |
                        copyOfEditionClass(small) | feetAfterWordClass(small) | signalReportClass() |
                        inchesAfterWordClass(small)),
               w - 1) |
      weighted(
          partsAfterWords({"cote", "cotes", "article", "articles", "signature"},
                          {"est", "de", "la", "le", "sa", "son", "l’", "l'"}, n.number, n.digits, "tiret", "point"),
          w - 1) |
      weighted(standardNumber({"ISO", "EN", "NF", "IEC", "CEI", "DIN", "UIT", "ASTM", "UNE", "UNE-EN", "NF-EN"},
                              n.number, n.digits),
               w + 1) |
      pairs | stars;
  // "01:03:10 — Questions": h:mm:ss opening a text is a place in a recording.
  const Rule first = weighted(classToken("cardinal", field("integer", spans.hoursMinutesSeconds), false) | degreeSigns.first, w - 1);
  // Cheaper than the ordinal the sign stands for in ordinalClass.
  classes.push_back(weighted(degreeSigns.bare, w - 0.5f));
  const Rule wholeText = erase(star(whitespaceChar())) + weighted(degreeSigns.whole, w - 1) + erase(star(whitespaceChar()));
  return compose(compose(frenchSentence(unionOf(classes), signedClasses, first) | wholeText, elision()), agreementBeforeNouns());
}

Rule verbalizerClasses() {
  const Rule v = fieldValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const auto f = [&](const char* name) { return verbalizeField(name, v); };
  const Rule joined = joinedFields(" ");
  // "zéro heure", "une heure", "deux heures"
  const Rule oneHour = accept("zéro") | (optional(accept("d'") | accept("D'")) + accept("une"));
  const Rule hours = verbalizeField("hours", (oneHour + insert(" heure")) |
                                                 (difference(v, oneHour) + insert(" heures")));
  // "vingt et une mailles" (stitchesClass).
  std::vector<Rule> feminineForms = {accept("maille") | accept("mailles")};
  for (const auto& u : units()) {
    if (u.feminine) feminineForms.push_back(accept(u.one) | accept(u.many));
  }
  // "vingt et une tonnes par heure": the first unit sets the gender.
  std::vector<Rule> perNames;
  for (const auto& u : units()) {
    if (isPerUnit(u.written.front())) perNames.push_back(accept(u.one));
  }
  for (const char* w : kTimesOver) perNames.push_back(accept(w));
  feminineForms = {optimize(unionOf(feminineForms) + optional(accept(" par ") + unionOf(perNames)))};
  const Rule feminineUnits = unionOf(feminineForms);
  std::vector<Rule> money;
  for (const auto& c : currencies()) money.push_back(verbalizeMoney(c));
  return unionOf({
      verbalizeBlock("cardinal", optional(f("negative") + sp()) + f("integer") + marker),
      verbalizeBlock("ordinal", f("integer") + marker),
      decimalVerbalizer(" virgule "),
      fractionVerbalizer(" et ", " "),
      verbalizeBlock("date", dayMonthYear() + marker),
      verbalizeBlock("time", hours + optional(sp() + f("minutes") +
                                              optional(insert(" minutes et ") + f("seconds") + insert(" secondes"))) +
                                 optional(sp() + f("suffix")) + optional(sp() + f("zone")) + marker),
      verbalizeBlock("money", unionOf(money) + marker),
      verbalizeBlock("measure", ((verbalizeField("quantity", feminize()) + sp() + verbalizeField("units", feminineUnits)) |
                                 (f("quantity") + sp() + verbalizeField("units", difference(v, feminineUnits)))) +
                                    marker),
      verbalizeBlock("telephone", joined),
      electronicVerbalizer(" arobase "),
  });
}

}  // namespace

std::vector<Archive> buildFrench() {
  return {{"fr_classify.fst", builder::finish(classifier())},
          {"fr_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))}};
}

}  // namespace normwright::grammar::compiler
