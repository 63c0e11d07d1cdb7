#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/common/manager_parts.h"
#include "sonveil/tts/styletts2/styletts2_mel_extractor.h"

namespace sonveil {

class StyleTTS2ModelStore;
class StyleTTS2Phonemizer;
class StyleTTS2Synthesizer;

// Public entry point of the StyleTTS2 engine: English text (or IPA, or token ids) spoken in the
// voice of a reference recording, mono 24 kHz. initialize() fetches and loads everything; every
// synthesis takes the two style weights (StyleTTS2Constants::defaultAlpha/defaultBeta are the
// recommended ones) and a noise seed; equal inputs and seed give equal audio. Failures are
// StyleTTS2Error kinds unless a part they wrap says otherwise.
class StyleTTS2Manager {
 public:
  using Path = std::filesystem::path;

  explicit StyleTTS2Manager(std::optional<Path> directory = std::nullopt,
                            coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::cpuAndNeuralEngine);
  ~StyleTTS2Manager();

  static std::unique_ptr<StyleTTS2Manager> downloadAndCreate(std::optional<Path> cacheDirectory,
                                                             coreml::MLComputeUnits computeUnits,
                                                             const platform::CancellationToken& cancel = {});

  bool isAvailable() const;
  void initialize(const platform::CancellationToken& cancel = {});

  // Text longer than one model pass (255 phoneme characters) is cut into chunks, each spoken with
  // the same seed and joined end to end.
  std::vector<float> synthesize(std::string_view text, const Path& referenceAudio, float alpha, float beta,
                                uint64_t noiseSeed, const platform::CancellationToken& cancel = {});
  // No chunking: IPA over 255 characters fails with noBucketAvailable.
  std::vector<float> synthesizeIpa(std::string_view ipa, const Path& referenceAudio, float alpha, float beta,
                                   uint64_t noiseSeed, const platform::CancellationToken& cancel = {});
  std::vector<float> synthesizeTokens(const std::vector<int32_t>& tokenIds, const Path& referenceAudio, float alpha,
                                      float beta, uint64_t noiseSeed, const platform::CancellationToken& cancel = {});
  // With a mel computed earlier by referenceMel(), so one recording serves many calls.
  std::vector<float> synthesizeTokens(const std::vector<int32_t>& tokenIds, const std::vector<float>& referenceMel,
                                      int referenceMelFrames, float alpha, float beta, uint64_t noiseSeed,
                                      const platform::CancellationToken& cancel = {});
  StyleTTS2MelExtractor::Result referenceMel(const Path& referenceAudio);

  void cleanup();

 private:
  struct Parts {
    std::shared_ptr<StyleTTS2ModelStore> store;
    std::shared_ptr<const StyleTTS2Phonemizer> phonemizer;
    std::shared_ptr<const StyleTTS2MelExtractor> melExtractor;
    std::shared_ptr<const StyleTTS2Synthesizer> synthesizer;
  };

  Parts parts() const { return parts_.get(); }
  StyleTTS2MelExtractor::Result loadReferenceMel(const StyleTTS2MelExtractor& extractor, const Path& url,
                                                 bool requireFrame) const;

  AppLogger logger_{"StyleTTS2Manager"};
  const std::optional<Path> directory_;
  const coreml::MLComputeUnits computeUnits_;
  ManagerParts<Parts> parts_;
};

}  // namespace sonveil
