#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace orvik::meet {

// The live speech detector as the piece runners use it: one model shared by both sides of a
// recording, one stream state per side. Positions count samples since the last reset.
struct SpeechEvent {
  enum class Kind { speechStart, speechEnd };
  Kind kind = Kind::speechStart;
  int64_t sampleIndex = 0;
};

// The streaming settings of a side.
struct StreamSettings {
  double minSpeechDuration = 0.3;
  double minSilenceDuration = 0.6;
  double maxSpeechDuration = 25;
  double speechPadding = 0.15;
  float silenceThresholdForSplit = 0.3f;
  std::optional<float> negativeThreshold;
  float negativeThresholdOffset = 0.15f;
  double minSilenceAtMaxSpeech = 0.098;
  bool useMaxPossibleSilenceAtMaxSpeech = true;
};

class SpeechStream {
 public:
  virtual ~SpeechStream() = default;
  // Scores one chunk of 16 kHz samples and returns its event, if any. Throws when the chunk
  // cannot be scored; the chunk then still counts as processed and the rest of the state stays.
  virtual std::optional<SpeechEvent> process(const std::vector<float>& chunk) = 0;
  // Samples consumed since the last reset.
  virtual int64_t processedSamples() const = 0;
  // Back to a fresh stream at position 0.
  virtual void reset() = 0;
};

class SpeechModel {
 public:
  virtual ~SpeechModel() = default;
  // Thread-safe: both sides open their streams on the one model and call it concurrently.
  virtual std::unique_ptr<SpeechStream> openStream(const StreamSettings& settings) = 0;
};

// The one-time load of the model that every runner of a recording awaits; it yields the
// model or throws the load's error.
using SpeechModelLoad = std::shared_future<std::shared_ptr<SpeechModel>>;

// A load that has already finished, for callers that hold a model (or a failure).
SpeechModelLoad readySpeechModel(std::shared_ptr<SpeechModel> model);
SpeechModelLoad failedSpeechModel(std::exception_ptr error);

}  // namespace orvik::meet
