#include "sonveil/tts/luxtts/luxtts_english_normalizer.h"

#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/ssml/icu_regex.h"

namespace sonveil::LuxTtsEnglishNormalizer {
namespace {

using regex::Match;
using regex::Regex;

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kPunctuation{{
    {"\uFF0C", ","},
    {"\u3002", "."},
    {"\uFF01", "!"},
    {"\uFF1F", "?"},
    {"\uFF1B", ";"},
    {"\uFF1A", ":"},
    {"\u3001", ","},
    {"\u2018", "'"},
    {"\u201C", "\""},
    {"\u201D", "\""},
    {"\u2019", "'"},
    {"\u22EF", "\u2026"},
    {"\u00B7\u00B7\u00B7", "\u2026"},
    {"\u30FB\u30FB\u30FB", "\u2026"},
    {"...", "\u2026"},
}};

constexpr std::array<std::string_view, 20> kOnes{
    "zero",  "one",    "two",    "three",    "four",     "five",    "six",      "seven",     "eight",    "nine",
    "ten",   "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 10> kTens{"",      "",      "twenty",  "thirty", "forty",
                                                 "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<std::pair<int64_t, std::string_view>, 4> kScales{{
    {1'000'000'000'000, "trillion"},
    {1'000'000'000, "billion"},
    {1'000'000, "million"},
    {1'000, "thousand"},
}};

struct Abbreviation {
  std::unique_ptr<Regex> pattern;
  std::string replacement;
};

const std::vector<Abbreviation>& abbreviations() {
  static const std::vector<Abbreviation> table = [] {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 20> pairs{{
        {"mrs", "misess"},     {"mr", "mister"},      {"dr", "doctor"},    {"st", "saint"},
        {"co", "company"},     {"jr", "junior"},      {"maj", "major"},    {"gen", "general"},
        {"drs", "doctors"},    {"rev", "reverend"},   {"lt", "lieutenant"}, {"hon", "honorable"},
        {"sgt", "sergeant"},   {"capt", "captain"},   {"esq", "esquire"},  {"ltd", "limited"},
        {"col", "colonel"},    {"ft", "fort"},        {"etc", "et cetera"}, {"btw", "by the way"},
    }};
    std::vector<Abbreviation> out;
    for (const auto& [abbreviation, word] : pairs) {
      out.push_back({std::make_unique<Regex>("\\b" + std::string(abbreviation) + "\\b", Regex::caseInsensitive),
                     std::string(word)});
    }
    return out;
  }();
  return table;
}

struct NumberPatterns {
  Regex commaNumber{"([0-9][0-9\\,]+[0-9])"};
  Regex pounds{"\u00A3([0-9\\,]*[0-9]+)"};
  Regex dollars{"\\$([0-9\\.\\,]*[0-9]+)"};
  Regex fraction{"([0-9]+)/([0-9]+)"};
  Regex decimal{"([0-9]+\\.[0-9]+)"};
  Regex percent{"([0-9\\.\\,]*[0-9]+%)"};
  Regex ordinal{"[0-9]+(st|nd|rd|th)"};
  Regex number{"[0-9]+"};
};

const NumberPatterns& patterns() {
  static const NumberPatterns p;
  return p;
}

// A run of ASCII digits as a 64-bit integer; nothing when empty, not all digits, or too large.
std::optional<int64_t> parseInteger(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

bool allAsciiDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string removingAll(std::string_view text, char c) {
  std::string out;
  for (char x : text) {
    if (x != c) out += x;
  }
  return out;
}

std::string group(const Match& m, std::size_t i, std::string_view text) { return std::string(m[i].in(text)); }

// A number too large for 64 bits: each digit read on its own rather than as a wrong value.
std::string digitByDigit(std::string_view digits) {
  std::string out = " ";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) out += ' ';
    out += kOnes[static_cast<std::size_t>(digits[i] - '0')];
  }
  return out + " ";
}

}  // namespace

std::string mapPunctuations(std::string_view text) {
  std::string out(text);
  for (const auto& [from, to] : kPunctuation) out = unicode::replacingAll(std::move(out), from, to);
  return out;
}

std::string expandAbbreviations(std::string_view text) {
  std::string out(text);
  for (const auto& a : abbreviations()) {
    out = regex::rewriteMatches(*a.pattern, out, [&](const Match&) { return a.replacement; });
  }
  return out;
}

std::string cardinalWords(int64_t n) {
  if (n < 0) return "minus " + cardinalWords(-n);
  if (n < 20) return std::string(kOnes[static_cast<std::size_t>(n)]);
  if (n < 100) {
    std::string out(kTens[static_cast<std::size_t>(n / 10)]);
    if (n % 10 != 0) out += "-" + std::string(kOnes[static_cast<std::size_t>(n % 10)]);
    return out;
  }
  if (n < 1000) {
    std::string out = std::string(kOnes[static_cast<std::size_t>(n / 100)]) + " hundred";
    if (n % 100 != 0) out += " " + cardinalWords(n % 100);
    return out;
  }
  std::vector<std::string> parts;
  int64_t r = n;
  for (const auto& [value, word] : kScales) {
    if (value <= r) {
      parts.push_back(cardinalWords(r / value) + " " + std::string(word));
      r %= value;
    }
  }
  if (r >= 1) parts.push_back(cardinalWords(r));
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  return out;
}

std::string ordinalize(std::string_view words) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> irregular{{
      {"one", "first"},
      {"two", "second"},
      {"three", "third"},
      {"five", "fifth"},
      {"eight", "eighth"},
      {"nine", "ninth"},
      {"twelve", "twelfth"},
  }};
  const std::size_t cut = words.find_last_of(" -");
  const std::string_view prefix = cut == std::string_view::npos ? std::string_view() : words.substr(0, cut);
  const std::string_view last = cut == std::string_view::npos ? words : words.substr(cut + 1);
  std::string ordinal;
  for (const auto& [word, form] : irregular) {
    if (word == last) ordinal = form;
  }
  if (ordinal.empty()) {
    if (!last.empty() && last.back() == 'y') {
      ordinal = std::string(last.substr(0, last.size() - 1)) + "ieth";
    } else {
      ordinal = std::string(last) + "th";
    }
  }
  if (prefix.empty()) return ordinal;
  return std::string(prefix) + words[cut] + ordinal;
}

