#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sonveil {

// Seeded k-means over unit-length rows; deterministic for a given seed.
struct KMeansClustering {
  // 64-bit linear congruential generator whose state is its output.
  struct SeededRNG {
    explicit SeededRNG(std::optional<std::uint64_t> seed) : state(seed.value_or(0)) {}
    std::uint64_t state;
    std::uint64_t next() {
      state = state * 0x5851F42D4C957F2DULL + 0x14057B7EF767814FULL;
      return state;
    }
    // Uniform in [0, range) for range > 0 (multiply-and-reject).
    std::uint64_t bounded(std::uint64_t range);
    // Fisher-Yates from the front with bounded draws.
    void shuffle(std::vector<int>& values);
  };

  using Result = std::pair<std::vector<int>, std::vector<std::vector<double>>>;

  static Result clusterWithCentroids(const std::vector<std::vector<double>>& embeddings,
                                     int numClusters, int maxIterations,
                                     std::optional<std::uint64_t> seed);
  static Result clusterWithCentroidsNInit(const std::vector<std::vector<double>>& embeddings,
                                          int numClusters, int maxIterations, int nInit,
                                          std::uint64_t baseSeed);

  static std::vector<std::vector<double>> normalizeEmbeddings(
      const std::vector<std::vector<double>>& embeddings);
};

}  // namespace sonveil
