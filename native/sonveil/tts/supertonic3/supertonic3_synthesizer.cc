#include "sonveil/tts/supertonic3/supertonic3_synthesizer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "platform/base/error.h"
#include "platform/coreml/ml_feature_value.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/tts/supertonic3/supertonic3_constants.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"
#include "sonveil/tts/supertonic3/supertonic3_text_chunker.h"

namespace sonveil {
namespace {

using coreml::MLMultiArrayPtr;
using Shape = std::vector<int64_t>;
using Inputs = std::map<std::string, coreml::MLFeatureValue>;

// Bit patterns 0x38D1B717 and 0x40C90FDA.
constexpr float kMinUniform = 0.0001f;
constexpr float kTwoPi = 6.283185f;
constexpr float kMinDuration = 0.05f;

// Sample counts beyond this are treated as not finite (far past any memory anyway).
constexpr float kMaxSampleCount = 4.6e18f;

float systemUniform() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return static_cast<float>(generator() >> 40) * 0x1.0p-24f;
}

// Whether `floats` 32-bit values fit in the machine's physical memory.
bool fitsInMemory(int64_t floats) {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return floats <= (int64_t{1} << 32);
  const long double bytes = static_cast<long double>(pages) * static_cast<long double>(pageSize);
  return floats >= 0 && static_cast<long double>(floats) * sizeof(float) <= bytes;
}

// trunc(seconds x rate) computed in 32-bit floats; none when not finite.
std::optional<int64_t> sampleCount(float seconds, int64_t rate) {
  const float product = seconds * static_cast<float>(rate);
  if (!std::isfinite(product) || std::fabs(product) >= kMaxSampleCount) return std::nullopt;
  return static_cast<int64_t>(product);
}

int64_t checkedProduct(std::initializer_list<int64_t> factors, const char* stage, const std::string& what) {
  int64_t product = 1;
  for (int64_t f : factors) {
    if (f < 0 || __builtin_mul_overflow(product, f, &product)) {
      throw Supertonic3Error::inferenceFailed(stage, what + " does not fit in memory");
    }
  }
  if (!fitsInMemory(product)) throw Supertonic3Error::inferenceFailed(stage, what + " does not fit in memory");
  return product;
}

int64_t framesOf(int64_t samples, int64_t chunkSize) {
  if (samples <= 0) return 0;
  return samples / chunkSize + (samples % chunkSize != 0 ? 1 : 0);
}

struct Geometry {
  int64_t chunkSize = 0;  // samples per latent frame
  int64_t channels = 0;
};

Geometry geometry(int64_t baseChunkSize, int64_t chunkCompress, int64_t latentDim) {
  Geometry g;
  if (baseChunkSize <= 0 || chunkCompress <= 0 || latentDim <= 0 ||
      __builtin_mul_overflow(baseChunkSize, chunkCompress, &g.chunkSize) ||
      __builtin_mul_overflow(latentDim, chunkCompress, &g.channels)) {
    throw Supertonic3Error::inferenceFailed(
        "arguments", "latent geometry must be positive (base chunk size " + std::to_string(baseChunkSize) +
                         ", compress factor " + std::to_string(chunkCompress) + ", latent dim " +
                         std::to_string(latentDim) + ")");
  }
  return g;
}

MLMultiArrayPtr multiArray(const coreml::MLDictionaryFeatureProvider& out, const std::string& stage,
                           const std::string& name) {
  auto array = out.multiArray(name);
  if (!array) throw Supertonic3Error::inferenceFailed(stage, "missing '" + name + "' output");
  return array;
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const std::string& stage, const coreml::MLModel& model,
                                                             Inputs inputs, const platform::CancellationToken& cancel) {
  coreml::MLPredictionOptions options;
  options.cancellation = cancel;
  try {
    return model.prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)), options);
  } catch (const platform::CancellationError&) {
    throw;
  } catch (const std::exception& e) {
    throw Supertonic3Error::inferenceFailed(stage, platform::describe(e));
  }
}

template <typename Maker, typename T>
MLMultiArrayPtr checkedTensor(Maker maker, const std::vector<T>& values, const Shape& shape) {
  try {
    return maker(values, shape);
  } catch (const Supertonic3Error& e) {
    throw Supertonic3Error::invalidTensorShape("tensor", Supertonic3Error::listNotation(shape),
                                               "len=" + std::to_string(values.size()) + " (" + e.description() + ")");
  }
}

