#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// English spoken-to-written normalization with the user rules and the hand-written classes:
// one whole expression, or the expressions inside running text.
namespace normwright {

// The first of the user rules and the classes that reads the trimmed text, or the trimmed text.
// With `second_guard` the word "second" alone is never an ordinal (it stays a unit of time).
std::string normalize_inner(std::string_view text, bool second_guard);

// Rewrites every expression of the sentence, longest spans of at most `max_span` tokens first.
// `aviation` reads numbers digit group by digit group ("seven forty seven" 747) and never with
// the ordinary cardinal reading; without it the cardinal class sees at most four words.
std::string normalize_sentence_inner(std::string_view text, std::size_t max_span, bool aviation,
                                     bool second_guard);

}  // namespace normwright
