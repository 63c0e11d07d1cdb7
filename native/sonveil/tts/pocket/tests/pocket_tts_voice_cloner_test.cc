#include "sonveil/tts/pocket/pocket_tts_voice_cloner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sonveil/runtime/audio_wav.h"
#include "sonveil/tts/pocket/pocket_tts_voice_cloner_internal.h"
#include "pocket_test_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_voice_cloner_test {

namespace fs = std::filesystem;
using Cloner = PocketTtsVoiceCloner;

class VoiceClonerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::PocketTempDir;
    testing::writeMimiEncoder(dir_->path() / "enc32.mlmodelc", false);
    testing::writeMimiEncoder(dir_->path() / "enc16.mlmodelc", true);
    encoder32_ = coreml::MLModel::load(dir_->path() / "enc32.mlmodelc");
  }
  static void TearDownTestSuite() {
    delete dir_;
    encoder32_.reset();
  }
  static std::vector<float> ramp(size_t n) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<float>(i % 2000) * 0.0005f - 0.5f;
    return s;
  }
  static std::string failure(const std::function<void()>& f) {
    return testing::pocketFailure(f, PocketTTSError::Case::processingFailed);
  }
  static testing::PocketTempDir* dir_;
  static std::shared_ptr<coreml::MLModel> encoder32_;
};
testing::PocketTempDir* VoiceClonerTest::dir_ = nullptr;
std::shared_ptr<coreml::MLModel> VoiceClonerTest::encoder32_;

TEST_F(VoiceClonerTest, FrameCountsFollowTheAudio) {
  struct Row {
    size_t samples;
    int frames;
  };
  for (const Row& r : {Row{24000, 13}, Row{36000, 19}, Row{250000, 125}}) {
    const auto samples = ramp(r.samples);
    const auto voice = Cloner::cloneVoice(samples, *encoder32_, std::nullopt);
    EXPECT_EQ(voice.promptLength, r.frames) << r.samples;
    ASSERT_EQ(voice.audioPrompt.size(), static_cast<size_t>(r.frames) * 1024);
    EXPECT_FALSE(voice.cacheSnapshot);
    // Frame f, value j is sample f * 1920 + j (zero past the audio).
    const int f = r.frames - 1;
    for (int j : {0, 7, 1023}) {
      const size_t at = static_cast<size_t>(f) * 1920 + j;
      EXPECT_EQ(voice.audioPrompt[static_cast<size_t>(f) * 1024 + j], at < r.samples ? samples[at] : 0.0f);
    }
  }
  EXPECT_EQ(failure([&] { Cloner::cloneVoice(ramp(23999), *encoder32_, std::nullopt); }),
            "Audio too short for voice cloning: 1.00s (minimum 1.0s required)");
}

TEST_F(VoiceClonerTest, HalfPrecisionEncoderOutput) {
  const auto encoder16 = coreml::MLModel::load(dir_->path() / "enc16.mlmodelc");
  const auto samples = ramp(30000);
  const auto a = Cloner::cloneVoice(samples, *encoder32_, std::nullopt);
  const auto b = Cloner::cloneVoice(samples, *encoder16, std::nullopt);
  ASSERT_EQ(a.audioPrompt.size(), b.audioPrompt.size());
  for (size_t i = 0; i < a.audioPrompt.size(); i += 97) EXPECT_EQ(b.audioPrompt[i], coreml::roundToHalf(a.audioPrompt[i]));
}

