#include "sonveil/diarization/e2e/sortformer_models.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

using coreml::DataType;
using coreml::MLComputeUnits;
using Clock = std::chrono::steady_clock;

const AppLogger& sortformerLogger() {
  static const AppLogger instance("SortformerModels");
  return instance;
}

std::mutex& providerLock() {
  static std::mutex lock;
  return lock;
}
std::function<std::uint64_t()>& memoryProvider() {
  static std::function<std::uint64_t()> provider;
  return provider;
}

std::uint64_t physicalMemoryBytes() {
  {
    std::lock_guard guard(providerLock());
    if (memoryProvider()) return memoryProvider()();
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::string_view caseName(ModelNames::Sortformer::Variant variant) {
  using V = ModelNames::Sortformer::Variant;
  switch (variant) {
    case V::fastV2: return "fastV2";
    case V::fastV2_1: return "fastV2_1";
    case V::balancedV2: return "balancedV2";
    case V::balancedV2_1: return "balancedV2_1";
    case V::highContextV2: return "highContextV2";
    case V::highContextV2_1: return "highContextV2_1";
    case V::efficientV2_1: return "efficientV2_1";
  }
  return {};
}

// Optional sign, then decimal digits only, within 64 bits.
std::optional<std::int64_t> parseDecimal(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (__builtin_mul_overflow(value, 10, &value) ||
        (negative ? __builtin_sub_overflow(value, digit, &value) : __builtin_add_overflow(value, digit, &value))) {
      return std::nullopt;
    }
  }
  return value;
}

coreml::MLMultiArrayPtr outputOfType(const coreml::MLDictionaryFeatureProvider& result, const std::string& name,
                                     DataType type) {
  coreml::MLMultiArrayPtr array = result.multiArray(name);
  return array && array->dataType() == type ? array : nullptr;
}

std::int32_t lengthValue(std::int64_t value, const char* what) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw SortformerError::inferenceFailed(std::string(what) + " " + std::to_string(value) +
                                           " does not fit a 32-bit integer");
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

SortformerModels::SortformerModels(const SortformerConfig& config, std::shared_ptr<coreml::MLModel> main,
                                   double compilationDuration)
    : mainModel_(std::move(main)),
      compilationDuration_(compilationDuration),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()),
      inputs_(std::make_shared<const ChunkCacheFifoInputs>(memoryOptimizer_, config.chunkMelFrames(),
                                                           config.melFeatures, config.spkcacheLen, config.fifoLen,
                                                           config.preEncoderDims)) {}

void SortformerModels::setPhysicalMemoryProviderForTesting(std::function<std::uint64_t()> provider) {
  std::lock_guard guard(providerLock());
  memoryProvider() = std::move(provider);
}

MLComputeUnits SortformerModels::recommendedComputeUnits(const SortformerConfig& config) {
  using V = ModelNames::Sortformer::Variant;
  const bool largeHead = config.modelVariant && (*config.modelVariant == V::highContextV2 ||
                                                 *config.modelVariant == V::highContextV2_1);
  if (!largeHead || config.precision != ModelNames::Sortformer::ModelPrecision::fp16) return MLComputeUnits::all;
  const double gib = static_cast<double>(physicalMemoryBytes()) / 1073741824.0;
  if (!(gib < 8.0)) return MLComputeUnits::all;
  sortformerLogger().warning("Loading large fp16 " + std::string(caseName(*config.modelVariant)) + " head on a " +
                             decimalText(gib, 1) +
                             "GB device with .cpuOnly to avoid the multi-minute ANE compile hang" +
                             ". Use SortformerConfig.precision = .palettized for an ANE-friendly ~330MB build, or pass "
                             "computeUnits explicitly to override.");
  return MLComputeUnits::cpuOnly;
}

coreml::MLModelConfiguration SortformerModels::defaultConfiguration() {
  coreml::MLModelConfiguration configuration;
  configuration.allowLowPrecisionAccumulationOnGPU = true;
  configuration.computeUnits = std::getenv("CI") != nullptr ? MLComputeUnits::cpuAndNeuralEngine : MLComputeUnits::all;
  return configuration;
}

