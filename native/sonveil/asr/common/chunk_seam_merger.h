#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sonveil/asr/common/chunk_tokens.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"

namespace sonveil {

// Joins the token lists of neighbouring overlapping chunks: the seam rules every chunked
// recognizer shares. `overlapSeconds` is how far two neighbours overlap.
struct ChunkSeamMerger {
  double overlapSeconds = 2.0;

  // --- Seam merging ---
  static bool isSpliceSafePiece(std::string_view piece);
  static SpliceSafeIds spliceSafeTokenIds(const ParakeetVocabulary& vocabulary);
  static CaseVariantMap caseVariantCanonicalIds(const ParakeetVocabulary& vocabulary);
  // Joins the token lists of two neighbouring chunks without repeating or losing words.
  ChunkTokens mergeChunks(const ChunkTokens& left, const ChunkTokens& right, const SpliceSafeIds& spliceSafeTokenIds,
                          const CaseVariantMap& caseVariantCanonicalIds) const;
  // `matches` are (overlapLeft position, overlapRight position) pairs, ascending in both.
  static ChunkTokens mergeUsingMatches(const std::vector<std::pair<int64_t, int64_t>>& matches,
                                       const std::vector<IndexedToken>& overlapLeft,
                                       const std::vector<IndexedToken>& overlapRight, const ChunkTokens& left,
                                       const ChunkTokens& right, const SpliceSafeIds& spliceSafeTokenIds);
  static std::optional<int64_t> wordInitialIndex(const ChunkTokens& tokens, int64_t endingAt,
                                                 const std::unordered_set<int64_t>& safeIds);
  // Removes the last splice-safe token and everything after it; false (nothing removed) when
  // there is none.
  static bool popSeamWord(ChunkTokens& tokens, const std::unordered_set<int64_t>& safeIds);
  static ChunkTokens mergeByMidpoint(const ChunkTokens& left, const ChunkTokens& right, double leftEndTime,
                                     double rightStartTime, double frameDuration,
                                     const SpliceSafeIds& spliceSafeTokenIds);

  // --- Seam word de-duplication ---
  // Drops one of two neighbouring words that differ only in letter case and start within the
  // overlap of each other, keeping the lower-case one (else the earlier).
  ChunkTokens collapseSeamWordDuplicates(const ChunkTokens& tokens, const ParakeetVocabulary& vocabulary) const;
  // A piece with a scalar that is neither punctuation nor a symbol.
  static bool hasWordContent(std::string_view piece);
};

}  // namespace sonveil
