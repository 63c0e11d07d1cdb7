#include "sonveil/diarization/offline/offline_embedding_extraction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {

namespace {

constexpr float kActivityThreshold = 0.001f;

using Clock = std::chrono::steady_clock;

float sum(const std::vector<float>& values) {
  float total = 0.0f;
  for (float v : values) total += v;
  return total;
}

struct ChunkBatchInfo {
  int64_t chunkIndex;
  double chunkOffsetSeconds;
  double frameDuration;
  std::vector<std::vector<float>> speakerWeights;
};

struct Pending {
  int64_t chunkIndex, speakerIndex, startFrame, endFrame;
  std::vector<float> frameWeights;
  double startTime, endTime;
};

struct CachedSpeakerEmbedding {
  std::vector<float> mask;
  std::vector<float> embedding;
};

// One run; lives for one call.
class ExtractionRun {
 public:
  ExtractionRun(const OfflineEmbeddingExtractor& extractor, const AudioSampleSource& source,
                const platform::CancellationToken* cancellation)
      : x_(extractor),
        config_(extractor.config()),
        source_(source),
        cancellation_(cancellation),
        batch_(std::max<int64_t>(extractor.modelBatchLimit(), 1)),
        windowSamples_(std::max<int64_t>(extractor.windowSamples(), 0)),
        window_(static_cast<std::size_t>(windowSamples_), 0.0f),
        total_(source.sampleCount()) {}

  std::vector<TimedEmbedding> run(platform::Channel<SegmentationChunk>& stream) {
    warmUp();
    while (std::optional<SegmentationChunk> chunk = stream.receive()) {
      if (cancellation_) cancellation_->checkCancelled();
      enqueue(*chunk);
    }
    flushFbankBatch();
    flushPending();
    summarize();
    return std::move(results_);
  }

 private:
  void warmUp() {
    try {
      std::vector<float> silence(1, 0.0f);
      auto features = x_.runFbankModel(x_.prepareFbankInput(silence.data(), 0));
      auto weights = x_.prepareWeightsInput(
          std::vector<float>(static_cast<std::size_t>(x_.weightFrameCount()), 0.0f));
      (void)x_.runEmbeddingModel(features, weights);
    } catch (const std::exception& error) {
      x_.logger().debug("Embedding warmup skipped due to error: " + platform::describe(error));
    }
  }

  void enqueue(const SegmentationChunk& chunk) {
    const std::size_t frames = chunk.speakerWeights.size();
    if (frames == 0) return;
    const double window = config_.segmentation.windowDurationSeconds;
    const double duration = chunk.frameDuration > 0 ? chunk.frameDuration
                                                    : window / static_cast<double>(frames);
    const double offset = std::isfinite(chunk.chunkOffsetSeconds)
                              ? chunk.chunkOffsetSeconds
                              : window * static_cast<double>(chunk.chunkIndex);
    const double position = offset * static_cast<double>(config_.segmentation.sampleRate);
    // Positions outside the 64-bit range cannot name a sample of the recording.
    if (!(std::fabs(position) < 9.0e18)) return;
    int64_t start = std::llround(position);
    start = std::max<int64_t>(std::min(total_, start), 0);
    const int64_t end = std::min(total_, start + windowSamples_);
    if (end <= start) return;

    std::fill(window_.begin(), window_.end(), 0.0f);
    source_.copySamples(window_.data(), start, windowSamples_);
    coreml::MLMultiArrayPtr input;
    try {
      input = x_.prepareFbankInput(window_.data(), end - start);
    } catch (const std::bad_alloc&) {
      throw DiarizerError::memoryAllocationFailed();
    }
    ++chunksQueued_;
    fbankInputs_.push_back(std::move(input));
    fbankInfos_.push_back({chunk.chunkIndex, offset, duration, chunk.speakerWeights});
    if (static_cast<int64_t>(fbankInputs_.size()) >= batch_) flushFbankBatch();
  }

  void flushFbankBatch() {
    if (fbankInputs_.empty()) return;
    const auto started = Clock::now();
    const std::vector<coreml::MLMultiArrayPtr> outputs = x_.runFbankBatch(fbankInputs_);
    fbankMs_ += millisecondsSince(started);
    ++fbankBatches_;
    if (outputs.size() != fbankInfos_.size()) {
      throw OfflineDiarizationError::processingFailed(
          "FBANK batch produced mismatched output count (" + std::to_string(outputs.size()) +
          " vs " + std::to_string(fbankInfos_.size()) + ")");
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) processChunk(fbankInfos_[i], outputs[i]);
    if (maskSimilarity()) reuseCache_.clear();
    fbankInputs_.clear();
    fbankInfos_.clear();
  }

