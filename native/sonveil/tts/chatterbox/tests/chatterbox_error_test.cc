#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_constants.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"

namespace sonveil {
namespace {
namespace chatterbox_error_test {

const std::string kSupported = "ar, da, de, el, en, es, fi, fr, hi, it, ms, nl, no, pl, pt, sv, sw, tr";

TEST(ChatterboxError, DescriptionsOfEveryCase) {
  struct Case {
    ChatterboxError error;
    std::string text;
  };
  const std::vector<Case> cases = {
      {ChatterboxError::downloadFailed("x"), "Chatterbox download failed: x"},
      {ChatterboxError::modelNotFound("y"), "Chatterbox model not found: y"},
      {ChatterboxError::malformedAsset("tables dimensions mismatch"),
       "Chatterbox asset is malformed: tables dimensions mismatch"},
      {ChatterboxError::processingFailed("models unavailable"), "Chatterbox synthesis failed: models unavailable"},
      {ChatterboxError::textTooLong(240, 220),
       "Text tokenizes to 240 BPE tokens but the usable budget is 220 (the prefill window minus the voice's "
       "conditioning); split the text"},
      {ChatterboxError::generationTooLong(351, 350),
       "Generated 351 speech tokens but the usable budget is 350 \u2248 14.0 s of audio (the flow bucket minus the "
       "voice's prompt tokens); split the text or load ChatterboxNanoOutputCapacity.extended (Nano only)"},
      {ChatterboxError::unsupportedLanguage("zh"),
       "Chatterbox language 'zh' is not supported by the grapheme frontend yet (needs language-specific text "
       "preprocessing). Supported: " + kSupported},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
}

TEST(ChatterboxError, GenerationBudgetInSecondsHasOneDecimal) {
  for (auto [max, seconds] : std::vector<std::pair<int64_t, std::string>>{
           {0, "0 \u2248 0.0 s of audio"}, {466, "466 \u2248 18.6 s of audio"}, {500, "500 \u2248 20.0 s of audio"}}) {
    EXPECT_NE(ChatterboxError::generationTooLong(1, max).description().find(seconds), std::string::npos) << max;
  }
  auto e = ChatterboxError::generationTooLong(351, 350);
  EXPECT_EQ(e.errorCase(), ChatterboxError::Case::generationTooLong);
  EXPECT_EQ(e.tokens(), 351);
  EXPECT_EQ(e.max(), 350);
  EXPECT_EQ(e.fullForm(), "generationTooLong(tokens: 351, max: 350)");
}

TEST(ChatterboxError, UnsupportedLanguageTextsDifferOnlyInTheCode) {
  std::string zh = ChatterboxError::unsupportedLanguage("zh").description();
  std::string xx = ChatterboxError::unsupportedLanguage("xx").description();
  EXPECT_EQ(zh.replace(zh.find("'zh'"), 4, "'xx'"), xx);
  EXPECT_EQ(ChatterboxError::unsupportedLanguage("xx").message(), "xx");
}

TEST(ChatterboxConstants, LanguageSets) {
  const auto& supported = ChatterboxConstants::supportedLanguages();
  EXPECT_EQ(supported.size(), 18u);
  EXPECT_TRUE(supported.count("en"));
  EXPECT_FALSE(supported.count("EN"));  // callers lower-case first
  EXPECT_FALSE(supported.count("zh"));
  EXPECT_EQ(ChatterboxConstants::unsupportedLanguages().size(), 5u);
  EXPECT_EQ(ChatterboxConstants::layerElements, 2097152);
}

}  // namespace chatterbox_error_test
}  // namespace
}  // namespace sonveil
