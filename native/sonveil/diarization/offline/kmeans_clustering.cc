#include "sonveil/diarization/offline/kmeans_clustering.h"

#include <cmath>
#include <limits>

#include "sonveil/runtime/app_logger.h"

namespace sonveil {

namespace {

const AppLogger& kmeansLogger() {
  static const AppLogger logger("KMeansClustering");
  return logger;
}

constexpr double kLargest = std::numeric_limits<double>::max();

double squaredDistance(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return kLargest;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double diff = a[i] - b[i];
    sum += diff * diff;
  }
  return sum;
}

}  // namespace

std::uint64_t KMeansClustering::SeededRNG::bounded(std::uint64_t range) {
  unsigned __int128 product = static_cast<unsigned __int128>(next()) * range;
  auto low = static_cast<std::uint64_t>(product);
  if (low < range) {
    const std::uint64_t threshold = (0 - range) % range;
    while (low < threshold) {
      product = static_cast<unsigned __int128>(next()) * range;
      low = static_cast<std::uint64_t>(product);
    }
  }
  return static_cast<std::uint64_t>(product >> 64);
}

void KMeansClustering::SeededRNG::shuffle(std::vector<int>& values) {
  const std::size_t count = values.size();
  if (count < 2) return;
  for (std::size_t j = 0; j + 1 < count; ++j) {
    const std::uint64_t r = bounded(count - j);
    std::swap(values[j], values[j + r]);
  }
}

std::vector<std::vector<double>> KMeansClustering::normalizeEmbeddings(
    const std::vector<std::vector<double>>& embeddings) {
  std::vector<std::vector<double>> out = embeddings;
  for (auto& row : out) {
    double sumSq = 0.0;
    for (double v : row) sumSq += v * v;
    const double norm = std::sqrt(sumSq);
    if (norm > 1e-10) {
      const double scale = 1.0 / norm;
      for (double& v : row) v *= scale;
    }
  }
  return out;
}

KMeansClustering::Result KMeansClustering::clusterWithCentroids(
    const std::vector<std::vector<double>>& embeddings, int k, int maxIterations,
    std::optional<std::uint64_t> seed) {
  const std::size_t n = embeddings.size();
  if (n == 0) return {{}, {}};
  const std::size_t dim = embeddings.front().size();
  if (dim == 0 || k < 1) return {std::vector<int>(n, 0), {}};
  if (static_cast<std::size_t>(k) >= n) {
    std::vector<int> own(n);
    for (std::size_t i = 0; i < n; ++i) own[i] = static_cast<int>(i);
    return {own, embeddings};
  }

  SeededRNG rng(seed);
  const std::vector<std::vector<double>> x = normalizeEmbeddings(embeddings);

  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  rng.shuffle(order);
  std::vector<std::vector<double>> centroids;
  centroids.reserve(static_cast<std::size_t>(k));
  for (int c = 0; c < k; ++c) centroids.push_back(x[static_cast<std::size_t>(order[c])]);

  std::vector<int> assignments(n, 0);
  for (int it = 0; it < maxIterations; ++it) {
    std::vector<int> next(n, 0);
    for (std::size_t j = 0; j < n; ++j) {
      double best = kLargest;
      int bestC = 0;
      for (int c = 0; c < k; ++c) {
        const double dist = squaredDistance(x[j], centroids[static_cast<std::size_t>(c)]);
        if (dist < best) {
          best = dist;
          bestC = c;
        }
      }
      next[j] = bestC;
    }
    if (next == assignments) return {assignments, centroids};
    assignments = std::move(next);

    std::vector<std::vector<double>> sums(static_cast<std::size_t>(k), std::vector<double>(dim, 0.0));
    std::vector<std::size_t> counts(static_cast<std::size_t>(k), 0);
    for (std::size_t j = 0; j < n; ++j) {
      const auto c = static_cast<std::size_t>(assignments[j]);
      ++counts[c];
      for (std::size_t d = 0; d < dim && d < x[j].size(); ++d) sums[c][d] += x[j][d];
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c) {
      if (counts[c] > 0) {
        const double scale = 1.0 / static_cast<double>(counts[c]);
        for (double& v : sums[c]) v *= scale;
        centroids[c] = std::move(sums[c]);
      } else {
        centroids[c] = x[static_cast<std::size_t>(rng.bounded(n))];
      }
    }
    if (it >= 81) {
      kmeansLogger().warning("K-Means slow convergence at iteration " + std::to_string(it + 1));
    }
  }
  return {assignments, centroids};
}

KMeansClustering::Result KMeansClustering::clusterWithCentroidsNInit(
    const std::vector<std::vector<double>>& embeddings, int k, int maxIterations, int nInit,
    std::uint64_t baseSeed) {
  const std::size_t n = embeddings.size();
  if (k >= 0 && static_cast<std::size_t>(k) < n && nInit > 1) {
    const std::vector<std::vector<double>> x = normalizeEmbeddings(embeddings);
    double best = kLargest;
    std::optional<Result> bestRun;
    for (int r = 0; r < nInit; ++r) {
      Result run = clusterWithCentroids(embeddings, k, maxIterations,
                                        baseSeed + static_cast<std::uint64_t>(r));
      double inertia = 0.0;
      for (std::size_t j = 0; j < n && j < run.first.size(); ++j) {
        const int label = run.first[j];
        if (label < 0 || static_cast<std::size_t>(label) >= run.second.size()) continue;
        const auto& c = run.second[static_cast<std::size_t>(label)];
        inertia += c.size() == x[j].size() ? squaredDistance(x[j], c) : kLargest;
      }
      if (inertia < best) {
        best = inertia;
        bestRun = std::move(run);
      }
    }
    if (bestRun) return *bestRun;
  }
  return clusterWithCentroids(embeddings, k, maxIterations, baseSeed);
}

}  // namespace sonveil
