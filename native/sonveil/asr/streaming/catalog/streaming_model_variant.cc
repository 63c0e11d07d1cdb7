#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {
namespace {

using Variant = StreamingModelVariant;
using Family = StreamingModelVariant::EngineFamily;

struct Row {
  std::string_view rawValue;
  std::string_view displayName;
  Family::Case family;
  Repo::Case repo;
  std::optional<StreamingChunkSize::Case> eouChunkSize;
  std::optional<NemotronChunkSize::Case> nemotronChunkSize;
  // Chunk and right-context frames of the streaming Unified window; 0 when there is none.
  int64_t unifiedChunkFrames;
  int64_t unifiedRightFrames;
};

// In declaration order of the cases.
constexpr std::array<Row, Variant::count> kRows = {{
    {"parakeet-eou-160ms", "Parakeet EOU 120M (160ms)", Family::parakeetEou, Repo::parakeetEou160,
     StreamingChunkSize::ms160, std::nullopt, 0, 0},
    {"parakeet-eou-320ms", "Parakeet EOU 120M (320ms)", Family::parakeetEou, Repo::parakeetEou320,
     StreamingChunkSize::ms320, std::nullopt, 0, 0},
    {"parakeet-eou-1280ms", "Parakeet EOU 120M (1280ms)", Family::parakeetEou, Repo::parakeetEou1280,
     StreamingChunkSize::ms1280, std::nullopt, 0, 0},
    {"nemotron-2240ms", "Nemotron 0.6B (2240ms)", Family::nemotron, Repo::nemotronStreaming2240, std::nullopt,
     NemotronChunkSize::ms2240, 0, 0},
    {"nemotron-1120ms", "Nemotron 0.6B (1120ms)", Family::nemotron, Repo::nemotronStreaming1120, std::nullopt,
     NemotronChunkSize::ms1120, 0, 0},
    {"nemotron-560ms", "Nemotron 0.6B (560ms)", Family::nemotron, Repo::nemotronStreaming560, std::nullopt,
     NemotronChunkSize::ms560, 0, 0},
    {"parakeet-unified-2080ms", "Parakeet Unified 0.6B (2080ms)", Family::parakeetUnified, Repo::parakeetUnified,
     std::nullopt, std::nullopt, 13, 13},
    {"parakeet-unified-1120ms", "Parakeet Unified 0.6B (1120ms)", Family::parakeetUnified, Repo::parakeetUnified,
     std::nullopt, std::nullopt, 7, 7},
    {"parakeet-unified-320ms", "Parakeet Unified 0.6B (320ms)", Family::parakeetUnified, Repo::parakeetUnified,
     std::nullopt, std::nullopt, 2, 2},
    {"parakeet-unified-640ms", "Parakeet Unified 0.6B (640ms)", Family::parakeetUnified, Repo::parakeetUnified,
     std::nullopt, std::nullopt, 7, 1},
    {"parakeet-unified-offline-15s", "Parakeet Unified 0.6B (offline 15s batch)", Family::parakeetUnified,
     Repo::parakeetUnified, std::nullopt, std::nullopt, 0, 0},
}};

const Row& row(Variant variant) { return kRows[static_cast<std::size_t>(Variant::Case(variant))]; }

}  // namespace

std::string_view StreamingModelVariant::EngineFamily::rawValue() const noexcept {
  switch (value_) {
    case parakeetEou: return "parakeet-eou";
    case nemotron: return "nemotron";
    case parakeetUnified: return "parakeet-unified";
  }
  return {};
}

std::optional<StreamingModelVariant::EngineFamily> StreamingModelVariant::EngineFamily::fromRawValue(
    std::string_view text) noexcept {
  for (EngineFamily family : {parakeetEou, nemotron, parakeetUnified}) {
    if (family.rawValue() == text) return family;
  }
  return std::nullopt;
}

std::string_view StreamingModelVariant::rawValue() const noexcept { return row(*this).rawValue; }

std::optional<StreamingModelVariant> StreamingModelVariant::fromRawValue(std::string_view text) noexcept {
  return caseWithRawValue<StreamingModelVariant>(text);
}

std::string_view StreamingModelVariant::displayName() const noexcept { return row(*this).displayName; }

StreamingModelVariant::EngineFamily StreamingModelVariant::engineFamily() const noexcept { return row(*this).family; }

Repo StreamingModelVariant::repo() const noexcept { return row(*this).repo; }

std::optional<StreamingChunkSize> StreamingModelVariant::eouChunkSize() const noexcept {
  const auto& size = row(*this).eouChunkSize;
  if (!size) return std::nullopt;
  return StreamingChunkSize(*size);
}

std::optional<NemotronChunkSize> StreamingModelVariant::nemotronChunkSize() const noexcept {
  const auto& size = row(*this).nemotronChunkSize;
  if (!size) return std::nullopt;
  return NemotronChunkSize(*size);
}

std::optional<UnifiedConfig> StreamingModelVariant::unifiedConfig() const {
  const Row& r = row(*this);
  if (r.unifiedChunkFrames == 0) return std::nullopt;
  UnifiedConfig config;
  config.leftFrames = 70;
  config.chunkFrames = r.unifiedChunkFrames;
  config.rightFrames = r.unifiedRightFrames;
  return config;
}

}  // namespace sonveil
