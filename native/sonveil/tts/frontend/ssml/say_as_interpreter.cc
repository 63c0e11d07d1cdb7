#include "sonveil/tts/frontend/ssml/say_as_interpreter.h"

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/uchar.h>

#include <array>
#include <memory>
#include <vector>

#include "sonveil/tts/frontend/ssml/icu_regex.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

constexpr std::array<std::string_view, 10> kDigitWords = {"zero", "one", "two",   "three", "four",
                                                          "five", "six", "seven", "eight", "nine"};

constexpr std::array<std::string_view, 20> kOrdinalWords = {
    "",           "first",      "second",     "third",       "fourth",      "fifth",      "sixth",
    "seventh",    "eighth",     "ninth",      "tenth",       "eleventh",    "twelfth",    "thirteenth",
    "fourteenth", "fifteenth",  "sixteenth",  "seventeenth", "eighteenth",  "nineteenth"};

constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "January", "February", "March",     "April",   "May",      "June",
    "July", "August",  "September", "October", "November", "December"};

const regex::Regex& digitPattern() {
  static const regex::Regex pattern("\\d+");
  return pattern;
}
const regex::Regex& minutePattern() {
  static const regex::Regex pattern("(\\d+)'");
  return pattern;
}
const regex::Regex& secondPattern() {
  static const regex::Regex pattern("(\\d+)\\\"");
  return pattern;
}

// One formatter per thread: ICU formatters are not meant to be shared between threads.
const icu::RuleBasedNumberFormat& spellOutFormatter() {
  thread_local const std::unique_ptr<icu::RuleBasedNumberFormat> formatter = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return *formatter;
}

// An optional sign and ASCII digits that fit 64 bits, nothing else.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (magnitude > (UINT64_MAX - static_cast<unsigned>(c - '0')) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

bool isNumeric(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The characters with the numeric property (and the extra character, when given), in order.
std::string numericCharacters(std::string_view text, char32_t extra = 0) {
  std::string out;
  for (char32_t c : unicode::scalars(text)) {
    if (isNumeric(c) || (extra != 0 && c == extra)) unicode::appendUtf8(out, c);
  }
  return out;
}

std::string trimmed(std::string_view text) { return unicode::trimmingBlanks(text); }

std::optional<std::string> cardinal(std::string_view text) {
  const auto value = parseInteger(numericCharacters(text, U'-'));
  if (!value) return std::nullopt;
  return SayAsInterpreter::spellOut(*value);
}

std::string interpretCardinal(std::string_view text) { return cardinal(text).value_or(std::string(text)); }

std::string words(std::int64_t n) { return interpretCardinal(std::to_string(n)); }

std::string replaceEnding(const std::string& text, std::string_view ending, std::string_view with) {
  return text.substr(0, text.size() - ending.size()) + std::string(with);
}

std::string addOrdinalSuffix(const std::string& spelled, std::int64_t n) {
  if (n < 0) return spelled + "th";  // never asked: ordinals are read from digits alone
  const std::int64_t lastTwo = n % 100;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kTeens = {
      {{"eleven", "eleventh"}, {"twelve", "twelfth"}, {"thirteen", "thirteenth"}}};
  if (lastTwo >= 11 && lastTwo <= 13) {
    const auto& [word, ordinal] = kTeens[static_cast<std::size_t>(lastTwo - 11)];
    if (spelled.ends_with(word)) return replaceEnding(spelled, word, ordinal);
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kUnits = {
      {{"", ""}, {"one", "first"}, {"two", "second"}, {"three", "third"}, {"", ""}, {"five", "fifth"},
       {"", ""}, {"", ""}, {"eight", "eighth"}, {"nine", "ninth"}}};
  const auto last = static_cast<std::size_t>(n % 10);
  const auto& [word, ordinal] = kUnits[last];
  if (!(lastTwo >= 11 && lastTwo <= 13) && !word.empty() && spelled.ends_with(word)) {
    return replaceEnding(spelled, word, ordinal);
  }
  if (!(lastTwo >= 11 && lastTwo <= 13) && last == 0 && spelled.ends_with("y")) {
    return replaceEnding(spelled, "y", "ieth");
  }
  return spelled + "th";
}

std::string ordinalWord(std::int64_t n) {
  if (n >= 1 && n <= 19) return std::string(kOrdinalWords[static_cast<std::size_t>(n)]);
  const std::string spelled = SayAsInterpreter::spellOut(n);
  if (spelled.empty()) return std::to_string(n) + "th";
  return addOrdinalSuffix(spelled, n);
}

std::optional<std::string> interpretOrdinal(std::string_view text) {
  const auto value = parseInteger(numericCharacters(text));
  if (!value) return std::nullopt;
  return ordinalWord(*value);
}

std::string interpretYear(std::int64_t y) {
  if (y < 1000 || y > 9999) return words(y);
  const std::int64_t h = y / 100;
  const std::int64_t r = y % 100;
  if (r == 0) return y == 2000 ? "two thousand" : words(h) + " hundred";
  if (y >= 2001 && y <= 2009) return "two thousand " + words(r);
  if (r <= 9) return words(h) + " oh " + words(r);
  return words(h) + " " + words(r);
}

std::string interpretDigits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (!out.empty()) out.push_back(' ');
    out.append(kDigitWords[static_cast<std::size_t>(c - '0')]);
  }
  return out;
}

std::string interpretCharacters(std::string_view text) {
  std::string out;
  for (const std::string& character : unicode::characters(text)) {
    if (!out.empty()) out.push_back(' ');
    out += character;
  }
  return out;
}

