#include <stdlib.h>

#include <cmath>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/offline_sortformer_diarizer.h"
#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/diarization/e2e/sortformer_features.h"
#include "sonveil/diarization/e2e/tests/sortformer_test_support.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil::sortformer_test {
namespace {
namespace offline_sortformer_test {

using coreml::MLComputeUnits;

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// Samples that give exactly `melFrames` centre-padded mel frames: 2 s turns of the four tones.
std::vector<float> turnsForFrames(std::int64_t melFrames) {
  const auto samples = static_cast<std::size_t>((melFrames - 1) * 160 - 112);
  std::vector<std::pair<int, double>> turns;
  for (int turn = 0; turns.size() * 32000 < samples; ++turn) turns.push_back({turn % 4, 2.0});
  std::vector<float> out = conversation(turns);
  out.resize(samples);
  return out;
}

class OfflineSortformerTest : public ::testing::Test {
 protected:
  OfflineSortformerModels modelWith(const testing::OfflineSortformerModelSpec& spec,
                                    const OfflineSortformerConfig& config = OfflineSortformerConfig::offlineV2_1()) {
    const fs::path path = dir_ / ("m" + std::to_string(counter_++) + ".mlmodelc");
    testing::writeOfflineSortformerModel(path, spec);
    return OfflineSortformerModels::load(config, path, MLComputeUnits::cpuOnly);
  }

