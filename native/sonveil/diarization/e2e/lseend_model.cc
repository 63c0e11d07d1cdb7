#include "sonveil/diarization/e2e/lseend_model.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/json_integer.h"

namespace sonveil {
namespace {

using coreml::DataType;
using coreml::MLMultiArray;
using coreml::MLMultiArrayPtr;

const AppLogger& lseendLogger() {
  static const AppLogger instance("LS-EEND Model");
  return instance;
}

void zeroStorage(MLMultiArray& array) {
  std::memset(array.dataPointer(), 0,
              static_cast<std::size_t>(array.storageCapacity()) *
                  static_cast<std::size_t>(ANEMemoryUtils::getElementSize(array.dataType())));
}

MLMultiArrayPtr zeroAligned(const MLMultiArray::Shape& shape) {
  MLMultiArrayPtr array = ANEMemoryUtils::createAlignedArray(shape, DataType::Float32, true);
  zeroStorage(*array);
  return array;
}

}  // namespace

// ---- metadata ----

std::int64_t LSEENDMetadata::nFFT() const {
  if (winLength == 1) return 1;
  const auto word = static_cast<std::uint64_t>(winLength - 1);
  const int zeros = word == 0 ? 64 : __builtin_clzll(word);
  if (zeros == 0) return 0;
  return zeros == 64 ? 1 : std::int64_t{1} << (64 - zeros);
}

std::string convertFromSnakeCase(const std::string& key) {
  if (key.find('_') == std::string::npos) return key;
  const std::size_t first = key.find_first_not_of('_');
  if (first == std::string::npos) return key;
  const std::size_t last = key.find_last_not_of('_');
  std::string out = key.substr(0, first);
  bool firstPart = true;
  std::size_t at = first;
  while (at <= last) {
    std::size_t end = key.find('_', at);
    if (end == std::string::npos || end > last + 1) end = last + 1;
    std::string part = key.substr(at, end - at);
    if (!part.empty()) {
      for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!firstPart) part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
      out += part;
      firstPart = false;
    }
    at = end + 1;
  }
  return out + key.substr(last + 1);
}

JSONDecodingError::JSONDecodingError(Case c, const std::string& key, const std::string& detail)
    : EngineErrorOf(c, Kind::modelLoadFailed,
                    "The data couldn't be read because it isn't in the correct format. (" + detail + ")",
                    platform::caseForm(c == Case::dataCorrupted ? "dataCorrupted"
                                       : c == Case::keyNotFound ? "keyNotFound"
                                                                : "typeMismatch",
                                       key, detail),
                    key, detail) {}

LSEENDMetadata LSEENDMetadata::decode(const std::string& text) {
  using Json = nlohmann::json;
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::exception& e) {
    throw JSONDecodingError(JSONDecodingError::Case::dataCorrupted, "", e.what());
  }
  if (!json.is_object()) {
    throw JSONDecodingError(JSONDecodingError::Case::typeMismatch, "", "expected a JSON object");
  }
  std::map<std::string, const Json*> members;
  for (const auto& [key, value] : json.items()) members.emplace(convertFromSnakeCase(key), &value);
  auto member = [&](const char* name) -> const Json& {
    auto it = members.find(name);
    if (it == members.end()) {
      throw JSONDecodingError(JSONDecodingError::Case::keyNotFound, name, std::string("No value for key ") + name);
    }
    return *it->second;
  };
  auto integer = [&](const char* name) {
    // Whole numbers of 64 bits only: a larger unsigned one would wrap around.
    if (const std::optional<std::int64_t> value = exactJsonInteger(member(name))) return *value;
    throw JSONDecodingError(JSONDecodingError::Case::typeMismatch, name, std::string("Expected an integer for ") + name);
  };
  LSEENDMetadata m;
  m.chunkSize = integer("chunkSize");
  {
    const Json& v = member("frameDurationSeconds");
    if (!v.is_number()) {
      throw JSONDecodingError(JSONDecodingError::Case::typeMismatch, "frameDurationSeconds",
                              "Expected a number for frameDurationSeconds");
    }
    const std::optional<float> seconds = finiteJsonFloat(v);
    if (!seconds) {
      throw JSONDecodingError(JSONDecodingError::Case::dataCorrupted, "frameDurationSeconds",
                              "Parsed JSON number " + v.dump() + " does not fit in Float");
    }
    m.frameDurationSeconds = *seconds;
  }
  m.maxSpeakers = integer("maxSpeakers");
  m.sampleRate = integer("sampleRate");
  m.maxNspks = integer("maxNspks");
  m.hopLength = integer("hopLength");
  m.winLength = integer("winLength");
  m.nMels = integer("nMels");
  m.contextSize = integer("contextSize");
  m.subsampling = integer("subsampling");
  m.convDelay = integer("convDelay");
  m.nUnits = integer("nUnits");
  m.nHeads = integer("nHeads");
  m.encNLayers = integer("encNLayers");
  m.decNLayers = integer("decNLayers");
  m.convKernelSize = integer("convKernelSize");
  return m;
}

