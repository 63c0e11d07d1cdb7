#include <cstdio>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_stream.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

namespace {

using Tracker = MultilingualBlankSpanTracker;

std::string secondsText(std::size_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(samples) / 16000.0);
  return text;
}

}  // namespace

MultilingualBlankSpanTracker::State MultilingualStream::rescueSpanState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rescueTracker_.state();
}

bool MultilingualStream::rescueTrackingOn() const {
  return MultilingualEnvironment::blankRescueEnabled() && MultilingualEnvironment::rescueRmsThreshold() > 0;
}

void MultilingualStream::resetRescueState() {
  // Window numbers are token-timing frames: a load keeps the stream's time line, so the tracker
  // goes on from there (a reset sets both to 0).
  rescueTracker_.reset(transcript_.absoluteFrameBase);
  inBlankRescue_ = false;
  stats_.detectedBlankSpanCount = 0;
  stats_.blankRescueCount = 0;
}

void MultilingualStream::updateRescueSpans(std::span<const float> chunk, int64_t chunkStartFrame,
                                                                const platform::CancellationToken& cancel) {
  const float threshold = MultilingualEnvironment::rescueRmsThreshold();
  const std::size_t windows = chunk.size() / Tracker::windowSamples;
  for (std::size_t w = 0; w < windows; ++w) {
    const float* samples = chunk.data() + w * Tracker::windowSamples;
    if (auto span = rescueTracker_.feedWindow(samples, chunkStartFrame + static_cast<int64_t>(w), threshold)) {
      maybeRescue(*span, cancel);
    }
  }
}

void MultilingualStream::closeSpanAndMaybeRescue(const platform::CancellationToken& cancel) {
  maybeRescue(rescueTracker_.close(), cancel);
}

void MultilingualStream::maybeRescue(const Tracker::Span& span,
                                                          const platform::CancellationToken& cancel) {
  if (!Tracker::needsRescue(span, transcript_.timings)) return;
  stats_.detectedBlankSpanCount += 1;
  rescueDecode(span.audio, span.startFrame - span.preRollFrames, span.lastSpeechFrame + 1, cancel);
}

void MultilingualStream::resetStatesForRescue() {
  encoderStream_.caches =
      EncoderCacheManager::createInitialCaches({config_.cacheChannelShape, config_.cacheTimeShape, {1}});
  if (models_.encoderIsStateful()) encoderStream_.state = models_.encoder->makeState();
  if (encoderStream_.caches.len) encoderStream_.caches.len->data<int32_t>()[0] = 1;
  encoderStream_.melCache.reset();
  encoderStream_.dropPrepared();
  const MLMultiArray::Shape stateShape{config_.decoderLayers, 1, config_.decoderHidden};
  decoderState_.h = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  decoderState_.c = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  decoderState_.token = static_cast<int32_t>(config_.blankIdx);
}

void MultilingualStream::rescueDecode(const std::vector<float>& span, int64_t spanStartFrame,
                                                           int64_t spanEndFrame, const platform::CancellationToken& cancel) {
  const int64_t chunkSamples = config_.chunkSamples();
  if (!models_.encoder || chunkSamples < 1 || !models_.tokenizer) return;

  struct Saved {
    MultilingualEncoderStream encoder;
    MultilingualDecoderState decoder;
    int64_t absoluteFrameBase, chunkCount, processedChunks, vadConsecutiveLowChunks;
    PartialCallback partialCallback;
    std::size_t tokenCount, timingCount;
  };
  Saved saved{encoderStream_,
              decoderState_,
              transcript_.absoluteFrameBase,
              stats_.chunkCount,
              transcript_.processedChunks,
              vadConsecutiveLowChunks_,
              std::move(partialCallback_),
              transcript_.tokenIds.size(),
              transcript_.timings.size()};
  partialCallback_ = nullptr;
  inBlankRescue_ = true;
  // Every way out puts the live stream's state back.
  struct Restore {
    MultilingualStream& m;
    Saved& s;
    bool cutBack = true;
    ~Restore() {
      if (cutBack) {
        // A rescue that failed part-way leaves none of its tokens behind.
        m.transcript_.tokenIds.resize(std::min(s.tokenCount, m.transcript_.tokenIds.size()));
        m.transcript_.timings.resize(std::min(s.timingCount, m.transcript_.timings.size()));
      }
      m.encoderStream_ = s.encoder;
      m.decoderState_ = s.decoder;
      m.transcript_.absoluteFrameBase = s.absoluteFrameBase;
      m.stats_.chunkCount = s.chunkCount;
      m.transcript_.processedChunks = s.processedChunks;
      m.vadConsecutiveLowChunks_ = s.vadConsecutiveLowChunks;
      m.partialCallback_ = std::move(s.partialCallback);
      m.inBlankRescue_ = false;
    }
  } restore{*this, saved};

  resetStatesForRescue();
  applyForcedPrefixIfNeeded(cancel);
  transcript_.absoluteFrameBase = std::max<int64_t>(spanStartFrame, 0);

  std::vector<float> padded = span;
  const auto chunk = static_cast<std::size_t>(chunkSamples);
  if (padded.size() % chunk != 0) padded.resize((padded.size() / chunk + 1) * chunk, 0.0f);
  padded.resize(padded.size() + chunk, 0.0f);
  for (std::size_t offset = 0; offset < padded.size(); offset += chunk) {
    processChunkLocked(std::span<const float>(padded.data() + offset, chunk), std::nullopt, cancel);
  }

  std::vector<int64_t> rescuedIds;
  for (std::size_t k = saved.tokenCount; k < transcript_.tokenIds.size(); ++k) {
    if (!config_.langTagTokenIds.count(transcript_.tokenIds[k])) rescuedIds.push_back(transcript_.tokenIds[k]);
  }
  const double spanEndSec = static_cast<double>(spanEndFrame) * ASRConstants::secondsPerEncoderFrame;
  std::vector<TokenTiming> rescuedTimings(transcript_.timings.begin() + static_cast<std::ptrdiff_t>(saved.timingCount),
                                          transcript_.timings.end());
  for (TokenTiming& timing : rescuedTimings) {
    if (timing.startTime > spanEndSec) {
      timing.startTime = spanEndSec;
      timing.endTime = spanEndSec + ASRConstants::secondsPerEncoderFrame;
    }
  }
  transcript_.tokenIds.resize(saved.tokenCount);
  transcript_.timings.resize(saved.timingCount);

  bool lexical = false;
  for (const int64_t id : rescuedIds) {
    lexical = lexical || Tracker::containsLexicalContent(models_.tokenizer->rawToken(id).value_or(""));
  }
  const std::string where = secondsText(span.size()) + "s span at frame " + std::to_string(spanStartFrame);
  if (!lexical) {
    logger_.info("Blank-span rescue found no lexical content in a " + where);
    return;
  }
  Tracker::MergedTokens merged = Tracker::mergeRescuedTokens(
      std::move(transcript_.tokenIds), std::move(transcript_.timings), rescuedIds, rescuedTimings,
      config_.langTagTokenIds, static_cast<double>(std::max<int64_t>(spanStartFrame, 0)) * ASRConstants::secondsPerEncoderFrame);
  transcript_.tokenIds = std::move(merged.ids);
  transcript_.timings = std::move(merged.timings);
  restore.cutBack = false;
  stats_.blankRescueCount += 1;
  logger_.info("Blank-span rescue recovered " + std::to_string(rescuedIds.size()) + " token(s) from a " + where);
  if (saved.partialCallback) saved.partialCallback(models_.tokenizer->decode(transcript_.tokenIds).text);
}

}  // namespace sonveil
