#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"

// A worked example (native/examples/voice_activity_example.cc runs it on the test models):
//
//   auto detector = VoiceActivityDetectorFactory::make("silero", {.modelDirectory = folder});
//   detector->initialize();
//   for (const SpeechSegment& s : detector->detectSpeech(samples)) std::printf("%.2f-%.2f\n", s.startTime, s.endTime);
//   // Live: one stream per source, 16 kHz chunks in, speech starts and ends out.
//   auto stream = detector->openStream();
//   for (const auto& chunk : chunks) {
//     if (auto boundary = stream->process(chunk)) report(*boundary);  // a start or an end
//   }

namespace sonveil {

// What every voice-activity engine understands, checked by validate() before anything loads. A
// setting an engine has no use for is ignored rather than refused, so one configuration suits any
// engine; knobs only one engine has stay on its manager.
struct VoiceActivityConfig {
  // The folder that holds the engine's model files, loaded as they are: nothing is fetched into it
  // or removed from it. None: the engine's folder in the default models root, fetched from the hub
  // when it is not complete.
  std::optional<std::filesystem::path> modelDirectory = std::nullopt;
  // The speech probability from which a chunk counts as speech, for the engines that compare
  // against one. None: the engine's default.
  std::optional<float> threshold = std::nullopt;
  // How speech is cut into segments, in seconds, for the engines whose segmentation takes these
  // settings. None: the engine's default. An infinite longest segment means no limit.
  std::optional<double> minSpeechSeconds = std::nullopt;
  std::optional<double> minSilenceSeconds = std::nullopt;
  std::optional<double> maxSpeechSeconds = std::nullopt;
  std::optional<double> speechPaddingSeconds = std::nullopt;

  // Throws std::invalid_argument naming the first setting out of range.
  void validate() const;
};

// A stretch of speech in seconds from the first sample.
struct SpeechSegment {
  double startTime = 0;
  double endTime = 0;

  bool operator==(const SpeechSegment&) const = default;
};

// A speech start or end found by a live stream, at a sample position counted from the stream's
// last reset (padding already applied).
struct SpeechBoundary {
  enum class Kind { speechStart, speechEnd };
  Kind kind = Kind::speechStart;
  std::int64_t sampleIndex = 0;

  bool operator==(const SpeechBoundary&) const = default;
};

// One live stream of 16 kHz mono audio: its own detection state over the engine's loaded model,
// which every stream of the engine shares and which outlives the engine object while a stream
// holds it. A stream is used from one thread at a time; streams of one engine may be used from
// different threads at once. A stream that ends inside speech gets no closing boundary: the
// caller closes it at its own end.
class VoiceActivityStream {
 public:
  virtual ~VoiceActivityStream() = default;

  // Scores the next chunk and returns the boundary it reveals, if any (at most one a chunk).
  // Throws the engine's error when the chunk can't be scored; the chunk then still counts as
  // passed time, so later positions stay on the audio's time line, and the detection state is
  // kept as it was.
  virtual std::optional<SpeechBoundary> process(std::span<const float> chunk) = 0;
  // Samples passed since the last reset: the position of the next chunk's first sample.
  virtual std::int64_t processedSamples() const = 0;
  // Back to a fresh stream at position 0; the model stays loaded.
  virtual void reset() = 0;
};

// One voice-activity engine seen from a caller that does not care which one it is. Engines are
// handed out as std::unique_ptr to this type. Implementations wrap the engine's manager and
// inherit its threading rules; every call blocks until done.
class VoiceActivityDetector {
 public:
  virtual ~VoiceActivityDetector() = default;

  // The name the factory knows the engine by.
  virtual std::string_view engineName() const = 0;
  // True once the models are loaded.
  virtual bool isReady() const = 0;

  // Fetches (when needed) and loads the models unless already loaded; engines that report no
  // progress never call `progress`.
  void initialize(const ProgressHandler& progress = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken()) {
    doInitialize(progress, cancel);
  }
  // The speech segments of 16 kHz mono samples, in time order. Before initialize() the engine's
  // not-initialized error; other failures are the engine's own errors.
  std::vector<SpeechSegment> detectSpeech(std::span<const float> samples,
                                          const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return doDetectSpeech(samples, cancel);
  }

  // Whether the engine also detects speech live, chunk by chunk (openStream()). Known before
  // anything loads.
  virtual bool supportsStreaming() const { return false; }
  // A fresh live stream with the configuration's settings on the loaded model. Before
  // initialize() the engine's not-initialized error; for an engine that takes whole buffers
  // only, std::logic_error saying so.
  std::unique_ptr<VoiceActivityStream> openStream() { return doOpenStream(); }

 private:
  virtual void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) = 0;
  virtual std::vector<SpeechSegment> doDetectSpeech(std::span<const float> samples,
                                                    const platform::CancellationToken& cancel) = 0;
  virtual std::unique_ptr<VoiceActivityStream> doOpenStream();
};

}  // namespace sonveil
