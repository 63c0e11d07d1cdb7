// Spanish grammars: the classifier reads numbers, ordinals, fractions, dates, times, money,
// measures, telephone numbers, e-mail addresses and URLs and common abbreviations; the verbalizer
// lays the tagged fields out as Spanish words.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;

// g++ 12 warns falsely about `"literal" + std::string`.
std::string cat(std::string_view a, std::string_view b) {
  std::string out(a);
  out += b;
  return out;
}

// The space between a number and its unit or currency, also a no-break one ("12,5\u00a0%").
Rule blank() { return accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF") | accept("\xE2\x80\x89"); }

// --- number words ------------------------------------------------------------------------------

// How a number agrees with what follows it: "uno" alone, "un" before a masculine noun or a scale
// word, "una" and "doscientas" before a feminine noun.
struct Form {
  const char* one;       // "uno", "un" or "una"
  const char* twentyOne; // "veintiuno", "veintiún" or "veintiuna"
  bool feminineHundreds;
};
const Form kPlain{"uno", "veintiuno", false};
const Form kApocope{"un", "veintiún", false};
const Form kFeminine{"una", "veintiuna", true};

const std::array<const char*, 30> kUnits = {
    "cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
    "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete", "dieciocho",
    "diecinueve", "veinte", "veintiuno", "veintidós", "veintitrés", "veinticuatro", "veinticinco",
    "veintiséis", "veintisiete", "veintiocho", "veintinueve"};

std::string below100(uint64_t n, const Form& f) {
  static const std::array<const char*, 10> kTens = {"", "", "", "treinta", "cuarenta", "cincuenta",
                                                    "sesenta", "setenta", "ochenta", "noventa"};
  if (n == 1) return f.one;
  if (n == 21) return f.twentyOne;
  if (n < 30) return kUnits[n];
  const uint64_t u = n % 10;
  if (u == 0) return kTens[n / 10];
  return std::string(kTens[n / 10]) + " y " + (u == 1 ? f.one : kUnits[u]);
}

std::string below1000(uint64_t n, const Form& f) {
  static const std::array<const char*, 10> kHundreds = {
      "", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos", "seiscientos",
      "setecientos", "ochocientos", "novecientos"};
  if (n == 100) return "cien";
  const uint64_t h = n / 100, r = n % 100;
  std::string out = kHundreds[h];
  if (f.feminineHundreds && h > 1) out.replace(out.size() - 2, 2, "as");
  if (r > 0) out += (out.empty() ? "" : " ") + below100(r, f);
  return out;
}

// Words of a whole number (tests of the maps below and readings of small numbers).
std::string words(uint64_t n) { return n == 0 ? "cero" : below1000(n, kPlain); }

// Number words written as the first part of one word lose their spaces and written accents:
// "veintiún" in "veintiunmilésimo", "dieciséis" in "dieciseisavo".
std::string glued(const std::string& text) {
  static const std::array<std::pair<const char*, const char*>, 5> kAccents = {{{"veintiún", "veintiun"},
                                                                               {"dieciséis", "dieciseis"},
                                                                               {"veintidós", "veintidos"},
                                                                               {"veintitrés", "veintitres"},
                                                                               {"veintiséis", "veintiseis"}}};
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    for (const auto& [accented, plain] : kAccents) {
      if (word == accented) word = plain;
    }
    out += word;
    start = end + 1;
  }
  return out;
}

// Hundreds digit and the two digits after it are read apart: small maps instead of one of a
// thousand entries.
Rule hundreds(const Form& f, bool alone) {
  return numberMap(1, 9, 0, [&](uint64_t h) {
    if (h == 1) return std::string(alone ? "cien" : "ciento");
    return below1000(h * 100, f);
  });
}

// Exactly three digits, not 000.
Rule three(const Form& f) {
  const Rule tens = numberMap(1, 99, 2, [&](uint64_t v) { return below100(v, f); });
  return optimize((erase("0") + tens) | (hundreds(f, true) + erase("00")) |
                  (hundreds(f, false) + insert(" ") + tens));
}

// 1..999 without leading zeros.
Rule upTo999(const Form& f) {
  const Rule three = nonZeroDigit() + digit() + digit();
  return optimize(numberMap(1, 99, 0, [&](uint64_t v) { return below100(v, f); }) |
                  compose(three, compose(three, ::normwright::grammar::compiler::three(f))));
}

// Three digits (000..999) after a higher part: "" for 000, else a space and the words.
Rule lower3(const Form& f) { return optimize(cross("000", "") | (insert(" ") + three(f))); }

// A group of up to six digits: thousands ("mil", "veintiún mil", "doscientas mil") and units.
Rule top6(const Form& units, const Form& thousands) {
  const Rule oneToThree = nonZeroDigit() + repeat(digit(), 0, 2);
  const Rule thousandsWords = cross("1", "mil") |
                              (compose(difference(oneToThree, accept("1")), upTo999(thousands)) + insert(" mil"));
  return optimize(upTo999(units) | (thousandsWords + lower3(units)));
}

// Exactly six digits after a higher group: "" for 000000.
Rule low6(const Form& units, const Form& thousands) {
  const Rule threeDigits = repeat(digit(), 3, 3);
  const Rule thousandsWords = cross("000", "") | cross("001", " mil") |
                              (insert(" ") + compose(difference(threeDigits, accept("000") | accept("001")), three(thousands)) +
                               insert(" mil"));
  return optimize(thousandsWords + lower3(units));
}

// Digits without leading zeros, up to 24 of them, to words. The long scale: millón (10^6),
// billón (10^12), trillón (10^18), each counted by groups of six digits ("mil millones").
Rule number(const Form& f) {
  static const std::array<const char*, 4> kOne = {"", "millón", "billón", "trillón"};
  static const std::array<const char*, 4> kMany = {"", "millones", "billones", "trillones"};
  const Rule six = repeat(digit(), 6, 6);
  const Rule topDigits = nonZeroDigit() + repeat(digit(), 0, 5);
  const Rule scaled = optimize(top6(kApocope, kApocope));
  const Rule scaledLow = optimize(low6(kApocope, kApocope));
  std::vector<Rule> alternatives = {top6(f, kApocope)};
  Rule tail = low6(f, kApocope);
  for (int level = 1; level <= 3; ++level) {
    const std::string one = kOne[level], many = kMany[level];
    const Rule top = cross("1", cat("un ", one)) |
                     (compose(difference(topDigits, accept("1")), scaled) + insert(" " + many));
    alternatives.push_back(top + tail);
    const Rule lower = cross("000000", "") | cross("000001", cat(" un ", one)) |
                       (compose(difference(six, accept("000000") | accept("000001")), scaledLow) +
                        insert(" " + many));
    tail = optimize(lower + tail);
  }
  return optimize(unionOf(alternatives));
}

// Digits written with thousands separators: "2.000.000", "1 000", "10 000" (separators erased).
Rule thousandsGrouped() {
  // A comma groups thousands only twice or more ("1,000,000"): "1,000" is a decimal.
  const Rule commas = nonZeroDigit() + repeat(digit(), 0, 2) + repeat(erase(",") + repeat(digit(), 3, 3), 2, 8);
  static const Rule rule = optimize(groupedDigits(".") | groupedDigits(" ") | groupedDigits("\xC2\xA0") |
                                    groupedDigits("\xE2\x80\xAF") | commas);
  return rule;
}

const std::vector<std::string>& digitWords();

// A whole number as written: plain digits or grouped ones. A run that begins with a zero is a
// number of a train, a code or a counter, said digit by digit ("00594" cero cero cinco nueve
// cuatro, "0123" cero uno dos tres).
Rule wholeNumber() {
  const Rule n = number(kPlain);
  const Rule plain = compose(noLeadingZero() | thousandsGrouped(), n);
  return optimize(plain | (cross("0", "cero") + optional(insert(" ") + spellDigits(digitWords(), " "))));
}

// The digits after a decimal mark, read two by two: "25300" veinticinco treinta cero, "05" cero cinco.
Rule fractionDigits() {
  const Rule pair = numberMap(10, 99, 0, words) | numberMap(0, 9, 2, [](uint64_t v) {
                      return cat("cero ", kUnits[v]);
                    });
  const Rule single = numberMap(0, 9, 0, words);
  // Three digits alone are one number, its leading zeros said: "132" ciento treinta y dos, "005"
  // cero cero cinco.
  const Rule three = numberMap(0, 999, 3, [](uint64_t v) {
    const std::string digits = std::to_string(v);
    std::string out;
    for (size_t zeros = 3 - digits.size(); zeros > 0; --zeros) out += "cero ";
    return v == 0 ? std::string("cero cero cero") : out + words(v);
  });
  const Rule notThree = difference(plus(digit()), repeat(digit(), 3, 3));
  return optimize(three | compose(notThree, star(pair + insert(" ")) + (pair | single)));
}

const std::vector<std::string>& digitWords() {
  static const std::vector<std::string> out(kUnits.begin(), kUnits.begin() + 10);
  return out;
}

// Amounts below a trillón (up to 18 digits, separators between them): a smaller grammar than
// the 24 digits of cardinals.
Rule upTo18Digits() {
  const Rule separator = anyOf(". ,") | accept("\xC2\xA0") | accept("\xE2\x80\xAF");
  return optimize(digit() + repeat(optional(separator) + digit(), 0, 17));
}

// The classifier writes every number in its plain form ("uno", "veintiuno", "doscientos"); the
// verbalizer makes it agree with what follows ("un euro", "una hora", "doscientas libras").
struct Numbers {
  Rule plain = wholeNumber();
  // Amounts, measures and decimals: no leading zeros.
  Rule amount = optimize(compose(compose(upTo18Digits(), amountDigits() | thousandsGrouped() | accept("0")), plain));
  Rule fraction = fractionDigits();
  // 1..999999, plain or grouped ("1.234"): numbers where larger ones are rare (numerators).
  Rule small = optimize(compose(compose(nonZeroDigit() + repeat(optional(anyOf(". ")) + digit(), 0, 5),
                                        noLeadingZero() | thousandsGrouped()),
                                top6(kPlain, kApocope)));
};

// --- agreement -----------------------------------------------------------------------------------

// Agreement of a plain number reading with what follows it.
// The bytes of number words ("veintiún", "cuadringentésimo"): lower-case letters and the
// accented ones (0xC3 and a continuation byte). Narrower than any byte, so that the rules
// that rewrite words keep few arcs per state.
const Rule& nonSpace() {
  static const Rule rule = optimize(byteRange('a', 'z') | byteRange(0x80, 0xBF) | accept("\xC3"));
  return rule;
}

// Rewrites the last word by `pairs`, keeps other last words.
Rule lastWord(const std::vector<std::pair<std::string, std::string>>& pairs) {
  const Rule map = stringMap(pairs);
  const Rule kept = difference(plus(nonSpace()), inputSide(map));
  return optimize(optional(star(nonSpace() | accept(" ")) + accept(" ")) + (map | kept));
}

// "un euro", "veintiún kilómetros".
Rule apocope() { return lastWord({{"uno", "un"}, {"veintiuno", "veintiún"}}); }
// "una coma cinco".
Rule feminineOne() { return lastWord({{"uno", "una"}, {"veintiuno", "veintiuna"}}); }

const std::array<const char*, 6> kScaleWords = {"millón", "millones", "billón", "billones", "trillón", "trillones"};

Rule scaleWord() {
  std::vector<Rule> scales;
  for (const char* s : kScaleWords) scales.push_back(accept(s));
  return unionOf(scales);
}

// "doscientas libras", "veintiuna horas", "doscientas mil libras"; but a scale word is a
// masculine noun of its own, so what stands before it keeps its form: "doscientos millones una
// libras".
Rule feminine() {
  Pairs hundreds;
  for (uint64_t h = 2; h <= 9; ++h) hundreds.emplace_back(below1000(h * 100, kPlain), below1000(h * 100, kFeminine));
  const Rule hundredsWord = stringMap(hundreds);
  const Rule ones = stringMap({{"uno", "una"}, {"veintiuno", "veintiuna"}});
  const Rule scale = scaleWord();
  const Rule word = hundredsWord | difference(plus(nonSpace()), inputSide(hundredsWord) | scale);
  const Rule last = hundredsWord | ones | difference(plus(nonSpace()), inputSide(hundredsWord) | inputSide(ones) | scale);
  const Rule rest = star(word + accept(" ")) + last;
  const Rule upToScale = star(nonSpace() | accept(" ")) + scale;
  return optimize(rest | upToScale | (upToScale + accept(" ") + rest));
}

// A decimal read before a noun, "uno coma cero uno": before a feminine noun the whole part and
// the last word agree ("una coma cero una millas"), before a masculine one the last word alone
// ("uno coma cero un kilómetros", "veintiuno coma un millones").
Rule decimalBefore(bool feminineNoun) {
  const Rule text = star(nonSpace() | accept(" "));
  const Rule whole = feminineNoun ? feminine() : text;
  const Rule last = feminineNoun ? feminineOne() : apocope();
  return optimize(compose(text + accept(" coma ") + text, whole + accept(" coma ") + last));
}

// --- classes -------------------------------------------------------------------------------------

// The hyphen and the minus sign (U+2212) alike.
const Rule kMinus = minusMark() + insert("negative: \"-\" ");

Rule cardinal(const Numbers& n) {
  // "1.5": a dot that cannot group thousands reads "punto" rather than being left between numbers.
  const Rule dotFraction = difference(plus(digit()), repeat(digit(), 3, 3));
  const Rule dotted = compose(noLeadingZero() | accept("0"), n.plain) + cross(".", " punto ") +
                      compose(dotFraction, n.fraction);
  // A digit run no reading covers (an identifier's run, more than 24 digits) is said digit by digit.
  const Rule spelled = weighted(compose(plus(digit()), spellDigits(digitWords(), " ")), 1);
  // "1.00" is a time before it is a number with a point.
  const Rule plain = compose(difference(star(anyByte()), identifierRun()), n.plain);
  return classToken("cardinal", field("integer", plain | weighted(dotted, 1) | spelled), false);
}

// Versions and other dotted runs of three numbers or more ("1.14.15", "2.0.1"), or of two with a
// revision after a hyphen ("2.1-12"): no date nor time, each number said alone.
Rule version(const Numbers& n) {
  // The first number has at most three digits: a longer run, as running text has many, is
  // dropped at its fourth digit instead of being followed through a second number reading.
  const Rule first = compose(repeat(digit(), 1, 3), n.plain);
  const Rule part = compose(repeat(digit(), 1, 6), n.plain);
  const Rule dot = cross(".", " punto ");
  // "2.1-12" says its revision's hyphen; "3.2.0-beta", "1.0-rc2" only the label.
  const Rule revision = (cross("-", " guion ") + part) |
                        (cross("-", " ") + plus(byteRange('a', 'z')) + optional(insert(" ") + part));
  const Rule dotted = first + dot + part + plus(dot + part);
  // "v2.0", "V3.1.4": a version's letter glued to it.
  const Rule lettered = (accept("v") | accept("V")) + insert(" ") + first + dot + part + star(dot + part) + optional(revision);
  return classToken("cardinal",
                    field("integer", optimize((dotted + optional(revision)) | (first + dot + part + revision) | lettered)),
                    false);
}

Rule negativeCardinal(const Numbers& n) {
  return classToken("cardinal", kMinus + field("integer", n.plain), false);
}

// "+12", "+5.837.121", "+2,00": a plus sign before a number is said.
Rule positiveNumber(const Numbers& n) {
  const Rule plus = cross("+", "más ");
  return classToken("cardinal", field("integer", plus + compose(nonZeroDigit() + star(anyByte()), n.plain)), false) |
         classToken(
             "decimal",
             field("integer_part", plus + n.amount) + insert(" ") + field("fractional_part", erase(",") + n.fraction),
             true);
}

// "L-V", "L-S", "X-D": a span of weekdays by their initials, as opening hours give it, "de lunes a
// viernes"; only a later day after an earlier one, and not from "X", which begins axes ("X-D").
Rule weekdayInitialsSpan() {
  static const std::array<std::pair<char, const char*>, 7> kDays = {
      {{'L', "lunes"}, {'M', "martes"}, {'X', "miércoles"}, {'J', "jueves"}, {'V', "viernes"}, {'S', "sábado"}, {'D', "domingo"}}};
  Pairs spans;
  for (size_t a = 0; a < kDays.size(); ++a) {
    for (size_t b = a + 1; b < kDays.size() && kDays[a].first != 'X'; ++b) {
      spans.emplace_back(std::string(1, kDays[a].first) + "-" + kDays[b].first,
                         std::string("de ") + kDays[a].second + " a " + kDays[b].second);
    }
  }
  return nameToken(stringMap(spans));
}

// A scale word written after a number: "2,5 millones".
Rule quantity() {
  std::vector<Rule> q;
  for (const char* w : {"mil", "millón", "millones", "mil millones", "billón", "billones", "trillón", "trillones"}) {
    q.push_back(accept(w));
  }
  return erase(" ") + field("quantity", unionOf(q));
}

// The decimals before a scale word: after a comma, or after a point when one or two digits
// follow ("$2.5 millones"; "2.500 millones" groups thousands).
Rule scaleDecimals(const Numbers& n) {
  return (erase(",") + n.fraction) | (erase(".") + compose(repeat(digit(), 1, 2), n.fraction));
}

// "3,14": integer part, fractional part.
Rule decimalNumber(const Numbers& n, const Rule& integer) {
  return field("integer_part", integer) + insert(" ") + field("fractional_part", erase(",") + n.fraction);
}

Rule decimal(const Numbers& n, bool negative) {
  const Rule sign = negative ? kMinus : epsilon();
  const Rule plain = sign + decimalNumber(n, n.amount);
  // "1 millón", "2,5 millones", "1 000 millones".
  const Rule withQuantity = sign +
                            (field("integer_part", n.amount) |
                             (field("integer_part", n.amount) + insert(" ") + field("fractional_part", scaleDecimals(n)))) +
                            insert(" ") + quantity();
  return classToken("decimal", optimize(plain | withQuantity), true);
}

// Ordinal words of 1..999 (masculine). 11 to 29 are one word each ("decimoprimero",
// "vigesimoctavo"), the tens from 30 on a word apart ("trigésimo primero").
std::string ordinalBelow1000(uint64_t n) {
  static const std::array<const char*, 10> kUnitsOrd = {"", "primero", "segundo", "tercero", "cuarto",
                                                        "quinto", "sexto", "séptimo", "octavo", "noveno"};
  static const std::array<const char*, 10> kTensOrd = {"", "décimo", "vigésimo", "trigésimo", "cuadragésimo",
                                                       "quincuagésimo", "sexagésimo", "septuagésimo",
                                                       "octogésimo", "nonagésimo"};
  static const std::array<const char*, 10> kHundredsOrd = {
      "", "centésimo", "ducentésimo", "tricentésimo", "cuadringentésimo", "quingentésimo",
      "sexcentésimo", "septingentésimo", "octingentésimo", "noningentésimo"};
  std::string out = kHundredsOrd[n / 100];
  const uint64_t r = n % 100, u = r % 10;
  std::string rest;
  if (r >= 10 && r < 30 && u > 0) {
    // "decimo" + "octavo" is "decimoctavo".
    rest = r < 20 ? "decimo" : "vigesimo";
    rest += (u == 8 ? "ctavo" : kUnitsOrd[u]);
  } else if (r > 0) {
    rest = kTensOrd[r / 10];
    if (u) rest += (rest.empty() ? "" : " ") + std::string(kUnitsOrd[u]);
  }
  if (!rest.empty()) out += (out.empty() ? "" : " ") + rest;
  return out;
}

// Thousands lead as one word: "milésimo", "dosmilésimo", "cienmilésimo primero".
std::string thousandthsWord(uint64_t thousands) {
  return (thousands == 1 ? std::string() : glued(below1000(thousands, kApocope))) + "milésimo";
}

// Digits of 1..999999, plain or grouped by thousands ("1 000", "1.000"), to the masculine
// ordinal words. The thousands and the rest are read apart: two small maps.
Rule ordinalNumber() {
  const Rule below = numberMap(1, 999, 0, ordinalBelow1000);
  const Rule thousands = numberMap(1, 999, 0, thousandthsWord);
  const Rule rest = cross("000", "") | numberMap(1, 999, 3, [](uint64_t v) { return " " + ordinalBelow1000(v); });
  const Rule separator = optional(erase(anyOf(". ")));
  // Round millions: "1.000.000.º" millonésimo, "2000000.º" dosmillonésimo.
  const Rule millions = numberMap(1, 999, 0, [](uint64_t v) {
                          return (v == 1 ? std::string() : glued(below1000(v, kApocope))) + "millonésimo";
                        }) +
                        separator + erase("000") + separator + erase("000");
  return optimize(below | (thousands + separator + rest) | millions);
}

// The classifier writes ordinals masculine and marks another form in a field of its own; the
// verbalizer makes the words of that form.
Rule ordinalForm(std::string_view form) {
  return insert(after(" morphosyntactic_features: \"", std::string(form)) + "\"");
}

// Upper-case roman numerals of kings, popes and volumes read as ordinals: "Carlos V", "Juan
// Pablo II". Below C only, so that "CD", "DC" or "MD" stay as written; neither L alone nor XL,
// which are sizes ("talla L"), nor I alone, the English pronoun.
// A roman numeral of one letter ("V", "X") is read only after a name ("Carlos V") or as the whole
// text: in running text it is more often a letter ("la empresa X").
constexpr char kWholeText[] = "\xF7";
const Rule& lowerLetter();

Rule romanOrdinal() {
  Pairs pairs, letters;
  for (uint64_t v = 2; v < 100; ++v) {
    if (v == 40 || v == 50) continue;
    (romanLetters(v).size() == 1 ? letters : pairs).emplace_back(romanLetters(v), ordinalBelow1000(v));
  }
  const Rule letter = field("integer", stringMap(letters));
  const Rule name = byteRange('A', 'Z') + plus(lowerLetter());
  const Rule lone = (nameToken(weighted(name, TokenWeights{}.word - 4)) + erase(" ") + insert(" ") +
                     classToken("ordinal", letter, true)) |
                    (insert(kWholeText) + classToken("ordinal", letter, true) + insert(kWholeText));
  const Rule numeral = field("integer", stringMap(pairs));
  // After "la" and after the names of queens the feminine: "la II Guerra Mundial", "Isabel II".
  Rule feminineWord = accept("la") | accept("La");
  for (const char* name : {"Isabel", "María", "Juana", "Catalina", "Victoria", "Ana", "Cristina", "Margarita",
                           "Leonor", "Beatriz", "Urraca", "Sofía", "Berenguela", "Blanca", "Constanza", "Teresa",
                           "Carlota", "Luisa", "Elena", "Mercedes", "Eugenia", "Amalia", "Guillermina", "Mafalda"}) {
    feminineWord = feminineWord | accept(name);
  }
  const Rule before = nameToken(feminineWord) + erase(" ") + insert(" ");
  // After a name a numeral of several letters is read whole, as cheaply as one of one letter:
  // "Fernando VII" is séptimo, never "V" and "II".
  const Rule named = nameToken(weighted(name, TokenWeights{}.word - 4)) + erase(" ") + insert(" ") +
                     classToken("ordinal", numeral, true);
  // "grado III", "diabetes tipo II", "fase I": after a word of grades, types and stages the numeral
  // counts, a cardinal ("grado tres"), cheaper than after a name.
  Pairs counts;
  for (uint64_t v = 1; v < 100; ++v) {
    if (v != 40 && v != 50) counts.emplace_back(romanLetters(v), words(v));
  }
  Rule grades;
  for (const char* w : {"grado", "grados", "tipo", "tipos", "fase", "fases", "nivel", "niveles", "categoría",
                        "categorías", "clase", "clases", "estadio", "estadios", "etapa", "etapas", "zona", "zonas"}) {
    for (const auto& v : caseVariants(w)) grades = grades | accept(v);
  }
  const Rule graded = nameToken(weighted(optimize(grades), TokenWeights{}.word - 5)) + erase(" ") + insert(" ") +
                      classToken("cardinal", field("integer", stringMap(counts)), false);
  return classToken("ordinal", numeral, true) | (before + classToken("ordinal", numeral + ordinalForm("a"), true)) |
         lone | named | graded;
}

// º (ordinal indicator), its superscript-letter form ᵒ, the written endings ("1ro", "2do") and a
// degree sign right after the digits ("28°"; with a scale letter after it, "28 °C", it is a
// temperature).
Rule masculineOrdinalMark() {
  const Rule dot = optional(accept("."));
  return erase(dot + (accept("\xC2\xBA") | accept("\xE1\xB5\x92") | accept("o") | accept("ro") | accept("do") |
                      accept("to") | accept("mo") | accept("vo") | accept("no"))) |
         erase(accept("\xC2\xB0"));
}

Rule ordinal() {
  const Rule number = field("integer", ordinalNumber());
  const Rule dot = optional(accept("."));
  // ª, its superscript form ᵃ and ᵉʳ besides.
  const Rule masculineMark = masculineOrdinalMark();
  const Rule feminineMark = erase(dot + (accept("\xC2\xAA") | accept("\xE1\xB5\x83") | accept("a") | accept("ra") | accept("era") | accept("da") |
                                         accept("ta") | accept("ma") | accept("va") | accept("na")));
  const Rule shortMark = erase(dot + (accept("er") | accept("\xE1\xB5\x89\xCA\xB3")));
  const Rule superS = accept("\xCB\xA2");
  const Rule masculinePluralMark = erase(dot + (accept("os") | (accept("\xE1\xB5\x92") + superS) |
                                                (accept("\xC2\xBA") + (accept("s") | superS))));
  const Rule femininePluralMark = erase(dot + (accept("as") | (accept("\xE1\xB5\x83") + superS) |
                                               (accept("\xC2\xAA") + (accept("s") | superS))));
  const Rule marks = masculineMark | (feminineMark + ordinalForm("a")) | (shortMark + ordinalForm("er")) |
                     (masculinePluralMark + ordinalForm("os")) | (femininePluralMark + ordinalForm("as"));
  return classToken("ordinal", optimize(number + marks), true);
}

// The denominators said as a word ("medio", "onceavo", "cuadringentésimo", "diezmilésimo") in
// the singular; "" for those said as a number after "sobre" ("uno sobre ciento uno").
std::string denominatorWord(uint64_t d) {
  static const std::array<const char*, 11> kSmall = {"", "", "medio", "tercio", "cuarto", "quinto",
                                                     "sexto", "séptimo", "octavo", "noveno", "décimo"};
  static const std::array<const char*, 10> kTens = {"", "", "", "treinta", "cuarenta", "cincuenta",
                                                    "sesenta", "setenta", "ochenta", "noventa"};
  if (d < 2) return "";
  if (d <= 10) return kSmall[d];
  if (d < 30) return glued(below100(d, kApocope)) + "avo";
  if (d < 100) {
    // "treintavo", "cuarentaiunavo".
    const uint64_t u = d % 10;
    std::string w = kTens[d / 10];
    if (u == 0) return w.substr(0, w.size() - 1) + "avo";
    return w + "i" + glued(below100(u, kApocope)) + "avo";
  }
  if (d < 1000) return d % 100 == 0 ? ordinalBelow1000(d) : "";
  if (d < 1000000) return d % 1000 == 0 ? thousandthsWord(d / 1000) : "";
  if (d < 1000000000 && d % 1000000 == 0) {
    return (d == 1000000 ? std::string() : glued(below1000(d / 1000000, kApocope))) + "millonésimo";
  }
  return "";
}

struct FractionReading {
  Rule simple;  // "3/5"
  Rule vulgar;  // "⅗"
};

// A fraction as its numerator and denominator fields ("3/5": tres, quintos).
FractionReading fractionReadingOf(const Numbers& n) {
  const auto tag = [&](std::string_view name, const Rule& r) { return field(name, r); };
  // Denominators up to 1000 from a map; round thousands and millions as the glued count and
  // "milésimo" or "millonésimo" ("diezmilésimo", "millonésimo"), written plain or grouped.
  Pairs one, many, manyFeminine;
  for (uint64_t d = 2; d < 1000; ++d) {
    const std::string w = denominatorWord(d);
    if (w.empty()) continue;
    one.emplace_back(std::to_string(d), "un " + w);
    many.emplace_back(std::to_string(d), w + "s");
  }
  const Rule count = numberMap(1, 999, 0, [](uint64_t k) { return k == 1 ? std::string() : glued(below1000(k, kApocope)); });
  const Rule zeros = optional(erase(anyOf(". "))) + erase("000");
  const Rule round = count + ((zeros + insert("milésimo")) | (zeros + zeros + insert("millonésimo")));
  const Rule oneWord = optimize(stringMap(one) | (insert("un ") + round));
  const Rule manyWord = optimize(stringMap(many) | (round + insert("s")));
  const Rule notOne = compose(difference(star(anyByte()), accept("1")), n.small);
  const Rule over = erase("/") + insert(" ");
  // The others, at a higher cost: "uno sobre mil uno", "tres sobre ciento uno". The verbalizer
  // makes the numerator agree with a worded denominator ("veintiún quintos").
  const Rule sobre = weighted(tag("numerator", n.small) + over + tag("denominator", insert("sobre ") + n.small), 0.5f);
  const Rule simple = (erase("1/") + tag("denominator", oneWord)) |
                      (tag("numerator", notOne) + over + tag("denominator", manyWord)) |
                      sobre;
  // ½, ⅓, ¼ ... written as one character.
  std::vector<VulgarFraction> vulgarOnes = {
      {"\xC2\xBC", "1", "4"},       {"\xC2\xBD", "1", "2"},       {"\xC2\xBE", "3", "4"},
      {"\xE2\x85\x90", "1", "7"},   {"\xE2\x85\x91", "1", "9"},   {"\xE2\x85\x92", "1", "10"},
      {"\xE2\x85\x93", "1", "3"},   {"\xE2\x85\x94", "2", "3"},   {"\xE2\x85\x95", "1", "5"},
      {"\xE2\x85\x96", "2", "5"},   {"\xE2\x85\x97", "3", "5"},   {"\xE2\x85\x98", "4", "5"},
      {"\xE2\x85\x99", "1", "6"},   {"\xE2\x85\x9A", "5", "6"},   {"\xE2\x85\x9B", "1", "8"},
      {"\xE2\x85\x9C", "3", "8"},   {"\xE2\x85\x9D", "5", "8"},   {"\xE2\x85\x9E", "7", "8"}};
  Pairs vulgarPairs;
  for (const auto& f : vulgarOnes) {
    const uint64_t num = std::strtoull(f.numerator, nullptr, 10), den = std::strtoull(f.denominator, nullptr, 10);
    vulgarPairs.emplace_back(f.written, num == 1 ? "denominator: \"un " + denominatorWord(den) + "\""
                                                 : "numerator: \"" + words(num) + "\" denominator: \"" +
                                                       denominatorWord(den) + "s\"");
  }
  return {optimize(simple), optimize(stringMap(vulgarPairs))};
}

// Built once: the denominator maps are large, and fractions and measures share them.
const FractionReading& fractionReading(const Numbers& n) {
  static const FractionReading reading = fractionReadingOf(n);
  return reading;
}

// Built once for the fraction with a sign and the one without.
const Rule& fractionBody(const Numbers& n) {
  static const Rule body = [&] {
    const FractionReading& reading = fractionReading(n);
    // Only the slash pairs a writer means as a fraction: "39/40" is a size, read as two numbers.
    const Rule simple = compose(fractionShape(), reading.simple);
    const Rule& vulgar = reading.vulgar;
    const Rule integer = field("integer_part", compose(compose(upTo18Digits(), noLeadingZero()), n.plain));
    const Rule mixed = (integer + erase(" ") + insert(" ") + simple) |
                       (integer + erase(optional(accept(" "))) + insert(" ") + vulgar) | vulgar;
    return optimize(simple | mixed);
  }();
  return body;
}

Rule fraction(const Numbers& n, bool negative) {
  const Rule& body = fractionBody(n);
  return classToken("fraction", negative ? optimize(kMinus + body) : body, false);
}

const std::array<const char*, 12> kMonths = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                             "agosto", "septiembre", "octubre", "noviembre", "diciembre"};

std::string dayWord(uint64_t d) { return d == 1 ? "primero" : words(d); }

