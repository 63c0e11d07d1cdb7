#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/common/shared_model_set.h"
#include "sonveil/tts/neutts/neutts_constants.h"
#include "sonveil/tts/neutts/neutts_models.h"

namespace sonveil {

// Public entry point of the NeuTTS engine: loads the models once (from the hub on first use)
// and speaks text in one of the speaker presets with one of seven emotions. Operations block;
// the model set sits behind a lock while loading and synthesis run outside it.
class NeuTtsManager {
 public:
  struct Audio {
    std::vector<float> samples;
    int64_t sampleRate = NeuTtsConstants::sampleRate;
  };

  NeuTtsManager() = default;
  NeuTtsManager(const NeuTtsManager&) = delete;
  NeuTtsManager& operator=(const NeuTtsManager&) = delete;

  void initialize(const ProgressHandler& progressHandler = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken());
  // Every argument goes to the synthesizer unchanged; NeuTtsConstants holds the recommended ones.
  Audio synthesize(std::string_view text, std::string_view speaker, std::string_view emotion, float temperature,
                   int64_t topK, uint64_t seed, const platform::CancellationToken& cancel = platform::CancellationToken());

  std::optional<NeuTtsModels> models() const;

 private:
  SharedModelSet<NeuTtsModels> models_;
};

}  // namespace sonveil
