#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace sonveil {

// A speech segment of the FSMN detector in milliseconds (frame index × 10).
struct FsmnVadSegment {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  bool operator==(const FsmnVadSegment&) const = default;
};

namespace fsmn {

inline constexpr std::int64_t kFrameSamples = 160;  // 10 ms at 16 kHz
inline constexpr std::int64_t kMaxFrames = 3072;    // the largest scorer bucket
inline constexpr std::int64_t kOverlapFrames = 2;
inline constexpr std::int64_t kChunkSamples = (kMaxFrames - 20) * kFrameSamples;  // 488320

// Scores samples [start, end) of the recording: one silence probability per 10 ms frame.
using ChunkScorer = std::function<std::vector<float>(std::int64_t start, std::int64_t end)>;

// Frame silence probabilities of a whole recording, scored in overlapping chunks whose first
// two frames (after the first chunk) repeat the previous chunk's last two. Throws
// ASRError.processingFailed when a chunk yields too few frames to move forward.
std::vector<float> concatenateChunks(std::int64_t sampleCount, const ChunkScorer& score);

// Frame silence probabilities → speech segments (voting window, back-off, hangover and the
// 60-second limit).
std::vector<FsmnVadSegment> decide(std::span<const float> silence);

}  // namespace fsmn
}  // namespace sonveil
