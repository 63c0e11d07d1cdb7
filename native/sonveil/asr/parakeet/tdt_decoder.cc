#include "sonveil/asr/parakeet/tdt_decoder.h"

#include <algorithm>
#include <cmath>

#include "sonveil/asr/common/asr_constants.h"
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

namespace {

// One decode call past its early returns: the work arrays, the working copy of the state and
// the hypothesis so far. The caller's state takes the prediction network's cached output as
// the call goes and everything else when the call hands it back.
class TdtGreedyPass {
 public:
  TdtGreedyPass(const ASRConfig& config, TdtModelInference& inference, const TdtDecodeInput& input,
                const EncoderFrameView& frames, int64_t P, TdtDecoderState& state, const TdtDecodeOptions& options)
      : tdt_(config.tdtConfig),
        blankId_(config.tdtConfig.blankId),
        inference_(inference),
        input_(input),
        frames_(frames),
        P_(P),
        state_(state),
        options_(options),
        work_(config.encoderHiddenSize),
        jointInput_(work_.encoderStep, work_.decoderStep),
        encoderDest_(work_.encoderStep->data<float>()),
        encoderDestStride_(work_.encoderStep->strides()[1]),
        entryPredictor_(state.predictorOutput),
        working_(state),
        punctuation_(options.punctuationTokenIds ? *options.punctuationTokenIds : ASRConstants::punctuationTokenSet()) {}

  // A cold state: zeroed arrays and the network primed with the blank.
  void primeIfCold() {
    if (state_.isCold()) {
      resetData(*state_.hiddenState, 0);
      resetData(*state_.cellState, 0);
      auto run = inference_.runDecoder(blankId_, state_, input_.decoderModel, work_.targetArray, work_.targetLengthArray);
      state_.predictorOutput = decoderOutput(*run.output);
      working_ = std::move(run.newState);
      working_.predictorOutput = nullptr;
    }
    tokenToFeed_ = state_.lastToken.value_or(blankId_);
  }

  // The main pass from frame t; returns the frame it ended on.
  int64_t mainPass(int64_t t, const platform::CancellationToken& cancel) {
    while (t < P_) {
      cancel.checkCancelled();
      preparePrediction();
      const std::optional<Step> step = nextLabel(t, cancel);
      if (!step) break;
      if (++decodedCount_ > tdt_.maxTokensPerChunk) {
        t = step->next;
        break;
      }
      decodeLabel(step->label, t, step->probability, step->duration);
      t = advance(t, step->next);
    }
    return t;
  }

  // Up to maxSymbolsPerStep joint steps over the last frames, until enough blanks in a row.
  void finalPass(int64_t u, const platform::CancellationToken& cancel) {
    const int64_t V = frames_.validLength();
    int64_t blanks = 0;
    int64_t k = 0;
    for (int64_t iteration = 1;; ++iteration, ++k) {
      cancel.checkCancelled();
      preparePrediction();
      const int64_t candidates[3] = {std::min(V - 1, u), std::min(V - 1, P_ - 1),
                                     std::min(V - 1, std::max<int64_t>(0, P_ - 2))};
      TdtJointDecision decision = joint(candidates[k % 3]);
      const int64_t d = TdtDurationMapping::map(decision.durationBin, tdt_.durationBins);
      if (decision.token == blankId_) {
        ++blanks;
      } else {
        decodeLabel(decision.token, std::min(P_ - 1, u), decision.probability, d);
        blanks = 0;
      }
      u = std::min(P_, u + std::max<int64_t>(d, 1));
      if (iteration >= tdt_.maxSymbolsPerStep) break;
      if (blanks >= tdt_.consecutiveBlankLimit) break;
    }
  }

  // The caller's state after the call; `t` is where the main pass ended.
  TdtHypothesis handBack(int64_t t) {
    // The outputs computed here served only this call: the state keeps the one it came with.
    working_.predictorOutput = entryPredictor_;
    state_.hiddenState = working_.hiddenState;
    state_.cellState = working_.cellState;
    state_.predictorOutput = working_.predictorOutput;
    if (lastLabel_) state_.lastToken = lastLabel_;
    if (state_.lastToken && punctuation_.count(*state_.lastToken)) state_.predictorOutput = nullptr;
    state_.timeJump = options_.isLastChunk ? std::nullopt : std::optional<int64_t>(t - P_);
    hypothesis_.lastToken = lastLabel_;
    hypothesis_.decoderState = working_;
    return std::move(hypothesis_);
  }

