#include "sonveil/asr/streaming/session/sliding_window_asr_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "sonveil/asr/parakeet/tests/hub_fixture.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace sliding_window_asr_session_test {

using platform::LogType;
using Lines = std::vector<std::string>;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { hub_.publishTinySet(AsrModelVersion::v3); }

  Lines lines(LogType type) const { return log_.lines("SlidingWindowSession", type); }
  Lines warnings() const { return lines(LogType::error); }
  static std::size_t count(const Lines& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }

  // A loadable end-of-utterance model set for the 160 ms variant; every stream's first window
  // gives the frames.
  void publishEouSet(std::vector<testing::ScriptFrame> firstWindow = {}) {
    const std::filesystem::path built = hub_.root() / "eou-staging";
    testing::EncoderScript script;
    script.windows = {testing::scriptWindow(std::move(firstWindow),
                                            StreamingChunkSize(StreamingChunkSize::ms160).validOutputLen() + 1)};
    testing::writeEouModelFolder(built / "160ms", StreamingChunkSize::ms160, script);
    testing::publishModelFolder(hub_.hub(), Repo(Repo::parakeetEou160).remotePath(), built / "160ms", "160ms");
  }

  testing::ParakeetHubFixture hub_;
  testing::LogCapture log_;
};

TEST_F(SessionTest, StreamsShareOneLoadAndASecondRequestGetsTheFirstStream) {
  SlidingWindowAsrSession session;
  EXPECT_EQ(count(lines(LogType::info), "Created new SlidingWindowAsrSession"), 1u);
  EXPECT_FALSE(session.loadedModels().has_value());

  // Made before loadModels(): the models are loaded first.
  const auto microphone = session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
  ASSERT_NE(microphone, nullptr);
  EXPECT_EQ(microphone->source(), AudioSource::microphone);
  ASSERT_TRUE(session.loadedModels().has_value());
  const auto preprocessor = session.loadedModels()->preprocessor;

  const auto again = session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::custom(1.0, 0.5));
  EXPECT_EQ(again, microphone);
  EXPECT_EQ(again->config().chunkSeconds, 11.0);  // the second configuration is not used
  EXPECT_EQ(warnings(), Lines{"Stream already exists for source: microphone. Returning existing stream."});

  const auto system = session.createStream(AudioSource::system, SlidingWindowAsrConfig::streaming());
  EXPECT_NE(system, microphone);
  EXPECT_EQ(session.loadedModels()->preprocessor, preprocessor);
  EXPECT_EQ(session.activeStreams().size(), 2u);
  const Lines info = lines(LogType::info);
  EXPECT_EQ(count(info, "Loading ASR models for session..."), 1u);
  EXPECT_EQ(count(info, "ASR models loaded successfully"), 1u);
  EXPECT_EQ(count(info, "Creating new stream for source: microphone"), 1u);
  EXPECT_EQ(count(info, "Creating new stream for source: system"), 1u);

  session.loadModels();
  EXPECT_EQ(count(lines(LogType::info), "Models already loaded, skipping initialization"), 1u);
}

TEST_F(SessionTest, InvalidConfigurationKeepsNoStreamButTheModels) {
  SlidingWindowAsrSession session;
  session.loadModels();
  const SlidingWindowAsrConfig tooLong(12.0, 1.0, 2.0, 2.0, 10.0, 0.85);
  try {
    session.createStream(AudioSource::microphone, tooLong);
    FAIL() << "expected invalidConfiguration";
  } catch (const SlidingWindowAsrError& error) {
    EXPECT_EQ(error.errorCase(), SlidingWindowAsrError::Case::invalidConfiguration);
  }
  EXPECT_TRUE(session.activeStreams().empty());
  EXPECT_EQ(session.getStream(AudioSource::microphone), nullptr);
  EXPECT_TRUE(session.loadedModels().has_value());
  // The source is free again for a valid stream.
  EXPECT_NE(session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig()), nullptr);
}

