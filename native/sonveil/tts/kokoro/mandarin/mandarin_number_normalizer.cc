#include "sonveil/tts/kokoro/mandarin/mandarin_number_normalizer.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/common/icu_utf8.h"

namespace sonveil::MandarinNumberNormalizer {
namespace {

constexpr std::array<const char*, 10> kDigits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::array<const char*, 4> kGroupUnits = {"", "万", "亿", "兆"};

using Groups = std::vector<std::string>;  // entry 0 the whole match, entry k capture group k

struct Rule {
  const char* pattern;
  std::function<std::string(const Groups&)> rewrite;
};

// Rebuilt on every call, like the patterns, so nothing is shared between calls.
std::vector<Rule> pipeline() {
  auto date = [](const Groups& g) {
    return digitString(g[1]) + "年" + intToHanzi(g[2]) + "月" + intToHanzi(g[3]) + "日";
  };
  auto money = [](const char* unit) {
    return [unit](const Groups& g) { return decimal(g[1]) + unit; };
  };
  return {
      {R"((\d{4})年(\d{1,2})月(\d{1,2})[日号])", date},
      {R"((\d{4})年(\d{1,2})月)",
       [](const Groups& g) { return digitString(g[1]) + "年" + intToHanzi(g[2]) + "月"; }},
      {R"((\d{4})[-/](\d{1,2})[-/](\d{1,2})\b)", date},
      {R"((\d{4})年)", [](const Groups& g) { return digitString(g[1]) + "年"; }},
      {R"((\d{1,2}):(\d{2}):(\d{2}))",
       [](const Groups& g) {
         return intToHanzi(g[1]) + "点" + intToHanzi(g[2]) + "分" + intToHanzi(g[3]) + "秒";
       }},
      {R"((\d{1,2}):(\d{2}))", [](const Groups& g) { return intToHanzi(g[1]) + "点" + intToHanzi(g[2]) + "分"; }},
      {R"([¥￥](\d+(?:\.\d+)?))", money("元")},
      {R"(\$(\d+(?:\.\d+)?))", money("美元")},
      {R"(€(\d+(?:\.\d+)?))", money("欧元")},
      {R"(£(\d+(?:\.\d+)?))", money("英镑")},
      {R"((\d+(?:\.\d+)?)%)", [](const Groups& g) { return "百分之" + decimal(g[1]); }},
      {R"((\d+)/(\d+))", [](const Groups& g) { return intToHanzi(g[2]) + "分之" + intToHanzi(g[1]); }},
      {R"(\d+\.\d+)", [](const Groups& g) { return decimal(g[0]); }},
      {R"(\d+)", [](const Groups& g) { return intToHanzi(g[0]); }},
  };
}

[[noreturn]] void invalidPattern(const char* pattern) {
  std::fprintf(stderr, "MandarinNumberNormalizer: invalid regex %s\n", pattern);
  std::abort();
}

icu::UnicodeString apply(const Rule& rule, const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(toIcu(rule.pattern), 0, parseError, status));
  if (U_FAILURE(status)) invalidPattern(rule.pattern);
  std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
  if (U_FAILURE(status)) invalidPattern(rule.pattern);

  icu::UnicodeString out;
  int32_t copied = 0;
  bool matched = false;
  while (m->find(status) && U_SUCCESS(status)) {
    matched = true;
    const int32_t start = m->start(status);
    const int32_t end = m->end(status);
    out.append(text, copied, start - copied);
    Groups groups;
    for (int32_t k = 0; k <= m->groupCount(); ++k) {
      groups.push_back(m->start(k, status) < 0 ? std::string() : fromIcu(m->group(k, status)));
    }
    out.append(toIcu(rule.rewrite(groups)));
    copied = end;
  }
  if (!matched) return text;
  out.append(text, copied, text.length() - copied);
  return out;
}

std::optional<std::int64_t> parseInt64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  // Accumulate towards the sign so that the smallest value parses too.
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    if (__builtin_mul_overflow(value, 10, &value)) return std::nullopt;
    if (negative ? __builtin_sub_overflow(value, d, &value) : __builtin_add_overflow(value, d, &value)) {
      return std::nullopt;
    }
  }
  return value;
}

// The value of one character when it is a single scalar whose numeric value is a whole 0...9.
std::optional<int> digitValue(std::string_view character) {
  const std::u32string s = unicode::scalars(character);
  if (s.size() != 1) return std::nullopt;
  const double v = u_getNumericValue(static_cast<UChar32>(s[0]));
  if (v == U_NO_NUMERIC_VALUE || v < 0 || v > 9 || std::floor(v) != v) return std::nullopt;
  return static_cast<int>(v);
}

std::string cardinalMagnitude(std::uint64_t n) {
  if (n == 0) return kDigits[0];
  std::vector<int> groups;
  for (std::uint64_t rest = n; rest > 0; rest /= 10000) groups.push_back(static_cast<int>(rest % 10000));
  if (groups.size() > kGroupUnits.size()) return digitString(std::to_string(n));
  std::string out;
  bool first = true;
  for (std::size_t k = groups.size(); k-- > 0;) {
    const int g = groups[k];
    if (g == 0) continue;
    if (!first && g < 1000) out += kDigits[0];
    out += fourDigitChunk(g, first);
    out += kGroupUnits[k];
    first = false;
  }
  return out;
}

}  // namespace

std::string normalize(std::string_view text) {
  icu::UnicodeString s = toIcu(text);
  for (const Rule& rule : pipeline()) s = apply(rule, s);
  return fromIcu(s);
}

std::string cardinal(std::int64_t n) {
  if (n < 0) return "负" + cardinalMagnitude(0 - static_cast<std::uint64_t>(n));
  return cardinalMagnitude(static_cast<std::uint64_t>(n));
}

std::string intToHanzi(std::string_view s) {
  const auto v = parseInt64(s);
  return v ? cardinal(*v) : std::string(s);
}

std::string fourDigitChunk(int c, bool isHighest) {
  if (c <= 0 || c > 9999) return "";
  const int t = c / 1000, h = c / 100 % 10, g = c / 10 % 10, f = c % 10;
  std::string out;
  if (t > 0) out += std::string(kDigits[t]) + "千";
  if (h > 0) {
    out += std::string(kDigits[h]) + "百";
  } else if (t > 0 && g > 0) {
    out += kDigits[0];
  }
  if (g > 0) {
    out += (c >= 10 && c <= 19 && isHighest) ? std::string("十") : std::string(kDigits[g]) + "十";
  } else if (f > 0 && (t > 0 || h > 0)) {
    out += kDigits[0];
  }
  if (f > 0) out += kDigits[f];
  return out;
}

std::string decimal(std::string_view s) {
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) {
    const auto v = parseInt64(s);
    return v ? cardinal(*v) : digitString(s);
  }
  const std::string_view whole = s.substr(0, dot);
  std::string_view fraction = s.substr(dot + 1);
  while (fraction.size() >= 2 && fraction.back() == '0') fraction.remove_suffix(1);
  const auto v = parseInt64(whole);
  std::string out = v ? cardinal(*v) : digitString(whole);
  if (!fraction.empty() && fraction != "0") out += "点" + digitString(fraction);
  return out;
}

std::string digitString(std::string_view s) {
  std::string out;
  for (const std::string& c : unicode::characters(s)) {
    if (c == "-") {
      out += "负";
    } else if (c == ".") {
      out += "点";
    } else if (const auto d = digitValue(c)) {
      out += kDigits[static_cast<std::size_t>(*d)];
    }
  }
  return out;
}

}  // namespace sonveil::MandarinNumberNormalizer
