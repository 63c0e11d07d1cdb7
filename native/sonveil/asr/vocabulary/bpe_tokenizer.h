#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class BpeTokenizerErrorCase { fileNotFound, invalidJSON, missingField, unsupportedTokenizerType };

// Byte-pair encoding of vocabulary terms into the token ids of a CTC model, from the model's
// "tokenizer.json". Lower-cases (full case mapping, root locale), applies NFKC, marks spaces
// with "▁" (U+2581) and merges characters by rank. Never changed after loading.
class BpeTokenizer {
 public:
  class Error : public EngineErrorOf<Error, BpeTokenizerErrorCase> {
   public:
    static Error fileNotFound(const std::filesystem::path& location);
    static Error invalidJSON(const std::string& detail);
    static Error missingField(const std::string& field);
    static Error unsupportedTokenizerType(const std::string& type);
    const std::string& payload() const { return subject(); }

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  // Reads <directory>/tokenizer.json. Throws Error for a missing file or a wrong layout; read
  // and JSON syntax errors pass through unchanged.
  static std::shared_ptr<const BpeTokenizer> load(const std::filesystem::path& directory);
  // The same from the document's text (the layout rules only).
  static std::shared_ptr<const BpeTokenizer> fromJson(const std::string& text);

  // One id per final symbol; `addSpecialTokens` changes nothing.
  std::vector<int64_t> encode(const std::string& text, bool addSpecialTokens, bool prependWordBoundary) const;

  const std::unordered_map<std::string, int64_t>& vocab() const { return vocab_; }
  const std::vector<std::pair<std::string, std::string>>& merges() const { return merges_; }
  const std::unordered_map<std::string, int64_t>& addedTokens() const { return addedTokens_; }

 private:
  BpeTokenizer() = default;
  // The rank of a pair: the index of its first occurrence in `merges_`, or -1.
  int64_t rank(const std::string& left, const std::string& right) const;
  int64_t idOf(const std::string& symbol) const;

  std::unordered_map<std::string, int64_t> vocab_;
  std::vector<std::pair<std::string, std::string>> merges_;
  std::unordered_map<std::string, int64_t> addedTokens_;
};

}  // namespace sonveil
