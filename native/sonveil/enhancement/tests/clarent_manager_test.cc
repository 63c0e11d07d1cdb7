#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"
#include "sonveil/enhancement/clarent_manager.h"
#include "sonveil/enhancement/clarent_model_names.h"
#include "sonveil/enhancement/testing/clarent_models.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace clarent_manager_test {

namespace fs = std::filesystem;

// Sets (or clears, with none) an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A 16-bit stereo PCM WAV file at 44.1 kHz.
void writeStereoWav(const fs::path& path, const std::vector<float>& left, const std::vector<float>& right) {
  const std::uint32_t rate = 44100;
  const auto frames = static_cast<std::uint32_t>(left.size());
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + frames * 4);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(frames * 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(left[i] * 32767.0f))));
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(right[i] * 32767.0f))));
  }
}

std::vector<float> sine(std::size_t n, double hz, double rate, float gain = 0.4f) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = gain * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
  return out;
}

class ClarentManagerTest : public ::testing::Test {
 protected:
  std::shared_ptr<coreml::MLModel> model(const testing::ClarentModelSpec& spec, const std::string& name = "m") {
    const fs::path path = dir_ / (name + ".mlmodelc");
    testing::writeClarentModel(path, spec);
    return coreml::MLModel::load(path);
  }

  static ClarentConfig config(ClarentChunk chunk) {
    return ClarentConfig(ClarentVariant::v13, chunk, coreml::MLComputeUnits::cpuOnly);
  }

  ::platform::testing::TempDir tempDir_;
  fs::path dir_ = tempDir_.path();
};

TEST_F(ClarentManagerTest, WholeBuffers) {
  const std::vector<float> mic = sine(16000, 440.0, 16000.0);
  for (ClarentChunk chunk : ClarentChunk::allCases()) {
    SCOPED_TRACE(std::string(chunk.rawValue()));
    testing::ClarentModelSpec spec;
    spec.samples = chunk.samplesPerCall();
    const ClarentManager manager(config(chunk), model(spec, std::string(chunk.rawValue())));
    EXPECT_TRUE(manager.isAvailable());
    EXPECT_EQ(manager.process(mic, std::vector<float>(16000, 0.3f)), mic);
    EXPECT_EQ(manager.process(mic), mic);
    EXPECT_TRUE(manager.process(std::vector<float>{}).empty());
    try {
      manager.process(mic, std::vector<float>(15999, 0.0f));
      ADD_FAILURE();
    } catch (const ClarentError& e) {
      EXPECT_EQ(e.errorCase(), ClarentError::Case::lengthMismatch);
      EXPECT_STREQ(e.what(), "CLARENT mic (16000) and reference (15999) sample counts differ");
    }
    EXPECT_EQ(manager.makeStream()->samplesPerCall(), chunk.samplesPerCall());
  }

  // A model that breaks the stream contract is taken, and every call fails.
  testing::ClarentModelSpec noRef;
  noRef.withRef = false;
  const ClarentManager broken(config(ClarentChunk::batch256ms), model(noRef, "noref"));
  EXPECT_TRUE(broken.isAvailable());
  for (const auto& call : std::vector<std::function<void()>>{[&] { broken.process(mic); },
                                                             [&] { broken.process(mic, mic); },
                                                             [&] { broken.makeStream(); }}) {
    try {
      call();
      ADD_FAILURE();
    } catch (const ClarentError& e) {
      EXPECT_STREQ(e.what(), "Failed to load CLARENT model: model lacks 'mic'/'ref' inputs");
    }
  }
  // No model: nothing to process with.
  const ClarentManager none(config(ClarentChunk::batch256ms), nullptr);
  EXPECT_FALSE(none.isAvailable());
  EXPECT_THROW(none.process(mic), ClarentError);
}

