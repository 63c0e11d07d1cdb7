#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_pipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_arrays.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_error.h"
#include "sonveil/tts/kokoro/acoustic/testing/kokoro_test_models.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"

namespace sonveil {
namespace {
namespace devezi_rir_v3_pipeline_test {

namespace fs = std::filesystem;
using Pipeline = DeveziRirV3Pipeline;
using testing::ScratchDir;
using testing::SourceGeneratorSpec;

template <typename Call>
DeveziRirV3Error v3Error(Call&& call) {
  return testing::thrownError<DeveziRirV3Error>(call);
}

// table[id] = id, except 1 -> 0.2, 2 -> 1.5, 3 -> 2.5, 4 -> -0.1, 5 -> 2000.5.
std::vector<float> durationTable() {
  std::vector<float> table = testing::identityDurationTable();
  table[1] = 0.2f;
  table[2] = 1.5f;
  table[3] = 2.5f;
  table[4] = -0.1f;
  table[5] = 2000.5f;
  return table;
}

std::vector<std::int32_t> idsOfFrames(std::int32_t frames) {  // 0 ... 0 with ids = durations
  std::vector<std::int32_t> ids{0};
  frames -= 2;
  while (frames > 177) ids.push_back(177), frames -= 177;
  if (frames > 0) ids.push_back(frames);
  ids.push_back(0);
  return ids;
}

bool hasTiming(const Pipeline::Result& result, const std::string& key) { return result.timings.count(key) > 0; }

// Base and decoder folders shared by the suite; fast folders per source generator.
class V3PipelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    testing::writeV3BaseFolder(dir_->path() / "base", durationTable());
    testing::writeV3DecoderFolder(dir_->path() / "decoder", {100, 200});
    testing::writeV3FastFolder(dir_->path() / "fast", {32, 64, 128}, {});
    pipeline_ = new Pipeline(dir_->path() / "base", dir_->path() / "fast", dir_->path() / "decoder");
  }
  static void TearDownTestSuite() {
    delete pipeline_;
    delete dir_;
  }

  static std::unique_ptr<Pipeline> withSourceGenerator(const SourceGeneratorSpec& spec) {
    static int counter = 0;
    const fs::path fast = dir_->path() / ("fast" + std::to_string(counter++));
    testing::writeV3FastFolder(fast, {32, 64, 128}, spec);
    return std::make_unique<Pipeline>(dir_->path() / "base", fast, dir_->path() / "decoder");
  }

  static Pipeline::Result synthesize(Pipeline& pipeline, const std::vector<std::int32_t>& ids) {
    return pipeline.synthesize(ids, std::vector<float>(256, 0.1f), 1.0f);
  }

  static inline ScratchDir* dir_ = nullptr;
  static inline Pipeline* pipeline_ = nullptr;
};

TEST_F(V3PipelineTest, InvalidInputsShareOneMessage) {
  const std::vector<float> style(256, 0.1f);
  std::vector<float> nanStyle = style;
  nanStyle[200] = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<std::int32_t> ids;
    std::vector<float> style;
    float speed;
  } cases[] = {
      {{5}, style, 1},
      {std::vector<std::int32_t>(513, 5), style, 1},
      {{0, 178, 0}, style, 1},
      {{0, -1, 0}, style, 1},
      {{0, 5, 0}, std::vector<float>(255, 0.1f), 1},
      {{0, 5, 0}, nanStyle, 1},
      {{0, 5, 0}, style, 0},
      {{0, 5, 0}, style, 70000},
      {{0, 5, 0}, style, 1e-8f},
      {{0, 5, 0}, style, std::numeric_limits<float>::quiet_NaN()},
  };
  for (const auto& c : cases) {
    const auto error = v3Error([&] { pipeline_->synthesize(c.ids, c.style, c.speed); });
    EXPECT_EQ(error.errorCase(), DeveziRirV3Error::Case::invalidInput);
    EXPECT_EQ(error.text(), "Expected 2...512 valid tokens, finite 256-value style and positive speed");
  }
}