  bool maskSimilarity() const {
    return config_.embedding.skipStrategy.kind ==
           OfflineDiarizerConfig::EmbeddingSkipStrategy::Kind::maskSimilarity;
  }

  int64_t requiredMinFrames(double duration) const {
    if (!(duration > 0)) return 1;
    const double frames = std::ceil(config_.embedding.minSegmentDurationSeconds / duration);
    return std::max<int64_t>(static_cast<int64_t>(frames), 1);
  }

  void processChunk(const ChunkBatchInfo& info, const coreml::MLMultiArrayPtr& features) {
    const std::size_t H = info.speakerWeights.size();
    if (H == 0) return;
    const std::size_t J = info.speakerWeights[0].size();
    if (J == 0) return;
    const int64_t minFrames = requiredMinFrames(info.frameDuration);

    std::vector<bool> overlapped(H, false);
    if (config_.embedding.excludeOverlap) {
      for (std::size_t f = 0; f < H; ++f) {
        int active = 0;
        for (float w : info.speakerWeights[f]) active += w > kActivityThreshold ? 1 : 0;
        overlapped[f] = active >= 2;
      }
    }
    // Frames-by-speakers scratch and its transpose (row s: slot s's weight in every frame) come
    // from the extractor's pool keyed by their dimensions, so fixed window geometry allocates
    // them once. Their rows are padded, so both are walked through their row strides.
    const auto frames = static_cast<int64_t>(H);
    const auto speakers = static_cast<int64_t>(J);
    ANEMemoryOptimizer& pool = x_.memoryOptimizer();
    const auto rowMajor = pool.getPooledBuffer(
        "offline_embedding_row_major_" + std::to_string(H) + "_" + std::to_string(J),
        {frames, speakers}, coreml::DataType::Float32);
    const auto bySpeaker = pool.getPooledBuffer(
        "offline_embedding_transposed_" + std::to_string(J) + "_" + std::to_string(H),
        {speakers, frames}, coreml::DataType::Float32);
    float* frameRows = rowMajor->data<float>();
    const int64_t frameStride = rowMajor->strides()[0];
    std::fill_n(frameRows, rowMajor->storageCapacity(), 0.0f);
    for (std::size_t f = 0; f < H; ++f) {
      const auto& row = info.speakerWeights[f];
      std::copy_n(row.begin(), std::min(J, row.size()), frameRows + static_cast<int64_t>(f) * frameStride);
    }
    float* speakerRows = bySpeaker->data<float>();
    const int64_t speakerStride = bySpeaker->strides()[0];
    for (int64_t s = 0; s < speakers; ++s) {
      for (int64_t f = 0; f < frames; ++f) speakerRows[s * speakerStride + f] = frameRows[f * frameStride + s];
    }

    for (std::size_t s = 0; s < J; ++s) {
      ++evaluations_;
      auto maskStart = Clock::now();
      const float* slotRow = speakerRows + static_cast<int64_t>(s) * speakerStride;
      const std::vector<float> full(slotRow, slotRow + H);
      const float sumFull = sum(full);
      if (sumFull <= 0) {
        maskMs_ += millisecondsSince(maskStart);
        ++emptyMasks_;
        continue;
      }
      std::vector<float> clean = full;
      if (config_.embedding.excludeOverlap) {
        for (std::size_t f = 0; f < H; ++f) {
          if (overlapped[f]) clean[f] = 0.0f;
        }
      }
      const float sumClean = sum(clean);
      if (sumClean < static_cast<float>(H) * 0.2f) {
        maskMs_ += millisecondsSince(maskStart);
        ++emptyMasks_;
        continue;
      }
      std::vector<float> chosen;
      float active;
      if (sumClean >= static_cast<float>(minFrames)) {
        chosen = std::move(clean);
        active = sumClean;
      } else {
        ++fallbackMasks_;
        chosen = full;
        active = sumFull;
      }
      maskMs_ += millisecondsSince(maskStart);
      if (active <= 0) {
        ++emptyMasks_;
        continue;
      }

      const auto resampleStart = Clock::now();
      const int64_t frameCount = x_.weightFrameCount();
      std::vector<float> weights;
      if (frameCount >= 1) {
        if (static_cast<int64_t>(chosen.size()) == frameCount) {
          weights = chosen;
        } else {
          weights = WeightInterpolation::InterpolationCoefficients(
                        static_cast<int64_t>(chosen.size()), frameCount)
                        .interpolate(chosen);
        }
      }
      resampleMs_ += millisecondsSince(resampleStart);
      if (sum(weights) <= 0) {
        ++emptyMasks_;
        continue;
      }

      std::vector<float> embedding;
      if (maskSimilarity() && reuse(static_cast<int64_t>(s), chosen)) {
        ++skipped_;
        embedding = reuseCache_[static_cast<int64_t>(s)].embedding;
      } else {
        const auto embedStart = Clock::now();
        embedding = x_.runEmbeddingModel(features, x_.prepareWeightsInput(weights));
        embeddingMs_ += millisecondsSince(embedStart);
        if (maskSimilarity()) reuseCache_[static_cast<int64_t>(s)] = {chosen, embedding};
      }

      int64_t startFrame = 0, endFrame = 0;
      bool found = false;
      for (std::size_t f = 0; f < chosen.size(); ++f) {
        if (chosen[f] > kActivityThreshold) {
          if (!found) startFrame = static_cast<int64_t>(f);
          endFrame = static_cast<int64_t>(f);
          found = true;
        }
      }
      if (!found) endFrame = startFrame;
      ++validMasks_;
      totalActive_ += static_cast<double>(active);

      pendingEmbeddings_.push_back(std::move(embedding));
      pending_.push_back({info.chunkIndex, static_cast<int64_t>(s), startFrame, endFrame,
                          std::move(chosen),
                          info.chunkOffsetSeconds + static_cast<double>(startFrame) * info.frameDuration,
                          info.chunkOffsetSeconds + static_cast<double>(endFrame + 1) * info.frameDuration});
      if (static_cast<int64_t>(pending_.size()) >= batch_) flushPending();
    }
  }

