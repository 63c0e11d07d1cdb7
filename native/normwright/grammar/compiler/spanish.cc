// Spanish grammars: the classifier reads numbers, ordinals, fractions, dates, times, money,
// measures, telephone numbers, e-mail addresses and URLs and common abbreviations; the verbalizer
// lays the tagged fields out as Spanish words.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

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

// A whole number as written: plain digits or grouped ones; leading zeros read as "cero" each.
Rule wholeNumber() {
  const Rule n = number(kPlain);
  const Rule plain = compose(noLeadingZero() | thousandsGrouped(), n);
  const Rule zeros = cross("0", "cero") + star(insert(" ") + cross("0", "cero"));
  return optimize(plain | (zeros + optional(insert(" ") + compose(noLeadingZero(), n))));
}

// The digits after a decimal mark, read two by two: "25300" veinticinco treinta cero, "05" cero cinco.
Rule fractionDigits() {
  const Rule pair = numberMap(10, 99, 0, words) | numberMap(0, 9, 2, [](uint64_t v) {
                      return cat("cero ", kUnits[v]);
                    });
  const Rule single = numberMap(0, 9, 0, words);
  return optimize(star(pair + insert(" ")) + (pair | single));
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
  Rule amount = optimize(compose(compose(upTo18Digits(), noLeadingZero() | thousandsGrouped() | accept("0")), plain));
  Rule fraction = fractionDigits();
};

// --- classes -------------------------------------------------------------------------------------

const Rule kMinus = erase("-") + insert("negative: \"-\" ");

Rule cardinal(const Numbers& n) {
  // "1.5": a dot that cannot group thousands reads "punto" rather than being left between numbers.
  const Rule dotFraction = difference(plus(digit()), repeat(digit(), 3, 3));
  const Rule dotted = compose(noLeadingZero() | accept("0"), n.plain) + cross(".", " punto ") +
                      compose(dotFraction, n.fraction);
  // A digit run no reading covers (more than 24 digits) is said digit by digit.
  const Rule spelled = weighted(compose(plus(digit()), spellDigits(digitWords(), " ")), 1);
  return classToken("cardinal", field("integer", n.plain | dotted | spelled), false);
}

Rule negativeCardinal(const Numbers& n) {
  return classToken("cardinal", kMinus + field("integer", n.plain), false);
}

// A scale word written after a number: "2,5 millones".
Rule quantity() {
  std::vector<Rule> q;
  for (const char* w : {"mil", "millón", "millones", "mil millones", "billón", "billones", "trillón", "trillones"}) {
    q.push_back(accept(w));
  }
  return erase(" ") + field("quantity", unionOf(q));
}

// "3,14": integer part, fractional part.
Rule decimalNumber(const Numbers& n, const Rule& integer) {
  return field("integer_part", integer) + insert(" ") + field("fractional_part", erase(",") + n.fraction);
}

Rule decimal(const Numbers& n, bool negative) {
  const Rule sign = negative ? kMinus : epsilon();
  const Rule plain = sign + decimalNumber(n, n.amount);
  // "1 millón", "2,5 millones", "1 000 millones".
  const Rule withQuantity = sign + (field("integer_part", n.amount) | decimalNumber(n, n.amount)) + insert(" ") + quantity();
  return classToken("decimal", optimize(plain | withQuantity), true);
}

// Ordinal words of 1..999 (masculine); 1000 is "milésimo".
std::string ordinalWords(uint64_t n) {
  static const std::array<const char*, 10> kUnitsOrd = {"", "primero", "segundo", "tercero", "cuarto",
                                                        "quinto", "sexto", "séptimo", "octavo", "noveno"};
  static const std::array<const char*, 10> kTensOrd = {"", "décimo", "vigésimo", "trigésimo", "cuadragésimo",
                                                       "quincuagésimo", "sexagésimo", "septuagésimo",
                                                       "octogésimo", "nonagésimo"};
  static const std::array<const char*, 10> kTeens = {"décimo", "undécimo", "duodécimo", "decimotercero",
                                                     "decimocuarto", "decimoquinto", "decimosexto",
                                                     "decimoséptimo", "decimoctavo", "decimonoveno"};
  static const std::array<const char*, 10> kHundredsOrd = {
      "", "centésimo", "ducentésimo", "tricentésimo", "cuadringentésimo", "quingentésimo",
      "sexcentésimo", "septingentésimo", "octingentésimo", "noningentésimo"};
  if (n == 1000) return "milésimo";
  std::string out = kHundredsOrd[n / 100];
  const uint64_t r = n % 100;
  std::string rest;
  if (r >= 10 && r < 20) {
    rest = kTeens[r - 10];
  } else if (r > 0) {
    rest = kTensOrd[r / 10];
    if (r % 10) rest += (rest.empty() ? "" : " ") + std::string(kUnitsOrd[r % 10]);
  }
  if (!rest.empty()) out += (out.empty() ? "" : " ") + rest;
  return out;
}

// "vigésimo primero" to "vigésima primera"; to "vigésimos primeros"; to "vigésimo primer".
std::string feminineOrdinal(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 'o' && (i + 1 == s.size() || s[i + 1] == ' ')) s[i] = 'a';
  }
  return s;
}
std::string pluralOrdinal(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (i + 1 == s.size() || s[i + 1] == ' ') out += 's';
  }
  return out;
}
std::string shortOrdinal(std::string s) {
  for (const char* full : {"primero", "tercero"}) {
    const std::string f(full);
    if (s.size() >= f.size() && s.compare(s.size() - f.size(), f.size(), f) == 0) s.pop_back();
  }
  return s;
}

