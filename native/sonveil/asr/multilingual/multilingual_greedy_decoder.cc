#include "sonveil/asr/multilingual/multilingual_greedy_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/base/number_format.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/nemotron/max_logit_index.h"
#include "sonveil/asr/nemotron/nemotron_bias_log.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

using Arrays = MultilingualFrameArrays;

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

const MultilingualGreedyDecoder::StepMessages MultilingualGreedyDecoder::perFrameMessages{
    "B3+B1 fused decoder_joint_noencproj failed", "Triple-fused decoder_joint_argmax failed", "Fused decoder_joint failed",
    "Decoder failed", "Joint failed", true};
const MultilingualGreedyDecoder::StepMessages MultilingualGreedyDecoder::drainMessages{
    "Drain B3+B1 failed", "Drain B2 failed", "Drain B1 failed", "Drain decoder failed", "Drain joint failed", false};

MultilingualGreedyDecoder::MultilingualGreedyDecoder(Context context, MultilingualDecoderState state)
    : context_(context), state_(std::move(state)) {}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> MultilingualGreedyDecoder::predict(
    const std::string& name, const MultilingualModel& model, std::map<std::string, MLFeatureValue> inputs,
    bool reusableOptions, const platform::CancellationToken& cancel) const {
  return multilingual::predict(context_.observer, name, *model, std::move(inputs),
                               reusableOptions ? model.options : std::nullopt, cancel);
}

// MARK: - Per-frame paths

MLMultiArrayPtr MultilingualGreedyDecoder::encoderStepOf(const MLMultiArray& encoded, int64_t frame) {
  MLMultiArrayPtr& buffer = context_.buffers.encoderStep;
  if (!buffer) return Arrays::extractEncoderStep(encoded, frame);
  Arrays::fillEncoderStep(*buffer, encoded, frame);
  return buffer;
}

MLMultiArrayPtr MultilingualGreedyDecoder::projectionStepOf(const MLMultiArrayPtr& encoderProj, int64_t frame) {
  // Only the B3+B1 model takes a projected frame.
  if (!encoderProj || !context_.models.decoderJointNoEncProj) return nullptr;
  MLMultiArrayPtr& buffer = context_.buffers.encoderProjStep;
  if (!buffer) return Arrays::extractEncoderProjStep(*encoderProj, frame);
  Arrays::fillEncoderProjStep(*buffer, *encoderProj, frame);
  return buffer;
}

MultilingualGreedyDecoder::SymbolStep MultilingualGreedyDecoder::runSymbolStep(
    const MLMultiArrayPtr& encoderStep, const MLMultiArrayPtr& projStep, bool freshTokenArrays,
    const StepMessages& messages, const platform::CancellationToken& cancel) {
  const MultilingualModelSet& models = context_.models;
  const MultilingualStepBuffers& buffers = context_.buffers;
  MLMultiArrayPtr token;
  if (buffers.tokenInput && !freshTokenArrays) {
    token = buffers.tokenInput;
    token->data<int32_t>()[0] = state_.token;
  } else {
    token = multilingual::int32Array({1, 1}, state_.token);
  }
  const MLMultiArrayPtr tokenLength =
      buffers.tokenLength && !freshTokenArrays ? buffers.tokenLength : multilingual::int32Array({1}, 1);
  std::map<std::string, MLFeatureValue> inputs{{"token", MLFeatureValue(token)},
                                               {"token_length", MLFeatureValue(tokenLength)},
                                               {"h_in", MLFeatureValue(state_.h)},
                                               {"c_in", MLFeatureValue(state_.c)}};
  SymbolStep step;
  if (models.decoderJointNoEncProj && projStep) {
    inputs["encoder_proj"] = MLFeatureValue(projStep);
    const auto output = predict("decoder_joint_noencproj", models.decoderJointNoEncProj, std::move(inputs), true, cancel);
    const MLMultiArrayPtr logits = output->multiArray("logits");
    step = {0, output->multiArray("h_out"), output->multiArray("c_out")};
    if (!logits || !step.h || !step.c) throw ASRError::processingFailed(messages.b3);
    step.token = selectToken(*logits);
  } else if (models.decoderJointArgmax && !biasPrefersLogits()) {
    inputs["encoder"] = MLFeatureValue(encoderStep);
    const auto output = predict("decoder_joint_argmax", models.decoderJointArgmax, std::move(inputs), true, cancel);
    const MLMultiArrayPtr tokenId = output->multiArray("token_id");
    step = {0, output->multiArray("h_out"), output->multiArray("c_out")};
    const std::optional<int64_t> chosen = tokenId ? argmaxToken(*tokenId) : std::nullopt;
    if (!chosen || !step.h || !step.c) throw ASRError::processingFailed(messages.b2);
    step.token = *chosen;
  } else if (models.decoderJoint) {
    inputs["encoder"] = MLFeatureValue(encoderStep);
    const auto output = predict("decoder_joint", models.decoderJoint, std::move(inputs), true, cancel);
    const MLMultiArrayPtr logits = output->multiArray("logits");
    step = {0, output->multiArray("h_out"), output->multiArray("c_out")};
    if (!logits || !step.h || !step.c) throw ASRError::processingFailed(messages.b1);
    step.token = selectToken(*logits);
  } else if (models.hasBarePath()) {
    const auto decoded = predict("decoder", models.decoder, std::move(inputs), messages.reusableBareOptions, cancel);
    const MLMultiArrayPtr decoderOut = decoded->multiArray("decoder_out");
    step = {0, decoded->multiArray("h_out"), decoded->multiArray("c_out")};
    if (!decoderOut || !step.h || !step.c) throw ASRError::processingFailed(messages.decoder);
    const auto joint = predict("joint", models.joint,
                               {{"encoder", MLFeatureValue(encoderStep)},
                                {"decoder", MLFeatureValue(Arrays::sliceDecoderOutput(*decoderOut))}},
                               messages.reusableBareOptions, cancel);
    const MLMultiArrayPtr logits = joint->multiArray("logits");
    if (!logits) throw ASRError::processingFailed(messages.joint);
    step.token = selectToken(*logits);
  } else {
    throw ASRError::processingFailed("No decode path: need a fused decoder_joint (B1/B3/B2) or bare decoder+joint");
  }
  return step;
}

