#include <algorithm>
#include <cmath>
#include <deque>
#include <thread>

#include "platform/concurrency/channel.h"
#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/chunk_processor.h"
#include "sonveil/asr/parakeet/parakeet_internal.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

using parakeet_detail::kFrame;
constexpr const char* kMisaligned = "Token, timestamp, and confidence arrays are misaligned";

// What a chunk task hands back: its tokens, or the error that ended it.
struct TaskResult {
  int64_t index = 0;
  ChunkTokens tokens;
  int64_t workerIndex = 0;
  std::exception_ptr error;
};

struct ChunkJob {
  ChunkProcessor::ChunkTask task;
  std::vector<float> samples;
};

// The chunk tasks of one run: one thread per recognizer of the pool, each taking its jobs in
// order, results back through one channel. Leaving the group (normally or by an error) cancels
// whatever still runs and waits for it, so no task outlives the run.
class ChunkTaskGroup {
 public:
  ChunkTaskGroup(const ChunkProcessor& processor, const std::vector<std::shared_ptr<AsrManager>>& workers,
                 int64_t decoderLayers, std::optional<Language> language, const platform::CancellationToken& caller)
      : processor_(processor), workers_(workers), decoderLayers_(decoderLayers), language_(language) {
    // The caller's cancellation reaches the running chunks through the group's own token.
    caller.onCancel([token = token_] { token.cancel(); });
    for (size_t i = 0; i < workers_.size(); ++i) {
      queues_.push_back(std::make_unique<platform::Channel<ChunkJob>>());
    }
    for (size_t i = 0; i < workers_.size(); ++i) threads_.emplace_back([this, i] { run(i); });
  }

  ~ChunkTaskGroup() {
    token_.cancel();
    while (inFlight_ > 0) {
      results_.receive();
      --inFlight_;
    }
    for (auto& queue : queues_) queue->close();
    for (auto& thread : threads_) thread.join();
  }

  ChunkTaskGroup(const ChunkTaskGroup&) = delete;
  ChunkTaskGroup& operator=(const ChunkTaskGroup&) = delete;

  void start(ChunkJob job) {
    const auto worker = static_cast<size_t>(job.task.workerIndex);
    ++inFlight_;
    queues_[worker]->send(std::move(job));
  }

  int64_t inFlight() const { return inFlight_; }

  // The next finished task's result; its error is thrown.
  TaskResult next() {
    std::optional<TaskResult> result = results_.receive();
    --inFlight_;
    if (result->error) std::rethrow_exception(result->error);
    return std::move(*result);
  }

 private:
  void run(size_t worker) {
    while (std::optional<ChunkJob> job = queues_[worker]->receive()) {
      const ChunkProcessor::ChunkTask& task = job->task;
      TaskResult result{task.index, {}, task.workerIndex, nullptr};
      try {
        token_.checkCancelled();
        if (processor_.chunkWillDecode) processor_.chunkWillDecode(task);
        // Every chunk starts cold: no state passes from one chunk to the next.
        TdtDecoderState state = TdtDecoderState::make(decoderLayers_);
        const ChunkDecode decode = ChunkProcessor::transcribeChunk(
            job->samples, task.contextSamples, task.chunkStart, task.isLastChunk, *workers_[worker], state,
            ASRConstants::maxModelSamples, language_, task.emitTokensAfterFrame, task.initialTimeIndexOverride,
            token_);
        result.tokens = ChunkProcessor::alignedTokenTuples(decode);
        if (processor_.chunkDidDecode) processor_.chunkDidDecode(task);
      } catch (...) {
        result.error = std::current_exception();
      }
      results_.send(std::move(result));
    }
  }

  const ChunkProcessor& processor_;
  const std::vector<std::shared_ptr<AsrManager>>& workers_;
  const int64_t decoderLayers_;
  const std::optional<Language> language_;
  platform::CancellationToken token_;
  std::vector<std::unique_ptr<platform::Channel<ChunkJob>>> queues_;
  platform::Channel<TaskResult> results_;
  std::vector<std::thread> threads_;
  int64_t inFlight_ = 0;
};

