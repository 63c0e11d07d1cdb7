#include "sonveil/tts/styletts2/styletts2_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"
#include "sonveil/tts/frontend/g2p/tests/g2p_test_environment.h"
#include "sonveil/tts/frontend/phoneme_chunker.h"
#include "sonveil/tts/styletts2/styletts2_constants.h"
#include "styletts2_test_support.h"

namespace sonveil {
namespace {
namespace styletts2_manager_test {

namespace fs = std::filesystem;
using V = std::vector<float>;

constexpr const char* kNotInitialized = "StyleTTS2 manager has not been initialized. Call initialize() first.";
// Lexicon tokens are single symbols (others are filtered out on load). "long" reads as 30
// phoneme characters; "z" has no entry and goes to the G2P model.
constexpr const char* kLongWord =
    "l\u0254\u014B\u0259\u0279\u0259\u02D0\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251"
    "\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251\u0251";

std::string lexiconJson() {
  std::string longTokens;
  for (const auto& c : unicode::characters(kLongWord)) longTokens += (longTokens.empty() ? "\"" : ", \"") + c + "\"";
  return R"({"lower": {"hello": ["h", "\u0259", "l", "O"], "long": [)" + longTokens +
         R"(]}, "caseSensitive": {"A": ["A"]}})";
}

// Scratch HOME holding the StyleTTS2 cache, the G2P files and the lexicon; CI cleared; a fake
// hub behind the registry so nothing leaves the machine.
class StyleTTS2ManagerTest : public testing::G2PEnvironmentTest {
 protected:
  void SetUp() override {
    G2PEnvironmentTest::SetUp();
    testing::installStyleTTS2Models(models() / "styletts2");
    const fs::path kokoro = modelFolder();
    testing::writeG2PEncoder(kokoro / "G2PEncoder.mlmodelc");
    testing::writeG2PCopyDecoder(kokoro / "G2PDecoder.mlmodelc", {});
    // The copy decoder answers id + 10: "z" (10) reads W, any other letter (unknown, 3) schwa.
    testing::writeFile(kokoro / "g2p_vocab.json",
                       R"({"grapheme_to_id": {"z": 10}, "id_to_phoneme": {"20": "W", "13": "ə"}})");
    testing::writeFile(kokoro / "us_lexicon_cache.json", lexiconJson());
    reference_ = home_.path() / "reference.wav";
    V samples(4800);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(0.05f * float(i));
    const auto bytes = AudioWAV::data(samples, 24000, false);
    testing::writeFile(reference_, std::string(bytes.begin(), bytes.end()));
  }

