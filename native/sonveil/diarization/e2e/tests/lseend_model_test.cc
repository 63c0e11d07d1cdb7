#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/lseend_model.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace lseend_model_test {

namespace fs = std::filesystem;

class LSEENDModelTest : public ::testing::Test {
 protected:
  ::platform::testing::TempDir tempDir_;
  fs::path dir_ = tempDir_.path();
};

TEST(LSEENDMetadataTest, DerivedSizes) {
  LSEENDMetadata m = testing::smallLSEENDMetadata();
  for (const auto& [win, fft] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {400, 512}, {512, 512}, {513, 1024}, {2, 2}, {1, 1}, {0, 0}, {-5, 0}}) {
    m.winLength = win;
    EXPECT_EQ(m.nFFT(), fft) << win;
  }
  m.chunkSize = 1;
  m.contextSize = 3;
  EXPECT_EQ(m.melFrames(), 7);
  m.chunkSize = 4;
  m.subsampling = 10;
  m.contextSize = 7;
  EXPECT_EQ(m.melFrames(), 45);
  m.nUnits = 256;
  m.nHeads = 4;
  EXPECT_EQ(m.headDim(), 64);
}

TEST(LSEENDMetadataTest, SnakeCaseAndExactKeysDecodeAlike) {
  EXPECT_EQ(convertFromSnakeCase("chunk_size"), "chunkSize");
  EXPECT_EQ(convertFromSnakeCase("enc_n_layers"), "encNLayers");
  EXPECT_EQ(convertFromSnakeCase("MAX_NSPKS"), "maxNspks");
  EXPECT_EQ(convertFromSnakeCase("_conv__delay_"), "_convDelay_");
  EXPECT_EQ(convertFromSnakeCase("chunkSize"), "chunkSize");

  const LSEENDMetadata m = testing::smallLSEENDMetadata();
  const std::string exact = m.encode();
  EXPECT_EQ(LSEENDMetadata::decode(exact), m);
  std::string snake = R"({"chunk_size":4,"frame_duration_seconds":0.02,"max_speakers":3,"sample_rate":16000,
    "max_nspks":3,"hop_length":160,"win_length":400,"n_mels":12,"context_size":3,"subsampling":2,
    "conv_delay":2,"n_units":8,"n_heads":2,"enc_n_layers":1,"dec_n_layers":1,"conv_kernel_size":3,"extra":true})";
  EXPECT_EQ(LSEENDMetadata::decode(snake), m);

  const std::string missing = R"({"chunk_size":4,"frame_duration_seconds":0.02,"max_speakers":3,"sample_rate":16000,
    "max_nspks":3,"hop_length":160,"win_length":400,"n_mels":12,"context_size":3,"subsampling":2,
    "conv_delay":2,"n_units":8,"n_heads":2,"enc_n_layers":1,"dec_n_layers":1})";
  try {
    LSEENDMetadata::decode(missing);
    FAIL();
  } catch (const JSONDecodingError& e) {
    EXPECT_EQ(e.errorCase(), JSONDecodingError::Case::keyNotFound);
  }
  EXPECT_THROW(LSEENDMetadata::decode("{\"chunk_size\": \"four\"}"), JSONDecodingError);
  EXPECT_THROW(LSEENDMetadata::decode("not json"), JSONDecodingError);
}

