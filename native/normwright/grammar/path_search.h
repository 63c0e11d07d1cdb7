#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "normwright/grammar/core/search_grammar.h"

namespace normwright::grammar::engine {

struct SearchLimits {
  // Hypotheses the search keeps for its way back before it saves the live ones and starts a
  // new stretch of the text (each stretch is searched a second time when the way back is read).
  size_t history = size_t{1} << 20;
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

}  // namespace normwright::grammar::engine
