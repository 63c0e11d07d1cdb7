#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "sonveil/diarization/e2e/nemotron3_config.h"

namespace sonveil {

// The Nemotron 3 model's memory between chunks, allocated at full capacity; the lengths say
// how much is valid. Embeddings have preEncoderDims values per frame, predictions numSpeakers.
struct Nemotron3StreamingState {
  explicit Nemotron3StreamingState(const Nemotron3Config& config);

  std::vector<float> spkcache;
  std::int64_t spkcacheLength = 0;
  std::vector<float> spkcachePreds;
  bool spkcacheCompressed = false;
  std::vector<float> fifo;
  std::int64_t fifoLength = 0;
  std::vector<float> fifoPreds;
};

// The 10 ms speaker probabilities of one chunk's core, frame-major.
struct Nemotron3ChunkResult {
  std::vector<float> probabilities;
  std::int64_t frameCount = 0;
  std::int64_t numSpeakers = 0;
};

struct Nemotron3Segment {
  std::int64_t speakerIndex = 0;
  float startSeconds = 0.0f;
  float endSeconds = 0.0f;
  bool operator==(const Nemotron3Segment&) const = default;
};

class Nemotron3Error : public platform::Error {
 public:
  enum class Case { modelLoadFailed, inferenceFailed, invalidState };

  static Nemotron3Error modelLoadFailed(const std::string& message);
  static Nemotron3Error inferenceFailed(const std::string& message);
  static Nemotron3Error invalidState(const std::string& message);

  Case errorCase() const { return case_; }
  const std::string& message() const { return message_; }

 private:
  Nemotron3Error(Case c, std::string message, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c), message_(std::move(message)) {}
  Case case_;
  std::string message_;
};

}  // namespace sonveil
