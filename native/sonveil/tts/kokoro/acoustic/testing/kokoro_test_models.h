#pragma once

// Contract models of the Kokoro acoustic chains. Their output lengths follow their inputs, so
// durations, frames and sample counts can be checked exactly:
// - the text encoders give every bert_dur value the attention mask's sum (plus 1000 x the sum
//   of ids the mask leaves out), so a duration predictor can tell a padded from a cut input;
// - the duration predictor gives duration = table[id] x check / speed, where check is 1 exactly
//   when bert_dur has T rows of the value T (the mask of T ones, ids padded with zeros);
// - the alignment gives en and asr [1, 4, sum of pred_dur] of 0.5; the prosody model
//   F0 = 120 Hz and N = 0.5, [1, 2 x frames];
// - the vocoder (and so the legacy tail) gives 600 samples of 0.1 per frame;
// - a bucketed decoder's features are the mask's sum (plus 1000 x the asr it leaves out), and
//   the source generator turns them into 600 samples per frame of that value.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sonveil::testing {

// table[id] = id for every token id 0...177.
std::vector<float> identityDurationTable();

// `keptRows`: cut bert_dur to that many leading rows.
void writeKokoroAlbert(const std::filesystem::path& folder, std::optional<std::int64_t> bucket = std::nullopt,
                       bool package = false, std::optional<std::int64_t> keptRows = std::nullopt);
// `durationCount`: keep only that many leading durations (0: an empty output).
void writeKokoroPostAlbert(const std::filesystem::path& folder, const std::vector<float>& durationTable,
                           std::optional<std::int64_t> durationCount = std::nullopt);
void writeKokoroAlignment(const std::filesystem::path& folder);
// `f0PerFrame`: F0 of one value per frame instead of two.
void writeKokoroProsody(const std::filesystem::path& folder, bool f0PerFrame = false);
void writeKokoroNoise(const std::filesystem::path& folder);
void writeKokoroVocoder(const std::filesystem::path& folder);
void writeKokoroTail(const std::filesystem::path& folder, const std::string& outputName = "audio");

// The seven legacy bundles in `folder`, named by their stages.
void writeLegacyChain(const std::filesystem::path& folder, const std::vector<float>& durationTable,
                      const std::string& tailOutput = "audio");

struct SourceGeneratorSpec {
  bool refS = false;                              // the "ref_s" input set instead of "features"
  std::optional<bool> weightsChannelFirst;        // declares weights_x10/x60: [1, 1, n] or [1, n, 1]
  std::string output = "audio";                   // "audio", "waveform" or "x_pre"
};

void writeKokoroDecoder(const std::filesystem::path& folder, std::int64_t bucket, bool package = false);
void writeKokoroSourceGenerator(const std::filesystem::path& folder, const SourceGeneratorSpec& spec,
                                bool package = false);
// A valid "native-source.json": decaying harmonic weights, a small bias and Hann-windowed
// 20-point DFT bases.
void writeNativeSourceParameters(const std::filesystem::path& file);

// The v3 folders: the seven base models; the albert buckets, the source generator and
// "native-source.json"; the decoder buckets. `packages` writes the bucketed models and the
// source generator as packages.
void writeV3BaseFolder(const std::filesystem::path& folder, const std::vector<float>& durationTable,
                       std::optional<std::int64_t> durationCount = std::nullopt);
void writeV3FastFolder(const std::filesystem::path& folder, const std::vector<std::int64_t>& albertBuckets,
                       const SourceGeneratorSpec& sourceGenerator, bool packages = false);
void writeV3DecoderFolder(const std::filesystem::path& folder, const std::vector<std::int64_t>& decoderBuckets,
                          bool packages = false);

}  // namespace sonveil::testing
