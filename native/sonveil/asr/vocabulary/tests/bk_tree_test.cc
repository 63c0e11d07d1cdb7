#include "sonveil/asr/vocabulary/bk_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sonveil {
namespace {
namespace bk_tree_test {

std::vector<CustomVocabularyTerm> terms(const std::vector<std::string>& texts) {
  std::vector<CustomVocabularyTerm> out;
  for (const auto& text : texts) out.emplace_back(text);
  return out;
}

// (text, distance) of the results, sorted: the search order is free.
std::vector<std::pair<std::string, int64_t>> found(const BKTree& tree, const std::string& query, int64_t maxDistance) {
  std::vector<std::pair<std::string, int64_t>> out;
  for (const auto& r : tree.search(query, maxDistance)) out.emplace_back(r.term.text(), r.distance);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(BKTree, EmptyTree) {
  const BKTree tree({});
  EXPECT_TRUE(tree.isEmpty());
  EXPECT_EQ(tree.count(), 0);
  EXPECT_TRUE(tree.search("cat", 3).empty());
}

TEST(BKTree, ShapeAndSearch) {
  const BKTree tree(terms({"cat", "cats", "hat"}));
  EXPECT_EQ(tree.count(), 3);
  const auto& nodes = tree.nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].normalizedText, "cat");
  EXPECT_EQ(nodes[0].children, (std::map<int64_t, size_t>{{1, 1}}));
  EXPECT_EQ(nodes[1].normalizedText, "cats");
  EXPECT_EQ(nodes[1].children, (std::map<int64_t, size_t>{{2, 2}}));
  EXPECT_EQ(found(tree, "bat", 1), (std::vector<std::pair<std::string, int64_t>>{{"cat", 1}, {"hat", 1}}));
  EXPECT_EQ(found(tree, "bat", 2).size(), 3u);
  EXPECT_TRUE(tree.search("cat", -1).empty());
}

TEST(BKTree, DuplicatesAndCase) {
  const BKTree tree(terms({"Cat", "cat", "dog"}));
  EXPECT_EQ(tree.nodes()[0].children.at(0), 1u);
  EXPECT_EQ(found(tree, "CAT", 0), (std::vector<std::pair<std::string, int64_t>>{{"Cat", 0}, {"cat", 0}}));
  const auto results = tree.search("CAT", 0);
  EXPECT_EQ(results[0].normalizedText, "cat");
  // Distances count user-perceived characters and canonically equivalent forms match.
  const BKTree accents(terms({"caf\xC3\xA9"}));
  EXPECT_EQ(found(accents, "cafe\xCC\x81", 0), (std::vector<std::pair<std::string, int64_t>>{{"caf\xC3\xA9", 0}}));
}

}  // namespace bk_tree_test
}  // namespace
}  // namespace sonveil
