#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/common/manager_parts.h"
#include "sonveil/tts/moravin/moravin_constants.h"

namespace sonveil {

class MoravinModelStore;
class MoravinSynthesizer;
class StyleTTS2Phonemizer;

// Public entry point of the Moravin engine: English text or IPA to mono 24 kHz samples. IPA is
// cut into chunks of at most 240 characters, chunk i is synthesized with seed + i, and chunks are
// joined by a silence that depends on the punctuation ending the chunk before. A front end that
// fails to load leaves text synthesis with an empty lexicon; IPA synthesis is unaffected.
class MoravinManager {
 public:
  using Path = std::filesystem::path;
  static constexpr int sampleRate = MoravinConstants::sampleRate;

  MoravinManager(MoravinVariant variant, std::optional<Path> directory, coreml::MLComputeUnits computeUnits,
                 float noiseScale, float speed);
  ~MoravinManager();

  static std::unique_ptr<MoravinManager> downloadAndCreate(MoravinVariant variant, std::optional<Path> directory,
                                                           coreml::MLComputeUnits computeUnits,
                                                           const platform::CancellationToken& cancel = {});

  bool isAvailable() const;
  void initialize(const platform::CancellationToken& cancel = {});
  std::vector<float> synthesize(std::string_view text, uint64_t noiseSeed,
                                const platform::CancellationToken& cancel = {});
  std::vector<float> synthesizeIpa(std::string_view ipa, uint64_t noiseSeed,
                                   const platform::CancellationToken& cancel = {});
  void cleanup();

  // Zero samples after a chunk, by its last non-blank character.
  static int pauseSamples(std::string_view chunk);

 private:
  struct Parts {
    std::shared_ptr<MoravinModelStore> store;
    std::shared_ptr<const MoravinSynthesizer> synthesizer;
    std::shared_ptr<const StyleTTS2Phonemizer> phonemizer;
  };
  Parts parts() const { return parts_.get(); }
  std::shared_ptr<const StyleTTS2Phonemizer> loadFrontEnd(const platform::CancellationToken& cancel);

  AppLogger logger_{"MoravinManager"};
  const MoravinVariant variant_;
  const std::optional<Path> directory_;
  const coreml::MLComputeUnits computeUnits_;
  const float noiseScale_;
  const float speed_;
  ManagerParts<Parts> parts_;
};

}  // namespace sonveil
