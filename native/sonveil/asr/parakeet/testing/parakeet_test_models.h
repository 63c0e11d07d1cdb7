#pragma once

// A synthetic Parakeet model set per model kind, in the real compiled-model format, whose
// encoder output carries scripted frames for the scripted joint (tdt_test_models.h), so audio
// decodes to a known token sequence.
//
// Split kinds (every version but the fused one):
//   preprocessor "audio_signal" fp32 [1, 240000], "audio_length" int32 [1] →
//     "mel" fp32 [1, 160, 1500] (the samples), "mel_length" int32 [1] = audio_length / 160
//   encoder "mel", "mel_length" → "encoder" fp32 [1, H, 188], "encoder_length" int32 [1] =
//     ceil(mel_length / 8)
// Fused kind: the preprocessor gives "encoder" [1, 512, 188] and "encoder_length" =
//   ceil(audio_length / 1280) directly.
// The encoder output holds the scripted frames (blank, one frame long, everywhere else). With
// accepted lengths given it holds them only when the declared mel length (split) or audio
// length (fused) is one of them, and blanks otherwise.
// With `tokensFromAudio` the frames follow the window's audio instead: window frame f (samples
// [1280 f, 1280 f + 1280)) whose mean level is v decodes to the label round(v × 1000), one frame
// long with probability 0.9, and to a blank where that is 0 (see wordAudio). With
// `edgeBlindFrames` = K the first K and the last K of the window's 187 frames always decode
// to blanks, like a model that hears nothing near a chunk's edges.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/parakeet/testing/tdt_test_models.h"

namespace sonveil::testing {

struct SyntheticParakeetOptions {
  std::vector<ScriptedFrame> frames = {};  // frame i of the window; blanks after them
  std::vector<int64_t> acceptedLengths = {};
  bool probabilityFromDecoderStep = false;
  bool tokensFromAudio = false;
  int64_t edgeBlindFrames = 0;
};

// Writes the version's preprocessor, encoder (split kinds), decoder and joint files.
void writeSyntheticParakeetSet(const std::filesystem::path& folder, AsrModelVersion version,
                               const SyntheticParakeetOptions& options = {});

// Loads what writeSyntheticParakeetSet wrote, with the given vocabulary, as a model set.
AsrModels loadSyntheticParakeetSet(const std::filesystem::path& folder, AsrModelVersion version,
                                   ParakeetVocabulary vocabulary);

// A frame that the scripted joint reads as a blank of one frame for the version.
ScriptedFrame blankFrame(AsrModelVersion version);

// One word of wordAudio: `token` (1 to 1000) at the encoder frame `frame` of the recording.
struct FrameWord {
  int64_t frame;
  int64_t token;
};
// `sampleCount` samples of silence with each word's frame [1280 frame, 1280 frame + 1280) at the
// level token / 1000: models made with `tokensFromAudio` hear each word wherever a window
// that is aligned to whole frames holds it.
std::vector<float> wordAudio(int64_t sampleCount, const std::vector<FrameWord>& words);

}  // namespace sonveil::testing
