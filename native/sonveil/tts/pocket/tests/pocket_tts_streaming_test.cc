#include "sonveil/tts/pocket/pocket_tts_streaming.h"

#include <gtest/gtest.h>

#include "sonveil/tts/pocket/pocket_tts_frames.h"
#include "pocket_synthesis_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_streaming_test {

namespace S = PocketTtsSynthesizer;
using testing::PocketSynthesisFixture;
using testing::snapshotVoice;
constexpr auto kEnglish = PocketTtsLanguage::english;

std::string processingFailure(const std::function<void()>& f) {
  return testing::pocketFailure(f);
}

// Sample 32 of a fixture frame is the Mimi decoder's call count (from 100), 33 the second
// state's (+2 per call); samples 0-31 are the latent.
float count0(const S::AudioFrame& f) { return f.samples[32]; }
float count1(const S::AudioFrame& f) { return f.samples[33]; }

std::vector<S::AudioFrame> stream(const std::shared_ptr<PocketTtsModelStore>& store, const std::string& text,
                                  std::optional<uint64_t> seed = 1, float temperature = 0.7f, int maxTokens = 512,
                                  const PocketTtsVoiceData* voice = nullptr) {
  return S::withModelStore(store, [&] {
    S::FrameStream s = voice ? S::synthesizeStreaming(text, *voice, temperature, seed, maxTokens, kEnglish)
                             : S::synthesizeStreaming(text, "nora", temperature, seed, maxTokens, kEnglish);
    return s.collect();
  });
}

TEST(PocketFrameLoopTest, EndOfSpeechAndFramesAfterIt) {
  // The voice ends at position 4 and both texts have 11 tokens, so step k sees position 15 + k;
  // with eosPosition 24 the logit is exactly -4.0 at step 9 (no end) and -3.99 at step 10.
  PocketSynthesisFixture fixture({.eosPosition = 24});
  ASSERT_EQ(fixture.textTokens("a b c d e"), 11);
  ASSERT_EQ(fixture.textTokens("abcdefghi"), 11);
  const auto longText = stream(fixture.store(), "a b c d e");
  EXPECT_EQ(longText.size(), 13u) << "end at step 10, then framesAfterEos 1 + 2";
  const auto shortText = stream(fixture.store(), "abcdefghi");
  EXPECT_EQ(shortText.size(), 15u) << "short text: framesAfterEos 3 + 2";
  for (size_t i = 0; i < shortText.size(); ++i) {
    EXPECT_EQ(shortText[i].frameIndex, static_cast<int>(i));
    EXPECT_EQ(shortText[i].samples.size(), 1920u);
  }
}

TEST(PocketFrameLoopTest, CacheRoomAsTheFrameLimit) {
  // Position 472 leaves 40 frames; with stop distance 3 an end at step 38 comes too late.
  PocketSynthesisFixture fixture;
  const auto store = fixture.store();
  const auto constants = store->constants();
  struct Row {
    double eosPosition;
    std::optional<int> eosStep;
    bool fails;
  };
  for (const Row& r : {Row{509, 38, true}, Row{508, 37, false}, Row{1e6, std::nullopt, true}}) {
    const auto file = fixture.languageRoot() / ("flowlm_" + std::to_string(static_cast<int>(r.eosPosition)) + ".mlmodelc");
    testing::writeFlowlmStep(file, 6, r.eosPosition);
    const auto model = coreml::MLModel::load(file);
    auto cache = S::kvCacheStateFromSnapshot(*snapshotVoice(472).cacheSnapshot, 6, false);
    const int limit = S::frameLimit(472, "one two three four five");
    ASSERT_EQ(limit, 40);
    auto sequence = S::createNaNSequence();
    const auto bos = S::createBosEmbedding(constants->bosEmbedding);
    int frames = 0;
    const auto eos = S::runChunkLoop(
        limit, 3, platform::CancellationToken(),
        [&](int) { return S::runFlowLMStep(sequence, bos, cache, *model, store->flowLMStepLayerKeys()).eosLogit; },
        [&](int) { ++frames; }, [](int) {});
    EXPECT_EQ(eos, r.eosStep);
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(processingFailure([&] { S::validateGenerationCompleted(limit, 472, eos, 3); }),
              r.fails ? "PocketTTS generation exhausted the KV cache before completing the text: conditioning ended at "
                        "position 472, capacity 512"
                      : "no error")
        << r.eosPosition;
  }
  // The text's own estimate as the limit: no end of speech is no failure.
  EXPECT_EQ(processingFailure([] { S::validateGenerationCompleted(60, 200, std::nullopt, 3); }), "no error");
  EXPECT_EQ(processingFailure([] { S::validateGenerationCompleted(0, 530, std::nullopt, 3); }),
            "PocketTTS generation exhausted the KV cache before completing the text: conditioning ended at position 530, "
            "capacity 512");
}

TEST(PocketStreamingTest, FramesChunksAndMimiState) {
  PocketSynthesisFixture fixture;
  // Two chunks (the token budget of 10 keeps the sentences apart), five frames each.
  const auto frames = stream(fixture.store(), "Aa bb. Cc dd.", 1, 0.7f, 10);
  ASSERT_EQ(frames.size(), 10u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].chunkIndex, static_cast<int>(i / 5));
    EXPECT_EQ(frames[i].frameIndex, static_cast<int>(i % 5));
    EXPECT_EQ(frames[i].chunkCount, 2);
    EXPECT_FALSE(frames[i].utteranceIndex);
    // The decoder state runs on across frames and chunks, from the initial-state file.
    EXPECT_EQ(count0(frames[i]), static_cast<float>(testing::kMimiInitialCount + 1 + i));
    EXPECT_EQ(count1(frames[i]), static_cast<float>(2 * (i + 1))) << "no init file: zeros";
  }
  const auto state = S::loadMimiInitialState(fixture.languageRoot(), fixture.store()->mimiDecoderKeys());
  EXPECT_EQ(state.at("attn0_offset")->value(0), testing::kMimiInitialCount);
  EXPECT_EQ(state.at("conv0_prev")->toFloatVector(), std::vector<float>(64, 0.0f)) << "a wrongly sized file is ignored";
}

