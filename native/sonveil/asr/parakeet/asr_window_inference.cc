#include "sonveil/asr/parakeet/asr_window_inference.h"

#include <algorithm>
#include <cmath>

#include "sonveil/asr/common/fixed_format.h"
#include "sonveil/asr/parakeet/parakeet_internal.h"
#include "sonveil/asr/parakeet/tdt_decoder.h"
#include "sonveil/runtime/ml_array_cache.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

using parakeet_detail::kFrame;

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Root mean square with single-precision squares summed in double precision.
double rootMeanSquare(const std::vector<float>& samples, int64_t count) {
  double sum = 0;
  for (int64_t i = 0; i < count; ++i) {
    const float x = samples[static_cast<size_t>(i)];
    sum += static_cast<double>(x * x);
  }
  return std::sqrt(sum / static_cast<double>(count));
}

std::string sortedNames(const coreml::MLFeatureProvider& provider) {
  std::string out;
  for (const auto& name : provider.featureNames()) out += (out.empty() ? "" : ", ") + name;  // std::set: sorted
  return out;
}

}  // namespace

coreml::MLMultiArrayPtr AsrWindowSteps::createScalarArray(int64_t value, const coreml::MLMultiArray::Shape& shape,
                                                      coreml::DataType dataType) {
  auto array = coreml::MLMultiArray::make(shape, dataType);
  array->setValue(0, static_cast<double>(value));
  return array;
}

coreml::MLMultiArrayPtr AsrWindowSteps::extractFeatureValue(const coreml::MLFeatureProvider& provider,
                                                        const std::string& key, const std::string& errorMessage) {
  auto value = provider.featureValue(key);
  auto array = value ? value->multiArrayValue() : nullptr;
  if (!array) throw ASRError::processingFailed(errorMessage);
  return array;
}

