#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/testing/temp_dir.h"
#include "sonveil/tts/pocket/sentence_piece.h"
#include "sonveil/tts/pocket/testing/spm_trainer.h"

namespace sonveil {
namespace {
namespace sentence_piece_real_model_test {

class SentencePieceRealModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::spmToolsAvailable()) GTEST_SKIP() << "spm_train/spm_encode not installed";
  }
  ::platform::testing::TempDir tempDir_{"pocket_spm"};
  std::filesystem::path dir_ = tempDir_.path();
};

TEST_F(SentencePieceRealModelTest, AgreesWithSpmEncode) {
  const std::vector<std::string> corpus = testing::spmCorpus(1200);
  const auto modelPath = testing::trainSpmModel(dir_, corpus);
  std::ifstream in(modelPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const SentencePieceTokenizer tokenizer(bytes);
  ASSERT_GT(tokenizer.pieces().size(), 300u);
  EXPECT_EQ(tokenizer.pieceId("<0x0A>") >= 0, true);

  std::vector<std::string> lines(corpus.begin(), corpus.begin() + 300);
  const std::vector<std::string> extra{
      "\u00c7a co\u00fbte tr\u00e8s cher \u00e0 Z\u00fcrich.",
      "I \U0001F600 you, \U0001F44D\U0001F3FD!",
      "two  spaces  between   words",
      " leading space and trailing ",
      // Precomposed only: decomposed input matches precomposed pieces here, unlike spm_encode.
      "Caf\u00e9 cr\u00e8me na\u00efve",
      "Zeichen: \u00df \u00e6 \u00f8 \u00e5 \u0142 \u010d \u4e2d\u6587",
      "tabs\tinside\ttext",
      "UPPER lower MiXeD 12345 3.14",
  };
  lines.insert(lines.end(), extra.begin(), extra.end());
  const auto expected = testing::spmEncodeIds(modelPath, dir_, lines);
  ASSERT_EQ(expected.size(), lines.size());
  size_t agree = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<int> ids = tokenizer.encode(lines[i]);
    if (ids == expected[i]) ++agree;
    else ADD_FAILURE() << "line " << i << ": " << lines[i];
  }
  EXPECT_EQ(agree, lines.size());
}

// An 8k model trained on real mixed text (documentation in many scripts, code, tables,
// rules of repeated characters, where paths of equal score are common): every line gives
// spm_encode's ids, byte fallback for the rare characters included.
TEST_F(SentencePieceRealModelTest, AgreesWithSpmEncodeOnDocumentation) {
  const std::vector<std::string> lines = testing::spmDocCorpus(1'500'000);
  if (lines.size() < 5000) GTEST_SKIP() << "too little text under /usr/share/doc";
  const auto modelPath = testing::trainSpmModel(dir_, lines, 8000, 0.9995);
  std::ifstream in(modelPath, std::ios::binary);
  const SentencePieceTokenizer tokenizer(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  const auto expected = testing::spmEncodeIds(modelPath, dir_, lines);
  ASSERT_EQ(expected.size(), lines.size());
  size_t agree = 0, reported = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (tokenizer.encode(lines[i]) == expected[i]) ++agree;
    else if (++reported <= 5) ADD_FAILURE() << "line " << i << ": " << lines[i];
  }
  EXPECT_EQ(agree, lines.size());
}

}  // namespace sentence_piece_real_model_test
}  // namespace
}  // namespace sonveil
