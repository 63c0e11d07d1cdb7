#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Geometry and sizes of the Parakeet Unified recognizer. Frame counts are encoder frames of
// `frameSamples` samples each; a streaming window is left context + chunk + right context.
struct UnifiedConfig {
  int64_t leftFrames = 70;
  int64_t chunkFrames = 13;
  int64_t rightFrames = 13;
  int64_t sampleRate = 16000;
  int64_t frameSamples = 1280;
  int64_t melFeatures = 128;
  int64_t decoderLayers = 2;
  int64_t decoderHidden = 640;
  int64_t blankIdx = 1024;
  int64_t maxSymbolsPerFrame = 10;

  // "<left>_<chunk>_<right>", as in the streaming encoder's file name.
  std::string contextSuffix() const;
  int64_t windowSamples() const { return (leftFrames + chunkFrames + rightFrames) * frameSamples; }
  int64_t latencyMs() const { return (chunkFrames + rightFrames) * frameSamples * 1000 / sampleRate; }
  int64_t chunkSamples() const { return chunkFrames * frameSamples; }
  int64_t rightSamples() const { return rightFrames * frameSamples; }

  // What the engines build their windows, arrays and decoder on: chunkFrames, sampleRate,
  // frameSamples, melFeatures, decoderLayers and decoderHidden at least 1 (the last three within
  // 32 bits), leftFrames, rightFrames and maxSymbolsPerFrame not negative, blankIdx within 32
  // bits, and a window of (left + chunk + right) × frameSamples samples within 32 bits. Throws
  // ASRError::processingFailed naming the first field that breaks them.
  void validate() const;

  // The streaming presets: 70 frames of left context with 13/13, 7/7, 2/2 and 7/1 frames of
  // chunk and right context.
  static UnifiedConfig latency2080ms() { return withContext(13, 13); }
  static UnifiedConfig latency1120ms() { return withContext(7, 7); }
  static UnifiedConfig latency320ms() { return withContext(2, 2); }
  static UnifiedConfig latency640ms() { return withContext(7, 1); }

  bool operator==(const UnifiedConfig&) const = default;

 private:
  static UnifiedConfig withContext(int64_t chunkFrames, int64_t rightFrames) {
    UnifiedConfig config;
    config.chunkFrames = chunkFrames;
    config.rightFrames = rightFrames;
    return config;
  }
};

// The model inputs. Each wraps its arrays once and answers only its own names.
class UnifiedEncoderFeatureProvider final : public coreml::MLFeatureProvider {
 public:
  UnifiedEncoderFeatureProvider(coreml::MLMultiArrayPtr mel, coreml::MLMultiArrayPtr melLength);
  std::set<std::string> featureNames() const override { return {"mel", "mel_length"}; }
  std::optional<coreml::MLFeatureValue> featureValue(const std::string& name) const override;
  const coreml::MLMultiArrayPtr& mel() const { return mel_; }
  const coreml::MLMultiArrayPtr& melLength() const { return melLength_; }

 private:
  coreml::MLMultiArrayPtr mel_, melLength_;
  coreml::MLFeatureValue melValue_, melLengthValue_;
};

class UnifiedDecoderFeatureProvider final : public coreml::MLFeatureProvider {
 public:
  UnifiedDecoderFeatureProvider(coreml::MLMultiArrayPtr targets, coreml::MLMultiArrayPtr targetLength,
                                coreml::MLMultiArrayPtr hIn, coreml::MLMultiArrayPtr cIn);
  std::set<std::string> featureNames() const override { return {"targets", "target_length", "h_in", "c_in"}; }
  std::optional<coreml::MLFeatureValue> featureValue(const std::string& name) const override;
  const coreml::MLMultiArrayPtr& hIn() const { return hIn_; }
  const coreml::MLMultiArrayPtr& cIn() const { return cIn_; }
  const coreml::MLMultiArrayPtr& targets() const { return targets_; }
  const coreml::MLMultiArrayPtr& targetLength() const { return targetLength_; }

 private:
  coreml::MLMultiArrayPtr targets_, targetLength_, hIn_, cIn_;
  coreml::MLFeatureValue targetsValue_, targetLengthValue_, hInValue_, cInValue_;
};

class UnifiedJointDecisionFeatureProvider final : public coreml::MLFeatureProvider {
 public:
  UnifiedJointDecisionFeatureProvider(coreml::MLMultiArrayPtr encoderStep, coreml::MLMultiArrayPtr decoderStep);
  std::set<std::string> featureNames() const override { return {"encoder_step", "decoder_step"}; }
  std::optional<coreml::MLFeatureValue> featureValue(const std::string& name) const override;
  const coreml::MLMultiArrayPtr& encoderStep() const { return encoderStep_; }
  const coreml::MLMultiArrayPtr& decoderStep() const { return decoderStep_; }

 private:
  coreml::MLMultiArrayPtr encoderStep_, decoderStep_;
  coreml::MLFeatureValue encoderStepValue_, decoderStepValue_;
};

}  // namespace sonveil
