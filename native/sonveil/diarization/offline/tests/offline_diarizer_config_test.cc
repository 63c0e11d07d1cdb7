#include "sonveil/diarization/offline/offline_diarizer_config.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "sonveil/diarization/offline/offline_diarization_error.h"

namespace sonveil {
namespace {
namespace offline_diarizer_config_test {

using Config = OfflineDiarizerConfig;
using Case = OfflineDiarizationError::Case;

TEST(OfflineDiarizerConfigTest, DefaultsValidateAndDeriveWindowSizes) {
  Config c = Config::defaults();
  EXPECT_NO_THROW(c.validate());
  EXPECT_EQ(c.samplesPerWindow(), 160000);
  EXPECT_EQ(c.samplesPerStep(), 32000);
  EXPECT_EQ(c.clusteringThreshold(), 0.6);
  EXPECT_EQ(c.embeddingBatchSize(), 32);
  EXPECT_FALSE(c.zeroVoteReembed.enabled);
  EXPECT_EQ(c.zeroVoteReembed.minDurationSeconds, 0.4);
  EXPECT_FALSE(c.embeddingExportPath().has_value());
  EXPECT_EQ(c.embeddingSkipStrategy().kind, Config::EmbeddingSkipStrategy::Kind::none);
}

TEST(OfflineDiarizerConfigTest, TinyStepRatioStillStepsOneSample) {
  Config c = Config::defaults();
  c.setSegmentationStepRatio(0.00001);
  EXPECT_EQ(c.samplesPerStep(), 1);
  c.setSegmentationStepRatio(1e-9);
  EXPECT_EQ(c.samplesPerStep(), 1);
}

struct ValidationCase {
  const char* name;
  std::function<void(Config&)> change;
  Case expectedCase;  // ignored when text is empty
  const char* text;   // empty: must pass
};

TEST(OfflineDiarizerConfigTest, ValidationTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<ValidationCase> cases = {
      {"threshold 2.0", [](Config& c) { c.clustering.threshold = 2.0; }, Case::invalidConfiguration, ""},
      {"threshold 0", [](Config& c) { c.clustering.threshold = 0.0; }, Case::invalidConfiguration,
       "clustering.threshold must be within (0, 2], got 0.0"},
      {"threshold 2.5", [](Config& c) { c.clustering.threshold = 2.5; }, Case::invalidConfiguration,
       "clustering.threshold must be within (0, 2], got 2.5"},
      {"threshold NaN", [nan](Config& c) { c.clustering.threshold = nan; }, Case::invalidConfiguration,
       "clustering.threshold must be within (0, 2], got nan"},
      {"Fa 0", [](Config& c) { c.setFa(0); }, Case::invalidConfiguration,
       "clustering warm-start Fa/Fb must be positive (Fa=0.0, Fb=0.8)"},
      {"window 0", [](Config& c) { c.setWindowDuration(0); }, Case::invalidConfiguration,
       "segmentation.windowDurationSeconds must be positive, got 0.0"},
      {"sample rate 0", [](Config& c) { c.setSampleRate(0); }, Case::invalidConfiguration,
       "sampleRate must be positive"},
      {"step 1.0", [](Config& c) { c.setSegmentationStepRatio(1.0); }, Case::invalidConfiguration, ""},
      {"step 0", [](Config& c) { c.setSegmentationStepRatio(0.0); }, Case::invalidConfiguration,
       "segmentation.stepRatio must be within (0, 1], got 0.0"},
      {"batch 0", [](Config& c) { c.setEmbeddingBatchSize(0); }, Case::invalidBatchSize,
       "embeddingBatchSize must be > 0"},
      {"batch 33", [](Config& c) { c.setEmbeddingBatchSize(33); }, Case::invalidBatchSize,
       "embeddingBatchSize must be <= 32 to fit PLDA batch limits"},
      {"iterations 0", [](Config& c) { c.setMaxVBxIterations(0); }, Case::invalidConfiguration,
       "maxVBxIterations must be > 0, got 0"},
      {"tolerance 0", [](Config& c) { c.setConvergenceTolerance(0); }, Case::invalidConfiguration,
       "convergenceTolerance must be positive"},
      {"min segment -1", [](Config& c) { c.setMinSegmentDuration(-1); }, Case::invalidConfiguration,
       "embedding.minSegmentDuration must be >= 0"},
      {"min gap -1", [](Config& c) { c.setMinGapDuration(-1); }, Case::invalidConfiguration,
       "minGapDuration must be >= 0"},
      {"reembed -0.5", [](Config& c) { c.zeroVoteReembed.minDurationSeconds = -0.5; },
       Case::invalidConfiguration, "zeroVoteReembed.minDurationSeconds must be >= 0, got -0.5"},
      {"min on -1", [](Config& c) { c.setSegmentationMinDurationOn(-1); }, Case::invalidConfiguration,
       "segmentation.minDurationOn must be >= 0"},
      {"min off -1", [](Config& c) { c.setSegmentationMinDurationOff(-1); }, Case::invalidConfiguration,
       "segmentation.minDurationOff must be >= 0"},
      {"onset 1.5", [](Config& c) { c.setSpeechOnsetThreshold(1.5f); }, Case::invalidConfiguration,
       "speechOnsetThreshold must be within [0, 1], got 1.5"},
      {"offset above onset", [](Config& c) { c.setSpeechOffsetThreshold(0.6f); },
       Case::invalidConfiguration,
       "speechOffsetThreshold must be within [0, speechOnsetThreshold], got 0.6"},
      {"first failure wins",
       [](Config& c) {
         c.clustering.threshold = 3;
         c.setEmbeddingBatchSize(0);
       },
       Case::invalidConfiguration, "clustering.threshold must be within (0, 2], got 3.0"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Config c = Config::defaults();
    tc.change(c);
    if (std::string(tc.text).empty()) {
      EXPECT_NO_THROW(c.validate());
      continue;
    }
    try {
      c.validate();
      ADD_FAILURE() << "validate() passed";
    } catch (const OfflineDiarizationError& e) {
      EXPECT_EQ(e.errorCase(), tc.expectedCase);
      EXPECT_EQ(e.payload(), tc.text);
      const std::string prefix = tc.expectedCase == Case::invalidBatchSize
                                     ? "Invalid batch size: "
                                     : "Invalid configuration: ";
      EXPECT_EQ(e.description(), prefix + tc.text);
    }
  }
}

TEST(OfflineDiarizerConfigTest, WithSpeakersReplacesTheOtherForm) {
  Config base = Config::defaults().withSpeakers(3);
  Config ranged = base.withSpeakers(2, 4);
  EXPECT_EQ(ranged.clustering.minSpeakers, 2);
  EXPECT_EQ(ranged.clustering.maxSpeakers, 4);
  EXPECT_FALSE(ranged.clustering.numSpeakers.has_value());
  Config exact = ranged.withSpeakers(3);
  EXPECT_EQ(exact.clustering.numSpeakers, 3);
  EXPECT_FALSE(exact.clustering.minSpeakers.has_value());
  EXPECT_FALSE(exact.clustering.maxSpeakers.has_value());
}

TEST(OfflineDiarizerConfigTest, FlatConstructorSetsNamedFieldsOnly) {
  Config::Flat flat;
  flat.clusteringThreshold = 0.7;
  flat.embeddingBatchSize = 8;
  flat.embeddingExportPath = "/tmp/e.json";
  flat.embeddingSkipStrategy = Config::EmbeddingSkipStrategy::maskSimilarity(0.9f);
  Config c = Config::fromFlat(flat);
  EXPECT_EQ(c.clustering.threshold, 0.7);
  EXPECT_EQ(c.embedding.batchSize, 8);
  EXPECT_EQ(c.exportSettings.embeddingsPath, "/tmp/e.json");
  EXPECT_EQ(c.embedding.skipStrategy.threshold, 0.9f);
  EXPECT_TRUE(c.clustering.constrainedAssignment);
  EXPECT_FALSE(c.exposeChunkEmbeddings);
}

TEST(OfflineDiarizationErrorTest, DescriptionsAndFullForms) {
  EXPECT_EQ(OfflineDiarizationError::modelNotLoaded("FBank").description(),
            "Model not loaded: FBank");
  EXPECT_EQ(OfflineDiarizationError::modelNotLoaded("FBank").fullForm(),
            "modelNotLoaded(\"FBank\")");
  EXPECT_EQ(OfflineDiarizationError::exportFailed("x").description(),
            "Failed to export data: x");
  EXPECT_EQ(OfflineDiarizationError::processingFailed("x").description(), "Processing failed: x");
  EXPECT_EQ(OfflineDiarizationError::noSpeechDetected().description(),
            "No speech detected in audio");
  EXPECT_EQ(OfflineDiarizationError::noSpeechDetected().fullForm(), "noSpeechDetected");
}

}  // namespace offline_diarizer_config_test
}  // namespace
}  // namespace sonveil
