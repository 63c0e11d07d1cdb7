#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/tests/tdt_fixture.h"

namespace sonveil {
namespace {
namespace tdt_decoder_test {

using testing::blank;
using testing::label;
using testing::ScriptedFrame;
using Ids = std::vector<int64_t>;

// Every frame holds a label naming its frame, one frame long.
std::vector<ScriptedFrame> labelPerFrame(int64_t count, int64_t base = 100) {
  std::vector<ScriptedFrame> frames;
  for (int64_t f = 0; f < count; ++f) frames.push_back(label(base + f));
  return frames;
}

TEST(TdtDecoder, StartFrame) {
  testing::TdtModels models;
  struct Case {
    const char* name;
    std::optional<int64_t> timeJump;
    int64_t adjustment;
    std::optional<int64_t> override;
    int64_t start;
  };
  const Case cases[] = {{"no time jump", std::nullopt, 3, std::nullopt, 3},
                        {"jump 0 adjustment 0", 0, 0, std::nullopt, 25},
                        {"jump 3 adjustment -5", 3, -5, std::nullopt, 0},
                        {"jump 4 adjustment 2", 4, 2, std::nullopt, 6},
                        {"override wins", 0, 0, 7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TdtDecoderState state(2);
    state.timeJump = c.timeJump;
    auto h = models.decode(labelPerFrame(30), state,
                           {.contextFrameAdjustment = c.adjustment, .initialTimeIndexOverride = c.override});
    ASSERT_FALSE(h.timestamps.empty());
    EXPECT_EQ(h.timestamps.front(), c.start);
    EXPECT_EQ(h.tokens.front(), 100 + c.start);
    EXPECT_EQ(state.timeJump, 0);  // the last label at P − 1 overshot by nothing
  }
}

TEST(TdtDecoder, ShortOrExhaustedWindowsLeaveTheStateAlone) {
  testing::TdtModels models;
  for (int64_t length : {1, 2}) {
    TdtDecoderState state(2);
    state.timeJump = length == 1 ? 0 : 5;  // 2 frames: start 5 is past P
    state.lastToken = 42;
    ASRConfig config;
    TdtDecoderV3 decoder(config);
    auto h = decoder.decodeWithTimings(testing::scriptedEncoderOutput(labelPerFrame(length)), length, length,
                                       models.decoder(), models.joint(), state);
    EXPECT_TRUE(h.tokens.empty() && h.suppressedTokens.empty());
    EXPECT_FALSE(h.lastToken.has_value());
    EXPECT_EQ(state.timeJump, length == 1 ? 0 : 5);
    EXPECT_EQ(state.lastToken, 42);
    EXPECT_EQ(testing::decoderRuns(state), 0);
    ASSERT_TRUE(h.decoderState.has_value());
    EXPECT_EQ(h.decoderState->hiddenState, state.hiddenState);
  }
}

TEST(TdtDecoder, DurationsAndSymbolsPerFrame) {
  struct Case {
    const char* name;
    std::vector<ScriptedFrame> frames;
    int64_t maxSymbolsPerStep;
    Ids tokens, timestamps, durations;
  };
  const Case cases[] = {
      {"blank with bin 0 advances one frame", {blank(0), label(5), blank(), blank()}, 10, {5}, {1}, {1}},
      {"two zero-duration labels on one frame", {label(5, 0), blank(), blank(), blank()}, 10, {5, 5}, {0, 0}, {0, 1}},
      {"the symbol limit forces an advance", {label(5, 0), label(6), label(7), blank(), blank()}, 2,
       {5, 5, 7}, {0, 0, 2}, {0, 1, 1}},
      {"one symbol per step", {label(5, 0), label(6, 0), label(7), blank()}, 1, {5, 6, 7}, {0, 1, 2}, {0, 0, 1}},
      {"a label at P - 1 is dropped", {blank(), blank(), label(9)}, 10, {}, {}, {}},
  };
  testing::TdtModels models;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TdtConfig tdt;
    tdt.maxSymbolsPerStep = c.maxSymbolsPerStep;
    TdtDecoderState state(2);
    auto h = models.decode(c.frames, state, {}, tdt);
    EXPECT_EQ(h.tokens, c.tokens);
    EXPECT_EQ(h.timestamps, c.timestamps);
    EXPECT_EQ(h.tokenDurations, c.durations);
    EXPECT_EQ(h.tokenConfidences.size(), c.tokens.size());
    EXPECT_EQ(state.timeJump, 0);
  }
}

TEST(TdtDecoder, TokenLimitStopsTheMainPassWithANegativeTimeJump) {
  testing::TdtModels models;
  TdtDecoderState state(2);
  auto frames = labelPerFrame(160, 10);
  auto h = models.decode(frames, state);
  ASSERT_EQ(h.tokens.size(), 150u);
  EXPECT_EQ(h.tokens.back(), 10 + 149);
  EXPECT_EQ(state.timeJump, (150 + 1) - 160);
  EXPECT_EQ(state.lastToken, 10 + 149);
  EXPECT_NEAR(h.score, 150 * 0.8f, 1e-3);
}

TEST(TdtDecoder, EmissionCutOffSuppressesEarlyLabels) {
  testing::TdtModels models;
  TdtDecoderState state(2);
  auto h = models.decode(labelPerFrame(16, 20), state,
                         {.isLastChunk = false, .globalFrameOffset = 90, .emitTokensAfterGlobalFrame = 100});
  EXPECT_EQ(h.suppressedTokens, (Ids{20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
  EXPECT_EQ(h.suppressedTimestamps, (Ids{90, 91, 92, 93, 94, 95, 96, 97, 98, 99}));
  EXPECT_EQ(h.tokens, (Ids{30, 31, 32, 33, 34}));
  EXPECT_EQ(h.timestamps, (Ids{100, 101, 102, 103, 104}));
  EXPECT_EQ(h.lastToken, 34);
}

TEST(TdtDecoder, FinalChunkPassScoresTheLastFrames) {
  testing::TdtModels models;
  // The main pass only sees blanks; the end frames hold a label at P − 1 and a blank at P − 2.
  std::vector<ScriptedFrame> frames(6, blank());
  frames[5] = label(7);
  frames[4] = blank(0);
  const TdtDecodeOptions lastFrom5{.isLastChunk = true, .initialTimeIndexOverride = 5};
  TdtDecoderState state(2);
  state.timeJump = 3;
  auto h = models.decode(frames, state, lastFrom5);
  // Ten iterations over [P − 1, P − 1, P − 2]: the third of each is a blank.
  EXPECT_EQ(h.tokens, Ids(7, 7));
  EXPECT_EQ(h.timestamps, Ids(7, 5));
  EXPECT_FALSE(state.timeJump.has_value());

  struct Case {
    int64_t blankLimit;
    size_t tokens;
  };
  frames[5] = blank();
  frames[4] = label(8, 0);
  for (auto c : {Case{2, 0}, Case{3, 3}}) {
    TdtConfig tdt;
    tdt.consecutiveBlankLimit = c.blankLimit;
    TdtDecoderState fresh(2);
    auto g = models.decode(frames, fresh, lastFrom5, tdt);
    EXPECT_EQ(g.tokens.size(), c.tokens) << c.blankLimit;
  }
  // A limit below 1 skips the pass.
  TdtConfig none;
  none.consecutiveBlankLimit = 0;
  TdtDecoderState fresh(2);
  EXPECT_TRUE(models.decode(frames, fresh, lastFrom5, none).tokens.empty());
}

TEST(TdtDecoder, ColdStartFeedsTheBlankAndStateCarriesAcrossCalls) {
  testing::TdtModels models({.probabilityFromDecoderStep = true});
  TdtDecoderState state(2);
  auto first = models.decode({label(5), label(6), blank(), blank()}, state);
  // Primed with the blank, then fed each label.
  ASSERT_EQ(first.tokenConfidences.size(), 2u);
  EXPECT_NEAR(first.tokenConfidences[0], 0.8192f, 1e-6);
  EXPECT_NEAR(first.tokenConfidences[1], 0.0005f, 1e-6);
  EXPECT_EQ(testing::decoderRuns(state), 3);  // blank, 5, 6
  EXPECT_EQ(state.lastToken, 6);
  EXPECT_EQ(state.predictorOutput, nullptr);

  // The next call runs the network on the last token once more before its first step.
  auto second = models.decode({label(9), blank(), blank(), blank()}, state, {.initialTimeIndexOverride = 0});
  ASSERT_EQ(second.tokenConfidences.size(), 1u);
  EXPECT_NEAR(second.tokenConfidences[0], 0.0006f, 1e-6);
  EXPECT_EQ(testing::decoderRuns(state), 5);  // 6 again, then 9
  EXPECT_EQ(state.lastToken, 9);
}

TEST(TdtDecoder, APunctuationLastLabelDropsTheCachedOutput) {
  testing::TdtModels models;
  const auto cached = coreml::MLMultiArray::make({1, 640, 1}, coreml::DataType::Float32);
  for (int64_t last : {11, 7883}) {
    TdtDecoderState state(2);
    state.lastToken = 3;
    state.predictorOutput = cached;
    models.decode({label(last), blank(), blank()}, state);
    EXPECT_EQ(state.lastToken, last);
    EXPECT_EQ(state.predictorOutput, last == 7883 ? nullptr : cached) << last;
  }
  // A set of the caller's own replaces the default one.
  const std::unordered_set<int64_t> mine{11};
  TdtDecoderState state(2);
  state.lastToken = 3;
  state.predictorOutput = cached;
  models.decode({label(11), blank(), blank()}, state, {.punctuationTokenIds = &mine});
  EXPECT_EQ(state.predictorOutput, nullptr);
}

TEST(TdtDecoder, V2DecodesWithoutLanguageOrVocabulary) {
  testing::TdtModels models({.topK = 2});
  const ParakeetVocabulary vocabulary{{5, "\u2581the"}, {6, "\u2581\u0442"}};
  ScriptedFrame latin{5, 0.5f, 1, {6, 5}, {3.0f, 1.0f}};
  for (bool v2 : {false, true}) {
    TdtDecoderState state(2);
    ASRConfig config;
    const TdtDecodeOptions options{.language = Language::russian, .vocabulary = &vocabulary};
    auto encoder = testing::scriptedEncoderOutput({latin, blank(), blank()});
    auto h = v2 ? TdtDecoderV2(config).decodeWithTimings(encoder, 3, 3, models.decoder(), models.joint(), state,
                                                         options)
                : TdtDecoderV3(config).decodeWithTimings(encoder, 3, 3, models.decoder(), models.joint(), state,
                                                         options);
    EXPECT_EQ(h.tokens, Ids{v2 ? 5 : 6}) << v2;
  }
}

TEST(TdtDecoder, CancellationEndsTheCall) {
  testing::TdtModels models;
  TdtDecoderState state(2);
  platform::CancellationToken cancel;
  cancel.cancel();
  ASRConfig config;
  EXPECT_THROW(TdtDecoderV3(config).decodeWithTimings(testing::scriptedEncoderOutput(labelPerFrame(4)), 4, 4,
                                                      models.decoder(), models.joint(), state, {}, cancel),
               platform::CancellationError);
}

}  // namespace tdt_decoder_test
}  // namespace
}  // namespace sonveil
