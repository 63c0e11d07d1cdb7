#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"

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

 private:
  virtual void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) = 0;
  virtual std::vector<SpeechSegment> doDetectSpeech(std::span<const float> samples,
                                                    const platform::CancellationToken& cancel) = 0;
};

}  // namespace sonveil
