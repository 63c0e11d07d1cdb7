#include "sonveil/asr/parakeet/tdt_decoder.h"

#include <algorithm>
#include <cmath>

#include "sonveil/asr/parakeet/encoder_frame_view.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

float clampProbability(float p) {
  if (!std::isfinite(p)) return 0;
  p = std::min(p, 1.0f);
  return p < 0 ? 0 : p;
}

coreml::MLMultiArrayPtr decoderOutput(const coreml::MLFeatureProvider& output) {
  auto value = output.featureValue("decoder");
  auto array = value ? value->multiArrayValue() : nullptr;
  if (!array) throw ASRError::processingFailed("Invalid decoder output");
  return array;
}

// The fixed arrays of one decode call, reused by every step.
struct WorkArrays {
  coreml::MLMultiArrayPtr targetArray = coreml::MLMultiArray::make({1, 1}, coreml::DataType::Int32);
  coreml::MLMultiArrayPtr targetLengthArray = coreml::MLMultiArray::make({1}, coreml::DataType::Int32);
  coreml::MLMultiArrayPtr encoderStep;
  coreml::MLMultiArrayPtr decoderStep =
      ANEMemoryUtils::createAlignedArray({1, TdtDecoderState::hiddenSize, 1}, coreml::DataType::Float32, true);
  coreml::MLMultiArrayPtr tokenIdBacking = coreml::MLMultiArray::make({1, 1, 1}, coreml::DataType::Int32);
  coreml::MLMultiArrayPtr tokenProbBacking = coreml::MLMultiArray::make({1, 1, 1}, coreml::DataType::Float32);
  coreml::MLMultiArrayPtr durationBacking = coreml::MLMultiArray::make({1, 1, 1}, coreml::DataType::Int32);

  explicit WorkArrays(int64_t hiddenSize)
      : encoderStep(ANEMemoryUtils::createAlignedArray({1, hiddenSize, 1}, coreml::DataType::Float32, true)) {
    targetLengthArray->setValue(0, 1);
  }
};

}  // namespace

TdtDecoderV3::TdtDecoderV3(ASRConfig config) : logger_("TDT"), config_(std::move(config)) {}

const std::unordered_set<int64_t>& TdtDecoderV3::englishBlocklistIds() {
  static const std::unordered_set<int64_t> ids{
      506,  1502, 575,  1976, 2530, 1180, 3247, 1868, 1050, 7603, 1974, 5831, 1647, 3109, 924,
      4020, 4250, 1714, 4908, 4223, 6167, 2783, 4396, 3357, 4611, 3470, 6843, 4333, 4980, 1491,
      3592, 2681, 1960, 547,  2336, 750,  1842, 3285, 3629, 1103, 4384, 1535, 4421, 5726};
  return ids;
}

void TdtDecoderV3::applyEnglishBlocklist(int64_t& label, float& score, const std::vector<int64_t>& topKIds,
                                         const std::vector<float>& topKLogits, const ParakeetVocabulary& vocabulary,
                                         int64_t blankId) {
  if (label == blankId || !englishBlocklistIds().count(label)) return;
  const size_t n = std::min(topKIds.size(), topKLogits.size());
  std::optional<size_t> best;
  for (size_t j = 0; j < n; ++j) {
    const int64_t id = topKIds[j];
    if (id == blankId || englishBlocklistIds().count(id)) continue;
    auto piece = vocabulary.find(id);
    if (piece == vocabulary.end()) continue;
    const std::string stripped = replacingWordBoundaryMarks(piece->second, "");
    if (!stripped.empty() && !TokenLanguageFilter::matches(stripped, Script::latin)) continue;
    if (!best || topKLogits[j] > topKLogits[*best]) best = j;
  }
  if (!best) return;
  float m = -INFINITY;
  for (float l : topKLogits) m = std::max(m, l);
  float sum = 0;
  for (float l : topKLogits) sum += std::exp(l - m);
  label = topKIds[*best];
  score = sum > 0 ? std::exp(topKLogits[*best] - m) / sum : 0;
}

void TdtDecoderV3::tokenLanguageFilter(int64_t& label, float& score, const std::optional<std::vector<int64_t>>& topKIds,
                                       const std::optional<std::vector<float>>& topKLogits,
                                       std::optional<Language> language, const ParakeetVocabulary* vocabulary,
                                       int64_t blankId) {
  if (label == blankId || !language || !vocabulary || vocabulary->empty() || !topKIds || !topKLogits ||
      topKIds->empty()) {
    return;
  }
  auto piece = vocabulary->find(label);
  if (piece == vocabulary->end()) return;
  const std::string stripped = replacingWordBoundaryMarks(piece->second, "");
  if (stripped.empty() || TokenLanguageFilter::matches(stripped, language->script())) return;
  if (auto replacement = TokenLanguageFilter::filterTopK(*topKIds, *topKLogits, *vocabulary, language->script())) {
    label = replacement->first;
    score = clampProbability(replacement->second);
  }
}

