#include "sonveil/tts/pocket/pocket_tts_text.h"

#include <gtest/gtest.h>

#include "sonveil/tts/pocket/testing/sentence_piece_writer.h"

namespace sonveil {
namespace {
namespace pocket_tts_text_test {

namespace S = PocketTtsSynthesizer;
using Lang = PocketTtsLanguage;
using Chunks = std::vector<S::TextChunk>;
using Strings = std::vector<std::string>;

// Every printable ASCII character and the word-start mark are one token each; the padding
// of a short text (the leading mark and eight spaces) is one token.
const SentencePieceTokenizer& counting() {
  static const SentencePieceTokenizer t(testing::spmCountingModel(
      {{"\u2581\u2581\u2581\u2581\u2581\u2581\u2581\u2581\u2581", std::nullopt}}));
  return t;
}

const std::string pad(8, ' ');

TEST(PocketTtsTextTest, FixtureCounts) {
  EXPECT_EQ(counting().encode("ab c").size(), 5u);
  EXPECT_EQ(counting().encode(pad + "Aa bb cc.").size(), 10u);
  EXPECT_EQ(counting().encode("").size(), 0u);
}

TEST(PocketTtsTextTest, Normalization) {
  struct Row {
    std::string text;
    bool mid;
    Lang language;
    std::string expected;
    int frames;
  };
  const Row rows[] = {
      {"hello world", false, Lang::english, pad + "Hello world.", 3},
      {"one two three four five", false, Lang::english, "One two three four five.", 1},
      {"wait;", false, Lang::english, pad + "Wait.", 3},
      {"a , ;", false, Lang::english, pad + "A ,.", 3},
      {"trailing,;:", false, Lang::english, pad + "Trailing.", 3},
      {"Really?", false, Lang::english, pad + "Really?", 3},
      {"Stop!", false, Lang::english, pad + "Stop!", 3},
      {"He said \"go.\"", false, Lang::english, pad + "He said \"go.\".", 3},
      {"3 apples", false, Lang::english, pad + "3 apples.", 3},
      {"\u201chi\u201d", false, Lang::english, pad + "\"hi\".", 3},
      {"\u00e9t\u00e9 chaud", false, Lang::english, pad + "\u00c9t\u00e9 chaud.", 3},
      {"\u00dfa", false, Lang::english, pad + "SSa.", 3},
      {"and then", true, Lang::english, "and then", 1},
      {"  and\t\n then  ", true, Lang::english, "and then", 1},
      {"it\u2019s", false, Lang::english, pad + "It's.", 3},
      {"\u00abOui\u00bb\u00a0non", false, Lang::french24L, pad + "\"Oui\" non.", 3},
      {"\u00abOui\u00bb\u00a0non", false, Lang::english, pad + "\u00abOui\u00bb non.", 3},
      {"a\u202fb", false, Lang::english, pad + "A b.", 3},
      {"", false, Lang::english, pad, 3},
      {" \n\t ", false, Lang::english, pad, 3},
      {"one\r\ntwo", false, Lang::english, pad + "One two.", 3},
  };
  for (const Row& r : rows) {
    const S::NormalizedText n = S::normalizeText(r.text, r.mid, r.language);
    EXPECT_EQ(n.text, r.expected) << r.text;
    EXPECT_EQ(n.framesAfterEos, r.frames) << r.text;
  }
}

TEST(PocketTtsTextTest, TokenLimit) {
  EXPECT_EQ(S::effectiveMaxTokensPerChunk(512, 0), 511);
  EXPECT_EQ(S::effectiveMaxTokensPerChunk(50, 100), 50);
  EXPECT_EQ(S::effectiveMaxTokensPerChunk(512, 510), 1);
  struct Bad {
    int requested, position;
    std::string message;
  };
  const Bad bad[] = {
      {512, 511, "PocketTTS voice conditioning uses 511 of 512 cache positions, leaving too little room for generation"},
      {0, 0, "PocketTTS maxTokensPerChunk must be greater than zero"},
      {5, -1, "PocketTTS voice cache position cannot be negative"},
      {0, 600, "PocketTTS maxTokensPerChunk must be greater than zero"},
  };
  for (const Bad& b : bad) {
    try {
      S::effectiveMaxTokensPerChunk(b.requested, b.position);
      ADD_FAILURE() << b.message;
    } catch (const PocketTTSError& e) {
      EXPECT_EQ(e.errorCase(), PocketTTSError::Case::processingFailed);
      EXPECT_EQ(e.payload(), b.message);
    }
  }
}

TEST(PocketTtsTextTest, FrameEstimates) {
  struct Row {
    std::string text;
    int cache, max;
  };
  const Row rows[] = {
      {"", 25, 25},
      {"one", 32, 37},
      {"one two", 38, 50},
      {"a b c", 44, 62},
      {"a b c d", 50, 75},
      {"1 2 3 4 5 6 7 8 9 10", 88, 150},
      {"a\nb", 38, 37},  // line breaks split words for the cache estimate only
      {"  a  b  ", 38, 50},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(S::estimateRequiredCacheFrames(r.text), r.cache) << r.text;
    EXPECT_EQ(S::estimateMaxFrames(r.text), r.max) << r.text;
  }
}

TEST(PocketTtsTextTest, Sentences) {
  struct Row {
    std::string text;
    Lang language;
    Strings expected;
  };
  const Row rows[] = {
      {"Dr. Smith arrived. He sat.", Lang::english, {"Dr. Smith arrived.", "He sat."}},
      {"It costs 3.5 dollars.", Lang::english, {"It costs 3.5 dollars."}},
      {"J. R. Smith left.", Lang::english, {"J. R. Smith left."}},
      {"Mme. Dupont est l\u00e0.", Lang::french24L, {"Mme. Dupont est l\u00e0."}},
      {"Mme. Dupont est l\u00e0.", Lang::english, {"Mme.", "Dupont est l\u00e0."}},
      {"Dr. Who.", Lang::french24L, {"Dr. Who."}},
      {"Mr. Bean.", Lang::french24L, {"Mr.", "Bean."}},
      {"Wait?! Now", Lang::english, {"Wait?", "!", "Now"}},
      {"Wait... Now", Lang::english, {"Wait.", ".", ".", "Now"}},
      {"He said \"Go!\" Then left.", Lang::english, {"He said \"Go!", "\" Then left."}},
      {"ETC. is fine", Lang::english, {"ETC. is fine"}},
      {"", Lang::english, {}},
  };
  for (const Row& r : rows) EXPECT_EQ(S::splitSentences(r.text, r.language), r.expected) << r.text;
}

TEST(PocketTtsTextTest, Clauses) {
  EXPECT_EQ(S::splitAtClauseBoundaries("1,000 apples, pears"), (Strings{"1,000 apples,", "pears"}));
  EXPECT_EQ(S::splitAtClauseBoundaries("a; b: c ,d"), (Strings{"a;", "b:", "c ,", "d"}));
  EXPECT_EQ(S::splitAtClauseBoundaries(",x,"), (Strings{",", "x,"}));
  EXPECT_EQ(S::splitAtClauseBoundaries("1, 2"), (Strings{"1,", "2"}));
}

TEST(PocketTtsTextTest, WordPacking) {
  // "a b c d" normalizes to 9 tokens (padded), "a b c d e" to 11.
  EXPECT_EQ(S::splitAtWordBoundaries("a b c d e", counting(), 10, std::nullopt, Lang::english),
            (Strings{"a b c", "d e"}));
  // With 8 tokens the first pass already ends with a two-word piece.
  EXPECT_EQ(S::splitAtWordBoundaries("a b c d e", counting(), 8, std::nullopt, Lang::english),
            (Strings{"a b c", "d e"}));
  // A single word over the limit is a piece of its own; one word is returned unchanged.
  EXPECT_EQ(S::splitAtWordBoundaries("abcdefghij k", counting(), 6, std::nullopt, Lang::english),
            (Strings{"abcdefghij", "k"}));
  EXPECT_EQ(S::splitAtWordBoundaries(" abcdefghij ", counting(), 3, std::nullopt, Lang::english),
            (Strings{" abcdefghij "}));
  // Two words whose pair does not fit: two pieces (no rebalance, the first has one word).
  EXPECT_EQ(S::splitAtWordBoundaries("abc def", counting(), 6, std::nullopt, Lang::english),
            (Strings{"abc", "def"}));
}

TEST(PocketTtsTextTest, ClausePacking) {
  // Two clauses fit 11 tokens, three do not.
  EXPECT_EQ(S::splitOversizedSentence("aa, bb, cc", counting(), 11, std::nullopt, Lang::english),
            (Strings{"aa, bb,", "cc"}));
  // A clause too long on its own is split into words.
  EXPECT_EQ(S::splitOversizedSentence("x, abc def ghi", counting(), 7, std::nullopt, Lang::english),
            (Strings{"x,", "abc", "def", "ghi"}));
}

TEST(PocketTtsTextTest, Chunking) {
  struct Row {
    const char* name;
    std::string text;
    int maxTokens;
    std::optional<int> preferred;
    std::optional<int> position;
    Lang language;
    Chunks expected;
  };
  const Row rows[] = {
      {"whole text is the cleaned input", "  hello \n world  ", 50, 50, 0, Lang::english, {{"hello world", false}}},
      {"empty text", "", 50, 50, 0, Lang::english, {{"", false}}},
      {"sentences packed up to the preferred size", "Aa. Bb. Cc. Dd.", 50, 8, std::nullopt, Lang::english,
       {{"Aa. Bb.", false}, {"Cc. Dd.", false}}},
      {"split sentence, rebalanced, flags kept apart", "aa bb cc dd. Ee.", 12, 12, std::nullopt, Lang::english,
       {{"aa bb", false}, {"cc dd.", true}, {"Ee.", false}}},
      {"cache room: 458 + 10 + 44 fits", "aa bb cc.", 512, 50, 458, Lang::english, {{"aa bb cc.", false}}},
      {"cache room: 470 + 10 + 44 does not", "aa bb cc.", 41, 41, 470, Lang::english,
       {{"aa", false}, {"bb", true}, {"cc.", true}}},
      {"no cache test without a position", "aa bb cc.", 41, 41, std::nullopt, Lang::english,
       {{"aa bb cc.", false}}},
      {"French abbreviation keeps one sentence", "Mme. Dupont. Ici.", 60, 9, std::nullopt, Lang::french24L,
       {{"Mme. Dupont.", false}, {"Ici.", false}}},
      {"English splits at Mme.", "Mme. Dupont. Ici.", 60, 9, std::nullopt, Lang::english,
       {{"Mme.", false}, {"Dupont.", false}, {"Ici.", false}}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(S::chunkTextWithMetadata(r.text, counting(), r.maxTokens, r.preferred, r.position, r.language),
              r.expected)
        << r.name;
}

TEST(PocketTtsTextTest, ChunkEqualityIsCanonical) {
  EXPECT_EQ((S::TextChunk{"\u00e9", false}), (S::TextChunk{"e\u0301", false}));
  EXPECT_NE((S::TextChunk{"e", false}), (S::TextChunk{"e", true}));
}

}  // namespace pocket_tts_text_test
}  // namespace
}  // namespace sonveil
