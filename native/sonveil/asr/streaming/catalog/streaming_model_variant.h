#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/streaming/nemotron_chunk_size.h"
#include "sonveil/asr/streaming/streaming_chunk_size.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// The live recognizer configurations a caller can choose from: a stable identifier and a display
// name each, the engine family, the model repository, the family's chunk or window setting, and
// the factory that builds the engine. Equality and hashing follow the raw value.
class StreamingModelVariant : public CaseEnum<StreamingModelVariant> {
 public:
  enum class Case : std::uint8_t {
    parakeetEou160ms,
    parakeetEou320ms,
    parakeetEou1280ms,
    nemotron2240ms,
    nemotron1120ms,
    nemotron560ms,
    parakeetUnified2080ms,
    parakeetUnified1120ms,
    parakeetUnified320ms,
    parakeetUnified640ms,
    parakeetUnifiedOffline15s,
  };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  class EngineFamily : public CaseEnum<EngineFamily> {
   public:
    enum class Case : std::uint8_t { parakeetEou, nemotron, parakeetUnified };
    using enum Case;
    using CaseEnum::CaseEnum;
    constexpr operator Case() const noexcept { return caseValue(); }

    static constexpr RawValueRow<Case, std::string_view> cases[] = {
        {parakeetEou, "parakeet-eou"}, {nemotron, "nemotron"}, {parakeetUnified, "parakeet-unified"}};
  };

  static constexpr std::size_t count = 11;

  // One variant's settings; the table, in declaration order, is in the source file.
  struct Row {
    Case value;
    std::string_view raw;  // "parakeet-eou-160ms" ... "parakeet-unified-offline-15s"
    std::string_view displayName;
    EngineFamily::Case family;
    Repo::Case repo;
    std::optional<StreamingChunkSize::Case> eouChunkSize;
    std::optional<NemotronChunkSize::Case> nemotronChunkSize;
    // Chunk and right-context frames of the streaming Unified window; 0 when there is none.
    int64_t unifiedChunkFrames;
    int64_t unifiedRightFrames;
  };
  static const Row cases[count];

  // The name shown to users; the EOU 320 ms variant keeps its nominal 320 although its engine
  // names itself after its 630 ms window.
  std::string_view displayName() const noexcept;
  EngineFamily engineFamily() const noexcept;
  Repo repo() const noexcept;
  // Present for the end-of-utterance variants only.
  std::optional<StreamingChunkSize> eouChunkSize() const noexcept;
  // Present for the Nemotron variants only.
  std::optional<NemotronChunkSize> nemotronChunkSize() const noexcept;
  // Present for the four streaming Unified variants only; the offline variant has none although
  // its engine is built with the 13/13 window.
  std::optional<UnifiedConfig> unifiedConfig() const;

  // The variant's engine as a recognizer that shares its models among any number of streams,
  // known by the raw value, not loaded (run initialize() before opening a stream): what the
  // package's own callers use. Throws std::invalid_argument for a configuration out of range.
  std::unique_ptr<StreamingRecognizer> createRecognizer(const StreamingRecognizerConfig& config = {}) const;
  // The variant's engine object of the engines' protocol (its own models with one stream on
  // them), not loaded (run loadModels() before feeding audio). Without a configuration the engine
  // gets a fresh default one.
  std::shared_ptr<StreamingAsrManager> createManager(
      std::optional<coreml::MLModelConfiguration> configuration = std::nullopt) const;
};

}  // namespace sonveil

template <>
struct std::hash<sonveil::StreamingModelVariant> {
  // Raw values are unique per case, so hashing the case agrees with raw-value equality.
  std::size_t operator()(sonveil::StreamingModelVariant variant) const noexcept {
    return std::hash<int>{}(static_cast<int>(sonveil::StreamingModelVariant::Case(variant)));
  }
};

template <>
struct std::hash<sonveil::StreamingModelVariant::EngineFamily> {
  std::size_t operator()(sonveil::StreamingModelVariant::EngineFamily family) const noexcept {
    return std::hash<int>{}(static_cast<int>(sonveil::StreamingModelVariant::EngineFamily::Case(family)));
  }
};