MLMultiArrayPtr float32Tensor(const std::vector<float>& values, const Shape& shape) {
  return checkedTensor(Supertonic3MultiArray::makeFloat32, values, shape);
}

MLMultiArrayPtr int32Tensor(const std::vector<int32_t>& values, const Shape& shape) {
  return checkedTensor(Supertonic3MultiArray::makeInt32, values, shape);
}

MLMultiArrayPtr reshape(const MLMultiArrayPtr& array, const Shape& shape) {
  int64_t product = 1;
  for (int64_t d : shape) product *= d;
  if (product != array->count()) {
    throw Supertonic3Error::invalidTensorShape("vector_estimator", Supertonic3Error::listNotation(shape),
                                               "count=" + std::to_string(array->count()));
  }
  if (array->shape() == shape && array->dataType() == coreml::DataType::Float32) return array;
  return Supertonic3MultiArray::makeFloat32(denseFloats(*array), shape);
}

Shape styleShape(const std::vector<int64_t>& dims) {
  Shape shape{1};
  if (!dims.empty()) shape.insert(shape.end(), dims.begin() + 1, dims.end());
  return shape;
}

// The row helpers read `channels` rows of `fromLen` values.
void requireRows(const std::vector<float>& rows, int64_t channels, int64_t fromLen, int64_t toLen) {
  if (channels < 0 || fromLen < 0 || toLen < 0 || static_cast<int64_t>(rows.size()) / std::max<int64_t>(fromLen, 1) < channels) {
    throw Supertonic3Error::invalidTensorShape("vector_estimator",
                                               std::to_string(channels) + " rows of " + std::to_string(fromLen),
                                               "count=" + std::to_string(rows.size()));
  }
}

}  // namespace

std::vector<float> Supertonic3LatentSampler::mask(const std::vector<int64_t>& lengths, int64_t maxLen) {
  const auto width = static_cast<size_t>(std::max<int64_t>(maxLen, 0));
  std::vector<float> out(lengths.size() * width, 0.0f);
  for (size_t i = 0; i < lengths.size(); ++i) {
    const auto ones = static_cast<size_t>(std::clamp<int64_t>(lengths[i], 0, static_cast<int64_t>(width)));
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i * width), ones, 1.0f);
  }
  return out;
}

int64_t Supertonic3LatentSampler::latentLength(const std::vector<float>& durations, int64_t sampleRate,
                                               int64_t chunkSize) {
  if (sampleRate <= 0 || chunkSize <= 0) {
    throw Supertonic3Error::inferenceFailed("arguments", "sample rate " + std::to_string(sampleRate) +
                                                             " and chunk size " + std::to_string(chunkSize) +
                                                             " must be positive");
  }
  int64_t longest = 0;
  for (float d : durations) {
    const auto count = sampleCount(d, sampleRate);
    if (!count) {
      throw Supertonic3Error::inferenceFailed("duration_predictor",
                                              "duration " + std::to_string(d) + " s gives no finite sample count");
    }
    longest = std::max(longest, *count);
  }
  return framesOf(longest, chunkSize);
}

Supertonic3LatentSampler::Sample Supertonic3LatentSampler::sampleNoisyLatent(const std::vector<float>& durations,
                                                                             int64_t sampleRate, int64_t baseChunkSize,
                                                                             int64_t chunkCompress, int64_t latentDim,
                                                                             const Supertonic3UniformSource& rng) {
  const auto [chunkSize, channels] = geometry(baseChunkSize, chunkCompress, latentDim);
  Sample s;
  s.bsz = static_cast<int64_t>(durations.size());
  s.channels = channels;
  s.length = latentLength(durations, sampleRate, chunkSize);
  const int64_t total = checkedProduct({s.bsz, channels, s.length}, "duration_predictor",
                                       "a latent of " + std::to_string(s.length) + " frames");

  s.noisyLatent.resize(static_cast<size_t>(total));
  for (float& v : s.noisyLatent) {
    const float u1 = rng();
    const float u2 = rng();
    v = std::sqrt(-2.0f * std::log(std::max(u1, kMinUniform))) * std::cos(kTwoPi * u2);
  }
  std::vector<int64_t> lengths;
  for (float d : durations) lengths.push_back(framesOf(*sampleCount(d, sampleRate), chunkSize));
  s.latentMask = mask(lengths, s.length);
  for (int64_t b = 0; b < s.bsz; ++b) {
    const int64_t own = lengths[static_cast<size_t>(b)];
    if (own >= s.length) continue;
    for (int64_t c = 0; c < channels; ++c) {
      auto row = s.noisyLatent.begin() + static_cast<std::ptrdiff_t>((b * channels + c) * s.length);
      std::fill(row + own, row + s.length, 0.0f);
    }
  }
  return s;
}

