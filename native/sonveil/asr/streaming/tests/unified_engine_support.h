#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "sonveil/asr/streaming/testing/unified_test_models.h"
#include "sonveil/asr/streaming/streaming_unified_asr_manager.h"
#include "sonveil/asr/streaming/unified_asr_manager.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "test_support.h"

namespace sonveil::testing {

// An offline Unified engine loaded from a synthetic model folder.
struct LoadedUnifiedOffline {
  explicit LoadedUnifiedOffline(const UnifiedOfflineFolderOptions& options = {}) {
    writeUnifiedOfflineFolder(dir.path(), options);
    engine = std::make_shared<UnifiedAsrManager>();
    engine->loadModels(dir.path());
  }
  TempDir dir;
  std::shared_ptr<UnifiedAsrManager> engine;
};

// A streaming Unified engine (70/13/13 unless asked) loaded from a synthetic model folder.
struct LoadedUnifiedStreaming {
  explicit LoadedUnifiedStreaming(const UnifiedStreamingFolderOptions& options = {},
                                  UnifiedConfig config = UnifiedConfig::latency2080ms()) {
    writeUnifiedStreamingFolder(dir.path(), config, options);
    engine = std::make_shared<StreamingUnifiedAsrManager>(std::nullopt, config);
    engine->loadModels(dir.path());
  }
  TempDir dir;
  std::shared_ptr<StreamingUnifiedAsrManager> engine;
};

// Feeds samples in buffers of the given sizes (repeated), processing after each.
inline void feed(StreamingUnifiedAsrManager& engine, const std::vector<float>& samples,
                 const std::vector<std::size_t>& sizes, const std::function<void()>& afterEach = nullptr) {
  std::size_t at = 0, turn = 0;
  while (at < samples.size()) {
    const std::size_t count = std::min(sizes[turn++ % sizes.size()], samples.size() - at);
    engine.appendAudio(bufferOf({samples.begin() + static_cast<std::ptrdiff_t>(at),
                                 samples.begin() + static_cast<std::ptrdiff_t>(at + count)}));
    engine.processBufferedAudio();
    if (afterEach) afterEach();
    at += count;
  }
}

// Counts the encoder calls, then runs the encoder.
struct EncoderCalls {
  int count = 0;
  std::function<std::shared_ptr<coreml::MLDictionaryFeatureProvider>(
      const coreml::MLModel&, std::shared_ptr<const coreml::MLFeatureProvider>)>
  seam() {
    return [this](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
      ++count;
      return compatPrediction(model, std::move(inputs)).get();
    };
  }
};

// The text of what `action` throws; empty when it throws nothing.
inline std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// Tokens every `step` frames from `first` up to `last`, cycling through the digits.
inline std::vector<FrameToken> everyFrames(int64_t first, int64_t last, int64_t step) {
  std::vector<FrameToken> script;
  int32_t id = 0;
  for (int64_t frame = first; frame <= last; frame += step) script.push_back({frame, id++ % 10});
  return script;
}

// "▁zero" … of the digits; the words of a script in order.
inline std::string digitText(const std::vector<FrameToken>& script) {
  static const char* const kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  std::string text;
  for (const FrameToken& entry : script) {
    if (entry.token == 10) {
      text += "s";
      continue;
    }
    if (entry.token < 0 || entry.token > 9) continue;
    if (!text.empty()) text += ' ';
    text += kWords[entry.token];
  }
  return text;
}

}  // namespace sonveil::testing
