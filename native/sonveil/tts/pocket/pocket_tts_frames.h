#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/tts/pocket/pocket_tts_kv_cache.h"
#include "sonveil/tts/pocket/pocket_tts_mimi_keys.h"
#include "sonveil/tts/pocket/seeded_rng.h"

// One frame step: a flow-LM step (one cache position, transformer output and EOS logit), a
// flow decode of seeded noise into a 32-value latent, and a Mimi decode into 1920 samples.
namespace sonveil::PocketTtsSynthesizer {

using Latent = std::array<float, PocketTtsConstants::latentDim>;
// State input name of the Mimi decoder to its current array.
using MimiState = std::map<std::string, ArrayPtr>;

struct FlowLMStepResult {
  ArrayPtr transformerOut;
  float eosLogit = 0;
};

// One table row of 1024 values per id; ids outside the table are clamped with a warning.
std::vector<std::vector<float>> embedTokens(const std::vector<int>& ids, const PocketTtsConstantsBundle& constants);

ArrayPtr createNaNSequence();
ArrayPtr createSequenceFromLatent(const float* latent, size_t count);
ArrayPtr createBosEmbedding(const std::vector<float>& bosEmbedding);
// The first chunk input: the BOS sequence for the split cache layout, else the NaN sequence.
ArrayPtr firstSequence(const PocketTtsLayerKeys& flowlmKeys, const PocketTtsConstantsBundle& constants);

FlowLMStepResult runFlowLMStep(const ArrayPtr& sequence, const ArrayPtr& bosEmb, KVCacheState& state,
                               const coreml::MLModel& model, const PocketTtsLayerKeys& layerKeys);
Latent flowDecode(const ArrayPtr& transformerOut, float temperature, const coreml::MLModel& model, SeededRNG& rng);
ArrayPtr reshapeToFlat(const coreml::MLMultiArray& array, int dim);
std::vector<float> runMimiDecoder(const Latent& latent, MimiState& state, const coreml::MLModel& model,
                                  const PocketTtsMimiKeys& mimiKeys);
// Zero arrays of every state input, filled from constants_bin/mimi_init_state/<name>.bin when
// such a file has exactly the right size.
MimiState loadMimiInitialState(const std::filesystem::path& languageRoot, const PocketTtsMimiKeys& mimiKeys);

// Throws the cache-exhaustion failure when the cache room was the frame limit and speech had
// not ended within it.
void validateGenerationCompleted(int generatedFrameLimit, int cachePosition, std::optional<int> eosStep,
                                 int framesAfterEos);

// The frame limit of a chunk: min(512 - position, estimate of the chunk's text), never below 0.
int frameLimit(int cachePosition, const std::string& chunkText);

// The frame loop of one chunk. `advance(step)` runs the language-model part of a step and
// returns its EOS logit; `emit(step)` decodes that step's frame and yields it. Speech ends at
// the first logit above the threshold; `stopAfter` more steps (that one included) are decoded,
// as far as `maxFrames` allows. Cancellation is checked before the loop and after every
// frame. Returns the end step, if any.
template <typename Advance, typename Emit, typename OnEos>
std::optional<int> runChunkLoop(int maxFrames, int stopAfter, const platform::CancellationToken& cancel,
                                Advance&& advance, Emit&& emit, OnEos&& onEos) {
  std::optional<int> eosStep;
  if (maxFrames <= 0 || cancel.isCancelled()) return eosStep;
  for (int step = 0;; ++step) {
    const float eosLogit = advance(step);
    if (!eosStep && eosLogit > PocketTtsConstants::eosThreshold) {
      eosStep = step;
      onEos(step);
    }
    if (eosStep && step >= *eosStep + stopAfter) break;
    emit(step);
    if (step + 1 == maxFrames || cancel.isCancelled()) break;
  }
  return eosStep;
}

}  // namespace sonveil::PocketTtsSynthesizer
