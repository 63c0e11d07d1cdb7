#pragma once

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

// The multilingual engine's byte-pair tokenizer over Unicode scalars, read from its tokenizer
// JSON. Immutable after construction; encode may run on several threads at once.
class ChatterboxTokenizer {
 public:
  using Segment = chatterbox_text::Segment;
  using AddedToken = chatterbox_text::AddedToken;

  // Read failures and JSON syntax errors pass on; faults of the content are
  // ChatterboxError::malformedAsset.
  explicit ChatterboxTokenizer(const std::filesystem::path& tokenizerJsonURL);

  // Every id the tokenizer can produce must index a row of the text embedding table.
  void validate(int64_t embeddingRows) const;

  static std::string puncNorm(std::string_view text);
  std::vector<int64_t> encode(std::string_view text, std::string_view languageId) const;

  std::vector<Segment> splitAddedTokens(std::string_view text) const;
  std::vector<int64_t> bpe(std::string_view word) const;

  const std::unordered_map<std::string, int64_t>& vocab() const { return vocab_; }
  const std::vector<AddedToken>& addedTokens() const { return addedTokens_; }
  const std::unordered_map<std::string, int64_t>& mergeRank() const { return mergeRank_; }
  int64_t unkId() const { return unkId_; }

 private:
  std::unordered_map<std::string, int64_t> vocab_;
  std::vector<std::pair<std::string, int64_t>> vocabEntries_;  // in the JSON library's key order, for validation
  std::vector<AddedToken> addedTokens_;
  chatterbox_text::AddedTokenMatcher addedMatcher_;
  std::unordered_map<std::string, int64_t> mergeRank_;
  int64_t unkId_ = 1;
  bpe_text::Regex splitRegex_{"[\\w]+|[^\\w\\s]+"};
};

}  // namespace sonveil
