#include <gtest/gtest.h>

#include "sonveil/tts/styletts2/styletts2_error.h"

namespace sonveil {
namespace {
namespace styletts2_error_test {

TEST(StyleTTS2ErrorTest, Descriptions) {
  struct Case {
    StyleTTS2Error error;
    std::string description;
  };
  const std::vector<Case> cases = {
      {StyleTTS2Error::modelFileNotFound("bert_fp16.mlmodelc"), "StyleTTS2 model file not found: bert_fp16.mlmodelc"},
      {StyleTTS2Error::corruptedModel("a.mlmodelc", "bad"), "StyleTTS2 model appears corrupted: a.mlmodelc (bad)"},
      {StyleTTS2Error::downloadFailed("offline"), "StyleTTS2 download failed: offline"},
      {StyleTTS2Error::unsupportedReferenceAudio("x"), "StyleTTS2 reference audio could not be loaded: x"},
      {StyleTTS2Error::textTooLong(300, 256), "Text produced 300 tokens; StyleTTS2 max bucket holds 256."},
      {StyleTTS2Error::noBucketAvailable(301), "No StyleTTS2 token-axis bucket fits 301 tokens (max bucket = 256)."},
      {StyleTTS2Error::phonemizationFailed("d"), "StyleTTS2 phonemization failed: d"},
      {StyleTTS2Error::inferenceFailed("bert", "boom"), "StyleTTS2 bert inference failed: boom"},
      {StyleTTS2Error::invalidTensorShape("bert.d_en", "[1, C, 64]", "[1, 64]"),
       "StyleTTS2 bert.d_en tensor shape mismatch: expected [1, C, 64], got [1, 64]"},
      {StyleTTS2Error::notInitialized(), "StyleTTS2 manager has not been initialized. Call initialize() first."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.description(), c.description);
    EXPECT_EQ(c.error.errorDescription(), c.description);
  }
  EXPECT_EQ(StyleTTS2Error::noBucketAvailable(301).tokenCount(), 301);
  EXPECT_EQ(StyleTTS2Error::noBucketAvailable(301).fullForm(), "noBucketAvailable(tokenCount: 301)");
}

}  // namespace styletts2_error_test
}  // namespace
}  // namespace sonveil
