#pragma once

// Small compiled models that honour the end-to-end diarizers' model contracts, for tests and
// benchmarks. Shapes and names are the real ones; the arithmetic is simple enough that a test
// knows what comes out.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sonveil/diarization/e2e/lseend_model.h"
#include "sonveil/diarization/e2e/nemotron3_config.h"

namespace sonveil::testing {

// Streaming Sortformer: inputs "chunk" [1, W, 128], "chunk_lengths" [1] int32, "spkcache"
// [1, C, D], "spkcache_lengths", "fifo" [1, F, D], "fifo_lengths". The chunk embeddings are the
// first D values of each group of `subsampling` mel frames ([1, W / 8, D]); the predictions are
// sigmoid(value - bias) of the values `speakerBands` picks from every cache, FIFO and chunk
// embedding row ([1, C + F + W / 8, 4]); as a row begins with its first mel frame, speaker s
// follows mel band speakerBands[s] of that frame. With `packRows` the rows are packed as the
// lengths say, as a real model's are: the valid cache rows, the valid FIFO rows, the chunk
// rows, then zero rows; otherwise every row of the fixed-size inputs comes in order. The length
// output is ceil(chunk_lengths / 8).
struct SortformerModelSpec {
  std::int64_t chunkMelFrames = 112;
  std::int64_t fifoLen = 40;
  std::int64_t spkcacheLen = 188;
  std::int64_t preEncoderDims = 512;
  std::vector<std::int64_t> speakerBands = {0, 1, 2, 3};
  float bias = 0.0f;
  bool packRows = false;
  std::string predsName = "speaker_preds_out";  // empty: no such output
  std::string lengthsName = "chunk_pre_encoder_lengths_out";
  std::string embsName = "chunk_pre_encoder_embs_out";
  bool embsFloat16 = false;
  bool emptyLengths = false;  // the length output holds no element
  std::map<std::string, std::string> metadata;
};
void writeSortformerModel(const std::filesystem::path& folder, const SortformerModelSpec& spec);
// Bands that the tones of nemotron3Tone(s) for s = 0..3 stand out in, and a bias that puts
// those tones near 1 and faint noise near 0.
SortformerModelSpec sortformerToneSpec();

// Whole-file Sortformer: "mel" [1, 128, 3072] (band-major), "mel_length" [1] int32 in;
// "speaker_preds" [1, 384, 4] out. Frame t of speaker s is
// sigmoid(mel[speakerBands[s], 8t] - bias) while 8t < mel_length, else 0 (with `maskByLength`
// off, every frame is computed, so stale input would show). A window with fewer than 3072 valid
// frames may number its speakers one up (its speaker s reads the band of speaker s + 1, mod 4)
// and scale its values by `partialScale`, so that stitching and averaging show. Only the first
// `outputFrames` frames are returned.
struct OfflineSortformerModelSpec {
  std::vector<std::int64_t> speakerBands = {8, 24, 40, 56};  // nemotron3Tone(s) stands out in band s
  float bias = -6.0f;
  bool renumberPartialWindows = false;
  float partialScale = 1.0f;
  bool maskByLength = true;
  std::int64_t outputFrames = 384;
  std::string predsName = "speaker_preds";
};
// A folder named *.mlpackage gets an uncompiled package, any other a compiled model.
void writeOfflineSortformerModel(const std::filesystem::path& folder, const OfflineSortformerModelSpec& spec);

// LS-EEND: the eight inputs and seven outputs of the contract, its metadata under "config"
// (left out with `withConfig` false). Every state output is its input plus 1, so each call is
// counted in the state. The bins are split evenly between the speakers; with x the features of
// mel frame contextSize + t * subsampling, "probs" for output frame t and speaker s is
// sigmoid(4 * (max of x over speaker s's bins - mean of max(x, 0) over all bins) - 3): a speaker
// "talks" while its band stands out against its running mean more than the other bands do.
void writeLSEENDModel(const std::filesystem::path& folder, const LSEENDMetadata& metadata, bool withConfig = true);
// A small model's metadata: 16 kHz, hop 160, window 400, 12 bins, 3 speakers, chunks of 4
// output frames of 2 mel frames (20 ms), context 3, delay 2.
LSEENDMetadata smallLSEENDMetadata();
// A tone in the middle of speaker s's bins in soft-edged bursts of `onSeconds`, one centred in
// every `periodSeconds`, over deterministic noise (so that silence is not the log floor and a
// tone's leakage stays below it).
std::vector<float> lseendSpeakerBursts(const LSEENDMetadata& metadata, int speaker, double seconds,
                                       double onSeconds = 0.3, double periodSeconds = 0.6, unsigned seed = 1);

// Nemotron 3, monolithic (config.splitGraph false) or split graph, with the contract's names
// and shapes. An embedding row is the first 512 values of its 8 mel frames (the split
// graph's projection file below gives the same rows); a row's speaker s prediction is
// sigmoid(mean of bins 16s..16s+15 of the row's first mel frame - mean of its 128 bins - 1).
// The monolithic output sequence is the valid cache rows, the valid FIFO rows, the window's
// rows, then zero rows, as the lengths say; the split graph's is its packed input times the
// output mask. "speaker_preds_10ms" repeats every row 8 times; `hiresExtraFrames` more rows
// make the model's outputs larger than the contract, so it refuses output backings.
void writeNemotron3Model(const std::filesystem::path& folder, const Nemotron3Config& config,
                         std::int64_t hiresExtraFrames = 0);
// "learnable_sil_emb.bin" (`silenceBytes` bytes of -1.0 floats, the last one cut when not a
// multiple of 4) and, with `projection`, "pre_encode_proj_t.bin" (1024 x 512, identity on
// the first 512 rows) in `folder`.
void writeNemotron3Assets(const std::filesystem::path& folder, bool projection, std::size_t silenceBytes = 2048);
// A 16 kHz tone in the bins of speaker s (of 8) over faint noise.
std::vector<float> nemotron3Tone(int speaker, double seconds, unsigned seed = 1);

}  // namespace sonveil::testing
