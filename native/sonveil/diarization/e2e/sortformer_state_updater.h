#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The live Sortformer model's memory between calls: a compressed speaker cache and a FIFO of
// recent chunk embeddings (D = preEncoderDims values per frame), with their speaker
// probabilities (N = numSpeakers per frame), and a running mean of silent frames' embeddings.
struct SortformerStreamingState {
  explicit SortformerStreamingState(const SortformerConfig& config);

  std::vector<float> spkcache;
  std::int64_t spkcacheLength = 0;
  std::optional<std::vector<float>> spkcachePreds;  // none until the first compression
  std::vector<float> fifo;
  std::int64_t fifoLength = 0;
  std::optional<std::vector<float>> fifoPreds;  // none until the first update
  std::vector<float> meanSilenceEmbedding;
  std::int64_t silenceFrameCount = 0;

  // Empties everything (the mean embedding too); replace the state before updating again.
  void cleanup();
};

// One model call's confirmed core rows and tentative right-context rows.
struct StreamingUpdateResult {
  StreamingUpdateResult(std::vector<float> confirmed, std::vector<float> tentative, std::int64_t numSpeakers)
      : confirmed(std::move(confirmed)), tentative(std::move(tentative)), numSpeakers(numSpeakers) {}
  std::vector<float> confirmed;
  std::vector<float> tentative;
  std::int64_t numSpeakers;
  std::int64_t confirmedFrameCount() const { return static_cast<std::int64_t>(confirmed.size()) / numSpeakers; }
  std::int64_t tentativeFrameCount() const { return static_cast<std::int64_t>(tentative.size()) / numSpeakers; }
};

// Moves each call's core frames through the FIFO into the speaker cache and compresses the
// cache back to its capacity when it overflows.
class SortformerStateUpdater {
 public:
  explicit SortformerStateUpdater(SortformerConfig config);

  const SortformerConfig& config() const { return config_; }
  const AppLogger& logger() const { return logger_; }

  // `chunk`: the call's valid chunk embeddings (left context, core, right context); `preds`:
  // the call's prediction rows (cache frames, FIFO frames, then the chunk frames). Throws
  // SortformerError (insufficientPredsLength / insufficientChunkLength) when they are short.
  StreamingUpdateResult streamingUpdate(SortformerStreamingState& state, std::span<const float> chunk,
                                        std::span<const float> preds, std::int64_t leftContext,
                                        std::int64_t rightContext) const;

  // Element-wise logistic function.
  static std::vector<float> applySigmoid(std::span<const float> values);

 private:
  friend struct SortformerStateUpdaterSteps;  // the steps' tests (sortformer_state_updater_internal.h)

  void updateSilenceProfile(SortformerStreamingState& state, std::span<const float> embs,
                            std::span<const float> preds, std::int64_t frameCount) const;
  void compressSpkcache(SortformerStreamingState& state) const;
  std::vector<float> getLogPredScores(std::span<const float> preds, std::int64_t frameCount) const;

  AppLogger logger_;
  SortformerConfig config_;
};

}  // namespace sonveil
