#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sonveil::speaker_cache {

// The ranking steps of speaker-cache compression shared by the Sortformer and Nemotron 3
// updaters. Score and prediction matrices are frame-major: frame t, speaker s at t * N + s.

// Per speaker, counts the frames with p > 0.5 and a positive score; then every p <= 0.5 gets
// -inf, and a non-positive score of p > 0.5 gets -inf when its speaker has at least minPos
// positive frames.
void disableLowScores(std::span<const float> preds, std::vector<float>& scores, std::int64_t frames,
                      std::int64_t speakers, std::int64_t minPos);

// Per speaker, the min(k, frames) highest scores that are not -inf (earlier frame first among
// equal ones) get scale * ln 2 added. Nothing when frames, speakers or k is not positive.
void boostTopKScores(std::vector<float>& scores, std::int64_t frames, std::int64_t speakers, std::int64_t k,
                     float scale);

struct Selection {
  std::vector<std::int64_t> indices;  // a frame, or 0 when disabled
  std::vector<bool> isDisabled;
};

// Chooses the k best (speaker, frame) cells of `frames` rows, the last `silenceRows` of which
// are reserved silence rows; cells are numbered speaker-major (s * frames + t) and equal
// scores rank by that number. Chosen cells come out sorted by that number: each speaker's
// frames in time order, then its silence slots, unfilled and -inf slots last (disabled).
// NaN scores rank as -inf.
Selection topKIndices(std::span<const float> scores, std::int64_t frames, std::int64_t speakers, std::int64_t k,
                      std::int64_t silenceRows, std::int64_t maxIndex);

// The compressed cache: slot i copies frame indices[i] of embeddings and predictions, or the
// silence embedding with zero predictions when disabled.
void gather(const Selection& selection, std::span<const float> embeddings, std::span<const float> preds,
            std::span<const float> silenceEmbedding, std::int64_t dims, std::int64_t speakers,
            std::vector<float>& cache, std::vector<float>& cachePreds);

// A count derived from a per-speaker budget and a rate, in single precision, truncated.
std::int64_t budgetCount(std::int64_t budget, float rate);

struct CompressionRules {
  std::int64_t capacity;  // cache frames kept
  std::int64_t speakers;
  std::int64_t silenceFramesPerSpeaker;
  std::int64_t maxIndex;
  float strongBoostRate, weakBoostRate, minPosScoresRate;
  float boostLatest;  // added to the frames beyond the capacity
};

// The whole ranking of a compression: disabling, the newest-frame bonus, the strong and weak
// boosts of each speaker's budget (capacity / speakers - silence frames), the reserved silence
// rows and the selection.
Selection selectCacheFrames(std::vector<float> scores, std::span<const float> preds, std::int64_t frames,
                            const CompressionRules& rules);

}  // namespace sonveil::speaker_cache
