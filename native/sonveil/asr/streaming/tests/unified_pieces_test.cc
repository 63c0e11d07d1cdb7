#include <gtest/gtest.h>

#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/asr/streaming/unified_window_planning.h"

namespace sonveil {
namespace {
namespace unified_pieces_test {

using Plan = UnifiedStreamingWindower::WindowPlan;

TEST(UnifiedConfig, PresetsAndDerivedValues) {
  struct Row {
    UnifiedConfig config;
    int64_t chunk, right, latency;
    std::string suffix;
    int64_t window;
  };
  const Row rows[] = {{UnifiedConfig::latency2080ms(), 13, 13, 2080, "70_13_13", 122880},
                      {UnifiedConfig::latency1120ms(), 7, 7, 1120, "70_7_7", 107520},
                      {UnifiedConfig::latency320ms(), 2, 2, 320, "70_2_2", 94720},
                      {UnifiedConfig::latency640ms(), 7, 1, 640, "70_7_1", 99840}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.suffix);
    const UnifiedConfig& c = row.config;
    EXPECT_EQ(c.chunkFrames, row.chunk);
    EXPECT_EQ(c.rightFrames, row.right);
    EXPECT_EQ(c.latencyMs(), row.latency);
    EXPECT_EQ(c.contextSuffix(), row.suffix);
    EXPECT_EQ(c.windowSamples(), row.window);
    EXPECT_EQ(c.chunkSamples(), row.chunk * 1280);
    EXPECT_EQ(c.rightSamples(), row.right * 1280);
    EXPECT_EQ(std::tie(c.leftFrames, c.sampleRate, c.frameSamples, c.melFeatures, c.decoderLayers, c.decoderHidden,
                       c.blankIdx, c.maxSymbolsPerFrame),
              std::make_tuple(70, 16000, 1280, 128, 2, 640, 1024, 10));
  }
}

TEST(UnifiedConfig, EncoderPrecisionRawValues) {
  EXPECT_EQ(UnifiedEncoderPrecision::fromRawValue("fp16"), UnifiedEncoderPrecision(UnifiedEncoderPrecision::fp16));
  EXPECT_EQ(UnifiedEncoderPrecision::fromRawValue("int8"), UnifiedEncoderPrecision(UnifiedEncoderPrecision::int8));
  EXPECT_EQ(UnifiedEncoderPrecision::fromRawValue("FP16"), std::nullopt);
  EXPECT_EQ(UnifiedEncoderPrecision::fromRawValue(""), std::nullopt);
}

TEST(UnifiedConfig, FeatureProvidersAnswerOnlyTheirNames) {
  auto array = [] { return coreml::MLMultiArray::make({1}, coreml::DataType::Int32); };
  const auto mel = array(), length = array();
  const UnifiedEncoderFeatureProvider encoder(mel, length);
  EXPECT_EQ(encoder.featureNames(), (std::set<std::string>{"mel", "mel_length"}));
  EXPECT_EQ(encoder.featureValue("mel")->multiArrayValue(), mel);
  EXPECT_EQ(encoder.featureValue("mel_length")->multiArrayValue(), length);
  EXPECT_EQ(encoder.featureValue("encoder_step"), std::nullopt);

  const auto targets = array(), targetLength = array(), h = array(), c = array();
  const UnifiedDecoderFeatureProvider decoder(targets, targetLength, h, c);
  EXPECT_EQ(decoder.featureNames(), (std::set<std::string>{"targets", "target_length", "h_in", "c_in"}));
  EXPECT_EQ(decoder.featureValue("targets")->multiArrayValue(), targets);
  EXPECT_EQ(decoder.featureValue("target_length")->multiArrayValue(), targetLength);
  EXPECT_EQ(decoder.featureValue("h_in")->multiArrayValue(), h);
  EXPECT_EQ(decoder.featureValue("c_in")->multiArrayValue(), c);
  EXPECT_EQ(decoder.featureValue("mel"), std::nullopt);

  const UnifiedJointDecisionFeatureProvider joint(h, c);
  EXPECT_EQ(joint.featureNames(), (std::set<std::string>{"encoder_step", "decoder_step"}));
  EXPECT_EQ(joint.featureValue("encoder_step")->multiArrayValue(), h);
  EXPECT_EQ(joint.featureValue("decoder_step")->multiArrayValue(), c);
  EXPECT_EQ(joint.featureValue("h_in"), std::nullopt);
}

TEST(UnifiedWindowPlanning, BatchLayout) {
  const UnifiedBatchLayout layout{UnifiedConfig::latency2080ms()};
  EXPECT_EQ(layout.windowSamples(), 239360);
  EXPECT_EQ(layout.overlapSamples(), 32000);
  EXPECT_EQ(layout.strideSamples(), 207360);
  const std::pair<int64_t, std::vector<int64_t>> cases[] = {{0, {}},
                                                            {-5, {}},
                                                            {220000, {0}},
                                                            {239360, {0}},
                                                            {239361, {0, 207360}},
                                                            {500000, {0, 207360, 414720}}};
  for (const auto& [total, starts] : cases) EXPECT_EQ(layout.chunkStarts(total), starts) << total;
}

TEST(UnifiedWindowPlanning, StreamingWindowsOfThe2080msPreset) {
  UnifiedStreamingWindower windower{UnifiedConfig::latency2080ms()};
  // Not enough audio: nothing planned, nothing changed.
  EXPECT_EQ(windower.nextWindow(33279, false), std::nullopt);
  EXPECT_EQ(windower.consumedSamples, 0);

  EXPECT_EQ(windower.nextWindow(40000, false), (Plan{0, 33280, 0, 13}));
  EXPECT_EQ(windower.nextWindow(40000, false), std::nullopt);
  EXPECT_EQ(windower.consumedSamples, 33280);
  EXPECT_EQ(windower.nextWindow(49920, false), (Plan{0, 49920, 0, 13}));
  std::optional<Plan> plan;
  for (int i = 0; i < 5; ++i) plan = windower.nextWindow(133120, false);
  EXPECT_EQ(plan, (Plan{10240, 133120, 8, 13}));
  EXPECT_EQ(windower.nextWindow(133120, false), std::nullopt);
  EXPECT_EQ(windower.decodedFrames, 0);  // the engine's to advance
}

TEST(UnifiedWindowPlanning, FinalWindows) {
  const UnifiedConfig config = UnifiedConfig::latency2080ms();
  {
    SCOPED_TRACE("a final call at exactly the required end");
    UnifiedStreamingWindower windower{config};
    EXPECT_EQ(windower.nextWindow(33280, true), (Plan{0, 33280, 0, 0}));
    EXPECT_TRUE(windower.finalFlushEmitted);
    EXPECT_EQ(windower.nextWindow(33280, true), std::nullopt);
    EXPECT_EQ(windower.nextWindow(90000, true), std::nullopt);
  }
  {
    SCOPED_TRACE("a final call after everything was consumed");
    UnifiedStreamingWindower windower{config};
    EXPECT_EQ(windower.nextWindow(33280, false), (Plan{0, 33280, 0, 13}));
    EXPECT_EQ(windower.nextWindow(33280, true), (Plan{0, 33280, 0, 0}));
    EXPECT_EQ(windower.nextWindow(33280, true), std::nullopt);
  }
  {
    SCOPED_TRACE("a short final call");
    UnifiedStreamingWindower windower{config};
    EXPECT_EQ(windower.nextWindow(10000, true), (Plan{0, 10000, 0, 0}));
    EXPECT_EQ(windower.nextWindow(10000, true), std::nullopt);
  }
  {
    SCOPED_TRACE("a final call with more than one chunk: ordinary windows until the end");
    UnifiedStreamingWindower windower{config};
    EXPECT_EQ(windower.nextWindow(60000, true), (Plan{0, 33280, 0, 13}));
    EXPECT_EQ(windower.nextWindow(60000, true), (Plan{0, 49920, 0, 13}));
    EXPECT_EQ(windower.nextWindow(60000, true), (Plan{0, 60000, 0, 0}));
    EXPECT_EQ(windower.nextWindow(60000, true), std::nullopt);
  }
  {
    SCOPED_TRACE("nothing to flush");
    UnifiedStreamingWindower windower{config};
    EXPECT_EQ(windower.nextWindow(0, true), std::nullopt);
    EXPECT_FALSE(windower.finalFlushEmitted);
  }
}

}  // namespace unified_pieces_test
}  // namespace
}  // namespace sonveil
