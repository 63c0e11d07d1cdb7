#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonveil::pocket {

// Byte-wise double-array trie from strings to non-negative values. One step is two loads
// from one array, so walking a text from each start costs only the matched prefix length.
class PieceTrie {
 public:
  static constexpr int32_t kRoot = 0;

  PieceTrie();
  // A key given more than once keeps its last value.
  explicit PieceTrie(const std::vector<std::pair<std::string, int>>& entries);

  // The node reached from `node` by byte `c`, or -1.
  int32_t next(int32_t node, uint8_t c) const {
    const int32_t t = units_[node].base + c;
    return units_[t].check == node ? t : -1;
  }
  // The value of the key ending at `node`, or -1.
  int value(int32_t node) const { return units_[node].value; }
  // The node reached by all of `bytes` from `node`, or -1.
  int32_t walk(int32_t node, std::string_view bytes) const;
  // The value of `key`, or -1.
  int find(std::string_view key) const;

 private:
  struct Unit {
    int32_t base = 0;
    int32_t check = -1;  // parent node; -1 for a free slot
    int32_t value = -1;
  };
  std::vector<Unit> units_;
};

}  // namespace sonveil::pocket
