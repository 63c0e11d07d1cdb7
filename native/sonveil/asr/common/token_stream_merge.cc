#include "sonveil/asr/common/token_stream_merge.h"

#include <algorithm>
#include <cstddef>

namespace sonveil::token_streams {

std::vector<int64_t> merge(const std::vector<int64_t>& prefix, const std::vector<int64_t>& suffix,
                           int64_t windowTokens, int64_t minMatch) {
  if (prefix.empty()) return suffix;
  if (suffix.empty()) return prefix;
  const auto window = static_cast<std::size_t>(std::max<int64_t>(windowTokens, 0));
  const std::size_t tailSize = std::min(window, prefix.size());
  const std::size_t headSize = std::min(window, suffix.size());
  std::vector<int64_t> merged = prefix;
  if (tailSize == 0 || headSize == 0) {
    merged.insert(merged.end(), suffix.begin(), suffix.end());
    return merged;
  }
  const int64_t* tail = prefix.data() + (prefix.size() - tailSize);
  const int64_t* head = suffix.data();
  // Longest common run; only a strictly longer run replaces the best.
  std::vector<std::size_t> previous(headSize + 1, 0);
  std::vector<std::size_t> current(headSize + 1, 0);
  std::size_t best = 0;
  std::size_t bestEnd = 0;
  for (std::size_t i = 1; i <= tailSize; ++i) {
    for (std::size_t j = 1; j <= headSize; ++j) {
      current[j] = tail[i - 1] == head[j - 1] ? previous[j - 1] + 1 : 0;
      if (current[j] > best) {
        best = current[j];
        bestEnd = j;
      }
    }
    std::swap(previous, current);
  }
  const std::size_t skip = static_cast<int64_t>(best) < minMatch ? 0 : bestEnd;
  merged.insert(merged.end(), suffix.begin() + static_cast<std::ptrdiff_t>(skip), suffix.end());
  return merged;
}

}  // namespace sonveil::token_streams
