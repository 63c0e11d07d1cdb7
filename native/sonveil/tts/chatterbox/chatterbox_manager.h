#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/common/shared_model_set.h"
#include "sonveil/tts/chatterbox/chatterbox_constants.h"
#include "sonveil/tts/chatterbox/chatterbox_models.h"

namespace sonveil {

// Public entry point of the multilingual Chatterbox engine: loads the model set once (from the
// hub on first use) and speaks text in 18 languages with the default voice. Operations block;
// the model set sits behind a lock, while loading and synthesis run outside it, so calls on
// one manager may overlap (two first calls may both load; the later result is kept).
class ChatterboxManager {
 public:
  struct Audio {
    std::vector<float> samples;
    int64_t sampleRate = ChatterboxConstants::sampleRate;
  };

  ChatterboxManager() = default;
  ChatterboxManager(const ChatterboxManager&) = delete;
  ChatterboxManager& operator=(const ChatterboxManager&) = delete;

  void initialize(const ProgressHandler& progressHandler = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  Audio synthesize(std::string_view text, std::string_view language = ChatterboxConstants::defaultLanguage,
                   float cfgWeight = ChatterboxConstants::cfgWeight,
                   float temperature = ChatterboxConstants::temperature,
                   float repetitionPenalty = ChatterboxConstants::repetitionPenalty,
                   float minP = ChatterboxConstants::minP, float topP = ChatterboxConstants::topP, uint64_t seed = 0,
                   const platform::CancellationToken& cancel = platform::CancellationToken());

  std::optional<ChatterboxModels> models() const;

 private:
  SharedModelSet<ChatterboxModels> models_;
};

}  // namespace sonveil
