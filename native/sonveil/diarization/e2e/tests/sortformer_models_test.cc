#include <stdlib.h>

#include <cstdlib>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/coreml/ml_model_error.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/sortformer_diarizer.h"
#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/diarization/e2e/sortformer_models.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace sortformer_models_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;

// Window of 2 model frames (16 mel frames), FIFO 2, cache 8.
SortformerConfig tinyConfig() {
  SortformerConfig::Tunables t;
  t.chunkLen = 1;
  t.chunkLeftContext = 0;
  t.chunkRightContext = 1;
  t.fifoLen = 2;
  t.spkcacheLen = 8;
  t.spkcacheUpdatePeriod = 2;
  t.spkcacheSilFramesPerSpk = 1;
  return SortformerConfig(t);
}

testing::SortformerModelSpec tinySpec() {
  testing::SortformerModelSpec spec;
  spec.chunkMelFrames = 16;
  spec.fifoLen = 2;
  spec.spkcacheLen = 8;
  return spec;
}

class SortformerModelsTest : public ::testing::Test {
 protected:
  SortformerModels modelWith(const testing::SortformerModelSpec& spec, const std::string& name = "m.mlmodelc") {
    testing::writeSortformerModel(dir_ / name, spec);
    return SortformerModels::load(tinyConfig(), dir_ / name, MLComputeUnits::cpuOnly);
  }

  SortformerModels::MainModelOutput runOnce(const SortformerModels& models, std::vector<float> chunk,
                                            std::int64_t chunkLength) {
    return models.runMainModel(chunk, chunkLength, std::vector<float>(8 * 512, 0.0f), 0, {}, 0, tinyConfig());
  }

  ::platform::testing::TempDir tempDir_;
  fs::path dir_ = tempDir_.path();
};