// Eras after a year or a century: "10.000 a. c.", "siglo x ec".
Rule era() {
  Pairs eras;
  for (const auto& [written, spoken] : Pairs{
           {"a. c.", "antes de cristo"}, {"a.c.", "antes de cristo"}, {"a. de c.", "antes de cristo"},
           {"d. c.", "después de cristo"}, {"d.c.", "después de cristo"}, {"d. de c.", "después de cristo"},
           {"a. n. e.", "antes de nuestra era"}, {"a.n.e.", "antes de nuestra era"},
           {"n. e.", "de nuestra era"}, {"n.e.", "de nuestra era"},
           {"a. e. c.", "antes de la era común"}, {"a.e.c.", "antes de la era común"},
           {"aec", "antes de la era común"}, {"e. c.", "era común"}, {"e.c.", "era común"},
           {"ec", "era común"}}) {
    std::vector<std::string> forms = {written, ascii_upper(written)};
    // "a. C.": the letter of Christ in capitals alone.
    const size_t c = written.rfind('c');
    if (spoken.find("cristo") != std::string::npos) {
      std::string capital = written;
      capital[c] = 'C';
      forms.push_back(capital);
    }
    for (const auto& f : forms) {
      if (std::find_if(eras.begin(), eras.end(), [&](const auto& e) { return e.first == f; }) == eras.end()) {
        eras.emplace_back(f, spoken);
      }
    }
  }
  return erase(" ") + field("era", stringMap(eras));
}

// After an abbreviated month with its period ("Fue el 10 mar."): before a capital or at the end of
// the text that period ends the sentence too, and is written again (also after a date alone).
constexpr char kMonthEnd[] = "\xF9";

// Which of a date's written forms a rule reads: those apart share the same pieces but not what
// may follow them.
enum class DateForms {
  kWritten,
  // "15 ene", "8 de feb.": an abbreviated month after a day with no year.
  kAbbreviatedAlone,
  // "5 de marzo de 22": a month's name before a year of two digits, only before white space or
  // marks then white space ("14 de diciembre de 10:30" is the date, then the time).
  kShortYear,
};

Rule date(const Numbers& n, DateForms which = DateForms::kWritten) {
  const Rule day = field("day", numberMap(1, 31, 0, dayWord) | numberMap(1, 9, 2, dayWord));
  const Rule paddedDay = field("day", numberMap(1, 9, 2, dayWord));
  const auto monthOf = [](uint64_t m) { return std::string(kMonths[m - 1]); };
  const Rule monthNumber = field("month", numberMap(1, 12, 0, monthOf) | numberMap(1, 9, 2, monthOf));
  const Rule paddedMonth = field("month", numberMap(1, 9, 2, monthOf));
  std::vector<Rule> names;
  for (int m = 0; m < 12; ++m) {
    for (const auto& v : caseVariants(kMonths[m])) names.push_back(compose(accept(v), erase(v) + insert(kMonths[m])));
  }
  names.push_back(cross("setiembre", "septiembre"));
  const Rule monthName = field("month", unionOf(names));
  // Abbreviated months, only inside a written date: "5 ene. 2020".
  static const std::array<const char*, 12> kShort = {"ene", "feb", "mar", "abr", "may", "jun",
                                                     "jul", "ago", "sep", "oct", "nov", "dic"};
  std::vector<Rule> shortNames;
  for (int m = 0; m < 12; ++m) {
    for (const auto& v : caseVariants(kShort[m])) shortNames.push_back(cross(v, kMonths[m]) + erase(optional(accept("."))));
  }
  for (const auto& v : caseVariants("sept")) shortNames.push_back(cross(v, "septiembre") + erase(optional(accept("."))));
  const Rule anyMonthName = field("month", unionOf(names) | unionOf(shortNames));
  // Two or four digits: "1.2.3" is a version, not a date.
  const Rule year = field("year", compose(nonZeroDigit() + (digit() | repeat(digit(), 3, 3)), n.plain));
  const Rule fourDigitYear = field("year", compose(nonZeroDigit() + repeat(digit(), 3, 3), n.plain));
  const Rule deWord = erase(" ") + erase(accept("de") | accept("del")) + erase(" ");
  const Rule gap = erase(" ") + insert(" ");
  std::vector<Rule> forms;
  // 10/10/1989, 10-10-1989, 10.10.1989 (day first), the same mark twice. A dotted run is a date
  // with a year of four digits or written as dd.mm.yy: "1.1.22" is a version.
  for (const char* mark : {"/", "-"}) {
    forms.push_back(day + erase(mark) + insert(" ") + monthNumber + erase(mark) + insert(" ") + year);
  }
  const Rule twoDigits = repeat(digit(), 2, 2);
  forms.push_back((day + erase(".") + insert(" ") + monthNumber + erase(".") + insert(" ") + fourDigitYear) |
                  compose(twoDigits + accept(".") + twoDigits + accept(".") + twoDigits,
                          day + erase(".") + insert(" ") + monthNumber + erase(".") + insert(" ") + year));
  // 20/03, 5-06: day and month alone when one of them is written with a leading zero; else it
  // is a fraction ("1/10") or a range.
  const Rule dayMonthSep = erase(anyOf("/-")) + insert(" ");
  forms.push_back((paddedDay + dayMonthSep + monthNumber) | (day + dayMonthSep + paddedMonth));
  // 03/2020: month and year, the month in two digits and the year of these centuries ("1/1100"
  // is a fraction).
  const Rule recentYear = field("year", compose(((accept("1") + anyOf("89")) | accept("20")) + repeat(digit(), 2, 2), n.plain));
  forms.push_back(compose(repeat(digit(), 2, 2) + star(anyByte()), monthNumber) + erase("/") + insert(" ") + recentYear);
  // 5 marzo [2020], 5 ene. 2020: the "de" left out; 1 de marzo [de 2020], 1 de enero 2000, 10 de
  // oct. de 2020.
  const Rule beforeYear = (deWord + insert(" ")) | gap;
  if (which == DateForms::kShortYear) {
    const Rule shortYear = field("year", compose(nonZeroDigit() + digit(), n.plain));
    return classToken(
        "date", optimize(((day + gap) | (day + deWord + insert(" "))) + anyMonthName + beforeYear + shortYear), true);
  }
  forms.push_back(day + gap + monthName + optional(gap + fourDigitYear));
  forms.push_back(day + gap + anyMonthName + gap + fourDigitYear);
  forms.push_back(day + deWord + insert(" ") + monthName + optional(beforeYear + fourDigitYear));
  forms.push_back(day + deWord + insert(" ") + anyMonthName + beforeYear + fourDigitYear);
  // marzo 2020: month and year without "de".
  forms.push_back(monthName + gap + fourDigitYear);
  // 15 ene, 8 de feb.: an abbreviated month after a day needs no year (a token of its own, which
  // ends where a word would: "1 de agosto" is no "ago" before "sto."); 2-feb-2022 as a whole.
  if (which == DateForms::kAbbreviatedAlone) {
    const Rule alone = classToken("date", optimize(day + (gap | (deWord + insert(" "))) + field("month", unionOf(shortNames))), true);
    const Rule any = star(anyByte());
    return optimize(compose(difference(any, any + accept(".")), alone) | (compose(any + accept("."), alone) + insert(kMonthEnd)));
  }
  std::vector<Rule> bareShort;
  for (int m = 0; m < 12; ++m) {
    for (const auto& v : caseVariants(kShort[m])) bareShort.push_back(cross(v, kMonths[m]));
  }
  for (const auto& v : caseVariants("sept")) bareShort.push_back(cross(v, "septiembre"));
  // 15-VI-2020: the month in roman numerals too.
  Pairs romanMonths;
  for (uint64_t m = 1; m <= 12; ++m) {
    romanMonths.emplace_back(romanLetters(m), kMonths[m - 1]);
    romanMonths.emplace_back(ascii_lower(romanLetters(m)), kMonths[m - 1]);
  }
  const Rule writtenMonth = unionOf(bareShort) | stringMap(romanMonths);
  for (const char* mark : {"-", "/", "."}) {
    forms.push_back(day + erase(mark) + insert(" ") + field("month", writtenMonth) + erase(mark) + insert(" ") + fourDigitYear);
  }
  // 10.000 a. c., 300 d. C.
  const Rule eraYear = field("year", compose(noLeadingZero() | groupedDigits("."), n.plain));
  forms.push_back(eraYear + insert(" ") + era());
  // The month first: "junio 21 2021", "junio 21, 2021" (read day first: the verbalizer takes the
  // fields in that order). 2023/12/31 and 1989-10-10: the year first, the same mark twice.
  std::vector<Rule> reordered;
  reordered.push_back(monthName + gap + day + optional(optional(erase(",")) + gap + fourDigitYear));
  // 2024-03: a year and a month in two digits, but for a season written as a year and the next
  // ("2001-02", "2010-11").
  reordered.push_back(compose(difference(repeat(digit(), 4, 4) + accept("-") + repeat(digit(), 2, 2), yearHyphenNext()),
                              fourDigitYear + erase("-") + insert(" ") + monthNumber));
  for (const char* mark : {"-", "/", "."}) {
    reordered.push_back(compose(repeat(digit(), 4, 4) + accept(mark) + repeat(digit(), 1, 2) + accept(mark) +
                                    repeat(digit(), 1, 2),
                                year + erase(mark) + insert(" ") + monthNumber + erase(mark) + insert(" ") + day));
  }
  // "siglo xix", "Siglo XIX a. c.": the century in roman numerals, read as a number.
  Pairs centuries;
  for (uint64_t v = 1; v <= 39; ++v) {
    centuries.emplace_back(romanLetters(v), words(v));
    centuries.emplace_back(ascii_lower(romanLetters(v)), words(v));
  }
  std::vector<Rule> sigloWords, siglosWords;
  for (const auto& w : caseVariants("siglo")) sigloWords.push_back(accept(w));
  for (const auto& w : caseVariants("siglos")) siglosWords.push_back(accept(w));
  const Rule numeral = stringMap(centuries);
  // "s. XIX", "siglos XIX y XX", "siglos XV al XVII".
  const Rule siglo = unionOf(sigloWords) | cross("s.", "siglo") | cross("S.", "siglo");
  const Rule link = accept(" y ") | accept(" al ") | accept(" a ") | accept(" o ") | (accept(",") + accept(" "));
  // "s.\u00a0XV": also with a no-break space after the abbreviation.
  const Rule century = field("century", (siglo + (accept(" ") | cross("\xC2\xA0", " ")) + numeral) |
                                            (unionOf(siglosWords) + accept(" ") + numeral + plus(link + numeral))) +
                       optional(insert(" ") + era());
  return classToken("date", optimize(unionOf(forms) | century), true) |
         classToken("date", optimize(unionOf(reordered)), false);
}

// Time zones: spelled ("u t c"), but for those named by their country ("hora estándar de paraguay").
Pairs timeZones() {
  Pairs zones;
  for (const char* z : {"utc", "gmt", "cet", "cest", "wet", "west", "eet", "eest", "bst", "ist", "msk", "est",
                        "edt", "cst", "cdt", "mst", "mdt", "pst", "pdt", "akst", "akdt", "hst", "ast", "adt",
                        "nst", "ndt", "jst", "kst", "hkt", "sgt", "aest", "aedt", "acst", "awst", "nzst", "nzdt",
                        "wib", "wita", "wit", "pht", "ict", "pkt", "npt", "sast", "cat", "eat", "wat", "chst",
                        "sst", "gst", "irst", "trt", "yekt", "omst", "krat", "irkt", "vlat", "magt"}) {
    for (const auto& v : caseVariants(z)) zones.emplace_back(v, spacedLetters(z));
  }
  for (const auto& [code, country] : Pairs{{"art", "argentina"}, {"bot", "bolivia"}, {"brt", "brasilia"},
                                           {"clt", "chile"}, {"cot", "colombia"}, {"ect", "ecuador"},
                                           {"gft", "la guayana francesa"}, {"gyt", "guyana"}, {"pet", "perú"},
                                           {"pyt", "paraguay"}, {"srt", "surinam"}, {"uyt", "uruguay"},
                                           {"vet", "venezuela"}}) {
    for (const auto& v : caseVariants(code)) zones.emplace_back(v, "hora estándar de " + country);
  }
  for (const auto& [code, country] : Pairs{{"brst", "brasilia"}, {"clst", "chile"}, {"pyst", "paraguay"},
                                           {"uyst", "uruguay"}}) {
    for (const auto& v : caseVariants(code)) zones.emplace_back(v, "hora de verano de " + country);
  }
  return zones;
}

// An offset: "utc +1", "gmt-4:30" (menos cuatro treinta).
Rule timeZone() {
  return erase(" ") + insert(" ") + field("zone", stringMap(timeZones()) + optional(zoneOffset("más", "menos", words)));
}

// "el curso 2024/25": a year and the next one's last two digits.
Rule yearAndNextClass() {
  const auto year = [](uint64_t y) {
    return std::string(y >= 2000 ? "dos mil" : "mil") + (y % 1000 ? " " + below1000(y % 1000, kPlain) : "");
  };
  const auto two = [](uint64_t v) { return v < 10 ? "cero " + words(v) : words(v); };
  return classToken("cardinal", field("integer", yearAndNext(year, two)), false);
}

// "(UTC+1)", "GMT-5" apart from a time: the zone and its offset.
Rule zoneWithOffset() { return nameToken(stringMap(timeZones()) + zoneOffset("más", "menos", words)); }

Rule timeOfDay(const Numbers& n) {
  const auto hourWord = [](uint64_t h) { return h == 0 ? std::string("cero") : below100(h, kFeminine); };
  const auto hoursIn = [&](uint64_t from, uint64_t to) {
    Rule written = numberMap(from, to, 0, hourWord);
    if (from <= 9) written = written | numberMap(from, std::min<uint64_t>(to, 9), 2, hourWord);
    return field("hours", written);
  };
  const Rule hours = hoursIn(0, 24);
  // Minutes read as numbers, "y cincuenta" rather than "menos diez"; the quarter and the half
  // by name.
  const auto minuteWord = [](uint64_t m) {
    return m == 15 ? std::string("cuarto") : m == 30 ? std::string("media") : below100(m, kPlain);
  };
  const Rule minutes = field("minutes", numberMap(1, 59, 2, minuteWord));
  const Rule seconds = numberMap(1, 59, 2, [](uint64_t s) { return below100(s, kPlain); });
  // "1:00", "01:00", "12:00:00" say the hour alone.
  const auto hm = [&](const Rule& h) { return h + (erase(":00") | (erase(":") + insert(" ") + minutes)) + optional(erase(":00")); };
  const auto hms = [&](const Rule& h) {
    return h + erase(":") + insert(" ") + field("minutes", numberMap(0, 59, 2, [](uint64_t m) { return words(m); })) +
           erase(":") + insert(" ") + field("seconds", seconds);
  };
  // "1.00", "13.30": two digits after a dot are minutes; alone, only on the five minutes
  // ("3.14" is a number with a point).
  const auto dotted = [&](const Rule& h) { return h + (erase(".00") | (erase(".") + insert(" ") + minutes)); };
  const Rule roundDotted = compose(star(anyByte()) + accept(".") + digit() + anyOf("05"), dotted(hours));
  // The half of the day as the hour asks: "de la tarde" until seven, "de la noche" from eight
  // and at midnight, "del mediodía" at noon.
  const auto suffixOf = [](const char* am, const char* pm) {
    Pairs halves;
    for (const auto& [written, spoken] : Pairs{{"am", am}, {"a.m.", am}, {"a. m.", am}, {"a.m", am},
                                               {"pm", pm}, {"p.m.", pm}, {"p. m.", pm}, {"p.m", pm}}) {
      for (const auto& v : caseVariants(written)) halves.emplace_back(v, spoken);
    }
    return erase(optional(accept(" "))) + insert(" ") + field("suffix", stringMap(halves));
  };
  const std::vector<std::pair<Rule, Rule>> halvesOfDay = {
      {hoursIn(0, 7) | hoursIn(13, 24), suffixOf("de la mañana", "de la tarde")},
      {hoursIn(8, 11), suffixOf("de la mañana", "de la noche")},
      {hoursIn(12, 12), suffixOf("de la noche", "del mediodía")}};
  // "15:45 h": the hour's abbreviation after a time is not said.
  const Rule hoursWord = erase(optional(blank()) + (accept("h") | accept("hs") | accept("hrs")));
  const Rule zone = timeZone();
  std::vector<Rule> withHalf;
  for (const auto& [h, suffix] : halvesOfDay) {
    withHalf.push_back(((hm(h) | hms(h)) + suffix + optional(zone)) | (dotted(h) + suffix + optional(zone)));
    // "5 pm": an hour alone with its half of the day.
    withHalf.push_back(compose(nonZeroDigit() | (accept("1") + anyOf("012")), h) + suffix + optional(zone));
  }
  const Rule body = ((hm(hours) | hms(hours)) + optional(hoursWord) + optional(zone)) | roundDotted |
                    (dotted(hours) + (hoursWord | zone | (hoursWord + zone))) | unionOf(withHalf);
  // "2 h 30 min": a duration in hours and minutes reads as the time.
  const Rule durationMinutes = field("minutes", numberMap(1, 59, 0, minuteWord) | numberMap(1, 9, 2, minuteWord));
  // "4 h 5 min 20 s": the seconds as after a time with seconds.
  const Rule durationSeconds = insert(" ") + field("seconds", numberMap(1, 59, 0, [](uint64_t v) { return below100(v, kPlain); })) +
                               erase(optional(accept(" ")) + (accept("s") | accept("seg") | accept("segs")));
  const Rule minuteMark = erase(optional(accept(" ")) + (accept("min") | accept("mins") | accept("m")));
  const Rule plainMinutes = field("minutes", numberMap(1, 59, 0, words));
  const Rule duration = field("hours", numberMap(1, 24, 0, hourWord)) + erase(optional(accept(" ")) + accept("h")) +
                        erase(optional(accept(" "))) + insert(" ") +
                        ((durationMinutes + minuteMark) | (plainMinutes + minuteMark + erase(" ") + durationSeconds));
  // "9h30": the hour and its minutes joined by an "h".
  const Rule hMinutes = hours + erase("h") + insert(" ") + minutes;
  return classToken("time", optimize(body | duration | hMinutes), true);
}

// "en 48:30", "48:30 minutos": minutes and seconds of a span, counted ("cuarenta y ocho minutos y
// treinta segundos"). Without the unit only where the first part is no hour (25 up): "24:50" is
// a time.
Rule minutesAndSeconds() {
  const auto counted = [](const char* one, const char* many) {
    return [=](uint64_t v) { return below1000(v, kApocope) + " " + (v == 1 ? one : many); };
  };
  return nameToken(optimize(minutesAndSecondsSpan(counted("minuto", "minutos"), counted("segundo", "segundos"), "y",
                                                  erase(blank()), {"minutos", "minuto", "min", "mins"})));
}

// "3:1", "16:9", "98:87", "1:1000": two numbers with a colon that are no time nor span are a
// score or a ratio, "a" between them.
// The second number of a ratio: up to five digits, or thousands in groups, decimals said with
// "coma" ("2,5" dos coma cinco).
Rule ratioSide(const Numbers& n) {
  const Rule whole = compose((nonZeroDigit() + repeat(digit(), 0, 4)) |
                                 (nonZeroDigit() + repeat(digit(), 0, 2) + plus(anyOf(". ") + digit() + digit() + digit())),
                             n.plain);
  return whole + optional(cross(",", " coma ") + compose(repeat(digit(), 1, 2), n.fraction));
}

// "1:2,5", "1:100 000", "1:25.000": one digit with decimals or thousands in groups are no minutes
// either (with a point only round thousands, a map's scale: "1:25.300" may be a lap's time);
// "1 : 139": no clock has a colon spaced. "1,5:1", "2,39:1": a first number with decimals is no
// hour.
Rule scoreOrRatio(const Numbers& n) {
  const Rule decimalSide = compose(nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 1, 2), ratioSide(n));
  const Rule side = numberMap(0, 999, 0, words);
  const Rule notMinutes = digit() | (byteRange('6', '9') + digit()) | (nonZeroDigit() + digit() + repeat(digit(), 1, 2));
  const Rule blank = accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF");
  const Rule wider = compose(digit() + accept(",") + repeat(digit(), 1, 2), ratioSide(n)) |
                     compose(nonZeroDigit() + repeat(digit(), 0, 2) +
                                 (plus(erase(blank) + digit() + digit() + digit()) | plus(erase(".") + accept("000"))),
                             n.plain);
  return nameToken((side + ((cross(":", " a ") + (compose(notMinutes, n.plain) | wider)) | (cross(" : ", " a ") + ratioSide(n)))) |
                   (decimalSide + (cross(":", " a ") | cross(" : ", " a ")) + ratioSide(n)));
}

struct Currency {
  std::vector<std::string> written;  // signs and codes (codes in lower case also read in capitals)
  const char* one;                   // "euro"
  const char* many;                  // "euros"
  bool feminine = false;
  const char* minorOne = "centavo";  // cents are "centavos" unless the currency names its own
  const char* minorMany = "centavos";
};

// Codes that are also words ("all", "top", "gel", "ron") are read in capitals only.
const std::vector<Currency>& currencies() {
  static const std::vector<Currency> out = {
      {{"\xE2\x82\xAC", "eur"}, "euro", "euros", false, "céntimo", "céntimos"},
      {{"$"}, "dólar", "dólares"},
      {{"usd", "us$", "u$s"}, "dólar estadounidense", "dólares estadounidenses"},
      {{"\xC2\xA3", "gbp"}, "libra", "libras", true, "penique", "peniques"},
      {{"\xC2\xA5", "jpy"}, "yen", "yenes"},
      {{"\xE2\x82\xA9", "krw"}, "won", "wones"},
      {{"kpw"}, "won norcoreano", "wones norcoreanos"},
      {{"\xE2\x82\xB9", "inr", "rs", "\xE2\x82\xA8"}, "rupia", "rupias", true},
      {{"cny", "rmb"}, "yuan", "yuanes"},
      {{"\xE2\x82\xBD", "rub"}, "rublo", "rublos"},
      {{"byn"}, "rublo bielorruso", "rublos bielorrusos"},
      {{"fr"}, "franco", "francos"},
      {{"chf"}, "franco suizo", "francos suizos", false, "céntimo", "céntimos"},
      {{"xaf", "xof"}, "franco cfa", "francos cfa"},
      {{"cdf"}, "franco congoleño", "francos congoleños"},
      {{"gnf"}, "franco guineano", "francos guineanos"},
      {{"rwf"}, "franco ruandés", "francos ruandeses"},
      {{"bif"}, "franco burundés", "francos burundeses"},
      {{"djf"}, "franco yibutiano", "francos yibutianos"},
      {{"kmf"}, "franco comorense", "francos comorenses"},
      {{"xpf"}, "franco cfp", "francos cfp"},
      {{"\xE2\x82\xA7", "pta", "ptas"}, "peseta", "pesetas", true, "céntimo", "céntimos"},
      {{"cad", "ca$", "can$"}, "dólar canadiense", "dólares canadienses"},
      {{"aud", "a$", "au$"}, "dólar australiano", "dólares australianos"},
      {{"nzd", "nz$"}, "dólar neozelandés", "dólares neozelandeses"},
      {{"hkd", "hk$"}, "dólar de hong kong", "dólares de hong kong"},
      {{"sgd", "s$"}, "dólar de singapur", "dólares de singapur"},
      {{"twd", "nt$"}, "nuevo dólar taiwanés", "nuevos dólares taiwaneses"},
      {{"ttd", "tt$"}, "dólar de trinidad y tobago", "dólares de trinidad y tobago"},
      {{"jmd"}, "dólar jamaiquino", "dólares jamaiquinos"},
      {{"bsd"}, "dólar bahameño", "dólares bahameños"},
      {{"bbd"}, "dólar de barbados", "dólares de barbados"},
      {{"bzd"}, "dólar beliceño", "dólares beliceños"},
      {{"bmd"}, "dólar bermudeño", "dólares bermudeños"},
      {{"kyd"}, "dólar de las islas caimán", "dólares de las islas caimán"},
      {{"xcd"}, "dólar del caribe oriental", "dólares del caribe oriental"},
      {{"gyd"}, "dólar guyanés", "dólares guyaneses"},
      {{"srd"}, "dólar surinamés", "dólares surinameses"},
      {{"lrd"}, "dólar liberiano", "dólares liberianos"},
      {{"nad"}, "dólar namibio", "dólares namibios"},
      {{"fjd"}, "dólar fiyiano", "dólares fiyianos"},
      {{"sbd"}, "dólar de las islas salomón", "dólares de las islas salomón"},
      {{"bnd"}, "dólar de brunéi", "dólares de brunéi"},
      {{"zwl"}, "dólar zimbabuense", "dólares zimbabuenses"},
      {{"gtq", "q"}, "quetzal", "quetzales"},
      {{"mxn", "mx$"}, "peso mexicano", "pesos mexicanos"},
      {{"ars"}, "peso argentino", "pesos argentinos"},
      {{"clp"}, "peso chileno", "pesos chilenos"},
      {{"cop"}, "peso colombiano", "pesos colombianos"},
      {{"cup"}, "peso cubano", "pesos cubanos"},
      {{"cuc"}, "peso cubano convertible", "pesos cubanos convertibles"},
      {{"dop", "rd$"}, "peso dominicano", "pesos dominicanos"},
      {{"uyu"}, "peso uruguayo", "pesos uruguayos", false, "centésimo", "centésimos"},
      {{"php", "\xE2\x82\xB1"}, "peso filipino", "pesos filipinos"},
      {{}, "peso", "pesos"},  // by name only
      {{"pen", "S/", "S/."}, "sol", "soles", false, "céntimo", "céntimos"},
      {{"bob", "Bs", "Bs."}, "boliviano", "bolivianos"},
      {{"VES", "vef"}, "bolívar", "bolívares", false, "céntimo", "céntimos"},  // "ves" is a word
      {{"pyg", "\xE2\x82\xB2"}, "guaraní", "guaraníes"},
      {{"crc", "\xE2\x82\xA1"}, "colón", "colones", false, "céntimo", "céntimos"},
      {{"svc"}, "colón salvadoreño", "colones salvadoreños"},
      {{"hnl"}, "lempira", "lempiras"},
      {{"nio", "C$"}, "córdoba", "córdobas", true},
      {{"pab", "B/."}, "balboa", "balboas", false, "centésimo", "centésimos"},
      {{"brl", "R$"}, "real", "reales"},
      {{"htg"}, "gourde", "gourdes"},
      {{"awg"}, "florín arubeño", "florines arubeños"},
      {{"ang"}, "florín antillano neerlandés", "florines antillanos neerlandeses"},
      {{"sek"}, "corona sueca", "coronas suecas", true},
      {{"nok"}, "corona noruega", "coronas noruegas", true},
      {{"dkk"}, "corona danesa", "coronas danesas", true},
      {{"czk", "K\xC4\x8D"}, "corona checa", "coronas checas", true},
      {{"isk"}, "corona islandesa", "coronas islandesas", true},
      {{"kr"}, "corona", "coronas", true},
      {{"pln", "z\xC5\x82"}, "esloti", "eslotis"},
      {{"huf"}, "forinto", "forintos"},
      {{"RON"}, "leu rumano", "leus rumanos"},
      {{"mdl"}, "leu moldavo", "leus moldavos"},
      {{"bgn"}, "lev búlgaro", "levs búlgaros"},
      {{"rsd"}, "dinar serbio", "dinares serbios"},
      {{"mkd"}, "denar macedonio", "denares macedonios"},
      {{"bam"}, "marco convertible", "marcos convertibles"},
      {{"ALL"}, "lek", "leks"},
      {{"uah", "\xE2\x82\xB4"}, "grivna", "grivnas", true},
      {{"GEL", "\xE2\x82\xBE"}, "lari", "laris"},
      {{"amd"}, "dram", "drams"},
      {{"azn", "\xE2\x82\xBC"}, "manat", "manats"},
      {{"kzt", "\xE2\x82\xB8"}, "tenge", "tenges"},
      {{"uzs"}, "som uzbeko", "soms uzbekos"},
      {{"kgs"}, "som", "soms"},
      {{"tjs"}, "somoni", "somonis"},
      {{"tmt"}, "manat turcomano", "manats turcomanos"},
      {{"TRY", "\xE2\x82\xBA"}, "lira turca", "liras turcas", true},
      {{"ils", "\xE2\x82\xAA"}, "nuevo séquel", "nuevos séqueles"},
      {{"egp"}, "libra egipcia", "libras egipcias", true},
      {{"lbp"}, "libra libanesa", "libras libanesas", true},
      {{"syp"}, "libra siria", "libras sirias", true},
      {{"sdg"}, "libra sudanesa", "libras sudanesas", true},
      {{"gip"}, "libra de gibraltar", "libras de gibraltar", true},
      {{"sar"}, "rial saudí", "riales saudíes"},
      {{"qar"}, "rial catarí", "riales cataríes"},
      {{"omr"}, "rial omaní", "riales omaníes"},
      {{"yer"}, "rial yemení", "riales yemeníes"},
      {{"irr"}, "rial iraní", "riales iraníes"},
      {{"aed"}, "dírham", "dírhams"},
      {{"MAD"}, "dírham marroquí", "dírhams marroquíes"},
      {{"kwd"}, "dinar kuwaití", "dinares kuwaitíes"},
      {{"bhd"}, "dinar bareiní", "dinares bareiníes"},
      {{"jod"}, "dinar jordano", "dinares jordanos"},
      {{"iqd"}, "dinar iraquí", "dinares iraquíes"},
      {{"lyd"}, "dinar libio", "dinares libios"},
      {{"tnd"}, "dinar tunecino", "dinares tunecinos"},
      {{"dzd"}, "dinar argelino", "dinares argelinos"},
      {{"afn"}, "afgani", "afganis"},
      {{"pkr"}, "rupia pakistaní", "rupias pakistaníes", true},
      {{"npr"}, "rupia nepalí", "rupias nepalíes", true},
      {{"lkr"}, "rupia de sri lanka", "rupias de sri lanka", true},
      {{"mur"}, "rupia mauriciana", "rupias mauricianas", true},
      {{"scr"}, "rupia de seychelles", "rupias de seychelles", true},
      {{"idr", "rp"}, "rupia indonesia", "rupias indonesias", true},
      {{"bdt", "\xE0\xA7\xB3"}, "taka", "takas"},
      {{"mmk"}, "kyat", "kyats"},
      {{"lak", "\xE2\x82\xAD"}, "kip", "kips"},
      {{"khr"}, "riel", "rieles"},
      {{"mnt", "\xE2\x82\xAE"}, "tugrik", "tugriks"},
      {{"thb", "\xE0\xB8\xBF"}, "baht", "bahts"},
      {{"vnd", "\xE2\x82\xAB"}, "dong", "dongs"},
      {{"myr", "rm"}, "ringgit", "ringgits"},
      {{"bwp"}, "pula", "pulas", true},
      {{"ngn", "\xE2\x82\xA6"}, "naira", "nairas", true},
      {{"ghs", "\xE2\x82\xB5"}, "cedi", "cedis"},
      {{"kes", "ksh"}, "chelín keniano", "chelines kenianos"},
      {{"tzs"}, "chelín tanzano", "chelines tanzanos"},
      {{"ugx"}, "chelín ugandés", "chelines ugandeses"},
      {{"SOS"}, "chelín somalí", "chelines somalíes"},
      {{"etb"}, "birr", "birrs"},
      {{"zar"}, "rand", "rands"},
      {{"aoa"}, "kwanza", "kwanzas"},
      {{"mzn"}, "metical", "meticales"},
      {{"zmw"}, "kwacha zambiano", "kwachas zambianos"},
      {{"mwk"}, "kwacha malauí", "kwachas malauíes"},
      {{"mga"}, "ariary", "ariarys"},
      {{"cve"}, "escudo caboverdiano", "escudos caboverdianos"},
      {{"mop"}, "pataca", "patacas", true},
      {{"pgk"}, "kina", "kinas", true},
      {{"\xE2\x82\xBF", "btc"}, "bitcoin", "bitcoins"},
      {{"eth"}, "ether", "ethers"},
      {{"btn"}, "ngultrum", "ngultrums"},
      {{"ern"}, "nakfa", "nakfas", true},
      {{"fkp"}, "libra malvinense", "libras malvinenses", true},
      {{"shp"}, "libra de santa elena", "libras de santa elena", true},
      {{"ssp"}, "libra sursudanesa", "libras sursudanesas", true},
      {{"gmd"}, "dalasi", "dalasis"},
      {{"hrk"}, "kuna", "kunas", true},
      {{"lsl"}, "loti", "lotis"},
      {{"mru"}, "uguiya", "uguiyas", true},
      {{"mvr"}, "rufiyaa", "rufiyaas", true},
      {{"sll", "sle"}, "leone", "leones"},
      {{"stn"}, "dobra", "dobras", true},
      {{"szl"}, "lilangeni", "emalangeni"},
      {{"TOP"}, "paanga", "paangas"},
      {{"vuv"}, "vatu", "vatus"},
      {{"wst"}, "tala", "talas", true},
      {{"xdr"}, "derecho especial de giro", "derechos especiales de giro"},
  };
  return out;
}

