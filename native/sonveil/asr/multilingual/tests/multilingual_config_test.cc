#include <gtest/gtest.h>

#include <cmath>

#include "sonveil/asr/common/testing/model_blocks.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/streaming/tests/test_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::testing {
namespace {
namespace multilingual_config_test {

using Config = NemotronMultilingualStreamingConfig;

Config configFrom(const std::string& json) {
  TempDir dir;
  writeTextFile(dir.path() / "metadata.json", json);
  return Config(dir.path() / "metadata.json");
}

TEST(MultilingualConfigTest, MetadataKeysAndTheirDefaults) {
  EXPECT_EQ(configFrom("{}"), Config());
  EXPECT_EQ(Config().chunkSamples(), 17920);

  const Config short56 = configFrom(R"({"chunk_mel_frames": 56})");
  EXPECT_EQ(short56.chunkMs, 560);
  EXPECT_EQ(short56.totalMelFrames, 65);
  EXPECT_EQ(short56.chunkSamples(), 8960);
  EXPECT_EQ(configFrom(R"({"chunk_mel_frames": 56, "chunk_ms": 600})").chunkMs, 600);
  EXPECT_EQ(configFrom(R"({"vocab_size": 4096})").blankIdx, 4096);
  EXPECT_EQ(configFrom(R"({"vocab_size": 4096, "blank_idx": 0})").blankIdx, 0);
  // The derived default adds a fixed 9, not the file's cache.
  EXPECT_EQ(configFrom(R"({"pre_encode_cache": 16})").totalMelFrames, 121);
  EXPECT_EQ(configFrom(R"({"sample_rate": "16000"})").sampleRate, 16000);
  EXPECT_EQ(configFrom(R"({"sample_rate": 8000.0})").sampleRate, 8000);
  EXPECT_EQ(configFrom(R"({"mel_features": 80.5})").melFeatures, 128);
  EXPECT_EQ(configFrom(R"({"prompt_dictionary": {"en": 3, "de": "4"}})").promptDictionary,
            (std::map<std::string, int64_t>{{"auto", 101}}));
  EXPECT_EQ(configFrom(R"({"prompt_dictionary": {"en": 3}})").promptDictionary,
            (std::map<std::string, int64_t>{{"en", 3}}));
  EXPECT_EQ(configFrom(R"({"lang_tag_token_ids": [5, 5, 7]})").langTagTokenIds, (std::set<int64_t>{5, 7}));
  EXPECT_EQ(configFrom(R"({"cache_time_shape": [1, "2"]})").cacheTimeShape, (std::vector<int64_t>{1, 24, 1024, 8}));

  try {
    configFrom("[1, 2]");
    FAIL() << "an array at top level was accepted";
  } catch (const ASRError& error) {
    EXPECT_STREQ(error.what(), "ASR processing failed: Invalid multilingual metadata.json format");
  }
  EXPECT_ANY_THROW(configFrom("{not json"));
}

TEST(MultilingualConfigTest, ValidationRefusesWhatTheEngineCannotBuild) {
  EXPECT_NO_THROW(Config().validate());
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"blank_idx": 2147483648})", "blank_idx"},
      {R"({"default_prompt_id": -2147483649})", "default_prompt_id"},
      {R"({"pre_encode_cache": -1})", "pre_encode_cache"},
      {R"({"pre_encode_cache": 200})", "total_mel_frames"},
      {R"({"chunk_mel_frames": 0})", "chunk_mel_frames"},
      {R"({"cache_channel_shape": [1, 0, 3]})", "cache_channel_shape"},
      {R"({"cache_time_shape": [4294967296, 4294967296]})", "cache_time_shape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      configFrom(c.json).validate();
      ADD_FAILURE() << "accepted";
    } catch (const ASRError& error) {
      EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos) << error.what();
    }
  }
}

TEST(MultilingualConfigTest, PromptLookup) {
  Config config;
  config.defaultPromptId = 101;
  config.promptDictionary = {{"en-US", 3}, {"pt", 9}, {"de", 4}, {"zh-HANT-TW", 7}, {"de_CH", 12}, {"DE-ch", 13}};
  const struct {
    std::optional<std::string> code;
    int64_t id;
  } cases[] = {
      {"en_US", 3}, {"EN-us", 3}, {"pt-BR", 9},   {"de_AT", 4}, {"fr", 101}, {"", 101},      {std::nullopt, 101},
      {"en-", 101}, {"-US", 101}, {"zh-Hant-TW", 7},
      // An exact key wins over its normalised forms.
      {"de_CH", 12}, {"DE-ch", 13}, {"De-Ch", 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config.promptId(c.code), c.id) << c.code.value_or("(absent)");
  }
}

