#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/chunk_fixture.h"

namespace sonveil {
namespace {
namespace seam_word_dedup_test {

using testing::processorOver;
using testing::tok;

enum : int64_t { The = 1, the, THE, said, dot, Said, third, THIRD, comma, ting, unknown = 99 };
const ParakeetVocabulary kVocabulary = {{The, "\u2581The"},   {the, "\u2581the"}, {THE, "\u2581THE"},
                                        {said, "\u2581said"}, {dot, "."},         {Said, "\u2581Said"},
                                        {third, "\u25813rd"}, {THIRD, "\u25813RD"}, {comma, ","},
                                        {ting, "ting"}};

TEST(SeamWordDedup, CaseDuplicates) {
  struct Case {
    const char* name;
    ChunkTokens input;
    ChunkTokens expected;
  };
  const std::vector<Case> cases = {
      {"The then the", {tok(The, 100), tok(the, 110)}, {tok(the, 110)}},
      {"the then The", {tok(the, 100), tok(The, 110)}, {tok(the, 100)}},
      {"neither lower case: the earlier stays", {tok(The, 100), tok(THE, 105)}, {tok(The, 100)}},
      {"The THE the", {tok(The, 100), tok(THE, 105), tok(the, 110)}, {tok(the, 110)}},
      {"exact repeats stay", {tok(the, 100), tok(the, 110)}, {tok(the, 100), tok(the, 110)}},
      {"25 frames apart", {tok(The, 100), tok(the, 125)}, {tok(the, 125)}},
      {"26 frames apart", {tok(The, 100), tok(the, 126)}, {tok(The, 100), tok(the, 126)}},
      {"a sentence end", {tok(said, 100), tok(dot, 101), tok(Said, 105)}, {tok(said, 100), tok(dot, 101), tok(Said, 105)}},
      {"outer punctuation is not part of the word",
       {tok(The, 100), tok(comma, 101), tok(the, 105)},
       {tok(the, 105)}},
      {"a leading digit", {tok(third, 100), tok(THIRD, 105)}, {tok(third, 100), tok(THIRD, 105)}},
      {"an unknown id joins the word before it",
       {tok(The, 100), tok(unknown, 101), tok(the, 105)},
       {tok(the, 105)}},
      {"an unknown id first has no core",
       {tok(unknown, 100), tok(the, 105), tok(The, 106)},
       {tok(unknown, 100), tok(the, 105)}},
      {"a continuation piece changes the word", {tok(the, 100), tok(ting, 101), tok(The, 105)},
       {tok(the, 100), tok(ting, 101), tok(The, 105)}},
      {"a single token", {tok(The, 100)}, {tok(The, 100)}},
  };
  const ChunkProcessor p = processorOver({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.collapseSeamWordDuplicates(c.input, kVocabulary), c.expected);
  }
  EXPECT_EQ(p.collapseSeamWordDuplicates({tok(The, 100), tok(the, 110)}, {}), (ChunkTokens{tok(The, 100), tok(the, 110)}))
      << "an empty vocabulary changes nothing";
}

}  // namespace seam_word_dedup_test
}  // namespace
}  // namespace sonveil
