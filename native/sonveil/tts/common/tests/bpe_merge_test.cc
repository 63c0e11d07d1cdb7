#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "sonveil/tts/common/bpe_text.h"
#include "sonveil/tts/common/testing/bpe_rescan_merge.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::bpe_text {
namespace {
namespace bpe_merge_test {

using Ranks = std::unordered_map<std::string, int64_t>;
using Symbols = std::vector<std::string>;

Symbols letters(const std::string& word) {
  Symbols out;
  for (char c : word) out.emplace_back(1, c);
  return out;
}

TEST(BpeMerge, Table) {
  struct Case {
    std::string word;
    Ranks ranks;
    Symbols merged;
  };
  const std::vector<Case> cases = {
      {"", {{"a a", 0}}, {}},
      {"a", {{"a a", 0}}, {"a"}},
      {"aaa", {{"a a", 0}}, {"aa", "a"}},  // leftmost first
      {"aaaa", {{"a a", 0}}, {"aa", "aa"}},
      {"aaa", {{"a a", 0}, {"aa a", 1}}, {"aaa"}},
      {"abab", {{"a b", 1}, {"b a", 1}}, {"ab", "ab"}},  // equal ranks of different pairs: leftmost
      {"abab", {{"a b", 2}, {"b a", 1}}, {"a", "ba", "b"}},
      {"abc", {{"b c", 0}, {"a b", 1}}, {"a", "bc"}},
      {"abcd", {{"c d", 0}, {"b cd", 1}, {"a b", 2}}, {"a", "bcd"}},
      {"hello", {{"h e", 0}, {"l l", 1}, {"he ll", 2}, {"hell o", 3}}, {"hello"}},
      {"xyz", {}, {"x", "y", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(bpeMerge(letters(c.word), c.ranks), c.merged) << c.word;
}

TEST(BpeMerge, AgreesWithTheRescanOnRandomTables) {
  std::mt19937 rng(7);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int table = 0; table < 300; ++table) {
    // Merges built the way a trained table is: each joins two pieces that exist already.
    Symbols pieces = {"a", "b", "c", "\u00e9"};
    Ranks ranks;
    const std::size_t merges = 1 + below(30);
    const bool sharedRanks = table % 2 == 0;  // several pairs of one rank
    for (std::size_t m = 0; m < merges; ++m) {
      const std::string left = pieces[below(pieces.size())];
      const std::string right = pieces[below(pieces.size())];
      ranks[left + " " + right] = static_cast<int64_t>(sharedRanks ? below(merges / 3 + 1) : m);
      pieces.push_back(left + right);
    }
    for (int w = 0; w < 20; ++w) {
      Symbols word;
      const std::size_t length = below(80);
      while (word.size() < length) {
        // Whole pieces split back into their characters make deep merge chains likely.
        for (char32_t c : unicode::scalars(pieces[below(pieces.size())])) {
          word.push_back(unicode::utf8(std::u32string_view(&c, 1)));
        }
      }
      ASSERT_EQ(bpeMerge(word, ranks), sonveil::testing::rescanMerge(word, ranks)) << "table " << table << " word " << w;
    }
  }
}

TEST(BpeMerge, LongWordsMergeInBoundedTime) {
  // 40 KB: one rescan per merge took minutes here.
  const Ranks ranks = {{"a a", 0}, {"aa aa", 1}, {"aaaa aaaa", 2}};
  const Symbols merged = bpeMerge(Symbols(40000, "a"), ranks);
  EXPECT_EQ(merged, Symbols(5000, "aaaaaaaa"));

  // Merges that run from the right end leftwards, one step at a time.
  Symbols word(20000, "b");
  word.back() = "z";
  Ranks chain = {{"b z", 0}};
  std::string tail = "z";
  for (int k = 1; k < 20000; ++k) {
    tail = "b" + tail;
    if (k < 64) chain["b " + tail] = k;
  }
  const Symbols chained = bpeMerge(word, chain);
  ASSERT_EQ(chained.size(), 20000u - 64u);
  EXPECT_EQ(chained.back(), std::string(64, 'b') + "z");
  EXPECT_EQ(chained.front(), "b");
}

}  // namespace bpe_merge_test
}  // namespace
}  // namespace sonveil::bpe_text
