#include <gtest/gtest.h>

#include <algorithm>

#include "sonveil/asr/common/testing/model_blocks.h"
#include "sonveil/asr/multilingual/multilingual_model_files.h"
#include "sonveil/asr/multilingual/tests/multilingual_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::testing {
namespace {
namespace multilingual_loading_test {

using Names = std::vector<std::string>;
constexpr const char* kCategory = "NemotronMultilingualStreaming";

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct Folder {
  explicit Folder(const MultilingualVariant& variant, const MultilingualPlan* customPlan = nullptr)
      : config(smallMultilingualConfig()), plan(customPlan ? *customPlan : standardPlan(config)) {
    writeMultilingualFolder(path(), config, plan, variant);
  }
  std::filesystem::path path() const { return dir.path() / "variant"; }

  TempDir dir;
  NemotronMultilingualStreamingConfig config;
  MultilingualPlan plan;
};

TEST(MultilingualLoadingTest, OneFusedModelIsLoadedAndWarmedUp) {
  const struct {
    const char* name;
    MultilingualVariant variant;
    Names loaded;
    Names warmUp;
    const char* announcement;
  } cases[] = {
      {"all fused",
       {.decoderJoint = true, .decoderJointArgmax = true, .decoderJointNoEncProj = true, .batchedJoint = true},
       {"encoder", "decoder", "joint", "decoder_joint_argmax", "joint_noencproj_batched"},
       {"encoder", "decoder_joint_argmax", "joint_noencproj_batched"},
       "Loaded decoder_joint_argmax \u2014 using triple-fusion inner-loop path"},
      {"no argmax",
       {.decoderJoint = true, .decoderJointNoEncProj = true},
       {"encoder", "decoder", "joint", "decoder_joint_noencproj"},
       {"encoder", "decoder", "joint"},
       "Loaded decoder_joint_noencproj \u2014 using B3+B1 inner-loop path"},
      {"merged", {.bare = false, .decoderJoint = true}, {"encoder", "decoder_joint"}, {"encoder", "decoder_joint"},
       "Loaded decoder_joint \u2014 using merged inner-loop path"},
      {"encoder only", {.bare = false}, {"encoder"}, {"encoder"}, nullptr},
      // The stateful encoder's stateless warm-up run fails; the rest still runs.
      {"stateful", {.stateful = true}, {"encoder", "decoder", "joint"}, {"encoder", "decoder", "joint"},
       "Loaded stateful encoder (MLState cache) \u2014 using ANE-resident cache path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder(c.variant);
    Manager engine;
    PredictionLog log(engine);
    LogCapture capture(kCategory);
    engine.loadModels(folder.path());
    EXPECT_EQ(engine.loadedModelNames(), c.loaded);
    EXPECT_EQ(log.models(), c.warmUp);
    const auto info = capture.messages(platform::LogType::info);
    if (c.announcement) {
      EXPECT_TRUE(contains(info, c.announcement));
    }
    EXPECT_TRUE(contains(info, "Model warm-up complete"));
    EXPECT_TRUE(contains(info, "Nemotron multilingual models loaded successfully (320ms chunks)."));
    EXPECT_TRUE(contains(info, "Loaded multilingual config: 320ms chunks, vocab=20, 5 prompts, default=1"));
    // Warm-up leaves the fresh stream state as it was.
    EXPECT_EQ(engine.lastToken(), 20);
    EXPECT_EQ(log.calls().front().inputs.at("prompt_id"), std::vector<float>{1});
  }
}

TEST(MultilingualLoadingTest, BatchWidthComesFromTheBatchedJoint) {
  Folder folder({.batchedJoint = true, .batchedK = 4});
  Manager engine;
  LogCapture capture(kCategory);
  EXPECT_EQ(engine.jointNoEncProjBatchedK(), 8);
  engine.loadModels(folder.path());
  EXPECT_EQ(engine.jointNoEncProjBatchedK(), 4);
  const auto info = capture.messages(platform::LogType::info);
  EXPECT_TRUE(contains(info, "Smart-spec K = 4 (from joint_noencproj_batched encoder_proj input shape)"));
  EXPECT_TRUE(contains(info, "Smart-spec: enabled (default-on; assets present; K=4)"));
}

TEST(MultilingualLoadingTest, SpeculativeAnnouncementFollowsTheSwitch) {
  Folder folder({});
  const std::string missing =
      "Smart-spec: assets missing (joint_noencproj_batched.mlpackage); falling back to legacy inner loop";
  const struct {
    std::optional<std::string> value;
    platform::LogType type;
    std::string line;
  } cases[] = {
      {std::nullopt, platform::LogType::info, missing},
      {"1", platform::LogType::error, missing},
      {"off", platform::LogType::error, missing},
      {"False", platform::LogType::info, "Smart-spec: explicitly disabled via SONVEIL_ENABLE_SMART_SPECULATIVE=False"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    ScopedEnv env("SONVEIL_ENABLE_SMART_SPECULATIVE", c.value);
    Manager engine;
    LogCapture capture(kCategory);
    engine.loadModels(folder.path());
    EXPECT_TRUE(contains(capture.messages(c.type), c.line));
  }
}

TEST(MultilingualLoadingTest, ComputeUnitsFromTheEnvironment) {
  const AppLogger logger(kCategory);
  coreml::MLModelConfiguration base;
  base.computeUnits = coreml::MLComputeUnits::cpuAndNeuralEngine;
  base.allowLowPrecisionAccumulationOnGPU = true;
  {
    ScopedEnv env("SONVEIL_JOINT_CU", "cpu_and_gpu");
    LogCapture capture(kCategory);
    const auto configuration = Manager::computeUnitOverride("SONVEIL_JOINT_CU", base, logger);
    EXPECT_EQ(configuration.computeUnits, coreml::MLComputeUnits::cpuAndGPU);
    EXPECT_FALSE(configuration.allowLowPrecisionAccumulationOnGPU);
    EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "SONVEIL_JOINT_CU=CPU_AND_GPU \u2192 MLComputeUnits.1"));
  }
  {
    ScopedEnv env("SONVEIL_JOINT_CU", "gpu");
    LogCapture capture(kCategory);
    const auto configuration = Manager::computeUnitOverride("SONVEIL_JOINT_CU", base, logger);
    EXPECT_EQ(configuration.computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
    EXPECT_TRUE(configuration.allowLowPrecisionAccumulationOnGPU);
    EXPECT_TRUE(contains(capture.messages(platform::LogType::error), "Unknown value for SONVEIL_JOINT_CU: GPU; ignoring"));
  }
  // Read at every load.
  Folder folder({});
  ScopedEnv env("SONVEIL_ENCODER_CU", "Cpu_And_Ne");
  Manager engine;
  LogCapture capture(kCategory);
  engine.loadModels(folder.path());
  EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "SONVEIL_ENCODER_CU=CPU_AND_NE \u2192 MLComputeUnits.3"));
}

TEST(MultilingualLoadingTest, RequiredFilesAreNamedWhenMissing) {
  {
    Folder folder({.metadata = false});
    Manager engine;
    try {
      engine.loadModels(folder.path());
      FAIL() << "loaded without metadata.json";
    } catch (const ASRError& error) {
      EXPECT_EQ(std::string(error.what()),
                "ASR processing failed: metadata.json not found at " + (folder.path() / "metadata.json").string() +
                    ". The multilingual variant requires it for prompt_dictionary and lang_tag_token_ids.");
    }
  }
  {
    Folder folder({});
    std::filesystem::remove_all(folder.path() / "encoder.mlmodelc");
    Manager engine;
    try {
      engine.loadModels(folder.path());
      FAIL() << "loaded without an encoder";
    } catch (const ASRError& error) {
      EXPECT_EQ(std::string(error.what()),
                "ASR processing failed: Could not find encoder.mlmodelc or encoder.mlpackage in " + folder.path().string());
    }
    // The configuration was already taken over.
    EXPECT_EQ(engine.config().chunkMs, 320);
  }
  {
    Folder folder({});
    writeTextFile(folder.path() / "metadata.json", R"({"blank_idx": 4294967296})");
    Manager engine;
    EXPECT_THROW(engine.loadModels(folder.path()), ASRError);
    EXPECT_EQ(engine.config(), NemotronMultilingualStreamingConfig());
  }
}

TEST(MultilingualLoadingTest, PackagesAreCompiledOnceBesideThemselves) {
  Folder folder({.encoderAsPackage = true});
  const std::string compileLine = "Compiling encoder.mlpackage to .mlmodelc (first run only)...";
  for (const bool first : {true, false}) {
    Manager engine;
    LogCapture capture(kCategory);
    engine.loadModels(folder.path());
    EXPECT_EQ(contains(capture.messages(platform::LogType::info), compileLine), first);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "encoder.mlmodelc"));
    engine.process(std::span<const float>(levelChunk(folder.config, folder.plan, 1)));
    EXPECT_EQ(engine.getPartialTranscript(), "five zero");
  }
}