TEST_F(SessionTest, RemovingForgetsOnlyWhatTheSourceHas) {
  publishEouSet();
  SlidingWindowAsrSession session;
  const auto stream = session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
  const auto engine = session.createEngine(StreamingModelVariant::parakeetEou160ms, AudioSource::microphone);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->displayName(), "Parakeet EOU 120M (160ms)");
  EXPECT_EQ(count(lines(LogType::info), "Creating Parakeet EOU 120M (160ms) engine for source: microphone"), 1u);

  EXPECT_EQ(session.createEngine(StreamingModelVariant::nemotron560ms, AudioSource::microphone), engine);
  EXPECT_EQ(count(warnings(), "Engine already exists for source: microphone. Returning existing engine."), 1u);

  log_.clear();
  session.removeStream(AudioSource::system);  // nothing there: nothing logged, nothing changed
  session.removeEngine(AudioSource::system);
  EXPECT_TRUE(log_.entries().empty());
  EXPECT_EQ(session.getStream(AudioSource::microphone), stream);

  session.removeEngine(AudioSource::microphone);
  EXPECT_EQ(session.getEngine(AudioSource::microphone), nullptr);
  EXPECT_EQ(session.getStream(AudioSource::microphone), stream);
  session.removeStream(AudioSource::microphone);
  EXPECT_EQ(session.getStream(AudioSource::microphone), nullptr);
  EXPECT_EQ(lines(LogType::info),
            (Lines{"Removed engine for source: microphone", "Removed stream for source: microphone"}));
  // The removed stream is not stopped: its holder may still finish it.
  EXPECT_EQ(stream->finish(), "");
}

// Two sources on one variant: two engines with streams of their own on models loaded once.
TEST_F(SessionTest, EnginesOfOneVariantShareItsModels) {
  publishEouSet();
  SlidingWindowAsrSession session;
  const auto microphone = session.createEngine(StreamingModelVariant::parakeetEou160ms, AudioSource::microphone);
  const auto system = session.createEngine(StreamingModelVariant::parakeetEou160ms, AudioSource::system);
  ASSERT_NE(microphone, system);
  const auto* first = dynamic_cast<SharedStreamingAsrManager*>(microphone.get());
  const auto* second = dynamic_cast<SharedStreamingAsrManager*>(system.get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->recognizer(), second->recognizer());
  EXPECT_NE(first->stream(), second->stream());
  EXPECT_EQ(log_.lines("StreamingEOU", LogType::info).size(), 2u) << "one load: its start and its end";

  // The sources' streams are apart: audio and a reset of one leave the other as it was.
  microphone->appendAudio(AudioPCMBuffer::fromChannels({std::vector<float>(3000, 0.1f)}, 16000));
  system->reset();
  microphone->processBufferedAudio();
  EXPECT_EQ(system->finish(), "");
  // Forgetting an engine leaves the shared models to the other.
  session.removeEngine(AudioSource::microphone);
  microphone->cleanup();
  EXPECT_EQ(system->finish(), "");
}

// Without a stream (before loading, after cleanup) an engine refuses audio and a reset does
// nothing; the callback given meanwhile reaches every stream it opens later.
TEST_F(SessionTest, AnEngineOpensItsStreamWhenItLoadsAndLetsGoOfItAtCleanup) {
  publishEouSet({testing::tokenFrame(3)});
  SharedStreamingAsrManager engine(StreamingModelVariant(StreamingModelVariant::parakeetEou160ms).createRecognizer());
  const auto window = AudioPCMBuffer::fromChannels(
      {std::vector<float>(StreamingChunkSize(StreamingChunkSize::ms160).chunkSamples(), 0.1f)}, 16000);
  std::vector<std::string> partials;
  std::shared_ptr<StreamingRecognitionStream> first;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(engine.stream(), nullptr);
    for (const auto& refused : std::vector<std::function<void()>>{
             [&] { engine.appendAudio(window); }, [&] { engine.processBufferedAudio(); }, [&] { engine.finish(); }}) {
      try {
        refused();
        ADD_FAILURE() << "used without a stream";
      } catch (const ASRError& error) {
        EXPECT_EQ(error.errorCase(), ASRError::Case::notInitialized);
      }
    }
    engine.reset();
    EXPECT_EQ(engine.getPartialTranscript(), "");
    if (round == 0) {
      engine.setPartialTranscriptCallback([&](const std::string& text) { partials.push_back(text); });
    }

    engine.loadModels();
    const auto stream = engine.stream();
    ASSERT_NE(stream, nullptr);
    engine.loadModels();
    EXPECT_EQ(engine.stream(), stream) << "a second load opens no second stream";
    EXPECT_NE(stream, first);
    first = stream;
    engine.appendAudio(window);
    engine.processBufferedAudio();
    EXPECT_EQ(engine.getPartialTranscript(), "three");
    EXPECT_EQ(engine.finish(), "three");
    engine.cleanup();
  }
  EXPECT_EQ(partials, (std::vector<std::string>{"three", "three"}));
}

