#include "sonveil/asr/canary/canary_manager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <regex>

#include "sonveil/asr/common/recognizer_inputs.h"
#include "sonveil/asr/common/token_stream_merge.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace inputs = recognizer_inputs;

namespace {

constexpr int64_t kHidden = CanaryConfig::encoderHidden;
constexpr int64_t kFrames = CanaryConfig::encoderFrames;
constexpr int64_t kWindowStep = CanaryConfig::maxSamples - CanaryConfig::chunkOverlapSamples;

// Element `offset` of the storage: 16- and 32-bit floats straight from memory, others through
// the generic access.
float elementAt(const MLMultiArray& array, int64_t offset) {
  switch (array.dataType()) {
    case DataType::Float32: return array.data<float>()[offset];
    case DataType::Float16: return coreml::halfToFloat(array.data<uint16_t>()[offset]);
    default: break;
  }
  return 0;
}

bool readsRaw(const MLMultiArray& array) {
  return array.dataType() == DataType::Float32 || array.dataType() == DataType::Float16;
}

int64_t firstElementAsInteger(const MLMultiArray& array) {
  return array.count() > 0 ? static_cast<int64_t>(array.value(0)) : 0;
}

}  // namespace

CanaryManager::CanaryManager(CanaryModels models, std::vector<int32_t> prompt)
    : models_(std::move(models)), prompt_(std::move(prompt)) {}

std::unique_ptr<CanaryManager> CanaryManager::load(CanaryPrecision precision, ProgressHandler progressHandler,
                                                   const platform::CancellationToken& cancel) {
  const auto directory = CanaryModels::download(precision, false, std::move(progressHandler), cancel);
  const auto& prompt = CanaryConfig::promptEnTranscribePnc;
  return std::make_unique<CanaryManager>(CanaryModels::load(directory, precision),
                                         std::vector<int32_t>(prompt.begin(), prompt.end()));
}

std::string CanaryManager::transcribe(const std::filesystem::path& audioURL) {
  const std::vector<float> samples = AudioConverter().resampleAudioFile(audioURL);
  return transcribe(samples);
}

std::vector<std::pair<int64_t, int64_t>> CanaryManager::windows(int64_t sampleCount) {
  if (sampleCount <= CanaryConfig::maxSamples) return {{0, sampleCount}};
  std::vector<std::pair<int64_t, int64_t>> ranges;
  for (int64_t start = 0;; start += kWindowStep) {
    ranges.emplace_back(start, std::min(sampleCount, start + CanaryConfig::maxSamples));
    if (start + CanaryConfig::maxSamples >= sampleCount) break;
  }
  return ranges;
}

std::string CanaryManager::transcribe(std::span<const float> audio, const platform::CancellationToken& cancel) {
  const std::lock_guard lock(mutex_);
  if (prompt_.empty()) throw ASRError::processingFailed("Canary needs a decoder prompt of at least one token");
  std::vector<int64_t> merged;
  for (const auto& [start, end] : windows(static_cast<int64_t>(audio.size()))) {
    cancel.checkCancelled();
    const auto tokens = transcribeWindow(
        audio.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)), cancel);
    merged = mergeTokenStreams(merged, tokens, 32, 4);
  }
  return detokenize(merged);
}

std::vector<int64_t> CanaryManager::mergeTokenStreams(const std::vector<int64_t>& prefix,
                                                      const std::vector<int64_t>& suffix, int64_t windowTokens,
                                                      int64_t minMatch) {
  return token_streams::merge(prefix, suffix, windowTokens, minMatch);
}

std::vector<int64_t> CanaryManager::transcribeWindow(std::span<const float> audio,
                                                     const platform::CancellationToken& cancel) const {
  const auto [mel, melLength] = runPreprocessor(audio);
  const auto [encoder, encoderLength] = runEncoder(mel, *melLength);
  const auto [embeddings, mask] = makeDecoderContext(*encoder, encoderLength);
  return greedyDecode(embeddings, mask, cancel);
}

std::pair<MLMultiArrayPtr, MLMultiArrayPtr> CanaryManager::runPreprocessor(std::span<const float> audio) const {
  auto signal = MLMultiArray::make({1, CanaryConfig::maxSamples}, DataType::Float32);
  const std::size_t count = std::min<std::size_t>(audio.size(), CanaryConfig::maxSamples);
  std::copy_n(audio.begin(), count, signal->data<float>());
  const auto output = models_.preprocessor->prediction(MLDictionaryFeatureProvider(
      {{"audio_signal", signal}, {"audio_length", inputs::int32Scalar(static_cast<int32_t>(count))}}));
  const std::string missing = "Canary preprocessor produced no `processed`";
  return {inputs::requiredOutput(*output, "processed", missing),
          inputs::requiredOutput(*output, "processed_length", missing)};
}

std::pair<MLMultiArrayPtr, int64_t> CanaryManager::runEncoder(const MLMultiArrayPtr& mel,
                                                             const MLMultiArray& melLength) const {
  const auto output = models_.encoder->prediction(MLDictionaryFeatureProvider(
      {{"features", mel},
       {"features_length", inputs::int32Scalar(static_cast<int32_t>(firstElementAsInteger(melLength)))}}));
  MLMultiArrayPtr encoder = inputs::requiredOutput(*output, "encoder", "Canary encoder produced no `encoder`");
  const MLMultiArrayPtr length = output->multiArray("encoder_length");
  return {std::move(encoder), length ? firstElementAsInteger(*length) : kFrames};
}