std::string monthName(std::int64_t month) { return std::string(kMonthNames[static_cast<std::size_t>(month)]); }

std::vector<std::int64_t> extractDateComponents(std::string_view text) {
  std::vector<std::int64_t> out;
  for (const regex::Match& match : digitPattern().matches(text)) {
    if (const auto value = parseInteger(match[0].in(text))) out.push_back(*value);
  }
  return out;
}

std::string formatDate(const std::vector<std::int64_t>& c, std::string_view format) {
  struct Layout {
    std::string_view name;
    std::string_view fields;  // m month, d day, y year
  };
  static constexpr std::array<Layout, 8> kLayouts = {{{"mdy", "mdy"}, {"dmy", "dmy"}, {"ymd", "ymd"},
                                                      {"md", "md"},   {"dm", "dm"},   {"y", "y"},
                                                      {"m", "m"},     {"d", "d"}}};
  std::string_view fields = "mdy";
  for (const Layout& layout : kLayouts) {
    if (layout.name == format) fields = layout.fields;
  }
  if (c.size() < fields.size()) return {};
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    switch (fields[i]) {
      case 'm':
        if (c[i] < 1 || c[i] > 12) return {};
        parts.push_back(monthName(c[i]));
        break;
      case 'd': parts.push_back(ordinalWord(c[i])); break;
      default: parts.push_back(interpretYear(c[i])); break;
    }
  }
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out.push_back(' ');
    out += part;
  }
  return out;
}

std::string interpretClockTime(std::string_view text) {
  std::vector<std::int64_t> numbers;
  for (const std::string& piece : unicode::splitDroppingEmpty(text, ':')) {
    if (const auto value = parseInteger(trimmed(piece))) numbers.push_back(*value);
  }
  if (numbers.size() < 2) return std::string(text);
  const std::int64_t h = numbers[0];
  const std::int64_t m = numbers[1];
  if (m == 0) return words(h) + " o'clock";
  if (m >= 1 && m <= 9) return words(h) + " oh " + words(m);
  return words(h) + " " + words(m);
}

std::int64_t firstNumber(const regex::Regex& pattern, std::string_view text) {
  const auto match = pattern.firstMatch(text);
  if (!match) return 0;
  return parseInteger((*match)[1].in(text)).value_or(0);
}

std::string interpretDuration(std::string_view text) {
  const std::int64_t minutes = firstNumber(minutePattern(), text);
  const std::int64_t seconds = firstNumber(secondPattern(), text);
  std::string out;
  if (minutes >= 1) out = words(minutes) + (minutes == 1 ? " minute" : " minutes");
  if (seconds >= 1) {
    if (!out.empty()) out.push_back(' ');
    out += words(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return out.empty() ? std::string(text) : out;
}

std::string interpretTime(std::string_view text) {
  if (text.find('\'') != std::string_view::npos || text.find('"') != std::string_view::npos) {
    return interpretDuration(text);
  }
  if (text.find(':') != std::string_view::npos) return interpretClockTime(text);
  return std::string(text);
}

std::string spellFraction(std::int64_t a, std::int64_t b) {
  if (b == 4) return a == 1 ? "one quarter" : words(a) + " quarters";
  if (b == 2) return a == 1 ? "one half" : words(a) + " halves";
  return words(a) + " " + ordinalWord(b) + (a == 1 ? "" : "s");
}

std::optional<std::string> parseFractionPart(std::string_view text) {
  const std::vector<std::string> pieces = unicode::splitDroppingEmpty(text, '/');
  if (pieces.size() != 2) return std::nullopt;
  const auto numerator = parseInteger(trimmed(pieces[0]));
  const auto denominator = parseInteger(trimmed(pieces[1]));
  if (!numerator || !denominator || *denominator <= 0) return std::nullopt;
  return spellFraction(*numerator, *denominator);
}

std::optional<std::string> interpretFraction(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  const std::vector<std::string> pieces = unicode::splitDroppingEmpty(spaced, ' ');
  if (pieces.size() == 2) {
    if (const auto whole = parseInteger(pieces[0])) {
      if (const auto fraction = parseFractionPart(pieces[1])) return words(*whole) + " and " + *fraction;
    }
  }
  return parseFractionPart(text);
}

}  // namespace

std::string SayAsInterpreter::spellOut(std::int64_t value) {
  icu::UnicodeString spelled;
  spellOutFormatter().format(static_cast<int64_t>(value), spelled);
  std::string out;
  spelled.toUTF8String(out);
  return out;
}

std::string SayAsInterpreter::interpret(std::string_view content, std::string_view interpretAs,
                                        const std::optional<std::string>& format) {
  const std::string kind = trimmed(unicode::lowercased(interpretAs));
  const std::string value = trimmed(content);
  if (kind == "characters" || kind == "spell-out") return interpretCharacters(value);
  if (kind == "cardinal" || kind == "number") return interpretCardinal(value);
  if (kind == "ordinal") return interpretOrdinal(value).value_or(value);
  if (kind == "year") {
    const auto year = parseInteger(numericCharacters(value));
    return year ? interpretYear(*year) : std::string(content);
  }
  if (kind == "digits") return interpretDigits(value);
  if (kind == "date") {
    const std::string layout = format ? unicode::lowercased(*format) : std::string("mdy");
    std::string spoken = formatDate(extractDateComponents(value), layout);
    return spoken.empty() ? value : spoken;
  }
  if (kind == "time") return interpretTime(value);
  if (kind == "telephone") return interpretDigits(numericCharacters(value));
  if (kind == "fraction") return interpretFraction(value).value_or(value);
  return std::string(content);
}

}  // namespace sonveil
