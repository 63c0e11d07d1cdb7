#include <random>

#include "platform/concurrency/cancellation.h"
#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/diarization/e2e/tests/sortformer_test_support.h"

namespace sonveil::sortformer_test {
namespace {
namespace sortformer_diarizer_test {

class SortformerLiveTest : public SortformerDiarizerFixture {};

std::vector<float> sample() { return conversation({{0, 1.6}, {1, 2.4}, {-1, 0.5}, {2, 1.3}, {0, 0.9}, {3, 1.5}}); }

TEST_F(SortformerLiveTest, StreamedInAnyPiecesThenFinalizedEqualsTheWholeBuffer) {
  const std::vector<float> audio = sample();
  auto whole = ready();
  const DiarizerTimelinePtr expected = whole->processComplete(audio, std::nullopt, std::nullopt, true, nullptr);
  ASSERT_GT(expected->numFinalizedFrames(), 80);
  ASSERT_EQ(expected->speakers().size(), 4u);

  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> piece(1, 9000);
    auto live = ready();
    for (std::size_t at = 0; at < audio.size();) {
      const std::size_t n = std::min(piece(random), audio.size() - at);
      if (random() % 2) {
        live->process(std::span(audio).subspan(at, n), std::nullopt);
      } else {
        live->addAudio(std::span(audio).subspan(at, n));
      }
      at += n;
    }
    live->finalizeSession();
    const DiarizerTimelinePtr got = live->timeline();
    EXPECT_EQ(got->finalizedPredictions(), expected->finalizedPredictions());
    EXPECT_EQ(got->numTentativeFrames(), 0);
    EXPECT_EQ(live->numFramesProcessed(), whole->numFramesProcessed());
    for (const auto& [slot, speaker] : expected->speakers()) {
      EXPECT_EQ(got->speakers().at(slot)->finalizedSegments(), speaker->finalizedSegments()) << slot;
    }
  }
}

TEST_F(SortformerLiveTest, FirstChunkFinalizeAndDroppedAudio) {
  LogCapture log("SortformerDiarizerPipeline");
  // A timeline configured for 8 speakers still gets the model's 4 slots.
  auto diarizer = ready(DiarizerTimelineConfig::defaults(8, 0.08f));
  EXPECT_EQ(diarizer->timeline()->speakerCapacity(), 4);
  EXPECT_DOUBLE_EQ(*diarizer->modelFrameHz(), 1.0 / static_cast<double>(0.08f));

  const std::vector<float> audio = tone(1, 1.2);
  EXPECT_FALSE(diarizer->process(std::span(audio).first(16679), std::nullopt));
  auto first = diarizer->process(std::span(audio).subspan(16679, 1), std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->chunkResult.startFrame, 0);
  EXPECT_EQ(first->chunkResult.finalizedFrameCount, 6);
  EXPECT_EQ(first->chunkResult.tentativeFrameCount, 7);
  EXPECT_NEAR(first->chunkResult.probability(1, 3, 4), 1.0f, 0.05f);
  EXPECT_NEAR(first->chunkResult.probability(0, 3, 4), 0.0f, 0.05f);
  EXPECT_FALSE(diarizer->process());
  EXPECT_EQ(diarizer->numFramesProcessed(), 6);

  // The end padding completes no further window: the 7 tentative frames become final.
  auto last = diarizer->finalizeSession();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->chunkResult.startFrame, 6);
  EXPECT_EQ(last->chunkResult.finalizedFrameCount, 7);
  EXPECT_EQ(last->chunkResult.finalizedPredictions, first->chunkResult.tentativePredictions);
  EXPECT_EQ(diarizer->numFramesProcessed(), 13);
  EXPECT_EQ(diarizer->timeline()->numFinalizedFrames(), 13);
  EXPECT_EQ(diarizer->timeline()->numTentativeFrames(), 0);
  EXPECT_FALSE(diarizer->finalizeSession());

  const std::string dropped = "Audio added after finalizeSession is ignored; call reset() to start a new session";
  diarizer->addAudio(audio);
  EXPECT_FALSE(diarizer->process(audio, std::nullopt));
  diarizer->addAudio(audio, 48000.0);
  EXPECT_EQ(log.count(dropped), 1u);
  EXPECT_EQ(diarizer->timeline()->numFinalizedFrames(), 13);

  diarizer->reset();
  EXPECT_EQ(diarizer->timeline()->numFrames(), 0);
  EXPECT_TRUE(diarizer->timeline()->speakers().empty());
  EXPECT_EQ(diarizer->numFramesProcessed(), 0);
  EXPECT_TRUE(diarizer->process(audio, std::nullopt));
  diarizer->finalizeSession();
  diarizer->addAudio(audio);
  EXPECT_EQ(log.count(dropped), 2u);
}

TEST_F(SortformerLiveTest, WithoutModel) {
  SortformerDiarizer diarizer(SortformerConfig::defaults(), DiarizerTimelineConfig::sortformerDefault());
  EXPECT_FALSE(diarizer.isAvailable());
  const std::vector<float> audio = tone(0, 1.5);
  EXPECT_NO_THROW(diarizer.addAudio(audio));  // buffered, discarded by the installation
  auto notInitialized = [](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const SortformerError& e) {
      EXPECT_EQ(e.errorCase(), SortformerError::Case::notInitialized);
      EXPECT_STREQ(e.what(), "Sortformer diarizer not initialized. Call initialize() first.");
    }
  };
  notInitialized([&] { diarizer.process(); });
  notInitialized([&] { diarizer.finalizeSession(); });
  notInitialized([&] { diarizer.processComplete(std::vector<float>{}, std::nullopt, std::nullopt, true, nullptr); });
  notInitialized([&] { diarizer.enrollSpeaker(audio, std::nullopt, "A", false); });

