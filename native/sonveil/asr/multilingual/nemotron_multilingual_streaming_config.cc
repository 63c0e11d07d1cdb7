#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/nemotron/nemotron_metadata_helpers.h"
#include "sonveil/runtime/json_integer.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr int64_t kMelHopSamples = 160;
constexpr int64_t kMaxArrayElements = int64_t{1} << 30;

using multilingual::asciiLowered;
using streaming_detail::integerAt;
using streaming_detail::integersAt;

std::string uppered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

[[noreturn]] void refuse(const std::string& problem) {
  throw ASRError::processingFailed("Invalid multilingual metadata.json: " + problem);
}

void requireRange(const char* key, int64_t value, int64_t lower, int64_t upper) {
  if (const auto problem = streaming_detail::rangeProblem(key, value, lower, upper)) refuse(*problem);
}

void requireAllocatableShape(const char* key, const std::vector<int64_t>& shape) {
  if (const auto problem = streaming_detail::shapeProblem(key, shape, kMaxArrayElements)) refuse(*problem);
}

}  // namespace

NemotronMultilingualStreamingConfig::NemotronMultilingualStreamingConfig(const std::filesystem::path& from) {
  const nlohmann::json root = nlohmann::json::parse(readWholeFile(from));
  if (!root.is_object()) throw ASRError::processingFailed("Invalid multilingual metadata.json format");
  chunkMelFrames = integerAt(root, "chunk_mel_frames").value_or(112);
  sampleRate = integerAt(root, "sample_rate").value_or(16000);
  melFeatures = integerAt(root, "mel_features").value_or(128);
  // The derived defaults saturate instead of overflowing on absurd frame counts.
  int64_t derived = 0;
  chunkMs = integerAt(root, "chunk_ms").value_or(
      __builtin_mul_overflow(chunkMelFrames, 10, &derived) ? std::numeric_limits<int64_t>::max() : derived);
  preEncodeCache = integerAt(root, "pre_encode_cache").value_or(9);
  totalMelFrames = integerAt(root, "total_mel_frames")
                       .value_or(__builtin_add_overflow(chunkMelFrames, 9, &derived)
                                     ? std::numeric_limits<int64_t>::max()
                                     : derived);
  vocabSize = integerAt(root, "vocab_size").value_or(13087);
  blankIdx = integerAt(root, "blank_idx").value_or(integerAt(root, "vocab_size").value_or(13087));
  encoderDim = integerAt(root, "encoder_dim").value_or(1024);
  decoderHidden = integerAt(root, "decoder_hidden").value_or(640);
  decoderLayers = integerAt(root, "decoder_layers").value_or(2);
  cacheChannelShape = integersAt(root, "cache_channel_shape").value_or(std::vector<int64_t>{1, 24, 56, 1024});
  cacheTimeShape = integersAt(root, "cache_time_shape").value_or(std::vector<int64_t>{1, 24, 1024, 8});
  numPrompts = integerAt(root, "num_prompts").value_or(128);
  defaultPromptId = integerAt(root, "default_prompt_id").value_or(101);
  if (const auto found = root.find("prompt_dictionary"); found != root.end() && found->is_object()) {
    std::map<std::string, int64_t> dictionary;
    bool complete = true;
    for (const auto& [key, value] : found->items()) {
      const auto id = exactJsonInteger(value);
      if (!id) {
        complete = false;
        break;
      }
      dictionary[key] = *id;
    }
    if (complete) promptDictionary = std::move(dictionary);
  }
  if (const auto ids = integersAt(root, "lang_tag_token_ids")) langTagTokenIds = {ids->begin(), ids->end()};
}

int64_t NemotronMultilingualStreamingConfig::chunkSamples() const {
  return streaming_detail::samplesOfFrames(chunkMelFrames, kMelHopSamples);
}

int64_t NemotronMultilingualStreamingConfig::promptId(const std::optional<std::string>& code) const {
  if (!code || code->empty()) return defaultPromptId;
  auto lookup = [&](const std::string& key) -> std::optional<int64_t> {
    const auto found = promptDictionary.find(key);
    return found == promptDictionary.end() ? std::nullopt : std::optional<int64_t>(found->second);
  };
  if (const auto id = lookup(*code)) return *id;
  std::string replaced = *code;
  for (char& c : replaced) {
    if (c == '_') c = '-';
  }
  if (const auto id = lookup(replaced)) return *id;
  // At the first "-", empty parts dropped.
  std::vector<std::string> parts;
  const std::size_t dash = replaced.find('-');
  if (dash == std::string::npos) {
    parts.push_back(replaced);
  } else {
    if (dash > 0) parts.push_back(replaced.substr(0, dash));
    if (dash + 1 < replaced.size()) parts.push_back(replaced.substr(dash + 1));
  }
  if (parts.size() == 2) {
    if (const auto id = lookup(asciiLowered(parts[0]) + "-" + uppered(parts[1]))) return *id;
  }
  if (!parts.empty()) {
    if (const auto id = lookup(asciiLowered(parts[0]))) return *id;
  }
  return defaultPromptId;
}

void NemotronMultilingualStreamingConfig::validate() const {
  constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();
  constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();
  requireRange("chunk_mel_frames", chunkMelFrames, 1, int32Max);
  requireRange("mel_features", melFeatures, 1, int32Max);
  requireRange("pre_encode_cache", preEncodeCache, 0, int32Max);
  requireRange("total_mel_frames", totalMelFrames, preEncodeCache, int32Max);
  requireRange("encoder_dim", encoderDim, 1, int32Max);
  requireRange("decoder_hidden", decoderHidden, 1, int32Max);
  requireRange("decoder_layers", decoderLayers, 1, int32Max);
  requireRange("blank_idx", blankIdx, int32Min, int32Max);
  requireRange("default_prompt_id", defaultPromptId, int32Min, int32Max);
  requireAllocatableShape("cache_channel_shape", cacheChannelShape);
  requireAllocatableShape("cache_time_shape", cacheTimeShape);
  int64_t melElements = 0;
  if (__builtin_mul_overflow(melFeatures, totalMelFrames, &melElements) || melElements > kMaxArrayElements) {
    refuse("mel_features × total_mel_frames is too large to allocate");
  }
}

}  // namespace sonveil
