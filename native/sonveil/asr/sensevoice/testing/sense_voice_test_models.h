#pragma once

// Tiny compiled model sets with the SenseVoice contract. The preprocessor is the shared framing
// one (frame_test_models.h): 960 samples make one frame.
// - "ctc_logits" has 4 query rows (one-hot "language", one-hot "textnorm", two zero rows) before
//   the first `vocabularySize` columns of "speech" plus 0.01 on column 1, so padding frames
//   decode as id 1.

#include <filesystem>
#include <string>

#include "sonveil/asr/common/testing/frame_test_models.h"
#include "sonveil/asr/sensevoice/sense_voice_config.h"

namespace sonveil::testing {

void writeSenseVoiceModels(const std::filesystem::path& folder, int vocabularySize = 20);
void writeSenseVoiceEncoder(const std::filesystem::path& bundle, int vocabularySize, bool package = false,
                            const std::string& outputName = "ctc_logits");

}  // namespace sonveil::testing
