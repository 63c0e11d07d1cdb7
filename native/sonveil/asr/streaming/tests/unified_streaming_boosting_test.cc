#include <gtest/gtest.h>

#include "unified_boosting_support.h"

namespace sonveil {
namespace {
namespace unified_streaming_boosting_test {

using testing::FrameToken;
using State = StreamingUnifiedAsrManager::BufferState;

TokenTiming timing(const std::string& token, double start, double end) { return {token, 1, start, end, 1}; }

TEST(UnifiedStreamingSegments, CutPoints) {
  using T = std::vector<TokenTiming>;
  auto cut = [](const T& timings, bool force) { return StreamingUnifiedAsrManager::vocabSegmentCut(timings, force); };
  const T words{timing(" we", 0, 1), timing(" kal", 1, 2), timing("lo", 2, 3), timing(" way", 3, 4), timing("s", 4, 5)};
  EXPECT_EQ(cut({}, true), std::nullopt);
  EXPECT_EQ(cut(words, true), 5u);
  EXPECT_EQ(cut(words, false), 3u);
  // One waiting word, or none that starts one: no cut while streaming.
  EXPECT_EQ(cut({timing(" kal", 0, 1), timing("lo", 1, 2)}, false), std::nullopt);
  EXPECT_EQ(cut({timing("lo", 0, 1), timing("s", 1, 2)}, false), std::nullopt);
  EXPECT_EQ(cut({timing("lo", 0, 1)}, true), 1u);

  const auto local = StreamingUnifiedAsrManager::segmentLocalTimings(
      {timing(" a", 1.5, 2.5), timing(" b", 2.0, 1.0), timing(" c", 3.0, 3.5)}, 2.0);
  EXPECT_EQ(local, (T{timing(" b", 0.0, 0.0), timing(" c", 1.0, 1.5)}));
  EXPECT_TRUE(StreamingUnifiedAsrManager::segmentLocalTimings({}, 1.0).empty());
}

class UnifiedStreamingBoosting : public testing::UnifiedBoostingTest {
 protected:
  UnifiedStreamingBoosting() {
    testing::writeUnifiedStreamingFolder(root_.path() / "unified", UnifiedConfig::latency2080ms(),
                                         {.pieces = wordPieces()});
  }

  std::shared_ptr<StreamingUnifiedAsrManager> loadedEngine() const {
    auto engine = std::make_shared<StreamingUnifiedAsrManager>();
    engine->loadModels(root_.path() / "unified");
    return engine;
  }

