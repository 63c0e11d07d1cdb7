#include <gtest/gtest.h>

#include "diarizer_fixture.h"
#include "online_test_support.h"
#include "sonveil/diarization/online/embedding_extractor.h"
#include "sonveil/diarization/online/segmentation_processor.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace chunk_models_test {

using testing::frameSample;
using testing::ToneModels;

TEST(SegmentationProcessor, PowersetClasses) {
  struct Case {
    std::vector<float> scores;
    std::vector<float> speakers;
  };
  const std::vector<Case> cases = {
      {{9, 0, 0, 0, 0, 0, 0}, {0, 0, 0}}, {{0, 9, 0, 0, 0, 0, 0}, {1, 0, 0}}, {{0, 0, 9, 0, 0, 0, 0}, {0, 1, 0}},
      {{0, 0, 0, 9, 0, 0, 0}, {0, 0, 1}}, {{0, 0, 0, 0, 9, 0, 0}, {1, 1, 0}}, {{0, 0, 0, 0, 0, 9, 0}, {1, 0, 1}},
      {{0, 0, 0, 0, 0, 0, 9}, {0, 1, 1}},
      {{0, 0, 5, 0, 5, 0, 0}, {0, 1, 0}},  // a tie: the lower class
      // Other class counts: fewer classes, or classes beyond the table, which are silent.
      {{0, 9, 0, 0}, {1, 0, 0}},          {{0, 5, 0, 0, 0, 0, 0, 0, 9}, {0, 0, 0}},
      {{0, 0, 0, 0, 0, 0, 9, 9, 0}, {0, 1, 1}}, {{}, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentationProcessor::powersetConversion({c.scores})[0], c.speakers);
}

TEST(SegmentationProcessor, ToneChunk) {
  // Voice A over frames 10-29, B over 20-39 (overlapping 20-29); 50000 samples, padded to 10 s.
  std::vector<float> audio(50000, 0.0f);
  testing::addTone(audio, 0, frameSample(10), frameSample(30));
  testing::addTone(audio, 1, frameSample(20), frameSample(40));
  SegmentationProcessor processor;
  const auto model = ToneModels::shared().load().segmentationModel;
  const auto result = processor.getSegments(audio, *model, 160000);
  ASSERT_EQ(result.segments.size(), 1u);
  const auto& frames = result.segments[0];
  ASSERT_EQ(frames.size(), 589u);
  EXPECT_EQ(frames[5], (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(frames[15], (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(frames[25], (std::vector<float>{1, 1, 0}));
  EXPECT_EQ(frames[35], (std::vector<float>{0, 1, 0}));
  for (std::size_t f = 186; f < frames.size(); ++f) ASSERT_EQ(frames[f], (std::vector<float>{0, 0, 0})) << f;
  ASSERT_TRUE(result.output);
}

TEST(SegmentationProcessor, AnyClassCountGivesThreeSpeakers) {
  // The tone chunk of ToneChunk through models with fewer and more classes than 7 (the extra ones
  // never win): one batch, three speakers per frame, the lone voices where they were.
  std::vector<float> audio(50000, 0.0f);
  testing::addTone(audio, 0, frameSample(10), frameSample(30));
  testing::addTone(audio, 1, frameSample(20), frameSample(40));
  testing::TempDir dir;
  for (const int classes : {3, 6, 9}) {
    SCOPED_TRACE(classes);
    const auto path = dir / ("classes" + std::to_string(classes) + ".mlmodelc");
    testing::writeToneSegmentationModel(path, classes);
    const auto result = SegmentationProcessor().getSegments(audio, *coreml::MLModel::load(path), 160000);
    ASSERT_EQ(result.segments.size(), 1u);
    const auto& frames = result.segments[0];
    ASSERT_EQ(frames.size(), 589u);
    for (const auto& frame : frames) ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frames[5], (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(frames[15], (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(frames[35], (std::vector<float>{0, 1, 0}));
  }
}

TEST(SegmentationProcessor, MalformedOutputs) {
  testing::TempDir dir;
  coreml::testing::ModelBuilder b;
  b.output("scores", b.op("identity", {{"x", b.input("audio", coreml::DataType::Float32, {1, 1, 160000})}}));
  b.write(dir / "renamed.mlmodelc");
  coreml::testing::ModelBuilder flat;
  flat.output("segments", flat.op("reshape", {{"x", flat.input("audio", coreml::DataType::Float32, {1, 1, 160000})},
                                              {"shape", coreml::testing::ints({1, 160000})}}));
  flat.write(dir / "flat.mlmodelc");
  struct Case {
    const char* model;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"flat.mlmodelc",
            "Processing failed: Segmentation output has shape [1, 160000], expected [batch, frames, classes] with at "
            "least one frame"},
           {"renamed.mlmodelc", "Processing failed: Missing segments output from segmentation model"}}) {
    try {
      SegmentationProcessor().getSegments(std::vector<float>(100, 0.0f), *coreml::MLModel::load(dir / c.model), 160000);
      ADD_FAILURE() << c.model;
    } catch (const DiarizerError& error) {
      EXPECT_EQ(error.description(), c.message);
    }
  }
}

TEST(EmbeddingExtractor, FillsWaveformAndMaskByDoubling) {
  // The echo model shows the waveform at these positions (row 1 starts at 160000) and the mask at
  // these (row 1 starts at 589).
  const std::vector<int32_t> wavePositions = {0, 3199, 3200, 6401, 79999, 80000, 159999, 160000, 199999, 200000};
  const std::vector<int32_t> maskPositions = {0, 11, 12, 25, 294, 295, 588, 589};
  std::vector<int32_t> wave128 = wavePositions, mask128 = maskPositions;
  wave128.resize(128, 0);
  mask128.resize(128, 0);
  testing::TempDir dir;
  testing::writeEchoEmbeddingModel(dir / "echo.mlmodelc", 589, wave128, mask128);
  const EmbeddingExtractor extractor(coreml::MLModel::load(dir / "echo.mlmodelc"));

  std::vector<float> mask(589);
  for (std::size_t f = 0; f < mask.size(); ++f) mask[f] = static_cast<float>(f + 1);
  struct Case {
    int64_t samples;
    std::vector<float> wave;  // at wavePositions
    std::vector<float> mask;  // at maskPositions
  };
  const std::vector<Case> cases = {
      // 3200 samples: 50 copies in row 0; 12 valid frames repeated.
      {3200, {1, 3200, 1, 2, 3200, 1, 3200, 0, 0, 0}, {1, 12, 1, 2, 7, 8, 1, 0}},
      // 80000 samples: twice; 295 valid frames.
      {80000, {1, 3200, 3201, 6402, 80000, 1, 80000, 0, 0, 0}, {1, 12, 13, 26, 295, 1, 294, 0}},
      {160000, {1, 3200, 3201, 6402, 80000, 80001, 160000, 0, 0, 0}, {1, 12, 13, 26, 295, 296, 589, 0}},
      // 200000 samples: row 1 begins with samples 160000 onwards; no repetition.
      {200000, {1, 3200, 3201, 6402, 80000, 80001, 160000, 160001, 200000, 0}, {1, 12, 13, 26, 295, 296, 589, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    std::vector<float> audio(static_cast<std::size_t>(c.samples));
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>(i + 1);
    const auto embeddings = extractor.getEmbeddings(audio, {mask}, 10.0f);
    ASSERT_EQ(embeddings.size(), 1u);
    ASSERT_EQ(embeddings[0].size(), 256u);
    EXPECT_EQ(std::vector<float>(embeddings[0].begin(), embeddings[0].begin() + 10), c.wave);
    EXPECT_EQ(std::vector<float>(embeddings[0].begin() + 128, embeddings[0].begin() + 136), c.mask);
  }
}

TEST(EmbeddingExtractor, ActivityThresholdAndBadMasks) {
  testing::TempDir dir;
  testing::writeEchoEmbeddingModel(dir / "echo.mlmodelc", 589, std::vector<int32_t>(128, 0), std::vector<int32_t>(128, 0));
  const EmbeddingExtractor extractor(coreml::MLModel::load(dir / "echo.mlmodelc"));
  const std::vector<float> audio(16000, 0.5f);
  EXPECT_TRUE(extractor.getEmbeddings(audio, {}, 10.0f).empty());
  std::vector<float> tenFrames(589, 0.0f), nineFrames(589, 0.0f);
  std::fill_n(tenFrames.begin(), 10, 1.0f);
  std::fill_n(nineFrames.begin(), 9, 1.0f);
  const auto embeddings = extractor.getEmbeddings(audio, {tenFrames, nineFrames}, 10.0f);
  ASSERT_EQ(embeddings.size(), 2u);
  EXPECT_EQ(embeddings[0][0], 0.5f) << "a mask at the threshold is embedded";
  EXPECT_EQ(embeddings[1], std::vector<float>(256, 0.0f)) << "below it: zeros, no model call";
  EXPECT_THROW(extractor.getEmbeddings(audio, {tenFrames, std::vector<float>(500, 1.0f)}, 10.0f), DiarizerError);
}

}  // namespace chunk_models_test
}  // namespace
}  // namespace sonveil
