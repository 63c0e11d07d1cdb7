#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/tts/supertonic3/supertonic3_config.h"
#include "sonveil/tts/supertonic3/supertonic3_model_store.h"
#include "sonveil/tts/supertonic3/supertonic3_synthesizer.h"

namespace sonveil {

// Public entry point of the Supertonic-3 engine: initialize once (download, models, unicode
// indexer), synthesize text in one of the 32 languages with a voice style loaded through
// Supertonic3ResourceDownloader::loadVoiceStyle, clean up to release the models. Operations
// block and are serialized on the manager; isAvailable never waits for them.
class Supertonic3Manager {
 public:
  using Result = Supertonic3Synthesizer::Result;

  // `directory` is the cache root (none: the synthesis cache root + "Models"). Loads nothing.
  explicit Supertonic3Manager(std::optional<std::filesystem::path> directory = std::nullopt,
                              coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::all,
                              Supertonic3VectorEstimator vectorEstimator = Supertonic3VectorEstimator::defaultVariant());
  Supertonic3Manager(const Supertonic3Manager&) = delete;
  Supertonic3Manager& operator=(const Supertonic3Manager&) = delete;

  // A manager on `cacheDirectory`, initialized; initialize()'s failure propagates.
  static std::unique_ptr<Supertonic3Manager> downloadAndCreate(
      std::optional<std::filesystem::path> cacheDirectory, coreml::MLComputeUnits computeUnits,
      Supertonic3VectorEstimator vectorEstimator, const platform::CancellationToken& cancel = platform::CancellationToken());

  bool isAvailable() const;
  // Nothing when ready. Throws the store's errors unchanged, or unicodeIndexerLoadFailed.
  void initialize(const platform::CancellationToken& cancel = platform::CancellationToken());
  // Supertonic3Constants holds the recommended steps, speed and silence. Throws notInitialized
  // before initialize(), else the synthesizer's errors unchanged.
  Result synthesize(std::string_view text, std::string_view language, const Supertonic3VoiceStyle& style,
                    int64_t totalSteps, float speed, float silenceDuration,
                    const platform::CancellationToken& cancel = platform::CancellationToken());
  // Releases the models; never fails.
  void cleanup();

  // The cache root given at construction (none: the default one).
  const std::optional<std::filesystem::path>& directory() const { return directory_; }
  // Output rate of the loaded models' configuration; Supertonic3Constants::sampleRate before
  // initialize().
  int64_t sampleRate() const;

 private:
  std::shared_ptr<const Supertonic3Synthesizer> currentSynthesizer() const;

  const std::optional<std::filesystem::path> directory_;
  const coreml::MLComputeUnits computeUnits_;
  const Supertonic3VectorEstimator vectorEstimatorOption_;

  std::mutex operation_;  // serializes initialize, synthesize and cleanup
  mutable std::mutex state_;
  std::shared_ptr<Supertonic3ModelStore> store_;
  std::shared_ptr<const Supertonic3Synthesizer> synthesizer_;
};

}  // namespace sonveil
