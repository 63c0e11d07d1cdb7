#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/tdt_fixture.h"

namespace sonveil {
namespace {
namespace tdt_decoder_errors_test {

using testing::blank;
using testing::label;
using coreml::DataType;

TEST(TdtDecoderErrors, ModelsThatBreakTheContract) {
  struct Case {
    const char* name;
    testing::ScriptedJointOptions joint;
    testing::EchoDecoderOptions decoder;
    std::string message;
  };
  const Case cases[] = {
      {"no token_id", {.omitOutputs = {"token_id"}}, {}, "Joint decision output missing token_id"},
      {"no token_prob", {.omitOutputs = {"token_prob"}}, {}, "Joint decision output missing token_prob"},
      {"no duration", {.omitOutputs = {"duration"}}, {}, "Joint decision output missing duration"},
      {"no decoder output", {}, {.omitDecoderOutput = true}, "Invalid decoder output"},
      {"only top_k_ids", {.topK = 2, .omitOutputs = {"top_k_logits"}}, {},
       "Joint decision top-K outputs must be present as a pair (top_k_ids + top_k_logits)"},
      {"only top_k_logits", {.topK = 2, .omitOutputs = {"top_k_ids"}}, {},
       "Joint decision top-K outputs must be present as a pair (top_k_ids + top_k_logits)"},
      {"unequal top-K", {.topK = 3, .topKLogitsCount = 2}, {}, "Joint decision top-K length mismatch: 3 vs 2"},
      {"float ids", {.topK = 2, .topKIdsType = DataType::Float32}, {},
       "Expected Int32 for top_k_ids, got 65568"},
      {"integer logits", {.topK = 2, .topKLogitsType = DataType::Int32}, {},
       "Expected Float32 for top_k_logits, got 131104"},
      {"projection of rank 2", {}, {.projectionShape = {1, 640}}, "Invalid decoder projection rank: [1, 640]"},
      {"batch 2", {}, {.projectionShape = {2, 640, 1}}, "Unsupported decoder batch dimension: 2"},
      {"fp16 projection", {}, {.projectionType = DataType::Float16}, "Unsupported decoder projection type: Float16"},
      {"hidden 512", {}, {.projectionShape = {1, 512, 1}}, "Decoder projection hidden size mismatch: [1, 512, 1]"},
      {"time axis 2", {}, {.projectionShape = {1, 640, 2}}, "Decoder projection time axis must be 1: [1, 640, 2]"},
  };
  const ParakeetVocabulary vocabulary{{5, "\u2581a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TdtModels models(c.joint, c.decoder);
    TdtDecoderState state(2);
    // A language asks for the top-K outputs.
    testing::expectProcessingFailed(
        [&] {
          models.decode({label(5), blank(), blank()}, state,
                        {.language = Language::english, .vocabulary = &vocabulary});
        },
        c.message);
  }
}

TEST(TdtDecoderErrors, DurationBinOutsideTheBins) {
  testing::TdtModels models;
  TdtDecoderState state(2);
  testing::expectProcessingFailed([&] { models.decode({label(5, 7), blank(), blank()}, state); },
                                  "Duration bin index out of range: 7");
}

TEST(TdtDecoderErrors, ProjectionLayoutsAndDestination) {
  // A time-major projection is read along its last axis.
  auto projection = coreml::MLMultiArray::make({1, 1, 640}, DataType::Float32);
  for (int64_t i = 0; i < 640; ++i) projection->setValue(i, static_cast<double>(i));
  auto step = TdtModelInference::normalizeDecoderProjection(*projection);
  EXPECT_EQ(step->shape(), (coreml::MLMultiArray::Shape{1, 640, 1}));
  EXPECT_EQ(step->value({0, 639, 0}), 639);
  testing::expectProcessingFailed(
      [&] {
        TdtModelInference::normalizeDecoderProjection(*projection,
                                                      coreml::MLMultiArray::make({1, 640, 2}, DataType::Float32));
      },
      "Prepared decoder step shape mismatch: 1x640x2");
}

}  // namespace tdt_decoder_errors_test
}  // namespace
}  // namespace sonveil
