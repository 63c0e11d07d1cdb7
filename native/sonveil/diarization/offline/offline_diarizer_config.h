#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sonveil {

// Every setting of whole-recording speaker diarization. `defaults()` is the preset the
// recorder uses; `validate()` throws OfflineDiarizationError with the exact failure text.
struct OfflineDiarizerConfig {
  struct Segmentation {
    double windowDurationSeconds;
    int64_t sampleRate;
    double minDurationOn;
    double minDurationOff;
    double stepRatio;
    float speechOnsetThreshold;
    float speechOffsetThreshold;

    static Segmentation community() { return {10.0, 16000, 0.0, 0.0, 0.2, 0.5f, 0.5f}; }
  };

  // Tagged union: maskSimilarity(threshold) or none.
  struct EmbeddingSkipStrategy {
    enum class Kind { maskSimilarity, none };
    Kind kind = Kind::none;
    float threshold = 0;  // meaningful for maskSimilarity only

    static EmbeddingSkipStrategy maskSimilarity(float threshold) {
      return {Kind::maskSimilarity, threshold};
    }
    static EmbeddingSkipStrategy none() { return {Kind::none, 0}; }
  };

  struct Embedding {
    int64_t batchSize;
    bool excludeOverlap;
    double minSegmentDurationSeconds;
    EmbeddingSkipStrategy skipStrategy;

    static Embedding community() { return {32, true, 1.0, EmbeddingSkipStrategy::none()}; }
  };

  struct Clustering {
    double threshold;
    double warmStartFa;
    double warmStartFb;
    std::optional<int64_t> minSpeakers;
    std::optional<int64_t> maxSpeakers;
    std::optional<int64_t> numSpeakers;
    bool constrainedAssignment;

    static Clustering community() {
      return {0.6, 0.07, 0.8, std::nullopt, std::nullopt, std::nullopt, true};
    }
  };

  struct VBx {
    int64_t maxIterations;
    double convergenceTolerance;

    static VBx community() { return {20, 0.0001}; }
  };

  struct PostProcessing {
    double minGapDurationSeconds;
    bool exclusiveSegments;

    static PostProcessing community() { return {0.1, true}; }
  };

  struct ZeroVoteReembed {
    bool enabled;
    double minDurationSeconds;

    static ZeroVoteReembed disabled() { return {false, 0.4}; }
  };

  struct Export {
    std::optional<std::string> embeddingsPath;

    static Export none() { return {std::nullopt}; }
  };

  // Arguments of the flat constructor; each names one nested field (see the accessors).
  // Fields start at the community values.
  struct Flat {
    double clusteringThreshold = 0.6;
    double Fa = 0.07;
    double Fb = 0.8;
    double windowDuration = 10.0;
    int64_t sampleRate = 16000;
    double segmentationStepRatio = 0.2;
    int64_t embeddingBatchSize = 32;
    bool embeddingExcludeOverlap = true;
    EmbeddingSkipStrategy embeddingSkipStrategy = EmbeddingSkipStrategy::none();
    double minSegmentDuration = 1.0;
    double minGapDuration = 0.1;
    bool exclusiveSegments = true;
    float speechOnsetThreshold = 0.5f;
    float speechOffsetThreshold = 0.5f;
    double segmentationMinDurationOn = 0.0;
    double segmentationMinDurationOff = 0.0;
    int64_t maxVBxIterations = 20;
    double convergenceTolerance = 0.0001;
    std::optional<std::string> embeddingExportPath;
  };

  Segmentation segmentation = Segmentation::community();
  Embedding embedding = Embedding::community();
  Clustering clustering = Clustering::community();
  VBx vbx = VBx::community();
  PostProcessing postProcessing = PostProcessing::community();
  ZeroVoteReembed zeroVoteReembed = ZeroVoteReembed::disabled();
  Export exportSettings = Export::none();  // `export` is a C++ keyword
  bool exposeChunkEmbeddings = false;