TEST_F(SortformerModelsTest, OutputNamesAndTheirFallbacks) {
  struct Case {
    const char* name;
    std::function<void(testing::SortformerModelSpec&)> change;
    std::optional<std::string> error;
  };
  const std::vector<Case> cases{
      {"_out names", [](auto&) {}, std::nullopt},
      {"plain names",
       [](auto& s) {
         s.predsName = "speaker_preds";
         s.lengthsName = "chunk_pre_encoder_lengths";
         s.embsName = "chunk_pre_encoder_embs";
       },
       std::nullopt},
      {"float16 embeddings under the _out name", [](auto& s) { s.embsFloat16 = true; }, std::nullopt},
      {"float16 embeddings under the plain name",
       [](auto& s) {
         s.embsFloat16 = true;
         s.embsName = "chunk_pre_encoder_embs";
       },
       "Inference failed: Missing chunk_pre_encoder_embs_out"},
      {"no predictions", [](auto& s) { s.predsName.clear(); },
       "Inference failed: Missing speaker_preds or speaker_preds_out"},
      {"empty lengths", [](auto& s) { s.emptyLengths = true; },
       "Inference failed: Missing chunk_pre_encoder_lengths or chunk_pre_encoder_lengths_out"},
      {"no embeddings", [](auto& s) { s.embsName.clear(); }, "Inference failed: Missing chunk_pre_encoder_embs_out"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto spec = tinySpec();
    c.change(spec);
    const auto models = modelWith(spec, "m" + std::to_string(index++) + ".mlmodelc");
    std::vector<float> chunk(16 * 128, 0.5f);
    if (c.error) {
      try {
        runOnce(models, chunk, 13);
        FAIL();
      } catch (const SortformerError& e) {
        EXPECT_EQ(e.errorCase(), SortformerError::Case::inferenceFailed);
        EXPECT_EQ(e.description(), *c.error);
      }
      continue;
    }
    const auto out = runOnce(models, chunk, 13);
    EXPECT_EQ(out.chunkLength, 2);  // ceil(13 / 8)
    EXPECT_EQ(out.chunkEmbeddings, std::vector<float>(2 * 512, 0.5f));
    ASSERT_EQ(out.predictions.size(), (8u + 2u + 2u) * 4u);
    EXPECT_FLOAT_EQ(out.predictions.back(), 1.0f / (1.0f + std::exp(-0.5f)));
    EXPECT_FLOAT_EQ(out.predictions[0], 0.5f);  // an empty cache row
  }
}

TEST_F(SortformerModelsTest, InputsAreZeroPaddedAndCut) {
  const auto models = modelWith(tinySpec());
  runOnce(models, std::vector<float>(16 * 128, 1.0f), 16);
  // Half a window: the rest of the input is zero again, not left over from the last call.
  auto out = runOnce(models, std::vector<float>(8 * 128, 2.0f), 8);
  EXPECT_EQ(std::vector<float>(out.chunkEmbeddings.begin(), out.chunkEmbeddings.begin() + 512),
            std::vector<float>(512, 2.0f));
  EXPECT_EQ(std::vector<float>(out.chunkEmbeddings.begin() + 512, out.chunkEmbeddings.end()),
            std::vector<float>(512, 0.0f));
  // Too long: cut at the array's end.
  std::vector<float> longChunk(32 * 128, 3.0f);
  out = runOnce(models, longChunk, 16);
  EXPECT_EQ(out.chunkEmbeddings, std::vector<float>(2 * 512, 3.0f));

  // FIFO input of length 0 from an empty list: zeros, sigmoid 0.5 in its rows.
  std::vector<float> fifo(2 * 512, 4.0f);
  out = models.runMainModel(std::vector<float>(16 * 128, 0.0f), 16, {}, 0, fifo, 2, tinyConfig());
  EXPECT_GT(out.predictions[8 * 4], 0.98f);
  out = models.runMainModel(std::vector<float>(16 * 128, 0.0f), 16, {}, 0, {}, 0, tinyConfig());
  EXPECT_EQ(out.predictions[8 * 4], 0.5f);
  EXPECT_THROW(models.runMainModel({}, std::int64_t{1} << 40, {}, 0, {}, 0, tinyConfig()), SortformerError);
}

TEST_F(SortformerModelsTest, EmbeddedConfigFromMetadata) {
  const std::map<std::string, std::string> full{{"chunk_len", "6"},
                                                {"chunk_left_context", "1"},
                                                {"chunk_right_context", "7"},
                                                {"fifo_len", "40"},
                                                {"spkcache_len", "188"}};
  struct Case {
    const char* name;
    std::function<void(std::map<std::string, std::string>&)> change;
    bool present;
  };
  const std::vector<Case> cases{
      {"plain", [](auto&) {}, true},
      {"plus sign", [](auto& m) { m["chunk_len"] = "+6"; }, true},
      {"trailing space", [](auto& m) { m["chunk_len"] = "6 "; }, false},
      {"empty", [](auto& m) { m["fifo_len"] = ""; }, false},
      {"decimal point", [](auto& m) { m["chunk_len"] = "6.0"; }, false},
      {"missing spkcache_len", [](auto& m) { m.erase("spkcache_len"); }, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto spec = tinySpec();
    spec.metadata = full;
    c.change(spec.metadata);
    const auto models = modelWith(spec, "meta" + std::to_string(index++) + ".mlmodelc");
    const auto embedded = models.embeddedConfig();
    ASSERT_EQ(embedded.has_value(), c.present);
    if (embedded) {
      EXPECT_EQ(*embedded, (SortformerModels::EmbeddedConfig{6, 1, 7, 40, 188}));
    }
  }
}

TEST_F(SortformerModelsTest, LoadingPathsAndComputeUnits) {
  testing::writeSortformerModel(dir_ / "m.mlmodelc", tinySpec());
  const auto models = SortformerModels::load(tinyConfig(), dir_ / "m.mlmodelc");
  EXPECT_GE(models.compilationDuration(), 0.0);
  EXPECT_EQ(models.embeddedConfig(), std::nullopt);
  EXPECT_THROW(SortformerModels::load(tinyConfig(), dir_ / "m.mlpackage"), coreml::MLModelError);

  struct Case {
    ModelNames::Sortformer::Variant::Case variant;
    ModelNames::Sortformer::ModelPrecision::Case precision;
    double gib;
    MLComputeUnits expected;
  };
  using V = ModelNames::Sortformer::Variant;
  using P = ModelNames::Sortformer::ModelPrecision;
  for (const Case& c : std::vector<Case>{{V::highContextV2_1, P::fp16, 7.9, MLComputeUnits::cpuOnly},
                                         {V::highContextV2, P::fp16, 7.9, MLComputeUnits::cpuOnly},
                                         {V::highContextV2_1, P::fp16, 8.0, MLComputeUnits::all},
                                         {V::highContextV2_1, P::palettized, 7.9, MLComputeUnits::all},
                                         {V::balancedV2, P::fp16, 7.9, MLComputeUnits::all}}) {
    SortformerModels::setPhysicalMemoryProviderForTesting(
        [gib = c.gib] { return static_cast<std::uint64_t>(gib * 1073741824.0); });
    SortformerConfig config;
    config.modelVariant = V(c.variant);
    config.precision = P(c.precision);
    EXPECT_EQ(SortformerModels::recommendedComputeUnits(config), c.expected);
  }
  SortformerConfig handMade;
  handMade.modelVariant = std::nullopt;
  EXPECT_EQ(SortformerModels::recommendedComputeUnits(handMade), MLComputeUnits::all);
  SortformerModels::setPhysicalMemoryProviderForTesting(nullptr);

  const char* ci = std::getenv("CI");
  const std::optional<std::string> savedCi = ci ? std::optional<std::string>(ci) : std::nullopt;
  setenv("CI", "", 1);
  EXPECT_EQ(SortformerModels::defaultConfiguration().computeUnits, MLComputeUnits::cpuAndNeuralEngine);
  unsetenv("CI");
  EXPECT_EQ(SortformerModels::defaultConfiguration().computeUnits, MLComputeUnits::all);
  EXPECT_TRUE(SortformerModels::defaultConfiguration().allowLowPrecisionAccumulationOnGPU);
  if (savedCi) setenv("CI", savedCi->c_str(), 1);
}

TEST_F(SortformerModelsTest, LoadsTheVariantFromTheHub) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  SortformerConfig config = tinyConfig();
  config.modelVariant = ModelNames::Sortformer::Variant::fastV2_1;
  testing::writeSortformerModel(dir_ / "built.mlmodelc", tinySpec());
  testing::publishModelFolder(hub, Repo(Repo::sortformer).remotePath(), dir_ / "built.mlmodelc",
                              "v3/fp16/Sortformer_v2.1.mlmodelc");

  const auto models = SortformerModels::loadFromHuggingFace(config, dir_ / "cache", MLComputeUnits::cpuOnly);
  EXPECT_TRUE(fs::exists(dir_ / "cache" / Repo(Repo::sortformer).folderName() / "v3/fp16/Sortformer_v2.1.mlmodelc"));
  EXPECT_EQ(runOnce(models, std::vector<float>(16 * 128, 0.5f), 16).chunkLength, 2);

  hub.clearRequests();
  config.modelVariant = std::nullopt;
  try {
    SortformerModels::loadFromHuggingFace(config, dir_ / "other");
    FAIL();
  } catch (const SortformerError& e) {
    EXPECT_EQ(e.description(), "Failed to load Sortformer model: Unsupported Sortformer configuration");
  }
  EXPECT_TRUE(hub.requests().empty());
}

// Settings no model input or stream state can be built from are refused before the hub is asked
// or a file is opened, by both loads, and by the diarizer before it sizes anything.
TEST_F(SortformerModelsTest, ABadConfigurationIsRefusedBeforeAnyModel) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  testing::writeSortformerModel(dir_ / "built.mlmodelc", tinySpec());
  testing::publishModelFolder(hub, Repo(Repo::sortformer).remotePath(), dir_ / "built.mlmodelc",
                              "v3/fp16/Sortformer_v2.1.mlmodelc");
  hub.clearRequests();

  using Change = std::function<void(SortformerConfig&)>;
  const std::vector<std::pair<Change, std::string>> cases{
      {[](auto& c) { c.chunkLen = 0; }, "chunkLen must be at least 1, got 0"},
      {[](auto& c) { c.chunkLeftContext = -1; }, "chunkLeftContext must be at least 0, got -1"},
      {[](auto& c) { c.chunkRightContext = -7; }, "chunkRightContext must be at least 0, got -7"},
      {[](auto& c) { c.fifoLen = -1; }, "fifoLen must be at least 0, got -1"},
      {[](auto& c) { c.spkcacheLen = -4; }, "spkcacheLen must be at least 0, got -4"},
      {[](auto& c) { c.spkcacheUpdatePeriod = 0; }, "spkcacheUpdatePeriod must be at least 1, got 0"},
      {[](auto& c) { c.spkcacheSilFramesPerSpk = -1; }, "spkcacheSilFramesPerSpk must be at least 0, got -1"},
      {[](auto& c) { c.melFeatures = 0; }, "melFeatures must be at least 1, got 0"},
      {[](auto& c) { c.chunkRightContext = INT64_MAX; },
       "the chunk window (chunkLen + chunkLeftContext + chunkRightContext), fifoLen or spkcacheLen is too large for "
       "the model's inputs"},
      {[](auto& c) { c.fifoLen = 5'000'000; },
       "the chunk window (chunkLen + chunkLeftContext + chunkRightContext), fifoLen or spkcacheLen is too large for "
       "the model's inputs"},
  };
  auto refusal = [](const std::function<void()>& action) -> std::string {
    try {
      action();
    } catch (const SortformerError& e) {
      EXPECT_EQ(e.errorCase(), SortformerErrorCase::configurationError);
      return e.message();
    }
    return "(accepted)";
  };
  for (const auto& [change, message] : cases) {
    SCOPED_TRACE(message);
    SortformerConfig config = tinyConfig();
    config.modelVariant = ModelNames::Sortformer::Variant::fastV2_1;
    change(config);
    EXPECT_EQ(refusal([&] { SortformerModels::loadFromHuggingFace(config, dir_ / "cache"); }), message);
    EXPECT_EQ(refusal([&] { SortformerModels::load(config, dir_ / "missing.mlmodelc"); }), message);
    EXPECT_EQ(refusal([&] { SortformerDiarizer(config, DiarizerTimelineConfig::sortformerDefault()); }), message);
  }
  EXPECT_TRUE(hub.requests().empty());
  EXPECT_FALSE(fs::exists(dir_ / "cache"));

  // Every preset, the smallest sizes and a left context of 0 pass.
  for (const SortformerConfig& ok : {SortformerConfig::defaults(), SortformerConfig::highContextV2_1(),
                                     SortformerConfig::efficientV2_1(), tinyConfig()}) {
    EXPECT_NO_THROW(ok.validate());
  }
}

}  // namespace sortformer_models_test
}  // namespace
}  // namespace sonveil