std::string expandNumber(int64_t n) {
  if (n > 1000 && n < 3000) {
    if (n == 2000) return " two thousand ";
    if (n > 2000 && n < 2010) return " two thousand " + cardinalWords(n % 100) + " ";
    const int64_t c = n / 100;
    const int64_t d = n % 100;
    if (d == 0) return " " + cardinalWords(c) + " hundred ";
    if (d < 10) return " " + cardinalWords(c) + " oh " + cardinalWords(d) + " ";
    return " " + cardinalWords(c) + " " + cardinalWords(d) + " ";
  }
  return " " + cardinalWords(n) + " ";
}

std::string expandFraction(int64_t numerator, int64_t denominator) {
  if (numerator != 1 && denominator == 4) return " " + cardinalWords(numerator) + " quarters ";
  if (numerator != 1 && denominator == 2) return " " + cardinalWords(numerator) + " halves ";
  if (numerator == 1 && denominator == 2) return " one half ";
  if (numerator == 1 && denominator == 4) return " one quarter ";
  return " " + cardinalWords(numerator) + " " + ordinalize(cardinalWords(denominator)) + " ";
}

std::string expandDollars(std::string_view amount) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t dot = amount.find('.', at);
    pieces.push_back(amount.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  const std::string kept = " " + std::string(amount) + " dollars ";
  if (pieces.size() > 2) return kept;
  // Digits too large for 64 bits stay digits, so that the number rule reads them one by one.
  for (std::string_view piece : pieces) {
    if (allAsciiDigits(piece) && !parseInteger(piece)) return kept;
  }

  const auto unit = [](int64_t d) { return std::string(d == 1 ? "dollar" : "dollars"); };
  const auto dollarsForm = [&](int64_t d) { return " " + std::to_string(d) + " " + unit(d) + " "; };
  int64_t dollars = 0;
  if (const auto parsed = parseInteger(pieces[0])) {
    dollars = *parsed;
    if (pieces.size() == 1) return dollars != 0 ? dollarsForm(dollars) : " zero dollars ";
  } else if (pieces.size() == 1) {
    return " zero dollars ";
  }
  const auto cents = parseInteger(pieces[1]);
  if (!cents) return dollars == 0 ? " zero dollars " : dollarsForm(dollars);
  const std::string centUnit = *cents == 1 ? "cent" : "cents";
  if (dollars != 0 && *cents == 0) return dollarsForm(dollars);
  if (dollars != 0) {
    return " " + std::to_string(dollars) + " " + unit(dollars) + ", " + std::to_string(*cents) + " " + centUnit + " ";
  }
  if (*cents == 0) return " zero dollars ";
  return " " + std::to_string(*cents) + " " + centUnit + " ";
}

std::string normalizeNumbers(std::string_view input) {
  const NumberPatterns& p = patterns();
  std::string text(input);
  const auto rule = [&](const Regex& pattern, auto replace) {
    const std::string before = text;
    text = regex::rewriteMatches(pattern, before, [&](const Match& m) -> std::optional<std::string> {
      return replace(m, std::string_view(before));
    });
  };
  rule(p.commaNumber, [](const Match& m, std::string_view t) { return removingAll(m[1].in(t), ','); });
  rule(p.pounds, [](const Match& m, std::string_view t) { return group(m, 1, t) + " pounds"; });
  rule(p.dollars, [](const Match& m, std::string_view t) { return expandDollars(m[1].in(t)); });
  rule(p.fraction, [](const Match& m, std::string_view t) -> std::optional<std::string> {
    const auto numerator = parseInteger(m[1].in(t));
    const auto denominator = parseInteger(m[2].in(t));
    // A part too large for 64 bits is left to the later rules, which read it digit by digit.
    if (!numerator || !denominator) return std::nullopt;
    return expandFraction(*numerator, *denominator);
  });
  rule(p.decimal, [](const Match& m, std::string_view t) {
    return unicode::replacingAll(group(m, 1, t), ".", " point ");
  });
  rule(p.percent, [](const Match& m, std::string_view t) {
    return unicode::replacingAll(group(m, 1, t), "%", " percent");
  });
  rule(p.ordinal, [](const Match& m, std::string_view t) {
    const std::string_view whole = m[0].in(t);
    const std::size_t digits = whole.find_first_not_of("0123456789");
    const auto n = parseInteger(whole.substr(0, digits));
    return " " + (n ? ordinalize(cardinalWords(*n)) : std::string(whole)) + " ";
  });
  rule(p.number, [](const Match& m, std::string_view t) {
    const std::string_view digits = m[0].in(t);
    const auto n = parseInteger(digits);
    return n ? expandNumber(*n) : digitByDigit(digits);
  });
  return text;
}

std::string normalize(std::string_view text) {
  return normalizeNumbers(expandAbbreviations(mapPunctuations(text)));
}

}  // namespace sonveil::LuxTtsEnglishNormalizer