void MultilingualGreedyDecoder::drainFrame(int64_t frame, const MLMultiArrayPtr& encoderStep,
                                           const MLMultiArrayPtr& projStep, int limit, bool freshTokenArrays,
                                           const StepMessages& messages, const platform::CancellationToken& cancel) {
  for (int n = 0; n < limit; ++n) {
    SymbolStep step = runSymbolStep(encoderStep, projStep, freshTokenArrays, messages, cancel);
    if (step.token == context_.blank) break;
    emit(step.token, frame, std::move(step.h), std::move(step.c));
  }
}

void MultilingualGreedyDecoder::decodeFrames(const MLMultiArray& encoded, const MLMultiArrayPtr& encoderProj,
                                             const platform::CancellationToken& cancel) {
  const int64_t frames = encoded.shape()[2];
  const bool freshTokenArrays = MultilingualEnvironment::isSet("SONVEIL_DISABLE_TOKEN_PREALLOC");
  for (int64_t t = 0; t < frames; ++t) {
    const MLMultiArrayPtr encoderStep = encoderStepOf(encoded, t);
    const MLMultiArrayPtr projStep = projectionStepOf(encoderProj, t);
    drainFrame(t, encoderStep, projStep, kMaxSymbolsPerFrame, freshTokenArrays, perFrameMessages, cancel);
  }
}

void MultilingualGreedyDecoder::emit(int64_t token, int64_t frame, MLMultiArrayPtr h, MLMultiArrayPtr c) {
  emissions_.push_back({token, frame});
  if (context_.bias) context_.bias->observe(token);
  state_.token = static_cast<int32_t>(token);
  state_.h = std::move(h);
  state_.c = std::move(c);
}

// MARK: - Speculative path

MultilingualGreedyDecoder::SymbolStep MultilingualGreedyDecoder::speculativeDecoderStep(
    MLMultiArrayPtr& slice, const platform::CancellationToken& cancel) {
  const MultilingualStepBuffers& buffers = context_.buffers;
  MLMultiArrayPtr token = buffers.tokenInput ? buffers.tokenInput : multilingual::int32Array({1, 1}, state_.token);
  token->data<int32_t>()[0] = state_.token;
  const MLMultiArrayPtr tokenLength = buffers.tokenLength ? buffers.tokenLength : multilingual::int32Array({1}, 1);
  const auto decoded = predict("decoder", context_.models.decoder,
                               {{"token", MLFeatureValue(token)},
                                {"token_length", MLFeatureValue(tokenLength)},
                                {"h_in", MLFeatureValue(state_.h)},
                                {"c_in", MLFeatureValue(state_.c)}},
                               true, cancel);
  const MLMultiArrayPtr decoderOut = decoded->multiArray("decoder_out");
  SymbolStep step{0, decoded->multiArray("h_out"), decoded->multiArray("c_out")};
  if (!decoderOut || !step.h || !step.c) throw ASRError::processingFailed("Speculative decoder failed");
  slice = Arrays::sliceDecoderOutput(*decoderOut);
  return step;
}

void MultilingualGreedyDecoder::fillProjectionWindow(const MLMultiArray& encoderProj, int64_t t, int64_t w) {
  const int64_t frameStride = encoderProj.strides()[1];
  const int64_t channelStride = encoderProj.strides()[2];
  float* rows = context_.buffers.projectionWindow->data<float>();
  const bool contiguousFloats = encoderProj.dataType() == DataType::Float32 && channelStride == 1;
  for (int64_t i = 0; i < context_.models.batchedK; ++i) {
    float* out = rows + i * projectionWidth;
    if (i >= w) {
      std::fill_n(out, projectionWidth, 0.0f);
      continue;
    }
    const int64_t base = (t + i) * frameStride;
    if (contiguousFloats) {
      std::copy_n(encoderProj.data<float>() + base, projectionWidth, out);
      continue;
    }
    for (int64_t j = 0; j < projectionWidth; ++j) out[j] = Arrays::storedFloat(encoderProj, base + j * channelStride);
  }
}

