#pragma once

// Small compiled Moravin models with chosen outputs:
//   encoder "tokens" int32 [1, 512], "x_mask" [1, 1, 512] -> the given "m_p" and "logs_p"
//     ([1, C, 512], channel-major) and "logw" ([1, 1, 512]), whatever the input.
//   synthesizer_f<B> "z_p" [1, C, B], "y_mask" [1, 1, B] -> "audio": z_p flattened (channel
//     rows one after another), repeated `repeats` times, so the latent shows in the samples.

#include <filesystem>
#include <vector>

namespace sonveil::testing {

struct MoravinEncoderSpec {
  int channels = 128;
  std::vector<float> mP;     // channels x 512
  std::vector<float> logsP;  // channels x 512
  std::vector<float> logw;   // 512
  // When set, "m_p" is declared [1, C, 511]: one value short per channel.
  bool shortPrior = false;
};

void writeMoravinEncoder(const std::filesystem::path& bundle, const MoravinEncoderSpec& spec);
void writeMoravinSynthesizer(const std::filesystem::path& bundle, int channels, int bucket, int repeats = 8);
// The encoder and all eight buckets into `folder`.
void writeMoravinModels(const std::filesystem::path& folder, const MoravinEncoderSpec& spec);

}  // namespace sonveil::testing
