#include <gtest/gtest.h>

#include <fstream>

#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/runtime/tests/audio_test_support.h"

namespace sonveil {
namespace {
namespace asr_model_version_test {

namespace fs = std::filesystem;
using Set = std::set<std::string>;
using P = ParakeetEncoderPrecision;
using V = AsrModelVersion;

TEST(AsrModelVersion, PerVersionValues) {
  struct Row {
    V version;
    bool v3Family, fused;
    int64_t layers, hidden, blank;
  };
  const Row rows[] = {{V::v2, false, false, 2, 1024, 1024},     {V::v3, true, false, 2, 1024, 8192},
                      {V::brisk, true, false, 2, 1024, 8192},   {V::summit, true, false, 2, 1024, 8192},
                      {V::tessel2, true, false, 2, 1024, 8192}, {V::tdtCtc110m, false, true, 1, 512, 1024},
                      {V::tdtJa, false, false, 2, 1024, 3072}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.version.caseName()));
    EXPECT_EQ(r.version.isV3Family(), r.v3Family);
    EXPECT_EQ(r.version.hasFusedEncoder(), r.fused);
    EXPECT_EQ(r.version.decoderLayers(), r.layers);
    EXPECT_EQ(r.version.encoderHiddenSize(), r.hidden);
    EXPECT_EQ(r.version.blankId(), r.blank);
  }
}

TEST(AsrModelVersion, RequiredFilesPerVersionAndPrecision) {
  struct Row {
    V version;
    P precision;
    Set models;
    const char* vocabulary;
    std::optional<std::string> variant;
  };
  const Row rows[] = {
      {V::v2, P::int4, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"},
       "parakeet_vocab.json", std::nullopt},
      {V::v3, P::int8,
       {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"},
       "parakeet_vocab.json", "int8"},
      {V::v3, P::int8V2,
       {"Preprocessor.mlmodelc", "Encoder_v2.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"},
       "parakeet_vocab.json", "int8-v2"},
      {V::v3, P::int4,
       {"Preprocessor.mlmodelc", "EncoderInt4.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"},
       "parakeet_vocab.json", "int4"},
      {V::summit, P::int4,
       {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"},
       "parakeet_vocab.json", std::nullopt},
      {V::tdtCtc110m, P::int8, {"Preprocessor.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"},
       "parakeet_vocab.json", std::nullopt},
      {V::tdtJa, P::int8, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"},
       "vocab.json", std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.version.caseName()) + " " + std::string(r.precision.rawValue()));
    EXPECT_EQ(r.version.requiredModels(r.precision), r.models);
    EXPECT_EQ(r.version.vocabularyFile(), r.vocabulary);
    EXPECT_EQ(r.version.hubVariant(r.precision), r.variant);
  }
}

TEST(AsrModelVersion, ModelSpecsPutThePreprocessorOnTheCpu) {
  auto c = AsrModels::defaultConfiguration();
  using S = AsrModels::ModelSpec;
  using U = coreml::MLComputeUnits;
  EXPECT_EQ(AsrModels::createModelSpecs(c, V::v3, P::int4, std::nullopt),
            (std::vector<S>{{"Preprocessor.mlmodelc", U::cpuOnly}, {"EncoderInt4.mlmodelc", U::cpuAndNeuralEngine}}));
  EXPECT_EQ(AsrModels::createModelSpecs(c, V::v2, P::int4, U::cpuAndGPU),
            (std::vector<S>{{"Preprocessor.mlmodelc", U::cpuOnly}, {"Encoder.mlmodelc", U::cpuAndGPU}}));
  EXPECT_EQ(AsrModels::createModelSpecs(c, V::tdtCtc110m, P::int8, U::cpuAndGPU),
            (std::vector<S>{{"Preprocessor.mlmodelc", U::cpuAndNeuralEngine}}));
}

TEST(AsrModelsPresence, ChecksTheVersionFolderBesideTheGivenOne) {
  testing::TempDir root;
  const fs::path v3 = root / "parakeet-tdt-0.6b-v3";
  testing::writeTinyModelSet(v3, V::v3, P::int8V2, {.vocabularySize = 3});
  EXPECT_TRUE(AsrModels::modelsExist(v3, V::v3, P::int8V2));
  EXPECT_FALSE(AsrModels::modelsExist(v3, V::v3, P::int8));  // Encoder.mlmodelc missing
  // Any folder beside resolves to the version's own folder.
  EXPECT_TRUE(AsrModels::modelsExist(root / "other", V::v3, P::int8V2));
  EXPECT_EQ(AsrModels::repoPath(root / "other", V::v3), v3);
  EXPECT_EQ(AsrModels::repoPath(root / "other/", V::v3), v3);

  fs::remove(v3 / "parakeet_vocab.json");
  EXPECT_FALSE(AsrModels::modelsExist(v3, V::v3, P::int8V2));

  const fs::path fused = root / "parakeet-tdt-ctc-110m";
  testing::writeTinyModelSet(fused, V::tdtCtc110m, P::int8, {.vocabularySize = 3});
  EXPECT_TRUE(AsrModels::modelsExist(fused, V::tdtCtc110m, P::int8));

  const fs::path ja = root / "parakeet-tdt-ja";
  testing::writeTinyModelSet(ja, V::tdtJa, P::int8, {.vocabularySize = 3});
  EXPECT_TRUE(AsrModels::modelsExist(ja, V::tdtJa, P::int8));
  fs::rename(ja / "vocab.json", ja / "parakeet_vocab.json");
  EXPECT_FALSE(AsrModels::modelsExist(ja, V::tdtJa, P::int8));
}

TEST(AsrModelsPresence, InfersTheVersionFromPathMarkersInAnyCase) {
  testing::TempDir root;
  // The fused set sits in the folder the hub would fill; the inferred check looks there.
  testing::writeTinyModelSet(root / "parakeet-tdt-ctc-110m", V::tdtCtc110m, P::int8, {.vocabularySize = 3});
  EXPECT_TRUE(AsrModels::modelsExist(root / "Parakeet-TDT-CTC-110M-CoreML"));
  // No marker: the v3 int8 set is checked.
  EXPECT_FALSE(AsrModels::modelsExist(root / "plain"));
  testing::writeTinyModelSet(root / "parakeet-tdt-0.6b-v3", V::v3, P::int8, {.vocabularySize = 3});
  EXPECT_TRUE(AsrModels::modelsExist(root / "plain"));
  // A v2 marker checks the v2 folder, which is missing.
  EXPECT_FALSE(AsrModels::modelsExist(root / "PARAKEET-TDT-0.6B-V2"));
}

TEST(AsrModelsPlatform, CompressedEncodersNeedTheNewerSystem) {
  struct Reset {
    ~Reset() { overrideCompressedEncoderSupportForTesting(std::nullopt); }
  } reset;
  EXPECT_NO_THROW(checkPlatformSupport(V::brisk));  // Linux runs them
  overrideCompressedEncoderSupportForTesting(false);
  for (auto [version, name] : {std::pair{V::brisk, "Parakeet Brisk"}, std::pair{V::tessel2, "Tessel-2"}}) {
    try {
      checkPlatformSupport(version);
      ADD_FAILURE() << name;
    } catch (const AsrModelsError& e) {
      EXPECT_EQ(e.errorCase(), AsrModelsError::Case::loadingFailed);
      EXPECT_EQ(e.description(), std::string("Failed to load ASR models: ") + name +
                                     " requires iOS 18 / macOS 15 (its compressed encoder uses iOS 18 Core ML "
                                     "ops). Use AsrModelVersion.summit on iOS 17 / macOS 14.");
    }
  }
  EXPECT_NO_THROW(checkPlatformSupport(V::summit));
  testing::TempDir root;
  EXPECT_THROW(AsrModels::loadLocal(root.path(), V::tessel2), AsrModelsError);
  EXPECT_THROW(AsrModels::download(root / "x", false, V::brisk), AsrModelsError);
  EXPECT_TRUE(root.entries().empty());
}

TEST(AsrModelsError, Descriptions) {
  EXPECT_EQ(AsrModelsError::modelNotFound("vocab.json", "/m/x").description(),
            "ASR model 'vocab.json' not found at: /m/x");
  EXPECT_EQ(AsrModelsError::downloadFailed("boom").description(), "Failed to download ASR models: boom");
  EXPECT_EQ(AsrModelsError::loadingFailed("boom").description(), "Failed to load ASR models: boom");
  EXPECT_EQ(AsrModelsError::modelCompilationFailed("boom").description(),
            "Failed to compile ASR models: boom. Try deleting the models and re-downloading.");
}

TEST(AsrModelsConfiguration, FreshConfigurationsAndUnitNames) {
  auto d = AsrModels::defaultConfiguration();
  EXPECT_EQ(d.computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(d.allowLowPrecisionAccumulationOnGPU);
  {
    testing::ScopedEnv ci("CI", "");
    auto c = AsrModels::optimizedConfiguration(false);
    EXPECT_EQ(c.computeUnits, coreml::MLComputeUnits::cpuOnly);
    EXPECT_FALSE(c.allowLowPrecisionAccumulationOnGPU);
  }
  {
    testing::ScopedEnv ci("CI", std::nullopt);
    auto c = AsrModels::optimizedConfiguration(true);
    EXPECT_EQ(c.computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
    EXPECT_TRUE(c.allowLowPrecisionAccumulationOnGPU);
  }
  EXPECT_TRUE(AsrModels::optimizedPredictionOptions().outputBackings.empty());
  EXPECT_EQ(computeUnitsName(coreml::MLComputeUnits::cpuAndGPU), "cpuAndGPU");
  EXPECT_EQ(computeUnitsName(static_cast<coreml::MLComputeUnits>(9)), "unknown(9)");
}

}  // namespace asr_model_version_test
}  // namespace
}  // namespace sonveil
