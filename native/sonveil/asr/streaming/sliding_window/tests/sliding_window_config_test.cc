#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_config.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_error.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_transcription_update.h"

namespace sonveil {
namespace {

using Config = SlidingWindowAsrConfig;

std::string validationMessage(const Config& config) {
  try {
    config.validate();
  } catch (const SlidingWindowAsrError& error) {
    EXPECT_EQ(error.errorCase(), SlidingWindowAsrError::Case::invalidConfiguration);
    return error.description();
  }
  return "";
}

TEST(SlidingWindowConfig, PresetsFillTheRecognizerInput) {
  for (const Config& preset : {Config::defaultConfig(), Config::streaming()}) {
    EXPECT_EQ(preset.windowSamples(), 240000);
    EXPECT_EQ(validationMessage(preset), "");
    EXPECT_EQ(preset.chunkSeconds, 11.0);
    EXPECT_FALSE(preset.tdtConfig);
    EXPECT_FALSE(preset.language);
  }
  EXPECT_EQ(Config::defaultConfig().confirmationThreshold, 0.85);
  EXPECT_EQ(Config::streaming().confirmationThreshold, 0.80);
  EXPECT_EQ(Config::streaming().hypothesisChunkSeconds, 1.0);
}

TEST(SlidingWindowConfig, ValidationNamesTheOversizedWindow) {
  EXPECT_EQ(validationMessage(Config(12.0, 1.0, 2.0, 2.0, 10.0, 0.85)),
            "Invalid configuration: leftContextSeconds + chunkSeconds + rightContextSeconds = 16.0s (256000 samples) "
            "exceeds the model's maximum input of 15.0s (240000 samples at 16 kHz)");
  // Sizes that cannot make a window at all.
  for (double chunk : {0.0, 0.00001, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(chunk);
    EXPECT_NE(validationMessage(Config(chunk, 1.0, 0.0, 0.0, 10.0, 0.85)), "");
  }
  EXPECT_NE(validationMessage(Config(1.0, 1.0, 1e300, 0.0, 10.0, 0.85)), "");
}

TEST(SlidingWindowConfig, CustomAndApplying) {
  struct Case {
    double chunk;
    double hypothesis;
  };
  for (const Case c : {Case{1.0, 0.5}, Case{4.0, 1.0}, Case{std::nan(""), 1.0}}) {
    SCOPED_TRACE(c.chunk);
    const Config custom = Config::custom(c.chunk, 0.9);
    EXPECT_EQ(custom.hypothesisChunkSeconds, c.hypothesis);
    EXPECT_EQ(custom.leftContextSeconds, 2.0);
    EXPECT_EQ(custom.rightContextSeconds, 2.0);
    EXPECT_EQ(custom.minContextForConfirmation, 10.0);
    EXPECT_EQ(custom.confirmationThreshold, 0.9);
    const Config constructed(0.9, c.chunk);
    EXPECT_EQ(constructed.hypothesisChunkSeconds, c.hypothesis);
    EXPECT_EQ(constructed.confirmationThreshold, 0.9);
  }

  TdtConfig decoding;
  decoding.maxSymbolsPerStep = 3;
  const Config withLanguage = Config::defaultConfig().applying(std::optional<Language>(Language::french));
  const Config both = withLanguage.applying(decoding);
  EXPECT_EQ(both.language, std::optional<Language>(Language::french));
  EXPECT_EQ(both.tdtConfig->maxSymbolsPerStep, 3);
  EXPECT_EQ(both.confirmationThreshold, 0.85);
  EXPECT_FALSE(both.applying(std::optional<Language>()).language);

  const ASRConfig recognizer = both.asrConfig();
  EXPECT_EQ(recognizer.tdtConfig.maxSymbolsPerStep, 3);
  EXPECT_EQ(recognizer.streamingThreshold, 480000);
  EXPECT_EQ(recognizer.parallelChunkConcurrency, 4);
  EXPECT_EQ(Config::defaultConfig().asrConfig().tdtConfig.blankId, TdtConfig::defaultConfig().blankId);
}

TEST(SlidingWindowConfig, EachProductIsTruncatedOnItsOwn) {
  // Each side a little short of a whole sample: together they would make one more.
  const double almost = 0.9 / 16000;
  EXPECT_EQ(Config(1.0 + almost, 1.0, almost, almost, 10.0, 0.85).windowSamples(), 16000);
  EXPECT_EQ(Config(1.0, 1.0, 0.5, 0.25, 10.0, 0.85).windowSamples(), 28000);
}

TEST(SlidingWindowTypes, UpdateTokensAndErrorTexts) {
  SlidingWindowTranscriptionUpdate update{.text = "hi", .tokenIds = {1, 2}};
  EXPECT_TRUE(update.tokens().empty());
  update.tokenTimings = {{" hi", 1, 0, 0.08, 0.9f}, {"!", 2, 0.08, 0.16, 0.9f}};
  EXPECT_EQ(update.tokens(), (std::vector<std::string>{" hi", "!"}));

  const auto underlying = std::make_exception_ptr(std::runtime_error("boom"));
  using E = SlidingWindowAsrError;
  EXPECT_EQ(E::streamAlreadyExists(AudioSource::system).description(), "A stream already exists for source: system");
  EXPECT_EQ(E::audioBufferProcessingFailed(underlying).description(), "Audio buffer processing failed: boom");
  EXPECT_EQ(E::audioConversionFailed(underlying).description(), "Audio conversion failed: boom");
  EXPECT_EQ(E::modelProcessingFailed(underlying).description(), "Model processing failed: boom");
  EXPECT_EQ(E::modelsNotLoaded().description(), "ASR models have not been loaded");
  EXPECT_EQ(E::bufferOverflow().description(), "Audio buffer overflow occurred");
  EXPECT_EQ(E::modelProcessingFailed(underlying).underlying(), underlying);
}

}  // namespace
}  // namespace sonveil
