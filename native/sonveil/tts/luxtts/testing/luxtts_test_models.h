#pragma once

// Tiny compiled models that honour the LuxTTS feature contract with arithmetic a test can follow:
//   text encoder  "token_embeds" [1, 256, 100]: fixed values (row r, column c: 0.001 r - 0.01 c).
//   decoder       "v" [1, 1024, 100]: `velocity` everywhere, plus `speechWeight` times the mean of
//                 "speech_condition" (a constant velocity with the default weight 0).
//   vocoders      "audio" [1, B * 512]: frame j, sample k is `vocoderScale` * mel[k % 100][j], so
//                 they echo the vocoder input; each gap silences its frames [first, end) when
//                 mel[band][0] (the first generated frame) is above 0, which depends on the noise.
// The token table has the pad "_" (0), the space (1), the pause marks , . ; : ! ? - (2 to 8) and
// the letters a to z (10 to 35).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonveil::testing {

inline constexpr int64_t kLuxSpaceId = 1;
inline constexpr int64_t kLuxCommaId = 2;
inline constexpr int64_t kLuxPeriodId = 3;
inline constexpr int64_t kLuxLetterA = 10;

struct LuxTtsGap {
  int64_t band = 0;
  int64_t firstFrame = 0;
  int64_t endFrame = 0;
};

struct LuxTtsTestModelOptions {
  float velocity = 0.25f;
  float speechWeight = 0.0f;
  float vocoderScale = 0.01f;
  std::vector<LuxTtsGap> gaps{};
};

std::string luxTtsTokensTxt();
void writeLuxTtsTextEncoder(const std::filesystem::path& bundle);
void writeLuxTtsDecoder(const std::filesystem::path& bundle, float velocity, float speechWeight);
void writeLuxTtsVocoder(const std::filesystem::path& bundle, int64_t bucket, float scale,
                        const std::vector<LuxTtsGap>& gaps);
// The repository folder's six files for `variant`: its two models, both vocoders, tokens.txt
// and config.json.
void writeLuxTtsRepo(const std::filesystem::path& repoDir, const std::string& variant,
                     const LuxTtsTestModelOptions& options = {});

}  // namespace sonveil::testing