TEST(MultilingualTokenizerTest, DecodingDropsTagsAndReportsTheFirstLanguage) {
  TempDir dir;
  writeTextFile(dir.path() / "tokenizer.json",
                R"({"5": "<en>", "6": "<fr>", "8": "en", "10": "\u2581Bon", "11": "jour", "20": "\u2581a",
                    "21": "\u2581\u2581", "22": "\u2581b", "23": "<>"})");
  const NemotronMultilingualTokenizer tokenizer(dir.path() / "tokenizer.json", {5, 6, 7, 8, 23});
  const struct {
    std::vector<int64_t> ids;
    const char* text;
    std::optional<std::string> language;
  } cases[] = {
      {{6, 10, 11}, "Bonjour", "fr"},
      {{10, 6, 11, 5}, "Bonjour", "fr"},
      {{5}, "", "en"},
      {{}, "", std::nullopt},
      {{7, 10, 6}, "Bon", "fr"},  // a tag missing from the vocabulary detects nothing
      {{8, 11}, "jour", "en"},    // a tag piece without brackets is taken as it is
      {{23}, "", ""},
      {{20, 21, 22}, "a b", std::nullopt},
      {{99, 10}, "Bon", std::nullopt},
  };
  for (const auto& c : cases) {
    const NemotronMultilingualDecoded decoded = tokenizer.decode(c.ids);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.detectedLanguage, c.language);
  }
  EXPECT_EQ(tokenizer.langTagTokenId("en"), 5);
  EXPECT_EQ(tokenizer.langTagTokenId("EN"), std::nullopt);
  EXPECT_EQ(tokenizer.langTagTokenId("en_US"), std::nullopt);
  EXPECT_EQ(tokenizer.rawToken(5), "<en>");
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"<ja>", "ja"}, {"<>", ""}, {"ja", "ja"}, {"<ja", "<ja"}, {"<", "<"}}) {
    EXPECT_EQ(NemotronMultilingualTokenizer::stripAngleBrackets(in), out);
  }
}

TEST(MultilingualTerminalPunctuationTest, CapitalisesAndCloses) {
  const struct {
    const char* text;
    std::optional<std::string> language;
    const char* tidy;
  } cases[] = {
      {"hello world", std::nullopt, "Hello world."},
      {"  hola  ", "es", "Hola."},
      {"done!", std::nullopt, "Done!"},
      {"\u4f60\u597d", "zh", "\u4f60\u597d\u3002"},
      {"\u3053\u3093\u306b\u3061\u306f", "ja-JP", "\u3053\u3093\u306b\u3061\u306f\u3002"},
      {"hi", "ZH", "Hi."},
      {"", std::nullopt, ""},
      {" \n ", std::nullopt, " \n "},
      {"wait\u2026", std::nullopt, "Wait\u2026"},
      {"\u00e9t\u00e9", "fr", "\u00c9t\u00e9."},
      {"ok\uff1f", "zh", "Ok\uff1f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StreamingNemotronMultilingualAsrManager::tidyTerminalPunctuation(c.text, c.language), c.tidy) << c.text;
  }
}

TEST(MultilingualEnvironmentTest, ValuesParseAsWritten) {
  using Env = MultilingualEnvironment;
  const struct {
    const char* value;
    float threshold;
  } thresholds[] = {{"0.01", 0.01f}, {"0x1p-4", 0.0625f}, {"+.5", 0.5f},  {"1", 0},      {"0", 0},
                    {"-0.5", 0},     {"abc", 0},          {" 0.01", 0},   {"0.01 ", 0},  {"nan", 0},
                    {"inf", 0},      {"", 0},             {nullptr, 0},   {"0,5", 0}};
  for (const auto& c : thresholds) {
    EXPECT_FLOAT_EQ(Env::vadRmsThresholdValue(c.value), c.threshold) << (c.value ? c.value : "(absent)");
  }
  const struct {
    const char* value;
    int64_t chunks;
  } hangovers[] = {{"+3", 3}, {"3", 3}, {"0", 2}, {"-1", 2}, {"3.5", 2}, {"", 2}, {nullptr, 2}, {" 3", 2},
                   {"99999999999999999999", 2}, {"+-3", 2}, {"1", 1}};
  for (const auto& c : hangovers) {
    EXPECT_EQ(Env::vadHangoverChunksValue(c.value), c.chunks) << (c.value ? c.value : "(absent)");
  }
  for (const char* off : {"0", "false", "FALSE", "No", "no"}) EXPECT_FALSE(Env::speculativeEnabledValue(off)) << off;
  for (const char* on : {"1", "off", "disabled", "", "true"}) EXPECT_TRUE(Env::speculativeEnabledValue(on)) << on;
  EXPECT_TRUE(Env::speculativeEnabledValue(nullptr));
  const struct {
    const char* value;
    std::optional<coreml::MLComputeUnits> units;
    int raw;
  } units[] = {{"CPU", coreml::MLComputeUnits::cpuOnly, 0},
               {"CPU_ONLY", coreml::MLComputeUnits::cpuOnly, 0},
               {"CPU_AND_GPU", coreml::MLComputeUnits::cpuAndGPU, 1},
               {"ALL", coreml::MLComputeUnits::all, 2},
               {"CPU_AND_NE", coreml::MLComputeUnits::cpuAndNeuralEngine, 3},
               {"GPU", std::nullopt, 0},
               {"cpu", std::nullopt, 0}};
  for (const auto& c : units) {
    EXPECT_EQ(Env::computeUnitsValue(c.value), c.units) << c.value;
    if (c.units) {
      EXPECT_EQ(Env::computeUnitsRawValue(*c.units), c.raw);
    }
  }
}

}  // namespace multilingual_config_test
}  // namespace
}  // namespace sonveil::testing
