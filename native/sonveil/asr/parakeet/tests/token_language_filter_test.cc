#include <gtest/gtest.h>

#include <cmath>

#include "sonveil/asr/parakeet/tdt_decoder.h"
#include "sonveil/asr/parakeet/token_language_filter.h"

namespace sonveil {
namespace {
namespace token_language_filter_test {

TEST(Language, RawValuesAndScripts) {
  EXPECT_FALSE(Language::fromRawValue("EN"));
  EXPECT_FALSE(Language::fromRawValue("gr"));
  EXPECT_EQ(Language::fromRawValue("el"), Language::greek);
  EXPECT_EQ(Language::allCases().size(), 28u);
  EXPECT_EQ(Language::allCases().front(), Language::english);
  EXPECT_EQ(Language::allCases().back(), Language::greek);
  for (Language l : Language::allCases()) EXPECT_EQ(Language::fromRawValue(l.rawValue()), l);
  EXPECT_EQ(Language(Language::serbian).script(), Script::cyrillic);
  EXPECT_EQ(Language(Language::maltese).script(), Script::latin);
  EXPECT_EQ(Language(Language::greek).rawValue(), "el");
}

TEST(TokenLanguageFilter, ScriptMembership) {
  struct Case {
    const char* text;
    bool latin, cyrillic, greek;
  };
  const Case cases[] = {
      {"the", true, false, false},        {", 12!", true, true, true},         {"\u00E9", true, false, false},
      {"\u0436", false, true, false},     {"\u03B1\u0301", false, false, true}, {"\u1F00", false, false, true},
      {"\u0301", true, false, true},      {"\u1E9E", true, false, false},      {"", true, true, true},
      {"\u2581the", false, false, false}, {"\xFF", false, false, false},       {"\u4E2D", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokenLanguageFilter::matches(c.text, Script::latin), c.latin);
    EXPECT_EQ(TokenLanguageFilter::matches(c.text, Script::cyrillic), c.cyrillic);
    EXPECT_EQ(TokenLanguageFilter::matches(c.text, Script::greek), c.greek);
  }
}

TEST(TokenLanguageFilter, TopKChoice) {
  const ParakeetVocabulary vocabulary{{1, "\u2581the"}, {2, "\u2581\u0442\u043E"}, {3, "\u2581,"},
                                      {4, "\u2581"},    {5, "\u2581\u0434\u0430"}};
  // Equal logits: the first accepted candidate, probability 1/n.
  auto equal = TokenLanguageFilter::filterTopK({1, 2, 5, 3}, {2, 2, 2, 2}, vocabulary, Script::cyrillic);
  ASSERT_TRUE(equal);
  EXPECT_EQ(equal->first, 2);
  EXPECT_FLOAT_EQ(equal->second, 0.25f);
  // The highest logit among the accepted; a bare mark is accepted.
  auto best = TokenLanguageFilter::filterTopK({2, 5, 4}, {1, 3, 0}, vocabulary, Script::cyrillic);
  EXPECT_EQ(best->first, 5);
  EXPECT_EQ(TokenLanguageFilter::filterTopK({9, 4}, {5, 1}, vocabulary, Script::latin)->first, 4);
  EXPECT_FALSE(TokenLanguageFilter::filterTopK({1}, {1}, vocabulary, Script::greek));
  EXPECT_FALSE(TokenLanguageFilter::filterTopK({1, 2}, {}, vocabulary, Script::latin));
  EXPECT_FALSE(TokenLanguageFilter::filterTopK({1}, {1}, {}, Script::latin));
  // Not-finite logits give probability 0.
  auto infinite = TokenLanguageFilter::filterTopK({1}, {INFINITY}, vocabulary, Script::latin);
  EXPECT_EQ(infinite->second, 0.0f);
}

TEST(TokenLanguageFilter, DecoderScriptCheck) {
  const ParakeetVocabulary vocabulary{{1, "\u2581the"}, {2, "\u2581\u0442\u043E"}, {3, "\u2581,"},
                                      {6, "\u00E9"},    {7, "\u0436"},               {8192, "<blank>"}};
  const std::vector<int64_t> ids{1, 2};
  const std::vector<float> logits{0, 0};
  struct Case {
    const char* name;
    int64_t label;
    Language language;
    std::vector<int64_t> ids;
    int64_t expected;
    float probability;
  };
  const Case cases[] = {
      {"latin piece under a Cyrillic hint", 1, Language::russian, {1, 2}, 2, 0.5f},
      {"punctuation stays", 3, Language::russian, {1, 2}, 3, 0.9f},
      {"accented Latin stays", 6, Language::english, {1, 2}, 6, 0.9f},
      {"Cyrillic under an English hint", 7, Language::english, {2, 1}, 1, 0.5f},
      {"every candidate in another script", 1, Language::greek, {1, 2}, 1, 0.9f},
      {"blank never filtered", 8192, Language::greek, {1, 2}, 8192, 0.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t label = c.label;
    float p = 0.9f;
    TdtDecoderV3::tokenLanguageFilter(label, p, c.ids, logits, c.language, &vocabulary, 8192);
    EXPECT_EQ(label, c.expected);
    EXPECT_FLOAT_EQ(p, c.probability);
  }
}

TEST(TokenLanguageFilter, FrenchBlocklist) {
  const ParakeetVocabulary vocabulary{{506, "\u2581the"}, {1502, "\u2581and"}, {40, "\u2581le"},
                                      {41, "\u2581\u0442"}, {42, "\u2581la"}};
  struct Case {
    const char* name;
    int64_t label;
    std::vector<int64_t> ids;
    std::vector<float> logits;
    int64_t expected;
    float probability;
  };
  const Case cases[] = {
      {"Latin replacement", 506, {506, 41, 40, 42}, {4, 3, 2, 2}, 40, std::exp(-2.0f) /
                                                                       (1 + std::exp(-1.0f) + 2 * std::exp(-2.0f))},
      {"no acceptable candidate", 506, {1502, 41, 8192, 99}, {4, 3, 2, 1}, 506, 0.9f},
      {"label not on the list", 40, {42}, {1}, 40, 0.9f},
      {"blank label", 8192, {40}, {1}, 8192, 0.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t label = c.label;
    float p = 0.9f;
    TdtDecoderV3::applyEnglishBlocklist(label, p, c.ids, c.logits, vocabulary, 8192);
    EXPECT_EQ(label, c.expected);
    EXPECT_NEAR(p, c.probability, 1e-6);
  }
  EXPECT_EQ(TdtDecoderV3::englishBlocklistIds().size(), 44u);
}

}  // namespace token_language_filter_test
}  // namespace
}  // namespace sonveil