  bool reuse(int64_t slot, const std::vector<float>& chosen) {
    auto it = reuseCache_.find(slot);
    if (it == reuseCache_.end()) return false;
    const float threshold = config_.embedding.skipStrategy.threshold;
    const std::vector<float>& mask = it->second.mask;
    if (chosen.empty() || chosen.size() != mask.size()) return threshold <= 0;
    float dot = 0.0f, a = 0.0f, b = 0.0f;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      dot += chosen[i] * mask[i];
      a += chosen[i] * chosen[i];
      b += mask[i] * mask[i];
    }
    const float norm = std::sqrt(a) * std::sqrt(b);
    if (norm > 0) return dot / norm >= threshold;
    return threshold <= 0;
  }

  void flushPending() {
    if (pending_.empty()) return;
    const auto started = Clock::now();
    const auto rhos = x_.pldaTransform().transform(pendingEmbeddings_, cancellation_);
    pldaMs_ += millisecondsSince(started);
    pldaProjected_ += static_cast<int64_t>(rhos.size());
    ++pldaBatches_;
    if (rhos.size() != pending_.size()) {
      throw OfflineDiarizationError::processingFailed(
          "PldaRho batch size mismatch (expected " + std::to_string(pending_.size()) + ", got " +
          std::to_string(rhos.size()) + ")");
    }
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      Pending& p = pending_[i];
      results_.push_back({p.chunkIndex, p.speakerIndex, p.startFrame, p.endFrame,
                          std::move(p.frameWeights), p.startTime, p.endTime,
                          std::move(pendingEmbeddings_[i]), rhos[i]});
    }
    pending_.clear();
    pendingEmbeddings_.clear();
  }

  void summarize() const {
    const AppLogger& logger = x_.logger();
    if (validMasks_ == 0) {
      logger.debug("Embedding extractor produced no valid speaker masks");
    } else {
      logger.debug("Embedding masks generated: " + std::to_string(results_.size()) +
                   " (meanActiveFrames=" +
                   decimalText(totalActive_ / static_cast<double>(validMasks_), 2) +
                   ", fallbackMasks=" + std::to_string(fallbackMasks_) +
                   ", emptyMasks=" + std::to_string(emptyMasks_) + ")");
    }
    if (chunksQueued_ == 0 && evaluations_ == 0 && pldaProjected_ == 0) return;
    auto per = [](double total, int64_t count) {
      return decimalText(count > 0 ? total / static_cast<double>(count) : 0.0, 3);
    };
    std::string line = "Embedding timings: fbankTotal=" + decimalText(fbankMs_, 2) +
                       "ms (perWindow=" + per(fbankMs_, chunksQueued_) +
                       "ms), maskPrepTotal=" + decimalText(maskMs_, 2) +
                       "ms (perEval=" + per(maskMs_, evaluations_) +
                       "ms), resampleTotal=" + decimalText(resampleMs_, 2) +
                       "ms (perValid=" + per(resampleMs_, validMasks_) +
                       "ms), embeddingTotal=" + decimalText(embeddingMs_, 2) +
                       "ms (perValid=" + per(embeddingMs_, validMasks_) +
                       "ms), pldaTotal=" + decimalText(pldaMs_, 2) +
                       "ms (perValid=" + per(pldaMs_, validMasks_) +
                       "ms), batches(fbank=" + std::to_string(fbankBatches_) +
                       ", plda=" + std::to_string(pldaBatches_) + ")";
    if (skipped_ >= 1) {
      line += ", skipped=" + std::to_string(skipped_) + "/" + std::to_string(validMasks_);
    }
    logger.debug(line);
    OfflineEmbeddingExtractor::emitProfileLog(line);
  }

  const OfflineEmbeddingExtractor& x_;
  const OfflineDiarizerConfig& config_;
  const AudioSampleSource& source_;
  const platform::CancellationToken* cancellation_;
  const int64_t batch_;
  const int64_t windowSamples_;
  std::vector<float> window_;
  const int64_t total_;

  std::vector<coreml::MLMultiArrayPtr> fbankInputs_;
  std::vector<ChunkBatchInfo> fbankInfos_;
  std::vector<std::vector<float>> pendingEmbeddings_;
  std::vector<Pending> pending_;
  std::vector<TimedEmbedding> results_;
  std::map<int64_t, CachedSpeakerEmbedding> reuseCache_;

  int64_t chunksQueued_ = 0, fbankBatches_ = 0, evaluations_ = 0, validMasks_ = 0;
  int64_t fallbackMasks_ = 0, emptyMasks_ = 0, skipped_ = 0, pldaBatches_ = 0, pldaProjected_ = 0;
  double totalActive_ = 0;
  double fbankMs_ = 0, maskMs_ = 0, resampleMs_ = 0, embeddingMs_ = 0, pldaMs_ = 0;
};

}  // namespace