TEST_F(V3PipelineTest, TextEncoderRunsInTheSmallestFittingBucket) {
  // The duration predictor's check is 1 only when the encoder saw 40 ones and 24 zeros in the
  // mask and zeros in the padded ids; any other padding changes every duration.
  std::vector<std::int32_t> ids(40, 7);
  const auto bucketed = synthesize(*pipeline_, ids);
  EXPECT_TRUE(hasTiming(bucketed, "Albert_64"));
  EXPECT_FALSE(hasTiming(bucketed, "Albert"));
  EXPECT_EQ(bucketed.predictedDurations, std::vector<std::int32_t>(40, 7));

  ids.assign(200, 1);
  const auto unbucketed = synthesize(*pipeline_, ids);
  EXPECT_TRUE(hasTiming(unbucketed, "Albert"));
  EXPECT_EQ(unbucketed.predictedDurations, std::vector<std::int32_t>(200, 1));
}

TEST_F(V3PipelineTest, DurationsAndFrameLimits) {
  EXPECT_EQ(synthesize(*pipeline_, {1, 2, 3}).predictedDurations, (std::vector<std::int32_t>{1, 2, 3}));
  for (std::int32_t id : {4, 5}) {
    EXPECT_EQ(v3Error([&] { synthesize(*pipeline_, {0, id, 0}); }).text(), "Invalid predicted durations");
  }
  EXPECT_EQ(synthesize(*pipeline_, idsOfFrames(2000)).acousticFrames, 2000);
  EXPECT_EQ(v3Error([&] { synthesize(*pipeline_, idsOfFrames(2001)); }).text(), "Audio exceeds 2000-frame limit");

  const struct {
    std::int64_t count;
    std::string error;
  } outputs[] = {{0, "Audio exceeds 2000-frame limit"}, {1, "Unexpected size of model output 'duration'"}};
  for (const auto& output : outputs) {
    const fs::path base = dir_->path() / ("base_" + std::to_string(output.count));
    testing::writeV3BaseFolder(base, durationTable(), output.count);
    Pipeline pipeline(base, dir_->path() / "fast", dir_->path() / "decoder");
    EXPECT_EQ(v3Error([&] { synthesize(pipeline, {20, 0, 0}); }).text(), output.error);
  }
}

TEST_F(V3PipelineTest, OutputsOfAnotherSizeAreRejected) {
  // A bucketed encoder that gives fewer rows than tokens.
  const fs::path shortFast = dir_->path() / "fast_short_bert";
  testing::writeV3FastFolder(shortFast, {}, {});
  testing::writeKokoroAlbert(shortFast / "KokoroAlbert_32.mlmodelc", 32, false, 4);
  Pipeline shortBert(dir_->path() / "base", shortFast, dir_->path() / "decoder");
  EXPECT_EQ(v3Error([&] { synthesize(shortBert, std::vector<std::int32_t>(10, 7)); }).text(),
            "Unexpected size of model output 'bert_dur'");

  // A prosody model with one F0 value per frame would leave "har" short.
  const fs::path base = dir_->path() / "base_f0";
  testing::writeV3BaseFolder(base, durationTable());
  fs::remove_all(base / "KokoroProsody_v2.mlmodelc");
  testing::writeKokoroProsody(base / "KokoroProsody_v2.mlmodelc", true);
  Pipeline shortF0(base, dir_->path() / "fast", dir_->path() / "decoder");
  EXPECT_EQ(v3Error([&] { synthesize(shortF0, std::vector<std::int32_t>(10, 7)); }).text(),
            "Unexpected size of model output 'F0'");
}

TEST_F(V3PipelineTest, DecoderBucketOrFallback) {
  // The decoder's features carry the mask's sum and 1000 x the asr its padding leaks.
  const auto fast = synthesize(*pipeline_, idsOfFrames(150));
  EXPECT_TRUE(hasTiming(fast, "Decoder_200"));
  EXPECT_TRUE(hasTiming(fast, "NativeSource"));
  EXPECT_TRUE(hasTiming(fast, "SourceGenerator"));
  EXPECT_FALSE(hasTiming(fast, "Tail"));
  EXPECT_TRUE(fast.usedFastVocoder);
  ASSERT_EQ(fast.samples.size(), 600u * 150);
  for (float v : fast.samples) ASSERT_EQ(v, 150.0f);

  const auto slow = synthesize(*pipeline_, idsOfFrames(250));
  for (const char* key : {"Noise", "Vocoder", "Tail"}) EXPECT_TRUE(hasTiming(slow, key)) << key;
  EXPECT_FALSE(hasTiming(slow, "NativeSource"));
  EXPECT_FALSE(slow.usedFastVocoder);
  EXPECT_EQ(slow.acousticFrames, 250);
  ASSERT_EQ(slow.samples.size(), 600u * 250);
  EXPECT_NEAR(slow.samples.front(), 0.1f, 1e-3);
}

