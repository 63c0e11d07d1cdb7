#pragma once

// A synthetic FSMN model pair with the detector's contract, for tests.

#include <filesystem>
#include <string>

namespace sonveil::testing {

struct FsmnTestModelOptions {
  std::string featuresOutput = "features";  // the preprocessor's output name
  std::string scoresOutput = "scores";      // the scorer's output name
  bool packages = false;                     // source packages (.mlpackage) instead of compiled folders
};

// Writes "FsmnVadPreprocessor.mlmodelc" and "FsmnVad.mlmodelc" (or the two .mlpackage) into `folder`.
//   preprocessor: "waveform" [1, n] (n a multiple of 160) → "features" [1, n / 160, 400], every
//                 value of a frame the mean square of its samples / 32768
//   scorer:       "feats" [1, B, 400] → "scores" [1, B, 2]; [0, j, 0] =
//                 sigmoid(−1000 × (feats[0, j, 0] − 0.001)): below 0.01 for a frame of a tone
//                 of amplitude 0.1 or more, about 0.73 for silence
void writeFsmnTestModels(const std::filesystem::path& folder, const FsmnTestModelOptions& options = {});

}  // namespace sonveil::testing
