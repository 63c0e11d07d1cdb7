#include "sonveil/tts/luxtts/luxtts_synthesizer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/number_format.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/common/styletts2_noise_source.h"
#include "sonveil/tts/luxtts/luxtts_constants.h"
#include "sonveil/tts/luxtts/luxtts_error.h"
#include "sonveil/tts/luxtts/luxtts_mel_extractor.h"
#include "sonveil/tts/luxtts/luxtts_model_store.h"
#include "sonveil/tts/luxtts/luxtts_solver.h"

namespace sonveil {
namespace {

namespace C = LuxTtsConstants;
using coreml::DataType;
using coreml::MLMultiArray;

void checkLuxTtsRequest(const std::vector<int64_t>& promptTokenIds, const std::vector<int64_t>& textTokenIds,
                        const std::vector<float>& promptAudio24k, float speed) {
  if (promptTokenIds.empty()) throw LuxTtsError::tokenizerFailed("prompt produced no tokens");
  if (textTokenIds.empty()) throw LuxTtsError::tokenizerFailed("text produced no tokens");
  if (promptAudio24k.empty()) throw LuxTtsError::invalidPromptAudio("no samples");
  if (!(speed > 0)) {
    throw LuxTtsError::invalidPromptAudio("speed must be > 0 (got " + platform::formatShortest(speed) + ")");
  }
}

struct LuxTtsLevelledPrompt {
  std::vector<float> samples;
  float rms = 0;
  bool quiet = false;  // raised to the target loudness
};

// Only the first 5 s condition the model, and only they set the loudness.
LuxTtsLevelledPrompt luxTtsLevelledPrompt(const std::vector<float>& promptAudio24k) {
  const size_t promptCount = std::min(promptAudio24k.size(), static_cast<size_t>(C::maxPromptSamples));
  LuxTtsLevelledPrompt prompt;
  prompt.samples.assign(promptAudio24k.begin(), promptAudio24k.begin() + static_cast<std::ptrdiff_t>(promptCount));
  double squares = 0;
  for (float s : prompt.samples) squares += static_cast<double>(s) * s;
  prompt.rms = static_cast<float>(std::sqrt(squares / static_cast<double>(prompt.samples.size())));
  if (!(prompt.rms > 0)) throw LuxTtsError::invalidPromptAudio("prompt audio is silent");
  prompt.quiet = prompt.rms < C::targetRms;
  if (prompt.quiet) {
    const float gain = C::targetRms / prompt.rms;
    for (float& s : prompt.samples) s *= gain;
  }
  return prompt;
}

// The smallest vocoder bucket that holds the generated frames.
int64_t luxTtsVocoderBucket(int64_t generated) {
  for (int64_t b : C::vocoderBuckets()) {
    if (b >= generated) return b;
  }
  const auto& buckets = C::vocoderBuckets();
  throw LuxTtsError::inputTooLong("generated frames " + std::to_string(generated) +
                                  " exceed the largest vocoder bucket (" +
                                  std::to_string(*std::max_element(buckets.begin(), buckets.end())) + ")");
}

// Anchored Euler step: blend the predicted start and end points at the next time; the last
// step goes straight to the end point.
void luxTtsEulerStep(std::vector<float>& x, const std::vector<float>& v, float t, float tNext, bool last) {
  const float toEnd = 1.0f - t;
  if (!last) {
    const float keep = 1.0f - tNext;
    for (size_t k = 0; k < x.size(); ++k) {
      const float x1 = x[k] + toEnd * v[k];
      const float x0 = x[k] - t * v[k];
      x[k] = keep * x0 + tNext * x1;
    }
  } else {
    for (size_t k = 0; k < x.size(); ++k) x[k] += toEnd * v[k];
  }
}

}  // namespace

LuxTtsSynthesizer::LuxTtsSynthesizer(std::shared_ptr<LuxTtsModelStore> store) : store_(std::move(store)) {}

coreml::MLMultiArrayPtr LuxTtsSynthesizer::makeArray(const MLMultiArray::Shape& shape, DataType type) {
  try {
    return MLMultiArray::make(shape, type);
  } catch (const std::exception& e) {
    throw LuxTtsError::inferenceFailed("allocation", platform::describe(e));
  }
}

coreml::MLMultiArrayPtr LuxTtsSynthesizer::predict(const std::string& stage, const coreml::MLModel& model,
                                                   const Inputs& inputs, const std::string& output,
                                                   const std::string& missing,
                                                   const platform::CancellationToken& cancel) const {
  std::shared_ptr<coreml::MLDictionaryFeatureProvider> result;
  try {
    result = predictNamed(model, inputs, cancel);
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    throw LuxTtsError::inferenceFailed(stage, platform::describe(e));
  }
  auto array = result ? result->multiArray(output) : nullptr;
  if (!array) throw LuxTtsError::inferenceFailed(stage, missing);
  return array;
}

void LuxTtsSynthesizer::copyRows(const MLMultiArray& from, float* into, int64_t rowCount, int64_t rowLength,
                                 const std::string& stage) {
  const auto& shape = from.shape();
  const auto& strides = from.strides();
  const size_t axes = shape.size();
  if (from.dataType() != DataType::Float32 || axes < 2 || strides[axes - 1] != 1 || shape[axes - 1] < rowLength ||
      shape[axes - 2] < rowCount) {
    throw LuxTtsError::inferenceFailed(
        stage, "unexpected output layout: shape " + shapeText(shape) + " strides " + shapeText(strides) + " dtype " +
                   std::to_string(coreml::dataTypeCode(from.dataType())) + " for " + std::to_string(rowCount) +
                   "\u00D7" + std::to_string(rowLength) + " read");
  }
  const float* source = from.data<float>();
  const int64_t rowStride = strides[axes - 2];
  for (int64_t r = 0; r < rowCount; ++r) {
    std::copy_n(source + r * rowStride, rowLength, into + r * rowLength);
  }
}

LuxTtsSynthesisResult LuxTtsSynthesizer::synthesize(const std::vector<int64_t>& promptTokenIds,
                                                    const std::vector<int64_t>& textTokenIds,
                                                    const std::vector<float>& promptAudio24k, float speed,
                                                    uint64_t seed, const platform::CancellationToken& cancel) const {
  checkLuxTtsRequest(promptTokenIds, textTokenIds, promptAudio24k, speed);
  const LuxTtsLevelledPrompt prompt = luxTtsLevelledPrompt(promptAudio24k);

  const auto mel = LuxTtsMelExtractor().extract(prompt.samples);
  const auto p = static_cast<int64_t>(mel.size());
  if (p == 0) throw LuxTtsError::invalidPromptAudio("prompt too short for one mel frame");

  std::vector<int64_t> ids(promptTokenIds);
  ids.insert(ids.end(), textTokenIds.begin(), textTokenIds.end());
  const auto count = static_cast<int64_t>(ids.size());
  if (count >= C::maxTokens) {
    throw LuxTtsError::inputTooLong("prompt + text tokens " + std::to_string(count) + " + pad slot > " +
                                    std::to_string(C::maxTokens));
  }
  const int64_t length =
      LuxTtsSolver::featuresLength(p, static_cast<int64_t>(promptTokenIds.size()),
                                   static_cast<int64_t>(textTokenIds.size()), static_cast<double>(speed));
  if (length > C::maxFrames) {
    throw LuxTtsError::inputTooLong("features length " + std::to_string(length) + " > " + std::to_string(C::maxFrames) +
                                    " frames (shorter text or shorter prompt required)");
  }
  const int64_t generated = length - p;
  if (generated < 2) {
    throw LuxTtsError::tokenizerFailed("estimated only " + std::to_string(generated) +
                                       " generated frames \u2014 text too short");
  }
  const int64_t bucket = luxTtsVocoderBucket(generated);

  const std::vector<float> embeds = encodeText(ids, cancel);
  const std::vector<float> x = solveFeatures(embeds, mel, count, length, seed, cancel);
  std::vector<float> samples = vocode(x, p, generated, bucket, cancel);
  const auto n = static_cast<int64_t>(samples.size());

  const float outputGain = prompt.rms / C::targetRms;
  for (float& s : samples) {
    s = std::clamp(s, -1.0f, 1.0f);
    if (prompt.quiet) s *= outputGain;
  }
  logger_.info("LuxTTS synth: prompt " + std::to_string(p) + " frames, generated " + std::to_string(generated) +
               " frames (bucket " + std::to_string(bucket) + "), " + std::to_string(n) + " samples @48kHz");

  LuxTtsSynthesisResult result;
  result.samples = std::move(samples);
  result.sampleRate = C::outputSampleRate;
  result.promptFrames = p;
  result.generatedFrames = generated;
  result.featuresLength = length;
  return result;
}

// Text encoder: the tokens, then the pad slot's row; count + 1 rows of featDim values.
std::vector<float> LuxTtsSynthesizer::encodeText(const std::vector<int64_t>& ids,
                                                 const platform::CancellationToken& cancel) const {
  const auto count = static_cast<int64_t>(ids.size());
  const int64_t dim = C::featDim;
  auto tokens = makeArray({1, C::maxTokens}, DataType::Int32);
  auto tokenMask = makeArray({1, C::maxTokens}, DataType::Float32);
  for (int64_t i = 0; i < C::maxTokens; ++i) {
    if (i < count) {
      tokens->data<int32_t>()[i] = static_cast<int32_t>(ids[static_cast<size_t>(i)]);
    } else {
      tokenMask->data<float>()[i] = 1.0f;
    }
  }
  const auto embedsArray = predict("TextEncoder", *store_->textEncoder(),
                                   {{"tokens", tokens}, {"padding_mask", tokenMask}}, "token_embeds",
                                   "no token_embeds", cancel);
  std::vector<float> embeds(static_cast<size_t>((count + 1) * dim));
  copyRows(*embedsArray, embeds.data(), count + 1, dim, "TextEncoder");
  return embeds;
}

// Decoder conditions: each frame's token embedding, the scaled prompt frames, the frame mask.
LuxTtsSynthesizer::Inputs LuxTtsSynthesizer::decoderConditions(const std::vector<float>& embeds,
                                                               const std::vector<std::vector<float>>& mel,
                                                               int64_t count, int64_t length) {
  const int64_t dim = C::featDim;
  const auto p = static_cast<int64_t>(mel.size());
  const auto index = LuxTtsSolver::tokensIndex(count, length);
  auto textCondition = makeArray({1, C::maxFrames, dim}, DataType::Float32);
  auto speechCondition = makeArray({1, C::maxFrames, dim}, DataType::Float32);
  auto frameMask = makeArray({1, C::maxFrames}, DataType::Float32);
  float* text = textCondition->data<float>();
  for (int64_t i = 0; i < length; ++i) {
    std::copy_n(embeds.data() + index[static_cast<size_t>(i)] * dim, dim, text + i * dim);
  }
  float* speech = speechCondition->data<float>();
  for (int64_t i = 0; i < p; ++i) {
    const auto& frame = mel[static_cast<size_t>(i)];
    for (int64_t j = 0; j < dim; ++j) speech[i * dim + j] = frame[static_cast<size_t>(j)] * C::featScale;
  }
  std::fill(frameMask->data<float>() + length, frameMask->data<float>() + C::maxFrames, 1.0f);
  return {{"text_condition", textCondition}, {"speech_condition", speechCondition}, {"padding_mask", frameMask}};
}

// Flow matching from seeded noise to the features: length rows of featDim values.
std::vector<float> LuxTtsSynthesizer::solveFeatures(const std::vector<float>& embeds,
                                                    const std::vector<std::vector<float>>& mel, int64_t count,
                                                    int64_t length, uint64_t seed,
                                                    const platform::CancellationToken& cancel) const {
  const int64_t dim = C::featDim;
  Inputs decoderInputs = decoderConditions(embeds, mel, count, length);
  const size_t values = static_cast<size_t>(length * dim);
  StyleTTS2NoiseSource noise(seed);
  std::vector<float> x = noise.nextGaussianArray(length * dim);
  auto guidance = makeArray({1}, DataType::Float32);
  guidance->data<float>()[0] = C::guidanceScale;
  auto time = makeArray({1}, DataType::Float32);
  auto state = makeArray({1, C::maxFrames, dim}, DataType::Float32);
  decoderInputs.emplace("t", time);
  decoderInputs.emplace("x", state);
  decoderInputs.emplace("guidance_scale", guidance);

  const auto grid = LuxTtsSolver::timeSteps(C::numSteps, C::tShift);
  const auto decoder = store_->fmDecoder();
  std::vector<float> v(values);
  for (int64_t step = 0; step < C::numSteps; ++step) {
    const auto t = static_cast<float>(grid[static_cast<size_t>(step)]);
    const auto tNext = static_cast<float>(grid[static_cast<size_t>(step + 1)]);
    time->data<float>()[0] = t;
    std::copy(x.begin(), x.end(), state->data<float>());
    const std::string stage = "FmDecoder step " + std::to_string(step);
    const auto velocity = predict(stage, *decoder, decoderInputs, "v", "no v output", cancel);
    copyRows(*velocity, v.data(), length, dim, stage);
    luxTtsEulerStep(x, v, t, tNext, step + 1 >= C::numSteps);
  }
  return x;
}

// Vocoder input: generated frames band-major, scaled back up (1 / featScale), padded with the
// log of the mel floor. Returns the 48 kHz samples, unclamped.
std::vector<float> LuxTtsSynthesizer::vocode(const std::vector<float>& x, int64_t p, int64_t generated,
                                             int64_t bucket, const platform::CancellationToken& cancel) const {
  const int64_t dim = C::featDim;
  auto vocoderMel = makeArray({1, C::nMels, bucket}, DataType::Float32);
  float* melIn = vocoderMel->data<float>();
  for (int64_t b = 0; b < C::nMels; ++b) {
    float* row = melIn + b * bucket;
    for (int64_t j = 0; j < generated; ++j) row[j] = x[static_cast<size_t>((p + j) * dim + b)] * 10.0f;
    std::fill(row + generated, row + bucket, C::logMelFloorLog);
  }
  const std::string vocoderStage = "Vocoder" + std::to_string(bucket);
  const auto vocoder = store_->vocoder(bucket);
  const auto audio = predict(vocoderStage, *vocoder, {{"mel", vocoderMel}}, "audio", "no audio output", cancel);
  const int64_t available = audio->shape().empty() ? 0 : audio->shape().back();
  const int64_t n = std::min(available, (generated - 1) * C::hop48k);
  std::vector<float> samples(static_cast<size_t>(std::max<int64_t>(n, 0)));
  copyRows(*audio, samples.data(), 1, n, vocoderStage);
  return samples;
}

}  // namespace sonveil
