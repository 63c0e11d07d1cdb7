// Clustering chain on one hour of audio with embeddings of realistic sizes: 2 s steps,
// 10 s windows of 589 frames, 3 local slots, 256-value embeddings, 128-value PLDA features.
// Prints the time of the agglomerative kernel alone and of the whole chain, and peak memory.
// Run: sonveil_diarization_clustering_bench [seconds of audio] [speakers]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <random>

#include "sonveil/diarization/offline/ahc_clustering.h"
#include "sonveil/diarization/offline/ahc_clustering_internal.h"
#include "sonveil/diarization/offline/offline_diarizer_manager.h"

using namespace sonveil;

namespace {

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
  const int speakers = argc > 2 ? std::atoi(argv[2]) : 4;
  using Clock = std::chrono::steady_clock;
  AppLogger::setMinimumLevel(AppLogger::Level::warning);

  const int64_t frames = 589;
  const double frameDuration = 10.0 / static_cast<double>(frames);
  const auto chunks = static_cast<int64_t>(seconds / 2.0);
  std::mt19937_64 rng(1);
  std::normal_distribution<double> gauss;
  std::vector<std::vector<double>> centres(static_cast<std::size_t>(speakers), std::vector<double>(256));
  for (auto& c : centres) {
    for (double& v : c) v = gauss(rng);
  }

  PreparedDiarization prepared;
  SegmentationOutput& seg = prepared.segmentation;
  seg.numChunks = chunks;
  seg.numFrames = frames;
  seg.numSpeakers = 3;
  seg.frameDuration = frameDuration;
  for (int64_t c = 0; c < chunks; ++c) {
    seg.chunkOffsets.push_back(2.0 * static_cast<double>(c));
    // Each window: a main talker over the whole window and, every third window, a second one.
    std::vector<std::vector<float>> window(static_cast<std::size_t>(frames), std::vector<float>(3, 0.0f));
    const int main = static_cast<int>((c / 15) % speakers);
    const bool second = c % 3 == 0;
    for (int64_t f = 0; f < frames; ++f) {
      window[static_cast<std::size_t>(f)][0] = 1.0f;
      if (second && f > frames / 2) window[static_cast<std::size_t>(f)][1] = 1.0f;
    }
    seg.speakerWeights.push_back(std::move(window));
    for (int slot = 0; slot < (second ? 2 : 1); ++slot) {
      const auto& centre = centres[static_cast<std::size_t>((main + slot) % speakers)];
      TimedEmbedding e;
      e.chunkIndex = c;
      e.speakerIndex = slot;
      e.endFrame = frames - 1;
      e.startTime = 2.0 * static_cast<double>(c);
      e.endTime = e.startTime + 10.0;
      for (double v : centre) e.embedding256.push_back(static_cast<float>(v + 0.3 * gauss(rng)));
      for (int k = 0; k < 128; ++k) e.rho128.push_back(3.0 * centre[static_cast<std::size_t>(k)] + gauss(rng));
      prepared.timedEmbeddings.push_back(std::move(e));
    }
  }
  std::printf("%.0f s of audio: %lld windows, %zu embeddings, peak %.1f MiB after set-up\n", seconds,
              static_cast<long long>(chunks), prepared.timedEmbeddings.size(), peakMiB());

  std::vector<std::vector<double>> rows;
  for (const auto& e : prepared.timedEmbeddings) rows.emplace_back(e.embedding256.begin(), e.embedding256.end());
  auto t0 = Clock::now();
  const auto labels = AHCClustering().cluster(rows, 0.6);
  const double ahc = std::chrono::duration<double>(Clock::now() - t0).count();
  int clusters = 0;
  for (int l : labels) clusters = std::max(clusters, l + 1);
  std::printf("agglomerative clustering: %.3f s, %d clusters\n", ahc, clusters);
  // Reference: one pass over all pairs, each distance its own serial chain of fused
  // multiply-adds (the clustering evaluates about two such passes).
  {
    const auto normalized = AHCClusteringSteps::normalizeFeatures(rows, 256);
    const std::size_t n = rows.size();
    t0 = Clock::now();
    double sink = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        double acc = 0.0;
        for (std::size_t k = 0; k < 256; ++k) {
          const double diff = normalized[i * 256 + k] - normalized[j * 256 + k];
          acc = std::fma(diff, diff, acc);
        }
        sink += acc;
      }
    }
    const double pass = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("reference, one serial pass over all %zu pairs: %.3f s (clustering at %.2fx of it; target for 2 h: < 1.5 s)%s\n",
                n * (n - 1) / 2, pass, ahc / pass, sink < 0 ? "!" : "");
  }

  OfflineDiarizerManager manager(OfflineDiarizerConfig::defaults());
  OfflineDiarizerModels models;
  models.pldaPsi.assign(128, 9.0);
  manager.initialize(models);
  t0 = Clock::now();
  const DiarizationResult result = manager.cluster(prepared);
  const double chain = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("clustering chain: %.3f s (clustering %.3f s), %zu segments, %zu speakers, peak %.1f MiB\n",
              chain, result.timings->speakerClusteringSeconds, result.segments.size(),
              result.speakerDatabase->size(), peakMiB());
  return 0;
}
