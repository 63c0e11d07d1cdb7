#pragma once

// Sliding-window engines over synthetic Parakeet recognizers (the real runtime), and window
// decoders that record or script what the engine asks for.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sonveil/asr/parakeet/tests/word_recognizer.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::testing {

using Engine = std::shared_ptr<SlidingWindowAsrManager>;
using Update = SlidingWindowTranscriptionUpdate;

// 1.6 + 9.6 + 1.6 s: every window starts on a whole encoder frame, where synthetic models that
// hear words in the audio hear them exactly.
inline SlidingWindowAsrConfig frameAlignedConfig() { return SlidingWindowAsrConfig(9.6, 1.0, 1.6, 1.6, 10.0, 0.85); }

// A loaded engine whose recognizer is a new one over the fixture's model set.
inline Engine loadedEngine(const Recognizer& recognizer,
                           const SlidingWindowAsrConfig& config = SlidingWindowAsrConfig::defaultConfig()) {
  Engine engine = SlidingWindowAsrManager::create(config);
  engine->loadModels(recognizer.models());
  return engine;
}

// Hands the samples in as 16 kHz mono buffers of `bufferSamples`.
inline void stream(SlidingWindowAsrManager& engine, const std::vector<float>& samples, size_t bufferSamples = 16000) {
  for (size_t at = 0; at < samples.size(); at += bufferSamples) {
    const size_t end = std::min(samples.size(), at + bufferSamples);
    engine.streamAudio(AudioPCMBuffer::fromChannels({std::vector<float>(samples.begin() + at, samples.begin() + end)},
                                                    16000));
  }
}
inline void streamSilence(SlidingWindowAsrManager& engine, int64_t samples) {
  stream(engine, std::vector<float>(static_cast<size_t>(samples), 0.0f));
}

// The updates a stream received, once its reader closed it.
inline std::vector<Update> drain(const SlidingWindowAsrManager::UpdateStream& updates) {
  updates->close();
  std::vector<Update> received;
  while (auto update = updates->receive()) received.push_back(std::move(*update));
  return received;
}

struct WindowCall {
  WindowCall(int64_t start, int64_t end, bool isLastChunk = false, std::vector<int64_t> previousTokens = {},
             bool warmDecoder = false)
      : start(start), end(end), isLastChunk(isLastChunk), previousTokens(std::move(previousTokens)),
        warmDecoder(warmDecoder) {}

  int64_t start;
  int64_t end;
  bool isLastChunk;
  std::vector<int64_t> previousTokens;
  bool warmDecoder;  // the state held the last token of an earlier window
  bool operator==(const WindowCall& other) const {
    return start == other.start && end == other.end && isLastChunk == other.isLastChunk;
  }
};

inline std::ostream& operator<<(std::ostream& out, const WindowCall& call) {
  return out << "[" << call.start << ", " << call.end << ")" << (call.isLastChunk ? " last" : "");
}

// One scripted answer: tokens with window frames and confidences (0.9 each when none), how
// many earlier tokens it takes back, or a failure.
struct ScriptedWindow {
  std::vector<int64_t> tokens = {};
  std::vector<int64_t> frames = {};  // none: 0, 1, 2 ...
  std::vector<float> confidences = {};
  int64_t droppedPreviousTokens = 0;
  bool fails = false;
  bool cancels = false;  // the recognizer reports a cancellation
};

// Records every window the engine asks for; decodes it with the recognizer, or answers from a
// script (an empty answer once the script has run out).
class WindowScript {
 public:
  WindowScript() = default;
  explicit WindowScript(std::vector<ScriptedWindow> script) : script_(std::move(script)), scripted_(true) {}

  SlidingWindowAsrManager::WindowDecoder decoder() {
    return [this](AsrManager& recognizer, const SlidingWindowAsrManager::WindowRequest& request,
                  TdtDecoderState& state, const platform::CancellationToken& cancel) {
      const size_t index = record(request, state);
      if (!scripted_) {
        return recognizer.transcribeChunk(request.samples, state, request.previousTokens,
                                          request.previousTokenTimestamps, request.globalFrameOffset,
                                          request.isLastChunk, request.language, cancel);
      }
      const ScriptedWindow answer = index < script_.size() ? script_[index] : ScriptedWindow{};
      if (answer.fails) throw ASRError::processingFailed("scripted failure");
      if (answer.cancels) throw platform::CancellationError();
      AsrManager::WindowResult result;
      result.tokens = answer.tokens;
      result.timestamps = answer.frames;
      if (answer.frames.empty()) {
        for (size_t i = 0; i < answer.tokens.size(); ++i) result.timestamps.push_back(static_cast<int64_t>(i));
      }
      result.confidences = answer.confidences.empty() ? std::vector<float>(answer.tokens.size(), 0.9f)
                                                      : answer.confidences;
      result.encoderSequenceLength = 188;
      result.droppedPreviousTokens = answer.droppedPreviousTokens;
      state.lastToken = 7;
      return result;
    };
  }

  std::vector<WindowCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  size_t record(const SlidingWindowAsrManager::WindowRequest& request, const TdtDecoderState& state) {
    std::lock_guard lock(mutex_);
    calls_.push_back({request.windowStartSample,
                      request.windowStartSample + static_cast<int64_t>(request.samples.size()),
                      request.isLastChunk, request.previousTokens, state.lastToken.has_value()});
    return calls_.size() - 1;
  }

  std::vector<ScriptedWindow> script_;
  bool scripted_ = false;
  mutable std::mutex mutex_;
  std::vector<WindowCall> calls_;
};

// An engine started with a window script, over a recognizer whose vocabulary gives the texts.
class ScriptedEngineTest : public ::testing::Test {
 protected:
  Engine start(std::vector<ScriptedWindow> script,
               const SlidingWindowAsrConfig& config = SlidingWindowAsrConfig::defaultConfig()) {
    script_ = std::make_unique<WindowScript>(std::move(script));
    Engine engine = loadedEngine(recognizer_, config);
    engine->setWindowDecoderForTesting(script_->decoder());
    engine->startStreaming();
    return engine;
  }

  static ParakeetVocabulary vocabulary() {
    ParakeetVocabulary v = wordVocabulary();
    v[43] = "\u2581ele";
    v[44] = "phant";
    return v;
  }

  Recognizer recognizer_{AsrModelVersion::v3, {}, ASRConfig::defaultConfig(), vocabulary()};
  std::unique_ptr<WindowScript> script_;
};

}  // namespace sonveil::testing