std::vector<float> Supertonic3Synthesizer::padRows(const std::vector<float>& rows, int64_t channels, int64_t fromLen,
                                                   int64_t toLen) {
  if (fromLen >= toLen) return rows;
  requireRows(rows, channels, fromLen, toLen);
  std::vector<float> out(static_cast<size_t>(channels * toLen), 0.0f);
  for (int64_t c = 0; c < channels; ++c) {
    std::copy_n(rows.begin() + c * fromLen, fromLen, out.begin() + c * toLen);
  }
  return out;
}

std::vector<float> Supertonic3Synthesizer::trimRows(const std::vector<float>& rows, int64_t channels, int64_t fromLen,
                                                    int64_t toLen) {
  if (toLen >= fromLen) return rows;
  requireRows(rows, channels, fromLen, toLen);
  std::vector<float> out(static_cast<size_t>(channels * toLen));
  for (int64_t c = 0; c < channels; ++c) {
    std::copy_n(rows.begin() + c * fromLen, toLen, out.begin() + c * toLen);
  }
  return out;
}

Supertonic3Synthesizer::Supertonic3Synthesizer(std::shared_ptr<Supertonic3ModelStore> store,
                                               Supertonic3UnicodeProcessor processor, Supertonic3UniformSource uniform)
    : store_(std::move(store)), processor_(std::move(processor)), uniform_(std::move(uniform)) {
  if (!uniform_) uniform_ = systemUniform;
}

Supertonic3Synthesizer::Result Supertonic3Synthesizer::synthesize(std::string_view text, std::string_view language,
                                                                  const Supertonic3VoiceStyle& style, int64_t totalSteps,
                                                                  float speed, float silenceDuration,
                                                                  const platform::CancellationToken& cancel) const {
  if (totalSteps < 0) {
    throw Supertonic3Error::inferenceFailed("arguments",
                                            "total steps " + std::to_string(totalSteps) + " must not be negative");
  }
  if (!std::isfinite(silenceDuration)) {
    throw Supertonic3Error::inferenceFailed("arguments", "silence duration must be finite");
  }
  const int64_t maxLen = Supertonic3Constants::isCJKLanguage(language) ? Supertonic3Constants::maxChunkLengthCJK
                                                                       : Supertonic3Constants::maxChunkLengthLatin;
  const auto chunks = Supertonic3TextChunker::chunk(text, maxLen);
  if (chunks.empty()) throw Supertonic3Error::emptyText();

  const int64_t rate = store_->config().ae.sampleRate;
  const auto silenceCount = sampleCount(silenceDuration, rate);
  if (!silenceCount) throw Supertonic3Error::inferenceFailed("arguments", "silence duration must be finite");
  if (*silenceCount > 0) checkedProduct({*silenceCount}, "arguments", "a silence of " + std::to_string(*silenceCount) + " samples");
  const std::vector<float> silence(static_cast<size_t>(std::max<int64_t>(*silenceCount, 0)), 0.0f);

  Result result = infer(chunks[0], language, style, totalSteps, speed, cancel);
  for (size_t i = 1; i < chunks.size(); ++i) {
    Result next = infer(chunks[i], language, style, totalSteps, speed, cancel);
    result.samples.insert(result.samples.end(), silence.begin(), silence.end());
    result.samples.insert(result.samples.end(), next.samples.begin(), next.samples.end());
    result.duration += next.duration + silenceDuration;
  }
  return result;
}

