#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_g2pw_model.h"
#include "sonveil/tts/kokoro/mandarin/testing/g2pw_fixture.h"

namespace sonveil {
namespace {
namespace mandarin_g2pw_model_test {

using Labels = std::unordered_map<std::int64_t, std::string>;
using Chars = std::vector<std::string>;

// Labels sorted: ㄏㄤˊ 0, ㄒㄧㄥˊ 1, ㄓㄤˇ 2, ㄔㄤˊ 3.
constexpr const char* kCatalog = "行\tㄒㄧㄥˊ\n行\tㄏㄤˊ\n长\tㄓㄤˇ\n长\tㄔㄤˊ\n";

class MandarinG2pwModelTest : public ::testing::Test {
 protected:
  MandarinBertTokenizer tokenizer() const {
    return MandarinBertTokenizer::load(testing::writeBertVocab(dir_.path() / "vocab.txt", {"银", "长"}));
  }

  std::shared_ptr<MandarinG2pwModel> model(const testing::G2pwModelSpec& spec, const char* catalog = kCatalog) {
    const auto folder = dir_.path() / ("g2pw" + std::to_string(++models_) + ".mlmodelc");
    testing::writeG2pwModel(folder, spec);
    return std::make_shared<MandarinG2pwModel>(coreml::MLModel::load(folder), tokenizer(),
                                               MandarinPolyphoneCatalog(catalog));
  }

  testing::ScratchDir dir_;
  int models_ = 0;
};

TEST_F(MandarinG2pwModelTest, EncodesCharactersWithPadding) {
  const auto t = tokenizer();
  EXPECT_EQ(t.clsId(), 2);
  EXPECT_EQ(t.sepId(), 3);
  EXPECT_EQ(t.padId(), 0);
  EXPECT_EQ(t.unkId(), 1);

  const auto e = t.encode({"银", "行", "长"}, 512);
  std::vector<std::int32_t> ids = {2, 4, 1, 5, 3};  // 行 is not in the vocabulary: [UNK]
  ids.resize(512, 0);
  std::vector<std::int32_t> mask(5, 1);
  mask.resize(512, 0);
  EXPECT_EQ(e.inputIds, ids);
  EXPECT_EQ(e.attentionMask, mask);
  EXPECT_EQ(e.tokenTypeIds, std::vector<std::int32_t>(512, 0));
  EXPECT_EQ(e.tokenPositionForChar, (std::vector<std::int64_t>{1, 2, 3}));

  const auto cut = t.encode(Chars(10, "银"), 6);  // keeps maxLength - 2 characters
  EXPECT_EQ(cut.inputIds, (std::vector<std::int32_t>{2, 4, 4, 4, 4, 3}));
  EXPECT_EQ(cut.tokenPositionForChar.size(), 4u);
}

TEST_F(MandarinG2pwModelTest, VocabularyFile) {
  const auto lf = MandarinBertTokenizer::load(dir_.write("lf.txt", "[PAD]\n[UNK]\n[CLS]\n[SEP]\n中\n a b\n\n国\n"));
  const auto crlf = MandarinBertTokenizer::load(
      dir_.write("crlf.txt", "[PAD]\r\n[UNK]\r\n[CLS]\r\n[SEP]\r\n中\r\n a b\r\n\r\n国\r\n"));
  EXPECT_EQ(lf.vocab(), crlf.vocab());
  EXPECT_EQ(lf.vocab().at(" a b"), 5);  // nothing but the line end is stripped
  EXPECT_EQ(lf.vocab().at(""), 6);      // an empty line inside the file is a token
  EXPECT_EQ(lf.vocab().at("国"), 7);
  EXPECT_EQ(lf.vocab().size(), 8u);
  // A later duplicate takes the later line.
  EXPECT_EQ(MandarinBertTokenizer::load(dir_.write("dup.txt", "[PAD]\n[UNK]\n[CLS]\n[SEP]\n[PAD]")).padId(), 4);

  for (const char* text : {"", "[PAD]\n[UNK]\n[SEP]\n"}) {
    try {
      MandarinBertTokenizer::load(dir_.write("bad.txt", text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const MandarinBertTokenizer::LoadError& e) {
      EXPECT_EQ(e.description(), "BERT vocab is missing required special token '[CLS]'");
    }
  }
  EXPECT_THROW(MandarinBertTokenizer::load(dir_.path() / "missing.txt"), std::system_error);
}

TEST_F(MandarinG2pwModelTest, PicksTheBestCandidatePerTarget) {
  // 行 sits at token 2 and favours ㄏㄤˊ; 长 at token 3 favours ㄔㄤˊ.
  auto g2pw = model({.favoured = {{2, 0}, {3, 3}}});
  const Chars chars = {"银", "行", "长"};
  EXPECT_EQ(g2pw->disambiguate(chars, {1, 2}), (Labels{{1, "ㄏㄤˊ"}, {2, "ㄔㄤˊ"}}));
  // Not polyphonic, out of range: skipped.
  EXPECT_EQ(g2pw->disambiguate(chars, {0, -1, 3, 99}), Labels{});
  EXPECT_EQ(g2pw->disambiguate(chars, {}), Labels{});

  // Equal scores keep the first candidate (行: ㄒㄧㄥˊ).
  auto flat = model({});
  EXPECT_EQ(flat->disambiguate(chars, {1}), (Labels{{1, "ㄒㄧㄥˊ"}}));
}

TEST_F(MandarinG2pwModelTest, TargetsBeyondTheEncodedLengthAreSkipped) {
  auto g2pw = model({.favoured = {{510, 0}}});
  const Chars chars(600, "行");
  EXPECT_EQ(g2pw->disambiguate(chars, {520}), Labels{});
  EXPECT_EQ(g2pw->disambiguate(chars, {509, 520}), (Labels{{509, "ㄏㄤˊ"}}));
}

TEST_F(MandarinG2pwModelTest, CandidatesOutsideTheLogits) {
  // Labels ㄅ 0, ㄗ 1, ㄘ 2; the model scores one label only.
  auto g2pw = model({.labelCount = 1}, "甲\tㄗ\n甲\tㄅ\n乙\tㄘ\n");
  EXPECT_EQ(g2pw->disambiguate({"甲", "乙"}, {0, 1}), (Labels{{0, "ㄅ"}, {1, "ㄘ"}}));
}

TEST_F(MandarinG2pwModelTest, Errors) {
  auto noLogits = model({.outputName = "scores"});
  try {
    noLogits->disambiguate({"行"}, {0});
    ADD_FAILURE() << "no error without logits";
  } catch (const MandarinG2pwModel::InferenceError& e) {
    EXPECT_EQ(e.errorCase(), MandarinG2pwModel::InferenceError::Case::missingOutput);
    EXPECT_EQ(e.description(), "g2pW model output 'logits' is missing");
  }
  EXPECT_EQ(noLogits->disambiguate({"银"}, {0}), Labels{});  // nothing to predict

  try {
    MandarinG2pwModel::makeInt32Array({1, 2, 3}, {1, 512});
    ADD_FAILURE() << "no shape error";
  } catch (const MandarinG2pwModel::InferenceError& e) {
    EXPECT_EQ(e.description(), "g2pW shape mismatch: expected 512 elements for shape [1, 512], got 3");
  }

  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(model({})->disambiguate({"行"}, {0}, cancel), platform::CancellationError);
}

}  // namespace mandarin_g2pw_model_test
}  // namespace
}  // namespace sonveil
