#include <cstddef>
#include <queue>
#include <vector>

#include "sonveil/tts/common/bpe_text.h"

namespace sonveil::bpe_text {
namespace {

// A ranked adjacent pair as it stood when queued. `left` and `right` are the first input
// positions of the two symbols; `rightEnd` is where the right symbol ended, so a pair whose
// symbols have since grown or been absorbed is recognised as stale.
struct Candidate {
  int64_t rank;
  std::size_t left;
  std::size_t right;
  std::size_t rightEnd;
};

// Min-heap order: smallest rank first, then the leftmost pair, as a full rescan would pick.
struct Later {
  bool operator()(const Candidate& a, const Candidate& b) const {
    return a.rank != b.rank ? a.rank > b.rank : a.left > b.left;
  }
};

}  // namespace

// A merged symbol keeps the input position of its left part, so position order stays the
// left-to-right order of the symbols and one heap replaces the rescan per merge (n log n).
std::vector<std::string> bpeMerge(std::vector<std::string> symbols,
                                  const std::unordered_map<std::string, int64_t>& ranks) {
  const std::size_t n = symbols.size();
  if (n < 2) return symbols;
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> next(n);
  std::vector<std::size_t> prev(n);
  std::vector<bool> alive(n, true);
  for (std::size_t i = 0; i < n; ++i) {
    next[i] = i + 1;
    prev[i] = i == 0 ? none : i - 1;
  }

  std::priority_queue<Candidate, std::vector<Candidate>, Later> queue;
  std::string key;
  auto offer = [&](std::size_t left) {
    const std::size_t right = next[left];
    if (right == n) return;
    key.assign(symbols[left]).append(" ").append(symbols[right]);
    auto it = ranks.find(key);
    if (it != ranks.end()) queue.push({it->second, left, right, next[right]});
  };
  for (std::size_t i = 0; i + 1 < n; ++i) offer(i);

  while (!queue.empty()) {
    const Candidate c = queue.top();
    queue.pop();
    if (!alive[c.left] || next[c.left] != c.right || next[c.right] != c.rightEnd) continue;
    symbols[c.left] += symbols[c.right];
    symbols[c.right].clear();
    alive[c.right] = false;
    next[c.left] = c.rightEnd;
    if (c.rightEnd != n) prev[c.rightEnd] = c.left;
    if (prev[c.left] != none) offer(prev[c.left]);
    offer(c.left);
  }

  std::vector<std::string> out;
  for (std::size_t i = 0; i != n; i = next[i]) out.push_back(std::move(symbols[i]));
  return out;
}

}  // namespace sonveil::bpe_text