TEST_F(SessionTest, EngineThatFailsToLoadIsNotKept) {
  SlidingWindowAsrSession session;  // nothing published for Nemotron
  EXPECT_ANY_THROW(session.createEngine(StreamingModelVariant::nemotron560ms, AudioSource::system));
  EXPECT_EQ(session.getEngine(AudioSource::system), nullptr);
  EXPECT_EQ(count(lines(LogType::info), "Creating Nemotron 0.6B (560ms) engine for source: system"), 1u);
}

TEST_F(SessionTest, CleanupCancelsStreamsResetsEnginesAndDropsTheModels) {
  {
    SlidingWindowAsrSession empty;
    empty.loadModels();
    log_.clear();
    empty.cleanup();
    EXPECT_EQ(lines(LogType::info),
              (Lines{"Cleaning up SlidingWindowAsrSession...", "SlidingWindowAsrSession cleanup complete"}));
    EXPECT_FALSE(empty.loadedModels().has_value());
  }

  publishEouSet();
  SlidingWindowAsrSession session;
  const auto stream = session.createStream(AudioSource::system, SlidingWindowAsrConfig::defaultConfig());
  const auto engine = session.createEngine(StreamingModelVariant::parakeetEou160ms, AudioSource::microphone);
  log_.clear();
  session.cleanup();
  EXPECT_EQ(lines(LogType::info),
            (Lines{"Cleaning up SlidingWindowAsrSession...", "Cancelled stream for source: system",
                   "Reset engine for source: microphone", "SlidingWindowAsrSession cleanup complete"}));
  EXPECT_TRUE(session.activeStreams().empty());
  EXPECT_EQ(session.getEngine(AudioSource::microphone), nullptr);
  EXPECT_FALSE(session.loadedModels().has_value());

  // Usable again afterwards.
  EXPECT_NE(session.createStream(AudioSource::system, SlidingWindowAsrConfig::defaultConfig()), stream);
  EXPECT_TRUE(session.loadedModels().has_value());
}

TEST_F(SessionTest, ConcurrentRequestsShareOneLoadAndOneStream) {
  SlidingWindowAsrSession session;
  std::atomic<int> loads{0};
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  session.setModelLoaderForTesting([&](const platform::CancellationToken& cancel) {
    if (loads++ == 0) entered.set_value();
    released.wait();
    return AsrModels::load(AsrModels::download(std::nullopt, false, AsrModelVersion::v3,
                                               ParakeetEncoderPrecision::int8, nullptr, cancel));
  });

  auto first = std::async(std::launch::async, [&] {
    return session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
  });
  entered.get_future().wait();

  // Lookups answer while the models load.
  auto lookups = std::async(std::launch::async, [&] {
    return session.getStream(AudioSource::microphone) == nullptr && session.activeStreams().empty() &&
           session.getEngine(AudioSource::microphone) == nullptr && !session.loadedModels().has_value();
  });
  ASSERT_EQ(lookups.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(lookups.get());

  auto second = std::async(std::launch::async, [&] {
    return session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::streaming());
  });
  auto load = std::async(std::launch::async, [&] { session.loadModels(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let both reach their wait
  release.set_value();

  const auto stream = first.get();
  EXPECT_EQ(second.get(), stream);
  load.get();
  EXPECT_EQ(loads.load(), 1);
  EXPECT_EQ(session.activeStreams().size(), 1u);
  EXPECT_EQ(stream->config().confirmationThreshold, 0.85);  // the first request's configuration
  EXPECT_EQ(count(lines(LogType::info), "Creating new stream for source: microphone"), 1u);
  EXPECT_EQ(warnings(), Lines{"Stream already exists for source: microphone. Returning existing stream."});
}

}  // namespace sliding_window_asr_session_test
}  // namespace
}  // namespace sonveil
