#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"

#include <vector>

namespace sonveil {

NemotronMultilingualTokenizer::NemotronMultilingualTokenizer(const std::filesystem::path& vocabPath,
                                                             std::set<int64_t> langTagTokenIds)
    : base_(vocabPath), langTagTokenIds_(std::move(langTagTokenIds)) {}

std::string NemotronMultilingualTokenizer::stripAngleBrackets(const std::string& text) {
  if (text.size() > 1 && text.front() == '<' && text.back() == '>') return text.substr(1, text.size() - 2);
  return text;
}

NemotronMultilingualDecoded NemotronMultilingualTokenizer::decode(std::span<const int64_t> ids) const {
  std::vector<int64_t> kept;
  kept.reserve(ids.size());
  std::optional<std::string> language;
  for (const int64_t id : ids) {
    if (!langTagTokenIds_.count(id)) {
      kept.push_back(id);
      continue;
    }
    if (!language) {
      if (const auto piece = base_.rawToken(id)) language = stripAngleBrackets(*piece);
    }
  }
  const std::string joined = base_.decode(kept);
  // Runs of spaces (left by pieces that are only word marks) become one.
  std::string text;
  text.reserve(joined.size());
  for (const char c : joined) {
    if (c == ' ' && !text.empty() && text.back() == ' ') continue;
    text.push_back(c);
  }
  return NemotronMultilingualDecoded(std::move(text), std::move(language));
}

std::optional<int64_t> NemotronMultilingualTokenizer::langTagTokenId(const std::string& code) const {
  const std::string tag = "<" + code + ">";
  for (const int64_t id : langTagTokenIds_) {
    const auto piece = base_.rawToken(id);
    if (piece && *piece == tag) return id;
  }
  return std::nullopt;
}

}  // namespace sonveil
