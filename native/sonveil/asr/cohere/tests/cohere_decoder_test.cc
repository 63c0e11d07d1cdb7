#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/cohere/cohere_pipeline.h"
#include "sonveil/asr/cohere/testing/cohere_test_models.h"

namespace sonveil {
namespace {
namespace cohere_decoder_test {

using coreml::DataType;
using coreml::MLMultiArray;
using Ids = std::vector<int64_t>;
using Floats = std::vector<float>;
using Language = CohereAsrConfig::Language;

TEST(CohereDecoderBlocks, RepetitionPenalty) {
  struct Case {
    Floats logits;
    Ids history;
    float penalty;
    Floats expected;
  };
  const std::vector<Case> cases = {
      {{0, -2, 3, 5}, {0, 1, 2}, 1.5f, {0, -3, 2, 5}},
      {{8, 1}, {0, 0, 0}, 2.0f, {4, 1}},  // each id once
      {{8, 1}, {-1, 2, 99}, 2.0f, {8, 1}},
      {{8, 1}, {0}, 1.0f, {8, 1}},
      {{8, 1}, {}, 2.0f, {8, 1}},
  };
  for (const Case& c : cases) {
    Floats logits = c.logits;
    CoherePipeline::applyRepetitionPenalty(logits, c.history, c.penalty);
    EXPECT_EQ(logits, c.expected);
  }
}

TEST(CohereDecoderBlocks, NoRepeatNgram) {
  constexpr float B = CoherePipeline::bannedLogit;
  struct Case {
    Ids history;
    int64_t n;
    Floats expected;  // over ids 0-9, starting from 1 everywhere
  };
  const std::vector<Case> cases = {
      {{5, 7, 9, 5, 7}, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, B}},
      {{1, 2, 1}, 2, {1, 1, B, 1, 1, 1, 1, 1, 1, 1}},
      {{3, 4, 3}, 1, {1, 1, 1, B, B, 1, 1, 1, 1, 1}},
      {{5, 7}, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // exactly n - 1 ids
      {{5}, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {{5, 5, 5}, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {{20, 4, 20}, 2, {1, 1, 1, 1, B, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Floats logits(10, 1.0f);
    CoherePipeline::applyNoRepeatNgram(logits, c.history, c.n);
    EXPECT_EQ(logits, c.expected) << "n " << c.n;
  }
}

TEST(CohereDecoderBlocks, Masks) {
  for (DataType type : {DataType::Float16, DataType::Float32, DataType::Float64}) {
    SCOPED_TRACE(coreml::dataTypeName(type));
    auto values = [](const MLMultiArray& mask) { return mask.toFloatVector(); };
    const auto first = CoherePipeline::buildSelfAttentionMask(0, true, type);
    EXPECT_EQ(first->shape(), (MLMultiArray::Shape{1, 1, 1, 108}));
    EXPECT_EQ(first->dataType(), type);
    Floats expected(108, -10000.0f);
    expected[0] = 0;
    EXPECT_EQ(values(*first), expected);
    EXPECT_EQ(values(*CoherePipeline::buildSelfAttentionMask(107, true, type)), Floats(108, 0.0f));
    EXPECT_EQ(CoherePipeline::buildSelfAttentionMask(0, false, type)->shape(), (MLMultiArray::Shape{1, 1, 1, 1}));
    const auto grown = CoherePipeline::buildSelfAttentionMask(107, false, type);
    EXPECT_EQ(grown->shape(), (MLMultiArray::Shape{1, 1, 1, 108}));
    EXPECT_EQ(values(*grown), Floats(108, 0.0f));

    EXPECT_EQ(values(*CoherePipeline::buildCrossAttentionMask(5, 5, type)), Floats(5, 0.0f));
    EXPECT_EQ(values(*CoherePipeline::buildCrossAttentionMask(5, 9, type)), Floats(5, 0.0f));
    EXPECT_EQ(values(*CoherePipeline::buildCrossAttentionMask(5, 3, type)), (Floats{0, 0, 0, -10000, -10000}));
    EXPECT_EQ(values(*CoherePipeline::buildCrossAttentionMask(3, -2, type)), Floats(3, -10000.0f));
  }
}

TEST(CohereDecoderBlocks, ArraysAndLengths) {
  for (DataType type : {DataType::Float16, DataType::Float32, DataType::Int32, DataType::Float64}) {
    auto array = MLMultiArray::make({2, 3}, type);
    for (int64_t i = 0; i < 6; ++i) array->setValue(i, static_cast<double>(i + 1));
    CoherePipeline::zeroFill(*array);
    EXPECT_EQ(array->toFloatVector(), Floats(6, 0.0f)) << coreml::dataTypeName(type);
  }
  // Padded rows: only the elements are cleared, by index.
  auto padded = MLMultiArray::make({2, 2}, DataType::Float32, {4, 1});
  padded->setValue({1, 1}, 5);
  CoherePipeline::zeroFill(*padded);
  EXPECT_EQ(padded->toFloatVector(), Floats(4, 0.0f));

  auto half = MLMultiArray::make({1, 1, 3}, DataType::Float16);
  half->setValue(0, 1.5);
  half->setValue(2, -0.25);
  EXPECT_EQ(CoherePipeline::copyLogitsFloat32(*half), (Floats{1.5f, 0, -0.25f}));
  auto strided = MLMultiArray::make({3}, DataType::Float32, {2});
  strided->setValue(1, 7);
  EXPECT_EQ(CoherePipeline::copyLogitsFloat32(*strided), (Floats{0, 7, 0}));

  struct Frames {
    int64_t featureLength;
    int64_t sequence;
    int64_t expected;
  };
  for (const Frames& f : std::vector<Frames>{{3500, 438, 438}, {100, 438, 13}, {1, 438, 1}, {0, 438, 1}, {3500, 200, 200}}) {
    EXPECT_EQ(CoherePipeline::encoderValidFrames(f.featureLength, f.sequence, 3500, 438), f.expected) << f.featureLength;
  }
}

// The decode loop against a compiled decoder whose caches count the steps.
class CohereDecodeLoop : public ::testing::Test {
 protected:
  Ids decode(const testing::CohereDecoderScript& script, int64_t maxNewTokens, float penalty = 1.0f,
             int64_t ngram = 0, const platform::CancellationToken& cancel = platform::CancellationToken()) {
    const auto file = dir.path() / ("decoder" + std::to_string(models++) + ".mlmodelc");
    testing::writeCohereDecoder(file, script);
    const auto decoder = coreml::MLModel::load(file);
    auto hidden = MLMultiArray::make({1, script.encoderSeqLen, 2}, DataType::Float32);
    return pipeline.decodeCacheExternal(hidden, script.encoderSeqLen, Language::english, maxNewTokens, penalty, ngram,
                                        *decoder, script.staticMask, cancel);
  }

  platform::testing::TempDir dir;
  int models = 0;
  CoherePipeline pipeline{nullptr};
};

TEST_F(CohereDecodeLoop, PromptThenGreedyTokens) {
  struct Case {
    const char* name;
    testing::CohereDecoderScript script;
    int64_t maxNewTokens;
    Ids expected;
  };
  auto dynamic = testing::picking({{9, 30}, {10, 31}, {11, 3}});
  dynamic.staticMask = false;
  // Half-precision caches by default; the runtime converts them element by element, so the
  // budget cases use float caches.
  auto three = testing::picking({{9, 25}, {10, 26}, {11, 27}, {12, 3}});
  three.cacheType = DataType::Float32;

  const std::vector<Case> cases = {
      {"the prediction after the prompt", testing::picking({{9, 25}}), 0, {25}},
      {"end token right after the prompt", testing::picking({{9, 3}, {10, 25}}), 50, {}},
      {"until the end token", three, 50, {25, 26, 27}},
      {"budget", three, 2, {25, 26, 27}},
      {"smaller budget", three, 1, {25, 26}},
      {"a budget that would overflow", three, INT64_MAX, {25, 26, 27}},
      {"no steps", three, -10, {}},
      {"the growing self mask", dynamic, 50, {30, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.script, c.maxNewTokens), c.expected);
  }
}

TEST_F(CohereDecodeLoop, AtMost108Positions) {
  auto counting = testing::picking({});
  for (int64_t p = 9; p < 108; ++p) counting.scores[p] = testing::oneHotScores(20 + p % 10);
  counting.cacheType = DataType::Float32;
  Ids ninetyNine;
  for (int64_t p = 9; p < 108; ++p) ninetyNine.push_back(20 + p % 10);
  EXPECT_EQ(decode(counting, 98), ninetyNine);
  EXPECT_EQ(decode(counting, 200), ninetyNine);
}

TEST_F(CohereDecodeLoop, PenaltiesSeeTheHistoryOneTokenLate) {
  // 20 leads 21 by a little at positions 9-12, then the end.
  auto script = testing::picking({{13, 3}});
  script.cacheType = DataType::Float32;
  for (int64_t p : {9, 10, 11, 12}) {
    script.scores[p] = testing::oneHotScores(20, 1.0f);
    script.scores[p][21] = 0.9f;
  }
  EXPECT_EQ(decode(script, 50, 1.0f), (Ids{20, 20, 20, 20}));
  // At position 10 the 20 just fed is not in the history yet; at 11 it is. At 12 the 21 just
  // fed is not.
  EXPECT_EQ(decode(script, 50, 2.0f), (Ids{20, 20, 21, 21}));
  // A bigram ban needs "20 20" in the history, which it holds from position 12 on.
  EXPECT_EQ(decode(script, 50, 1.0f, 2), (Ids{20, 20, 20, 21}));
}

TEST_F(CohereDecodeLoop, FailuresAndCancellation) {
  struct Case {
    const char* name;
    testing::CohereDecoderScript script;
    std::string message;
  };
  auto noLogits = testing::picking({{9, 25}});
  noLogits.withLogits = false;
  auto noCache = testing::picking({{9, 25}});
  noCache.omittedCacheLayer = 3;
  for (const Case& c : std::vector<Case>{{"no logits", noLogits, "Decoding failed: Decoder output missing 'logits'"},
                                         {"no layer 3 cache", noCache, "Decoding failed: Missing updated cache for layer 3"}}) {
    SCOPED_TRACE(c.name);
    try {
      decode(c.script, 5);
      ADD_FAILURE() << "decoded";
    } catch (const CohereAsrError& error) {
      EXPECT_EQ(error.errorCase(), CohereAsrError::Case::decodingFailed);
      EXPECT_EQ(error.what(), c.message);
    }
  }
  try {
    decode(testing::picking({{9, 25}}), -11);
    ADD_FAILURE() << "decoded";
  } catch (const CohereAsrError& error) {
    EXPECT_STREQ(error.what(), "Invalid input: maxNewTokens must be at least -10, got -11");
  }
  platform::CancellationToken cancelled;
  cancelled.cancel();
  EXPECT_THROW(decode(testing::picking({{9, 25}}), 5, 1.0f, 0, cancelled), platform::CancellationError);
}

}  // namespace cohere_decoder_test
}  // namespace
}  // namespace sonveil