  fs::path models() const { return home_.path() / ".cache" / "sonveil" / "Models"; }
  std::vector<std::string> info() const { return env_.logged(platform::LogType::info, "StyleTTS2Manager"); }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::RegistryOnHub registry_{hub_};
  fs::path reference_;
};

TEST_F(StyleTTS2ManagerTest, LifecycleAndNotInitialized) {
  StyleTTS2Manager manager(std::nullopt, coreml::MLComputeUnits::cpuOnly);
  auto expectAllRefused = [&] {
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_EQ(testing::styleFailure([&] { manager.synthesize("hello", reference_, 0.3f, 0.7f, 1); }), kNotInitialized);
    EXPECT_EQ(testing::styleFailure([&] { manager.synthesizeIpa("h\u0259", reference_, 0.3f, 0.7f, 1); }),
              kNotInitialized);
    EXPECT_EQ(testing::styleFailure([&] { manager.synthesizeTokens({0, 50}, reference_, 0.3f, 0.7f, 1); }),
              kNotInitialized);
    EXPECT_EQ(testing::styleFailure([&] { manager.synthesizeTokens({0, 50}, V(80, 0.0f), 1, 0.3f, 0.7f, 1); }),
              kNotInitialized);
    EXPECT_EQ(testing::styleFailure([&] { manager.referenceMel(reference_); }), kNotInitialized);
  };
  expectAllRefused();

  manager.initialize();
  EXPECT_TRUE(manager.isAvailable());
  EXPECT_TRUE(hub_.requests().empty()) << "everything was cached";
  const size_t lines = info().size();
  EXPECT_EQ(info().back(), "StyleTTS2 ready (compute units: cpuOnly)");
  EXPECT_NE(std::find(info().begin(), info().end(), "Loaded Misaki lexicon cache: 2 lower entries, 1 case-sensitive entries"),
            info().end());
  manager.initialize();
  EXPECT_EQ(info().size(), lines) << "a second initialize does nothing";

  // Empty text is not refused: the pad alone is synthesized.
  EXPECT_EQ(manager.synthesize("   ", reference_, 0.3f, 0.7f, 1),
            manager.synthesizeTokens({0}, reference_, 0.3f, 0.7f, 1));

  manager.cleanup();
  expectAllRefused();
  manager.initialize();
  EXPECT_TRUE(manager.isAvailable());
}

TEST_F(StyleTTS2ManagerTest, LongTextIsChunkedWithOneSeed) {
  auto manager = StyleTTS2Manager::downloadAndCreate(std::nullopt, coreml::MLComputeUnits::cpuOnly);
  std::string text;
  for (int i = 0; i < 10; ++i) text += i ? " long" : "long";
  text += ", hello z.";
  const V whole = manager->synthesize(text, reference_, 0.3f, 0.7f, 42);

  // The same pieces by hand: the phonemes as the manager cuts them, each with seed 42.
  const std::string longWord = kLongWord;
  std::string phonemes;
  for (int i = 0; i < 10; ++i) phonemes += (i ? " " : "") + longWord;
  phonemes += " , h\u0259lo\u028A a\u028A .";  // "z" from the G2P model, W expanded
  const auto chunks = PhonemeChunker::chunk(phonemes, 255, PhonemeChunker::defaultBoundaryPunctuation(), false);
  ASSERT_EQ(chunks.size(), 2u);
  V joined;
  for (const auto& chunk : chunks) {
    const V part = manager->synthesizeIpa(chunk, reference_, 0.3f, 0.7f, 42);
    ASSERT_FALSE(part.empty());
    joined.insert(joined.end(), part.begin(), part.end());
  }
  EXPECT_EQ(whole.size(), joined.size());
  EXPECT_EQ(whole, joined);

  // Seeds: equal gives equal audio, another seed other audio.
  EXPECT_EQ(manager->synthesize("hello", reference_, 0.3f, 0.7f, 42), manager->synthesize("hello", reference_, 0.3f, 0.7f, 42));
  EXPECT_NE(manager->synthesize("hello", reference_, 0.3f, 0.7f, 42), manager->synthesize("hello", reference_, 0.3f, 0.7f, 43));

  // A mel computed once serves token synthesis like the recording itself.
  const auto mel = manager->referenceMel(reference_);
  EXPECT_EQ(mel.frames, 4800 / 300 + 1);
  EXPECT_EQ(manager->synthesizeTokens({0, 50, 83}, mel.mel, mel.frames, 0.3f, 0.7f, 7),
            manager->synthesizeTokens({0, 50, 83}, reference_, 0.3f, 0.7f, 7));
}

TEST_F(StyleTTS2ManagerTest, InputFailures) {
  StyleTTS2Manager manager(std::nullopt, coreml::MLComputeUnits::cpuOnly);
  manager.initialize();
  EXPECT_EQ(testing::styleFailure([&] { manager.synthesizeIpa(std::string(300, 'a'), reference_, 0.3f, 0.7f, 1); }),
            "No StyleTTS2 token-axis bucket fits 301 tokens (max bucket = 256).");
  const fs::path missing = home_.path() / "missing.wav";
  const std::string unreadable = testing::styleFailure([&] { manager.synthesizeTokens({0, 5}, missing, 0.3f, 0.7f, 1); });
  EXPECT_EQ(unreadable.rfind("StyleTTS2 reference audio could not be loaded: ", 0), 0u) << unreadable;
  testing::writeFile(home_.path() / "noise.wav", "RIFF but not really");
  EXPECT_EQ(testing::styleFailure([&] { manager.referenceMel(home_.path() / "noise.wav"); })
                .rfind("StyleTTS2 reference audio could not be loaded: ", 0),
            0u);
  EXPECT_EQ(testing::styleFailure([&] { manager.synthesize("qqq", reference_, 0.3f, 0.7f, 1); }), "no error")
      << "G2P answers schwas for unknown letters";
}

TEST_F(StyleTTS2ManagerTest, BrokenLexiconDegradesToG2P) {
  testing::writeFile(modelFolder() / "us_lexicon_cache.json", "{ not json");
  StyleTTS2Manager manager(std::nullopt, coreml::MLComputeUnits::cpuOnly);
  manager.initialize();
  EXPECT_TRUE(manager.isAvailable());
  const auto warnings = env_.warnings("StyleTTS2Manager");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Lexicon cache load failed (", 0), 0u) << warnings[0];
  EXPECT_NE(warnings[0].find("); falling back to G2P-only path"), std::string::npos);
  // "z" still reads through the G2P model.
  EXPECT_EQ(manager.synthesize("z", reference_, 0.3f, 0.7f, 3),
            manager.synthesizeIpa("a\u028A", reference_, 0.3f, 0.7f, 3));
}

TEST_F(StyleTTS2ManagerTest, FrontEndDownloadFailureLeavesItUnavailable) {
  fs::remove_all(modelFolder() / "G2PDecoder.mlmodelc");
  StyleTTS2Manager manager(std::nullopt, coreml::MLComputeUnits::cpuOnly);
  const std::string failure = testing::styleFailure([&] { manager.initialize(); });
  EXPECT_EQ(failure.rfind("StyleTTS2 download failed: kokoro G2P assets: ", 0), 0u) << failure;
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(testing::styleFailure([&] { manager.synthesize("hello", reference_, 0.3f, 0.7f, 1); }), kNotInitialized);
}

}  // namespace styletts2_manager_test
}  // namespace
}  // namespace sonveil