TEST_F(VoiceClonerTest, Reprojection) {
  // P keeps the first 32 dimensions; T spreads latent i to every output n with n % 32 == i,
  // times 2 (and output 5 also gets 3 x latent 0).
  Cloner::SpeakerProjection p;
  p.encoderRecoverPinv.assign(32768, 0.0f);
  p.targetProj.assign(32768, 0.0f);
  for (int i = 0; i < 32; ++i) p.encoderRecoverPinv[i * 32 + i] = 1.0f;
  for (int n = 0; n < 1024; ++n) p.targetProj[n * 32 + n % 32] = 2.0f;
  p.targetProj[5 * 32 + 0] = 3.0f;
  std::vector<float> c(2 * 1024);
  for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<float>(i % 1024) + (i >= 1024 ? 1000.0f : 0.0f);
  const auto r = PocketTtsVoiceClonerSteps::reproject(c, 2, p);
  ASSERT_EQ(r.size(), 2048u);
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_EQ(r[33], 2.0f * 1.0f);               // frame 0, n = 33 -> latent 1 = c[0][1]
  EXPECT_EQ(r[5], 2.0f * 5.0f + 3.0f * 0.0f);  // frame 0, n = 5
  EXPECT_EQ(r[1024 + 5], 2.0f * 1005.0f + 3.0f * 1000.0f);
  EXPECT_EQ(r[1024 + 1023], 2.0f * 1031.0f);  // 1023 % 32 = 31

  // Through cloning: still 1024 values per frame.
  const auto voice = Cloner::cloneVoice(ramp(24000), *encoder32_, p);
  EXPECT_EQ(voice.audioPrompt.size(), 13u * 1024);

  Cloner::SpeakerProjection shortProjection = p;
  shortProjection.targetProj.pop_back();
  EXPECT_NE(failure([&] { PocketTtsVoiceClonerSteps::reproject(c, 2, shortProjection); }), "no error");
  EXPECT_NE(failure([&] { PocketTtsVoiceClonerSteps::reproject(std::vector<float>(1000), 1, p); }), "no error");
}

TEST_F(VoiceClonerTest, SaveAndLoad) {
  PocketTtsVoiceData voice;
  voice.audioPrompt = ramp(125 * 1024);
  voice.promptLength = 125;
  const fs::path file = dir_->path() / "voice.bin";
  testing::writeFile(file, "old contents");
  Cloner::saveVoice(voice, file);
  EXPECT_EQ(fs::file_size(file), 512000u);
  const auto back = Cloner::loadVoice(file);
  EXPECT_EQ(back.audioPrompt, voice.audioPrompt);
  EXPECT_EQ(back.promptLength, 125);

  struct Row {
    std::string bytes;
    std::string error;
    int frames;
  };
  const Row rows[] = {
      {"", "Invalid voice file size: 0 bytes (not divisible by embedding dim 1024)", 0},
      {std::string(4 * 1000, 'a'), "Invalid voice file size: 4000 bytes (not divisible by embedding dim 1024)", 0},
      {std::string(516096, '\0'), "Voice file too large: 126 frames (max 125)", 0},
      {std::string(4097, '\0'), "", 1},
  };
  for (const Row& r : rows) {
    testing::writeFile(file, r.bytes);
    if (r.error.empty()) EXPECT_EQ(Cloner::loadVoice(file).promptLength, r.frames);
    else EXPECT_EQ(failure([&] { Cloner::loadVoice(file); }), r.error);
  }
  // A folder that does not exist: the write fails and nothing is left behind.
  EXPECT_THROW(Cloner::saveVoice(voice, dir_->path() / "missing" / "v.bin"), std::exception);
  EXPECT_THROW(Cloner::loadVoice(dir_->path() / "missing.bin"), std::exception);
}

TEST_F(VoiceClonerTest, Recordings) {
  // 1.5 s at 48 kHz comes back as 24 kHz samples.
  std::vector<float> tone(72000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  const auto wav = AudioWAV::data(tone, 48000, false);
  const fs::path file = dir_->path() / "tone.wav";
  testing::writeFile(file, std::string(wav.begin(), wav.end()));
  const auto samples = PocketTtsVoiceClonerSteps::loadAudio(file);
  EXPECT_NEAR(static_cast<double>(samples.size()), 36000.0, 2.0);
  EXPECT_EQ(Cloner::cloneVoice(file, *encoder32_, std::nullopt).promptLength, 19);

  EXPECT_EQ(failure([&] { PocketTtsVoiceClonerSteps::loadAudio(dir_->path() / "none.wav"); }).rfind("Failed to load audio file: ", 0), 0u);
  const auto empty = AudioWAV::data({}, 24000, false);
  testing::writeFile(file, std::string(empty.begin(), empty.end()));
  EXPECT_EQ(failure([&] { PocketTtsVoiceClonerSteps::loadAudio(file); }),
            "Failed to load audio file: Processing failed: Audio file contains no samples");
}

}  // namespace pocket_tts_voice_cloner_test
}  // namespace
}  // namespace sonveil
