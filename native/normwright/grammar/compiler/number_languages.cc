// French, Spanish and German: number readings over the shared number-language grammars
// (cardinals, decimals, percentages; French ordinals).

#include <array>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;

std::string after(std::string_view prefix, const std::string& text) {
  std::string out(prefix);
  out += text;
  return out;
}

Rule digitsToWords(const std::vector<std::string>& words, std::string_view separator) {
  return spellDigits(words, separator);
}

// Leading zeros spelled one by one, then the rest (up to three digits) as a number.
Rule fractionAsNumber(const Rule& number, const std::string& zero) {
  const Rule zeros = cross("0", zero) + star(insert(" ") + cross("0", zero));
  return optimize((star(cross("0", zero + " ")) + compose(nonZeroDigit() + repeat(digit(), 0, 2), number)) |
                  zeros);
}

// Digits after the decimal mark said two by two ("1313": treize treize); a pair that begins with
// 0 is said digit by digit ("05": zéro cinq) and a last lone digit alone.
Rule fractionInPairs(const Rule& number, const std::string& zero) {
  const Rule one = compose(nonZeroDigit(), number) | cross("0", zero);
  const Rule pair = compose(nonZeroDigit() + digit(), number) | (cross("0", zero) + insert(" ") + one);
  return optimize(star(pair + insert(" ")) + (pair | one));
}

