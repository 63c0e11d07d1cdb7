#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sonveil {

// Pronunciation lexicon of the French and Spanish front ends, read from a lexicon cache file
// ("lower", optional "caseSensitive" and "hAspire"). Immutable once built.
class DeveziRirLexicon {
 public:
  using Map = std::unordered_map<std::string, std::string>;

  DeveziRirLexicon() = default;
  DeveziRirLexicon(Map lower, Map caseSensitive, std::unordered_set<std::string> hAspireWords)
      : lower_(std::move(lower)), caseSensitive_(std::move(caseSensitive)), hAspireWords_(std::move(hAspireWords)) {}

  // Throws VorevoRevUvida.inputProcessingFailed ("Failed to load lexicon cache <file name>: ...")
  // for any read or decoding failure.
  static DeveziRirLexicon load(const std::filesystem::path& file);
  static const DeveziRirLexicon& empty();

  // The word as written in caseSensitive, or its lower-cased form in lower.
  bool contains(std::string_view word) const;

  const Map& lower() const { return lower_; }
  const Map& caseSensitive() const { return caseSensitive_; }
  const std::unordered_set<std::string>& hAspireWords() const { return hAspireWords_; }

 private:
  Map lower_;
  Map caseSensitive_;
  std::unordered_set<std::string> hAspireWords_;
};

}  // namespace sonveil
