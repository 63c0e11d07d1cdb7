#include "sonveil/diarization/offline/offline_segmentation_processor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/profiling_line.h"
#include "sonveil/diarization/offline/vdsp_operations.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

constexpr int kSlots = 3;
constexpr int kPowersetRows = 8;
constexpr int64_t kMaxBatch = 32;
constexpr std::array<float, 9> kWinThresholds = {0.5f,  0.7f,  0.8f,   0.9f,  0.95f,
                                                 0.98f, 0.99f, 0.995f, 0.999f};

// Output values in row-major logical order; dense Float32 storage is read in place.
struct OutputValues {
  const float* data = nullptr;
  std::vector<float> converted;
};

OutputValues readValues(const coreml::MLMultiArray& array) {
  OutputValues values;
  if (array.dataType() == coreml::DataType::Float32 && array.isContiguous()) {
    values.data = array.data<float>();
  } else {
    values.converted = array.toFloatVector();
    values.data = values.converted.data();
  }
  return values;
}

struct Diagnostics {
  std::array<double, kPowersetRows> classProbabilitySum{};
  std::array<int64_t, kPowersetRows> classCount{};
  int64_t speechFrames = 0;
  double winSum = 0;
  float winMin = 1.0f;
  float winMax = 0.0f;
  double emptySum = 0;
  std::array<int64_t, kWinThresholds.size()> thresholdCounts{};
  int64_t maskFrames = 0;
};

// Window start positions of the next batch: up to kMaxBatch windows from `nextStart` on.
std::vector<int64_t> segmentationBatchStarts(int64_t nextStart, int64_t total, int64_t step) {
  std::vector<int64_t> starts;
  for (int64_t s = nextStart; s < total && static_cast<int64_t>(starts.size()) < kMaxBatch;
       s += step) {
    starts.push_back(s);
  }
  return starts;
}

// Reads windows from the source, keeping the overlap of consecutive windows.
class SegmentationWindowReader {
 public:
  SegmentationWindowReader(const AudioSampleSource& source, int64_t total, int64_t S,
                           int64_t step)
      : source_(source), total_(total), S_(S), step_(step), window_(static_cast<size_t>(S), 0.0f) {}

  // The pooled layout pads each window's row to a multiple of 16 samples, so windows go at
  // the row stride, not at i × S.
  void fillBatch(const std::vector<int64_t>& starts, float* batchData, int64_t rowStride) {
    const int64_t N = static_cast<int64_t>(starts.size());
    for (int64_t i = 0; i < N; ++i) {
      readWindow(starts[i]);
      std::memcpy(batchData + i * rowStride, window_.data(), sizeof(float) * S_);
    }
  }

 private:
  void readWindow(int64_t s) {
    if (step_ < S_ && !firstWindow_ && s == previousStart_ + step_) {
      // Consecutive overlapping window: keep the overlap, read only the new samples.
      const int64_t overlap = S_ - step_;
      std::memmove(window_.data(), window_.data() + step_, sizeof(float) * overlap);
      const int64_t r = std::max<int64_t>(0, std::min(total_ - (s + overlap), step_));
      if (r > 0) source_.copySamples(window_.data() + overlap, s + overlap, r);
      std::fill(window_.begin() + overlap + r, window_.end(), 0.0f);
    } else {
      const int64_t a = std::min(total_ - s, S_);
      if (a >= 1) source_.copySamples(window_.data(), s, a);
      std::fill(window_.begin() + std::max<int64_t>(a, 0), window_.end(), 0.0f);
    }
    previousStart_ = s;
    firstWindow_ = false;
  }

  const AudioSampleSource& source_;
  const int64_t total_;
  const int64_t S_;
  const int64_t step_;
  std::vector<float> window_;
  int64_t previousStart_ = 0;
  bool firstWindow_ = true;
};

// The batch input with the windows at `starts`; old contents are overwritten window by window.
coreml::MLMultiArrayPtr pooledSegmentationBatch(ANEMemoryOptimizer& memoryOptimizer,
                                                SegmentationWindowReader& reader,
                                                const std::vector<int64_t>& starts, int64_t S,
                                                double& prepareMs) {
  const int64_t N = static_cast<int64_t>(starts.size());
  auto batch = memoryOptimizer.getPooledBuffer(
      "offline_segmentation_audio_" + std::to_string(N) + "_" + std::to_string(S), {N, 1, S},
      coreml::DataType::Float32);
  const auto prepareStart = std::chrono::steady_clock::now();
  reader.fillBatch(starts, batch->data<float>(), batch->strides()[0]);
  prepareMs += millisecondsSince(prepareStart);
  return batch;
}

