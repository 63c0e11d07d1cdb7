#include <gtest/gtest.h>

#include "eou_engine_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace streaming_eou_loading_test {

using testing::bufferOf;
using testing::LogCapture;
using testing::scriptOf;
using testing::streamSamples;
using testing::ScopedEnv;
using testing::TempDir;
using testing::tokenFrame;
using Texts = std::vector<std::string>;

bool contains(const Texts& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

testing::EncoderScript twoWordScript() {
  return scriptOf(StreamingChunkSize::ms160, 3, {{0, {testing::twoTokens(3, 4)}}, {1, {tokenFrame(10)}}});
}

TEST(StreamingEouLoading, FromAFolder) {
  TempDir dir;
  testing::writeEouModelFolder(dir.path(), StreamingChunkSize::ms320, scriptOf(StreamingChunkSize::ms320, 1, {}));
  LogCapture log("StreamingEOU");
  StreamingEouAsrManager engine({}, StreamingChunkSize::ms320, 640);
  engine.loadModels(dir.path());
  EXPECT_EQ(log.messages(platform::LogType::info),
            (Texts{"Initialized with chunk size: 630ms, EOU debounce: 640ms",
                   "Loading CoreML models from " + dir.path().string() + "...", "Models loaded successfully."}));

  // A folder without its vocabulary fails to load.
  std::filesystem::remove(dir / "vocab.json");
  StreamingEouAsrManager other;
  EXPECT_THROW(other.loadModels(dir.path()), std::exception);
  other.appendAudio(bufferOf(streamSamples(0, 2560)));
  EXPECT_THROW(other.processBufferedAudio(), ASRError) << "a failed load must not leave a usable engine";
}

TEST(StreamingEouLoading, FusedSwitch) {
  struct Case {
    std::optional<std::string> value;
    enum { present, broken, absent } fusedFile;
    bool loads;
    bool usesFused;
    bool warns;
  };
  const std::vector<Case> cases = {
      {"1", Case::present, true, true, false},
      {"1", Case::broken, false, false, false},
      {"1", Case::absent, true, false, true},
      {"true", Case::broken, true, false, false},
      {"01", Case::broken, true, false, false},
      {std::nullopt, Case::broken, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)") + " / file " + std::to_string(c.fusedFile));
    TempDir dir;
    testing::writeEouModelFolder(dir.path(), StreamingChunkSize::ms160, twoWordScript(), c.fusedFile == Case::present);
    const auto fusedPath = dir / "decoder_joint_decision_fused.mlmodelc";
    if (c.fusedFile == Case::broken) {
      std::filesystem::create_directories(fusedPath);
      std::ofstream(fusedPath / "model.mil") << "not a program";
    }
    ScopedEnv env("SONV_EOU_FUSED", c.value);
    LogCapture log("StreamingEOU");
    StreamingEouAsrManager engine;
    if (!c.loads) {
      EXPECT_THROW(engine.loadModels(dir.path()), std::exception);
      continue;
    }
    engine.loadModels(dir.path());
    EXPECT_EQ(contains(log.messages(platform::LogType::info),
                       "SONV_EOU_FUSED=1: using fused decoder+joint_decision (1 dispatch per RNNT step)"),
              c.usesFused);
    const Texts warnings = log.messages(platform::LogType::error);
    EXPECT_EQ(contains(warnings, "SONV_EOU_FUSED=1 set but decoder_joint_decision_fused.mlmodelc not found in " +
                                     dir.path().string() + "; using reference decoder+joint path"),
              c.warns);
    engine.process(bufferOf(streamSamples(0, 2560 + 1280)));
    EXPECT_EQ(engine.finish(), "three fours");
  }
}

TEST(StreamingEouLoading, DownloadsIntoTheChunkSizeFolder) {
  testing::LocalHub local;
  auto& hub = local.hub;
  const auto& data = local.data;

  TempDir built;
  testing::writeEouModelFolder(built / "160ms", StreamingChunkSize::ms160, twoWordScript(), /*withFusedModel=*/true);
  testing::writeEouModelFolder(built / "320ms", StreamingChunkSize::ms320,
                               scriptOf(StreamingChunkSize::ms320, 1, {{0, {tokenFrame(9)}}}));
  publish(hub, Repo(Repo::parakeetEou160).remotePath(), built / "160ms", "160ms");
  publish(hub, Repo(Repo::parakeetEou320).remotePath(), built / "320ms", "320ms");

  // The default base already ends in the repository's parent folder, which the row adds again.
  EXPECT_EQ(StreamingEouModels::defaultCacheDirectory(), data / "Sonveil/Models/parakeet-eou-streaming");
  StreamingEouAsrManager engine;
  engine.loadModels();
  const auto folder = data / "Sonveil/Models/parakeet-eou-streaming/parakeet-eou-streaming/160ms";
  EXPECT_TRUE(std::filesystem::exists(folder / "streaming_encoder.mlmodelc"));
  EXPECT_TRUE(std::filesystem::exists(folder / "vocab.json"));
  EXPECT_FALSE(std::filesystem::exists(folder / "decoder_joint_decision_fused.mlmodelc"));
  engine.process(bufferOf(streamSamples(0, 2560 + 1280)));
  EXPECT_EQ(engine.finish(), "three fours");

  // A base directory and a configuration of the caller's.
  TempDir base;
  coreml::MLModelConfiguration cpu;
  cpu.computeUnits = coreml::MLComputeUnits::cpuOnly;
  StreamingEouAsrManager other({}, StreamingChunkSize::ms320);
  std::vector<double> fractions;
  other.loadModels(base.path(), cpu, [&](const DownloadProgress& p) { fractions.push_back(p.fractionCompleted); });
  EXPECT_EQ(other.configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_TRUE(std::filesystem::exists(base / "parakeet-eou-streaming/320ms/decoder.mlmodelc"));
  EXPECT_FALSE(fractions.empty());
  other.process(bufferOf(streamSamples(0, 10080)));
  EXPECT_EQ(other.getPartialTranscript(), "nine");
}

TEST(StreamingEouLoading, DebugFeaturesDump) {
  TempDir dir;
  testing::writeEouModelFolder(dir.path(), StreamingChunkSize::ms160, twoWordScript());
  StreamingEouAsrManager engine({}, StreamingChunkSize::ms160, 1280, /*debugFeatures=*/true);
  EXPECT_TRUE(engine.debugFeatures());
  engine.loadModels(dir.path());
  engine.process(bufferOf(streamSamples(0, 2560)));

  const auto file = dir / "features.json";
  std::ofstream(file) << "older and longer content that must go";
  LogCapture log("StreamingEOU");
  engine.saveDebugFeatures(file);
  const std::string text = testing::readFile(file);
  const auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json.at("count").get<int>(), 128 * 17);
  EXPECT_EQ(json.at("mel_features").get<std::vector<float>>(), testing::windowMel(streamSamples(0, 2560)));
  EXPECT_NE(text.find("\n  \"count\": 2176"), std::string::npos) << "pretty-printed";
  EXPECT_EQ(log.messages(platform::LogType::info), Texts{"Dumped 2176 features to " + file.string()});

  EXPECT_THROW(engine.saveDebugFeatures(dir / "missing" / "features.json"), std::exception);
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace streaming_eou_loading_test
}  // namespace
}  // namespace sonveil