// The classifier names a currency by its place in the table, which the verbalizer reads back
// as its name: short tags keep the classifier small.
std::string currencyId(const Currency& c) { return std::to_string(&c - currencies().data()); }

const Currency& currencyNamed(std::string_view one) {
  for (const Currency& c : currencies()) {
    if (one == c.one) return c;
  }
  std::abort();
}

// Amount readings that end in a scale word take "de" before the currency: "dos millones de euros".
Rule endsInScale() {
  std::vector<Rule> scales;
  for (const char* s : {"millón", "millones", "billón", "billones", "trillón", "trillones"}) scales.push_back(accept(s));
  return optimize(star(anyByte()) + unionOf(scales));
}

// Codes of three letters that also begin names of other things written with a number glued to
// them ("crc32", "php7", "cop26", "amd64", "cve2021"): read as money only apart from the amount.
bool isAlsoAnIdentifier(std::string_view code) {
  static const std::array<std::string_view, 24> kCodes = {"crc", "php", "cop", "cad", "cup", "mad", "gel", "all",
                                                          "bob", "pen", "mop", "sos", "ars", "dop", "bam", "amd",
                                                          "cve", "top", "try", "ron", "ves", "ang", "mga", "kes"};
  return std::find(kCodes.begin(), kCodes.end(), ascii_lower(code)) != kCodes.end();
}

bool isLetters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// The classifier writes the currency (plural) where its sign stands, before or after the amount,
// and marks cents with an empty "currency_min"; the verbalizer reads the currency first and lays
// the amount out before it with the right agreement. So one amount grammar serves every currency.
// Negative amounts ("-5 €", "-$5", "$-5") are said with "menos" before the amount.
// `negative`: an amount with a sign before it, read by `mark` and said as `said`.
// The units of the table that may follow a "/" after an amount, by how they are said.
struct RateUnits {
  Pairs one, many, manyFeminine;
};
const RateUnits& rateUnits();

Rule money(const Numbers& n, bool negative, const std::string& said = "menos ",
           const Rule& mark = erase(accept("-") | accept("\xE2\x88\x92"))) {
  // An amount may group thousands by one comma too ("$1,500", "$1,234.56"); a decimal amount
  // then never has three decimals.
  const Rule wholeIn = optimize(amountDigits() | thousandsGrouped() | groupedDigits(","));
  // Signs ("€", "us$", "S/."), codes written apart from the amount or joined to it ("nio21"), and
  // codes joined to it only with cents or a scale word ("q50,10"): a code of one or two letters
  // glued to a number is more often a name ("Q4", "rs232").
  std::vector<Rule> signs, signMarks, codes, gluedCodes, gluedWithCents, euroAfter, otherAfter;
  const std::string euroId = currencyId(currencyNamed("euro"));
  for (const Currency& c : currencies()) {
    if (c.written.empty()) continue;
    const Rule tag = field("currency_maj", insert(currencyId(c)));
    for (const auto& w : c.written) {
      for (const auto& v : caseVariants(w)) {
        (currencyId(c) == euroId ? euroAfter : otherAfter).push_back(erase(v) + tag);
        if (!isLetters(w)) {
          signs.push_back(erase(v) + tag);
          signMarks.push_back(erase(v));
          continue;
        }
        codes.push_back(erase(v) + tag);
        (w.size() == 3 && !isAlsoAnIdentifier(w) ? gluedCodes : gluedWithCents).push_back(erase(v) + tag);
      }
    }
  }
  const Rule sign = optimize(unionOf(signs));
  const Rule code = optimize(unionOf(codes));
  const Rule major = optimize(sign | code);
  const Rule minus = negative ? insert(said) : epsilon();
  const Rule amount = optimize(compose(compose(upTo18Digits(), wholeIn | accept("0")), n.plain));
  const Rule integer = field("integer_part", minus + amount);
  const Rule noMinor = optional(erase((accept(",") + (accept("00") | accept("0"))) | accept(".00")));
  // Cents in two digits, or after a comma in one that counts tens ("$0,1" is ten cents); after a
  // point in two only ("PHP 8.1" is a version).
  const auto centsWord = [](uint64_t v) { return below100(v, kPlain); };
  const Rule twoCents = numberMap(1, 99, 2, centsWord);
  const Rule cents = ((erase(",") + field("fractional_part", twoCents | numberMap(1, 9, 0, [&](uint64_t v) {
                                             return centsWord(v * 10);
                                           }))) |
                      (erase(".") + field("fractional_part", twoCents))) +
                     insert(" currency_min: \"\"");
  const Rule decimalFraction = repeat(digit(), 4, 4) + star(digit());
  const Rule decimalAmount = integer + insert(" ") +
                             field("fractional_part", erase(",") + compose(decimalFraction, n.fraction));
  // "2,5 millones", "1 millón": a scale word after the amount.
  const Rule scaled = (integer | (integer + insert(" ") + field("fractional_part", scaleDecimals(n)))) + insert(" ") + quantity();
  // "0,50 €" is cents alone, never "cero euros con ...".
  const Rule wholeUnits = field("integer_part", minus + compose(compose(upTo18Digits(), wholeIn), n.plain));
  const Rule withCents = negative ? (decimalAmount | (wholeUnits + insert(" ") + cents))
                                  : (decimalAmount | (wholeUnits + insert(" ") + cents) | (erase("0") + cents));
  const Rule amounts = optimize((integer + noMinor) | withCents | scaled);
  // Before the euro written after it, a comma is the decimal comma, with three decimals too:
  // a fuel's "1,629 €/l", a tariff's "0,129 €/kWh".
  const Rule wholeBeforeEuro = amountDigits() | thousandsGrouped();
  const Rule integerBeforeEuro = field("integer_part", minus + compose(compose(upTo18Digits(), wholeBeforeEuro | accept("0")), n.plain));
  const Rule threeDecimals = integerBeforeEuro + insert(" ") +
                             field("fractional_part", erase(",") + compose(repeat(digit(), 3, 3) + star(digit()), n.fraction));
  const Rule wholeEuros = field("integer_part", minus + compose(compose(upTo18Digits(), wholeBeforeEuro), n.plain));
  const Rule withEuroCents = negative ? (threeDecimals | (wholeEuros + insert(" ") + cents))
                                      : (threeDecimals | (wholeEuros + insert(" ") + cents) | (erase("0") + cents));
  const Rule amountsBeforeEuro = optimize((integerBeforeEuro + noMinor) | withEuroCents | scaled);
  const Rule finer = optimize(withCents | scaled);
  const Rule gap = erase(optional(blank())) + insert(" ");
  const Rule space = erase(blank()) + insert(" ");
  // The common currencies also by name after the amount: "21 libras", "1 euro", "2 millones de
  // dólares" (short names that are other words too, "sol", "real", "won", are left out).
  Pairs names;
  const auto addName = [&](const std::string& written, const Currency& c) {
    if (std::find_if(names.begin(), names.end(), [&](const auto& p) { return p.first == written; }) == names.end()) {
      names.emplace_back(written, "currency_maj: \"" + currencyId(c) + "\"");
    }
  };
  for (const Currency& c : currencies()) {
    const std::string_view head = std::string_view(c.one).substr(0, std::string_view(c.one).find(' '));
    static const std::array<std::string_view, 19> kNamed = {
        "euro", "dólar", "peso", "libra", "yen", "yuan", "rublo", "franco", "peseta", "rupia",
        "corona", "quetzal", "bolívar", "lempira", "córdoba", "balboa", "guaraní", "boliviano", "bitcoin"};
    if (std::find(kNamed.begin(), kNamed.end(), head) == kNamed.end()) continue;
    for (const std::string& written : {std::string(c.one), std::string(c.many)}) addName(written, c);
  }
  // Written without the accent.
  addName("dolar", currencyNamed("dólar"));
  addName("dolares", currencyNamed("dólar"));
  Pairs euroNames, otherNames;
  for (const auto& p : names) (p.second.find("\"" + euroId + "\"") != std::string::npos ? euroNames : otherNames).push_back(p);
  const Rule nameGap = erase(" ") + erase(optional(accept("de "))) + insert(" ");
  // An amount and its currency after it: the euro's amounts by their own.
  const Rule amountAndCurrency = (amounts + optimize((gap + unionOf(otherAfter)) | (nameGap + stringMap(otherNames)))) |
                                 (amountsBeforeEuro + optimize((gap + unionOf(euroAfter)) | (nameGap + stringMap(euroNames))));
  // "50 ¢": cents of a dollar alone.
  const Rule centSign = field("fractional_part", numberMap(1, 99, 0, centsWord)) + insert(" currency_min: \"\"") +
                        gap + erase("\xC2\xA2") + field("currency_maj", insert(currencyId(currencyNamed("dólar"))));
  // "10 millones de €"; "2,4 M€", "1 M$": the scale shortened before a sign.
  const Rule scaledOf = scaled + erase(" de") + gap + major;
  const Rule millionSign = erase(optional(blank())) + insert(" ") + erase("M");
  const Rule oneMillion = field("integer_part", minus + compose(accept("1"), amount)) + millionSign + field("quantity", insert("millón"));
  const Rule millions = (field("integer_part", minus + compose(difference(star(anyByte()), accept("1")), amount)) |
                         (integer + insert(" ") + field("fractional_part", scaleDecimals(n)))) +
                        millionSign + field("quantity", insert("millones"));
  const Rule scaledSign = (oneMillion | millions) + insert(" ") + sign;
  if (negative) {
    // "-5 €", "-€5", "€-5": the minus before the amount or before the sign written first;
    // "-3,2 millones de €", "-2 dólares": before an amount with its currency's name.
    const Rule& m = mark;
    const Rule body = (m + major + gap + amounts) | (major + gap + m + amounts) | (m + amountAndCurrency) |
                      (m + scaledOf) | (m + scaledSign);
    return classToken("money", optimize(body), false);
  }
  // "$4,500 MXN", "US$ 20 USD": a sign and a code around one amount; the code says which currency.
  // "$450 pesos": a sign and the currency's name after the amount, read once too.
  const Rule signAndCode =
      unionOf(signMarks) + erase(optional(blank())) + amounts + ((space + code) | (nameGap + stringMap(otherNames)));
  const Rule body = signAndCode | (sign + gap + amounts) | (code + space + amounts) |
                    (unionOf(gluedCodes) + insert(" ") + amounts) | (unionOf(gluedWithCents) + insert(" ") + finer) |
                    amountAndCurrency | scaledOf | scaledSign | centSign;
  // "1.800 €/mes": the rate's unit follows as a word of its own ("euros por mes"); "5 €/100 g":
  // so much per a number of it, in the plural ("por cien gramos").
  Pairs one, many, manyFeminine;
  for (const auto& [written, said, plural] :
       std::vector<std::array<const char*, 3>>{{"mes", "mes", "meses"},
                                               {"año", "año", "años"},
                                               {"día", "día", "días"},
                                               {"semana", "semana", "semanas"},
                                               {"hora", "hora", "horas"},
                                               {"h", "hora", "horas"},
                                               {"noche", "noche", "noches"},
                                               {"persona", "persona", "personas"},
                                               {"kg", "kilogramo", "kilogramos"},
                                               {"g", "gramo", "gramos"},
                                               {"l", "litro", "litros"},
                                               {"ml", "mililitro", "mililitros"},
                                               {"m\xC2\xB2", "metro cuadrado", "metros cuadrados"},
                                               {"km", "kilómetro", "kilómetros"},
                                               {"kWh", "kilovatio hora", "kilovatios hora"},
                                               {"min", "minuto", "minutos"},
                                               {"unidad", "unidad", "unidades"},
                                               {"pers.", "persona", "personas"}}) {
    one.emplace_back(written, said);
    const std::string_view w(said);
    // A unit written as a word is written in the plural after a number too ("€/2 horas").
    (w == "hora" || w == "semana" || w == "noche" || w == "persona" || w == "unidad" ? manyFeminine : many)
        .emplace_back(w == written ? plural : written, plural);
  }
  // Any other unit of the table: "38 €/t" euros por tonelada, "280 €/m³", "40 €/ha".
  const auto add = [](Pairs& to, const Pairs& from) {
    for (const auto& p : from) {
      if (std::find_if(to.begin(), to.end(), [&](const auto& q) { return q.first == p.first; }) == to.end()) to.push_back(p);
    }
  };
  add(one, rateUnits().one);
  add(many, rateUnits().many);
  add(manyFeminine, rateUnits().manyFeminine);
  const Rule count = compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.plain);
  const Rule gapBefore = erase(optional(accept(" "))) + insert(" ");
  const Rule counted = (compose(count, apocope()) + gapBefore + stringMap(many)) |
                       (compose(count, feminine()) + gapBefore + stringMap(manyFeminine));
  // "4,99 € / kg": a base price, the slash spaced; "12 €/persona/día": a second rate after the first.
  const Rule spaced = erase(plus(whitespaceChar()));
  const Rule slash = cross("/", "por ") | (spaced + cross("/", "por ") + spaced);
  const Rule time = stringMap({{"mes", "mes"},         {"año", "año"},     {"día", "día"},     {"semana", "semana"},
                               {"hora", "hora"},       {"h", "hora"},      {"noche", "noche"}, {"persona", "persona"}});
  // "95 €/cubierto", "12 $/clase": any other noun after the slash, said as written.
  const Rule lower =
      byteRange('a', 'z') | accept("á") | accept("é") | accept("í") | accept("ó") | accept("ú") | accept("ñ");
  const Rule noun = difference(repeat(lower, 3, 3) + star(lower), inputSide(stringMap(one)));
  const Rule rate = optional(
      insert(" ") + nameToken(slash + (stringMap(one) | counted | noun) + optional(cross("/", " por ") + time)));
  return classToken("money", optimize(body), false) + rate;
}

// Unit symbols that are also Spanish words ("ha", "mi") are left out: "2020 ha sido".
struct Unit {
  const char* key;
  const char* one;
  const char* many;
  bool feminine = false;
};

const std::vector<Unit>& units() {
  static const std::vector<Unit> out = {
      {"mm", "milímetro", "milímetros"},
      {"cm", "centímetro", "centímetros"},
      {"dm", "decímetro", "decímetros"},
      {"m", "metro", "metros"},
      {"km", "kilómetro", "kilómetros"},
      {"µm", "micrómetro", "micrómetros"},
      {"μm", "micrómetro", "micrómetros"},
      {"nm", "nanómetro", "nanómetros"},
      {"mm²", "milímetro cuadrado", "milímetros cuadrados"},
      {"cm²", "centímetro cuadrado", "centímetros cuadrados"},
      {"m²", "metro cuadrado", "metros cuadrados"},
      {"km²", "kilómetro cuadrado", "kilómetros cuadrados"},
      {"m2", "metro cuadrado", "metros cuadrados"},
      {"km2", "kilómetro cuadrado", "kilómetros cuadrados"},
      {"cm³", "centímetro cúbico", "centímetros cúbicos"},
      {"m³", "metro cúbico", "metros cúbicos"},
      {"m3", "metro cúbico", "metros cúbicos"},
      {"cc", "centímetro cúbico", "centímetros cúbicos"},
      // The hecto and deca metres, and the powers the other metres lacked.
      {"hm", "hectómetro", "hectómetros"},
      {"hm²", "hectómetro cuadrado", "hectómetros cuadrados"},
      {"hm2", "hectómetro cuadrado", "hectómetros cuadrados"},
      {"hm³", "hectómetro cúbico", "hectómetros cúbicos"},
      {"hm3", "hectómetro cúbico", "hectómetros cúbicos"},
      {"dam", "decámetro", "decámetros"},
      {"dam²", "decámetro cuadrado", "decámetros cuadrados"},
      {"dam2", "decámetro cuadrado", "decámetros cuadrados"},
      {"dam³", "decámetro cúbico", "decámetros cúbicos"},
      {"dam3", "decámetro cúbico", "decámetros cúbicos"},
      {"mm3", "milímetro cúbico", "milímetros cúbicos"},
      {"dm2", "decímetro cuadrado", "decímetros cuadrados"},
      {"km3", "kilómetro cúbico", "kilómetros cúbicos"},
      {"mg", "miligramo", "miligramos"},
      {"g", "gramo", "gramos"},
      {"kg", "kilogramo", "kilogramos"},
      {"t", "tonelada", "toneladas", true},
      {"lb", "libra", "libras", true},
      {"lbs", "libra", "libras", true},
      {"oz", "onza", "onzas", true},
      {"ml", "mililitro", "mililitros"},
      {"cl", "centilitro", "centilitros"},
      {"dl", "decilitro", "decilitros"},
      {"l", "litro", "litros"},
      {"L", "litro", "litros"},
      {"mL", "mililitro", "mililitros"},
      {"h", "hora", "horas", true},
      {"hr", "hora", "horas", true},
      {"hrs", "hora", "horas", true},
      {"min", "minuto", "minutos"},
      {"s", "segundo", "segundos"},
      {"seg", "segundo", "segundos"},
      {"ms", "milisegundo", "milisegundos"},
      {"km/h", "kilómetro por hora", "kilómetros por hora"},
      {"m/s", "metro por segundo", "metros por segundo"},
      {"mph", "milla por hora", "millas por hora", true},
      {"kph", "kilómetro por hora", "kilómetros por hora"},
      {"ft", "pie", "pies"},
      {"in", "pulgada", "pulgadas", true},
      {"\xC2\xB0"
       "C",
       "grado celsius", "grados celsius"},
      {"\xC2\xB0"
       "F",
       "grado fahrenheit", "grados fahrenheit"},
      {"\xC2\xB0", "grado", "grados"},
      // A must's or a juice's sugar.
      {"\xC2\xB0"
       "Oe",
       "grado Oechsle", "grados Oechsle"},
      {"\xC2\xB0"
       "Oechsle",
       "grado Oechsle", "grados Oechsle"},
      {"\xC2\xB0"
       "Brix",
       "grado Brix", "grados Brix"},
      {"\xC2\xB0"
       "Bx",
       "grado Brix", "grados Brix"},
      {"\xC2\xBA"
       "C",
       "grado celsius", "grados celsius"},
      {"\xC2\xB0 C", "grado celsius", "grados celsius"},
      {"\xC2\xBA C", "grado celsius", "grados celsius"},
      {"\xC2\xB0"
       "c",
       "grado centígrado", "grados centígrados"},
      {"\xC2\xB0 c", "grado centígrado", "grados centígrados"},
      {"\xC2\xBA"
       "c",
       "grado centígrado", "grados centígrados"},
      {"\xC2\xBA c", "grado centígrado", "grados centígrados"},
      {"\xC2\xB0 F", "grado fahrenheit", "grados fahrenheit"},
      {"\xC2\xB0"
       "f",
       "grado fahrenheit", "grados fahrenheit"},
      {"\xC2\xB0 f", "grado fahrenheit", "grados fahrenheit"},
      {"\xC2\xBA"
       "f",
       "grado fahrenheit", "grados fahrenheit"},
      {"\xC2\xBA f", "grado fahrenheit", "grados fahrenheit"},
      {"K", "kelvin", "kelvin"},
      {"W", "vatio", "vatios"},
      {"kW", "kilovatio", "kilovatios"},
      {"MW", "megavatio", "megavatios"},
      {"kWh", "kilovatio hora", "kilovatios hora"},
      {"MWh", "megavatio hora", "megavatios hora"},
      // A solar panel's peak power.
      {"Wp", "vatio pico", "vatios pico"},
      {"kWp", "kilovatio pico", "kilovatios pico"},
      {"MWp", "megavatio pico", "megavatios pico"},
      {"GWh", "gigavatio hora", "gigavatios hora"},
      {"V", "voltio", "voltios"},
      {"µF", "microfaradio", "microfaradios"},
      {"μF", "microfaradio", "microfaradios"},
      {"nF", "nanofaradio", "nanofaradios"},
      {"pF", "picofaradio", "picofaradios"},
      {"mV", "milivoltio", "milivoltios"},
      {"kV", "kilovoltio", "kilovoltios"},
      {"mA", "miliamperio", "miliamperios"},
      {"Hz", "hercio", "hercios"},
      {"kHz", "kilohercio", "kilohercios"},
      {"MHz", "megahercio", "megahercios"},
      {"GHz", "gigahercio", "gigahercios"},
      {"KB", "kilobyte", "kilobytes"},
      {"kB", "kilobyte", "kilobytes"},
      {"MB", "megabyte", "megabytes"},
      {"GB", "gigabyte", "gigabytes"},
      {"TB", "terabyte", "terabytes"},
      {"Mb", "megabit", "megabits"},
      {"Gb", "gigabit", "gigabits"},
      {"Mbps", "megabit por segundo", "megabits por segundo"},
      {"Mbit/s", "megabit por segundo", "megabits por segundo"},
      {"Mb/s", "megabit por segundo", "megabits por segundo"},
      {"Gbit/s", "gigabit por segundo", "gigabits por segundo"},
      {"Gbps", "gigabit por segundo", "gigabits por segundo"},
      {"kbit/s", "kilobit por segundo", "kilobits por segundo"},
      // A rate in bits: "kb" alone is read as kilobytes, as writers mostly mean.
      {"kb/s", "kilobit por segundo", "kilobits por segundo"},
      {"Kb/s", "kilobit por segundo", "kilobits por segundo"},
      {"kcal", "kilocaloría", "kilocalorías", true},
      {"cal", "caloría", "calorías", true},
      {"dB", "decibelio", "decibelios"},
      {"Pa", "pascal", "pascales"},
      {"hPa", "hectopascal", "hectopascales"},
      {"atm", "atmósfera", "atmósferas", true},
      {"bar", "bar", "bares"},
      {"psi", "p s i", "p s i"},
      {"rpm", "revolución por minuto", "revoluciones por minuto", true},
      {"gr", "gramo", "gramos"},
      {"grs", "gramo", "gramos"},
      {"kgs", "kilogramo", "kilogramos"},
      {"lt", "litro", "litros"},
      {"lts", "litro", "litros"},
      {"mts", "metro", "metros"},
      {"kms", "kilómetro", "kilómetros"},
      {"µg", "microgramo", "microgramos"},
      {"mcg", "microgramo", "microgramos"},
      {"mmHg", "milímetro de mercurio", "milímetros de mercurio"},
      {"lpm", "latido por minuto", "latidos por minuto"},
      {"mmol", "milimol", "milimoles"},
      {"\xCE\xA9", "ohmio", "ohmios"},
      {"k\xCE\xA9", "kiloohmio", "kiloohmios"},
      {"J", "julio", "julios"},
      {"kJ", "kilojulio", "kilojulios"},
      {"N", "newton", "newtons"},
      {"Wh", "vatio hora", "vatios hora"},
      {"mAh", "miliamperio hora", "miliamperios hora"},
      {"GW", "gigavatio", "gigavatios"},
      {"yd", "yarda", "yardas", true},
      {"gal", "galón", "galones"},
      {"ppm", "parte por millón", "partes por millón", true},
      {"\xC2\xBA"
       "F",
       "grado fahrenheit", "grados fahrenheit"},
      {"kbps", "kilobit por segundo", "kilobits por segundo"},
      {"Gbps", "gigabit por segundo", "gigabits por segundo"},
      {"mg/dl", "miligramo por decilitro", "miligramos por decilitro"},
      {"m/s²", "metro por segundo al cuadrado", "metros por segundo al cuadrado"},
      {"km/s", "kilómetro por segundo", "kilómetros por segundo"},
      {"kn", "nudo", "nudos"},
      {"kt", "nudo", "nudos"},
      {"µs", "microsegundo", "microsegundos"},
      {"ns", "nanosegundo", "nanosegundos"},
      {"kPa", "kilopascal", "kilopascales"},
      {"MPa", "megapascal", "megapascales"},
      {"mbar", "milibar", "milibares"},
      {"Ah", "amperio hora", "amperios hora"},
      {"kA", "kiloamperio", "kiloamperios"},
      {"TW", "teravatio", "teravatios"},
      {"PB", "petabyte", "petabytes"},
      {"px", "píxel", "píxeles"},
      {"hl", "hectolitro", "hectolitros"},
      {"µl", "microlitro", "microlitros"},
      {"mmol", "milimol", "milimoles"},
      {"mol", "mol", "moles"},
      {"g/l", "gramo por litro", "gramos por litro"},
      {"mg/l", "miligramo por litro", "miligramos por litro"},
      {"mg/kg", "miligramo por kilogramo", "miligramos por kilogramo"},
      {"kg/m³", "kilogramo por metro cúbico", "kilogramos por metro cúbico"},
      {"ft²", "pie cuadrado", "pies cuadrados"},
      {"mi²", "milla cuadrada", "millas cuadradas", true},
      {"km³", "kilómetro cúbico", "kilómetros cúbicos"},
      {"mm³", "milímetro cúbico", "milímetros cúbicos"},
      {"dm³", "decímetro cúbico", "decímetros cúbicos"},
      {"dm²", "decímetro cuadrado", "decímetros cuadrados"},
      {"A", "amperio", "amperios"},
      {"mbps", "megabit por segundo", "megabits por segundo"},
      {"gbps", "gigabit por segundo", "gigabits por segundo"},
      {"Kbps", "kilobit por segundo", "kilobits por segundo"},
      {"Kb", "kilobit", "kilobits"},
      {"kb", "kilobyte", "kilobytes"},
      {"mb", "megabyte", "megabytes"},
      {"gb", "gigabyte", "gigabytes"},
      {"tb", "terabyte", "terabytes"},
      {"kw", "kilovatio", "kilovatios"},
      {"w", "vatio", "vatios"},
      {"v", "voltio", "voltios"},
      {"mw", "milivatio", "milivatios"},
      {"mv", "milivoltio", "milivoltios"},
      {"kv", "kilovoltio", "kilovoltios"},
      {"kwh", "kilovatio hora", "kilovatios hora"},
      {"khz", "kilohercio", "kilohercios"},
      {"mhz", "megahercio", "megahercios"},
      {"ghz", "gigahercio", "gigahercios"},
      {"mm2", "milímetro cuadrado", "milímetros cuadrados"},
      {"dm3", "decímetro cúbico", "decímetros cúbicos"},
      {"km/l", "kilómetro por litro", "kilómetros por litro"},
      {"MB/s", "megabyte por segundo", "megabytes por segundo"},
      {"GB/s", "gigabyte por segundo", "gigabytes por segundo"},
      {"ton", "tonelada", "toneladas", true},
      {"tons", "tonelada", "toneladas", true},
      {"Tn", "tonelada", "toneladas", true},
      {"tn", "tonelada", "toneladas", true},
      {"Km", "kilómetro", "kilómetros"},
      {"KM", "kilómetro", "kilómetros"},
      {"Kg", "kilogramo", "kilogramos"},
      {"KG", "kilogramo", "kilogramos"},
      {"cms", "centímetro", "centímetros"},
      {"mins", "minuto", "minutos"},
      {"hs", "hora", "horas", true},
      {"segs", "segundo", "segundos"},
      {"nmi", "milla náutica", "millas náuticas", true},
      {"mi", "milla", "millas", true},
      {"ha", "hectárea", "hectáreas", true},
      {"ac", "acre", "acres"},
      {"ct", "quilate", "quilates"},
      {"hp", "caballo de fuerza", "caballos de fuerza"},
      {"HP", "caballo de fuerza", "caballos de fuerza"},
      {"CV", "caballo de vapor", "caballos de vapor"},
      {"Nm", "newton metro", "newton metros"},
      {"N\xC2\xB7m", "newton metro", "newton metros"},
      {"MP", "megapíxel", "megapíxeles"},
      {"Mpx", "megapíxel", "megapíxeles"},
      {"\xE2\x80\xB0", "por mil", "por mil"},
      {"fps", "fotograma por segundo", "fotogramas por segundo"},
      {"pulg", "pulgada", "pulgadas", true},
      {"in²", "pulgada cuadrada", "pulgadas cuadradas", true},
      {"cm2", "centímetro cuadrado", "centímetros cuadrados"},
      {"cm3", "centímetro cúbico", "centímetros cúbicos"},
      {"ft³", "pie cúbico", "pies cúbicos"},
      {"µA", "microamperio", "microamperios"},
      {"mW", "milivatio", "milivatios"},
      {"kVA", "kilovoltamperio", "kilovoltamperios"},
      {"VA", "voltamperio", "voltamperios"},
      {"MVA", "megavoltamperio", "megavoltamperios"},
      {"kVAr", "kilovoltamperio reactivo", "kilovoltamperios reactivos"},
      {"kVAR", "kilovoltamperio reactivo", "kilovoltamperios reactivos"},
      {"kvar", "kilovoltamperio reactivo", "kilovoltamperios reactivos"},
      {"THz", "terahercio", "terahercios"},
      {"kJ/mol", "kilojulio por mol", "kilojulios por mol"},
      {"mmol/l", "milimol por litro", "milimoles por litro"},
      // A laboratory's activities and salts per a volume; a paper's weight.
      {"U/L", "unidad por litro", "unidades por litro", true},
      {"U/mL", "unidad por mililitro", "unidades por mililitro", true},
      {"mUI/mL", "miliunidad internacional por mililitro", "miliunidades internacionales por mililitro", true},
      {"mEq/L", "miliequivalente por litro", "miliequivalentes por litro"},
      {"gsm", "gramo por metro cuadrado", "gramos por metro cuadrado"},
      {"µm²", "micrómetro cuadrado", "micrómetros cuadrados"},
      {"%", "por ciento", "por ciento"},
      {"bpm", "pulsación por minuto", "pulsaciones por minuto", true},
      // Things counted in a shop's units ("12 uds", "6 unid"; with the period see countedUnits), a
      // vitamin in international units.
      {"ud", "unidad", "unidades", true},
      {"uds", "unidad", "unidades", true},
      {"unid", "unidad", "unidades", true},
      {"unids", "unidad", "unidades", true},
      {"UI", "unidad internacional", "unidades internacionales", true},
      // A screen's or a wheel's inches written with the double prime ("6,5″", "29″").
      {"\xE2\x80\xB3", "pulgada", "pulgadas", true},
      // A water's or a nutrient solution's conductivity ("1,2 mS/cm", "450 µS/cm").
      {"mS", "milisiemens", "milisiemens"},
      {"\xC2\xB5S", "microsiemens", "microsiemens"},
      {"\xCE\xBCS", "microsiemens", "microsiemens"},
      // A food's fat content: "45 % MG", "3,6 % M.G.".
      {"% MG", "por ciento de materia grasa", "por ciento de materia grasa"},
      {"% M.G.", "por ciento de materia grasa", "por ciento de materia grasa"},
      // A drink's alcohol by volume ("13,5 % vol."), its period left to end the sentence.
      {"% vol", "por ciento en volumen", "por ciento en volumen"},
      {"%vol", "por ciento en volumen", "por ciento en volumen"},
      {"µL", "microlitro", "microlitros"},
      {"μl", "microlitro", "microlitros"},
      {"μL", "microlitro", "microlitros"},
      {"pt", "punto", "puntos"},
      {"pts", "punto", "puntos"},
      {"mM", "milimolar", "milimolar"},
      {"µM", "micromolar", "micromolar"},
      {"μM", "micromolar", "micromolar"},
      {"kN", "kilonewton", "kilonewtons"},
      {"daN", "decanewton", "decanewtons"},
      {"kN\xC2\xB7m", "kilonewton metro", "kilonewton metros"},
      {"kNm", "kilonewton metro", "kilonewton metros"},
      {"ppp", "punto por pulgada", "puntos por pulgada"},
      {"dpi", "punto por pulgada", "puntos por pulgada"},
  };
  return out;
}