Supertonic3Synthesizer::Result Supertonic3Synthesizer::infer(const std::string& text, std::string_view language,
                                                             const Supertonic3VoiceStyle& style, int64_t totalSteps,
                                                             float speed, const platform::CancellationToken& cancel) const {
  cancel.checkCancelled();
  const auto encoded = processor_.encode({text}, {std::string(language)});
  if (encoded.ids.empty() || encoded.mask.empty() || encoded.mask[0].empty()) throw Supertonic3Error::emptyText();

  std::vector<int32_t> ids;
  for (int64_t id : encoded.ids[0]) {
    ids.push_back(static_cast<int32_t>(
        std::clamp<int64_t>(id, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
  }
  const std::vector<float>& maskRow = encoded.mask[0][0];
  const auto textIds = int32Tensor(ids, {1, static_cast<int64_t>(ids.size())});
  const auto textMask = float32Tensor(maskRow, {1, 1, static_cast<int64_t>(maskRow.size())});
  const auto styleTtl = float32Tensor(style.ttlValues, styleShape(style.ttlDims));
  const auto styleDp = float32Tensor(style.dpValues, styleShape(style.dpDims));

  // Duration, scaled by the speed; a NaN quotient falls back to the floor.
  const auto durationModel = store_->durationPredictor();
  const auto durationOut =
      predict("duration_predictor", *durationModel,
              {{"text_ids", textIds}, {"text_mask", textMask}, {"style_dp", styleDp}}, cancel);
  std::vector<float> durations =
      denseFloats(*multiArray(*durationOut, "duration_predictor", "duration"));
  // Written so that a NaN speed reaches the quotient (and the floor) like a NaN duration.
  const float divisor = speed <= kMinDuration ? kMinDuration : speed;
  for (float& d : durations) d = std::fmax(d / divisor, kMinDuration);

  const auto encoderModel = store_->textEncoder();
  const auto encoderOut = predict("text_encoder", *encoderModel,
                                  {{"text_ids", textIds}, {"text_mask", textMask}, {"style_ttl", styleTtl}}, cancel);
  const auto textEmb = multiArray(*encoderOut, "text_encoder", "text_emb");

  // The latent length and the bucket are known before the noise is drawn, so an over-long
  // latent fails before it is allocated.
  const Supertonic3Config config = store_->config();
  const auto [chunkSize, channels] =
      geometry(config.ae.baseChunkSize, config.ttl.chunkCompressFactor, config.ttl.latentDim);
  const int64_t frames = Supertonic3LatentSampler::latentLength(durations, config.ae.sampleRate, chunkSize);
  const auto choice = store_->vectorEstimator(frames);
  checkedProduct({static_cast<int64_t>(durations.size()), channels, std::max(frames, choice.paddedLength)},
                 "duration_predictor", "a latent of " + std::to_string(choice.paddedLength) + " frames");

  auto sample = Supertonic3LatentSampler::sampleNoisyLatent(durations, config.ae.sampleRate, config.ae.baseChunkSize,
                                                            config.ttl.chunkCompressFactor, config.ttl.latentDim,
                                                            uniform_);
  const int64_t bsz = sample.bsz;
  const int64_t C = sample.channels;
  const int64_t L = sample.length;
  const int64_t P = choice.paddedLength;
  if (P != L) {
    sample.noisyLatent = padRows(sample.noisyLatent, C, L, P);
    if (static_cast<int64_t>(sample.latentMask.size()) < P) sample.latentMask.resize(static_cast<size_t>(P), 0.0f);
  }
  MLMultiArrayPtr latent = float32Tensor(sample.noisyLatent, {bsz, C, P});
  const auto latentMask = float32Tensor(sample.latentMask, {bsz, 1, P});

  const auto totalStep = float32Tensor({static_cast<float>(totalSteps)}, {1});
  for (int64_t step = 0; step < totalSteps; ++step) {
    const auto out = predict("vector_estimator", *choice.model,
                             {{"noisy_latent", latent},
                              {"text_emb", textEmb},
                              {"style_ttl", styleTtl},
                              {"latent_mask", latentMask},
                              {"text_mask", textMask},
                              {"current_step", float32Tensor({static_cast<float>(step)}, {1})},
                              {"total_step", totalStep}},
                             cancel);
    latent = reshape(multiArray(*out, "vector_estimator", "denoised_latent"), {bsz, C, P});
  }
  if (P != L) {
    latent = float32Tensor(trimRows(denseFloats(*latent), C, P, L), {bsz, C, L});
  }

  const auto vocoderModel = store_->vocoder();
  const auto vocoderOut = predict("vocoder", *vocoderModel, {{"latent", latent}}, cancel);
  std::vector<float> samples = denseFloats(*multiArray(*vocoderOut, "vocoder", "wav"));

  const float duration = durations.empty() ? 0.0f : durations[0];
  const int64_t wanted = sampleCount(duration, config.ae.sampleRate).value_or(0);
  const int64_t n = std::min(static_cast<int64_t>(samples.size()), wanted);
  if (n >= 1) samples.resize(static_cast<size_t>(n));
  return {std::move(samples), duration};
}

}  // namespace sonveil
