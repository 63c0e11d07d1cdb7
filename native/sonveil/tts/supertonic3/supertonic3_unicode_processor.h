#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonveil {

// Turns the raw text of one chunk into the models' fixed-length id row and mask: one set of
// normalization rules for every language, a language tag around the text, and a lookup of each
// Unicode scalar in the indexer table that ships with the models.
class Supertonic3UnicodeProcessor {
 public:
  struct Encoded {
    std::vector<std::vector<int64_t>> ids;          // one row of textTFixed ids per text
    std::vector<std::vector<std::vector<float>>> mask;  // N x 1 x textTFixed
  };

  // Entry i is the token id of the scalar of value i (entries of -1 kept as they are).
  explicit Supertonic3UnicodeProcessor(std::vector<int64_t> indexer) : indexer_(std::move(indexer)) {}

  const std::vector<int64_t>& indexer() const { return indexer_; }

  // `texts` and `languages` have equal lengths. Throws Supertonic3Error (unsupportedLanguage,
  // emptyText); the first failure ends the call.
  Encoded encode(const std::vector<std::string>& texts, const std::vector<std::string>& languages) const;

  // The normalized text wrapped in "<lang>" ... "</lang>". Never fails.
  static std::string preprocess(std::string_view text, std::string_view lang);

  // One entry per length: a single row of maxLen floats, the first min(length, maxLen) 1.0.
  static std::vector<std::vector<std::vector<float>>> mask(const std::vector<int64_t>& lengths, int64_t maxLen);

 private:
  std::vector<int64_t> indexer_;
};

}  // namespace sonveil
