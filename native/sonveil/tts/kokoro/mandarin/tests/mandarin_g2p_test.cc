#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_g2p.h"
#include "sonveil/tts/kokoro/mandarin/testing/g2pw_fixture.h"

namespace sonveil {
namespace {
namespace mandarin_g2p_test {

MandarinPinyinDict smallDict() {
  return MandarinPinyinDict({{"银行", {"yín", "háng"}}, {"中国", {"zhōng", "guó"}}},
                            {
                                {U'中', {"zhōng"}},
                                {U'国', {"guó"}},
                                {U'行', {"xíng", "háng"}},
                                {U'银', {"yín"}},
                                {U'你', {"nǐ"}},
                                {U'好', {"hǎo"}},
                                {U'一', {"yī"}},
                                {U'点', {"diǎn"}},
                                {U'儿', {"ér"}},
                                {U'十', {"shí"}},
                                {U'二', {"èr"}},
                                {U'哟', {"yō"}},
                                {U'空', {}},
                            });
}

// The message of the inputProcessingFailed phonemize throws, or the output prefixed "ok:".
std::string phonemized(const MandarinG2P& g2p, const std::string& text) {
  try {
    return "ok:" + g2p.phonemize(text);
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::inputProcessingFailed);
    return e.text();
  }
}

TEST(MandarinG2PTest, PhonemizesWithTheDictionary) {
  const MandarinG2P g2p(smallDict());
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "(empty input)"},
      {" \n\t\u3000", "(empty input)"},
      {"\uFF0C", "ok:,"},
      {"hello world", "ok:hello world"},
      {"你好", "ok:ㄋㄧ2ㄏㄠ3"},                // third-tone sandhi inside a run
      {"  你  好 ", "ok:ㄋㄧ3 ㄏㄠ3"},           // the space is punctuation: two runs, no sandhi
      {"你\u3000好", "ok:ㄋㄧ3 ㄏㄠ3"},
      {"行", "ok:ㄒ应2"},                      // a polyphone without a model: first reading
      {"银行", "ok:阴2ㄏㄤ2"},                 // the phrase's readings
      {"中国。你好！", "ok:ㄓ中1ㄍ我2.ㄋㄧ2ㄏㄠ3!"},
      {"一点儿", "ok:ㄧ4ㄉ言ㄦ3"},              // erhua merge, then 一 before tone 3
      {"12", "ok:ㄕ十2ㄦ4"},                   // numbers are read first
      {"「你」", "ok:\u201Cㄋㄧ3\u201D"},
      {"ok你ひ空", "ok:okㄋㄧ3ひ空"},          // characters without readings pass through
      {" 哟 ", "Mandarin G2P produced no phonemes for input ' 哟 '"},  // yo cannot be spelled
  };
  for (const auto& c : cases) EXPECT_EQ(phonemized(g2p, c.in), c.out) << c.in;
}

TEST(MandarinG2PTest, SegmentsAndTargets) {
  const MandarinG2P g2p(smallDict());
  const auto r = g2p.segment(unicode::characters("中国,你行ab行"));
  using Kind = MandarinG2P::Segment::Kind;
  std::vector<Kind> kinds;
  for (const auto& s : r.segments) kinds.push_back(s.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::pinyin, Kind::punctuation, Kind::pinyin, Kind::pinyin, Kind::literal,
                                      Kind::pinyin}));
  EXPECT_EQ(r.segments[0].readings, (std::vector<std::string>{"zhōng", "guó"}));
  EXPECT_EQ(r.segments[3].readings, std::vector<std::string>{"xíng"});
  EXPECT_EQ(r.segments[4].text, "ab");
  EXPECT_EQ(r.targets, (std::vector<MandarinG2P::PolyphoneTarget>{{3, 4}, {5, 7}}));
}

TEST(MandarinG2PTest, CustomLexiconComesFirst) {
  MandarinG2P g2p(smallDict(), MandarinCustomLexicon::parse("银行 yin2 xing2\n好 hao3\n中国 @ㄓㄨㄥ1 @ㄍㄨㄛ2"));
  EXPECT_EQ(g2p.phonemize("中银行"), "ㄓ中1阴2ㄒ应2");  // preferred to the phrase at the same place
  EXPECT_EQ(g2p.phonemize("你好"), "ㄋㄧ2ㄏㄠ3");        // lexicon syllables join the run's sandhi
  EXPECT_EQ(g2p.phonemize("中国"), "ㄓㄨㄥ1ㄍㄨㄛ2");     // raw bopomofo verbatim
  g2p.setCustomLexicon(MandarinCustomLexicon::empty());
  EXPECT_EQ(g2p.phonemize("中银行"), "ㄓ中1阴2ㄏㄤ2");
}