Rule ordinal() {
  const Rule masculine = numberMap(1, 1000, 0, ordinalWords);
  const Rule masculinePlural = numberMap(1, 1000, 0, [](uint64_t v) { return pluralOrdinal(ordinalWords(v)); });
  const Rule femininePlural =
      numberMap(1, 1000, 0, [](uint64_t v) { return pluralOrdinal(feminineOrdinal(ordinalWords(v))); });
  const Rule feminine = numberMap(1, 1000, 0, [](uint64_t v) { return feminineOrdinal(ordinalWords(v)); });
  const Rule shortForm = numberMap(1, 1000, 0, [](uint64_t v) { return shortOrdinal(ordinalWords(v)); });
  const Rule dot = optional(accept("."));
  // º and ª (ordinal indicators), their superscript-letter forms ᵒ ᵃ, ᵉʳ; the degree sign is
  // left to measures.
  const Rule masculineMark = erase(dot + (accept("\xC2\xBA") | accept("\xE1\xB5\x92") | accept("o") |
                                          accept("ro") | accept("do") | accept("to") | accept("mo") |
                                          accept("vo") | accept("no")));
  const Rule feminineMark = erase(dot + (accept("\xC2\xAA") | accept("\xE1\xB5\x83") | accept("a") | accept("ra") | accept("era") | accept("da") |
                                         accept("ta") | accept("ma") | accept("va") | accept("na")));
  const Rule shortMark = erase(dot + (accept("er") | accept("\xE1\xB5\x89\xCA\xB3")));
  const Rule superS = accept("\xCB\xA2");
  const Rule masculinePluralMark = erase(dot + (accept("os") | (accept("\xE1\xB5\x92") + superS) |
                                                (accept("\xC2\xBA") + (accept("s") | superS))));
  const Rule femininePluralMark = erase(dot + (accept("as") | (accept("\xE1\xB5\x83") + superS) |
                                               (accept("\xC2\xAA") + (accept("s") | superS))));
  const Rule body = (masculine + masculineMark) | (feminine + feminineMark) | (shortForm + shortMark) |
                    (masculinePlural + masculinePluralMark) | (femininePlural + femininePluralMark);
  return classToken("ordinal", field("integer", optimize(body)), false);
}

// Denominators: "medio", "tercio", ..., "décimo", then "onceavo" and so on; plural with "s".
std::string denominatorWord(uint64_t d) {
  static const std::array<const char*, 11> kSmall = {"", "", "medio", "tercio", "cuarto", "quinto",
                                                     "sexto", "séptimo", "octavo", "noveno", "décimo"};
  if (d <= 10) return kSmall[d];
  if (d == 100) return "centésimo";
  if (d == 1000) return "milésimo";
  std::string w = below1000(d, kPlain);
  const auto endsWith = [&](std::string_view e) { return w.size() >= e.size() && w.compare(w.size() - e.size(), e.size(), e) == 0; };
  if (endsWith("uno")) w.replace(w.size() - 3, 3, "un");
  else if (endsWith("dós")) w.replace(w.size() - 3, 3, "dos");
  else if (endsWith("trés")) w.replace(w.size() - 4, 4, "tres");
  else if (endsWith("séis")) w.replace(w.size() - 4, 4, "seis");
  if (endsWith("a")) w.pop_back();  // "treinta" treintavo
  return w + "avo";
}

Rule fraction(const Numbers& n, bool negative) {
  const Rule denominatorDigits = nonZeroDigit() + repeat(digit(), 0, 3);
  const Rule one = numberMap(2, 1000, 0, [](uint64_t d) { return cat("un ", denominatorWord(d)); });
  const Rule many = numberMap(2, 1000, 0, [](uint64_t d) { return denominatorWord(d) + "s"; });
  const Rule numeratorMany = compose(compose(upTo18Digits(), difference(noLeadingZero(), accept("1"))), n.plain);
  const Rule simple = (erase("1/") + field("denominator", compose(denominatorDigits, one))) |
                      (field("numerator", numeratorMany) + erase("/") + insert(" ") +
                       field("denominator", compose(denominatorDigits, many)));
  // ½, ⅓, ¼ ... written as one character.
  const Rule vulgar = stringMap({{"\xC2\xBD", "denominator: \"un medio\""},
                                 {"\xC2\xBC", "denominator: \"un cuarto\""},
                                 {"\xC2\xBE", "numerator: \"tres\" denominator: \"cuartos\""},
                                 {"\xE2\x85\x93", "denominator: \"un tercio\""},
                                 {"\xE2\x85\x94", "numerator: \"dos\" denominator: \"tercios\""},
                                 {"\xE2\x85\x95", "denominator: \"un quinto\""},
                                 {"\xE2\x85\x99", "denominator: \"un sexto\""},
                                 {"\xE2\x85\x9B", "denominator: \"un octavo\""},
                                 {"\xE2\x85\x9C", "numerator: \"tres\" denominator: \"octavos\""}});
  const Rule integer = field("integer_part", compose(compose(upTo18Digits(), noLeadingZero()), n.plain));
  const Rule mixed = (integer + erase(" ") + insert(" ") + simple) |
                     (integer + erase(optional(accept(" "))) + insert(" ") + vulgar) | vulgar;
  const Rule sign = negative ? kMinus : epsilon();
  return classToken("fraction", optimize(sign + (simple | mixed)), false);
}

const std::array<const char*, 12> kMonths = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                             "agosto", "septiembre", "octubre", "noviembre", "diciembre"};

std::string dayWord(uint64_t d) { return d == 1 ? "primero" : words(d); }

Rule date(const Numbers& n) {
  const Rule day = field("day", numberMap(1, 31, 0, dayWord) | numberMap(1, 9, 2, dayWord));
  const Rule monthNumber = field("month", numberMap(1, 12, 0, [](uint64_t m) { return kMonths[m - 1]; }) |
                                              numberMap(1, 9, 2, [](uint64_t m) { return kMonths[m - 1]; }));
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
  std::vector<Rule> eras;
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"a. c.", "antes de cristo"}, {"a.c.", "antes de cristo"}, {"a. C.", "antes de cristo"},
           {"a.C.", "antes de cristo"}, {"a. de C.", "antes de cristo"}, {"d. c.", "después de cristo"},
           {"d.c.", "después de cristo"}, {"d. C.", "después de cristo"}, {"d.C.", "después de cristo"},
           {"d. de C.", "después de cristo"}, {"a. n. e.", "antes de nuestra era"},
           {"n. e.", "de nuestra era"}}) {
    eras.push_back(cross(written, spoken));
  }
  const Rule era = erase(" ") + field("era", unionOf(eras));
  const Rule sep = erase(anyOf("/-."));
  const Rule deWord = erase(" de ");
  std::vector<Rule> forms;
  // 10/10/1989, 10-10-1989, 10.10.1989 (day first).
  forms.push_back(day + sep + insert(" ") + monthNumber + sep + insert(" ") + year);
  // 12/2020: month and year.
  forms.push_back(monthNumber + erase("/") + insert(" ") +
                  field("year", compose(nonZeroDigit() + repeat(digit(), 3, 3), n.plain)));
  // 5 marzo 2020, 5 ene. 2020.
  forms.push_back(day + erase(" ") + insert(" ") + anyMonthName + erase(" ") + insert(" ") + year);
  // 1 de marzo [de 2020].
  forms.push_back(day + deWord + insert(" ") + monthName + optional(deWord + insert(" ") + year));
  // 10.000 a. c., 300 d. C.
  const Rule eraYear = field("year", compose(noLeadingZero() | groupedDigits("."), n.plain));
  forms.push_back(eraYear + insert(" ") + era);
  // 1989-10-10: written year first, read day first (the verbalizer takes the fields in that order).
  // 2023/12/31 too, with the same mark twice.
  std::vector<Rule> isoForms;
  for (const char* mark : {"-", "/", "."}) {
    isoForms.push_back(compose(repeat(digit(), 4, 4) + accept(mark) + repeat(digit(), 1, 2) + accept(mark) +
                                   repeat(digit(), 1, 2),
                               year + erase(mark) + insert(" ") + monthNumber + erase(mark) + insert(" ") + day));
  }
  const Rule iso = unionOf(isoForms);
  return classToken("date", optimize(unionOf(forms)), true) | classToken("date", optimize(iso), false);
}