TEST_F(V3PipelineTest, SourceGeneratorForms) {
  const SourceGeneratorSpec specs[] = {
      {.refS = false, .weightsChannelFirst = std::nullopt, .output = "x_pre"},  // no audio of its own: the tail makes it
      {.refS = false, .weightsChannelFirst = std::nullopt, .output = "waveform"},
      {.refS = true, .weightsChannelFirst = true, .output = "audio"},
      {.refS = false, .weightsChannelFirst = false, .output = "audio"},
  };
  for (const auto& spec : specs) {
    const auto pipeline = withSourceGenerator(spec);
    const auto result = synthesize(*pipeline, idsOfFrames(90));
    EXPECT_TRUE(result.usedFastVocoder);
    EXPECT_EQ(hasTiming(result, "Tail"), spec.output == "x_pre");
    ASSERT_EQ(result.samples.size(), 600u * 90);
    // 1 only when every mask is all ones and every weight is 1/1024.
    EXPECT_EQ(result.samples.front(), 90.0f) << spec.output << spec.refS;
  }
}

TEST_F(V3PipelineTest, CancellationBeforeAModelCall) {
  platform::CancellationToken cancel;
  cancel.cancel();
  const std::vector<std::int32_t> ids{0, 6, 0};
  EXPECT_THROW(pipeline_->synthesize(ids, std::vector<float>(256, 0.1f), 1.0f, cancel),
               platform::CancellationError);
  EXPECT_EQ(synthesize(*pipeline_, ids).acousticFrames, 8);  // still usable
}

TEST(V3PipelineStaticsTest, ResizeTime) {
  std::vector<float> values(40);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
  const auto array = DeveziRirV3Arrays::float16Array({1, 4, 10}, values);
  const auto shorter = DeveziRirArrays::readFloats(*Pipeline::resizeTime(*array, 6));
  const auto longer = DeveziRirArrays::readFloats(*Pipeline::resizeTime(*array, 12));
  ASSERT_EQ(shorter.size(), 24u);
  ASSERT_EQ(longer.size(), 48u);
  for (int c = 0; c < 4; ++c) {
    for (int t = 0; t < 6; ++t) EXPECT_EQ(shorter[c * 6 + t], values[c * 10 + t]);
    for (int t = 0; t < 12; ++t) EXPECT_EQ(longer[c * 12 + t], t < 10 ? values[c * 10 + t] : 0.0f);
  }
  EXPECT_EQ(DeveziRirArrays::readFloats(*Pipeline::resizeTime(*DeveziRirV3Arrays::float16Array({1, 3}, std::vector<float>{1, 2, 3}), 2)),
            (std::vector<float>{1, 2}));
  // A strided source is read through its strides.
  const auto source = DeveziRirV3Arrays::float16Array({1, 10, 4}, values);
  const auto transposed = coreml::MLMultiArray::view(source, 0, {1, 4, 10}, {40, 1, 4});
  EXPECT_EQ(DeveziRirArrays::readFloats(*Pipeline::resizeTime(*transposed, 2)),
            (std::vector<float>{0, 4, 1, 5, 2, 6, 3, 7}));

  for (const auto& bad : {DeveziRirV3Arrays::float32Array({1, 4, 10}, values),
                          DeveziRirV3Arrays::float16Array({2, 4, 5}, values),
                          DeveziRirV3Arrays::float16Array({1, 1, 4, 10}, values)}) {
    EXPECT_EQ(v3Error([&] { Pipeline::resizeTime(*bad, 6); }).text(), "Invalid resize shape");
  }
  EXPECT_EQ(v3Error([&] { Pipeline::resizeTime(*array, 0); }).text(), "Invalid resize shape");
}

