#include "sonveil/diarization/common/hungarian_assignment.h"

#include <cmath>
#include <limits>
#include <map>

namespace sonveil {

std::vector<int> HungarianAssignment::solve(const std::vector<std::int64_t>& cost, int n) {
  if (n <= 0) return {};
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<std::int64_t> u(size + 1, 0), v(size + 1, 0);
  std::vector<std::size_t> p(size + 1, 0), way(size + 1, 0);
  for (std::size_t i = 1; i <= size; ++i) {
    p[0] = i;
    std::size_t j0 = 0;
    std::vector<std::int64_t> minv(size + 1, infinity);
    std::vector<bool> used(size + 1, false);
    do {
      used[j0] = true;
      const std::size_t i0 = p[j0];
      std::int64_t delta = infinity;
      std::size_t j1 = 0;
      for (std::size_t j = 1; j <= size; ++j) {
        if (used[j]) continue;
        const std::int64_t cur = cost[(i0 - 1) * size + (j - 1)] - u[i0] - v[j];
        if (cur < minv[j]) {
          minv[j] = cur;
          way[j] = j0;
        }
        if (minv[j] < delta) {
          delta = minv[j];
          j1 = j;
        }
      }
      for (std::size_t j = 0; j <= size; ++j) {
        if (used[j]) {
          u[p[j]] += delta;
          v[j] -= delta;
        } else {
          minv[j] -= delta;
        }
      }
      j0 = j1;
    } while (p[j0] != 0);
    do {
      const std::size_t j1 = way[j0];
      p[j0] = p[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  std::vector<int> result(size, -1);
  for (std::size_t j = 1; j <= size; ++j) {
    if (p[j] != 0) result[p[j] - 1] = static_cast<int>(j - 1);
  }
  return result;
}

std::vector<int> HungarianAssignment::maxScoreAssignment(
    const std::vector<std::vector<double>>& scores) {
  const std::size_t rows = scores.size();
  if (rows == 0) return {};
  const std::size_t cols = scores.front().size();
  if (cols == 0) return std::vector<int>(rows, -1);

  bool anyFinite = false;
  double maxFinite = 0.0, minFinite = 0.0;
  for (const auto& row : scores) {
    for (std::size_t c = 0; c < cols && c < row.size(); ++c) {
      const double v = row[c];
      if (!std::isfinite(v)) continue;
      if (!anyFinite) {
        maxFinite = minFinite = v;
        anyFinite = true;
      } else {
        maxFinite = std::max(maxFinite, v);
        minFinite = std::min(minFinite, v);
      }
    }
  }
  const double fill = anyFinite ? minFinite - 1.0 : -1.0;
  if (!anyFinite) maxFinite = 0.0;

  const std::size_t size = std::max(rows, cols);
  std::vector<std::int64_t> cost(size * size, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      const double score = c < scores[r].size() ? scores[r][c] : fill;
      const double v = std::isfinite(score) ? score : fill;
      cost[r * size + c] = static_cast<std::int64_t>(std::llround((maxFinite - v) * 1000000.0));
    }
  }
  const std::vector<int> a = solve(cost, static_cast<int>(size));
  std::vector<int> result(rows, -1);
  for (std::size_t r = 0; r < rows; ++r) {
    result[r] = a[r] >= 0 && static_cast<std::size_t>(a[r]) < cols ? a[r] : -1;
  }
  return result;
}

std::vector<int> ConstrainedClusterAssignment::assign(const std::vector<std::vector<double>>& scores,
                                                      const std::vector<int>& chunkIndices) {
  std::vector<int> result(scores.size(), -2);
  std::map<int, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < scores.size() && i < chunkIndices.size(); ++i) {
    groups[chunkIndices[i]].push_back(i);
  }
  for (const auto& [chunk, members] : groups) {
    std::vector<std::vector<double>> groupScores;
    groupScores.reserve(members.size());
    for (std::size_t i : members) groupScores.push_back(scores[i]);
    const std::vector<int> columns = HungarianAssignment::maxScoreAssignment(groupScores);
    for (std::size_t j = 0; j < members.size(); ++j) {
      result[members[j]] = columns[j] < 0 ? -2 : columns[j];
    }
  }
  return result;
}

}  // namespace sonveil
