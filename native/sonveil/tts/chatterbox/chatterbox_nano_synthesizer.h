#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_models.h"
#include "sonveil/tts/common/split_mix64.h"

namespace sonveil {

// One Chatterbox Nano synthesis: byte-level tokens, a prefill over the voice conditioning and
// the text, stateful decoding with top-k sampling checked against the generation budget after
// every token, three silence tokens, then flow and vocoder of the model set's capacity.
class ChatterboxNanoSynthesizer {
 public:
  using Result = ChatterboxRun;  // speechTokenCount counts the silence tokens too

  explicit ChatterboxNanoSynthesizer(ChatterboxNanoModels models) : models_(std::move(models)) {}

  // Randomness from SplitMix64(seed): one draw per sampled token, then the flow noise, the
  // phases and the vocoder noise.
  Result synthesize(std::string_view text, float temperature, int64_t topK, float topP, float repetitionPenalty,
                    uint64_t seed, const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  // Temperature, top-k, top-p, repetition penalty, then exactly one draw.
  static int64_t sample(std::vector<float>& logits, const std::vector<int64_t>& generated, float temperature,
                        int64_t topK, float topP, float repetitionPenalty, SplitMix64& rng);

  coreml::MLMultiArrayPtr buildPrefillEmbeds(const std::vector<int64_t>& textIds) const;
  void fillStepEmbeds(coreml::MLMultiArray& embeds, int64_t token) const;

  const ChatterboxNanoModels& models() const { return models_; }

 private:
  ChatterboxNanoModels models_;
};

}  // namespace sonveil