  diarizer.initialize(*models_);
  EXPECT_TRUE(diarizer.isAvailable());
  EXPECT_FALSE(diarizer.process());
  diarizer.cleanup();
  EXPECT_FALSE(diarizer.isAvailable());
  notInitialized([&] { diarizer.process(audio, std::nullopt); });
}

TEST_F(SortformerLiveTest, ACancelledCallDeliversItsCompletedWindowsAndARetryContinues) {
  const std::vector<float> audio = sample();
  auto reference = ready();
  reference->process(audio, std::nullopt);
  const DiarizerTimelinePtr expected = reference->timeline();
  ASSERT_GT(expected->numFinalizedFrames(), 5 * 6);

  auto diarizer = ready();
  const platform::CancellationToken token;
  diarizer->setWindowObserverForTesting([&](std::int64_t windows) {
    if (windows == 2) token.cancel();
  });
  EXPECT_THROW(diarizer->process(audio, std::nullopt, token), platform::CancellationError);
  const DiarizerTimelinePtr timeline = diarizer->timeline();
  EXPECT_EQ(timeline->numFinalizedFrames(), 12);
  EXPECT_EQ(timeline->numTentativeFrames(), 7);
  EXPECT_EQ(diarizer->numFramesProcessed(), 12);
  const std::vector<float> head = expected->finalizedPredictions();
  EXPECT_EQ(timeline->finalizedPredictions(), std::vector<float>(head.begin(), head.begin() + 12 * 4));

  diarizer->process(platform::CancellationToken());
  EXPECT_EQ(timeline->finalizedPredictions(), expected->finalizedPredictions());
  EXPECT_EQ(timeline->tentativePredictions(), expected->tentativePredictions());
  EXPECT_EQ(diarizer->numFramesProcessed(), reference->numFramesProcessed());
  EXPECT_EQ(diarizer->state().spkcache, reference->state().spkcache);
  EXPECT_EQ(diarizer->state().fifo, reference->state().fifo);

  // Cancelled while finalizing: the input stays closed, a retry finishes the session.
  diarizer->reset();
  reference->reset();
  diarizer->addAudio(audio);
  reference->addAudio(audio);
  reference->finalizeSession();
  const platform::CancellationToken second;
  diarizer->setWindowObserverForTesting([&](std::int64_t windows) {
    if (windows == 3) second.cancel();
  });
  EXPECT_THROW(diarizer->finalizeSession(second), platform::CancellationError);
  EXPECT_EQ(diarizer->timeline()->numFinalizedFrames(), 18);
  diarizer->setWindowObserverForTesting(nullptr);
  diarizer->finalizeSession();
  EXPECT_EQ(diarizer->timeline()->finalizedPredictions(), reference->timeline()->finalizedPredictions());
  EXPECT_EQ(diarizer->numFramesProcessed(), reference->numFramesProcessed());
}

TEST_F(SortformerLiveTest, AGeometryMismatchIsLoggedAndProcessingRuns) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> metadata;
    bool logged;
  };
  const std::vector<Case> cases{
      {"same sizes",
       {{"chunk_len", "6"}, {"chunk_left_context", "1"}, {"chunk_right_context", "7"}, {"fifo_len", "40"},
        {"spkcache_len", "188"}},
       false},
      {"no sizes", {}, false},
      {"other right context",
       {{"chunk_len", "6"}, {"chunk_left_context", "1"}, {"chunk_right_context", "6"}, {"fifo_len", "40"},
        {"spkcache_len", "188"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SortformerModelSpec spec = testing::sortformerToneSpec();
    spec.metadata = c.metadata;
    const fs::path path = dir_ / (std::string(c.name) + ".mlmodelc");
    testing::writeSortformerModel(path, spec);
    LogCapture log("SortformerDiarizerPipeline");
    SortformerDiarizer diarizer(SortformerConfig::defaults(), DiarizerTimelineConfig::sortformerDefault());
    diarizer.initialize(path, coreml::MLComputeUnits::cpuOnly);
    const std::size_t expected = c.logged ? 1 : 0;
    EXPECT_EQ(log.count("Sortformer config mismatch"), expected);
    if (c.logged) {
      EXPECT_EQ(log.count("diarizer(chunkLen=6, leftCtx=1, rightCtx=7, fifoLen=40, spkcacheLen=188) vs "
                          "model(chunkLen=6, leftCtx=1, rightCtx=6, fifoLen=40, spkcacheLen=188)."),
                1u);
    }
    EXPECT_EQ(log.count("Sortformer initialized in "), 1u);
    EXPECT_TRUE(diarizer.process(tone(2, 1.2), std::nullopt));
  }
}

}  // namespace sortformer_diarizer_test
}  // namespace
}  // namespace sonveil::sortformer_test
