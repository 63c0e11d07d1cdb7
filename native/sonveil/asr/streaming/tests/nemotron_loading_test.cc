#include <gtest/gtest.h>

#include <cmath>

#include "nemotron_engine_support.h"
#include "platform/coreml/testing/model_builder.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace nemotron_loading_test {

using coreml::MLDictionaryFeatureProvider;
using testing::bufferOf;
using testing::LogCapture;
using testing::nemotronScript;
using testing::streamSamples;
using testing::TempDir;
using testing::tokenOf;
using Texts = std::vector<std::string>;
using Shape = std::vector<int64_t>;

const NemotronStreamingConfig kSmall = testing::smallNemotronConfig();
constexpr std::size_t kChunk = 2560;

const std::string kZeroProbe =
    "Encoder ANE program failed to instantiate: Nemotron int8 encoder returned all-zero output on a load-time "
    "probe \u2014 the ANE program did not instantiate (see CoreML ANEProgramProcessRequestDirect status=0x12). "
    "This is the iPadOS cold-start failure; re-download or update the encoder model.";

TEST(NemotronLoading, FromAFolder) {
  for (bool fused : {false, true}) {
    SCOPED_TRACE(fused ? "with the fused model" : "without the fused model");
    TempDir dir;
    testing::writeNemotronModelFolder(dir.path(), kSmall, nemotronScript(kSmall, 1, {{0, {tokenOf(kSmall, 9)}}}),
                                      {.fused = fused});
    LogCapture log("NemotronStreaming");
    StreamingNemotronAsrManager engine;
    engine.loadModels(dir.path());
    Texts expected{"Loading Nemotron CoreML models from " + dir.path().string() + "...",
                   "Loaded config: 160ms chunks, 16 mel frames"};
    if (fused) expected.push_back("Loaded fused decoder_joint (B1) \u2014 merged inner-loop path enabled");
    expected.push_back("Nemotron models loaded successfully (160ms chunks).");
    EXPECT_EQ(log.messages(platform::LogType::info), expected);
    EXPECT_EQ(engine.config(), kSmall);
    EXPECT_EQ(engine.displayName(), "Nemotron 0.6B (160ms)");
    engine.process(bufferOf(streamSamples(0, kChunk)));
    EXPECT_EQ(engine.getPartialTranscript(), "nine");
  }
}

// Without "metadata.json" the engine keeps its configuration, whatever chunk size it was built for.
TEST(NemotronLoading, WithoutMetadataKeepsTheTwoSecondConfiguration) {
  const NemotronStreamingConfig defaults;
  TempDir dir;
  testing::writeNemotronModelFolder(dir.path(), defaults, nemotronScript(defaults, 1, {{0, {tokenOf(defaults, 7)}}}),
                                    {.metadata = false});
  StreamingNemotronAsrManager engine(std::nullopt, NemotronChunkSize::ms560);
  engine.loadModels(dir.path());
  EXPECT_EQ(engine.config(), defaults);
  EXPECT_EQ(engine.config().chunkSamples(), 35840);
  EXPECT_EQ(engine.displayName(), "Nemotron 0.6B (2240ms)");

  std::vector<int> firstTokens;
  engine.stream().setJointPredictionForTesting(
      [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
        firstTokens.push_back(static_cast<int>(testing::inputArray(*inputs, "decoder")->value(0)));
        return testing::modelPrediction(model, std::move(inputs));
      });
  engine.process(bufferOf(streamSamples(0, 35839)));
  EXPECT_TRUE(firstTokens.empty()) << "one sample short of a chunk";
  engine.process(bufferOf(streamSamples(35839, 1)));
  ASSERT_FALSE(firstTokens.empty());
  EXPECT_EQ(firstTokens[0], 1024);
  EXPECT_EQ(firstTokens.size(), 29u) << "28 frames and the blank after the token";
  EXPECT_EQ(engine.finish(), "seven");
}

TEST(NemotronLoading, RefusesABrokenConfigurationBeforeUsingIt) {
  TempDir dir;
  NemotronStreamingConfig broken = kSmall;
  broken.totalMelFrames = 2;
  testing::writeNemotronModelFolder(dir.path(), kSmall, nemotronScript(kSmall, 1, {}));
  testing::writeNemotronMetadata(dir / "metadata.json", broken);
  StreamingNemotronAsrManager engine;
  try {
    engine.loadModels(dir.path());
    ADD_FAILURE() << "loaded";
  } catch (const ASRError& error) {
    EXPECT_STREQ(error.what(),
                 "ASR processing failed: Invalid Nemotron configuration: total_mel_frames (2) is below "
                 "pre_encode_cache (3)");
  }
  EXPECT_EQ(engine.config(), NemotronStreamingConfig());
  EXPECT_THROW(engine.processBufferedAudio(), ASRError) << "nothing of the load was applied";
}

