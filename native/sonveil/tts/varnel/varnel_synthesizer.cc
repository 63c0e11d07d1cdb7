#include "sonveil/tts/varnel/varnel_synthesizer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "platform/base/number_format.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/tts/common/paired_gaussian_source.h"
#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/varnel/varnel_error.h"
#include "sonveil/tts/varnel/varnel_model_store.h"

namespace sonveil {
namespace {

using coreml::DataType;
using coreml::MLMultiArray;

coreml::MLMultiArrayPtr floatArray(const MLMultiArray::Shape& shape, const std::vector<float>& values) {
  auto array = MLMultiArray::make(shape, DataType::Float32);
  if (!values.empty()) std::memcpy(array->dataPointer(), values.data(), values.size() * sizeof(float));
  return array;
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(
    const coreml::MLModel& model, const std::map<std::string, coreml::MLMultiArrayPtr>& inputs) {
  try {
    return model.prediction(namedFeatures(inputs));
  } catch (const std::exception& error) {
    throw VarnelError::predictionFailed(platform::describe(error));
  }
}

}  // namespace

std::vector<std::int64_t> VarnelSynthesizer::frameCounts(std::span<const float> durations, float speed) {
  std::vector<std::int64_t> counts;
  counts.reserve(durations.size());
  for (float d : durations) {
    const float q = std::nearbyint(d / speed);  // the default rounding mode: half to even
    // Outside ±2^62 a frame count means nothing and the conversion would be undefined.
    if (!std::isfinite(q) || std::fabs(q) > 4.6e18f) {
      throw VarnelError::predictionFailed("duration " + platform::formatShortest(d) + " at speed " +
                                          platform::formatShortest(speed) + " is not a frame count");
    }
    counts.push_back(std::max<std::int64_t>(1, static_cast<std::int64_t>(q)));
  }
  return counts;
}

std::vector<float> VarnelSynthesizer::expand(std::span<const float> values, std::int64_t channels,
                                             std::span<const std::int64_t> counts) {
  const std::int64_t n = static_cast<std::int64_t>(counts.size());
  const std::int64_t total = std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
  std::vector<float> out(static_cast<std::size_t>(channels * total));
  float* target = out.data();
  for (std::int64_t c = 0; c < channels; ++c) {
    for (std::int64_t k = 0; k < n; ++k) {
      std::fill_n(target, counts[k], values[c * n + k]);
      target += counts[k];
    }
  }
  return out;
}

std::vector<float> VarnelSynthesizer::readChannelsByTime(const coreml::MLDictionaryFeatureProvider& provider,
                                                         const std::string& name, std::int64_t channels,
                                                         std::int64_t time) {
  const coreml::MLMultiArrayPtr array = provider.multiArray(name);
  if (!array) throw VarnelError::predictionFailed("missing output '" + name + "'");
  if (array->dataType() != DataType::Float32) throw VarnelError::predictionFailed("output '" + name + "' is not float32");
  const auto& shape = array->shape();
  std::int64_t count = 1;
  for (std::int64_t d : shape) count *= d;
  if (shape.empty() || shape.back() != time || count != channels * time) {
    throw VarnelError::predictionFailed("output '" + name + "' has shape " + shapeText(shape) + ", expected " +
                                        std::to_string(channels) + "\u00D7" + std::to_string(time));
  }
  const auto& strides = array->strides();
  const std::int64_t sT = strides.back();
  const std::int64_t sC = strides.size() >= 2 ? strides[strides.size() - 2] : 0;
  const float* data = array->data<float>();
  std::vector<float> out(static_cast<std::size_t>(channels * time));
  for (std::int64_t c = 0; c < channels; ++c) {
    for (std::int64_t t = 0; t < time; ++t) out[c * time + t] = data[t * sT + c * sC];
  }
  return out;
}

std::vector<float> VarnelSynthesizer::synthesize(std::span<const std::int32_t> inputIds, float speed,
                                                 std::uint64_t noiseSeed, const coreml::MLModel& text,
                                                 const coreml::MLModel& acoustic) {
  const std::int64_t n = static_cast<std::int64_t>(inputIds.size());
  if (n < 3 || n > 512) {
    throw VarnelError::inputProcessingFailed("token count " + std::to_string(n) + " out of range (3...512)");
  }
  if (!(speed > 0)) throw VarnelError::inputProcessingFailed("speed must be > 0, got " + platform::formatShortest(speed));

  auto ids = MLMultiArray::make({1, n}, DataType::Int32);
  std::memcpy(ids->dataPointer(), inputIds.data(), inputIds.size() * sizeof(std::int32_t));
  const auto textOut = predict(text, {{"input_ids", ids}});
  const std::vector<float> durations = readChannelsByTime(*textOut, "duration", 1, n);
  const std::vector<float> d = readChannelsByTime(*textOut, "d", VarnelConstants::prosodyChannels, n);
  const std::vector<float> asrTok = readChannelsByTime(*textOut, "asr_tok", VarnelConstants::textChannels, n);

  const std::vector<std::int64_t> counts = frameCounts(durations, speed);
  __int128 total = 0;  // 512 counts near 2^62 would overflow 64 bits
  for (std::int64_t c : counts) total += c;
  if (total > VarnelConstants::maxFrames) {
    const __int128 largest = std::numeric_limits<std::int64_t>::max();
    throw VarnelError::durationOverflow(static_cast<std::int64_t>(std::min(total, largest)), VarnelConstants::maxFrames);
  }
  const std::int64_t frames = static_cast<std::int64_t>(total);

  const std::int64_t samples = frames * VarnelConstants::samplesPerFrame;
  const auto acousticOut =
      predict(acoustic,
              {{"en", floatArray({1, VarnelConstants::prosodyChannels, frames},
                                 expand(d, VarnelConstants::prosodyChannels, counts))},
               {"asr", floatArray({1, VarnelConstants::textChannels, frames},
                                  expand(asrTok, VarnelConstants::textChannels, counts))},
               {"noise", floatArray({1, 1, samples}, PairedGaussianSource::samples(noiseSeed, samples))}});
  return readChannelsByTime(*acousticOut, "audio", 1, samples);
}

}  // namespace sonveil
