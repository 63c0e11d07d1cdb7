#include <gtest/gtest.h>

#include <vector>

#include <stdlib.h>

#include "platform/base/system_log.h"
#include "platform/coreml/ml_model_error.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/tests/audio_test_support.h"
#include "sonveil/vad/fsmn_vad_manager.h"
#include "sonveil/vad/tests/fsmn_vad_print.h"
#include "sonveil/vad/testing/fsmn_vad_test_models.h"

namespace sonveil {

namespace {
namespace fsmn_vad_manager_test {

using testing::TempDir;

// Silence, then a tone over [from, to) seconds, then silence up to `total` seconds.
std::vector<float> toneBetween(double from, double to, double total) {
  std::vector<float> samples(static_cast<std::size_t>(total * 16000), 0.0f);
  const auto begin = static_cast<std::size_t>(from * 16000);
  const auto t = testing::tone(440, 0.5, 16000, static_cast<std::size_t>((to - from) * 16000));
  std::copy(t.begin(), t.end(), samples.begin() + static_cast<std::ptrdiff_t>(begin));
  return samples;
}

void expectProcessingFailed(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "expected " << message;
  } catch (const ASRError& e) {
    EXPECT_EQ(e.errorCase(), ASRError::Case::processingFailed);
    EXPECT_EQ(e.description(), "ASR processing failed: " + message);
  }
}

TEST(FsmnVadManager, DetectsSpeechInSamplesAndFiles) {
  TempDir dir;
  testing::writeFsmnTestModels(dir.path());
  ASSERT_TRUE(FsmnVadModels::modelsExist(dir.path()));
  FsmnVadManager manager(FsmnVadModels::load(dir.path()));

  // Speech frames 100-299: first vote at 114 (start 79), last at 303, hangover ends at 383.
  const std::vector<float> samples = toneBetween(1.0, 3.0, 5.0);
  const std::vector<FsmnVadSegment> expected = {{790, 3130}};
  EXPECT_EQ(manager.detect(samples), expected);
  EXPECT_TRUE(manager.detect(std::span<const float>()).empty());

  // The same audio as 48 kHz stereo on disk.
  const auto stereo = testing::tone(440, 0.5, 48000, 96000);
  std::vector<float> left(240000, 0.0f);
  std::copy(stereo.begin(), stereo.end(), left.begin() + 48000);
  testing::writeAudioFile(dir / "speech.wav", {left, left}, 48000);
  const auto fromFile = manager.detect(dir / "speech.wav");
  ASSERT_EQ(fromFile.size(), 1u);
  EXPECT_NEAR(static_cast<double>(fromFile[0].startMs), 790, 10);
  EXPECT_NEAR(static_cast<double>(fromFile[0].endMs), 3130, 10);
}

TEST(FsmnVadManager, ScoresLongRecordingsInOverlappingChunks) {
  TempDir dir;
  testing::writeFsmnTestModels(dir.path());
  FsmnVadManager manager(FsmnVadModels::load(dir.path()));
  // 600000 samples = 3750 frames: two chunks, the second from frame 3050 on.
  std::vector<float> samples(600000, 0.0f);
  const auto t = testing::tone(440, 0.5, 16000, 160 * 200);
  std::copy(t.begin(), t.end(), samples.begin() + 160 * 2950);  // frames 2950-3149 straddle both
  const std::vector<float> silence = manager.silenceProbabilities(samples);
  ASSERT_EQ(silence.size(), 3750u);
  for (std::size_t j = 0; j < silence.size(); ++j) {
    const bool speech = j >= 2950 && j < 3150;
    ASSERT_EQ(silence[j] < 0.2f, speech) << "frame " << j;
  }
  EXPECT_EQ(manager.detect(samples), fsmn::decide(silence));
}

TEST(FsmnVadManager, BucketsAndChunkSilence) {
  struct Case {
    std::int64_t frames, bucket;
  };
  for (const Case c : {Case{1, 512}, Case{512, 512}, Case{700, 1024}, Case{2048, 2048},
                       Case{2049, 3072}, Case{3000, 3072}}) {
    EXPECT_EQ(FsmnVadManager::bucket(c.frames), c.bucket) << c.frames;
  }
  TempDir dir;
  testing::writeFsmnTestModels(dir.path());
  FsmnVadManager manager(FsmnVadModels::load(dir.path()));
  const auto silence = manager.chunkSilence(toneBetween(1.0, 2.0, 7.0));  // 700 frames
  ASSERT_EQ(silence.size(), 700u);
  EXPECT_GT(silence[50], 0.5f);
  EXPECT_LT(silence[150], 0.2f);
  // More frames than the largest bucket holds are refused, not cut.
  expectProcessingFailed([&] { manager.chunkSilence(std::vector<float>(160 * 3073, 0.0f)); },
                         "FSMN-VAD preprocessor produced 3073 frames, more than the scorer takes");
}

// Source packages are compiled into the temporary folder to load; nothing stays there.
TEST(FsmnVadManager, LoadingPackagesLeavesNoTemporaryFolders) {
  TempDir tmp;
  TempDir packaged;
  testing::writeFsmnTestModels(packaged.path(), {.packages = true});
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  for (int i = 0; i < 2; ++i) {
    FsmnVadManager manager(FsmnVadModels::load(packaged.path()));
    EXPECT_EQ(manager.chunkSilence(std::vector<float>(1600, 0.0f)).size(), 10u);
  }
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(FsmnVadManager, MissingModelsAndOutputs) {
  TempDir empty;
  EXPECT_FALSE(FsmnVadModels::modelsExist(empty.path()));
  expectProcessingFailed([&] { FsmnVadModels::load(empty.path()); },
                         "FSMN-VAD model not found: FsmnVadPreprocessor");

  // A source package is compiled on load; a folder that is no valid package fails with the
  // runtime's error.
  TempDir packaged;
  testing::writeFsmnTestModels(packaged.path());
  std::filesystem::rename(packaged / "FsmnVad.mlmodelc", packaged / "FsmnVad.mlpackage");
  try {
    FsmnVadModels::load(packaged.path());
    ADD_FAILURE() << "expected the runtime's error";
  } catch (const coreml::MLModelError& e) {
    EXPECT_EQ(e.code(), coreml::MLModelError::Code::invalidModel);
  }

  TempDir noFeatures;
  testing::writeFsmnTestModels(noFeatures.path(), {.featuresOutput = "feature_frames"});
  FsmnVadManager withoutFeatures(FsmnVadModels::load(noFeatures.path()));
  expectProcessingFailed([&] { withoutFeatures.detect(std::vector<float>(16000, 0.0f)); },
                         "FSMN-VAD preprocessor produced no `features`");

  TempDir noScores;
  testing::writeFsmnTestModels(noScores.path(), {.scoresOutput = "logits"});
  FsmnVadManager withoutScores(FsmnVadModels::load(noScores.path()));
  expectProcessingFailed([&] { withoutScores.detect(std::vector<float>(16000, 0.0f)); },
                         "FSMN-VAD scorer produced no `scores`");
}

// The models folder sits under the data directory and is filled from the registry.
TEST(FsmnVadModels, DownloadsIntoTheModelsFolder) {
  TempDir data;
  ASSERT_EQ(setenv("XDG_DATA_HOME", data.path().c_str(), 1), 0);
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  const auto folder = FsmnVadModels::defaultFolder();
  EXPECT_EQ(folder, data / "Sonveil/Models/fsmn-vad");
  EXPECT_THROW(FsmnVadModels::download(), platform::Error);  // nothing published yet

  auto sink = std::make_shared<platform::CaptureLogSink>();
  struct RestoreSink {
    std::shared_ptr<platform::LogSink> previous;
    ~RestoreSink() { platform::setLogSink(previous); }
  } restore{platform::setLogSink(sink)};
  auto logged = [&] {
    std::vector<std::string> lines;
    for (const auto& e : sink->entries()) {
      if (e.category == "FsmnVadModels" && e.type == platform::LogType::info) {
        lines.push_back(e.message);
      }
    }
    sink->clear();
    return lines;
  };
  using Lines = std::vector<std::string>;
  logged();

  testing::writeFsmnTestModels(data / "built");
  for (const char* name : {"FsmnVadPreprocessor.mlmodelc", "FsmnVad.mlmodelc"}) {
    testing::publishModelFolder(hub, "Kestrix/fsmn-vad-coreml", data / "built" / name, name);
  }
  EXPECT_EQ(FsmnVadModels::download(), folder);
  EXPECT_TRUE(FsmnVadModels::modelsExist(folder));
  const auto manager = FsmnVadManager::load();
  EXPECT_TRUE(manager->detect(std::vector<float>(16000, 0.0f)).empty());
  EXPECT_EQ(logged(), (Lines{"Downloading FSMN-VAD models from HuggingFace...",
                             "FSMN-VAD models already present at: " + folder.string(),
                             "Loaded FSMN-VAD models"}));

  // Present: no request; forced: the folder is fetched again.
  hub.clearRequests();
  FsmnVadModels::download();
  EXPECT_TRUE(hub.requests().empty());
  EXPECT_EQ(logged(), Lines{"FSMN-VAD models already present at: " + folder.string()});
  std::filesystem::remove(folder / "FsmnVad.mlmodelc" / "model.mil");
  FsmnVadModels::download(true);
  EXPECT_FALSE(hub.requests().empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "FsmnVad.mlmodelc" / "model.mil"));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace fsmn_vad_manager_test
}  // namespace
}  // namespace sonveil
