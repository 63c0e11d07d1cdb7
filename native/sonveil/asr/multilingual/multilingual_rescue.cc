#include <unicode/uchar.h>

#include <cmath>
#include <cstdio>

#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/parakeet/asr_constants.h"
#include "sonveil/asr/streaming/encoder_cache_manager.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

namespace {

constexpr std::size_t kWindow = 1280;
constexpr std::size_t kPreRollLimit = 3840;
constexpr std::size_t kSpanAudioLimit = 240000;
constexpr int64_t kSilentWindowsToEnd = 2;
constexpr int64_t kFewestSpeechWindows = 2;

float windowRms(const float* samples) {
  float sum = 0;
  for (std::size_t i = 0; i < kWindow; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<float>(kWindow));
}

std::string secondsText(std::size_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(samples) / 16000.0);
  return text;
}

}  // namespace

bool StreamingNemotronMultilingualAsrManager::containsLexicalContent(const std::string& text) {
  for (const char32_t c : unicode::scalars(text)) {
    if (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) return true;
  }
  return false;
}

StreamingNemotronMultilingualAsrManager::MergedTokens StreamingNemotronMultilingualAsrManager::mergeRescuedTokens(
    std::vector<int64_t> liveIds, std::vector<TokenTiming> liveTimings, const std::vector<int64_t>& rescuedIds,
    const std::vector<TokenTiming>& rescuedTimings, const std::set<int64_t>& langTagTokenIds, double spanStartSec) {
  const double anchor = rescuedTimings.empty() ? spanStartSec : rescuedTimings.front().startTime;
  std::size_t i = 0;
  while (i < liveTimings.size() && !(liveTimings[i].startTime > anchor)) ++i;
  // The i-th timing belongs to the i-th id that is not a language tag.
  std::size_t j = liveIds.size();
  std::size_t lexicalBefore = 0;
  for (std::size_t k = 0; k < liveIds.size(); ++k) {
    const bool tag = langTagTokenIds.count(liveIds[k]) > 0;
    if (!tag && lexicalBefore == i) {
      j = k;
      break;
    }
    if (!tag) ++lexicalBefore;
  }
  liveIds.insert(liveIds.begin() + static_cast<std::ptrdiff_t>(j), rescuedIds.begin(), rescuedIds.end());
  liveTimings.insert(liveTimings.begin() + static_cast<std::ptrdiff_t>(i), rescuedTimings.begin(), rescuedTimings.end());
  return {std::move(liveIds), std::move(liveTimings)};
}

StreamingNemotronMultilingualAsrManager::RescueSpanState StreamingNemotronMultilingualAsrManager::rescueSpanState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {rescueFrameCursor_,          rescueSpanOpen_,          rescueSpanStartFrame_,
          rescueSpanLastSpeechFrame_,  rescueSpanSpeechWindows_, rescueSpanPreRollFrames_,
          rescueSpanAudio_.size(),     rescueSpanOverflowed_,    rescuePreRollTail_.size()};
}

bool StreamingNemotronMultilingualAsrManager::rescueTrackingOn() const {
  return MultilingualEnvironment::blankRescueEnabled() && MultilingualEnvironment::rescueRmsThreshold() > 0;
}

void StreamingNemotronMultilingualAsrManager::resetRescueState() {
  // Window numbers are token-timing frames: a load keeps the stream's time line, so the tracker
  // goes on from there (a reset sets both to 0).
  rescueFrameCursor_ = absoluteFrameBase_;
  rescueSpanOpen_ = false;
  rescueSpanStartFrame_ = 0;
  rescueSpanLastSpeechFrame_ = 0;
  rescueSpanSpeechWindows_ = 0;
  rescueSpanPreRollFrames_ = 0;
  rescueSilentWindowRun_ = 0;
  rescueSpanAudio_.clear();
  rescueSpanOverflowed_ = false;
  rescuePreRollTail_.clear();
  inBlankRescue_ = false;
  stats_.detectedBlankSpanCount = 0;
  stats_.blankRescueCount = 0;
}