Rule timeOfDay(const Numbers& n) {
  const auto hourWord = [](uint64_t h) { return h == 0 ? std::string("cero") : below100(h, kFeminine); };
  const Rule hours = field("hours", numberMap(0, 24, 0, hourWord) | numberMap(0, 9, 2, hourWord));
  // Minutes read as numbers, "y cincuenta" rather than "menos diez", so "y quince", not "y cuarto".
  const Rule minutes = numberMap(1, 59, 2, [](uint64_t m) { return below100(m, kPlain); });
  const Rule seconds = numberMap(1, 59, 2, [](uint64_t s) { return below100(s, kPlain); });
  const Rule hm = hours + (erase(":00") | (erase(":") + insert(" ") + field("minutes", minutes)));
  const Rule hms = hours + erase(":") + insert(" ") +
                   field("minutes", numberMap(0, 59, 2, [](uint64_t m) { return words(m); })) + erase(":") +
                   insert(" ") + field("seconds", seconds);
  std::vector<Rule> halves;
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"am", "a m"}, {"a.m.", "a m"}, {"a. m.", "a m"}, {"a.m", "a m"},
           {"pm", "p m"}, {"p.m.", "p m"}, {"p. m.", "p m"}, {"p.m", "p m"}}) {
    for (const auto& v : caseVariants(written)) halves.push_back(cross(v, spoken));
  }
  const Rule suffix = erase(optional(accept(" "))) + insert(" ") + field("suffix", unionOf(halves));
  std::vector<Rule> zones;
  for (const char* z : {"utc", "gmt", "cet", "cest", "est", "edt", "pst", "pdt", "cst", "cdt", "mst", "art"}) {
    for (const auto& v : caseVariants(z)) zones.push_back(cross(v, spacedLetters(z)));
  }
  const Rule offset = erase(optional(accept(" "))) + insert(" ") +
                      (cross("+", "más ") | cross("-", "menos ")) + compose(nonZeroDigit() + optional(digit()), n.plain);
  const Rule zone = erase(" ") + insert(" ") + field("zone", unionOf(zones) + optional(offset));
  const Rule hoursWord = erase(" ") + insert(" ") +
                         field("suffix", cross("h", "horas") | cross("hs", "horas") | cross("hrs", "horas") |
                                             cross("horas", "horas"));
  // "13.30 h": a dot between hours and minutes only with the hours word after them.
  const Rule dotted = hours + (erase(".00") | (erase(".") + insert(" ") + field("minutes", minutes))) + hoursWord;
  const Rule body = ((hm | hms) + optional(suffix | hoursWord) + optional(zone)) | dotted;
  // "5 pm": an hour alone with its half of the day.
  const Rule bareHour = field("hours", numberMap(1, 12, 0, hourWord)) + suffix;
  return classToken("time", optimize(body | bareHour), true);
}

struct Currency {
  std::vector<std::string> written;  // signs and codes
  const char* one;                   // "euro"
  const char* many;                  // "euros"
  bool feminine;
  const char* minorOne;              // "" when the currency has no minor unit read here
  const char* minorMany;
};

const std::vector<Currency>& currencies() {
  static const std::vector<Currency> out = {
      {{"\xE2\x82\xAC", "eur"}, "euro", "euros", false, "céntimo", "céntimos"},
      {{"$", "usd", "us$", "US$", "u$s", "U$S"}, "dólar", "dólares", false, "centavo", "centavos"},
      {{"\xC2\xA3", "gbp"}, "libra", "libras", true, "penique", "peniques"},
      {{"\xC2\xA5", "jpy"}, "yen", "yenes", false, "", ""},
      {{"\xE2\x82\xA9", "krw"}, "won", "wones", false, "", ""},
      {{"\xE2\x82\xB9", "inr"}, "rupia", "rupias", true, "", ""},
      {{"cny"}, "yuan", "yuanes", false, "", ""},
      {{"\xE2\x82\xBD", "rub"}, "rublo", "rublos", false, "", ""},
      {{"chf"}, "franco suizo", "francos suizos", false, "céntimo", "céntimos"},
      {{"cad"}, "dólar canadiense", "dólares canadienses", false, "centavo", "centavos"},
      {{"aud"}, "dólar australiano", "dólares australianos", false, "centavo", "centavos"},
      {{"gtq"}, "quetzal", "quetzales", false, "centavo", "centavos"},
      {{"mxn"}, "peso mexicano", "pesos mexicanos", false, "centavo", "centavos"},
      {{"ars"}, "peso argentino", "pesos argentinos", false, "centavo", "centavos"},
      {{"clp"}, "peso chileno", "pesos chilenos", false, "centavo", "centavos"},
      {{"cop"}, "peso colombiano", "pesos colombianos", false, "centavo", "centavos"},
      {{"cup"}, "peso cubano", "pesos cubanos", false, "centavo", "centavos"},
      {{"dop"}, "peso dominicano", "pesos dominicanos", false, "centavo", "centavos"},
      {{"uyu"}, "peso uruguayo", "pesos uruguayos", false, "centésimo", "centésimos"},
      {{"php"}, "peso filipino", "pesos filipinos", false, "centavo", "centavos"},
      {{"pen", "S/"}, "sol", "soles", false, "céntimo", "céntimos"},
      {{"bob", "Bs"}, "boliviano", "bolivianos", false, "centavo", "centavos"},
      {{"VES", "vef"}, "bolívar", "bolívares", false, "céntimo", "céntimos"},  // "ves" is a word
      {{"pyg", "\xE2\x82\xB2"}, "guaraní", "guaraníes", false, "", ""},
      {{"crc", "\xE2\x82\xA1"}, "colón", "colones", false, "céntimo", "céntimos"},
      {{"hnl"}, "lempira", "lempiras", true, "centavo", "centavos"},
      {{"nio"}, "córdoba", "córdobas", false, "centavo", "centavos"},
      {{"pab"}, "balboa", "balboas", false, "centésimo", "centésimos"},
      {{"brl", "R$"}, "real", "reales", false, "centavo", "centavos"},
      {{"\xE2\x82\xB1"}, "peso", "pesos", false, "centavo", "centavos"},
      {{"RD$"}, "peso dominicano", "pesos dominicanos", false, "centavo", "centavos"},
      {{"C$"}, "córdoba", "córdobas", false, "centavo", "centavos"},
      {{"hkd"}, "dólar de hong kong", "dólares de hong kong", false, "centavo", "centavos"},
      {{"sgd"}, "dólar de singapur", "dólares de singapur", false, "centavo", "centavos"},
      {{"nzd"}, "dólar neozelandés", "dólares neozelandeses", false, "centavo", "centavos"},
      {{"twd"}, "nuevo dólar taiwanés", "nuevos dólares taiwaneses", false, "centavo", "centavos"},
      {{"sek"}, "corona sueca", "coronas suecas", true, "", ""},
      {{"nok"}, "corona noruega", "coronas noruegas", true, "", ""},
      {{"dkk"}, "corona danesa", "coronas danesas", true, "", ""},
      {{"czk"}, "corona checa", "coronas checas", true, "", ""},
      {{"kr"}, "corona", "coronas", true, "", ""},
      {{"pln", "z\xC5\x82"}, "esloti", "eslotis", false, "", ""},
      {{"huf"}, "forinto", "forintos", false, "", ""},
      {{"\xE2\x82\xBA"}, "lira turca", "liras turcas", true, "", ""},
      {{"\xE2\x82\xB4", "uah"}, "grivna", "grivnas", true, "", ""},
      {{"\xE2\x82\xAA", "ils"}, "nuevo séquel", "nuevos séqueles", false, "", ""},
      {{"\xE0\xB8\xBF", "thb"}, "baht", "bahts", false, "", ""},
      {{"\xE2\x82\xAB", "vnd"}, "dong", "dongs", false, "", ""},
      {{"\xE2\x82\xA6", "ngn"}, "naira", "nairas", false, "", ""},
      {{"zar"}, "rand", "rands", false, "", ""},
      {{"idr"}, "rupia indonesia", "rupias indonesias", true, "", ""},
      {{"egp"}, "libra egipcia", "libras egipcias", true, "", ""},
      {{"sar"}, "rial saudí", "riales saudíes", false, "", ""},
      {{"aed"}, "dírham", "dírhams", false, "", ""},
      {{"\xE2\x82\xBF", "btc"}, "bitcoin", "bitcoins", false, "", ""},
  };
  return out;
}

