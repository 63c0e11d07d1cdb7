#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/tts/kokoro/devezi_rir_synthesis_result.h"

namespace sonveil {

// Where the legacy chain gets each stage's model (the model store); throws when a stage's
// model is not available.
class DeveziRirStageModelProvider {
 public:
  virtual ~DeveziRirStageModelProvider() = default;
  virtual std::shared_ptr<coreml::MLModel> model(DeveziRirStage stage) = 0;
};

// The seven-model legacy acoustic chain: one chunk of token ids and one voice style row in,
// 24 kHz audio out. Stateless; calls may run at once.
struct DeveziRirSynthesizer {
  // styleS and styleTimbre are the two 128-value halves of one voice-pack row. The number of
  // ids and the speed are the caller's to limit. Cancellation is checked at the start, after
  // stages 1 to 6 and inside each prediction.
  static DeveziRirSynthesisResult synthesize(std::span<const std::int32_t> inputIds, std::span<const float> styleS,
                                             std::span<const float> styleTimbre, float speed,
                                             DeveziRirStageModelProvider& store,
                                             const platform::CancellationToken& cancel = {});

  // Raw durations to frame counts: rounded half away from zero, then clamped to 1...2000.
  // nonFiniteModelOutput when any value is NaN or infinite.
  static std::vector<std::int32_t> predictedDurations(std::span<const float> values);
};

}  // namespace sonveil
