#include "sonveil/diarization/online/diarizer_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "diarizer_fixture.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/online/chunked_diarization_adapter.h"
#include "online_test_support.h"
#include "sonveil/diarization/online/speaker_utilities.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace chunked_diarizer_test {

using testing::addTone;
using testing::frameSample;
using testing::ToneModels;

struct Seg {
  std::string speaker;
  double start, end;
};

std::vector<Seg> simple(const DiarizationResult& result) {
  std::vector<Seg> out;
  for (const auto& s : result.segments) out.push_back({s.speakerId, s.startTimeSeconds, s.endTimeSeconds});
  return out;
}

void expectSegments(const DiarizationResult& result, const std::vector<Seg>& expected, double tolerance) {
  const auto actual = simple(result);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].speaker, expected[i].speaker);
    EXPECT_NEAR(actual[i].start, expected[i].start, tolerance);
    EXPECT_NEAR(actual[i].end, expected[i].end, tolerance);
  }
}

std::unique_ptr<DiarizerManager> loadedManager(DiarizerConfig config = {}) {
  auto manager = std::make_unique<DiarizerManager>(config);
  manager->initialize(ToneModels::shared().load());
  return manager;
}

// 25 s: A 0-6 s, B 6-13 s, A 13-18.5 s, B 18.5-25 s.
std::vector<float> conversation() {
  std::vector<float> audio;
  addTone(audio, 0, 0, 6 * 16000);
  addTone(audio, 1, 6 * 16000, 13 * 16000);
  addTone(audio, 0, 13 * 16000, 296000);
  addTone(audio, 1, 296000, 25 * 16000);
  return audio;
}

TEST(ChunkedDiarizer, TwoVoicesAcrossChunksAndCalls) {
  const auto holder = loadedManager();
  DiarizerManager& manager = *holder;
  std::vector<double> progress;
  const auto audio = conversation();
  const DiarizationResult first =
      manager.performCompleteDiarization(audio, 16000, 0, [&](double p) { progress.push_back(p); });
  EXPECT_EQ(progress, (std::vector<double>{0.4, 0.8, 1.0, 1.0}));
  // Each chunk's segmentation sees 589 frames (9.94 s); the last chunk is 5 s of audio.
  const double frame = DiarizerManager::frameStep;
  expectSegments(first,
                 {{"1", 0, 6}, {"2", 6, 589 * frame}, {"2", 10, 13}, {"1", 13, 18.5}, {"2", 18.5, 10 + 589 * frame},
                  {"2", 20, 25}},
                 frame);
  EXPECT_EQ(manager.speakerManager.speakerCount(), 2u);
  EXPECT_FALSE(first.speakerDatabase.has_value());
  EXPECT_FALSE(first.timings.has_value());

  // The same voices later in the stream keep their ids.
  const DiarizationResult second = manager.performCompleteDiarization(audio, 16000, 100);
  ASSERT_EQ(second.segments.size(), first.segments.size());
  for (std::size_t i = 0; i < first.segments.size(); ++i) {
    EXPECT_EQ(second.segments[i].speakerId, first.segments[i].speakerId);
    EXPECT_NEAR(second.segments[i].startTimeSeconds, first.segments[i].startTimeSeconds + 100, 1e-3);
  }
  EXPECT_EQ(manager.speakerManager.speakerCount(), 2u);
}

TEST(ChunkedDiarizer, KnownSpeakersAndDebugMode) {
  DiarizerConfig config;
  config.debugMode = true;
  const auto holder = loadedManager(config);
  DiarizerManager& manager = *holder;
  std::vector<float> a, b;
  addTone(a, 0, 0, 160000);
  addTone(b, 1, 0, 160000);
  const auto voiceA = manager.extractSpeakerEmbedding(a);
  EXPECT_LT(SpeakerUtilities::cosineDistance(voiceA, testing::toneVoiceDirection(0)), 1e-4);
  manager.initializeKnownSpeakers({Speaker("alice", "Alice", voiceA, 5), Speaker("bob", "Bob", manager.extractSpeakerEmbedding(b), 5)});

  const DiarizationResult result = manager.performCompleteDiarization(conversation());
  std::set<std::string> ids;
  for (const auto& segment : result.segments) ids.insert(segment.speakerId);
  EXPECT_EQ(ids, (std::set<std::string>{"alice", "bob"}));
  EXPECT_EQ(result.segments.front().speakerId, "alice");
  ASSERT_TRUE(result.speakerDatabase.has_value());
  EXPECT_EQ(result.speakerDatabase->size(), 2u);
  EXPECT_TRUE(result.speakerDatabase->count("bob"));
  ASSERT_TRUE(result.timings.has_value());
  EXPECT_GT(result.timings->segmentationSeconds, 0);
  EXPECT_DOUBLE_EQ(result.timings->totalInferenceSeconds, result.timings->segmentationSeconds +
                                                              result.timings->embeddingExtractionSeconds +
                                                              result.timings->speakerClusteringSeconds);
}