  // 10 s with the sentence; the CTC models hear "Calloway" where "kallo way" was said.
  std::vector<float> shortStream() const { return audio(125, sentence(), {{25, "Calloway"}}); }
};

TEST_F(UnifiedStreamingBoosting, UnderFifteenSecondsOnlyFinishRescores) {
  auto engine = loadedEngine();
  engine->configureVocabularyBoosting(vocabulary("Calloway"), ctcModels());
  testing::feed(*engine, shortStream(), {16000});
  EXPECT_EQ(engine->getPartialTranscript(), "we kallo way today");
  EXPECT_EQ(engine->finish(), "we Calloway today");
  // The timings describe what was decoded.
  EXPECT_EQ(engine->consumeTokenTimings().size(), 5u);

  // Boosting mode survives a reset, and a clean-up with a new load.
  engine->reset();
  EXPECT_EQ(engine->getPartialTranscript(), "");
  testing::feed(*engine, shortStream(), {32000});
  EXPECT_EQ(engine->finish(), "we Calloway today");
  engine->cleanup();
  engine->loadModels(root_.path() / "unified");
  testing::feed(*engine, shortStream(), {32000});
  EXPECT_EQ(engine->finish(), "we Calloway today");
}

TEST_F(UnifiedStreamingBoosting, SegmentsWhileStreaming) {
  auto engine = loadedEngine();
  engine->configureVocabularyBoosting(vocabulary("Calloway"), ctcModels());
  // 20 s: the sentence with "today" at 4.8 s (its pre-roll clear of the term), then "we" at 16 s.
  std::vector<FrameToken> script = sentence();
  script.back().frame = 60;
  script.push_back({200, 0});
  std::vector<State> afterSegment;
  testing::feed(*engine, audio(250, script, {{25, "Calloway"}}), {16000}, [&] {
    const State state = engine->stream().bufferState();
    if (state.vocabAudioGlobalStart > 0 && afterSegment.empty()) afterSegment.push_back(state);
  });
  // The finished words went as one segment; the last word waits with 1 s of audio before it.
  ASSERT_EQ(afterSegment.size(), 1u);
  EXPECT_EQ(afterSegment[0].vocabAudioGlobalStart, 60800);  // (4.8 s - 1 s) × 16 kHz
  EXPECT_EQ(engine->getPartialTranscript(), "we Calloway today we");
  EXPECT_EQ(engine->finish(), "we Calloway today we");
}

TEST_F(UnifiedStreamingBoosting, WithoutWaitingTokensAtMostOneWindowOfAudio) {
  auto engine = loadedEngine();
  engine->configureVocabularyBoosting(vocabulary("Calloway"), ctcModels());
  int64_t largest = 0;
  testing::feed(*engine, audio(300, {}, {}), {20000}, [&] {
    largest = std::max(largest, engine->stream().bufferState().vocabAudioCount);
  });
  EXPECT_EQ(largest, 122880);
  EXPECT_EQ(engine->finish(), "");
}

TEST_F(UnifiedStreamingBoosting, ConfiguringMidStreamCommitsThePlainTranscript) {
  auto engine = loadedEngine();
  // The sentence twice, "Calloway" heard in both; boosting comes on at 8 s, between them.
  std::vector<FrameToken> script = sentence();
  for (const FrameToken& token : sentence(130)) script.push_back(token);
  const auto samples = audio(250, script, {{25, "Calloway"}, {155, "Calloway"}});
  const auto configuredAt = static_cast<std::ptrdiff_t>(100 * 1280);
  engine->appendAudio(testing::bufferOf({samples.begin(), samples.begin() + configuredAt}));
  engine->processBufferedAudio();
  EXPECT_EQ(engine->getPartialTranscript(), "we kallo way today");

  engine->configureVocabularyBoosting(vocabulary("Calloway"), ctcModels());
  const State state = engine->stream().bufferState();
  EXPECT_EQ(state.vocabAudioGlobalStart, configuredAt);
  EXPECT_EQ(state.vocabAudioCount, 0);
  EXPECT_EQ(engine->getPartialTranscript(), "we kallo way today");
  engine->appendAudio(testing::bufferOf({samples.begin() + configuredAt, samples.end()}));
  EXPECT_EQ(engine->stream().bufferState().vocabAudioCount, 150 * 1280);
  // The committed plain text stays as it was; the rescored segment keeps its word boundary.
  EXPECT_EQ(engine->finish(), "we kallo way today we Calloway today");
}

TEST_F(UnifiedStreamingBoosting, CallbacksForChangedSegmentsOnly) {
  auto callbacksWith = [&](const std::string& term) {
    auto engine = loadedEngine();
    engine->configureVocabularyBoosting(vocabulary(term), ctcModels());
    std::vector<std::string> partials;
    engine->setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
    testing::feed(*engine, shortStream(), {16000});
    engine->finish();
    return partials;
  };
  const auto unchanged = callbacksWith("Zebra");
  const auto changed = callbacksWith("Calloway");
  ASSERT_FALSE(unchanged.empty());
  EXPECT_EQ(unchanged.back(), "we kallo way today");
  EXPECT_EQ(changed.size(), unchanged.size() + 1);
  EXPECT_EQ(changed.back(), "we Calloway today");
}

}  // namespace unified_streaming_boosting_test
}  // namespace
}  // namespace sonveil
