#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <regex>
#include <thread>
#include <vector>

#include "platform/base/system_log.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/ane_memory_utils.h"
#include "sonveil/runtime/audio_file.h"
#include "sonveil/runtime/tests/audio_test_support.h"
#include "sonveil/vad/testing/energy_vad_model.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/vad/vad_manager.h"

namespace sonveil {
namespace {
namespace vad_manager_test {

using testing::EnergyVadModelOptions;
using testing::TempDir;

std::shared_ptr<coreml::MLModel> energyModel(const TempDir& dir,
                                             const EnergyVadModelOptions& options = {},
                                             const std::string& name = "vad.mlmodelc") {
  return coreml::MLModel::load(testing::writeEnergyVadModel(dir / name, options));
}

// A model whose probability is sigmoid(energy): the energy the model saw is its logit.
double energySeen(float probability) { return std::log(probability / (1.0 - probability)); }

class VadManagerTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(VadManagerTest, CarriesStateAndContextFromChunkToChunk) {
  VadManager manager(VadConfig::defaultConfig(), energyModel(dir_));
  ASSERT_TRUE(manager.isAvailable());

  std::vector<float> first(4096), second(4096);
  for (std::size_t i = 0; i < 4096; ++i) {
    first[i] = static_cast<float>(i) / 4096.0f;
    second[i] = -static_cast<float>(i) / 8192.0f;
  }
  const VadResult a = manager.processChunk(first);
  const VadResult b = manager.processChunk(second, a.outputState);

  EXPECT_EQ(a.outputState.hiddenState, std::vector<float>(128, 1.0f));
  EXPECT_EQ(b.outputState.hiddenState, std::vector<float>(128, 2.0f));
  // The model echoes audio_input[0..127]: the context, then the chunk's first 64 samples.
  const std::vector<float> lastOfFirst(first.end() - 64, first.end());
  EXPECT_EQ(a.outputState.context, lastOfFirst);
  EXPECT_EQ(std::vector<float>(b.outputState.cellState.begin(), b.outputState.cellState.begin() + 64),
            lastOfFirst);
  EXPECT_EQ(std::vector<float>(b.outputState.cellState.begin() + 64, b.outputState.cellState.end()),
            std::vector<float>(second.begin(), second.begin() + 64));
  EXPECT_EQ(std::vector<float>(a.outputState.cellState.begin(), a.outputState.cellState.begin() + 64),
            std::vector<float>(64, 0.0f));
  EXPECT_GE(a.processingTime, 0.0);
}

// The manager fills the same pooled arrays for every chunk: stale contents never leak into a
// call, and what the model saw is left in the arrays the pool holds.
TEST_F(VadManagerTest, FillsThePooledInputArraysForEveryChunk) {
  VadManager manager(VadConfig::defaultConfig(), energyModel(dir_));
  VadManager reference(VadConfig::defaultConfig(), energyModel(dir_, {}, "reference.mlmodelc"));
  ANEMemoryOptimizer& pool = manager.memoryOptimizer();
  const auto audio = pool.getPooledBuffer("vad_audio_input", {1, 4160}, coreml::DataType::Float32);
  const auto hidden = pool.getPooledBuffer("vad_hidden_state", {1, 128}, coreml::DataType::Float32);
  const auto cell = pool.getPooledBuffer("vad_cell_state", {1, 128}, coreml::DataType::Float32);
  EXPECT_EQ(audio->strides(), ANEMemoryUtils::calculateOptimalStrides({1, 4160}));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(audio->dataPointer()) % 64, 0u);
  for (const auto& array : {audio, hidden, cell}) {
    std::fill_n(array->data<float>(), array->storageCapacity(), 7.0f);  // stale contents
  }