TEST(ChunkedDiarizer, RunsShorterThanASecondAreDropped) {
  // A: frames 0-99 and a 59-frame run 200-258; B: frames 300-399 and a 60-frame run 500-559.
  std::vector<float> audio(160000, 0.0f);
  addTone(audio, 0, frameSample(0), frameSample(100));
  addTone(audio, 0, frameSample(200), frameSample(259));
  addTone(audio, 1, frameSample(300), frameSample(400));
  addTone(audio, 1, frameSample(500), frameSample(560));
  const auto holder = loadedManager();
  DiarizerManager& manager = *holder;
  const double step = DiarizerManager::frameStep;
  expectSegments(manager.performCompleteDiarization(audio),
                 {{"1", 0, 100 * step}, {"2", 300 * step, 400 * step}, {"2", 500 * step, 560 * step}}, 1e-5);
}

TEST(ChunkedDiarizer, OverlapLeavesTheMasksButCountsAsActivity) {
  // A over frames 0-199, B over 100-299: frames 100-199 hold both.
  std::vector<float> audio(160000, 0.0f);
  addTone(audio, 0, frameSample(0), frameSample(200));
  addTone(audio, 1, frameSample(100), frameSample(300));
  const auto holder = loadedManager();
  DiarizerManager& manager = *holder;
  const DiarizationResult result = manager.performCompleteDiarization(audio);
  const double step = DiarizerManager::frameStep;
  expectSegments(result, {{"1", 0, 200 * step}, {"2", 100 * step, 300 * step}}, 1e-5);
  for (const auto& segment : result.segments) {
    // Embedded from frames of one voice only: the pure direction.
    const int voice = segment.speakerId == "1" ? 0 : 1;
    EXPECT_LT(SpeakerUtilities::cosineDistance(segment.embedding, testing::toneVoiceDirection(voice)), 1e-4);
    // Activity (200 frames, overlap included) over the run's 200 frames, times the embedding's
    // norm / 10: 100 masked frames of energy 0.09 give 9.
    EXPECT_NEAR(segment.qualityScore, 200.0 / 200.0 * 0.9, 1e-4);
  }
}

TEST(ChunkedDiarizer, OtherSampleRatesAreResampled) {
  std::vector<float> audio;
  const double hz = testing::kVoiceAHz;
  for (int n = 0; n < 5 * 8000; ++n) audio.push_back(0.3f * static_cast<float>(std::sin(2 * M_PI * hz * n / 8000.0)));
  const auto holder = loadedManager();
  DiarizerManager& manager = *holder;
  expectSegments(manager.performCompleteDiarization(audio, 8000, 2.0), {{"1", 2, 7}}, 2 * DiarizerManager::frameStep);
}

