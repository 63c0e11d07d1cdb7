#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sonveil/asr/vocabulary/custom_vocabulary.h"

namespace sonveil {

// Vocabulary terms indexed by the edit distance (in user-perceived characters) between their
// lower-cased texts. Built once; an immutable value that may be searched from several threads.
class BKTree {
 public:
  struct SearchResult {
    CustomVocabularyTerm term;
    std::string normalizedText;
    int64_t distance = 0;
    bool operator==(const SearchResult&) const = default;
  };

  explicit BKTree(const std::vector<CustomVocabularyTerm>& terms);

  // Every term within `maxDistance` of the lower-cased query, in the order found.
  std::vector<SearchResult> search(const std::string& query, int64_t maxDistance) const;

  bool isEmpty() const { return nodes_.empty(); }
  int64_t count() const { return termCount_; }

  // The shape, for inspection: the root is node 0.
  struct Node {
    CustomVocabularyTerm term;
    std::string normalizedText;
    std::map<int64_t, size_t> children;  // distance to this node's text → child node
  };
  const std::vector<Node>& nodes() const { return nodes_; }

 private:
  std::vector<Node> nodes_;
  int64_t termCount_ = 0;
};

}  // namespace sonveil