  std::vector<float> first(4096), second(4096);
  for (std::size_t i = 0; i < 4096; ++i) {
    first[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.2f;
    second[i] = static_cast<float>(i % 64) / 640.0f;
  }
  const VadState shortState{{2.0f, 3.0f}, {4.0f}, {}};
  const VadResult a = manager.processChunk(first, shortState);
  const VadResult expectedA = reference.processChunk(first, shortState);
  EXPECT_EQ(a.probability, expectedA.probability);
  EXPECT_EQ(a.outputState, expectedA.outputState);
  // Short state and empty context: the rest of each input is zero, not the stale 7s.
  std::vector<float> seen = audio->toFloatVector();
  EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 64), std::vector<float>(64, 0.0f));
  EXPECT_EQ(std::vector<float>(seen.begin() + 64, seen.end()), first);
  std::vector<float> hiddenSeen(128, 0.0f);
  hiddenSeen[0] = 2.0f;
  hiddenSeen[1] = 3.0f;
  EXPECT_EQ(hidden->toFloatVector(), hiddenSeen);
  EXPECT_EQ(cell->toFloatVector()[0], 4.0f);
  EXPECT_EQ(cell->toFloatVector()[1], 0.0f);

  const VadResult b = manager.processChunk(second, a.outputState);
  const VadResult expectedB = reference.processChunk(second, expectedA.outputState);
  EXPECT_EQ(b.probability, expectedB.probability);
  EXPECT_EQ(b.outputState, expectedB.outputState);
  EXPECT_EQ(pool.pooledBufferCount(), 3u);
  EXPECT_EQ(pool.getPooledBuffer("vad_audio_input", {1, 4160}, coreml::DataType::Float32), audio);
  EXPECT_EQ(pool.getPooledBuffer("vad_hidden_state", {1, 128}, coreml::DataType::Float32), hidden);
  EXPECT_EQ(pool.getPooledBuffer("vad_cell_state", {1, 128}, coreml::DataType::Float32), cell);
  seen = audio->toFloatVector();
  EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 64),
            std::vector<float>(first.end() - 64, first.end()));
  EXPECT_EQ(std::vector<float>(seen.begin() + 64, seen.end()), second);
  EXPECT_EQ(hidden->toFloatVector(), a.outputState.hiddenState);

  // A manager left to itself makes the three arrays on its first chunk and keeps them.
  const auto streamed = reference.processAudioSamples(std::vector<float>(4096 * 3, 0.01f));
  EXPECT_EQ(streamed.size(), 3u);
  EXPECT_EQ(reference.memoryOptimizer().pooledBufferCount(), 3u);
}

TEST_F(VadManagerTest, PreparesChunksOfAnyLength) {
  EnergyVadModelOptions raw;
  raw.scale = 1.0f;
  raw.offset = 0.0f;
  VadManager manager(VadConfig::defaultConfig(), energyModel(dir_, raw));

  // 1000 samples, all zero but the last: padded with 3096 copies of it.
  std::vector<float> shortChunk(1000, 0.0f);
  shortChunk.back() = 1.0f;
  const VadResult padded = manager.processChunk(shortChunk);
  EXPECT_NEAR(energySeen(padded.probability), 3097.0 / 4096.0, 1e-4);
  EXPECT_EQ(padded.outputState.context, std::vector<float>(64, 1.0f));

  // 5000 samples: only the first 4096 (zeros) are scored.
  std::vector<float> longChunk(5000, 0.0f);
  std::fill(longChunk.begin() + 4096, longChunk.end(), 1.0f);
  const VadResult cut = manager.processChunk(longChunk);
  EXPECT_NEAR(energySeen(cut.probability), 0.0, 1e-6);
  EXPECT_EQ(cut.outputState.context, std::vector<float>(64, 0.0f));

  const VadResult empty = manager.processChunk({});
  EXPECT_NEAR(energySeen(empty.probability), 0.0, 1e-6);

  // Short states fill the front of their inputs and leave the rest zero.
  VadState shortState{{5.0f}, {}, {}};
  const VadResult fromShort = manager.processChunk(std::vector<float>(4096, 0.0f), shortState);
  EXPECT_EQ(fromShort.outputState.hiddenState[0], 6.0f);
  EXPECT_EQ(fromShort.outputState.hiddenState[1], 1.0f);
}

