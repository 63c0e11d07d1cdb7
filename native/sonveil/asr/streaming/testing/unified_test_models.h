#pragma once

// Small compiled models with the Parakeet Unified contract (feature names, shapes and element
// types), and audio they "hear".
//
// Tone script. Each scripted token sounds as its own tone in the first half of its 80 ms
// encoder frame; every frame also starts with a click. The encoders look at the normalised mel
// frame centred on sample 320 of each encoder frame: the tone band with the largest value above kToneThreshold
// names the token, otherwise the frame is blank. The clicks give every band the same steady
// background, so that a band's normalisation does not blow up another tone's leakage. As the
// mel is normalised per window, a frame's token does not depend on where the window starts:
// tokens are tied to absolute time.
//
// The encoder output is [1, 2, T] with the token in channel 0 and the blank in channel 1, the
// form the scripted joint of eou_test_models.h reads (so a token cannot repeat on the next
// frame). Decoder: the LSTM prediction network of eou_test_models.h with 2 × 640 states.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sonveil/asr/streaming/unified_config.h"

namespace sonveil::testing {

inline constexpr int32_t kUnifiedBlank = 1024;
inline constexpr float kToneThreshold = 1.0f;

// The tokens the tone encoders know: 0-11 and kFailingToken (6000, which the decoder cannot
// embed).
const std::vector<int32_t>& unifiedToneTokens();

// A scripted token at a global encoder frame.
struct FrameToken {
  int64_t frame = 0;
  int32_t token = 0;
};

// `totalSamples` samples with a click at the start of every frame and the tokens' tones. Without
// clicks the first 100 samples of every frame stay free (for CTC test logits, which click too),
// and so does the second half of every frame.
std::vector<float> unifiedToneAudio(const std::vector<FrameToken>& script, int64_t totalSamples, bool clicks = true);

struct UnifiedEncoderOptions {
  bool withLength = true;          // "encoder_length"
  std::string encodedName = "encoder";
};
// "mel" [1, 128, melFrames], "mel_length" int32 [1] → "encoder" [1, 2, (melFrames - 3) / 8 + 1],
// "encoder_length" int32 [1] = ceil(mel_length / 8).
void writeUnifiedToneEncoder(const std::filesystem::path& model, int64_t melFrames,
                             const UnifiedEncoderOptions& options = {});

// "targets", "target_length", "h_in", "c_in" ([2, 1, 640]) → "decoder", "h_out", "c_out".
void writeUnifiedDecoder(const std::filesystem::path& model);
// "encoder_step", "decoder_step" → "token_id" and "token_prob" (kScriptedTokenProb).
void writeUnifiedJoint(const std::filesystem::path& model, bool withProb = true);

// {"<id>": "<piece>"}.
void writeUnifiedVocabulary(const std::filesystem::path& file, const std::map<int64_t, std::string>& pieces);
// 0-9 "▁zero" … "▁nine", 10 "s"; 11 has no piece.
std::map<int64_t, std::string> digitPieces();

struct UnifiedOfflineFolderOptions {
  bool int8 = true;
  std::map<int64_t, std::string> pieces = digitPieces();
  UnifiedEncoderOptions encoder{};
  bool metadata = true;  // the repository's "metadata.json"
};
// The offline repository folder: the offline encoder (1501 mel frames), decoder, joint decision
// and vocab.json.
void writeUnifiedOfflineFolder(const std::filesystem::path& folder, const UnifiedOfflineFolderOptions& options = {});

struct UnifiedStreamingFolderOptions {
  bool int8 = true;
  std::map<int64_t, std::string> pieces = digitPieces();
  UnifiedEncoderOptions encoder{};
  bool metadata = true;
};
// The streaming repository folder for one preset: its streaming encoder
// (windowSamples / 160 + 1 mel frames), decoder, joint decision and vocab.json.
void writeUnifiedStreamingFolder(const std::filesystem::path& folder, const UnifiedConfig& config,
                                 const UnifiedStreamingFolderOptions& options = {});

}  // namespace sonveil::testing
