#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_added_token_matcher.h"
#include "sonveil/tts/chatterbox/chatterbox_text.h"
#include "sonveil/tts/common/bpe_text.h"

namespace sonveil {

// The Nano engine's byte-level byte-pair tokenizer (GPT-2 style), read from "vocab.json",
// "merges.txt" and "added_tokens.json". Immutable after construction; encode may run on
// several threads at once.
class ChatterboxNanoTokenizer {
 public:
  using Segment = chatterbox_text::Segment;
  using AddedToken = chatterbox_text::AddedToken;

  static constexpr std::string_view splitPattern =
      "'s|'t|'re|'ve|'m|'ll|'d| ?\\p{L}+| ?\\p{N}+| ?[^\\s\\p{L}\\p{N}]+|\\s+(?!\\S)|\\s+";

  // Read failures and JSON syntax errors pass on; faults of the content are
  // ChatterboxError::malformedAsset naming the file.
  ChatterboxNanoTokenizer(const std::filesystem::path& vocabURL, const std::filesystem::path& mergesURL,
                          const std::filesystem::path& addedTokensURL);

  void validate(int64_t embeddingRows) const;

  static std::string puncNorm(std::string_view text);
  std::vector<int64_t> encode(std::string_view text) const;

  std::vector<Segment> splitAddedTokens(std::string_view text) const;
  std::vector<std::string> mapBytes(std::string_view text) const;
  std::vector<std::string> bpe(std::vector<std::string> symbols) const;
  // The GPT-2 byte-to-character table.
  static std::array<std::string, 256> bytesToUnicode();

  const std::unordered_map<std::string, int64_t>& vocab() const { return vocab_; }
  const std::vector<AddedToken>& addedTokens() const { return addedTokens_; }
  const std::unordered_map<std::string, int64_t>& mergeRank() const { return mergeRank_; }

 private:
  std::unordered_map<std::string, int64_t> vocab_;
  std::vector<std::pair<std::string, int64_t>> vocabEntries_;
  std::vector<AddedToken> addedTokens_;
  chatterbox_text::AddedTokenMatcher addedMatcher_;
  std::unordered_map<std::string, int64_t> mergeRank_;
  bpe_text::Regex splitRegex_{splitPattern};
  std::array<std::string, 256> byteChars_ = bytesToUnicode();
};

}  // namespace sonveil
