#include "sonveil/tts/moravin/moravin_symbols.h"

#include <gtest/gtest.h>

#include "sonveil/tts/common/paired_gaussian_source.h"
#include "sonveil/tts/moravin/moravin_constants.h"
#include "sonveil/tts/moravin/moravin_error.h"

namespace sonveil {
namespace {
namespace moravin_symbols_test {

using Ids = std::vector<int32_t>;

TEST(MoravinSymbolsTest, SequenceAndIntersperse) {
  EXPECT_EQ(MoravinSymbols::symbols().size(), 178u);
  EXPECT_EQ(MoravinSymbols::symbols()[0], U'_');
  EXPECT_EQ(MoravinSymbols::symbols()[177], U'\u1D7B');
  struct Case {
    const char* text;
    Ids ids;
  };
  const std::vector<Case> cases = {
      {"'", {176}},                        // the later of the two apostrophes
      {"0123\u0416\u044B", {}},            // digits and Cyrillic
      {"e\u0329", {47, 175}},              // two scalars, two ids
      {"\u00E9", {}},                      // precomposed letter outside the table
      {"_h\u0259 ", {0, 50, 83, 16}},
  };
  for (const auto& c : cases) EXPECT_EQ(MoravinSymbols::sequence(c.text), c.ids) << c.text;
  EXPECT_EQ(MoravinSymbols::intersperse({}), (Ids{0}));
  EXPECT_EQ(MoravinSymbols::intersperse({5, 6, 7}), (Ids{0, 5, 0, 6, 0, 7, 0}));
}

TEST(MoravinSymbolsTest, ConstantsVariantsAndErrors) {
  EXPECT_EQ(MoravinConstants::interChannels(MoravinVariant::nano), 128);
  EXPECT_EQ(MoravinConstants::interChannels(MoravinVariant::micro), 192);
  EXPECT_EQ(MoravinConstants::maxFrames, MoravinConstants::frameBuckets().back());
  EXPECT_EQ(MoravinVariants::allCases[0], MoravinVariant::micro);
  EXPECT_EQ(MoravinVariants::fromRawValue("nano"), MoravinVariant::nano);
  EXPECT_EQ(MoravinVariants::fromRawValue("Nano"), std::nullopt);
  EXPECT_EQ(MoravinVariants::subdirectory(MoravinVariant::micro), "micro");

  struct Case {
    MoravinError error;
    std::string text;
  };
  const std::vector<Case> cases = {
      {MoravinError::durationOverflow(2100, 2048),
       "Predicted duration 2100 frames exceeds the largest bucket (2048); shorten the input chunk."},
      {MoravinError::downloadFailed("x"), "Moravin model download failed: x"},
      {MoravinError::modelFileNotFound("encoder.mlmodelc"), "Moravin model file not found: encoder.mlmodelc"},
      {MoravinError::corruptedModel("a", "b"), "Moravin model a failed to load: b"},
      {MoravinError::phonemizationFailed("p"), "Moravin phonemization failed: p"},
      {MoravinError::inputProcessingFailed("i"), "Moravin input processing failed: i"},
      {MoravinError::predictionFailed("q"), "Moravin CoreML prediction failed: q"},
      {MoravinError::notInitialized(), "Moravin backend is not initialized; call initialize() first."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
}

TEST(PairedGaussianSourceTest, PairsFromTheSeed) {
  PairedGaussianSource source(7);
  const float expected[] = {1.364992278f, 0.144521289f, -0.396523886f, -0.227596322f};
  for (float e : expected) EXPECT_NEAR(source.next(), e, 2e-6f);
  EXPECT_EQ(source.state(), 0x78DDE6E5FD29F05BULL);

  PairedGaussianSource zero(0), replacement(0x9E3779B97F4A7C15ULL);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(zero.next(), replacement.next());

  PairedGaussianSource wide(99);
  double sum = 0, squares = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = wide.next();
    sum += v;
    squares += double(v) * v;
  }
  EXPECT_NEAR(sum / 20000, 0.0, 0.03);
  EXPECT_NEAR(squares / 20000, 1.0, 0.05);
}

TEST(MoravinSymbolsTest, FrameBucketsAreTheCatalogueOnes) {
  EXPECT_EQ(MoravinConstants::frameBuckets(), (std::vector<int>{256, 384, 512, 640, 768, 896, 1024, 2048}));
}

}  // namespace moravin_symbols_test
}  // namespace
}  // namespace sonveil
