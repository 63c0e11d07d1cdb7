#include "sonveil/tts/common/testing/bpe_rescan_merge.h"

#include <cstddef>

namespace sonveil::testing {

std::vector<std::string> rescanMerge(std::vector<std::string> symbols,
                                     const std::unordered_map<std::string, int64_t>& ranks) {
  while (symbols.size() >= 2) {
    int64_t bestRank = INT64_MAX;
    std::size_t best = symbols.size();
    for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
      auto it = ranks.find(symbols[i] + " " + symbols[i + 1]);
      if (it != ranks.end() && it->second < bestRank) {
        bestRank = it->second;
        best = i;
      }
    }
    if (best == symbols.size()) break;
    symbols[best] += symbols[best + 1];
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  return symbols;
}

}  // namespace sonveil::testing