// Amount readings that end in a scale word take "de" before the currency: "dos millones de euros".
Rule endsInScale() {
  std::vector<Rule> scales;
  for (const char* s : {"millón", "millones", "billón", "billones", "trillón", "trillones"}) scales.push_back(accept(s));
  return optimize(star(anyByte()) + unionOf(scales));
}

// The classifier writes the currency (plural) where its sign stands, before or after the amount,
// and marks cents with an empty "currency_min"; the verbalizer reads the currency first and lays
// the amount out before it with the right agreement. So one amount grammar serves every currency.
Rule money(const Numbers& n) {
  // An amount may group thousands by one comma too ("$1,500", "$1,234.56"); a decimal amount
  // then never has three decimals.
  const Rule wholeIn = optimize(noLeadingZero() | thousandsGrouped() | groupedDigits(","));
  std::vector<Rule> majors;
  for (const Currency& c : currencies()) {
    std::vector<Rule> signs;
    for (const auto& w : c.written) {
      for (const auto& v : caseVariants(w)) signs.push_back(accept(v));
    }
    majors.push_back(erase(unionOf(signs)) + field("currency_maj", insert(c.many)));
  }
  const Rule major = optimize(unionOf(majors));
  const Rule amount = optimize(compose(compose(upTo18Digits(), wholeIn | accept("0")), n.plain));
  const Rule integer = field("integer_part", amount);
  const Rule noMinor = optional(erase((accept(",") | accept(".")) + accept("00")));
  const Rule cents = erase(accept(",") | accept(".")) +
                     field("fractional_part", numberMap(1, 99, 2, [](uint64_t v) { return below100(v, kPlain); })) +
                     insert(" currency_min: \"\"");
  const Rule decimalFraction = difference(plus(digit()), repeat(digit(), 2, 3));
  const Rule decimalAmount = integer + insert(" ") +
                             field("fractional_part", erase(",") + compose(decimalFraction, n.fraction));
  // "2,5 millones", "1 millón": a scale word after the amount.
  const Rule scaled = (integer | (integer + insert(" ") + field("fractional_part", erase(",") + n.fraction))) +
                      insert(" ") + quantity();
  // "0,50 €" is cents alone, never "cero euros con ...".
  const Rule wholeUnits = field("integer_part", compose(compose(upTo18Digits(), wholeIn), n.plain));
  const Rule amounts = optimize((integer + noMinor) | decimalAmount | (wholeUnits + insert(" ") + cents) |
                                (erase("0") + cents) | scaled);
  const Rule gap = erase(optional(accept(" "))) + insert(" ");
  const Rule body = (major + gap + amounts) | (amounts + gap + major);
  return classToken("money", optimize(body), false);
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
      {"mm", "milímetro", "milímetros"},     {"cm", "centímetro", "centímetros"},
      {"dm", "decímetro", "decímetros"},     {"m", "metro", "metros"},
      {"km", "kilómetro", "kilómetros"},     {"µm", "micrómetro", "micrómetros"},
      {"μm", "micrómetro", "micrómetros"},   {"nm", "nanómetro", "nanómetros"},
      {"mm²", "milímetro cuadrado", "milímetros cuadrados"},
      {"cm²", "centímetro cuadrado", "centímetros cuadrados"},
      {"m²", "metro cuadrado", "metros cuadrados"}, {"km²", "kilómetro cuadrado", "kilómetros cuadrados"},
      {"m2", "metro cuadrado", "metros cuadrados"}, {"km2", "kilómetro cuadrado", "kilómetros cuadrados"},
      {"cm³", "centímetro cúbico", "centímetros cúbicos"}, {"m³", "metro cúbico", "metros cúbicos"},
      {"m3", "metro cúbico", "metros cúbicos"}, {"cc", "centímetro cúbico", "centímetros cúbicos"},
      {"mg", "miligramo", "miligramos"},
      {"g", "gramo", "gramos"},              {"kg", "kilogramo", "kilogramos"},
      {"t", "tonelada", "toneladas", true},  {"lb", "libra", "libras", true},
      {"lbs", "libra", "libras", true},      {"oz", "onza", "onzas", true},
      {"ml", "mililitro", "mililitros"},     {"cl", "centilitro", "centilitros"},
      {"dl", "decilitro", "decilitros"},     {"l", "litro", "litros"},
      {"L", "litro", "litros"},              {"mL", "mililitro", "mililitros"},
      {"h", "hora", "horas", true},          {"hr", "hora", "horas", true},
      {"hrs", "hora", "horas", true},        {"min", "minuto", "minutos"},
      {"s", "segundo", "segundos"},          {"seg", "segundo", "segundos"},
      {"ms", "milisegundo", "milisegundos"}, {"km/h", "kilómetro por hora", "kilómetros por hora"},
      {"m/s", "metro por segundo", "metros por segundo"}, {"mph", "milla por hora", "millas por hora"},
      {"ft", "pie", "pies"},
      {"in", "pulgada", "pulgadas", true},   {"\xC2\xB0" "C", "grado celsius", "grados celsius"},
      {"\xC2\xB0" "F", "grado fahrenheit", "grados fahrenheit"}, {"\xC2\xB0", "grado", "grados"},
      {"\xC2\xBA" "C", "grado celsius", "grados celsius"},
      {"K", "kelvin", "kelvin"},             {"W", "vatio", "vatios"},
      {"kW", "kilovatio", "kilovatios"},     {"MW", "megavatio", "megavatios"},
      {"kWh", "kilovatio hora", "kilovatios hora"}, {"V", "voltio", "voltios"},
      {"mV", "milivoltio", "milivoltios"},   {"kV", "kilovoltio", "kilovoltios"},
      {"mA", "miliamperio", "miliamperios"}, {"Hz", "hercio", "hercios"},
      {"kHz", "kilohercio", "kilohercios"},  {"MHz", "megahercio", "megahercios"},
      {"GHz", "gigahercio", "gigahercios"},  {"KB", "kilobyte", "kilobytes"},
      {"kB", "kilobyte", "kilobytes"},       {"MB", "megabyte", "megabytes"},
      {"GB", "gigabyte", "gigabytes"},       {"TB", "terabyte", "terabytes"},
      {"Mb", "megabit", "megabits"},         {"Gb", "gigabit", "gigabits"},
      {"Mbps", "megabit por segundo", "megabits por segundo"},
      {"kcal", "kilocaloría", "kilocalorías", true}, {"cal", "caloría", "calorías", true},
      {"dB", "decibelio", "decibelios"},     {"Pa", "pascal", "pascales"},
      {"hPa", "hectopascal", "hectopascales"}, {"atm", "atmósfera", "atmósferas", true},
      {"bar", "bar", "bares"},               {"psi", "p s i", "p s i"},
      {"rpm", "revolución por minuto", "revoluciones por minuto", true},
      {"gr", "gramo", "gramos"},             {"grs", "gramo", "gramos"},
      {"kgs", "kilogramo", "kilogramos"},    {"lt", "litro", "litros"},
      {"lts", "litro", "litros"},            {"mts", "metro", "metros"},
      {"kms", "kilómetro", "kilómetros"},    {"µg", "microgramo", "microgramos"},
      {"mcg", "microgramo", "microgramos"},  {"mmHg", "milímetro de mercurio", "milímetros de mercurio"},
      {"\xCE\xA9", "ohmio", "ohmios"},         {"k\xCE\xA9", "kiloohmio", "kiloohmios"},
      {"J", "julio", "julios"},              {"kJ", "kilojulio", "kilojulios"},
      {"N", "newton", "newtons"},            {"Wh", "vatio hora", "vatios hora"},
      {"mAh", "miliamperio hora", "miliamperios hora"}, {"GW", "gigavatio", "gigavatios"},
      {"yd", "yarda", "yardas", true},       {"gal", "galón", "galones"},
      {"ppm", "parte por millón", "partes por millón", true}, {"\xC2\xBA" "F", "grado fahrenheit", "grados fahrenheit"},
      {"kbps", "kilobit por segundo", "kilobits por segundo"}, {"Gbps", "gigabit por segundo", "gigabits por segundo"},
      {"mg/dl", "miligramo por decilitro", "miligramos por decilitro"},
      {"m/s²", "metro por segundo al cuadrado", "metros por segundo al cuadrado"},
      {"%", "por ciento", "por ciento"},
  };
  return out;
}

