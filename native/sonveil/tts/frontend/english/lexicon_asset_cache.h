#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sonveil {

// The English pronunciation lexicon of the English phonemizers, read from
// "us_lexicon_cache.json" and filtered to the tokens the acoustic model knows. Operations run
// one at a time.
class LexiconAssetCache {
 public:
  using Table = std::unordered_map<std::string, std::vector<std::string>>;

  struct Lexicons {
    Table word;           // lower-case word to phoneme tokens
    Table caseSensitive;  // word as spelled to phoneme tokens
  };

  LexiconAssetCache() = default;

  // Reads the file in `kokoroDirectory` unless a load already filled the case-sensitive table.
  // Throws TTSError.processingFailed: a missing file or a "lower" object without entries keep
  // what was loaded before; a file that cannot be read or decoded empties the cache.
  void ensureLoaded(const std::filesystem::path& kokoroDirectory, const std::unordered_set<std::string>& allowedTokens);

  // The two tables as they are now (empty before a load).
  Lexicons lexicons() const;
  bool isLoaded() const;

 private:
  mutable std::mutex mutex_;
  Table wordToPhonemes_;
  Table caseSensitiveWordToPhonemes_;
  bool isLoaded_ = false;
};

}  // namespace sonveil
