#pragma once

#include <array>
#include <cstdint>

namespace sonveil {

// Weight precision of the PocketTTS flow language model step.
enum class PocketTtsPrecision : std::uint8_t { fp16, int8 };

inline constexpr std::array<PocketTtsPrecision, 2> allPocketTtsPrecisions{PocketTtsPrecision::fp16,
                                                                          PocketTtsPrecision::int8};

// Where the PocketTTS models run: GPU models, Neural Engine models, or the single stateful
// Neural Engine model.
enum class PocketTtsModelPlacement : std::uint8_t { gpu, ane, aneState };

inline constexpr std::array<PocketTtsModelPlacement, 3> allPocketTtsModelPlacements{
    PocketTtsModelPlacement::gpu, PocketTtsModelPlacement::ane, PocketTtsModelPlacement::aneState};

}  // namespace sonveil
