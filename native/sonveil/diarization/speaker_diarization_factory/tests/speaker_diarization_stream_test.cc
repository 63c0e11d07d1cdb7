// The live diarizers through the engine-neutral stream: fed in pieces of any size, a stream ends
// with what the whole recording gives, each stream with a state of its own on one loaded model.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/diarization/e2e/sortformer_model_names.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"
#include "sonveil/diarization/speaker_diarization_factory/speaker_diarizer_factory.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace speaker_diarization_stream_test {

using platform::testing::TempDir;

// One live engine: how its model folder is written and a recording its model hears speakers in.
struct LiveEngine {
  std::string name;
  std::function<void(const std::filesystem::path& folder)> write;
  std::vector<float> recording;
};

std::vector<float> joined(const std::vector<std::vector<float>>& parts) {
  std::vector<float> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<LiveEngine> liveEngines() {
  const auto lseend = testing::smallLSEENDMetadata();
  namespace Names = ModelNames::LSEEND;
  return {
      {"sortformer",
       [](const std::filesystem::path& folder) {
         testing::writeSortformerModel(folder / ModelNames::Sortformer::bundle(SortformerConfig::defaults()).value(),
                                       testing::sortformerToneSpec());
       },
       joined({testing::nemotron3Tone(0, 3.0, 1), testing::nemotron3Tone(1, 2.5, 2), testing::nemotron3Tone(0, 2.0, 3),
               testing::nemotron3Tone(2, 3.0, 4)})},
      {"lseend",
       [lseend](const std::filesystem::path& folder) {
         testing::writeLSEENDModel(folder / Names::defaultVariant.fileName(Names::defaultStep), lseend);
       },
       joined({testing::lseendSpeakerBursts(lseend, 0, 2.0), testing::lseendSpeakerBursts(lseend, 1, 2.0, 0.3, 0.6, 2),
               testing::lseendSpeakerBursts(lseend, 2, 1.5, 0.3, 0.6, 3)})},
  };
}

// Feeds the recording in pieces of uneven sizes, some smaller than a model window.
std::vector<SpeakerSegment> streamed(SpeakerDiarizationStream& stream, const std::vector<float>& recording) {
  const std::size_t sizes[] = {1, 4000, 333, 17000, 1600, 9999};
  std::size_t at = 0;
  for (std::size_t i = 0; at < recording.size(); ++i) {
    const std::size_t n = std::min(sizes[i % std::size(sizes)], recording.size() - at);
    stream.process(std::span(recording).subspan(at, n));
    at += n;
  }
  return stream.finish();
}

TEST(SpeakerDiarizationStream, LiveEnginesStreamAsTheyDiarizeTheWholeRecording) {
  testing::HubEnvironment env;
  testing::FakeHub hub;
  ModelRegistry::setBaseURL(hub.baseURL());
  for (const auto& engine : liveEngines()) {
    SCOPED_TRACE(engine.name);
    TempDir folder("diarization-stream");
    engine.write(folder.path());
    auto diarizer = SpeakerDiarizerFactory::make(engine.name, {.modelDirectory = folder.path()});
    ASSERT_TRUE(diarizer->supportsStreaming());
    EXPECT_THROW(diarizer->openStream(), DiarizerError);
    diarizer->initialize();

    const auto whole = diarizer->diarize(engine.recording);
    ASSERT_GE(whole.size(), 3u) << "the recording has speakers to find";
    auto first = diarizer->openStream();
    auto second = diarizer->openStream();
    EXPECT_TRUE(first->segments().empty());

    // Two streams interleaved on one model: neither sees the other's audio.
    const std::size_t half = engine.recording.size() / 2;
    first->process(std::span(engine.recording).first(half));
    second->process(std::span(engine.recording).first(half / 3));
    EXPECT_FALSE(first->segments().empty()) << "segments come while the recording runs";
    second->reset();
    first->process(std::span(engine.recording).subspan(half));
    EXPECT_EQ(first->finish(), whole);
    EXPECT_EQ(streamed(*second, engine.recording), whole);

    // A reset stream starts again at time 0, and a stream outlives the engine object.
    first->reset();
    EXPECT_TRUE(first->segments().empty());
    diarizer.reset();
    EXPECT_EQ(streamed(*first, engine.recording), whole);
  }
  EXPECT_TRUE(hub.requests().empty());
}

TEST(SpeakerDiarizationStream, WholeRecordingEnginesRefuseAStream) {
  for (const std::string name : {"offline", "chunked", "sortformer-offline", "nemotron3"}) {
    SCOPED_TRACE(name);
    const auto diarizer = SpeakerDiarizerFactory::make(name);
    EXPECT_FALSE(diarizer->supportsStreaming());
    try {
      diarizer->openStream();
      ADD_FAILURE() << "opened";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "The " + name + " diarization engine does not stream: it takes whole recordings only");
    }
  }
}

}  // namespace speaker_diarization_stream_test
}  // namespace
}  // namespace sonveil