TEST_F(VadManagerTest, ScoresBuffersChunkByChunk) {
  VadManager manager(VadConfig::defaultConfig(), energyModel(dir_));
  std::vector<float> samples(10000, 0.0f);
  const auto loud = testing::tone(440, 0.5, 16000, 4096);
  std::copy(loud.begin(), loud.end(), samples.begin() + 4096);

  const std::vector<VadResult> results = manager.processAudioSamples(samples);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_LT(results[0].probability, 0.5f);
  EXPECT_FALSE(results[0].isVoiceActive);
  EXPECT_GT(results[1].probability, 0.99f);
  EXPECT_TRUE(results[1].isVoiceActive);
  EXPECT_LT(results[2].probability, 0.5f);
  EXPECT_EQ(results[2].outputState.hiddenState[0], 3.0f);  // state carried through all three
  EXPECT_TRUE(manager.process(std::span<const float>()).empty());

  // A probability equal to the threshold counts as voice.
  VadConfig exact = VadConfig::defaultConfig();
  exact.defaultThreshold = results[0].probability;
  VadManager atThreshold(exact, energyModel(dir_, {}, "again.mlmodelc"));
  EXPECT_TRUE(atThreshold.processChunk(std::span<const float>(samples).first(4096)).isVoiceActive);

  // A NaN probability is never voice.
  const VadResult nan = manager.processChunk(
      std::vector<float>(4096, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(std::isnan(nan.probability));
  EXPECT_FALSE(nan.isVoiceActive);
}

TEST_F(VadManagerTest, FindsOutputsByCaseInsensitiveContainment) {
  EnergyVadModelOptions renamed;
  renamed.probabilityOutput = "Model_VAD_OUTPUT_probs";
  renamed.hiddenOutput = "NEW_HIDDEN_STATE_out";
  renamed.cellOutput = "New_Cell_State";
  VadManager manager(VadConfig::defaultConfig(), energyModel(dir_, renamed));
  const VadResult result = manager.processChunk(testing::tone(300, 0.5, 16000, 4096));
  EXPECT_GT(result.probability, 0.99f);
  EXPECT_EQ(result.outputState.hiddenState, std::vector<float>(128, 1.0f));
}

TEST_F(VadManagerTest, MissingOutputsAndFailuresBecomeVadErrors) {
  struct Case {
    const char* name;
    EnergyVadModelOptions options;
    std::string message;
  };
  std::vector<Case> cases(3);
  cases[0] = {"no probability", {}, "No VAD output"};
  cases[0].options.probabilityOutput = "";
  cases[1] = {"no hidden", {}, "No new hidden state output"};
  cases[1].options.hiddenOutput = "";
  cases[2] = {"no cell", {}, "No new cell state output"};
  cases[2].options.cellOutput = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VadManager manager(VadConfig::defaultConfig(),
                       energyModel(dir_, c.options, std::string(c.name) + ".mlmodelc"));
    try {
      manager.processChunk(std::vector<float>(4096, 0.0f));
      ADD_FAILURE() << "expected a failure";
    } catch (const VadError& e) {
      EXPECT_EQ(e.errorCase(), VadError::Case::modelProcessingFailed);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.description(), "Model processing failed: " + c.message);
    }
  }

  VadManager unloaded(VadConfig::defaultConfig(), nullptr);
  EXPECT_FALSE(unloaded.isAvailable());
  try {
    unloaded.processChunk(std::vector<float>(4096, 0.0f));
    ADD_FAILURE() << "expected notInitialized";
  } catch (const VadError& e) {
    EXPECT_EQ(e.errorCase(), VadError::Case::notInitialized);
  }
  EXPECT_THROW(unloaded.processStreamingChunk(std::vector<float>(4096, 0.0f),
                                              VadStreamState::initial(),
                                              VadSegmentationConfig::defaultConfig()),
               VadError);
}