 private:
  // The label a run of joint steps settles on, its probability, duration and next frame.
  struct Step {
    int64_t label = 0;
    float probability = 0;
    int64_t duration = 0;
    int64_t next = 0;
  };

  // The prediction-network output for the next joint step, normalized into decoderStep.
  void preparePrediction() {
    coreml::MLMultiArrayPtr projection = state_.predictorOutput;
    if (!projection) {
      auto run = inference_.runDecoder(tokenToFeed_, working_, input_.decoderModel, work_.targetArray,
                                       work_.targetLengthArray);
      working_ = std::move(run.newState);
      projection = decoderOutput(*run.output);
    }
    TdtModelInference::normalizeDecoderProjection(*projection, work_.decoderStep);
  }

  TdtJointDecision joint(int64_t frame) {
    TdtJointDecision d = inference_.runJointPrepared(
        frames_, frame, work_.decoderStep, input_.jointModel, work_.encoderStep, encoderDest_, encoderDestStride_,
        jointInput_, work_.tokenIdBacking, work_.tokenProbBacking, work_.durationBacking, options_.language.has_value());
    d.probability = clampProbability(d.probability);
    return d;
  }

  // Joint steps at frame t, moving on over blanks with the same prediction, up to a non-blank
  // label; none when the pass reaches its end first (t is then past it).
  std::optional<Step> nextLabel(int64_t& t, const platform::CancellationToken& cancel) {
    const bool frenchFilter = options_.language && *options_.language == Language::french && options_.vocabulary;
    for (bool firstStep = true;; firstStep = false) {
      TdtJointDecision decision = joint(t);
      Step step{decision.token, decision.probability, 0, t};
      TdtDecoderV3::tokenLanguageFilter(step.label, step.probability, decision.topKIds, decision.topKLogits,
                                        options_.language, options_.vocabulary, blankId_);
      if (frenchFilter && decision.topKIds && decision.topKLogits) {
        TdtDecoderV3::applyEnglishBlocklist(step.label, step.probability, *decision.topKIds, *decision.topKLogits,
                                            *options_.vocabulary, blankId_);
      }
      step.duration = TdtDurationMapping::map(decision.durationBin, tdt_.durationBins);
      if (step.label == blankId_) {
        step.duration = std::max<int64_t>(step.duration, 1);
      } else if (firstStep && step.duration == 0 && t == lastEmissionFrame_ && symbolsAtFrame_ > 0) {
        step.duration = 1;
      }
      step.next = t + step.duration;
      if (step.next >= P_) {
        t = step.next;
        return std::nullopt;
      }
      if (step.label != blankId_) return step;
      t = step.next;
      cancel.checkCancelled();
    }
  }

  // The frame after a label decoded at t: `next`, or one further when the frame has had its
  // maximum of symbols.
  int64_t advance(int64_t t, int64_t next) {
    bool forced = false;
    if (t == lastEmissionFrame_) {
      if (++symbolsAtFrame_ >= tdt_.maxSymbolsPerStep) forced = true;
    } else if (tdt_.maxSymbolsPerStep > 1) {
      lastEmissionFrame_ = t;
      symbolsAtFrame_ = 1;
    } else {
      forced = true;
    }
    if (forced) {
      symbolsAtFrame_ = 0;
      lastEmissionFrame_ = -1;
      next = std::min(P_ - 1, next + 1);
    }
    return next;
  }