bool usesSpeechEnd(const std::optional<AsrModelVersion>& version) {
  return version && (version->isV3Family() || *version == AsrModelVersion::tdtJa);
}

}  // namespace

std::optional<ChunkTokens> ChunkProcessor::tokenTuples(const ChunkDecode& decode) {
  const size_t n = decode.tokens.size();
  if (decode.timestamps.size() != n || decode.confidences.size() != n) return std::nullopt;
  const bool durations = decode.durations.size() == n;
  ChunkTokens tokens;
  tokens.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    tokens.push_back({decode.tokens[i], decode.timestamps[i], decode.confidences[i], durations ? decode.durations[i] : 0});
  }
  return tokens;
}

ChunkDecode ChunkProcessor::listsOf(const ChunkTokens& tokens) {
  ChunkDecode lists;
  for (const ChunkToken& t : tokens) {
    lists.tokens.push_back(t.token);
    lists.timestamps.push_back(t.timestamp);
    lists.confidences.push_back(t.confidence);
    lists.durations.push_back(t.duration);
  }
  return lists;
}

ChunkTokens ChunkProcessor::alignedTokenTuples(const ChunkDecode& decode) {
  std::optional<ChunkTokens> tokens = tokenTuples(decode);
  if (!tokens) throw ASRError::processingFailed(kMisaligned);
  return std::move(*tokens);
}

ChunkTokens ChunkProcessor::enforceMonotonicTimestamps(ChunkTokens tokens) {
  for (size_t i = 1; i < tokens.size(); ++i) {
    tokens[i].timestamp = std::max(tokens[i].timestamp, tokens[i - 1].timestamp);
  }
  return tokens;
}

std::optional<std::vector<std::shared_ptr<AsrManager>>> ChunkProcessor::makeWorkerPool(AsrManager& recognizer,
                                                                                        int64_t count) {
  if (count < 1) return std::nullopt;
  std::vector<std::shared_ptr<AsrManager>> pool{recognizer.shared_from_this()};
  if (count == 1) return pool;
  for (int64_t i = 1; i < count; ++i) {
    std::shared_ptr<AsrManager> clone = recognizer.makeWorkerClone();
    if (!clone) return std::nullopt;
    pool.push_back(std::move(clone));
  }
  AppLogger("ChunkProcessor").debug("ChunkProcessor using worker pool of size " + std::to_string(pool.size()));
  return pool;
}

ChunkDecode ChunkProcessor::transcribeChunk(const std::vector<float>& samples, int64_t contextSamples,
                                            int64_t chunkStart, bool isLastChunk, AsrManager& recognizer,
                                            TdtDecoderState& decoderState, int64_t maxModelSamples,
                                            std::optional<Language> language,
                                            std::optional<int64_t> emitTokensAfterFrame,
                                            std::optional<int64_t> initialTimeIndexOverride,
                                            const platform::CancellationToken& cancel) {
  if (samples.empty()) return {};
  const auto count = static_cast<int64_t>(samples.size());
  std::vector<float> padded;
  padded.reserve(static_cast<size_t>(std::max(count, maxModelSamples)));
  padded.assign(samples.begin(), samples.end());
  if (count < maxModelSamples) padded.resize(static_cast<size_t>(maxModelSamples), 0.0f);
  const auto actualFrames =
      static_cast<int64_t>(std::ceil(static_cast<double>(count - contextSamples) / static_cast<double>(kFrame)));
  // Window frame 0 is the buffer's first sample, which the mel context puts before the chunk's
  // own start: counting from the chunk start would make every token one frame late.
  const WindowDecodeOptions options{.contextFrameAdjustment = contextSamples / kFrame,
                                    .isLastChunk = isLastChunk,
                                    .globalFrameOffset = (chunkStart - contextSamples) / kFrame,
                                    .language = language,
                                    .emitTokensAfterGlobalFrame = emitTokensAfterFrame,
                                    .initialTimeIndexOverride = initialTimeIndexOverride};
  const AsrManager::InferenceResult inference =
      recognizer.executeMLInferenceWithTimings(padded, count, actualFrames, decoderState, options, cancel);
  const TdtHypothesis& h = inference.hypothesis;
  if (h.tokens.empty() || inference.encoderSequenceLength == 0) return {};
  return {h.tokens, h.timestamps, h.tokenConfidences, h.tokenDurations};
}