TEST(ChunkedDiarizer, RefusedConfigurations) {
  struct Case {
    float duration, overlap;
    std::string message;
  };
  const float nan = std::nanf("");
  const std::vector<Case> cases = {
      {15, 0, "Chunk duration 15.0 s rounds to more than the segmentation model's 10 s"},
      {10.5f, 0, "Chunk duration 10.5 s rounds to more than the segmentation model's 10 s"},
      {10, 10, "Chunk duration 10.0 s and overlap 10.0 s leave no step between chunks"},
      {0.4f, 0, "Chunk duration 0.4 s and overlap 0.0 s leave no step between chunks"},
      {0.4f, -2, "Chunk duration 0.4 s rounds to less than 1 s"},
      {-3, -5, "Chunk duration -3.0 s rounds to less than 1 s"},
      {nan, 0, "Chunk duration nan s and overlap 0.0 s must be finite"},
      {10, INFINITY, "Chunk duration 10.0 s and overlap inf s must be finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DiarizerConfig config;
    config.chunkDuration = c.duration;
    config.chunkOverlap = c.overlap;
    const auto holder = loadedManager(config);
  DiarizerManager& manager = *holder;
    bool progressed = false;
    try {
      manager.performCompleteDiarization(conversation(), 16000, 0, [&](double) { progressed = true; });
      ADD_FAILURE() << "accepted";
    } catch (const DiarizerError& error) {
      EXPECT_EQ(error.description(), "Processing failed: " + c.message);
    }
    EXPECT_FALSE(progressed);
    EXPECT_EQ(manager.speakerManager.speakerCount(), 0u);
  }
  // 10.4 s with an overlap of 2.4 s: 10 s chunks every 8 s.
  DiarizerConfig config;
  config.chunkDuration = 10.4f;
  config.chunkOverlap = 2.4f;
  const auto holder = loadedManager(config);
  DiarizerManager& manager = *holder;
  std::vector<double> progress;
  manager.performCompleteDiarization(std::vector<float>(20 * 16000, 0.0f), 16000, 0, [&](double p) { progress.push_back(p); });
  EXPECT_EQ(progress, (std::vector<double>{0.4, 0.8, 1.0, 1.0}));
}

// The adapter checks the chunking when it is made, before a model is looked for: with a folder
// that holds none, a bad setting is the setting's error, a good one loads nothing yet.
TEST(ChunkedDiarizer, TheAdapterRefusesBadChunkingBeforeAnyModel) {
  platform::testing::TempDir empty("chunked-no-models");
  const SpeakerDiarizerConfig where{.modelDirectory = empty.path()};
  auto with = [](float duration, float overlap) {
    DiarizerConfig config;
    config.chunkDuration = duration;
    config.chunkOverlap = overlap;
    return config;
  };
  const std::vector<std::pair<DiarizerConfig, std::string>> refused{
      {with(std::nanf(""), 0), "Chunk duration nan s and overlap 0.0 s must be finite"},
      {with(10.5f, 0), "Chunk duration 10.5 s rounds to more than the segmentation model's 10 s"},
      {with(10, 10), "Chunk duration 10.0 s and overlap 10.0 s leave no step between chunks"},
      {with(0.4f, -2), "Chunk duration 0.4 s rounds to less than 1 s"},
  };
  for (const auto& [config, message] : refused) {
    SCOPED_TRACE(message);
    try {
      ChunkedDiarizationAdapter adapter(where, config);
      ADD_FAILURE() << "accepted";
    } catch (const DiarizerError& error) {
      EXPECT_EQ(error.description(), "Processing failed: " + message);
    }
    EXPECT_THROW(DiarizerManager(config).validate(), DiarizerError);
  }
  // What the chunking takes: the default, 10.4 s with 2.4 s, an overlap past the chunk.
  for (const DiarizerConfig& config : {DiarizerConfig::defaultConfig(), with(10.4f, 2.4f), with(5, 7)}) {
    ChunkedDiarizationAdapter adapter(where, config);
    EXPECT_FALSE(adapter.isReady());
    EXPECT_ANY_THROW(adapter.initialize());
  }
}

TEST(ChunkedDiarizer, OverlapLongerThanTheChunkProcessesNothing) {
  // 5 s chunks overlapping by 7 s (7.4 rounds down) step back 2 s: no chunk, no segment, no
  // speaker; only the final progress call.
  for (const float overlap : {7.0f, 7.4f}) {
    SCOPED_TRACE(overlap);
    DiarizerConfig config;
    config.chunkDuration = 5;
    config.chunkOverlap = overlap;
    config.debugMode = true;
    const auto holder = loadedManager(config);
    DiarizerManager& manager = *holder;
    std::vector<double> progress;
    const DiarizationResult result =
        manager.performCompleteDiarization(conversation(), 16000, 0, [&](double p) { progress.push_back(p); });
    EXPECT_TRUE(result.segments.empty());
    EXPECT_EQ(progress, std::vector<double>{1.0});
    EXPECT_EQ(manager.speakerManager.speakerCount(), 0u);
    ASSERT_TRUE(result.timings.has_value());
    EXPECT_EQ(result.timings->segmentationSeconds, 0);
  }
}

TEST(ChunkedDiarizer, Lifecycle) {
  DiarizerManager manager;
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(manager.speakerManager.speakerThreshold, 0.7f * 1.2f);
  EXPECT_EQ(manager.speakerManager.embeddingThreshold, 0.7f * 0.8f);
  EXPECT_THROW(manager.performCompleteDiarization(conversation()), DiarizerError);
  EXPECT_THROW(manager.extractSpeakerEmbedding(conversation()), DiarizerError);
  manager.initialize(ToneModels::shared().load());
  EXPECT_TRUE(manager.isAvailable());
  std::vector<double> progress;
  EXPECT_TRUE(manager.performCompleteDiarization({}, 16000, 0, [&](double p) { progress.push_back(p); }).segments.empty());
  EXPECT_EQ(progress, std::vector<double>{1.0});
  manager.performCompleteDiarization(conversation());
  manager.cleanup();
  try {
    manager.performCompleteDiarization(conversation());
    ADD_FAILURE() << "diarized without models";
  } catch (const DiarizerError& error) {
    EXPECT_EQ(error.errorCase(), DiarizerError::Case::notInitialized);
  }
  EXPECT_EQ(manager.speakerManager.speakerCount(), 2u) << "the database outlives the models";

  // A segmentation model that does not declare its output shape.
  testing::TempDir dir;
  testing::writeToneSegmentationModel(dir / "undeclared.mlmodelc", 7, false);
  DiarizerManager other;
  other.initialize(DiarizerModels::load(dir / "undeclared.mlmodelc", ToneModels::shared().embedding));
  try {
    other.extractSpeakerEmbedding(conversation());
    ADD_FAILURE() << "no frame count";
  } catch (const DiarizerError& error) {
    EXPECT_EQ(error.description(), "Processing failed: Cannot determine segmentation frame count from model output shape");
  }
}

}  // namespace chunked_diarizer_test
}  // namespace
}  // namespace sonveil
