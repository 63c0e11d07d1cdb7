#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include <nlohmann/json.hpp>

#include "sonveil/asr/parakeet/asr_result.h"

namespace sonveil {
namespace {
namespace asr_result_test {

using Tokens = std::vector<TokenTiming>;
using Words = std::vector<WordTiming>;

TokenTiming tok(const std::string& text, double start, double end) { return {text, 1, start, end, 0.9f}; }

TEST(BuildWordTimings, GroupsPiecesIntoWords) {
  struct Case {
    const char* name;
    Tokens tokens;
    Words words;
  };
  const Case cases[] = {
      {"pieces and a period",
       {tok("\u2581Hel", 0.0, 0.1), tok("lo", 0.1, 0.2), tok("\u2581world", 0.3, 0.4), tok(".", 0.4, 0.5)},
       {{"Hello", 0.0, 0.2}, {"world.", 0.3, 0.5}}},
      {"first token without the mark", {tok("ab", 0.0, 0.1), tok("c", 0.1, 0.2)}, {{"abc", 0.0, 0.2}}},
      {"lone marks give nothing", {tok("\u2581", 0.0, 0.1), tok("\u2581", 0.1, 0.2)}, {}},
      {"blank and pad ignored without ending the word",
       {tok("\u2581a", 0.0, 0.1), tok("<blank>", 0.1, 0.2), tok("<pad>", 0.2, 0.3), tok("b", 0.3, 0.4),
        tok("", 0.4, 0.5)},
       {{"ab", 0.0, 0.4}}},
      {"space-led token starts a word", {tok("\u2581x", 0.0, 0.1), tok(" y", 0.2, 0.3)},
       {{"x", 0.0, 0.1}, {"y", 0.2, 0.3}}},
      {"lone mark loses its start", {tok("\u2581", 0.0, 0.1), tok("ab", 0.5, 0.6)}, {{"ab", 0.5, 0.6}}},
      {"only spaces", {tok("\u2581 ", 0.0, 0.1), tok("\u2581\u3000\t", 0.1, 0.2)}, {}},
      {"empty list", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(buildWordTimings(c.tokens), c.words) << c.name;
}

ASRResult fullResult() {
  ASRResult r;
  r.text = "hello world";
  r.confidence = 0.75f;
  r.duration = 2.5;
  r.processingTime = 0.5;
  r.tokenTimings = Tokens{{"\u2581hello", 42, 0.0, 0.4, 0.5f}, {" world", 7, 0.4, 0.8, 0.25f}};
  r.performanceMetrics = ASRPerformanceMetrics{0.1, 0.2, 0.3, 0.6, 5.0f, 128.5f, 12.5f};
  r.ctcDetectedTerms = std::vector<std::string>{"Orvik"};
  r.ctcAppliedTerms = std::vector<std::string>{};
  return r;
}

TEST(ASRResultJson, RoundTripsWithTheFieldNames) {
  const ASRResult r = fullResult();
  const nlohmann::json j = r;
  for (const char* key : {"text", "confidence", "duration", "processingTime", "tokenTimings", "performanceMetrics",
                          "ctcDetectedTerms", "ctcAppliedTerms"}) {
    EXPECT_TRUE(j.contains(key)) << key;
  }
  EXPECT_FALSE(j.contains("rtfx"));
  EXPECT_EQ(j["tokenTimings"][0]["tokenId"], 42);
  EXPECT_EQ(j["performanceMetrics"]["peakMemoryMB"], 128.5);
  EXPECT_EQ(j["performanceMetrics"]["rtfx"], 5.0);
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<ASRResult>(), r);

  ASRResult bare = r;
  bare.tokenTimings.reset();
  bare.performanceMetrics->gpuUtilization.reset();
  const nlohmann::json b = bare;
  EXPECT_FALSE(b.contains("tokenTimings"));
  EXPECT_FALSE(b["performanceMetrics"].contains("gpuUtilization"));
  EXPECT_EQ(b.get<ASRResult>(), bare);
}

TEST(ASRResultJson, OptionalKeysMayBeMissingRequiredOnesMayNot) {
  const auto minimal = nlohmann::json::parse(R"({"text":"a","confidence":0.5,"duration":1,"processingTime":2})");
  const ASRResult r = minimal.get<ASRResult>();
  EXPECT_EQ(r.text, "a");
  EXPECT_FALSE(r.tokenTimings || r.performanceMetrics || r.ctcDetectedTerms || r.ctcAppliedTerms);

  const char* broken[] = {
      R"({"text":"a","duration":1,"processingTime":2})",
      R"({"text":"a","confidence":"high","duration":1,"processingTime":2})",
      R"({"text":"a","confidence":true,"duration":1,"processingTime":2})",
      R"({"text":"a","confidence":0.5,"duration":1,"processingTime":2,"tokenTimings":[{"token":"x"}]})",
      R"({"text":"a","confidence":0.5,"duration":1,"processingTime":2,"ctcAppliedTerms":[1]})",
      // No float holds 1e300; a token id past the signed range would wrap around.
      R"({"text":"a","confidence":1e300,"duration":1,"processingTime":2})",
      R"({"text":"a","confidence":0.5,"duration":1,"processingTime":2,"tokenTimings":[{"token":"x",
          "tokenId":18446744073709551615,"startTime":0,"endTime":1,"confidence":0.5}]})",
  };
  for (const char* text : broken) {
    EXPECT_THROW(nlohmann::json::parse(text).get<ASRResult>(), nlohmann::json::exception) << text;
  }
}

TEST(ASRResult, RtfxAndRescoring) {
  ASRResult r = fullResult();
  EXPECT_FLOAT_EQ(r.rtfx(), 5.0f);
  r.processingTime = 0;
  EXPECT_TRUE(std::isinf(r.rtfx()));
  r.duration = 0;
  EXPECT_TRUE(std::isnan(r.rtfx()));

  const ASRResult original = fullResult();
  const ASRResult rescored = original.withRescoring("hello Orvik", std::vector<std::string>{"Orvik"});
  EXPECT_EQ(rescored.text, "hello Orvik");
  EXPECT_EQ(rescored.ctcDetectedTerms, std::vector<std::string>{"Orvik"});
  EXPECT_FALSE(rescored.ctcAppliedTerms.has_value());
  EXPECT_EQ(rescored.tokenTimings, original.tokenTimings);
  EXPECT_EQ(rescored.confidence, original.confidence);
}

TEST(ASRPerformanceMetrics, SummaryLinesInTheCLocale) {
  // A comma-decimal locale must not leak into the numbers.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  ASRPerformanceMetrics m{0.1234, 1.5, 2.0, 3.6666, 12.34f, 256.25f, std::nullopt};
  EXPECT_EQ(m.summary(),
            "Performance Metrics:\n- Preprocessor: 0.123s\n- Encoder: 1.500s\n- Decoder: 2.000s\n- Total: 3.667s\n"
            "- RTFx: 12.3x real-time\n- Peak Memory: 256.2 MB\n- GPU Utilization: N/A");
  m.gpuUtilization = 12.5f;
  EXPECT_TRUE(m.summary().ends_with("\n- GPU Utilization: 12.5%"));
  if (previous) std::setlocale(LC_NUMERIC, "C");
}

}  // namespace asr_result_test
}  // namespace
}  // namespace sonveil
