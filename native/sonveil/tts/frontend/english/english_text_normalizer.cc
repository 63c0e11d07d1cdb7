#include "sonveil/tts/frontend/english/english_text_normalizer.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <vector>

#include "normwright/normwright.h"
#include "sonveil/tts/frontend/ssml/icu_regex.h"
#include "sonveil/tts/frontend/ssml/say_as_interpreter.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

using regex::Match;
using regex::Regex;

const Regex& romanParenthesizedRegex() {
  static const Regex r("(?<!\\p{L})\\(([ivx]{1,7}|[IVX]{1,7})\\)(?![\\p{L}0-9])");
  return r;
}
const Regex& romanEnumeratorRegex() {
  static const Regex r("(^[ \\t]*|[;:,.]\\s)([ivx]{1,7}|[IVX]{1,7})(\\)(?![\\p{L}0-9])|\\.(?=\\s))", Regex::multiline);
  return r;
}
const Regex& romanFormRegex() {
  static const Regex r("^(X{0,3})(IX|IV|V?I{0,3})$");
  return r;
}
const Regex& meridiemTimeRegex() {
  static const Regex r("(?<![A-Za-z0-9.,:])(1[0-2]|[1-9]):([0-5][0-9])\\s*([AaPp])(?:\\.[Mm]\\.?|[Mm])(?![A-Za-z])");
  return r;
}
const Regex& decadeRegex() {
  static const Regex r("(?<![A-Za-z0-9.,:])'?([0-9]{4}|[0-9]{2})s(?![A-Za-z0-9])");
  return r;
}
const Regex& decimalRegex() {
  static const Regex r("(?<![A-Za-z0-9.,:])([0-9]+)\\.([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9])");
  return r;
}
const Regex& ordinalRegex() {
  static const Regex r("(?<![A-Za-z0-9.,:])([0-9]+)(st|nd|rd|th)(?![A-Za-z])");
  return r;
}
const Regex& leadingZeroRegex() {
  static const Regex r("(?<![A-Za-z0-9.,:])(0[0-9]+)(?![A-Za-z0-9])(?![.,:][0-9])");
  return r;
}
const Regex& yearRegex() {
  static const Regex r("(?<![A-Za-z0-9.,:])([0-9]{4})(?![A-Za-z0-9])(?![.,:][0-9])");
  return r;
}
const Regex& cardinalRegex() {
  static const Regex r("(?<![A-Za-z0-9.,:])([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9])");
  return r;
}

constexpr std::array<std::string_view, 10> kRomanUnits = {"",  "I",  "II",  "III",  "IV",
                                                          "V", "VI", "VII", "VIII", "IX"};

bool containsDigit(std::string_view text) {
  for (char32_t c : unicode::scalars(text)) {
    if (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE) return true;
  }
  return false;
}

// The say-as words with spaces for hyphens ("twenty-one" "twenty one").
std::string sayAs(std::string_view content, std::string_view kind) {
  std::string words = SayAsInterpreter::interpret(content, kind);
  std::replace(words.begin(), words.end(), '-', ' ');
  return words;
}

// The replacement, unless it still holds a numeric character (a number too large to spell).
std::optional<std::string> spelled(std::string words) {
  if (containsDigit(words)) return std::nullopt;
  return words;
}

// 1 to 39, or nothing.
std::optional<int> romanValue(std::string_view token) {
  const std::string upper = unicode::uppercased(token);
  const auto form = romanFormRegex().firstMatch(upper);
  if (!form) return std::nullopt;
  const std::string_view units = (*form)[2].in(upper);
  const auto found = std::find(kRomanUnits.begin(), kRomanUnits.end(), units);
  if (found == kRomanUnits.end()) return std::nullopt;
  const int value = 10 * static_cast<int>((*form)[1].in(upper).size()) + static_cast<int>(found - kRomanUnits.begin());
  if (value < 1) return std::nullopt;
  return value;
}

std::vector<std::string> romanEnumeratorMatches(std::string_view text) {
  std::vector<std::string> tokens;
  for (const Match& m : romanParenthesizedRegex().matches(text)) tokens.emplace_back(m[1].in(text));
  for (const Match& m : romanEnumeratorRegex().matches(text)) tokens.emplace_back(m[2].in(text));
  std::erase_if(tokens, [](const std::string& token) { return !romanValue(token); });
  return tokens;
}

// A lone numeral is spelled only when it is in lower case and looks like a list marker:
// "(i)", "(ii)", "(xiv)", but not "(v)", "(x)" or "(IV)", which are more often letters or names.
bool acceptedRoman(std::string_view token, std::size_t numerals) {
  if (numerals > 1) return true;
  for (char c : token) {
    if (c < 'a' || c > 'z') return false;
  }
  if (token == "i") return true;
  return token.size() >= 2 && token.find_first_not_of('x') != std::string_view::npos;
}

std::optional<std::string> romanWords(std::string_view token, std::size_t numerals) {
  if (!acceptedRoman(token, numerals)) return std::nullopt;
  const auto value = romanValue(token);
  if (!value) return std::nullopt;
  return spelled(sayAs(std::to_string(*value), "cardinal"));
}

std::string spellRomanEnumerators(std::string_view text) {
  const std::size_t numerals = romanEnumeratorMatches(text).size();
  if (numerals == 0) return std::string(text);
  const std::string parenthesized =
      regex::rewriteMatches(romanParenthesizedRegex(), text, [&](const Match& m) -> std::optional<std::string> {
        const auto words = romanWords(m[1].in(text), numerals);
        if (!words) return std::nullopt;
        return "(" + *words + ")";
      });
  return regex::rewriteMatches(
      romanEnumeratorRegex(), parenthesized, [&](const Match& m) -> std::optional<std::string> {
        const auto words = romanWords(m[2].in(parenthesized), numerals);
        if (!words) return std::nullopt;
        return std::string(m[1].in(parenthesized)) + *words + std::string(m[3].in(parenthesized));
      });
}

