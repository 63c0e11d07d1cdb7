#include <gtest/gtest.h>

#include <type_traits>

#include "sonveil/asr/parakeet/asr_result_builder.h"
#include "sonveil/asr/parakeet/tests/recognizer_fixture.h"

namespace sonveil {
namespace {
namespace asr_manager_results_test {

using testing::Recognizer;
using V = AsrModelVersion;
using Ids = std::vector<int64_t>;

// The builder borrows its vocabulary: a temporary one would dangle.
static_assert(!std::is_constructible_v<AsrResultBuilder, ParakeetVocabulary&&, int64_t, const AppLogger&>);

std::shared_ptr<AsrManager> withVocabulary(ParakeetVocabulary vocabulary) {
  AsrModels set;
  set.version = V::v2;
  set.vocabulary = std::move(vocabulary);
  return AsrManager::create(ASRConfig::defaultConfig(), set);
}

TEST(RecognitionResults, TextJoinsPiecesAndTrims) {
  auto m = withVocabulary(testing::helloVocabulary());
  EXPECT_EQ(m->convertTokensToText({5, 6, 7, 8}), "Hello, world.");
  EXPECT_EQ(m->convertTokensToText({}), "");
  EXPECT_EQ(m->convertTokensToText({11, 5, 404, 11}), "Hello");  // unknown ids skipped
  EXPECT_EQ(AsrResultBuilder::normalizedTimingToken("\u2581a\u2581b"), " a b");
}

TEST(RecognitionResults, TokenTimings) {
  const ParakeetVocabulary vocabulary = {{1, "\u2581a"}, {2, "b"}};
  const AppLogger logger("ASR");
  const AsrResultBuilder m(vocabulary, 16000, logger);
  struct Case {
    const char* name;
    std::optional<std::string> delay;
    Ids frames, durations;
    std::vector<double> starts, ends;
  };
  const Case cases[] = {
      {"no durations", std::nullopt, {10, 12, 30}, {}, {0.72, 0.88, 2.32}, {0.88, 2.32, 2.40}},
      {"durations 3 0 2", std::nullopt, {10, 12, 30}, {3, 0, 2}, {0.72, 0.88, 2.32}, {0.96, 2.32, 2.48}},
      {"delay 0", "0", {0, 5}, {}, {0.0, 0.40}, {0.40, 0.48}},
      {"delay abc counts as 1", "abc", {0, 5}, {}, {0.0, 0.32}, {0.32, 0.40}},
      {"empty delay counts as 1", "", {3}, {}, {0.16}, {0.24}},
      {"signed delay", "+2", {3}, {}, {0.08}, {0.16}},
      {"equal timestamps keep their order", std::nullopt, {7, 7}, {}, {0.48, 0.48}, {0.56, 0.56}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedEnv delay("TDT_EMISSION_DELAY_FRAMES", c.delay);
    Ids ids;
    for (size_t i = 0; i < c.frames.size(); ++i) ids.push_back(i % 2 ? 2 : 1);
    const auto timings =
        m.createTokenTimings(ids, c.frames, std::vector<float>(c.frames.size(), 0.5f), c.durations);
    ASSERT_EQ(timings.size(), c.frames.size());
    for (size_t i = 0; i < timings.size(); ++i) {
      EXPECT_NEAR(timings[i].startTime, c.starts[i], 1e-9) << i;
      EXPECT_NEAR(timings[i].endTime, c.ends[i], 1e-9) << i;
      EXPECT_EQ(timings[i].tokenId, ids[i]);
    }
  }
  // Sorted by frame; an unknown id is named; mismatched lists give nothing.
  testing::ScopedEnv delay("TDT_EMISSION_DELAY_FRAMES", std::nullopt);
  const auto sorted = m.createTokenTimings({1, 9}, {20, 4}, {0.5f, 0.25f}, {});
  EXPECT_EQ(sorted[0].token, "token_9");
  EXPECT_EQ(sorted[1].token, " a");
  EXPECT_EQ(sorted[0].confidence, 0.25f);
  EXPECT_TRUE(m.createTokenTimings({1, 2}, {1}, {0.5f, 0.5f}, {}).empty());
  EXPECT_TRUE(m.createTokenTimings({}, {}, {}, {}).empty());
  // A delay whose subtraction would overflow saturates instead.
  testing::ScopedEnv huge("TDT_EMISSION_DELAY_FRAMES", "-9223372036854775808");
  const auto far = m.createTokenTimings({1}, {5}, {0.5f}, {});
  EXPECT_GT(far[0].startTime, 1e17);
}

TEST(RecognitionResults, Confidence) {
  auto m = withVocabulary({{1, "\u2581a"}, {2, "\u2581"}});
  const ParakeetVocabulary none;
  const AppLogger logger("ASR");
  const AsrResultBuilder results(none, 16000, logger);
  EXPECT_FLOAT_EQ(results.calculateConfidence(2, false, {0.05f, 0.05f}), 0.1f);
  EXPECT_FLOAT_EQ(results.calculateConfidence(2, false, {1.0f, 1.0f}), 1.0f);
  EXPECT_FLOAT_EQ(results.calculateConfidence(2, true, {1.0f, 1.0f}), 0.1f);
  testing::LogCapture log;
  EXPECT_FLOAT_EQ(results.calculateConfidence(2, false, {0.9f}), 0.5f);
  EXPECT_EQ(log.lines("ASR", platform::LogType::error),
            std::vector<std::string>{"Expected token confidences but got none - this should not happen"});

  const ASRResult onlyMarks = m->processTranscriptionResult({2, 2}, {1, 2}, {0.9f, 0.9f}, {}, 0, 8000, 0.25);
  EXPECT_EQ(onlyMarks.text, "");
  EXPECT_FLOAT_EQ(onlyMarks.confidence, 0.1f);
  EXPECT_EQ(onlyMarks.tokenTimings->size(), 2u);
  const ASRResult empty = m->processTranscriptionResult({}, {}, {}, {}, 0, 8000, 0.25);
  EXPECT_EQ(empty.duration, 0.5);
  EXPECT_EQ(empty.processingTime, 0.25);
  EXPECT_FLOAT_EQ(empty.confidence, 0.1f);
  ASSERT_TRUE(empty.tokenTimings.has_value());
  EXPECT_TRUE(empty.tokenTimings->empty());
  EXPECT_FALSE(empty.performanceMetrics || empty.ctcDetectedTerms || empty.ctcAppliedTerms);
}

TEST(RecognitionResults, DispatchPerVersion) {
  // A Latin label whose top-K alternative is Cyrillic.
  auto frames = [](V version) {
    std::vector<testing::ScriptedFrame> f(6, testing::blankFrame(version));
    f[1] = {9, 0.9f, 1, {10, 9}, {2.0f, 1.0f}};
    return f;
  };
  {
    Recognizer v3(V::v3, {.frames = frames(V::v3)});
    TdtDecoderState state(2);
    EXPECT_EQ(v3->transcribe(testing::toneSamples(16000), state, Language::russian).text, "\u0442\u043E");
    EXPECT_EQ(v3->transcribe(testing::toneSamples(16000), state).text, "the");
  }
  for (V version : {V::tdtJa, V::v2}) {
    SCOPED_TRACE(std::string(version.caseName()));
    Recognizer r(version, {.frames = frames(version)});
    TdtDecoderState state(2);
    testing::LogCapture log;
    EXPECT_EQ(r->transcribe(testing::toneSamples(16000), state, Language::russian).text, "the");
    const auto debug = log.lines("ASR", platform::LogType::debug);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], version == V::tdtJa
                            ? "Ignoring `language` hint for tdtJa: TokenLanguageFilter currently supports "
                              "Latin/Cyrillic only; Japanese output is always kept."
                            : "Ignoring `language` hint: script filtering requires the v3 joint decoder; loaded "
                              "model is v2.");
  }
  auto empty = AsrManager::create();
  TdtDecoderState state(2);
  EXPECT_THROW(empty->tdtDecodeWithTimings(testing::scriptedEncoderOutput(frames(V::v2)), 6, 6, {}, state, {}),
               ASRError);
}

}  // namespace asr_manager_results_test
}  // namespace
}  // namespace sonveil