std::pair<MLMultiArrayPtr, MLMultiArrayPtr> CanaryManager::makeDecoderContext(const MLMultiArray& encoder,
                                                                              int64_t encoderLength) {
  const auto& shape = encoder.shape();
  if (shape.size() < 3 || shape[1] < kHidden || shape[2] < kFrames) {
    throw ASRError::processingFailed("Canary encoder produced `encoder` smaller than [1, 1024, 188]");
  }
  const int64_t s1 = encoder.strides()[1];
  const int64_t s2 = encoder.strides()[2];
  auto embeddings = MLMultiArray::make({1, kFrames, kHidden}, DataType::Float32);
  float* out = embeddings->data<float>();
  const bool raw = readsRaw(encoder);
  for (int64_t t = 0; t < kFrames; ++t) {
    for (int64_t d = 0; d < kHidden; ++d) {
      out[t * kHidden + d] =
          raw ? elementAt(encoder, t * s2 + d * s1) : static_cast<float>(encoder.value(MLMultiArray::Shape{0, d, t}));
    }
  }
  auto mask = MLMultiArray::make({1, kFrames}, DataType::Float32);
  const int64_t valid = std::max<int64_t>(1, std::min(encoderLength, kFrames));
  std::fill_n(mask->data<float>(), valid, 1.0f);
  return {embeddings, mask};
}

int64_t CanaryManager::decoderSequenceLength(const coreml::MLModel& decoder) {
  const auto* input = decoder.modelDescription().input("input_ids");
  if (input == nullptr || input->kind != "MultiArray" || input->shape.empty() || input->shape.back() <= 0) {
    return CanaryConfig::maxDecoderSteps;
  }
  return input->shape.back();
}

std::vector<int64_t> CanaryManager::greedyDecode(const MLMultiArrayPtr& embeddings, const MLMultiArrayPtr& encoderMask,
                                                 const platform::CancellationToken& cancel) const {
  const int64_t steps = decoderSequenceLength(*models_.decoder);
  auto inputIds = MLMultiArray::make({1, steps}, DataType::Int32);
  auto decoderMask = MLMultiArray::make({1, steps}, DataType::Float32);
  auto hidden = MLMultiArray::make({1, kHidden}, DataType::Float32);
  const auto promptLength = static_cast<int64_t>(prompt_.size());
  for (int64_t j = 0; j < std::min(steps, promptLength); ++j) {
    inputIds->data<int32_t>()[j] = prompt_[static_cast<std::size_t>(j)];
    decoderMask->data<float>()[j] = 1.0f;
  }
  std::vector<int64_t> tokens;
  const MLDictionaryFeatureProvider decoderInput({{"input_ids", inputIds},
                                                  {"decoder_mask", decoderMask},
                                                  {"encoder_embeddings", embeddings},
                                                  {"encoder_mask", encoderMask}});
  const MLDictionaryFeatureProvider projectionInput({{"hidden", hidden}});
  for (int64_t p = promptLength; p < steps; ++p) {
    cancel.checkCancelled();
    const auto output = models_.decoder->prediction(decoderInput);
    const MLMultiArrayPtr states = inputs::requiredOutput(*output, "decoder", "Canary decoder produced no `decoder`");
    if (states->shape().size() < 3 || states->shape()[1] < p || states->shape()[2] < kHidden) {
      throw ASRError::processingFailed("Canary decoder produced `decoder` smaller than [1, " + std::to_string(p) +
                                       ", 1024]");
    }
    const int64_t s1 = states->strides()[1];
    const int64_t s2 = states->strides()[2];
    const bool raw = readsRaw(*states);
    for (int64_t d = 0; d < kHidden; ++d) {
      hidden->data<float>()[d] = raw ? elementAt(*states, (p - 1) * s1 + d * s2)
                                     : static_cast<float>(states->value(MLMultiArray::Shape{0, p - 1, d}));
    }
    const auto projected = models_.projection->prediction(projectionInput);
    const MLMultiArrayPtr logits =
        inputs::requiredOutput(*projected, "logits", "Canary projection produced no `logits`");
    const int64_t token = argmax(*logits);
    if (token == CanaryConfig::eosId) break;
    tokens.push_back(token);
    inputIds->data<int32_t>()[p] = static_cast<int32_t>(token);
    decoderMask->data<float>()[p] = 1.0f;
  }
  return tokens;
}

int64_t CanaryManager::argmax(const MLMultiArray& logits) {
  float best = std::numeric_limits<float>::lowest();
  int64_t index = 0;
  const bool raw = readsRaw(logits);
  for (int64_t i = 0; i < logits.count(); ++i) {
    const float value = raw ? elementAt(logits, logits.storageOffset(i)) : static_cast<float>(logits.value(i));
    if (value > best) {
      best = value;
      index = i;
    }
  }
  return index;
}

std::string CanaryManager::detokenize(const std::vector<int64_t>& ids) const {
  static const std::regex tag(R"(<\|[^|]*\|>)");
  return trimSpaceSeparators(std::regex_replace(models_.tokenizer->decode(ids), tag, ""));
}

}  // namespace sonveil
