#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sonveil/asr/ctc/ctc_models.h"

namespace sonveil {

// CTC keyword spotting: where and how well a keyword's token sequence (-1 = a wildcard of one
// or more frames) occurs in a log-probability matrix. Pure functions; never fail.
struct CtcDPAlgorithm {
  // Scores sit at or below this are impossible paths.
  static constexpr float neg = -3.4028235e38f;
  static constexpr float limit = -1.7014117e38f;

  // One occurrence: frames [startFrame, endFrame) hold the keyword.
  struct Detection {
    float score = 0;
    int64_t startFrame = 0;
    int64_t endFrame = 0;
    bool operator==(const Detection&) const = default;
  };

  // (T + 1) rows by (N + 1) columns, row-major: row t = the first t frames consumed, column n =
  // the first n keyword entries emitted.
  struct Tables {
    int64_t rows = 0;
    int64_t columns = 0;
    std::vector<float> dp;
    std::vector<int64_t> backtrack;  // start frame of the best path
    std::vector<int64_t> lastMatch;  // one past its last emitting frame
    float dpAt(int64_t t, int64_t n) const { return dp[static_cast<size_t>(t * columns + n)]; }
    int64_t backtrackAt(int64_t t, int64_t n) const { return backtrack[static_cast<size_t>(t * columns + n)]; }
    int64_t lastMatchAt(int64_t t, int64_t n) const { return lastMatch[static_cast<size_t>(t * columns + n)]; }
  };

  static Tables fillDPTable(const CtcLogProbs& logProbs, const std::vector<int64_t>& keywordTokens, int64_t blankId);

  // Every occurrence scoring at least `minScore` (score = path log-probability / non-wildcard
  // count); overlapping occurrences merged when asked.
  static std::vector<Detection> ctcWordSpotMultiple(const CtcLogProbs& logProbs,
                                                    const std::vector<int64_t>& keywordTokens, float minScore,
                                                    bool mergeOverlap, int64_t blankId);

  // The best alignment inside frames [searchStartFrame, searchEndFrame), clipped to the matrix;
  // score -infinity for an empty keyword or a window too short for it.
  static Detection ctcWordSpotConstrained(const CtcLogProbs& logProbs, const std::vector<int64_t>& keywordTokens,
                                          int64_t searchStartFrame, int64_t searchEndFrame, int64_t blankId);

  static int64_t nonWildcardCount(const std::vector<int64_t>& keywordTokens);
};

}  // namespace sonveil
