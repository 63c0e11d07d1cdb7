#pragma once

// Decoding through the real runtime with the scripted joint and the echo decoder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/asr/parakeet/tdt_decoder.h"
#include "sonveil/asr/parakeet/testing/tdt_test_models.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/tests/audio_test_support.h"

namespace sonveil::testing {

class TdtModels {
 public:
  explicit TdtModels(const ScriptedJointOptions& joint = {}, const EchoDecoderOptions& decoder = {}) {
    writeScriptedJoint(dir_ / "Joint.mlmodelc", joint);
    writeEchoDecoder(dir_ / "Decoder.mlmodelc", decoder);
    joint_ = coreml::MLModel::load(dir_ / "Joint.mlmodelc");
    decoder_ = coreml::MLModel::load(dir_ / "Decoder.mlmodelc");
  }

  const coreml::MLModel& joint() const { return *joint_; }
  const coreml::MLModel& decoder() const { return *decoder_; }

  // Decodes scripted frames (all of them valid and holding audio).
  TdtHypothesis decode(const std::vector<ScriptedFrame>& frames, TdtDecoderState& state,
                       const TdtDecodeOptions& options = {}, const TdtConfig& tdt = TdtConfig::defaultConfig()) {
    ASRConfig config(16000, tdt);
    TdtDecoderV3 decoder(config);
    const auto count = static_cast<int64_t>(frames.size());
    return decoder.decodeWithTimings(scriptedEncoderOutput(frames), count, count, *decoder_, *joint_, state,
                                     options);
  }

 private:
  TempDir dir_;
  std::shared_ptr<coreml::MLModel> joint_;
  std::shared_ptr<coreml::MLModel> decoder_;
};

inline ScriptedFrame blank(int64_t bin = 1) { return {8192, 0.9f, bin}; }
inline ScriptedFrame label(int64_t token, int64_t bin = 1, float p = 0.8f) { return {token, p, bin}; }

// How many times the echo decoder ran since the state was last zeroed.
inline double decoderRuns(const TdtDecoderState& state) { return state.hiddenState->value(0); }

inline void expectProcessingFailed(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "expected: " << message;
  } catch (const ASRError& e) {
    EXPECT_EQ(e.errorCase(), ASRError::Case::processingFailed);
    EXPECT_EQ(e.description(), "ASR processing failed: " + message);
  }
}

}  // namespace sonveil::testing
