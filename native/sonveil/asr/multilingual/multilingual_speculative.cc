#include <limits>

#include "sonveil/asr/multilingual/multilingual_decode_state.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

// Element `offset` of the storage as float, Float16 widened.
float storedFloat(const MLMultiArray& array, int64_t offset) {
  switch (array.dataType()) {
    case DataType::Float16:
      return coreml::halfToFloat(array.data<uint16_t>()[offset]);
    case DataType::Float32:
      return array.data<float>()[offset];
    case DataType::Float64:
      return static_cast<float>(array.data<double>()[offset]);
    case DataType::Int32:
      return static_cast<float>(array.data<int32_t>()[offset]);
  }
  return 0;
}

}  // namespace

int64_t StreamingNemotronMultilingualAsrManager::windowRowArgmax(const MLMultiArray& logits, int64_t row, int64_t blank) {
  const auto& strides = logits.strides();
  const int64_t classes = logits.shape()[3];
  // The most negative finite float: a row with nothing above it (all NaN) answers blank.
  float best = -std::numeric_limits<float>::max();
  int64_t index = blank;
  for (int64_t v = 0; v < classes; ++v) {
    const float score = storedFloat(logits, row * strides[1] + v * strides[3]);
    if (score > best) {
      best = score;
      index = v;
    }
  }
  return index;
}

int64_t StreamingNemotronMultilingualAsrManager::windowRowChoice(const MLMultiArray& logits, int64_t row) {
  const int64_t plain = windowRowArgmax(logits, row, config_.blankIdx);
  const auto& strides = logits.strides();
  return biasedChoice(plain, logits.shape()[3],
                      [&](int64_t v) { return storedFloat(logits, row * strides[1] + v * strides[3]); });
}

void StreamingNemotronMultilingualAsrManager::runSpeculativeBlankDecode(const MLMultiArray& encoded,
                                                                        const MLMultiArrayPtr& projection, int64_t frames,
                                                                        DecodeState& state,
                                                                        const platform::CancellationToken& cancel) {
  const int64_t k = jointNoEncProjBatchedK_;
  const int64_t blank = config_.blankIdx;
  const MLMultiArray& encoderProj = *projection;
  if (!encProjBatchReusable_ || encProjBatchReusable_->shape()[1] != k) {
    encProjBatchReusable_ = MLMultiArray::make({1, k, projectionWidth}, DataType::Float32);
  }
  const auto& projShape = encoderProj.shape();
  if (projShape.size() != 3 || projShape[0] < 1 || projShape[1] < frames || projShape[2] != projectionWidth) {
    throw ASRError::processingFailed("Encoder projection must be [1, " + std::to_string(frames) + ", " +
                                     std::to_string(projectionWidth) + "]");
  }
  if (frames < 1) return;
  const int64_t frameStride = encoderProj.strides()[1];
  const int64_t channelStride = encoderProj.strides()[2];
  MLMultiArray& window = *encProjBatchReusable_;
  float* rows = window.data<float>();

  int64_t t = 0;
  int64_t w = std::min(frames, k);
  for (;;) {
    MLMultiArrayPtr token = tokenInputBuf_ ? tokenInputBuf_ : multilingual::int32Array({1, 1}, state.token);
    token->data<int32_t>()[0] = state.token;
    const MLMultiArrayPtr tokenLength = tokenLenBuf_ ? tokenLenBuf_ : multilingual::int32Array({1}, 1);
    const auto decoded = predict("decoder", *decoder_,
                                 {{"token", MLFeatureValue(token)},
                                  {"token_length", MLFeatureValue(tokenLength)},
                                  {"h_in", MLFeatureValue(state.h)},
                                  {"c_in", MLFeatureValue(state.c)}},
                                 decoderPredictionOptions_, cancel);
    const MLMultiArrayPtr decoderOut = decoded->multiArray("decoder_out");
    MLMultiArrayPtr h = decoded->multiArray("h_out");
    MLMultiArrayPtr c = decoded->multiArray("c_out");
    if (!decoderOut || !h || !c) throw ASRError::processingFailed("Speculative decoder failed");
    const MLMultiArrayPtr slice = sliceDecoderOutput(*decoderOut);

    for (int64_t i = 0; i < k; ++i) {
      float* out = rows + i * projectionWidth;
      if (i >= w) {
        std::fill_n(out, projectionWidth, 0.0f);
        continue;
      }
      const int64_t base = (t + i) * frameStride;
      for (int64_t j = 0; j < projectionWidth; ++j) out[j] = storedFloat(encoderProj, base + j * channelStride);
    }
    const auto scored = predict("joint_noencproj_batched", *jointNoEncProjBatched_,
                                {{"encoder_proj", MLFeatureValue(encProjBatchReusable_)}, {"decoder", MLFeatureValue(slice)}},
                                jointNoEncProjBatchedPredictionOptions_, cancel);
    const MLMultiArrayPtr logits = scored->multiArray("logits");
    if (!logits) throw ASRError::processingFailed("Speculative joint_noencproj_batched failed");
    if (logits->shape().size() != 4 || logits->shape()[1] < w || logits->shape()[0] < 1 || logits->shape()[2] < 1) {
      throw ASRError::processingFailed("Speculative joint_noencproj_batched logits must be [1, " + std::to_string(k) +
                                       ", 1, V]");
    }

    int64_t hitRow = -1;
    int64_t hitToken = blank;
    for (int64_t i = 0; i < w && hitRow < 0; ++i) {
      const int64_t choice = windowRowChoice(*logits, i);
      if (choice != blank) {
        hitRow = i;
        hitToken = choice;
      }
    }
    stats_.specWindowsTotal += 1;
    if (hitRow < 0) {
      stats_.specWindowsAllBlank += 1;
      t += w;
      if (t >= frames) return;
      w = std::min(frames - t, k);
      continue;
    }
    stats_.specWindowsHitNonBlank += 1;
    const int64_t f = t + hitRow;
    emitToken(hitToken, f, state, std::move(h), std::move(c));

    // The rest of the hit frame, per frame: nine more tokens at most.
    const MLMultiArrayPtr encoderStep = encoderStepOf(encoded, f);
    const MLMultiArrayPtr projStep = projectionStepOf(projection, f);
    for (int n = 0; n < kMaxSymbolsPerFrame - 1; ++n) {
      SymbolStep step = runSymbolStep(state, encoderStep, projStep, false, drainMessages, cancel);
      if (step.token == blank) break;
      emitToken(step.token, f, state, std::move(step.h), std::move(step.c));
    }
    t = f + 1;
    if (t >= frames) return;
    w = std::min(frames - t, k);
  }
}

}  // namespace sonveil