  ::platform::testing::TempDir tempDir_;
  fs::path dir_ = tempDir_.path();
  int counter_ = 0;
};

TEST_F(OfflineSortformerTest, Configuration) {
  const OfflineSortformerConfig& c = OfflineSortformerConfig::offlineV2_1();
  EXPECT_EQ(c.precision, ModelNames::Sortformer::ModelPrecision::fp16);
  EXPECT_EQ(c.overlapOutputFrames, 100);
  EXPECT_EQ(c.frameDurationSeconds(), 0.08f);
  EXPECT_EQ(c.windowMelFrames(), 3072);
  const OfflineSortformerConfig mine(ModelNames::Sortformer::ModelPrecision::palettized, -3);
  EXPECT_EQ(mine.overlapOutputFrames, -3);
  EXPECT_EQ(mine.numSpeakers, 4);
}

TEST_F(OfflineSortformerTest, RunOfflineTransposesZeroesAndPassesTheLength) {
  // Distinct values per frame and band.
  std::vector<float> mel(5000 * 128);
  for (std::size_t i = 0; i < mel.size(); ++i) mel[i] = static_cast<float>((i * 7919) % 1000) / 100.0f - 12.0f;
  auto expected = [&](std::int64_t t, std::int64_t s) {
    static const std::int64_t bands[4] = {8, 24, 40, 56};
    return sigmoid(mel[static_cast<std::size_t>(8 * t * 128 + bands[s])] + 6.0f);
  };

  testing::OfflineSortformerModelSpec masked;
  const OfflineSortformerModels models = modelWith(masked);
  std::vector<float> preds = models.runOffline(mel, 5000);  // the first 3072 frames, length 3072
  ASSERT_EQ(preds.size(), 384u * 4);
  for (std::int64_t t : {0, 1, 200, 383}) {
    for (std::int64_t s = 0; s < 4; ++s) EXPECT_NEAR(preds[static_cast<std::size_t>(t * 4 + s)], expected(t, s), 1e-6);
  }
  preds = models.runOffline(mel, 1000);  // frames 0..124 valid: 8 * 125 = 1000
  EXPECT_NEAR(preds[124 * 4 + 2], expected(124, 2), 1e-6);
  EXPECT_EQ(preds[125 * 4 + 2], 0.0f);

  // Without the length mask the model sees the zeroed rest of the input, not the earlier window.
  testing::OfflineSortformerModelSpec unmasked;
  unmasked.maskByLength = false;
  const OfflineSortformerModels open = modelWith(unmasked);
  open.runOffline(mel, 3072);
  preds = open.runOffline(mel, 1000);
  EXPECT_NEAR(preds[124 * 4 + 1], expected(124, 1), 1e-6);
  for (std::int64_t t : {125, 300, 383}) EXPECT_EQ(preds[static_cast<std::size_t>(t * 4)], sigmoid(6.0f)) << t;

  struct Bad {
    std::int64_t frames;
    std::size_t values;
    const char* text;
  };
  for (const Bad& bad : std::vector<Bad>{{-1, 128, "Inference failed: validMelFrames -1 is negative"},
                                         {10, 1279, "Inference failed: mel input holds 1279 values, 1280 needed for 10 frames"}}) {
    try {
      models.runOffline(std::span(mel).first(bad.values), bad.frames);
      ADD_FAILURE() << bad.text;
    } catch (const SortformerError& e) {
      EXPECT_STREQ(e.what(), bad.text);
    }
  }

  testing::OfflineSortformerModelSpec misnamed;
  misnamed.predsName = "preds";
  try {
    modelWith(misnamed).runOffline(mel, 100);
    ADD_FAILURE();
  } catch (const SortformerError& e) {
    EXPECT_STREQ(e.what(), "Inference failed: Missing speaker_preds");
  }
}

TEST_F(OfflineSortformerTest, LoadsCompiledFoldersAsTheyAreAndCompilesPackages) {
  testing::OfflineSortformerModelSpec spec;
  testing::writeOfflineSortformerModel(dir_ / "offline.mlmodelc", spec);
  testing::writeOfflineSortformerModel(dir_ / "offline.mlpackage", spec);
  const std::vector<float> mel(400 * 128, 1.0f);

  // The compiled copy of a package goes once loaded.
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  fs::create_directories(dir_ / "tmp");
  ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  const OfflineSortformerModels packaged =
      OfflineSortformerModels::load(OfflineSortformerConfig::offlineV2_1(), dir_ / "offline.mlpackage",
                                    MLComputeUnits::cpuOnly);
  const OfflineSortformerModels compiled =
      OfflineSortformerModels::load(OfflineSortformerConfig::offlineV2_1(), dir_ / "offline.mlmodelc",
                                    MLComputeUnits::cpuAndNeuralEngine);
  oldTmp ? ::setenv("TMPDIR", savedTmp.c_str(), 1) : ::unsetenv("TMPDIR");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  EXPECT_EQ(packaged.runOffline(mel, 400), compiled.runOffline(mel, 400));
  EXPECT_EQ(compiled.mainModel()->configuration().computeUnits, MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_GE(compiled.compilationDuration(), 0.0);

  // A compiled folder under another name is compiled, which fails: it is not a package.
  fs::rename(dir_ / "offline.mlmodelc", dir_ / "offline.bundle");
  EXPECT_THROW(OfflineSortformerModels::load(OfflineSortformerConfig::offlineV2_1(), dir_ / "offline.bundle",
                                             MLComputeUnits::cpuOnly),
               coreml::MLModelError);
}

TEST_F(OfflineSortformerTest, LoadsThePrecisionsBundleFromTheHub) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  testing::writeOfflineSortformerModel(dir_ / "built.mlmodelc", {});
  testing::publishModelFolder(hub, Repo(Repo::sortformer).remotePath(), dir_ / "built.mlmodelc",
                              "v3/palettized/SortformerOffline_v2.1.mlmodelc");
  const OfflineSortformerConfig config(ModelNames::Sortformer::ModelPrecision::palettized, 100);
  const OfflineSortformerModels models =
      OfflineSortformerModels::loadFromHuggingFace(config, dir_ / "cache", MLComputeUnits::cpuOnly);
  EXPECT_TRUE(fs::exists(dir_ / "cache" / Repo(Repo::sortformer).folderName() /
                         "v3/palettized/SortformerOffline_v2.1.mlmodelc"));
  EXPECT_EQ(models.config(), config);
  EXPECT_EQ(models.runOffline(std::vector<float>(8 * 128, -6.0f), 8)[0], 0.5f);
}

// What a window contributes to the merged track: frames [from, to) hold `factor` times the
// truth, read through the renumbering when `rotated` (a partial window that was not stitched).
struct Span {
  std::int64_t from, to;
  float factor;
  bool rotated;
};

TEST_F(OfflineSortformerTest, WindowsStitchingAndAveraging) {
  testing::OfflineSortformerModelSpec spec;
  spec.renumberPartialWindows = true;
  spec.partialScale = 0.5f;
  struct Case {
    std::int64_t melFrames;
    std::int64_t overlap;
    std::int64_t windows;
    std::int64_t total;
    std::vector<Span> spans;
  };
  const std::vector<Case> cases{
      // The second window starts at model frame 284 with 800 mel frames (100 model frames).
      {3072, 100, 2, 384, {{0, 284, 1.0f, false}, {284, 384, 0.75f, false}}},
      {5000, 100, 2, 625, {{0, 284, 1.0f, false}, {284, 384, 0.75f, false}, {384, 625, 0.5f, false}}},
      {1, 100, 1, 1, {{0, 1, 0.5f, true}}},
      {5000, 0, 2, 625, {{0, 384, 1.0f, false}, {384, 625, 0.5f, true}}},
      {5000, -7, 2, 625, {{0, 384, 1.0f, false}, {384, 625, 0.5f, true}}},
      {3072, -7, 1, 384, {{0, 384, 1.0f, false}}},
      // Clamped to 383 shared frames: the second window starts one model frame later.
      {3072, 1000, 2, 384, {{0, 1, 1.0f, false}, {1, 384, 0.75f, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.melFrames) + " frames, overlap " + std::to_string(c.overlap));
    const OfflineSortformerConfig config(ModelNames::Sortformer::ModelPrecision::fp16, c.overlap);
    OfflineSortformerDiarizer diarizer(config);
    diarizer.initialize(modelWith(spec, config));
    const std::vector<float> audio = c.melFrames == 1 ? std::vector<float>(10, 0.1f) : turnsForFrames(c.melFrames);

    LogCapture log("OfflineSortformerDiarizer");
    const DiarizerTimelinePtr timeline = diarizer.processComplete(audio);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Offline diarization: " + std::to_string(c.windows) +
                                                       " window(s), " + std::to_string(c.total) + " frames"});
    ASSERT_EQ(timeline->numFinalizedFrames(), c.total);
    EXPECT_EQ(timeline->numTentativeFrames(), 0);

    AudioMelSpectrogram front = makeSortformerMelSpectrogram();
    const auto mel = front.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::center);
    ASSERT_EQ(mel.melLength, c.melFrames);
    const std::vector<float> merged = timeline->finalizedPredictions();
    const std::int64_t bands[4] = {8, 24, 40, 56};
    for (const Span& span : c.spans) {
      for (std::int64_t g = span.from; g < span.to; ++g) {
        for (std::int64_t s = 0; s < 4; ++s) {
          const std::int64_t band = bands[span.rotated ? (s + 1) % 4 : s];
          const float truth = sigmoid(mel.mel[static_cast<std::size_t>(8 * g * 128 + band)] + 6.0f);
          ASSERT_NEAR(merged[static_cast<std::size_t>(g * 4 + s)], span.factor * truth, 1e-5) << g << " " << s;
        }
      }
    }
  }
}

