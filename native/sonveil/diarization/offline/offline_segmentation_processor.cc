#include "sonveil/diarization/offline/offline_segmentation_processor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/profiling_line.h"
#include "sonveil/diarization/offline/vdsp_operations.h"

namespace sonveil {
namespace {

constexpr int kSlots = 3;
constexpr int kPowersetRows = 8;
constexpr int64_t kMaxBatch = 32;
constexpr std::array<float, 9> kWinThresholds = {0.5f,  0.7f,  0.8f,   0.9f,  0.95f,
                                                 0.98f, 0.99f, 0.995f, 0.999f};

std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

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
  std::vector<float> window(static_cast<size_t>(S), 0.0f);
  int64_t previousStart = 0;
  bool firstWindow = true;
  int64_t chunkIndex = 0;
  bool handlerActive = static_cast<bool>(chunkHandler);
  double prepareMs = 0;
  double predictMs = 0;
  int64_t windowTotal = 0;
  int64_t lastFrames = 0;
  double lastFrameDuration = 0;
  Diagnostics diag;

  // Warm-up on silence; a failure only costs the warm-up.
  try {
    auto warmup = memoryOptimizer_->getPooledBuffer("offline_segmentation_warmup_" + std::to_string(S),
                                                    {1, 1, S}, coreml::DataType::Float32);
    std::memset(warmup->dataPointer(), 0, sizeof(float) * static_cast<size_t>(S));
    model.prediction(coreml::MLDictionaryFeatureProvider({{"audio", warmup}}));
  } catch (const std::exception& e) {
    logger_.debug("Segmentation warmup skipped due to error: " + platform::describe(e));
  }

