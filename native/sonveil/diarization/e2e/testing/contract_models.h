#pragma once

// Small compiled models that honour the end-to-end diarizers' model contracts, for tests and
// benchmarks. Shapes and names are the real ones; the arithmetic is simple enough that a test
// knows what comes out.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace sonveil::testing {

// Streaming Sortformer: inputs "chunk" [1, W, 128], "chunk_lengths" [1] int32, "spkcache"
// [1, C, D], "spkcache_lengths", "fifo" [1, F, D], "fifo_lengths". The chunk embeddings are the
// first D values of each group of `subsampling` mel frames ([1, W / 8, D]); the predictions are
// sigmoid of the first 4 values of every cache, FIFO and chunk embedding row
// ([1, C + F + W / 8, 4]); the length output is ceil(chunk_lengths / 8).
struct SortformerModelSpec {
  std::int64_t chunkMelFrames = 112;
  std::int64_t fifoLen = 40;
  std::int64_t spkcacheLen = 188;
  std::int64_t preEncoderDims = 512;
  std::string predsName = "speaker_preds_out";  // empty: no such output
  std::string lengthsName = "chunk_pre_encoder_lengths_out";
  std::string embsName = "chunk_pre_encoder_embs_out";
  bool embsFloat16 = false;
  bool emptyLengths = false;  // the length output holds no element
  std::map<std::string, std::string> metadata;
};
void writeSortformerModel(const std::filesystem::path& folder, const SortformerModelSpec& spec);

}  // namespace sonveil::testing
