#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/offline_diarizer_models.h"
#include "sonveil/diarization/offline/offline_embedding_extractor.h"
#include "sonveil/diarization/offline/offline_segmentation_processor.h"
#include "sonveil/diarization/offline/plda_transform.h"
#include "sonveil/diarization/offline/testing/synthetic_models.h"
#include "sonveil/diarization/offline/vdsp_operations.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/ane_memory_optimizer.h"

namespace sonveil {
namespace {
namespace model_runners_test {

namespace fs = std::filesystem;
using testing::SegmentationModelSpec;

constexpr int64_t kWindow = 16000;  // 1 s windows keep the synthetic models fast

using ::platform::testing::TempDir;

OfflineDiarizerConfig smallConfig() {
  OfflineDiarizerConfig c = OfflineDiarizerConfig::defaults();
  c.segmentation.windowDurationSeconds = 1.0;
  return c;  // step 0.2 s = 3200 samples
}

std::shared_ptr<coreml::MLModel> segmentationModel(const TempDir& dir, SegmentationModelSpec spec) {
  const fs::path folder = dir.path() / ("Seg-" + spec.outputName + ".mlmodelc");
  testing::writeSegmentationModel(folder, spec);
  return coreml::MLModel::load(folder);
}

std::string describeError(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return platform::describe(e);
  }
  return "no error";
}

TEST(VDSPOperationsTest, LogSumExp) {
  EXPECT_TRUE(std::isinf(VDSPOperations::logSumExp(std::vector<float>{})));
  EXPECT_NEAR(VDSPOperations::logSumExp({0.0f, 0.0f}), std::log(2.0f), 1e-6);
  EXPECT_NEAR(VDSPOperations::logSumExp({1000.0f, 1000.0f}), 1000.0f + std::log(2.0f), 1e-3);
}

TEST(OfflineSegmentationTest, WindowsBatchesOffsetsAndHandlerStop) {
  TempDir dir;
  auto model = segmentationModel(dir, {.windowSamples = kWindow, .frames = 10});
  // 6.6 s: windows start every 0.2 s up to 6.4 s → 33 windows, two batches (32 + 1).
  std::vector<float> samples(105600, 0.0f);
  for (size_t i = 0; i < 16000; ++i) samples[i] = (i % 2 ? 0.5f : -0.5f);  // speech in 1st second
  ArrayAudioSampleSource source(samples);
  int calls = 0;
  OfflineSegmentationProcessor processor;
  auto out = processor.process(source, *model, smallConfig(), [&](const SegmentationChunk& chunk) {
    ++calls;
    EXPECT_EQ(chunk.chunkIndex, 0);
    return SegmentationChunkContinuation::stop;
  });
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(out.numChunks, 33);
  EXPECT_EQ(out.numFrames, 10);
  EXPECT_EQ(out.numSpeakers, 3);
  EXPECT_DOUBLE_EQ(out.frameDuration, 0.1);
  EXPECT_NEAR(out.chunkOffsets[32], 6.4, 1e-12);
  // Window 0 is all speech (slot 0); window 5 (1.0 s on) is silent.
  for (const auto& frame : out.speakerWeights[0]) EXPECT_EQ(frame, (std::vector<float>{1, 0, 0}));
  for (const auto& frame : out.speakerWeights[5]) EXPECT_EQ(frame, (std::vector<float>{0, 0, 0}));
  // Window 1 (0.2 s..1.2 s) reuses the buffer: speech for 8 frames, then silence.
  EXPECT_EQ(out.speakerWeights[1][7][0], 1.0f);
  EXPECT_EQ(out.speakerWeights[1][8][0], 0.0f);
  // Log-probabilities are normalised.
  float total = 0;
  for (float lp : out.logProbs[0][0]) total += std::exp(lp);
  EXPECT_NEAR(total, 1.0f, 1e-5);
}

TEST(OfflineSegmentationTest, OutputNamingAndRanks) {
  TempDir dir;
  std::vector<float> samples(kWindow, 0.25f);
  ArrayAudioSampleSource source(samples);
  OfflineSegmentationProcessor processor;
  auto cfg = smallConfig();

  auto logProb = segmentationModel(dir, {.windowSamples = kWindow, .outputName = "log_prob"});
  EXPECT_EQ(processor.process(source, *logProb, cfg).numChunks, 5);

  auto other = segmentationModel(dir, {.windowSamples = kWindow, .outputName = "scores"});
  EXPECT_EQ(processor.process(source, *other, cfg).numChunks, 5);

  // [F, C]: only the first window of each batch is decoded.
  auto rank2 = segmentationModel(dir, {.windowSamples = kWindow, .outputName = "flat",
                                       .layout = SegmentationModelSpec::Layout::framesClasses});
  auto out = processor.process(source, *rank2, cfg);
  EXPECT_EQ(out.numChunks, 1);
  EXPECT_EQ(out.chunkOffsets, std::vector<double>{0.0});

  auto rank4 = segmentationModel(dir, {.windowSamples = kWindow, .outputName = "four",
                                       .layout = SegmentationModelSpec::Layout::rank4});
  EXPECT_THAT(describeError([&] { processor.process(source, *rank4, cfg); }),
              ::testing::StartsWith("Processing failed: Unexpected segmentation output shape [1, "));
}

TEST(OfflineSegmentationTest, EmptySourceAndCancellation) {
  TempDir dir;
  auto model = segmentationModel(dir, {.windowSamples = kWindow});
  OfflineSegmentationProcessor processor;
  ArrayAudioSampleSource empty(std::vector<float>{});
  EXPECT_EQ(describeError([&] { processor.process(empty, *model, smallConfig()); }),
            "No speech detected in audio");
  ArrayAudioSampleSource one(std::vector<float>{0.5f});
  EXPECT_EQ(processor.process(one, *model, smallConfig()).numChunks, 1);
  platform::CancellationToken token;
  token.cancel();
  EXPECT_THROW(processor.process(one, *model, smallConfig(), nullptr, &token),
               platform::CancellationError);
}

// Deterministic noise whose loudness changes every 150 samples, so any shift of a window's
// samples changes the frame powers the models see.
std::vector<float> modulatedNoise(size_t count) {
  std::vector<float> samples(count);
  uint32_t state = 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const float noise = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f;
    samples[i] = noise * ((i / 150) % 3 == 0 ? 0.02f : 0.4f);
  }
  return samples;
}

// Samples s .. s + length of `audio`, zero beyond its end.
std::vector<float> windowAt(const std::vector<float>& audio, size_t s, size_t length) {
  std::vector<float> window(length, 0.0f);
  for (size_t i = 0; i < length && s + i < audio.size(); ++i) window[i] = audio[s + i];
  return window;
}

coreml::MLMultiArrayPtr denseInput(const std::vector<float>& values, const coreml::MLMultiArray::Shape& shape) {
  auto array = coreml::MLMultiArray::make(shape, coreml::DataType::Float32);
  array->fillFrom(values.data(), static_cast<int64_t>(values.size()));
  return array;
}

// 1000-sample windows: the pooled batch array pads each window's row to 1008 samples.
TEST(OfflineSegmentationTest, PooledBatchArraysAreReusedAndFilledAtTheirRowStride) {
  TempDir dir;
  constexpr int64_t S = 1000;
  auto model = segmentationModel(dir, {.windowSamples = S, .frames = 10});
  OfflineDiarizerConfig config = smallConfig();
  config.segmentation.windowDurationSeconds = static_cast<double>(S) / 16000.0;  // step 200
  const std::vector<float> audio = modulatedNoise(3000);
  ArrayAudioSampleSource source(audio);
  OfflineSegmentationProcessor processor;

  const SegmentationOutput first = processor.process(source, *model, config);
  ASSERT_EQ(first.numChunks, 15);  // starts 0, 200, ..., 2800: one batch
  ANEMemoryOptimizer& pool = processor.memoryOptimizer();
  EXPECT_EQ(pool.pooledBufferCount(), 2u);  // warm-up and the batch of 15
  const auto batch = pool.getPooledBuffer("offline_segmentation_audio_15_1000", {15, 1, S},
                                          coreml::DataType::Float32);
  const auto warmup = pool.getPooledBuffer("offline_segmentation_warmup_1000", {1, 1, S},
                                           coreml::DataType::Float32);
  ASSERT_EQ(batch->strides(), (coreml::MLMultiArray::Shape{1008, 1008, 1}));
  EXPECT_EQ(pool.pooledBufferCount(), 2u);

  // Each window decodes as the model scores that window alone in a dense array.
  for (int64_t i = 0; i < first.numChunks; ++i) {
    SCOPED_TRACE(i);
    const auto window = windowAt(audio, static_cast<size_t>(i * 200), S);
    auto result = model->prediction(
        coreml::MLDictionaryFeatureProvider({{"audio", denseInput(window, {1, 1, S})}}));
    const std::vector<float> scores = result->featureValue("segments")->multiArrayValue()->toFloatVector();
    for (int64_t f = 0; f < 10; ++f) {
      const float* row = scores.data() + f * 7;
      const float lse = VDSPOperations::logSumExp(row, 7);
      for (int64_t c = 0; c < 7; ++c) EXPECT_NEAR(first.logProbs[i][f][c], row[c] - lse, 1e-5);
    }
  }

  // A second run fills the very same arrays, whatever they held.
  std::fill_n(batch->data<float>(), batch->storageCapacity(), std::nanf(""));
  std::fill_n(warmup->data<float>(), warmup->storageCapacity(), std::nanf(""));
  const SegmentationOutput second = processor.process(source, *model, config);
  EXPECT_EQ(second.logProbs, first.logProbs);
  EXPECT_EQ(second.speakerWeights, first.speakerWeights);
  EXPECT_EQ(pool.pooledBufferCount(), 2u);
  EXPECT_EQ(pool.getPooledBuffer("offline_segmentation_audio_15_1000", {15, 1, S},
                                 coreml::DataType::Float32),
            batch);
  const std::vector<float> held = batch->toFloatVector();
  for (int64_t i = 0; i < 15; ++i) {
    EXPECT_EQ(std::vector<float>(held.begin() + i * S, held.begin() + (i + 1) * S),
              windowAt(audio, static_cast<size_t>(i * 200), S))
        << i;
  }
  EXPECT_EQ(warmup->toFloatVector(), std::vector<float>(S, 0.0f));
}

TEST(PLDATransformTest, BatchesValidatesAndScores) {
  TempDir dir;
  testing::writePldaRhoModel(dir.path() / "PldaRho.mlmodelc");
  PLDATransform plda(coreml::MLModel::load(dir.path() / "PldaRho.mlmodelc"), {1.0, 2.0});
  EXPECT_TRUE(plda.transform(std::vector<std::vector<float>>{}).empty());
  std::vector<std::vector<float>> rows;
  for (int i = 0; i < 33; ++i) rows.push_back(std::vector<float>(256, static_cast<float>(i)));
  auto rho = plda.transform(rows);
  ASSERT_EQ(rho.size(), 33u);
  EXPECT_EQ(rho[32].size(), 128u);
  // Row order is kept across the batch boundary: row i is i × row 1.
  EXPECT_NEAR(rho[32][5], 32 * rho[1][5], 1e-3 * std::abs(32 * rho[1][5]) + 1e-6);
  auto single = plda.transform(rows[1]);
  ASSERT_EQ(single.size(), 128u);
  for (size_t k = 0; k < 128; ++k) EXPECT_NEAR(single[k], rho[1][k], 1e-4);

  rows[1].resize(255);
  EXPECT_EQ(describeError([&] { plda.transform(rows); }),
            "Invalid configuration: Expected 256-dim embeddings, got 255");
  EXPECT_EQ(describeError([&] { plda.transform(std::vector<float>(192)); }),
            "Invalid configuration: Expected 256-dim embedding, got 192");

  std::vector<double> a(128, 1.0), zero(128, 0.0);
  EXPECT_DOUBLE_EQ(PLDATransform::score(a, a), 1.0);
  EXPECT_EQ(PLDATransform::score(a, zero), 0.0);
  EXPECT_EQ(PLDATransform::score(std::vector<double>(127, 1), std::vector<double>(127, 1)), 0.0);
}

TEST(PLDATransformTest, WarmupInputIsPooledAndSharedByCopies) {
  TempDir dir;
  testing::writePldaRhoModel(dir.path() / "PldaRho.mlmodelc");
  PLDATransform plda(coreml::MLModel::load(dir.path() / "PldaRho.mlmodelc"), {});
  std::vector<std::vector<float>> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(windowAt(modulatedNoise(300), static_cast<size_t>(i * 7), 256));
  const auto rho = plda.transform(rows);

  ANEMemoryOptimizer& pool = plda.memoryOptimizer();
  EXPECT_EQ(pool.pooledBufferCount(), 1u);  // batch inputs are not pooled
  const auto warmup = pool.getPooledBuffer("offline_plda_warmup_embedding_256", {1, 256},
                                           coreml::DataType::Float32);
  std::fill_n(warmup->data<float>(), warmup->storageCapacity(), 5.0f);
  const PLDATransform copy = plda;
  EXPECT_EQ(&copy.memoryOptimizer(), &pool);
  EXPECT_EQ(copy.transform(rows), rho);
  EXPECT_EQ(pool.pooledBufferCount(), 1u);
  EXPECT_EQ(pool.getPooledBuffer("offline_plda_warmup_embedding_256", {1, 256}, coreml::DataType::Float32),
            warmup);
  EXPECT_EQ(warmup->toFloatVector(), std::vector<float>(256, 0.0f));  // cleared before use

  // The rows reach the model as they are: the same answer as a dense array of the rows.
  std::vector<float> flat;
  for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
  auto direct = coreml::MLModel::load(dir.path() / "PldaRho.mlmodelc")
                    ->prediction(coreml::MLDictionaryFeatureProvider({{"embedding", denseInput(flat, {3, 256})}}));
  const std::vector<float> expected = direct->featureValue("rho")->multiArrayValue()->toFloatVector();
  for (size_t i = 0; i < 3; ++i) {
    for (size_t k = 0; k < 128; ++k) EXPECT_EQ(rho[i][k], static_cast<double>(expected[i * 128 + k]));
  }
}

TEST(OfflineDiarizerModelsTest, PldaParametersFile) {
  TempDir dir;
  const fs::path repo = dir.path() / Repo(Repo::diarizer).folderName();
  fs::create_directories(repo);
  EXPECT_EQ(describeError([&] { OfflineDiarizerModels::loadPLDAPsi(dir.path()); }),
            "Processing failed: PLDA parameters file not found in " + dir.path().string());
  testing::writePldaParameters(repo / "plda-parameters.json", {1.5f, -2.0f});
  EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(dir.path()), (std::vector<double>{1.5, -2.0}));

