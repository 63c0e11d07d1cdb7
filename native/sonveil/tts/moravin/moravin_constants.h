#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/hub/model_names_synthesis.h"

namespace sonveil {

// The two Moravin model variants; they differ in size and latent width.
enum class MoravinVariant { micro, nano };

namespace MoravinVariants {
inline constexpr std::array<MoravinVariant, 2> allCases{MoravinVariant::micro, MoravinVariant::nano};
inline std::string rawValue(MoravinVariant v) { return v == MoravinVariant::micro ? "micro" : "nano"; }
inline std::optional<MoravinVariant> fromRawValue(std::string_view raw) {
  if (raw == "micro") return MoravinVariant::micro;
  if (raw == "nano") return MoravinVariant::nano;
  return std::nullopt;
}
inline std::string subdirectory(MoravinVariant v) { return rawValue(v); }
}  // namespace MoravinVariants

namespace MoravinConstants {

inline constexpr int sampleRate = 24000;
// Output samples per acoustic frame.
inline constexpr int hopLength = 256;
// Fixed token length of the encoder input; ids are zero-padded to it.
inline constexpr int encoderTokens = 512;

// Frame counts for which the Moravin engine ships one synthesizer model each, ascending: the
// ones its catalogue entry lists.
inline const std::vector<int>& frameBuckets() { return ModelNames::Moravin::frameBuckets(); }
inline constexpr int maxFrames = 2048;

inline constexpr int maxPhonemeChunkChars = 240;
inline constexpr float defaultNoiseScale = 0.667f;
inline constexpr float defaultSpeed = 1.0f;
// Linear fade at both ends of each chunk (120 samples at 24 kHz).
inline constexpr double edgeFadeMs = 5.0;

// Channel count of the latent fed to the synthesizer model.
inline constexpr int interChannels(MoravinVariant v) { return v == MoravinVariant::micro ? 192 : 128; }

}  // namespace MoravinConstants

}  // namespace sonveil
