#pragma once

// A transformer decode step of a given shape with random weights, for benchmarks: per layer
// layer norm, query/key/value projections, the key and value written into state buffers at
// "cur_len", masked attention over the cache, output projection and a GELU feed-forward
// block; then a final norm and the logits. Inputs "inputs_embeds" [batch, 1, width] and
// "cur_len" int32 [1]; output "logits" [batch, vocab] (and "align_attn" [3, context] from the
// first layer's first three heads when asked).

#include <cstdint>
#include <filesystem>
#include <string>

namespace sonveil::testing {

struct DecoderShape {
  int64_t batch = 2;
  int64_t layers = 30;
  int64_t width = 1024;
  int64_t heads = 16;    // query heads, a multiple of kvHeads
  int64_t kvHeads = 16;
  int64_t headDim = 64;
  int64_t context = 1024;
  int64_t mlp = 4096;
  int64_t vocab = 8194;
  bool alignment = true;
  std::string keyPrefix = "kv_k_";
  std::string valuePrefix = "kv_v_";
};

void writeSyntheticDecoder(const std::filesystem::path& bundle, const DecoderShape& shape, uint64_t seed = 1);

}  // namespace sonveil::testing
