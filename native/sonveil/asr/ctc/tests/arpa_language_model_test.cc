#include "sonveil/asr/ctc/arpa_language_model.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"

namespace sonveil {
namespace {
namespace arpa_language_model_test {

namespace fs = std::filesystem;
using Entry = ARPALanguageModel::Entry;

class ArpaFiles : public ::testing::Test {
 protected:
  fs::path write(const std::string& text) {
    const fs::path path = dir_.path() / ("model-" + std::to_string(count_++) + ".arpa");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  platform::testing::TempDir dir_{"arpa"};
  int count_ = 0;
};

TEST_F(ArpaFiles, UnigramsInNaturalLogarithms) {
  const auto model = ARPALanguageModel::load(write("\\data\\\nngram 1=2\n\n\\1-grams:\n-1.0\ta\n-2.0\tb\t-0.5\n\\end\\\n"));
  EXPECT_EQ(model.unigrams.size(), 2u);
  EXPECT_EQ(model.unigrams.at("a"), (Entry{-2.3025851f, 0.0f}));
  EXPECT_EQ(model.unigrams.at("b"), (Entry{-2.0f * 2.3025851f, -0.5f * 2.3025851f}));
  EXPECT_NEAR(model.unigrams.at("b").logProb, -4.6051702f, 1e-6);
  EXPECT_NEAR(model.unigrams.at("b").backoff, -1.1512926f, 1e-6);
  EXPECT_TRUE(model.bigrams.empty());
}

TEST_F(ArpaFiles, BigramLayoutsAndScoring) {
  testing::LogCapture log;
  const auto model = ARPALanguageModel::load(write(
      "\\data\\\r\nngram 1=3\r\nngram 2=2\r\n\r\n\\1-grams:\r\n-1.0\ta\t-0.5\r\n-2.0\tb\r\n-3.0\tc\tnope\r\n"
      "-1.5 word\r\n\r\n\\2-grams:\r\n-0.3\ta b\t-0.1\r\n-0.2\tc\td\t-0.4\r\n-0.9\tc\td\r\n-0.7\tlone\r\n"
      "\\3-grams:\r\n-0.1\ta\tb\tc\r\nx\ty\r\n\\end\\\r\n-9.0\tafter\r\n"));
  const float k = ARPALanguageModel::log10ToNat;
  // The ordinary layout writes both words in one field.
  EXPECT_EQ(model.bigrams.at("a").at("b"), (Entry{-0.3f * k, -0.1f * k}));
  EXPECT_EQ(model.bigrams.at("c").at("d"), (Entry{-0.9f * k, 0.0f}));  // the later line wins
  EXPECT_EQ(model.bigrams.size(), 2u);
  EXPECT_EQ(model.unigrams.at("c"), (Entry{-3.0f * k, 0.0f}));
  EXPECT_FALSE(model.unigrams.count("after"));
  EXPECT_FALSE(model.unigrams.count("word"));
  EXPECT_EQ(log.lines("ARPALanguageModel"),
            (std::vector<std::string>{"Skipping malformed ARPA line: -1.5 word", "Skipping malformed ARPA line: x\ty"}));

  EXPECT_EQ(model.score("b", "a"), -0.3f * k);                  // a bigram
  EXPECT_EQ(model.score("c", "a"), -0.5f * k + -3.0f * k);      // back-off plus unigram
  EXPECT_EQ(model.score("zebra"), ARPALanguageModel::unkLogProb);
  EXPECT_EQ(model.score("zebra", "unknown"), -23.026f);
  EXPECT_EQ(ARPALanguageModel().score("a", "b"), -23.026f);
}

TEST_F(ArpaFiles, ReadingStopsAtInvalidUtf8AndOpenFailures) {
  const auto model = ARPALanguageModel::load(write("\\1-grams:\n-1\ta\n-1\t\xC3\x28\n-1\tb\n"));
  EXPECT_EQ(model.unigrams.size(), 1u);
  EXPECT_TRUE(model.unigrams.count("a"));

  const fs::path missing = dir_.path() / "missing.arpa";
  try {
    ARPALanguageModel::load(missing);
    ADD_FAILURE() << "no error";
  } catch (const ARPAError& e) {
    EXPECT_EQ(e.description(), "Cannot open ARPA file: " + missing.string());
  }
}

TEST_F(ArpaFiles, LinesAcrossTheBlockEdge) {
  std::string text = "\\1-grams:\n";
  int count = 0;
  while (text.size() < 3 * 65536) text += "-1.25\tword" + std::to_string(count++) + "\t-0.5\n";
  text += "-2\tlast";  // no final line feed
  const auto model = ARPALanguageModel::load(write(text));
  ASSERT_EQ(model.unigrams.size(), static_cast<size_t>(count + 1));
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(model.unigrams.at("word" + std::to_string(i)).backoff, -0.5f * ARPALanguageModel::log10ToNat) << i;
  }
  EXPECT_EQ(model.unigrams.at("last").logProb, -2.0f * ARPALanguageModel::log10ToNat);
}

}  // namespace arpa_language_model_test
}  // namespace
}  // namespace sonveil
