#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Sentence tokens and the left-to-right longest-span search shared by the English sentence
// functions of both directions.
namespace normwright::text {

struct Pretoken {
  std::string text;       // never empty, never holds white space
  std::string separator;  // "" or " ": written before the token when it starts an output piece
};

// Splits a (trimmed) sentence into tokens: words at White_Space runs, edge punctuation off
// their ends, inner split characters anywhere inside.
std::vector<Pretoken> pretokenize(std::string_view sentence);

// Appends one piece; puts a space between a closing character and a following letter or digit
// when the piece has no separator of its own.
void push_detokenized(std::string& output, std::string_view separator, std::string_view piece);

struct SpanReading {
  std::string text;
  int priority = 0;
};

// A class chain: the reading of one span text, or nothing.
using SpanChain = std::function<std::optional<SpanReading>(std::string_view span_text)>;

// Rewrites the sentence from left to right, each time with the longest run of at most
// `max_span` tokens (values below 2 mean 1) that the chain reads into something new.
std::string span_search(std::string_view sentence, std::size_t max_span, const SpanChain& chain);

// A class chain that also sees the token after the span ("" at the end): what follows can decide
// that a span is only part of a reading.
using SpanChainAhead = std::function<std::optional<SpanReading>(std::string_view span_text, std::string_view next_token)>;
std::string span_search(std::string_view sentence, std::size_t max_span, const SpanChainAhead& chain);

}  // namespace normwright::text
