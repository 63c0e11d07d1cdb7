#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_multi_array.h"
#include "platform/coreml/ml_state.h"
#include "sonveil/runtime/engine_error.h"
#include "sonveil/tts/common/split_mix64.h"
#include "sonveil/tts/neutts/neutts_models.h"

namespace sonveil {

enum class NeuTtsSynthesisErrorCase { missingOutput, noSpeechGenerated };

// One NeuTTS synthesis: the speaker's reference and the text become the prompt, the language
// model runs once over it and then token by token from a seeded key-value state with top-k
// sampling, and the codec decoder turns the speech tokens' codes into 24 kHz audio.
class NeuTtsSynthesizer {
 public:
  struct Result {
    std::vector<float> samples;
    int64_t codeCount = 0;  // before the codec's cut to 2000
    double prefillSeconds = 0;
    double decodeSeconds = 0;
    int64_t generatedTokens = 0;  // the end token included when drawn
    double codecSeconds = 0;
  };

  class SynthesisError : public EngineErrorOf<SynthesisError, NeuTtsSynthesisErrorCase> {
   public:
    static SynthesisError missingOutput(const std::string& payload);
    static SynthesisError noSpeechGenerated();

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  explicit NeuTtsSynthesizer(NeuTtsModels models) : models_(std::move(models)) {}

  // topK below 1 is refused with std::invalid_argument before any model work.
  Result synthesize(std::string_view text, std::string_view speaker, std::string_view emotion, float temperature,
                    int64_t topK, uint64_t seed,
                    const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  // One pass with k slots over the logits (never sorting them), then one draw among the slots
  // in their fill order. Returns -1 when the draw lands on a slot that was never filled.
  static int64_t sampleTopK(const std::vector<float>& logits, int64_t k, float temperature,
                            std::optional<int64_t> excluding, SplitMix64& rng);

  // Copies the 28 layer blocks of the prefill's float32 caches into the state buffers
  // "kv_k_<i>" and "kv_v_<i>" as half floats; missingOutput names whatever has the wrong size.
  static void seedState(coreml::MLState& state, const coreml::MLMultiArray& kvK, const coreml::MLMultiArray& kvV);

  // Every element as a 32-bit float; element types other than 16- and 32-bit float fail.
  static std::vector<float> floatBuffer(const coreml::MLMultiArray& array);

 private:
  std::vector<float> decodeCodes(const std::vector<int64_t>& codes) const;

  NeuTtsModels models_;
};

}  // namespace sonveil
