#include "sonveil/diarization/offline/offline_embedding_extractor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/number_format.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/profiling_line.h"

namespace sonveil {
namespace {

constexpr int64_t kDefaultWeightFrames = 589;

std::string joinDims(const std::vector<int64_t>& dims) {
  std::string out;
  for (size_t i = 0; i < dims.size(); ++i) out += (i ? "×" : "") + std::to_string(dims[i]);
  return out;
}

bool isMultiArray(const coreml::MLFeatureDescription* d) {
  return d != nullptr && d->kind == "MultiArray";
}

// A new aligned input holding `values` in logical elements 0, 1, ... and zeros elsewhere. The
// aligned layout pads each innermost row, so values are copied row by row at the strides.
coreml::MLMultiArrayPtr makeFilledInput(const ANEMemoryOptimizer& pool,
                                        const std::vector<int64_t>& shape, const float* values,
                                        int64_t limit, int64_t available) {
  auto array = pool.createAlignedArray(shape, coreml::DataType::Float32);  // zero-filled
  const int64_t n = std::max<int64_t>(0, std::min({limit, available, array->count()}));
  const int64_t rowLength = shape.empty() ? 1 : shape.back();
  float* data = array->data<float>();
  for (int64_t done = 0; done < n; done += rowLength) {
    const int64_t run = std::min(rowLength, n - done);
    std::memcpy(data + array->storageOffset(done), values + done, sizeof(float) * static_cast<size_t>(run));
  }
  return array;
}

}  // namespace

std::vector<bool> SilenceAwareFbank::silentFrames(const float* audio, int64_t n,
                                                  int64_t frameCount) {
  std::vector<int64_t> nonZero(static_cast<size_t>(n) + 1, 0);
  for (int64_t k = 0; k < n; ++k) nonZero[k + 1] = nonZero[k] + (audio[k] != 0.0f ? 1 : 0);
  std::vector<bool> silent(static_cast<size_t>(std::max<int64_t>(frameCount, 0)));
  for (int64_t f = 0; f < frameCount; ++f) {
    const int64_t s = std::min(f * hop, n);
    const int64_t e = std::min(s + frameLength, n);
    silent[f] = nonZero[e] == nonZero[s];
  }
  return silent;
}

bool SilenceAwareFbank::recenter(float* features, int64_t bandCount, int64_t bandStride,
                                 int64_t frameStride, const std::vector<bool>& silent) {
  std::vector<int64_t> keep;
  for (size_t j = 0; j < silent.size(); ++j) {
    if (!silent[j]) keep.push_back(static_cast<int64_t>(j));
  }
  if (keep.empty() || keep.size() == silent.size()) return false;
  const int64_t frames = static_cast<int64_t>(silent.size());
  for (int64_t b = 0; b < bandCount; ++b) {
    float* band = features + b * bandStride;
    float sum = 0;
    for (int64_t j : keep) sum += band[j * frameStride];
    const float mean = sum / static_cast<float>(keep.size());
    for (int64_t j = 0; j < frames; ++j) band[j * frameStride] -= mean;
  }
  return true;
}

int64_t OfflineEmbeddingExtractor::resolveElementCount(const coreml::MLFeatureDescription* c,
                                                       int64_t fallback) {
  if (c == nullptr || c->shape.empty()) return fallback;
  const auto& shape = c->shape;
  if (shape.back() > 0) return shape.back();
  // A leading 1 is a batch dimension, not a length: [1, 0] falls back rather than giving 1.
  if (shape.size() >= 2 && shape[shape.size() - 2] > 1) return shape[shape.size() - 2];
  return fallback;
}

int64_t OfflineEmbeddingExtractor::dimensionHint(const coreml::MLFeatureDescription& c) {
  if (!c.enumeratedShapes.empty() && !c.enumeratedShapes.front().empty()) {
    return static_cast<int64_t>(c.enumeratedShapes.front().size());
  }
  if (!c.shape.empty()) return static_cast<int64_t>(c.shape.size());
  return static_cast<int64_t>(c.shapeRange.size());
}

std::vector<int64_t> OfflineEmbeddingExtractor::defaultShape(int64_t hint, int64_t minimum,
                                                             int64_t last) {
  const int64_t rank = std::max<int64_t>(std::max(hint, minimum), 1);
  std::vector<int64_t> shape(static_cast<size_t>(rank), 1);
  shape.back() = std::max<int64_t>(last, 1);
  return shape;
}

namespace {
int64_t fallbackAt(const std::vector<int64_t>& fallback, size_t i) {
  if (fallback.empty()) return 1;
  return std::max<int64_t>(fallback[std::min(i, fallback.size() - 1)], 1);
}
}  // namespace

std::vector<int64_t> OfflineEmbeddingExtractor::sanitizedShape(
    const std::vector<int64_t>& shape, const std::vector<int64_t>& fallback) {
  if (shape.empty()) {
    std::vector<int64_t> out = fallback;
    for (auto& d : out) d = std::max<int64_t>(d, 1);
    return out;
  }
  std::vector<int64_t> out(shape.size());
  for (size_t i = 0; i < shape.size(); ++i) out[i] = shape[i] >= 1 ? shape[i] : fallbackAt(fallback, i);
  return out;
}

std::vector<int64_t> OfflineEmbeddingExtractor::sanitizedShape(
    const coreml::MLFeatureDescription& c, const std::vector<int64_t>& fallback) {
  if (!c.enumeratedShapes.empty() && !c.enumeratedShapes.front().empty()) {
    return sanitizedShape(c.enumeratedShapes.front(), fallback);
  }
  if (!c.shape.empty()) return sanitizedShape(c.shape, fallback);
  if (!c.shapeRange.empty()) {
    std::vector<int64_t> out(c.shapeRange.size());
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = c.shapeRange[i].lower >= 1 ? c.shapeRange[i].lower : fallbackAt(fallback, i);
    }
    return out;
  }
  return sanitizedShape(std::vector<int64_t>{}, fallback);
}