  struct Case {
    std::string json;
    std::string expected;  // empty: decodes to {1.0}
  };
  // 1.0f little-endian is 00 00 80 3F: "AACAPw==".
  const std::vector<Case> cases = {
      {R"({"tensors":{"psi":{"data_base64":"AAC\nAPw=="}}})", ""},
      {R"({"tensors":{"psi":{"data_base64":"AACAPwA="}}})", ""},  // 5 bytes → 1 value
      {R"({"tensors":{"psi":{"data_base64":"AACA"}}})", "Processing failed: PLDA psi tensor is empty"},
      {R"({"tensors":{"psi":{"data_base64":""}}})", "Processing failed: PLDA psi tensor is empty"},
      {R"({"tensors":{"psi":{"data_base64":5}}})", "Processing failed: Failed to decode PLDA psi parameters"},
      {R"({"tensors":{"psi":[1]}})", "Processing failed: Failed to decode PLDA psi parameters"},
      {R"({"tensors":{}})", "Processing failed: Failed to decode PLDA psi parameters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::ofstream(dir.path() / "plda-parameters.json", std::ios::trunc) << c.json;
    if (c.expected.empty()) {
      // The copy directly in the root wins over the repository's.
      EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(dir.path()), std::vector<double>{1.0});
    } else {
      EXPECT_EQ(describeError([&] { OfflineDiarizerModels::loadPLDAPsi(dir.path()); }), c.expected);
    }
  }
  std::ofstream(dir.path() / "plda-parameters.json", std::ios::trunc) << "{not json";
  EXPECT_THROW(OfflineDiarizerModels::loadPLDAPsi(dir.path()), nlohmann::json::parse_error);
}

