#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sonveil {

// One decoded token with its span in seconds from the start of the audio.
struct TokenTiming {
  std::string token;  // a word-initial piece begins with "▁" or a space
  int64_t tokenId = 0;
  double startTime = 0;
  double endTime = 0;
  float confidence = 0;

  bool operator==(const TokenTiming&) const = default;
};

// One word and its span in seconds.
struct WordTiming {
  std::string word;
  double startTime = 0;
  double endTime = 0;

  bool operator==(const WordTiming&) const = default;
};

// Groups token timings into words: a piece that begins with "▁" or a space starts a word,
// others continue it; "<blank>", "<pad>" and empty pieces are skipped.
std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokenTimings);

// JSON objects keyed by the field names; decoding throws nlohmann::json exceptions.
void to_json(nlohmann::json& json, const TokenTiming& value);
void from_json(const nlohmann::json& json, TokenTiming& value);
void to_json(nlohmann::json& json, const WordTiming& value);
void from_json(const nlohmann::json& json, WordTiming& value);

}  // namespace sonveil
