#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "sonveil/asr/cohere/cohere_pipeline.h"
#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

namespace {

constexpr int64_t kPromptLength = 10;

MLMultiArrayPtr indexArray(int64_t value) {
  auto array = MLMultiArray::make({1, 1}, DataType::Int32);
  array->data<int32_t>()[0] = static_cast<int32_t>(value);
  return array;
}

// Sets elements [from, to) of the last axis of a zero [1, 1, 1, n] mask to the blocking value.
void block(MLMultiArray& mask, int64_t from, int64_t to) {
  if (from >= to) return;
  const int64_t stride = mask.strides()[3];
  switch (mask.dataType()) {
    case DataType::Float16:
      if (stride == 1) {
        std::fill_n(mask.data<uint16_t>() + from, to - from, coreml::floatToHalf(CoherePipeline::maskBlocked));
        return;
      }
      break;
    case DataType::Float32:
      if (stride == 1) {
        std::fill_n(mask.data<float>() + from, to - from, CoherePipeline::maskBlocked);
        return;
      }
      break;
    default:
      break;
  }
  for (int64_t p = from; p < to; ++p) mask.setValue({0, 0, 0, p}, CoherePipeline::maskBlocked);
}

int64_t argmax(const std::vector<float>& logits) {
  int64_t best = 0;
  float max = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < logits.size(); ++i) {
    // NaN never takes the place; equal values keep the lower index.
    if (logits[i] > max) {
      max = logits[i];
      best = static_cast<int64_t>(i);
    }
  }
  return best;
}

}  // namespace

coreml::DataType CoherePipeline::cacheDataType(const coreml::MLModel& decoder) {
  const coreml::MLFeatureDescription* input = decoder.modelDescription().input("k_cache_0");
  return input != nullptr && input->kind == "MultiArray" ? input->dataType : DataType::Float16;
}

void CoherePipeline::zeroFill(MLMultiArray& array) {
  const DataType type = array.dataType();
  if (array.isContiguous() && type != DataType::Float64) {
    std::memset(array.dataPointer(), 0, static_cast<std::size_t>(array.count()) * coreml::elementSize(type));
    return;
  }
  for (int64_t i = 0; i < array.count(); ++i) array.setValue(i, 0);
}

MLMultiArrayPtr CoherePipeline::buildCrossAttentionMask(int64_t encoderSeqLen, int64_t encoderValid, DataType dtype) {
  auto mask = MLMultiArray::make({1, 1, 1, encoderSeqLen}, dtype);
  block(*mask, std::max<int64_t>(encoderValid, 0), encoderSeqLen);
  return mask;
}

MLMultiArrayPtr CoherePipeline::buildSelfAttentionMask(int64_t step, bool useStatic, DataType dtype) {
  if (!useStatic) return MLMultiArray::make({1, 1, 1, step + 1}, dtype);
  auto mask = MLMultiArray::make({1, 1, 1, CohereAsrConfig::maxSeqLen}, dtype);
  block(*mask, step + 1, CohereAsrConfig::maxSeqLen);
  return mask;
}

std::vector<float> CoherePipeline::copyLogitsFloat32(const MLMultiArray& logits) {
  const auto count = static_cast<std::size_t>(logits.count());
  std::vector<float> values(count);
  if (logits.isContiguous() && logits.dataType() == DataType::Float16) {
    coreml::convertHalfToFloat(logits.data<uint16_t>(), values.data(), count);
  } else if (logits.isContiguous() && logits.dataType() == DataType::Float32) {
    std::copy_n(logits.data<float>(), count, values.data());
  } else {
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<float>(logits.value(static_cast<int64_t>(i)));
  }
  return values;
}

void CoherePipeline::applyRepetitionPenalty(std::vector<float>& logits, std::span<const int64_t> history,
                                            float penalty) {
  if (penalty == 1.0f || history.empty()) return;
  const std::set<int64_t> seen(history.begin(), history.end());
  for (int64_t id : seen) {
    if (id < 0 || id >= static_cast<int64_t>(logits.size())) continue;
    float& logit = logits[static_cast<std::size_t>(id)];
    logit = logit >= 0 ? logit / penalty : logit * penalty;
  }
}

void CoherePipeline::applyNoRepeatNgram(std::vector<float>& logits, std::span<const int64_t> history, int64_t n) {
  const auto size = static_cast<int64_t>(history.size());
  if (n <= 0 || size < n - 1) return;
  std::set<int64_t> banned;
  if (n == 1) {
    banned.insert(history.begin(), history.end());
  } else {
    const auto suffix = history.subspan(static_cast<std::size_t>(size - (n - 1)));
    for (int64_t i = 0; i + n - 1 < size; ++i) {
      if (std::equal(suffix.begin(), suffix.end(), history.begin() + i)) banned.insert(history[static_cast<std::size_t>(i + n - 1)]);
    }
  }
  for (int64_t id : banned) {
    if (id >= 0 && id < static_cast<int64_t>(logits.size())) logits[static_cast<std::size_t>(id)] = bannedLogit;
  }
}

