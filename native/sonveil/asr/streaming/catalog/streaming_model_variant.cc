#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"

namespace sonveil {

// Constant-initialized, so readers in other static initializers find it filled.
constinit const StreamingModelVariant::Row StreamingModelVariant::cases[count] = {
    {parakeetEou160ms, "parakeet-eou-160ms", "Parakeet EOU 120M (160ms)", EngineFamily::parakeetEou,
     Repo::parakeetEou160, StreamingChunkSize::ms160, std::nullopt, 0, 0},
    {parakeetEou320ms, "parakeet-eou-320ms", "Parakeet EOU 120M (320ms)", EngineFamily::parakeetEou,
     Repo::parakeetEou320, StreamingChunkSize::ms320, std::nullopt, 0, 0},
    {parakeetEou1280ms, "parakeet-eou-1280ms", "Parakeet EOU 120M (1280ms)", EngineFamily::parakeetEou,
     Repo::parakeetEou1280, StreamingChunkSize::ms1280, std::nullopt, 0, 0},
    {nemotron2240ms, "nemotron-2240ms", "Nemotron 0.6B (2240ms)", EngineFamily::nemotron,
     Repo::nemotronStreaming2240, std::nullopt, NemotronChunkSize::ms2240, 0, 0},
    {nemotron1120ms, "nemotron-1120ms", "Nemotron 0.6B (1120ms)", EngineFamily::nemotron,
     Repo::nemotronStreaming1120, std::nullopt, NemotronChunkSize::ms1120, 0, 0},
    {nemotron560ms, "nemotron-560ms", "Nemotron 0.6B (560ms)", EngineFamily::nemotron, Repo::nemotronStreaming560,
     std::nullopt, NemotronChunkSize::ms560, 0, 0},
    {parakeetUnified2080ms, "parakeet-unified-2080ms", "Parakeet Unified 0.6B (2080ms)", EngineFamily::parakeetUnified,
     Repo::parakeetUnified, std::nullopt, std::nullopt, 13, 13},
    {parakeetUnified1120ms, "parakeet-unified-1120ms", "Parakeet Unified 0.6B (1120ms)", EngineFamily::parakeetUnified,
     Repo::parakeetUnified, std::nullopt, std::nullopt, 7, 7},
    {parakeetUnified320ms, "parakeet-unified-320ms", "Parakeet Unified 0.6B (320ms)", EngineFamily::parakeetUnified,
     Repo::parakeetUnified, std::nullopt, std::nullopt, 2, 2},
    {parakeetUnified640ms, "parakeet-unified-640ms", "Parakeet Unified 0.6B (640ms)", EngineFamily::parakeetUnified,
     Repo::parakeetUnified, std::nullopt, std::nullopt, 7, 1},
    {parakeetUnifiedOffline15s, "parakeet-unified-offline-15s", "Parakeet Unified 0.6B (offline 15s batch)",
     EngineFamily::parakeetUnified, Repo::parakeetUnified, std::nullopt, std::nullopt, 0, 0},
};

std::string_view StreamingModelVariant::displayName() const noexcept { return row().displayName; }

StreamingModelVariant::EngineFamily StreamingModelVariant::engineFamily() const noexcept { return row().family; }

Repo StreamingModelVariant::repo() const noexcept { return row().repo; }

std::optional<StreamingChunkSize> StreamingModelVariant::eouChunkSize() const noexcept {
  const auto& size = row().eouChunkSize;
  if (!size) return std::nullopt;
  return StreamingChunkSize(*size);
}

std::optional<NemotronChunkSize> StreamingModelVariant::nemotronChunkSize() const noexcept {
  const auto& size = row().nemotronChunkSize;
  if (!size) return std::nullopt;
  return NemotronChunkSize(*size);
}

std::optional<UnifiedConfig> StreamingModelVariant::unifiedConfig() const {
  const Row& r = row();
  if (r.unifiedChunkFrames == 0) return std::nullopt;
  UnifiedConfig config;
  config.leftFrames = 70;
  config.chunkFrames = r.unifiedChunkFrames;
  config.rightFrames = r.unifiedRightFrames;
  return config;
}

}  // namespace sonveil
