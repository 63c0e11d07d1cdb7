#include "sonveil/asr/vocabulary/ctc_keyword_spotter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/coreml/data_type.h"
#include "sonveil/asr/common/recognizer_inputs.h"
#include "sonveil/asr/vocabulary/context_biasing_constants.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

std::string shapeText(const MLMultiArray::Shape& shape) {
  std::string out = "[";
  for (size_t i = 0; i < shape.size(); ++i) out += (i ? ", " : "") + std::to_string(shape[i]);
  return out + "]";
}

// Element 0 of a numeric array as a whole number, when it is one that fits.
std::optional<int64_t> firstAsInteger(const MLMultiArray& array) {
  if (array.count() < 1) return std::nullopt;
  const double value = std::trunc(array.value(0));
  if (!std::isfinite(value) || value < -9.2e18 || value > 9.2e18) return std::nullopt;
  return static_cast<int64_t>(value);
}

}  // namespace

CtcKeywordSpotter::CtcKeywordSpotter(CtcModels models, int64_t blankId)
    : logger_("CtcKeywordSpotter"),
      models_(std::move(models)),
      blankId_(blankId),
      temperature_(ContextBiasingConstants::ctcTemperature),
      blankBias_(ContextBiasingConstants::blankBias) {}

std::pair<MLMultiArrayPtr, int64_t> CtcKeywordSpotter::prepareAudioArray(std::span<const float> samples) const {
  int64_t rank = 1;
  DataType type = DataType::Float32;
  if (const auto* input = models_.melSpectrogram->modelDescription().input("audio");
      input && input->kind == "MultiArray") {
    rank = static_cast<int64_t>(input->shape.size());
    if (input->dataType == DataType::Float16) type = DataType::Float16;
  }
  auto array = MLMultiArray::make(rank == 2 ? MLMultiArray::Shape{1, maxModelSamples} : MLMultiArray::Shape{maxModelSamples},
                                  type);
  const int64_t written = std::min<int64_t>(static_cast<int64_t>(samples.size()), maxModelSamples);
  if (type == DataType::Float16) {
    coreml::convertFloatToHalf(samples.data(), array->data<uint16_t>(), static_cast<size_t>(written));
  } else {
    std::copy_n(samples.data(), written, array->data<float>());
  }
  return {array, written};
}

CtcKeywordSpotter::CtcLogProbResult CtcKeywordSpotter::computeWithStagedModels(std::span<const float> samples) const {
  auto [audio, written] = prepareAudioArray(samples);
  const MLMultiArrayPtr length = recognizer_inputs::int32Scalar(static_cast<int32_t>(written));
  coreml::MLDictionaryFeatureProvider melInput(
      {{"audio", coreml::MLFeatureValue(audio)}, {"audio_length", coreml::MLFeatureValue(length)}});
  const auto melOutput = models_.melSpectrogram->prediction(melInput);
  const MLMultiArrayPtr mel = melOutput->multiArray("melspectrogram_features");
  if (!mel) throw ASRError::processingFailed("Missing melspectrogram_features from CTC MelSpectrogram model");

  const auto& melShape = mel->shape();
  std::optional<int64_t> melLength;
  if (const MLMultiArrayPtr lengths = melOutput->multiArray("mel_length")) {
    melLength = firstAsInteger(*lengths);
  } else if (!melShape.empty()) {
    melLength = melShape.back();
  }
  if (melShape.size() == 4) melLength = melShape[2];
  if (!melLength && !melShape.empty()) melLength = melShape.back();
  if (!melLength || *melLength < 1 || *melLength > std::numeric_limits<int32_t>::max()) {
    throw ASRError::processingFailed("Invalid mel_length for CTC encoder input");
  }

  std::map<std::string, coreml::MLFeatureValue> encoderFeatures{
      {"melspectrogram_features", coreml::MLFeatureValue(mel)},
      {"mel_length", coreml::MLFeatureValue(recognizer_inputs::int32Scalar(static_cast<int32_t>(*melLength)))}};
  auto one = MLMultiArray::make({1, 1, 1, 1}, DataType::Float16);
  one->setValue(0, 1.0);
  encoderFeatures.emplace("input_1", coreml::MLFeatureValue(one));
  const auto encoderOutput = models_.encoder->prediction(coreml::MLDictionaryFeatureProvider(std::move(encoderFeatures)));

  MLMultiArrayPtr head = encoderOutput->multiArray("ctc_head_raw_output");
  if (!head) head = encoderOutput->multiArray("ctc_head_output");
  if (!head) {
    throw ASRError::processingFailed(
        "Missing CTC head output from encoder model (expected ctc_head_raw_output or ctc_head_output)");
  }
  CtcLogProbResult result;
  result.logProbs = trimLogProbs(makeLogProbs(*head, temperature_, blankBias_, blankId_), written);
  result.totalFrames = static_cast<int64_t>(result.logProbs.size());
  result.audioSamplesUsed = written;
  result.frameDuration = result.totalFrames > 0 ? static_cast<double>(written) / static_cast<double>(result.totalFrames) /
                                                      static_cast<double>(sampleRate)
                                                : 0.0;
  return result;
}

