#include "sonveil/diarization/offline/offline_diarizer_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/offline_diarizer_manager_internal.h"
#include "sonveil/diarization/offline/testing/synthetic_models.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/audio_wav.h"

namespace sonveil {
namespace {
namespace offline_diarizer_manager_test {

namespace fs = std::filesystem;

constexpr int64_t kWindowSamples = 16000;  // 1 s windows keep the synthetic models small

OfflineDiarizerConfig smallWindowConfig() {
  OfflineDiarizerConfig config = OfflineDiarizerConfig::defaults();
  config.segmentation.windowDurationSeconds = 1.0;
  return config;
}

// Voice 0 for the first half, voice 1 for the second.
std::vector<float> twoSpeakerRecording(double secondsEach) {
  std::vector<float> audio = testing::syntheticVoice(0, secondsEach);
  const std::vector<float> second = testing::syntheticVoice(1, secondsEach);
  audio.insert(audio.end(), second.begin(), second.end());
  return audio;
}

class OfflineDiarizerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeOfflineDiarizerRepository(root_, kWindowSamples);
  }

  ::platform::testing::TempDir tempDir_{"diar2"};
  fs::path root_ = tempDir_.path();
};

TEST_F(OfflineDiarizerManagerTest, TwoVoicesGiveTwoSpeakerTurns) {
  OfflineDiarizerManager manager(smallWindowConfig(), OfflineDiarizerModels::localFolderLoader());
  manager.prepareModels(root_);
  std::vector<std::pair<int64_t, int64_t>> progress;
  const DiarizationResult result = manager.process(
      twoSpeakerRecording(6.0), [&](int64_t done, int64_t expected) { progress.emplace_back(done, expected); });

  ASSERT_GE(result.segments.size(), 2u);
  std::set<std::string> speakers;
  for (const auto& s : result.segments) speakers.insert(s.speakerId);
  EXPECT_EQ(speakers.size(), 2u);
  const auto& first = result.segments.front();
  const auto& last = result.segments.back();
  EXPECT_NE(first.speakerId, last.speakerId);
  EXPECT_NEAR(first.startTimeSeconds, 0.0, 0.3);
  EXPECT_NEAR(first.endTimeSeconds, 6.0, 0.6);
  EXPECT_NEAR(last.startTimeSeconds, 6.0, 0.6);
  EXPECT_NEAR(last.endTimeSeconds, 12.0, 0.6);
  for (std::size_t i = 1; i < result.segments.size(); ++i) {
    EXPECT_GE(result.segments[i].startTimeSeconds, result.segments[i - 1].endTimeSeconds);
  }
  ASSERT_TRUE(result.speakerDatabase.has_value());
  EXPECT_EQ(result.speakerDatabase->size(), 2u);
  ASSERT_TRUE(result.timings.has_value());
  EXPECT_GE(result.timings->postProcessingSeconds, 0.0);

  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), (std::pair<int64_t, int64_t>{1, 60}));  // 192000 / 3200 steps
}

TEST_F(OfflineDiarizerManagerTest, FileInputRemovesTemporarySamples) {
  const ::platform::testing::TempDir samplesDir("diar2");
  const fs::path tmp = samplesDir.path();
  setenv("TMPDIR", tmp.c_str(), 1);
  const std::vector<uint8_t> wav = AudioWAV::data(twoSpeakerRecording(3.0), 16000, false);
  const fs::path file = root_ / "meeting.wav";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                              static_cast<std::streamsize>(wav.size()));

  OfflineDiarizerManager manager(smallWindowConfig(), OfflineDiarizerModels::localFolderLoader());
  manager.prepareModels(root_);
  const DiarizationResult result = manager.process(file);
  EXPECT_FALSE(result.segments.empty());
  EXPECT_TRUE(fs::is_empty(tmp));

  std::ofstream(root_ / "broken.wav") << "not audio";
  EXPECT_ANY_THROW(manager.process(root_ / "broken.wav"));
  EXPECT_TRUE(fs::is_empty(tmp));
  unsetenv("TMPDIR");
}

