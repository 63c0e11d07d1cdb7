#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/streaming/unified_config.h"

namespace sonveil {

// Greedy RNN-T decoding of the Unified models over ranges of encoder frames, with the LSTM
// state and the last token carried from call to call. (hState, cState) is the state the decoder
// is fed together with lastToken, so each call starts by running the decoder once on them.
// Not synchronized; its engine serializes its use.
class UnifiedRnntDecoder {
 public:
  struct Emission {
    int64_t token = 0;
    int64_t frame = 0;  // global encoder frame
    float prob = 0;
    bool operator==(const Emission&) const = default;
  };

  // Throws when the blank id does not fit 32 bits.
  UnifiedRnntDecoder(std::shared_ptr<coreml::MLModel> decoderModel,
                     std::shared_ptr<coreml::MLModel> jointDecisionModel, UnifiedConfig config);

  const UnifiedConfig& config() const { return config_; }
  const coreml::MLMultiArrayPtr& hState() const { return hState_; }
  const coreml::MLMultiArrayPtr& cState() const { return cState_; }
  int32_t lastToken() const { return lastToken_; }
  const std::shared_ptr<coreml::MLModel>& decoderModel() const { return decoderModel_; }
  const std::shared_ptr<coreml::MLModel>& jointDecisionModel() const { return jointDecisionModel_; }

  // Zero states and the blank as the start symbol.
  void reset();

  // Decodes frames [frameBegin, frameEnd) of a float [1, D, T] encoder output whose frame 0 is
  // global frame `globalFrameOffset`. The stored state changes only when this returns normally.
  std::vector<Emission> decode(const coreml::MLMultiArray& encoded, int64_t frameBegin, int64_t frameEnd,
                               int64_t globalFrameOffset);

  static coreml::MLMultiArrayPtr zeroState(const UnifiedConfig& config);

 private:
  struct DecoderStep {
    coreml::MLMultiArrayPtr output, h, c;
  };
  DecoderStep runDecoder(int32_t token, const coreml::MLMultiArrayPtr& h, const coreml::MLMultiArrayPtr& c) const;

  std::shared_ptr<coreml::MLModel> decoderModel_;
  std::shared_ptr<coreml::MLModel> jointDecisionModel_;
  UnifiedConfig config_;
  coreml::MLMultiArrayPtr hState_;
  coreml::MLMultiArrayPtr cState_;
  int32_t lastToken_ = 0;
};

}  // namespace sonveil
