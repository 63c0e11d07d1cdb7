#include "sonveil/tts/styletts2/styletts2_synthesizer.h"

#include <algorithm>

#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/common/styletts2_noise_source.h"
#include "sonveil/tts/styletts2/styletts2_constants.h"
#include "sonveil/tts/styletts2/styletts2_error.h"
#include "sonveil/tts/styletts2/styletts2_glue_ops.h"
#include "sonveil/tts/styletts2/styletts2_model_store.h"

namespace sonveil {
namespace {

namespace C = StyleTTS2Constants;
namespace G = StyleTTS2GlueOps;
using MA = StyleTTS2MultiArray;
using Values = std::vector<float>;

// The channel count of a [channels, n] output; anything but a positive multiple of n is refused.
int channelsOf(const Values& values, int n, const std::string& stage, const std::string& layout) {
  if (n <= 0 || values.empty() || values.size() % static_cast<size_t>(n) != 0) {
    throw StyleTTS2Error::invalidTensorShape(stage, layout, std::to_string(values.size()) + " values");
  }
  return static_cast<int>(values.size() / static_cast<size_t>(n));
}

void requireOutputSize(const Values& values, size_t count, const std::string& stage, const std::string& layout) {
  if (values.size() != count) {
    throw StyleTTS2Error::invalidTensorShape(stage, layout, std::to_string(values.size()) + " values");
  }
}

}  // namespace

StyleTTS2Synthesizer::StyleTTS2Synthesizer(std::shared_ptr<StyleTTS2ModelStore> store) : store_(std::move(store)) {}

StyleTTS2Synthesizer::Outputs StyleTTS2Synthesizer::run(const coreml::MLModel& model, const Inputs& inputs,
                                                        const std::string& stage, size_t count,
                                                        const platform::CancellationToken& cancel) const {
  if (observer_) observer_(stage, inputs);
  const coreml::MLDictionaryFeatureProvider provider = namedFeatures(inputs);
  coreml::MLPredictionOptions options;
  options.cancellation = cancel;
  std::shared_ptr<coreml::MLDictionaryFeatureProvider> result;
  try {
    result = model.prediction(provider, options);
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    throw StyleTTS2Error::inferenceFailed(stage, platform::describe(e));
  }
  const auto& described = model.modelDescription().outputs;
  if (count == 1) {
    auto array = described.empty() ? nullptr : result->multiArray(described.front().name);
    if (!array) throw StyleTTS2Error::inferenceFailed(stage, "no output value");
    return {array};
  }
  std::vector<std::string> names;
  for (const auto& output : described) names.push_back(output.name);
  std::sort(names.begin(), names.end());
  if (names.size() != count) {
    throw StyleTTS2Error::inferenceFailed(
        stage, "expected " + std::to_string(count) + " outputs, got " + std::to_string(names.size()));
  }
  Outputs outputs;
  for (const auto& name : names) {
    auto array = result->multiArray(name);
    if (!array) throw StyleTTS2Error::inferenceFailed(stage, "missing output value(s)");
    outputs.push_back(array);
  }
  return outputs;
}

std::vector<float> StyleTTS2Synthesizer::synthesize(const std::vector<int32_t>& tokenIds,
                                                    const std::vector<float>& referenceMel, int referenceMelFrames,
                                                    float alpha, float beta, uint64_t noiseSeed,
                                                    const platform::CancellationToken& cancel) const {
  // The channel counts below divide by the token count.
  if (tokenIds.empty()) throw StyleTTS2Error::inferenceFailed("text_encoder", "empty token list");
  const int realN = static_cast<int>(tokenIds.size());
  const int paddedT = realN > C::defaultBertTokens ? StyleTTS2ModelStore::resolveBucket(realN) : C::defaultBertTokens;
  const int64_t n = realN;
  const int64_t t = paddedT;

  // Text encoder at the real length.
  const Values tEn = denseFloats(*run(*store_->textEncoder(), {
      {"tokens", MA::makeInt32(tokenIds, {1, n})},
      {"input_lengths", MA::makeInt32({realN}, {1})},
      {"text_mask", MA::makeFloat32(Values(tokenIds.size(), 0.0f), {1, n})},
  }, "text_encoder", 1, cancel)[0]);
  const int tEnChannels = channelsOf(tEn, realN, "text_encoder", "[C, " + std::to_string(realN) + "]");

  // Bert at the padded length; the mask marks the real tokens.
  std::vector<int32_t> padded(tokenIds);
  padded.resize(static_cast<size_t>(paddedT), 0);
  std::vector<int32_t> mask(static_cast<size_t>(paddedT), 0);
  std::fill(mask.begin(), mask.begin() + realN, 1);
  const auto bertOut = run(*store_->bert(realN, cancel), {
      {"tokens", MA::makeInt32(padded, {1, t})},
      {"attention_mask", MA::makeInt32(mask, {1, t})},
  }, "bert", 2, cancel);
  const Values bertDur = denseFloats(*bertOut[0]);
  const int bertDurChannels = channelsOf(bertDur, paddedT, "bert", "[" + std::to_string(paddedT) + ", C]");
  const auto dEnShape = bertOut[1]->shape();
  if (dEnShape.size() != 3 || dEnShape[2] != paddedT || dEnShape[1] < 1) {
    throw StyleTTS2Error::invalidTensorShape("bert.d_en", "[1, C, " + std::to_string(paddedT) + "]",
                                             shapeText(dEnShape));
  }
  const Values dEnFull = denseFloats(*bertOut[1]);
  const int64_t dEnChannels = dEnShape[1];
  if (static_cast<int64_t>(dEnFull.size()) != dEnShape[0] * dEnChannels * paddedT) {
    throw StyleTTS2Error::invalidTensorShape("bert.d_en", "[1, C, " + std::to_string(paddedT) + "]",
                                             shapeText(dEnShape));
  }
  Values dEn;
  dEn.reserve(static_cast<size_t>(dEnChannels * realN));
  for (int64_t c = 0; c < dEnChannels; ++c) {
    const auto row = dEnFull.begin() + c * paddedT;
    dEn.insert(dEn.end(), row, row + realN);
  }

  // Reference style.
  const Values refS = denseFloats(*run(*store_->refEncoder(), {
      {"mel", MA::makeFloat32(referenceMel, {1, 1, C::melNMels, referenceMelFrames})},
  }, "ref_encoder", 1, cancel)[0]);
  requireOutputSize(refS, C::styleDim, "ref_encoder", "[1, 256]");

  // Diffusion sampler with seeded noise: "noise_init" first, then the four auxiliary slots.
  StyleTTS2NoiseSource noise(noiseSeed);
  const Values noiseInit = noise.nextGaussianArray(C::styleDim);
  const Values noisesAux = noise.nextGaussianArray(4 * C::styleDim);
  const Values sPred = denseFloats(*run(*store_->sampler(realN, cancel), {
      {"noise_init", MA::makeFloat32(noiseInit, {1, 1, C::styleDim})},
      {"noises_aux", MA::makeFloat32(noisesAux, {4, 1, 1, C::styleDim})},
      {"embedding", MA::makeFloat32(bertDur, {1, t, bertDurChannels})},
      {"features", MA::makeFloat32(refS, {1, static_cast<int64_t>(refS.size())})},
  }, "fused_diffusion_sampler", 1, cancel)[0]);
  requireOutputSize(sPred, C::styleDim, "fused_diffusion_sampler", "[1, 256]");

  const auto style = G::blendStyle(sPred, refS, alpha, beta);
  const int64_t half = static_cast<int64_t>(style.s128.size());

  // Durations and the token-to-frame alignment.
  const auto durationOut = run(*store_->durationPredictor(), {
      {"d_en", MA::makeFloat32(dEn, {1, dEnChannels, n})},
      {"s", MA::makeFloat32(style.s128, {1, half})},
      {"text_mask", MA::makeFloat32(Values(tokenIds.size(), 0.0f), {1, n})},
  }, "duration_predictor", 2, cancel);
  const Values d = denseFloats(*durationOut[0]);
  const int dChannels = channelsOf(d, realN, "duration_predictor", "[" + std::to_string(realN) + ", C]");
  const auto durations = G::roundDurations(*durationOut[1]);
  if (static_cast<int>(durations.size()) != realN) {
    throw StyleTTS2Error::invalidTensorShape("duration_logits", "[1, " + std::to_string(realN) + ", C]",
                                             shapeText(durationOut[1]->shape()));
  }
  const auto alignment = G::buildAlignmentMatrix(durations);
  const int frames = alignment.totalFrames;
  const int64_t f = frames;
  logger_.info("StyleTTS2 alignment: " + std::to_string(realN) + " tokens \u2192 " + std::to_string(frames) +
               " frames");

  Values en = G::matmulAligned(G::transposeLast2D(d, realN, dChannels), dChannels, realN, alignment.matrix, frames);
  Values asr = G::matmulAligned(tEn, tEnChannels, realN, alignment.matrix, frames);
  if (C::applyHifiganAsrShift) {
    en = G::hifiganShift(en, dChannels, frames);
    asr = G::hifiganShift(asr, tEnChannels, frames);
  }

  const auto f0Out = run(*store_->fusedF0nHarSource(), {
      {"en", MA::makeFloat32(en, {1, dChannels, f})},
      {"s", MA::makeFloat32(style.s128, {1, half})},
  }, "fused_f0n_har_source", 3, cancel);
  const Values f0 = denseFloats(*f0Out[0]);
  const Values noiseOut = denseFloats(*f0Out[1]);
  const Values har = denseFloats(*f0Out[2]);

  const int64_t refHalf = static_cast<int64_t>(style.ref128.size());
  const Values xPre = denseFloats(*run(*store_->decoderPre(), {
      {"asr", MA::makeFloat32(asr, {1, tEnChannels, f})},
      {"f0_pred", MA::makeFloat32(f0, {1, static_cast<int64_t>(f0.size())})},
      {"n_pred", MA::makeFloat32(noiseOut, {1, static_cast<int64_t>(noiseOut.size())})},
      {"ref", MA::makeFloat32(style.ref128, {1, refHalf})},
  }, "decoder_pre", 1, cancel)[0]);
  requireOutputSize(xPre, static_cast<size_t>(512 * 2 * f), "decoder_pre", "[1, 512, " + std::to_string(2 * f) + "]");

  Values wav = denseFloats(*run(*store_->decoderUpsample(), {
      {"x_pre", MA::makeFloat32(xPre, {1, 512, 2 * f})},
      {"ref", MA::makeFloat32(style.ref128, {1, refHalf})},
      {"har_source", MA::makeFloat32(har, {1, 1, static_cast<int64_t>(har.size())})},
  }, "decoder_upsample", 1, cancel)[0]);
  const size_t trim = static_cast<size_t>(C::tailTrimSamples);
  wav.resize(wav.size() > trim ? wav.size() - trim : 0);
  return wav;
}

}  // namespace sonveil
