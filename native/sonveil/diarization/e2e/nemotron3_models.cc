#include "sonveil/diarization/e2e/nemotron3_models.h"

#include <cblas.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>

#include "platform/base/error.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

namespace fs = std::filesystem;
using coreml::DataType;
using coreml::MLMultiArray;
using coreml::MLMultiArrayPtr;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kProjectionRows = 1024;
constexpr std::uintmax_t kProjectionBytes = 2097152;

const AppLogger& nemotron3Logger() {
  static const AppLogger instance("Nemotron3Models");
  return instance;
}

std::int32_t length32(std::int64_t value, const char* what) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw Nemotron3Error::invalidState(std::string(what) + " " + std::to_string(value) + " does not fit 32 bits");
  }
  return static_cast<std::int32_t>(value);
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

std::optional<std::vector<char>> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Little-endian float32 files, read as they are on this little-endian platform.
std::vector<float> floatsOf(const std::vector<char>& bytes) {
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

// ---- record ----

Nemotron3Models::Nemotron3Models(const Nemotron3Config& config, std::shared_ptr<coreml::MLModel> model,
                                 std::vector<float> silenceEmbedding,
                                 std::optional<std::vector<float>> preEncodeProjection, double compilationDuration)
    : model_(std::move(model)),
      silenceEmbedding_(std::move(silenceEmbedding)),
      preEncodeProjection_(std::move(preEncodeProjection)),
      compilationDuration_(compilationDuration),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()),
      predictionOptions_(std::make_shared<coreml::MLPredictionOptions>()),
      subsamplingFactor_(config.subsamplingFactor) {
  config.validate();
  const auto& o = *memoryOptimizer_;
  const std::int64_t d = config.preEncoderDims;
  const std::int64_t n = config.numSpeakers;
  const std::int64_t packed = config.packedFrames();
  inputs_ = std::make_shared<const ChunkCacheFifoInputs>(memoryOptimizer_, config.chunkMelFrames(), config.melFeatures,
                                                         config.spkcacheLen, config.fifoLen, d);
  if (config.splitGraph) {
    packedArray_ = o.createAlignedArray({1, packed, d}, DataType::Float32);
    attnBiasArray_ = MLMultiArray::make({1, 1, 1, packed}, DataType::Float32);
    outputMaskArray_ = MLMultiArray::make({1, packed, 1}, DataType::Float32);
  }
  predsBacking_ = outputBacking(*model_, "speaker_preds", {1, packed, n});
  hiresBacking_ = outputBacking(*model_, "speaker_preds_10ms", {1, packed * config.upsampleFactor, n});
  predictionOptions_->outputBackings["speaker_preds"] = predsBacking_;
  predictionOptions_->outputBackings["speaker_preds_10ms"] = hiresBacking_;
  if (!config.splitGraph) {
    embsBacking_ = outputBacking(*model_, "chunk_pre_encode_embs", {1, config.chunkEncFrames(), d});
    predictionOptions_->outputBackings["chunk_pre_encode_embs"] = embsBacking_;
  }
}

MLMultiArrayPtr Nemotron3Models::outputBacking(std::optional<DataType> declaredType, const MLMultiArray::Shape& shape) {
  return MLMultiArray::make(shape, declaredType.value_or(DataType::Float16));
}

MLMultiArrayPtr Nemotron3Models::outputBacking(const coreml::MLModel& model, const std::string& name,
                                               const MLMultiArray::Shape& shape) {
  const coreml::MLFeatureDescription* description = model.modelDescription().output(name);
  std::optional<DataType> type;
  if (description && description->kind == "MultiArray") type = description->dataType;
  return outputBacking(type, shape);
}

