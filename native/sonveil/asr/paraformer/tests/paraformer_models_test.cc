#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/ctc/vocab_json.h"
#include "sonveil/asr/paraformer/paraformer_models.h"
#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace paraformer_models_test {

namespace fs = std::filesystem;
using platform::testing::TempDir;
using testing::writeTextFile;

std::string errorText(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

std::string processingFailed(const std::string& message) { return ASRError::processingFailed(message).what(); }

TEST(ParaformerVocabularyTest, BothFormsAndTheirFailures) {
  struct Case {
    std::string json;
    CtcVocabulary expected;
    bool fails = false;
  };
  const std::vector<Case> cases = {
      {R"(["<blank>", "a", "b", "c"])", {{0, "<blank>"}, {1, "a"}, {2, "b"}, {3, "c"}}},
      {R"({"7": "q", "x": "r", "8": "s"})", {{7, "q"}, {8, "s"}}},
      {R"({"5": "early", "+5": "later", "-2": "neg"})", {{5, "later"}, {-2, "neg"}}},
      {"[]", {}},
      {R"("text")", {}, true},
      {"42", {}, true},
      {R"(["a", 3])", {}, true},
      {R"({"1": "a", "2": 7})", {}, true},
      {R"({"1": "a")", {}, true},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeTextFile(dir.path() / "vocab.json", c.json);
    if (c.fails) {
      EXPECT_EQ(errorText([&] { readVocabJson(dir.path()); }),
                processingFailed("Failed to parse vocab.json (expected array or dict)"))
          << c.json;
    } else {
      EXPECT_EQ(readVocabJson(dir.path()), c.expected) << c.json;
    }
  }
  fs::remove(dir.path() / "vocab.json");
  EXPECT_THROW(readVocabJson(dir.path()), std::system_error);
}

class ParaformerModelsLoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir("paraformer-models");
    testing::writeParaformerModels(folder_->path() / "paraformer");
    testing::writeVocabularyArray(folder_->path() / "paraformer", {});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static fs::path paraformer() { return folder_->path() / "paraformer"; }
  static TempDir* folder_;
};
TempDir* ParaformerModelsLoadingTest::folder_ = nullptr;

TEST_F(ParaformerModelsLoadingTest, ParaformerLoadsEachUnitOnItsComputeUnits) {
  testing::LogCapture log;
  const ParaformerModels models = ParaformerModels::load(paraformer(), ParaformerPrecision::int8);
  EXPECT_EQ(models.preprocessor->configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  for (const auto& model : {models.encoder, models.cifAlphas, models.decoder}) {
    EXPECT_EQ(model->configuration().computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  }
  EXPECT_EQ(models.encoder->modelDescription().outputs.at(0).dataType, coreml::DataType::Float16);
  EXPECT_EQ(log.lines("ParaformerModels"),
            std::vector<std::string>{"Loaded Paraformer (encoder/decoder: int8, vocab: 0)"});
}

TEST_F(ParaformerModelsLoadingTest, MissingModelsAndPackageOnlyModels) {
  TempDir copy;
  fs::copy(paraformer(), copy.path(), fs::copy_options::recursive);
  fs::remove_all(copy.path() / "ParaformerDecoder_int8.mlmodelc");
  EXPECT_EQ(errorText([&] { ParaformerModels::load(copy.path(), ParaformerPrecision::int8); }),
            processingFailed("Paraformer model not found: ParaformerDecoder_int8"));

  // Only the package form of the int8 encoder: int8 compiles it, fp16 finds no encoder.
  fs::remove_all(copy.path() / "ParaformerEncoder.mlmodelc");
  fs::remove_all(copy.path() / "ParaformerEncoder_int8.mlmodelc");
  testing::writeParaformerEncoder(copy.path() / "ParaformerEncoder_int8.mlpackage", true, true);
  fs::copy(paraformer() / "ParaformerDecoder.mlmodelc", copy.path() / "ParaformerDecoder_int8.mlmodelc",
           fs::copy_options::recursive);
  EXPECT_NE(ParaformerModels::load(copy.path(), ParaformerPrecision::int8).encoder, nullptr);
  EXPECT_EQ(errorText([&] { ParaformerModels::load(copy.path(), ParaformerPrecision::fp16); }),
            processingFailed("Paraformer model not found: ParaformerEncoder"));
}

TEST_F(ParaformerModelsLoadingTest, ModelsExistUsesThePerFileTest) {
  TempDir copy;
  fs::copy(paraformer(), copy.path(), fs::copy_options::recursive);
  EXPECT_TRUE(ParaformerModels::modelsExist(copy.path(), ParaformerPrecision::fp16));
  writeTextFile(copy.path() / "ParaformerDecoder.mlmodelc" / "weights" / "weight.bin.partial", "x");
  EXPECT_FALSE(ParaformerModels::modelsExist(copy.path(), ParaformerPrecision::fp16));
  EXPECT_TRUE(ParaformerModels::modelsExist(copy.path(), ParaformerPrecision::int8));
  fs::remove(copy.path() / "vocab.json");
  EXPECT_FALSE(ParaformerModels::modelsExist(copy.path(), ParaformerPrecision::int8));
}

}  // namespace paraformer_models_test
}  // namespace
}  // namespace sonveil