CtcLogProbs CtcKeywordSpotter::makeLogProbs(const MLMultiArray& head, float temperature, float blankBias,
                                            int64_t blankId) {
  const auto& shape = head.shape();
  int64_t T = 0;
  int64_t V = 0;
  int64_t timeStride = 0;
  int64_t vocabularyStride = 0;
  if (shape.size() == 3) {
    T = shape[1];
    V = shape[2];
    timeStride = V;
    vocabularyStride = 1;
  } else if (shape.size() == 4) {
    V = shape[1];
    T = shape[3];
    timeStride = 1;
    vocabularyStride = shape[2] * shape[3];
  } else {
    throw ASRError::processingFailed("Unexpected CTC output rank: " + shapeText(shape));
  }
  if (V < 1 || T < 1) return {};
  const std::vector<float> values = head.toFloatVector();
  CtcLogProbs frames(static_cast<size_t>(T));
  std::vector<float> scores(static_cast<size_t>(V));
  for (int64_t t = 0; t < T; ++t) {
    for (int64_t v = 0; v < V; ++v) scores[static_cast<size_t>(v)] = values[static_cast<size_t>(t * timeStride + v * vocabularyStride)];
    frames[static_cast<size_t>(t)] = logSoftmax(scores, temperature);
    if (blankBias != 0 && blankId >= 0 && blankId < V) frames[static_cast<size_t>(t)][static_cast<size_t>(blankId)] -= blankBias;
  }
  return frames;
}

CtcLogProbs CtcKeywordSpotter::trimLogProbs(CtcLogProbs logProbs, int64_t audioSampleCount) {
  const auto F = static_cast<int64_t>(logProbs.size());
  if (F == 0 || audioSampleCount >= maxModelSamples) return logProbs;
  const double samplesPerFrame = static_cast<double>(maxModelSamples) / static_cast<double>(F);
  const auto valid = static_cast<int64_t>(std::ceil(static_cast<double>(audioSampleCount) / samplesPerFrame));
  logProbs.resize(static_cast<size_t>(std::max<int64_t>(1, std::min(F, valid))));
  return logProbs;
}

std::vector<float> CtcKeywordSpotter::logSoftmax(const std::vector<float>& input, float temperature) {
  if (input.empty()) return {};
  std::vector<float> scores = input;
  if (temperature != 1.0f) {
    for (float& x : scores) x = x / temperature;
  }
  const float m = *std::max_element(scores.begin(), scores.end());
  float sum = 0;
  for (float x : scores) sum += std::exp(x - m);
  const float logSum = std::log(sum);
  for (float& x : scores) x = (x - m) - logSum;
  return scores;
}

CtcLogProbs CtcKeywordSpotter::applyLogSoftmax(const CtcLogProbs& rawLogits, int64_t blankId, float temperature,
                                               float blankBias) {
  CtcLogProbs out;
  out.reserve(rawLogits.size());
  for (const auto& frame : rawLogits) {
    out.push_back(logSoftmax(frame, temperature));
    auto& row = out.back();
    if (blankBias != 0 && blankId >= 0 && blankId < static_cast<int64_t>(row.size())) {
      row[static_cast<size_t>(blankId)] -= blankBias;
    }
  }
  return out;
}

std::vector<float> CtcKeywordSpotter::averageInProbabilityDomain(const std::vector<float>& a,
                                                                 const std::vector<float>& b) {
  const size_t n = std::min(a.size(), b.size());
  std::vector<float> out(n);
  const float ln2 = std::log(2.0f);
  for (size_t i = 0; i < n; ++i) {
    const float m = std::max(a[i], b[i]);
    out[i] = m == -std::numeric_limits<float>::infinity()
                 ? m
                 : m + std::log(std::exp(a[i] - m) + std::exp(b[i] - m)) - ln2;
  }
  return out;
}