TdtHypothesis TdtDecoderV3::decodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput,
                                              int64_t encoderSequenceLength, int64_t actualAudioFrames,
                                              const coreml::MLModel& decoderModel, const coreml::MLModel& jointModel,
                                              TdtDecoderState& state, const TdtDecodeOptions& options,
                                              const platform::CancellationToken& cancel) {
  const TdtConfig& tdt = config_.tdtConfig;
  const int64_t blankId = tdt.blankId;
  auto untouched = [&] {
    TdtHypothesis empty;
    empty.decoderState = state;
    return empty;
  };
  if (encoderSequenceLength < 2) return untouched();

  const EncoderFrameView frames(encoderOutput, encoderSequenceLength, config_.encoderHiddenSize);
  const int64_t V = frames.validLength();

  int64_t t;
  if (options.initialTimeIndexOverride) {
    t = *options.initialTimeIndexOverride;
  } else if (!state.timeJump) {
    t = options.contextFrameAdjustment;
  } else if (options.contextFrameAdjustment == 0 && *state.timeJump == 0) {
    t = 25;
  } else {
    t = std::max<int64_t>(0, options.contextFrameAdjustment + *state.timeJump);
  }
  const int64_t P = std::min(actualAudioFrames, encoderSequenceLength);
  if (t >= P) return untouched();

  WorkArrays work(config_.encoderHiddenSize);
  const ReusableJointInputProvider jointInput(work.encoderStep, work.decoderStep);
  float* encoderDest = work.encoderStep->data<float>();
  const int64_t encoderDestStride = work.encoderStep->strides()[1];

  const coreml::MLMultiArrayPtr entryPredictor = state.predictorOutput;
  TdtDecoderState working = state;
  if (state.isCold()) {
    resetData(*state.hiddenState, 0);
    resetData(*state.cellState, 0);
    auto run = modelInference_.runDecoder(blankId, state, decoderModel, work.targetArray, work.targetLengthArray);
    state.predictorOutput = decoderOutput(*run.output);
    working = std::move(run.newState);
    working.predictorOutput = nullptr;
  }
  int64_t tokenToFeed = state.lastToken.value_or(blankId);
  std::optional<int64_t> lastLabel;
  const bool needsTopK = options.language.has_value();
  const auto& punctuation = options.punctuationTokenIds ? *options.punctuationTokenIds
                                                        : ASRConstants::punctuationTokenSet();
  TdtHypothesis hypothesis;

  // The prediction-network output for the next joint step, normalized into decoderStep.
  auto preparePrediction = [&] {
    coreml::MLMultiArrayPtr projection = state.predictorOutput;
    if (!projection) {
      auto run = modelInference_.runDecoder(tokenToFeed, working, decoderModel, work.targetArray,
                                            work.targetLengthArray);
      working = std::move(run.newState);
      projection = decoderOutput(*run.output);
    }
    TdtModelInference::normalizeDecoderProjection(*projection, work.decoderStep);
  };
  auto joint = [&](int64_t frame) {
    TdtJointDecision d = modelInference_.runJointPrepared(
        frames, frame, work.decoderStep, jointModel, work.encoderStep, encoderDest, encoderDestStride, jointInput,
        work.tokenIdBacking, work.tokenProbBacking, work.durationBacking, needsTopK);
    d.probability = clampProbability(d.probability);
    return d;
  };
  // A non-blank label decoded at frame `frame`: emitted or suppressed, then fed to the network.
  auto decodeLabel = [&](int64_t label, int64_t frame, float p, int64_t d) {
    const int64_t g = frame + options.globalFrameOffset;
    if (!options.emitTokensAfterGlobalFrame || g >= *options.emitTokensAfterGlobalFrame) {
      hypothesis.tokens.push_back(label);
      hypothesis.timestamps.push_back(g);
      hypothesis.tokenConfidences.push_back(p);
      hypothesis.tokenDurations.push_back(d);
      hypothesis.score += p;
    } else {
      hypothesis.suppressedTokens.push_back(label);
      hypothesis.suppressedTimestamps.push_back(g);
    }
    auto run = modelInference_.runDecoder(label, working, decoderModel, work.targetArray, work.targetLengthArray);
    working = std::move(run.newState);
    state.predictorOutput = decoderOutput(*run.output);
    tokenToFeed = label;
    lastLabel = label;
  };

  int64_t lastEmissionFrame = -1;
  int64_t symbolsAtFrame = 0;
  int64_t decodedCount = 0;
  bool frenchFilter = options.language && *options.language == Language::french && options.vocabulary;
  while (t < P) {
    cancel.checkCancelled();
    preparePrediction();
    bool firstStep = true;
    bool passEnded = false;
    int64_t label = blankId;
    float p = 0;
    int64_t d = 0;
    int64_t next = t;
    for (;;) {
      TdtJointDecision decision = joint(t);
      label = decision.token;
      p = decision.probability;
      tokenLanguageFilter(label, p, decision.topKIds, decision.topKLogits, options.language, options.vocabulary,
                          blankId);
      if (frenchFilter && decision.topKIds && decision.topKLogits) {
        applyEnglishBlocklist(label, p, *decision.topKIds, *decision.topKLogits, *options.vocabulary, blankId);
      }
      d = TdtDurationMapping::map(decision.durationBin, tdt.durationBins);
      if (label == blankId) {
        d = std::max<int64_t>(d, 1);
      } else if (firstStep && d == 0 && t == lastEmissionFrame && symbolsAtFrame > 0) {
        d = 1;
      }
      next = t + d;
      if (next >= P) {
        t = next;
        passEnded = true;
        break;
      }
      if (label != blankId) break;
      t = next;
      cancel.checkCancelled();
      firstStep = false;
    }
    if (passEnded) break;

    if (++decodedCount > tdt.maxTokensPerChunk) {
      t = next;
      break;
    }
    decodeLabel(label, t, p, d);

    bool forced = false;
    if (t == lastEmissionFrame) {
      if (++symbolsAtFrame >= tdt.maxSymbolsPerStep) forced = true;
    } else if (tdt.maxSymbolsPerStep > 1) {
      lastEmissionFrame = t;
      symbolsAtFrame = 1;
    } else {
      forced = true;
    }
    if (forced) {
      symbolsAtFrame = 0;
      lastEmissionFrame = -1;
      next = std::min(P - 1, next + 1);
    }
    t = next;
  }

  if (options.isLastChunk && tdt.maxSymbolsPerStep >= 1 && tdt.consecutiveBlankLimit >= 1) {
    int64_t u = t;
    int64_t blanks = 0;
    int64_t k = 0;
    for (int64_t iteration = 1;; ++iteration, ++k) {
      cancel.checkCancelled();
      preparePrediction();
      const int64_t candidates[3] = {std::min(V - 1, u), std::min(V - 1, P - 1),
                                     std::min(V - 1, std::max<int64_t>(0, P - 2))};
      TdtJointDecision decision = joint(candidates[k % 3]);
      const int64_t d = TdtDurationMapping::map(decision.durationBin, tdt.durationBins);
      if (decision.token == blankId) {
        ++blanks;
      } else {
        decodeLabel(decision.token, std::min(P - 1, u), decision.probability, d);
        blanks = 0;
      }
      u = std::min(P, u + std::max<int64_t>(d, 1));
      if (iteration >= tdt.maxSymbolsPerStep) break;
      if (blanks >= tdt.consecutiveBlankLimit) break;
    }
  }

  // The outputs computed here served only this call: the state keeps the one it came with.
  working.predictorOutput = entryPredictor;
  state.hiddenState = working.hiddenState;
  state.cellState = working.cellState;
  state.predictorOutput = working.predictorOutput;
  if (lastLabel) state.lastToken = lastLabel;
  if (state.lastToken && punctuation.count(*state.lastToken)) state.predictorOutput = nullptr;
  state.timeJump = options.isLastChunk ? std::nullopt : std::optional<int64_t>(t - P);

  hypothesis.lastToken = lastLabel;
  hypothesis.decoderState = working;
  return hypothesis;
}

TdtHypothesis TdtDecoderV2::decodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput,
                                              int64_t encoderSequenceLength, int64_t actualAudioFrames,
                                              const coreml::MLModel& decoderModel, const coreml::MLModel& jointModel,
                                              TdtDecoderState& decoderState, const TdtDecodeOptions& options,
                                              const platform::CancellationToken& cancel) {
  TdtDecodeOptions withoutLanguage = options;
  withoutLanguage.language.reset();
  withoutLanguage.vocabulary = nullptr;
  return TdtDecoderV3(config_).decodeWithTimings(encoderOutput, encoderSequenceLength, actualAudioFrames,
                                                 decoderModel, jointModel, decoderState, withoutLanguage, cancel);
}

}  // namespace sonveil
