#pragma once

// The framing preprocessor and the model pieces and files the fixtures of the recognizers on the
// low-frame-rate front end share (Paraformer, SenseVoice; Canary borrows the preprocessor).
//
// The preprocessor frames the waveform: frame t of "features" is samples t × 960 … t × 960 + 559
// (the input scale undone), so 960 samples make one 60 ms frame and tests steer every model
// through the samples they feed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/common/testing/model_blocks.h"

namespace sonveil::testing {

inline constexpr int kSamplesPerTestFrame = 960;

// "<name>.mlmodelc" (or ".mlpackage") in `folder`.
void writeFramingPreprocessor(const std::filesystem::path& folder, const std::string& name, bool package = false,
                              const std::string& outputName = "features");

// "vocab.json" as an array of pieces.
void writeVocabularyArray(const std::filesystem::path& folder, const std::vector<std::string>& pieces);

// Audio of `frames` silent test frames; sampleOf gives the sample of column `column` of frame t.
std::vector<float> silentFrames(int frames);
inline std::size_t sampleOf(int frame, int column) {
  return static_cast<std::size_t>(frame) * kSamplesPerTestFrame + static_cast<std::size_t>(column);
}

// Pieces of the frame models, for the fixtures of the engines that share the front end.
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