// The bundle's place: a compiled bundle as it is, else the package compiled once into the
// compiled name beside it; any pair of names.
TEST(MultilingualLoadingTest, BundlesAreLocatedAndPackagesCompiledBesideThemselves) {
  Folder folder({.encoderAsPackage = true});
  Manager engine;
  const AppLogger logger(kCategory);
  const std::string compileLine = "Compiling encoder.mlpackage to .mlmodelc (first run only)...";
  for (const bool first : {true, false}) {
    LogCapture capture(kCategory);
    EXPECT_EQ(MultilingualModelFiles::locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger),
              folder.path() / "encoder.mlmodelc");
    EXPECT_EQ(contains(capture.messages(platform::LogType::info), compileLine), first);
  }
  EXPECT_NE(coreml::MLModel::load(folder.path() / "encoder.mlmodelc"), nullptr);
  EXPECT_EQ(engine.locateOptionalModelBundle(folder.path(), "decoder.mlmodelc", "decoder_joint.mlmodelc"),
            folder.path() / "decoder.mlmodelc");
  EXPECT_EQ(engine.locateOptionalModelBundle(folder.path(), "nothing.mlmodelc", "nothing.mlpackage"), std::nullopt);
  try {
    MultilingualModelFiles::locateModelBundle(folder.path(), "nothing.mlmodelc", "nothing.mlpackage", logger);
    FAIL() << "found a bundle that is not there";
  } catch (const ASRError& error) {
    EXPECT_EQ(std::string(error.what()), "ASR processing failed: Could not find nothing.mlmodelc or nothing.mlpackage in " +
                                             folder.path().string());
  }
}

