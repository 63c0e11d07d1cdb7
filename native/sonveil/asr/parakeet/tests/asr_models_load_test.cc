#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/parakeet/tests/hub_fixture.h"
#include "sonveil/hub/download_error.h"

namespace sonveil {
namespace {
namespace asr_models_load_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using P = ParakeetEncoderPrecision;
using U = coreml::MLComputeUnits;
using V = AsrModelVersion;

bool contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(AsrModelsLoad, V3ThroughTheHubWithComputeUnitsPerModel) {
  testing::ParakeetHubFixture fixture;
  fixture.publishTinySet(V::v3);
  testing::LogCapture log;
  const fs::path folder = AsrModels::defaultCacheDirectory(V::v3);
  EXPECT_EQ(folder, fixture.models() / "parakeet-tdt-0.6b-v3");

  const AsrModels set = AsrModels::load(folder, std::nullopt, V::v3, P::int4, U::cpuAndGPU);
  EXPECT_EQ(set.preprocessor->configuration().computeUnits, U::cpuOnly);
  EXPECT_EQ(set.encoder->configuration().computeUnits, U::cpuAndGPU);
  EXPECT_EQ(set.decoder->configuration().computeUnits, U::cpuAndNeuralEngine);
  EXPECT_EQ(set.joint->configuration().computeUnits, U::cpuAndNeuralEngine);
  EXPECT_EQ(set.ctcHead, nullptr);
  EXPECT_EQ(set.vocabulary.size(), 8193u);
  EXPECT_EQ(set.version, V::v3);
  EXPECT_TRUE(set.usesSplitFrontend());
  // The int4 variant fetched the int4 encoder and not the others.
  EXPECT_TRUE(fs::exists(folder / "EncoderInt4.mlmodelc"));
  EXPECT_FALSE(fs::exists(folder / "Encoder.mlmodelc"));
  EXPECT_FALSE(fs::exists(folder / "Encoder_v2.mlmodelc"));

  const Lines lines = log.lines("AsrModels", platform::LogType::info);
  EXPECT_EQ(lines.front(), "Loading ASR models from: " + folder.string());
  EXPECT_TRUE(contains(lines, "Loaded Preprocessor.mlmodelc with compute units: cpuOnly"));
  EXPECT_TRUE(contains(lines, "Loaded EncoderInt4.mlmodelc with compute units: cpuAndGPU"));
  EXPECT_TRUE(contains(lines, "Loaded JointDecisionv3.mlmodelc"));
  EXPECT_EQ(lines.back(), "Successfully loaded all ASR models with optimized compute units");

  // From the cache: always the int8 encoder, fetched now.
  const AsrModels cached = AsrModels::loadFromCache(std::nullopt, V::v3);
  EXPECT_TRUE(fs::exists(folder / "Encoder.mlmodelc"));
  EXPECT_EQ(cached.encoder->configuration().computeUnits, U::cpuAndNeuralEngine);
  // Auto recovery with another folder resolves the v3 folder beside it.
  EXPECT_NO_THROW(AsrModels::loadWithAutoRecovery(fixture.models() / "elsewhere"));
  EXPECT_FALSE(fs::exists(fixture.models() / "elsewhere"));
}

TEST(AsrModelsLoad, FusedSetTakesItsCtcHeadLocallyThenFromTheCtcRepository) {
  testing::ParakeetHubFixture fixture;
  fixture.publishTinySet(V::tdtCtc110m);
  const fs::path folder = AsrModels::defaultCacheDirectory(V::tdtCtc110m);
  coreml::MLModelConfiguration c;
  c.computeUnits = U::cpuAndGPU;
  {
    testing::LogCapture log;
    const AsrModels set = AsrModels::load(folder, c, V::tdtCtc110m);
    EXPECT_EQ(set.encoder, nullptr);
    EXPECT_FALSE(set.usesSplitFrontend());
    EXPECT_EQ(set.preprocessor->configuration().computeUnits, U::cpuAndGPU);
    EXPECT_EQ(set.ctcHead, nullptr);
    const Lines warnings = log.lines("AsrModels", platform::LogType::error);
    ASSERT_EQ(warnings.size(), 1u);  // warnings map to the error type of the system log
    EXPECT_TRUE(warnings[0].starts_with("CTC head model not available: ")) << warnings[0];
  }
  // A local head that does not load: a warning, then the CTC repository.
  testing::writeDamagedModel(folder / "CtcHead.mlmodelc");
  const fs::path staging = fixture.root() / "ctc";
  for (const char* name : {"MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc", "CtcHead.mlmodelc"}) {
    testing::writeTinyModel(staging / name);
  }
  fixture.publishFolder(Repo::parakeetCtc110m, staging);
  {
    testing::LogCapture log;
    const AsrModels set = AsrModels::load(folder, c, V::tdtCtc110m);
    ASSERT_NE(set.ctcHead, nullptr);
    EXPECT_EQ(log.lines("AsrModels", platform::LogType::error),
              Lines{"CTC head model found but failed to load: " + (folder / "CtcHead.mlmodelc").string()});
    EXPECT_TRUE(contains(log.lines("AsrModels"), "[Beta] Loaded CTC head model from HF repo"));
  }
  fs::remove_all(folder / "CtcHead.mlmodelc");
  testing::writeTinyModel(folder / "CtcHead.mlmodelc");
  {
    testing::LogCapture log;
    const AsrModels set = AsrModels::load(folder, c, V::tdtCtc110m);
    ASSERT_NE(set.ctcHead, nullptr);
    EXPECT_EQ(set.ctcHead->configuration().computeUnits, U::cpuAndGPU);
    EXPECT_FALSE(set.ctcHead->configuration().allowLowPrecisionAccumulationOnGPU);
    EXPECT_TRUE(contains(log.lines("AsrModels"), "[Beta] Loaded CTC head model from local directory"));
  }
}

TEST(AsrModelsLoad, OtherVersionsNeverLookForACtcHeadAndAMissingJointFails) {
  testing::ParakeetHubFixture fixture;
  fixture.publishTinySet(V::v2, {.ctcHead = true});
  const fs::path folder = AsrModels::defaultCacheDirectory(V::v2);
  testing::writeTinyModel(folder / "CtcHead.mlmodelc");
  EXPECT_EQ(AsrModels::load(folder, std::nullopt, V::v2).ctcHead, nullptr);

  // The hub cannot bring a joint the repository lacks: its error ends the load.
  testing::ParakeetHubFixture empty;
  const auto staging = empty.root() / "staging";
  testing::writeTinyModelSet(staging, V::summit);
  fs::remove_all(staging / "JointDecisionv3.mlmodelc");
  empty.publishFolder(Repo::parakeetSummit, staging);
  EXPECT_THROW(AsrModels::load(AsrModels::defaultCacheDirectory(V::summit), std::nullopt, V::summit),
               platform::Error);
}

TEST(AsrModelsDownload, FetchesAVocabularyTheHubDidNotBring) {
  testing::ParakeetHubFixture fixture;
  const fs::path folder = AsrModels::defaultCacheDirectory(V::v2);
  testing::writeTinyModelSet(folder, V::v2, P::int8, {.vocabulary = false});
  // 90,000 bytes of JSON.
  std::string vocabulary = "[\"" + std::string(90000 - 4, 'a') + "\"]";
  fixture.hub().addFile(Repo(Repo::parakeetV2).remotePath(), "main", "parakeet_vocab.json", vocabulary);

  {
    ModelHub::setOfflineMode(true);
    try {
      AsrModels::download(std::nullopt, false, V::v2);
      ADD_FAILURE() << "offline download fetched the vocabulary";
    } catch (const DownloadError& e) {
      EXPECT_EQ(e.kind(), DownloadError::Case::networkDisabled);
      EXPECT_EQ(e.operation(), "fetchFile(parakeet_vocab.json)");
    }
    ModelHub::setOfflineMode(false);
  }

  testing::LogCapture log;
  EXPECT_EQ(AsrModels::download(std::nullopt, false, V::v2), folder);
  EXPECT_EQ(testing::readFile(folder / "parakeet_vocab.json"), vocabulary);
  const Lines lines = log.lines("AsrModels", platform::LogType::info);
  EXPECT_EQ(lines.front(), "Downloading ASR models to: " + folder.string());
  EXPECT_TRUE(contains(lines, "Vocabulary parakeet_vocab.json missing after model download; fetching directly"));
  EXPECT_TRUE(contains(lines, "Downloaded vocabulary parakeet_vocab.json (87 KB)"));
  EXPECT_EQ(lines.back(), "Successfully downloaded ASR models");

  // Present now: no request at all.
  fixture.hub().clearRequests();
  log.clear();
  EXPECT_EQ(AsrModels::download(std::nullopt, false, V::v2), folder);
  EXPECT_TRUE(fixture.hub().requests().empty());
  EXPECT_TRUE(contains(log.lines("AsrModels"), "ASR models already present at: " + folder.string()));
}

TEST(AsrModelsDownload, ForcedDownloadKeepsAFolderOfAnotherName) {
  testing::ParakeetHubFixture fixture;
  fixture.publishTinySet(V::v2);
  const fs::path mine = fixture.models() / "my-notes";
  fs::create_directories(mine);
  std::ofstream(mine / "keep.txt") << "mine";
  const fs::path folder = AsrModels::defaultCacheDirectory(V::v2);
  testing::writeTinyModelSet(folder, V::v2);
  std::ofstream(folder / "stale.txt") << "old";

  EXPECT_EQ(AsrModels::download(mine, true, V::v2), mine);
  EXPECT_EQ(testing::readFile(mine / "keep.txt"), "mine");
  EXPECT_FALSE(fs::exists(folder / "stale.txt"));
  EXPECT_TRUE(AsrModels::modelsExist(folder, V::v2, P::int8));
  EXPECT_FALSE(fixture.hub().requests().empty());

  // The normal case: the version's own folder is replaced.
  std::ofstream(folder / "stale.txt") << "old";
  AsrModels::downloadAndLoad(folder, std::nullopt, V::v2);  // present: kept as it is
  EXPECT_TRUE(fs::exists(folder / "stale.txt"));
  AsrModels::download(folder, true, V::v2);
  EXPECT_FALSE(fs::exists(folder / "stale.txt"));
}

TEST(AsrModelsLocal, ReadsTheFolderAsItIs) {
  testing::TempDir dir;
  // A gap below the blank id fails before any model is looked at (there are none).
  ParakeetVocabulary gap;
  for (int64_t id = 0; id <= 1024; ++id) {
    if (id != 5) gap[id] = "t";
  }
  testing::writeVocabularyFile(dir / "parakeet_vocab.json", gap);
  try {
    AsrModels::loadLocal(dir.path(), V::v2);
    ADD_FAILURE();
  } catch (const AsrModelsError& e) {
    EXPECT_EQ(e.description(), "Failed to load ASR models: Local vocabulary must contain every token before the blank ID");
  }

  testing::writeTinyModelSet(dir.path(), V::v2, P::int8, {.ctcHead = true});
  coreml::MLModelConfiguration c;
  c.computeUnits = U::cpuAndGPU;
  c.allowLowPrecisionAccumulationOnGPU = true;
  const AsrModels set = AsrModels::loadLocal(dir.path(), V::v2, c, P::int8, U::all);
  EXPECT_NE(set.ctcHead, nullptr);
  EXPECT_EQ(set.preprocessor->configuration().computeUnits, U::cpuOnly);
  EXPECT_EQ(set.encoder->configuration().computeUnits, U::all);
  EXPECT_EQ(set.decoder->configuration().computeUnits, U::cpuAndGPU);
  EXPECT_TRUE(set.joint->configuration().allowLowPrecisionAccumulationOnGPU);

  fs::remove_all(dir / "JointDecision.mlmodelc");
  try {
    AsrModels::loadLocal(dir.path(), V::v2);
    ADD_FAILURE();
  } catch (const AsrModelsError& e) {
    EXPECT_EQ(e.description(),
              "ASR model 'JointDecision.mlmodelc' not found at: " + (dir / "JointDecision.mlmodelc").string());
  }
  // A broken CTC head fails the whole local load.
  testing::writeTinyModel(dir / "JointDecision.mlmodelc");
  testing::writeDamagedModel(dir / "CtcHead.mlmodelc");
  EXPECT_THROW(AsrModels::loadLocal(dir.path(), V::v2), coreml::MLModelError);

  testing::TempDir ja;
  testing::writeTinyModelSet(ja.path(), V::tdtJa);
  EXPECT_EQ(AsrModels::loadLocal(ja.path(), V::tdtJa).vocabulary.size(), 3073u);
}

TEST(AsrModelsValidity, LoadsEveryCachedModelOnTheCpu) {
  testing::ParakeetHubFixture fixture;
  testing::LogCapture log;
  EXPECT_FALSE(AsrModels::isModelValid(V::v2));
  EXPECT_EQ(log.lines("AsrModels"), Lines{"Model validation failed: model files not found"});
  const fs::path folder = AsrModels::defaultCacheDirectory(V::v2);
  testing::writeTinyModelSet(folder, V::v2);
  EXPECT_TRUE(AsrModels::isModelValid(V::v2));
  fs::remove_all(folder / "Decoder.mlmodelc");
  testing::writeDamagedModel(folder / "Decoder.mlmodelc");
  log.clear();
  EXPECT_FALSE(AsrModels::isModelValid(V::v2));
  const Lines errors = log.lines("AsrModels", platform::LogType::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Model validation failed: Decoder - ")) << errors[0];
}

}  // namespace asr_models_load_test
}  // namespace
}  // namespace sonveil