TEST_F(OfflineSortformerTest, InputRatesEmptyInputAndMissingModels) {
  OfflineSortformerDiarizer diarizer;
  EXPECT_FALSE(diarizer.isAvailable());
  for (std::size_t n : {0u, 16000u}) {
    try {
      diarizer.processComplete(std::vector<float>(n, 0.0f));
      ADD_FAILURE() << n;
    } catch (const SortformerError& e) {
      EXPECT_EQ(e.errorCase(), SortformerError::Case::notInitialized);
    }
  }

  // A model without "speaker_preds" fails every call, so no call is made for empty input.
  testing::OfflineSortformerModelSpec broken;
  broken.predsName = "preds";
  diarizer.initialize(modelWith(broken));
  EXPECT_TRUE(diarizer.isAvailable());
  const DiarizerTimelinePtr empty = diarizer.processComplete(std::vector<float>{}, 48000.0);
  EXPECT_EQ(empty->numFrames(), 0);
  EXPECT_EQ(empty->config(), DiarizerTimelineConfig::defaults(4, 0.08f));
  EXPECT_THROW(diarizer.processComplete(std::vector<float>(100, 0.0f)), SortformerError);

  // A model output shorter than the window's frames is refused with its counts.
  testing::OfflineSortformerModelSpec shortOutput;
  shortOutput.outputFrames = 10;
  diarizer.initialize(modelWith(shortOutput));
  try {
    diarizer.processComplete(tone(0, 1.0));
    ADD_FAILURE();
  } catch (const SortformerError& e) {
    EXPECT_STREQ(e.what(), "Inference failed: speaker_preds holds 40 values, 52 needed for 13 frames");
  }

  diarizer.initialize(modelWith({}));
  const std::vector<float> audio = conversation({{0, 1.0}, {2, 1.0}});
  const std::vector<float> merged = diarizer.processComplete(audio)->finalizedPredictions();
  EXPECT_EQ(diarizer.processComplete(audio, 16000.0)->finalizedPredictions(), merged);
  std::vector<float> audio48(audio.size() * 3);
  for (std::size_t i = 0; i < audio48.size(); ++i) audio48[i] = audio[i / 3];
  const DiarizerTimelinePtr resampled = diarizer.processComplete(audio48, 48000.0);
  EXPECT_EQ(resampled->numFinalizedFrames(), static_cast<std::int64_t>(merged.size() / 4));
  EXPECT_EQ(resampled->speakers().size(), 2u);
  EXPECT_TRUE(resampled->speakers().count(0) && resampled->speakers().count(2));

  // A given timeline configuration is used as it is.
  DiarizerTimelineConfig timelineConfig = DiarizerTimelineConfig::defaults(4, 0.08f);
  timelineConfig.minFramesOn = 3;
  OfflineSortformerDiarizer configured(OfflineSortformerConfig::offlineV2_1(), timelineConfig);
  configured.initialize(modelWith({}));
  EXPECT_EQ(configured.processComplete(audio)->config(), timelineConfig);
}

}  // namespace offline_sortformer_test
}  // namespace
}  // namespace sonveil::sortformer_test