std::vector<float> Nemotron3Models::floats(const MLMultiArray& array) {
  const auto& shape = array.shape();
  const auto& strides = array.strides();
  const std::int64_t count = array.count();
  const DataType type = array.dataType();
  const bool blockType = type == DataType::Float32 || type == DataType::Float16;
  if (strides.empty() || strides.back() != 1 || !blockType || count == 0) return array.toFloatVector();
  std::int64_t rows = 1;
  std::int64_t columns = count;
  std::int64_t rowStride = count;
  bool leadingOnes = shape.size() >= 2;
  for (std::size_t i = 0; i + 2 < shape.size(); ++i) leadingOnes = leadingOnes && shape[i] == 1;
  if (leadingOnes) {
    rows = shape[shape.size() - 2];
    columns = shape.back();
    rowStride = strides[strides.size() - 2];
  } else if (strides != MLMultiArray::contiguousStrides(shape)) {
    return array.toFloatVector();
  }
  std::vector<float> out(static_cast<std::size_t>(rows * columns));
  if (type == DataType::Float32) {
    const float* source = array.data<float>();
    for (std::int64_t r = 0; r < rows; ++r) std::memcpy(&out[r * columns], source + r * rowStride, columns * 4);
    return out;
  }
  // Half precision: widen the spanned storage once, then copy the block.
  const std::int64_t span = columns + rowStride * (rows - 1);
  std::vector<float> wide(static_cast<std::size_t>(span));
  coreml::convertHalfToFloat(array.data<std::uint16_t>(), wide.data(), wide.size());
  for (std::int64_t r = 0; r < rows; ++r) std::memcpy(&out[r * columns], &wide[r * rowStride], columns * 4);
  return out;
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> Nemotron3Models::predict(
    const coreml::MLFeatureProvider& input) const {
  try {
    return model_->prediction(input, *predictionOptions_);
  } catch (const std::exception& error) {
    if (predictionOptions_->outputBackings.empty()) throw;
    nemotron3Logger().warning("Output backings rejected (" + platform::describe(error) + "); retrying without them");
    predictionOptions_->outputBackings.clear();
  }
  return model_->prediction(input, *predictionOptions_);
}

Nemotron3Models::Output Nemotron3Models::readOutputs(const coreml::MLDictionaryFeatureProvider& result,
                                                     bool withEmbeddings) const {
  auto pick = [&](const char* name, const MLMultiArrayPtr& backing) {
    MLMultiArrayPtr array = result.multiArray(name);
    return array ? array : backing;
  };
  Output out;
  const MLMultiArrayPtr preds = pick("speaker_preds", predsBacking_);
  const MLMultiArrayPtr hires = pick("speaker_preds_10ms", hiresBacking_);
  if (withEmbeddings) {
    const MLMultiArrayPtr embs = pick("chunk_pre_encode_embs", embsBacking_);
    if (!embs) throw Nemotron3Error::inferenceFailed("Missing chunk_pre_encode_embs output");
    out.chunkEmbeddings = floats(*embs);
  }
  out.predictions = floats(*preds);
  out.highResPredictions = floats(*hires);
  return out;
}

Nemotron3Models::Output Nemotron3Models::predictTimed(const coreml::MLFeatureProvider& input, Clock::time_point prepared,
                                                      bool withEmbeddings) const {
  const double prep = secondsSince(prepared);
  auto clock = Clock::now();
  const auto result = predict(input);
  const double predictTime = secondsSince(clock);
  clock = Clock::now();
  Output out = readOutputs(*result, withEmbeddings);
  out.inputPrepSeconds = prep;
  out.predictSeconds = predictTime;
  out.readbackSeconds = secondsSince(clock);
  return out;
}

Nemotron3Models::Output Nemotron3Models::run(std::span<const float> chunk, std::int64_t chunkLength,
                                             const Nemotron3StreamingState& state,
                                             const Nemotron3Config& config) const {
  const auto clock = Clock::now();
  const auto input = inputs_->fill(chunk, length32(chunkLength, "chunkLength"), state.spkcache,
                                   length32(state.spkcacheLength, "spkcacheLength"), state.fifo,
                                   length32(state.fifoLength, "fifoLength"));
  Output out = predictTimed(input, clock, true);
  out.chunkLength = ceilDiv(chunkLength, config.subsamplingFactor);
  return out;
}

Nemotron3Models::Output Nemotron3Models::runSplit(std::span<const float> chunk, std::int64_t chunkLength,
                                                  const Nemotron3StreamingState& state,
                                                  const Nemotron3Config& config) const {
  if (!packedArray_ || !attnBiasArray_ || !outputMaskArray_ || !preEncodeProjection_) {
    throw Nemotron3Error::invalidState("runSplit called on a non-split configuration");
  }
  const auto clock = Clock::now();
  const std::int64_t d = config.preEncoderDims;
  const std::int64_t e = config.chunkEncFrames();
  const std::int64_t packed = config.packedFrames();
  // Rows of subsamplingFactor mel frames times the [1024, D] projection.
  std::vector<float> rows(static_cast<std::size_t>(e * kProjectionRows), 0.0f);
  std::copy_n(chunk.begin(), std::min(chunk.size(), rows.size()), rows.begin());
  std::vector<float> projected(static_cast<std::size_t>(e * d));
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(e), static_cast<int>(d),
              static_cast<int>(kProjectionRows), 1.0f, rows.data(), static_cast<int>(kProjectionRows),
              preEncodeProjection_->data(), static_cast<int>(d), 0.0f, projected.data(), static_cast<int>(d));

  const std::int64_t valid = std::min(ceilDiv(chunkLength, config.subsamplingFactor), e);
  const std::int64_t cache = std::clamp<std::int64_t>(state.spkcacheLength, 0, config.spkcacheLen);
  const std::int64_t fifo = std::clamp<std::int64_t>(state.fifoLength, 0, config.fifoLen);
  const std::int64_t rowStride = packedArray_->strides()[1];
  float* target = packedArray_->data<float>();
  std::fill_n(target, packedArray_->storageCapacity(), 0.0f);
  std::int64_t row = 0;
  auto put = [&](const float* source, std::int64_t frames) {
    for (std::int64_t f = 0; f < frames; ++f, ++row) std::copy_n(source + f * d, d, target + row * rowStride);
  };
  put(state.spkcache.data(), cache);
  put(state.fifo.data(), fifo);
  put(projected.data(), valid);
  const std::int64_t held = cache + fifo + valid;
  float* bias = attnBiasArray_->data<float>();
  float* mask = outputMaskArray_->data<float>();
  for (std::int64_t p = 0; p < packed; ++p) {
    bias[p] = p < held ? 0.0f : -30000.0f;
    mask[p] = p < held ? 1.0f : 0.0f;
  }
  const coreml::MLDictionaryFeatureProvider input(std::map<std::string, coreml::MLFeatureValue>{
      {"packed", packedArray_}, {"attn_bias", attnBiasArray_}, {"output_mask", outputMaskArray_}});
  Output out = predictTimed(input, clock, false);
  out.chunkEmbeddings = std::move(projected);
  out.chunkLength = valid;
  return out;
}