// Unit keys that are words too ("cal", "mol", "in", "mi", "ha") or a grade's letter ("3 A"):
// read as units only at the end of a phrase or before a mark, never before a word or a number.
// "bar" is not one of them: after a number the word would be "bares", so "2,2 bar delante" is
// the pressure.
bool isCommonWordUnit(std::string_view key) {
  static const std::array<std::string_view, 7> kKeys = {"cal", "mol", "in", "mi", "ha", "A", "ac"};
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

// Units that may stand on either side of a "/": none that holds one already, no percent or degree.
bool isPerUnit(std::string_view key) {
  return key.find('/') == std::string_view::npos && key.find('%') == std::string_view::npos && key != "\xE2\x80\xB0" &&
         key != "\xC2\xB0";
}

const RateUnits& rateUnits() {
  static const RateUnits out = [] {
    RateUnits r;
    // "ha" is left out of the table as the verb, but after "€/" it is the hectare.
    r.one.emplace_back("ha", "hectárea");
    r.manyFeminine.emplace_back("ha", "hectáreas");
    for (const Unit& u : units()) {
      if (!isPerUnit(u.key)) continue;
      r.one.emplace_back(u.key, u.one);
      (u.feminine ? r.manyFeminine : r.many).emplace_back(u.key, u.many);
    }
    return r;
  }();
  return out;
}

const Pairs& perUnitNames() {
  static const Pairs out = [] {
    Pairs names;
    for (const Unit& u : units()) {
      if (isPerUnit(u.key)) names.emplace_back(u.key, u.one);
    }
    // "1,1 W/m²K", "W/(m²·K)": a heat transfer's surface and temperature.
    for (const char* area : {"m\xC2\xB2", "m2"}) {
      for (const char* join : {"", ".", "\xC2\xB7", "\xE2\x8B\x85"}) {
        const std::string both = std::string(area) + join + "K";
        names.emplace_back(both, "metro cuadrado kelvin");
        names.emplace_back("(" + both + ")", "metro cuadrado kelvin");
      }
    }
    // "25 s/día", "40 km/semana": a unit over a time written as a word.
    // "2 mg/d": a dose's day by its letter.
    names.emplace_back("d", "día");
    for (const char* w : {"día", "semana", "mes", "año", "hora", "minuto", "segundo", "noche"}) {
      if (std::none_of(names.begin(), names.end(), [&](const auto& p) { return p.first == w; }))
        names.emplace_back(w, w);
    }
    return names;
  }();
  return out;
}

// Two counts joined by a slash as the one or the other, agreeing by `agree`: "siete u once",
// "u" before a word that begins with an "o".
Rule eitherCount(const Numbers& n, const Rule& agree) {
  const Rule count = nonZeroDigit() + repeat(digit(), 0, 2);
  const Rule said = compose(count, compose(n.plain, agree));
  const Rule startsWithO = (accept("o") | accept("ho")) + star(anyByte());
  return said + ((cross("/", " u ") + compose(said, startsWithO)) | (cross("/", " o ") + compose(said, difference(star(anyByte()), startsWithO))));
}

// "2/3 días", "7/10 días": days over a slash are the one count or the other, a noun that no
// fraction is written before.
Rule eitherDays(const Numbers& n) {
  return nameToken(eitherCount(n, apocope()) + erase(plus(blank())) + insert(" ") + accept("días"));
}

// The quantity in its plain form and the unit in the plural: the verbalizer makes them agree.
// A fraction before the unit ("3 3/5 m", "1/2 mm") is read apart: "tres y tres quintos de metro";
// sizes ("3x4 m", "10 x 20 x 5 cm") are said with "por".
Rule measure(const Numbers& n, bool negative, bool commonWords) {
  // "±0,5 mm": a tolerance says both signs.
  const Rule sign = negative ? (minusMark() + insert("menos ")) | (erase("+") + insert("más ")) |
                                   (erase("\xC2\xB1") + optional(erase(blank())) + insert("más menos "))
                             : epsilon();
  const Rule decimalIn = n.amount + cross(",", " coma ") + n.fraction;
  const Rule quantity = field("quantity", sign + optimize(n.amount | decimalIn));
  // "10 kg/m²", "3 l/min": a unit over another of the table, "por" and the second in the singular.
  // "6 l/100 km": per a number of the second unit, said in the plural.
  Pairs perMany;
  for (const Unit& u : units()) {
    if (isPerUnit(u.key)) perMany.emplace_back(u.key, u.many);
  }
  const Rule count = compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), n.plain);
  const Rule per = optimize(cross("/", " por ") +
                            (stringMap(perUnitNames()) | (count + erase(optional(accept(" "))) + insert(" ") + stringMap(perMany))));
  // The units by where they may stand, those that take a second unit apart: the second unit then
  // stands once after their union, not copied after each of them.
  struct Said {
    std::vector<Rule> plain, perUnit;
  };
  const auto unitsField = [&](const Said& s) { return field("units", unionOf(s.plain) | (unionOf(s.perUnit) + optional(per))); };
  Said joined, percentSign, spaced;
  for (const Unit& u : units()) {
    const std::string_view key(u.key);
    // A degree sign alone after a number is an ordinal ("28°"), but for a negative one.
    if (!negative && key == "\xC2\xB0") continue;
    if (isCommonWordUnit(key) != commonWords) continue;
    // Units of one letter are read only after a space ("3 m"), others may abut ("5km"), and so the
    // hour, which writers glue to its number as often ("de 9h a 14h").
    const bool letter =
        key.size() == 1 && key != "h" && key.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == 0;
    Said& place = letter ? spaced : key == "%" || key == "\xE2\x80\xB0" ? percentSign : joined;
    (isPerUnit(key) ? place.perUnit : place.plain).push_back(erase(u.key) + insert(u.many));
  }
  Said abutting = joined;
  for (const Rule& r : percentSign.plain) abutting.plain.push_back(r);
  for (const Rule& r : percentSign.perUnit) abutting.perUnit.push_back(r);
  const Rule spacedUnit = erase(blank()) + unitsField(spaced);
  const Rule unit = optimize((erase(optional(blank())) + unitsField(abutting)) | spacedUnit);
  const Rule nonPercent = optimize((erase(optional(blank())) + unitsField(joined)) | spacedUnit);
  const Rule body = quantity + insert(" ") + unit;
  if (negative || commonWords) return classToken("measure", optimize(body), true);
  const Rule size = n.amount | decimalIn;
  const Rule by = optional(erase(" ")) + erase(anyOf("xX") | accept("\xC3\x97")) + optional(erase(" ")) + insert(" por ");
  const Rule sizes = field("quantity", size + plus(by + size)) + insert(" ") + unit;
  // Fractions of a unit are small: numerators and denominators below a hundred.
  const Rule numerator = field("numerator", numberMap(2, 99, 0, words)) + erase("/") + insert(" ");
  const Rule denominator = numberMap(2, 99, 0, [](uint64_t d) { return denominatorWord(d) + "s"; });
  const Rule simple = (erase("1/") + field("denominator", numberMap(2, 99, 0, [](uint64_t d) { return "un " + denominatorWord(d); }))) |
                      (numerator + field("denominator", denominator));
  const Rule integer = field("integer_part", numberMap(1, 999, 0, words)) + insert(" ");
  const Rule fractional = (optional(integer + erase(" ")) + simple) |
                          (optional(integer + erase(optional(accept(" ")))) + fractionReading(n).vulgar);
  // "3 1/2 %" is "tres y un medio por ciento": a percent does not agree.
  const Rule percent = erase(optional(blank())) + field("units", cross("%", "por ciento"));
  // "128/82 mmHg": a blood pressure, "ciento veintiocho sobre ochenta y dos".
  const Rule pressure = field("quantity", n.amount + cross("/", " sobre ") + n.amount) + insert(" ") +
                        field("units", erase(optional(blank())) + cross("mmHg", "milímetros de mercurio"));
  // "grava 12/20 mm", "arena 0/4 mm": the two sieve sizes of an aggregate's grain, said one after
  // the other. Only pairs no one writes as a fraction of a millimetre: the first is zero, the
  // second above four or the first not below the second ("1/2 mm", "3/4 mm" stay fractions).
  const Rule sieve = accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2));
  const Rule grainShape = difference(sieve + accept("/") + sieve,
                                     unionOf({accept("1/2"), accept("1/3"), accept("1/4"), accept("2/3"), accept("2/4"), accept("3/4")}));
  const Rule grain = field("quantity", compose(grainShape, n.amount + cross("/", " ") + n.amount)) + insert(" ") +
                     field("units", erase(optional(blank())) + cross("mm", "milímetros"));
  // "24/48 h", "48/72 horas": two counts of hours over a slash are the one or the other
  // ("veinticuatro o cuarenta y ocho horas"). Only counts from ten up, so that "1/2 h" and
  // "3/4 horas" stay parts of an hour.
  const Rule tens = nonZeroDigit() + digit() + optional(digit());
  const auto pair = [&](const Rule& shape, const Rule& unit) {
    return field("quantity", compose(shape, eitherCount(n, feminine()))) + insert(" ") + field("units", unit);
  };
  const Rule alternatives = pair(tens + accept("/") + tens, (erase(optional(blank())) + (cross("h", "horas") | cross("hrs", "horas"))) |
                                                               (erase(blank()) + accept("horas")));
  return classToken("measure",
                    optimize(body | sizes | pressure | weighted(grain, -1) | weighted(alternatives, -1) |
                             (fractional + insert(" ") + (nonPercent | percent))),
                    true);
}

const std::vector<std::pair<char, std::string>>& symbolWords() {
  static const std::vector<std::pair<char, std::string>> out = {
      {'.', "punto"}, {'/', "barra"}, {':', "dos puntos"}, {'@', "arroba"}, {'-', "guion"},
      {'_', "guion bajo"}, {'?', "signo de interrogación"}, {'=', "igual"}, {'&', "y"},
      {'#', "numeral"}, {'%', "por ciento"}, {'~', "tilde"}, {'+', "más"}, {'|', "barra vertical"}};
  return out;
}

// One character of an address to its word: letters spelled (lower case), digits and marks read.
Rule addressChar(bool withSymbols) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (char c = 'a'; c <= 'z'; ++c) {
    pairs.emplace_back(std::string(1, c), std::string(1, c));
    pairs.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), std::string(1, c));
  }
  for (int d = 0; d < 10; ++d) pairs.emplace_back(std::string(1, static_cast<char>('0' + d)), kUnits[d]);
  // Accented letters as written ("españa"), in lower case.
  for (const auto& [upper, lower] : Pairs{{"Á", "á"}, {"É", "é"}, {"Í", "í"}, {"Ó", "ó"}, {"Ú", "ú"}, {"Ü", "ü"},
                                           {"Ñ", "ñ"}}) {
    pairs.emplace_back(lower, lower);
    pairs.emplace_back(upper, lower);
  }
  if (withSymbols) {
    for (const auto& [c, w] : symbolWords()) pairs.emplace_back(std::string(1, c), w);
  }
  return stringMap(pairs);
}

Rule spellRun(const Rule& chars) { return chars + star(insert(" ") + chars); }

Rule electronic() {
  const Rule letterOrDigit = addressChar(false);
  const Rule dash = cross("-", "guion") | cross("_", "guion bajo");
  // A label is spelled out, except "com" and the names of large mail and web services, which are
  // read as words.
  const Rule spelledLabel = spellRun(letterOrDigit | dash);
  Pairs known;
  for (const char* w : {"com", "gmail", "hotmail", "yahoo", "outlook", "nvidia", "google", "youtube", "facebook",
                        "twitter", "instagram", "linkedin", "microsoft", "amazon", "wikipedia"}) {
    for (const auto& v : caseVariants(w)) known.emplace_back(v, w);
  }
  // Spelling costs a little more, so a known word is said whole (no difference machine, which
  // would copy every letter's arc at every state of the known words).
  const Rule label = optimize(weighted(spelledLabel, 0.01f) | stringMap(known));
  const Rule dotWord = cross(".", " punto ");
  std::vector<Rule> tldForms;
  for (const char* t : {"com", "es", "org", "net", "edu", "gov", "gob", "mx", "ar", "co", "cl", "pe", "ve", "uy",
                        "de", "fr", "it", "uk", "io", "info", "eu", "us", "br", "ec", "bo", "py", "cr", "pa",
                        "do", "cu", "gt", "hn", "sv", "ni", "pt", "cat", "biz", "tv", "me", "ai", "app", "dev",
                        "xyz", "online", "site", "tech", "store", "shop", "blog", "ly", "ca", "au", "jp", "cn", "ru",
                        "ch", "nl", "be", "pl", "ie", "at", "dk", "fi", "cz", "int", "news", "web", "club", "live",
                        "gg", "cc", "fm", "ws", "tk", "mil"}) {
    for (const auto& variant : caseVariants(t)) tldForms.push_back(compose(accept(variant), label));
  }
  const Rule tld = unionOf(tldForms);
  // A port after the host: "localhost:8080".
  const Rule port = optional(cross(":", " dos puntos ") + spellDigits(digitWords(), " "));
  const Rule host = optimize(star(label + dotWord) + label + port);
  // "abc.com.sm", "sat.gob.mx": any country's domain after a second-level one.
  const Rule secondLevel =
      compose(accept("com") | accept("gob") | accept("org") | accept("edu") | accept("net") | accept("co"), label);
  const Rule knownHost = optimize(plus(label + dotWord) + (tld | (secondLevel + dotWord + compose(letter() + letter(), label))) + port);
  const Rule pathChars = addressChar(true);
  // A mark that ends the sentence after a URL is not part of its path.
  const Rule endsInMark = star(anyByte()) + anyOf(".,;:!?");
  const Rule path = compose(difference(star(anyByte()), endsInMark), cross("/", " barra") + star(insert(" ") + pathChars));
  const Rule protocol = field("protocol", (cross("https", "h t t p s") | cross("http", "h t t p") | cross("ftp", "f t p")) +
                                              cross("://", " dos puntos barra barra"));
  const Rule www = cross("www.", "w w w punto ");
  const Rule url = (protocol + insert(" ") + field("domain", optional(www) + host + optional(path))) |
                   field("domain", www + host + optional(path)) |
                   field("domain", knownHost + optional(path));
  const Rule username = field("username", label + star((dotWord | cross("+", " más ")) + label));
  // Any host with a dot after the "@": "abc@gmail.abc".
  const Rule mailHost = label + plus(dotWord + label);
  const Rule email = username + insert(" ") + field("domain", cross("@", "arroba ") + mailHost);
  return classToken("electronic", optimize(url | email), true);
}

// "@jensen": a handle of two or more letters and digits, only after a space, so that marks
// around an @ in other text stay as they are.
Rule handle() {
  const Rule letters = addressChar(false);
  // Underscores and dots only between letters and digits: "@usuario_1", "@ana.garcia".
  const Rule link = cross("_", "guion bajo") | cross(".", "punto");
  const Rule body = letters + plus(optional(insert(" ") + link) + insert(" ") + letters);
  return classToken("electronic", field("domain", cross("@", "arroba ") + optimize(body)), true);
}

Rule telephone(const Numbers& n) {
  const Rule digits = spellDigits(digitWords(), " ");
  const auto group = [&](int lo, int hi) { return compose(repeat(digit(), lo, hi), digits); };
  const Rule sep = erase(anyOf("-.") | blank()) + insert(" ");
  // The country code is read as a number: "+58" más cincuenta y ocho.
  const Rule code = compose(countryCallingCode(), n.plain);
  const Rule country = field("country_code", (cross("+", "más ") + code) | (erase("(") + cross("+", "más ") + code + erase(")")));
  const Rule area = erase("(") + group(2, 4) + erase(")") + erase(optional(blank())) + insert(" ");
  // A whole number of the usual shapes: "(123) 123-5678", "123-123-5678", "123 123 5678".
  const Rule full = (optional(area) + group(3, 4) + sep + group(3, 4) + sep + group(4, 4)) |
                    (area + group(3, 4) + sep + group(4, 4));
  // An extension after it: "ext. 12", "x12", or a fourth group after a dash.
  Pairs extWords;
  for (const char* w : {"ext.", "ext", "Ext.", "Ext", "EXT.", "EXT", "x", "extensión", "Extensión"}) {
    extWords.emplace_back(w, "");
  }
  const Rule extensionByWord = erase(" ") + stringMap(extWords) + erase(optional(blank())) + group(1, 5);
  const Rule extensionNamed = insert(" ") + field("extension", insert("extensión ") + extensionByWord);
  const Rule extension = extensionNamed | (insert(" ") + field("extension", insert("extensión ") + erase("-") + group(1, 5)));
  // After a country code: groups of 1 to 4 digits (the last up to 8), or one run of 6 to 12.
  const Rule groups = (optional(area) + group(1, 4) + star(sep + group(1, 4)) + sep + group(1, 8)) | group(6, 12);
  const Rule withCountry = country + sep + ((field("number_part", full) + optional(extension)) |
                                            weighted(field("number_part", compose(afterCallingCode(), groups)) + optional(extensionNamed), 0.1f));
  const Rule dash = erase("-") + insert(" ");
  // "5555-1234": eight digits in two groups, but for a range of years ("1990-2000").
  const Rule eight = compose(anyOf("3456789") + repeat(digit(), 3, 3), digits) + dash + group(4, 4);
  // "55-1234-5678", "55 1234 5678": an area code of two or three digits and two groups of four.
  const Rule areaFourFour = (group(2, 3) + dash + group(4, 4) + dash + group(4, 4)) |
                            (group(2, 3) + erase(blank()) + insert(" ") + group(4, 4) + erase(blank()) + insert(" ") + group(4, 4));
  // A fourth group after a dash is an extension only after a whole number ("123-123-5678-12"):
  // "4711-0815-42" is a code.
  const Rule usual = (field("number_part", full) + optional(extension)) |
                     (field("number_part", (group(3, 3) + dash + group(4, 4)) | eight | areaFourFour |
                                               (group(3, 3) + dash + group(3, 3) + dash + group(3, 3)) |
                                               (group(1, 1) + dash + group(3, 3) + dash + group(3, 3) + dash + group(4, 4))) +
                      optional(extensionNamed));
  // Spanish nine-digit numbers in threes, "912 345 678", "612 345 678": cheaper than the same digits
  // grouped by thousands.
  const Rule threes = weighted(compose(anyOf("6789") + star(anyByte()), group(3, 3)) + erase(blank()) + insert(" ") +
                                   group(3, 3) + erase(blank()) + insert(" ") + group(3, 3),
                               -0.5f);
  // Spanish nine-digit numbers grouped by two: "91 234 56 78", "612 34 56 78".
  const Rule pairSep = erase(accept("-") | blank()) + insert(" ");
  // "(91) 123 45 67", "(976) 12 34 56": the area code in brackets before the groups by two.
  const Rule areaPairs = area + ((group(3, 3) + pairSep + group(2, 2)) | (group(2, 2) + pairSep + group(2, 2))) + pairSep +
                         group(2, 2);
  const Rule national = field("number_part", (((group(2, 2) + pairSep + group(3, 3)) | (group(3, 3) + pairSep + group(2, 2))) + pairSep +
                                                 group(2, 2) + pairSep + group(2, 2)) | threes | areaPairs) +
                        optional(extension);
  // "0-800-hermano", "1-800-123-4567": the service prefix read as a number, the word after it kept
  // or the digits after it read one by one.
  Pairs prefixes;
  for (const uint64_t p : {800, 900, 888, 877, 866, 855, 844, 833}) prefixes.emplace_back(std::to_string(p), words(p));
  const Rule name = plus(difference(wordChar(), asciiPunctuation()));
  // "0800-hermano" too: the zero may be glued to the prefix ("1800" is a year).
  const Rule service = field("number_part", ((cross("0", "cero") + erase(optional(accept("-")))) | (cross("1", "uno") + erase("-"))) +
                                                insert(" ") + stringMap(prefixes) +
                                                ((cross("-", " ") + name) |
                                                 (dash + group(3, 4) + optional(dash + group(3, 4))))) +
                       optional(extensionNamed);
  // "0412-1234567", "0212-1234567": an area code with its leading zero, then the number in one
  // group; no range starts with a zero.
  const Rule trunkArea = field("number_part", compose(accept("0") + repeat(digit(), 2, 4), digits) + dash + group(6, 8)) +
                         optional(extensionNamed);
  // "teléfono 600123456", "Tel.: 912345678", "mi móvil es 612345678", "llama al 912345678": after a
  // word for a telephone (and "es" or "es el" after it) or after "al", nine digits in one run are
  // its number, not a count of millions.
  Pairs phoneWords;
  for (const auto& [written, said] : Pairs{{"teléfono", "teléfono"}, {"tel.", "teléfono"}, {"tlf.", "teléfono"},
                                           {"tfno.", "teléfono"}, {"móvil", "móvil"}, {"fax", "fax"},
                                           {"celular", "celular"}, {"whatsapp", "whatsapp"}, {"número", "número"}}) {
    // A word keeps its capital, an abbreviation is said as the whitelist says it.
    const std::string capital = ascii_upper(written.substr(0, 1)) + written.substr(1);
    phoneWords.emplace_back(written, said);
    phoneWords.emplace_back(capital, written == said ? capital : said);
  }
  phoneWords.emplace_back("WhatsApp", "WhatsApp");
  const Rule verb = accept(" es") + optional(accept(" el"));
  const Rule afterWord = field("number_part", ((stringMap(phoneWords) + optional(accept(":") | verb)) | accept("al") |
                                               accept("Al")) +
                                                  accept(" ") + compose(anyOf("6789") + repeat(digit(), 8, 8), digits));
  // "…, ext. 22": an extension parted from its number by a comma, its digits one by one.
  Pairs extNames;
  for (const auto& [w, said] : extWords) {
    if (w != "x") extNames.emplace_back(w, "extensión");
  }
  const Rule extensionAlone = field("number_part", stringMap(extNames) + erase(optional(blank())) + insert(" ") + group(1, 5));
  // The service prefix read as a number wins over the same digits spelled in groups.
  return classToken("telephone",
                    optimize(withCountry | usual | national | weighted(service, -0.1f) | trunkArea | afterWord | extensionAlone),
                    true);
}

// An IP address, digit by digit.
Rule ipAddress() {
  const Rule digits = spellDigits(digitWords(), " ");
  const Rule octet = compose(repeat(digit(), 1, 3), digits);
  const Rule rest = cross(".", " punto ") + octet;
  return classToken("telephone", field("number_part", octet + rest + rest + rest), true);
}

const std::vector<std::pair<std::string, std::string>>& abbreviations() {
  static const std::vector<std::pair<std::string, std::string>> out = {
      {"sr.", "señor"},
      {"sra.", "señora"},
      {"srta.", "señorita"},
      {"sres.", "señores"},
      {"sras.", "señoras"},
      {"dr.", "doctor"},
      {"dra.", "doctora"},
      {"dres.", "doctores"},
      {"dras.", "doctoras"},
      {"profs.", "profesores"},
      {"profas.", "profesoras"},
      {"ings.", "ingenieros"},
      {"lics.", "licenciados"},
      {"srs.", "señores"},
      {"lic.", "licenciado"},
      {"lcda.", "licenciada"},
      {"lcdo.", "licenciado"},
      {"ing.", "ingeniero"},
      {"arq.", "arquitecto"},
      {"prof.", "profesor"},
      {"profa.", "profesora"},
      {"gral.", "general"},
      {"pdte.", "presidente"},
      {"sto.", "santo"},
      {"sta.", "santa"},
      {"dña.", "doña"},
      {"d.ª", "doña"},
      {"dª", "doña"},
      {"ntra.", "nuestra"},
      {"ntro.", "nuestro"},
      {"ud.", "usted"},
      {"uds.", "ustedes"},
      {"vd.", "usted"},
      {"vds.", "ustedes"},
      {"pza.", "plaza"},
      {"av.", "avenida"},
      {"avda.", "avenida"},
      {"c/", "calle"},
      {"pº", "paseo"},
      {"ctra.", "carretera"},
      {"etc.", "etcétera"},
      {"pág.", "página"},
      {"págs.", "páginas"},
      {"núm.", "número"},
      {"nº", "número"},
      {"n.º", "número"},
      {"tel.", "teléfono"},
      {"tfno.", "teléfono"},
      {"aprox.", "aproximadamente"},
      {"dpto.", "departamento"},
      {"depto.", "departamento"},
      {"cía.", "compañía"},
      {"admón.", "administración"},
      {"p. ej.", "por ejemplo"},
      {"p.ej.", "por ejemplo"},
      {"ej.", "ejemplo"},
      {"vol.", "volumen"},
      {"cap.", "capítulo"},
      {"ee. uu.", "estados unidos"},
      {"ee.uu.", "estados unidos"},
      {"EE. UU.", "estados unidos"},
      {"EE.UU.", "estados unidos"},
      {"s.a.", "sociedad anónima"},
      {"S.A.", "sociedad anónima"},
      {"a.m.", "a m"},
      {"p.m.", "p m"},
      {"vs.", "versus"},
      {"máx.", "máximo"},
      {"mín.", "mínimo"},
      {"izq.", "izquierda"},
      {"dcha.", "derecha"},
      {"art.", "artículo"},
      {"arts.", "artículos"},
      {"col.", "colonia"},
      {"blvd.", "bulevar"},
      {"mtro.", "maestro"},
      {"mtra.", "maestra"},
      {"hnos.", "hermanos"},
      {"fig.", "figura"},
      {"tlf.", "teléfono"},
      {"c.p.", "código postal"},
      {"C.P.", "código postal"},
      {"a.C.", "antes de cristo"},
      {"d.C.", "después de cristo"},
      {"sr", "señor"},
      {"sra", "señora"},
      {"esq.", "esquina"},
      {"c.º", "camino"},
      {"bº", "barrio"},
      {"urb.", "urbanización"},
      {"pol.", "polígono"},
      {"pol. ind.", "polígono industrial"},
      {"Pol. Ind.", "polígono industrial"},
      {"pje.", "pasaje"},
      {"pl.", "plaza"},
      {"prov.", "provincia"},
      {"c.º b.", "camino bajo"},
      {"c.º a.", "camino alto"},
      {"izda.", "izquierda"},
      {"cjón.", "callejón"},
      {"glta.", "glorieta"},
      {"pso.", "paseo"},
      {"prol.", "prolongación"},
      {"apdo.", "apartado"},
      {"s/n", "sin número"},
      {"excmo.", "excelentísimo"},
      {"excma.", "excelentísima"},
      {"ilmo.", "ilustrísimo"},
      {"ilma.", "ilustrísima"},
      {"tte.", "teniente"},
      {"sgto.", "sargento"},
      {"cnel.", "coronel"},
      {"mons.", "monseñor"},
      {"pbro.", "presbítero"},
      {"hno.", "hermano"},
      {"hna.", "hermana"},
      {"ltda.", "limitada"},
      {"s.l.", "sociedad limitada"},
      {"S.L.", "sociedad limitada"},
      {"sig.", "siguiente"},
      {"pp.", "páginas"},
      {"dto.", "descuento"},
      {"ref.", "referencia"},
      {"b/n", "blanco y negro"},
      // The points of a Mexican street or quarter ("Roma Nte.", "Av. Juárez Ote.").
      {"nte.", "norte"},
      {"ote.", "oriente"},
  };
  return out;
}

Rule whitelist() {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> seen;
  for (const auto& [written, spoken] : abbreviations()) {
    for (const auto& v : caseVariants(written)) {
      bool dup = false;
      for (const auto& s : seen) dup = dup || s == v;
      if (dup) continue;
      seen.push_back(v);
      pairs.emplace_back(v, spoken);
    }
  }
  return nameToken(stringMap(pairs));
}

// After a class whose text ends in the period of an abbreviation ("6 p.m.", "etc."): before a
// capital that period ends the sentence too, and is written again.
constexpr char kAbbreviationEnd[] = "\xF8";
// So for an abbreviation that closes a phrase ("etc.", "IVA incl."), whose period is written again
// at the end of the text too.
constexpr char kPhraseEnd[] = "\x1D";

Rule periodMarked(const Rule& c, const char* mark = kAbbreviationEnd) {
  const Rule any = star(anyByte());
  return optimize(compose(difference(any, any + accept(".")), c) | (compose(any + accept("."), c) + insert(mark)));
}

// "mar., 14 de mayo": a weekday's abbreviation before a comma or a day's number is the weekday
// ("mar." alone may be the sea); so are two of them joined as a span or a pair ("de lun. a sáb.", "lun.-vie.",
// "lun-vie", "sáb. y dom."); so is one (not the sea's) before "y", "o" or "de" ("dom. y festivos", "vie. de 9 a 14 h").
Rule weekdayAbbreviations() {
  Pairs days, bare, loose, lone;
  for (const auto& [written, name] : Pairs{{"lun", "lunes"},
                                           {"mar", "martes"},
                                           {"mié", "miércoles"},
                                           {"mie", "miércoles"},
                                           {"miér", "miércoles"},
                                           {"mier", "miércoles"},
                                           {"jue", "jueves"},
                                           {"vie", "viernes"},
                                           {"sáb", "sábado"},
                                           {"sab", "sábado"},
                                           {"dom", "domingo"}}) {
    for (const std::string& w : {written, std::string(1, static_cast<char>(written[0] - 32)) + written.substr(1)}) {
      days.emplace_back(w + ".", name);
      bare.emplace_back(w, name);
      // "de lun a vie": unmarked after "de" too, but for the sea.
      if (written != std::string("mar")) {
        loose.emplace_back(w, name);
        lone.emplace_back(w + ".", name);
      }
    }
  }
  const Rule day = nameToken(stringMap(days));
  const Rule link = nameToken(accept("a") | accept("al") | accept("y"));
  const Rule dash = insert(" ") + nameToken(cross("-", "a") | cross("\xE2\x80\x93", "a")) + insert(" ");
  const Rule either = nameToken(stringMap(days) | stringMap(bare));
  // "jueves–domingo": whole names by an en dash too (a hyphen may pair two days, "lunes-martes").
  Rule whole;
  for (const char* name : {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"}) {
    for (const auto& v : caseVariants(name)) whole = whole | accept(v);
  }
  const Rule wholeSpan =
      nameToken(whole) + insert(" ") + nameToken(cross("\xE2\x80\x93", "a")) + insert(" ") + nameToken(whole);
  const Rule looseDay = nameToken(stringMap(loose));
  // "el sáb. 14": before the day's number too.
  const Rule date = classToken("cardinal", field("integer", numberMap(1, 31, 0, words)), false);
  return (day + insert(" ") + nameToken(accept(","))) | periodMarked(day + space() + link + space() + day, kPhraseEnd) |
         (day + space() + date) |
         (nameToken(accept("de") | accept("De")) + space() + looseDay + space() + nameToken(accept("a")) + space() +
          looseDay) |
         periodMarked(either + dash + either, kPhraseEnd) | wholeSpan |
         (nameToken(stringMap(lone)) + space() + nameToken(accept("y") | accept("o") | accept("de")));
}

// The abbreviations, those that close a list or a phrase ("etc.", "aprox.") marked where their
// period may end the sentence; titles ("sr.") never end one. So do an address's floor side
// ("3.º izq.") and a company's form ("López Hnos.", "Tecnia S.L.").
Rule closingAbbreviations() {
  Rule closing;
  for (const char* w : {"etc.", "aprox.", "sig.", "máx.", "mín.", "a.C.", "d.C.", "a.m.", "p.m.", "ee. uu.", "EE. UU.",
                        "ee.uu.", "EE.UU.", "págs.", "pp.", "izq.", "izda.", "dcha.", "Izq.", "Izda.", "Dcha.", "s.a.",
                        "S.A.", "s.l.", "S.L.", "hnos.", "Hnos.", "ltda.", "Ltda.", "cía.", "Cía."}) {
    closing = closing | accept(w);
  }
  const Rule any = star(anyByte());
  return optimize(compose(difference(any, closing), whitelist()) | periodMarked(compose(closing, whitelist()), kPhraseEnd));
}

// Marks in the classifier's output while it is built: the end of a class token, the start of one
// that begins with a digit, and two tokens written without a space between them; the end of an
// amount with its unit or currency, and of one whose unit is also a word. Bytes that UTF-8 text
// never holds, so no copied word is taken for a mark.
constexpr char kCommonWordUnitEnd[] = "\xFA";
constexpr char kUnitEnd[] = "\xFB";
constexpr char kClassEnd[] = "\xFC";
constexpr char kStartsWithDigit[] = "\xFD";
constexpr char kJoined[] = "\xFE";
// Before an amount whose unit is also a word, read where it may be the last of a list ("22 V y 180
// A con hilo"): only right after an amount and its conjunction.
constexpr char kLastInList[] = "\xF2";
// Before an abbreviation read as a word ("sta.", "sto."), which never starts in the middle of a
// word: "1 costa." is no number and noun "co" before "santa".
constexpr char kAbbreviationStart[] = "\xC0";
// Before a sign said only after a class, with a space between them ("54,90 € + IVA").
constexpr char kAfterAmount[] = "\xC1";
// Around the dash of a range, which stands only between a class and a number glued to it.
constexpr char kRangeStart[] = "\xF5";
constexpr char kRangeEnd[] = "\xF6";
// The end of a roman numeral, which no word may follow glued to it: "IVA", "VIP", "XLR" are no
// numeral and a word.
constexpr char kRomanEnd[] = "\xFF";

// "5-10 horas", "9:00 – 17:00": a hyphen or an en dash between two numbers is said "a".
// "1 € = 1,08 $": an equals sign between two amounts or numbers is said "igual a"; "40 m x 25 m":
// an "x" between two sizes with their units is said "por".
Rule rangeDash() {
  const Rule by = accept("x") | accept("\xC3\x97");
  return insert(kRangeStart) +
         nameToken((gluedOrSpaced(accept("-") | accept("\xE2\x80\x93")) + insert("a")) |
                   (gluedOrSpaced(accept("=")) + insert("igual a")) |
                   (gluedOrSpaced(by) + insert("por"))) +
         insert(kRangeEnd);
}

// "p < 0,05", "n = 1.200", "negra = 72": a sign of comparison before a number is said; it ends like
// a range's dash, so that only a token beginning with a digit may follow it ("a < b" stays).
Rule comparisonSign() {
  return nameToken((gluedOrSpaced(accept("=")) + insert("igual a")) | (gluedOrSpaced(accept("<")) + insert("menor que")) |
                   (gluedOrSpaced(accept(">")) + insert("mayor que")) |
                   (gluedOrSpaced(accept("\xE2\x89\xA4")) + insert("menor o igual que")) |
                   (gluedOrSpaced(accept("\xE2\x89\xA5")) + insert("mayor o igual que"))) +
         insert(kRangeEnd);
}

// "p<0,01", "n>30": a variable's letter glued to a sign of comparison and its number (not "=",
// which web addresses hold).
Rule gluedComparison(const Numbers& n) {
  const Rule sign = cross("<", " menor que ") | cross(">", " mayor que ") | cross("\xE2\x89\xA4", " menor o igual que ") |
                    cross("\xE2\x89\xA5", " mayor o igual que ");
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 5), n.plain) | cross("0", "cero");
  return nameToken((byteRange('a', 'z') | byteRange('A', 'Z')) + sign + number +
                   optional(cross(",", " coma ") + compose(repeat(digit(), 1, 4), n.fraction)));
}

