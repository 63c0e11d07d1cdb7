#pragma once

// Small compiled models that honour the grapheme-to-phoneme contracts, for tests.
//
// English (inputs int32 unless said otherwise, all lengths flexible):
//   encoder "input_ids" [1, N] -> "encoder_hidden_states" fp32 [1, N], the ids as floats.
//   copy decoder "decoder_input_ids" [1, L], "encoder_hidden_states", "position_ids" [1, L],
//     "causal_mask" fp32 [1, L, L] -> "logits" [1, L, vocabSize]. At the last row it picks the
//     encoder id at position L + err, shifted by `shift` (the end token itself stays unshifted),
//     where err is 0 only when the positions run 2...L+1, the mask holds -10000 exactly above the
//     diagonal and the first decoder id equals the first encoder id; every other row picks
//     `wrongId`. So a correct caller decodes the input ids after the start token, each + shift.
//   table decoder: same inputs; every row picks picks[min(L - 1, last)].
//
// Multilingual:
//   encoder "input_ids", "attention_mask" [1, n] -> "last_hidden_state" fp32 [1, n], ids × mask.
//   copy decoder "decoder_input_ids" [1, N], "encoder_hidden_states" fp32 [1, n],
//     "encoder_attention_mask" [1, n] -> "logits" [1, N, 260]. The last row picks the encoder
//     value at position N - 1 + err (err 0 only when the first decoder id is 0 and the mask sums
//     to n), or the end token 1 past the input; other rows pick `wrongId`. A correct caller
//     decodes its own input bytes.
//   table decoder: every row picks picks[min(N - 1, last)].

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonveil::testing {

void writeG2PEncoder(const std::filesystem::path& folder);

struct G2PCopyDecoderSpec {
  std::int64_t vocabSize = 64;
  std::int32_t eos = 2;
  std::int32_t shift = 10;
  std::int32_t wrongId = 9;
};
void writeG2PCopyDecoder(const std::filesystem::path& folder, const G2PCopyDecoderSpec& spec);

enum class LogitsForm { regular, scalar, missing };
void writeG2PTableDecoder(const std::filesystem::path& folder, const std::vector<std::int32_t>& picks,
                          std::int64_t vocabSize, LogitsForm form = LogitsForm::regular);

void writeMultilingualEncoder(const std::filesystem::path& folder);
void writeMultilingualCopyDecoder(const std::filesystem::path& folder, std::int32_t wrongId = 38 /* '#' */);
void writeMultilingualTableDecoder(const std::filesystem::path& folder, const std::vector<std::int32_t>& picks,
                                   std::int64_t vocabSize = 260);

}  // namespace sonveil::testing
