#include <gtest/gtest.h>

#include <fstream>

#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/parakeet/tests/hub_fixture.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"

namespace sonveil {
namespace {
namespace load_with_ctc_tokens_test {

namespace fs = std::filesystem;

TEST(LoadWithCtcTokens, FetchesTheModelsThenTokenizesEveryTerm) {
  testing::ParakeetHubFixture fixture;
  const fs::path staging = fixture.root() / "staging";
  const auto tokenizer = testing::letterTokenizer({"\xE2\x96\x81 c", "a b"});
  testing::writeSyntheticCtcModels(staging);
  testing::writeCtcVocabularyFile(staging, testing::vocabularyOf(tokenizer));
  testing::writeTokenizerFile(staging, tokenizer);
  fixture.publishFolder(Repo::parakeetCtc06b, staging);

  // No vocabulary file yet: the models are fetched first, then reading the file fails.
  const fs::path file = fixture.root() / "terms.json";
  EXPECT_THROW(CustomVocabularyContext::loadWithCtcTokens(file.string(), CtcModelVariant::ctc06b), std::system_error);
  const fs::path folder = CtcModels::defaultCacheDirectory(CtcModelVariant::ctc06b);
  EXPECT_TRUE(CtcModels::modelsExist(folder));

  std::ofstream(file) << R"({"minSimilarity": 0.7, "terms": [
      {"text": "Cab", "tokenIds": [99], "ctcTokenIds": [98], "weight": 2, "aliases": ["kab"], "minSimilarity": 0.9},
      {"text": "ba"}]})";
  const auto loaded = CustomVocabularyContext::loadWithCtcTokens(file.string(), CtcModelVariant::ctc06b);
  EXPECT_EQ(loaded.models.variant, CtcModelVariant::ctc06b);
  EXPECT_EQ(loaded.models.vocabulary.size(), tokenizer.vocab.size());
  EXPECT_EQ(loaded.vocab.minSimilarity, 0.7f);
  ASSERT_EQ(loaded.vocab.terms.size(), 2u);
  const auto expected = CtcTokenizer::load(folder)->encode("Cab");
  EXPECT_EQ(expected, (std::vector<int64_t>{30, 54}));  // ▁c ab
  const CustomVocabularyTerm& cab = loaded.vocab.terms[0];
  EXPECT_EQ(cab.ctcTokenIds(), expected);
  EXPECT_EQ(cab.tokenIds(), std::nullopt);
  EXPECT_EQ(cab.weight(), 2.0f);
  EXPECT_EQ(cab.aliases(), (std::vector<std::string>{"kab"}));
  EXPECT_EQ(cab.minSimilarity(), 0.9f);
  EXPECT_EQ(loaded.vocab.terms[1].ctcTokenIds(), (std::vector<int64_t>{1, 3, 2}));  // ▁ b a
}

}  // namespace load_with_ctc_tokens_test
}  // namespace
}  // namespace sonveil
