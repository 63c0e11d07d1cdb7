#include "normwright/itn/en/inverse_normalizer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/clock_time.h"
#include "normwright/itn/en/custom_rules.h"
#include "normwright/itn/en/date.h"
#include "normwright/itn/en/decimal.h"
#include "normwright/itn/en/electronic.h"
#include "normwright/itn/en/fraction.h"
#include "normwright/itn/en/measure.h"
#include "normwright/itn/en/money.h"
#include "normwright/itn/en/ordinal.h"
#include "normwright/itn/en/punctuation.h"
#include "normwright/itn/en/telephone.h"
#include "normwright/itn/en/whitelist.h"
#include "normwright/itn/en/word.h"
#include "normwright/text/span_search.h"
#include "normwright/text/unicode_text.h"

namespace normwright {
namespace {

using ClassParser = std::optional<std::string> (*)(std::string_view);

std::optional<std::string> ordinary_cardinal(std::string_view text) {
  return itn::en::cardinal::parse_with_reading(text, itn::en::cardinal::words_to_number);
}

std::optional<std::string> aviation_cardinal(std::string_view text) {
  return itn::en::cardinal::parse_with_reading(text, itn::en::cardinal::words_to_number_aviation);
}

// In running text an address never holds two plain words one after another: "send it to anna
// dot lee at ..." is a sentence before the address "anna.lee@...", and the words after one are
// the sentence again.
std::optional<std::string> electronic_in_text(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kMarks = {"dot", "dash", "hyphen", "underscore",
                                                             "slash", "colon", "at", "oh"};
  const auto plain = [](std::string_view word) {
    return word.size() >= 2 && !itn::en::cardinal::single_digit_char(word) &&
           std::find(kMarks.begin(), kMarks.end(), word) == kMarks.end();
  };
  const std::string lower = text::to_lower_full(text);
  const std::vector<std::string_view> words = text::split_white_space(lower);
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (plain(words[i - 1]) && plain(words[i])) return std::nullopt;
  }
  // A web address starts with its protocol.
  for (const char* protocol : {" h t t p", " http"}) {
    if (lower.find(protocol) != std::string::npos) return std::nullopt;
  }
  return itn::en::electronic::parse(text);
}

bool has_scale_word(std::string_view text) {
  for (const std::string& word : itn::en::cardinal::split_number_words(text)) {
    if (itn::en::cardinal::scale_value(word)) return true;
  }
  return false;
}

// Whether the next token belongs to the number the span ends with: a scale that multiplies it,
// or, where the span is as long as spans get, a word that goes on with it ("... forty | five").
bool continues_a_number(std::string_view span, std::string_view next, bool longest) {
  if (next.empty()) return false;
  if (itn::en::cardinal::scale_value(text::to_lower_full(next))) return true;
  return longest && has_scale_word(span) && itn::en::cardinal::is_said_as_one_number(text::concat(span, " ", next));
}

bool is_lone_second(std::string_view text) {
  return text::equals_ascii_ignore_case(text::trim_white_space(text), "second");
}

constexpr std::array<ClassParser, 12> kBeforeOrdinal = {
    custom_rules::parse,         itn::en::whitelist::parse, itn::en::punctuation::parse,
    itn::en::word::parse,        itn::en::time::parse,      itn::en::date::parse,
    itn::en::money::parse,       itn::en::measure::parse,   itn::en::decimal::parse,
    itn::en::telephone::parse,   itn::en::electronic::parse, itn::en::fraction::parse,
};

struct SpanClass {
  ClassParser parse;
  int priority;
};

// The step order decides which class reads a span; the priority only decides between readings
// of the same span.
constexpr std::array<SpanClass, 5> kSpanHead = {{
    {custom_rules::parse, 110},
    {itn::en::whitelist::parse, 100},
    {itn::en::punctuation::parse, 98},
    {itn::en::money::parse, 95},
    {itn::en::measure::parse, 90},
}};
constexpr int kAviationPriority = 89;
constexpr std::array<SpanClass, 5> kSpanMiddle = {{
    {itn::en::date::parse, 88},
    {itn::en::time::parse, 85},
    {electronic_in_text, 82},
    {itn::en::decimal::parse, 80},
    {itn::en::fraction::parse, 78},
}};
constexpr int kOrdinalPriority = 75;
constexpr int kCardinalPriority = 70;
// Longer spoken numbers are found by the other classes or as shorter spans.
constexpr std::size_t kCardinalWordLimit = 4;

}  // namespace

std::string normalize_inner(std::string_view input, bool second_guard) {
  const std::string_view text = text::trim_white_space(input);
  for (ClassParser parse : kBeforeOrdinal) {
    if (auto reading = parse(text)) return std::move(*reading);
  }
  if (!(second_guard && is_lone_second(text))) {
    if (auto reading = itn::en::ordinal::parse(text)) return std::move(*reading);
  }
  if (auto reading = ordinary_cardinal(text)) return std::move(*reading);
  return std::string(text);
}

std::string normalize_sentence_inner(std::string_view input, std::size_t max_span, bool aviation,
                                     bool second_guard) {
  const auto chain = [&](std::string_view span, std::string_view next) -> std::optional<text::SpanReading> {
    const auto found = [](std::optional<std::string>& reading, int priority) {
      return std::optional<text::SpanReading>(text::SpanReading{std::move(*reading), priority});
    };
    for (const SpanClass& step : kSpanHead) {
      if (auto reading = step.parse(span)) return found(reading, step.priority);
    }
    if (aviation) {
      if (auto reading = aviation_cardinal(span)) return found(reading, kAviationPriority);
    }
    for (const SpanClass& step : kSpanMiddle) {
      if (auto reading = step.parse(span)) return found(reading, step.priority);
    }
    const std::size_t words = text::count_white_space_words(span);
    if (!(second_guard && words == 1 && is_lone_second(span))) {
      if (auto reading = itn::en::ordinal::parse(span)) return found(reading, kOrdinalPriority);
    }
    // A longer span, or one with "hundred" or a scale, is one number only when it is said as one;
    // and none ends where "hundred" or a scale would multiply its last words ("one hundred two |
    // hundred").
    if (!aviation && !continues_a_number(span, next, words >= max_span) &&
        (itn::en::cardinal::is_said_as_one_number(span) ||
         (words <= kCardinalWordLimit && !has_scale_word(span)))) {
      if (auto reading = ordinary_cardinal(span)) return found(reading, kCardinalPriority);
    }
    return std::nullopt;
  };
  return text::span_search(text::trim_white_space(input), max_span, chain);
}

}  // namespace normwright
