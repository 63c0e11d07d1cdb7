#pragma once

#include <cstdint>
#include <optional>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Recurrent state of the prediction network, kept from one decode call to the next.
// Copying the record shares the two LSTM arrays (the decoder writes them in place); take
// deepCopy() for an independent state.
struct TdtDecoderState {
  static constexpr int64_t hiddenSize = 640;

  coreml::MLMultiArrayPtr hiddenState;  // Float32 [layers, 1, 640]
  coreml::MLMultiArrayPtr cellState;    // Float32 [layers, 1, 640]
  std::optional<int64_t> lastToken;     // absent for a cold state
  coreml::MLMultiArrayPtr predictorOutput;  // cached "decoder" output; null when absent
  std::optional<int64_t> timeJump;

  // Zeroed aligned arrays for `decoderLayers` layers; allocation errors are thrown.
  explicit TdtDecoderState(int64_t decoderLayers);
  // The same for callers that treat a failed allocation as a programming error: logs and aborts.
  static TdtDecoderState make(int64_t decoderLayers);
  // New plain arrays with the source's contents; the cached output is not carried over.
  static TdtDecoderState deepCopy(const TdtDecoderState& source);

  // Takes "h_out" / "c_out" from a prediction's outputs when present.
  void update(const coreml::MLFeatureProvider& output);

  bool isCold() const { return !lastToken && !predictorOutput; }

 private:
  TdtDecoderState() = default;
};

}  // namespace sonveil