// ---- loading ----

void Nemotron3Models::discardStaleCache(const fs::path& folder) {
  if (!fs::exists(folder)) return;
  const std::string tag(ModelNames::Nemotron3::weightsVersion);
  const auto marker = readFile(folder / std::string(ModelNames::Nemotron3::weightsVersionFile));
  std::optional<std::string> text;
  if (marker) text = trimmed(std::string(marker->begin(), marker->end()));
  if (text == tag) return;
  nemotron3Logger().info("Cached Nemotron 3 models are from " + text.value_or("an earlier release") +
                         "; replacing with " + tag + ".");
  fs::remove_all(folder);
}

Nemotron3Models Nemotron3Models::loadShared(const Nemotron3Config& config, const fs::path& modelURL,
                                            const fs::path& assetsDirectory, coreml::MLComputeUnits computeUnits) {
  config.validate();  // before the model is opened
  const auto start = Clock::now();
  const auto configuration = ModelLoader::configuration(computeUnits);
  std::shared_ptr<coreml::MLModel> model;
  if (fs::exists(modelURL)) {
    model = ModelLoader::open(modelURL, configuration);
  } else {
    fs::path package = modelURL;
    package.replace_extension(".mlpackage");
    if (!fs::exists(package)) {
      throw Nemotron3Error::modelLoadFailed("Neither " + config.modelFileName + " nor its .mlpackage found at " +
                                            modelURL.parent_path().string());
    }
    model = ModelLoader::openPackage(package, configuration);
  }

  const auto silence = readFile(assetsDirectory / std::string(ModelNames::Nemotron3::silenceEmbeddingFile));
  if (!silence) {
    throw Nemotron3Error::modelLoadFailed("Missing learnable_sil_emb.bin in " + assetsDirectory.string());
  }
  std::vector<float> silenceEmbedding = floatsOf(*silence);
  if (static_cast<std::int64_t>(silenceEmbedding.size()) != config.preEncoderDims) {
    throw Nemotron3Error::modelLoadFailed("learnable_sil_emb.bin has " + std::to_string(silenceEmbedding.size()) +
                                          " floats, expected " + std::to_string(config.preEncoderDims));
  }
  std::optional<std::vector<float>> projection;
  if (config.splitGraph) {
    const auto bytes = readFile(assetsDirectory / std::string(ModelNames::Nemotron3::preEncodeProjectionFile));
    if (!bytes || bytes->size() != kProjectionBytes) {
      throw Nemotron3Error::modelLoadFailed("Split-graph mode requires pre_encode_proj_t.bin ([1024,512] fp32) in " +
                                            assetsDirectory.string());
    }
    projection = floatsOf(*bytes);
  }
  const double elapsed = secondsSince(start);
  nemotron3Logger().info("Loaded Nemotron 3 diarization model in " + decimalText(elapsed, 2) + "s");
  return Nemotron3Models(config, std::move(model), std::move(silenceEmbedding), std::move(projection), elapsed);
}