// The quantity in its plain form and the unit in the plural: the verbalizer makes them agree.
Rule measure(const Numbers& n, bool negative) {
  const Rule sign = negative ? erase("-") + insert("menos ") : epsilon();
  const Rule decimalIn = n.amount + cross(",", " coma ") + n.fraction;
  const Rule quantity = field("quantity", sign + optimize(n.amount | decimalIn));
  std::vector<Rule> joined, spaced;
  for (const Unit& u : units()) {
    const std::string_view key(u.key);
    const Rule unit = field("units", erase(u.key) + insert(u.many));
    // Units of one letter are read only after a space ("3 h"), others may abut ("5km").
    const bool letter = key.size() == 1 && key.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == 0;
    (letter ? spaced : joined).push_back(unit);
  }
  const Rule body = quantity + insert(" ") +
                    ((erase(optional(accept(" "))) + unionOf(joined)) | (erase(" ") + unionOf(spaced)));
  return classToken("measure", optimize(body), true);
}

const std::vector<std::pair<char, std::string>>& symbolWords() {
  static const std::vector<std::pair<char, std::string>> out = {
      {'.', "punto"}, {'/', "barra"}, {':', "dos puntos"}, {'@', "arroba"}, {'-', "guion"},
      {'_', "guion bajo"}, {'?', "signo de interrogación"}, {'=', "igual"}, {'&', "y"},
      {'#', "numeral"}, {'%', "por ciento"}, {'~', "tilde"}, {'+', "más"}};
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
  if (withSymbols) {
    for (const auto& [c, w] : symbolWords()) pairs.emplace_back(std::string(1, c), w);
  }
  return stringMap(pairs);
}

Rule spellRun(const Rule& chars) { return chars + star(insert(" ") + chars); }

