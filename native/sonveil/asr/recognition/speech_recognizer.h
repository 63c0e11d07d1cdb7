#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/setting_case.h"

// A worked example (native/examples/offline_recognition_example.cc runs it on the test models):
//
//   auto recognizer = SpeechRecognizerFactory::make("parakeet", {.modelDirectory = folder});
//   recognizer->initialize();
//   const RecognitionResult result = recognizer->recognize(AudioConverter().resampleAudioFile(file));
//   std::printf("%s\n", result.text.c_str());
//   for (const auto& w : result.words) std::printf("%.2f-%.2f %s\n", w.startTime, w.endTime, w.word.c_str());

namespace sonveil {

// What every offline recognizer understands, checked by validate() before anything loads (and the
// variant and language by the engine, also before anything loads). A setting an engine has no use
// for is ignored rather than refused; knobs only one engine has stay on its manager.
struct SpeechRecognizerConfig {
  // The folder that holds the engine's model files, loaded as they are: nothing is fetched into it
  // or removed from it. None: the engine's folder in the default models root, fetched from the hub
  // when it is not complete.
  std::optional<std::filesystem::path> modelDirectory = std::nullopt;
  // The engine's model variant by its own name (a precision such as "int8", a version such as
  // "v2"). None: the engine's default.
  std::optional<std::string> variant = std::nullopt;
  // The spoken language as a lower-case ISO code ("en", "de"), for the engines told one. None: the
  // engine's default, or its own detection.
  std::optional<std::string> language = std::nullopt;
  // Word and token times, for the engines that give them; off spares the engines that need an
  // extra pass for them (Paraformer).
  bool timings = true;

  // Throws std::invalid_argument naming the first setting that cannot be right for any engine.
  void validate() const;
};

// One timed sub-word piece as the engine decoded it (a word-initial piece begins with "▁" or a
// space), seconds from the first sample.
struct RecognizedToken {
  std::string token;
  double startTime = 0;
  double endTime = 0;
  std::optional<float> confidence = std::nullopt;

  bool operator==(const RecognizedToken&) const = default;
};

// One timed word (for Chinese engines, one character or a run of pieces joined as one).
struct RecognizedWord {
  std::string word;
  double startTime = 0;
  double endTime = 0;

  bool operator==(const RecognizedWord&) const = default;
};

struct RecognitionResult {
  std::string text = {};
  // Empty when the engine times nothing, or with timings off.
  std::vector<RecognizedToken> tokens = {};
  std::vector<RecognizedWord> words = {};
  // The language the engine detected, else the one it transcribed in when it takes one; none when
  // the engine has no notion of it.
  std::optional<std::string> language = std::nullopt;

  bool operator==(const RecognitionResult&) const = default;
};

// One offline recognizer seen from a caller that does not care which one it is: 16 kHz mono
// samples in, text, timed tokens and words, and the language out. Engines are handed out as
// std::unique_ptr to this type. Implementations wrap the engine's manager and inherit its
// threading rules; every call blocks until done.
class SpeechRecognizer {
 public:
  virtual ~SpeechRecognizer() = default;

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
  // Before initialize() the engine's not-initialized error (ASRError::notInitialized); other
  // failures are the engine's own errors.
  RecognitionResult recognize(std::span<const float> samples,
                              const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return doRecognize(samples, cancel);
  }

 private:
  virtual void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) = 0;
  virtual RecognitionResult doRecognize(std::span<const float> samples, const platform::CancellationToken& cancel) = 0;
};

}  // namespace sonveil