std::string LSEENDMetadata::encode() const {
  nlohmann::ordered_json json;
  json["chunkSize"] = chunkSize;
  json["frameDurationSeconds"] = frameDurationSeconds;
  json["maxSpeakers"] = maxSpeakers;
  json["sampleRate"] = sampleRate;
  json["maxNspks"] = maxNspks;
  json["hopLength"] = hopLength;
  json["winLength"] = winLength;
  json["nMels"] = nMels;
  json["contextSize"] = contextSize;
  json["subsampling"] = subsampling;
  json["convDelay"] = convDelay;
  json["nUnits"] = nUnits;
  json["nHeads"] = nHeads;
  json["encNLayers"] = encNLayers;
  json["decNLayers"] = decNLayers;
  json["convKernelSize"] = convKernelSize;
  return json.dump();
}

namespace {

// Largest element count of one model input or state tensor: a Float32 tensor of 8 GiB.
constexpr std::int64_t kMaxTensorElements = std::int64_t{1} << 31;

// The product, or nothing when it passes the tensor limit (or 64 bits) on the way.
std::optional<std::int64_t> tensorElements(std::initializer_list<std::int64_t> dimensions) {
  std::int64_t product = 1;
  for (std::int64_t d : dimensions) {
    if (__builtin_mul_overflow(product, d, &product) || product > kMaxTensorElements) return std::nullopt;
  }
  return product;
}

}  // namespace

void LSEENDMetadata::validate() const {
  // Every field is checked on its own before anything is derived from it: headDim and
  // melFrames divide and multiply them. The upper bounds are far beyond any real model.
  struct Bound {
    const char* name;
    std::int64_t value;
    std::int64_t least;
    std::int64_t most;
  };
  constexpr std::int64_t M = std::int64_t{1} << 20;
  const Bound fields[] = {
      {"chunkSize", chunkSize, 1, M},       {"maxSpeakers", maxSpeakers, 1, 1024}, {"sampleRate", sampleRate, 1, 1000000},
      {"maxNspks", maxNspks, 1, 1024},      {"hopLength", hopLength, 1, M},        {"winLength", winLength, 1, M},
      {"nMels", nMels, 1, 65536},           {"subsampling", subsampling, 1, 1024}, {"nUnits", nUnits, 1, 65536},
      {"nHeads", nHeads, 1, 4096},          {"encNLayers", encNLayers, 1, 1024},   {"decNLayers", decNLayers, 1, 1024},
      {"convKernelSize", convKernelSize, 1, 65536}, {"contextSize", contextSize, 0, M}, {"convDelay", convDelay, 0, M}};
  for (const Bound& field : fields) {
    if (field.least == 1 && field.value <= 0) {
      throw LSEENDError::initializationFailed("Model metadata " + std::string(field.name) + " must be positive, got " +
                                              std::to_string(field.value));
    }
    if (field.value < 0) {
      throw LSEENDError::initializationFailed("Model metadata contextSize and convDelay must not be negative");
    }
    if (field.value > field.most) {
      throw LSEENDError::initializationFailed("Model metadata " + std::string(field.name) + " must be at most " +
                                              std::to_string(field.most) + ", got " + std::to_string(field.value));
    }
  }
  if (headDim() <= 0) {
    throw LSEENDError::initializationFailed("Model metadata headDim must be positive, got " + std::to_string(headDim()));
  }
  if (!(frameDurationSeconds > 0.0f) || !std::isfinite(frameDurationSeconds)) {
    throw LSEENDError::initializationFailed("Model metadata frameDurationSeconds must be positive");
  }
  if (hopLength > nFFT()) {
    throw LSEENDError::initializationFailed("Model metadata hopLength must not exceed the FFT length");
  }
  const std::int64_t hd = headDim();
  const std::optional<std::int64_t> tensors[] = {
      tensorElements({melFrames(), nMels}),
      tensorElements({chunkSize, maxSpeakers}),
      tensorElements({encNLayers, nHeads, hd, hd}),
      tensorElements({encNLayers, convKernelSize, nUnits}),
      tensorElements({nUnits, 2 * convDelay}),
      tensorElements({decNLayers, maxNspks, nHeads, hd, hd}),
      // The feature pipeline's chunk of audio samples and of mel values.
      tensorElements({subsampling, chunkSize, hopLength}),
      tensorElements({subsampling, chunkSize, nMels}),
  };
  for (const auto& elements : tensors) {
    if (!elements) {
      throw LSEENDError::initializationFailed("Model metadata sizes give a tensor of more than " +
                                              std::to_string(kMaxTensorElements) + " elements");
    }
  }
}

