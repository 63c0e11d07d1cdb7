#include "sonveil/vad/voice_activity_factory/voice_activity_detector_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/refusal.h"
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

using platform::testing::refusal;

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

// Live streams through the interface give, chunk for chunk, the boundaries and positions of the
// manager's own streaming call; two streams on one engine keep their states apart.
TEST(VoiceActivityDetectorFactory, SileroStreamsAsItsManager) {
  TempDir dir("vad-factory-stream");
  testing::writeEnergyVadModel(dir / std::string(ModelNames::VAD::sileroVadFile));
  const auto detector = VoiceActivityDetectorFactory::make(
      "silero", {.modelDirectory = dir.path(), .minSilenceSeconds = 0.6, .speechPaddingSeconds = 0.15});
  ASSERT_TRUE(detector->supportsStreaming());
  EXPECT_THROW(detector->openStream(), VadError);
  detector->initialize();

  VadSegmentationConfig settings;
  settings.minSilenceDuration = 0.6;
  settings.speechPadding = 0.15;
  VadManager manager(VadConfig::defaultConfig(),
                     coreml::MLModel::load(dir / std::string(ModelNames::VAD::sileroVadFile)));

  // Whole chunks, then the 1408 samples left over.
  const auto audio = twoBursts();
  std::vector<std::span<const float>> chunks;
  for (std::size_t at = 0; at < audio.size(); at += VadManager::chunkSize) {
    chunks.push_back(std::span(audio).subspan(at, std::min<std::size_t>(VadManager::chunkSize, audio.size() - at)));
  }
  using Boundaries = std::vector<std::pair<std::size_t, SpeechBoundary>>;
  Boundaries expected;
  auto state = manager.makeStreamState();
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const auto r = manager.processStreamingChunk(chunks[i], state, settings);
    state = r.state;
    if (r.event) {
      expected.push_back({i, {r.event->isStart() ? SpeechBoundary::Kind::speechStart : SpeechBoundary::Kind::speechEnd,
                              r.event->sampleIndex}});
    }
  }
  ASSERT_EQ(expected.size(), 4u);  // a start and an end for each burst

  // Stream `a` is reset halfway through and fed again; `b` takes the same chunks in between.
  const auto a = detector->openStream(), b = detector->openStream();
  Boundaries fromA, fromA2, fromB;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (auto found = a->process(chunks[i])) fromA.push_back({i, *found});
    if (i == 10) a->reset();
    if (auto found = b->process(chunks[i])) fromB.push_back({i, *found});
    EXPECT_EQ(b->processedSamples(), static_cast<std::int64_t>(std::min(audio.size(), (i + 1) * VadManager::chunkSize)));
  }
  EXPECT_EQ(fromB, expected);
  a->reset();
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (auto found = a->process(chunks[i])) fromA2.push_back({i, *found});
  }
  EXPECT_EQ(fromA2, expected);
  EXPECT_EQ(a->processedSamples(), static_cast<std::int64_t>(audio.size()));
}

// A chunk that can't be scored is the engine's error and still counts as passed time.
TEST(VoiceActivityDetectorFactory, UnscoredChunksStillPassTime) {
  TempDir dir("vad-factory-unscored");
  testing::writeEnergyVadModel(dir / std::string(ModelNames::VAD::sileroVadFile), {.probabilityOutput = ""});
  const auto detector = VoiceActivityDetectorFactory::make("silero", {.modelDirectory = dir.path()});
  detector->initialize();
  const auto stream = detector->openStream();
  const std::vector<float> chunk(VadManager::chunkSize, 0.5f);
  EXPECT_THROW(stream->process(chunk), VadError);
  EXPECT_THROW(stream->process(std::span(chunk).first(1000)), VadError);
  EXPECT_EQ(stream->processedSamples(), VadManager::chunkSize + 1000);
  stream->reset();
  EXPECT_EQ(stream->processedSamples(), 0);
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

  // It scores whole recordings only, and says so when asked for a live stream.
  EXPECT_FALSE(detector->supportsStreaming());
  try {
    detector->openStream();
    ADD_FAILURE() << "fsmn opened a stream";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "The fsmn voice activity engine does not stream: it takes whole buffers only");
  }

  // A folder without the models fails at initialize, not before.
  TempDir empty("fsmn-empty");
  const auto missing = VoiceActivityDetectorFactory::make("fsmn", {.modelDirectory = empty.path()});
  EXPECT_ANY_THROW(missing->initialize());
  EXPECT_FALSE(missing->isReady());
}

}  // namespace voice_activity_detector_factory_test
}  // namespace
}  // namespace sonveil
