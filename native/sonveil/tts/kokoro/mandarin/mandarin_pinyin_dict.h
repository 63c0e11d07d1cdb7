#include "sonveil/runtime/engine_error.h"
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


namespace sonveil {

enum class MandarinPinyinDictLoadErrorCase { truncated };

// Tone-marked pinyin readings of phrases (pinyin_phrases.bin) and of single characters
// (pinyin_single.bin). Immutable once built.
class MandarinPinyinDict {
 public:
  using Phrases = std::unordered_map<std::string, std::vector<std::string>>;
  using Singles = std::unordered_map<std::uint32_t, std::vector<std::string>>;  // code point -> readings

  class LoadError : public EngineErrorOf<LoadError, MandarinPinyinDictLoadErrorCase> {
   public:
    static LoadError truncated(const std::string& what);
    const std::string& part() const { return subject(); }

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  MandarinPinyinDict(Phrases phrases, Singles singles);

  // Entries: u32 code point, u8 count, count × (u8 length, UTF-8). A later entry replaces an
  // earlier one. Throws LoadError naming the part that could not be read.
  static Singles parseSingles(std::string_view data);
  // Entries: u16 length, UTF-8 phrase, u8 count, count × (u8 length, UTF-8).
  static Phrases parsePhrases(std::string_view data);
  // Reads and decodes the singles file, then the phrases file; read errors pass through.
  static MandarinPinyinDict load(const std::filesystem::path& singlesFile, const std::filesystem::path& phrasesFile);

  const Phrases& phrases() const { return data_->phrases; }
  const Singles& singles() const { return data_->singles; }
  // Characters of the longest phrase key; at least 1.
  std::int64_t maxPhraseCharCount() const { return data_->maxPhraseCharCount; }

 private:
  struct Data {
    Phrases phrases;
    Singles singles;
    std::int64_t maxPhraseCharCount = 1;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace sonveil
