#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "normwright/grammar/core/search_grammar.h"

namespace normwright::grammar::engine {

struct SearchLimits {
  // Hypotheses the search keeps for its way back before it saves the live ones and starts a
  // new stretch of the text (each stretch is searched a second time when the way back is read).
  size_t history = size_t{1} << 20;
  // Bytes of output the way back keeps when the output is handed on in parts; the parts beyond
  // are searched for once more.
  size_t keptParts = size_t{16} << 20;
};

// The output bytes of the grammar's cheapest path that reads exactly `text`, found position by
// position without building the composed transducer: work grows with the text times the grammar
// states alive at each position (at most twice that when the text takes more than one stretch).
// Memory stays bounded whatever the text: at most `limits.history` hypotheses plus one
// position's (each grammar state at most once) of 16 bytes each, and 8 bytes for each hypothesis
// alive where a stretch ends. With the built-in grammars a byte of text makes at most a few
// hundred hypotheses, so a stretch covers several kilobytes and the saved ones take well under a
// byte for each byte of text. Nothing when no path reads the text or a cycle of negative weight
// on the empty input label makes the cost unbounded.
std::optional<std::string> cheapestOutput(const SearchGrammar& grammar, std::string_view text,
                                          const SearchLimits& limits = {});

// cheapestOutput of the text's first `cut` bytes and of the whole text, from one search where
// the first stretch reaches the cut.
std::pair<std::optional<std::string>, std::optional<std::string>> cheapestOutputsOfPrefixAndWhole(
    const SearchGrammar& grammar, std::string_view text, size_t cut, const SearchLimits& limits = {});

// The same output, handed to `sink` from its first byte to its last in parts of at most one
// stretch each, once the whole text is known to be read: a long text's output need not be held
// at once. A text of more than one stretch is searched a third time, stretch by stretch, for the
// parts in order. False (and nothing handed) when `cheapestOutput` gives nothing; pieces may cut
// a UTF-8 sequence.
bool cheapestOutputInParts(const SearchGrammar& grammar, std::string_view text,
                           const std::function<void(std::string_view)>& sink, const SearchLimits& limits = {});

// The same search over a text that comes in pieces: its output is given out as soon as every
// way still open agrees on it, and the search keeps only the hypotheses of the last place read
// (each with the output it has not given out yet). The output is that of one search over the
// whole text; nothing is given out that a failure at the end would take back, except that a
// failed search has given out the part every way agreed on.
class StreamingSearch {
 public:
  explicit StreamingSearch(const SearchGrammar& grammar, const SearchLimits& limits = {});

  // Reads more of the text and appends the output now certain; false once no path reads the text.
  bool feed(std::string_view text, std::string& emitted);
  // The text has ended: the rest of the cheapest path's output, or nothing when no path reads the
  // whole text.
  std::optional<std::string> finish();

 private:
  bool step(std::string_view text, std::string* emitted);

  const SearchGrammar& grammar_;
  SearchLimits limits_;
  std::vector<uint32_t> states_;
  std::vector<float> distances_;
  std::vector<std::string> pending_;
  bool closed_ = false;
  bool failed_ = false;
  uint32_t best_ = std::numeric_limits<uint32_t>::max();
};

}  // namespace normwright::grammar::engine