std::map<std::string, coreml::MLMultiArrayPtr> AsrWindowSteps::extractFeatureValues(
    const coreml::MLFeatureProvider& provider, const std::vector<std::pair<std::string, std::string>>& keys) {
  std::map<std::string, coreml::MLMultiArrayPtr> values;
  for (const auto& [key, suffix] : keys) {
    values[key] = extractFeatureValue(provider, key, "Missing " + key + " " + suffix);
  }
  return values;
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> AsrWindowSteps::createFeatureProvider(
    const std::vector<std::pair<std::string, coreml::MLMultiArrayPtr>>& features) {
  std::map<std::string, coreml::MLFeatureValue> map;
  for (const auto& [name, array] : features) map[name] = coreml::MLFeatureValue(array);
  return std::make_shared<coreml::MLDictionaryFeatureProvider>(std::move(map));
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> AsrWindowSteps::preparePreprocessorInput(
    const std::vector<float>& samples, std::optional<int64_t> actualLength) {
  const auto n = static_cast<int64_t>(samples.size());
  auto audio = sharedMLArrayCache().getArray({1, n}, coreml::DataType::Float32);
  std::copy(samples.begin(), samples.end(), audio->data<float>());  // one row: contiguous
  auto length = createScalarArray(actualLength.value_or(n), {1}, coreml::DataType::Int32);
  return createFeatureProvider({{"audio_signal", audio}, {"audio_length", length}});
}

std::shared_ptr<const coreml::MLFeatureProvider> AsrWindowSteps::prepareEncoderInput(
    const coreml::MLModel& encoder, const std::shared_ptr<const coreml::MLFeatureProvider>& preprocessorOutput,
    const coreml::MLFeatureProvider& originalInput) {
  const auto& inputs = encoder.modelDescription().inputs;
  const bool complete = std::all_of(inputs.begin(), inputs.end(), [&](const coreml::MLFeatureDescription& d) {
    return preprocessorOutput->featureValue(d.name).has_value();
  });
  if (complete) return preprocessorOutput;
  std::map<std::string, coreml::MLFeatureValue> map;
  for (const auto& d : inputs) {
    if (auto v = preprocessorOutput->featureValue(d.name)) {
      map[d.name] = *v;
    } else if (auto fallback = originalInput.featureValue(d.name)) {
      map[d.name] = *fallback;
    } else {
      throw ASRError::processingFailed("Missing required encoder input: " + d.name + ". Available inputs: " +
                                       sortedNames(*preprocessorOutput) + ", " + "fallback inputs: " +
                                       sortedNames(originalInput));
    }
  }
  return std::make_shared<coreml::MLDictionaryFeatureProvider>(std::move(map));
}

std::shared_ptr<const coreml::MLFeatureProvider> AsrWindowSteps::declaringFullMelLength(
    const std::shared_ptr<const coreml::MLFeatureProvider>& provider) {
  auto array = [&](const char* name) {
    auto v = provider->featureValue(name);
    return v ? v->multiArrayValue() : nullptr;
  };
  auto mel = array("mel");
  auto melLength = array("mel_length");
  if (!mel || !melLength || mel->shape().size() != 3) return provider;
  auto full = coreml::MLMultiArray::make(melLength->shape(), melLength->dataType());
  full->setValue(0, static_cast<double>(mel->shape()[2]));
  std::map<std::string, coreml::MLFeatureValue> map;
  for (const auto& name : provider->featureNames()) {
    if (auto v = provider->featureValue(name)) map[name] = *v;
  }
  map["mel_length"] = coreml::MLFeatureValue(full);
  return std::make_shared<coreml::MLDictionaryFeatureProvider>(std::move(map));
}

std::pair<std::vector<float>, int64_t> AsrWindowSteps::frameAlignedAudio(std::vector<float> samples,
                                                                     bool allowAlignment) {
  const auto count = static_cast<int64_t>(samples.size());
  if (allowAlignment) {
    const int64_t k = ceilDiv(count, kFrame);
    if (count < kFrame * k && k < 188) {
      samples.resize(static_cast<size_t>(kFrame * k), 0.0f);
      return {std::move(samples), kFrame * k};
    }
  }
  return {std::move(samples), count};
}

std::pair<std::vector<float>, int64_t> AsrWindowSteps::trimmedTailWindow(const std::vector<float>& samples,
                                                                     int64_t effectiveLength) {
  const int64_t declared = std::max<int64_t>(effectiveLength - 3200, 32000) / kFrame * kFrame;
  std::vector<float> window = samples;
  const auto count = static_cast<int64_t>(window.size());
  if (declared < count) {
    std::fill(window.begin() + declared, window.begin() + std::max(declared, std::min(effectiveLength, count)), 0.0f);
  }
  return {std::move(window), declared};
}

AsrWindowInference::AsrWindowInference(const AsrModels* models, const ASRConfig& config,
                                       const ParakeetVocabulary& vocabulary,
                                       const std::unordered_set<int64_t>& punctuationTokenIds,
                                       const coreml::MLPredictionOptions& predictionOptions, const AppLogger& logger)
    : models_(models),
      config_(config),
      vocabulary_(vocabulary),
      punctuationTokenIds_(punctuationTokenIds),
      predictionOptions_(predictionOptions),
      logger_(logger) {}

AsrWindowInference::Result AsrWindowInference::runPass(const std::vector<float>& samples,
                                                       std::optional<int64_t> originalLength,
                                                       std::optional<int64_t> actualAudioFrames,
                                                       InferenceLengthPolicy policy, TdtDecoderState& decoderState,
                                                       const WindowDecodeOptions& options,
                                                       const platform::CancellationToken& cancel) const {
  const int64_t L = originalLength.value_or(static_cast<int64_t>(samples.size()));
  std::vector<float> trimmed;
  int64_t declared = L;
  if (policy.contains(InferenceLengthPolicy::trimmedTail)) std::tie(trimmed, declared) = trimmedTailWindow(samples, L);
  const std::vector<float>& window = policy.contains(InferenceLengthPolicy::trimmedTail) ? trimmed : samples;

  auto input = preparePreprocessorInput(
      window, policy.contains(InferenceLengthPolicy::preprocessorFull) ? std::nullopt : std::optional(declared));
  const auto audioSignal = input->multiArray("audio_signal");
  struct GiveBack {
    coreml::MLMultiArrayPtr array;
    ~GiveBack() { sharedMLArrayCache().returnArray(array); }
  } giveBack{audioSignal};

  if (!models_ || !models_->preprocessor) throw ASRError::notInitialized();
  cancel.checkCancelled();
  std::shared_ptr<const coreml::MLFeatureProvider> output = models_->preprocessor->prediction(*input, predictionOptions_);
  if (models_->encoder) {
    auto encoderInput = prepareEncoderInput(*models_->encoder, output, *input);
    if (policy.contains(InferenceLengthPolicy::encoderFull)) encoderInput = declaringFullMelLength(encoderInput);
    cancel.checkCancelled();
    output = models_->encoder->prediction(*encoderInput, predictionOptions_);
  }
  auto encoder = extractFeatureValue(*output, "encoder", "Invalid encoder output");
  auto encoderLength = extractFeatureValue(*output, "encoder_length", "Invalid encoder output length");
  const auto encoderSequenceLength = static_cast<int64_t>(encoderLength->value(0));

  int64_t frames;
  if (policy.contains(InferenceLengthPolicy::trimmedTail)) {
    frames = ceilDiv(declared, kFrame);
  } else {
    frames = actualAudioFrames.value_or(ceilDiv(L, kFrame));
  }
  TdtHypothesis hypothesis = decode(encoder, encoderSequenceLength, frames, decoderState, options, cancel);
  return {std::move(hypothesis), encoderSequenceLength};
}

AsrWindowInference::Result AsrWindowInference::run(const std::vector<float>& samples,
                                                   std::optional<int64_t> originalLength,
                                                   std::optional<int64_t> actualAudioFrames,
                                                   TdtDecoderState& decoderState, const WindowDecodeOptions& options,
                                                   const platform::CancellationToken& cancel) const {
  const int64_t L = originalLength.value_or(static_cast<int64_t>(samples.size()));
  std::optional<TdtDecoderState> saved;
  const int64_t m = std::min(static_cast<int64_t>(samples.size()), L);
  if (models_ && models_->version.isV3Family() && m >= 32000 && rootMeanSquare(samples, m) >= 0.003) {
    saved = TdtDecoderState::deepCopy(decoderState);
  }
  Result first = runPass(samples, originalLength, actualAudioFrames, {}, decoderState, options, cancel);
  if (!first.hypothesis.tokens.empty() || !first.hypothesis.suppressedTokens.empty() || !saved) return first;

  for (InferenceLengthPolicy policy : InferenceLengthPolicy::emptyDecodeRecoveryPolicies()) {
    TdtDecoderState copy = TdtDecoderState::deepCopy(*saved);
    Result pass = runPass(samples, originalLength, actualAudioFrames, policy, copy, options, cancel);
    const auto& confidences = pass.hypothesis.tokenConfidences;
    if (pass.hypothesis.tokens.size() < 2 || confidences.empty()) continue;
    float sum = 0;
    for (float c : confidences) sum += c;
    if (sum / static_cast<float>(confidences.size()) < 0.7f) continue;
    logger_.info("Empty decode of " + formatFixed(static_cast<double>(L) / 16000.0, 2) + " s of speech recovered with the " +
                 policy.description() + " length policy: " + std::to_string(pass.hypothesis.tokens.size()) +
                 " tokens");
    decoderState = copy;
    return pass;
  }
  return first;
}

TdtHypothesis AsrWindowInference::decode(const coreml::MLMultiArrayPtr& encoderOutput, int64_t encoderSequenceLength,
                                         int64_t actualAudioFrames, TdtDecoderState& decoderState,
                                         const WindowDecodeOptions& options,
                                         const platform::CancellationToken& cancel) const {
  if (!models_ || !models_->decoder || !models_->joint) throw ASRError::notInitialized();
  const AsrModelVersion version = models_->version;
  ASRConfig config = config_;
  config.tdtConfig.blankId = version.blankId();
  config.encoderHiddenSize = version == AsrModelVersion::tdtCtc110m ? 512 : 1024;

  const TdtDecodeInput input{encoderOutput, encoderSequenceLength, actualAudioFrames, *models_->decoder, *models_->joint};
  TdtDecodeOptions decode;
  decode.contextFrameAdjustment = options.contextFrameAdjustment;
  decode.isLastChunk = options.isLastChunk;
  decode.globalFrameOffset = options.globalFrameOffset;
  decode.punctuationTokenIds = &punctuationTokenIds_;
  decode.emitTokensAfterGlobalFrame = options.emitTokensAfterGlobalFrame;
  decode.initialTimeIndexOverride = options.initialTimeIndexOverride;

  if (version == AsrModelVersion::v2 || version == AsrModelVersion::tdtCtc110m) {
    if (options.language) {
      logger_.debug("Ignoring `language` hint: script filtering requires the v3 joint decoder; loaded model is " +
                    std::string(version.caseName()) + ".");
    }
    return TdtDecoderV2(config).decode(input, decoderState, decode, cancel);
  }
  if (version == AsrModelVersion::tdtJa) {
    if (options.language) {
      logger_.debug(
          "Ignoring `language` hint for tdtJa: TokenLanguageFilter currently supports Latin/Cyrillic only; "
          "Japanese output is always kept.");
    }
  } else {
    decode.language = options.language;
    decode.vocabulary = &vocabulary_;
  }
  return TdtDecoderV3(config).decode(input, decoderState, decode, cancel);
}

}  // namespace sonveil