// Output feature: "segments", then "log_prob", then any multi-array.
coreml::MLMultiArrayPtr findSegmentationScores(const coreml::MLFeatureProvider& result) {
  for (const char* name : {"segments", "log_prob"}) {
    if (auto value = result.featureValue(name); value && value->multiArrayValue()) {
      return value->multiArrayValue();
    }
  }
  const auto names = result.featureNames();
  for (const auto& name : names) {
    if (auto value = result.featureValue(name); value && value->multiArrayValue()) {
      return value->multiArrayValue();
    }
  }
  std::string list = "[";
  bool first = true;
  for (const auto& name : names) {
    list += (first ? "\"" : ", \"") + name + "\"";
    first = false;
  }
  throw OfflineDiarizationError::processingFailed(
      "Segmentation model missing expected multiarray output. Available: " + list + "]");
}

struct SegmentationScoreDims {
  int64_t B = 1;
  int64_t F = 0;
  int64_t C = 0;
};

SegmentationScoreDims segmentationScoreDims(const coreml::MLMultiArray& scores) {
  const auto& shape = scores.shape();
  SegmentationScoreDims dims;
  if (shape.size() == 3) {
    dims.B = shape[0];
    dims.F = shape[1];
    dims.C = shape[2];
  } else if (shape.size() == 2) {
    dims.F = shape[0];
    dims.C = shape[1];
  } else {
    std::string text = "[";
    for (size_t i = 0; i < shape.size(); ++i) {
      text += (i ? ", " : "") + std::to_string(shape[i]);
    }
    throw OfflineDiarizationError::processingFailed("Unexpected segmentation output shape " +
                                                    text + "]");
  }
  return dims;
}

// Log-softmax of one frame's class scores and the slots of its winning powerset class;
// accumulates the run's diagnostics.
void decodeSegmentationFrame(const float* row, int64_t C, float speechOnsetThreshold,
                             std::vector<float>& probabilities, std::vector<float>& logRow,
                             std::vector<float>& weightRow, Diagnostics& diag) {
  int64_t k0 = 0;
  float best = -std::numeric_limits<float>::max();
  for (int64_t c = 0; c < C; ++c) {
    if (row[c] > best) {
      best = row[c];
      k0 = c;
    }
  }
  const float lse = VDSPOperations::logSumExp(row, C);
  logRow.resize(static_cast<size_t>(C));
  for (int64_t c = 0; c < C; ++c) {
    logRow[c] = row[c] - lse;
    probabilities[c] = std::exp(logRow[c]);
  }
  const int64_t k = std::min<int64_t>(k0, kPowersetRows - 1);
  bool anyActive = false;
  for (int slot : OfflineSegmentationProcessor::powerset()[k]) {
    if (slot < kSlots) {
      weightRow[slot] = 1.0f;
      anyActive = true;
    }
  }

  for (int64_t c = 0; c < std::min<int64_t>(kPowersetRows, C); ++c) {
    diag.classProbabilitySum[c] += probabilities[c];
  }
  if (k0 < kPowersetRows) ++diag.classCount[k0];
  const float w = k < C ? probabilities[k] : 0.0f;
  const float e = C > 0 ? probabilities[0] : 0.0f;
  if (anyActive) {
    ++diag.speechFrames;
    diag.winSum += w;
    diag.winMin = std::min(diag.winMin, w);
    diag.winMax = std::max(diag.winMax, w);
    diag.emptySum += e;
    for (size_t t = 0; t < kWinThresholds.size(); ++t) {
      if (w >= kWinThresholds[t]) ++diag.thresholdCounts[t];
    }
  }
  if (std::min(std::max(1.0f - e, 0.0f), 1.0f) >= speechOnsetThreshold) {
    ++diag.maskFrames;
  }
}

