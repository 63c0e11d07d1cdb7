#pragma once

// Small compiled models that honour the offline diarizer's model contracts, for tests:
//   Segmentation: "audio" [N, 1, S] (N flexible 1..32) → "segments" [N, F, 7]; a frame whose
//     mean power is above `speechPower` scores class 1 (speaker slot 0), else class 0.
//   FBank: "audio" [1, 1, S] → "fbank_features" [1, 1, bands, frames], log band energies over
//     400-sample frames every 160 samples.
//   Embedding: "fbank_features" + "weights" [1, frames] → "embedding" [1, 256], a fixed random
//     projection of the weighted band sums: voices with different spectra land far apart.
//   PldaRho: "embedding" [B, 256] (B flexible 1..32) → "rho" [B, 128], a fixed projection.

#include <filesystem>
#include <string>
#include <vector>

namespace sonveil::testing {

struct SegmentationModelSpec {
  int64_t windowSamples = 16000;
  int64_t frames = 10;  // must divide windowSamples
  int64_t classes = 7;
  std::string outputName = "segments";
  enum class Layout { batchFramesClasses, framesClasses, rank4 } layout =
      Layout::batchFramesClasses;
  float speechPower = 1e-3f;
};

struct FbankModelSpec {
  int64_t windowSamples = 16000;
  int64_t bands = 8;
};

inline int64_t fbankFrames(int64_t windowSamples) { return (windowSamples - 400) / 160 + 1; }

void writeSegmentationModel(const std::filesystem::path& folder, const SegmentationModelSpec& spec);
void writeFbankModel(const std::filesystem::path& folder, const FbankModelSpec& spec);
// `weightFrames` is the declared weights length (normally fbankFrames of the window).
void writeEmbeddingModel(const std::filesystem::path& folder, int64_t bands, int64_t frames,
                         int64_t weightFrames);
void writePldaRhoModel(const std::filesystem::path& folder);

// "plda-parameters.json" holding `psi` as base64 little-endian float32.
void writePldaParameters(const std::filesystem::path& file, const std::vector<float>& psi);

// The four models and the PLDA file in root/<offline repository folder>/, for windows of
// `windowSamples` samples. Returns that folder.
std::filesystem::path writeOfflineDiarizerRepository(const std::filesystem::path& root,
                                                     int64_t windowSamples);

// The band centre frequencies of the synthetic FBank (Hz, for 16 kHz audio).
double bandFrequency(int64_t band);

// A steady "voice": a sum of tones at the centres of bands voice*3+1 and voice*3+2, at 16 kHz.
std::vector<float> syntheticVoice(int voice, double seconds, float amplitude = 0.3f);

}  // namespace sonveil::testing