// A word of 1,000 characters (3 KB) in the lexicon and a text of 2,000 (6 KB) that holds it once,
// after a run of its first character: every character once tried every length up to the word's.
TEST(MandarinG2PTest, OneLongLexiconWordInALongText) {
  std::string word;
  std::string text;
  std::string expected;
  for (int k = 0; k < 999; ++k) word += "中";
  word += "国";
  for (int k = 0; k < 1000; ++k) text += "中";
  text += word;
  for (int k = 0; k < 1000; ++k) expected += "ㄓ中1";
  expected += "ㄅㄚ1";
  const MandarinG2P g2p(smallDict(), MandarinCustomLexicon::parse(word + " @ㄅㄚ1"));
  EXPECT_EQ(g2p.phonemize(text), expected);
}

TEST(MandarinG2PTest, NormalizeText) {
  EXPECT_EQ(MandarinG2P::normalizeText("  你，好、吗。！？；：（）／「」『』 \n\n 了 "), "你,好,吗.!?;:()/“”“” 了");
  EXPECT_EQ(MandarinG2P::normalizeText("a \t\r\n b"), "a b");
}

TEST(MandarinG2PTest, LooksLikeHanzi) {
  const struct {
    const char* text;
    bool hanzi;
  } cases[] = {
      {"", false},        {"abc\u3007", true}, {"ひらがなカタカナ", false}, {"中", true},
      {"\u3400", true},   {"\uF900", true},    {"\U00020000", true},          {"\U0002FA1F", true},
      {"\U0003134F", true}, {"\U00031350", false}, {"\uAC00", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MandarinG2P::looksLikeHanzi(c.text), c.hanzi) << c.text;
}

// Labels: ㄏㄤˊ 0, ㄒㄧㄥˊ 1. "中国,你行好行": 行 at characters 4 and 6, tokens 5 and 7.
class MandarinG2PWithModelTest : public ::testing::Test {
 protected:
  std::shared_ptr<MandarinG2pwModel> model(const std::string& outputName) {
    const auto folder = dir_.path() / (outputName + ".mlmodelc");
    testing::writeG2pwModel(folder, {.labelCount = 2, .favoured = {{5, 0}, {7, 1}}, .outputName = outputName});
    return std::make_shared<MandarinG2pwModel>(
        coreml::MLModel::load(folder), MandarinBertTokenizer::load(testing::writeBertVocab(dir_.path() / "v.txt", {})),
        MandarinPolyphoneCatalog("行\tㄒㄧㄥˊ\n行\tㄏㄤˊ\n"));
  }
  testing::ScratchDir dir_;
};

TEST_F(MandarinG2PWithModelTest, ModelLabelsSplitTheRun) {
  const MandarinG2P g2p(smallDict(), std::nullopt, model("logits"));
  // The labels come verbatim with a tone digit (ㄒㄧㄥ2, where the dictionary spells ㄒ应2),
  // and end the run: 你 keeps tone 3 although 好 follows the first label.
  EXPECT_EQ(g2p.phonemize("中国，你行好行"), "ㄓ中1ㄍ我2,ㄋㄧ3ㄏㄤ2ㄏㄠ3ㄒㄧㄥ2");

  // Segmented runs give the same character positions: all-unknown characters cut 你行好行 in two.
  const MandarinJiebaHmmTables tables({-0.26, -1e300, -1e300, -1.47}, {{{0, -0.9, -0.5, 0}, {0, -1.3, -0.3, 0},
                                                                         {-0.6, 0, 0, -0.8}, {-0.7, 0, 0, -0.7}}},
                                      {});
  const MandarinG2P segmented(smallDict(), MandarinJiebaHmm(tables), model("logits"));
  ASSERT_EQ(segmented.jiebaHmm()->segment("你行好行"), (std::vector<std::string>{"你行", "好行"}));
  EXPECT_EQ(segmented.phonemize("中国，你行好行"), "ㄓ中1ㄍ我2,ㄋㄧ3ㄏㄤ2ㄏㄠ3ㄒㄧㄥ2");

  // Copies share the model, which takes one call at a time.
  std::vector<std::string> outputs(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < outputs.size(); ++t) {
    threads.emplace_back([copy = segmented, &out = outputs[t]] {
      for (int k = 0; k < 5; ++k) out = copy.phonemize("中国，你行好行");
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& out : outputs) EXPECT_EQ(out, "ㄓ中1ㄍ我2,ㄋㄧ3ㄏㄤ2ㄏㄠ3ㄒㄧㄥ2");
}

TEST_F(MandarinG2PWithModelTest, ModelFailureFallsBackToTheDictionary) {
  const MandarinG2P g2p(smallDict(), std::nullopt, model("scores"));
  ::testing::internal::CaptureStderr();
  const std::string out = g2p.phonemize("中国，你行好行");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "ㄓ中1ㄍ我2,ㄋㄧ3ㄒ应2ㄏㄠ3ㄒ应2");
  EXPECT_NE(log.find("g2pW disambiguation failed (g2pW model output 'logits' is missing) — falling back to dict pick"),
            std::string::npos)
      << log;
}

}  // namespace mandarin_g2p_test
}  // namespace
}  // namespace sonveil