TEST(V3PipelineStaticsTest, BucketDiscovery) {
  ScratchDir dir;
  for (const char* entry : {"KokoroAlbert_64.mlmodelc", "KokoroAlbert_64.mlpackage", "KokoroAlbert_32.mlpackage",
                            "KokoroAlbert_.mlmodelc", "KokoroAlbert_x.mlmodelc", "KokoroAlbert_16.txt",
                            "KokoroAlbert_8", "KokoroSourceGenerator.mlmodelc"}) {
    fs::create_directories(dir.path() / entry);
  }
  EXPECT_EQ(Pipeline::discoverBuckets(dir.path(), "KokoroAlbert_"), (std::vector<std::int64_t>{32, 64}));
  EXPECT_THROW(Pipeline::discoverBuckets(dir.path() / "missing", "KokoroAlbert_"), fs::filesystem_error);
}

TEST(V3PipelineOpeningTest, MissingModelsAndBuckets) {
  ScratchDir dir;
  testing::writeV3BaseFolder(dir.path() / "base", testing::identityDurationTable());
  testing::writeV3FastFolder(dir.path() / "fast", {32}, {});
  fs::create_directories(dir.path() / "decoder");
  EXPECT_EQ(v3Error([&] { Pipeline(dir.path() / "base", dir.path() / "fast", dir.path() / "decoder"); }).text(),
            "Static buckets");
  testing::writeV3DecoderFolder(dir.path() / "decoder", {100});
  fs::remove_all(dir.path() / "base" / "KokoroNoise_v2.mlmodelc");
  const auto missing = v3Error([&] { Pipeline(dir.path() / "base", dir.path() / "fast", dir.path() / "decoder"); });
  EXPECT_EQ(missing.errorCase(), DeveziRirV3Error::Case::missingModel);
  EXPECT_EQ(missing.text(), "KokoroNoise_v2");
}

TEST(V3PipelineOpeningTest, PackagesAreCompiledOnceBesideThemselves) {
  ScratchDir dir;
  testing::writeV3BaseFolder(dir.path() / "base", testing::identityDurationTable());
  testing::writeV3FastFolder(dir.path() / "fast", {32, 64}, {}, true);
  testing::writeV3DecoderFolder(dir.path() / "decoder", {100}, true);
  {
    Pipeline pipeline(dir.path() / "base", dir.path() / "fast", dir.path() / "decoder");
    EXPECT_EQ(pipeline.albertBuckets(), (std::vector<std::int64_t>{32, 64}));
    const auto result = pipeline.synthesize(idsOfFrames(40), std::vector<float>(256, 0.1f), 1.0f);
    EXPECT_TRUE(result.usedFastVocoder);
    EXPECT_EQ(pipeline.model("SourceGenerator")->configuration().computeUnits, coreml::MLComputeUnits::cpuAndGPU);
    EXPECT_FALSE(pipeline.model("Albert_32")->configuration().allowLowPrecisionAccumulationOnGPU);
    EXPECT_TRUE(pipeline.model("Albert")->configuration().allowLowPrecisionAccumulationOnGPU);
    EXPECT_EQ(pipeline.model("Decoder_100")->configuration().computeUnits,
              coreml::MLComputeUnits::cpuAndNeuralEngine);
  }
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir.path() / "fast")) entries.push_back(entry.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"KokoroAlbert_32.mlmodelc", "KokoroAlbert_32.mlpackage",
                                               "KokoroAlbert_64.mlmodelc", "KokoroAlbert_64.mlpackage",
                                               "KokoroSourceGenerator.mlmodelc", "KokoroSourceGenerator.mlpackage",
                                               "native-source.json"}));
  EXPECT_TRUE(fs::exists(dir.path() / "decoder" / "KokoroDecoderPre_100.mlmodelc" / "model.mil"));
  // The compiled folders serve the next opening, even without the packages.
  fs::remove_all(dir.path() / "fast" / "KokoroAlbert_32.mlpackage");
  Pipeline again(dir.path() / "base", dir.path() / "fast", dir.path() / "decoder");
  EXPECT_EQ(again.albertBuckets(), (std::vector<std::int64_t>{32, 64}));
}

}  // namespace devezi_rir_v3_pipeline_test
}  // namespace
}  // namespace sonveil
