#include <gtest/gtest.h>

#include <algorithm>

#include "sonveil/asr/multilingual/multilingual_greedy_decoder.h"
#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"
#include "sonveil/asr/multilingual/tests/multilingual_support.h"

namespace sonveil::testing {
namespace {
namespace multilingual_vocabulary_test {

using Bias = NemotronVocabularyBias;
using Candidates = std::vector<Bias::Candidate>;
constexpr const char* kCategory = "NemotronMultilingualStreaming";

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MultilingualVocabularyBiasTest, SurfacesAndPieceForms) {
  const struct {
    CustomVocabularyTerm term;
    std::vector<std::string> surfaces;
    float boost;
  } cases[] = {
      {CustomVocabularyTerm("AI"), {}, 4.5f},
      {CustomVocabularyTerm("A I"), {}, 4.5f},
      {CustomVocabularyTerm("ABC"), {"ABC"}, 4.5f},
      {CustomVocabularyTerm("\u6771\u4eac"), {"\u6771\u4eac"}, 4.5f},
      {CustomVocabularyTerm("x\u6771"), {"x\u6771"}, 4.5f},
      {CustomVocabularyTerm("Sonveil", 6.0f, std::vector<std::string>{"SV", "son veil"}), {"Sonveil", "son veil"}, 6.0f},
      {CustomVocabularyTerm("Sonveil", 6.5f), {"Sonveil"}, 4.5f},
      {CustomVocabularyTerm("Sonveil", 0.0f), {}, 0.0f},
      {CustomVocabularyTerm("Sonveil", -1.0f), {}, -1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bias::usableSurfaces(c.term, 4.5f), c.surfaces) << c.term.text();
    EXPECT_FLOAT_EQ(Bias::boostOf(c.term, 4.5f), c.boost) << c.term.text();
  }
  EXPECT_EQ(Bias::pieceForm("Hello World"), "\u2581hello\u2581world");
  EXPECT_EQ(Bias::pieceForm("New  York"), "\u2581new\u2581york");
  EXPECT_EQ(Bias::pieceForm("\u6771\u4eac \u30bf\u30ef\u30fc"), "\u6771\u4eac\u30bf\u30ef\u30fc");
  EXPECT_EQ(Bias::pieceForm("x\u6771"), "\u2581x\u6771");
  EXPECT_EQ(Bias::pieceForm("\u00c9COLE"), "\u2581\u00e9cole");
}

TEST(MultilingualVocabularyBiasTest, CandidatesBeginAndContinueTerms) {
  const std::map<int64_t, std::string> pieces{{1, "\u2581n"},   {2, "\u2581ne"},  {3, "\u2581new"}, {4, "w"},
                                              {5, "\u2581y"},   {6, "\u2581yo"},  {7, "\u2581yor"}, {8, "\u2581York"},
                                              {9, "\u2581"},    {10, "<blank>"},  {11, "<en>"},     {12, "\u2581cat"}};
  auto bias = Bias::make({CustomVocabularyTerm("new york"), CustomVocabularyTerm("Cats", 2.0f),
                          CustomVocabularyTerm("catalog", 3.0f)},
                         pieces);
  ASSERT_NE(bias, nullptr);
  const Candidates fresh{{2, 4.5f}, {3, 4.5f}, {12, 3.0f}};
  EXPECT_EQ(bias->candidates(), fresh);
  bias->observe(3);
  EXPECT_EQ(bias->candidates(),
            (Candidates{{2, 4.5f}, {3, 4.5f}, {5, 4.5f}, {6, 4.5f}, {7, 4.5f}, {8, 4.5f}, {12, 3.0f}}));
  // Special pieces change nothing, not even the cached list.
  const Candidates* cached = &bias->candidates();
  bias->observe(10);
  bias->observe(11);
  bias->observe(99);
  EXPECT_EQ(&bias->candidates(), cached);
  bias->observe(8);  // "new york" is complete: only fresh starts remain
  EXPECT_EQ(bias->candidates(), fresh);
  bias->observe(3);
  bias->resetMatchState();
  EXPECT_EQ(bias->candidates(), fresh);

  EXPECT_EQ(Bias::make({CustomVocabularyTerm("AI"), CustomVocabularyTerm("ok", 0.0f)}, pieces), nullptr);
}

// The argmax-only variant with a decoder_joint beside it: the vocabulary loads it and decodes
// through it, biased.
struct ArgmaxFolder {
  ArgmaxFolder() : config(smallMultilingualConfig()), plan(standardPlan(config)) {
    MultilingualVariant variant;
    variant.bare = false;
    variant.decoderJointArgmax = true;
    writeMultilingualFolder(dir.path() / "variant", config, plan, variant);
  }
  TempDir dir;
  NemotronMultilingualStreamingConfig config;
  MultilingualPlan plan;
};

TEST(MultilingualVocabularyBiasTest, TheArgmaxOnlyVariantLoadsALogitsDecoderForTheBias) {
  {
    ArgmaxFolder folder;
    Manager engine;
    engine.loadModels(folder.dir.path() / "variant");
    LogCapture capture(kCategory);
    engine.setCustomVocabulary({CustomVocabularyTerm("seven", 1.5f)});
    EXPECT_FALSE(engine.vocabularyBiasActive());
    EXPECT_TRUE(contains(capture.messages(platform::LogType::error),
                         "Custom vocabulary requires a logits-producing step decoder, but only the fused-argmax "
                         "(decoder_joint_argmax) asset is loaded. Vocabulary biasing is DISABLED. Ship the "
                         "decoder_joint_noencproj or decoder_joint asset to enable it."));
    engine.process(std::span<const float>(levelChunk(folder.config, folder.plan, 1)));
    EXPECT_EQ(engine.finish(), "five zero");
  }
  for (const float weight : {1.0f, 1.5f}) {
    SCOPED_TRACE(weight);
    ArgmaxFolder folder;
    writeMultilingualFusedModel(folder.dir.path() / "variant" / "decoder_joint.mlmodelc", folder.config, 1);
    Manager engine;
    engine.loadModels(folder.dir.path() / "variant");
    EXPECT_EQ(engine.loadedModelNames(), (std::vector<std::string>{"encoder", "decoder_joint_argmax"}));
    LogCapture capture(kCategory);
    engine.setCustomVocabulary({CustomVocabularyTerm("seven", weight), CustomVocabularyTerm("eleven", 7.0f)});
    EXPECT_TRUE(engine.vocabularyBiasActive());
    const auto info = capture.messages(platform::LogType::info);
    EXPECT_TRUE(contains(info, "Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no "
                               "logits, so biased decoding uses B1"));
    EXPECT_TRUE(contains(info, "Custom vocabulary active: preferring the logits-producing step decoder over the "
                               "fused-argmax (decoder_joint_argmax) asset so emissions can be biased"));
    EXPECT_TRUE(contains(capture.messages(platform::LogType::error),
                         "Custom vocabulary: 1 term(s) with weight > 6.0 use the 4.5 default instead (a weight that "
                         "large is a CTC rescoring value, not a per-token logit bonus)"));

    PredictionLog log(engine);
    engine.process(std::span<const float>(levelChunk(folder.config, folder.plan, 1)));
    EXPECT_EQ(log.count("decoder_joint_argmax"), 0);
    EXPECT_GT(log.count("decoder_joint"), 0);
    const std::string text = engine.finish();
    if (weight == 1.0f) {
      // A boosted score equal to the plain best does not win.
      EXPECT_EQ(text, "five zero");
    } else {
      // Every one-hot step now prefers "seven": ten per frame.
      std::string sevens;
      for (int i = 0; i < 40; ++i) sevens += i ? " seven" : "seven";
      EXPECT_EQ(text, sevens);
    }
  }
}

TEST(MultilingualVocabularyBiasTest, TheTraceLineForm) {
  EXPECT_EQ(MultilingualGreedyDecoder::biasFlipLine("<blank>", 1.0f, "\u2581seven", 0.1f), "bias-flip: '<blank>'(1.0) -> '\u2581seven'(0.1)");
  EXPECT_EQ(MultilingualGreedyDecoder::biasFlipLine("?", -3.25f, "s", 16000.0f), "bias-flip: '?'(-3.25) -> 's'(16000.0)");
}

}  // namespace multilingual_vocabulary_test
}  // namespace
}  // namespace sonveil::testing
