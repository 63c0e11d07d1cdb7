#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>

#include "sonveil/asr/multilingual/multilingual_blank_span_tracker.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/tests/multilingual_support.h"

namespace sonveil::testing {
namespace {
namespace multilingual_rescue_test {

using Timings = std::vector<std::pair<std::string, double>>;
using Tracker = MultilingualBlankSpanTracker;
constexpr std::size_t kWindow = 1280;
constexpr const char* kCategory = "NemotronMultilingualStreaming";

TEST(MultilingualRescueTest, SettingsParseAsWritten) {
  using Env = MultilingualEnvironment;
  for (const char* on : {"FALSE", "No", "0", "false"}) EXPECT_TRUE(Env::blankRescueEnabledValue(on)) << on;
  for (const char* off : {"1", "off", "yes", ""}) EXPECT_FALSE(Env::blankRescueEnabledValue(off)) << off;
  EXPECT_TRUE(Env::blankRescueEnabledValue(nullptr));
  const struct {
    const char* value;
    float threshold;
  } cases[] = {{"0.01", 0.01f}, {"abc", 0.0025f}, {"0.01x", 0.0025f}, {" 0.01", 0.0025f}, {nullptr, 0.0025f},
               {"0", 0.0f},     {"-1", -1.0f},    {"0x1p-8", 0.00390625f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Env::rescueRmsThresholdValue(c.value), c.threshold) << (c.value ? c.value : "(absent)");
  }
  EXPECT_TRUE(std::isnan(Env::rescueRmsThresholdValue("nan")));
  EXPECT_TRUE(std::isinf(Env::rescueRmsThresholdValue("inf")));
}

TEST(MultilingualRescueTest, LexicalContent) {
  const struct {
    const char* text;
    bool lexical;
  } cases[] = {{"\u2581a", true},  {"\u2581", false}, {",", false},         {"", false},
               {"\u00e9", true},   {"\u0301", true},  {"\u0663", true},     {"\u2605!", false},
               {"<blank>", true},  {"\u3002", false}, {"\u6771", true}};
  for (const auto& c : cases) EXPECT_EQ(Tracker::containsLexicalContent(c.text), c.lexical) << c.text;
}

TokenTiming at(int64_t id, double start) { return {"t" + std::to_string(id), id, start, start + 0.08, 1.0f}; }

TEST(MultilingualRescueTest, MergingPlacesRescuedTokensAtTheirTime) {
  const std::set<int64_t> tags{13, 14};
  const struct {
    const char* name;
    std::vector<int64_t> liveIds;
    std::vector<TokenTiming> liveTimings;
    std::vector<int64_t> rescuedIds;
    std::vector<TokenTiming> rescuedTimings;
    double spanStart;
    std::vector<int64_t> ids;
    std::vector<double> starts;
  } cases[] = {
      {"empty live lists", {}, {}, {7, 8}, {at(7, 0.4), at(8, 0.48)}, 0.32, {7, 8}, {0.4, 0.48}},
      {"after every live timing, behind trailing tags", {5, 6, 14}, {at(5, 0.08), at(6, 0.16)}, {7}, {at(7, 0.4)}, 0.32,
       {5, 6, 14, 7}, {0.08, 0.16, 0.4}},
      {"between tokens, tags kept in front", {14, 5, 13, 6}, {at(5, 0.08), at(6, 0.4)}, {7}, {at(7, 0.2)}, 0.16,
       {14, 5, 13, 7, 6}, {0.08, 0.2, 0.4}},
      {"equal start times stay in front", {5, 6}, {at(5, 0.2), at(6, 0.4)}, {7}, {at(7, 0.2)}, 0.16, {5, 7, 6},
       {0.2, 0.2, 0.4}},
      {"no rescued timings: the span start", {5, 6}, {at(5, 0.08), at(6, 0.4)}, {13}, {}, 0.24, {5, 13, 6}, {0.08, 0.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Tracker::MergedTokens merged =
        Tracker::mergeRescuedTokens(c.liveIds, c.liveTimings, c.rescuedIds, c.rescuedTimings, tags, c.spanStart);
    EXPECT_EQ(merged.ids, c.ids);
    std::vector<double> starts;
    for (const auto& timing : merged.timings) starts.push_back(timing.startTime);
    EXPECT_EQ(starts, c.starts);
  }
}

// Window by window audio: 'S' a speech window, '_' a silent one.
std::vector<float> windows(const std::string& pattern) {
  std::vector<float> samples;
  for (const char w : pattern) {
    for (std::size_t i = 0; i < kWindow; ++i) {
      samples.push_back(w == 'S' ? static_cast<float>(0.05 * std::sin(0.17 * static_cast<double>(i))) : 0.0f);
    }
  }
  return samples;
}

// An engine whose plan is blank at every level: spans decode to nothing, live and rescued.
struct BlankEngine {
  BlankEngine() : config(smallMultilingualConfig()), plan(multilingualPlan(config, {})) {
    writeMultilingualFolder(dir.path() / "variant", config, plan, {});
    engine.loadModels(dir.path() / "variant");
  }
  TempDir dir;
  NemotronMultilingualStreamingConfig config;
  MultilingualPlan plan;
  Manager engine;
};

TEST(MultilingualRescueTest, TheTrackerGroupsSpeechWindowsIntoSpans) {
  if (!MultilingualEnvironment::blankRescueEnabled()) GTEST_SKIP() << "the rescue is switched off in this process";
  const struct {
    const char* pattern;  // four windows per chunk
    bool open;
    int64_t start;
    int64_t preRoll;
    std::size_t spanSamples;
    std::size_t tailSamples;
    int64_t blankSpans;
  } cases[] = {
      {"S___", false, 0, 0, 0, kWindow, 0},            // one speech window: never rescued
      {"S_S______", false, 0, 0, 0, 3 * kWindow, 1},  // two speech windows, ended by two silent ones
      {"_SS_", true, 1, 1, 4 * kWindow, kWindow, 0},  // one window of pre-roll; the tail keeps it
      {"____S___", false, 4, 3, 0, kWindow, 0},       // three windows of pre-roll at most; closing empties the tail
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    BlankEngine blank;
    std::string pattern = c.pattern;
    pattern.resize((pattern.size() + 3) / 4 * 4, '_');
    LogCapture capture(kCategory);
    blank.engine.process(std::span<const float>(windows(pattern)));
    const Manager::RescueSpanState state = blank.engine.rescueSpanState();
    EXPECT_EQ(state.frameCursor, static_cast<int64_t>(pattern.size()));
    EXPECT_EQ(state.spanOpen, c.open);
    EXPECT_EQ(state.spanStartFrame, c.start);
    EXPECT_EQ(state.spanPreRollFrames, c.preRoll);
    EXPECT_EQ(state.spanAudioSamples, c.spanSamples);
    EXPECT_EQ(state.preRollTailSamples, c.tailSamples);
    EXPECT_EQ(blank.engine.statistics().detectedBlankSpanCount, c.blankSpans);
    EXPECT_EQ(blank.engine.statistics().blankRescueCount, 0);
    if (c.blankSpans > 0) {
      EXPECT_EQ(capture.messages(platform::LogType::info).back(),
                "Blank-span rescue found no lexical content in a 0.40s span at frame 0");
    }
  }
}

TEST(MultilingualRescueTest, AnOverlongSpanIsDroppedAndNeverRescued) {
  if (!MultilingualEnvironment::blankRescueEnabled()) GTEST_SKIP() << "the rescue is switched off in this process";
  BlankEngine blank;
  // 188 speech windows are more than 240000 samples.
  blank.engine.process(std::span<const float>(windows(std::string(188, 'S'))));
  EXPECT_TRUE(blank.engine.rescueSpanState().spanOverflowed);
  EXPECT_EQ(blank.engine.rescueSpanState().spanAudioSamples, 0u);
  blank.engine.process(std::span<const float>(windows("____")));
  EXPECT_FALSE(blank.engine.rescueSpanState().spanOpen);
  EXPECT_EQ(blank.engine.statistics().detectedBlankSpanCount, 0);
}

// Two frames per chunk; level 1 says five and the counter digit, level 2 says eight only from a
// fresh prediction network, so live it stays blank after the first tokens.
TEST(MultilingualRescueTest, ABlankSpanIsDecodedAgainAndMergedAtItsTime) {
  if (!MultilingualEnvironment::blankRescueEnabled()) GTEST_SKIP() << "the rescue is switched off in this process";
  NemotronMultilingualStreamingConfig config = smallMultilingualConfig();
  config.chunkMelFrames = 16;
  config.chunkMs = 160;
  config.totalMelFrames = 19;
  const MultilingualPlan plan =
      multilingualPlan(config, {{1, {tokenFrame(config, 5), tokenFrame(config, kCounterMark)}},
                                {2, {tokenFrame(config, freshOnly(8)), blankFrame(config)}}});
  TempDir dir;
  writeMultilingualFolder(dir.path() / "variant", config, plan, {});
  Manager engine;
  engine.loadModels(dir.path() / "variant");
  std::vector<std::string> partials;
  engine.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
  LogCapture capture(kCategory);

  engine.process(std::span<const float>(levelAudio(config, plan, {1, 0, 2, 0, 1})));
  const Manager::FinishResult result = engine.finishWithTokenTimings();
  EXPECT_EQ(result.text, "five zero eight five four");
  EXPECT_EQ(timingPairs(result.timings), (Timings{{"\u2581five", 0.0},
                                                  {"\u2581zero", 0.08},
                                                  {"\u2581eight", 0.32},
                                                  {"\u2581five", 0.64},
                                                  {"\u2581four", 0.72}}));
  EXPECT_EQ(partials, (std::vector<std::string>{"five zero", "five zero eight", "five zero eight five four"}));
  EXPECT_EQ(engine.statistics().detectedBlankSpanCount, 1);
  EXPECT_EQ(engine.statistics().blankRescueCount, 1);
  EXPECT_EQ(engine.lastDecodeStats().processedChunks, 5);
  const auto info = capture.messages(platform::LogType::info);
  EXPECT_NE(std::find(info.begin(), info.end(), "Blank-span rescue recovered 1 token(s) from a 0.32s span at frame 4"),
            info.end());

  engine.resetRescueState();
  EXPECT_EQ(engine.statistics().detectedBlankSpanCount, 0);
  EXPECT_EQ(engine.statistics().blankRescueCount, 0);
}

// Runs in its own process with SONVEIL_DISABLE_BLANK_RESCUE=off (read once per process).
TEST(MultilingualRescueProcess, SwitchedOffTheTrackerStaysIdle) {
  const char* value = getenv("SONVEIL_DISABLE_BLANK_RESCUE");
  if (value == nullptr || std::string(value) != "off") GTEST_SKIP() << "needs its own process";
  EXPECT_FALSE(MultilingualEnvironment::blankRescueEnabled());
  EXPECT_FLOAT_EQ(MultilingualEnvironment::rescueRmsThreshold(), 0.5f);
  BlankEngine blank;
  blank.engine.process(std::span<const float>(windows("S_S_____")));
  EXPECT_EQ(blank.engine.rescueSpanState().frameCursor, 0);
  blank.engine.finish();
  EXPECT_EQ(blank.engine.statistics().detectedBlankSpanCount, 0);
}

}  // namespace multilingual_rescue_test
}  // namespace
}  // namespace sonveil::testing