  // The seven presets and exposeChunkEmbeddings false; a fresh value on every call.
  static OfflineDiarizerConfig defaults() { return {}; }

  // Speaker counts absent, constrainedAssignment true, re-embedding disabled, no chunk
  // embeddings exposed; everything else from `flat`.
  static OfflineDiarizerConfig fromFlat(const Flat& flat);

  // Flat accessors.
  double clusteringThreshold() const { return clustering.threshold; }
  void setClusteringThreshold(double v) { clustering.threshold = v; }
  double Fa() const { return clustering.warmStartFa; }
  void setFa(double v) { clustering.warmStartFa = v; }
  double Fb() const { return clustering.warmStartFb; }
  void setFb(double v) { clustering.warmStartFb = v; }
  double windowDuration() const { return segmentation.windowDurationSeconds; }
  void setWindowDuration(double v) { segmentation.windowDurationSeconds = v; }
  int64_t sampleRate() const { return segmentation.sampleRate; }
  void setSampleRate(int64_t v) { segmentation.sampleRate = v; }
  double segmentationStepRatio() const { return segmentation.stepRatio; }
  void setSegmentationStepRatio(double v) { segmentation.stepRatio = v; }
  double segmentationMinDurationOn() const { return segmentation.minDurationOn; }
  void setSegmentationMinDurationOn(double v) { segmentation.minDurationOn = v; }
  double segmentationMinDurationOff() const { return segmentation.minDurationOff; }
  void setSegmentationMinDurationOff(double v) { segmentation.minDurationOff = v; }
  float speechOnsetThreshold() const { return segmentation.speechOnsetThreshold; }
  void setSpeechOnsetThreshold(float v) { segmentation.speechOnsetThreshold = v; }
  float speechOffsetThreshold() const { return segmentation.speechOffsetThreshold; }
  void setSpeechOffsetThreshold(float v) { segmentation.speechOffsetThreshold = v; }
  int64_t embeddingBatchSize() const { return embedding.batchSize; }
  void setEmbeddingBatchSize(int64_t v) { embedding.batchSize = v; }
  bool embeddingExcludeOverlap() const { return embedding.excludeOverlap; }
  void setEmbeddingExcludeOverlap(bool v) { embedding.excludeOverlap = v; }
  EmbeddingSkipStrategy embeddingSkipStrategy() const { return embedding.skipStrategy; }
  void setEmbeddingSkipStrategy(EmbeddingSkipStrategy v) { embedding.skipStrategy = v; }
  double minSegmentDuration() const { return embedding.minSegmentDurationSeconds; }
  void setMinSegmentDuration(double v) { embedding.minSegmentDurationSeconds = v; }
  int64_t maxVBxIterations() const { return vbx.maxIterations; }
  void setMaxVBxIterations(int64_t v) { vbx.maxIterations = v; }
  double convergenceTolerance() const { return vbx.convergenceTolerance; }
  void setConvergenceTolerance(double v) { vbx.convergenceTolerance = v; }
  double minGapDuration() const { return postProcessing.minGapDurationSeconds; }
  void setMinGapDuration(double v) { postProcessing.minGapDurationSeconds = v; }
  bool exclusiveSegments() const { return postProcessing.exclusiveSegments; }
  void setExclusiveSegments(bool v) { postProcessing.exclusiveSegments = v; }
  const std::optional<std::string>& embeddingExportPath() const {
    return exportSettings.embeddingsPath;
  }
  void setEmbeddingExportPath(std::optional<std::string> v) {
    exportSettings.embeddingsPath = std::move(v);
  }

  // windowDurationSeconds × sampleRate truncated; an unrepresentable product aborts.
  int64_t samplesPerWindow() const;
  // stepRatio × samplesPerWindow truncated, at least 1.
  int64_t samplesPerStep() const;

  void validate() const;

  OfflineDiarizerConfig withSpeakers(std::optional<int64_t> min, std::optional<int64_t> max) const;
  OfflineDiarizerConfig withSpeakers(int64_t exactly) const;
};

}  // namespace sonveil