// Hostile metadata: every field is bounded before a size is derived from it.
TEST(LSEENDMetadataTest, ValidateBoundsFieldsBeforeDerivingSizes) {
  EXPECT_NO_THROW(testing::smallLSEENDMetadata().validate());
  using Edit = std::function<void(LSEENDMetadata&)>;
  const struct {
    Edit edit;
    const char* message;
  } cases[] = {
      {[](LSEENDMetadata& m) { m.nUnits = std::numeric_limits<std::int64_t>::min(); m.nHeads = -1; },
       "Model metadata nUnits must be positive, got -9223372036854775808"},
      {[](LSEENDMetadata& m) { m.nHeads = -1; }, "Model metadata nHeads must be positive, got -1"},
      {[](LSEENDMetadata& m) { m.chunkSize = std::int64_t{1} << 62; m.subsampling = 4; },
       "Model metadata chunkSize must be at most 1048576, got 4611686018427387904"},
      {[](LSEENDMetadata& m) { m.subsampling = std::int64_t{1} << 40; },
       "Model metadata subsampling must be at most 1024, got 1099511627776"},
      {[](LSEENDMetadata& m) { m.contextSize = -1; }, "Model metadata contextSize and convDelay must not be negative"},
      {[](LSEENDMetadata& m) { m.convDelay = std::numeric_limits<std::int64_t>::max(); },
       "Model metadata convDelay must be at most 1048576, got 9223372036854775807"},
      {[](LSEENDMetadata& m) { m.nUnits = 1; m.nHeads = 2; }, "Model metadata headDim must be positive, got 0"},
      {[](LSEENDMetadata& m) { m.hopLength = 1000; }, "Model metadata hopLength must not exceed the FFT length"},
      // Each field within its bound, their products not.
      {[](LSEENDMetadata& m) { m.chunkSize = 1 << 20; m.subsampling = 1024; m.nMels = 65536; },
       "Model metadata sizes give a tensor of more than 2147483648 elements"},
      {[](LSEENDMetadata& m) { m.nUnits = 65536; m.nHeads = 1; m.decNLayers = 1024; },
       "Model metadata sizes give a tensor of more than 2147483648 elements"},
  };
  for (const auto& c : cases) {
    LSEENDMetadata m = testing::smallLSEENDMetadata();
    c.edit(m);
    try {
      m.validate();
      ADD_FAILURE() << c.message;
    } catch (const LSEENDError& e) {
      EXPECT_EQ(e.errorCase(), LSEENDError::Case::initializationFailed);
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST(LSEENDMetadataTest, NumbersBeyondTheirTypesAreRefused) {
  const std::string prefix = R"({"frame_duration_seconds":)";
  const std::string rest = R"(,"max_speakers":3,"sample_rate":16000,"max_nspks":3,"hop_length":160,"win_length":400,
    "n_mels":12,"context_size":3,"subsampling":2,"conv_delay":2,"n_units":8,"n_heads":2,"enc_n_layers":1,
    "dec_n_layers":1,"conv_kernel_size":3,"chunk_size":)";
  const struct {
    const char* seconds;
    const char* chunk;
    JSONDecodingError::Case expected;
  } cases[] = {
      {"1e300", "4", JSONDecodingError::Case::dataCorrupted},
      {"0.02", "18446744073709551615", JSONDecodingError::Case::typeMismatch},
      {"0.02", "1e300", JSONDecodingError::Case::typeMismatch},
      {"0.02", "1e999", JSONDecodingError::Case::dataCorrupted},
  };
  for (const auto& c : cases) {
    try {
      LSEENDMetadata::decode(prefix + c.seconds + rest + c.chunk + "}");
      ADD_FAILURE() << c.seconds << " " << c.chunk;
    } catch (const JSONDecodingError& e) {
      EXPECT_EQ(e.errorCase(), c.expected) << c.seconds << " " << c.chunk;
    }
  }
  EXPECT_EQ(LSEENDMetadata::decode(prefix + "0.02" + rest + "4.0}"), testing::smallLSEENDMetadata());
}

TEST(LSEENDStateTest, CopiesAreIndependentRecordCopiesShare) {
  const LSEENDMetadata m = testing::smallLSEENDMetadata();
  LSEENDState state(m);
  state.encRetScale->setValue(0, 5.0);
  state.decRetKv->setValue(7, 3.0);
  LSEENDState deep = state.copy();
  deep.reset();
  EXPECT_EQ(state.encRetScale->value(0), 5.0);
  EXPECT_EQ(state.decRetKv->value(7), 3.0);
  state.copy(state);
  EXPECT_EQ(state.decRetKv->value(7), 3.0);
  state.copy(deep);
  EXPECT_EQ(deep.decRetKv->value(7), 3.0);

  LSEENDState shared = state;
  shared.reset();
  EXPECT_EQ(state.encRetScale->value(0), 0.0);
  EXPECT_EQ(state.cnnWindow->shape(), (coreml::MLMultiArray::Shape{1, 8, 4}));
}

TEST(LSEENDInputTest, FeatureNamesSizesAndWarmup) {
  const LSEENDMetadata m = testing::smallLSEENDMetadata();
  LSEENDInput input(m, std::nullopt);
  EXPECT_EQ(input.featureNames().size(), 8u);
  EXPECT_FALSE(input.featureValue("probs").has_value());
  EXPECT_FALSE(input.featureValue("enc_kv_new").has_value());
  EXPECT_EQ(input.predictionOptions().outputBackings.size(), 7u);
  EXPECT_EQ(input.predictionOptions().outputBackings.at("enc_kv_new"), input.state().encRetKv);

  const std::vector<float> mel(static_cast<size_t>(m.melFrames() * m.nMels), 0.5f);
  input.loadInputs(mel, std::vector<float>{0.0f, -0.0f, 1.0f, 1.0f});
  EXPECT_EQ(input.warmupFrames(), 2);
  input.loadInputs(mel, std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}, 1);
  EXPECT_EQ(input.warmupFrames(), 1);
  try {
    input.loadInputs(mel, std::vector<float>{1.0f, 1.0f, 1.0f});
    FAIL();
  } catch (const LSEENDError& e) {
    EXPECT_EQ(e.errorCase(), LSEENDError::Case::invalidInputSize);
    EXPECT_EQ(e.message(), "Input size mismatch: new=3 expected=4");
  }
  EXPECT_THROW(input.loadInputs(std::vector<float>(5), std::vector<float>(4, 1.0f)), LSEENDError);

  // Replacing the state renames the backings.
  LSEENDState other(m);
  input.setState(other);
  EXPECT_EQ(input.predictionOptions().outputBackings.at("dec_scale_new"), other.decRetScale);
}

TEST_F(LSEENDModelTest, PredictReadsPaddedRowsAndUpdatesTheStateInPlace) {
  const LSEENDMetadata m = testing::smallLSEENDMetadata();
  testing::writeLSEENDModel(dir_ / "m.mlmodelc", m);
  const LSEENDModel model(dir_ / "m.mlmodelc", coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(model.metadata(), m);

  LSEENDInput input(m, std::nullopt);
  ASSERT_EQ(input.outputProbs()->strides()[1], 16);  // 3 speakers in a 16-wide row
  // Bins of speaker 1 high in every frame: only speaker 1 is confident.
  std::vector<float> mel(static_cast<size_t>(m.melFrames() * m.nMels), 0.0f);
  for (std::int64_t f = 0; f < m.melFrames(); ++f)
    for (int b = 4; b < 8; ++b) mel[f * m.nMels + b] = 2.0f;
  input.loadInputs(mel, std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f});
  const std::vector<float> rows = model.predict(input);
  ASSERT_EQ(rows.size(), 12u);
  for (int f = 0; f < 4; ++f) {
    // Peak of the speaker's bins against the mean of all 12 bins (8 / 12).
    EXPECT_NEAR(rows[f * 3 + 0], 1.0f / (1.0f + std::exp(4.0f * (2.0f / 3.0f) + 3.0f)), 1e-6);
    EXPECT_NEAR(rows[f * 3 + 1], 1.0f / (1.0f + std::exp(-4.0f * (4.0f / 3.0f) + 3.0f)), 1e-6);
  }
  EXPECT_EQ(input.state().encRetScale->value(0), 1.0);
  model.predict(input);
  EXPECT_EQ(input.state().encRetScale->value(0), 2.0);

  input.setWarmupFrames(1);
  EXPECT_EQ(model.predict(input).size(), 9u);
  input.setWarmupFrames(4);
  EXPECT_TRUE(model.predict(input).empty());
}

TEST_F(LSEENDModelTest, ModelWithoutConfigOrWithBadSizes) {
  testing::writeLSEENDModel(dir_ / "bare.mlmodelc", testing::smallLSEENDMetadata(), false);
  try {
    LSEENDModel model(dir_ / "bare.mlmodelc", coreml::MLComputeUnits::cpuOnly);
    FAIL();
  } catch (const LSEENDError& e) {
    EXPECT_EQ(e.errorCase(), LSEENDError::Case::initializationFailed);
    EXPECT_EQ(e.message(), "No `config` found in model metadata");
  }
  LSEENDMetadata zeroHeads = testing::smallLSEENDMetadata();
  zeroHeads.nHeads = 1;
  testing::writeLSEENDModel(dir_ / "heads.mlmodelc", zeroHeads);
  // The file says 1 head; its metadata now claims none.
  std::ifstream in(dir_ / "heads.mlmodelc" / "metadata.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string from = "\\\"nHeads\\\":1";
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "\\\"nHeads\\\":0");
  std::ofstream(dir_ / "heads.mlmodelc" / "metadata.json") << text;
  try {
    LSEENDModel model(dir_ / "heads.mlmodelc", coreml::MLComputeUnits::cpuOnly);
    FAIL();
  } catch (const LSEENDError& e) {
    EXPECT_EQ(e.errorCase(), LSEENDError::Case::initializationFailed);
  }
}

TEST_F(LSEENDModelTest, LoadsFromTheHubAndCompletesAnInterruptedDownload) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  using ModelNames::LSEEND::StepSize;
  using ModelNames::LSEEND::Variant;
  const Variant variant = Variant::ami;
  const Repo repo = variant.repo();
  const std::string fileName = variant.fileName(StepSize::step100ms);
  const std::string relPath = *repo.subPath() + "/" + fileName;
  testing::writeLSEENDModel(dir_ / "built.mlmodelc", testing::smallLSEENDMetadata());
  testing::publishModelFolder(hub, repo.remotePath(), dir_ / "built.mlmodelc", relPath);

  const fs::path bundle = dir_ / "cache" / repo.folderName() / relPath;
  auto model = LSEENDModel::loadFromHuggingFace(variant, StepSize::step100ms, dir_ / "cache",
                                                coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(model->metadata().chunkSize, 4);
  ASSERT_TRUE(fs::exists(bundle / "coremldata.bin"));

  // A cached bundle: no request at all.
  hub.clearRequests();
  LSEENDModel::loadFromHuggingFace(variant, StepSize::step100ms, dir_ / "cache", coreml::MLComputeUnits::cpuOnly);
  EXPECT_TRUE(hub.requests().empty());

  // Half a bundle (no coremldata.bin): downloaded again instead of failing to load.
  fs::remove(bundle / "coremldata.bin");
  model = LSEENDModel::loadFromHuggingFace(variant, StepSize::step100ms, dir_ / "cache", coreml::MLComputeUnits::cpuOnly);
  EXPECT_TRUE(fs::exists(bundle / "coremldata.bin"));
  EXPECT_FALSE(hub.requests().empty());

  // Nothing published for that step: the model is still missing after the download.
  try {
    LSEENDModel::loadFromHuggingFace(variant, StepSize::step200ms, dir_ / "cache", coreml::MLComputeUnits::cpuOnly);
    FAIL();
  } catch (const LSEENDError& e) {
    EXPECT_EQ(e.errorCase(), LSEENDError::Case::initializationFailed);
    EXPECT_NE(e.message().find("HF download completed but mlmodelc missing at "), std::string::npos);
  } catch (const platform::Error&) {
    // The hub may also refuse an empty listing; either way nothing loads.
  }
}

}  // namespace lseend_model_test
}  // namespace
}  // namespace sonveil
