#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/multilingual/testing/multilingual_test_models.h"
#include "sonveil/asr/streaming/tests/test_support.h"

namespace sonveil::testing {

using Manager = StreamingNemotronMultilingualAsrManager;

// One model call as the engine made it.
struct ObservedPrediction {
  std::string model;
  std::map<std::string, std::vector<float>> inputs;
  bool onEngineThread = true;
};

// Records every model call of an engine, from any thread.
class PredictionLog {
 public:
  explicit PredictionLog(Manager& engine) : owner_(std::this_thread::get_id()) {
    engine.setPredictionObserver([this](const std::string& model, const coreml::MLFeatureProvider& inputs) {
      ObservedPrediction call{model, {}, std::this_thread::get_id() == owner_};
      for (const std::string name : {"token", "prompt_id", "cache_len"}) {
        if (const auto value = inputs.featureValue(name)) {
          if (const auto array = value->multiArrayValue()) call.inputs[name] = array->toFloatVector();
        }
      }
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(std::move(call));
    });
  }

  std::vector<ObservedPrediction> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<std::string> models() const {
    std::vector<std::string> names;
    for (const auto& call : calls()) names.push_back(call.model);
    return names;
  }
  int count(const std::string& model, std::optional<bool> onEngineThread = std::nullopt) const {
    int n = 0;
    for (const auto& call : calls()) {
      if (call.model == model && (!onEngineThread || call.onEngineThread == *onEngineThread)) ++n;
    }
    return n;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  std::thread::id owner_;
  mutable std::mutex mutex_;
  std::vector<ObservedPrediction> calls_;
};

// The plan most engine tests use (4 frames per chunk):
//   level 1: <de>, five, -, counter digit
//   level 2: prompt id digit, six, -, counter digit
inline MultilingualPlan standardPlan(const NemotronMultilingualStreamingConfig& config) {
  const NemotronFrame blank = blankFrame(config);
  return multilingualPlan(config, {{1, {tokenFrame(config, kTagDe), tokenFrame(config, 5), blank, tokenFrame(config, kCounterMark)}},
                                   {2, {tokenFrame(config, kPromptMark), tokenFrame(config, 6), blank, tokenFrame(config, kCounterMark)}}});
}

// A model folder in a temporary directory and an engine loaded from it.
struct LoadedEngine {
  explicit LoadedEngine(const MultilingualVariant& variant = {},
                        NemotronMultilingualStreamingConfig configuration = smallMultilingualConfig())
      : config(std::move(configuration)), plan(standardPlan(config)) {
    writeMultilingualFolder(dir.path() / "variant", config, plan, variant);
    engine = std::make_unique<Manager>();
    engine->loadModels(dir.path() / "variant");
  }

  std::vector<float> audio(const std::vector<int>& levels) const { return levelAudio(config, plan, levels); }
  std::size_t chunk() const { return static_cast<std::size_t>(config.chunkSamples()); }

  TempDir dir;
  NemotronMultilingualStreamingConfig config;
  MultilingualPlan plan;
  std::unique_ptr<Manager> engine;
};

inline std::vector<std::pair<std::string, double>> timingPairs(const std::vector<TokenTiming>& timings) {
  std::vector<std::pair<std::string, double>> pairs;
  for (const auto& timing : timings) pairs.emplace_back(timing.token, timing.startTime);
  return pairs;
}

}  // namespace sonveil::testing
