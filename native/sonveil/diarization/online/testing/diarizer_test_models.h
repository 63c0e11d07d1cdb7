#pragma once

// Small compiled models with the chunked diarizer's and the CAM++ embedder's contracts, for
// tests and benchmarks.
//
// Two tone "voices" are told apart by their energy in two frequency bands per segmentation
// frame (270 samples at 16 kHz): voice A at 5 cycles per frame (about 296 Hz), voice B at 12
// (about 711 Hz). The energy of a tone of amplitude a in its band is a².

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sonveil::testing {

inline constexpr double kVoiceAHz = 5.0 * 16000.0 / 270.0;
inline constexpr double kVoiceBHz = 12.0 * 16000.0 / 270.0;
inline constexpr int kFrameSamples = 270;
inline constexpr int kSegmentationFrames = 589;

// "audio" [1, 1, 160000] → "segments" [1, 589, classes] (shape declared). Per frame: silence
// (class 0) below an energy of 0.001, voice A alone class 1, voice B alone class 2, both of
// similar strength class 4; classes 3, 5 and 6 never win. `classes` below 7 keeps the first ones,
// above 7 adds classes that never win; `declareShape` false leaves the output shape undeclared.
void writeToneSegmentationModel(const std::filesystem::path& model, int classes = 7, bool declareShape = true);

// "waveform" [3, 160000], "mask" [3, 589] → "embedding" [3, 256]: for each row, the mask-weighted
// sum over frames of the band energies of waveform row 0, projected onto two orthogonal
// directions (voice A on values 0-127, voice B on 128-255).
void writeToneEmbeddingModel(const std::filesystem::path& model);
// The embedding direction of a pure voice (A: 0, B: 1), unit length.
std::vector<float> toneVoiceDirection(int voice);

// "waveform" [3, 160000], "mask" [3, frames] → "embedding" [1, 256]: the flattened waveform at
// 128 positions, then the flattened mask at 128 positions, to look at what the extractor fed.
void writeEchoEmbeddingModel(const std::filesystem::path& model, int frames, const std::vector<int32_t>& waveformPositions,
                             const std::vector<int32_t>& maskPositions);

// A tone at the voice's frequency, `amplitude`, from sample `from` to `to` (exclusive), added to
// `audio` (grown as needed).
void addTone(std::vector<float>& audio, int voice, int64_t from, int64_t to, float amplitude = 0.3f);

// "CamPlusPreprocessor.mlmodelc" ("waveform" [1, n] → "features" [1, 1]: the mean sample) and
// "CamPlusPlus.mlmodelc" ("feats" [1, 1] → "embedding" [1, 192]: the mean, then 1, then zeros;
// all zeros with `zeroOutput`).
void writeCampPlusModels(const std::filesystem::path& folder, bool zeroOutput = false);

}  // namespace sonveil::testing
