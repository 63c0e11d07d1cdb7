#pragma once

#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/online/diarizer_models.h"
#include "sonveil/diarization/online/testing/diarizer_test_models.h"

namespace sonveil::testing {

// The tone segmentation and embedding models, written once per test binary.
class ToneModels {
 public:
  static const ToneModels& shared() {
    static const ToneModels models;
    return models;
  }
  DiarizerModels load() const { return DiarizerModels::load(segmentation, embedding); }

  platform::testing::TempDir folder{"sonveil-tone-models"};
  std::filesystem::path segmentation = folder / "pyannote_segmentation.mlmodelc";
  std::filesystem::path embedding = folder / "wespeaker_v2.mlmodelc";

 private:
  ToneModels() {
    writeToneSegmentationModel(segmentation);
    writeToneEmbeddingModel(embedding);
  }
};

// Samples of frame f start at 270 f.
inline int64_t frameSample(int64_t frame) { return frame * kFrameSamples; }

}  // namespace sonveil::testing
