#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/chunk_fixture.h"

namespace sonveil {
namespace {
namespace chunk_seam_merge_test {

using testing::framesOf;
using testing::idsOf;
using testing::processorOver;
using testing::tok;

// Ids below 20 are pieces of the tiny vocabulary; 20 and above are plain ids without pieces.
enum : int64_t { The = 1, the = 2, THE = 3, cat = 4, s = 5, sat = 6, dot = 7, on = 8, sit = 13, ting = 10, a_ = 12 };
const ParakeetVocabulary kVocabulary = {
    {The, "\u2581The"}, {the, "\u2581the"}, {THE, "\u2581THE"}, {cat, "\u2581cat"}, {s, "s"}, {sat, "\u2581sat"},
    {dot, "."},         {on, "\u2581on"},   {sit, "\u2581sit"}, {ting, "ting"},     {a_, "\u2581a"}};
enum : int64_t { a = 20, b, c, d, e, f, q, x, y, z };

TEST(ChunkSeamMerge, SpliceSafePieces) {
  EXPECT_FALSE(ChunkProcessor::spliceSafeTokenIds({}).has_value());
  const auto ids = ChunkProcessor::spliceSafeTokenIds(
      {{1, "\u2581x"}, {2, " x"}, {3, "."}, {4, "$"}, {5, "\u00BF!"}, {6, ""}, {7, "ab"}, {8, "a."}, {9, "\u2581"}});
  ASSERT_TRUE(ids.has_value());
  EXPECT_EQ(*ids, (std::unordered_set<int64_t>{1, 2, 3, 4, 5, 9}));
}

TEST(ChunkSeamMerge, CaseVariantCanonicalIds) {
  using Map = std::unordered_map<int64_t, int64_t>;
  EXPECT_EQ(ChunkProcessor::caseVariantCanonicalIds({{1, "\u2581The"}, {2, "\u2581the"}, {3, "\u2581THE"}, {4, "x"}}),
            (Map{{1, 2}, {2, 2}, {3, 2}}));
  EXPECT_EQ(ChunkProcessor::caseVariantCanonicalIds({{9, "\u2581The"}, {3, "\u2581THE"}}), (Map{{9, 3}, {3, 3}}))
      << "no lower-case form: the smallest id";
  // Two lower-case pieces that are canonically equal: the smallest id, whatever the map order.
  EXPECT_EQ(ChunkProcessor::caseVariantCanonicalIds({{7, "\u2581e\u0301"}, {4, "\u2581\u00E9"}, {5, "\u2581\u00C9"}}),
            (Map{{7, 4}, {4, 4}, {5, 4}}));
  EXPECT_FALSE(ChunkProcessor::caseVariantCanonicalIds({{1, "a"}, {2, "b"}}).has_value());
  EXPECT_FALSE(ChunkProcessor::caseVariantCanonicalIds({}).has_value());
}

TEST(ChunkSeamMerge, Merges) {
  const SpliceSafeIds safe = ChunkProcessor::spliceSafeTokenIds(kVocabulary);
  const CaseVariantMap variants = ChunkProcessor::caseVariantCanonicalIds(kVocabulary);
  struct Case {
    const char* name;
    ChunkTokens left, right;
    ChunkTokens expected;
    bool withSafe = false;
    bool withVariants = false;
  };
  const std::vector<Case> cases = {
      {"empty left", {}, {tok(a, 1)}, {tok(a, 1)}},
      {"empty right", {tok(a, 1)}, {}, {tok(a, 1)}},
      {"lists that only touch are joined",
       {tok(a, 98), tok(b, 99)},
       {tok(b, 100), tok(c, 101)},
       {tok(a, 98), tok(b, 99), tok(b, 100), tok(c, 101)}},
      // 0.08 + 0.08 × 14 > 0.08 × 15 in binary floating point, and a cut at the midpoint of
      // the two would drop the right's first token: the seam is decided in frames.
      {"lists that only touch are joined whatever the rounding of their seconds",
       {tok(a, 13), tok(b, 14)},
       {tok(c, 15), tok(d, 16)},
       {tok(a, 13), tok(b, 14), tok(c, 15), tok(d, 16)}},
      {"the only word of the overlap, at one frame in both lists, is kept once",
       {tok(a, 150), tok(b, 165)},
       {tok(b, 165), tok(c, 200)},
       {tok(a, 150), tok(b, 165), tok(c, 200)}},
      {"a one-token window goes to the midpoint even when it agrees",
       {tok(a, 10), tok(b, 50)},
       {tok(b, 49), tok(c, 80)},
       {tok(a, 10), tok(c, 80)}},
      // The run (d, e) holds 2 ≥ 5 / 2 pairs and is used as it is; the subsequence (a, d, e)
      // would have taken the longer right gap x y z.
      {"a run of 2 of 5 without the subsequence",
       {tok(a, 100), tok(b, 102), tok(c, 104), tok(d, 106), tok(e, 108)},
       {tok(a, 100), tok(x, 101), tok(y, 102), tok(z, 103), tok(d, 106), tok(e, 108)},
       {tok(a, 100), tok(b, 102), tok(c, 104), tok(d, 106), tok(e, 108)}},
      {"a run of 1 falls back to the subsequence, the longer gap and the right tail",
       {tok(a, 100), tok(b, 102), tok(c, 104), tok(d, 106), tok(e, 108)},
       {tok(a, 100, 0.5f), tok(x, 101), tok(y, 102), tok(z, 103), tok(d, 106), tok(q, 108)},
       {tok(a, 100), tok(x, 101), tok(y, 102), tok(z, 103), tok(d, 106), tok(q, 108)}},
      {"equal gaps keep the left one",
       {tok(a, 100), tok(b, 102), tok(d, 106), tok(e, 108)},
       {tok(a, 100), tok(x, 103), tok(d, 106), tok(f, 109)},
       {tok(a, 100), tok(b, 102), tok(d, 106), tok(f, 109)}},
      {"equal ids 12 frames apart match",
       {tok(a, 100), tok(b, 104), tok(c, 118)},
       {tok(a, 112), tok(b, 116), tok(c, 130)},
       {tok(a, 100), tok(b, 104), tok(c, 118)}},
      {"13 frames apart they do not: midpoint",
       {tok(a, 100), tok(b, 104), tok(c, 118)},
       {tok(a, 113), tok(b, 117), tok(c, 131)},
       {tok(a, 100), tok(b, 104), tok(b, 117), tok(c, 131)}},
      {"case variants match and the left copy stays",
       {tok(a_, 96), tok(The, 100)},
       {tok(the, 99), tok(cat, 105)},
       {tok(a_, 96), tok(The, 100), tok(cat, 105)},
       false,
       true},
      {"without the map the same lists meet at the midpoint",
       {tok(a_, 96), tok(The, 100)},
       {tok(the, 99), tok(cat, 105)},
       {tok(a_, 96), tok(cat, 105)}},
      {"a right tail that continues a word takes the seam word whole from the right",
       {tok(the, 100), tok(cat, 104), tok(sit, 108)},
       {tok(the, 100), tok(cat, 104), tok(sit, 109, 0.5f), tok(ting, 110), tok(on, 114)},
       {tok(the, 100), tok(cat, 104), tok(sit, 109, 0.5f), tok(ting, 110), tok(on, 114)},
       true},
      {"without a word start to cut at, the right list resumes at its next word",
       {tok(ting, 100), tok(s, 102), tok(ting, 104)},
       {tok(ting, 100), tok(s, 102), tok(ting, 104), tok(s, 106), tok(on, 110)},
       {tok(ting, 100), tok(s, 102), tok(ting, 104), tok(on, 110)},
       true},
  };
  const ChunkProcessor p = processorOver({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.mergeChunks(c.left, c.right, c.withSafe ? safe : std::nullopt, c.withVariants ? variants : std::nullopt),
              c.expected);
  }
}

TEST(ChunkSeamMerge, Midpoint) {
  const SpliceSafeIds safe = ChunkProcessor::spliceSafeTokenIds(kVocabulary);
  const ChunkTokens left = {tok(cat, 48), tok(s, 50), tok(sat, 53)};
  const ChunkTokens right = {tok(ting, 50), tok(on, 56)};
  // Midpoint 4.0 s, frame 50.
  EXPECT_EQ(idsOf(ChunkProcessor::mergeByMidpoint(left, right, 4.08, 3.92, 0.08, std::nullopt)),
            (std::vector<int64_t>{cat, ting, on}))
      << "cut exactly at the midpoint";
  EXPECT_EQ(idsOf(ChunkProcessor::mergeByMidpoint(left, right, 4.08, 3.92, 0.08, safe)),
            (std::vector<int64_t>{cat, s, on}))
      << "the left word stays whole and the right side begins at a word start";
  EXPECT_EQ(framesOf(ChunkProcessor::mergeByMidpoint(left, {tok(ting, 50), tok(s, 51)}, 4.08, 3.92, 0.08, safe)),
            (std::vector<int64_t>{48, 50, 50, 51}))
      << "no word start on the right: its cut stays";
}

TEST(ChunkSeamMerge, SeamWordHelpers) {
  const std::unordered_set<int64_t> safe = {the, cat, sit};
  const ChunkTokens tokens = {tok(the, 1), tok(ting, 2), tok(sit, 3), tok(ting, 4)};
  EXPECT_EQ(ChunkProcessor::wordInitialIndex(tokens, 3, safe), 2);
  EXPECT_EQ(ChunkProcessor::wordInitialIndex(tokens, 1, safe), 0);
  EXPECT_EQ(ChunkProcessor::wordInitialIndex({tok(ting, 1)}, 0, safe), std::nullopt);
  ChunkTokens popped = tokens;
  EXPECT_TRUE(ChunkProcessor::popSeamWord(popped, safe));
  EXPECT_EQ(popped, (ChunkTokens{tok(the, 1), tok(ting, 2)}));
  ChunkTokens none = {tok(ting, 1)};
  EXPECT_FALSE(ChunkProcessor::popSeamWord(none, safe));
  EXPECT_EQ(none.size(), 1u);
}

}  // namespace chunk_seam_merge_test
}  // namespace
}  // namespace sonveil