// A non-negative decimal integer that fits 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value)) {
      return std::nullopt;
    }
  }
  return value;
}

std::optional<std::string> spellDecade(const Match& m, std::string_view text) {
  const std::string_view digits = m[1].in(text);
  if (digits.empty() || digits.back() != '0') return std::nullopt;
  const auto value = decimalInteger(digits);
  if (!value || *value == 0) return std::nullopt;
  const std::string words = sayAs(digits, digits.size() == 4 ? "year" : "cardinal");
  if (words.empty() || containsDigit(words)) return std::nullopt;
  return EnglishTextNormalizer::pluralizeLastWord(words);
}

std::string_view expectedOrdinalSuffix(std::int64_t n) {
  const std::int64_t lastTwo = n % 100;
  const std::int64_t last = n % 10;
  if ((lastTwo >= 11 && lastTwo <= 13) || last == 0 || last >= 4) return "th";
  return last == 1 ? "st" : last == 2 ? "nd" : "rd";
}

std::string spellNumericForms(std::string_view input) {
  using Rewrite = std::function<std::optional<std::string>(const Match&, std::string_view)>;
  const auto pass = [](const Regex& regex, const std::string& text, const Rewrite& rewrite) {
    return regex::rewriteMatches(regex, text, [&](const Match& m) { return rewrite(m, text); });
  };
  std::string text(input);
  text = pass(meridiemTimeRegex(), text, [](const Match& m, std::string_view t) {
    const std::string time = sayAs(std::string(m[1].in(t)) + ":" + std::string(m[2].in(t)), "time");
    const bool afternoon = m[3].in(t) == "p" || m[3].in(t) == "P";
    return spelled(time + (afternoon ? " p m" : " a m"));
  });
  text = pass(decadeRegex(), text, [](const Match& m, std::string_view t) { return spellDecade(m, t); });
  text = pass(decimalRegex(), text, [](const Match& m, std::string_view t) -> std::optional<std::string> {
    const std::string whole = sayAs(m[1].in(t), "cardinal");
    const std::string fraction = sayAs(m[2].in(t), "digits");
    if (containsDigit(whole) || containsDigit(fraction)) return std::nullopt;
    return whole + " point " + fraction;
  });
  text = pass(ordinalRegex(), text, [](const Match& m, std::string_view t) -> std::optional<std::string> {
    const auto value = decimalInteger(m[1].in(t));
    if (!value) return std::nullopt;
    if (unicode::lowercased(m[2].in(t)) != expectedOrdinalSuffix(*value)) return std::nullopt;
    return spelled(sayAs(m[1].in(t), "ordinal"));
  });
  text = pass(leadingZeroRegex(), text, [](const Match& m, std::string_view t) { return spelled(sayAs(m[1].in(t), "digits")); });
  text = pass(yearRegex(), text, [](const Match& m, std::string_view t) -> std::optional<std::string> {
    const auto year = decimalInteger(m[1].in(t));
    if (!year || *year < 1000 || *year > 2099) return std::nullopt;
    return spelled(sayAs(m[1].in(t), "year"));
  });
  return pass(cardinalRegex(), text, [](const Match& m, std::string_view t) { return spelled(sayAs(m[1].in(t), "cardinal")); });
}

}  // namespace

std::optional<std::string> EnglishTextNormalizer::englishGrammar(const std::string& text) {
  if (text.find('\0') != std::string::npos) return std::nullopt;
  char* result = nemo_tn_fst(text.c_str(), "en");
  if (result == nullptr) return std::nullopt;
  std::string copy(result);
  nemo_free_string(result);
  return copy;
}

std::string EnglishTextNormalizer::normalizeForFrontend(std::string_view text) {
  return normalizeForFrontend(text, englishGrammar);
}

std::string EnglishTextNormalizer::normalizeForFrontend(std::string_view text, const Grammar& grammar) {
  const std::string enumerated = spellRomanEnumerators(text);
  if (const auto read = grammar(enumerated); read && *read != enumerated) return *read;
  return spellNumericForms(enumerated);
}

std::string EnglishTextNormalizer::pluralizeLastWord(std::string_view text) {
  std::vector<std::string> words = unicode::splitDroppingEmpty(text, ' ');
  if (words.empty()) return std::string(text);
  std::string& last = words.back();
  if (last.ends_with('y')) {
    last.replace(last.size() - 1, 1, "ies");
  } else {
    last += 's';
  }
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out.push_back(' ');
    out += word;
  }
  return out;
}

const std::set<std::string, std::less<>>& EnglishInitialisms::letterNameOverrides() {
  static const std::set<std::string, std::less<>> overrides = {"AI", "US"};
  return overrides;
}

bool EnglishInitialisms::isCandidate(std::string_view token) {
  for (const std::string& character : unicode::characters(token)) {
    const std::u32string scalars = unicode::scalars(character);
    const auto first = static_cast<UChar32>(scalars.front());
    const bool upper = u_hasBinaryProperty(first, UCHAR_UPPERCASE) ||
                       (unicode::uppercased(character) == character && u_hasBinaryProperty(first, UCHAR_CASED));
    if (!upper || !unicode::isLetter(scalars.front())) return false;
  }
  return true;
}

}  // namespace sonveil