TEST(PocketStreamingTest, DeterminismFollowsTheSeed) {
  PocketSynthesisFixture fixture;
  auto samples = [](const std::vector<S::AudioFrame>& frames) {
    std::vector<float> out;
    for (const auto& f : frames) out.insert(out.end(), f.samples.begin(), f.samples.end());
    return out;
  };
  const auto a = samples(stream(fixture.store(), "Hello there.", 42));
  EXPECT_EQ(a, samples(stream(fixture.store(), "Hello there.", 42)));
  EXPECT_NE(a, samples(stream(fixture.store(), "Hello there.", 43)));
  EXPECT_NE(samples(stream(fixture.store(), "Hello there.", std::nullopt)),
            samples(stream(fixture.store(), "Hello there.", std::nullopt)));
  // At temperature 0 the seed does not matter.
  EXPECT_EQ(samples(stream(fixture.store(), "Hello there.", 1, 0.0f)), samples(stream(fixture.store(), "Hello there.", 2, 0.0f)));
}

TEST(PocketStreamingTest, StoppingEndsGeneration) {
  PocketSynthesisFixture fixture({.eosPosition = 1e6});
  S::withModelStore(fixture.store(), [&] {
    S::FrameStream s = S::synthesizeStreaming("a b c d e f g", "nora", 0.7f, 1, 512, kEnglish);  // 112 frames
    ASSERT_TRUE(s.next());
    ASSERT_TRUE(s.next());
    s.cancel();
    size_t rest = 0;
    float lastCount = 0;
    while (auto f = s.next()) {
      ++rest;
      lastCount = count0(*f);
    }
    EXPECT_LT(rest, 50u) << "generation stopped after the frame in progress, without failure";
    if (rest > 0) {
      EXPECT_EQ(lastCount, static_cast<float>(testing::kMimiInitialCount + 2 + rest)) << "every decode was yielded";
    }
    // Dropping a stream stops it too.
    S::FrameStream dropped = S::synthesizeStreaming("a b c d e f g", "nora", 0.7f, 1, 512, kEnglish);
    ASSERT_TRUE(dropped.next());
  });
}

TEST(PocketStreamingTest, FailuresBeforeAndDuringTheStream) {
  PocketSynthesisFixture fixture({.eosPosition = 1e6});
  EXPECT_EQ(processingFailure([&] { S::synthesizeStreaming("hi", "nora", 0.7f, 1, 512, kEnglish); }),
            "PocketTtsSynthesizer requires a model store context.");
  const auto voice = snapshotVoice(500);
  S::withModelStore(fixture.store(), [&] {
    EXPECT_EQ(processingFailure([&] { S::synthesizeStreaming("hi", snapshotVoice(511), 0.7f, 1, 512, kEnglish); }),
              "PocketTTS voice conditioning uses 511 of 512 cache positions, leaving too little room for generation");
    EXPECT_EQ(processingFailure([&] { S::synthesizeStreaming("hi", voice, 0.7f, 1, 0, kEnglish); }),
              "PocketTTS maxTokensPerChunk must be greater than zero");
    // Position 504 after "hi" leaves 8 frames; speech never ends, so the stream fails after them.
    S::FrameStream s = S::synthesizeStreaming("hi", voice, 0.7f, 1, 512, kEnglish);
    int frames = 0;
    EXPECT_EQ(processingFailure([&] {
                while (s.next()) ++frames;
              }),
              "PocketTTS generation exhausted the KV cache before completing the text: conditioning ended at position 504, "
              "capacity 512");
    EXPECT_EQ(frames, 8);
  });
}

TEST(PocketBatchTest, JoinsTheFramesOfTheStream) {
  PocketSynthesisFixture fixture;
  const auto store = fixture.store();
  const auto frames = stream(store, "Aa bb. Cc dd.", 9, 0.7f, 10);
  std::vector<float> joined;
  for (const auto& f : frames) joined.insert(joined.end(), f.samples.begin(), f.samples.end());
  S::withModelStore(store, [&] {
    const auto plain = S::synthesize("Aa bb. Cc dd.", "nora", 0.7f, 9, false, 10, kEnglish);
    EXPECT_EQ(plain.frameCount, 10);
    EXPECT_EQ(plain.samples, joined) << "bit for bit without clean-up";
    EXPECT_EQ(plain.audio.size(), 44u + 2 * joined.size());
    EXPECT_FALSE(plain.eosStep);
    const auto again = S::synthesize("Aa bb. Cc dd.", "nora", 0.7f, 9, false, 10, kEnglish);
    EXPECT_EQ(again.audio, plain.audio);
    const auto cleaned = S::synthesize("Aa bb. Cc dd.", "nora", 0.7f, 9, true, 10, kEnglish);
    EXPECT_EQ(cleaned.samples.size(), joined.size());
    EXPECT_NE(cleaned.samples, joined);

    platform::CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(S::synthesize("Aa bb.", "nora", 0.7f, 9, false, 10, kEnglish, cancelled), platform::CancellationError);
  });
  EXPECT_EQ(processingFailure([] { S::synthesize("hi", "ghost", 0.7f, 1, false, 512, kEnglish); }),
            "PocketTtsSynthesizer requires a model store context.");
}

}  // namespace pocket_tts_streaming_test
}  // namespace
}  // namespace sonveil
