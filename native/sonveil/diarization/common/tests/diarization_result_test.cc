#include "sonveil/diarization/common/diarization_result.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace sonveil {
namespace {
namespace diarization_result_test {

TEST(PipelineTimingsTest, TotalsPercentagesAndBottleneck) {
  PipelineTimings t(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(t.totalInferenceSeconds, 12);
  EXPECT_EQ(t.totalProcessingSeconds, 21);
  EXPECT_EQ(t.bottleneckStage(), "Post Processing");

  PipelineTimings zero(0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(zero.stagePercentages().empty());
  EXPECT_EQ(zero.bottleneckStage(), "Model Compilation");

  PipelineTimings forty(1, 1, 4, 1, 2, 1);
  auto pct = forty.stagePercentages();
  ASSERT_EQ(pct.size(), 6u);
  EXPECT_DOUBLE_EQ(pct.at("Segmentation"), 40.0);
  EXPECT_EQ(pct.count("totalInferenceSeconds"), 0u);

  EXPECT_EQ(PipelineTimings(0, 0, 3, 1, 3, 0).bottleneckStage(), "Segmentation");
  EXPECT_EQ(PipelineTimings(NAN, 1, 2, 3, 4, 5).bottleneckStage(), "Model Compilation");
  EXPECT_TRUE(PipelineTimings(-1, 0, 0, 0, 0, 0).stagePercentages().empty());
}

TEST(PipelineTimingsTest, DecodingKeepsStoredTotals) {
  nlohmann::json j = PipelineTimings(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(j.size(), 8u);
  j["totalInferenceSeconds"] = 0;
  j["totalProcessingSeconds"] = 0;
  auto t = j.get<PipelineTimings>();
  EXPECT_EQ(t.totalInferenceSeconds, 0);
  EXPECT_EQ(t.totalProcessingSeconds, 0);
  EXPECT_EQ(t.postProcessingSeconds, 6);
  j.erase("audioLoadingSeconds");
  EXPECT_THROW(j.get<PipelineTimings>(), nlohmann::json::exception);
}

TEST(ChunkEmbeddingTest, EncodesSevenKeysAndNeedsEveryOne) {
  ChunkEmbedding e{"S1", 3, 1, 6.0, 8.5, {0.5f, -1.0f}, {0.25, 2.0}};
  nlohmann::json j = e;
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"chunkIndex", "embedding256", "endTimeSeconds",
                                            "rho128", "speakerId", "speakerIndex",
                                            "startTimeSeconds"}));
  nlohmann::json extra = j;
  extra["other"] = true;
  auto back = extra.get<ChunkEmbedding>();
  EXPECT_EQ(back.speakerId, "S1");
  EXPECT_EQ(back.chunkIndex, 3);
  EXPECT_EQ(back.embedding256, e.embedding256);
  EXPECT_EQ(back.rho128, e.rho128);
  for (const auto& key : keys) {
    SCOPED_TRACE(key);
    nlohmann::json missing = j;
    missing.erase(key);
    EXPECT_THROW(missing.get<ChunkEmbedding>(), nlohmann::json::exception);
  }
  nlohmann::json wrong = j;
  wrong["chunkIndex"] = "three";
  EXPECT_THROW(wrong.get<ChunkEmbedding>(), nlohmann::json::exception);
  wrong["chunkIndex"] = 1.5;
  EXPECT_THROW(wrong.get<ChunkEmbedding>(), nlohmann::json::exception);

  // Array elements of the wrong type fail too; integers are numbers and read back.
  const std::vector<std::pair<std::string, nlohmann::json>> elements = {
      {"embedding256", nlohmann::json::array({0.5, true})},
      {"embedding256", nlohmann::json::array({0.5, "1"})},
      {"embedding256", 0.5},
      {"rho128", nlohmann::json::array({0.25, false})},
      {"rho128", nlohmann::json::array({0.25, nullptr})},
      // No float holds these; an index past the signed range would wrap around.
      {"embedding256", nlohmann::json::array({0.5, 1e300})},
      {"chunkIndex", nlohmann::json(std::numeric_limits<std::uint64_t>::max())},
  };
  for (const auto& [key, value] : elements) {
    SCOPED_TRACE(key + " = " + value.dump());
    nlohmann::json bad = j;
    bad[key] = value;
    EXPECT_THROW(bad.get<ChunkEmbedding>(), nlohmann::json::exception);
  }
  nlohmann::json integers = j;
  integers["embedding256"] = nlohmann::json::array({1, -2});
  EXPECT_EQ(integers.get<ChunkEmbedding>().embedding256, (std::vector<float>{1.0f, -2.0f}));
}

TEST(DiarizationResultJsonTest, OrderedFormWritesKeysInFieldOrder) {
  const nlohmann::ordered_json chunk = ChunkEmbedding{"S2", 1, 0, 0.5, 1.5, {1.0f}, {2.0}};
  EXPECT_EQ(chunk.dump(),
            "{\"speakerId\":\"S2\",\"chunkIndex\":1,\"speakerIndex\":0,\"startTimeSeconds\":0.5,"
            "\"endTimeSeconds\":1.5,\"embedding256\":[1.0],\"rho128\":[2.0]}");
  const nlohmann::ordered_json timings = PipelineTimings(1, 2, 3, 4, 5, 6);
  std::vector<std::string> keys;
  for (const auto& [key, value] : timings.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "modelCompilationSeconds", "audioLoadingSeconds", "segmentationSeconds",
                      "embeddingExtractionSeconds", "speakerClusteringSeconds",
                      "postProcessingSeconds", "totalInferenceSeconds",
                      "totalProcessingSeconds"}));
  // Both forms decode back through the sorted form.
  EXPECT_EQ(nlohmann::json::parse(timings.dump()).get<PipelineTimings>().totalProcessingSeconds,
            21);
}

TEST(TimedSpeakerSegmentTest, FreshIdsAndUnclampedDuration) {
  TimedSpeakerSegment a("S1", {1.0f}, 2.5f, 1.5f, 0.5f);
  TimedSpeakerSegment b("S1", {1.0f}, 2.5f, 1.5f, 0.5f);
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.id.size(), 36u);
  EXPECT_EQ(a.id[14], '4');
  EXPECT_EQ(a.durationSeconds(), -1.0f);
}

}  // namespace diarization_result_test
}  // namespace
}  // namespace sonveil