// --- French ----------------------------------------------------------------------------------
const std::array<const char*, 20> kFrenchUnits = {
    "zéro", "un",       "deux",   "trois",  "quatre",   "cinq",     "six",
    "sept", "huit",     "neuf",   "dix",    "onze",     "douze",    "treize",
    "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};

std::string frenchBelow100(uint64_t n, bool pluralVingts) {
  static const std::array<const char*, 7> kTens = {"", "dix", "vingt", "trente", "quarante", "cinquante", "soixante"};
  if (n < 20) return kFrenchUnits[n];
  if (n < 70) {
    const uint64_t u = n % 10;
    if (u == 0) return kTens[n / 10];
    return std::string(kTens[n / 10]) + (u == 1 ? " et un" : after("-", kFrenchUnits[u]));
  }
  if (n < 80) return n == 71 ? "soixante et onze" : after("soixante-", kFrenchUnits[n - 60]);
  if (n == 80) return pluralVingts ? "quatre-vingts" : "quatre-vingt";
  return after("quatre-vingt-", kFrenchUnits[n - 80]);
}

// `plural`: "cents" and "quatre-vingts" keep their "s" unless "mille" follows.
std::string frenchBelow1000(uint64_t n, bool plural) {
  const uint64_t h = n / 100, r = n % 100;
  std::string out;
  if (h == 1) out = "cent";
  if (h > 1) out = std::string(kFrenchUnits[h]) + (r == 0 && plural ? " cents" : " cent");
  if (r > 0) out += (out.empty() ? "" : " ") + frenchBelow100(r, plural);
  return out;
}

std::string frenchGroup(uint64_t v, int level) {
  switch (level) {
    case 0: return frenchBelow1000(v, true);
    case 1: return v == 1 ? "mille" : frenchBelow1000(v, false) + " mille";
    case 2: return frenchBelow1000(v, true) + (v == 1 ? " million" : " millions");
    default: return frenchBelow1000(v, true) + (v == 1 ? " milliard" : " milliards");
  }
}

std::vector<Archive> french() {
  NumberSystem s;
  s.groupDigits = {3, 3, 3, 3};
  s.top = frenchGroup;
  s.lower = [](uint64_t v, int level) { return v == 0 ? std::string() : after(" ", frenchGroup(v, level)); };
  NumberLanguage l;
  l.code = "fr";
  l.number = groupedNumber(s);
  l.zero = "zéro";
  l.digitNames = {kFrenchUnits.begin(), kFrenchUnits.begin() + 10};
  l.thousandsSeparators = {".", "\xC2\xA0", "\xE2\x80\xAF"};
  l.decimalMark = ",";
  l.fraction = fractionInPairs(l.number, "zéro");
  l.pointWord = "virgule";
  l.minus = "moins ";
  l.percentAfter = "pour cent";

  // Ordinals: "1er" premier, "1re" première, "2e" deuxième, "21e" vingt et unième.
  const std::vector<std::pair<std::string, std::string>> last = {
      {"un", "unième"}, {"deux", "deuxième"}, {"trois", "troisième"}, {"quatre", "quatrième"},
      {"cinq", "cinquième"}, {"six", "sixième"}, {"sept", "septième"}, {"huit", "huitième"},
      {"neuf", "neuvième"}, {"dix", "dixième"}, {"onze", "onzième"}, {"douze", "douzième"},
      {"treize", "treizième"}, {"quatorze", "quatorzième"}, {"quinze", "quinzième"},
      {"seize", "seizième"}, {"vingt", "vingtième"}, {"vingts", "vingtième"},
      {"trente", "trentième"}, {"quarante", "quarantième"}, {"cinquante", "cinquantième"},
      {"soixante", "soixantième"}, {"cent", "centième"}, {"cents", "centième"},
      {"mille", "millième"}, {"million", "millionième"}, {"millions", "millionième"},
      {"milliard", "milliardième"}, {"milliards", "milliardième"}};
  const Rule ordinalize = optional(star(anyByte()) + anyOf(" -")) + stringMap(last);
  const Rule many = compose(difference(nonZeroDigit() + star(digit()), accept("1")), compose(l.number, ordinalize));
  const Rule suffix = erase(accept("e") | accept("ème") | accept("è"));
  const Rule ordinal = (cross("1", "premier") + erase("er")) |
                       (cross("1", "première") + erase(accept("re") | accept("ère"))) | (many + suffix);
  l.extraClasses.push_back(classToken("ordinal", field("integer", ordinal), false));
  return buildNumberLanguage(l);
}

// --- Spanish ---------------------------------------------------------------------------------
const std::array<const char*, 30> kSpanishUnits = {
    "cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
    "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete", "dieciocho",
    "diecinueve", "veinte", "veintiuno", "veintidós", "veintitrés", "veinticuatro", "veinticinco",
    "veintiséis", "veintisiete", "veintiocho", "veintinueve"};

// `apocope`: "un" and "veintiún" before "mil" and "millones".
std::string spanishBelow100(uint64_t n, bool apocope) {
  static const std::array<const char*, 10> kTens = {"", "", "", "treinta", "cuarenta", "cincuenta",
                                                    "sesenta", "setenta", "ochenta", "noventa"};
  if (apocope && n == 1) return "un";
  if (apocope && n == 21) return "veintiún";
  if (n < 30) return kSpanishUnits[n];
  const uint64_t u = n % 10;
  if (u == 0) return kTens[n / 10];
  return std::string(kTens[n / 10]) + " y " + (u == 1 && apocope ? "un" : kSpanishUnits[u]);
}

std::string spanishBelow1000(uint64_t n, bool apocope) {
  static const std::array<const char*, 10> kHundreds = {
      "", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos", "seiscientos",
      "setecientos", "ochocientos", "novecientos"};
  if (n == 100) return "cien";
  const uint64_t h = n / 100, r = n % 100;
  std::string out = kHundreds[h];
  if (r > 0) out += (out.empty() ? "" : " ") + spanishBelow100(r, apocope);
  return out;
}

std::string spanishGroup(uint64_t v, int level) {
  switch (level) {
    case 0: return spanishBelow1000(v, false);
    case 1: return v == 1 ? "mil" : spanishBelow1000(v, true) + " mil";
    default: return v == 1 ? "un millón" : spanishBelow1000(v, true) + " millones";
  }
}

std::vector<Archive> spanish() {
  NumberSystem s;
  s.groupDigits = {3, 3, 3};
  s.top = spanishGroup;
  s.lower = [](uint64_t v, int level) { return v == 0 ? std::string() : after(" ", spanishGroup(v, level)); };
  NumberLanguage l;
  l.code = "es";
  l.number = groupedNumber(s);
  l.zero = "cero";
  l.digitNames = {kSpanishUnits.begin(), kSpanishUnits.begin() + 10};
  l.thousandsSeparators = {".", "\xC2\xA0"};
  l.decimalMark = ",";
  l.fraction = fractionAsNumber(l.number, "cero");
  l.pointWord = "coma";
  l.minus = "menos ";
  l.percentAfter = "por ciento";
  return buildNumberLanguage(l);
}

// --- German ----------------------------------------------------------------------------------
const std::array<const char*, 20> kGermanUnits = {
    "null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn",
    "elf", "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};

// `final`: a closing 1 is "eins" ("hunderteins"), inside a compound "ein" ("eintausend").
std::string germanBelow100(uint64_t n, bool final) {
  static const std::array<const char*, 10> kTens = {"", "", "zwanzig", "dreißig", "vierzig",
                                                    "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
  if (n == 1) return final ? "eins" : "ein";
  if (n < 20) return kGermanUnits[n];
  const uint64_t u = n % 10;
  if (u == 0) return kTens[n / 10];
  return std::string(u == 1 ? "ein" : kGermanUnits[u]) + "und" + kTens[n / 10];
}

std::string germanBelow1000(uint64_t n, bool final) {
  const uint64_t h = n / 100, r = n % 100;
  std::string out = h == 0 ? "" : h == 1 ? "hundert" : std::string(kGermanUnits[h]) + "hundert";
  if (r > 0) out += germanBelow100(r, final);
  return out;
}

// Millions and above are words of their own, followed by a space that the end strips.
std::string germanGroup(uint64_t v, int level) {
  switch (level) {
    case 0: return germanBelow1000(v, true);
    case 1: return (v == 1 ? "" : germanBelow1000(v, false)) + "tausend";
    case 2: return v == 1 ? "eine Million " : germanBelow1000(v, true) + " Millionen ";
    default: return v == 1 ? "eine Milliarde " : germanBelow1000(v, true) + " Milliarden ";
  }
}

std::vector<Archive> german() {
  NumberSystem s;
  s.groupDigits = {3, 3, 3, 3};
  s.top = germanGroup;
  s.lower = [](uint64_t v, int level) { return v == 0 ? std::string() : germanGroup(v, level); };
  NumberLanguage l;
  l.code = "de";
  l.number = optimize(compose(groupedNumber(s), stripTrailingSpace()));
  l.zero = "null";
  l.digitNames = {kGermanUnits.begin(), kGermanUnits.begin() + 10};
  l.thousandsSeparators = {".", "\xC2\xA0"};
  l.decimalMark = ",";
  l.fraction = digitsToWords({kGermanUnits.begin(), kGermanUnits.begin() + 10}, " ");
  l.pointWord = "Komma";
  l.minus = "minus ";
  l.percentAfter = "Prozent";
  return buildNumberLanguage(l);
}

}  // namespace

std::vector<Archive> buildFrench() { return french(); }
std::vector<Archive> buildSpanish() { return spanish(); }
std::vector<Archive> buildGerman() { return german(); }

}  // namespace normwright::grammar::compiler