void decodeSegmentationWindow(const float* window, int64_t F, int64_t C, float speechOnsetThreshold,
                              std::vector<float>& probabilities,
                              std::vector<std::vector<float>>& logProbs,
                              std::vector<std::vector<float>>& weights, Diagnostics& diag) {
  for (int64_t f = 0; f < F; ++f) {
    decodeSegmentationFrame(window + f * C, C, speechOnsetThreshold, probabilities, logProbs[f],
                            weights[f], diag);
  }
}

void logFirstChunkSpeakerCounts(const std::vector<std::vector<float>>& weights,
                                float speechOnsetThreshold, const AppLogger& logger) {
  std::array<int64_t, kSlots> counts{};
  for (const auto& frame : weights) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (frame[slot] >= speechOnsetThreshold) ++counts[slot];
    }
  }
  logger.debug("Chunk 0 speaker frame counts: [" + std::to_string(counts[0]) + ", " +
               std::to_string(counts[1]) + ", " + std::to_string(counts[2]) + "]");
}

void logSegmentationDiagnostics(const SegmentationOutput& output, const Diagnostics& diag,
                                const AppLogger& logger) {
  int64_t n = 0;
  for (int64_t count : diag.classCount) n += count;
  if (n > 0) {
    const int64_t speech = n - diag.classCount[0];
    logger.debug("Segmentation histogram: speechFrames=" + std::to_string(speech) +
                 " totalFrames=" + std::to_string(n) + " speechRatio=" +
                 decimalText(static_cast<double>(speech) / n, 3) + " avgNonSpeechProb=" +
                 decimalText(diag.classProbabilitySum[0] / n, 3));
  }
  const int64_t T = output.numFrames * output.numChunks;
  if (T > 0) {
    logger.debug("Segmentation mask speech frames = " + std::to_string(diag.maskFrames) + " / " +
                 std::to_string(T) + " (ratio=" +
                 decimalText(static_cast<double>(diag.maskFrames) / T, 3) + ", speechSeconds≈" +
                 decimalText(output.frameDuration * diag.maskFrames, 1) + "s)");
  }
  if (diag.speechFrames > 0) {
    const double m = static_cast<double>(diag.speechFrames);
    logger.debug("Winning speaker probability stats: count=" + std::to_string(diag.speechFrames) +
                 ", avg=" + decimalText(diag.winSum / m, 3) + ", min=" +
                 decimalText(diag.winMin, 3) + ", max=" + decimalText(diag.winMax, 3));
    std::string distribution;
    for (size_t t = 0; t < kWinThresholds.size(); ++t) {
      distribution += (t ? ", " : "") + std::string("≥") + decimalText(kWinThresholds[t], 3) +
                      ":" + std::to_string(diag.thresholdCounts[t]);
    }
    logger.debug("Winning probability distribution " + distribution);
    logger.debug("Empty-class probability on speech frames: avg=" +
                 decimalText(diag.emptySum / m, 3));
  }
}

void logSegmentationTimings(int64_t windowTotal, double prepareMs, double predictMs,
                            const AppLogger& logger) {
  if (windowTotal <= 0) return;
  const double W = static_cast<double>(windowTotal);
  const std::string line = "Segmentation timings: windows=" + std::to_string(windowTotal) +
                           " prepareTotal=" + decimalText(prepareMs, 2) + "ms (perWindow=" +
                           decimalText(prepareMs / W, 4) + "ms) predictionTotal=" +
                           decimalText(predictMs, 2) + "ms (perWindow=" +
                           decimalText(predictMs / W, 4) + "ms)";
  logger.debug(line);
  writeProfilingLine(line, logger);
}

}  // namespace

