#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sonveil/diarization/e2e/nemotron3_config.h"
#include "sonveil/runtime/engine_error.h"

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

enum class Nemotron3ErrorCase { modelLoadFailed, inferenceFailed, invalidState };

class Nemotron3Error : public EngineErrorOf<Nemotron3Error, Nemotron3ErrorCase> {
 public:
  static Nemotron3Error modelLoadFailed(const std::string& message);
  static Nemotron3Error inferenceFailed(const std::string& message);
  static Nemotron3Error invalidState(const std::string& message);

  const std::string& message() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
