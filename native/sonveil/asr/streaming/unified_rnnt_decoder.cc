#include "sonveil/asr/streaming/unified_rnnt_decoder.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "sonveil/asr/nemotron/int32_array.h"
#include "sonveil/asr/streaming/rnnt_decoder.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

using streaming_detail::int32Array;

// A token id outside int32 (or not a number) is no token.
int32_t tokenOf(const MLMultiArray& tokenIds) {
  const double value = tokenIds.count() > 0 ? tokenIds.value(0) : std::nan("");
  if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())) {
    throw ASRError::processingFailed("Unified joint decision returned an invalid token_id");
  }
  return static_cast<int32_t>(value);
}

}  // namespace

UnifiedRnntDecoder::UnifiedRnntDecoder(std::shared_ptr<coreml::MLModel> decoderModel,
                                       std::shared_ptr<coreml::MLModel> jointDecisionModel, UnifiedConfig config)
    : decoderModel_(std::move(decoderModel)), jointDecisionModel_(std::move(jointDecisionModel)), config_(config) {
  if (config_.blankIdx < std::numeric_limits<int32_t>::min() || config_.blankIdx > std::numeric_limits<int32_t>::max()) {
    throw std::invalid_argument("Unified blank id " + std::to_string(config_.blankIdx) + " does not fit 32 bits");
  }
  reset();
}

MLMultiArrayPtr UnifiedRnntDecoder::zeroState(const UnifiedConfig& config) {
  return MLMultiArray::make({config.decoderLayers, 1, config.decoderHidden}, DataType::Float32);
}

void UnifiedRnntDecoder::reset() {
  auto h = zeroState(config_);
  auto c = zeroState(config_);
  hState_ = std::move(h);
  cState_ = std::move(c);
  lastToken_ = static_cast<int32_t>(config_.blankIdx);
}

UnifiedRnntDecoder::DecoderStep UnifiedRnntDecoder::runDecoder(int32_t token, const MLMultiArrayPtr& h,
                                                               const MLMultiArrayPtr& c) const {
  const UnifiedDecoderFeatureProvider inputs(int32Array({1, 1}, token), int32Array({1}, 1), h, c);
  const auto result = decoderModel_->prediction(inputs);
  DecoderStep step{result->multiArray("decoder"), result->multiArray("h_out"), result->multiArray("c_out")};
  if (!step.output || !step.h || !step.c) throw ASRError::processingFailed("Unified decoder failed");
  return step;
}

std::vector<UnifiedRnntDecoder::Emission> UnifiedRnntDecoder::decode(const MLMultiArray& encoded, int64_t frameBegin,
                                                                     int64_t frameEnd, int64_t globalFrameOffset) {
  MLMultiArrayPtr h = hState_;
  MLMultiArrayPtr c = cState_;
  int32_t last = lastToken_;
  DecoderStep step = runDecoder(last, h, c);
  std::vector<Emission> emissions;
  if (frameBegin >= frameEnd) return emissions;
  if (encoded.shape().size() != 3 || frameBegin < 0 || frameEnd > encoded.shape()[2]) {
    throw ASRError::processingFailed("Unified encoder output does not hold frames " + std::to_string(frameBegin) +
                                     "..<" + std::to_string(frameEnd));
  }
  const int64_t hidden = encoded.shape()[1];
  const int32_t blank = static_cast<int32_t>(config_.blankIdx);
  for (int64_t t = frameBegin; t < frameEnd; ++t) {
    const MLMultiArrayPtr column = RnntDecoder::extractEncoderStep(encoded, t, hidden);
    for (int64_t symbol = 0; symbol < config_.maxSymbolsPerFrame; ++symbol) {
      const UnifiedJointDecisionFeatureProvider inputs(column, step.output);
      const auto result = jointDecisionModel_->prediction(inputs);
      const MLMultiArrayPtr tokenIds = result->multiArray("token_id");
      if (!tokenIds) throw ASRError::processingFailed("Unified joint decision missing token_id");
      const int32_t token = tokenOf(*tokenIds);
      if (token == blank) break;
      const MLMultiArrayPtr probs = result->multiArray("token_prob");
      const float prob = probs && probs->count() > 0 ? static_cast<float>(probs->value(0)) : 0.0f;
      emissions.push_back({token, globalFrameOffset + t, prob});
      h = step.h;
      c = step.c;
      step = runDecoder(token, h, c);
      last = token;
    }
  }
  hState_ = std::move(h);
  cState_ = std::move(c);
  lastToken_ = last;
  return emissions;
}

}  // namespace sonveil