void MultilingualGreedyDecoder::decodeSpeculative(const MLMultiArray& encoded, const MLMultiArrayPtr& projection,
                                                  int64_t frames, const platform::CancellationToken& cancel) {
  const int64_t k = context_.models.batchedK;
  const int64_t blank = context_.blank;
  MultilingualStatistics& stats = context_.stats;
  const MLMultiArray& encoderProj = *projection;
  MLMultiArrayPtr& window = context_.buffers.projectionWindow;
  if (!window || window->shape()[1] != k) window = MLMultiArray::make({1, k, projectionWidth}, DataType::Float32);
  Arrays::requireProjection(encoderProj, frames);

  int64_t t = 0;
  while (t < frames) {
    const int64_t w = std::min(frames - t, k);
    MLMultiArrayPtr slice;
    SymbolStep decoded = speculativeDecoderStep(slice, cancel);
    fillProjectionWindow(encoderProj, t, w);
    const auto scored = predict("joint_noencproj_batched", context_.models.jointNoEncProjBatched,
                                {{"encoder_proj", MLFeatureValue(window)}, {"decoder", MLFeatureValue(slice)}}, true,
                                cancel);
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
    stats.specWindowsTotal += 1;
    if (hitRow < 0) {
      stats.specWindowsAllBlank += 1;
      t += w;
      continue;
    }
    stats.specWindowsHitNonBlank += 1;
    const int64_t f = t + hitRow;
    emit(hitToken, f, std::move(decoded.h), std::move(decoded.c));
    // The rest of the hit frame, per frame: nine more tokens at most.
    const MLMultiArrayPtr encoderStep = encoderStepOf(encoded, f);
    const MLMultiArrayPtr projStep = projectionStepOf(projection, f);
    drainFrame(f, encoderStep, projStep, kMaxSymbolsPerFrame - 1, false, drainMessages, cancel);
    t = f + 1;
  }
}

// MARK: - Token choice and the vocabulary bias

bool MultilingualGreedyDecoder::biasPrefersLogits() const {
  return context_.bias && (context_.models.decoderJoint || context_.models.hasBarePath());
}

int64_t MultilingualGreedyDecoder::selectToken(const MLMultiArray& logits) {
  const int64_t plain = maxLogitIndex(logits);
  if (!context_.bias) return plain;
  const bool raw = logits.dataType() == DataType::Float32 && logits.isContiguous();
  const float* values = raw ? logits.data<float>() : nullptr;
  return biasedChoice(plain, logits.count(), [&](int64_t i) {
    return raw ? values[i] : static_cast<float>(logits.value(i));
  });
}

int64_t MultilingualGreedyDecoder::windowRowChoice(const MLMultiArray& logits, int64_t row) {
  const int64_t plain = Arrays::windowRowArgmax(logits, row, context_.blank);
  const auto& strides = logits.strides();
  return biasedChoice(plain, logits.shape()[3],
                      [&](int64_t v) { return Arrays::storedFloat(logits, row * strides[1] + v * strides[3]); });
}

int64_t MultilingualGreedyDecoder::biasedChoice(int64_t plain, int64_t classes,
                                                const std::function<float(int64_t)>& logitAt) {
  if (!context_.bias || plain < 0 || plain >= classes) return plain;
  const std::vector<NemotronVocabularyBias::Candidate>& candidates = context_.bias->candidates();
  if (candidates.empty()) return plain;
  int64_t best = plain;
  float bestScore = logitAt(plain);
  for (const NemotronVocabularyBias::Candidate& candidate : candidates) {
    if (candidate.tokenId < 0 || candidate.tokenId >= classes) continue;
    const float score = candidate.boost + logitAt(candidate.tokenId);
    if (bestScore < score) {
      bestScore = score;
      best = candidate.tokenId;
    }
  }
  if (best != plain) traceBiasFlip(plain, best, logitAt(plain), logitAt(best));
  return best;
}

std::string MultilingualGreedyDecoder::biasFlipLine(const std::string& plainPiece, float plainLogit,
                                                    const std::string& pickedPiece, float pickedLogit) {
  return "bias-flip: '" + plainPiece + "'(" + platform::formatShortest(plainLogit) + ") -> '" + pickedPiece + "'(" +
         platform::formatShortest(pickedLogit) + ")";
}

void MultilingualGreedyDecoder::traceBiasFlip(int64_t plain, int64_t picked, float plainLogit, float pickedLogit) const {
  if (!nemotronBiasLogEnabled()) return;
  const std::shared_ptr<const NemotronMultilingualTokenizer>& tokenizer = context_.models.tokenizer;
  auto pieceOf = [&](int64_t id) -> std::string {
    const std::optional<std::string> piece = tokenizer ? tokenizer->rawToken(id) : std::nullopt;
    return piece.value_or("?");
  };
  const std::string plainPiece = plain == context_.blank ? "<blank>" : pieceOf(plain);
  const std::string line = biasFlipLine(plainPiece, plainLogit, pieceOf(picked), pickedLogit) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace sonveil
