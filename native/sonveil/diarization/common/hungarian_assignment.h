#pragma once

#include <cstdint>
#include <vector>

namespace sonveil {

// Minimum-cost square assignment (potentials method) and its maximum-score form.
struct HungarianAssignment {
  static constexpr std::int64_t infinity = 0x1FFFFFFFFFFFFFFF;

  // One column per row of the n x n row-major cost matrix; ties go to the lowest column.
  static std::vector<int> solve(const std::vector<std::int64_t>& costSquare, int n);

  // One column per row, or -1 for a row left on a padding column; maximises the total score.
  // Non-finite scores count as (smallest finite score - 1).
  static std::vector<int> maxScoreAssignment(const std::vector<std::vector<double>>& scores);
};

// Within one chunk two local speakers never share a centroid.
struct ConstrainedClusterAssignment {
  // One centroid index per row, or -2 for a row the matching left without one.
  static std::vector<int> assign(const std::vector<std::vector<double>>& scores,
                                 const std::vector<int>& chunkIndices);
};

}  // namespace sonveil