TEST(NemotronLoading, EncoderProbe) {
  // The probe's input, as the encoder receives it.
  {
    TempDir dir;
    testing::writeNemotronModelFolder(dir.path(), kSmall, nemotronScript(kSmall, 1, {}));
    StreamingNemotronAsrManager engine;
    testing::EncoderInputs recorded;
    engine.stream().setEncoderPredictionForTesting(recorded.seam());
    engine.loadModels(dir.path());
    ASSERT_EQ(recorded.mels.size(), 1u);
    const auto& mel = *recorded.mels[0];
    EXPECT_EQ(mel.shape(), (Shape{1, 16, 19}));
    EXPECT_EQ(recorded.melLengths[0], 19);
    const std::vector<float> values = mel.toFloatVector();
    EXPECT_FLOAT_EQ(values[0], 0.10f);
    EXPECT_FLOAT_EQ(values[1], 0.11f);
    EXPECT_FLOAT_EQ(values[16], 0.26f);
    EXPECT_FLOAT_EQ(values[17], 0.10f);
    EXPECT_FLOAT_EQ(values[20], 0.13f);
  }

  struct Case {
    const char* name;
    bool zeroModel;  // the encoder model itself answers zeros
    // Replaces the probe's "encoded" (null: keep it; an empty optional value: drop it).
    std::optional<std::vector<float>> encoded;
    std::string error;  // empty: loads
  };
  const std::vector<Case> cases = {
      {"zeros from the model", true, std::nullopt, kZeroProbe},
      {"negative zeros", false, std::vector<float>{-0.0f, -0.0f, 0.0f, -0.0f}, kZeroProbe},
      {"one element that is not zero", false, std::vector<float>{0.0f, -0.0f, 1e-30f, 0.0f}, ""},
      {"no output", false, std::vector<float>{}, "ASR processing failed: Encoder probe produced no `encoded` output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto script = nemotronScript(kSmall, 1, {});
    script.zeroOutput = c.zeroModel;
    testing::writeNemotronModelFolder(dir.path(), kSmall, script);
    StreamingNemotronAsrManager engine;
    int calls = 0;
    engine.stream().setEncoderPredictionForTesting(
        [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
          auto output = testing::modelPrediction(model, std::move(inputs));
          if (++calls > 1 || !c.encoded) return output;
          auto features = output->dictionary();
          features.erase("encoded");
          if (!c.encoded->empty()) {
            auto array = coreml::MLMultiArray::make({1, 2, 2}, coreml::DataType::Float32);
            array->fillFrom(c.encoded->data(), 4);
            features["encoded"] = coreml::MLFeatureValue(array);
          }
          return std::make_shared<MLDictionaryFeatureProvider>(features);
        });
    if (c.error.empty()) {
      EXPECT_NO_THROW(engine.loadModels(dir.path()));
      continue;
    }
    try {
      engine.loadModels(dir.path());
      ADD_FAILURE() << "loaded";
    } catch (const ASRError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

// Publishes a model folder under the repository row's folder of the hub.
void publishNemotron(testing::FakeHub& hub, Repo repo, const std::filesystem::path& folder) {
  // The row's required set also names a preprocessor (which this engine does not load) and the
  // fused model.
  coreml::testing::ModelBuilder preprocessor;
  preprocessor.output("y", preprocessor.input("x", coreml::DataType::Float32, {1}));
  preprocessor.write(folder / "preprocessor.mlmodelc");
  testing::publish(hub, repo.remotePath(), folder, *repo.subPath());
}

TEST(NemotronLoading, DownloadsTheRequestedRepositoryWithOneRecovery) {
  testing::LocalHub local;
  TempDir built;
  testing::writeNemotronModelFolder(built / "2240", kSmall, nemotronScript(kSmall, 1, {{0, {tokenOf(kSmall, 2)}}}),
                                    {.fused = true});
  testing::writeNemotronModelFolder(built / "560", kSmall, nemotronScript(kSmall, 1, {{0, {tokenOf(kSmall, 5)}}}),
                                    {.fused = true});
  publishNemotron(local.hub, Repo::nemotronStreaming2240, built / "2240");
  publishNemotron(local.hub, Repo::nemotronStreaming560, built / "560");

  // Without a chunk size: the 2240 ms repository under the default models root.
  StreamingNemotronAsrManager engine;
  engine.loadModels();
  const auto folder = local.data / "Sonveil/Models" / Repo(Repo::nemotronStreaming2240).folderName();
  EXPECT_TRUE(std::filesystem::exists(folder / "encoder/encoder_int8.mlmodelc"));
  EXPECT_TRUE(std::filesystem::exists(folder / "decoder_joint.mlmodelc"));
  engine.process(bufferOf(streamSamples(0, kChunk)));
  EXPECT_EQ(engine.getPartialTranscript(), "two");

  // A damaged encoder in the cache is purged, downloaded again and loaded.
  std::ofstream(folder / "encoder/encoder_int8.mlmodelc/model.mil", std::ios::trunc) << "damaged";
  StreamingNemotronAsrManager again;
  again.loadModels();
  again.process(bufferOf(streamSamples(0, kChunk)));
  EXPECT_EQ(again.getPartialTranscript(), "two");
  EXPECT_NE(testing::readFile(folder / "encoder/encoder_int8.mlmodelc/model.mil"), "damaged");

  // A root and a configuration of the caller's; the configuration replaces the constructor's.
  TempDir root;
  coreml::MLModelConfiguration cpu;
  cpu.computeUnits = coreml::MLComputeUnits::cpuOnly;
  coreml::MLModelConfiguration gpu;
  gpu.computeUnits = coreml::MLComputeUnits::cpuAndGPU;
  StreamingNemotronAsrManager small(cpu, NemotronChunkSize::ms560);
  EXPECT_EQ(small.mlConfiguration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  std::vector<double> fractions;
  small.loadModels(root.path(), gpu, [&](const DownloadProgress& p) { fractions.push_back(p.fractionCompleted); });
  EXPECT_EQ(small.mlConfiguration().computeUnits, coreml::MLComputeUnits::cpuAndGPU);
  EXPECT_FALSE(fractions.empty());
  EXPECT_TRUE(std::filesystem::exists(root / Repo(Repo::nemotronStreaming560).folderName() / "tokenizer.json"));
  small.process(bufferOf(streamSamples(0, kChunk)));
  EXPECT_EQ(small.getPartialTranscript(), "five");
}

}  // namespace nemotron_loading_test
}  // namespace
}  // namespace sonveil
