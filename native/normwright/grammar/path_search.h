#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "normwright/grammar/core/search_grammar.h"

namespace normwright::grammar::engine {

// The output bytes of the grammar's cheapest path that reads exactly `text`, found position by
// position without building the composed transducer: work and memory grow with the text times
// the grammar states alive at each position. Nothing when no path reads the text or a cycle of
// negative weight on the empty input label makes the cost unbounded.
std::optional<std::string> cheapestOutput(const SearchGrammar& grammar, std::string_view text);

}  // namespace normwright::grammar::engine
