#include "sonveil/asr/multilingual/multilingual_blank_span_rescue.h"

#include <cstdio>
#include <set>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"

namespace sonveil {

namespace {

using Tracker = MultilingualBlankSpanTracker;

std::string secondsText(std::size_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(samples) / 16000.0);
  return text;
}

}  // namespace

bool MultilingualBlankSpanRescue::trackingOn() {
  return MultilingualEnvironment::blankRescueEnabled() && MultilingualEnvironment::rescueRmsThreshold() > 0;
}

void MultilingualBlankSpanRescue::resetRescueState(MultilingualChunkPipeline& pipeline) {
  // Window numbers are token-timing frames: a load keeps the stream's time line, so the tracker
  // goes on from there (a reset sets both to 0).
  tracker_.reset(pipeline.transcript.absoluteFrameBase);
  inBlankRescue_ = false;
  pipeline.stats.detectedBlankSpanCount = 0;
  pipeline.stats.blankRescueCount = 0;
}

void MultilingualBlankSpanRescue::runTracked(MultilingualChunkPipeline& pipeline, std::span<const float> samples,
                                             std::optional<std::vector<float>> nextChunkSamples,
                                             const std::function<void()>& commit,
                                             const platform::CancellationToken& cancel) {
  const bool tracking = trackingOn() && !inBlankRescue_;
  const int64_t chunkStartFrame = tracker_.frameCursor();
  // A failed chunk stays in the buffer: the next call decodes it again.
  pipeline.processChunk(samples, std::move(nextChunkSamples), cancel);
  commit();
  if (tracking) {
    tracker_.advance(static_cast<int64_t>(samples.size() / Tracker::windowSamples));
    updateRescueSpans(pipeline, samples, chunkStartFrame, cancel);
  }
}

void MultilingualBlankSpanRescue::updateRescueSpans(MultilingualChunkPipeline& pipeline, std::span<const float> chunk,
                                                    int64_t chunkStartFrame,
                                                    const platform::CancellationToken& cancel) {
  const float threshold = MultilingualEnvironment::rescueRmsThreshold();
  const std::size_t windows = chunk.size() / Tracker::windowSamples;
  for (std::size_t w = 0; w < windows; ++w) {
    const float* samples = chunk.data() + w * Tracker::windowSamples;
    if (auto span = tracker_.feedWindow(samples, chunkStartFrame + static_cast<int64_t>(w), threshold)) {
      maybeRescue(pipeline, *span, cancel);
    }
  }
}

void MultilingualBlankSpanRescue::closeSpanAndMaybeRescue(MultilingualChunkPipeline& pipeline,
                                                          const platform::CancellationToken& cancel) {
  maybeRescue(pipeline, tracker_.close(), cancel);
}

void MultilingualBlankSpanRescue::maybeRescue(MultilingualChunkPipeline& pipeline, const Tracker::Span& span,
                                              const platform::CancellationToken& cancel) {
  if (!Tracker::needsRescue(span, pipeline.transcript.timings)) return;
  pipeline.stats.detectedBlankSpanCount += 1;
  rescueDecode(pipeline, span.audio, span.startFrame - span.preRollFrames, span.lastSpeechFrame + 1, cancel);
}