OfflineEmbeddingExtractor::OfflineEmbeddingExtractor(
    std::shared_ptr<coreml::MLModel> fbankModel, std::shared_ptr<coreml::MLModel> embeddingModel,
    PLDATransform pldaTransform, OfflineDiarizerConfig config)
    : fbankModel_(std::move(fbankModel)),
      embeddingModel_(std::move(embeddingModel)),
      pldaTransform_(std::move(pldaTransform)),
      config_(std::move(config)),
      logger_("OfflineEmbedding"),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {
  const auto fail = [this](const std::string& message) {
    logger_.error(message);
    return OfflineDiarizationError::modelNotLoaded(message);
  };
  windowSamples_ = static_cast<int64_t>(config_.segmentation.windowDurationSeconds *
                                        static_cast<double>(config_.segmentation.sampleRate));

  const auto& fbankDescription = fbankModel_->modelDescription();
  const auto* audio = fbankDescription.input(fbankInputName);
  if (!isMultiArray(audio)) {
    throw fail("FBANK model is missing `audio` multiarray input; required for offline pipeline");
  }
  audioSampleCount_ = std::max<int64_t>(
      1, std::min(resolveElementCount(audio, windowSamples_), windowSamples_));
  fbankInputShape_ =
      sanitizedShape(*audio, defaultShape(dimensionHint(*audio), 3, audioSampleCount_));
  if (!isMultiArray(fbankDescription.output(fbankOutputName))) {
    throw fail("FBANK model missing `fbank_features` multiarray output");
  }
  const auto& embeddingDescription = embeddingModel_->modelDescription();
  if (!isMultiArray(embeddingDescription.input(fbankFeatureName))) {
    throw fail("Embedding model missing `fbank_features` multiarray input");
  }
  const auto* weights = embeddingDescription.input(weightInputName);
  if (!isMultiArray(weights)) throw fail("Embedding model missing `weights` multiarray input");
  weightFrameCount_ = std::max<int64_t>(1, resolveElementCount(weights, kDefaultWeightFrames));
  weightInputShape_ =
      sanitizedShape(*weights, defaultShape(dimensionHint(*weights), 2, weightFrameCount_));
  modelBatchLimit_ = std::clamp<int64_t>(config_.embedding.batchSize, 1, 32);
  if (embeddingDescription.output(embeddingOutputName) == nullptr) {
    throw fail("Embedding model missing `embedding` multiarray output");
  }
  logger_.debug(std::string("Offline embedding configured with FBANK input ") + fbankInputName +
                "[" + joinDims(fbankInputShape_) + "] → " + fbankOutputName +
                "; embedding consumes " + fbankFeatureName + " + " + weightInputName + "[" +
                joinDims(weightInputShape_) + "] (frames=" + std::to_string(weightFrameCount_) +
                "), maxBatch=" + std::to_string(modelBatchLimit_) +
                ", output=" + embeddingOutputName);
}

coreml::MLMultiArrayPtr OfflineEmbeddingExtractor::prepareFbankInput(const float* chunk,
                                                                     int64_t length) const {
  return makeFilledInput(*memoryOptimizer_, fbankInputShape_, chunk, audioSampleCount_, length);
}

coreml::MLMultiArrayPtr OfflineEmbeddingExtractor::prepareWeightsInput(
    const std::vector<float>& weights) const {
  return makeFilledInput(*memoryOptimizer_, weightInputShape_, weights.data(), weightFrameCount_,
                         static_cast<int64_t>(weights.size()));
}