TEST_F(VadManagerTest, RuntimeErrorsAreWrappedWithTheirDescription) {
  // A model whose audio input has the wrong length: the runtime refuses the prediction.
  coreml::testing::ModelBuilder b;
  const auto audio = b.input("audio_input", coreml::DataType::Float32, {1, 100});
  b.input("hidden_state", coreml::DataType::Float32, {1, 128});
  b.input("cell_state", coreml::DataType::Float32, {1, 128});
  b.output("vad_output", b.op("sigmoid", {{"x", audio}}));
  b.write(dir_ / "wrong.mlmodelc");
  VadManager manager(VadConfig::defaultConfig(), coreml::MLModel::load(dir_ / "wrong.mlmodelc"));
  try {
    manager.processChunk(std::vector<float>(4096, 0.0f));
    FAIL() << "expected a failure";
  } catch (const VadError& e) {
    EXPECT_EQ(e.errorCase(), VadError::Case::modelProcessingFailed);
    EXPECT_FALSE(e.message().empty());
  }
}

TEST_F(VadManagerTest, DownloadsAndLoadsTheModelThroughTheRegistry) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  const std::string file(ModelNames::VAD::sileroVadFile);
  testing::publishModelFolder(hub, "Kestrix/silero-vad-coreml",
                              testing::writeEnergyVadModel(dir_ / "built" / file), file);

  const auto manager = VadManager::create(VadConfig::defaultConfig(), dir_ / "base");
  ASSERT_TRUE(manager->isAvailable());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "base" / "Models" / "silero-vad" / file / "model.mil"));
  EXPECT_GT(manager->processChunk(testing::tone(300, 0.5, 16000, 4096)).probability, 0.99f);

  // A repository without the model: the registry's error comes through unchanged.
  testing::FakeHub emptyHub;
  testing::RegistryOnHub emptyRegistry(emptyHub);
  EXPECT_THROW(VadManager::create(VadConfig::defaultConfig(), dir_ / "other"), platform::Error);
}

// What the manager writes to the system log, in order, under its own category.
TEST_F(VadManagerTest, LogsLoadingAndModelFailures) {
  auto sink = std::make_shared<platform::CaptureLogSink>();
  struct RestoreSink {
    std::shared_ptr<platform::LogSink> previous;
    ~RestoreSink() { platform::setLogSink(previous); }
  } restore{platform::setLogSink(sink)};
  auto logged = [&] {
    std::vector<std::pair<platform::LogType, std::string>> lines;
    for (const auto& e : sink->entries()) {
      if (e.category == "VadManager") lines.emplace_back(e.type, e.message);
    }
    sink->clear();
    return lines;
  };
  using Lines = std::vector<std::pair<platform::LogType, std::string>>;
  const auto info = platform::LogType::info;
  const auto error = platform::LogType::error;

  { VadManager provided(VadConfig::defaultConfig(), energyModel(dir_)); }
  EXPECT_EQ(logged(), (Lines{{info, "VAD initialized with provided model"}}));

  EnergyVadModelOptions noHidden;
  noHidden.hiddenOutput = "";
  VadManager missing(VadConfig::defaultConfig(), energyModel(dir_, noHidden, "nohidden.mlmodelc"));
  logged();
  EXPECT_THROW(missing.processChunk(std::vector<float>(4096, 0.0f)), VadError);
  EXPECT_EQ(logged(),
            (Lines{{error, "No new hidden state output found"},
                   {error, "Model processing failed: modelProcessingFailed(\"No new hidden state output\")"}}));

  // A runtime failure is logged in its full form; the raised error carries its description.
  coreml::testing::ModelBuilder b;
  const auto audio = b.input("audio_input", coreml::DataType::Float32, {1, 100});
  b.input("hidden_state", coreml::DataType::Float32, {1, 128});
  b.input("cell_state", coreml::DataType::Float32, {1, 128});
  b.output("vad_output", b.op("sigmoid", {{"x", audio}}));
  b.write(dir_ / "wrong.mlmodelc");
  VadManager wrong(VadConfig::defaultConfig(), coreml::MLModel::load(dir_ / "wrong.mlmodelc"));
  logged();
  std::string runtimeFullForm, runtimeDescription;
  try {
    coreml::MLModel::load(dir_ / "wrong.mlmodelc")
        ->prediction(coreml::MLDictionaryFeatureProvider(
            {{"audio_input", coreml::MLMultiArray::make({1, 4160}, coreml::DataType::Float32)},
             {"hidden_state", coreml::MLMultiArray::make({1, 128}, coreml::DataType::Float32)},
             {"cell_state", coreml::MLMultiArray::make({1, 128}, coreml::DataType::Float32)}}));
    FAIL() << "expected the runtime to refuse";
  } catch (const platform::Error& e) {
    runtimeFullForm = e.fullForm();
    runtimeDescription = e.description();
  }
  try {
    wrong.processChunk(std::vector<float>(4096, 0.0f));
    ADD_FAILURE() << "expected a failure";
  } catch (const VadError& e) {
    EXPECT_EQ(e.message(), runtimeDescription);
  }
  EXPECT_EQ(logged(), (Lines{{error, "Model processing failed: " + runtimeFullForm}}));

  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  const std::string file(ModelNames::VAD::sileroVadFile);
  testing::publishModelFolder(hub, "Kestrix/silero-vad-coreml",
                              testing::writeEnergyVadModel(dir_ / "built" / file), file);
  VadManager::create(VadConfig::defaultConfig(), dir_ / "base");
  const Lines loading = logged();
  ASSERT_EQ(loading.size(), 2u);
  EXPECT_EQ(loading[0], (std::pair{info, std::string("VAD model loaded successfully")}));
  EXPECT_EQ(loading[1].first, info);
  EXPECT_TRUE(std::regex_match(loading[1].second, std::regex(R"(VAD system initialized in \d+\.\d\ds)")))
      << loading[1].second;
}