  checkCancelled();
  int64_t nextStart = 0;
  while (nextStart < total) {
    std::vector<int64_t> starts;
    for (int64_t s = nextStart; s < total && static_cast<int64_t>(starts.size()) < kMaxBatch;
         s += step) {
      starts.push_back(s);
    }
    nextStart = starts.back() + step;
    const int64_t N = static_cast<int64_t>(starts.size());

    // Old contents are overwritten window by window. The pooled layout pads each window's
    // row to a multiple of 16 samples, so windows go at the row stride, not at i × S.
    auto batch = memoryOptimizer_->getPooledBuffer(
        "offline_segmentation_audio_" + std::to_string(N) + "_" + std::to_string(S), {N, 1, S},
        coreml::DataType::Float32);
    const int64_t rowStride = batch->strides()[0];
    const auto prepareStart = std::chrono::steady_clock::now();
    float* batchData = batch->data<float>();
    for (int64_t i = 0; i < N; ++i) {
      const int64_t s = starts[i];
      if (step < S && !firstWindow && s == previousStart + step) {
        // Consecutive overlapping window: keep the overlap, read only the new samples.
        const int64_t overlap = S - step;
        std::memmove(window.data(), window.data() + step, sizeof(float) * overlap);
        const int64_t r = std::max<int64_t>(0, std::min(total - (s + overlap), step));
        if (r > 0) source.copySamples(window.data() + overlap, s + overlap, r);
        std::fill(window.begin() + overlap + r, window.end(), 0.0f);
      } else {
        const int64_t a = std::min(total - s, S);
        if (a >= 1) source.copySamples(window.data(), s, a);
        std::fill(window.begin() + std::max<int64_t>(a, 0), window.end(), 0.0f);
      }
      std::memcpy(batchData + i * rowStride, window.data(), sizeof(float) * S);
      previousStart = s;
      firstWindow = false;
    }
    prepareMs += millisecondsSince(prepareStart);
    windowTotal += N;

    checkCancelled();
    const auto predictStart = std::chrono::steady_clock::now();
    auto result = model.prediction(coreml::MLDictionaryFeatureProvider({{"audio", batch}}));
    predictMs += millisecondsSince(predictStart);

    // Output feature: "segments", then "log_prob", then any multi-array.
    coreml::MLMultiArrayPtr scores;
    for (const char* name : {"segments", "log_prob"}) {
      if (auto value = result->featureValue(name); value && value->multiArrayValue()) {
        scores = value->multiArrayValue();
        break;
      }
    }
    const auto names = result->featureNames();
    if (!scores) {
      for (const auto& name : names) {
        if (auto value = result->featureValue(name); value && value->multiArrayValue()) {
          scores = value->multiArrayValue();
          break;
        }
      }
    }
    if (!scores) {
      std::string list = "[";
      bool first = true;
      for (const auto& name : names) {
        list += (first ? "\"" : ", \"") + name + "\"";
        first = false;
      }
      throw OfflineDiarizationError::processingFailed(
          "Segmentation model missing expected multiarray output. Available: " + list + "]");
    }

    const auto& shape = scores->shape();
    int64_t B = 1, F = 0, C = 0;
    if (shape.size() == 3) {
      B = shape[0];
      F = shape[1];
      C = shape[2];
    } else if (shape.size() == 2) {
      F = shape[0];
      C = shape[1];
    } else {
      std::string dims = "[";
      for (size_t i = 0; i < shape.size(); ++i) {
        dims += (i ? ", " : "") + std::to_string(shape[i]);
      }
      throw OfflineDiarizationError::processingFailed("Unexpected segmentation output shape " +
                                                      dims + "]");
    }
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
      for (int64_t f = 0; f < F; ++f) {
        const float* row = values.data + (b * F + f) * C;
        int64_t k0 = 0;
        float best = -std::numeric_limits<float>::max();
        for (int64_t c = 0; c < C; ++c) {
          if (row[c] > best) {
            best = row[c];
            k0 = c;
          }
        }
        const float lse = VDSPOperations::logSumExp(row, C);
        auto& logRow = logProbs[f];
        logRow.resize(static_cast<size_t>(C));
        for (int64_t c = 0; c < C; ++c) {
          logRow[c] = row[c] - lse;
          probabilities[c] = std::exp(logRow[c]);
        }
        const int64_t k = std::min<int64_t>(k0, kPowersetRows - 1);
        bool anyActive = false;
        for (int slot : powerset()[k]) {
          if (slot < kSlots) {
            weights[f][slot] = 1.0f;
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
        if (std::min(std::max(1.0f - e, 0.0f), 1.0f) >= segmentation.speechOnsetThreshold) {
          ++diag.maskFrames;
        }
      }
      output.logProbs.push_back(logProbs);
      output.speakerWeights.push_back(weights);

      if (handlerActive) {
        SegmentationChunk chunk{chunkIndex, offset, frameDuration, std::move(logProbs), weights};
        if (chunkHandler(chunk) == SegmentationChunkContinuation::stop) handlerActive = false;
      }
      if (chunkIndex == 0) {
        std::array<int64_t, kSlots> counts{};
        for (const auto& frame : weights) {
          for (int slot = 0; slot < kSlots; ++slot) {
            if (frame[slot] >= segmentation.speechOnsetThreshold) ++counts[slot];
          }
        }
        logger_.debug("Chunk 0 speaker frame counts: [" + std::to_string(counts[0]) + ", " +
                      std::to_string(counts[1]) + ", " + std::to_string(counts[2]) + "]");
      }
      ++chunkIndex;
    }
    checkCancelled();
  }

  output.numChunks = static_cast<int64_t>(output.logProbs.size());
  output.numFrames = lastFrames;
  output.numSpeakers = kSlots;
  output.frameDuration = lastFrameDuration;

  int64_t n = 0;
  for (int64_t count : diag.classCount) n += count;
  if (n > 0) {
    const int64_t speech = n - diag.classCount[0];
    logger_.debug("Segmentation histogram: speechFrames=" + std::to_string(speech) +
                  " totalFrames=" + std::to_string(n) + " speechRatio=" +
                  format("%.3f", static_cast<double>(speech) / n) + " avgNonSpeechProb=" +
                  format("%.3f", diag.classProbabilitySum[0] / n));
  }
  const int64_t T = output.numFrames * output.numChunks;
  if (T > 0) {
    logger_.debug("Segmentation mask speech frames = " + std::to_string(diag.maskFrames) + " / " +
                  std::to_string(T) + " (ratio=" +
                  format("%.3f", static_cast<double>(diag.maskFrames) / T) + ", speechSeconds≈" +
                  format("%.1f", output.frameDuration * diag.maskFrames) + "s)");
  }
  if (diag.speechFrames > 0) {
    const double m = static_cast<double>(diag.speechFrames);
    logger_.debug("Winning speaker probability stats: count=" + std::to_string(diag.speechFrames) +
                  ", avg=" + format("%.3f", diag.winSum / m) + ", min=" +
                  format("%.3f", diag.winMin) + ", max=" + format("%.3f", diag.winMax));
    std::string distribution;
    for (size_t t = 0; t < kWinThresholds.size(); ++t) {
      distribution += (t ? ", " : "") + std::string("≥") + format("%.3f", kWinThresholds[t]) +
                      ":" + std::to_string(diag.thresholdCounts[t]);
    }
    logger_.debug("Winning probability distribution " + distribution);
    logger_.debug("Empty-class probability on speech frames: avg=" +
                  format("%.3f", diag.emptySum / m));
  }
  if (windowTotal > 0) {
    const double W = static_cast<double>(windowTotal);
    const std::string line = "Segmentation timings: windows=" + std::to_string(windowTotal) +
                             " prepareTotal=" + format("%.2f", prepareMs) + "ms (perWindow=" +
                             format("%.4f", prepareMs / W) + "ms) predictionTotal=" +
                             format("%.2f", predictMs) + "ms (perWindow=" +
                             format("%.4f", predictMs / W) + "ms)";
    logger_.debug(line);
    writeProfilingLine(line, logger_);
  }
  return output;
}

}  // namespace sonveil
