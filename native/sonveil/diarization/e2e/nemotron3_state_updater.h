#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/nemotron3_config.h"
#include "sonveil/diarization/e2e/nemotron3_types.h"

namespace sonveil {

// Moves each chunk's core frames into the FIFO, FIFO overflow into the speaker cache, and
// compresses the cache back to its capacity when it overflows; cuts the chunk's core out of
// the 10 ms predictions.
class Nemotron3StateUpdater {
 public:
  Nemotron3StateUpdater(Nemotron3Config config, std::vector<float> silenceEmbedding);

  const Nemotron3Config& config() const { return config_; }
  const std::vector<float>& silenceEmbedding() const { return silenceEmbedding_; }

  // `lc`, `rc`: encoder frames of context in the window. `windowCore`: encoder frames of the
  // window's own core; a chunk never contributes more (a final window with a short right
  // context would otherwise also emit and cache a frame that the next window emits again).
  Nemotron3ChunkResult update(Nemotron3StreamingState& state, std::span<const float> chunkEmbeddings,
                              std::int64_t chunkEncLength, std::span<const float> predictions,
                              std::span<const float> highResPredictions, std::int64_t lc, std::int64_t rc,
                              std::optional<std::int64_t> windowCore = std::nullopt) const;

 private:
  friend struct Nemotron3StateUpdaterSteps;  // the steps' tests (nemotron3_state_updater_internal.h)

  std::vector<float> logPredScores(std::span<const float> preds, std::int64_t frameCount) const;
  void compressSpkcache(std::span<const float> embs, std::span<const float> preds, std::int64_t frameCount,
                        std::vector<float>& cache, std::vector<float>& cachePreds) const;

  Nemotron3Config config_;
  std::vector<float> silenceEmbedding_;
};

// Encoder frames of a window's core: ceil((length - leftOffset - rightOffset) / subsampling),
// never above chunkLen nor below 0.
std::int64_t nemotron3WindowCore(const Nemotron3Config& config, std::int64_t length, std::int64_t leftOffsetMel,
                                 std::int64_t rightOffsetMel);

}  // namespace sonveil
