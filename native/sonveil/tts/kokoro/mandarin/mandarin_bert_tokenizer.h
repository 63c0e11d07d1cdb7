#include "sonveil/runtime/engine_error.h"
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>


namespace sonveil {

enum class MandarinBertLoadErrorCase { missingSpecialToken, emptyVocab };

// Character-level tokenizer of the g2pW BERT model: one vocabulary id per character, no word
// pieces, no lower-casing.
class MandarinBertTokenizer {
 public:
  using Vocab = std::unordered_map<std::string, std::int32_t>;

  static constexpr std::int64_t defaultMaxLength = 512;

  struct Encoded {
    std::vector<std::int32_t> inputIds;       // [CLS], one id per kept character, [SEP], [PAD]...
    std::vector<std::int32_t> attentionMask;  // 1 for real tokens, 0 for padding
    std::vector<std::int32_t> tokenTypeIds;   // all 0
    std::vector<std::int64_t> tokenPositionForChar;  // token index of each kept character
    bool operator==(const Encoded&) const = default;
  };

  class LoadError : public EngineErrorOf<LoadError, MandarinBertLoadErrorCase> {
   public:
    static LoadError missingSpecialToken(const std::string& token);
    static LoadError emptyVocab(const std::filesystem::path& file);

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  // Looks up [CLS], [SEP], [PAD] and [UNK] in that order; throws missingSpecialToken for the
  // first one missing.
  explicit MandarinBertTokenizer(Vocab vocab);
  // vocab.txt: one token a line, id = line number from 0; a CR before the LF is dropped. Read
  // errors pass through unchanged.
  static MandarinBertTokenizer load(const std::filesystem::path& file);

  // Keeps the first maxLength - 2 characters; maxLength must be at least 2.
  Encoded encode(const std::vector<std::string>& chars, std::int64_t maxLength) const;

  const Vocab& vocab() const { return vocab_; }
  std::int32_t clsId() const { return clsId_; }
  std::int32_t sepId() const { return sepId_; }
  std::int32_t padId() const { return padId_; }
  std::int32_t unkId() const { return unkId_; }

 private:
  Vocab vocab_;
  std::int32_t clsId_ = 0;
  std::int32_t sepId_ = 0;
  std::int32_t padId_ = 0;
  std::int32_t unkId_ = 0;
};

}  // namespace sonveil
