#include "sonveil/tts/moravin/moravin_synthesizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/tts/common/paired_gaussian_source.h"
#include "sonveil/tts/moravin/moravin_error.h"
#include "sonveil/tts/moravin/moravin_model_store.h"

namespace sonveil {
namespace {

using Features = std::map<std::string, coreml::MLMultiArrayPtr>;

// The model inputs are sized here; a mismatch would be a fault of this file.
auto shapeMismatch(const char* input) {
  return [input](int64_t) { return MoravinError::inputProcessingFailed(std::string(input) + " does not fill its shape"); };
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const coreml::MLModel& model, const Features& inputs,
                                                             const platform::CancellationToken& cancel) {
  try {
    return predictNamed(model, inputs, cancel);
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    throw MoravinError::predictionFailed(platform::fullFormOf(e));
  }
}

// A named float output as floats, read in storage order.
std::vector<float> floats(const coreml::MLDictionaryFeatureProvider& provider, const std::string& name) {
  auto array = provider.multiArray(name);
  if (!array) throw MoravinError::predictionFailed("missing output '" + name + "'");
  if (array->dataType() == coreml::DataType::Int32) {
    throw MoravinError::predictionFailed("unsupported dtype for '" + name + "'");
  }
  return denseFloats(*array);
}

void requireAtLeast(const std::vector<float>& values, size_t count, const std::string& name) {
  if (values.size() < count) {
    throw MoravinError::predictionFailed("output '" + name + "' holds " + std::to_string(values.size()) +
                                         " values, expected at least " + std::to_string(count));
  }
}

}  // namespace

MoravinSynthesizer::MoravinSynthesizer(std::shared_ptr<MoravinModelStore> store, MoravinVariant variant)
    : store_(std::move(store)), variant_(variant) {}

void MoravinSynthesizer::edgeFade(std::vector<float>& samples) {
  const size_t n = samples.size();
  const size_t length = std::min<size_t>(120, n / 2);
  for (size_t i = 0; i < length; ++i) {
    const float gain = static_cast<float>(i) / static_cast<float>(length);
    samples[i] *= gain;
    samples[n - 1 - i] *= gain;
  }
}

std::vector<float> MoravinSynthesizer::synthesize(const std::vector<int32_t>& tokens, float noiseScale, float speed,
                                                  uint64_t noiseSeed, const platform::CancellationToken& cancel) const {
  constexpr int kTokens = MoravinConstants::encoderTokens;
  const size_t n = tokens.size();
  if (n < 1 || n > static_cast<size_t>(kTokens)) {
    throw MoravinError::inputProcessingFailed("token count " + std::to_string(n) + " out of range (1..." +
                                              std::to_string(kTokens) + ")");
  }
  std::vector<int32_t> padded(tokens);
  padded.resize(kTokens, 0);
  std::vector<float> mask(kTokens, 0.0f);
  std::fill(mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(n), 1.0f);

  const auto encoder = store_->encoder();
  const auto encoded = predict(*encoder, {
      {"tokens", checkedInt32Array(padded, {1, kTokens}, shapeMismatch("tokens"))},
      {"x_mask", checkedFloat32Array(mask, {1, 1, kTokens}, shapeMismatch("x_mask"))},
  }, cancel);
  const int channels = MoravinConstants::interChannels(variant_);
  const size_t priorCount = static_cast<size_t>(channels) * kTokens;
  const std::vector<float> mP = floats(*encoded, "m_p");
  const std::vector<float> logsP = floats(*encoded, "logs_p");
  const std::vector<float> logw = floats(*encoded, "logw");
  requireAtLeast(mP, priorCount, "m_p");
  requireAtLeast(logsP, priorCount, "logs_p");
  requireAtLeast(logw, n, "logw");

  // Frames per token. A duration that is not a finite number of frames (speed 0, a broken
  // output) is refused before it is turned into an integer.
  const float k = 1.0f / speed;
  std::vector<int64_t> durations(n);
  int64_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    const float frames = std::ceil(k * std::exp(logw[i]));
    if (!std::isfinite(frames) || frames > static_cast<float>(std::numeric_limits<int32_t>::max())) {
      throw MoravinError::inputProcessingFailed("duration of token " + std::to_string(i) + " is not a frame count (" +
                                                std::to_string(frames) + ")");
    }
    durations[i] = std::max<int64_t>(0, static_cast<int64_t>(frames));
    total += durations[i];
  }
  if (total < 1) throw MoravinError::inputProcessingFailed("predicted zero total duration");
  if (total > MoravinConstants::maxFrames) throw MoravinError::durationOverflow(total, MoravinConstants::maxFrames);
  const int frames = static_cast<int>(total);
  const auto [model, bucket] = store_->synthesizer(frames);

  // The latent, frame by frame and channel by channel from one seeded source.
  const size_t b = static_cast<size_t>(bucket);
  std::vector<float> z(static_cast<size_t>(channels) * b, 0.0f);
  std::vector<float> yMask(b, 0.0f);
  std::fill(yMask.begin(), yMask.begin() + frames, 1.0f);
  PairedGaussianSource noise(noiseSeed);
  size_t f = 0;
  for (size_t i = 0; i < n; ++i) {
    for (int64_t r = 0; r < durations[i]; ++r, ++f) {
      for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
        const float epsilon = noise.next();
        const size_t prior = c * kTokens + i;
        z[c * b + f] = mP[prior] + (epsilon * std::exp(logsP[prior])) * noiseScale;
      }
    }
  }

  const auto decoded = predict(*model, {
      {"z_p", checkedFloat32Array(z, {1, channels, bucket}, shapeMismatch("z_p"))},
      {"y_mask", checkedFloat32Array(yMask, {1, 1, bucket}, shapeMismatch("y_mask"))},
  }, cancel);
  std::vector<float> audio = floats(*decoded, "audio");
  audio.resize(std::min(audio.size(), static_cast<size_t>(frames) * MoravinConstants::hopLength));
  edgeFade(audio);
  for (float& s : audio) s = std::isnan(s) ? -1.0f : std::clamp(s, -1.0f, 1.0f);
  return audio;
}

}  // namespace sonveil
