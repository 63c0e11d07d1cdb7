#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sonveil {

// Weight precision of the PocketTTS flow language model step.
enum class PocketTtsPrecision : std::uint8_t { fp16, int8 };

inline constexpr std::array<PocketTtsPrecision, 2> allPocketTtsPrecisions{PocketTtsPrecision::fp16,
                                                                          PocketTtsPrecision::int8};

// "fp16" or "int8", as written in log lines.
constexpr std::string_view pocketTtsPrecisionName(PocketTtsPrecision precision) {
  return precision == PocketTtsPrecision::int8 ? "int8" : "fp16";
}

// Where the PocketTTS models run: GPU models, Neural Engine models, or the single stateful
// Neural Engine model.
enum class PocketTtsModelPlacement : std::uint8_t { gpu, ane, aneState };

inline constexpr std::array<PocketTtsModelPlacement, 3> allPocketTtsModelPlacements{
    PocketTtsModelPlacement::gpu, PocketTtsModelPlacement::ane, PocketTtsModelPlacement::aneState};

// Raw values "gpu", "ane" and "ane-state".
constexpr std::string_view rawValue(PocketTtsModelPlacement placement) {
  switch (placement) {
    case PocketTtsModelPlacement::gpu: return "gpu";
    case PocketTtsModelPlacement::ane: return "ane";
    case PocketTtsModelPlacement::aneState: return "ane-state";
  }
  return "gpu";
}

// The placement whose raw value is exactly `text` (case-sensitive), else none.
constexpr std::optional<PocketTtsModelPlacement> pocketTtsModelPlacement(std::string_view text) {
  for (PocketTtsModelPlacement placement : allPocketTtsModelPlacements)
    if (rawValue(placement) == text) return placement;
  return std::nullopt;
}

}  // namespace sonveil
