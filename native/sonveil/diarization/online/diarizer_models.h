#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/download_progress.h"

namespace sonveil {

// Settings of the chunked diarizer.
struct DiarizerConfig {
  float clusteringThreshold = 0.7f;         // speaker database thresholds: × 1.2 and × 0.8
  float minSpeechDuration = 1.0f;           // seconds; also the shortest segment kept
  float minEmbeddingUpdateDuration = 2.0f;  // seconds; handed to the speaker database
  float minSilenceGap = 0.5f;               // seconds; kept for callers
  int numClusters = -1;                     // kept for callers
  float minActiveFramesCount = 10.0f;       // frames a local speaker needs to be embedded and assigned
  bool debugMode = false;                   // results also hold the speaker database and stage timings
  float chunkDuration = 10.0f;              // seconds, rounded to whole seconds; at most 10
  float chunkOverlap = 0.0f;                // seconds, rounded to whole seconds

  static DiarizerConfig defaultConfig() { return {}; }
  // Refuses (DiarizerError::processingFailed) a chunk duration that rounds above the
  // segmentation model's 10 s or below 1 s, a step (rounded duration − rounded overlap) of
  // exactly 0, and a duration or overlap that is not finite. A negative step is accepted: it
  // processes no chunk. The other fields are not checked.
  void validate() const;
  bool operator==(const DiarizerConfig&) const = default;
};

// Where the two models of the chunked diarizer live; only named for callers.
struct ModelPaths {
  std::filesystem::path segmentationPath;
  std::filesystem::path embeddingPath;
};

// The chunked diarizer's two compiled models: the powerset speaker segmentation
// ("pyannote_segmentation.mlmodelc") and the speaker embedding ("wespeaker_v2.mlmodelc"), from
// the hub repository of Repo::diarizer. Log category "DiarizerModels".
struct DiarizerModels {
  // What the segmentation model takes: 10 s of 16 kHz audio.
  static constexpr int sampleRate = 16000;
  static constexpr int segmentationSamples = 160000;

  std::shared_ptr<coreml::MLModel> segmentationModel;
  std::shared_ptr<coreml::MLModel> embeddingModel;
  double compilationDuration = 0;  // seconds of wall time spent loading

  static const std::set<std::string>& requiredModelNames();

  // Loads both models through the model hub, downloading them when missing. The hub works in
  // the parent of `to` (default: defaultModelsDirectory()) and places the models in that
  // parent's repository folder; only the configuration's compute units reach it.
  static DiarizerModels download(const std::optional<std::filesystem::path>& to = std::nullopt,
                                 const std::optional<coreml::MLModelConfiguration>& configuration = std::nullopt,
                                 const ProgressHandler& progressHandler = nullptr);
  static DiarizerModels downloadIfNeeded(const std::optional<std::filesystem::path>& to = std::nullopt,
                                         const std::optional<coreml::MLModelConfiguration>& configuration = std::nullopt,
                                         const ProgressHandler& progressHandler = nullptr);
  static DiarizerModels load(const std::optional<std::filesystem::path>& from,
                             const std::optional<coreml::MLModelConfiguration>& configuration,
                             const ProgressHandler& progressHandler);
  // Opens two compiled model bundles; nothing is downloaded or compiled.
  static DiarizerModels load(const std::filesystem::path& localSegmentationModel,
                             const std::filesystem::path& localEmbeddingModel,
                             const std::optional<coreml::MLModelConfiguration>& configuration = std::nullopt);

  // Application Support/Sonveil/Models/<diarizer repository folder>.
  static std::filesystem::path defaultModelsDirectory();
  // All compute units, or CPU and Neural Engine when the environment has a variable "CI"
  // (whatever its value); low-precision GPU accumulation allowed.
  static coreml::MLModelConfiguration defaultConfiguration();
};

}  // namespace sonveil
