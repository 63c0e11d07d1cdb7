#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sonveil::Supertonic3Constants {

inline constexpr int64_t sampleRate = 44100;
// Audio samples per uncompressed latent frame.
inline constexpr int64_t baseChunkSize = 512;
// Uncompressed frames folded into one latent frame (one latent frame = 3072 samples).
inline constexpr int64_t chunkCompressFactor = 6;
// Latent channels before folding (144 after).
inline constexpr int64_t latentDim = 24;
inline constexpr int64_t ttlStyleTokens = 50;
inline constexpr int64_t ttlStyleDim = 256;
inline constexpr int64_t dpStyleTokens = 8;
inline constexpr int64_t dpStyleDim = 16;
inline constexpr int64_t textEmbDim = 256;
// Fixed length of the text-id and text-mask inputs.
inline constexpr int64_t textTFixed = 128;
inline constexpr int64_t defaultTotalSteps = 8;
inline constexpr float defaultSpeed = 1.05f;
inline constexpr float defaultSilenceDuration = 0.05f;
inline constexpr int64_t maxChunkLengthLatin = 70;
inline constexpr int64_t maxChunkLengthCJK = 57;

inline constexpr std::array<std::string_view, 32> availableLanguages{
    "en", "ko", "ja", "ar", "bg", "cs", "da", "de", "el", "es", "et", "fi", "fr", "hi", "hr", "hu",
    "id", "it", "lt", "lv", "nl", "pl", "pt", "ro", "ru", "sk", "sl", "sv", "tr", "uk", "vi", "na"};
inline constexpr std::array<std::string_view, 2> cjkLanguages{"ko", "ja"};

// Exact, case-sensitive membership tests.
constexpr bool isAvailableLanguage(std::string_view code) {
  for (auto c : availableLanguages) {
    if (c == code) return true;
  }
  return false;
}
constexpr bool isCJKLanguage(std::string_view code) { return code == cjkLanguages[0] || code == cjkLanguages[1]; }

}  // namespace sonveil::Supertonic3Constants
