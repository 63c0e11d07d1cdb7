#include <gtest/gtest.h>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

namespace sonveil {
namespace {
namespace rescorer_text_test {

using R = VocabularyRescorer;
using Form = R::NormalizedForm;

// A rescorer over a vocabulary; the text operations need no models or tokenizer.
R rescorerWith(std::vector<CustomVocabularyTerm> terms) {
  return R(CtcKeywordSpotter(CtcModels{}, 0), CustomVocabularyContext{std::move(terms)}, nullptr, R::Config{});
}

TEST(RescorerText, Normalization) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, World!", "hello world"},
      {"e.g.", "eg"},
      {"AT&T", "att"},
      {"rock-'n'-roll", "rock-'n'-roll"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {" \t \t", ""},
      {"don\xE2\x80\x99t", "dont"},
      {"  New\t\nYork  ", "new york"},
      {"a\r\nb", "a b"},                     // the carriage return is dropped, the line feed splits
      {"a\xC2\xA0" "b", "ab"},               // a no-break space does not split
      {"R2-D2 ", "r2-d2"},
      {"\xC3\x89" "COLE \xE2\x85\xA0", "\xC3\xA9" "cole \xE2\x85\xB0"},  // Ⅰ lower-cases to ⅰ, a number
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(R::normalizeForSimilarity(text), expected) << text;
}

TEST(RescorerText, Similarity) {
  EXPECT_NEAR(R::stringSimilarity("kitten", "mitten"), 1.0f - 1.0f / 6.0f, 1e-6);
  EXPECT_EQ(R::stringSimilarity("ABC", "abc"), 1.0f);
  EXPECT_EQ(R::stringSimilarity("", ""), 1.0f);
  EXPECT_EQ(R::stringSimilarity("abc", ""), 0.0f);
  EXPECT_EQ(R::stringSimilarity("caf\xC3\xA9", "cafe\xCC\x81"), 1.0f);  // canonically equal, 4 characters each
  EXPECT_NEAR(R::stringSimilarity("calloway", "callo way"), 1.0f - 1.0f / 9.0f, 1e-6);
}

TEST(RescorerText, FormsOfATerm) {
  EXPECT_EQ(R::normalizedForms("Foo", {"foo", "FOO!", "Bar"}),
            (std::vector<Form>{{"foo", 1, std::nullopt}, {"bar", 1, "Bar"}}));
  EXPECT_EQ(R::normalizedForms("!!", {"New  York", ""}), (std::vector<Form>{{"new york", 2, "New  York"}}));

  const auto rescorer = rescorerWith({CustomVocabularyTerm("Calloway", std::nullopt, std::vector<std::string>{"Kalloway"}),
                                      CustomVocabularyTerm("calloway", std::nullopt, std::vector<std::string>{"Cal O Way"}),
                                      CustomVocabularyTerm("Other", std::nullopt, std::vector<std::string>{"?", "Otter"})});
  // Terms of the same lower-cased text pool their aliases; the term's own come twice and count once.
  EXPECT_EQ(rescorer.buildNormalizedForms(rescorer.vocabulary().terms[0]),
            (std::vector<Form>{{"calloway", 1, std::nullopt}, {"kalloway", 1, "Kalloway"}, {"cal o way", 3, "Cal O Way"}}));
  EXPECT_EQ(rescorer.buildNormalizedForms(CustomVocabularyTerm("Stranger")),
            (std::vector<Form>{{"stranger", 1, std::nullopt}}));
  EXPECT_EQ(rescorer.buildVocabularyNormalizedSet(),
            (std::unordered_set<std::string>{"calloway", "kalloway", "cal o way", "other", "otter"}));
}

TEST(RescorerText, WordBoundaryMarker) {
  EXPECT_FALSE(isWordBoundary(""));
  EXPECT_TRUE(isWordBoundary("\xE2\x96\x81x"));
  EXPECT_TRUE(isWordBoundary(" x"));
  EXPECT_FALSE(isWordBoundary("x "));
  EXPECT_EQ(stripWordBoundaryPrefix("\xE2\x96\x81"), "");
  EXPECT_EQ(stripWordBoundaryPrefix("\xE2\x96\x81\xE2\x96\x81x"), "\xE2\x96\x81x");
  EXPECT_EQ(stripWordBoundaryPrefix(" x"), "x");
  EXPECT_EQ(stripWordBoundaryPrefix("x"), "x");
}

}  // namespace rescorer_text_test
}  // namespace
}  // namespace sonveil