CtcKeywordSpotter::CtcLogProbResult CtcKeywordSpotter::computeLogProbsChunked(
    std::span<const float> samples, const platform::CancellationToken& cancel) const {
  const auto n = static_cast<int64_t>(samples.size());
  constexpr int64_t stride = maxModelSamples - chunkOverlapSamples;
  std::vector<CtcLogProbResult> chunks;
  for (int64_t start = 0; start < n; start += stride) {
    cancel.checkCancelled();
    const int64_t end = std::min(n, start + maxModelSamples);
    chunks.push_back(computeWithStagedModels(samples.subspan(static_cast<size_t>(start), static_cast<size_t>(end - start))));
    if (start + maxModelSamples >= n) break;
  }
  if (chunks.empty() || !(chunks.front().frameDuration > 0)) return {};

  const double frameDuration = chunks.front().frameDuration;
  const auto overlap = static_cast<int64_t>(static_cast<double>(chunkOverlapSamples) / static_cast<double>(sampleRate) /
                                            frameDuration);
  CtcLogProbs merged;
  for (size_t index = 0; index < chunks.size(); ++index) {
    CtcLogProbs& frames = chunks[index].logProbs;
    if (frames.empty()) continue;
    if (index == 0) {
      merged = std::move(frames);
      continue;
    }
    const int64_t g = std::min(static_cast<int64_t>(merged.size()), overlap);
    const int64_t k = std::min(static_cast<int64_t>(frames.size()), g);
    const size_t base = merged.size() - static_cast<size_t>(k);
    for (int64_t i = 0; i < k; ++i) {
      auto average = averageInProbabilityDomain(merged[base + static_cast<size_t>(i)], frames[static_cast<size_t>(i)]);
      if (!average.empty()) merged[base + static_cast<size_t>(i)] = std::move(average);
    }
    for (int64_t i = g; i < static_cast<int64_t>(frames.size()); ++i) merged.push_back(std::move(frames[static_cast<size_t>(i)]));
  }
  CtcLogProbResult result;
  result.totalFrames = static_cast<int64_t>(merged.size());
  result.logProbs = std::move(merged);
  result.frameDuration = frameDuration;
  result.audioSamplesUsed = n;
  return result;
}

CtcKeywordSpotter::SpotKeywordsResult CtcKeywordSpotter::spotKeywordsWithLogProbs(
    std::span<const float> audioSamples, const CustomVocabularyContext& customVocabulary, std::optional<float> minScore,
    const platform::CancellationToken& cancel) const {
  SpotKeywordsResult result;
  if (audioSamples.empty()) return result;
  CtcLogProbResult computed = static_cast<int64_t>(audioSamples.size()) > maxModelSamples
                                  ? computeLogProbsChunked(audioSamples, cancel)
                                  : computeWithStagedModels(audioSamples);
  if (computed.logProbs.empty()) return result;
  result.detections = search(computed.logProbs, computed.frameDuration, customVocabulary, minScore);
  result.totalFrames = static_cast<int64_t>(computed.logProbs.size());
  result.frameDuration = computed.frameDuration;
  result.logProbs = std::move(computed.logProbs);
  return result;
}

CtcKeywordSpotter::SpotKeywordsResult CtcKeywordSpotter::spotKeywordsFromLogProbs(
    const CtcLogProbs& logProbs, double frameDuration, const CustomVocabularyContext& customVocabulary,
    std::optional<float> minScore) const {
  SpotKeywordsResult result;
  if (logProbs.empty()) return result;
  result.detections = search(logProbs, frameDuration, customVocabulary, minScore);
  result.logProbs = logProbs;
  result.frameDuration = frameDuration;
  result.totalFrames = static_cast<int64_t>(logProbs.size());
  return result;
}

std::vector<CtcKeywordSpotter::KeywordDetection> CtcKeywordSpotter::search(
    const CtcLogProbs& logProbs, double frameDuration, const CustomVocabularyContext& customVocabulary,
    std::optional<float> minScore) const {
  std::vector<KeywordDetection> detections;
  const auto T = static_cast<int64_t>(logProbs.size());
  for (const auto& term : customVocabulary.terms) {
    if (static_cast<int64_t>(vocab_unicode::characterCount(term.text())) < customVocabulary.minTermLength) continue;
    const auto& tokens = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
    if (!tokens || tokens->empty()) continue;
    const auto n = static_cast<int64_t>(tokens->size());
    const float threshold =
        minScore ? *minScore - static_cast<float>(std::max<int64_t>(
                                   0, n - ContextBiasingConstants::baselineTokenCountForThreshold)) *
                                   ContextBiasingConstants::thresholdRelaxationPerToken
                 : ContextBiasingConstants::defaultMinSpotterScore;
    for (const auto& d : CtcDPAlgorithm::ctcWordSpotMultiple(logProbs, *tokens, threshold, true, blankId_)) {
      detections.push_back({term, d.score, T, d.startFrame, d.endFrame,
                            frameDuration * static_cast<double>(d.startFrame),
                            frameDuration * static_cast<double>(d.endFrame)});
    }
  }
  return detections;
}

}  // namespace sonveil