std::vector<coreml::MLMultiArrayPtr> OfflineEmbeddingExtractor::runFbankBatch(
    const std::vector<coreml::MLMultiArrayPtr>& audioArrays) const {
  if (audioArrays.empty()) return {};
  std::vector<std::shared_ptr<const coreml::MLFeatureProvider>> inputs;
  inputs.reserve(audioArrays.size());
  for (const auto& array : audioArrays) {
    inputs.push_back(std::make_shared<coreml::MLDictionaryFeatureProvider>(
        std::map<std::string, coreml::MLFeatureValue>{{fbankInputName, array}}));
  }
  auto results = fbankModel_->predictions(inputs);
  if (results.size() != audioArrays.size()) {
    throw OfflineDiarizationError::processingFailed(
        "FBANK batch produced " + std::to_string(results.size()) + " outputs for " +
        std::to_string(audioArrays.size()) + " inputs");
  }
  std::vector<coreml::MLMultiArrayPtr> outputs;
  outputs.reserve(results.size());
  for (size_t i = 0; i < results.size(); ++i) {
    auto value = results[i] ? results[i]->featureValue(fbankOutputName) : std::nullopt;
    auto features = value ? value->multiArrayValue() : nullptr;
    if (!features) {
      throw OfflineDiarizationError::processingFailed(std::string("FBANK model missing ") +
                                                      fbankOutputName + " output at batch index " +
                                                      std::to_string(i));
    }
    recenterOnSignal(*features, *audioArrays[i]);
    outputs.push_back(std::move(features));
  }
  return outputs;
}

coreml::MLMultiArrayPtr OfflineEmbeddingExtractor::runFbankModel(
    const coreml::MLMultiArrayPtr& audioArray) const {
  auto outputs = runFbankBatch({audioArray});
  if (outputs.empty()) {
    throw OfflineDiarizationError::processingFailed("FBANK model produced no output");
  }
  return outputs.front();
}

std::vector<float> OfflineEmbeddingExtractor::runEmbeddingModel(
    const coreml::MLMultiArrayPtr& fbankFeatures, const coreml::MLMultiArrayPtr& weightsArray) const {
  auto result = embeddingModel_->prediction(coreml::MLDictionaryFeatureProvider(
      {{fbankFeatureName, fbankFeatures}, {weightInputName, weightsArray}}));
  auto value = result->featureValue(embeddingOutputName);
  auto embedding = value ? value->multiArrayValue() : nullptr;
  if (!embedding) {
    throw OfflineDiarizationError::processingFailed(std::string("Embedding model missing ") +
                                                    embeddingOutputName + " output");
  }
  return embedding->toFloatVector();
}

void OfflineEmbeddingExtractor::recenterOnSignal(coreml::MLMultiArray& features,
                                                 const coreml::MLMultiArray& audio) {
  if (features.dataType() != coreml::DataType::Float32 ||
      audio.dataType() != coreml::DataType::Float32 || features.shape().size() != 4) {
    return;
  }
  const auto& shape = features.shape();
  const auto& strides = features.strides();
  // Bands and frames are recentred per leading index; the models give leading dims of 1.
  const std::vector<float> samples = audio.toFloatVector();
  const auto silent = SilenceAwareFbank::silentFrames(
      samples.data(), static_cast<int64_t>(samples.size()), shape[3]);
  for (int64_t a = 0; a < shape[0]; ++a) {
    for (int64_t b = 0; b < shape[1]; ++b) {
      float* base = features.data<float>() + a * strides[0] + b * strides[1];
      SilenceAwareFbank::recenter(base, shape[2], strides[2], strides[3], silent);
    }
  }
}

std::vector<float> OfflineEmbeddingExtractor::tiledWindow(const std::vector<float>& samples,
                                                          int64_t length) {
  std::vector<float> out(static_cast<size_t>(std::max<int64_t>(length, 0)), 0.0f);
  if (samples.empty()) return out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = samples[i % samples.size()];
  return out;
}

void OfflineEmbeddingExtractor::emitProfileLog(const std::string& line) {
  static const AppLogger profilingLogger("OfflineEmbedding");
  writeProfilingLine(line, profilingLogger);
}

std::vector<float> OfflineEmbeddingExtractor::embedSpan(const AudioSampleSource& source,
                                                        double startSeconds,
                                                        double endSeconds) const {
  const double sr = static_cast<double>(config_.segmentation.sampleRate);
  const double sScaled = startSeconds * sr;
  const double eScaled = endSeconds * sr;
  // Non-finite or huge bounds cannot name a span of the recording.
  const auto toSample = [](double v) -> int64_t {
    if (!std::isfinite(v)) return v > 0 ? INT64_MAX / 2 : (v < 0 ? INT64_MIN / 2 : 0);
    if (v > 9e18) return INT64_MAX / 2;
    if (v < -9e18) return INT64_MIN / 2;
    return std::llround(v);
  };
  const int64_t s = toSample(sScaled);
  const int64_t e = std::min(toSample(eScaled), source.sampleCount());
  const int64_t start = std::max<int64_t>(s, 0);
  const int64_t length = std::min(e - start, windowSamples_);
  if (length < 1) {
    throw OfflineDiarizationError::processingFailed(
        "embedSpan: empty span [" + platform::formatShortest(startSeconds) + "s, " +
        platform::formatShortest(endSeconds) + "s)");
  }
  std::vector<float> span(static_cast<size_t>(length));
  source.copySamples(span.data(), start, length);
  const std::vector<float> window = tiledWindow(span, windowSamples_);
  auto fbankInput = prepareFbankInput(window.data(), static_cast<int64_t>(window.size()));
  auto features = runFbankModel(fbankInput);
  auto weights = prepareWeightsInput(std::vector<float>(static_cast<size_t>(weightFrameCount_), 1.0f));
  return runEmbeddingModel(features, weights);
}

}  // namespace sonveil