TEST_F(OfflineDiarizerManagerTest, FailedFirstLoadPurgesAndRetriesOnce) {
  std::atomic<int> calls{0};
  bool purgedBeforeRetry = false;
  const auto local = OfflineDiarizerModels::localFolderLoader();
  const fs::path repo = root_ / Repo(Repo::diarizer).folderName();
  auto flaky = [&](const std::vector<std::string>& names, const fs::path& directory,
                   coreml::MLComputeUnits units) {
    if (calls++ == 0) throw std::runtime_error("corrupt compiled model");
    if (calls == 2) {
      // The retry finds the repository purged and fetches it again.
      purgedBeforeRetry = !fs::exists(repo);
      testing::writeOfflineDiarizerRepository(root_, kWindowSamples);
    }
    return local(names, directory, units);
  };
  OfflineDiarizerManager manager(smallWindowConfig(), flaky);
  manager.prepareModels(root_);
  EXPECT_TRUE(purgedBeforeRetry);
  EXPECT_TRUE(manager.models().has_value());

  const int before = calls;
  manager.prepareModels(root_);  // already prepared: nothing loads
  EXPECT_EQ(calls, before);

  OfflineDiarizerManager broken(smallWindowConfig(),
                                [](const std::vector<std::string>&, const fs::path&, coreml::MLComputeUnits)
                                    -> std::map<std::string, std::shared_ptr<coreml::MLModel>> {
                                  throw std::runtime_error("offline");
                                });
  EXPECT_THROW(broken.prepareModels(root_), std::runtime_error);
  EXPECT_FALSE(broken.models().has_value());
}

TEST_F(OfflineDiarizerManagerTest, InvalidConfigurationIsRefusedBeforeAnythingLoads) {
  OfflineDiarizerConfig config = smallWindowConfig();
  config.clustering.threshold = 2.5;
  std::atomic<int> calls{0};
  const auto local = OfflineDiarizerModels::localFolderLoader();
  OfflineDiarizerManager manager(config, [&](const std::vector<std::string>& names, const fs::path& directory,
                                             coreml::MLComputeUnits units) {
    ++calls;
    return local(names, directory, units);
  });
  // Forced reloads purge the cache first: not for a configuration that cannot run.
  for (const bool force : {false, true}) {
    try {
      manager.prepareModels(root_, std::nullopt, force);
      FAIL() << force;
    } catch (const OfflineDiarizationError& error) {
      EXPECT_EQ(error.errorCase(), OfflineDiarizationError::Case::invalidConfiguration);
    }
  }
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(manager.models().has_value());
  EXPECT_TRUE(fs::exists(root_ / Repo(Repo::diarizer).folderName()));
}

// The description of what prepare() threw; "" when it succeeded.
std::string preparationError(OfflineDiarizerManager& manager, const std::vector<float>& audio) {
  try {
    manager.prepare(audio);
  } catch (const platform::CancellationError&) {
    return "cancelled";
  } catch (const std::exception& error) {
    return platform::describe(error);
  }
  return "";
}

TEST_F(OfflineDiarizerManagerTest, FailingChildEndsPreparationWithItsOwnError) {
  const OfflineDiarizerModels good =
      OfflineDiarizerModels::load(root_, std::nullopt, OfflineDiarizerModels::localFolderLoader());
  const std::vector<float> audio = twoSpeakerRecording(20.0);

  // Embedding side fails (the PLDA step runs a model with other inputs): the error is the
  // model's own, not the cancellation that stops the segmentation thread.
  OfflineDiarizerModels noRho = good;
  noRho.pldaRhoModel = good.fbankModel;
  OfflineDiarizerManager embeddingFails(smallWindowConfig(), OfflineDiarizerModels::localFolderLoader());
  embeddingFails.initialize(noRho);
  EXPECT_EQ(preparationError(embeddingFails, audio), "Missing input feature 'audio'");

  // Segmentation side fails: the extractor's stream ends with that error.
  OfflineDiarizerModels badSegmentation = good;
  badSegmentation.segmentationModel = good.pldaRhoModel;
  OfflineDiarizerManager segmentationFails(smallWindowConfig(), OfflineDiarizerModels::localFolderLoader());
  segmentationFails.initialize(badSegmentation);
  EXPECT_EQ(preparationError(segmentationFails, audio), "Missing input feature 'embedding'");
}

TimedEmbedding timed(int64_t chunk, int64_t slot, std::vector<float> embedding) {
  TimedEmbedding e;
  e.chunkIndex = chunk;
  e.speakerIndex = slot;
  e.embedding256 = std::move(embedding);
  e.rho128 = std::vector<double>(4, 0.5);
  return e;
}

