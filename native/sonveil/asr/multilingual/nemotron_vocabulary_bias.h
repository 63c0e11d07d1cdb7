#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/asr/vocabulary/custom_vocabulary.h"

namespace sonveil {

// Leans greedy decoding toward custom vocabulary terms. Each usable surface of a term (its text
// and aliases, lower-cased and composed, words marked with "▁" as the vocabulary's pieces are)
// goes into a character trie; at each decode step candidates() offers the tokens whose pieces
// would begin a term, or continue one whose beginning ends the text emitted so far, each with
// the term's logit bonus. Not thread-safe: its engine serializes it.
class NemotronVocabularyBias {
 public:
  struct Candidate {
    int64_t tokenId = 0;
    float boost = 0;
    bool operator==(const Candidate&) const = default;
  };
  // What observe() changes, so that a failed chunk can put it back.
  struct MatchState {
    std::u32string tail;
    std::optional<std::vector<Candidate>> cached;
  };

  static constexpr float defaultBoost = 4.5f;
  static constexpr float weightCeiling = 6.0f;

  // Null when no term has a usable surface. `pieces` maps token ids to raw vocabulary pieces.
  static std::unique_ptr<NemotronVocabularyBias> make(const std::vector<CustomVocabularyTerm>& terms,
                                                      const std::map<int64_t, std::string>& pieces,
                                                      float defaultBoost = NemotronVocabularyBias::defaultBoost);

  void observe(int64_t tokenId);
  void resetMatchState();
  // Ascending token ids; the same list until the next observe() that changes the text.
  const std::vector<Candidate>& candidates();

  MatchState matchState() const { return {tail_, cached_}; }
  void restoreMatchState(MatchState state);

  // The term's surfaces that pass the weight and length guards (text first, then aliases).
  static std::vector<std::string> usableSurfaces(const CustomVocabularyTerm& term, float defaultBoost);
  // The boost of a term: its weight when present and at most 6.0, else the default.
  static float boostOf(const CustomVocabularyTerm& term, float defaultBoost);
  // The surface in the vocabulary's character form (UTF-8).
  static std::string pieceForm(const std::string& surface);

 private:
  struct Entry {
    std::u32string pieceForm;
    float boost = 0;
  };
  struct TrieNode {
    std::map<char32_t, std::unique_ptr<TrieNode>> children;
    std::vector<std::size_t> entryIndices;
  };

  NemotronVocabularyBias() = default;
  void accumulate(const Entry& entry, std::size_t offset, std::map<int64_t, float>& into) const;

  std::vector<Entry> entries_;
  TrieNode trieRoot_;
  std::map<int64_t, float> freshStartCandidates_;
  std::map<std::u32string, std::vector<int64_t>> idsByPiece_;
  std::map<int64_t, std::u32string> pieceById_;
  std::u32string tail_;
  std::size_t tailCap_ = 0;
  std::optional<std::vector<Candidate>> cached_;
};

}  // namespace sonveil