Rule electronic() {
  const Rule letterOrDigit = addressChar(false);
  const Rule dash = cross("-", "guion") | cross("_", "guion bajo");
  // A label is spelled out, except "com", which is read as a word.
  const Rule spelledLabel = spellRun(letterOrDigit | dash);
  const Rule com = cross("com", "com") | cross("Com", "com") | cross("COM", "com");
  const Rule label = optimize(compose(difference(inputSide(spelledLabel), inputSide(com)), spelledLabel) | com);
  const Rule dotWord = cross(".", " punto ");
  std::vector<Rule> tldForms;
  for (const char* t : {"com", "es", "org", "net", "edu", "gov", "gob", "mx", "ar", "co", "cl", "pe", "ve", "uy",
                        "de", "fr", "it", "uk", "io", "info", "eu", "us", "br", "ec", "bo", "py", "cr", "pa",
                        "do", "cu", "gt", "hn", "sv", "ni", "pt", "cat", "biz", "tv", "me", "ai", "app", "dev"}) {
    for (const auto& variant : caseVariants(t)) tldForms.push_back(compose(accept(variant), label));
  }
  const Rule tld = unionOf(tldForms);
  const Rule host = optimize(star(label + dotWord) + label);
  const Rule knownHost = optimize(plus(label + dotWord) + tld);
  const Rule pathChars = addressChar(true);
  const Rule path = cross("/", " barra") + star(insert(" ") + pathChars);
  const Rule protocol = field("protocol", (cross("https", "h t t p s") | cross("http", "h t t p")) +
                                              cross("://", " dos puntos barra barra"));
  const Rule www = cross("www.", "w w w punto ");
  const Rule url = (protocol + insert(" ") + field("domain", optional(www) + host + optional(path))) |
                   field("domain", www + host + optional(path)) |
                   field("domain", knownHost + optional(path));
  const Rule username = field("username", label + star(dotWord + label));
  const Rule email = username + insert(" ") + field("domain", cross("@", "arroba ") + knownHost);
  return classToken("electronic", optimize(url | email), true);
}

// "@jensen": a handle of two or more letters and digits, only after a space, so that marks
// around an @ in other text stay as they are.
Rule handle() {
  const Rule letters = addressChar(false);
  const Rule body = letters + plus(insert(" ") + letters);
  return classToken("electronic", field("domain", cross("@", "arroba ") + optimize(body)), true);
}

Rule telephone() {
  const Rule digits = spellDigits(digitWords(), " ");
  const auto group = [&](int lo, int hi) { return compose(repeat(digit(), lo, hi), digits); };
  const Rule sep = erase(anyOf("- .")) + insert(" ");
  const Rule country = field("country_code", (cross("+", "más ") + group(1, 3)) |
                                                  (erase("(") + cross("+", "más ") + group(1, 3) + erase(")")));
  const Rule area = erase("(") + group(2, 4) + erase(")") + erase(optional(accept(" "))) + insert(" ");
  // After a country code: groups of 1 to 4 digits, or one run of 6 to 12.
  const Rule groups = (optional(area) + group(1, 4) + plus(sep + group(1, 4))) | group(6, 12);
  const Rule withCountry = country + sep + field("number_part", groups);
  const Rule dash = erase("-") + insert(" ");
  const Rule usual = field("number_part", (optional(area) + group(3, 4) + sep + group(3, 4) + sep + group(4, 4)) |
                                              (area + group(3, 4) + sep + group(4, 4)) |
                                              (group(3, 3) + dash + group(4, 4)) |
                                              (group(3, 3) + dash + group(3, 3) + dash + group(3, 3)) |
                                              (group(1, 1) + dash + group(3, 3) + dash + group(3, 3) + dash +
                                               group(4, 4)));
  // Spanish nine-digit numbers grouped by two: "91 234 56 78", "612 34 56 78".
  const Rule pairSep = erase(anyOf("- ")) + insert(" ");
  const Rule national = field("number_part", ((group(2, 2) + pairSep + group(3, 3)) | (group(3, 3) + pairSep + group(2, 2))) + pairSep +
                                                 group(2, 2) + pairSep + group(2, 2));
  // "0-800-hermano": the service prefix read as a number, the word after it kept.
  const Rule service = field("number_part", cross("0", "cero") + erase("-") + insert(" ") +
                                                (cross("800", "ochocientos") | cross("900", "novecientos")) +
                                                cross("-", " ") + plus(difference(wordChar(), asciiPunctuation())));
  return classToken("telephone", optimize(withCountry | usual | national | service), true);
}

// An IP address: the first group two digits at a time, the others digit by digit.
Rule ipAddress(const Numbers& n) {
  const Rule digits = spellDigits(digitWords(), " ");
  const Rule octet = repeat(digit(), 1, 3);
  const Rule first = compose(octet, n.fraction);
  const Rule rest = cross(".", " punto ") + compose(octet, digits);
  return classToken("telephone", field("number_part", first + rest + rest + rest), true);
}