void StreamingNemotronMultilingualAsrManager::updateRescueSpans(std::span<const float> chunk, int64_t chunkStartFrame,
                                                                const platform::CancellationToken& cancel) {
  const float threshold = MultilingualEnvironment::rescueRmsThreshold();
  const std::size_t windows = chunk.size() / kWindow;
  for (std::size_t w = 0; w < windows; ++w) {
    const float* samples = chunk.data() + w * kWindow;
    const int64_t frame = chunkStartFrame + static_cast<int64_t>(w);
    // A NaN level counts as speech.
    const bool silent = windowRms(samples) < threshold;
    if (rescueSpanOpen_) {
      if (silent) {
        rescueSilentWindowRun_ += 1;
      } else {
        rescueSilentWindowRun_ = 0;
        rescueSpanLastSpeechFrame_ = frame;
        rescueSpanSpeechWindows_ += 1;
      }
    } else if (!silent) {
      rescueSpanOpen_ = true;
      rescueSpanStartFrame_ = frame;
      rescueSpanLastSpeechFrame_ = frame;
      rescueSpanSpeechWindows_ = 1;
      rescueSilentWindowRun_ = 0;
      rescueSpanAudio_ = rescuePreRollTail_;
      rescueSpanPreRollFrames_ = static_cast<int64_t>(rescuePreRollTail_.size() / kWindow);
      rescueSpanOverflowed_ = false;
    }
    if (rescueSpanOpen_) {
      if (!rescueSpanOverflowed_) {
        rescueSpanAudio_.insert(rescueSpanAudio_.end(), samples, samples + kWindow);
        if (rescueSpanAudio_.size() > kSpanAudioLimit) {
          rescueSpanOverflowed_ = true;
          rescueSpanAudio_.clear();
        }
      }
    } else {
      rescuePreRollTail_.insert(rescuePreRollTail_.end(), samples, samples + kWindow);
      if (rescuePreRollTail_.size() > kPreRollLimit) {
        rescuePreRollTail_.erase(rescuePreRollTail_.begin(),
                                 rescuePreRollTail_.end() - static_cast<std::ptrdiff_t>(kPreRollLimit));
      }
    }
    if (rescueSpanOpen_ && rescueSilentWindowRun_ >= kSilentWindowsToEnd) closeSpanAndMaybeRescue(cancel);
  }
}

void StreamingNemotronMultilingualAsrManager::closeSpanAndMaybeRescue(const platform::CancellationToken& cancel) {
  const std::vector<float> audio = std::move(rescueSpanAudio_);
  const int64_t startFrame = rescueSpanStartFrame_;
  const int64_t lastSpeechFrame = rescueSpanLastSpeechFrame_;
  const int64_t speechWindows = rescueSpanSpeechWindows_;
  const int64_t preRollFrames = rescueSpanPreRollFrames_;
  const bool overflowed = rescueSpanOverflowed_;
  rescueSpanOpen_ = false;
  rescueSpanAudio_.clear();
  rescueSpanSpeechWindows_ = 0;
  rescueSilentWindowRun_ = 0;
  rescueSpanOverflowed_ = false;
  rescuePreRollTail_.clear();
  if (overflowed || speechWindows < kFewestSpeechWindows) return;

  const double frameSeconds = ASRConstants::secondsPerEncoderFrame;
  const double lo = static_cast<double>(startFrame - 1) * frameSeconds;
  const double hi = static_cast<double>(lastSpeechFrame + 5) * frameSeconds;
  for (const TokenTiming& timing : accumulatedTokenTimings_) {
    if (lo <= timing.startTime && timing.startTime <= hi && containsLexicalContent(timing.token)) return;
  }
  stats_.detectedBlankSpanCount += 1;
  rescueDecode(audio, startFrame - preRollFrames, lastSpeechFrame + 1, cancel);
}

void StreamingNemotronMultilingualAsrManager::resetStatesForRescue() {
  caches_ = EncoderCacheManager::createInitialCaches({config_.cacheChannelShape, config_.cacheTimeShape, {1}});
  if (encoder_ && !encoder_->modelDescription().states.empty()) encoderState_ = encoder_->makeState();
  if (caches_.len) caches_.len->data<int32_t>()[0] = 1;
  melCache_.reset();
  prefetchedMel_.reset();
  prefetchedEncoded_.reset();
  prefetchedEncoderProj_.reset();
  const MLMultiArray::Shape stateShape{config_.decoderLayers, 1, config_.decoderHidden};
  hState_ = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  cState_ = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  lastToken_ = static_cast<int32_t>(config_.blankIdx);
}

