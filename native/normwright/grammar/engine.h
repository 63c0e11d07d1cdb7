#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "normwright/grammar/core/transducer.h"

namespace normwright::grammar::engine {

// The output of the grammar's best path that reads exactly `text`, decoded as UTF-8 (invalid
// sequences become U+FFFD). Nothing when no path reads the text, when the best path writes
// nothing, or when a transducer operation fails: no failure leaves this function.
std::optional<std::string> apply(const SearchGrammar& grammar, std::string_view text);

// `apply` to the text's first `cut` bytes and to the whole text, mostly from one search.
std::pair<std::optional<std::string>, std::optional<std::string>> applyToPrefixAndWhole(const SearchGrammar& grammar,
                                                                                       std::string_view text,
                                                                                       size_t cut);

// The same output handed to `sink` in parts, from the first to the last, without the whole being
// held at once (a long text's tags can be many times its size); false, and nothing handed, when
// `apply` gives nothing.
bool applyInParts(const SearchGrammar& grammar, std::string_view text,
                  const std::function<void(std::string_view)>& sink);

// The bytes as UTF-8, each maximal invalid sequence replaced by U+FFFD (as `apply` reads a
// path's output).
std::string decodeLossy(std::string bytes);

// The path search of `apply` over an already composed lattice: states in depth-first processing
// order, one relaxation pass (the first of equal relaxations wins), the lowest-numbered best
// final state, its output read back and decoded.
std::optional<std::string> bestOutput(const Lattice& lattice);

}  // namespace normwright::grammar::engine
