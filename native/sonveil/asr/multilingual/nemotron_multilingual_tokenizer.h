#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "sonveil/asr/nemotron/nemotron_multilingual_decoded.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// Token ids of the multilingual recognizer to text. Language-tag tokens (pieces like "<de>")
// are left out of the text; the first one with a known piece names the detected language.
// Immutable: one instance may serve several engines at once.
class NemotronMultilingualTokenizer {
 public:
  // Throws what Tokenizer(vocabPath) throws.
  NemotronMultilingualTokenizer(const std::filesystem::path& vocabPath, std::set<int64_t> langTagTokenIds);

  NemotronMultilingualDecoded decode(std::span<const int64_t> ids) const;
  // The vocabulary piece of the id, tags with their brackets.
  std::optional<std::string> rawToken(int64_t id) const { return base_.rawToken(id); }
  // The tag id whose piece is exactly "<code>".
  std::optional<int64_t> langTagTokenId(const std::string& code) const;
  const std::set<int64_t>& langTagTokenIds() const { return langTagTokenIds_; }
  const Tokenizer& base() const { return base_; }

  // "<xx>" → "xx"; anything not enclosed (or a lone "<") unchanged.
  static std::string stripAngleBrackets(const std::string& text);

 private:
  Tokenizer base_;
  std::set<int64_t> langTagTokenIds_;
};

}  // namespace sonveil
