#pragma once

// Small compiled Clarent models that honour (or, on purpose, break) the stream's contract, and
// a benchmark model of the real size.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonveil::testing {

// "mic" and "ref" [1, samples], one state "in_tail" [1, 256] with "out_tail", and "enhanced"
// [1, samples] = the signal delayed by exactly 256 samples through the state, where the signal
// is the microphone input (minus the reference with `subtractReference`). The other fields
// break the contract for error tests.
struct ClarentModelSpec {
  std::int64_t samples = 4096;
  bool subtractReference = false;
  bool withRef = true;
  std::vector<std::int64_t> refShape;  // empty: the microphone's [1, samples]
  bool withState = true;
  std::string unmatchedState;  // an extra "in_<name>" input without an output
  bool tailIsArray = true;  // false: "out_tail" is an integer scalar, not a multi-array
  bool withEnhanced = true;
};
void writeClarentModel(const std::filesystem::path& folder, const ClarentModelSpec& spec);

// Random weights in the real model's size (about 4.8 million parameters): the 256-sample frames
// of microphone and reference through a causal convolution (its last two input frames are the
// state "conv"), two more convolutions, two GRU layers of 512 (states "h1", "h2") and a mask
// over the microphone frames.
void writeClarentBenchModel(const std::filesystem::path& folder, std::int64_t samplesPerCall, unsigned seed = 1);

}  // namespace sonveil::testing
