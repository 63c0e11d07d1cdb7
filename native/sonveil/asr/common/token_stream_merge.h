#pragma once

#include <cstdint>
#include <vector>

namespace sonveil::token_streams {

// Joins the token ids of two overlapping windows: when the longest run common to the last
// `windowTokens` of `prefix` and the first `windowTokens` of `suffix` has at least `minMatch`
// tokens, the suffix goes on after that run (of equal runs, the one ending first in the prefix,
// then in the suffix); otherwise the streams are concatenated.
std::vector<int64_t> merge(const std::vector<int64_t>& prefix, const std::vector<int64_t>& suffix,
                           int64_t windowTokens, int64_t minMatch);

}  // namespace sonveil::token_streams