TEST(OfflineDiarizerModelsTest, LoadsThroughTheLoaderAndReportsMissingModels) {
  TempDir dir;
  testing::writeOfflineDiarizerRepository(dir.path(), kWindow);
  std::vector<coreml::MLComputeUnits> unitsSeen;
  auto base = OfflineDiarizerModels::localFolderLoader();
  auto models = OfflineDiarizerModels::load(
      dir.path(), std::nullopt,
      [&](const std::vector<std::string>& names, const fs::path& root, coreml::MLComputeUnits u) {
        unitsSeen.push_back(u);
        return base(names, root, u);
      });
  EXPECT_TRUE(models.segmentationModel && models.fbankModel && models.embeddingModel &&
              models.pldaRhoModel);
  EXPECT_EQ(models.pldaPsi.size(), 128u);
  EXPECT_GT(models.compilationDuration, 0);
  EXPECT_EQ(unitsSeen, (std::vector<coreml::MLComputeUnits>{coreml::MLComputeUnits::all,
                                                              coreml::MLComputeUnits::cpuOnly}));

  int loads = 0;
  auto withoutEmbedding = [&](const std::vector<std::string>& names, const fs::path& root,
                              coreml::MLComputeUnits u) {
    ++loads;
    auto table = base(names, root, u);
    table.erase("Embedding.mlmodelc");
    return table;
  };
  EXPECT_EQ(describeError([&] { OfflineDiarizerModels::load(dir.path(), std::nullopt, withoutEmbedding); }),
            "Model not loaded: Embedding");
  EXPECT_EQ(loads, 1);  // the FBank load is never attempted
  EXPECT_EQ(OfflineDiarizerModels::computeUnitsName(2), ".all");
  EXPECT_EQ(OfflineDiarizerModels::computeUnitsName(7), ".unknown");
}

class EmbeddingExtractorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeOfflineDiarizerRepository(dir_.path(), kWindow);
    models_ = OfflineDiarizerModels::load(dir_.path(), std::nullopt,
                                          OfflineDiarizerModels::localFolderLoader());
  }
  OfflineEmbeddingExtractor extractor() const {
    return OfflineEmbeddingExtractor(models_.fbankModel, models_.embeddingModel,
                                     PLDATransform(models_.pldaRhoModel, models_.pldaPsi),
                                     smallConfig());
  }
  TempDir dir_;
  OfflineDiarizerModels models_;
};

double cosine(const std::vector<float>& a, const std::vector<float>& b) {
  double dot = 0, na = 0, nb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  return dot / std::sqrt(na * nb);
}

TEST_F(EmbeddingExtractorTest, SeparatesTwoSyntheticVoices) {
  auto ex = extractor();
  EXPECT_EQ(ex.audioSampleCount(), kWindow);
  EXPECT_EQ(ex.weightFrameCount(), testing::fbankFrames(kWindow));
  auto a1 = testing::syntheticVoice(0, 2.0);
  auto a2 = testing::syntheticVoice(0, 2.0, 0.15f);
  auto b1 = testing::syntheticVoice(1, 2.0);
  auto embed = [&](const std::vector<float>& s) {
    return ex.embedSpan(ArrayAudioSampleSource(s), 0.0, 1.0);
  };
  auto ea1 = embed(a1), ea2 = embed(a2), eb1 = embed(b1);
  ASSERT_EQ(ea1.size(), 256u);
  EXPECT_GT(cosine(ea1, ea2), 0.9);
  EXPECT_LT(cosine(ea1, eb1), 0.5);
}

