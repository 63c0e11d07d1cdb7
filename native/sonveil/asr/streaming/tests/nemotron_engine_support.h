#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/testing/nemotron_test_models.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "test_support.h"

namespace sonveil::testing {

// An engine loaded from a model folder written for the configuration and script.
struct LoadedNemotron {
  LoadedNemotron(const NemotronStreamingConfig& config, const NemotronEncoderScript& script,
                 const NemotronFolderOptions& options = {}) {
    writeNemotronModelFolder(dir.path(), config, script, options);
    engine = std::make_shared<StreamingNemotronAsrManager>();
    engine->loadModels(dir.path());
  }
  TempDir dir;
  std::shared_ptr<StreamingNemotronAsrManager> engine;
};

inline std::shared_ptr<coreml::MLDictionaryFeatureProvider> modelPrediction(
    const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
  return compatPrediction(model, std::move(inputs)).get();
}

// The named input of a model call.
inline coreml::MLMultiArrayPtr inputArray(const coreml::MLFeatureProvider& inputs, const std::string& name) {
  const auto value = inputs.featureValue(name);
  return value ? value->multiArrayValue() : nullptr;
}

// Records the "mel" input of every encoder call, then runs the model.
struct EncoderInputs {
  std::vector<coreml::MLMultiArrayPtr> mels;
  std::vector<int32_t> melLengths;

  StreamingNemotronAsrManager::Prediction seam() {
    return [this](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
      mels.push_back(inputArray(*inputs, "mel"));
      melLengths.push_back(static_cast<int32_t>(inputArray(*inputs, "mel_length")->value(0)));
      return modelPrediction(model, std::move(inputs));
    };
  }
};

inline std::vector<std::string> tokenTexts(const std::vector<TokenTiming>& timings) {
  std::vector<std::string> texts;
  for (const auto& timing : timings) texts.push_back(timing.token);
  return texts;
}

inline std::vector<int64_t> tokenIds(const std::vector<TokenTiming>& timings) {
  std::vector<int64_t> ids;
  for (const auto& timing : timings) ids.push_back(timing.tokenId);
  return ids;
}

}  // namespace sonveil::testing
