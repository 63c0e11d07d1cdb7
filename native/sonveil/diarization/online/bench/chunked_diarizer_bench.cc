// One hour through the chunked diarizer with synthetic models of the real input and output
// sizes (10 s segmentation input, 589 frames × 7 classes, 256-value embeddings): the time per
// chunk in the models against the time outside them (masks, assignment, segment building).
// Run: sonveil_chunked_diarizer_bench [minutes]
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/diarization/online/diarizer_manager.h"
#include "sonveil/diarization/online/testing/diarizer_test_models.h"
#include "sonveil/runtime/app_logger.h"

using namespace sonveil;

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
  AppLogger::setMinimumLevel(AppLogger::Level::warning);
  std::string root = (std::filesystem::temp_directory_path() / "sonveil-chunked-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 1;
  const std::filesystem::path folder(root);
  testing::writeToneSegmentationModel(folder / "segmentation.mlmodelc");
  testing::writeToneEmbeddingModel(folder / "embedding.mlmodelc");

  // Two voices taking turns of 7 s.
  const auto samples = static_cast<int64_t>(minutes * 60 * 16000);
  std::vector<float> audio;
  for (int64_t at = 0, voice = 0; at < samples; at += 7 * 16000, voice ^= 1) {
    testing::addTone(audio, static_cast<int>(voice), at, std::min(samples, at + 7 * 16000));
  }

  DiarizerConfig config;
  config.debugMode = true;
  DiarizerManager manager(config);
  manager.initialize(DiarizerModels::load(folder / "segmentation.mlmodelc", folder / "embedding.mlmodelc"));
  const auto start = std::chrono::steady_clock::now();
  const DiarizationResult result = manager.performCompleteDiarization(audio);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const PipelineTimings& t = *result.timings;
  const double chunks = std::ceil(static_cast<double>(samples) / 160000.0);
  const double models = t.segmentationSeconds + t.embeddingExtractionSeconds;
  std::printf("%.0f min, %.0f chunks, %zu segments, %zu speakers: %.1f s in all (real-time factor %.4f)\n", minutes, chunks,
              result.segments.size(), manager.speakerManager.speakerCount(), total, total / (minutes * 60));
  std::printf("per chunk: segmentation %.2f ms, embedding extraction %.2f ms, assignment %.3f ms, other %.3f ms\n",
              t.segmentationSeconds / chunks * 1e3, t.embeddingExtractionSeconds / chunks * 1e3,
              t.speakerClusteringSeconds / chunks * 1e3, (total - models - t.speakerClusteringSeconds) / chunks * 1e3);
  std::filesystem::remove_all(folder);
  return 0;
}
