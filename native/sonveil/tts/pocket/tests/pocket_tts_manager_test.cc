#include "sonveil/tts/pocket/pocket_tts_manager.h"

#include <gtest/gtest.h>

#include "sonveil/runtime/audio_wav.h"
#include "pocket_synthesis_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_manager_test {

namespace fs = std::filesystem;

std::string notFound(const std::function<void()>& f) {
  return testing::pocketFailure(f, PocketTTSError::Case::modelNotFound);
}

class ManagerTest : public testing::CachedPackTest {
 protected:
  static void SetUpTestSuite() { writeTemplate(); }
  std::unique_ptr<PocketTtsManager> manager(const std::string& voice = "nora") {
    return std::make_unique<PocketTtsManager>(voice, PocketTtsLanguage::english, dir_.path());
  }
};

TEST_F(ManagerTest, GuardedUntilInitialized) {
  auto m = manager();
  const std::string message = "PocketTTS model not initialized";
  auto expectGuarded = [&] {
    EXPECT_FALSE(m->isAvailable());
    EXPECT_EQ(notFound([&] { m->synthesize("hi"); }), message);
    EXPECT_EQ(notFound([&] { m->synthesize("hi", PocketTtsVoiceData{}); }), message);
    EXPECT_EQ(notFound([&] { m->synthesizeDetailed("hi"); }), message);
    EXPECT_EQ(notFound([&] { m->synthesizeStreaming("hi"); }), message);
    EXPECT_EQ(notFound([&] { m->makeSession(); }), message);
    EXPECT_EQ(notFound([&] { m->makeSession(PocketTtsVoiceData{}); }), message);
  };
  expectGuarded();
  EXPECT_TRUE(fs::is_empty(dir_.path())) << "nothing touched the disk";
  EXPECT_TRUE(hub_.requests().empty());

  install();
  m->initialize();
  EXPECT_TRUE(m->isAvailable());
  EXPECT_EQ(m->synthesizeDetailed("Hello there.").frameCount, 5);
  m->cleanup();
  expectGuarded();
  fs::remove_all(testing::pocketLanguageRoot(dir_.path()) / "flowlm_step.mlmodelc");
  m->initialize();  // the store keeps what it loaded
  EXPECT_TRUE(m->isAvailable());
}

TEST_F(ManagerTest, VoicesSessionsAndFiles) {
  install();
  auto m = manager("ghost");
  m->initialize();
  // The default voice is read at call time.
  EXPECT_ANY_THROW(m->synthesize("Hello there."));
  m->setDefaultVoice("nora");
  const auto a = m->synthesize("Hello there.");
  const auto b = m->synthesize("Hello there.");
  EXPECT_NE(a, b) << "each call draws its own seed";
  EXPECT_EQ(a.size(), 44u + 2u * 5 * 1920);

  auto session = m->makeSession(std::nullopt, 0.7f, 3);
  session->enqueue("Aa.");
  session->finish();
  EXPECT_EQ(session->frames().collect().size(), 5u);
  EXPECT_EQ(m->synthesizeStreaming("Hello there.", "nora").collect().size(), 5u);

  // Writing a file replaces the old one only once the new audio exists.
  const fs::path out = dir_.path() / "out.wav";
  testing::writeFile(out, "old");
  EXPECT_ANY_THROW(m->synthesizeToFile("Hello there.", out, "ghost"));
  EXPECT_EQ(testing::readFile(out), "old");
  m->synthesizeToFile("Hello there.", out);
  const std::string wav = testing::readFile(out);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.size(), 44u + 2u * 5 * 1920);
}

TEST_F(ManagerTest, CloningNeedsNoInitialization) {
  testing::writeSharedMimiEncoder(testing::pocketRepoRoot(dir_.path()));
  auto m = manager();
  EXPECT_FALSE(m->isVoiceCloningAvailable()) << "no language pack known yet";
  const std::vector<float> samples(36000, 0.1f);
  const auto voice = m->cloneVoice(samples);
  EXPECT_EQ(voice.promptLength, 19);
  EXPECT_FALSE(m->isAvailable());

  std::vector<float> tone(48000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * static_cast<float>((i / 40) % 2);
  const auto wav = AudioWAV::data(tone, 24000, false);
  const fs::path recording = dir_.path() / "me.wav";
  testing::writeFile(recording, std::string(wav.begin(), wav.end()));
  const fs::path saved = dir_.path() / "me.voice";
  const auto cloned = m->cloneVoiceToFile(recording, saved);
  const auto loaded = m->loadClonedVoice(saved);
  EXPECT_EQ(loaded.audioPrompt, cloned.audioPrompt);
  EXPECT_EQ(loaded.promptLength, cloned.promptLength);
  EXPECT_EQ(cloned.promptLength, 25);
  EXPECT_ANY_THROW(m->cloneVoiceToFile(recording, dir_.path() / "missing" / "x.voice"));
}

}  // namespace pocket_tts_manager_test
}  // namespace
}  // namespace sonveil