Nemotron3Models Nemotron3Models::load(const Nemotron3Config& config, const fs::path& directory,
                                      coreml::MLComputeUnits computeUnits) {
  return loadShared(config, directory / config.modelFileName, directory, computeUnits);
}

Nemotron3Models Nemotron3Models::loadFromHuggingFace(const Nemotron3Config& config,
                                                     const std::optional<fs::path>& cacheDirectory,
                                                     coreml::MLComputeUnits computeUnits,
                                                     ProgressHandler progressHandler,
                                                     const platform::CancellationToken& cancel) {
  config.validate();  // before anything is fetched
  const Repo repo = Repo::nemotron3Diarization;
  const fs::path root = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
  const fs::path folder = root / repo.folderName();
  const std::string modelPath = config.hubSubdirectory() + "/" + config.modelFileName;
  const fs::path modelURL = folder / modelPath;
  discardStaleCache(folder);
  ModelLoader::ensureSubfolder({.repo = repo,
                                .subdirectory = modelPath,
                                .destination = folder,
                                .requiredFiles = {modelPath + "/coremldata.bin"},
                                .presenceIsEnough = true,
                                .downloadMessage = "Downloading " + modelPath + " from " + repo.remotePath() + "..."},
                               nemotron3Logger(), progressHandler, cancel);
  std::vector<std::string> missing;
  std::vector<std::string> required{std::string(ModelNames::Nemotron3::silenceEmbeddingFile)};
  if (config.splitGraph) required.emplace_back(ModelNames::Nemotron3::preEncodeProjectionFile);
  for (const std::string& name : required) {
    if (!fs::exists(folder / name)) missing.push_back(name);
  }
  if (!missing.empty()) {
    // Only the missing assets: the row's required set is exactly the named files.
    const std::set<std::string> others(missing.begin() + 1, missing.end());
    ModelLoader::downloadFolder({.repo = repo, .root = root, .variant = missing.front(), .additionalNames = others},
                                nullptr, cancel);
  }
  try {
    ModelCache::writeAtomically(folder / std::string(ModelNames::Nemotron3::weightsVersionFile),
                                std::string(ModelNames::Nemotron3::weightsVersion) + "\n");
  } catch (const std::exception&) {
    // Without the marker the next load downloads again; this one can go on.
  }
  return loadShared(config, modelURL, folder, computeUnits);
}

}  // namespace sonveil