const std::vector<std::vector<int>>& OfflineSegmentationProcessor::powerset() {
  static const std::vector<std::vector<int>> table = {{},     {0},    {1},    {2},
                                                      {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
  return table;
}

OfflineSegmentationProcessor::OfflineSegmentationProcessor()
    : logger_("OfflineSegmentation"), memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {}

SegmentationOutput OfflineSegmentationProcessor::process(
    const AudioSampleSource& source, const coreml::MLModel& model,
    const OfflineDiarizerConfig& config, const ChunkHandler& chunkHandler,
    const platform::CancellationToken* cancellation) {
  const auto checkCancelled = [cancellation] {
    if (cancellation) cancellation->checkCancelled();
  };
  const int64_t total = source.sampleCount();
  if (total <= 0) throw OfflineDiarizationError::noSpeechDetected();

  const auto& segmentation = config.segmentation;
  const int64_t S = config.samplesPerWindow();
  const int64_t step = config.samplesPerStep();
  logger_.debug("Offline segmentation: chunkSize=" + std::to_string(S) +
                ", stepSize=" + std::to_string(step) + ", totalSamples=" + std::to_string(total));

  SegmentationOutput output;
  SegmentationWindowReader reader(source, total, S, step);
  int64_t chunkIndex = 0;
  bool handlerActive = static_cast<bool>(chunkHandler);
  double prepareMs = 0;
  double predictMs = 0;
  int64_t windowTotal = 0;
  int64_t lastFrames = 0;
  double lastFrameDuration = 0;
  Diagnostics diag;

  warmUp(model, S);
  checkCancelled();
  int64_t nextStart = 0;
  while (nextStart < total) {
    const std::vector<int64_t> starts = segmentationBatchStarts(nextStart, total, step);
    nextStart = starts.back() + step;
    const int64_t N = static_cast<int64_t>(starts.size());

    const auto batch = pooledSegmentationBatch(*memoryOptimizer_, reader, starts, S, prepareMs);
    windowTotal += N;

    checkCancelled();
    const auto predictStart = std::chrono::steady_clock::now();
    auto result = model.prediction(coreml::MLDictionaryFeatureProvider({{"audio", batch}}));
    predictMs += millisecondsSince(predictStart);

    const coreml::MLMultiArrayPtr scores = findSegmentationScores(*result);
    const auto [B, F, C] = segmentationScoreDims(*scores);
    if (C > kPowersetRows) {
      logger_.error("Segmentation model returned " + std::to_string(C) + " classes but only " +
                    std::to_string(kPowersetRows) + " powerset entries available");
    }
    const double frameDuration = segmentation.windowDurationSeconds / static_cast<double>(F);
    lastFrames = F;
    lastFrameDuration = frameDuration;
    const OutputValues values = readValues(*scores);

    std::vector<float> probabilities(static_cast<size_t>(C));
    for (int64_t b = 0; b < std::min(N, B); ++b) {
      const double offset = static_cast<double>(starts[b]) / static_cast<double>(segmentation.sampleRate);
      output.chunkOffsets.push_back(offset);
      std::vector<std::vector<float>> logProbs(static_cast<size_t>(F));
      std::vector<std::vector<float>> weights(static_cast<size_t>(F), std::vector<float>(kSlots, 0));
      decodeSegmentationWindow(values.data + b * F * C, F, C, segmentation.speechOnsetThreshold,
                               probabilities, logProbs, weights, diag);
      output.logProbs.push_back(logProbs);
      output.speakerWeights.push_back(weights);

      if (handlerActive) {
        SegmentationChunk chunk{chunkIndex, offset, frameDuration, std::move(logProbs), weights};
        if (chunkHandler(chunk) == SegmentationChunkContinuation::stop) handlerActive = false;
      }
      if (chunkIndex == 0) {
        logFirstChunkSpeakerCounts(weights, segmentation.speechOnsetThreshold, logger_);
      }
      ++chunkIndex;
    }
    checkCancelled();
  }

  output.numChunks = static_cast<int64_t>(output.logProbs.size());
  output.numFrames = lastFrames;
  output.numSpeakers = kSlots;
  output.frameDuration = lastFrameDuration;
  logSegmentationDiagnostics(output, diag, logger_);
  logSegmentationTimings(windowTotal, prepareMs, predictMs, logger_);
  return output;
}

// Warm-up on silence; a failure only costs the warm-up.
void OfflineSegmentationProcessor::warmUp(const coreml::MLModel& model, int64_t S) {
  try {
    auto warmup = memoryOptimizer_->getPooledBuffer("offline_segmentation_warmup_" + std::to_string(S),
                                                    {1, 1, S}, coreml::DataType::Float32);
    std::memset(warmup->dataPointer(), 0, sizeof(float) * static_cast<size_t>(S));
    model.prediction(coreml::MLDictionaryFeatureProvider({{"audio", warmup}}));
  } catch (const std::exception& e) {
    logger_.debug("Segmentation warmup skipped due to error: " + platform::describe(e));
  }
}

}  // namespace sonveil
