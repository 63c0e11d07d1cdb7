#include "sonveil/diarization/e2e/sortformer_model_names.h"

#include "sonveil/diarization/e2e/sortformer_config.h"

namespace sonveil::ModelNames::Sortformer {
namespace {

// The per-variant numbers of the export; everything else is shared by all variants.
struct Shape {
  std::int64_t chunkLen;
  std::int64_t chunkRightContext;
  std::int64_t fifoLen;
  std::int64_t spkcacheUpdatePeriod;
};

constexpr std::int64_t kChunkLeftContext = 1;
constexpr std::int64_t kSubsamplingFactor = 8;
constexpr std::int64_t kSpkcacheLen = 188;

Shape shapeOf(Variant variant) {
  switch (variant) {
    case Variant::fastV2:
    case Variant::fastV2_1: return {6, 7, 40, 31};
    case Variant::balancedV2:
    case Variant::balancedV2_1: return {6, 7, 188, 144};
    case Variant::highContextV2:
    case Variant::highContextV2_1: return {340, 40, 40, 340};
    case Variant::efficientV2_1: return {25, 7, 40, 31};
  }
  return {6, 7, 40, 31};
}

}  // namespace

std::string_view Variant::name() const noexcept {
  switch (*this) {
    case fastV2: return "Sortformer_v2";
    case fastV2_1: return "Sortformer_v2.1";
    case balancedV2: return "SortformerNvidiaLow_v2";
    case balancedV2_1: return "SortformerNvidiaLow_v2.1";
    case highContextV2: return "SortformerNvidiaHigh_v2";
    case highContextV2_1: return "SortformerNvidiaHigh_v2.1";
    case efficientV2_1: return "SortformerEfficient_v2.1";
  }
  return {};
}

SortformerConfig Variant::defaultConfiguration() const {
  const Shape shape = shapeOf(*this);
  SortformerConfig config;
  config.modelVariant = *this;
  config.precision = ModelPrecision::fp16;
  config.numSpeakers = 4;
  config.preEncoderDims = 512;
  config.subsamplingFactor = kSubsamplingFactor;
  config.chunkLen = shape.chunkLen;
  config.chunkLeftContext = kChunkLeftContext;
  config.chunkRightContext = shape.chunkRightContext;
  config.fifoLen = shape.fifoLen;
  config.spkcacheLen = kSpkcacheLen;
  config.spkcacheUpdatePeriod = shape.spkcacheUpdatePeriod;
  config.spkcacheSilFramesPerSpk = 3;
  config.debugMode = false;
  config.sampleRate = 16000;
  config.melWindow = 400;
  config.melStride = 160;
  config.melFeatures = 128;
  config.silenceThreshold = 0.2f;
  config.predScoreThreshold = 0.25f;
  config.scoresBoostLatest = 0.05f;
  config.strongBoostRate = 0.75f;
  config.weakBoostRate = 1.5f;
  config.minPosScoresRate = 0.5f;
  config.maxIndex = 99999;
  return config;
}

bool Variant::isCompatible(const SortformerConfig& config) const noexcept {
  const Shape shape = shapeOf(*this);
  const std::int64_t expectedFrames = (shape.chunkLen + kChunkLeftContext + shape.chunkRightContext) * kSubsamplingFactor;
  // A configuration from outside may hold any numbers: an overflowing one is simply incompatible.
  std::int64_t window = 0;
  std::int64_t frames = 0;
  if (__builtin_add_overflow(config.chunkLen, config.chunkLeftContext, &window) ||
      __builtin_add_overflow(window, config.chunkRightContext, &window) ||
      __builtin_mul_overflow(window, config.subsamplingFactor, &frames)) {
    return false;
  }
  return frames == expectedFrames && config.fifoLen == shape.fifoLen && config.spkcacheLen == kSpkcacheLen;
}

std::string Variant::fileName(ModelPrecision precision) const {
  return std::string(precision.subdirectory()) + "/" + std::string(name()) + ".mlmodelc";
}

std::string Variant::fileName() const { return fileName(ModelPrecision::fp16); }

std::string bundle(Variant variant) { return variant.fileName(); }

std::string bundle(Variant variant, ModelPrecision precision) { return variant.fileName(precision); }

std::optional<std::string> bundle(const SortformerConfig& config) {
  if (!config.modelVariant) return std::nullopt;
  return config.modelVariant->fileName(config.precision);
}

const std::set<std::string>& requiredModels() {
  static const std::set<std::string> set = [] {
    std::set<std::string> out;
    for (Variant variant : Variant::allCases()) out.insert(variant.fileName());
    return out;
  }();
  return set;
}

std::string offlineBundle(ModelPrecision precision) {
  return std::string(precision.subdirectory()) + "/" + std::string(offlineModelName) + ".mlmodelc";
}

}  // namespace sonveil::ModelNames::Sortformer
