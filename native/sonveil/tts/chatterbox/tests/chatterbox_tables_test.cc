#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_tables.h"
#include "sonveil/tts/chatterbox/testing/chatterbox_fixtures.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_tables_test {

using Table = ChatterboxTables::Table;

std::string failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const ChatterboxError& e) {
    return e.message();
  }
  return "";
}

// Validation reads only the dimensions, so these tables carry no values.
Table dims(int64_t rows, int64_t cols) { return Table{rows, cols, {}}; }

ChatterboxTables multilingual(int64_t textRows = 2454) {
  return {dims(textRows, 1024), dims(8194, 1024), dims(256, 1024), dims(1024, 1024)};
}

ChatterboxTables::Nano nano(int64_t textRows = 50276) { return {dims(textRows, 768), dims(6563, 768)}; }

TEST(ChatterboxTables, LoadsTablesAndVoicesFromSafetensors) {
  testing::ScratchDir dir;
  const auto tablesPath = dir.write(
      "tables.safetensors",
      testing::multilingualTablesBytes({.width = 8, .textRows = 5, .speechRows = 6, .textPosRows = 3, .speechPosRows = 2}));
  const ChatterboxTables tables = ChatterboxTables::load(tablesPath);
  EXPECT_EQ(tables.textEmb.rows, 5);
  EXPECT_EQ(tables.speechEmb.rows, 6);
  EXPECT_EQ(tables.textPos.rows, 3);  // stored [1, 3, 8]
  EXPECT_EQ(tables.speechPos.cols, 8);
  EXPECT_EQ(tables.speechEmb.row(4)[5], testing::tableValue(2, 4, 5));

  const auto voice = ChatterboxTables::loadVoice(dir.write("voice.safetensors", testing::voiceBytes()));
  EXPECT_EQ(voice.condEmb.rows, 34);
  EXPECT_EQ(voice.condEmb.cols, 1024);
  EXPECT_EQ(voice.promptTokens, std::vector<int32_t>(10, 42));
  EXPECT_EQ(voice.promptFeat.rows, 20);
  EXPECT_EQ(voice.embedding.size(), 192u);
  EXPECT_EQ(voice.embedding[191], testing::tableValue(7, 0, 191));
  EXPECT_NO_THROW(ChatterboxTables::validate(multilingual(), voice));

  const auto nanoTables = ChatterboxTables::Nano::load(
      dir.write("nano.safetensors", testing::nanoTablesBytes({.width = 4, .textRows = 3, .speechRows = 2})));
  EXPECT_EQ(nanoTables.textEmb.rows, 3);
  EXPECT_EQ(nanoTables.speechEmb.cols, 4);
}

TEST(ChatterboxTables, TableDimensions) {
  const auto voice = ChatterboxTables::Voice{dims(34, 1024), std::vector<int32_t>(10, 1), dims(20, 80),
                                             std::vector<float>(192)};
  const auto nanoVoice = ChatterboxTables::Voice{dims(34, 768), {}, dims(0, 80), std::vector<float>(192)};
  const std::string mismatch = "tables dimensions mismatch";
  EXPECT_EQ(failure([&] { ChatterboxTables::validate(multilingual(2453), voice); }), mismatch);
  EXPECT_EQ(failure([&] { ChatterboxTables::validate(multilingual(3000), voice); }), "");
  auto narrowPos = multilingual();
  narrowPos.speechPos.cols = 1023;
  EXPECT_EQ(failure([&] { ChatterboxTables::validate(narrowPos, voice); }), mismatch);
  auto fewPositions = multilingual();
  fewPositions.textPos.rows = 255;
  EXPECT_EQ(failure([&] { ChatterboxTables::validate(fewPositions, voice); }), mismatch);
  EXPECT_EQ(failure([&] { ChatterboxTables::validate(nano(50275), nanoVoice); }), mismatch);
  EXPECT_EQ(failure([&] { ChatterboxTables::validate(nano(), nanoVoice); }), "");
  // Tables are checked before the voice.
  EXPECT_EQ(failure([&] { ChatterboxTables::validate(nano(1), voice); }), mismatch);
}

TEST(ChatterboxTables, VoiceDimensions) {
  testing::ScratchDir dir;
  struct Case {
    std::string name;
    testing::VoiceSpec spec;
    std::string multilingual;  // expected failure, "" for none
    std::string nano;
  };
  const std::string mismatch = "voice dimensions mismatch";
  const std::vector<Case> cases = {
      {"fits the multilingual model", {}, "", mismatch},
      {"fits the Nano model", {.width = 768}, mismatch, ""},
      {"no prompt tokens", {.promptTokens = {}}, "", mismatch},
      {"2n + 1 feature rows", {.promptFeatRows = 21}, mismatch, mismatch},
      {"more than 1000 feature rows", {.promptTokens = std::vector<int32_t>(501, 3)}, mismatch, mismatch},
      {"81-wide features", {.promptFeatCols = 81}, mismatch, mismatch},
      {"embedding stored [1, 1, 192]", {.embeddingShape = {1, 1, 192}}, "", mismatch},
      {"191 embedding values", {.embeddingShape = {191}}, mismatch, mismatch},
  };
  for (const auto& c : cases) {
    const auto voice = ChatterboxTables::loadVoice(dir.write("v.safetensors", testing::voiceBytes(c.spec)));
    EXPECT_EQ(failure([&] { ChatterboxTables::validate(multilingual(), voice); }), c.multilingual) << c.name;
    EXPECT_EQ(failure([&] { ChatterboxTables::validate(nano(), voice); }), c.nano) << c.name;
  }
}

TEST(ChatterboxTables, LoadingFailures) {
  testing::ScratchDir dir;
  const auto f32Tokens = dir.write("v.safetensors", testing::voiceBytes({.promptTokensAsF32 = true}));
  EXPECT_EQ(failure([&] { ChatterboxTables::loadVoice(f32Tokens); }), "tensor 'prompt_token': expected I32, got F32");
  const auto noTokens = dir.write(
      "n.safetensors", testing::safetensorsBytes({testing::patternTable("t3_cond_emb", 1, {2, 1024}),
                                                  testing::patternTable("prompt_feat", 1, {0, 80})}));
  EXPECT_EQ(failure([&] { ChatterboxTables::loadVoice(noTokens); }), "missing tensor 'prompt_token'");
  const auto noPos = dir.write("p.safetensors",
                               testing::safetensorsBytes({testing::patternTable("text_emb", 1, {4, 8}),
                                                          testing::patternTable("speech_emb", 1, {4, 8})}));
  EXPECT_EQ(failure([&] { ChatterboxTables::load(noPos); }), "missing tensor 'text_pos_emb'");
}

}  // namespace chatterbox_tables_test
}  // namespace
}  // namespace sonveil
