#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/tts/supertonic3/supertonic3_config.h"
#include "sonveil/tts/supertonic3/supertonic3_model_store.h"
#include "sonveil/tts/supertonic3/supertonic3_unicode_processor.h"

namespace sonveil {

// Uniform 32-bit floats in [0, 1).
using Supertonic3UniformSource = std::function<float()>;

// Draws the starting noise of the vector estimator and its mask.
struct Supertonic3LatentSampler {
  struct Sample {
    std::vector<float> noisyLatent;  // bsz x channels x length, item-major
    std::vector<float> latentMask;   // bsz x length
    int64_t bsz = 0;
    int64_t channels = 0;
    int64_t length = 0;
  };

  // Two draws per value (u1 then u2), Box-Muller cosine branch in 32-bit floats; the frames of an
  // item past its own length are zeroed. Throws Supertonic3Error::inferenceFailed for a
  // non-positive geometry, a duration whose sample count is not finite, or noise that would not
  // fit in memory, before anything is allocated.
  static Sample sampleNoisyLatent(const std::vector<float>& durations, int64_t sampleRate, int64_t baseChunkSize,
                                  int64_t chunkCompress, int64_t latentDim, const Supertonic3UniformSource& rng);
  // Latent frames of the longest duration: ceil(trunc(max duration x sampleRate) / chunk size).
  static int64_t latentLength(const std::vector<float>& durations, int64_t sampleRate, int64_t chunkSize);
  // One row of maxLen floats per length, concatenated; the first min(length, maxLen) are 1.
  static std::vector<float> mask(const std::vector<int64_t>& lengths, int64_t maxLen);
};

// Speaks text in one language with a voice style: chunks, then per chunk the duration
// predictor, text encoder, the vector estimator's denoising steps and the vocoder, joined with
// silences.
class Supertonic3Synthesizer {
 public:
  struct Result {
    std::vector<float> samples;  // at the configuration's sample rate
    float duration = 0;          // seconds
  };

  // `uniform` feeds the noise; none means the system's random source (every call different).
  Supertonic3Synthesizer(std::shared_ptr<Supertonic3ModelStore> store, Supertonic3UnicodeProcessor processor,
                         Supertonic3UniformSource uniform = nullptr);

  // Throws Supertonic3Error; a cancelled token ends the call with platform::CancellationError.
  Result synthesize(std::string_view text, std::string_view language, const Supertonic3VoiceStyle& style,
                    int64_t totalSteps, float speed, float silenceDuration,
                    const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  static std::vector<float> padRows(const std::vector<float>& rows, int64_t channels, int64_t fromLen, int64_t toLen);
  static std::vector<float> trimRows(const std::vector<float>& rows, int64_t channels, int64_t fromLen, int64_t toLen);

  const Supertonic3ModelStore& store() const { return *store_; }
  const Supertonic3UnicodeProcessor& processor() const { return processor_; }

 private:
  Result infer(const std::string& text, std::string_view language, const Supertonic3VoiceStyle& style,
               int64_t totalSteps, float speed, const platform::CancellationToken& cancel) const;

  std::shared_ptr<Supertonic3ModelStore> store_;
  Supertonic3UnicodeProcessor processor_;
  Supertonic3UniformSource uniform_;
};

}  // namespace sonveil
