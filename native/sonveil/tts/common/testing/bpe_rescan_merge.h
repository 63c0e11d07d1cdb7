#pragma once

// The plain form of byte-pair merging, the yardstick of the heap-based `bpeMerge`: rescan every
// pair, join the one of smallest rank (leftmost on a tie), repeat. Quadratic in the word.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sonveil::testing {

std::vector<std::string> rescanMerge(std::vector<std::string> symbols,
                                     const std::unordered_map<std::string, int64_t>& ranks);

}  // namespace sonveil::testing