// ---- errors ----

LSEENDError LSEENDError::make(Case c, Kind kind, const char* name, const std::string& message) {
  return LSEENDError(c, kind,
                     "The operation couldn't be completed. (LSEENDError error " + std::to_string(static_cast<int>(c)) +
                         ".)",
                     message.empty() && c == Case::notInitialized ? platform::caseForm(name)
                                                                  : platform::caseForm(name, message),
                     message);
}

LSEENDError LSEENDError::initializationFailed(const std::string& m) {
  return make(Case::initializationFailed, Kind::modelLoadFailed, "initializationFailed", m);
}
LSEENDError LSEENDError::inferenceFailed(const std::string& m) {
  return make(Case::inferenceFailed, Kind::inferenceFailed, "inferenceFailed", m);
}
LSEENDError LSEENDError::invalidInputSize(const std::string& m) {
  return make(Case::invalidInputSize, Kind::invalidInput, "invalidInputSize", m);
}
LSEENDError LSEENDError::notInitialized() {
  return make(Case::notInitialized, Kind::notInitialized, "notInitialized", "");
}

// ---- state ----

LSEENDState::LSEENDState(const LSEENDMetadata& m) {
  const std::int64_t hd = m.headDim();
  encRetKv = zeroAligned({m.encNLayers, 1, m.nHeads, hd, hd});
  encRetScale = zeroAligned({m.encNLayers, 1});
  encConvCache = zeroAligned({m.encNLayers, 1, m.convKernelSize, m.nUnits});
  cnnWindow = zeroAligned({1, m.nUnits, 2 * m.convDelay});
  decRetKv = zeroAligned({m.decNLayers, m.maxNspks, m.nHeads, hd, hd});
  decRetScale = zeroAligned({m.decNLayers, 1});
}

LSEENDState::LSEENDState(MLMultiArrayPtr a, MLMultiArrayPtr b, MLMultiArrayPtr c, MLMultiArrayPtr d,
                         MLMultiArrayPtr e, MLMultiArrayPtr f)
    : encRetKv(std::move(a)),
      encRetScale(std::move(b)),
      encConvCache(std::move(c)),
      cnnWindow(std::move(d)),
      decRetKv(std::move(e)),
      decRetScale(std::move(f)) {}

LSEENDState LSEENDState::copy() const {
  std::vector<MLMultiArrayPtr> copies;
  for (const MLMultiArrayPtr& source : tensors()) {
    MLMultiArrayPtr target = ANEMemoryUtils::createAlignedArray(source->shape(), source->dataType(), true);
    ANEMemoryUtils::strideAwareCopy(*source, *target);
    copies.push_back(std::move(target));
  }
  return LSEENDState(copies[0], copies[1], copies[2], copies[3], copies[4], copies[5]);
}

void LSEENDState::copy(const LSEENDState& to) const {
  const auto from = tensors();
  const auto into = to.tensors();
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (from[i] != into[i]) ANEMemoryUtils::strideAwareCopy(*from[i], *into[i]);
  }
}

void LSEENDState::reset() {
  for (const MLMultiArrayPtr& tensor : tensors()) zeroStorage(*tensor);
}

// ---- input ----

namespace {
const char* const kStateInputs[] = {"enc_kv", "enc_scale", "enc_conv_cache", "cnn_window", "dec_kv", "dec_scale"};
}  // namespace

LSEENDInput::LSEENDInput(const LSEENDMetadata& m, std::optional<LSEENDState> state)
    : state_(state ? std::move(*state) : LSEENDState(m)),
      melFeatures_(MLMultiArray::make({1, m.melFrames(), m.nMels}, DataType::Float32)),
      decoderMask_(MLMultiArray::make({m.chunkSize}, DataType::Float32)),
      outputProbs_(ANEMemoryUtils::createAlignedArray({1, m.chunkSize, m.maxSpeakers}, DataType::Float32, false)) {
  rebuildBackings();
}

void LSEENDInput::setState(LSEENDState state) {
  state_ = std::move(state);
  rebuildBackings();
}

void LSEENDInput::rebuildBackings() {
  const auto tensors = state_.tensors();
  predictionOptions_.outputBackings.clear();
  predictionOptions_.outputBackings["probs"] = outputProbs_;
  for (std::size_t i = 0; i < tensors.size(); ++i) {
    predictionOptions_.outputBackings[std::string(kStateInputs[i]) + "_new"] = tensors[i];
  }
}

std::set<std::string> LSEENDInput::featureNames() const {
  std::set<std::string> names{"features", "valid_mask"};
  for (const char* name : kStateInputs) names.insert(name);
  return names;
}

