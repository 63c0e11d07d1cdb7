#pragma once

// Small compiled models that honour the StyleTTS2 stage contracts with exact arithmetic, so a
// test can follow every value:
//   text_encoder  "t_en" [1, 2, N]: each token id (as float) on both channels.
//   bert          "bert_dur" [1, T, 3]: (id, mask, id) per position; "d_en" [1, 4, T]: the id on
//                 four channels. Default model fixed at T = 57, bucket models at their T, so a
//                 wrongly padded input is refused.
//   ref_encoder   "ref_s" [1, 256]: -1 + 0.01 i plus the mean of the mel.
//   sampler       "s_pred" [1, 256]: features + noise_init.
//   duration      "d" [1, N, 4] = d_en transposed; "logits" [1, N, 4] all 0 (2 frames a token).
//   f0/har        "a_f0", "b_n" [1, F]: the channel sum of en; "c_har" [1, 1, F] the same.
//   decoder pre   "x_pre" [1, 512, 2F]: the channel sum of asr tiled.
//   decoder up    "waveform": the first L values of ref repeated, then (with frameTrace) the
//                 first channel of x_pre (2F values), so the audio shows the tokens' frames.

#include <filesystem>

namespace sonveil::testing {

struct StyleTTS2ModelOptions {
  int waveformSamples = 128;
  bool frameTrace = true;
  bool bertThreeOutputs = false;
};

// The eight default bundles into `folder`.
void writeStyleTTS2DefaultModels(const std::filesystem::path& folder, const StyleTTS2ModelOptions& options = {});
// The bert and sampler bundles of one bucket.
void writeStyleTTS2BucketModels(const std::filesystem::path& folder, int bucket);
// All fourteen.
void writeStyleTTS2AllModels(const std::filesystem::path& folder, const StyleTTS2ModelOptions& options = {});

}  // namespace sonveil::testing
