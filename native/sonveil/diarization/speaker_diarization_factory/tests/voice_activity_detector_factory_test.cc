#include "sonveil/vad/voice_activity_factory/voice_activity_detector_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/vad/fsmn_vad_manager.h"
#include "sonveil/vad/testing/energy_vad_model.h"
#include "sonveil/vad/testing/fsmn_vad_test_models.h"
#include "sonveil/vad/vad_error.h"
#include "sonveil/vad/vad_manager.h"

namespace sonveil {
namespace {
namespace voice_activity_detector_factory_test {

using platform::testing::TempDir;

template <typename Action>
std::string refusal(Action&& action) {
  try {
    action();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(accepted)";
}

// Silence with two tone bursts (1-3 s and 4.5-5.5 s) the test models score as speech.
std::vector<float> twoBursts() {
  std::vector<float> audio(7 * 16000, 0.0f);
  for (const auto& [from, to] : {std::pair{16000, 48000}, std::pair{72000, 88000}}) {
    for (int i = from; i < to; ++i) audio[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.2f * static_cast<float>(i));
  }
  return audio;
}

TEST(VoiceActivityDetectorFactory, MakesEveryEngineByNameUnloaded) {
  ASSERT_EQ(VoiceActivityDetectorFactory::engineNames(), (std::array<std::string_view, 2>{"silero", "fsmn"}));
  for (const auto name : VoiceActivityDetectorFactory::engineNames()) {
    SCOPED_TRACE(name);
    const auto detector = VoiceActivityDetectorFactory::make(name);
    EXPECT_EQ(detector->engineName(), name);
    EXPECT_FALSE(detector->isReady());
    EXPECT_THROW(detector->detectSpeech(twoBursts()), VadError);
  }
  for (const std::string name : {"", "Silero", "silero ", "fsmn-vad", "sortformer"}) {
    EXPECT_EQ(refusal([&] { VoiceActivityDetectorFactory::make(name); }),
              "Unknown voice activity engine \"" + name + "\" (known: silero, fsmn)");
  }
}

TEST(VoiceActivityDetectorFactory, RefusesSettingsOutOfRangeBeforeLoading) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<VoiceActivityConfig, std::string>> cases{
      {{.modelDirectory = ""}, "modelDirectory must not be empty"},
      {{.threshold = 0.0f}, "threshold must be between 0 and 1 (exclusive)"},
      {{.threshold = 1.0f}, "threshold must be between 0 and 1 (exclusive)"},
      {{.minSpeechSeconds = -0.1}, "minSpeechSeconds must be at least 0"},
      {{.minSilenceSeconds = nan}, "minSilenceSeconds must be at least 0"},
      {{.maxSpeechSeconds = 0.0}, "maxSpeechSeconds must be greater than 0"},
      {{.speechPaddingSeconds = -1.0}, "speechPaddingSeconds must be at least 0"},
  };
  for (const auto& [config, message] : cases) {
    for (const auto name : VoiceActivityDetectorFactory::engineNames()) {
      EXPECT_EQ(refusal([&] { VoiceActivityDetectorFactory::make(name, config); }), message) << name;
    }
  }
  EXPECT_NO_THROW(VoiceActivityDetectorFactory::make("silero", {.threshold = 0.5f, .maxSpeechSeconds = std::numeric_limits<double>::infinity()}));
}

// The speech-probability model from a folder, with the recorder's segment settings.
TEST(VoiceActivityDetectorFactory, SileroSegmentsAsItsManager) {
  TempDir dir("vad-factory");
  testing::writeEnergyVadModel(dir / std::string(ModelNames::VAD::sileroVadFile));
  const auto detector = VoiceActivityDetectorFactory::make(
      "silero", {.modelDirectory = dir.path(), .minSpeechSeconds = 0.3, .minSilenceSeconds = 0.6,
                 .maxSpeechSeconds = 25, .speechPaddingSeconds = 0.15});
  detector->initialize();
  ASSERT_TRUE(detector->isReady());

  VadSegmentationConfig settings;
  settings.minSpeechDuration = 0.3;
  settings.minSilenceDuration = 0.6;
  settings.maxSpeechDuration = 25;
  settings.speechPadding = 0.15;
  VadManager manager(VadConfig::defaultConfig(),
                     coreml::MLModel::load(dir / std::string(ModelNames::VAD::sileroVadFile)));
  std::vector<SpeechSegment> expected;
  for (const auto& s : manager.segmentSpeech(twoBursts(), settings)) expected.push_back({s.startTime, s.endTime});

  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(detector->detectSpeech(twoBursts()), expected);
  // Empty audio has no speech.
  EXPECT_TRUE(detector->detectSpeech({}).empty());
  platform::CancellationToken cancelled;
  cancelled.cancel();
  EXPECT_THROW(detector->detectSpeech(twoBursts(), cancelled), platform::CancellationError);
}

TEST(VoiceActivityDetectorFactory, FsmnSegmentsAsItsManagerInSeconds) {
  TempDir dir("fsmn-factory");
  testing::writeFsmnTestModels(dir.path());
  const auto detector = VoiceActivityDetectorFactory::make("fsmn", {.modelDirectory = dir.path()});
  detector->initialize();

  FsmnVadManager manager(FsmnVadModels::load(dir.path()));
  std::vector<SpeechSegment> expected;
  for (const auto& s : manager.detect(twoBursts())) expected.push_back({s.startMs / 1000.0, s.endMs / 1000.0});
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(detector->detectSpeech(twoBursts()), expected);

  // A folder without the models fails at initialize, not before.
  TempDir empty("fsmn-empty");
  const auto missing = VoiceActivityDetectorFactory::make("fsmn", {.modelDirectory = empty.path()});
  EXPECT_ANY_THROW(missing->initialize());
  EXPECT_FALSE(missing->isReady());
}

}  // namespace voice_activity_detector_factory_test
}  // namespace
}  // namespace sonveil
