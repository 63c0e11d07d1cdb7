#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/tts/common/shared_model_set.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_constants.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_models.h"

namespace sonveil {

// Public entry point of the Chatterbox Nano engine for one output capacity: loads the model set
// once (from the hub on first use) and speaks text with the default voice. Operations block;
// the model set sits behind a lock while loading and synthesis run outside it.
class ChatterboxNanoManager {
 public:
  struct Audio {
    std::vector<float> samples;
    int64_t sampleRate = ChatterboxNanoConstants::sampleRate;
  };

  explicit ChatterboxNanoManager(ChatterboxNanoOutputCapacity outputCapacity = ChatterboxNanoOutputCapacity::standard)
      : outputCapacity_(outputCapacity) {}
  ChatterboxNanoManager(const ChatterboxNanoManager&) = delete;
  ChatterboxNanoManager& operator=(const ChatterboxNanoManager&) = delete;

  void initialize(const ProgressHandler& progressHandler = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  Audio synthesize(std::string_view text, float temperature = ChatterboxNanoConstants::temperature,
                   int64_t topK = ChatterboxNanoConstants::topK, float topP = ChatterboxNanoConstants::topP,
                   float repetitionPenalty = ChatterboxNanoConstants::repetitionPenalty, uint64_t seed = 0,
                   const platform::CancellationToken& cancel = platform::CancellationToken());

  std::optional<ChatterboxNanoModels> models() const;
  ChatterboxNanoOutputCapacity outputCapacity() const { return outputCapacity_; }

 private:
  SharedModelSet<ChatterboxNanoModels> models_;
  const ChatterboxNanoOutputCapacity outputCapacity_;
};

}  // namespace sonveil
