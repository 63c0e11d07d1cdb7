#pragma once

// Tiny compiled model sets with the Paraformer contract, and the framing preprocessor and file
// writers the SenseVoice and Canary fixtures share.
//
// The preprocessors frame the waveform: frame t of "features" is samples t × 960 … t × 960 + 559
// (the input scale undone), so 960 samples make one 60 ms frame and tests steer every model
// through the samples they feed:
// - Paraformer: "enc_out" is the first 512 columns of "speech"; "alphas" is column 511 of
//   "enc_out"; "logits" are the first `vocabularySize` columns of "ac", so a token's id is the
//   column where its acoustic embedding peaks.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/paraformer/paraformer_config.h"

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

// "vocab.json" as an array of pieces.
void writeVocabularyArray(const std::filesystem::path& folder, const std::vector<std::string>& pieces);
void writeText(const std::filesystem::path& file, const std::string& text);

// Audio of `frames` silent test frames; sampleOf gives the sample of column `column` of frame t.
std::vector<float> silentFrames(int frames);
inline std::size_t sampleOf(int frame, int column) {
  return static_cast<std::size_t>(frame) * kSamplesPerTestFrame + static_cast<std::size_t>(column);
}

// Pieces of the frame models above, for the fixtures of the engines that share the front end.
namespace frame_models {

// `b` as "<bundle>" in the compiled form, or in the package form when `package` is set.
void save(const coreml::testing::ModelBuilder& b, const std::filesystem::path& bundle, bool package);
// "<name>.mlmodelc" in `folder`.
std::filesystem::path bundle(const std::filesystem::path& folder, const std::string& name);
// Columns [from, to) of the last axis of a [1, frames, width] tensor.
coreml::testing::Var columns(coreml::testing::ModelBuilder& b, const coreml::testing::Var& x, int64_t from,
                             int64_t to);
// The encoder buckets as enumerated [1, bucket, width] shapes.
coreml::testing::Flexibility bucketShapes(int64_t width);

}  // namespace frame_models

}  // namespace sonveil::testing
