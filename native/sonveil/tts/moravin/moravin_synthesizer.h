#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/tts/moravin/moravin_constants.h"

namespace sonveil {

class MoravinModelStore;

// One chunk of interspersed phoneme ids to 24 kHz samples: the encoder predicts durations and a
// prior per token, a seeded latent is drawn around the prior frame by frame, and the smallest
// fitting bucket model decodes it. The result is cut to the predicted length, faded at both ends
// and clipped to [-1, 1]. Equal ids, speed, noise scale and seed give equal latents.
class MoravinSynthesizer {
 public:
  MoravinSynthesizer(std::shared_ptr<MoravinModelStore> store, MoravinVariant variant);

  std::vector<float> synthesize(const std::vector<int32_t>& tokens, float noiseScale, float speed, uint64_t noiseSeed,
                                const platform::CancellationToken& cancel = {}) const;

  // Linear ramps over min(120, N / 2) samples at each end.
  static void edgeFade(std::vector<float>& samples);

 private:
  std::shared_ptr<MoravinModelStore> store_;
  MoravinVariant variant_;
};

}  // namespace sonveil
