#pragma once

// Tiny compiled model sets with the Paraformer contract, over the framing preprocessor of
// frame_test_models.h (960 samples make one frame):
// - Paraformer: "enc_out" is the first 512 columns of "speech"; "alphas" is column 511 of
//   "enc_out"; "logits" are the first `vocabularySize` columns of "ac", so a token's id is the
//   column where its acoustic embedding peaks.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/common/testing/frame_test_models.h"
#include "sonveil/asr/paraformer/paraformer_config.h"

namespace sonveil::testing {

// Both precisions of the encoder and decoder; the int8 encoder returns 16-bit floats. No vocabulary.
void writeParaformerModels(const std::filesystem::path& folder, int vocabularySize = 16);
void writeParaformerEncoder(const std::filesystem::path& bundle, bool halfOutput, bool package = false,
                            const std::string& outputName = "enc_out");
void writeParaformerCifAlphas(const std::filesystem::path& bundle, const std::string& outputName = "alphas");
void writeParaformerDecoder(const std::filesystem::path& bundle, int vocabularySize,
                            const std::string& outputName = "logits");

}  // namespace sonveil::testing