// "1d8+2", "2d6": dice, "un d ocho más dos".
Rule dice(const Numbers& n) {
  const Rule side = compose(nonZeroDigit() + optional(digit()), n.plain);
  const Rule count = cross("1", "un") | compose(difference(nonZeroDigit() + optional(digit()), accept("1")), n.plain);
  return nameToken(count + cross("d", " d ") + compose(nonZeroDigit() + repeat(digit(), 0, 2), n.plain) +
                   optional((cross("+", " más ") | cross("-", " menos ")) + side));
}

// "por km": a unit after "por" is said as the unit's name.
Rule perUnitWord() {
  Pairs named;
  for (const Unit& u : units()) {
    const std::string_view key(u.key);
    // One letter alone ("por m") may be a variable or a code.
    if (key.size() > 1 && key.find('%') == std::string_view::npos && key != "\xE2\x80\xB0" && key.find('/') == std::string_view::npos &&
        !isCommonWordUnit(key)) {
      named.emplace_back(u.key, u.one);
    }
  }
  // "6 € el m²", "3,20 € el kg", "al m²", "cada km adicional", "los km recorridos", "en km/h": the
  // units things are priced or counted by, after a determiner, "al" or "cada" too, in the plural
  // after a plural one and "en"; those of one letter ("el l", "la h") only after an amount.
  Pairs priced, pricedMany;
  for (const char* key : {"kg",   "m\xC2\xB2", "m2",  "m\xC2\xB3", "m3",  "km",         "ml", "mL", "cl",
                          "kwh",  "kWh",       "cm",  "mm",        "mg",  "km\xC2\xB2", "kW", "MW", "km/h",
                          "kcal", "kHz",       "MHz", "GHz",       "hPa", "mAh",        "GB", "MB", "TB"}) {
    for (const Unit& u : units()) {
      if (key == std::string_view(u.key)) {
        priced.emplace_back(key, u.one);
        pricedMany.emplace_back(key, u.many);
      }
    }
  }
  Rule before, many;
  for (const char* w : {"por", "el", "al", "cada", "del", "un", "este", "ese"}) {
    for (const auto& v : caseVariants(w)) before = before | accept(v);
  }
  for (const char* w : {"los", "unos", "en", "estos", "esos", "cuántos", "muchos", "pocos"}) {
    for (const auto& v : caseVariants(w)) many = many | accept(v);
  }
  const Rule join = erase(plus(blank())) + insert(" ");
  const Rule letter = (optimize(before) + join + (cross("l", "litro") | cross("L", "litro"))) |
                      (optimize(unionOf({accept("la"), accept("La"), accept("por"), accept("Por"), accept("cada"), accept("Cada")})) +
                       join + cross("h", "hora"));
  return nameToken(accept("por") + join + stringMap(named)) |
         nameToken(optimize(difference(before, accept("por"))) + join + stringMap(priced)) |
         nameToken(optimize(many) + join + stringMap(pricedMany)) |
         (insert(kAfterAmount) + nameToken(optimize(letter)));
}

// "1400 millones de km", "miles de km²": a unit after a scale word and "de" is said by its name,
// in the plural. Of the units of one letter only those of length, mass and volume: "de A", "de s"
// are letters there as often.
Rule unitAfterScale() {
  Pairs named;
  for (const Unit& u : units()) {
    const std::string_view key(u.key);
    if (isCommonWordUnit(key) || (key.size() == 1 && std::string_view("mgtl").find(key[0]) == std::string_view::npos) || key == "%" ||
        key == "\xE2\x80\xB0" || key == "\xC2\xB0") {
      continue;
    }
    named.emplace_back(u.key, u.many);
  }
  Rule scale;
  for (const char* w : {"millones", "billones", "miles", "cientos", "centenares", "decenas"}) scale = scale | accept(w);
  const Rule join = erase(plus(blank())) + insert(" ");
  // "1 millón": the one said with the scale word, as a number before a noun.
  const Rule one = cross("1", "un") + join + (accept("millón") | accept("billón"));
  return nameToken(optimize(scale | one) + join + accept("de") + join + stringMap(named));
}

// "células/ml", "habitantes/km²", "comprimidos/día": a noun in the plural over a unit, or over a
// day, a week, a month or a year, said with "por", the unit by its name.
const Pairs& countedOver() {
  static const Pairs out = [] {
    Pairs over = perUnitNames();
    for (const auto& [written, said] : Pairs{{"día", "día"}, {"semana", "semana"}, {"mes", "mes"}, {"año", "año"}}) {
      over.emplace_back(written, said);
    }
    return over;
  }();
  return out;
}

Rule countedOverUnit() {
  const Rule lowerLetters = plus(byteRange('a', 'z') | (accept("\xC3") + byteRange(0xA0, 0xBF)));
  const Rule counted = compose(lowerLetters, byteRange('a', 'z') + plus(anyByte()) + accept("s"));
  return nameToken(counted + cross("/", " por ") + stringMap(countedOver()));
}

Rule markClasses(const Rule& classes, const char* end = kClassEnd) {
  const Rule starts = digit() + star(anyByte());
  return optimize(insert(kStartsWithDigit) + compose(starts, classes) + insert(end)) |
         optimize(compose(difference(star(anyByte()), starts), classes) + insert(end));
}

// A word passed through is marked like a class where digits could run on into the next token:
// at its start when it begins with a digit, at its end when it ends with one.
Rule markedWord() {
  const Rule anyText = star(anyByte());
  const Rule startsWithDigit = digit() + anyText, endsWithDigit = anyText + digit();
  const Rule otherStart = difference(anyText, startsWithDigit), otherEnd = difference(anyText, endsWithDigit);
  const Rule word = wordToken();
  const auto shaped = [&](const Rule& start, const Rule& end) { return compose(compose(start, end), word); };
  return optimize((insert(kStartsWithDigit) + shaped(startsWithDigit, endsWithDigit) + insert(kClassEnd)) |
                  (insert(kStartsWithDigit) + shaped(startsWithDigit, otherEnd)) |
                  (shaped(otherStart, endsWithDigit) + insert(kClassEnd)) | shaped(otherStart, otherEnd));
}

// "Python 3.10", "la versión 3.10", "la 3.10", "apartado 2.15": a number with a point after a
// version's or a section's word, or after a singular article (a time takes "las"), is said with
// "punto", each part a number.
Rule versionAfterWord(const Numbers& n) {
  std::vector<Rule> words;
  for (const char* w : {"versión", "versiones", "actualización", "release", "parche", "firmware", "kernel", "apartado",
                        "capítulo", "sección", "artículo", "tabla", "figura", "anexo", "punto", "paso"}) {
    for (const auto& v : caseVariants(w)) words.push_back(accept(v));
  }
  words.push_back(accept("v.") | accept("art.") | accept("cap.") | accept("fig.") | accept("secc."));
  const Rule part = compose(repeat(digit(), 1, 6), n.plain);
  const Rule dot = cross(".", " punto ");
  // Two or three parts: four are an address ("la IP 192.168.0.12").
  const Rule number = compose(repeat(digit(), 1, 3), n.plain) + dot + part + optional(dot + part);
  const Rule article = accept("la") | accept("el") | accept("La") | accept("El");
  // After an article one is an hour ("a la 1.10").
  const Rule notOne = compose(difference(repeat(digit(), 1, 3), accept("1") | accept("01")), n.plain) + dot + part;
  const float cheap = TokenWeights{}.word - 1;
  return (nameToken(weighted(unionOf(words) | productName(), cheap)) + space() +
          classToken("cardinal", field("integer", number), false)) |
         (nameToken(weighted(article, cheap)) + space() + classToken("cardinal", field("integer", notOne), false));
}

// Spans written like times, every part said with its unit and "y" before the last: "cincuenta y
// dos minutos y catorce segundos", "una hora tres minutos y diez segundos"; a part of zero is not
// said ("00:12:45" doce minutos y cuarenta y cinco segundos).
struct SpanReadings {
  Rule minutesSeconds;
  Rule hoursMinutesSeconds;
  Rule hoursMinutes;  // "7:30" siete horas y treinta minutos
  Rule signedHours;   // "+2:15 h", "-1:30 h"
};

SpanReadings spanReadings() {
  const auto counted = [](uint64_t from, uint64_t to, int width, const Form& form, const char* one, const char* many) {
    return numberMap(from, to, width,
                     [=, &form](uint64_t v) { return below1000(v, form) + " " + (v == 1 ? one : many); });
  };
  const Rule zeroLead = erase(accept("0") | accept("00"));
  const Rule y = insert(" y "), sp = insert(" ");
  const Rule seconds = erase(":") + counted(1, 59, 2, kApocope, "segundo", "segundos");
  SpanReadings out;
  const Rule minutes =
      counted(1, 199, 0, kApocope, "minuto", "minutos") | counted(1, 9, 2, kApocope, "minuto", "minutos");
  out.minutesSeconds = optimize((minutes + (erase(":00") | (y + seconds))) | (zeroLead + seconds));
  const Rule hours = counted(1, 99, 0, kFeminine, "hora", "horas") | counted(1, 9, 2, kFeminine, "hora", "horas");
  const Rule minutePart = erase(":") + counted(1, 59, 2, kApocope, "minuto", "minutos");
  const Rule noMinutes = erase(":00"), noSeconds = erase(":00");
  out.hoursMinutesSeconds =
      optimize((hours + ((sp + minutePart + y + seconds) | (y + minutePart + noSeconds) |
                         (noMinutes + ((y + seconds) | noSeconds)))) |
               (zeroLead + minutePart + ((y + seconds) | noSeconds)) | (zeroLead + noMinutes + seconds));
  out.hoursMinutes = optimize((hours + ((y + minutePart) | noMinutes)) | (zeroLead + minutePart));
  const Rule sign = cross("+", "más ") | cross("-", "menos ") | cross("\xE2\x88\x92", "menos ");
  out.signedHours = optimize(sign + out.hoursMinutes + optional(erase(optional(accept(" ")) + accept("h"))));
  return out;
}

// "13:05,62", "1:42,6": a race's time in minutes, seconds and their tenths or hundredths, said as
// numbers ("trece cero cinco coma sesenta y dos"); "en el minuto 47:30", "cada 1:50" the same
// without them; "5:30 min/km" a pace. After a word of sport, media or work ("parcial 12:45",
// "duración: 1:02:33"), in square brackets or around h:mm:ss in round ones, and with primes
// ("5'30\"") minutes and seconds are a span with its units. Words of starts and departures are no
// such words: their times are times of day.
Rule raceTime(const Numbers& n, const SpanReadings& spans) {
  const Rule minutes = compose(repeat(digit(), 1, 2), n.plain);
  const Rule seconds = numberMap(0, 59, 2, [](uint64_t v) { return v < 10 ? "cero " + words(v) : words(v); });
  const Rule split = minutes + cross(":", " ") + seconds;
  const Rule fraction = cross(",", " coma ") + compose(repeat(digit(), 1, 3), n.fraction);
  std::vector<Rule> minute;
  for (const char* w : {"minuto", "cada"}) {
    for (const auto& v : caseVariants(w)) minute.push_back(accept(v));
  }
  // Cheaper than a word glued to an opening bracket ("(crono").
  const float cheap = TokenWeights{}.word - 5;
  const auto number = [](const Rule& reading) { return classToken("cardinal", field("integer", reading), false); };
  const Rule perKilometre =
      optionalSpace() + erase(optional(accept("min")) + accept("/km")) + insert(" minutos por kilómetro");
  Rule cues;
  for (const char* w :
       {"tiempo", "tiempos",    "marca",   "parcial",   "parciales", "ritmo",   "vuelta",   "duración",     "récord",
        "crono",  "cronómetro", "canción", "tema",      "vídeo",     "video",   "episodio", "temporizador", "pista",
        "etapa",  "carrera",    "maratón", "grabación", "podcast",   "duró",    "durado",   "tardó",        "dura",
        "duran",  "duraba",     "durará",  "durar",     "álbum",     "disco",   "película", "capítulo",     "audio",
        "clip",   "speedrun",   "cronometrado", "minutero", "cocción", "horneado",  "microondas", "tras",
        "plancha", "infusión",  "extracción", "cronometraje",
        // Arriving or finishing in a time: "la dotación llegó en 8:40".
        "llegó", "llegaron", "llegamos", "terminó", "terminaron", "acabó", "acabaron", "completó", "completaron",
        "resolvió", "resolvieron", "hizo", "hicieron", "cruzó", "cruzaron"}) {
    for (const auto& v : caseVariants(w)) cues = cues | accept(v);
  }
  // Words of work, charging and balances of hours: "tarda 0:45", "carga en 1:30", "me quedan 3:40"
  // are hours and minutes. (No shifts nor sessions: "turno: 9:00–17:00" are times of day.)
  Rule hourCues;
  for (const char* w : {"tarda", "tardan", "tardará", "tardaba", "carga", "recarga", "cargar", "quedan", "queda", "restan",
                        "resta", "suman", "suma", "lleva", "llevan", "llevo", "llevamos", "autonomía",
                        "trabajadas", "trabajé", "registré", "fichaje", "saldo", "acumula", "acumulo", "vuelo",
                        "bloque"}) {
    for (const auto& v : caseVariants(w)) hourCues = hourCues | accept(v);
  }
  // What lasts hours, not minutes, before a verb of lasting: "la película dura 1:58" una hora y
  // cincuenta y ocho minutos.
  Rule longThings, lasting;
  for (const char* w : {"película", "películas", "largometraje", "espectáculo", "concierto", "ópera", "partido", "vuelo",
                        "trayecto", "viaje", "travesía", "ruta", "sesión", "ceremonia", "función", "obra", "representación"}) {
    for (const auto& v : caseVariants(w)) longThings = longThings | accept(v);
  }
  for (const char* w : {"dura", "duran", "duraba", "durará", "duró", "durado"}) {
    for (const auto& v : caseVariants(w)) lasting = lasting | accept(v);
  }
  // "fue de 12:45", but no "de" alone: "la grabación de 10:00 a 11:00" is from a time to a time.
  Rule links;
  for (const char* w : {"en", "con", "fue", "es", "era", "final", "total", "oficial", "aproximada", "exacta", "unas",
                        "unos", "solo", "sólo", "apenas", "casi", "ya", "ahora", "completo", "entero", "exactamente",
                        "aproximadamente", "me", "nos", "le", "les", "hoy", "ayer",
                        // What a display shows: "el cronómetro marcaba 3:45".
                        "marcaba", "marcó", "mostraba", "muestra", "mostró", "indicaba", "indica", "indicó", "ponía",
                        "pone", "señalaba", "señala"})
    links = links | accept(w);
  // "el álbum completo, 1:02:33", "tiempo final: 3:45": a comma or a colon after the link word.
  const Rule link = nameToken(weighted(optimize(links) + optional(accept(",") | accept(":")), TokenWeights{}.word)) + space();
  const Rule de = nameToken(weighted(accept("de"), TokenWeights{}.word)) + space();
  const Rule linkThenDe = optional(link + optional(link | de));
  // "tiempo de vuelo de 2:20", "el bloque fue de 1:55": hours may follow a "de" too.
  const Rule hourLink = link | de;
  const Rule counted = spans.minutesSeconds | spans.hoursMinutesSeconds;
  const Rule prime = accept("'") | accept("\xE2\x80\xB2") | accept("\xE2\x80\x99");
  const Rule doublePrime = accept("\"") | accept("\xE2\x80\xB3") | accept("''");
  const Rule primed =
      compose(repeat(digit(), 1, 3) + erase(prime) + insert(":") + digit() + digit() + erase(optional(doublePrime)),
              spans.minutesSeconds);
  const Rule bracketed =
      (accept("[") + counted + accept("]")) | (accept("(") + spans.hoursMinutesSeconds + accept(")"));
  // After a clue the span may stand in brackets of either kind.
  const Rule cued = counted | (accept("(") + counted + accept(")")) | (accept("[") + counted + accept("]"));
  // Hours and minutes, the hour's abbreviation after them not said ("7:30 h de trabajo").
  const Rule hourMark = erase(optional(blank()) + (accept("h") | accept("hs") | accept("hrs")));
  const Rule hourSpan = spans.hoursMinutes + optional(hourMark);
  const Rule hourCued = hourSpan | (accept("(") + hourSpan + accept(")")) | (accept("[") + hourSpan + accept("]"));
  // "pausa de 0:45": the minutes of a break; "+2:15 h" hours and minutes on a time account.
  Rule breaks;
  for (const char* w : {"pausa", "descanso", "pausas", "jornada"}) {
    for (const auto& v : caseVariants(w)) breaks = breaks | accept(v);
  }
  // "00:12:34:10": a video's timecode, every pair said as a number ("cero cero doce treinta y cuatro diez").
  const Rule pair = numberMap(0, 99, 2, [](uint64_t v) {
    return v == 0 ? std::string("cero cero") : v < 10 ? "cero " + words(v) : words(v);
  });
  const Rule timecode = pair + repeat(cross(":", " ") + pair, 3, 3);
  // A break's hours and minutes begin with no hour ("pausa de 0:45"): one of some hours may open a
  // range of times of day ("pausa de 12:30 a 13:30").
  const Rule zeroHours = erase(accept("0:") | accept("00:")) + numberMap(1, 59, 2, [](uint64_t v) {
                           return below1000(v, kApocope) + (v == 1 ? " minuto" : " minutos");
                         });
  // "postura del perro 1:30", "plancha lateral 0:45": a pose held, up to two words naming it
  // between, minutes and seconds.
  Rule holds;
  for (const char* w : {"postura", "posturas", "asana", "asanas", "plancha", "planchas", "sentadilla", "isometría"}) {
    for (const auto& v : caseVariants(w)) holds = holds | accept(v);
  }
  const Rule nameWord =
      nameToken(weighted(plus(byteRange('a', 'z') | (accept("\xC3") + byteRange(0x80, 0xBF))), TokenWeights{}.word)) + space();
  const Rule underAnHour = compose(repeat(digit(), 1, 2) + accept(":") + digit() + digit(), spans.minutesSeconds);
  // "es de 0:30": one zero before the colon is no clock's hour (a clock writes 00:30), the minutes
  // of a span ("a las 0:30" stays a time, timeAfterArticle).
  const Rule singleZero = compose(accept("0:") + digit() + digit(), zeroHours);
  // After "es de", "durante", "tras": a list or a range of times of day ("a las 00:30 y 0:15",
  // "de 0:30 a 2:00") stays one.
  Rule isWords, spanLinks;
  for (const char* w : {"es", "fue", "era", "será", "sería", "son", "fueron"}) isWords = isWords | accept(w);
  for (const char* w : {"durante", "Durante", "tras", "Tras", "unos", "apenas"}) spanLinks = spanLinks | accept(w);
  // "1:58:07,43": with hours before them, every part said with its unit (no clock writes
  // hundredths either).
  const auto countedAs = [](const Form& form, const char* one, const char* many) {
    return [=, &form](uint64_t v) { return below1000(v, form) + " " + (v == 1 ? one : many); };
  };
  const Rule hours = numberMap(1, 99, 0, countedAs(kFeminine, "hora", "horas")) |
                     numberMap(1, 9, 2, countedAs(kFeminine, "hora", "horas"));
  const Rule hourMinutes = (cross(":", " ") + numberMap(1, 59, 2, countedAs(kApocope, "minuto", "minutos"))) | erase(":00");
  const Rule longRace = hours + hourMinutes + cross(":", " y ") +
                        numberMap(0, 59, 2, [](uint64_t v) { return v == 0 ? std::string("cero") : words(v); }) + fraction +
                        insert(" segundos");
  // "Cara A: 21:34", "pista 3: 4:12", "vuelta 2: 1:45": a side, track or lap named between the
  // word and its span ("cara" and "lado" only so); as cheap as a number read alone.
  Rule sides = cues;
  for (const char* w : {"cara", "caras", "lado", "corte", "track"}) {
    for (const auto& v : caseVariants(w)) sides = sides | accept(v);
  }
  const Rule sideName = sideOrTrackName(numberMap(1, 99, 0, words));
  // The span already says its minutes: a minute's sign after it ("Cara A: 21:34 min") goes unsaid.
  const Rule minuteSign =
      optional(erase(optional(blank()) + (accept("min") | accept("mins") | accept("minutos") | accept("minuto"))));
  const Rule named = nameToken(weighted(optimize(sides), cheap)) + space() +
                     nameToken(weighted(optimize(sideName), TokenWeights{}.adjacent)) + space() +
                     nameToken(optimize((spans.minutesSeconds + minuteSign) | cued));
  // "un tiempo de 2:05:33", "una marca de 3:58": a measured time takes its span after "de" alone.
  Rule measured;
  for (const char* w : {"tiempo", "tiempos", "marca", "marcas", "récord", "duración", "crono"}) {
    for (const auto& v : caseVariants(w)) measured = measured | accept(v);
  }
  const Rule measuredSpan = nameToken(weighted(optimize(measured), cheap)) + space() + de + nameToken(optimize(cued));
  // "tarda 2 h 30 min", "en 1 h 5 min 20 s": hours and minutes with their units after a word of lasting are a
  // span, each part said with its unit ("dos horas treinta minutos"); no clock writes a time so.
  const auto unitMark = [](std::initializer_list<const char*> marks) {
    Rule m;
    for (const char* w : marks) m = m | accept(w);
    return erase(optional(blank()) + m);
  };
  const Rule unitHours = numberMap(1, 99, 0, countedAs(kFeminine, "hora", "horas")) + unitMark({"h"}) + erase(blank());
  const Rule unitMinutes = numberMap(1, 59, 0, countedAs(kApocope, "minuto", "minutos")) + unitMark({"min", "mins"});
  const Rule unitSeconds =
      numberMap(1, 59, 0, countedAs(kApocope, "segundo", "segundos")) + unitMark({"s", "seg", "segs"});
  const Rule unitSpan = unitHours + insert(" ") + unitMinutes + optional(erase(blank()) + insert(" y ") + unitSeconds);
  // After the words a span follows (any word would make the rule far larger).
  Rule spanWords = hourCues | lasting;
  for (const char* w :
       {"tardó", "tardé", "tardamos", "tardaron", "tardaría", "durante", "en",    "de",   "unas", "unos", "apenas",
        "casi",  "tras",  "llevó",    "son",      "fue",      "es",      "total", "cada", "más",  "menos"}) {
    for (const auto& v : caseVariants(w)) spanWords = spanWords | accept(v);
  }
  return number(split + fraction) | number(longRace) | number(split + perKilometre) |
         nameToken(optimize(primed | bracketed)) | named | measuredSpan |
         (nameToken(weighted(optimize(spanWords), cheap)) + space() + nameToken(optimize(unitSpan))) |
         nameToken(optimize(timecode)) |
         (nameToken(weighted(optimize(breaks), cheap)) + space() +
          optional(nameToken(weighted(accept("de") | accept("en"), TokenWeights{}.word)) + space()) +
          nameToken(zeroHours)) |
         nameToken(spans.signedHours) | (nameToken(weighted(unionOf(minute), cheap)) + space() + number(split)) |
         (nameToken(weighted(optimize(holds), cheap)) + space() + repeat(nameWord, 0, 2) + nameToken(underAnHour)) |
         (((nameToken(weighted(optimize(isWords), TokenWeights{}.word)) + space() + de) |
           (nameToken(weighted(optimize(spanLinks), TokenWeights{}.word)) + space())) +
          nameToken(singleZero)) |
         (nameToken(weighted(optimize(cues) + optional(accept(":")), cheap)) + space() + linkThenDe +
          nameToken(optimize(cued))) |
         (nameToken(weighted(optimize(hourCues) + optional(accept(":")), cheap)) + space() +
          optional(hourLink + optional(hourLink)) + nameToken(optimize(hourCued | spans.hoursMinutesSeconds))) |
         (nameToken(weighted(optimize(longThings), cheap)) + space() +
          optional(nameToken(weighted(accept("ha") | accept("había"), TokenWeights{}.word)) + space()) +
          nameToken(weighted(optimize(lasting), cheap)) + space() + optional(link + optional(link)) +
          nameToken(compose(digit() + accept(":") + digit() + digit() + star(anyByte()), hourSpan))) |
         // "7:30 h", "3:40 h": hours and minutes before the hour's abbreviation are a span; at a time
         // of day ("a las 21:45 h") the article before them reads the time (timeAfterArticle).
         nameToken(optimize(spans.hoursMinutes + hourMark));
}

// "HCl 1 M", "0,1 M NaOH": molar beside a chemical formula.
Rule molarity(const Numbers& n) {
  const Rule amount = compose(accept("0") | (nonZeroDigit() + repeat(digit(), 0, 2)), n.amount) +
                      optional(cross(",", " coma ") + compose(repeat(digit(), 1, 3), n.fraction));
  return molarBesideFormula(amount, "molar");
}

// "Ley 35/2006", "Real Decreto 463/2020": a law's number and its year, "treinta y cinco de dos mil seis".
Rule lawNumber(const Numbers& n) {
  std::vector<Rule> words;
  for (const char* w : {"Ley", "ley", "Decreto", "decreto", "Orden", "Directiva", "Reglamento", "Resolución", "Circular",
                        "Sentencia", "Instrucción", "Orgánica", "Legislativo", "Decreto-ley"}) {
    words.push_back(accept(w));
  }
  const Rule year = compose((accept("19") + digit() + digit()) | (accept("20") + digit() + digit()), n.plain);
  return nameToken(weighted(unionOf(words), TokenWeights{}.word - 1)) + space() +
         classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 3), n.plain) + cross("/", " de ") + year),
                    false);
}

// The classes of a Spanish text, by what may follow them.
struct SpanishClasses {
  Rule classes;            // anywhere
  Rule range;              // a range's dash
  Rule amounts;            // amounts with a unit or a currency, anywhere
  Rule commonWordAmounts;  // amounts with a unit that is also a word ("5 bar")
  Rule romans;             // roman numerals, anywhere but right before a word glued to them
  Rule afterSpace;         // only first or after white space
  Rule amountsAfterSpace;  // negative amounts
  Rule first;              // only where the text begins, before white space
};

// A whole text as the shared sentence grammar reads it, except that no token beginning with a
// digit is written right after a class or a word that ends in one: "25:00" is no number 2 before
// the time 5:00, "1/10000" no fraction 1/10 before 000, and "41,459.00 km³" no word "41,459.0"
// before the measure "0 km³". A unit or a currency ends where a word would: only a mark may
// follow it without a space ("5 mesas" has no unit "m"); a unit that is also a word only ends a
// phrase ("5 bar." but "5 bar de presión").
Rule spanishSentence(const SpanishClasses& c) {
  // The plain punctuation token reads a run of marks as one, so that the respacing does not part ">>".
  // Marks are priced one by one, so that "20 %." reads the "%" with the number, not with the period.
  const Rule opener = nameToken(weighted(anyOf("([{\"'") | accept("\xC2\xAB") | accept("\xE2\x80\x9C") | accept("\xE2\x80\x98"),
                                         TokenWeights{}.punct));
  const Rule marked =
      sentence({.classes = markClasses(c.classes) | markClasses(c.romans, kRomanEnd) | markClasses(c.amounts, kUnitEnd) |
                           markClasses(c.commonWordAmounts, kCommonWordUnitEnd) |
                           markClasses(insert(kLastInList) + c.commonWordAmounts, kUnitEnd) | c.range,
                // "(+12 %)", "«-5 °C»": also right after an opening bracket or quote.
                .classesAfterSpace = optional(opener + weighted(insert(kJoined), TokenWeights{}.adjacent)) +
                                     (markClasses(c.afterSpace) | markClasses(c.amountsAfterSpace, kUnitEnd)),
                .word = markedWord(),
                .punct = nameToken(plus(weighted(asciiPunctuation() | typographicPunctuation(), TokenWeights{}.punct))),
                .abut = insert(kJoined),
                .first = markClasses(c.first)});
  // Reads the marked output: drops the marks, writes a join as a space, refuses a token
  // beginning with a digit right after a token ending in a mark, and any token but marks right
  // after an amount.
  const Rule plain = difference(anyByte(), anyOf("\xC0\xC1\xF2\xF5\xF6\xF7\xFA\xFB\xFC\xFD\xFE\xFF"));
  const Rule afterClass = erase(kClassEnd);
  const Rule joinAfterClass = afterClass + cross(kJoined, " ");
  // Marks, then white space or the end: "5 €." or "(5 €)", but no "8" with ".1" after it.
  const Rule marks = accept("tokens { name: \"") + plus(asciiPunctuation() | typographicPunctuation()) + accept("\" }");
  const Rule afterUnit = erase(kUnitEnd), afterCommonWord = erase(kCommonWordUnitEnd);
  const Rule unitMarks = afterUnit + cross(kJoined, " ") + marks;
  const Rule commonWordMarks = afterCommonWord + (accept(" ") | cross(kJoined, " ")) + marks;
  // A unit that is also a word in a list of amounts: "16 A y 3680 W", "22 V y 180 A con hilo".
  // Before the conjunction the next amount's measure, after it the one before, stands as a
  // witness that "A" is no grade's letter ("3 A y 3 B").
  const Rule conjunction = accept(" tokens { name: \"") + (accept("y") | accept("e") | accept("o") | accept("u")) +
                           accept("\" } ");
  const Rule nextMeasure = afterCommonWord + conjunction + erase(kStartsWithDigit) + accept("tokens { measure {");
  const Rule lastInList = afterUnit + conjunction + erase(kStartsWithDigit) + erase(kLastInList);
  // After a roman numeral white space or marks.
  const Rule afterRoman = erase(kRomanEnd) + (accept(" ") | (cross(kJoined, " ") + marks));
  // A range's dash is glued to a class (or a word ending in a digit) before it and to a number after it.
  const Rule rangeStart = erase(accept(kClassEnd) | accept(kUnitEnd)) + cross(kJoined, " ") + erase(kRangeStart);
  const Rule rangeEnd = erase(kRangeEnd) + cross(kJoined, " ") + erase(kStartsWithDigit);
  // An abbreviation only where no class ending in a word stands glued before it.
  const Rule step = plain | erase(kStartsWithDigit) | erase(kAbbreviationStart) | cross(kJoined, " ") | (afterClass + plain) |
                    (joinAfterClass + plain) | (afterUnit + plain) | ((unitMarks | commonWordMarks) + accept(" ")) |
                    rangeStart | rangeEnd | afterRoman | nextMeasure | lastInList |
                    (erase(accept(kClassEnd) | accept(kUnitEnd) | accept(kCommonWordUnitEnd)) + accept(" ") + erase(kAfterAmount));
  // A token marked as the whole text is the whole output, its marks dropped.
  const Rule ownMarks = erase(anyOf("\xC0\xC1\xFA\xFB\xFC\xFD\xFE\xFF"));
  const Rule whole = star(ownMarks) + erase(kWholeText) + star(plain | ownMarks) + erase(kWholeText) + star(ownMarks);
  // The period of an abbreviation written again where it ends the sentence (kAbbreviationEnd).
  const Rule period = weighted(cross(kAbbreviationEnd, " tokens { name: \".\" }"), -0.1f);
  const Rule capital = accept(" tokens { name: \"") + (byteRange('A', 'Z') | (accept("\xC3") + byteRange(0x81, 0x9A)));
  const Rule monthPeriod = weighted(cross(kMonthEnd, " tokens { name: \".\" }"), -0.1f);
  const Rule phrasePeriod = weighted(cross(kPhraseEnd, " tokens { name: \".\" }"), -0.1f);
  const Rule endings = star(difference(anyByte(), anyOf("\xF8\xF9\x1D")) | erase(kAbbreviationEnd) | erase(kMonthEnd) |
                            erase(kPhraseEnd) | ((period | monthPeriod | phrasePeriod) + capital)) +
                       optional(monthPeriod | phrasePeriod);
  const Rule filter = optimize(compose(
      (star(step) + optional(afterClass | afterUnit | afterCommonWord | unitMarks | commonWordMarks | erase(kRomanEnd))) | whole,
      endings));
  return removeEpsilons(compose(marked, filter));
}

