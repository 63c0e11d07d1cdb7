#include "sonveil/tts/pocket/piece_trie.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace sonveil::pocket {
namespace {
namespace piece_trie_test {

TEST(PieceTrieTest, KeysPrefixesAndRepeats) {
  const PieceTrie trie({{"ab", 1}, {"a", 2}, {"abc", 3}, {"ab", 4}, {std::string("\0\xFF", 2), 5}, {"", 6}});
  struct Row {
    std::string key;
    int value;
  };
  const Row rows[] = {
      {"a", 2}, {"ab", 4}, {"abc", 3}, {std::string("\0\xFF", 2), 5}, {"", 6},  // the later "ab" wins
      {"abcd", -1}, {"b", -1}, {std::string(1, '\0'), -1}, {"\xFF", -1},
  };
  for (const Row& r : rows) EXPECT_EQ(trie.find(r.key), r.value) << r.key;
  const int32_t a = trie.next(PieceTrie::kRoot, 'a');
  ASSERT_GE(a, 0);
  EXPECT_EQ(trie.value(a), 2);
  EXPECT_EQ(trie.walk(a, "bc"), trie.walk(PieceTrie::kRoot, "abc"));
  EXPECT_EQ(trie.walk(a, "x"), -1);
  EXPECT_EQ(trie.walk(-1, "a"), -1);

  const PieceTrie empty;
  EXPECT_EQ(empty.find(""), -1);
  EXPECT_EQ(empty.next(PieceTrie::kRoot, 0xFF), -1);
}

// Many keys over every byte value, with wide and deep nodes, against a map.
TEST(PieceTrieTest, AgreesWithAMap) {
  std::mt19937 rng(3);
  std::map<std::string, int> expected;
  std::vector<std::pair<std::string, int>> entries;
  for (int i = 0; i < 20000; ++i) {
    std::string key;
    const size_t length = rng() % 4 == 0 ? 1 + rng() % 40 : 1 + rng() % 4;
    for (size_t k = 0; k < length; ++k) key.push_back(static_cast<char>(i % 3 == 0 ? rng() % 256 : 'a' + rng() % 6));
    entries.emplace_back(key, i);
    expected[key] = i;
  }
  const PieceTrie trie(entries);
  for (const auto& [key, value] : expected) ASSERT_EQ(trie.find(key), value);
  for (int i = 0; i < 20000; ++i) {
    std::string key(1 + rng() % 6, '\0');
    for (char& c : key) c = static_cast<char>(rng() % 256);
    const auto it = expected.find(key);
    ASSERT_EQ(trie.find(key), it == expected.end() ? -1 : it->second);
  }
}

}  // namespace piece_trie_test
}  // namespace
}  // namespace sonveil::pocket