TEST_F(ClarentManagerTest, AudioFiles) {
  // The model takes the reference away from the microphone signal.
  testing::ClarentModelSpec spec;
  spec.subtractReference = true;
  const ClarentManager manager(ClarentConfig::defaults(), model(spec));
  const std::vector<float> left = sine(44100, 300.0, 44100.0);
  const std::vector<float> right = sine(44100, 500.0, 44100.0, 0.2f);
  writeStereoWav(dir_ / "mic.wav", left, right);
  std::vector<float> longerLeft = left, longerRight = right;
  const std::vector<float> more = sine(22050, 700.0, 44100.0);
  longerLeft.insert(longerLeft.end(), more.begin(), more.end());
  longerRight.insert(longerRight.end(), more.begin(), more.end());
  writeStereoWav(dir_ / "ref.wav", longerLeft, longerRight);

  const std::vector<float> expected = AudioConverter(16000.0).resampleAudioFile(dir_ / "mic.wav");
  ASSERT_NEAR(static_cast<double>(expected.size()), 16000.0, 2.0);
  EXPECT_EQ(manager.process(dir_ / "mic.wav", std::nullopt), expected);

  // The reference is cut to the microphone's length: only the converter's filter tail at the
  // end of the shorter file differs.
  const std::vector<float> cancelled = manager.process(dir_ / "mic.wav", dir_ / "ref.wav");
  ASSERT_EQ(cancelled.size(), expected.size());
  float largest = 0.0f;
  for (std::size_t i = 0; i + 200 < cancelled.size(); ++i) largest = std::max(largest, std::abs(cancelled[i]));
  EXPECT_LT(largest, 1e-4f);

  EXPECT_ANY_THROW(manager.process(dir_ / "missing.wav", std::nullopt));
}

TEST_F(ClarentManagerTest, ModelDirectory) {
  const ClarentConfig c = config(ClarentChunk::realtime16ms);
  const std::string name = ModelNames::Clarent::modelFile(c.variant, c.chunk);
  std::string platformText;
  try {
    coreml::MLModel::load(dir_ / name);
  } catch (const std::exception& e) {
    platformText = platform::describe(e);
  }
  ASSERT_FALSE(platformText.empty());
  try {
    ClarentManager::fromDirectory(c, dir_);
    ADD_FAILURE();
  } catch (const ClarentError& e) {
    EXPECT_EQ(e.description(), "Failed to load CLARENT model: " + (dir_ / name).string() + ": " + platformText);
  }

  testing::ClarentModelSpec spec;
  spec.samples = 256;
  testing::writeClarentModel(dir_ / name, spec);
  const ClarentManager manager = ClarentManager::fromDirectory(c, dir_);
  const std::vector<float> mic = sine(1000, 200.0, 16000.0);
  EXPECT_EQ(manager.process(mic), mic);
}

TEST_F(ClarentManagerTest, DownloadsIntoTheDataFolder) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  testing::ClarentModelSpec spec;
  testing::writeClarentModel(dir_ / "built.mlmodelc", spec);
  const std::string name = "clarent-v1.3-4.8M-256ms.mlmodelc";
  testing::publishModelFolder(hub, Repo(Repo::clarent).remotePath(), dir_ / "built.mlmodelc", name);

  {
    ScopedEnv data("XDG_DATA_HOME", (dir_ / "data").string());
    ScopedEnv home("HOME", (dir_ / "home").string());
    std::vector<double> progress;
    const ClarentManager manager =
        ClarentManager::download(ClarentConfig::defaults(), [&](const DownloadProgress& p) {
          progress.push_back(p.fractionCompleted);
        });
    EXPECT_TRUE(fs::exists(dir_ / "data" / "Sonveil" / "Models" / "clarent" / name / "model.mil"));
    EXPECT_FALSE(progress.empty());
    const std::vector<float> mic = sine(5000, 200.0, 16000.0);
    EXPECT_EQ(manager.process(mic), mic);
  }
  {
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", (dir_ / "home").string());
    EXPECT_EQ(ClarentManager::defaultBaseDirectory(), dir_ / "home" / ".local" / "share" / "Sonveil");
  }
  {
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", std::nullopt);
    try {
      ClarentManager::download(ClarentConfig::defaults());
      ADD_FAILURE();
    } catch (const ClarentError& e) {
      EXPECT_EQ(e.description(),
                "Failed to load CLARENT model: no Application Support folder: neither XDG_DATA_HOME nor HOME is set");
    }
  }
}

}  // namespace clarent_manager_test
}  // namespace
}  // namespace sonveil
