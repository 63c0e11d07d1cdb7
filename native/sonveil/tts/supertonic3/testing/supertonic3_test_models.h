#pragma once

// Synthetic models honouring the Supertonic-3 model contract (feature names, shapes, types):
//  - the duration predictor returns base + perPosition x (unmasked text positions) seconds;
//  - the text encoder returns the text mask doubled as "text_emb";
//  - the vector estimator returns latent_mask x (current_step + 1) on every channel, whatever
//    its noise input;
//  - the vocoder returns the latent flattened, followed by a ramp 0, 1, 2 ... of
//    frames x rampPerFrame + rampExtra samples.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <stdexcept>

#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/tts/supertonic3/supertonic3_config.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil::testing {

struct Supertonic3ModelScript {
  float durationBase = 1.0f;
  float durationPerPosition = 0.0f;
  int64_t rampPerFrame = 3072;
  int64_t rampExtra = 1000;
};

void writeSupertonic3DurationPredictor(const std::filesystem::path& bundle, const Supertonic3ModelScript& script);
void writeSupertonic3TextEncoder(const std::filesystem::path& bundle);
// A fixed latent length, or a dynamic one.
void writeSupertonic3VectorEstimator(const std::filesystem::path& bundle, std::optional<int64_t> length);
void writeSupertonic3Vocoder(const std::filesystem::path& bundle, const Supertonic3ModelScript& script);

// Entry i maps scalar i to 1000 + i over the first 0x3000 scalars.
std::string supertonic3IndexerJson();
// Full tensors: style_ttl values i / 12800, style_dp values i / 128.
std::string supertonic3StyleJson();

// Every file of the variant, tts.json (`config`), the indexer and the voice styles of F1 and M1.
void writeSupertonic3Repo(const std::filesystem::path& repoDir, const Supertonic3VectorEstimator& variant,
                          const Supertonic3ModelScript& script = {},
                          const Supertonic3Config& config = Supertonic3Config::defaults());

// The Supertonic3Error that `call` throws; std::runtime_error when it throws none.
template <typename Call>
Supertonic3Error supertonic3ErrorOf(Call call) {
  try {
    call();
  } catch (const Supertonic3Error& e) {
    return e;
  }
  throw std::runtime_error("no Supertonic3Error");
}

// Publishes a repository folder as the Supertonic-3 hub repository.
void publishSupertonic3Repo(FakeHub& hub, const std::filesystem::path& repoDir);

}  // namespace sonveil::testing