// Two streams on one manager from two threads give what each gives alone.
TEST_F(VadManagerTest, ServesTwoStreamsAtOnce) {
  auto manager = std::make_shared<VadManager>(VadConfig::defaultConfig(), energyModel(dir_));
  auto makeSignal = [](std::size_t burstChunk) {
    std::vector<float> s(4096 * 24, 0.0f);
    const auto t = testing::tone(500, 0.4, 16000, 4096 * 4);
    std::copy(t.begin(), t.end(), s.begin() + static_cast<std::ptrdiff_t>(burstChunk * 4096));
    return s;
  };
  const std::vector<float> signals[2] = {makeSignal(3), makeSignal(12)};
  const VadSegmentationConfig config(0.15, 0.6, 14.0, 0.15, 0.3f, std::nullopt, 0.15f, 0.098, true);
  auto runStream = [&](const std::vector<float>& s) {
    std::vector<VadStreamEvent> events;
    VadStreamState state = manager->makeStreamState();
    for (std::size_t i = 0; i < s.size(); i += 4096) {
      const auto r = manager->processStreamingChunk(std::span<const float>(s).subspan(i, 4096),
                                                    state, config);
      if (r.event) events.push_back(*r.event);
      state = r.state;
    }
    return events;
  };
  const auto alone0 = runStream(signals[0]);
  const auto alone1 = runStream(signals[1]);
  ASSERT_EQ(alone0.size(), 2u);
  EXPECT_EQ(alone0[0].sampleIndex, 3 * 4096 - 2400);
  EXPECT_EQ(alone0[1].sampleIndex, 7 * 4096 + 2400);  // mark 8 × 4096, minus the chunk

  for (int round = 0; round < 5; ++round) {
    std::vector<VadStreamEvent> together0, together1;
    std::thread t0([&] { together0 = runStream(signals[0]); });
    std::thread t1([&] { together1 = runStream(signals[1]); });
    t0.join();
    t1.join();
    EXPECT_EQ(together0, alone0);
    EXPECT_EQ(together1, alone1);
  }
}

}  // namespace vad_manager_test
}  // namespace
}  // namespace sonveil
