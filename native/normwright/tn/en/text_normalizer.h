#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "normwright/text/span_search.h"

// English written-to-spoken normalization with the hand-written classes: one whole
// expression, or the expressions inside running text.
namespace normwright {

// The first class that reads the trimmed text, or the trimmed text itself.
std::string tn_normalize(std::string_view text);

// The span chain of the sentence function: the first class that reads the span, with that
// class's priority.
std::optional<text::SpanReading> tn_parse_span(std::string_view span);

// Rewrites every expression of the sentence, longest spans of at most `max_span` tokens first.
std::string tn_normalize_sentence_with_max_span(std::string_view text, std::size_t max_span);

}  // namespace normwright
