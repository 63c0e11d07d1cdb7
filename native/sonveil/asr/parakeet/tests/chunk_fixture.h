#pragma once

// Chunk processors over synthetic audio, and token lists over a tiny vocabulary.

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "sonveil/asr/parakeet/chunk_processor.h"

namespace sonveil::testing {

// `count` samples at a constant level, with [begin, end) ranges at other levels.
struct LevelRange {
  int64_t begin;
  int64_t end;
  float level;
};
inline std::vector<float> levelAudio(int64_t count, float level, const std::vector<LevelRange>& ranges = {}) {
  std::vector<float> samples(static_cast<size_t>(count), level);
  for (const LevelRange& r : ranges) {
    for (int64_t i = std::max<int64_t>(r.begin, 0); i < std::min(r.end, count); ++i) samples[static_cast<size_t>(i)] = r.level;
  }
  return samples;
}

inline ChunkProcessor processorOver(std::vector<float> samples) {
  return ChunkProcessor::forRecognizer(std::make_shared<ArrayAudioSampleSource>(std::move(samples)));
}

// A source whose reads fail.
class FailingSampleSource final : public AudioSampleSource {
 public:
  explicit FailingSampleSource(int64_t count) : count_(count) {}
  int64_t sampleCount() const override { return count_; }
  void copySamples(float*, int64_t, int64_t) const override { throw std::runtime_error("sample file unreadable"); }

 private:
  int64_t count_;
};

inline ChunkToken tok(int64_t id, int64_t frame, float confidence = 0.9f, int64_t duration = 1) {
  return {id, frame, confidence, duration};
}

inline std::vector<int64_t> idsOf(const ChunkTokens& tokens) {
  std::vector<int64_t> ids;
  for (const ChunkToken& t : tokens) ids.push_back(t.token);
  return ids;
}

inline std::vector<int64_t> framesOf(const ChunkTokens& tokens) {
  std::vector<int64_t> frames;
  for (const ChunkToken& t : tokens) frames.push_back(t.timestamp);
  return frames;
}

}  // namespace sonveil::testing