std::vector<int64_t> CoherePipeline::decodeCacheExternal(const MLMultiArrayPtr& encoderHidden,
                                                         int64_t encoderValidFrames, Language language,
                                                         int64_t maxNewTokens, float repetitionPenalty,
                                                         int64_t noRepeatNgram, const coreml::MLModel& decoder,
                                                         bool useStaticSelfMask,
                                                         const platform::CancellationToken& cancel) const {
  if (maxNewTokens < -kPromptLength) {
    throw CohereAsrError::invalidInput("maxNewTokens must be at least -10, got " + std::to_string(maxNewTokens));
  }
  if (!encoderHidden || encoderHidden->shape().size() < 2) {
    throw CohereAsrError::invalidInput("Encoder output must have a sequence dimension");
  }
  const DataType dtype = cacheDataType(decoder);
  const int64_t layers = CohereAsrConfig::numDecoderLayers;
  const MLMultiArray::Shape cacheShape{1, CohereAsrConfig::numDecoderHeads, CohereAsrConfig::maxSeqLen,
                                       CohereAsrConfig::headDim};
  std::vector<MLMultiArrayPtr> keys;
  std::vector<MLMultiArrayPtr> values;
  for (int64_t i = 0; i < layers; ++i) {
    keys.push_back(MLMultiArray::make(cacheShape, dtype));
    values.push_back(MLMultiArray::make(cacheShape, dtype));
  }
  const MLMultiArrayPtr crossMask = buildCrossAttentionMask(encoderHidden->shape()[1], encoderValidFrames, dtype);

  const std::array<int64_t, 10> prompt = language.promptSequence();
  const int64_t maxSteps = std::min(kPromptLength + std::min(maxNewTokens, CohereAsrConfig::maxSeqLen),
                                    CohereAsrConfig::maxSeqLen);
  std::vector<int64_t> generated;
  if (maxSteps <= 0) return generated;
  std::vector<int64_t> history;
  int64_t token = prompt[0];

  for (int64_t step = 0;; ++step) {
    cancel.checkCancelled();
    std::map<std::string, MLFeatureValue> inputs{
        {"input_id", MLFeatureValue(indexArray(token))},
        {"position_id", MLFeatureValue(indexArray(step))},
        {"encoder_hidden_states", MLFeatureValue(encoderHidden)},
        {"cross_attention_mask", MLFeatureValue(crossMask)},
        {"attention_mask", MLFeatureValue(buildSelfAttentionMask(step, useStaticSelfMask, dtype))}};
    for (int64_t i = 0; i < layers; ++i) {
      inputs.emplace("k_cache_" + std::to_string(i), MLFeatureValue(keys[static_cast<std::size_t>(i)]));
      inputs.emplace("v_cache_" + std::to_string(i), MLFeatureValue(values[static_cast<std::size_t>(i)]));
    }
    const auto output =
        compatPrediction(decoder, std::make_shared<const MLDictionaryFeatureProvider>(std::move(inputs))).get();
    const MLMultiArrayPtr logitsArray = output->multiArray("logits");
    if (!logitsArray) throw CohereAsrError::decodingFailed("Decoder output missing 'logits'");
    std::vector<float> logits = copyLogitsFloat32(*logitsArray);
    applyRepetitionPenalty(logits, history, repetitionPenalty);
    applyNoRepeatNgram(logits, history, noRepeatNgram);
    const int64_t next = argmax(logits);
    // The history lags the decoder input by one token.
    history.push_back(token);

    if (step < kPromptLength - 1) {
      token = prompt[static_cast<std::size_t>(step + 1)];
    } else {
      if (next == CohereAsrConfig::SpecialTokens::eosToken) return generated;
      generated.push_back(next);
      token = next;
    }
    // The step's caches become the next step's inputs as they are.
    for (int64_t i = 0; i < layers; ++i) {
      MLMultiArrayPtr key = output->multiArray("k_cache_" + std::to_string(i) + "_out");
      MLMultiArrayPtr value = output->multiArray("v_cache_" + std::to_string(i) + "_out");
      if (!key || !value) throw CohereAsrError::decodingFailed("Missing updated cache for layer " + std::to_string(i));
      keys[static_cast<std::size_t>(i)] = std::move(key);
      values[static_cast<std::size_t>(i)] = std::move(value);
    }
    if (step + 1 == maxSteps) return generated;
  }
}

}  // namespace sonveil