// --- agreement with the noun after a number ------------------------------------------------------

// Lower-case Spanish letters.
const Rule& lowerLetter() {
  static const Rule rule = optimize(byteRange('a', 'z') | accept("\xC3\xA1") | accept("\xC3\xA9") |
                                    accept("\xC3\xAD") | accept("\xC3\xB3") | accept("\xC3\xBA") |
                                    accept("\xC3\xBC") | accept("\xC3\xB1"));
  return rule;
}

Rule anyWordOf(std::initializer_list<const char*> words) {
  std::vector<Rule> rules;
  for (const char* w : words) rules.push_back(accept(w));
  return unionOf(rules);
}

struct Nouns {
  Rule masculine;
  Rule feminine;
};

// The words after a number that a number agrees with, by gender: lower-case words of two letters
// or more that are not articles, prepositions, conjunctions or verb forms. Nouns ending in -a,
// -ión, -dad, -tad, -tud, -umbre and -triz (and their plurals) are feminine, but for the masculine ones
// listed ("día", "problema", "avión"); the feminine nouns of other endings are listed ("vez",
// "mano", "noche"); every other noun is masculine, the form a number takes before a noun of
// unknown gender.
const Nouns& nouns() {
  static const Nouns out = [] {
    const Rule letters = lowerLetter() + plus(lowerLetter());
    const Rule anyStart = star(lowerLetter());
    const Rule notWords = anyWordOf(
        {"de", "del", "al", "en", "por", "para", "con", "sin", "que", "qué", "es", "son", "fue", "fueron", "era",
         "eran", "será", "serán", "ha", "han", "había", "habían", "se", "no", "sí", "si", "más", "menos", "mil",
         "millón", "millones", "billón", "billones", "entre", "hasta", "desde", "sobre", "contra", "tras", "hacia",
         "según", "como", "cuando", "donde", "pero", "aunque", "porque", "pues", "ya", "muy", "tan", "también", "solo",
         "sólo", "la", "las", "el", "los", "lo", "le", "les", "un", "una", "unos", "unas", "su", "sus", "mi", "mis",
         "tu", "tus", "este", "esta", "estos", "estas", "ese", "esa", "esos", "esas", "cada", "todo", "toda", "todos",
         "todas", "vs", "etc", "am", "pm", "ni", "and", "or", "of", "the", "to", "in", "on", "hay", "está", "están",
         "estaba", "va", "van", "puede", "pueden", "debe", "deben", "tiene", "tienen", "y", "e", "o", "u", "a", "x",
         "ciento", "mismo", "misma", "mismos", "mismas", "otro", "otra", "otros", "otras", "nos", "os", "me", "te",
         "lo", "durante", "mediante", "bajo", "ante", "excepto", "salvo", "incluso", "aprox", "norte", "sur", "oeste",
         "celsius", "centígrados", "fahrenheit",
         // Adverbs, which a plural's -s would make nouns: "al 915 234 876 antes de las 19:30".
         "antes", "después", "además", "entonces", "mientras", "quizás", "apenas", "jamás", "atrás", "detrás", "demás",
         "ahora", "hoy", "ayer", "luego", "aquí", "allí", "ahí", "allá", "acá", "nunca", "siempre", "todavía", "aún",
         "casi", "bien", "mal", "tampoco", "cerca", "lejos", "dentro", "fuera", "encima", "debajo", "delante",
         "enseguida", "pronto", "temprano"});
    // Endings of verb forms and adverbs, which no noun after a number has.
    const Rule verbLike = anyStart + anyWordOf({"aron", "ieron", "aban", "ían", "ian", "arán", "erán", "irán", "ando",
                                                "iendo", "mente", "aría", "ería", "iría"});
    // Verb forms in -s, which would pass for plural nouns ("el código 4471 tienes que marcarlo"): the
    // endings of "we" and "you all" and of the future, and the common forms of "you".
    const Rule accented = anyWordOf({"á", "é", "í", "ó", "ú"});
    const Rule unaccented = difference(star(lowerLetter()), anyStart + accented + anyStart);
    // Esdrújulas have a written accent ("préstamos", "céntimos", "mínimos"); these few do not.
    const Rule mosNouns = (anyStart + anyWordOf({"gramos", "ramos", "reclamos", "extremos", "supremos", "remos",
                                                 "primos", "racimos", "mimos"})) |
                          accept("amos");
    const Rule pluralVerbs =
        difference(compose(unaccented, anyStart + anyWordOf({"amos", "emos", "imos"})), mosNouns) |
        (anyStart + anyWordOf({"áis", "éis", "íais", "ábamos", "íamos", "áramos", "iéramos", "rás"})) |
        anyWordOf({"somos", "sois",  "tienes", "puedes",    "debes",   "quieres", "sabes", "haces",
                   "pones", "dices", "vienes", "sueles",    "vuelves", "estás",   "eres",  "vas",
                   "has",   "das",   "ves",    "necesitas", "llevas",  "pagas"});
    const Rule word = optimize(difference(difference(letters, notWords), verbLike | pluralVerbs));
    const Rule feminineEnding =
        anyStart + anyWordOf({"a", "as", "ión", "iones", "dad", "dades", "tad", "tades", "tud", "tudes", "umbre", "umbres",
                              "triz", "trices"});
    const Rule masculineExceptions = anyWordOf({
        "día", "días", "mapa", "mapas", "problema", "problemas", "sistema", "sistemas", "tema", "temas", "programa",
        "programas", "idioma", "idiomas", "clima", "climas", "planeta", "planetas", "poema", "poemas", "esquema",
        "esquemas", "dilema", "dilemas", "teorema", "teoremas", "drama", "dramas", "síntoma", "síntomas", "fantasma",
        "fantasmas", "pijama", "pijamas", "sofá", "sofás", "tranvía", "tranvías", "papá", "papás", "diploma",
        "diplomas", "diagrama", "diagramas", "panorama", "panoramas", "enigma", "enigmas", "aroma", "aromas", "lema",
        "lemas", "emblema", "emblemas", "prisma", "prismas", "trauma", "traumas", "puma", "pumas", "koala", "koalas",
        "gorila", "gorilas", "poeta", "poetas", "profeta", "profetas", "pirata", "piratas", "astronauta",
        "astronautas", "atleta", "atletas", "telegrama", "telegramas", "crucigrama", "crucigramas", "mediodía",
        "avión", "aviones", "camión", "camiones", "guion", "guiones", "embrión", "embriones", "gramas"});
    const Rule feminineNouns = anyWordOf({
        "vez", "veces", "mano", "manos", "noche", "noches", "calle", "calles", "clase", "clases", "parte", "partes",
        "gente", "llave", "llaves", "madre", "madres", "mujer", "mujeres", "flor", "flores", "ley", "leyes", "luz",
        "luces", "voz", "voces", "red", "redes", "imagen", "imágenes", "razón", "razones", "serie", "series",
        "especie", "especies", "tarde", "tardes", "fuente", "fuentes", "muerte", "muertes", "nave", "naves", "frase",
        "frases", "base", "bases", "torre", "torres", "foto", "fotos", "moto", "motos", "leche", "carne", "carnes",
        "sangre", "suerte", "mente", "mentes", "nube", "nubes", "piel", "pieles", "pared", "paredes", "crisis",
        "tesis", "hipótesis", "dosis", "síntesis", "fase", "fases", "cárcel", "cárceles", "catedral", "catedrales",
        "señal", "señales", "nariz", "narices", "raíz", "raíces", "cruz", "cruces", "clave", "claves", "nieve",
        "fiebre", "variante", "variantes", "res", "reses", "ave", "aves", "nuez", "nueces", "perdiz", "perdices",
        "codorniz", "codornices", "lombriz", "lombrices", "liebre", "liebres", "serpiente", "serpientes", "col",
        "coles", "coliflor", "coliflores", "vid", "vides", "sucursal", "sucursales", "postal", "postales", "hélice",
        "hélices", "superficie", "superficies", "suite", "suites", "sede", "sedes", "vacante", "vacantes", "sartén",
        "sartenes", "labor", "labores", "urbe", "urbes", "catástrofe", "catástrofes", "ubre", "ubres", "constante",
        "constantes", "efigie", "efigies", "diócesis", "metrópolis"});
    const Rule feminine = optimize(compose(word, difference(feminineEnding, masculineExceptions) | feminineNouns));
    const Rule masculine = optimize(difference(word, inputSide(feminine)));
    return Nouns{masculine, feminine};
  }();
  return out;
}

// A fraction written before what it measures: a half agrees with its noun as an adjective ("1/2
// taza" media taza, "1/2 comprimido" medio comprimido), any other part takes "de" ("3/4 taza" tres
// cuartos de taza, "¼ cucharadita" un cuarto de cucharadita).
Rule fractionBeforeNoun(const Nouns& g, const std::function<Rule(const Rule&)>& noun) {
  const Rule slash = erase(accept("/") | accept("\xE2\x81\x84"));
  Pairs one, many;
  for (uint64_t d = 3; d <= 100; ++d) {
    const std::string w = denominatorWord(d);
    if (w.empty()) continue;
    one.emplace_back(std::to_string(d), "un " + w);
    many.emplace_back(std::to_string(d), w + "s");
  }
  const Rule halfShape = erase("1") + slash + erase("2");
  const Rule written = (erase("1") + slash + stringMap(one)) |
                       (numberMap(2, 99, 0, [](uint64_t v) { return below100(v, kApocope); }) + slash + insert(" ") +
                        stringMap(many));
  Rule vulgar;
  for (const auto& [sign, said] : Pairs{{"\xC2\xBC", "un cuarto"}, {"\xC2\xBE", "tres cuartos"},
                                        {"\xE2\x85\x93", "un tercio"}, {"\xE2\x85\x94", "dos tercios"},
                                        {"\xE2\x85\x9B", "un octavo"}, {"\xE2\x85\x9C", "tres octavos"},
                                        {"\xE2\x85\x9D", "cinco octavos"}, {"\xE2\x85\x9E", "siete octavos"}}) {
    vulgar = vulgar | cross(sign, said);
  }
  const Rule notHalf = difference(star(anyByte()), accept("1/2") | accept("1\xE2\x81\x84" "2"));
  const Rule part = optimize(compose(compose(fractionShape(), notHalf), written) | vulgar);
  // A plural noun, or one of the measures a recipe or a dose counts in the singular: after a
  // number a singular word may well be a verb ("7/16 sirve"). "las 3/4 partes" are "tres cuartas
  // partes", no part "de partes".
  const Rule plural = star(anyByte()) + accept("s");
  const Rule measures = anyWordOf({"taza", "cucharada", "cucharadita", "vaso", "copa", "kilo", "litro", "hora",
                                   "libra", "onza", "pulgada", "milla", "pieza", "ración", "porción", "botella",
                                   "lata", "barra", "pastilla", "comprimido", "cápsula", "dosis", "página",
                                   "vuelta", "docena", "pinta", "galón", "metro", "tonelada"});
  const Rule counted = difference(compose(g.masculine | g.feminine, plural) | measures, anyWordOf({"parte", "partes"}));
  const Rule before = (nameToken(halfShape + insert("media")) + noun(g.feminine)) |
                      (nameToken(halfShape + insert("medio")) + noun(g.masculine)) |
                      (nameToken(part + insert(" de")) + noun(counted));
  // "1/2 sobre de levadura" medio sobre: before "de" a "sobre" is a packet, not the preposition.
  const Rule packet =
      nameToken((halfShape | erase("\xC2\xBD")) + insert("medio")) + noun(accept("sobre")) + noun(accept("de"));
  return optimize(before | packet);
}

// The gender of a cardinal for the verbalizer, the way a number before a noun is written.
Rule cardinalGender(const char* g) { return insert(after(" morphosyntactic_features: \"", g) + "\" preserve_order: true } }"); }

// The first number of a pair before a feminine noun or unit, marked feminine, its link ("a", "y", "o",
// a dash) and the start of the second, whose digits follow.
Rule pairBeforeFeminineStart(const Rule& number) {
  const Rule link =
      (erase(" ") + insert(" ") + nameToken(weighted(anyWordOf({"a", "y", "o", "\xC3\xB3"}), TokenWeights{}.word)) + erase(" ") + insert(" ")) |
      (insert(" ") + nameToken(gluedOrSpaced(accept("-") | accept("\xE2\x80\x93")) + insert("a")) + insert(" "));
  return insert("tokens { cardinal { ") + field("integer", number) + cardinalGender("f") + link + insert("tokens { cardinal { ");
}

// "200 a 300 t", "de 21 a 23 h": the same pair before a feminine unit, the unit said after the second
// number; an amount, ending where a word would.
Rule pairBeforeFeminineUnit(const Numbers& n) {
  Pairs feminineUnits;
  for (const Unit& u : units()) {
    const std::string_view key = u.key;
    if (u.feminine && key != "mi" && key != "in" && key != "ha") feminineUnits.emplace_back(u.key, u.many);
  }
  const Rule number = n.small | (n.small + cross(",", " coma ") + n.fraction);
  return pairBeforeFeminineStart(number) + field("integer", compose(difference(star(anyByte()), accept("1")), number)) +
         cardinalGender("f") + optional(erase(blank())) + insert(" ") + nameToken(stringMap(feminineUnits));
}

// A number before a noun takes the noun's gender and the short form: "un libro", "veintiún años",
// "una casa", "doscientas páginas"; "3.º piso" is "tercer piso". The cardinal is marked with the
// gender for the verbalizer; the noun stays a word of its own.
Rule numberBeforeNoun(const Numbers& n) {
  const Nouns& g = nouns();
  // Cheaper than the number and the word apart, also when that word would take the mark after
  // the noun along ("páginas.").
  const auto noun = [](const Rule& words) { return erase(" ") + insert(" ") + nameToken(weighted(words, 96)); };
  // After a cardinal also when the word would take two marks or more along ("semillas).", "libros».",
  // "casas..."): those are read with the noun as a token of their own, at the price of one mark apart
  // (once after all the counted nouns, which share them).
  const Rule mark = asciiPunctuation() | typographicPunctuation();
  const Rule marks = optional(insert(" ") + nameToken(weighted(mark + plus(mark), TokenWeights{}.adjacent + TokenWeights{}.punct)));
  const auto countedNoun = [&](const Rule& words) { return erase(" ") + insert(" ") + nameToken(weighted(words, 96)); };
  // A decimal agrees the same way: "seis coma una pulgadas", "uno coma un litros".
  const Rule number = n.small | (n.small + cross(",", " coma ") + n.fraction);
  // One reading of the number for both genders: the gender is written after it, where the noun
  // is read.
  const auto gender = [](const char* g) {
    return insert(after(" morphosyntactic_features: \"", g) + "\" preserve_order: true } }");
  };
  // Only one counts a noun in the singular: after any other number a word without its plural's
  // "s" is no counted noun but a verb ("el modelo 201 cuesta", "la versión 21 llega").
  const Rule any = star(anyByte());
  const Rule plural = any + accept("s");
  const auto agreeing = [&](const Rule& count, const Rule& masculine, const Rule& feminine) {
    return insert("tokens { cardinal { ") + field("integer", count) +
           ((gender("m") + countedNoun(masculine)) | (gender("f") + countedNoun(feminine)));
  };
  // Millions grouped by thousands end in the short form before a masculine noun too ("1.254.301
  // votos" trescientos un votos), and agree after the scale word before a feminine one
  // ("1.200.000 personas" un millón doscientas mil personas); round ones take "de" (scaled).
  const Rule millionsShape = nonZeroDigit() + repeat(digit(), 0, 2) + accept(".") + repeat(digit(), 3, 3) + accept(".") +
                             repeat(digit(), 3, 3);
  const Rule millions = compose(compose(millionsShape, n.plain), difference(any, endsInScale()));
  // "200.000 células/ml" doscientas mil células por mililitro: the noun over a unit still agrees.
  const Rule over = optional(cross("/", " por ") + stringMap(countedOver()));
  const Rule cardinal = agreeing(compose(accept("1"), number), g.masculine, g.feminine) |
                        agreeing(compose(difference(any, accept("1")), number), compose(plural, g.masculine) + over,
                                 compose(plural, g.feminine) + over) |
                        (insert("tokens { cardinal { ") + field("integer", millions) +
                         ((gender("m") + countedNoun(compose(plural, g.masculine))) |
                          (gender("f") + countedNoun(compose(plural, g.feminine)))));
  // "200-300 personas", "de 1 a 3 horas", "entre 21 y 31 semanas": the first number of a pair before
  // a feminine noun agrees with it as the second does ("doscientas a trescientas personas"); before a
  // masculine one it keeps its own form ("de uno a tres kilos").
  const Rule pairBeforeFeminine = pairBeforeFeminineStart(number) + field("integer", compose(difference(any, accept("1")), number)) +
                                  gender("f") + countedNoun(compose(plural, g.feminine));
  const Rule ordinalShort = classToken("ordinal", field("integer", ordinalNumber()) + masculineOrdinalMark() + ordinalForm("er"), true);
  // "1.000.000 usuarios": a number that ends in a scale word takes "de" before its noun, as the
  // scale is a noun itself ("un millón de usuarios").
  const Rule scaled = classToken("cardinal", field("integer", compose(n.amount, endsInScale()) + insert(" de")), false) +
                      noun(compose(plural, g.masculine | g.feminine));
  // "½ hora" media hora, "½ kilo" medio kilo.
  const Rule half = (nameToken(cross("\xC2\xBD", "media")) + noun(g.feminine)) |
                    (nameToken(cross("\xC2\xBD", "medio")) + noun(g.masculine));
  // "la 3° edición": a feminine noun makes the ordinal feminine, whatever sign it was written with.
  const Rule ordinalFeminine = classToken("ordinal", field("integer", ordinalNumber()) + masculineOrdinalMark() + ordinalForm("a"), true);
  // "20 vol.", "12 págs.", "250 pp.": a noun's abbreviation after a number is the noun, in the
  // plural after any number but one ("veinte volúmenes", "una página").
  struct Counted {
    std::vector<const char*> written;
    const char* one;
    const char* many;
    bool feminine;
  };
  Pairs oneM, oneF, manyM, manyF;
  for (const Counted& c : std::vector<Counted>{{{"vol.", "vols."}, "volumen", "volúmenes", false},
                                               {{"cap.", "caps."}, "capítulo", "capítulos", false},
                                               {{"art.", "arts."}, "artículo", "artículos", false},
                                               {{"pág.", "págs.", "p.", "pp."}, "página", "páginas", true},
                                               {{"fig.", "figs."}, "figura", "figuras", true}}) {
    for (const char* w : c.written) {
      (c.feminine ? oneF : oneM).emplace_back(w, c.one);
      (c.feminine ? manyF : manyM).emplace_back(w, c.many);
    }
  }
  // As cheap as the number and the abbreviation apart would be; its period may end the sentence,
  // and is written again at the text's end ("Son 320 págs.").
  const auto abbreviated = [](const Pairs& pairs) { return erase(" ") + insert(" ") + nameToken(weighted(stringMap(pairs), -0.5f)); };
  const auto agreeingAbbreviation = [&](const Rule& count, const Pairs& masculine, const Pairs& feminine) {
    return insert("tokens { cardinal { ") + field("integer", count) +
           ((gender("m") + abbreviated(masculine)) | (gender("f") + abbreviated(feminine)));
  };
  const Rule counted = agreeingAbbreviation(compose(accept("1"), number), oneM, oneF) |
                       agreeingAbbreviation(compose(difference(any, accept("1")), number), manyM, manyF);
  return ((optimize(cardinal) | optimize(pairBeforeFeminine)) + marks) | periodMarked(optimize(counted), kPhraseEnd) |
         optimize(ordinalShort + noun(g.masculine)) | optimize(ordinalFeminine + noun(g.feminine)) | optimize(scaled) |
         optimize(half) | fractionBeforeNoun(g, noun);
}

// "978-3-16-148410-0", "12-345-678": a code in parts, read digit by digit.
Rule dashedGroups() {
  return classToken("telephone", field("number_part", dashedDigitGroups(spellDigits(digitWords(), " "))), true);
}

// --- identifiers -------------------------------------------------------------------------------

// Codes that name a thing (policies, parcels, meters, accounts) are read as codes: digits one by
// one, letters spelled, hyphens not said; never a range, a fraction or a large number.
// "PK43X7719002", "19K0452871": capitals and five digits or more glued together, each character
// said ("P K cuatro tres X ..."); but not a number with its unit's letters after it ("10000K").
// "HX-4471-209": three groups or more joined by hyphens, one of capitals and one of digits; the
// capitals kept as a name ("HX cuatro cuatro siete uno dos cero nueve").
// "ES91 2100 0418 4502 0005 1332": an account number, a country's letters, two digits and groups
// of four, every character said.
Rule serialCode() {
  const Rule capital = byteRange('A', 'Z');
  const Rule said = capital | numberMap(0, 9, 0, words);
  const Rule digits = spellDigits(digitWords(), " ");
  const CodeShapes code = codeShapes(said, digits);
  // "1806 32 10", "8517 12 00 00": a customs tariff's heading and its subheadings in pairs, digit by digit.
  const Rule pair = erase(blank()) + insert(" ") + compose(repeat(digit(), 2, 2), digits);
  const Rule tariff = compose(repeat(digit(), 4, 4), digits) + repeat(pair, 2, 3);
  // "RAL 9010": a colour of the chart, its four digits said one by one.
  const Rule colour = accept("RAL") + erase(blank()) + insert(" ") + compose(repeat(digit(), 4, 4), digits);
  return nameToken(optimize(compose(code.gluedShape, code.glued) | code.hyphened | code.account | code.prefixed |
                            tariff | colour | code.alternating));
}

// "E05", "F012", "PZ007", "A0": capitals and a number with its zero in front, an error's, a part's or a paper's
// code, the digits said one by one ("E cero cinco"); standing apart, not the end of "#08A064".
Rule zeroLedCode() {
  const Rule capital = byteRange('A', 'Z');
  return nameToken(capital + repeat(insert(" ") + capital, 0, 2) + insert(" ") +
                   compose(accept("0") + repeat(digit(), 0, 4), spellDigits(digitWords(), " ")));
}

// "8/10", "85/100": a mark out of five, ten, twenty or a hundred, as it is written.
Rule markShape() {
  static const Rule shape = [] {
    Rule marks;
    for (const int whole : {5, 10, 20, 100}) {
      for (int part = 1; part <= whole; ++part) marks = marks | accept(std::to_string(part) + "/" + std::to_string(whole));
    }
    return optimize(marks);
  }();
  return shape;
}

// Words that name a code's kind ("número", "póliza", "expediente"): after them "123/2024" is a
// number and its year or sequence ("ciento veintitrés barra dos mil veinticuatro"), "4471-209"
// a code in two parts, each digit said; a name in capitals may stand between ("RG 24/01234").
Rule codeAfterWord(const Numbers& n) {
  Rule words;
  for (const char* w :
       {"número",        "números",     "expediente", "póliza",    "contrato",      "pedido", "factura",
        "referencia",    "seguimiento", "envío",      "caso",      "procedimiento", "autos",  "recurso",
        "ticket",        "incidencia",  "préstamo",   "contador",  "serie",         "lote",   "documento",
        "registro",      "localizador", "reserva",    "asunto",    "cliente",       "socio",  "código",
        "artículo",      "solicitud",   "parte",      "siniestro", "microchip",     "chip",   "identificación",
        "transpondedor", "issn",        "isbn"}) {
    for (const auto& v : caseVariants(w)) words = words | accept(v);
  }
  // A quote's or a delivery note's number only with its slash: "presupuesto de 900-1.200 €" is a price range.
  Rule documents;
  for (const char* w : {"presupuesto", "albarán"}) {
    for (const auto& v : caseVariants(w)) documents = documents | accept(v);
  }
  // The abbreviations as cheap as where they are read alone ("Póliza n.º 5515/94").
  Rule abbreviations;
  for (const auto& [written, spoken] : Pairs{{"núm.", "número"}, {"nº", "número"}, {"n.º", "número"}, {"Nº", "número"},
                                             {"N.º", "número"}, {"n°", "número"}, {"N°", "número"}, {"ref.", "referencia"},
                                             {"Ref.", "referencia"}, {"exp.", "expediente"}, {"Exp.", "expediente"}}) {
    abbreviations = abbreviations | cross(written, spoken);
  }
  Rule links;
  for (const char* w : {"de", "del", "es", "el", "la", "su", "con", "al", "número"}) links = links | accept(w);
  const Rule link = nameToken(weighted(optimize(links) | plus(byteRange('A', 'Z')) | accept(":"), TokenWeights{}.word)) + space();
  const Rule digits = spellDigits(digitWords(), " ");
  const Rule number = compose(nonZeroDigit() + repeat(digit(), 0, 5), n.plain);
  const Rule sequence = number | compose(accept("0") + repeat(digit(), 0, 7), digits);
  // "V-2026/55102": a letter of the series before it.
  const Rule slashed = optional(plus(byteRange('A', 'Z')) + cross("-", " ")) + number + cross("/", " barra ") + sequence;
  const Rule parts = compose(repeat(digit(), 2, 8), digits) + plus(cross("-", " ") + compose(repeat(digit(), 1, 8), digits));
  // "941 000 024 587 113": a long number in spaced groups of three is an identifier's digits.
  const Rule spaced = compose(repeat(digit(), 1, 3), digits) +
                     repeat(erase(blank()) + insert(" ") + compose(repeat(digit(), 3, 3), digits), 4, 6);
  // "120045678": seven digits and more, ungrouped, are a serial's or an order's digits, never an amount.
  const Rule serial = compose(nonZeroDigit() + repeat(digit(), 6, 6) + star(digit()), digits);
  // As cheap as a name in capitals with its number: "n.º V-2026/55102" is no abbreviation and a
  // number glued to capitals apart.
  // After "nota" a mark out of a whole is no note's number (markAfterWord).
  Rule note;
  for (const auto& v : caseVariants("nota")) note = note | accept(v);
  const Rule notMark = difference(star(anyByte()), markShape());
  // "Expediente: 4234310" the colon after the word too, before a serial only (a size after it is no code).
  const Rule cueAndColon =
      nameToken(weighted(optimize(words) + optionalSpace() + accept(":"), TokenWeights{}.word - 15));
  return (nameToken(weighted(optimize(documents), TokenWeights{}.word - 15)) + space() + nameToken(slashed)) |
         ((nameToken(weighted(optimize(words), TokenWeights{}.word - 15)) | nameToken(optimize(abbreviations))) +
          space() + repeat(link, 0, 2) + nameToken(optimize(slashed | parts | spaced | serial))) |
         (cueAndColon + space() + repeat(link, 0, 2) + nameToken(serial)) |
         (nameToken(weighted(note, TokenWeights{}.word - 15)) + space() + repeat(link, 0, 2) +
          nameToken(optimize(compose(notMark, slashed) | parts | spaced)));
}

// "4,5/5", "8,7/10": a mark with decimals out of a whole, "cuatro coma cinco sobre cinco".
Rule ratingOutOf(const Numbers& n) {
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.plain);
  return classToken("cardinal", field("integer", compose(repeat(digit(), 1, 2), n.plain) + cross(",", " coma ") +
                                                     compose(repeat(digit(), 1, 2), n.fraction) + cross("/", " sobre ") + whole),
                    false);
}

// Degrees of an angle: "40°25′ N" cuarenta grados veinticinco minutos norte (coordinates, also
// with seconds, the letter of the direction optional); "35°" after a word of slopes, angles or
// weather ("inclinación de 35°", "ángulo de 90°"), where alone it is an ordinal ("28°").
Rule degrees(const Numbers& n) {
  const auto counted = [](const char* one, const char* many) {
    return [=](uint64_t v) { return (v == 0 ? std::string("cero") : below1000(v, kApocope)) + " " + (v == 1 ? one : many); };
  };
  const Rule degree = accept("\xC2\xB0") | accept("\xC2\xBA");
  const Rule prime = accept("\xE2\x80\xB2") | accept("'") | accept("\xE2\x80\x99");
  const Rule doublePrime = accept("\xE2\x80\xB3") | accept("\"") | accept("''");
  const Rule degreesValue = numberMap(0, 360, 0, counted("grado", "grados"));
  const Rule degreesSaid = degreesValue + erase(degree);
  // A longitude is often written in three digits ("003° 42′ O").
  const Rule coordinateDegrees = (degreesValue | numberMap(0, 99, 3, counted("grado", "grados"))) + erase(degree);
  const Rule minutes = numberMap(0, 59, 0, counted("minuto", "minutos")) | numberMap(0, 9, 2, counted("minuto", "minutos"));
  const Rule seconds = numberMap(0, 59, 0, counted("segundo", "segundos")) | numberMap(0, 9, 2, counted("segundo", "segundos"));
  const Rule gap = erase(optional(blank())) + insert(" ");
  const Rule direction = gap + (cross("N", "norte") | cross("S", "sur") | cross("E", "este") | cross("O", "oeste") |
                                cross("W", "oeste"));
  const Rule coordinate = coordinateDegrees + gap + minutes + erase(prime) + optional(gap + seconds + erase(doublePrime)) +
                          optional(direction);
  const Rule signOnly = degreesValue + erase(accept("\xC2\xB0"));
  // "25/50°", "30-40°": two numbers of degrees, the sign written once.
  const Rule pairOfDegrees = numberMap(0, 360, 0, [](uint64_t v) { return v == 0 ? std::string("cero") : below1000(v, kApocope); }) +
                             (cross("/", " ") | cross("-", " a ") | cross("\xE2\x80\x93", " a ")) + signOnly;
  Rule clues;
  for (const char* w : {"inclinación", "pendiente", "ángulo", "ángulos", "giro", "gira", "giró", "girar", "rota", "rotación",
                        "inclina", "inclinado", "inclinada", "orientación", "rumbo", "rumbos", "viento", "azimut", "demora",
                        "proa", "marcación", "desnivel", "temperatura",
                        "temperaturas", "fiebre", "máxima", "mínima", "máximas", "mínimas", "termómetro", "latitud",
                        "longitud", "arco", "cuesta", "rampa", "talud", "grados", "estamos", "hace", "alcanzó", "alcanza",
                        "marca", "marcaba", "superan", "supera", "rondan", "ronda", "eje", "ejes"}) {
    for (const auto& v : caseVariants(w)) clues = clues | accept(v);
  }
  Rule links;
  for (const char* w : {"de", "del", "a", "es", "era", "fue", "con", "unos", "casi", "más", "menos", "hasta", "los", "un",
                        "una", "en", "sus", "ya", "y", "máxima", "mínima"}) {
    links = links | accept(w);
  }
  const Rule link = nameToken(weighted(optimize(links), TokenWeights{}.word)) + space();
  // "llegó a 40º"; "llegó 5º" is a place in a ranking.
  Rule arrives;
  for (const char* w : {"llega", "llegó", "llegan", "llegaron"}) {
    for (const auto& v : caseVariants(w)) arrives = arrives | accept(v);
  }
  return nameToken(optimize(coordinate)) | nameToken(optimize(pairOfDegrees)) |
         (nameToken(weighted(optimize(clues), TokenWeights{}.word - 1)) + space() + repeat(link, 0, 2) +
          nameToken(optimize(degreesSaid))) |
         (nameToken(weighted(optimize(arrives), TokenWeights{}.word - 1)) + space() + repeat(link, 1, 2) +
          nameToken(optimize(degreesSaid)));
}