std::optional<coreml::MLFeatureValue> LSEENDInput::featureValue(const std::string& name) const {
  if (name == "features") return coreml::MLFeatureValue(melFeatures_);
  if (name == "valid_mask") return coreml::MLFeatureValue(decoderMask_);
  const auto tensors = state_.tensors();
  for (std::size_t i = 0; i < tensors.size(); ++i) {
    if (name == kStateInputs[i]) return coreml::MLFeatureValue(tensors[i]);
  }
  return std::nullopt;
}

namespace {
void copyInto(std::span<const float> values, MLMultiArray& target) {
  if (static_cast<std::int64_t>(values.size()) != target.count()) {
    throw LSEENDError::invalidInputSize("Input size mismatch: new=" + std::to_string(values.size()) +
                                        " expected=" + std::to_string(target.count()));
  }
  std::copy(values.begin(), values.end(), target.data<float>());
}
}  // namespace

void LSEENDInput::loadInputs(std::span<const float> melFeatures, std::span<const float> decoderMask,
                             std::optional<std::int64_t> warmupFrames) {
  copyInto(decoderMask, *decoderMask_);
  copyInto(melFeatures, *melFeatures_);
  if (warmupFrames) {
    warmupFrames_ = *warmupFrames;
  } else {
    warmupFrames_ = std::count_if(decoderMask.begin(), decoderMask.end(), [](float v) { return v == 0.0f; });
  }
}

// ---- model ----

LSEENDModel::LSEENDModel(const std::filesystem::path& modelURL, coreml::MLComputeUnits computeUnits) {
  model_ = ModelLoader::open(modelURL, ModelLoader::configuration(computeUnits));
  const auto& metadata = model_->modelDescription().userDefinedMetadata;
  auto it = metadata.find("config");
  if (it == metadata.end()) throw LSEENDError::initializationFailed("No `config` found in model metadata");
  metadata_ = LSEENDMetadata::decode(it->second);
  metadata_.validate();
}

std::vector<float> LSEENDModel::predict(LSEENDInput& input) const {
  std::lock_guard guard(lock_);
  model_->prediction(input, input.predictionOptions());
  const std::int64_t chunk = metadata_.chunkSize;
  const std::int64_t speakers = metadata_.maxSpeakers;
  const std::int64_t warmup = input.warmupFrames();
  const std::int64_t valid = chunk - warmup;
  if (valid < 1 || speakers < 1) return {};
  const MLMultiArray& probs = *input.outputProbs();
  const auto& strides = probs.strides();
  if (strides.empty() || strides.back() != 1) {
    std::string text = "[";
    for (std::size_t i = 0; i < strides.size(); ++i) text += (i ? ", " : "") + std::to_string(strides[i]);
    throw LSEENDError::inferenceFailed("Probs innermost stride must be 1. CoreML model produced strides: " + text +
                                       "].");
  }
  const std::int64_t rowStride = strides.size() >= 2 ? strides[1] : speakers;
  std::vector<float> out(static_cast<std::size_t>(valid * speakers));
  const float* base = probs.data<float>();
  for (std::int64_t f = 0; f < valid; ++f) {
    std::copy_n(base + (warmup + f) * rowStride, speakers, out.begin() + f * speakers);
  }
  return out;
}

std::shared_ptr<LSEENDModel> LSEENDModel::loadFromHuggingFace(ModelNames::LSEEND::Variant variant,
                                                              ModelNames::LSEEND::StepSize stepSize,
                                                              const std::optional<std::filesystem::path>& cacheDirectory,
                                                              coreml::MLComputeUnits computeUnits,
                                                              ProgressHandler progressHandler,
                                                              const platform::CancellationToken& cancel) {
  const std::filesystem::path base = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
  std::filesystem::create_directories(base);
  const Repo repo = variant.repo();
  const std::filesystem::path repoDir = base / repo.folderName();
  const std::string fileName = variant.fileName(stepSize);
  const std::string relPath = repo.subPath() ? *repo.subPath() + "/" + fileName : fileName;
  const std::filesystem::path modelURL = repoDir / relPath;
  // A bundle left half-written by an interrupted download is fetched again, not loaded.
  ModelLoader::ensureSubfolder(
      {.repo = repo,
       .subdirectory = relPath,
       .destination = repoDir,
       .requiredFiles = {relPath},
       .downloadMessage = "Models not found in cache at " + modelURL.string() + "; downloading " + relPath + "\u2026"},
      lseendLogger(), progressHandler, cancel);
  if (!std::filesystem::exists(modelURL)) {
    throw LSEENDError::initializationFailed("HF download completed but mlmodelc missing at " + modelURL.string() +
                                            ". Expected HF path: " + fileName);
  }
  return std::make_shared<LSEENDModel>(modelURL, computeUnits);
}

}  // namespace sonveil
