#include "sonveil/diarization/speaker_diarization_factory/speaker_diarizer_factory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/refusal.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/offline/offline_diarizer_manager.h"
#include "sonveil/diarization/offline/testing/synthetic_models.h"
#include "sonveil/diarization/online/diarizer_manager.h"
#include "sonveil/diarization/online/testing/diarizer_test_models.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace speaker_diarizer_factory_test {

using platform::testing::TempDir;

using platform::testing::refusal;

std::vector<SpeakerSegment> segmentsOf(const DiarizationResult& result) {
  std::vector<SpeakerSegment> out;
  for (const auto& s : result.segments) out.push_back({s.speakerId, s.startTimeSeconds, s.endTimeSeconds});
  return out;
}

TEST(SpeakerDiarizerFactory, MakesEveryEngineByNameWithoutLoading) {
  testing::HubEnvironment env;
  testing::FakeHub hub;
  ModelRegistry::setBaseURL(hub.baseURL());
  const std::vector<std::string> names{"offline", "chunked", "sortformer", "sortformer-offline", "lseend", "nemotron3"};
  ASSERT_EQ(SpeakerDiarizerFactory::engineNames().size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(SpeakerDiarizerFactory::engineNames()[i], names[i]);
    const auto diarizer = SpeakerDiarizerFactory::make(names[i]);
    EXPECT_EQ(diarizer->engineName(), names[i]);
    EXPECT_FALSE(diarizer->isReady());
    // The offline diarizer loads on first use; the others refuse.
    if (names[i] != "offline") {
      EXPECT_THROW(diarizer->diarize(std::vector<float>(1600, 0.0f)), DiarizerError);
    }
  }
  EXPECT_TRUE(hub.requests().empty());

  for (const std::string name : {"", "Offline", "offline ", "sortformer_offline", "Nemotron3", "nemotron", "silero"}) {
    EXPECT_EQ(refusal([&] { SpeakerDiarizerFactory::make(name); }),
              "Unknown diarization engine \"" + name +
                  "\" (known: offline, chunked, sortformer, sortformer-offline, lseend, nemotron3)");
  }
}

TEST(SpeakerDiarizerFactory, RefusesSettingsOutOfRangeBeforeLoading) {
  const std::vector<std::pair<SpeakerDiarizerConfig, std::string>> cases{
      {{.modelDirectory = ""}, "modelDirectory must not be empty"},
      {{.numSpeakers = 0}, "numSpeakers must be at least 1"},
      {{.minSpeakers = -1}, "minSpeakers must be at least 1"},
      {{.maxSpeakers = 0}, "maxSpeakers must be at least 1"},
      {{.minSpeakers = 3, .maxSpeakers = 2}, "minSpeakers must not exceed maxSpeakers"},
      {{.numSpeakers = 5, .minSpeakers = 1, .maxSpeakers = 4}, "numSpeakers must lie between minSpeakers and maxSpeakers"},
      {{.numSpeakers = 1, .minSpeakers = 2}, "numSpeakers must lie between minSpeakers and maxSpeakers"},
  };
  for (const auto& [config, message] : cases) {
    for (const auto name : SpeakerDiarizerFactory::engineNames()) {
      EXPECT_EQ(refusal([&] { SpeakerDiarizerFactory::make(name, config); }), message) << name;
    }
  }
  EXPECT_NO_THROW(SpeakerDiarizerFactory::make("offline", {.numSpeakers = 2, .minSpeakers = 2, .maxSpeakers = 2}));
}

// The recorder's engine, its models read from a folder of the synthetic set (10 s windows).
TEST(SpeakerDiarizerFactory, OfflineDiarizesAsItsManager) {
  TempDir root("diar-factory");
  const auto folder = testing::writeOfflineDiarizerRepository(root.path(), 160000);
  std::vector<float> audio = testing::syntheticVoice(0, 10.0);
  const std::vector<float> second = testing::syntheticVoice(1, 10.0);
  audio.insert(audio.end(), second.begin(), second.end());

  // The speaker count reaches the clustering.
  OfflineDiarizerConfig settings = OfflineDiarizerConfig::defaults();
  settings.clustering.numSpeakers = 2;
  OfflineDiarizerManager manager(settings, OfflineDiarizerModels::localFolderLoader());
  manager.prepareModels(root.path());
  const auto expected = segmentsOf(manager.process(audio));
  ASSERT_GE(expected.size(), 2u);

  const auto diarizer = SpeakerDiarizerFactory::make("offline", {.modelDirectory = folder, .numSpeakers = 2});
  diarizer->initialize();
  ASSERT_TRUE(diarizer->isReady());
  EXPECT_EQ(diarizer->diarize(audio), expected);

  platform::CancellationToken cancelled;
  cancelled.cancel();
  EXPECT_THROW(diarizer->diarize(audio, cancelled), platform::CancellationError);
}

// The chunked diarizer on the tone models: two voices taking turns.
TEST(SpeakerDiarizerFactory, ChunkedDiarizesAsItsManager) {
  TempDir folder("chunked-factory");
  testing::writeToneSegmentationModel(folder / std::string(ModelNames::Diarizer::segmentationFile));
  testing::writeToneEmbeddingModel(folder / std::string(ModelNames::Diarizer::embeddingFile));
  std::vector<float> audio;
  testing::addTone(audio, 0, 0, 6 * 16000);
  testing::addTone(audio, 1, 6 * 16000, 13 * 16000);
  testing::addTone(audio, 0, 13 * 16000, 18 * 16000);

  DiarizerManager manager;
  manager.initialize(DiarizerModels::load(folder / std::string(ModelNames::Diarizer::segmentationFile),
                                          folder / std::string(ModelNames::Diarizer::embeddingFile)));
  const auto expected = segmentsOf(manager.performCompleteDiarization(audio));
  ASSERT_GE(expected.size(), 3u);

  const auto diarizer = SpeakerDiarizerFactory::make("chunked", {.modelDirectory = folder.path()});
  diarizer->initialize();
  EXPECT_EQ(diarizer->diarize(audio), expected);
}

}  // namespace speaker_diarizer_factory_test
}  // namespace
}  // namespace sonveil
