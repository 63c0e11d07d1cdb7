#include "normwright/grammar/core/search_grammar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace normwright::grammar {
namespace {
namespace search_grammar_test {

constexpr float kNo = std::numeric_limits<float>::infinity();

// States 0 and 2 are never reached from the start (1); weights and outputs repeat.
SearchIndex sampleIndex() {
  SearchIndex index;
  index.start = 1;
  index.finals = {0, kNo, kNo, 0, 1.5f};
  index.outputs = "abxab";
  index.arcs = {
      {'q', 0, 1, 0, 1},                                        // state 0
      {0, 0.5f, 3, 0, 2}, {'a', 0, 4, 0, 0}, {'a', -1, 3, 3, 2}, {'z', 0.5f, 1, 2, 1},  // state 1
      {'b', 2, 3, 0, 0},                                        // state 2
      {'b', -0.0f, 4, 2, 1},                                    // state 3
  };
  index.first = {0, 1, 5, 6, 7, 7};
  return index;
}

struct Block {
  std::vector<uint64_t> words;
  size_t size = 0;
  explicit Block(const std::string& bytes) : words((bytes.size() + 7) / 8), size(bytes.size()) {
    std::memcpy(words.data(), bytes.data(), bytes.size());
  }
  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(words.data()); }
  SearchGrammar view() const { return SearchGrammar::view(words.data(), size); }
};

TEST(SearchGrammar, KeepsReachedStatesInTheirOrder) {
  const Block block(SearchGrammar::encode(sampleIndex()));
  const SearchGrammar g = block.view();
  ASSERT_EQ(g.numStates(), 3u);  // old 1, 3, 4
  EXPECT_EQ(g.start(), 0);
  EXPECT_EQ(g.numArcs(), 5u);
  struct Expected {
    uint32_t label;
    float weight;
    uint32_t next;
    const char* output;
  };
  const std::vector<std::vector<Expected>> states = {
      {{0, 0.5f, 1, "ab"}, {'a', 0, 2, ""}, {'a', -1, 1, "ab"}, {'z', 0.5f, 0, "x"}},
      {{'b', -0.0f, 2, "x"}},
      {},
  };
  for (uint32_t s = 0; s < states.size(); ++s) {
    ASSERT_EQ(g.firstArc(s + 1) - g.firstArc(s), states[s].size()) << s;
    for (size_t i = 0; i < states[s].size(); ++i) {
      const uint32_t a = g.firstArc(s) + static_cast<uint32_t>(i);
      EXPECT_EQ(g.label(a), states[s][i].label);
      EXPECT_EQ(g.weight(a), states[s][i].weight);
      EXPECT_EQ(std::signbit(g.weight(a)), std::signbit(states[s][i].weight));  // -0 stays -0
      EXPECT_EQ(g.next(a), states[s][i].next);
      EXPECT_EQ(g.output(a), states[s][i].output);
    }
  }
  EXPECT_EQ(g.finalWeight(0), kNo);
  EXPECT_EQ(g.finalWeight(1), 0);
  EXPECT_EQ(g.finalWeight(2), 1.5f);
  EXPECT_EQ(SearchGrammar::encode(sampleIndex()), SearchGrammar::encode(sampleIndex()));  // reproducible
}

TEST(SearchGrammar, NothingToReadAndLabelsThatAreNoBytes) {
  SearchIndex empty;
  empty.first = {0};
  const Block block(SearchGrammar::encode(empty));
  EXPECT_EQ(block.view().start(), -1);
  EXPECT_EQ(block.view().numStates(), 0u);
  EXPECT_EQ(SearchGrammar().start(), -1);

  for (const int32_t label : {-1, 256}) {
    SearchIndex index = sampleIndex();
    index.arcs[2].ilabel = label;
    try {
      SearchGrammar::encode(index);
      ADD_FAILURE() << label;
    } catch (const SearchGrammarError& e) {
      EXPECT_EQ(std::string(e.what()), "input label " + std::to_string(label) + " is not a byte");
    }
  }
}

TEST(SearchGrammar, DamagedBlocksAreRefused) {
  const std::string good = SearchGrammar::encode(sampleIndex());
  struct Case {
    const char* what;
    std::function<void(Block&)> damage;
    size_t offset = 0;  // view from this byte on
    size_t cut = 0;     // bytes taken off the end
    const char* reason;
  };
  const auto setU32 = [](Block& b, size_t at, uint32_t v) { std::memcpy(b.bytes() + at, &v, 4); };
  const std::vector<Case> cases = {
      {"cut short", [](Block&) {}, 0, 8, "block holds"},
      {"shorter than a header", [](Block&) {}, 0, good.size() - 40, "block of 40 bytes is shorter than its header"},
      {"not aligned", [](Block&) {}, 4, 4, "block is not 8-byte aligned"},
      {"bad magic", [](Block& b) { b.bytes()[0] = 'X'; }, 0, 0, "not a search grammar (bad magic)"},
      {"other version", [&](Block& b) { setU32(b, 8, 1); }, 0, 0, "search grammar version 1 is not 2"},
      {"other byte order", [&](Block& b) { setU32(b, 12, 0x04030201); }, 0, 0, "search grammar of another byte order"},
      {"start out of range", [&](Block& b) { setU32(b, 16, 3); }, 0, 0, "start state out of range"},
      // The first arc's bytes all set: its output index is past the three outputs.
      {"arc outside", [](Block& b) { std::memset(b.bytes() + 64, 0xFF, 2); }, 0, 0, "arc 0 points outside the grammar"},
      // The second arc (label 'a', two bytes an arc) now reads '{' before the third's 'a'.
      {"arcs unsorted", [](Block& b) { b.bytes()[64 + 2] = '{'; }, 0, 0, "arcs of state 0 are not sorted"},
      // State 0's label classes (after the arcs' 24 bytes and the four arc starts' 16) without
      // the empty label's: its arc over empty input would never be followed.
      {"label classes", [](Block& b) { b.bytes()[64 + 24 + 16] &= 0xFE; }, 0, 0,
       "label classes of state 0 do not match its arcs"},
  };
  for (const auto& c : cases) {
    Block block(good);
    c.damage(block);
    try {
      SearchGrammar::view(block.bytes() + c.offset, good.size() - c.cut - c.offset);
      ADD_FAILURE() << c.what;
    } catch (const SearchGrammarError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.reason, 0), 0u) << c.what << ": " << e.what();
    }
  }
  EXPECT_NO_THROW(Block(good).view());
}

}  // namespace search_grammar_test
}  // namespace
}  // namespace normwright::grammar