TEST(OfflineDiarizerClustering, TrainingRowsAndAssignmentTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<TimedEmbedding> rows = {timed(0, 0, {1, 0}), timed(0, 1, {nan, 0}),
                                            timed(1, 0, {0, 1}), timed(9, 0, {0, 1})};
  EXPECT_EQ(OfflineDiarizerManagerSteps::selectTrainingEmbeddings(rows),
            (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(OfflineDiarizerManagerSteps::selectTrainingEmbeddings({timed(0, 0, {nan})}),
            (std::vector<std::size_t>{0}));

  SegmentationOutput segmentation;
  segmentation.numChunks = 2;
  segmentation.numSpeakers = 2;
  // Chunk 9 is outside the segmentation; -2 and out-of-range centroids leave the entry alone.
  EXPECT_EQ(OfflineDiarizerManagerSteps::buildChunkAssignments(segmentation, rows, {1, -2, 5, 0}, 2),
            (std::vector<std::vector<int>>{{1, -2}, {-2, -2}}));

  // Best-score assignment: equal scores go to the lower centroid.
  EXPECT_EQ(OfflineDiarizerManagerSteps::assignEmbeddings({{1, 1}, {0, 1}}, {{1, 0}, {0, 1}}),
            (std::vector<int>{0, 1}));
  // All priors below the floor: centroids from the agglomerative labels, in label order.
  VBxOutput vbx;
  vbx.gamma = {{1.0}, {1.0}};
  vbx.pi = {1e-9};
  const auto centroids =
      OfflineDiarizerManagerSteps::computeCentroids({{2, 0}, {0, 4}}, vbx, {1, 0}).first;
  EXPECT_EQ(centroids, (std::vector<std::vector<double>>{{0, 4}, {2, 0}}));
}

TEST_F(OfflineDiarizerManagerTest, NonFiniteEmbeddingsNeverSpeakAndExportWritesEveryRow) {
  OfflineDiarizerConfig config = smallWindowConfig();
  config.exposeChunkEmbeddings = true;
  config.exportSettings.embeddingsPath = (root_ / "embeddings.json").string();
  OfflineDiarizerManager manager(config, OfflineDiarizerModels::localFolderLoader());
  manager.prepareModels(root_);

  PreparedDiarization prepared;
  prepared.segmentation.numChunks = 2;
  prepared.segmentation.numFrames = 20;
  prepared.segmentation.numSpeakers = 1;
  prepared.segmentation.frameDuration = 0.1;
  prepared.segmentation.chunkOffsets = {0.0, 2.0};
  prepared.segmentation.speakerWeights.assign(2, std::vector<std::vector<float>>(20, {1.0f}));
  std::vector<float> good(256, 0.1f), bad(256, 0.1f);
  bad[3] = std::numeric_limits<float>::infinity();
  prepared.timedEmbeddings = {timed(0, 0, good), timed(1, 0, bad)};
  prepared.timedEmbeddings[1].rho128 = std::vector<double>(4, 0.5);

  // The export refuses the infinite value rather than writing invalid JSON.
  EXPECT_THROW(manager.cluster(prepared), OfflineDiarizationError);

  prepared.timedEmbeddings[1].embedding256[3] = std::numeric_limits<float>::quiet_NaN();
  config.exportSettings.embeddingsPath.reset();
  OfflineDiarizerManager quiet(config, OfflineDiarizerModels::localFolderLoader());
  quiet.initialize(*manager.models());
  const DiarizationResult result = quiet.cluster(prepared);
  // Only chunk 0 (0 to 2 s) speaks; chunk 1's broken embedding gives no turn.
  ASSERT_EQ(result.segments.size(), 1u);
  EXPECT_FLOAT_EQ(result.segments[0].endTimeSeconds, 2.0f);
  ASSERT_TRUE(result.chunkEmbeddings.has_value());
  EXPECT_EQ((*result.chunkEmbeddings)[0].speakerId, "S1");
  EXPECT_EQ((*result.chunkEmbeddings)[1].speakerId, "");

  prepared.timedEmbeddings[1].embedding256 = good;
  manager.cluster(prepared);
  std::ifstream in(root_ / "embeddings.json");
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
  ASSERT_EQ(doc.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"chunkIndex", "speakerIndex", "startFrame", "endFrame",
                                            "startTime", "endTime", "embedding256", "rho128",
                                            "cluster"}));
  EXPECT_EQ(doc[1]["cluster"], 0);

  // A file that cannot be written fails with the file system's own error, unwrapped.
  config.exportSettings.embeddingsPath = (root_ / "missing" / "embeddings.json").string();
  OfflineDiarizerManager unwritable(config, OfflineDiarizerModels::localFolderLoader());
  unwritable.initialize(*manager.models());
  try {
    unwritable.cluster(prepared);
    ADD_FAILURE() << "export into a missing directory succeeded";
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "missing"));

  EXPECT_THROW(manager.cluster(PreparedDiarization{}), OfflineDiarizationError);
}

}  // namespace offline_diarizer_manager_test
}  // namespace
}  // namespace sonveil