ASRResult ChunkProcessor::process(AsrManager& recognizer, Clock::time_point startTime,
                                  const ProgressHandler& progressHandler, std::optional<Language> language,
                                  const platform::CancellationToken& cancel) const {
  const int64_t poolSize = std::max<int64_t>(recognizer.parallelChunkConcurrency(), 1);
  const std::vector<std::shared_ptr<AsrManager>> workers =
      makeWorkerPool(recognizer, poolSize).value_or(std::vector{recognizer.shared_from_this()});
  const int64_t decoderLayers = recognizer.decoderLayerCount();
  const bool melChunkContext = recognizer.melChunkContext();
  const std::optional<AsrModelVersion> version = recognizer.modelVersion();
  const bool v3Family = version && version->isV3Family();

  if (recognizer.dualDecodeArbitration() && !melChunkContext && v3Family) {
    return processWithDualDecodeArbitration(recognizer, workers, decoderLayers, ASRConstants::maxModelSamples,
                                            version, startTime, progressHandler, language, cancel);
  }

  const ChunkGeometry layout = chunkLayout(melChunkContext, version);
  const std::vector<ChunkStartDecision> plan =
      !melChunkContext && v3Family
          ? silenceAlignedChunkStarts(layout.chunkSamples, layout.strideSamples, layout.warmupPrefixSamples > 0)
          : regularChunkStarts(layout.strideSamples);
  const bool knowsSpeechEnd = usesSpeechEnd(version);
  const int64_t speechEnd = knowsSpeechEnd ? speechEndSamples() : totalSamples;

  std::vector<std::optional<ChunkTokens>> slots;
  {
    ChunkTaskGroup group(*this, workers, decoderLayers, language, cancel);
    std::deque<int64_t> freeWorkers;
    for (int64_t i = 0; i < static_cast<int64_t>(workers.size()); ++i) freeWorkers.push_back(i);
    auto collectNextResult = [&] {
      if (group.inFlight() < 1) return;
      TaskResult result = group.next();
      slots[static_cast<size_t>(result.index)] = std::move(result.tokens);
      freeWorkers.push_back(result.workerIndex);
    };

    ChunkStartDecision decision = plan.front();
    int64_t cursor = decision.start;
    int64_t chunkIndex = 0;
    while (cursor < totalSamples) {
      cancel.checkCancelled();
      int64_t warmup = chunkIndex >= 1 && decision.useWarmupPrefix ? std::min(cursor, layout.warmupPrefixSamples) : 0;
      // Whether the chunk reaches the end of the audio is settled before the last chunk's
      // warm-up, which may shorten its span to the end of speech: it stays the last chunk.
      const bool isLast = reachesEnd(cursor, warmup, layout.chunkSamples, totalSamples);
      if (knowsSpeechEnd) {
        warmup = lastChunkWarmupSamples(cursor, warmup, layout.chunkSamples, totalSamples, speechEnd);
      }
      const int64_t span = std::max(layout.chunkSamples - warmup, kFrame);
      const int64_t nominalEnd = cursor + span;
      const int64_t clampedEnd = std::min(nominalEnd, totalSamples);
      if (cursor >= clampedEnd) break;
      const int64_t sampleEnd = isLast && knowsSpeechEnd ? std::min(clampedEnd, speechEnd) : clampedEnd;
      if (cursor >= sampleEnd) break;  // speech ended before this chunk
      const int64_t prefix = warmup > 0 ? warmup : (chunkIndex >= 1 ? layout.melContextSamples : 0);
      const int64_t readStart = cursor - prefix;
      std::vector<float> samples = readSamples(readStart, sampleEnd);

      if (freeWorkers.empty()) collectNextResult();
      const int64_t worker = freeWorkers.empty() ? 0 : freeWorkers.front();
      if (!freeWorkers.empty()) freeWorkers.pop_front();
      slots.emplace_back();
      ChunkTask task{.index = chunkIndex,
                     .readStart = readStart,
                     .sampleCount = sampleEnd - readStart,
                     .contextSamples = chunkIndex >= 1 && warmup == 0 ? layout.melContextSamples : 0,
                     .chunkStart = warmup > 0 ? readStart : cursor,
                     .isLastChunk = isLast,
                     .emitTokensAfterFrame = warmup > 0 ? std::optional(cursor / kFrame) : std::nullopt,
                     .initialTimeIndexOverride = warmup > 0 ? std::optional<int64_t>(0) : std::nullopt,
                     .workerIndex = worker};
      group.start({std::move(task), std::move(samples)});
      ++chunkIndex;
      if (!isLast && progressHandler) {
        progressHandler(std::clamp(static_cast<double>(clampedEnd) / static_cast<double>(totalSamples), 0.0, 1.0));
      }
      if (isLast) break;
      if (chunkIndex < static_cast<int64_t>(plan.size())) {
        decision = plan[static_cast<size_t>(chunkIndex)];
        cursor = decision.start;
      } else {
        cursor += layout.strideSamples;
        decision = {cursor, false};
      }
      if (freeWorkers.empty() && group.inFlight() > 0) collectNextResult();
    }
    while (group.inFlight() >= 1) {
      cancel.checkCancelled();
      collectNextResult();
    }
  }

  std::vector<ChunkTokens> results;
  for (auto& slot : slots) {
    if (slot) results.push_back(std::move(*slot));
  }
  ChunkTokens merged;
  if (results.size() == 1) {
    merged = enforceMonotonicTimestamps(std::move(results.front()));
  } else if (results.size() >= 2) {
    const ParakeetVocabulary vocabulary = recognizer.vocabulary();
    merged = collapseSeamWordDuplicates(enforceMonotonicTimestamps(foldChunks(std::move(results), vocabulary)),
                                        vocabulary);
    if (merged.size() > 1 && recognizer.seamGapRepair()) {
      const ParakeetVocabulary current = recognizer.vocabulary();
      merged = repairSeamGaps(merged, recognizer, decoderLayers, ASRConstants::maxModelSamples,
                              recognizer.seamGapRepairMinGapSeconds(), adaptiveSpeechRmsThreshold(),
                              spliceSafeTokenIds(current), current, language, cancel);
    }
  }
  return buildResult(recognizer, merged, startTime);
}

ChunkTokens ChunkProcessor::foldChunks(std::vector<ChunkTokens> readings, const ParakeetVocabulary& vocabulary) const {
  if (readings.empty()) return {};
  const SpliceSafeIds safe = spliceSafeTokenIds(vocabulary);
  const CaseVariantMap variants = caseVariantCanonicalIds(vocabulary);
  ChunkTokens merged = std::move(readings.front());
  for (size_t i = 1; i < readings.size(); ++i) merged = mergeChunks(merged, readings[i], safe, variants);
  return merged;
}

ASRResult ChunkProcessor::buildResult(AsrManager& recognizer, const ChunkTokens& tokens,
                                      Clock::time_point startTime) const {
  const ChunkDecode lists = listsOf(tokens);
  const double elapsed = std::chrono::duration<double>(Clock::now() - startTime).count();
  return recognizer.processTranscriptionResult(lists.tokens, lists.timestamps, lists.confidences, lists.durations, 0,
                                               totalSamples, elapsed);
}

}  // namespace sonveil
