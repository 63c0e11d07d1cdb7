#include "sonveil/vad/fsmn_vad_decision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "sonveil/runtime/shared_errors.h"

namespace sonveil::fsmn {

std::vector<float> concatenateChunks(std::int64_t sampleCount, const ChunkScorer& score) {
  std::vector<float> frames;
  if (sampleCount <= 0) return frames;
  std::int64_t start = 0;
  bool first = true;
  while (true) {
    const std::int64_t end = std::min(start + kChunkSamples, sampleCount);
    std::vector<float> chunk = score(start, end);
    std::size_t skip = first ? 0 : static_cast<std::size_t>(kOverlapFrames);
    if (chunk.size() <= skip) break;
    frames.insert(frames.end(), chunk.begin() + static_cast<std::ptrdiff_t>(skip), chunk.end());
    first = false;
    if (end >= sampleCount) break;
    const std::int64_t next =
        (static_cast<std::int64_t>(frames.size()) - kOverlapFrames) * kFrameSamples;
    // A preprocessor that yields far fewer frames than its audio covers would never reach
    // the end; refuse instead of scoring the same samples forever.
    if (next <= start) {
      throw ASRError::processingFailed("FSMN-VAD preprocessor produced too few frames (" +
                                       std::to_string(chunk.size()) + ") for samples " +
                                       std::to_string(start) + "-" + std::to_string(end));
    }
    if (next >= sampleCount) break;
    start = next;
  }
  return frames;
}

std::vector<FsmnVadSegment> decide(std::span<const float> silence) {
  constexpr int kWindow = 20;
  constexpr int kStartVotes = 15;
  constexpr int kStayVotes = 16;
  constexpr std::int64_t kBackOff = 35;
  constexpr std::int64_t kHangover = 80;
  constexpr std::int64_t kEndBackOff = 70;
  constexpr std::int64_t kMaxSegmentFrames = 6000;

  std::array<int, kWindow> ring{};
  int ringPos = 0;
  int sum = 0;
  bool window = false;
  bool open = false;
  std::int64_t segmentStart = 0;
  std::int64_t silentFrames = 0;
  std::vector<FsmnVadSegment> segments;

  const auto count = static_cast<std::int64_t>(silence.size());
  for (std::int64_t i = 0; i < count; ++i) {
    const float s = silence[static_cast<std::size_t>(i)];
    const int flag = s <= 0.2f ? 1 : 0;  // NaN compares false: not speech
    sum += flag - ring[ringPos];
    ring[ringPos] = flag;
    ringPos = (ringPos + 1) % kWindow;

    const bool speechVote = sum >= (window ? kStayVotes : kStartVotes);
    if (speechVote) {
      if (!open) {
        open = true;
        segmentStart = std::max<std::int64_t>(i - kBackOff, 0);
      }
      silentFrames = 0;
      window = true;
    } else {
      window = false;
      if (open) {
        ++silentFrames;
        if (silentFrames >= kHangover) {
          segments.push_back({segmentStart * 10, (i - kEndBackOff) * 10});
          open = false;
          continue;
        }
      }
    }
    if (open && i - segmentStart >= kMaxSegmentFrames) {
      segments.push_back({segmentStart * 10, i * 10});
      open = false;
      window = false;
    }
  }
  if (open) segments.push_back({segmentStart * 10, count * 10});
  return segments;
}

}  // namespace sonveil::fsmn
