#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sonveil {

// Geometry, sizes and language prompts of one multilingual streaming Nemotron variant, read from
// the variant folder's "metadata.json". Every field has a default, so a file that omits a key
// (or gives it a value of another type) still yields a complete record.
struct NemotronMultilingualStreamingConfig {
  int64_t sampleRate = 16000;
  int64_t melFeatures = 128;
  int64_t chunkMelFrames = 112;
  int64_t chunkMs = 1120;
  int64_t preEncodeCache = 9;
  int64_t totalMelFrames = 121;
  int64_t vocabSize = 13087;
  int64_t blankIdx = 13087;
  int64_t encoderDim = 1024;
  int64_t decoderHidden = 640;
  int64_t decoderLayers = 2;
  std::vector<int64_t> cacheChannelShape{1, 24, 56, 1024};
  std::vector<int64_t> cacheTimeShape{1, 24, 1024, 8};
  int64_t numPrompts = 128;
  int64_t defaultPromptId = 101;
  std::map<std::string, int64_t> promptDictionary{{"auto", 101}};
  std::set<int64_t> langTagTokenIds;

  NemotronMultilingualStreamingConfig() = default;
  // Reads a "metadata.json" file. Read and parse errors pass through; a top level that is not an
  // object is ASRError::processingFailed("Invalid multilingual metadata.json format").
  explicit NemotronMultilingualStreamingConfig(const std::filesystem::path& from);

  // chunkMelFrames × 160 (saturating).
  int64_t chunkSamples() const;
  // The prompt id of a language code: the code as given, with "_" as "-", "ll-RR" in canonical
  // case, then the bare language; defaultPromptId when nothing matches.
  int64_t promptId(const std::optional<std::string>& code) const;

  // What the engine builds arrays and 32-bit model inputs from: chunk_mel_frames ≥ 1,
  // 0 ≤ pre_encode_cache ≤ total_mel_frames, positive sizes, allocatable cache shapes, and
  // blank_idx and default_prompt_id within 32 bits. Throws ASRError::processingFailed.
  void validate() const;

  bool operator==(const NemotronMultilingualStreamingConfig&) const = default;
};

}  // namespace sonveil
