#pragma once

// Small compiled speech-probability models with the runner's input and output contract, for
// tests and benchmarks of the VAD runner and its callers.

#include <filesystem>
#include <string>

namespace sonveil::testing {

// The energy model:
//   "vad_output"        sigmoid(scale × (mean square of the 4096 chunk samples − offset))
//   "new_hidden_state"  hidden_state + 1 (counts the chunks a stream has seen)
//   "new_cell_state"    the first 128 values of audio_input: the 64 context samples the runner
//                       passed, then the chunk's first 64 samples
// With the defaults silence scores sigmoid(−1) ≈ 0.27 and a tone of amplitude 0.1 or more
// scores above 0.99.
struct EnergyVadModelOptions {
  std::string probabilityOutput = "vad_output";  // empty: the output is left out
  std::string hiddenOutput = "new_hidden_state";
  std::string cellOutput = "new_cell_state";
  float scale = 1000.0f;
  float offset = 0.001f;
};

// Writes the compiled model folder `folder` (NAME.mlmodelc) and returns it.
std::filesystem::path writeEnergyVadModel(const std::filesystem::path& folder,
                                          const EnergyVadModelOptions& options = {});

// A model of the real one's size and layers (about 300 k parameters: a strided convolution
// front end standing for the STFT, four convolutions, one 128-wide LSTM cell step and a
// sigmoid head), with random weights. For benchmarks: its probabilities mean nothing.
std::filesystem::path writeFullSizeVadModel(const std::filesystem::path& folder);

}  // namespace sonveil::testing