// "Viento del NE", "laderas N a E": the points of the compass by their letters after a word of
// wind, course or bearing (one letter there alone, or two or three after "del" and "al").
Rule compassPoints() {
  return compassPointsAfterWords(
      {.single = {{"N", "norte"}, {"S", "sur"}, {"E", "este"}, {"O", "oeste"}, {"W", "oeste"}},
       .compound = {{"NE", "nordeste"},       {"NO", "noroeste"},       {"NW", "noroeste"},
                    {"SE", "sudeste"},        {"SO", "sudoeste"},       {"SW", "sudoeste"},
                    {"NNE", "nornordeste"},   {"ENE", "estenordeste"},  {"ESE", "estesudeste"},
                    {"SSE", "sursudeste"},    {"SSO", "sursudoeste"},   {"SSW", "sursudoeste"},
                    {"OSO", "oestesudoeste"}, {"WSW", "oestesudoeste"}, {"ONO", "oestenoroeste"},
                    {"WNW", "oestenoroeste"}, {"NNO", "nornoroeste"},   {"NNW", "nornoroeste"}},
       .cues = {"viento", "vientos", "rumbo", "dirección", "componente", "orientación", "orientado", "orientada",
                "orientados", "orientadas", "ladera", "laderas", "vertiente", "vertientes", "cara", "caras",
                "exposición", "hacia", "marejada", "mar", "oleaje"},
       .articles = {"del", "al"},
       .joins = {"a", "y"},
       .articleJoins = {"al", "y"}});
}

// The degree sign is no ordinal indicator (º): in running text "a 45°", "de 35° en",
// "Temperatura: 24°" are degrees. A writer who types it for º writes the ordinal after a
// determiner or a place in a ranking ("el 3° piso", "llegó 5°"), before its noun ("en 2° lugar",
// numberBeforeNoun), as an item opening the text ("1° Pedir cita") or alone ("28°").
struct DegreeSign {
  Rule bare, afterDeterminer, whole, first;
};

DegreeSign degreeSign() {
  const Rule sign = erase(accept("\xC2\xB0"));
  const Rule said = numberMap(0, 360, 0, [](uint64_t v) {
    return (v == 0 ? std::string("cero") : below1000(v, kApocope)) + (v == 1 ? " grado" : " grados");
  });
  const Rule ordinalToken = classToken("ordinal", field("integer", ordinalNumber()) + sign, true);
  Rule determiners;
  for (const char* w : {"el", "la", "lo", "al", "del", "un", "una", "su", "sus", "mi", "mis", "tu", "tus", "nuestro",
                        "nuestra", "vuestro", "vuestra", "este", "esta", "ese", "esa", "aquel", "aquella", "cada"}) {
    for (const auto& v : caseVariants(w)) determiners = determiners | accept(v);
  }
  // A place in a ranking: "llegó 5°", "quedaron 2°", "clasificada 3°".
  for (const char* w : {"quedó", "quedé", "quedaron", "quedamos", "quedar", "queda", "quedan", "llegó", "llegué",
                        "llegaron", "llegamos", "terminó", "terminaron", "acabó", "acabaron", "finalizó", "clasificó",
                        "clasificaron", "clasificado", "clasificada", "clasificados", "clasificadas", "puesto"}) {
    for (const auto& v : caseVariants(w)) determiners = determiners | accept(v);
  }
  const Rule item = classToken("ordinal", field("integer", compose(nonZeroDigit() + optional(digit()), ordinalNumber())) + sign, true);
  return {nameToken(optimize(said + sign)),
          // Dearer than the determiner and the ordinal before its noun with a mark after that noun.
          nameToken(weighted(optimize(determiners), TokenWeights{}.word + 0.3f)) + space() + ordinalToken,
          insert(kWholeText) + ordinalToken + insert(kWholeText), item};
}

// "2½ minutos", "1½ horas", "2 1/2 tazas", "1 3/4 horas": the part after the noun, "dos minutos y
// medio", "una hora y media", "dos tazas y media", "una hora y tres cuartos".
Rule halfAfterNoun(const Numbers& n) {
  Rule masculine, feminine;
  for (const char* w : {"minutos", "minuto", "segundos", "días", "día", "meses", "mes", "años", "año", "kilos", "kilo",
                        "litros", "litro", "metros", "metro", "kilómetros", "centímetros", "vasos", "vaso", "puntos",
                        "grados", "gramos", "pasos", "euros", "dólares", "siglos", "trimestres", "kilómetro"}) {
    masculine = masculine | accept(w);
  }
  for (const char* w : {"horas", "hora", "semanas", "semana", "tazas", "taza", "cucharadas", "cucharada",
                        "cucharaditas", "cucharadita", "páginas", "millas", "libras", "vueltas", "vuelta", "raciones",
                        "veces", "pulgadas", "jornadas", "temporadas", "botellas", "latas", "rebanadas", "toneladas"}) {
    feminine = feminine | accept(w);
  }
  const Rule several = difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1"));
  const Rule number = compose(several, upTo999(kApocope));
  const Rule feminineNumber = compose(several, upTo999(kFeminine));
  const Rule gap = erase(optional(blank())) + insert(" ");
  // The half glued or apart ("2½", "2 ½", "2 1/2"); thirds and quarters apart or as one sign.
  const Rule apart = erase(blank());
  const Rule space = erase(optional(blank()));
  const Pairs parts = {{"1/3", " y un tercio"}, {"2/3", " y dos tercios"}, {"1/4", " y un cuarto"},
                       {"3/4", " y tres cuartos"}, {"\xC2\xBC", " y un cuarto"}, {"\xC2\xBE", " y tres cuartos"},
                       {"\xE2\x85\x93", " y un tercio"}, {"\xE2\x85\x94", " y dos tercios"}};
  const auto partOf = [&](const std::string& written) {
    return (written.find('/') == std::string::npos ? space : apart) + erase(written);
  };
  const Rule half = partOf("\xC2\xBD") | partOf("1/2");
  Rule severalParts;
  for (const auto& [written, said] : parts) {
    severalParts = severalParts | (number + partOf(written) + gap + masculine + insert(said)) |
                    (feminineNumber + partOf(written) + gap + feminine + insert(said));
  }
  // One and a part: the noun in the singular ("1½ horas" una hora y media).
  Rule one;
  for (const auto& [plural, singular, said] :
       std::vector<std::array<const char*, 3>>{{"minutos", "minuto", "un minuto"}, {"horas", "hora", "una hora"},
                                               {"días", "día", "un día"},          {"años", "año", "un año"},
                                               {"meses", "mes", "un mes"},         {"semanas", "semana", "una semana"},
                                               {"kilos", "kilo", "un kilo"},       {"litros", "litro", "un litro"},
                                               {"tazas", "taza", "una taza"},      {"metros", "metro", "un metro"},
                                               {"vasos", "vaso", "un vaso"},       {"gramos", "gramo", "un gramo"},
                                               {"cucharadas", "cucharada", "una cucharada"},
                                               {"cucharaditas", "cucharadita", "una cucharadita"}}) {
    const bool fem = std::string_view(said).substr(0, 3) == "una";
    const Rule noun = erase(optional(blank())) + (cross(plural, said) | cross(singular, said));
    one = one | (erase("1") + half + noun + insert(fem ? " y media" : " y medio"));
    for (const auto& [written, spoken] : parts) one = one | (erase("1") + partOf(written) + noun + insert(spoken));
  }
  return nameToken(optimize((number + half + gap + masculine + insert(" y medio")) |
                            (feminineNumber + half + gap + feminine + insert(" y media")) | severalParts | one));
}

// "2 1/2 kg" dos kilogramos y medio, "1 1/2 h" una hora y media: a whole and a part before a
// unit's symbol, the part after the unit; a rate keeps its part before it ("33 1/3 rpm" treinta y
// tres y un tercio revoluciones por minuto). An amount: only white space or a mark after the symbol.
Rule partAfterUnit() {
  const Rule several = difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1"));
  const Rule number = compose(several, upTo999(kApocope));
  const Rule feminineNumber = compose(several, upTo999(kFeminine));
  const Pairs parts = {{"1/3", " y un tercio"}, {"2/3", " y dos tercios"}, {"1/4", " y un cuarto"}, {"3/4", " y tres cuartos"}};
  // The number once per gender, the parts and the units after it as plain strings.
  Rule masculine, feminine, masculineRate, feminineRate, lone;
  for (const auto& u : units()) {
    // A percent keeps the part before it ("3 1/2 %" tres y un medio por ciento), and so do degrees.
    const std::string_view key = u.key;
    if (key.find('%') != std::string_view::npos || key.find("\xE2\x80\xB0") != std::string_view::npos ||
        key.find("\xC2\xB0") != std::string_view::npos) {
      continue;
    }
    const Rule symbol = erase(optional(blank())) + erase(u.key);
    const bool rate = std::string_view(u.many).find(" por ") != std::string_view::npos;
    const std::string halfSaid = u.feminine ? " y media" : " y medio";
    if (rate) {
      (u.feminine ? feminineRate : masculineRate) = (u.feminine ? feminineRate : masculineRate) | (symbol + insert(std::string(" ") + u.many));
      continue;
    }
    Rule after = erase("1/2") + symbol + insert(std::string(" ") + u.many + halfSaid);
    Rule afterOne = erase("1/2") + symbol + insert((u.feminine ? "una " : "un ") + std::string(u.one) + halfSaid);
    for (const auto& [written, said] : parts) {
      after = after | (erase(written) + symbol + insert(std::string(" ") + u.many + said));
      afterOne = afterOne | (erase(written) + symbol + insert((u.feminine ? "una " : "un ") + std::string(u.one) + said));
    }
    (u.feminine ? feminine : masculine) = (u.feminine ? feminine : masculine) | after;
    lone = lone | afterOne;
  }
  const Rule rateHalf = erase("1/2");
  Rule masculineParts = rateHalf + insert(" y medio"), feminineParts = rateHalf + insert(" y media");
  for (const auto& [written, said] : parts) {
    masculineParts = masculineParts | (erase(written) + insert(said));
    feminineParts = feminineParts | (erase(written) + insert(said));
  }
  const Rule gap = erase(blank());
  const Rule symbols = (number + gap + optimize(masculine)) | (feminineNumber + gap + optimize(feminine)) |
                       (erase("1") + gap + optimize(lone)) |
                       (number + gap + optimize(masculineParts) + optimize(masculineRate)) |
                       (feminineNumber + gap + optimize(feminineParts) + optimize(feminineRate));
  return nameToken(optimize(symbols));
}

// "dilución 1:50", "escala 1:100", "proporción 3:2": after a word of ratios two numbers with a
// colon are a ratio, "uno a cincuenta", also where they look like a time.
// Also with a space around the colon, decimals or thousands ("mezcla 1 : 2,5", "escala
// 1:100 000"), and a scale with a slash ("escala 1/72").
Rule ratioAfterWord(const Numbers& n) {
  const Rule first = compose(nonZeroDigit() + repeat(digit(), 0, 4), n.plain);
  const Rule colon = cross(":", " a ") | cross(" : ", " a ") | cross(" :", " a ");
  const Rule scales = ratioAfterWords({"escala", "escalas", "maqueta", "maquetas", "plano", "planos", "mapa", "mapas"},
                                      {"de", "a", "en", "es", "está", "la", "el", ":"},
                                      cross("1/", "uno a ") + compose(nonZeroDigit() + digit() + repeat(digit(), 0, 3), n.plain));
  return ratioAfterWords({"dilución", "diluciones", "diluir", "diluido", "diluida", "diluidos", "diluidas", "diluya",
                          "diluye", "diluimos", "proporción", "proporciones", "relación", "relaciones", "escala",
                          "escalas", "mezcla", "mezclas", "ratio", "ratios", "razón", "aspecto", "formato", "formatos",
                          "mezclar", "mezcle", "mezclamos", "mezclado", "mezclada", "dosificación"},
                         {"de", "del", "a", "al", "en", "es", "con", "una", "un", "la", "el", "aproximada",
                          "aproximadamente", "unos", "unas", ":"},
                         first + colon + ratioSide(n)) |
         scales;
}

// "un 8/10", "nota: 6/10", "sacó 85/100": after an article or a word of marks a mark out of five,
// ten, twenty or a hundred is "ocho sobre diez" ("un ocho décimos" is no Spanish).
Rule markAfterWord(const Numbers& n) {
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.plain);
  return ratioAfterWords({"un", "nota", "notas", "calificación", "puntuación", "sacó", "saqué", "sacar", "sacaste", "saca",
                          "obtuvo", "obtuve", "obtener", "obtiene", "obtienen"},
                         {"de", "del", "un", "una", "es", "fue", "final", "media", ":"},
                         compose(markShape(), side + cross("/", " sobre ") + side));
}

// "serigrafías numeradas 1/50", "ejemplar 12/250": a copy's number out of its edition, "uno de
// cincuenta", never a fraction.
Rule copyOfEdition(const Numbers& n) {
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.plain);
  return ratioAfterWords(
      {"numerada", "numeradas", "numerado", "numerados", "ejemplar", "ejemplares", "tirada", "edición"},
      {"de", "del", "limitada", "n.º", "nº", "y", "firmada", "firmadas", "firmado", "firmados", ":"},
      side + cross("/", " de ") + side);
}

// "6b+", "7a+", "5c": a climb's grade, its number and letter said, and its plus. A bare "5a" is a
// feminine ordinal ("la 5a planta") but beside another grade ("del 5a al 8b+", "6a-7b") or after a
// word of climbing ("vías de 6a", "grado 5a").
// "N-VI", "la N-II": a national road by its roman number, "N seis".
Rule romanRoad() {
  Pairs numerals;
  for (uint64_t v = 1; v <= 12; ++v) numerals.emplace_back(romanLetters(v), words(v));
  return nameToken(accept("N") + cross("-", " ") + stringMap(numerals));
}

Rule climbingGrades(const Numbers& n) {
  const Rule number = compose(byteRange('3', '9'), n.plain) + insert(" ");
  const Rule plusSign = cross("+", " más");
  const Rule sure = number + ((anyOf("bc") + optional(plusSign)) | (accept("a") + plusSign));
  const Rule any = number + anyOf("abc") + optional(plusSign);
  Rule link;
  for (const char* w : {"al", "a", "y", "o", "hasta"}) link = link | accept(w);
  const Rule span =
      (nameToken(sure) + space() + nameToken(weighted(link, TokenWeights{}.word)) + space() + nameToken(any)) |
      (nameToken(any) + space() + nameToken(weighted(link, TokenWeights{}.word)) + space() + nameToken(sure)) |
      nameToken((sure + cross("-", " a ") + any) | (any + cross("-", " a ") + sure));
  const Rule cued = ratioAfterWords({"grado", "grados", "vía", "vías", "bloque", "bloques", "dificultad", "cotación",
                                     "escalada", "encadené", "encadenó", "encadenar", "proyecto"},
                                    {"de", "del", "un", "una", "es", "en", "hasta", "desde", "entre", ":"}, any);
  return optimize(nameToken(sure) | span | cued);
}

// "señal 5/9", "te copio 5/7": a radio signal report, "cinco nueve".
Rule signalReportAfterWord() {
  return signalReport(
      {.strongWords = {"señal", "señales", "reporte", "reportes", "report", "rst", "rs", "control"},
       .weakWords = {"recibido", "recibida", "recibo", "recibimos", "copio", "copiamos", "copiado", "copiando"},
       .links = {"de", "con", "un", "una", "en", "es", "fue", "me", "te", "le", "os", "da", "das", "dio", ":"}},
      numberMap(0, 9, 0, words));
}

// "pantalla de 55\"", "ruedas de 29\"": after a word of screens or wheels a number with a straight
// quote glued to it is so many inches, and so after "de" ("los maxis de 12\"", "singles de 7\""): a
// quote opening before the number is a quotation.
// "tabla de espuma de 8'", "un longboard de 9'6\"": a board's or a boat's length in feet.
Rule feetAfterWord(const Numbers& n) {
  return feetAfterWords({"tabla", "tablas", "surf", "longboard", "longboards", "shortboard", "board", "barco", "velero",
                         "eslora", "mástil"},
                        {"de", "en", "a", "espuma", "es", "mide", "un", "una", ":"},
                        compose(difference(nonZeroDigit() + optional(digit()), accept("1")), n.plain),
                        compose(byteRange('2', '9') | accept("10") | accept("11"), n.plain), "pies", "pulgadas");
}

Rule inchesAfterWord(const Numbers& n) {
  // The number agrees with "pulgadas": "21\"" veintiuna pulgadas, "6,1\"" seis coma una.
  const Rule size =
      compose(compose(difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1")), n.plain), feminine()) +
      optional(cross(",", " coma ") + compose(compose(repeat(digit(), 1, 2), n.fraction), feminineOne()));
  // "una pantalla de 2x12\"": the count of speakers as the "x" is read elsewhere, "dos por doce pulgadas".
  return countBySizeInInches(compose(nonZeroDigit(), n.plain), size, "por", "pulgadas") |
         inchesAfterWords({"pantalla",   "pantallas",  "monitor",  "monitores", "televisor", "televisores", "tele",
                           "televisión", "TV",         "diagonal", "rueda",     "ruedas",    "llanta",      "llantas",
                           "neumático",  "neumáticos", "bici",     "bicicleta", "tableta",   "portátil"},
                          {"de", "en", "a", "es"}, size, "pulgadas");
}

// "2024/0173": a file's number, not a fraction.
Rule fileYearAndSequence(const Numbers& n) { return yearAndSequence(n.plain, " barra ", spellDigits(digitWords(), " ")); }

// "28013 Madrid": a postal code before the name of its town is said digit by digit.
Rule postalCode() {
  const Rule upper = byteRange('A', 'Z') | accept("\xC3\x81") | accept("\xC3\x89") | accept("\xC3\x93") | accept("\xC3\x9A");
  const Rule code = classToken("telephone", field("number_part", compose(repeat(digit(), 5, 5), spellDigits(digitWords(), " "))), true);
  return code + erase(plus(blank())) + insert(" ") + nameToken(upper + plus(lowerLetter() | upper) + star(asciiPunctuation()));
}

// "al 2/11", "el 24/12", "jueves 6/11", "el día 7/10": after an article, a weekday or "día" a day
// and a month with a slash are a date, not a fraction; "del 3/4 al 15/4" a span of two.
Rule dateAfterArticle() {
  const auto monthOf = [](uint64_t m) { return std::string(kMonths[m - 1]); };
  const auto yearOf = [](uint64_t y) {
    return (y < 2000 ? std::string("mil") : words(y / 1000) + " mil") + (y % 1000 ? " " + words(y % 1000) : "");
  };
  const Rule date = field("day", numberMap(1, 31, 0, dayWord) | numberMap(1, 9, 2, dayWord)) + erase("/") +
                    insert(" ") + field("month", numberMap(1, 12, 0, monthOf) | numberMap(1, 9, 2, monthOf));
  const Rule dated = date + optional(erase("/") + insert(" ") + field("year", numberMap(1000, 2999, 0, yearOf)));
  const Rule span =
      slashedDateSpan({"del", "Del", "desde el", "Desde el", "entre el", "Entre el"}, {"al", "hasta el", "y el", "a"},
                      classToken("date", date, true), classToken("date", dated, true));
  Rule articles;
  for (const char* a : {"el", "al", "del", "El", "Al", "Del", "día", "Día"}) articles = articles | accept(a);
  for (const char* d :
       {"lunes", "martes", "miércoles", "miercoles", "jueves", "viernes", "sábado", "sabado", "domingo"}) {
    for (const auto& v : caseVariants(d)) articles = articles | accept(v);
  }
  return (nameToken(articles) + erase(plus(blank())) + insert(" ") +
          // The year written after it stays the date's ("del 27/09/2025").
          classToken("date", compose(slashedDayMonthYear(), dated), true)) |
         span;
}

// "#4521": a number after a number sign, "número".
Rule numberSign(const Numbers& n) {
  return classToken("cardinal", field("integer", cross("#", "número ") + n.plain), false);
}

// "1,2-a": a number, a hyphen and letters are the number and the letters apart.
Rule hyphenated(const Numbers& n) {
  const Rule number = classToken("cardinal", field("integer", n.small), false) |
                      classToken("decimal", decimalNumber(n, n.small), true);
  return number + erase("-") + insert(" ") + nameToken(plus(letter()));
}

// "a las 21:45 h", "la 1:30 h", "a las 14:05:30": after the article of an hour, hours and minutes
// before the hour's abbreviation, or with seconds, are a time of day, not a span.
Rule timeAfterArticle(const Rule& time) {
  Rule articles;
  for (const char* a : {"las", "la", "Las", "La"}) articles = articles | accept(a);
  const Rule hourMark = optional(blank()) + (accept("h") | accept("hs") | accept("hrs"));
  const Rule hoursMinutes = repeat(digit(), 1, 2) + accept(":") + digit() + digit();
  // "de 10:30h a 13h", "desde 7:45 h hasta 15:15 h", "entre 8:00h y 9:30h", "a partir de 17:30h":
  // the bounds of a stretch of the day are times of day too; a whole hour with its "h" keeps its
  // hours ("trece horas").
  const auto opening = [](std::initializer_list<const char*> words) {
    Rule r;
    for (const char* w : words) {
      for (const auto& v : caseVariants(w)) r = r | accept(v);
    }
    return nameToken(weighted(optimize(r), TokenWeights{}.word - 1)) + space();
  };
  // Midnight keeps its own reading ("de 00:00 a 23:59", cero horas).
  const Rule dayHoursMinutes = difference(hoursMinutes, optional(accept("0")) + accept("0:") + digit() + digit());
  const Rule clock = compose(dayHoursMinutes, time);
  const Rule wholeHour =
      nameToken(numberMap(1, 24, 0, [](uint64_t h) { return below100(h, kFeminine) + (h == 1 ? " hora" : " horas"); }) +
                erase(optional(blank()) + accept("h")));
  const Rule withMark = compose(dayHoursMinutes + hourMark, time);
  const Rule marked = withMark | wholeHour;
  const Rule link = [] {
    Rule r;
    for (const char* w : {"a", "hasta", "y"}) r = r | accept(w);
    return nameToken(r) + space();
  }();
  const Rule stretches = (opening({"de", "desde", "entre"}) +
                          ((marked + space() + link + (marked | clock)) | (clock + space() + link + withMark))) |
                         (opening({"desde", "hasta"}) + withMark) |
                         (nameToken(accept("partir")) + space() + opening({"de"}) + withMark);
  // Cheaper than the article and a span, dearer than the article and a time before a word glued
  // to the "h" ("a las 15:45 horas").
  // With seconds, cheaper than the article and a span of hours, minutes and seconds.
  return stretches |
         (nameToken(weighted(articles, TokenWeights{}.word - 0.5f)) + space() +
          compose(hoursMinutes + hourMark, time)) |
         (nameToken(weighted(articles, TokenWeights{}.word - 1)) + space() +
          compose(accept("0:") + digit() + digit(), time)) |
         (nameToken(weighted(articles, TokenWeights{}.word - 1)) + space() +
          compose(hoursMinutes + accept(":") + digit() + digit(), time));
}

// "1/500 s", "1/60 s": a shutter's time, one part of a second, "un quinientosavo de segundo"; the
// parts of a thousand and up by their thousands ("un dosmilésimo").
Rule shutterTime() {
  const auto part = [](uint64_t d) {
    if (d % 1000 == 0) return "un " + thousandthsWord(d / 1000) + " de segundo";
    if (d < 100) return "un " + denominatorWord(d) + " de segundo";
    const std::string thousands = d < 1000 ? "" : d < 2000 ? "mil" : glued(below1000(d / 1000, kApocope)) + "mil";
    std::string rest = glued(below1000(d % 1000, kApocope));
    if (rest.back() == 'a') rest.pop_back();  // "doscientoscincuentavo"
    return "un " + thousands + rest + "avo de segundo";
  };
  return nameToken(erase("1/") + numberMap(2, 8000, 0, part) + erase(optional(blank())) + erase("s"));
}

// "oro de 18 k", "alianza 18 kt", "18K de oro": a gold's fineness in carats beside a word of gold
// or of a jewel ("18 k" elsewhere may be thousands, "4K" a screen).
Rule caratsBesideJewel(const Numbers& n) {
  Rule words;
  for (const char* w : {"oro", "alianza", "alianzas", "anillo", "anillos", "sortija", "sortijas", "cadena", "cadenas",
                        "joya", "joyas", "pulsera", "pulseras", "collar", "collares", "colgante", "colgantes", "pendiente",
                        "pendientes", "medalla", "medallas", "gargantilla", "diamante", "diamantes", "brillante",
                        "brillantes", "solitario", "rubí", "zafiro", "esmeralda"}) {
    for (const auto& v : caseVariants(w)) words = words | accept(v);
  }
  const Rule jewel = nameToken(weighted(optimize(words), TokenWeights{}.word - 0.2f) + star(asciiPunctuation()));
  const Rule link = nameToken(weighted(accept("de") | accept("en"), TokenWeights{}.word - 0.2f)) + space();
  // A gem's "0,25 ct" is read as carats by the units already.
  const Rule fineness = compose(nonZeroDigit() + optional(digit()), n.plain) + erase(optional(blank())) +
                        erase(unionOf({accept("k"), accept("K"), accept("kt"), accept("Kt")}));
  const Rule carats = classToken("measure", field("quantity", fineness) + insert(" ") + field("units", insert("quilates")), true);
  return (jewel + space() + optional(link) + carats) | (carats + space() + optional(link) + jewel);
}

// "Frecuencia cardiaca en zona 2: 130-145 ppm", "el metrónomo va de 40 a 208 ppm": a few words
// after a word of the heart's beat or a tempo, "ppm" counts beats, "pulsaciones por minuto";
// elsewhere it stays parts per million ("cloro 1-3 ppm").
Rule beatsAfterWord(const Numbers& n) {
  Rule words;
  for (const char* w : {"frecuencia", "frecuencias", "cardiaca", "cardíaca", "cardiacas", "cardíacas", "cardiaco", "cardíaco",
                        "pulso", "pulsos", "pulsaciones", "latido", "latidos", "corazón", "ritmo", "ritmos", "tempo", "tempos",
                        "metrónomo", "metrónomos", "FC"}) {
    for (const auto& v : caseVariants(w)) words = words | accept(v);
  }
  const Rule mark = insert(" ") + nameToken(weighted(anyOf(":,"), TokenWeights{}.punct));
  // Cheaper than the word and a mark glued to it read as one.
  const Rule clue = nameToken(weighted(optimize(words), TokenWeights{}.word - 5)) + optional(mark);
  const Rule upTo999 = compose(nonZeroDigit() + repeat(digit(), 0, 2), n.plain);
  const Rule between =
      (nameToken(weighted(optional(byteRange('A', 'Z')) + plus(lowerLetter()), TokenWeights{}.word)) |
       classToken("cardinal", field("integer", upTo999), false)) +
      optional(mark);
  // The first number of a range agrees with the beats too ("ciento cuarenta y una a ...").
  const Rule count = upTo999 | (compose(upTo999, feminine()) + (cross("-", " a ") | cross("\xE2\x80\x93", " a ")) + upTo999);
  const Rule beats = classToken("measure",
                                field("quantity", count) + insert(" ") +
                                    field("units", erase(optional(blank())) + cross("ppm", "pulsaciones por minuto")),
                                true);
  return clue + repeat(space() + between, 0, 4) + space() + beats;
}

// "12 uds.", "1 ud. por cliente": a shop's units after a number, never "usted" there; "13,5 % vol."
// a drink's alcohol by volume. The period may end the sentence and is written again there.
Rule countedUnits(const Numbers& n) {
  const Rule unit = stringMap({{"ud.", "unidades"}, {"uds.", "unidades"}, {"unid.", "unidades"}, {"unids.", "unidades"},
                               {"% vol.", "por ciento en volumen"}, {"%vol.", "por ciento en volumen"}});
  return periodMarked(classToken("measure",
                                 field("quantity", n.amount | (n.amount + cross(",", " coma ") + n.fraction)) + insert(" ") +
                                     field("units", erase(optional(blank())) + unit),
                                 true),
                      kPhraseEnd);
}

Rule classifier() {
  const Numbers n;
  const SpanReadings spans = spanReadings();
  const float w = 1.1f;
  const Rule time = timeOfDay(n);
  std::vector<std::pair<const char*, Rule>> named = {
      {"cardinal", cardinal(n)},        {"decimal", decimal(n, false)}, {"ordinal", ordinal()},
      {"fraction", fraction(n, false)}, {"date", date(n)},              {"time", periodMarked(time)},
      {"time after article", timeAfterArticle(time)},
      {"electronic", electronic()},     {"whitelist", insert(kAbbreviationStart) + closingAbbreviations()},
      // "IVA incl.": the tax included, the participle agreeing with it (after another noun it
      // agrees with that one, "bebidas incluidas", and is left as written).
      {"tax included", periodMarked(nameToken(accept("IVA") | accept("I.V.A.")) + space() + nameToken(cross("incl.", "incluido")), kPhraseEnd)},
      {"hyphenated", hyphenated(n)},    {"nouns", numberBeforeNoun(n)}, {"minutes", minutesAndSeconds()},
      {"score", scoreOrRatio(n)},       {"molarity", molarity(n)}, {"carats", caratsBesideJewel(n)},
      {"beats", beatsAfterWord(n)}, {"counted units", countedUnits(n)}};
  // "45 ha con 1.100 plantas": "ha" after a number before a word that is no past participle is the
  // hectares ("2020 ha sido", "el 5 ha vuelto" keep the verb).
  const Rule participle = star(lowerLetter()) + unionOf({accept("ado"), accept("ada"), accept("ados"), accept("adas"),
                                                         accept("ido"), accept("ida"), accept("idos"), accept("idas"),
                                                         accept("to"), accept("cho"), accept("so")});
  const Rule hectares = compose(star(anyByte()) + accept(" ha"), measure(n, false, true)) + space() +
                        nameToken(weighted(optimize(difference(plus(lowerLetter()), participle)),
                                           TokenWeights{}.word));
  // "55 €/pers.": the rate's abbreviation may end the sentence.
  std::vector<std::pair<const char*, Rule>> amounts = {{"money", periodMarked(money(n, false), kPhraseEnd)},
                                                       {"measure", measure(n, false, false)},
                                                       {"short date", date(n, DateForms::kAbbreviatedAlone)},
                                                       {"two-digit year", date(n, DateForms::kShortYear)},
                                                       {"hectares", hectares},
                                                       {"pair before a unit", pairBeforeFeminineUnit(n)}};
  if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) {  // where the states go, when a change bloats it
    for (const auto& [name, rule] : named) std::fprintf(stderr, "%s %zu\n", name, rule.numStates());
    for (const auto& [name, rule] : amounts) std::fprintf(stderr, "%s %zu\n", name, rule.numStates());
  }
  std::vector<Rule> classes, amountClasses;
  for (const auto& [name, rule] : named) classes.push_back(weighted(optimize(rule), w));
  for (const auto& [name, rule] : amounts) amountClasses.push_back(weighted(optimize(rule), w));
  // An amount, so that only white space or a mark may follow its unit: "millones de toneladas"
  // has no unit "t".
  amountClasses.push_back(weighted(unitAfterScale(), w - 1));
  // Also the part after a noun: "3 1/2 mesas" has no "mes".
  amountClasses.push_back(weighted(optimize(partAfterUnit() | halfAfterNoun(n)), w - 1));
  classes.push_back(weighted(eitherDays(n), w - 1));
  // "el XV de España", "el XI inicial": a rugby or a football side by its number of players, the
  // number as it is said ("el quince"); a king's or a century's numeral has no article before it.
  // An amount, so that only white space or a mark may follow: "el XV derrotó" has no "de".
  amountClasses.push_back(weighted(nameToken((accept("el") | accept("El")) + erase(plus(blank())) + insert(" ") +
                                       (cross("XV", "quince") | cross("XI", "once")) + erase(plus(blank())) + insert(" ") +
                                       (accept("de") | accept("inicial"))),
                             w - 1));
  // Cheaper than a number before a noun after the sign as a mark.
  classes.push_back(weighted(optimize(numberSign(n)), w - 3));
  classes.push_back(weighted(opusNumber({{"op.", "opus"}, {"Op.", "opus"}}, {}, Rule(), n.plain), w - 3));
  // "sub-16", "Sub-21": a sport's age class, the number said after "sub".
  classes.push_back(weighted(nameToken((cross("sub-", "sub ") | cross("Sub-", "Sub ") | cross("SUB-", "SUB ")) +
                                       numberMap(6, 99, 0, words)),
                             w));
  // Dearer than a number agreeing with its noun over a unit (numberBeforeNoun), which reads it too.
  classes.push_back(weighted(countedOverUnit(), w + TokenWeights{}.word - 3));
  // "23C", "7F": a seat or a row's number with one capital glued after it, said apart; a unit of
  // one capital stands only after a space.
  classes.push_back(weighted(nameToken(compose(nonZeroDigit() + repeat(digit(), 0, 2), n.plain) + insert(" ") +
                                       byteRange('A', 'Z')),
                             w));
  // Dearer than a number grouped by thousands, a date or an address that reads the same text.
  classes.push_back(weighted(optimize(version(n)), w + 0.5f));
  // Dearer than a date or a telephone number of the same digits ("10-10-1989", "55-1234-5678").
  classes.push_back(weighted(optimize(dashedGroups()), w + 0.2f));
  // "1x al día", "3x más rápido": a count glued to an "x" before a word is so many times, "una
  // vez", "tres veces" ("2x3" between sizes has no word after it).
  {
    const Rule count = cross("1", "una vez") |
                       (compose(compose(difference(nonZeroDigit() + optional(digit()), accept("1")), n.plain), feminine()) +
                        insert(" veces"));
    const Rule word = plus(byteRange('a', 'z') | (accept("\xC3") + byteRange(0xA0, 0xBF)));
    const Rule x = erase(accept("x") | accept("\xC3\x97"));
    classes.push_back(weighted(nameToken(count + x) + space() + nameToken(weighted(word, TokenWeights{}.word)), w - 1));
    // "la Barlow 2x,", "a 1,5x.": a count, whole or with decimals, glued to its "x" before a mark
    // too ("una coma cinco veces").
    const Rule decimalCount = compose(compose(nonZeroDigit() + optional(digit()), n.plain), feminine()) +
                              cross(",", " coma ") + compose(repeat(digit(), 1, 2), n.fraction) + insert(" veces");
    const Rule mark = insert(" ") + nameToken(weighted(anyOf(".,;:)!?"), TokenWeights{}.punct));
    classes.push_back(weighted(nameToken((count | decimalCount) + x) + mark, w - 1));
    classes.push_back(
        weighted(nameToken(decimalCount + x) + space() + nameToken(weighted(word, TokenWeights{}.word)), w - 1));
  }
  // "1080p", "720p", "1080i": a video's lines, progressive or interlaced, the letter said alone.
  {
    Rule lines;
    for (const char* h : {"144", "240", "360", "480", "576", "720", "1080", "1440", "2160", "4320"}) lines = lines | accept(h);
    classes.push_back(weighted(nameToken(compose(optimize(lines), n.plain) + insert(" ") + anyOf("pi")), w - 1));
  }
  // Cheaper than the capitals and a number apart, or a range between them.
  classes.push_back(weighted(serialCode(), w - 1));
  classes.push_back(weighted(nameToken(energyClass("más")), w - 1));
  classes.push_back(weighted(nameToken(capitalsAmidDigitGroups(n.plain, spellDigits(digitWords(), " "))), w - 1.5f));
  // Dearer than a unit's letters glued to their number ("500GB"), cheaper than the whole as one word.
  classes.push_back(weighted(nameToken(digitsThenCapitals(n.plain, spellDigits(digitWords(), " "))), w + 1.5f));
  classes.push_back(weighted(optimize(fileYearAndSequence(n)), w - 1));
  // Cheaper than a fraction whose numerator has a comma in it, or a number and a fraction apart.
  classes.push_back(weighted(optimize(ratingOutOf(n)), w - 1));
  // Cheaper than the number and the town's name apart, also with a mark after the name.
  classes.push_back(weighted(optimize(postalCode()), w + TokenWeights{}.word - 1));
  // Cheaper than a fraction before a plural word too: "del 5/11 pedimos" is no "cinco onceavos de
  // pedimos".
  classes.push_back(weighted(optimize(dateAfterArticle()), w + TokenWeights{}.word - 5));
  // "COVID-19", "(A4)": cheaper than the whole as one word, also with the marks or brackets around it.
  classes.push_back(weighted(aircraftSeries(n.plain), w - 1));
  classes.push_back(
      weighted(optimize(capitalsAndNumber(n.plain, spellDigits(digitWords(), " ")) | capitalsGluedToNumber(n.plain)),
               w + TokenWeights{}.word - 10));
  // "SpO2", "PaCO2", "FiO2": a blood gas or a saturation, a capital, a small letter and capitals
  // before one digit, each letter said as a capital.
  {
    Rule small;
    for (char c = 'a'; c <= 'z'; ++c) small = small | cross(std::string(1, c), std::string(1, static_cast<char>(c - 'a' + 'A')));
    const Rule capital = byteRange('A', 'Z');
    classes.push_back(weighted(nameToken(capital + insert(" ") + optimize(small) + insert(" ") + capital +
                                         optional(insert(" ") + capital) + insert(" ") + compose(nonZeroDigit(), n.plain)),
                               w + TokenWeights{}.word - 10));
  }
  classes.push_back(weighted(capitalsAroundNumber(n.plain, spellDigits(digitWords(), " "), epsilon()), w + TokenWeights{}.word - 10));
  // "L4-L5", "C5-C6", "SP95-E10": two designations of capitals glued to a number joined by a hyphen
  // (vertebrae, fuel grades, roads), each said as it is alone, the hyphen not said.
  {
    const Rule designation = repeat(byteRange('A', 'Z'), 1, 3) + insert(" ") + compose(nonZeroDigit() + repeat(digit(), 0, 3), n.plain);
    classes.push_back(weighted(nameToken(designation + cross("-", " ") + designation), w + TokenWeights{}.word - 10));
  }
  classes.push_back(weighted(optimize(zoneWithOffset()), w));
  // "0x1F": a hexadecimal number stays as written, no "cero por" before it.
  classes.push_back(weighted(nameToken(accept("0x") + plus(digit() | anyOf("abcdefABCDEF"))), w));
  // Cheaper than the fraction of the same digits.
  classes.push_back(weighted(optimize(yearAndNextClass()), w - 0.1f));
  // Numbers in the shape of a size or a grade ("5W-40", "195/65 R15", "f/2.8", "15-15-15", "10+5",
  // "1/500 s"): cheaper than a range, a fraction or the numbers apart.
  const Rule upTo99 = numberMap(0, 99, 0, words);
  classes.push_back(weighted(optimize(oilGrade(upTo99) | aperture(upTo99, numberMap(0, 9, 0, words), "coma") |
                                      fertilizerGrade({"npk", "abono", "abonos", "fertilizante", "fertilizantes"}, upTo99) |
                                      gluedPlus(n.plain, "más") | shutterTime()),
                             w - 1));
  classes.push_back(weighted(climbingGrades(n), w - 1));
  classes.push_back(weighted(romanRoad(), w - 1));
  classes.push_back(weighted(modelChain(n.plain), w - 1));
  classes.push_back(weighted(colourCode("almohadilla", numberMap(0, 9, 0, words)), w - 1));
  classes.push_back(weighted(runwayWithSide({"pista", "Pista", "pistas", "Pistas", "RWY", "runway", "Runway"}, "cero", n.plain,
                                            {{"L", "izquierda"}, {"R", "derecha"}, {"C", "central"}}),
                             w - 1));
  classes.push_back(weighted(tyreSize(n.plain), w - 1));
  classes.push_back(weighted(bicycleTyreSize(n.plain, "por"), w - 1));
  classes.push_back(weighted(keypadKeys(spellDigits(digitWords(), " "), "asterisco", "almohadilla"), w - 1));
  // "en 2:08:30": hours, minutes and seconds after "en" are what something took, a span (a clock's
  // time follows "las"), cheaper than "en" and the time of day.
  classes.push_back(weighted(nameToken(weighted(accept("en") | accept("En"), TokenWeights{}.word - 1)) + space() +
                                 classToken("cardinal",
                                            field("integer", compose(repeat(digit(), 1, 2) + accept(":") + digit() + digit() +
                                                                         accept(":") + digit() + digit(),
                                                                     spans.hoursMinutesSeconds)),
                                            false),
                             w));
  // "en media maratón, 1:34:10", "la película dura 2:15:00": one digit of hours with minutes and
  // seconds after a comma or a word is a race's or a film's length, a span; a clock's time follows
  // "las" (cheaper still).
  const Rule commaOrWord =
      nameToken(weighted(plus(byteRange('a', 'z') | (accept("\xC3") + byteRange(0xA0, 0xBF))) + optional(accept(",")),
                         TokenWeights{}.word));
  classes.push_back(weighted(commaOrWord + space() +
                                 classToken("cardinal",
                                            field("integer", compose(digit() + accept(":") + digit() + digit() +
                                                                         accept(":") + digit() + digit(),
                                                                     spans.hoursMinutesSeconds)),
                                            false),
                             w - 0.5f));

  // "h. 1860", "ca. 1900": a year given as about, in a catalogue or a history.
  const Rule about = cross("h.", "hacia") | cross("H.", "Hacia") | cross("ca.", "circa") | cross("Ca.", "Circa") |
                     cross("c.", "circa");
  classes.push_back(weighted(nameToken(about) + space() +
                                 classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 2, 3), n.plain)), false),
                             w));

  // Cheaper than the ordinal the sign stands for in ordinal(), dearer than that ordinal where a
  // determiner stands before it or as the whole text.
  const DegreeSign degreeSigns = degreeSign();
  // "La pieza data del s. III a. C.": a date ending in an abbreviation's period after a word of
  // the sentence; at the end of the text or before a capital that period ends the sentence too
  // (kMonthEnd), as a text of the date alone does not.
  Rule dateWords;
  for (const char* w : {"del", "de", "el", "en", "hacia", "desde", "hasta", "y", "a", "al", "entre", "año", "los", "sobre"}) {
    for (const auto& v : caseVariants(w)) dateWords = dateWords | accept(v);
  }
  const Rule dateWithPeriod = nameToken(weighted(optimize(dateWords), TokenWeights{}.word)) + space() +
                              optimize(compose(star(anyByte()) + accept("."), date(n))) + insert(kMonthEnd);
  classes.push_back(weighted(degreeSigns.bare, w - 0.5f));
  classes.push_back(weighted(degreeSigns.whole, w - 1));
  // "42,6314° N": degrees with decimals; "km 12,4": a kilometre point.
  classes.push_back(weighted(decimalDegrees(numberMap(0, 180, 0, words), numberMap(0, 9, 0, words), "coma", "grados",
                                            {{"N", "norte"}, {"S", "sur"}, {"E", "este"}, {"O", "oeste"}, {"W", "oeste"}}),
                             w - 1));
  classes.push_back(weighted(nameToken(cross("km", "kilómetro") + erase(plus(blank())) + insert(" ") +
                                       compose(nonZeroDigit() + repeat(digit(), 0, 3), n.plain) +
                                       optional(cross(",", " coma ") + compose(repeat(digit(), 1, 3), n.fraction))),
                             w - 1));
  // Telephone numbers and addresses begin only after a space: tokens may abut, and "1990-2000"
  // must not become the number 1 and the telephone number 990-2000. Four dotted groups are a
  // thousands-grouped number first, an address otherwise.
  // After a space only, so that no number's first digits stand apart before them:
  // "32/34", "15/21": two numbers and a slash no fraction, date or score fits, read as two numbers
  // (dearer than those); "05/26": an expiry's month and year; "458120-3", "0805.10": a code's
  // digits, cheaper than a range or a number.
  const Rule digits = spellDigits(digitWords(), " ");
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 3), n.plain) | compose(accept("0") + repeat(digit(), 0, 3), digits);
  const std::vector<std::string> months(kMonths.begin(), kMonths.end());
  // "4/16/4", "6/12/6": three numbers or more joined by slashes that no date fits are the parts of
  // a build-up, a glazing's or a layer's, said one after the other.
  const Rule pairs = weighted(optimize(slashPair(side, " ") | nameToken(side + repeat(cross("/", " ") + side, 2, 4))), w + 1.5f) |
                     weighted(optimize(monthAndShortYear(months, " del ", numberMap(13, 99, 0, words)) | hyphenedCode(digits) |
                                       dottedCode(digits, "punto")),
                              w - 1);
  // "Hotel 4*", "certificado A2P **.", "hotel ****,": a rating in stars.
  const Rule stars = weighted(
      starRating({"una estrella", "dos estrellas", "tres estrellas", "cuatro estrellas", "cinco estrellas"}), w - 1);
  const Rule signedClasses =
      weighted(optimize(negativeCardinal(n) | decimal(n, true) | fraction(n, true)), w) |
      weighted(optimize(telephone(n)), w) | weighted(optimize(ipAddress()), w + 0.1f) |
      weighted(optimize(handle()), w) | weighted(optimize(versionAfterWord(n) | raceTime(n, spans) | lawNumber(n)), w) |
      weighted(
          optimize(codeAfterWord(n) |
                   codeDigitsAfterWords(
                       {.cues = {"código", "códigos", "clave", "PIN", "contraseña"},
                        .links = {"de", "del", "secreto", "personal", "es", "PIN"},
                        .finals = {"es", "será", "sería"},
                        .barred = {"postal", "postales", "civil", "penal", "circulación", "comercio", "barras"}},
                       spellDigits(digitWords(), " "), digitsThenCapitals(n.plain, spellDigits(digitWords(), " ")))),
          w - 1) |
      weighted(degrees(n) | degreeSigns.afterDeterminer, w - 1) | weighted(compassPoints(), w) |
      weighted(dateWithPeriod, w - 1) | weighted(zeroLedCode(), w - 1) |
      weighted(partsAfterWords({"signatura", "signaturas", "cota"}, {"es", "de", "la", "el", "su"}, n.plain,
                               spellDigits(digitWords(), " "), "guion", "punto"),
               w - 1) |
      weighted(standardNumber({"ISO", "EN", "NF", "IEC", "CEI", "DIN", "UIT", "ASTM", "UNE", "UNE-EN", "NF-EN"},
                              n.plain, spellDigits(digitWords(), " ")),
               w - 1.5f) |
      weighted(optimize(ratioAfterWord(n) | markAfterWord(n) | copyOfEdition(n) | feetAfterWord(n) |
                        signalReportAfterWord() | inchesAfterWord(n) | gluedComparison(n) | dice(n)),
               w - 1) |
      // "zoom x10", "pack ×6": the sign glued before a count after a space is so many times, "por".
      weighted(nameToken((cross("x", "por ") | cross("\xC3\x97", "por ")) +
                         compose(nonZeroDigit() + repeat(digit(), 0, 2), n.plain)),
               w - 1) |
      // "± 2,5 puntos", "Ø 32 mm": a sign standing as a word.
      weighted(
          nameToken(cross("\xC2\xB1", "más menos") | cross("\xC3\x98", "diámetro") | cross("\xE2\x8C\x80", "diámetro")),
          w) |
      // "54,90 € + IVA", "90 min + 30 s": a plus sign after an amount or a number.
      weighted(insert(kAfterAmount) + nameToken(cross("+", "más")), w) |
      // "SPF 50+", "los 65+", "18+": a plus sign glued after a number is said after it.
      weighted(nameToken(compose(nonZeroDigit() + repeat(digit(), 0, 3), n.plain) + cross("+", " más")), w - 1) |
      // "Salto tándem + vídeo", "hotel + desayuno": spaced between two words it adds them (no
      // grade's "B+", no "C++", glued to what stands before them).
      weighted(nameToken(cross("+", "más")) + erase(plus(blank())) + insert(" ") +
                   nameToken((letter() | (accept("\xC3") + byteRange(0x80, 0xBF))) + star(wordChar())),
               w) |
      // Dearer than a telephone number with its country code.
      weighted(optimize(positiveNumber(n)), w + 0.5f) | weighted(optimize(weekdayAbbreviations()), w) |
      weighted(weekdayInitialsSpan(), w) | pairs | stars;
  return spanishSentence(
      {.classes = unionOf(classes),
       // Cheaper than the dash as a mark, also with the two joins it always has.
       .range = weighted(rangeDash() | comparisonSign(), 0.5f - 2 * TokenWeights{}.adjacent),
       .amounts = unionOf(amountClasses),
       .commonWordAmounts = weighted(optimize(measure(n, false, true)), w),
       .romans = weighted(optimize(romanOrdinal()), w),
       .afterSpace = signedClasses,
       .amountsAfterSpace =
           // "por km": only a mark may follow the unit ("por minuto" is a word).
       weighted(optimize(measure(n, true, false) | measure(n, true, true) | money(n, true) | perUnitWord() |
                         money(n, true, "más ", erase("+")) | money(n, true, "más menos ", erase("\xC2\xB1"))),
                w),
       // "01:03:10 – Preguntas": h:mm:ss opening a text is a place in a recording.
       .first = weighted(nameToken(spans.hoursMinutesSeconds) | degreeSigns.first, w - 1)});
}

