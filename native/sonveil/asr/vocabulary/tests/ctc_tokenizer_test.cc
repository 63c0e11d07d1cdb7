#include "sonveil/asr/vocabulary/ctc_tokenizer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"

namespace sonveil {
namespace {
namespace ctc_tokenizer_test {

namespace fs = std::filesystem;
using Ids = std::vector<int64_t>;

TEST(CtcTokenizer, LoadErrors) {
  platform::testing::TempDir dir("ctc-tokenizer");
  try {
    CtcTokenizer::load(dir.path());
    ADD_FAILURE() << "no error";
  } catch (const CtcTokenizer::Error& e) {
    EXPECT_EQ(e.errorCase(), CtcTokenizer::Error::Case::tokenizerNotFound);
    EXPECT_EQ(e.directory(), dir.path());
    EXPECT_EQ(e.description(), "tokenizer.json not found at " + dir.path().string());
  }
  std::ofstream(dir.path() / "tokenizer.json") << R"({"model": {"type": "WordPiece"}})";
  try {
    CtcTokenizer::load(dir.path());
    ADD_FAILURE() << "no error";
  } catch (const CtcTokenizer::Error& e) {
    EXPECT_EQ(e.errorCase(), CtcTokenizer::Error::Case::initializationFailed);
    EXPECT_EQ(e.description(),
              "Failed to initialize HuggingFace tokenizer: Unsupported tokenizer type: WordPiece. Only 'BPE' is "
              "supported.");
    EXPECT_THROW(std::rethrow_exception(e.underlying()), BpeTokenizer::Error);
  }
  std::ofstream(dir.path() / "tokenizer.json") << "{";
  EXPECT_THROW(CtcTokenizer::load(dir.path()), CtcTokenizer::Error);
}

TEST(CtcTokenizer, EncodesWithAndWithoutTheBoundary) {
  platform::testing::TempDir dir("ctc-tokenizer");
  testing::writeTokenizerFile(dir.path(), testing::letterTokenizer({"\xE2\x96\x81 c", "c a", "ca l"}));
  auto tokenizer = CtcTokenizer::load(dir.path());
  // "▁c" 30, "a" 2, "l" 13; "cal" 55
  EXPECT_EQ(tokenizer->encode("Cal"), (Ids{30, 2, 13}));
  EXPECT_EQ(tokenizer->encodeWithoutBoundary("Cal"), (Ids{55}));
  EXPECT_EQ(tokenizer->encodeVariants("Cal"), (std::vector<Ids>{{30, 2, 13}, {55}}));
  EXPECT_EQ(tokenizer->encodeVariants(""), (std::vector<Ids>{{1}, {}}));
  // Equal lists give one.
  testing::writeTokenizerFile(dir.path(), testing::TokenizerFixture{{{"x", 3}, {"\xE2\x96\x81x", 3}}, {"\xE2\x96\x81 x"}, {}});
  EXPECT_EQ(CtcTokenizer::load(dir.path())->encodeVariants("x"), (std::vector<Ids>{{3}}));
}

TEST(CtcTokenizer, ModelDirectoryIsAlwaysThe110MFolder) {
  testing::ScopedEnv data("XDG_DATA_HOME", "/somewhere");
  EXPECT_EQ(CtcTokenizer::getCtcModelDirectory(), fs::path("/somewhere/Sonveil/Models/parakeet-ctc-110m-coreml"));
  try {
    CtcTokenizer::load();
    ADD_FAILURE() << "no error";
  } catch (const CtcTokenizer::Error& e) {
    EXPECT_EQ(e.directory(), fs::path("/somewhere/Sonveil/Models/parakeet-ctc-110m-coreml"));
  }
}

}  // namespace ctc_tokenizer_test
}  // namespace
}  // namespace sonveil
