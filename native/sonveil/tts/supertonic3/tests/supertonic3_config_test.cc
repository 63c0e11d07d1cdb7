#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/supertonic3/supertonic3_config.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil {
namespace {
namespace supertonic3_config_test {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Q = Supertonic3Quantization;
using VE = Supertonic3VectorEstimator;

json component(int64_t a, int64_t b, int64_t c, size_t values) {
  std::vector<std::vector<std::vector<float>>> data(1);
  std::vector<float> row;
  for (size_t i = 0; i < values; ++i) {
    row.push_back(static_cast<float>(i) * 0.5f);
    if (row.size() == static_cast<size_t>(c)) data[0].push_back(std::move(row)), row.clear();
  }
  if (!row.empty()) data[0].push_back(row);
  return json{{"data", data}, {"dims", {a, b, c}}, {"type", "float32"}};
}

json fullStyle() { return json{{"style_ttl", component(1, 50, 256, 12800)}, {"style_dp", component(1, 8, 16, 128)}}; }

fs::path write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

Supertonic3Error loadError(const fs::path& file) {
  try {
    Supertonic3VoiceStyle::load(file);
  } catch (const Supertonic3Error& e) {
    return e;
  }
  throw std::runtime_error("loaded " + file.string());
}

TEST(Supertonic3Variants, DownloadVariantsAndEquality) {
  EXPECT_EQ(VE::defaultVariant().downloadVariant(), "ane-int4");
  EXPECT_EQ(VE::dynamic(Q::int8).downloadVariant(), "dyn-int8");
  EXPECT_EQ(VE::aneBucketed(Q::int6).downloadVariant(), "ane-int6");
  EXPECT_EQ(VE::fp16Dynamic().downloadVariant(), std::nullopt);
  EXPECT_EQ(VE::aneBucketed(Q::int6), VE::aneBucketed(Q::int6));
  EXPECT_NE(VE::aneBucketed(Q::int6), VE::aneBucketed(Q::int4));
  EXPECT_NE(VE::aneBucketed(Q::int6), VE::dynamic(Q::int6));
  EXPECT_EQ(VE::fp16Dynamic(), VE::fp16Dynamic());
  EXPECT_NE(VE::fp16Dynamic(), VE::dynamic(Q::int8));
  EXPECT_EQ(Supertonic3Quantizations::fromRawValue("int6"), Q::int6);
  EXPECT_EQ(Supertonic3Quantizations::fromRawValue("INT6"), std::nullopt);
}

TEST(Supertonic3Voices, NamesAndFiles) {
  using V = Supertonic3Voice;
  EXPECT_EQ(Supertonic3Voices::fromName("f3"), V::f3);
  EXPECT_EQ(Supertonic3Voices::fromName("M1"), V::m1);
  EXPECT_EQ(Supertonic3Voices::fromName("x1"), std::nullopt);
  EXPECT_EQ(Supertonic3Voices::fromName("F6"), std::nullopt);
  EXPECT_EQ(Supertonic3Voices::fromRawValue("m1"), std::nullopt);
  EXPECT_EQ(Supertonic3Voices::allCases().front(), V::f1);
  EXPECT_EQ(Supertonic3Voices::allCases().back(), V::m5);
  EXPECT_EQ(Supertonic3Voices::defaultVoice(), V::m1);
  EXPECT_EQ(Supertonic3Voices::fileName(V::m2), "voice_styles/M2.json");
}

TEST(Supertonic3VoiceStyle, LoadsFullAndShortTensors) {
  testing::ScratchDir dir;
  const auto style = Supertonic3VoiceStyle::load(write(dir.path() / "voice_styles/F1.json", fullStyle().dump()));
  EXPECT_EQ(style.name, "F1");
  EXPECT_EQ(style.ttlValues.size(), 12800u);
  EXPECT_EQ(style.dpValues.size(), 128u);
  EXPECT_EQ(style.ttlValues[300], 150.0f);  // row-major: row 1, column 44
  EXPECT_EQ(style.ttlDims, (std::vector<int64_t>{1, 50, 256}));
  EXPECT_EQ(style.dpDims, (std::vector<int64_t>{1, 8, 16}));

  json shortStyle = fullStyle();
  shortStyle["style_ttl"] = component(1, 50, 256, 600);
  shortStyle["extra"] = 1;
  const auto partial = Supertonic3VoiceStyle::load(write(dir.path() / "short.json", shortStyle.dump()));
  EXPECT_EQ(partial.ttlValues.size(), 600u);
  EXPECT_EQ(partial.name, "short");
}

TEST(Supertonic3VoiceStyle, Failures) {
  testing::ScratchDir dir;
  json badTtl = fullStyle();
  badTtl["style_ttl"]["dims"] = {1, 50, 255};
  badTtl["style_dp"]["dims"] = {1, 8, 15};
  auto e = loadError(write(dir.path() / "ttl.json", badTtl.dump()));
  EXPECT_EQ(e.description(), "Supertonic3 voice style style_ttl shape mismatch: expected [1, 50, 256], got [1, 50, 255]");

  json badDp = fullStyle();
  badDp["style_dp"]["dims"] = {8, 16};
  e = loadError(write(dir.path() / "dp.json", badDp.dump()));
  EXPECT_EQ(e.description(), "Supertonic3 voice style style_dp shape mismatch: expected [1, 8, 16], got [8, 16]");

  for (const auto& [name, mutate] : std::vector<std::pair<std::string, std::function<void(json&)>>>{
           {"no_type", [](json& j) { j["style_dp"].erase("type"); }},
           {"bool_value", [](json& j) { j["style_dp"]["data"][0][0][0] = true; }},
           {"fraction_dim", [](json& j) { j["style_ttl"]["dims"][2] = 255.5; }},
           {"flat_data", [](json& j) { j["style_ttl"]["data"] = {1.0, 2.0}; }},
           {"huge_value", [](json& j) { j["style_ttl"]["data"][0][0][0] = 1e300; }},
       }) {
    json j = fullStyle();
    mutate(j);
    const fs::path file = write(dir.path() / (name + ".json"), j.dump());
    e = loadError(file);
    EXPECT_EQ(e.errorCase(), Supertonic3Error::Case::voiceStyleLoadFailed) << name;
    EXPECT_EQ(e.subject(), file.string());
    EXPECT_TRUE(e.underlying().starts_with("decode: ")) << e.underlying();
  }
  e = loadError(write(dir.path() / "text.json", "not json"));
  EXPECT_TRUE(e.underlying().starts_with("decode: [json.exception.parse_error")) << e.underlying();

  e = loadError(dir.path() / "missing.json");
  EXPECT_EQ(e.errorCase(), Supertonic3Error::Case::voiceStyleLoadFailed);
  EXPECT_FALSE(e.underlying().starts_with("decode: "));
}

TEST(Supertonic3Config, DecodesStrictlyAndRoundTrips) {
  const std::string defaults =
      R"({"ae": {"sample_rate": 44100, "base_chunk_size": 512}, "ttl": {"chunk_compress_factor": 6, "latent_dim": 24}})";
  EXPECT_EQ(Supertonic3Config::decode(defaults), Supertonic3Config::defaults());
  const auto custom = Supertonic3Config::decode(
      R"({"ae": {"sample_rate": 24000, "base_chunk_size": 256, "x": 1}, "ttl": {"chunk_compress_factor": 4,
          "latent_dim": 8}, "extra": [1]})");
  EXPECT_EQ(custom.ae.sampleRate, 24000);
  EXPECT_EQ(custom.ttl.latentDim, 8);
  EXPECT_EQ(Supertonic3Config::decode(custom.encode()), custom);

  for (const std::string bad : {
           R"({"ae": {"sample_rate": 44100, "base_chunk_size": 512}, "ttl": {"chunk_compress_factor": 6}})",
           R"({"ae": {"sample_rate": "44100", "base_chunk_size": 512}, "ttl": {"chunk_compress_factor": 6, "latent_dim": 24}})",
           R"({"ae": {"sample_rate": 44100.5, "base_chunk_size": 512}, "ttl": {"chunk_compress_factor": 6, "latent_dim": 24}})",
           R"({"ae": [], "ttl": {"chunk_compress_factor": 6, "latent_dim": 24}})",
           R"({"ae": {"sample_rate": 44100, "base_chunk_size": 512}})",
           "{",
       }) {
    EXPECT_THROW(Supertonic3Config::decode(bad), std::exception) << bad;
  }
}

}  // namespace supertonic3_config_test
}  // namespace
}  // namespace sonveil
