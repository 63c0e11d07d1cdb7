#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

class StyleTTS2ModelStore;

// One chunk of token ids plus a reference mel to 24 kHz samples through the eight stage models:
// text encoder, bert, reference encoder, fused diffusion sampler (seeded noise), duration
// predictor, F0/harmonic source, decoder pre and decoder upsample, with the host steps between
// them. Keeps no state between calls.
class StyleTTS2Synthesizer {
 public:
  // Sees every stage's inputs just before the prediction (diagnostics and tests).
  using InputObserver =
      std::function<void(const std::string& stage, const std::map<std::string, coreml::MLMultiArrayPtr>& inputs)>;

  explicit StyleTTS2Synthesizer(std::shared_ptr<StyleTTS2ModelStore> store);

  // referenceMel is [80, frames], band-major. Fails with StyleTTS2Error (see the stage checks);
  // cancellation passes through as the platform's error.
  std::vector<float> synthesize(const std::vector<int32_t>& tokenIds, const std::vector<float>& referenceMel,
                                int referenceMelFrames, float alpha, float beta, uint64_t noiseSeed,
                                const platform::CancellationToken& cancel = {}) const;

  void setInputObserver(InputObserver observer) { observer_ = std::move(observer); }

 private:
  using Inputs = std::map<std::string, coreml::MLMultiArrayPtr>;
  using Outputs = std::vector<coreml::MLMultiArrayPtr>;

  // Runs one stage and returns its outputs: the only one, or `count` sorted by output name.
  Outputs run(const coreml::MLModel& model, const Inputs& inputs, const std::string& stage, size_t count,
              const platform::CancellationToken& cancel) const;

  AppLogger logger_{"StyleTTS2Synthesizer"};
  std::shared_ptr<StyleTTS2ModelStore> store_;
  InputObserver observer_;
};

}  // namespace sonveil
