#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <tuple>
#include <vector>

#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/supertonic3/supertonic3_constants.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"
#include "sonveil/tts/supertonic3/supertonic3_text_chunker.h"
#include "sonveil/tts/supertonic3/supertonic3_text_chunker_internal.h"
#include "sonveil/tts/supertonic3/supertonic3_unicode_processor.h"

namespace sonveil {
namespace {
namespace supertonic3_text_test {

using Processor = Supertonic3UnicodeProcessor;
using Strings = std::vector<std::string>;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Entry i maps scalar i to 1000 + i, over the ASCII range and the Hangul jamo block.
std::vector<int64_t> identityIndexer() {
  std::vector<int64_t> table(0x1200, -1);
  for (int64_t i = 0; i < 0x80; ++i) table[static_cast<size_t>(i)] = 1000 + i;
  for (int64_t i = 0x1100; i < 0x1200; ++i) table[static_cast<size_t>(i)] = 1000 + i;
  return table;
}

TEST(Supertonic3Preprocess, NormalizesAndTags) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Hello world", "<en>Hello world.</en>"},
      {"Hi \U0001F600 !", "<en>Hi !</en>"},
      {"\U0001F600 \U0001F680  \u2600", "<en></en>"},
      {"Wait \u2014 what?", "<en>Wait - what?</en>"},
      {"a/b", "<en>a b.</en>"},
      {"snake_case  name", "<en>snake case name.</en>"},
      {"e.g., this works", "<en>for example, this works.</en>"},
      {"i.e., yes", "<en>that is, yes.</en>"},
      {"mail me @home", "<en>mail me at home.</en>"},
      {"say \u201Chi\u201D", "<en>say \"hi\"</en>"},
      {"(aside)", "<en>(aside)</en>"},
      {"wait\u2026", "<en>wait...</en>"},  // NFKD spells the ellipsis out
      {"\u7D42\u308F\u308A\u3002", "<en>\u7D42\u308F\u308A\u3002</en>"},
      {"\u300C\u306F\u3044\u300D", "<en>\u300C\u306F\u3044\u300D</en>"},
      {"\u00BBquoted\u00BB", "<en>\u00BBquoted\u00BB</en>"},
      {"so ''' much", "<en>so' much.</en>"},
      {"a\\b \u2665 \u00A9", "<en>ab.</en>"},
      {"  line\n\tbreak  ", "<en>line break.</en>"},
      {"\uFF21\uFF22", "<en>AB.</en>"},
      {"\U0001F650x", "<en>\U0001F650x.</en>"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Processor::preprocess(text, "en"), expected) << text;
  }
  EXPECT_EQ(Processor::preprocess("caf\u00E9", "fr"), "<fr>cafe\u0301.</fr>");
}

TEST(Supertonic3Encode, IdsAndMaskOfOneText) {
  const Processor processor(identityIndexer());
  const auto encoded = processor.encode({"Hello world"}, {"en"});
  ASSERT_EQ(encoded.ids.size(), 1u);
  const std::u32string scalars = unicode::scalars("<en>Hello world.</en>");
  ASSERT_EQ(scalars.size(), 21u);
  std::vector<int64_t> ids(128, 0);
  for (size_t k = 0; k < scalars.size(); ++k) ids[k] = 1000 + static_cast<int64_t>(scalars[k]);
  EXPECT_EQ(encoded.ids[0], ids);
  std::vector<float> mask(128, 0.0f);
  std::fill_n(mask.begin(), 21, 1.0f);
  ASSERT_EQ(encoded.mask.size(), 1u);
  ASSERT_EQ(encoded.mask[0].size(), 1u);
  EXPECT_EQ(encoded.mask[0][0], mask);

  // Emoji only: the tags alone, encoded normally.
  const auto empty = processor.encode({"\U0001F600 \U0001F600"}, {"en"});
  EXPECT_EQ(std::count(empty.mask[0][0].begin(), empty.mask[0][0].end(), 1.0f), 9);
}

TEST(Supertonic3Encode, UncoveredScalarsAndLongChunks) {
  testing::HubEnvironment env;
  // Beyond the table: -1; mapped to -1 by the table: -1 as well.
  const Processor small(std::vector<int64_t>(0x80, 7));
  const auto accent = small.encode({"\u00E9"}, {"en"});
  EXPECT_EQ((std::vector<int64_t>(accent.ids[0].begin(), accent.ids[0].begin() + 7)),
            (std::vector<int64_t>{7, 7, 7, 7, 7, -1, 7}));
  EXPECT_TRUE(env.warnings("Supertonic3UnicodeProcessor").empty());

  // 40 Hangul syllables with a final consonant: 120 jamo, over 128 scalars with the tags.
  const Processor processor(identityIndexer());
  const auto hangul = processor.encode({repeat("\uAC01", 40)}, {"ko"});
  const std::u32string scalars = unicode::scalars(Processor::preprocess(repeat("\uAC01", 40), "ko"));
  ASSERT_EQ(scalars.size(), 130u);
  EXPECT_EQ(hangul.ids[0].back(), 1000 + static_cast<int64_t>(scalars[127]));
  EXPECT_EQ(std::count(hangul.mask[0][0].begin(), hangul.mask[0][0].end(), 1.0f), 128);
  const auto warnings = env.warnings("Supertonic3UnicodeProcessor");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("130 scalars"), std::string::npos) << warnings[0];
}