void MultilingualBlankSpanRescue::rescueDecode(MultilingualChunkPipeline& pipeline, const std::vector<float>& span,
                                               int64_t spanStartFrame, int64_t spanEndFrame,
                                               const platform::CancellationToken& cancel) {
  const int64_t chunkSamples = pipeline.config.chunkSamples();
  if (!pipeline.models.encoder || chunkSamples < 1 || !pipeline.models.tokenizer) return;
  MultilingualTranscript& transcript = pipeline.transcript;
  const std::set<int64_t>& langTagTokenIds = pipeline.config.langTagTokenIds;

  struct Saved {
    MultilingualEncoderStream encoder;
    MultilingualDecoderState decoder;
    int64_t absoluteFrameBase, chunkCount, processedChunks, vadConsecutiveLowChunks;
    MultilingualChunkPipeline::PartialCallback partialCallback;
    std::size_t tokenCount, timingCount;
  };
  Saved saved{pipeline.encoder,
              pipeline.decoder,
              pipeline.transcript.absoluteFrameBase,
              pipeline.stats.chunkCount,
              pipeline.transcript.processedChunks,
              pipeline.vadConsecutiveLowChunks,
              std::move(pipeline.partialCallback),
              pipeline.transcript.tokenIds.size(),
              pipeline.transcript.timings.size()};
  pipeline.partialCallback = nullptr;
  inBlankRescue_ = true;
  // Every way out puts the live stream's state back.
  struct Restore {
    MultilingualChunkPipeline& m;
    MultilingualBlankSpanRescue& rescue;
    Saved& s;
    bool cutBack = true;
    ~Restore() {
      if (cutBack) {
        // A rescue that failed part-way leaves none of its tokens behind.
        m.transcript.tokenIds.resize(std::min(s.tokenCount, m.transcript.tokenIds.size()));
        m.transcript.timings.resize(std::min(s.timingCount, m.transcript.timings.size()));
      }
      m.encoder = s.encoder;
      m.decoder = s.decoder;
      m.transcript.absoluteFrameBase = s.absoluteFrameBase;
      m.stats.chunkCount = s.chunkCount;
      m.transcript.processedChunks = s.processedChunks;
      m.vadConsecutiveLowChunks = s.vadConsecutiveLowChunks;
      m.partialCallback = std::move(s.partialCallback);
      rescue.inBlankRescue_ = false;
    }
  } restore{pipeline, *this, saved};

  pipeline.resetStatesForRescue();
  pipeline.applyForcedPrefixIfNeeded(cancel);
  pipeline.transcript.absoluteFrameBase = std::max<int64_t>(spanStartFrame, 0);

  std::vector<float> padded = span;
  const auto chunk = static_cast<std::size_t>(chunkSamples);
  if (padded.size() % chunk != 0) padded.resize((padded.size() / chunk + 1) * chunk, 0.0f);
  padded.resize(padded.size() + chunk, 0.0f);
  for (std::size_t offset = 0; offset < padded.size(); offset += chunk) {
    pipeline.processChunk(std::span<const float>(padded.data() + offset, chunk), std::nullopt, cancel);
  }

  std::vector<int64_t> rescuedIds;
  for (std::size_t k = saved.tokenCount; k < transcript.tokenIds.size(); ++k) {
    if (!langTagTokenIds.count(transcript.tokenIds[k])) rescuedIds.push_back(transcript.tokenIds[k]);
  }
  const double spanEndSec = static_cast<double>(spanEndFrame) * ASRConstants::secondsPerEncoderFrame;
  std::vector<TokenTiming> rescuedTimings(transcript.timings.begin() + static_cast<std::ptrdiff_t>(saved.timingCount),
                                          transcript.timings.end());
  for (TokenTiming& timing : rescuedTimings) {
    if (timing.startTime > spanEndSec) {
      timing.startTime = spanEndSec;
      timing.endTime = spanEndSec + ASRConstants::secondsPerEncoderFrame;
    }
  }
  transcript.tokenIds.resize(saved.tokenCount);
  transcript.timings.resize(saved.timingCount);

  bool lexical = false;
  for (const int64_t id : rescuedIds) {
    lexical = lexical || Tracker::containsLexicalContent(pipeline.models.tokenizer->rawToken(id).value_or(""));
  }
  const std::string where = secondsText(span.size()) + "s span at frame " + std::to_string(spanStartFrame);
  if (!lexical) {
    logger_.info("Blank-span rescue found no lexical content in a " + where);
    return;
  }
  Tracker::MergedTokens merged = Tracker::mergeRescuedTokens(
      std::move(transcript.tokenIds), std::move(transcript.timings), rescuedIds, rescuedTimings, langTagTokenIds,
      static_cast<double>(std::max<int64_t>(spanStartFrame, 0)) * ASRConstants::secondsPerEncoderFrame);
  transcript.tokenIds = std::move(merged.ids);
  transcript.timings = std::move(merged.timings);
  restore.cutBack = false;
  pipeline.stats.blankRescueCount += 1;
  logger_.info("Blank-span rescue recovered " + std::to_string(rescuedIds.size()) + " token(s) from a " + where);
  if (saved.partialCallback) saved.partialCallback(pipeline.models.tokenizer->decode(transcript.tokenIds).text);
}

}  // namespace sonveil
