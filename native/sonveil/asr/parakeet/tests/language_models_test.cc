#include <gtest/gtest.h>

#include "sonveil/asr/common/asr_models_error.h"
#include "sonveil/asr/parakeet/parakeet_language_models.h"
#include "sonveil/asr/parakeet/tests/hub_fixture.h"

namespace sonveil {
namespace {
namespace language_models_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A single-language model with an int8 and a full-precision encoder, served from the
// Japanese repository (whose required set the hub fetches along).
struct TestLanguage {
  static constexpr int64_t blankId = 3072;
  static constexpr Repo::Case repo = Repo::parakeetJa;
  static constexpr std::string_view displayName = "Test Language";
  static constexpr std::string_view loggerCategory = "TestLanguageModels";
  static constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
  static constexpr std::string_view encoderFile = "Encoder.mlmodelc";
  static constexpr std::string_view decoderFile = "Decoderv2.mlmodelc";
  static constexpr std::string_view vocabularyFile = "tokens.json";
  static constexpr std::optional<std::string_view> jointFile = "Jointerv2.mlmodelc";
  static constexpr bool hasInt8Encoder = true;
  static constexpr std::optional<std::string_view> fp32EncoderFile = "EncoderFp32.mlmodelc";
};

struct WithoutJoint : TestLanguage {
  static constexpr std::optional<std::string_view> jointFile = std::nullopt;
  static constexpr std::optional<std::string_view> fp32EncoderFile = std::nullopt;
};

using Models = ParakeetLanguageModels<TestLanguage>;

void publishLanguage(testing::ParakeetHubFixture& fixture) {
  const fs::path staging = fixture.root() / "lang";
  for (const char* name : {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "EncoderFp32.mlmodelc",
                           "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"}) {
    testing::writeTinyModel(staging / name);
  }
  testing::writeVocabularyFile(staging / "tokens.json", 4);
  fixture.publishFolder(Repo::parakeetJa, staging);
}

TEST(ParakeetLanguageModels, EncoderChoiceAndItsLogWord) {
  testing::ParakeetHubFixture fixture;
  publishLanguage(fixture);
  const fs::path folder = Models::defaultCacheDirectory();
  EXPECT_EQ(folder, fixture.models() / "parakeet-tdt-ja");

  testing::LogCapture log;
  const Models full = Models::load(folder, false);
  EXPECT_TRUE(fs::exists(folder / "EncoderFp32.mlmodelc"));
  EXPECT_NE(full.joint, nullptr);
  EXPECT_EQ(full.blankId, 3072);
  EXPECT_EQ(full.vocabulary.size(), 4u);
  EXPECT_EQ(full.configuration.computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(log.lines("TestLanguageModels"),
            (Lines{"Loading Test Language models from: " + folder.string(),
                   "Loaded preprocessor, encoder (fp32), decoder, and joint",
                   "Loaded Test Language vocabulary with 4 tokens from " + (folder / "tokens.json").string(),
                   "Successfully loaded Test Language models with 4 tokens"}));
  log.clear();
  Models::load(folder, true);
  EXPECT_EQ(log.lines("TestLanguageModels")[1], "Loaded preprocessor, encoder (int8), decoder, and joint");

  // No full-precision file named: the int8 file both times, though the log says fp32.
  log.clear();
  const auto plain = ParakeetLanguageModels<WithoutJoint>::load(folder, false);
  EXPECT_EQ(plain.joint, nullptr);
  EXPECT_EQ(log.lines("TestLanguageModels")[1], "Loaded preprocessor, encoder (fp32), decoder");
}

TEST(ParakeetLanguageModels, DownloadsBothEncodersAndKeepsForeignFolders) {
  testing::ParakeetHubFixture fixture;
  publishLanguage(fixture);
  const fs::path folder = Models::defaultCacheDirectory();
  EXPECT_EQ(Models::download(std::nullopt, true, true), folder);
  EXPECT_TRUE(fs::exists(folder / "Encoder.mlmodelc"));
  EXPECT_TRUE(fs::exists(folder / "EncoderFp32.mlmodelc"));
  EXPECT_TRUE(Models::modelsExist(folder));
  fs::remove_all(folder / "Encoder.mlmodelc");
  EXPECT_TRUE(Models::modelsExist(folder));  // either encoder will do
  fs::remove(folder / "tokens.json");
  EXPECT_FALSE(Models::modelsExist(folder));

  // A forced download into a folder of another name keeps that folder.
  const fs::path mine = fixture.models() / "mine";
  fs::create_directories(mine);
  std::ofstream(mine / "keep.txt") << "mine";
  std::ofstream(folder / "stale.txt") << "old";
  EXPECT_EQ(Models::download(mine, true, false, true), mine);
  EXPECT_EQ(testing::readFile(mine / "keep.txt"), "mine");
  EXPECT_FALSE(fs::exists(folder / "stale.txt"));
  EXPECT_TRUE(fs::exists(folder / "Encoder.mlmodelc"));

  // The vocabulary is read from the given folder, which lacks it.
  try {
    Models::load(mine);
    ADD_FAILURE();
  } catch (const AsrModelsError& e) {
    EXPECT_EQ(e.description(), "ASR model 'vocab.json' not found at: " + (mine / "tokens.json").string());
  }
  EXPECT_EQ(Models::downloadAndLoad(folder).vocabulary.size(), 4u);
}

TEST(ParakeetLanguageModels, AJointTheRepositoryLacksFailsTheLoad) {
  testing::ParakeetHubFixture fixture;
  const fs::path staging = fixture.root() / "lang";
  for (const char* name : {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc"}) {
    testing::writeTinyModel(staging / name);
  }
  testing::writeVocabularyFile(staging / "tokens.json", 4);
  fixture.publishFolder(Repo::parakeetJa, staging);
  EXPECT_THROW(Models::load(Models::defaultCacheDirectory()), platform::Error);
}

}  // namespace language_models_test
}  // namespace
}  // namespace sonveil
