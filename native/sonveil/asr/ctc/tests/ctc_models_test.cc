#include "sonveil/asr/ctc/ctc_models.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/testing/model_builder.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/asr/common/asr_models_error.h"
#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/parakeet/tests/hub_fixture.h"

namespace sonveil {
namespace {
namespace ctc_models_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using V = CtcModelVariant;

bool contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A complete CTC folder: both synthetic models, "vocab.json" and "tokenizer.json".
void writeCtcFolder(const fs::path& folder) {
  testing::writeSyntheticCtcModels(folder);
  testing::writeCtcVocabularyFile(folder, {{0, "<unk>"}, {1, "\xE2\x96\x81" "a"}, {2, "b"}});
  testing::writeTokenizerFile(folder, testing::letterTokenizer());
}

TEST(CtcModelVariant, Catalogue) {
  EXPECT_EQ(V(V::ctc110m).rawValue(), "ctc110m");
  EXPECT_EQ(V(V::ctc06b).rawValue(), "ctc06b");
  EXPECT_EQ(V(V::ctc110m).displayName(), "Parakeet CTC 110M (hybrid)");
  EXPECT_EQ(V(V::ctc06b).displayName(), "Parakeet CTC 0.6B (pure)");
  EXPECT_EQ(V(V::ctc110m).repo().remotePath(), "Kestrix/parakeet-ctc-110m-coreml");
  EXPECT_EQ(V(V::ctc06b).repo().folderName(), "parakeet-ctc-0.6b-coreml");
  EXPECT_EQ(V::fromRawValue("ctc06b"), std::optional<V>(V::ctc06b));
  EXPECT_EQ(V::fromRawValue("CTC06B"), std::nullopt);
  EXPECT_EQ(V::allCases()[0], V::ctc110m);

  testing::ScopedEnv data("XDG_DATA_HOME", "/data");
  EXPECT_EQ(CtcModels::defaultCacheDirectory(V::ctc06b), fs::path("/data/Sonveil/Models/parakeet-ctc-0.6b-coreml"));
  const auto configuration = CtcModels::defaultConfiguration();
  EXPECT_EQ(configuration.computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(configuration.allowLowPrecisionAccumulationOnGPU);
}

TEST(CtcModelsVocabulary, ReadsDecimalKeysOfAnObjectOfTexts) {
  platform::testing::TempDir dir("ctc-vocab");
  struct Case {
    std::string name;
    std::string json;
    CtcVocabulary expected;
  };
  const std::vector<Case> cases = {
      {"keys", R"({"12": "a", "abc": "b", "+7": "c", "-1": "d", "": "e", "1.5": "f", " 3": "g"})",
       {{12, "a"}, {7, "c"}, {-1, "d"}}},
      {"array", R"(["a", "b"])", {}},
      {"object with a number", R"({"0": "a", "1": 2})", {}},
  };
  for (const auto& c : cases) {
    writeFile(dir.path() / "vocab.json", c.json);
    testing::LogCapture log;
    EXPECT_EQ(CtcModels::loadVocabulary(dir.path()), c.expected) << c.name;
    EXPECT_EQ(log.lines("CtcModels", platform::LogType::info),
              Lines{"Loaded CTC vocabulary with " + std::to_string(c.expected.size()) + " tokens from " +
                    (dir.path() / "vocab.json").string()})
        << c.name;
  }
  writeFile(dir.path() / "vocab.json", "42");
  EXPECT_THROW(CtcModels::loadVocabulary(dir.path()), nlohmann::json::exception);
  writeFile(dir.path() / "vocab.json", "{\"1\": ");
  EXPECT_THROW(CtcModels::loadVocabulary(dir.path()), nlohmann::json::exception);
  fs::remove(dir.path() / "vocab.json");
  try {
    CtcModels::loadVocabulary(dir.path());
    ADD_FAILURE() << "no error";
  } catch (const AsrModelsError& e) {
    EXPECT_EQ(e.errorCase(), AsrModelsError::Case::modelNotFound);
    EXPECT_EQ(e.description(), "ASR model 'vocab.json' not found at: " + (dir.path() / "vocab.json").string());
  }
}

TEST(CtcModelsLoad, ThroughTheHub) {
  testing::ParakeetHubFixture fixture;
  const fs::path staging = fixture.root() / "staging";
  writeCtcFolder(staging);
  fixture.publishFolder(Repo::parakeetCtc110m, staging);
  const fs::path folder = CtcModels::defaultCacheDirectory(V::ctc110m);
  EXPECT_EQ(folder, fixture.models() / "parakeet-ctc-110m-coreml");

  testing::LogCapture log;
  const CtcModels set = CtcModels::downloadAndLoad(std::nullopt, V::ctc110m);
  ASSERT_NE(set.melSpectrogram, nullptr);
  ASSERT_NE(set.encoder, nullptr);
  EXPECT_EQ(set.encoder->configuration().computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(set.configuration.allowLowPrecisionAccumulationOnGPU);
  EXPECT_EQ(set.vocabulary.size(), 3u);
  EXPECT_EQ(set.variant, V::ctc110m);
  EXPECT_TRUE(CtcModels::modelsExist(folder));
  EXPECT_TRUE(fs::exists(folder / "tokenizer.json"));
  const Lines lines = log.lines("CtcModels", platform::LogType::info);
  const std::string name = "Parakeet CTC 110M (hybrid)";
  EXPECT_EQ(lines.front(), "Preparing CTC models (" + name + ") at: " + folder.string());
  EXPECT_TRUE(contains(lines, "Successfully downloaded CTC models (" + name + ")"));
  EXPECT_TRUE(contains(lines, "Loading CTC models (" + name + ") from: " + folder.string()));
  EXPECT_EQ(lines.back(), "Successfully loaded CTC models (" + name + ") and vocabulary");

  log.clear();
  fixture.hub().clearRequests();
  EXPECT_EQ(CtcModels::download(std::nullopt, V::ctc110m), folder);
  EXPECT_TRUE(contains(log.lines("CtcModels"), "CTC models already present at: " + folder.string()));
  EXPECT_TRUE(fixture.hub().requests().empty());
}

TEST(CtcModelsLoad, AFolderWithoutVocabularyIsNotPresent) {
  testing::ParakeetHubFixture fixture;
  const fs::path staging = fixture.root() / "staging";
  testing::writeSyntheticCtcModels(staging);
  fixture.publishFolder(Repo::parakeetCtc06b, staging);
  const fs::path folder = CtcModels::defaultCacheDirectory(V::ctc06b);
  testing::writeSyntheticCtcModels(folder);
  EXPECT_FALSE(CtcModels::modelsExist(folder));

  {
    testing::LogCapture log;
    CtcModels::download(std::nullopt, V::ctc06b);
    EXPECT_TRUE(contains(log.lines("CtcModels"), "Successfully downloaded CTC models (Parakeet CTC 0.6B (pure))"));
  }
  // The repository has no vocabulary either: the load fails after both models were fetched.
  try {
    CtcModels::load(folder, V::ctc06b);
    ADD_FAILURE() << "no error";
  } catch (const AsrModelsError& e) {
    EXPECT_EQ(e.description(), "ASR model 'vocab.json' not found at: " + (folder / "vocab.json").string());
  }
}

TEST(CtcModelsLoad, ForcedDownloadKeepsATargetNamedOtherwise) {
  testing::ParakeetHubFixture fixture;
  const fs::path staging = fixture.root() / "staging";
  writeCtcFolder(staging);
  fixture.publishFolder(Repo::parakeetCtc110m, staging);
  const fs::path mine = fixture.models() / "my-ctc";
  writeFile(mine / "notes.txt", "keep me");
  const fs::path repository = fixture.models() / "parakeet-ctc-110m-coreml";
  writeFile(repository / "stale.txt", "old");

  EXPECT_EQ(CtcModels::download(mine, V::ctc110m, true), mine);
  EXPECT_TRUE(fs::exists(mine / "notes.txt"));
  EXPECT_FALSE(fs::exists(repository / "stale.txt"));
  EXPECT_TRUE(CtcModels::modelsExist(repository));
}

TEST(CtcModelsLoadDirect, ReadsAFolderAsItIs) {
  platform::testing::TempDir dir("ctc-direct");
  writeCtcFolder(dir.path());
  testing::LogCapture log;
  const CtcModels set = CtcModels::loadDirect(dir.path(), V::ctc06b);
  EXPECT_EQ(set.variant, V::ctc06b);
  EXPECT_EQ(set.vocabulary.size(), 3u);
  const Lines lines = log.lines("CtcModels", platform::LogType::info);
  EXPECT_EQ(lines, (Lines{"Loading CTC models directly from: " + dir.path().string(),
                          "Loaded MelSpectrogram directly from: " + (dir.path() / "MelSpectrogram.mlmodelc").string(),
                          "Loaded AudioEncoder directly from: " + (dir.path() / "AudioEncoder.mlmodelc").string(),
                          "CTC models loaded with computeUnits: cpuAndNeuralEngine",
                          "Loaded CTC vocabulary with 3 tokens from " + (dir.path() / "vocab.json").string(),
                          "Successfully loaded CTC models directly (3 vocab tokens)"}));

  // An array vocabulary is empty, not an error.
  writeFile(dir.path() / "vocab.json", "[\"a\"]");
  EXPECT_TRUE(CtcModels::loadDirect(dir.path(), V::ctc110m).vocabulary.empty());
}

TEST(CtcModelsLoadDirect, Failures) {
  platform::testing::TempDir dir("ctc-direct");
  writeCtcFolder(dir.path());
  fs::remove_all(dir.path() / "AudioEncoder.mlmodelc");
  testing::LogCapture log;
  try {
    CtcModels::loadDirect(dir.path(), V::ctc110m);
    ADD_FAILURE() << "no error";
  } catch (const AsrModelsError& e) {
    EXPECT_EQ(e.description(),
              "ASR model 'AudioEncoder' not found at: " + (dir.path() / "AudioEncoder.mlmodelc").string());
  }
  EXPECT_TRUE(contains(log.lines("CtcModels"),
                       "Loaded MelSpectrogram directly from: " + (dir.path() / "MelSpectrogram.mlmodelc").string()));

  // A bundle that does not load goes to the compiler, whose error is what the caller sees.
  testing::writeDamagedModel(dir.path() / "MelSpectrogram.mlmodelc");
  log.clear();
  EXPECT_THROW(CtcModels::loadDirect(dir.path(), V::ctc110m), coreml::MLModelError);
  EXPECT_TRUE(contains(log.lines("CtcModels"), "Direct load failed, attempting compilation..."));
}

TEST(CtcModelsLoadDirect, APackageUnderTheCompiledNameIsCompiledForTheLoadOnly) {
  platform::testing::TempDir dir("ctc-direct");
  writeCtcFolder(dir.path());
  const fs::path mel = dir.path() / "MelSpectrogram.mlmodelc";
  fs::remove_all(mel);
  coreml::testing::ModelBuilder b;
  b.output("mel", b.op("relu", {{"x", b.input("audio", coreml::DataType::Float32, {1, 4})}}));
  b.writePackage(mel);

  platform::testing::TempDir temporary("ctc-tmp");
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", temporary.path().c_str(), 1);
  testing::LogCapture log;
  EXPECT_NO_THROW(CtcModels::loadDirect(dir.path(), V::ctc110m));
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(contains(log.lines("CtcModels"), "Direct load failed, attempting compilation..."));
  EXPECT_TRUE(fs::is_empty(temporary.path()));
}

}  // namespace ctc_models_test
}  // namespace
}  // namespace sonveil
