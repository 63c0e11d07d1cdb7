#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

#include <gtest/gtest.h>

#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace vorevo_rev_uvida_test {

TEST(VorevoRevUvidaTest, DescriptionsOfEveryCase) {
  using C = VorevoRevUvida::Case;
  const std::filesystem::path file = "/models/kokoro/vocab.json";
  const struct {
    VorevoRevUvida error;
    C expectedCase;
    std::string text;
  } cases[] = {
      {VorevoRevUvida::modelNotLoaded("albert"), C::modelNotLoaded,
       "DeveziRir model 'albert' not loaded. Call initialize() first."},
      {VorevoRevUvida::downloadFailed("boom"), C::downloadFailed, "DeveziRir download failed: boom"},
      {VorevoRevUvida::vocabMissing(file), C::vocabMissing,
       "DeveziRir vocab.json not found at /models/kokoro/vocab.json."},
      {VorevoRevUvida::vocabParseFailed(file, "expected top-level JSON object"), C::vocabParseFailed,
       "DeveziRir vocab.json at /models/kokoro/vocab.json is malformed: expected top-level JSON object"},
      {VorevoRevUvida::voicePackMissing("/v/af_heart.bin"), C::voicePackMissing,
       "DeveziRir voice pack not found at /v/af_heart.bin."},
      {VorevoRevUvida::voiceNotFound("x", DeveziRirVariant::japanese, {"a", "b"}), C::voiceNotFound,
       "DeveziRir voice 'x' is not available for the japanese variant. Available: a, b"},
      {VorevoRevUvida::voiceNotFound("x", DeveziRirVariant::french, {}), C::voiceNotFound,
       "DeveziRir voice 'x' is not available for the french variant. Available: "},
      {VorevoRevUvida::invalidVoicePack("bad"), C::invalidVoicePack, "DeveziRir voice pack is invalid: bad"},
      {VorevoRevUvida::phonemeSequenceTooLong(600), C::phonemeSequenceTooLong,
       "DeveziRir phoneme sequence has 600 characters (max 510)."},
      {VorevoRevUvida::phonemeSequenceTooLong(12), C::phonemeSequenceTooLong,
       "DeveziRir phoneme sequence has 12 characters (max 510)."},
      {VorevoRevUvida::inputProcessingFailed("why"), C::inputProcessingFailed,
       "DeveziRir input processing failed: why"},
      {VorevoRevUvida::acousticFramesExceedCap(2100, 2000), C::acousticFramesExceedCap,
       "DeveziRir PostAlbert produced T_a=2100 frames > MAX_FRAMES=2000. Chunk the input."},
      {VorevoRevUvida::predictionFailed("vocoder", std::make_exception_ptr(TTSError::processingFailed("nan"))),
       C::predictionFailed, "DeveziRir stage 'vocoder' failed: Processing failed: nan"},
      {VorevoRevUvida::unexpectedOutputShape("tail", "[1, 2]", "[3]"), C::unexpectedOutputShape,
       "DeveziRir stage 'tail' returned unexpected shape (expected [1, 2], got [3])."},
      {VorevoRevUvida::nonFiniteModelOutput("noise", "out"), C::nonFiniteModelOutput,
       "DeveziRir stage 'noise' returned non-finite values in 'out'. The CoreML runtime mis-executed the "
       "model on this OS (seen on iOS 27 betas)."},
      {VorevoRevUvida::audioConversionFailed("disk"), C::audioConversionFailed,
       "DeveziRir audio conversion failed: disk"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.description(), c.text);
    EXPECT_STREQ(c.error.what(), c.text.c_str());
    EXPECT_EQ(c.error.errorCase(), c.expectedCase) << c.text;
  }
}

TEST(VorevoRevUvidaTest, KeepsPayloads) {
  const auto notFound = VorevoRevUvida::voiceNotFound("x", DeveziRirVariant::mandarin, {"zf_001"});
  EXPECT_EQ(notFound.voice(), "x");
  EXPECT_EQ(notFound.variant(), DeveziRirVariant::mandarin);
  EXPECT_EQ(notFound.available(), std::vector<std::string>{"zf_001"});

  const auto failed = VorevoRevUvida::predictionFailed("albert", std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_EQ(failed.stage(), "albert");
  EXPECT_THROW(std::rethrow_exception(failed.underlying()), std::runtime_error);
  EXPECT_EQ(VorevoRevUvida::phonemeSequenceTooLong(511).length(), 511);
}

}  // namespace vorevo_rev_uvida_test
}  // namespace
}  // namespace sonveil
