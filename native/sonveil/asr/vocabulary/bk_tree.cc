#include "sonveil/asr/vocabulary/bk_tree.h"

#include <algorithm>

#include "sonveil/asr/vocabulary/vocabulary_unicode.h"
#include "sonveil/runtime/system_info.h"

namespace sonveil {
namespace {

int64_t distance(const std::string& a, const std::string& b) {
  return static_cast<int64_t>(StringUtils::levenshteinDistance(a, b));
}

}  // namespace

BKTree::BKTree(const std::vector<CustomVocabularyTerm>& terms) : termCount_(static_cast<int64_t>(terms.size())) {
  // Inserting in order gives the tree of the grouping rule: the first term of each distance
  // group under a node roots that group, and later ones descend into it. No recursion, so any
  // number of equal texts is fine.
  nodes_.reserve(terms.size());
  for (const auto& term : terms) {
    if (nodes_.empty()) {
      nodes_.push_back({term, term.textLowercased(), {}});
      continue;
    }
    size_t at = 0;
    for (;;) {
      const int64_t d = distance(term.textLowercased(), nodes_[at].normalizedText);
      auto child = nodes_[at].children.find(d);
      if (child == nodes_[at].children.end()) {
        nodes_[at].children.emplace(d, nodes_.size());
        nodes_.push_back({term, term.textLowercased(), {}});
        break;
      }
      at = child->second;
    }
  }
}

std::vector<BKTree::SearchResult> BKTree::search(const std::string& query, int64_t maxDistance) const {
  std::vector<SearchResult> results;
  if (nodes_.empty()) return results;
  const std::string q = vocab_unicode::lowercased(query);
  std::vector<size_t> stack{0};
  while (!stack.empty()) {
    const Node& node = nodes_[stack.back()];
    stack.pop_back();
    const int64_t d = distance(q, node.normalizedText);
    if (d <= maxDistance) results.push_back({node.term, node.normalizedText, d});
    const int64_t low = std::max<int64_t>(0, d - maxDistance);
    const int64_t high = d + maxDistance;
    for (auto it = node.children.lower_bound(low); it != node.children.end() && it->first <= high; ++it) {
      stack.push_back(it->second);
    }
  }
  return results;
}

}  // namespace sonveil