TEST_F(EmbeddingExtractorTest, SpanLimitsAndMessages) {
  auto ex = extractor();
  ArrayAudioSampleSource source(testing::syntheticVoice(0, 2.0));
  EXPECT_EQ(describeError([&] { ex.embedSpan(source, 5.0, 5.0); }),
            "Processing failed: embedSpan: empty span [5.0s, 5.0s)");
  EXPECT_EQ(ex.embedSpan(source, -1.0, 1.0).size(), 256u);
  EXPECT_EQ(ex.embedSpan(source, 1.5, 30.0).size(), 256u);
  EXPECT_EQ(OfflineEmbeddingExtractor::tiledWindow({}, 4), std::vector<float>(4, 0.0f));
  EXPECT_EQ(OfflineEmbeddingExtractor::tiledWindow({1, 2, 3}, 7),
            (std::vector<float>{1, 2, 3, 1, 2, 3, 1}));
}

// 1000-sample windows and 4 FBank frames: both model inputs have padded rows (1008, 16).
TEST(EmbeddingExtractorInputsTest, AlignedPaddedInputsGiveTheDenseResult) {
  TempDir dir;
  constexpr int64_t S = 1000;
  const int64_t frames = testing::fbankFrames(S);
  testing::writeFbankModel(dir.path() / "FBank.mlmodelc", {.windowSamples = S});
  testing::writeEmbeddingModel(dir.path() / "Embedding.mlmodelc", 8, frames, frames);
  testing::writePldaRhoModel(dir.path() / "PldaRho.mlmodelc");
  auto fbank = coreml::MLModel::load(dir.path() / "FBank.mlmodelc");
  auto embedding = coreml::MLModel::load(dir.path() / "Embedding.mlmodelc");
  OfflineDiarizerConfig config = smallConfig();
  config.segmentation.windowDurationSeconds = static_cast<double>(S) / 16000.0;
  const OfflineEmbeddingExtractor ex(
      fbank, embedding, PLDATransform(coreml::MLModel::load(dir.path() / "PldaRho.mlmodelc"), {}),
      config);

  const std::vector<float> audio = modulatedNoise(1500);
  const auto fbankInput = ex.prepareFbankInput(audio.data(), 900);
  EXPECT_EQ(fbankInput->strides(), (coreml::MLMultiArray::Shape{1008, 1008, 1}));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(fbankInput->dataPointer()) % 64, 0u);
  EXPECT_EQ(fbankInput->toFloatVector(), windowAt(std::vector<float>(audio.begin(), audio.begin() + 900), 0, S));
  const auto weights = ex.prepareWeightsInput({0.5f, 1.0f, 0.25f, 1.0f, 9.0f});
  EXPECT_EQ(weights->strides(), (coreml::MLMultiArray::Shape{16, 1}));
  EXPECT_EQ(weights->toFloatVector(), (std::vector<float>{0.5f, 1.0f, 0.25f, 1.0f}));
  EXPECT_NE(ex.prepareWeightsInput({1, 1, 1, 1}), ex.prepareWeightsInput({1, 1, 1, 1}));  // new each time

  // The span embedding equals the models run on dense arrays of the same window and weights.
  const std::vector<float> window = windowAt(audio, 200, S);
  auto features = fbank->prediction(
                           coreml::MLDictionaryFeatureProvider({{"audio", denseInput(window, {1, 1, S})}}))
                      ->featureValue("fbank_features")
                      ->multiArrayValue();
  auto expected = embedding
                      ->prediction(coreml::MLDictionaryFeatureProvider(
                          {{"fbank_features", features},
                           {"weights", denseInput(std::vector<float>(frames, 1.0f), {1, frames})}}))
                      ->featureValue("embedding")
                      ->multiArrayValue()
                      ->toFloatVector();
  EXPECT_EQ(ex.embedSpan(ArrayAudioSampleSource(audio), 200.0 / 16000.0, 1200.0 / 16000.0), expected);
}

