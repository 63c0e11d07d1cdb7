#include "sonveil/tts/luxtts/luxtts_manager.h"

#include <gtest/gtest.h>

#include <utility>

#include "luxtts_engine_support.h"
#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/resource_bundle.h"
#include "sonveil/tts/common/styletts2_noise_source.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"
#include "sonveil/tts/luxtts/luxtts_model_store.h"
#include "sonveil/tts/luxtts/luxtts_solver.h"
#include "sonveil/tts/luxtts/luxtts_tokenizer.h"

namespace sonveil {
namespace {
namespace luxtts_manager_test {

namespace K = LuxTtsContinuation;
using testing::luxFailure;
using testing::luxLetters;
using Passes = std::vector<std::pair<std::string, uint64_t>>;

// The vocoder's gate for one pass: the first generated frame's value in `band`. With a zero
// velocity the decoder leaves the noise's signs alone.
bool gateOpens(uint64_t seed, int64_t promptFrames, int64_t length, int64_t band) {
  return StyleTTS2NoiseSource(seed).nextGaussianArray(length * 100)[static_cast<size_t>(promptFrames * 100 + band)] > 0;
}

class LuxTtsManagerTest : public ::testing::Test {
 protected:
  // A manager over models written into their own cache root, with its passes recorded.
  std::unique_ptr<LuxTtsManager> manager(const testing::LuxTtsTestModelOptions& options) {
    const auto root = dir_.path() / ("root" + std::to_string(roots_++));
    testing::writeLuxTtsRepo(root / "luxtts", "gpu", options);
    auto made = LuxTtsManager::downloadAndCreate(root, "gpu");
    made->setPassObserver([this](const std::string& label, uint64_t seed) { passes_.emplace_back(label, seed); });
    return made;
  }
  std::filesystem::path prompt(int64_t frames) {
    return testing::writeLuxPrompt(dir_, "prompt" + std::to_string(frames) + ".wav",
                                   testing::squareWave(static_cast<size_t>(frames * 256), 0.2f));
  }