TEST(Supertonic3Encode, LanguagesAreCheckedInOrder) {
  const Processor processor(identityIndexer());
  for (const auto& [texts, languages, bad] : std::vector<std::tuple<Strings, Strings, std::string>>{
           {{"a", "b"}, {"en", "xx"}, "xx"},
           {{"a"}, {"EN"}, "EN"},
           {{"a"}, {"zh"}, "zh"},
       }) {
    try {
      processor.encode(texts, languages);
      ADD_FAILURE() << bad;
    } catch (const Supertonic3Error& e) {
      EXPECT_EQ(e.errorCase(), Supertonic3Error::Case::unsupportedLanguage);
      EXPECT_EQ(e.subject(), bad);
    }
  }
  EXPECT_NO_THROW(processor.encode({"a"}, {"na"}));
}

TEST(Supertonic3Encode, MaskOfLengths) {
  const auto mask = Processor::mask({0, 2, 9}, 3);
  EXPECT_EQ(mask, (std::vector<std::vector<std::vector<float>>>{{{0, 0, 0}}, {{1, 1, 0}}, {{1, 1, 1}}}));
}

TEST(Supertonic3Chunker, Chunks) {
  struct Case {
    std::string text;
    int64_t maxLen;
    Strings chunks;
  };
  const std::vector<Case> cases{
      {"  Hello there, friend.  ", 70, {"Hello there, friend."}},
      {"   \n\t ", 70, {}},
      {"A.\n\nB.", 70, {"A.", "B."}},
      {"One.\n  \nTwo.\n\n\n", 70, {"One.", "Two."}},
      {repeat("a", 100), 70, {repeat("a", 100)}},
      {"aaaa bbbbb", 10, {"aaaa bbbbb"}},
      {"aaaa bbbbb cc", 10, {"aaaa bbbbb", "cc"}},
      {"alpha beta gamma, delta epsilon, zeta eta theta, iota", 20,
       {"alpha beta gamma", "delta epsilon", "zeta eta theta, iota"}},
      {"First one. Second one. Third one is here.", 25, {"First one. Second one.", "Third one is here."}},
      {"Short. This sentence is much too long, so commas cut it.", 30,
       {"Short.", "This sentence is much too long", "so commas cut it."}},
      // Decomposed Hangul and emoji with modifiers count one character each.
      {repeat("\u1100\u1161", 57), 57, {repeat("\u1100\u1161", 57)}},
      {repeat("\U0001F44D\U0001F3FD", 10), 10, {repeat("\U0001F44D\U0001F3FD", 10)}},
      {repeat("\U0001F44D\U0001F3FD", 6) + " " + repeat("\uAC00", 5), 10,
       {repeat("\U0001F44D\U0001F3FD", 6), repeat("\uAC00", 5)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Supertonic3TextChunker::chunk(c.text, c.maxLen), c.chunks) << c.text;
  }
}

TEST(Supertonic3Chunker, SentencesAndParagraphs) {
  using Supertonic3TextChunker::splitSentences;
  EXPECT_EQ(splitSentences("I met Dr. Smith. He was late."), (Strings{"I met Dr. Smith. ", "He was late."}));
  EXPECT_EQ(splitSentences("i met dr. smith. he was late."), (Strings{"i met dr. ", "smith. ", "he was late."}));
  EXPECT_EQ(splitSentences("One.Two. Three."), (Strings{"One.Two. ", "Three."}));
  EXPECT_EQ(splitSentences("No stop here"), (Strings{"No stop here"}));
  EXPECT_EQ(splitSentences("Only Dr. "), (Strings{"Only Dr. "}));
  EXPECT_EQ(Supertonic3TextChunker::splitParagraphs("\n\nA"), (Strings{"", "A"}));
}

TEST(Supertonic3Error, Messages) {
  using E = Supertonic3Error;
  const std::vector<std::pair<E, std::string>> cases{
      {E::modelFileNotFound("Vocoder.mlmodelc"), "Supertonic3 model file not found: Vocoder.mlmodelc"},
      {E::corruptedModel("a.mlmodelc", "bad"), "Supertonic3 model appears corrupted: a.mlmodelc (bad)"},
      {E::downloadFailed("offline"), "Supertonic3 download failed: offline"},
      {E::unsupportedLanguage("xx"),
       "Supertonic3 unsupported language 'xx'. Available: en, ko, ja, ar, bg, cs, da, de, el, es, et, fi, fr, hi, "
       "hr, hu, id, it, lt, lv, nl, pl, pt, ro, ru, sk, sl, sv, tr, uk, vi, na"},
      {E::voiceStyleLoadFailed("/v/M1.json", "decode: x"), "Supertonic3 voice style load failed at /v/M1.json: decode: x"},
      {E::voiceStyleShapeMismatch("style_ttl", {1, 50, 256}, {1, 50, 128}),
       "Supertonic3 voice style style_ttl shape mismatch: expected [1, 50, 256], got [1, 50, 128]"},
      {E::unicodeIndexerLoadFailed("eof"), "Supertonic3 unicode_indexer.json load failed: eof"},
      {E::configLoadFailed("eof"), "Supertonic3 tts.json load failed: eof"},
      {E::textTooLong(80, 70), "Supertonic3 input chunk has 80 chars; max chunk length is 70."},
      {E::inferenceFailed("vocoder", "boom"), "Supertonic3 vocoder inference failed: boom"},
      {E::invalidTensorShape("tensor", "[1, 128]", "len=127"),
       "Supertonic3 tensor tensor shape mismatch: expected [1, 128], got len=127"},
      {E::notInitialized(), "Supertonic3 manager has not been initialized. Call initialize() first."},
      {E::emptyText(), "Supertonic3 received empty text after normalization."},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.description(), text);
  EXPECT_EQ(E::listNotation({}), "[]");
}

TEST(Supertonic3Constants, Languages) {
  namespace C = Supertonic3Constants;
  EXPECT_EQ(C::availableLanguages.size(), 32u);
  EXPECT_TRUE(C::isCJKLanguage("ko"));
  EXPECT_TRUE(C::isCJKLanguage("ja"));
  EXPECT_FALSE(C::isCJKLanguage("zh"));
  EXPECT_FALSE(C::isAvailableLanguage("zh"));
  EXPECT_EQ(std::bit_cast<uint32_t>(C::defaultSpeed), 0x3F866666u);
  EXPECT_EQ(std::bit_cast<uint32_t>(C::defaultSilenceDuration), 0x3D4CCCCDu);
}

}  // namespace supertonic3_text_test
}  // namespace
}  // namespace sonveil
