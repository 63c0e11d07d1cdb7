#include "sonveil/tts/pocket/pocket_tts_session.h"

#include <gtest/gtest.h>

#include "sonveil/tts/pocket/pocket_tts_streaming.h"
#include "pocket_synthesis_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_session_test {

namespace S = PocketTtsSynthesizer;
using testing::PocketSynthesisFixture;
using testing::snapshotVoice;
constexpr auto kEnglish = PocketTtsLanguage::english;

std::string processingFailure(const std::function<void()>& f) {
  return testing::pocketFailure(f);
}

std::unique_ptr<PocketTtsSession> session(PocketSynthesisFixture& fixture, const PocketTtsVoiceData& voice,
                                          std::optional<uint64_t> seed = 1, float temperature = 0.7f) {
  return S::withModelStore(fixture.store(), [&] { return S::makeSession(voice, temperature, seed, kEnglish); });
}

// Frames until the end; a failure is returned after them.
std::vector<S::AudioFrame> drain(PocketTtsSession& s, std::string* failure = nullptr) {
  std::vector<S::AudioFrame> frames;
  try {
    while (auto f = s.frames().next()) frames.push_back(std::move(*f));
  } catch (const PocketTTSError& e) {
    if (!failure) throw;
    *failure = e.payload();
  }
  return frames;
}

std::vector<float> latents(const std::vector<S::AudioFrame>& frames) {
  std::vector<float> out;
  for (const auto& f : frames) out.insert(out.end(), f.samples.begin(), f.samples.begin() + 32);
  return out;
}

class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new PocketSynthesisFixture;
    voice_ = new PocketTtsVoiceData(fixture_->store()->voiceData("nora"));
  }
  static void TearDownTestSuite() {
    delete voice_;
    delete fixture_;
  }
  static PocketSynthesisFixture* fixture_;
  static PocketTtsVoiceData* voice_;
};
PocketSynthesisFixture* SessionTest::fixture_ = nullptr;
PocketTtsVoiceData* SessionTest::voice_ = nullptr;

TEST_F(SessionTest, UtterancesInOrder) {
  auto s = session(*fixture_, *voice_);
  s->enqueue(" \n\t ");
  s->enqueue("Aa bb.");
  s->enqueue("Cc dd.");
  s->finish();
  s->enqueue("Never spoken.");
  const auto frames = drain(*s);
  ASSERT_EQ(frames.size(), 10u) << "five frames per short utterance";
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].utteranceIndex, static_cast<int>(i / 5)) << "the blank text does not count";
    EXPECT_EQ(frames[i].chunkIndex, 0);
    EXPECT_EQ(frames[i].chunkCount, 1);
    EXPECT_EQ(frames[i].frameIndex, static_cast<int>(i % 5));
    EXPECT_EQ(frames[i].samples[32], static_cast<float>(testing::kMimiInitialCount + 1 + i)) << "one Mimi state throughout";
  }

  auto empty = session(*fixture_, *voice_);
  empty->finish();
  EXPECT_TRUE(drain(*empty).empty());
}

TEST_F(SessionTest, SameSeedSameFrames) {
  auto run = [&](std::optional<uint64_t> seed) {
    auto s = session(*fixture_, *voice_, seed);
    s->enqueue("Aa bb.");
    s->enqueue("Cc dd.");
    s->finish();
    return latents(drain(*s));
  };
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
  EXPECT_NE(run(std::nullopt), run(std::nullopt));
}

TEST_F(SessionTest, AFailureKeepsTheEarlierFrames) {
  // The voice sits at 480: "Hi." is spoken; a 30-token word leaves 2 frames of room, too few.
  auto s = session(*fixture_, snapshotVoice(480));
  s->enqueue("Hi.");
  s->enqueue("abcdefghijklmnopqrstuvwxyzab");
  s->enqueue("Not reached.");
  std::string failure;
  const auto frames = drain(*s, &failure);
  EXPECT_EQ(failure,
            "PocketTTS generation exhausted the KV cache before completing the text: conditioning ended at position 510, "
            "capacity 512");
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[4].utteranceIndex, 0);
  EXPECT_EQ(frames[5].utteranceIndex, 1);

  EXPECT_EQ(processingFailure([&] { session(*fixture_, snapshotVoice(511)); }),
            "PocketTTS voice conditioning uses 511 of 512 cache positions, leaving too little room for generation");
  EXPECT_EQ(processingFailure([&] { S::makeSession(*voice_, 0.7f, 1, kEnglish); }),
            "PocketTtsSynthesizer requires a model store context.");
}

