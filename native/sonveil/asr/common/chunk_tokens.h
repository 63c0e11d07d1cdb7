#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sonveil {

// One decoded token of a long recording; `timestamp` is the encoder frame (1280 samples) from
// the start of the whole audio.
struct ChunkToken {
  int64_t token = 0;
  int64_t timestamp = 0;
  float confidence = 0;
  int64_t duration = 0;
  bool operator==(const ChunkToken&) const = default;
};
using ChunkTokens = std::vector<ChunkToken>;

// A token of one side of a seam with its position in its own list and its time span (one frame).
struct IndexedToken {
  int64_t index = 0;
  ChunkToken token;
  double start = 0;
  double end = 0;
};

// Ids at which a token list may be cut without splitting a word; absent for an empty vocabulary.
using SpliceSafeIds = std::optional<std::unordered_set<int64_t>>;
// Id to the canonical id of the pieces that differ from it only in letter case.
using CaseVariantMap = std::optional<std::unordered_map<int64_t, int64_t>>;

}  // namespace sonveil
