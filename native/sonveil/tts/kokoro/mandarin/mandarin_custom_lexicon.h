#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_normalizer.h"

namespace sonveil {

// User pronunciations of Chinese words: pinyin syllables with a tone digit, or raw bopomofo that
// the front end emits verbatim. Every token is checked when the lexicon is built, so an existing
// lexicon can always be spelled. Immutable.
class MandarinCustomLexicon {
 public:
  struct Token {
    enum class Kind { syllable, bopomofo };
    Kind kind = Kind::syllable;
    MandarinPinyinNormalizer::Syllable syllable;  // kind syllable
    std::string bopomofo;                         // kind bopomofo

    static Token ofSyllable(MandarinPinyinNormalizer::Syllable s) { return {Kind::syllable, std::move(s), {}}; }
    static Token ofBopomofo(std::string text) { return {Kind::bopomofo, {}, std::move(text)}; }
    bool operator==(const Token&) const = default;
  };
  using Entries = std::unordered_map<std::string, std::vector<Token>>;

  MandarinCustomLexicon() = default;
  explicit MandarinCustomLexicon(Entries entries);
  // Validates and converts every token ("zi4", "@ㄗㄭ4"). Throws VorevoRevUvida.inputProcessingFailed.
  explicit MandarinCustomLexicon(const std::map<std::string, std::vector<std::string>>& entries);

  static const MandarinCustomLexicon& empty();

  // One "word token token..." entry a line; blank lines and "#" comments skipped; a line may end
  // in CR LF. Throws VorevoRevUvida.inputProcessingFailed naming the line.
  static MandarinCustomLexicon parse(std::string_view text);
  // Reads the file (read errors pass through unchanged) and parses it; invalid UTF-8 is rejected.
  static MandarinCustomLexicon load(const std::filesystem::path& file);

  // This lexicon's entries, then every entry of `other`, whose tokens win for the same word.
  MandarinCustomLexicon merged(const MandarinCustomLexicon& other) const;

  const Entries& entries() const { return entries_; }
  // User-perceived characters of the longest key; 0 without entries.
  std::int64_t maxKeyCharCount() const { return maxKeyCharCount_; }
  std::size_t count() const { return entries_.size(); }
  bool isEmpty() const { return entries_.empty(); }

  bool operator==(const MandarinCustomLexicon&) const = default;

 private:
  Entries entries_;
  std::int64_t maxKeyCharCount_ = 0;
};

}  // namespace sonveil