TEST(SessionStopTest, CancelAndDrop) {
  PocketSynthesisFixture fixture({.eosPosition = 1e6});
  const auto voice = fixture.store()->voiceData("nora");
  auto s = session(fixture, voice);
  s->enqueue("a b c d e f g");  // 112 frames without an end of speech
  ASSERT_TRUE(s->frames().next());
  s->cancel();  // returns once the generation thread has ended
  s->enqueue("Dropped.");
  EXPECT_LT(drain(*s).size(), 50u) << "ends without failure, soon after the cancel";

  // A dropped session stops and lets go of its models.
  const auto model = fixture.store()->flowlmStep();
  const long idle = model.use_count();
  auto dropped = session(fixture, voice);
  EXPECT_GT(model.use_count(), idle);
  dropped->enqueue("a b c d e f g");
  ASSERT_TRUE(dropped->frames().next());
  dropped.reset();
  EXPECT_EQ(model.use_count(), idle);
}

class StateSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixture_ = new PocketSynthesisFixture({}, PocketTtsModelPlacement::aneState); }
  static void TearDownTestSuite() { delete fixture_; }
  static PocketSynthesisFixture* fixture_;
};
PocketSynthesisFixture* StateSessionTest::fixture_ = nullptr;

TEST_F(StateSessionTest, EveryChunkStartsFromTheVoice) {
  const auto voice = fixture_->store()->voiceData("nora");
  // Temperature 0: latent = sequence + 0.001 * sum of layer-0 keys, so the state shows.
  auto both = session(*fixture_, voice, 1, 0.0f);
  both->enqueue("Aa bb.");
  both->enqueue("Cc dd.");
  both->finish();
  const auto frames = drain(*both);
  ASSERT_EQ(frames.size(), 10u);
  auto alone = session(*fixture_, voice, 1, 0.0f);
  alone->enqueue("Cc dd.");
  alone->finish();
  const auto second = drain(*alone);
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(latents(second), latents({frames.begin() + 5, frames.end()})) << "the first text is not in the state";
  EXPECT_EQ(frames[9].utteranceIndex, 1);
  // The first frame's sequence is the BOS latent (0.5 + 0.01 k), not a NaN marker.
  for (int k = 1; k < 32; ++k) EXPECT_NEAR(frames[0].samples[k] - frames[0].samples[0], 0.01f * k, 1e-4f);

  auto seeded = [&](std::optional<uint64_t> seed) {
    auto s = session(*fixture_, voice, seed);
    s->enqueue("Aa bb.");
    s->finish();
    return latents(drain(*s));
  };
  EXPECT_EQ(seeded(3), seeded(3));
  EXPECT_NE(seeded(std::nullopt), seeded(std::nullopt));
}

TEST_F(StateSessionTest, PromptVoicesAndStreaming) {
  // An audio-prompt voice is prefilled once, behind its beginning-of-voice token.
  PocketTtsVoiceData prompt;
  prompt.promptLength = 3;
  prompt.audioPrompt.assign(3 * 1024, 0.125f);
  auto s = session(*fixture_, prompt, 1, 0.0f);
  s->enqueue("Aa.");
  s->finish();
  EXPECT_EQ(drain(*s).size(), 5u);

  S::withModelStore(fixture_->store(), [&] {
    auto frames = S::synthesizeStreaming("Hello there.", "nora", 0.7f, 1, 512, kEnglish).collect();
    ASSERT_EQ(frames.size(), 5u);
    for (const auto& f : frames) EXPECT_EQ(f.utteranceIndex, 0);
    EXPECT_TRUE(S::synthesizeStreaming(" \n ", "nora", 0.7f, 1, 512, kEnglish).collect().empty());
    const auto batch = S::synthesize("Hello there.", "nora", 0.7f, 1, false, 512, kEnglish);
    EXPECT_EQ(batch.frameCount, 5);
  });
}

}  // namespace pocket_tts_session_test
}  // namespace
}  // namespace sonveil