// The values of the number classes' fields: words of letters, accented letters and spaces. A
// narrower loop than any byte keeps the verbalizer's states small.
const Rule& wordsValue() {
  static const Rule rule = optimize(star(letter() | byteRange(0x80, 0xBF) | accept("\xC3") | accept(" ")));
  return rule;
}

Rule verbalizerClasses() {
  const Rule v = wordsValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const Rule minus = optional(erase("negative:") + skipSpaces() + erase("\"-\"") + skipSpaces() + insert("menos "));
  const Rule one = accept("uno");
  const Rule un = compose(one, apocope());
  const Rule scaleEnd = endsInScale();
  // One with its sign ("menos un euro") is one too.
  const Rule signedOne = optional(accept("menos ") | accept("más ") | accept("más menos ")) + one;
  const Rule agreeing = optimize(difference(difference(wordsValue(), signedOne), scaleEnd));

  // "1 mil millones" is "mil millones".
  const Rule oneBeforeMil = verbalizeField("integer_part", erase("uno"));
  // Decimals: "uno coma cinco", "un millón", "dos coma cinco millones", "uno coma cero un
  // millones" (the scale word is a noun the last word agrees with).
  const Rule decimalBody =
      minus +
      ((verbalizeField("integer_part", v) + insert(" coma ") + verbalizeField("fractional_part", v)) |
       (verbalizeField("integer_part", v) + insert(" coma ") + verbalizeField("fractional_part", compose(v, apocope())) +
        insert(" ") + verbalizeField("quantity", v)) |
       (verbalizeField("integer_part", compose(difference(v, one), apocope())) + insert(" ") + verbalizeField("quantity", v)) |
       (oneBeforeMil + verbalizeField("quantity", accept("mil") + optional(accept(" ") + v))) |
       (verbalizeField("integer_part", cross("uno", "un")) + insert(" ") + verbalizeField("quantity", difference(v, accept("mil") + optional(accept(" ") + v))))) +
      marker;
  // "veintiún quintos", "un cuarto", "uno sobre ciento uno"; half without a numerator in measures.
  const Rule fractionWords = (optional(verbalizeField("numerator", compose(v, apocope())) + insert(" ")) +
                              verbalizeField("denominator", difference(v, (accept("sobre ") + v) | accept("un medio")))) |
                             (verbalizeField("numerator", v) + insert(" ") +
                              verbalizeField("denominator", accept("sobre ") + v));
  const Rule fractionBody = minus + optional(verbalizeField("integer_part", v) + insert(" y ")) +
                            (fractionWords | verbalizeField("denominator", accept("un medio")));

  // Money: the amount, then the currency, then the cents: "un euro", "doscientas libras", "dos
  // millones de euros", "cinco euros diez céntimos". The amount is read before the currency,
  // so its agreement is guessed and the currency must then fit the guess; the cents' unit only
  // depends on the kind of minor unit, so the amounts are not copied for every currency.
  const Rule marker2 = verbalizeField("currency_min", epsilon());
  std::vector<std::pair<std::string, std::string>> minorKinds;  // ("céntimo", "céntimos")
  for (const Currency& c : currencies()) {
    const std::pair<std::string, std::string> kind(c.minorOne, c.minorMany);
    if (std::find(minorKinds.begin(), minorKinds.end(), kind) == minorKinds.end()) minorKinds.push_back(kind);
  }
  // The currency_maj field of the currencies that `fits`, written as their name (or erased).
  enum class Name { Singular, Plural, Silent };
  const auto currencyName = [&](const std::function<bool(const Currency&)>& fits, Name name) {
    Pairs names;
    for (const Currency& c : currencies()) {
      if (!fits(c)) continue;
      names.emplace_back(currencyId(c), name == Name::Singular ? c.one : name == Name::Plural ? c.many : "");
    }
    return names.empty() ? Rule() : verbalizeField("currency_maj", stringMap(names));
  };
  const auto sameKind = [](const Currency& c, const std::pair<std::string, std::string>& kind) {
    return kind.first == c.minorOne;
  };
  const auto anyCurrency = [](const Currency&) { return true; };
  const Rule plural = currencyName(anyCurrency, Name::Plural);
  const Rule centsAmount = (verbalizeField("fractional_part", un)) |
                           verbalizeField("fractional_part", compose(difference(wordsValue(), one), apocope()));
  std::vector<Rule> moneyBodies, pluralsWithCents;
  for (const bool fem : {false, true}) {
    const auto ofGender = [&](const Currency& c) { return c.feminine == fem; };
    const Rule oneAmount = verbalizeField("integer_part", compose(signedOne, fem ? feminineOne() : apocope()));
    const Rule manyAmount = verbalizeField("integer_part", compose(agreeing, fem ? feminine() : apocope()));
    // The amount agrees with the currency's gender; the cents' unit is the currency's own.
    std::vector<Rule> singulars, plurals;
    for (const auto& kind : minorKinds) {
      const auto fits = [&](const Currency& c) { return c.feminine == fem && sameKind(c, kind); };
      if (std::none_of(currencies().begin(), currencies().end(), fits)) continue;
      const Rule cents = optional(insert(" ") +
                                  ((verbalizeField("fractional_part", un) + insert(" " + kind.first) + marker2) |
                                   (verbalizeField("fractional_part", compose(difference(wordsValue(), one), apocope())) +
                                    insert(" " + kind.second) + marker2)));
      singulars.push_back(currencyName(fits, Name::Singular) + cents);
      plurals.push_back(currencyName(fits, Name::Plural) + cents);
    }
    moneyBodies.push_back(oneAmount + insert(" ") + optimize(unionOf(singulars)));
    moneyBodies.push_back(manyAmount + insert(" ") + optimize(unionOf(plurals)));
    pluralsWithCents.insert(pluralsWithCents.end(), plurals.begin(), plurals.end());
    // Four decimals or more are read as a decimal: "uno coma dos tres cuatro cinco euros".
    const Rule gendered = currencyName(ofGender, Name::Plural);
    const Rule decimalAmount = verbalizeField("integer_part", fem ? compose(v, feminine()) : v) + insert(" coma ") +
                               verbalizeField("fractional_part", compose(v, fem ? feminineOne() : apocope()));
    moneyBodies.push_back(decimalAmount + insert(" ") + gendered);
    // "cinco mil dólares", "doscientas mil libras".
    moneyBodies.push_back(verbalizeField("integer_part", compose(difference(v, one), fem ? feminine() : apocope())) +
                          insert(" ") + verbalizeField("quantity", accept("mil")) + insert(" ") + gendered);
    moneyBodies.push_back(oneBeforeMil + verbalizeField("quantity", accept("mil")) + insert(" ") + gendered);
  }
  for (const auto& kind : minorKinds) {
    // "$0,50": cents alone.
    const auto fits = [&](const Currency& c) { return sameKind(c, kind); };
    moneyBodies.push_back(((verbalizeField("fractional_part", un) + insert(" " + kind.first)) |
                           (verbalizeField("fractional_part", compose(difference(wordsValue(), one), apocope())) +
                            insert(" " + kind.second))) +
                          marker2 + currencyName(fits, Name::Silent));
  }
  // "dos millones de euros", "uno coma cinco millones de euros".
  const Rule milScale = accept("mil ") + v;
  const Rule ofScale = insert(" ") + verbalizeField("quantity", difference(difference(wordsValue(), accept("mil")), milScale)) +
                       insert(" de ");
  // "dos millones de dólares cincuenta centavos": cents after round millions too.
  moneyBodies.push_back(verbalizeField("integer_part", compose(v, scaleEnd)) + insert(" de ") + optimize(unionOf(pluralsWithCents)));
  moneyBodies.push_back(verbalizeField("integer_part", compose(v, apocope())) + ofScale + plural);
  moneyBodies.push_back(verbalizeField("integer_part", compose(difference(v, one), apocope())) + insert(" ") +
                        verbalizeField("quantity", milScale) + insert(" de ") + plural);
  moneyBodies.push_back(oneBeforeMil + verbalizeField("quantity", milScale) + insert(" de ") + plural);
  moneyBodies.push_back(verbalizeField("integer_part", v) + insert(" coma ") + verbalizeField("fractional_part", v) +
                        insert(" ") + verbalizeField("quantity", accept("mil")) + insert(" ") + plural);
  moneyBodies.push_back(verbalizeField("integer_part", v) + insert(" coma ") +
                        verbalizeField("fractional_part", compose(v, apocope())) + ofScale + plural);
  // "dos coma cinco mil millones de dólares".
  moneyBodies.push_back(verbalizeField("integer_part", v) + insert(" coma ") + verbalizeField("fractional_part", v) +
                        insert(" ") + verbalizeField("quantity", milScale) + insert(" de ") + plural);

  // Measures: "un kilómetro", "una hora", "veintiún kilómetros", "doscientas toneladas",
  // "una coma cinco horas", "tres y tres quintos de metro", "medio milímetro".
  std::vector<Rule> measureBodies;
  for (const bool fem : {false, true}) {
    Pairs singular;
    std::vector<Rule> plural;
    for (const Unit& u : units()) {
      // A percentage and a per mille do not agree ("el uno por ciento", "el uno por mil").
      if (u.feminine != fem || std::string_view(u.key).find('%') != std::string_view::npos ||
          std::string_view(u.key) == "\xE2\x80\xB0")
        continue;
      if (std::find_if(singular.begin(), singular.end(), [&](const auto& p) { return p.first == u.many; }) != singular.end()) continue;
      singular.emplace_back(u.many, u.one);
      plural.push_back(accept(u.many));
    }
    // "kilogramos por metro cuadrado": the first unit agrees, the one after "por" is said once.
    Pairs perNames;
    for (const auto& entry : perUnitNames()) {
      const std::string& one = entry.second;
      if (std::find_if(perNames.begin(), perNames.end(), [&](const auto& p) { return p.first == one; }) == perNames.end())
        perNames.emplace_back(one, one);
    }
    Pairs perCounted;
    for (const Unit& u : units()) {
      if (isPerUnit(u.key) && std::find_if(perCounted.begin(), perCounted.end(), [&](const auto& p) { return p.first == u.many; }) == perCounted.end())
        perCounted.emplace_back(u.many, u.many);
    }
    const Rule perTail = optional(accept(" por ") + (stringMap(perNames) | (plus(nonSpace() | accept(" ")) + accept(" ") + stringMap(perCounted))));
    const Rule singularUnit = verbalizeField("units", stringMap(singular) + perTail);
    const Rule pluralUnit = verbalizeField("units", unionOf(plural) + perTail);
    // The sign said before one: "menos un grado", "más menos un milímetro".
    const Rule minusWord = optional(accept("menos ") | accept("más ") | accept("más menos "));
    const Rule comma = star(nonSpace() | accept(" ")) + accept(" coma ") + star(nonSpace() | accept(" "));
    const Rule whole = difference(difference(difference(wordsValue(), minusWord + one), comma), scaleEnd);
    // "doscientos millones de toneladas".
    measureBodies.push_back(verbalizeField("quantity", compose(v, scaleEnd)) + insert(" de ") + pluralUnit);
    measureBodies.push_back(verbalizeField("quantity", minusWord + compose(one, fem ? feminineOne() : apocope())) +
                            insert(" ") + singularUnit);
    measureBodies.push_back(verbalizeField("quantity", compose(whole, fem ? feminine() : apocope())) + insert(" ") +
                            pluralUnit);
    measureBodies.push_back(verbalizeField("quantity", compose(comma, decimalBefore(fem))) + insert(" ") + pluralUnit);
    // A fraction of a unit: the whole part agrees with it as before "coma"; half a unit alone is
    // "medio" or "media".
    const Rule half = accept("un medio");
    const Rule wholePart = verbalizeField("integer_part", fem ? compose(v, feminine()) : v) + insert(" y ");
    measureBodies.push_back(optional(wholePart) + fractionWords + insert(" de ") + singularUnit);
    measureBodies.push_back(wholePart + verbalizeField("denominator", half) + insert(" de ") + singularUnit);
    measureBodies.push_back(verbalizeField("denominator", cross("un medio", fem ? "media" : "medio")) + insert(" ") +
                            singularUnit);
  }

  // "el uno por ciento": a percentage does not agree; its decimals read as other decimals do.
  const Rule percentUnit =
      verbalizeField("units", accept("por ciento") | accept("por mil") | accept("por ciento de materia grasa") |
                              accept("por ciento en volumen"));
  measureBodies.push_back(verbalizeField("quantity", v) + insert(" ") + percentUnit);
  measureBodies.push_back(optional(verbalizeField("integer_part", v) + insert(" y ")) +
                          (fractionWords | verbalizeField("denominator", accept("un medio"))) + insert(" ") + percentUnit);

  // Ordinals in the form the classifier marked: "vigesimoprimera", "primeros", "tercer".
  const Rule wordEnd = star(nonSpace());
  const Rule feminineWord = (wordEnd + cross("o", "a")) | difference(plus(nonSpace()), wordEnd + accept("o"));
  const Rule pluralWord = plus(nonSpace()) + insert("s");
  const auto eachWord = [](const Rule& word) { return word + star(accept(" ") + word); };
  const Rule shortLast = optional(star(nonSpace() | accept(" ")) + accept(" ")) +
                         ((wordEnd + (cross("primero", "primer") | cross("tercero", "tercer"))) |
                          difference(plus(nonSpace()), wordEnd + (accept("primero") | accept("tercero"))));
  const auto form = [&](const char* name, const Rule& words) {
    return verbalizeField("integer", compose(v, words)) + verbalizeField("morphosyntactic_features", erase(name));
  };
  const Rule ordinalBody = (verbalizeField("integer", v) | form("a", eachWord(feminineWord)) |
                            form("os", eachWord(pluralWord)) |
                            form("as", compose(eachWord(feminineWord), eachWord(pluralWord))) |
                            form("er", shortLast)) +
                           marker;

  const Rule dateBody = (verbalizeField("month", v) + insert(" de ") + verbalizeField("year", v) + marker) |
                        (verbalizeField("day", v) + insert(" de ") + verbalizeField("month", v) +
                         optional(insert(" de ") + verbalizeField("year", v)) + marker) |
                        (verbalizeField("year", v) + insert(" ") + verbalizeField("era", v) + marker) |
                        (verbalizeField("century", v) + optional(insert(" ") + verbalizeField("era", v)) + marker);
  // With seconds, minutes and seconds are counted: "un minuto", "veintiún segundos".
  const auto counted = [&](const char* name, const char* singular, const char* plural) {
    return (verbalizeField(name, compose(one, apocope())) + insert(singular)) |
           (verbalizeField(name, compose(difference(v, one), apocope())) + insert(plural));
  };
  const Rule timeBody = verbalizeField("hours", v) +
                        optional(insert(" y ") + (verbalizeField("minutes", v) |
                                                  (counted("minutes", " minuto", " minutos") + insert(" y ") +
                                                   counted("seconds", " segundo", " segundos")))) +
                        optional(insert(" ") + verbalizeField("suffix", v)) +
                        optional(insert(" ") + verbalizeField("zone", v)) + marker;
  const Rule withComma = star(nonSpace() | accept(" ")) + accept(" coma ") + star(nonSpace() | accept(" "));
  return unionOf({
      // Before a noun of the marked gender: "un libro", "doscientas páginas".
      verbalizeBlock("cardinal", (minus + verbalizeField("integer", v)) |
                                     (((verbalizeField("integer", compose(v, apocope())) +
                                        verbalizeField("morphosyntactic_features", erase("m"))) |
                                       (verbalizeField("integer", compose(difference(v, withComma), feminine()) |
                                                                      compose(v, decimalBefore(true))) +
                                        verbalizeField("morphosyntactic_features", erase("f")))) +
                                      marker)),
      verbalizeBlock("ordinal", ordinalBody),
      verbalizeBlock("decimal", decimalBody),
      verbalizeBlock("fraction", fractionBody),
      verbalizeBlock("money", unionOf(moneyBodies)),
      verbalizeBlock("measure", unionOf(measureBodies) + marker),
      verbalizeBlock("date", dateBody),
      verbalizeBlock("time", timeBody),
      verbalizeBlock("telephone", joinedFields(" ")),
      verbalizeBlock("electronic", joinedFields(" ")),
  });
}

}  // namespace

std::vector<Archive> buildSpanish() {
  return {{"es_classify.fst", builder::finish(classifier())},
          {"es_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))}};
}

}  // namespace normwright::grammar::compiler
