#include "sonveil/tts/supertonic3/testing/supertonic3_test_models.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil::testing {
namespace {

namespace fs = std::filesystem;
namespace C = Supertonic3Constants;
using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;
using coreml::testing::ints;

constexpr int64_t kT = C::textTFixed;
constexpr int64_t kChannels = C::latentDim * C::chunkCompressFactor;

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Inputs shared by the text models.
Var textMaskInput(ModelBuilder& b) {
  b.input("text_ids", DataType::Int32, {1, kT});
  return b.input("text_mask", DataType::Float32, {1, 1, kT});
}

Flexibility latentFlex(std::optional<int64_t> length, int64_t channels) {
  if (length) return {};
  return Flexibility{.ranges = {{1, 1}, {channels, channels}, {1, -1}}};
}

}  // namespace

void writeSupertonic3DurationPredictor(const fs::path& bundle, const Supertonic3ModelScript& script) {
  ModelBuilder b;
  auto mask = textMaskInput(b);
  b.input("style_dp", DataType::Float32, {1, C::dpStyleTokens, C::dpStyleDim});
  auto positions = b.op("reduce_sum", {{"x", mask}, {"axes", ints({1, 2})}, {"keep_dims", false}});
  auto scaled = b.op("mul", {{"x", positions}, {"y", b.constant("per_position", {script.durationPerPosition}, {})}});
  b.output("duration", b.op("add", {{"x", scaled}, {"y", b.constant("base", {script.durationBase}, {})}}));
  b.write(bundle);
}

void writeSupertonic3TextEncoder(const fs::path& bundle) {
  ModelBuilder b;
  auto mask = textMaskInput(b);
  b.input("style_ttl", DataType::Float32, {1, C::ttlStyleTokens, C::ttlStyleDim});
  b.output("text_emb", b.op("mul", {{"x", mask}, {"y", b.constant("two", {2.0f}, {})}}));
  b.write(bundle);
}

void writeSupertonic3VectorEstimator(const fs::path& bundle, std::optional<int64_t> length) {
  ModelBuilder b;
  const int64_t p = length.value_or(1);
  auto noisy = b.input("noisy_latent", DataType::Float32, {1, kChannels, p}, latentFlex(length, kChannels));
  b.input("text_emb", DataType::Float32, {1, 1, kT});
  b.input("style_ttl", DataType::Float32, {1, C::ttlStyleTokens, C::ttlStyleDim});
  auto latentMask = b.input("latent_mask", DataType::Float32, {1, 1, p}, latentFlex(length, 1));
  b.input("text_mask", DataType::Float32, {1, 1, kT});
  auto step = b.input("current_step", DataType::Float32, {1});
  b.input("total_step", DataType::Float32, {1});
  auto zero = b.op("mul", {{"x", noisy}, {"y", b.constant("zero", {0.0f}, {})}});
  auto next = b.op("add", {{"x", step}, {"y", b.constant("one", {1.0f}, {})}});
  auto value = b.op("mul", {{"x", latentMask}, {"y", next}});
  b.output("denoised_latent", b.op("add", {{"x", zero}, {"y", value}}));
  b.write(bundle);
}

void writeSupertonic3Vocoder(const fs::path& bundle, const Supertonic3ModelScript& script) {
  ModelBuilder b;
  auto latent = b.input("latent", DataType::Float32, {1, kChannels, 1}, latentFlex(std::nullopt, kChannels));
  auto flat = b.op("reshape", {{"x", latent}, {"shape", ints({-1})}});
  auto shape = b.op("shape", {{"x", latent}});
  auto frames = b.op("gather", {{"x", shape}, {"indices", b.constantInt("frame_axis", {2}, {1})}, {"axis", 0}});
  auto scaled = b.op("mul", {{"x", frames}, {"y", b.constantInt("per_frame", {static_cast<int32_t>(script.rampPerFrame)}, {1})}});
  auto end = b.op("add", {{"x", scaled}, {"y", b.constantInt("extra", {static_cast<int32_t>(script.rampExtra)}, {1})}});
  auto ramp = b.op("range_1d", {{"start", b.constant("start", {0.0f}, {})}, {"end", end},
                                {"step", b.constant("step", {1.0f}, {})}},
                   OutSpec{.dtype = "fp32"});
  b.output("wav", b.op("concat", {{"values", coreml::testing::tuple({flat, ramp})}, {"axis", 0}}));
  b.write(bundle);
}

std::string supertonic3IndexerJson() {
  std::vector<int64_t> table(0x3000);
  for (size_t i = 0; i < table.size(); ++i) table[i] = 1000 + static_cast<int64_t>(i);
  return nlohmann::json(table).dump();
}

std::string supertonic3StyleJson() {
  auto component = [](int64_t rows, int64_t width) {
    std::vector<std::vector<std::vector<float>>> data(1);
    const float total = static_cast<float>(rows * width);
    for (int64_t r = 0; r < rows; ++r) {
      auto& row = data[0].emplace_back();
      for (int64_t c = 0; c < width; ++c) row.push_back(static_cast<float>(r * width + c) / total);
    }
    return nlohmann::json{{"data", data}, {"dims", {1, rows, width}}, {"type", "float32"}};
  };
  return nlohmann::json{{"style_ttl", component(C::ttlStyleTokens, C::ttlStyleDim)},
                        {"style_dp", component(C::dpStyleTokens, C::dpStyleDim)}}
      .dump();
}

void writeSupertonic3Repo(const fs::path& repoDir, const Supertonic3VectorEstimator& variant,
                          const Supertonic3ModelScript& script, const Supertonic3Config& config) {
  namespace Names = ModelNames::Supertonic3;
  writeSupertonic3TextEncoder(repoDir / std::string(Names::textEncoderFile));
  writeSupertonic3DurationPredictor(repoDir / std::string(Names::durationPredictorFile), script);
  writeSupertonic3Vocoder(repoDir / std::string(Names::vocoderFile), script);
  const auto q = variant.quantization();
  const std::string suffix = q ? Supertonic3Quantizations::rawValue(*q) : "";
  switch (variant.kind()) {
    case Supertonic3VectorEstimator::Kind::aneBucketed:
      for (int bucket : Names::aneBuckets) {
        writeSupertonic3VectorEstimator(repoDir / Names::vectorEstimatorFileFor(suffix, bucket), bucket);
      }
      break;
    case Supertonic3VectorEstimator::Kind::dynamic:
      writeSupertonic3VectorEstimator(repoDir / Names::vectorEstimatorFileFor(suffix, std::nullopt), std::nullopt);
      break;
    case Supertonic3VectorEstimator::Kind::fp16Dynamic:
      writeSupertonic3VectorEstimator(repoDir / std::string(Names::vectorEstimatorFile), std::nullopt);
      break;
  }
  writeText(repoDir / std::string(Names::configFile), config.encode());
  writeText(repoDir / std::string(Names::unicodeIndexerFile), supertonic3IndexerJson());
  for (auto voice : {Supertonic3Voice::f1, Supertonic3Voice::m1}) {
    writeText(repoDir / Supertonic3Voices::fileName(voice), supertonic3StyleJson());
  }
}

void publishSupertonic3Repo(FakeHub& hub, const fs::path& repoDir) {
  const Repo repo = Repo::supertonic3;
  for (const auto& entry : fs::directory_iterator(repoDir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      publishModelFolder(hub, repo.remotePath(), entry.path(), name, repo.revision());
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      hub.addFile(repo.remotePath(), repo.revision(), name, content.str());
    }
  }
}

}  // namespace sonveil::testing
