#include <cmath>
#include <limits>

#include "sonveil/asr/multilingual/multilingual_decode_state.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/parakeet/asr_constants.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

// Element 0 of "token_id", whatever its element type, as a token id.
std::optional<int64_t> argmaxToken(const MLMultiArray& tokenId) {
  if (tokenId.count() < 1) return std::nullopt;
  const double value = tokenId.value(int64_t{0});
  if (!std::isfinite(value) || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int64_t>(value);
}

}  // namespace

const StreamingNemotronMultilingualAsrManager::StepMessages StreamingNemotronMultilingualAsrManager::perFrameMessages{
    "B3+B1 fused decoder_joint_noencproj failed", "Triple-fused decoder_joint_argmax failed", "Fused decoder_joint failed",
    "Decoder failed", "Joint failed", true};
const StreamingNemotronMultilingualAsrManager::StepMessages StreamingNemotronMultilingualAsrManager::drainMessages{
    "Drain B3+B1 failed", "Drain B2 failed", "Drain B1 failed", "Drain decoder failed", "Drain joint failed", false};

MLMultiArrayPtr StreamingNemotronMultilingualAsrManager::encoderStepOf(const MLMultiArray& encoded, int64_t frame) {
  if (!encoderStepBuf_) return extractEncoderStep(encoded, frame);
  fillEncoderStep(*encoderStepBuf_, encoded, frame);
  return encoderStepBuf_;
}

MLMultiArrayPtr StreamingNemotronMultilingualAsrManager::projectionStepOf(const MLMultiArrayPtr& encoderProj,
                                                                          int64_t frame) {
  // Only the B3+B1 model takes a projected frame.
  if (!encoderProj || !decoderJointNoEncProj_) return nullptr;
  if (!encoderProjStepBuf_) return extractEncoderProjStep(*encoderProj, frame);
  fillEncoderProjStep(*encoderProjStepBuf_, *encoderProj, frame);
  return encoderProjStepBuf_;
}

StreamingNemotronMultilingualAsrManager::SymbolStep StreamingNemotronMultilingualAsrManager::runSymbolStep(
    const DecodeState& state, const MLMultiArrayPtr& encoderStep, const MLMultiArrayPtr& projStep,
    bool freshTokenArrays, const StepMessages& messages, const platform::CancellationToken& cancel) {
  MLMultiArrayPtr token;
  if (tokenInputBuf_ && !freshTokenArrays) {
    token = tokenInputBuf_;
    token->data<int32_t>()[0] = state.token;
  } else {
    token = multilingual::int32Array({1, 1}, state.token);
  }
  const MLMultiArrayPtr tokenLength = tokenLenBuf_ && !freshTokenArrays ? tokenLenBuf_ : multilingual::int32Array({1}, 1);
  std::map<std::string, MLFeatureValue> inputs{{"token", MLFeatureValue(token)},
                                               {"token_length", MLFeatureValue(tokenLength)},
                                               {"h_in", MLFeatureValue(state.h)},
                                               {"c_in", MLFeatureValue(state.c)}};
  SymbolStep step;
  if (decoderJointNoEncProj_ && projStep) {
    inputs["encoder_proj"] = MLFeatureValue(projStep);
    const auto output = predict("decoder_joint_noencproj", *decoderJointNoEncProj_, std::move(inputs),
                                decoderJointNoEncProjPredictionOptions_, cancel);
    const MLMultiArrayPtr logits = output->multiArray("logits");
    step = {0, output->multiArray("h_out"), output->multiArray("c_out")};
    if (!logits || !step.h || !step.c) throw ASRError::processingFailed(messages.b3);
    step.token = selectToken(*logits);
  } else if (decoderJointArgmax_ && !vocabularyBiasPrefersLogits()) {
    inputs["encoder"] = MLFeatureValue(encoderStep);
    const auto output = predict("decoder_joint_argmax", *decoderJointArgmax_, std::move(inputs),
                                decoderJointArgmaxPredictionOptions_, cancel);
    const MLMultiArrayPtr tokenId = output->multiArray("token_id");
    step = {0, output->multiArray("h_out"), output->multiArray("c_out")};
    const std::optional<int64_t> chosen = tokenId ? argmaxToken(*tokenId) : std::nullopt;
    if (!chosen || !step.h || !step.c) throw ASRError::processingFailed(messages.b2);
    step.token = *chosen;
  } else if (decoderJoint_) {
    inputs["encoder"] = MLFeatureValue(encoderStep);
    const auto output = predict("decoder_joint", *decoderJoint_, std::move(inputs), decoderJointPredictionOptions_, cancel);
    const MLMultiArrayPtr logits = output->multiArray("logits");
    step = {0, output->multiArray("h_out"), output->multiArray("c_out")};
    if (!logits || !step.h || !step.c) throw ASRError::processingFailed(messages.b1);
    step.token = selectToken(*logits);
  } else if (decoder_ && joint_) {
    const auto noOptions = std::optional<coreml::MLPredictionOptions>();
    const auto decoded = predict("decoder", *decoder_, std::move(inputs),
                                 messages.reusableBareOptions ? decoderPredictionOptions_ : noOptions, cancel);
    const MLMultiArrayPtr decoderOut = decoded->multiArray("decoder_out");
    step = {0, decoded->multiArray("h_out"), decoded->multiArray("c_out")};
    if (!decoderOut || !step.h || !step.c) throw ASRError::processingFailed(messages.decoder);
    const auto joint = predict("joint", *joint_,
                               {{"encoder", MLFeatureValue(encoderStep)},
                                {"decoder", MLFeatureValue(sliceDecoderOutput(*decoderOut))}},
                               messages.reusableBareOptions ? jointPredictionOptions_ : noOptions, cancel);
    const MLMultiArrayPtr logits = joint->multiArray("logits");
    if (!logits) throw ASRError::processingFailed(messages.joint);
    step.token = selectToken(*logits);
  } else {
    throw ASRError::processingFailed("No decode path: need a fused decoder_joint (B1/B3/B2) or bare decoder+joint");
  }
  return step;
}