  testing::HubEnvironment env_;
  testing::ScratchDir dir_;
  int roots_ = 0;
  Passes passes_;
};

TEST_F(LuxTtsManagerTest, SinglePassIsTheSynthesizerOutputUntouched) {
  auto lux = manager({});
  EXPECT_TRUE(lux->isAvailable());
  EXPECT_EQ(env_.logged(platform::LogType::info, "LuxTtsManager"),
            (std::vector<std::string>{"LuxTTS ready (variant: gpu)"}));
  const auto clipFile = prompt(40);
  const auto ids = luxLetters(12, 3);
  const auto result = lux->synthesizeTokens(ids, clipFile, luxLetters(4), 1.0f, 9, 3);

  auto store = std::make_shared<LuxTtsModelStore>(dir_.path() / "root0", "gpu");
  store->loadIfNeeded();
  const auto clip = AudioConverter(24000.0).resampleAudioFile(clipFile);
  EXPECT_EQ(result, LuxTtsSynthesizer(store).synthesize(luxLetters(4), ids, clip, 1.0f, 9));
  EXPECT_EQ(passes_, (Passes{{"span 1/1", 9}}));
  // Phonemes go through the loaded tokenizer.
  EXPECT_EQ(lux->synthesizePhonemes("abc efg ijk ", clipFile, "abcd", 1.0f, 9, 3, 0), result);

  const std::string missing = luxFailure([&] { lux->synthesizeTokens(ids, dir_.path() / "none.wav", ids); });
  EXPECT_TRUE(missing.starts_with("LuxTTS prompt audio invalid: cannot load " + (dir_.path() / "none.wav").string() +
                                  ": "))
      << missing;
  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(lux->synthesizeTokens(ids, clipFile, ids, 1.0f, 9, 3, 0, cancel), platform::CancellationError);
  EXPECT_EQ(passes_.size(), 2u);

  lux->cleanup();
  EXPECT_FALSE(lux->isAvailable());
  EXPECT_EQ(luxFailure([&] { lux->synthesizeTokens(ids, clipFile, ids); }),
            "LuxTTS is not initialized. Call initialize() first.");
  EXPECT_EQ(luxFailure([&] { lux->synthesizePhonemes("abc", clipFile, "abc"); }),
            "LuxTTS is not initialized. Call initialize() first.");
}

TEST_F(LuxTtsManagerTest, TextGoesThroughTheEnglishFrontEnd) {
  const ResourceBundle* bundle = ResourceBundle::module();
  if (bundle == nullptr || !bundle->url(LuxTtsG2p::lexiconResource, LuxTtsG2p::lexiconExtension)) {
    GTEST_SKIP() << "no generated lexicon (festlex-cmu missing at build time)";
  }
  auto lux = manager({});
  const auto clip = prompt(40);
  const auto g2p = lux->englishG2p();
  // The "..." asks for one pause, as one extra allowance would.
  const std::string text = "Hello world... how are you";
  const auto spoken = lux->synthesize(text, clip, "Hi there.", 1.0f, 5, 0);
  EXPECT_EQ(spoken, lux->synthesizePhonemes(g2p->phonemize(text), clip, g2p->phonemize("Hi there."), 1.0f, 5, 0, 1));
  EXPECT_GT(spoken.generatedFrames, 0);
  lux->cleanup();
  EXPECT_EQ(lux->englishG2p(), g2p);  // the front end outlives the models
  EXPECT_EQ(luxFailure([&] { lux->synthesize(text, clip, "Hi there."); }),
            "LuxTTS is not initialized. Call initialize() first.");
}

TEST_F(LuxTtsManagerTest, PromptWithTooManyFramesPerTokenIsRefusedForLongText) {
  auto lux = manager({});
  const auto clip = testing::writeLuxPrompt(dir_, "long.wav", testing::squareWave(144000, 0.2f));
  EXPECT_EQ(luxFailure([&] { lux->synthesizeTokens(luxLetters(110, 4), clip, luxLetters(30)); }),
            "LuxTTS input exceeds the fixed CoreML shape bucket: prompt yields 15.6 mel frames per token (plausible "
            "\u2264 12) at speed 1.0, leaving spans of 29 tokens (minimum 8); trim prompt silence or check that the "
            "transcript matches the clip");
  EXPECT_EQ(env_.warnings("LuxTtsManager"),
            (std::vector<std::string>{"LuxTTS prompt is 6.0 s; only the first 5.0 s condition the model while the "
                                      "whole transcript sets the duration ratio \u2014 trim the clip and transcript "
                                      "to match"}));
  EXPECT_TRUE(passes_.empty());
}

// One span: 40 prompt frames over 4 tokens and 8 text tokens give 80 generated frames.
TEST_F(LuxTtsManagerTest, SpuriousPausesAreRedrawnAndTheCleanestPassKept) {
  const int64_t p = 40;
  const int64_t length = LuxTtsSolver::featuresLength(p, 4, 8, 1.0);
  ASSERT_EQ(length, 120);
  auto gaps = [&](uint64_t seed) { return int(gateOpens(seed, p, length, 0)) + int(gateOpens(seed, p, length, 1)); };
  uint64_t seed = 1;
  while (!(gaps(seed) == 2 && gaps(seed + 1) == 1 && gaps(seed + 2) == 2)) ++seed;

  auto lux = manager({.velocity = 0.0f, .gaps = {{0, 10, 20}, {1, 40, 52}}});
  const auto clip = prompt(p);
  const auto ids = luxLetters(8);
  const auto kept = lux->synthesizeTokens(ids, clip, luxLetters(4), 1.0f, seed, 2);
  EXPECT_EQ(kept.redraws, 2);
  EXPECT_EQ(kept.residualPauses, 1);
  EXPECT_EQ(passes_, (Passes{{"span 1/1", seed}, {"span 1/1", seed + 1}, {"span 1/1", seed + 2}}));
  const auto label = "LuxTTS span 1/1: ";
  EXPECT_EQ(env_.logged(platform::LogType::info, "LuxTtsManager"),
            (std::vector<std::string>{
                "LuxTTS ready (variant: gpu)",
                label + std::string("2 spurious pause(s) beyond the 0 the text allows; re-drawing (attempt 1)"),
                label + std::string("1 spurious pause(s) beyond the 0 the text allows; re-drawing (attempt 2)")}));
  EXPECT_EQ(env_.warnings("LuxTtsManager"),
            (std::vector<std::string>{label + std::string("1 spurious pause(s) remain after 2 re-draws; keeping the "
                                                          "cleanest pass")}));

  // The kept pass is the one drawn with seed + 1; without re-draws its pause stays reported.
  passes_.clear();
  auto alone = lux->synthesizeTokens(ids, clip, luxLetters(4), 1.0f, seed + 1, 0);
  EXPECT_EQ(passes_, (Passes{{"span 1/1", seed + 1}}));
  EXPECT_EQ(alone.residualPauses, 1);
  EXPECT_EQ(alone.redraws, 0);
  alone.redraws = 2;
  EXPECT_EQ(alone, kept);

  // Pauses the text asks for are no fault: a pause mark inside it, or an allowance from the caller.
  passes_.clear();
  auto marked = ids;
  marked[4] = testing::kLuxCommaId;
  EXPECT_EQ(lux->synthesizeTokens(marked, clip, luxLetters(4), 1.0f, seed + 1, 3).residualPauses, 0);
  EXPECT_EQ(lux->synthesizeTokens(ids, clip, luxLetters(4), 1.0f, seed + 1, 3, 1).residualPauses, 0);
  EXPECT_EQ(passes_.size(), 2u);
}

// 100 text tokens after a 300-frame, 30-token prompt: spans of at most 46 tokens, three of them.
TEST_F(LuxTtsManagerTest, LongTextContinuesSpanBySpanWithStridedSeeds) {
  const auto ids = luxLetters(100, 5);
  const auto spans = K::chunks(ids, 46, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(spans.size(), 3u);
  // Each span's prompt is the previous span's audio: 10 frames per token all along.
  std::vector<int64_t> promptFrames{300}, lengths;
  int64_t generated = 0;
  for (size_t i = 0; i < 3; ++i) {
    const int64_t promptTokens = i == 0 ? 30 : static_cast<int64_t>(spans[i - 1].size());
    lengths.push_back(LuxTtsSolver::featuresLength(promptFrames[i], promptTokens,
                                                   static_cast<int64_t>(spans[i].size()), 1.0));
    promptFrames.push_back(lengths[i] - promptFrames[i]);
    generated += lengths[i] - promptFrames[i];
  }
  // A band whose gate stays shut for spans 1 and 3 and for the third draw of span 2.
  int64_t band = 0;
  const auto fits = [&](int64_t b) {
    return !gateOpens(42, promptFrames[0], lengths[0], b) && gateOpens(106, promptFrames[1], lengths[1], b) &&
           gateOpens(107, promptFrames[1], lengths[1], b) && !gateOpens(108, promptFrames[1], lengths[1], b) &&
           !gateOpens(170, promptFrames[2], lengths[2], b);
  };
  while (band < 100 && !fits(band)) ++band;
  ASSERT_LT(band, 100);

  auto lux = manager({.velocity = 0.0f, .gaps = {{band, 10, 20}}});
  const auto clip = prompt(300);
  const auto result = lux->synthesizeTokens(ids, clip, luxLetters(30), 1.0f, 42, 3);
  EXPECT_EQ(passes_, (Passes{{"span 1/3", 42},
                             {"span 2/3", 106},
                             {"span 2/3", 107},
                             {"span 2/3", 108},
                             {"span 3/3", 170}}));
  EXPECT_EQ(result.redraws, 2);
  EXPECT_EQ(result.residualPauses, 0);
  EXPECT_EQ(result.sampleRate, 48000);
  EXPECT_EQ(result.promptFrames, 300);
  EXPECT_EQ(result.generatedFrames, generated);
  EXPECT_EQ(result.featuresLength, 300 + generated);
  EXPECT_EQ(env_.logged(platform::LogType::info, "LuxTtsManager")[1],
            "LuxTTS continuation synthesis: 100 target tokens in 3 balanced spans (\u2264 46 tokens each)");
  // Joined with crossfades: shorter than the three passes end to end, longer than any one.
  EXPECT_LT(result.samples.size(), static_cast<size_t>(generated * 512));
  EXPECT_GT(result.samples.size(), static_cast<size_t>(generated * 512 / 2));

  const Passes first = passes_;
  passes_.clear();
  EXPECT_EQ(lux->synthesizeTokens(ids, clip, luxLetters(30), 1.0f, 42, 3), result);
  EXPECT_EQ(passes_, first);
}

// Silence before frame 10 and from frame 250 on in every span: the first span keeps its lead, the
// last its tail, and an inner span keeps its tail only when it ends on a pause mark.
TEST_F(LuxTtsManagerTest, SpansAreTrimmedToTheirSpeechWhereTheyJoin) {
  auto ids = luxLetters(100, 5);
  const auto spans = K::chunks(ids, 46, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(spans.size(), 3u);
  ASSERT_EQ(spans[1].back(), testing::kLuxSpaceId);
  ids[spans[0].size() + spans[1].size() - 1] = testing::kLuxPeriodId;  // same boundaries, now a pause mark
  std::vector<int64_t> promptFrames{300}, lengths;
  for (size_t i = 0; i < 3; ++i) {
    const int64_t promptTokens = i == 0 ? 30 : static_cast<int64_t>(spans[i - 1].size());
    lengths.push_back(LuxTtsSolver::featuresLength(promptFrames[i], promptTokens,
                                                   static_cast<int64_t>(spans[i].size()), 1.0));
    promptFrames.push_back(lengths[i] - promptFrames[i]);
  }
  int64_t band = 0;
  while (band < 100 && !(gateOpens(42, promptFrames[0], lengths[0], band) &&
                         gateOpens(106, promptFrames[1], lengths[1], band) &&
                         gateOpens(170, promptFrames[2], lengths[2], band))) {
    ++band;
  }
  ASSERT_LT(band, 100);

  auto lux = manager({.velocity = 0.0f, .gaps = {{band, 0, 10}, {band, 250, 555}}});
  const auto result = lux->synthesizeTokens(ids, prompt(300), luxLetters(30), 1.0f, 42, 3);
  EXPECT_EQ(result.redraws, 0);
  const auto samples = [&](size_t i) { return (promptFrames[i + 1] - 1) * 512; };
  // Speech starts in window 10 (frame 10 begins at sample 5120) and ends with window 266 (frame
  // 250 begins at sample 128000); 30 ms (1440 samples) stay around it, and each join overlaps
  // 1440 samples.
  const int64_t lead = 10 * 480 - 1440;
  const int64_t tail = 267 * 480 + 1440;
  EXPECT_EQ(static_cast<int64_t>(result.samples.size()),
            tail + (samples(1) - lead - 1440) + (samples(2) - lead - 1440));
  for (size_t i = 0; i < 5120; ++i) ASSERT_EQ(result.samples[i], 0.0f) << i;
  for (size_t i = result.samples.size() - 1000; i < result.samples.size(); ++i) ASSERT_EQ(result.samples[i], 0.0f);
}

}  // namespace luxtts_manager_test
}  // namespace
}  // namespace sonveil
