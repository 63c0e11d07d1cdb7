#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sonveil/asr/nemotron/nemotron_bias_log.h"
#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"
#include "sonveil/asr/streaming/nemotron_chunk_size.h"
#include "sonveil/asr/streaming/nemotron_streaming_config.h"
#include "sonveil/runtime/shared_errors.h"
#include "test_support.h"

namespace sonveil {
namespace {
namespace nemotron_config_test {

using testing::TempDir;
using Shape = std::vector<int64_t>;

TEST(NemotronChunkSize, RawValuesRepositoriesAndFolders) {
  struct Case {
    int64_t raw;
    std::optional<NemotronChunkSize> size;
  };
  for (const Case& c : std::vector<Case>{{2240, NemotronChunkSize::ms2240},
                                         {1120, NemotronChunkSize::ms1120},
                                         {560, NemotronChunkSize::ms560},
                                         {1000, std::nullopt},
                                         {0, std::nullopt},
                                         {-2240, std::nullopt}}) {
    SCOPED_TRACE(c.raw);
    const auto size = NemotronChunkSize::fromRawValue(c.raw);
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (size) {
      EXPECT_EQ(NemotronChunkSize::Case(*size), NemotronChunkSize::Case(*c.size));
    }
  }
  EXPECT_EQ(NemotronChunkSize::allCases()[0].rawValue(), 2240);
  EXPECT_EQ(NemotronChunkSize::allCases()[2].rawValue(), 560);
  EXPECT_EQ(NemotronChunkSize(NemotronChunkSize::ms560).subdirectory(), "nemotron_coreml_560ms");
  EXPECT_EQ(NemotronChunkSize(NemotronChunkSize::ms1120).repo(), Repo::nemotronStreaming1120);
  for (NemotronChunkSize size : NemotronChunkSize::allCases()) {
    SCOPED_TRACE(size.rawValue());
    // The folder is the one the repository row fetches.
    EXPECT_EQ(size.repo().subPath(), size.subdirectory());
  }
}

NemotronStreamingConfig readMetadata(const std::string& text) {
  TempDir dir;
  std::ofstream(dir / "metadata.json") << text;
  return NemotronStreamingConfig(dir / "metadata.json");
}

TEST(NemotronStreamingConfig, ReadsMetadataWithDefaultsPerField) {
  const NemotronStreamingConfig twoSeconds;
  EXPECT_EQ(twoSeconds.chunkMelFrames, 224);
  EXPECT_EQ(twoSeconds.totalMelFrames, 233);
  EXPECT_EQ(twoSeconds.chunkMs, 2240);

  // What an empty object reads as: the 1120 ms geometry.
  NemotronStreamingConfig defaults = readMetadata("{}");
  EXPECT_EQ(defaults.chunkMelFrames, 112);
  EXPECT_EQ(defaults.chunkMs, 1120);
  EXPECT_EQ(defaults.totalMelFrames, 121);
  EXPECT_EQ(defaults.cacheChannelShape, (Shape{1, 24, 70, 1024}));

  struct Case {
    const char* json;
    std::function<void(NemotronStreamingConfig&)> expect;  // changes `defaults` into the expectation
  };
  const std::vector<Case> cases = {
      // Geometry is not derived from chunk_ms.
      {R"({"chunk_ms": 560})", [](auto& c) { c.chunkMs = 560; }},
      {R"({"sample_rate": "16000"})", [](auto&) {}},
      {R"({"chunk_mel_frames": 56.0})", [](auto& c) { c.chunkMelFrames = 56; }},
      {R"({"chunk_mel_frames": 56.5})", [](auto&) {}},
      {R"({"chunk_mel_frames": null, "blank_idx": true})", [](auto&) {}},
      {R"({"chunk_mel_frames": 1e2, "decoder_layers": -3})", [](auto& c) { c.chunkMelFrames = 100; c.decoderLayers = -3; }},
      {R"({"vocab_size": 1e30, "encoder_dim": 18446744073709551615})", [](auto&) {}},
      {R"({"cache_time_shape": [1, 24, "x", 8]})", [](auto&) {}},
      {R"({"cache_time_shape": [1, 2.0, 3]})", [](auto& c) { c.cacheTimeShape = {1, 2, 3}; }},
      {R"({"cache_channel_shape": [], "unknown": 1})", [](auto& c) { c.cacheChannelShape = {}; }},
      {R"({"cache_channel_shape": 5})", [](auto&) {}},
      {R"({"sample_rate": 8000, "mel_features": 80, "chunk_mel_frames": 56, "chunk_ms": 560,
          "pre_encode_cache": 9, "total_mel_frames": 65, "vocab_size": 1024, "blank_idx": 1024,
          "encoder_dim": 512, "decoder_hidden": 320, "decoder_layers": 1,
          "cache_channel_shape": [1, 2, 3, 4], "cache_time_shape": [5, 6]})",
       [](auto& c) {
         c = NemotronStreamingConfig();
         c.sampleRate = 8000;
         c.melFeatures = 80;
         c.chunkMelFrames = 56;
         c.chunkMs = 560;
         c.totalMelFrames = 65;
         c.encoderDim = 512;
         c.decoderHidden = 320;
         c.decoderLayers = 1;
         c.cacheChannelShape = {1, 2, 3, 4};
         c.cacheTimeShape = {5, 6};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    NemotronStreamingConfig expected = defaults;
    c.expect(expected);
    EXPECT_EQ(readMetadata(c.json), expected);
  }
}

TEST(NemotronStreamingConfig, UnreadableMetadata) {
  try {
    readMetadata("[1, 2]");
    ADD_FAILURE() << "an array was accepted";
  } catch (const ASRError& error) {
    EXPECT_STREQ(error.what(), "ASR processing failed: Invalid metadata.json format");
  }
  EXPECT_THROW(readMetadata(""), nlohmann::json::parse_error);
  EXPECT_THROW(readMetadata("{\"chunk_ms\": "), nlohmann::json::parse_error);
  TempDir dir;
  EXPECT_THROW(NemotronStreamingConfig(dir / "missing.json"), std::system_error);
}

TEST(NemotronStreamingConfig, ChunkSamples) {
  for (auto [frames, samples] : std::vector<std::pair<int64_t, int64_t>>{
           {224, 35840}, {112, 17920}, {56, 8960}, {INT64_MAX / 100, INT64_MAX}}) {
    NemotronStreamingConfig config;
    config.chunkMelFrames = frames;
    EXPECT_EQ(config.chunkSamples(), samples) << frames;
  }
}

TEST(NemotronStreamingConfig, RefusesWhatTheEngineCannotBuildOn) {
  struct Case {
    std::function<void(NemotronStreamingConfig&)> change;
    std::string message;  // empty: accepted
  };
  const std::string prefix = "ASR processing failed: Invalid Nemotron configuration: ";
  const std::vector<Case> cases = {
      {[](auto&) {}, ""},
      {[](auto& c) { c.chunkMelFrames = 0; }, "chunk_mel_frames must be at least 1, got 0"},
      {[](auto& c) { c.preEncodeCache = -1; }, "pre_encode_cache must not be negative, got -1"},
      {[](auto& c) { c.totalMelFrames = 8; }, "total_mel_frames (8) is below pre_encode_cache (9)"},
      {[](auto& c) { c.totalMelFrames = 9; }, ""},
      {[](auto& c) { c.preEncodeCache = 0; c.totalMelFrames = 0; }, ""},
      {[](auto& c) { c.totalMelFrames = int64_t{1} << 32; }, "total_mel_frames 4294967296 is outside the 32-bit range"},
      {[](auto& c) { c.blankIdx = int64_t{INT32_MAX} + 1; }, "blank_idx 2147483648 is outside the 32-bit range"},
      {[](auto& c) { c.blankIdx = INT32_MIN; }, ""},
      {[](auto& c) { c.melFeatures = 0; }, "mel_features must be between 1 and 2147483647, got 0"},
      {[](auto& c) { c.decoderLayers = -1; }, "decoder_layers must be between 1 and 2147483647, got -1"},
      {[](auto& c) { c.decoderHidden = 0; }, "decoder_hidden must be between 1 and 2147483647, got 0"},
      {[](auto& c) { c.cacheChannelShape = {1, 0, 70}; }, "cache_channel_shape has a dimension of 0"},
      {[](auto& c) { c.cacheTimeShape = {}; }, "cache_time_shape has no dimensions"},
      {[](auto& c) { c.cacheTimeShape = {1 << 16, 1 << 16, 1}; }, "cache_time_shape is too large to allocate"},
      {[](auto& c) { c.cacheChannelShape = {INT64_MAX, INT64_MAX}; }, "cache_channel_shape is too large to allocate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    NemotronStreamingConfig config;
    c.change(config);
    if (c.message.empty()) {
      EXPECT_NO_THROW(config.validate());
      continue;
    }
    try {
      config.validate();
      ADD_FAILURE() << "accepted";
    } catch (const ASRError& error) {
      EXPECT_EQ(error.errorCase(), ASRError::Case::processingFailed);
      EXPECT_EQ(error.what(), prefix + c.message);
    }
  }
}

TEST(NemotronMelExtractor, ShapesAndLayout) {
  NemotronMelExtractor extractor = NemotronMelExtractor::standard(128);
  const std::vector<float> samples = testing::streamSamples(0, 35840);
  const auto mel = extractor.melSpectrogram(samples);
  EXPECT_EQ(mel->shape(), (Shape{1, 128, 225}));
  // Bin-major copy of the frame-major spectrogram.
  AudioMelSpectrogram reference(16000, 128, 512, 160, 400, 0.97f, 0, 5.9604645e-8f,
                                AudioMelSpectrogram::LogFloorMode::additive, false);
  const auto flat = reference.computeFlatTransposed(samples, 0.0f);
  for (int64_t f : {0, 1, 100, 224}) {
    for (int64_t m : {0, 5, 127}) EXPECT_EQ(mel->value({0, m, f}), flat.mel[f * 128 + m]) << f << "/" << m;
  }

  const auto empty = NemotronMelExtractor::standard(80).melSpectrogram({});
  EXPECT_EQ(empty->shape(), (Shape{1, 80, 1}));
  for (float value : empty->toFloatVector()) EXPECT_EQ(value, 0.0f);
}

// The switch is read once per process: each value is tried in a child process.
TEST(NemotronBiasLog, EnvironmentSwitch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, false},
                                         {"", false},
                                         {"0", false},
                                         {"FALSE", false},
                                         {"fAlSe", false},
                                         {"no", true},
                                         {"1", true},
                                         {"00", true}}) {
    SCOPED_TRACE(c.value.value_or("(absent)"));
    EXPECT_EQ(nemotronBiasLogValue(c.value ? c.value->c_str() : nullptr), c.on);
    EXPECT_EXIT(
        {
          testing::ScopedEnv env("SONVEIL_BIAS_LOG", c.value);
          const bool first = nemotronBiasLogEnabled();
          setenv("SONVEIL_BIAS_LOG", first ? "0" : "1", 1);
          // A later change is not seen.
          std::_Exit(nemotronBiasLogEnabled() == first ? (first ? 1 : 0) : 2);
        },
        ::testing::ExitedWithCode(c.on ? 1 : 0), "");
  }
}

}  // namespace nemotron_config_test
}  // namespace
}  // namespace sonveil