void StreamingNemotronMultilingualAsrManager::decodeFrames(const MLMultiArray& encoded, const MLMultiArrayPtr& encoderProj,
                                                           DecodeState& state, const platform::CancellationToken& cancel) {
  const int64_t frames = encoded.shape()[2];
  for (int64_t t = 0; t < frames; ++t) {
    const MLMultiArrayPtr encoderStep = encoderStepOf(encoded, t);
    const MLMultiArrayPtr projStep = projectionStepOf(encoderProj, t);
    const bool freshTokenArrays = MultilingualEnvironment::isSet("SONVEIL_DISABLE_TOKEN_PREALLOC");
    for (int k = 0; k < kMaxSymbolsPerFrame; ++k) {
      SymbolStep step = runSymbolStep(state, encoderStep, projStep, freshTokenArrays, perFrameMessages, cancel);
      if (step.token == config_.blankIdx) break;
      emitToken(step.token, t, state, std::move(step.h), std::move(step.c));
    }
  }
}

void StreamingNemotronMultilingualAsrManager::emitToken(int64_t token, int64_t frameInChunk, DecodeState& state,
                                                        MLMultiArrayPtr h, MLMultiArrayPtr c) {
  state.newTokens.push_back(token);
  accumulatedTokenIds_.push_back(token);
  appendTokenTiming(token, frameInChunk);
  state.token = static_cast<int32_t>(token);
  state.h = std::move(h);
  state.c = std::move(c);
  if (config_.langTagTokenIds.count(token)) {
    if (std::optional<std::string> piece = tokenizerPiece(token)) {
      if (!firstDetectedLanguage_) firstDetectedLanguage_ = NemotronMultilingualTokenizer::stripAngleBrackets(*piece);
    }
  }
}

void StreamingNemotronMultilingualAsrManager::appendTokenTiming(int64_t token, int64_t frameInChunk) {
  if (vocabularyBias_) vocabularyBias_->observe(token);
  if (config_.langTagTokenIds.count(token)) return;
  const double start = ASRConstants::secondsPerEncoderFrame * static_cast<double>(absoluteFrameBase_ + frameInChunk);
  accumulatedTokenTimings_.push_back(TokenTiming{tokenizer_->rawToken(token).value_or(""), token, start,
                                                 start + ASRConstants::secondsPerEncoderFrame, 1.0f});
}

std::optional<std::string> StreamingNemotronMultilingualAsrManager::tokenizerPiece(int64_t id) const {
  const int64_t ids[] = {id};
  const NemotronMultilingualDecoded decoded = tokenizer_->decode(ids);
  if (decoded.detectedLanguage) return "<" + *decoded.detectedLanguage + ">";
  if (decoded.text.empty()) return std::nullopt;
  return decoded.text;
}

}  // namespace sonveil