  // A non-blank label decoded at `frame`: emitted or suppressed, then fed to the network.
  void decodeLabel(int64_t label, int64_t frame, float p, int64_t d) {
    const int64_t g = frame + options_.globalFrameOffset;
    if (!options_.emitTokensAfterGlobalFrame || g >= *options_.emitTokensAfterGlobalFrame) {
      hypothesis_.tokens.push_back(label);
      hypothesis_.timestamps.push_back(g);
      hypothesis_.tokenConfidences.push_back(p);
      hypothesis_.tokenDurations.push_back(d);
      hypothesis_.score += p;
    } else {
      hypothesis_.suppressedTokens.push_back(label);
      hypothesis_.suppressedTimestamps.push_back(g);
    }
    auto run = inference_.runDecoder(label, working_, input_.decoderModel, work_.targetArray, work_.targetLengthArray);
    working_ = std::move(run.newState);
    state_.predictorOutput = decoderOutput(*run.output);
    tokenToFeed_ = label;
    lastLabel_ = label;
  }

  const TdtConfig& tdt_;
  const int64_t blankId_;
  TdtModelInference& inference_;
  const TdtDecodeInput& input_;
  const EncoderFrameView& frames_;
  const int64_t P_;
  TdtDecoderState& state_;
  const TdtDecodeOptions& options_;
  WorkArrays work_;
  const ReusableJointInputProvider jointInput_;
  float* const encoderDest_;
  const int64_t encoderDestStride_;
  const coreml::MLMultiArrayPtr entryPredictor_;
  TdtDecoderState working_;
  const std::unordered_set<int64_t>& punctuation_;
  int64_t tokenToFeed_ = 0;
  std::optional<int64_t> lastLabel_;
  TdtHypothesis hypothesis_;
  int64_t lastEmissionFrame_ = -1;
  int64_t symbolsAtFrame_ = 0;
  int64_t decodedCount_ = 0;
};

}  // namespace

TdtHypothesis TdtDecoderV3::decode(const TdtDecodeInput& input, TdtDecoderState& state,
                                   const TdtDecodeOptions& options, const platform::CancellationToken& cancel) {
  auto untouched = [&] {
    TdtHypothesis empty;
    empty.decoderState = state;
    return empty;
  };
  if (input.encoderSequenceLength < 2) return untouched();

  const EncoderFrameView frames(input.encoderOutput, input.encoderSequenceLength, config_.encoderHiddenSize);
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
  const int64_t P = std::min(input.actualAudioFrames, input.encoderSequenceLength);
  if (t >= P) return untouched();

  const TdtConfig& tdt = config_.tdtConfig;
  TdtGreedyPass pass(config_, modelInference_, input, frames, P, state, options);
  pass.primeIfCold();
  t = pass.mainPass(t, cancel);
  if (options.isLastChunk && tdt.maxSymbolsPerStep >= 1 && tdt.consecutiveBlankLimit >= 1) pass.finalPass(t, cancel);
  return pass.handBack(t);
}

TdtHypothesis TdtDecoderV3::decodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput,
                                              int64_t encoderSequenceLength, int64_t actualAudioFrames,
                                              const coreml::MLModel& decoderModel, const coreml::MLModel& jointModel,
                                              TdtDecoderState& state, const TdtDecodeOptions& options,
                                              const platform::CancellationToken& cancel) {
  return decode({encoderOutput, encoderSequenceLength, actualAudioFrames, decoderModel, jointModel}, state, options,
                cancel);
}

TdtHypothesis TdtDecoderV2::decode(const TdtDecodeInput& input, TdtDecoderState& decoderState,
                                   const TdtDecodeOptions& options, const platform::CancellationToken& cancel) {
  TdtDecodeOptions withoutLanguage = options;
  withoutLanguage.language.reset();
  withoutLanguage.vocabulary = nullptr;
  return TdtDecoderV3(config_).decode(input, decoderState, withoutLanguage, cancel);
}

TdtHypothesis TdtDecoderV2::decodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput,
                                              int64_t encoderSequenceLength, int64_t actualAudioFrames,
                                              const coreml::MLModel& decoderModel, const coreml::MLModel& jointModel,
                                              TdtDecoderState& decoderState, const TdtDecodeOptions& options,
                                              const platform::CancellationToken& cancel) {
  return decode({encoderOutput, encoderSequenceLength, actualAudioFrames, decoderModel, jointModel}, decoderState,
                options, cancel);
}

}  // namespace sonveil