TEST(EmbeddingShapesTest, ResolutionFallbacksAndContractMessages) {
  coreml::MLFeatureDescription d;
  d.shape = {1, 0};
  EXPECT_EQ(OfflineEmbeddingExtractor::resolveElementCount(&d, 589), 589);
  EXPECT_EQ(OfflineEmbeddingExtractor::sanitizedShape(
                d, OfflineEmbeddingExtractor::defaultShape(2, 2, 589)),
            (std::vector<int64_t>{1, 589}));
  d.shape = {1, -1};
  EXPECT_EQ(OfflineEmbeddingExtractor::resolveElementCount(&d, 589), 589);
  d.shape = {1, 300};
  EXPECT_EQ(OfflineEmbeddingExtractor::resolveElementCount(&d, 589), 300);
  d.shape = {};
  d.shapeRange = {{1, 4}, {0, -1}, {100, 200}};
  EXPECT_EQ(OfflineEmbeddingExtractor::dimensionHint(d), 3);
  EXPECT_EQ(OfflineEmbeddingExtractor::sanitizedShape(d, {1, 1, 160000}),
            (std::vector<int64_t>{1, 1, 100}));
  d.enumeratedShapes = {{1, 1, 400}, {2, 1, 400}};
  EXPECT_EQ(OfflineEmbeddingExtractor::sanitizedShape(d, {}), (std::vector<int64_t>{1, 1, 400}));

  TempDir dir;
  coreml::testing::ModelBuilder b;
  auto x = b.input("samples", coreml::DataType::Float32, {1, 1, 16});
  b.output("fbank_features", b.op("relu", {{"x", x}}));
  b.write(dir.path() / "Bad.mlmodelc");
  auto bad = coreml::MLModel::load(dir.path() / "Bad.mlmodelc");
  EXPECT_EQ(describeError([&] {
              OfflineEmbeddingExtractor(bad, bad, PLDATransform(bad, {}), smallConfig());
            }),
            "Model not loaded: FBANK model is missing `audio` multiarray input; required for "
            "offline pipeline");
}

TEST(SilenceAwareFbankTest, SilentFramesAndRecentering) {
  std::vector<float> audio(2000, 0.0f);
  audio[500] = 1.0f;
  auto silent = SilenceAwareFbank::silentFrames(audio.data(), 2000, 12);
  // Frames 1..3 cover sample 500 (starts 160, 320, 480); frames past the audio are silent.
  for (int f = 0; f < 12; ++f) EXPECT_EQ(silent[f], !(f >= 1 && f <= 3)) << f;

  std::vector<float> features = {1, 2, 3, 10, 20, 30};  // 2 bands × 3 frames
  EXPECT_TRUE(SilenceAwareFbank::recenter(features.data(), 2, 3, 1, {false, false, true}));
  EXPECT_EQ(features, (std::vector<float>{-0.5f, 0.5f, 1.5f, -5, 5, 15}));
  EXPECT_FALSE(SilenceAwareFbank::recenter(features.data(), 2, 3, 1, {false, false, false}));
  EXPECT_FALSE(SilenceAwareFbank::recenter(features.data(), 2, 3, 1, {true, true, true}));
}

}  // namespace model_runners_test
}  // namespace
}  // namespace sonveil