void StreamingNemotronMultilingualAsrManager::rescueDecode(const std::vector<float>& span, int64_t spanStartFrame,
                                                           int64_t spanEndFrame, const platform::CancellationToken& cancel) {
  const int64_t chunkSamples = config_.chunkSamples();
  if (!encoder_ || chunkSamples < 1 || !tokenizer_) return;

  struct Saved {
    EncoderCacheManager::Caches caches;
    MLMultiArrayPtr melCache, h, c, prefetchedMel, prefetchedEncoded, prefetchedEncoderProj;
    std::shared_ptr<coreml::MLState> encoderState;
    int32_t lastToken;
    int64_t absoluteFrameBase, chunkCount, processedChunks, vadConsecutiveLowChunks;
    PartialCallback partialCallback;
    std::size_t tokenCount, timingCount;
  };
  Saved saved{caches_, melCache_, hState_, cState_, prefetchedMel_, prefetchedEncoded_, prefetchedEncoderProj_,
              encoderState_, lastToken_, absoluteFrameBase_, stats_.chunkCount, processedChunks_,
              vadConsecutiveLowChunks_, std::move(partialCallback_), accumulatedTokenIds_.size(),
              accumulatedTokenTimings_.size()};
  partialCallback_ = nullptr;
  inBlankRescue_ = true;
  // Every way out puts the live stream's state back.
  struct Restore {
    StreamingNemotronMultilingualAsrManager& m;
    Saved& s;
    bool cutBack = true;
    ~Restore() {
      if (cutBack) {
        // A rescue that failed part-way leaves none of its tokens behind.
        m.accumulatedTokenIds_.resize(std::min(s.tokenCount, m.accumulatedTokenIds_.size()));
        m.accumulatedTokenTimings_.resize(std::min(s.timingCount, m.accumulatedTokenTimings_.size()));
      }
      m.caches_ = s.caches;
      m.melCache_ = s.melCache;
      m.hState_ = s.h;
      m.cState_ = s.c;
      m.prefetchedMel_ = s.prefetchedMel;
      m.prefetchedEncoded_ = s.prefetchedEncoded;
      m.prefetchedEncoderProj_ = s.prefetchedEncoderProj;
      m.encoderState_ = s.encoderState;
      m.lastToken_ = s.lastToken;
      m.absoluteFrameBase_ = s.absoluteFrameBase;
      m.stats_.chunkCount = s.chunkCount;
      m.processedChunks_ = s.processedChunks;
      m.vadConsecutiveLowChunks_ = s.vadConsecutiveLowChunks;
      m.partialCallback_ = std::move(s.partialCallback);
      m.inBlankRescue_ = false;
    }
  } restore{*this, saved};

  resetStatesForRescue();
  applyForcedPrefixIfNeeded(cancel);
  absoluteFrameBase_ = std::max<int64_t>(spanStartFrame, 0);

  std::vector<float> padded = span;
  const auto chunk = static_cast<std::size_t>(chunkSamples);
  if (padded.size() % chunk != 0) padded.resize((padded.size() / chunk + 1) * chunk, 0.0f);
  padded.resize(padded.size() + chunk, 0.0f);
  for (std::size_t offset = 0; offset < padded.size(); offset += chunk) {
    processChunk(std::span<const float>(padded.data() + offset, chunk), std::nullopt, cancel);
  }

  std::vector<int64_t> rescuedIds;
  for (std::size_t k = saved.tokenCount; k < accumulatedTokenIds_.size(); ++k) {
    if (!config_.langTagTokenIds.count(accumulatedTokenIds_[k])) rescuedIds.push_back(accumulatedTokenIds_[k]);
  }
  const double spanEndSec = static_cast<double>(spanEndFrame) * ASRConstants::secondsPerEncoderFrame;
  std::vector<TokenTiming> rescuedTimings(accumulatedTokenTimings_.begin() + static_cast<std::ptrdiff_t>(saved.timingCount),
                                          accumulatedTokenTimings_.end());
  for (TokenTiming& timing : rescuedTimings) {
    if (timing.startTime > spanEndSec) {
      timing.startTime = spanEndSec;
      timing.endTime = spanEndSec + ASRConstants::secondsPerEncoderFrame;
    }
  }
  accumulatedTokenIds_.resize(saved.tokenCount);
  accumulatedTokenTimings_.resize(saved.timingCount);

  bool lexical = false;
  for (const int64_t id : rescuedIds) lexical = lexical || containsLexicalContent(tokenizer_->rawToken(id).value_or(""));
  const std::string where = secondsText(span.size()) + "s span at frame " + std::to_string(spanStartFrame);
  if (!lexical) {
    logger_.info("Blank-span rescue found no lexical content in a " + where);
    return;
  }
  MergedTokens merged = mergeRescuedTokens(std::move(accumulatedTokenIds_), std::move(accumulatedTokenTimings_),
                                           rescuedIds, rescuedTimings, config_.langTagTokenIds,
                                           static_cast<double>(std::max<int64_t>(spanStartFrame, 0)) *
                                               ASRConstants::secondsPerEncoderFrame);
  accumulatedTokenIds_ = std::move(merged.ids);
  accumulatedTokenTimings_ = std::move(merged.timings);
  restore.cutBack = false;
  stats_.blankRescueCount += 1;
  logger_.info("Blank-span rescue recovered " + std::to_string(rescuedIds.size()) + " token(s) from a " + where);
  if (saved.partialCallback) saved.partialCallback(tokenizer_->decode(accumulatedTokenIds_).text);
}

}  // namespace sonveil
