#include "normwright/tn/en/text_normalizer.h"

#include <array>

#include "normwright/text/unicode_text.h"
#include "normwright/tn/en/address.h"
#include "normwright/tn/en/cardinal.h"
#include "normwright/tn/en/clock_time.h"
#include "normwright/tn/en/date.h"
#include "normwright/tn/en/decimal.h"
#include "normwright/tn/en/electronic.h"
#include "normwright/tn/en/fraction.h"
#include "normwright/tn/en/math.h"
#include "normwright/tn/en/measure.h"
#include "normwright/tn/en/money.h"
#include "normwright/tn/en/ordinal.h"
#include "normwright/tn/en/range.h"
#include "normwright/tn/en/roman.h"
#include "normwright/tn/en/serial.h"
#include "normwright/tn/en/telephone.h"
#include "normwright/tn/en/whitelist.h"
#include "normwright/tn/en/word.h"

namespace normwright {
namespace {

using ClassParser = std::optional<std::string> (*)(std::string_view);

constexpr std::array<ClassParser, 14> kExpressionChain = {
    tn::en::whitelist::parse, tn::en::math::parse,      tn::en::roman::parse,
    tn::en::money::parse,     tn::en::measure::parse,   tn::en::date::parse,
    tn::en::time::parse,      tn::en::fraction::parse,  tn::en::electronic::parse,
    tn::en::range::parse,     tn::en::telephone::parse, tn::en::ordinal::parse,
    tn::en::decimal::parse,   tn::en::cardinal::parse,
};

struct SpanClass {
  ClassParser parse;
  int priority;
};

// The step order decides which class reads a span; the priorities (not monotonic) only
// decide between readings of the same span.
constexpr std::array<SpanClass, 17> kSpanChain = {{
    {tn::en::whitelist::parse, 100}, {tn::en::math::parse, 96},
    {tn::en::roman::parse, 94},      {tn::en::money::parse, 95},
    {tn::en::measure::parse, 90},    {tn::en::address::parse, 89},
    {tn::en::date::parse, 88},       {tn::en::time::parse, 85},
    {tn::en::fraction::parse, 81},   {tn::en::electronic::parse, 82},
    {tn::en::range::parse, 79},      {tn::en::telephone::parse, 78},
    {tn::en::ordinal::parse, 75},    {tn::en::decimal::parse, 73},
    {tn::en::cardinal::parse, 70},   {tn::en::serial::parse, 65},
    {tn::en::word::parse, 60},
}};

}  // namespace

std::string tn_normalize(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  for (ClassParser parse : kExpressionChain) {
    if (auto reading = parse(text)) return std::move(*reading);
  }
  return std::string(text);
}

std::optional<text::SpanReading> tn_parse_span(std::string_view span) {
  if (span.empty()) return std::nullopt;
  for (const SpanClass& step : kSpanChain) {
    if (auto reading = step.parse(span)) return text::SpanReading{std::move(*reading), step.priority};
  }
  return std::nullopt;
}

std::string tn_normalize_sentence_with_max_span(std::string_view input, std::size_t max_span) {
  const std::string_view trimmed = text::trim_white_space(input);
  if (trimmed.empty()) return {};
  const std::string sentence = text::replace_all(trimmed, "``", "\"");
  return text::span_search(sentence, max_span, tn_parse_span);
}

}  // namespace normwright
