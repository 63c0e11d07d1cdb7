#pragma once

// Tiny compiled model sets with the Paraformer and SenseVoice contracts.
//
// The preprocessors frame the waveform: frame t of "features" is samples t × 960 … t × 960 + 559
// (the input scale undone), so 960 samples make one 60 ms frame and tests steer every model
// through the samples they feed:
// - Paraformer: "enc_out" is the first 512 columns of "speech"; "alphas" is column 511 of
//   "enc_out"; "logits" are the first `vocabularySize` columns of "ac", so a token's id is the
//   column where its acoustic embedding peaks.
// - SenseVoice: "ctc_logits" has 4 query rows (one-hot "language", one-hot "textnorm", two zero
//   rows) before the first `vocabularySize` columns of "speech" plus 0.01 on column 1, so
//   padding frames decode as id 1.

#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/asr/other/paraformer_config.h"
#include "sonveil/asr/other/sense_voice_config.h"

namespace sonveil::testing {

inline constexpr int kSamplesPerTestFrame = 960;

// "<name>.mlmodelc" (or ".mlpackage") in `folder`.
void writeFramingPreprocessor(const std::filesystem::path& folder, const std::string& name, bool package = false,
                              const std::string& outputName = "features");
// Both precisions of the encoder and decoder; the int8 encoder returns 16-bit floats. No vocabulary.
void writeParaformerModels(const std::filesystem::path& folder, int vocabularySize = 16);
void writeParaformerEncoder(const std::filesystem::path& bundle, bool halfOutput, bool package = false,
                            const std::string& outputName = "enc_out");
void writeParaformerCifAlphas(const std::filesystem::path& bundle, const std::string& outputName = "alphas");
void writeParaformerDecoder(const std::filesystem::path& bundle, int vocabularySize,
                            const std::string& outputName = "logits");
void writeSenseVoiceModels(const std::filesystem::path& folder, int vocabularySize = 20);
void writeSenseVoiceEncoder(const std::filesystem::path& bundle, int vocabularySize, bool package = false,
                            const std::string& outputName = "ctc_logits");

// "vocab.json" as an array of pieces.
void writeVocabularyArray(const std::filesystem::path& folder, const std::vector<std::string>& pieces);
void writeText(const std::filesystem::path& file, const std::string& text);

// Audio of `frames` silent test frames; sampleOf gives the sample of column `column` of frame t.
std::vector<float> silentFrames(int frames);
inline std::size_t sampleOf(int frame, int column) {
  return static_cast<std::size_t>(frame) * kSamplesPerTestFrame + static_cast<std::size_t>(column);
}

}  // namespace sonveil::testing
