#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/tts/chatterbox/chatterbox_models.h"
#include "sonveil/tts/common/split_mix64.h"

namespace sonveil {

// One multilingual synthesis: grapheme tokens with a language tag, a guided prefill of the
// conditional and unconditional sequences, stateful decoding with the alignment monitor and
// seeded sampling, then flow and vocoder. Holds only the read-only model set.
class ChatterboxSynthesizer {
 public:
  using Result = ChatterboxRun;

  explicit ChatterboxSynthesizer(ChatterboxModels models) : models_(std::move(models)) {}

  // The randomness comes from SplitMix64(seed) in a fixed order: one draw per sampled token,
  // then the flow noise, the phases and the vocoder noise.
  Result synthesize(std::string_view text, std::string_view language, float cfgWeight, float temperature,
                    float repetitionPenalty, float minP, float topP, uint64_t seed,
                    const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  // Repetition penalty, temperature, softmax, min-p, top-p and one draw; returns an index.
  static int64_t sample(std::vector<float>& logits, const std::vector<int64_t>& generated, float temperature,
                        float repetitionPenalty, float minP, float topP, SplitMix64& rng);

  // Classifier-free guidance over a conditional row followed by an unconditional one.
  static std::vector<float> guide(const std::vector<float>& pair, float cfgWeight);

  const ChatterboxModels& models() const { return models_; }

 private:
  // Steps of a run.
  coreml::MLMultiArrayPtr buildPrefillEmbeds(const std::vector<int64_t>& textIds) const;
  static std::vector<std::vector<float>> prefillAlignRows(const std::vector<float>& alignAttn, int64_t contextLen);
  static std::vector<float> decodeAlignRow(const std::vector<float>& alignAttn, int64_t contextLen);
  void fillStepEmbeds(coreml::MLMultiArray& embeds, int64_t token, int64_t step) const;

  ChatterboxModels models_;
};

}  // namespace sonveil