SortformerModels SortformerModels::load(const SortformerConfig& config, const std::filesystem::path& mainModelPath,
                                        std::optional<MLComputeUnits> computeUnits) {
  config.validate();
  sortformerLogger().info("Loading Sortformer models from local paths (combined pipeline mode)");
  const auto start = Clock::now();
  sortformerLogger().info("Compiling main model...");
  // A compiled folder needs no compiling; anything else goes through the runtime's compiler.
  const auto configuration = ModelLoader::configuration(computeUnits.value_or(recommendedComputeUnits(config)));
  auto model = mainModelPath.extension() == ".mlmodelc" ? ModelLoader::open(mainModelPath, configuration)
                                                        : ModelLoader::openPackage(mainModelPath, configuration);
  sortformerLogger().info("Loaded main Sortformer model (computeUnits=" +
                          std::to_string(static_cast<int>(configuration.computeUnits)) + ")");
  const double elapsed = secondsSince(start);
  sortformerLogger().info("Models loaded in " + decimalText(elapsed, 2) + "s");
  return SortformerModels(config, std::move(model), elapsed);
}

SortformerModels SortformerModels::loadFromHuggingFace(const SortformerConfig& config,
                                                       const std::optional<std::filesystem::path>& cacheDirectory,
                                                       std::optional<MLComputeUnits> computeUnits,
                                                       ProgressHandler progressHandler,
                                                       const platform::CancellationToken& cancel) {
  config.validate();
  sortformerLogger().info("Loading Sortformer models from HuggingFace...");
  const auto start = Clock::now();
  const std::filesystem::path directory = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
  if (!config.modelVariant) throw SortformerError::modelLoadFailed("Unsupported Sortformer configuration");
  const std::string name = config.modelVariant->fileName(config.precision);
  sortformerLogger().info("Downloading Sortformer models from HuggingFace from bundle: " + name + "...");
  const MLComputeUnits units = computeUnits.value_or(recommendedComputeUnits(config));
  auto model = ModelLoader::loadOne(Repo::sortformer, name, directory, units, name, std::move(progressHandler), cancel);
  if (!model) throw SortformerError::modelLoadFailed("Failed to load Sortformer models from HuggingFace");
  const double elapsed = secondsSince(start);
  sortformerLogger().info("Sortformer models loaded from HuggingFace in " + decimalText(elapsed, 2) + "s");
  return SortformerModels(config, std::move(model), elapsed);
}

std::optional<SortformerModels::EmbeddedConfig> SortformerModels::embeddedConfig() const {
  const auto& metadata = mainModel_->modelDescription().userDefinedMetadata;
  std::int64_t values[5];
  const char* keys[5] = {"chunk_len", "chunk_left_context", "chunk_right_context", "fifo_len", "spkcache_len"};
  for (int i = 0; i < 5; ++i) {
    auto it = metadata.find(keys[i]);
    if (it == metadata.end()) return std::nullopt;
    const auto parsed = parseDecimal(it->second);
    if (!parsed) return std::nullopt;
    values[i] = *parsed;
  }
  return EmbeddedConfig{values[0], values[1], values[2], values[3], values[4]};
}

SortformerModels::MainModelOutput SortformerModels::runMainModel(std::span<const float> chunk,
                                                                 std::int64_t chunkLength,
                                                                 std::span<const float> spkcache,
                                                                 std::int64_t spkcacheLength,
                                                                 std::span<const float> fifo, std::int64_t fifoLength,
                                                                 const SortformerConfig& /*config*/) const {
  const auto input = inputs_->fill(chunk, lengthValue(chunkLength, "chunkLength"), spkcache,
                                   lengthValue(spkcacheLength, "spkcacheLength"), fifo,
                                   lengthValue(fifoLength, "fifoLength"));
  const auto result = mainModel_->prediction(input);

  auto preds = outputOfType(*result, "speaker_preds_out", DataType::Float32);
  if (!preds) preds = outputOfType(*result, "speaker_preds", DataType::Float32);
  if (!preds) throw SortformerError::inferenceFailed("Missing speaker_preds or speaker_preds_out");

  auto lengths = outputOfType(*result, "chunk_pre_encoder_lengths_out", DataType::Int32);
  if (!lengths || lengths->count() < 1) lengths = outputOfType(*result, "chunk_pre_encoder_lengths", DataType::Int32);
  if (!lengths || lengths->count() < 1) {
    throw SortformerError::inferenceFailed("Missing chunk_pre_encoder_lengths or chunk_pre_encoder_lengths_out");
  }

  auto embs = outputOfType(*result, "chunk_pre_encoder_embs_out", DataType::Float32);
  if (!embs) embs = outputOfType(*result, "chunk_pre_encoder_embs", DataType::Float32);
  if (!embs) embs = outputOfType(*result, "chunk_pre_encoder_embs_out", DataType::Float16);
  if (!embs) throw SortformerError::inferenceFailed("Missing chunk_pre_encoder_embs_out");

  MainModelOutput out;
  out.predictions = preds->toFloatVector();
  out.chunkEmbeddings = embs->toFloatVector();
  out.chunkLength = static_cast<std::int64_t>(lengths->value(0));
  return out;
}

}  // namespace sonveil