TEST(MultilingualLoadingTest, ALaterLoadReplacesTheEarlierFolderModels) {
  Folder fused({.bare = false, .decoderJoint = true});
  Folder bare({});
  Manager engine;
  engine.loadModels(fused.path());
  engine.loadModels(bare.path());
  EXPECT_EQ(engine.loadedModelNames(), (Names{"encoder", "decoder", "joint"}));
}

TEST(MultilingualLanguageTest, LanguageSetsThePromptAndTheForcedPrefixSeeds) {
  LoadedEngine loaded;
  Manager& engine = *loaded.engine;
  PredictionLog log(engine);
  LogCapture capture(kCategory);

  engine.setLanguage("de_AT");
  EXPECT_EQ(engine.promptId(), 3);
  EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "Prompt id set to 3 for language de_AT"));
  EXPECT_EQ(log.count("decoder"), 0);  // the prefix is off

  // On: no "<de_AT>" tag, so nothing is seeded.
  engine.setForcedPrefix(true);
  EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "Forced prefix: no lang-tag token for de_AT; skipping seed"));
  EXPECT_EQ(log.count("decoder"), 0);

  engine.setLanguage("fr");
  EXPECT_EQ(log.count("decoder"), 1);
  EXPECT_EQ(log.calls().back().inputs.at("token"), std::vector<float>{kTagFr});
  EXPECT_EQ(engine.lastToken(), kTagFr);
  EXPECT_EQ(engine.detectedLanguage(), "fr");
  EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "Forced prefix: seeded decoder with lang-tag token id 15 for fr"));

  // The prompt reaches the encoder; the seeded tag is the first token the decoder sees.
  log.clear();
  engine.process(std::span<const float>(loaded.audio({2})));
  EXPECT_EQ(log.calls().front().inputs.at("prompt_id"), std::vector<float>{4});
  EXPECT_EQ(log.calls()[1].inputs.at("token"), std::vector<float>{kTagFr});
  EXPECT_EQ(engine.finish(), "four six zero");
  EXPECT_EQ(engine.lastDecodeStats().detectedLanguage, "fr");

  // A reset seeds again; an absent language does not seed and uses the default prompt.
  log.clear();
  engine.reset();
  EXPECT_EQ(log.count("decoder"), 1);
  engine.setLanguage(std::nullopt);
  EXPECT_EQ(engine.promptId(), 1);
  EXPECT_TRUE(contains(capture.messages(platform::LogType::info), "Prompt id set to 1 for language auto"));
  EXPECT_EQ(log.count("decoder"), 1);

  engine.setPromptId(int64_t{1} << 40);
  EXPECT_EQ(engine.promptId(), 1);
  engine.setPromptId(7);
  EXPECT_EQ(engine.promptId(), 7);
}

TEST(MultilingualLanguageTest, NoSeedWithoutTheBareDecoderOrBeforeLoading) {
  Manager engine;
  engine.setLanguage("fr");
  engine.setForcedPrefix(true);
  EXPECT_EQ(engine.detectedLanguage(), std::nullopt);

  Folder folder({.bare = false, .decoderJoint = true});
  PredictionLog log(engine);
  engine.loadModels(folder.path());
  // Loading resets the prompt but keeps the language; it does not seed.
  EXPECT_EQ(engine.promptId(), 1);
  EXPECT_EQ(engine.detectedLanguage(), std::nullopt);
  engine.reset();
  EXPECT_EQ(engine.detectedLanguage(), std::nullopt);
  EXPECT_EQ(engine.lastToken(), 20);
}

}  // namespace multilingual_loading_test
}  // namespace
}  // namespace sonveil::testing