WeightInterpolation::InterpolationCoefficients::InterpolationCoefficients(int64_t n, int64_t m)
    : outputLength(m) {
  if (n <= 0 || m <= 0) {
    throw OfflineDiarizationError::invalidConfiguration(
        "interpolation lengths must be positive (" + std::to_string(n) + " -> " +
        std::to_string(m) + ")");
  }
  const float scale = static_cast<float>(m) / static_cast<float>(n);
  const float last = static_cast<float>(n - 1);
  for (int64_t i = 0; i < m; ++i) {
    float pos = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
    if (pos <= 0) {
      pos = 0;
    } else if (pos > last) {
      pos = last;
    }
    const auto lower = static_cast<int64_t>(std::floor(pos));
    const int64_t upper = std::min(n - 1, lower + 1);
    const float upperWeight = pos - static_cast<float>(lower);
    lowerIndices.push_back(lower);
    upperIndices.push_back(upper);
    upperWeights.push_back(upperWeight);
    lowerWeights.push_back(1.0f - upperWeight);
    maxSourceIndex = std::max(maxSourceIndex, upper);
  }
}

std::vector<float> WeightInterpolation::InterpolationCoefficients::interpolate(
    const std::vector<float>& x) const {
  if (x.empty()) return {};
  if (static_cast<int64_t>(x.size()) <= maxSourceIndex) {
    throw OfflineDiarizationError::invalidConfiguration(
        "interpolation input holds " + std::to_string(x.size()) + " values, needs more than " +
        std::to_string(maxSourceIndex));
  }
  std::vector<float> out(static_cast<std::size_t>(outputLength));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = x[static_cast<std::size_t>(lowerIndices[i])] * lowerWeights[i] +
             x[static_cast<std::size_t>(upperIndices[i])] * upperWeights[i];
  }
  return out;
}

std::vector<TimedEmbedding> extractEmbeddings(const OfflineEmbeddingExtractor& extractor,
                                              const AudioSampleSource& audioSource,
                                              platform::Channel<SegmentationChunk>& segmentationStream,
                                              const platform::CancellationToken* cancellation) {
  return ExtractionRun(extractor, audioSource, cancellation).run(segmentationStream);
}

std::vector<TimedEmbedding> extractEmbeddings(const OfflineEmbeddingExtractor& extractor,
                                              const std::vector<float>& audio,
                                              const SegmentationOutput& segmentation) {
  platform::Channel<SegmentationChunk> stream;
  const double window = extractor.config().segmentation.windowDurationSeconds;
  for (int64_t i = 0; i < segmentation.numChunks; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (index >= segmentation.speakerWeights.size() || segmentation.speakerWeights[index].empty()) {
      continue;
    }
    SegmentationChunk chunk;
    chunk.chunkIndex = i;
    chunk.chunkOffsetSeconds = index < segmentation.chunkOffsets.size()
                                   ? segmentation.chunkOffsets[index]
                                   : window * static_cast<double>(i);
    chunk.frameDuration = segmentation.frameDuration;
    if (index < segmentation.logProbs.size()) chunk.logProbs = segmentation.logProbs[index];
    chunk.speakerWeights = segmentation.speakerWeights[index];
    stream.send(std::move(chunk));
  }
  stream.close();
  ArrayAudioSampleSource source(audio);
  return extractEmbeddings(extractor, source, stream);
}

}  // namespace sonveil
