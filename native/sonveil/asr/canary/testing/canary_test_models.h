#pragma once

// Tiny compiled Canary model sets with the recognizer's feature names and shapes.
// - Preprocessor: "processed" is the window reshaped to [1, 128, 1875]; "processed_length" is
//   the real sample count / 1280.
// - Encoder: "encoder" [1, 1024, 188] holds the first 192512 samples in order (element (d, t) is
//   sample d × 188 + t); "encoder_length" repeats "features_length".
// - Decoder: the state at position p is one-hot over 1024 at next[input_ids[p]], so the script
//   `next` (one entry per vocabulary id) decides every token.
// - Projection: "logits" are the 1024 hidden values followed by zeros up to 16384.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sonveil::testing {

struct CanaryTestNames {
  std::string processed = "processed";
  std::string processedLength = "processed_length";
  std::string encoder = "encoder";
  std::string decoder = "decoder";
  std::string logits = "logits";
};

void writeCanaryPreprocessor(const std::filesystem::path& bundle, const CanaryTestNames& names = {});
void writeCanaryEncoder(const std::filesystem::path& bundle, const CanaryTestNames& names = {});
// `sequenceLength` is the declared length of "input_ids"; ids without a script entry go to 3.
void writeCanaryDecoder(const std::filesystem::path& bundle, const std::map<int32_t, int32_t>& next,
                        int64_t sequenceLength = 128, const CanaryTestNames& names = {});
void writeCanaryProjection(const std::filesystem::path& bundle, const CanaryTestNames& names = {});
// The four models under the file names of `encoderName` / `decoderName`, and "vocab.json" of
// the pieces (object form).
void writeCanaryModels(const std::filesystem::path& folder, const std::string& encoderName,
                       const std::string& decoderName, const std::map<int32_t, int32_t>& next,
                       const std::map<int64_t, std::string>& pieces);

}  // namespace sonveil::testing