const std::vector<std::pair<std::string, std::string>>& abbreviations() {
  static const std::vector<std::pair<std::string, std::string>> out = {
      {"sr.", "señor"},           {"sra.", "señora"},         {"srta.", "señorita"},
      {"sres.", "señores"},       {"sras.", "señoras"},       {"dr.", "doctor"},
      {"dra.", "doctora"},        {"dres.", "doctores"},      {"lic.", "licenciado"},
      {"lcda.", "licenciada"},    {"lcdo.", "licenciado"},    {"ing.", "ingeniero"},
      {"arq.", "arquitecto"},     {"prof.", "profesor"},      {"profa.", "profesora"},
      {"gral.", "general"},       {"pdte.", "presidente"},
      {"sto.", "santo"},          {"sta.", "santa"},
      {"dña.", "doña"},           {"ud.", "usted"},           {"uds.", "ustedes"},
      {"vd.", "usted"},           {"vds.", "ustedes"},        {"pza.", "plaza"},
      {"av.", "avenida"},         {"avda.", "avenida"},       {"c/", "calle"},
      {"pº", "paseo"},            {"ctra.", "carretera"},     {"etc.", "etcétera"},
      {"pág.", "página"},         {"págs.", "páginas"},       {"núm.", "número"},
      {"nº", "número"},           {"n.º", "número"},          {"tel.", "teléfono"},
      {"tfno.", "teléfono"},      {"aprox.", "aproximadamente"}, {"dpto.", "departamento"},
      {"depto.", "departamento"}, {"cía.", "compañía"},       {"admón.", "administración"},
      {"p. ej.", "por ejemplo"},  {"p.ej.", "por ejemplo"},   {"ej.", "ejemplo"},
      {"vol.", "volumen"},        {"cap.", "capítulo"},       {"ee. uu.", "estados unidos"},
      {"ee.uu.", "estados unidos"}, {"EE. UU.", "estados unidos"}, {"EE.UU.", "estados unidos"},
      {"s.a.", "sociedad anónima"}, {"S.A.", "sociedad anónima"}, {"a.m.", "a m"},
      {"p.m.", "p m"},            {"vs.", "versus"},          {"máx.", "máximo"},
      {"mín.", "mínimo"},         {"izq.", "izquierda"},      {"dcha.", "derecha"},
      {"art.", "artículo"},       {"arts.", "artículos"},     {"col.", "colonia"},
      {"blvd.", "bulevar"},       {"mtro.", "maestro"},       {"mtra.", "maestra"},
      {"hnos.", "hermanos"},      {"fig.", "figura"},         {"tlf.", "teléfono"},
      {"c.p.", "código postal"},  {"C.P.", "código postal"},  {"a.C.", "antes de cristo"},
      {"d.C.", "después de cristo"}, {"sr", "señor"},         {"sra", "señora"},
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

// Marks in the classifier's output while it is built: the end of a class token, the start of one
// that begins with a digit, and two tokens written without a space between them. Bytes that
// UTF-8 text never holds, so no copied word is taken for a mark.
constexpr char kClassEnd[] = "\xFC";
constexpr char kStartsWithDigit[] = "\xFD";
constexpr char kJoined[] = "\xFE";

Rule markClasses(const Rule& classes) {
  const Rule starts = digit() + star(anyByte());
  return optimize(insert(kStartsWithDigit) + compose(starts, classes) + insert(kClassEnd)) |
         optimize(compose(difference(star(anyByte()), starts), classes) + insert(kClassEnd));
}

// A whole text as the shared sentence grammar reads it, except that a class token written right
// after another one does not begin with a digit: "25:00" is no number 2 before the time 5:00,
// "1/10000" no fraction 1/10 before 000.
Rule spanishSentence(const Rule& classes, const Rule& classesAfterSpace) {
  // The plain punctuation token reads a run of marks as one, so that the respacing does not part ">>".
  const Rule marked = sentence({.classes = markClasses(classes),
                                .classesAfterSpace = markClasses(classesAfterSpace),
                                .abut = insert(kJoined)});
  // Reads the marked output: drops the marks, writes a join as a space, refuses a class token
  // beginning with a digit right after another class token.
  const Rule plain = difference(anyByte(), anyOf("\xFC\xFD\xFE"));
  const Rule afterClass = erase(kClassEnd);
  const Rule joinAfterClass = afterClass + cross(kJoined, " ");
  const Rule step = plain | erase(kStartsWithDigit) | cross(kJoined, " ") | (afterClass + plain) |
                    (joinAfterClass + plain);
  const Rule filter = optimize(star(step) + optional(afterClass));
  return removeEpsilons(compose(marked, filter));
}

Rule classifier() {
  const Numbers n;
  const float w = 1.1f;
  std::vector<std::pair<const char*, Rule>> named = {
      {"cardinal", cardinal(n)},       {"decimal", decimal(n, false)}, {"ordinal", ordinal()},
      {"fraction", fraction(n, false)}, {"date", date(n)},             {"time", timeOfDay(n)},
      {"money", money(n)},             {"measure", measure(n, false)}, {"electronic", electronic()},
      {"whitelist", whitelist()}};
  if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) {  // where the states go, when a change bloats it
    for (const auto& [name, rule] : named) std::fprintf(stderr, "%s %zu\n", name, rule.numStates());
  }
  std::vector<Rule> classes;
  for (const auto& [name, rule] : named) classes.push_back(weighted(optimize(rule), w));
  // Telephone numbers and addresses begin only after a space: tokens may abut, and "1990-2000"
  // must not become the number 1 and the telephone number 990-2000. Four dotted groups are a
  // thousands-grouped number first, an address otherwise.
  const Rule signedClasses =
      weighted(optimize(negativeCardinal(n) | decimal(n, true) | fraction(n, true) | measure(n, true)), w) |
      weighted(optimize(telephone()), w) | weighted(optimize(ipAddress(n)), w + 0.1f) |
      weighted(optimize(handle()), w);
  return spanishSentence(unionOf(classes), signedClasses);
}

// Agreement of a plain number reading with what follows it.
const Rule& nonSpace() {
  static const Rule rule = optimize(difference(difference(anyByte(), accept(" ")), accept("\"")));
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

// "doscientas libras", "veintiuna horas".
Rule feminine() {
  std::vector<std::pair<std::string, std::string>> hundreds;
  for (uint64_t h = 2; h <= 9; ++h) hundreds.emplace_back(below1000(h * 100, kPlain), below1000(h * 100, kFeminine));
  const Rule hundredsWord = stringMap(hundreds);
  const Rule ones = stringMap({{"uno", "una"}, {"veintiuno", "veintiuna"}});
  const Rule word = hundredsWord | difference(plus(nonSpace()), inputSide(hundredsWord));
  const Rule last = hundredsWord | ones | difference(plus(nonSpace()), inputSide(hundredsWord) | inputSide(ones));
  return optimize(star(word + accept(" ")) + last);
}

// A decimal quantity "uno coma cinco": the integer's last word feminine before "coma".
Rule feminineBeforeComma() {
  const Rule text = star(nonSpace() | accept(" "));
  return optimize(compose(text + accept(" coma ") + text, optional(text + accept(" ")) +
                                                          (stringMap({{"uno", "una"}, {"veintiuno", "veintiuna"}}) |
                                                           difference(plus(nonSpace()), accept("uno") | accept("veintiuno"))) +
                                                          accept(" coma ") + text));
}

Rule verbalizerClasses() {
  const Rule v = fieldValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const Rule minus = optional(erase("negative:") + skipSpaces() + erase("\"-\"") + skipSpaces() + insert("menos "));
  const Rule one = accept("uno");
  const Rule un = compose(one, apocope());
  const Rule scaleEnd = endsInScale();
  const Rule agreeing = optimize(difference(difference(fieldValue(), one), scaleEnd));

  // Decimals: "una coma cinco", "un millón", "dos coma cinco millones".
  const Rule decimalBody =
      minus +
      ((verbalizeField("integer_part", compose(v, feminineOne())) + insert(" coma ") +
        verbalizeField("fractional_part", v)) |
       verbalizeField("integer_part", compose(v, apocope()))) +
      optional(insert(" ") + verbalizeField("quantity", v)) + marker;
  const Rule fractionBody = minus + optional(verbalizeField("integer_part", v) + insert(" y ")) +
                            optional(verbalizeField("numerator", compose(v, apocope())) + insert(" ")) +
                            verbalizeField("denominator", v);

  // Money: the amount, then the currency, then the cents: "un euro", "doscientas libras", "dos
  // millones de euros", "cinco euros con diez céntimos". The amount is read before the currency,
  // so its agreement is guessed and the currency must then fit the guess; the cents' unit only
  // depends on the kind of minor unit, so the amounts are not copied for every currency.
  const Rule marker2 = verbalizeField("currency_min", epsilon());
  std::vector<std::pair<std::string, std::string>> minorKinds;  // ("céntimo", "céntimos"), ("", "")
  for (const Currency& c : currencies()) {
    const std::pair<std::string, std::string> kind(c.minorOne, c.minorMany);
    if (std::find(minorKinds.begin(), minorKinds.end(), kind) == minorKinds.end()) minorKinds.push_back(kind);
  }
  // The currency_maj field of the currencies that `fits`, written as their name (or erased).
  enum class Name { Singular, Plural, Silent };
  const auto currencyName = [&](const std::function<bool(const Currency&)>& fits, Name name) {
    std::vector<std::pair<std::string, std::string>> names;
    for (const Currency& c : currencies()) {
      if (!fits(c)) continue;
      names.emplace_back(c.many, name == Name::Singular ? c.one : name == Name::Plural ? c.many : "");
    }
    return names.empty() ? Rule() : verbalizeField("currency_maj", stringMap(names));
  };
  const auto sameKind = [](const Currency& c, const std::pair<std::string, std::string>& kind) {
    return kind.first == c.minorOne;
  };
  const Rule decimalAmount = verbalizeField("integer_part", compose(v, feminineOne())) + insert(" coma ") +
                             verbalizeField("fractional_part", v);
  const auto anyCurrency = [](const Currency&) { return true; };
  std::vector<Rule> moneyBodies;
  for (const bool fem : {false, true}) {
    const Rule oneAmount = verbalizeField("integer_part", compose(one, fem ? feminineOne() : apocope()));
    const Rule manyAmount = verbalizeField("integer_part", compose(agreeing, fem ? feminine() : apocope()));
    for (const auto& kind : minorKinds) {
      const auto fits = [&](const Currency& c) { return c.feminine == fem && sameKind(c, kind); };
      Rule cents = epsilon();
      if (!kind.first.empty()) {
        cents = optional(insert(" con ") +
                         ((verbalizeField("fractional_part", un) + insert(" " + kind.first) + marker2) |
                          (verbalizeField("fractional_part", compose(difference(fieldValue(), one), apocope())) +
                           insert(" " + kind.second) + marker2)));
      }
      moneyBodies.push_back(oneAmount + insert(" ") + currencyName(fits, Name::Singular) + cents);
      moneyBodies.push_back(manyAmount + insert(" ") + currencyName(fits, Name::Plural) + cents);
    }
  }
  for (const auto& kind : minorKinds) {
    const auto fits = [&](const Currency& c) { return sameKind(c, kind); };
    if (kind.first.empty()) {
      // No minor unit read here: the cents are decimals of the amount.
      moneyBodies.push_back(decimalAmount + marker2 + insert(" ") + currencyName(fits, Name::Plural));
      moneyBodies.push_back(insert("cero coma ") + verbalizeField("fractional_part", v) + marker2 + insert(" ") +
                            currencyName(fits, Name::Plural));
    } else {
      // "$0,50": cents alone.
      moneyBodies.push_back(
          ((verbalizeField("fractional_part", un) + insert(" " + kind.first)) |
           (verbalizeField("fractional_part", compose(difference(fieldValue(), one), apocope())) +
            insert(" " + kind.second))) +
          marker2 + currencyName(fits, Name::Silent));
    }
  }
  const Rule plural = currencyName(anyCurrency, Name::Plural);
  moneyBodies.push_back(verbalizeField("integer_part", compose(v, scaleEnd)) + insert(" de ") + plural);
  moneyBodies.push_back(decimalAmount + insert(" ") + plural);
  moneyBodies.push_back((verbalizeField("integer_part", compose(v, apocope())) | decimalAmount) + insert(" ") +
                        ((verbalizeField("quantity", accept("mil")) + insert(" ")) |
                         (verbalizeField("quantity", difference(fieldValue(), accept("mil"))) + insert(" de "))) +
                        plural);

  // Measures: "un kilómetro", "una hora", "veintiún kilómetros", "doscientas toneladas",
  // "una coma cinco kilómetros".
  std::vector<Rule> measureBodies;
  for (const bool fem : {false, true}) {
    std::vector<std::pair<std::string, std::string>> singular;
    std::vector<Rule> plural;
    for (const Unit& u : units()) {
      if (u.feminine != fem || std::string_view(u.key) == "%") continue;
      singular.emplace_back(u.many, u.one);
      plural.push_back(accept(u.many));
    }
    const Rule pluralUnit = verbalizeField("units", unionOf(plural));
    const Rule minusWord = optional(accept("menos "));
    const Rule comma = star(nonSpace() | accept(" ")) + accept(" coma ") + star(nonSpace() | accept(" "));
    const Rule whole = difference(difference(fieldValue(), minusWord + one), comma);
    measureBodies.push_back(verbalizeField("quantity", minusWord + compose(one, fem ? feminineOne() : apocope())) +
                            insert(" ") + verbalizeField("units", stringMap(singular)));
    measureBodies.push_back(verbalizeField("quantity", compose(whole, fem ? feminine() : apocope())) + insert(" ") +
                            pluralUnit);
    measureBodies.push_back(verbalizeField("quantity", compose(comma, feminineBeforeComma())) + insert(" ") +
                            pluralUnit);
  }

  // "el uno por ciento": a percentage does not agree; its decimals read as other decimals do.
  const Rule percentUnit = verbalizeField("units", accept("por ciento"));
  const Rule anyComma = star(nonSpace() | accept(" ")) + accept(" coma ") + star(nonSpace() | accept(" "));
  measureBodies.push_back(verbalizeField("quantity", difference(fieldValue(), anyComma)) + insert(" ") + percentUnit);
  measureBodies.push_back(verbalizeField("quantity", compose(anyComma, feminineBeforeComma())) + insert(" ") +
                          percentUnit);

  const Rule dateBody = (verbalizeField("month", v) + insert(" de ") + verbalizeField("year", v) + marker) |
                        (verbalizeField("day", v) + insert(" de ") + verbalizeField("month", v) +
                         optional(insert(" de ") + verbalizeField("year", v)) + marker) |
                        (verbalizeField("year", v) + insert(" ") + verbalizeField("era", v) + marker);
  const Rule timeBody = verbalizeField("hours", v) +
                        optional(insert(" y ") + verbalizeField("minutes", v) +
                                 optional(insert(" minutos y ") + verbalizeField("seconds", v) + insert(" segundos"))) +
                        optional(insert(" ") + verbalizeField("suffix", v)) +
                        optional(insert(" ") + verbalizeField("zone", v)) + marker;
  return unionOf({
      verbalizeBlock("cardinal", minus + verbalizeField("integer", v)),
      verbalizeBlock("ordinal", verbalizeField("integer", v)),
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
