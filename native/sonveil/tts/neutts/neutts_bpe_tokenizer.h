#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sonveil/runtime/engine_error.h"
#include "sonveil/tts/common/bpe_text.h"

namespace sonveil {

enum class NeuTtsTokenizerErrorCase { malformedTokenizerJson };

// Byte-level byte-pair encoding of the NeuTTS language model, read from its tokenizer.json.
// Immutable after construction; special tokens written in the text are encoded as plain text.
class NeuTtsBpeTokenizer {
 public:
  class TokenizerError : public EngineErrorOf<TokenizerError, NeuTtsTokenizerErrorCase> {
   public:
    static TokenizerError malformedTokenizerJson(const std::string& detail);
    const std::string& detail() const { return subject(); }

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  static constexpr std::string_view defaultPattern =
      "(?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\\r\\n\\p{L}\\p{N}]?\\p{L}+|\\p{N}| ?[^\\s\\p{L}\\p{N}]+[\\r\\n]*|\\s*[\\r\\n]+|"
      "\\s+(?!\\S)|\\s+";

  // File-reading and JSON errors pass on; a bad layout is TokenizerError; a split pattern
  // that does not compile throws std::runtime_error.
  explicit NeuTtsBpeTokenizer(const std::filesystem::path& tokenizerJsonURL);

  std::vector<int64_t> encode(std::string_view text) const;

  const std::unordered_map<std::string, int64_t>& vocab() const { return vocab_; }
  const std::unordered_map<std::string, int64_t>& addedTokens() const { return addedTokens_; }
  const std::unordered_map<std::string, int64_t>& mergeRank() const { return mergeRank_; }
  const std::string& splitPattern() const { return pattern_; }

  std::vector<std::string> mapBytes(std::string_view piece) const;
  std::vector<std::string> bpe(std::vector<std::string> symbols) const;

 private:
  std::unordered_map<std::string, int64_t> vocab_;
  std::unordered_map<std::string, int64_t> addedTokens_;
  std::unordered_map<std::string, int64_t> mergeRank_;
  std::string pattern_;
  std::unique_ptr<bpe_text::Regex> splitRegex_;
  std::array<std::string, 256> byteChars_ = bpe_text::byteCharacters();
};

}  // namespace sonveil
