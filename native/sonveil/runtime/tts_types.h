#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sonveil {

enum class TtsBackend {
  pocketTts,
  deveziRir,
  styletts2,
  supertonic3,
  luxtts,
  neuTts,
  moravin,
  chatterbox,
  chatterboxNano,
  varnel,
};

// One compute-unit setting for all models of an engine.
enum class TtsUniformUnits { cpuAndNeuralEngine, cpuAndGPU, cpuOnly };

enum class TtsComputeUnitPreset { defaultPreset, allAne, cpuAndGpu, cpuOnly, aneTailGpu };

struct TtsComputeUnitPresets {
  static const std::array<TtsComputeUnitPreset, 5>& allCases();
  static std::optional<TtsComputeUnitPreset> fromRawValue(std::string_view raw);
  static std::optional<TtsComputeUnitPreset> fromCliValue(std::string_view value);
  static std::string rawValue(TtsComputeUnitPreset preset);
  static std::string cliValue(TtsComputeUnitPreset preset);
  static std::optional<TtsUniformUnits> uniformUnits(TtsComputeUnitPreset preset);
};

struct TtsConstants {
  static constexpr std::string_view recommendedVoice = "af_heart";
};

struct TtsCacheDirectory {
  // $XDG_CACHE_HOME/sonveil (default ~/.cache/sonveil), created when nothing is there. Throws
  // std::filesystem::filesystem_error.
  static std::filesystem::path ensure();
};

}  // namespace sonveil
