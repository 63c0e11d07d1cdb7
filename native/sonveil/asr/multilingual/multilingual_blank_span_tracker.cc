#include "sonveil/asr/multilingual/multilingual_blank_span_tracker.h"

#include <unicode/uchar.h>

#include <cmath>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

namespace {

constexpr std::size_t kWindow = MultilingualBlankSpanTracker::windowSamples;
constexpr std::size_t kPreRollLimit = 3840;
constexpr std::size_t kSpanAudioLimit = 240000;
constexpr int64_t kSilentWindowsToEnd = 2;
constexpr int64_t kFewestSpeechWindows = 2;

float windowRms(const float* samples) {
  float sum = 0;
  for (std::size_t i = 0; i < kWindow; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<float>(kWindow));
}

}  // namespace

void MultilingualBlankSpanTracker::reset(int64_t frameCursor) {
  *this = MultilingualBlankSpanTracker();
  frameCursor_ = frameCursor;
}

MultilingualBlankSpanTracker::State MultilingualBlankSpanTracker::state() const {
  return {frameCursor_,         spanOpen_,          spanStartFrame_,
          spanLastSpeechFrame_, spanSpeechWindows_, spanPreRollFrames_,
          spanAudio_.size(),    spanOverflowed_,    preRollTail_.size()};
}

std::optional<MultilingualBlankSpanTracker::Span> MultilingualBlankSpanTracker::feedWindow(const float* samples,
                                                                                          int64_t frame,
                                                                                          float threshold) {
  // A NaN level counts as speech.
  const bool silent = windowRms(samples) < threshold;
  if (spanOpen_) {
    if (silent) {
      silentWindowRun_ += 1;
    } else {
      silentWindowRun_ = 0;
      spanLastSpeechFrame_ = frame;
      spanSpeechWindows_ += 1;
    }
  } else if (!silent) {
    spanOpen_ = true;
    spanStartFrame_ = frame;
    spanLastSpeechFrame_ = frame;
    spanSpeechWindows_ = 1;
    silentWindowRun_ = 0;
    spanAudio_ = preRollTail_;
    spanPreRollFrames_ = static_cast<int64_t>(preRollTail_.size() / kWindow);
    spanOverflowed_ = false;
  }
  if (spanOpen_) {
    if (!spanOverflowed_) {
      spanAudio_.insert(spanAudio_.end(), samples, samples + kWindow);
      if (spanAudio_.size() > kSpanAudioLimit) {
        spanOverflowed_ = true;
        spanAudio_.clear();
      }
    }
  } else {
    preRollTail_.insert(preRollTail_.end(), samples, samples + kWindow);
    if (preRollTail_.size() > kPreRollLimit) {
      preRollTail_.erase(preRollTail_.begin(), preRollTail_.end() - static_cast<std::ptrdiff_t>(kPreRollLimit));
    }
  }
  if (spanOpen_ && silentWindowRun_ >= kSilentWindowsToEnd) return close();
  return std::nullopt;
}

MultilingualBlankSpanTracker::Span MultilingualBlankSpanTracker::close() {
  Span span{std::move(spanAudio_), spanStartFrame_, spanLastSpeechFrame_, spanSpeechWindows_, spanPreRollFrames_,
            spanOverflowed_};
  spanOpen_ = false;
  spanAudio_.clear();
  spanSpeechWindows_ = 0;
  silentWindowRun_ = 0;
  spanOverflowed_ = false;
  preRollTail_.clear();
  return span;
}

bool MultilingualBlankSpanTracker::needsRescue(const Span& span, const std::vector<TokenTiming>& liveTimings) {
  if (span.overflowed || span.speechWindows < kFewestSpeechWindows) return false;
  const double frameSeconds = ASRConstants::secondsPerEncoderFrame;
  const double lo = static_cast<double>(span.startFrame - 1) * frameSeconds;
  const double hi = static_cast<double>(span.lastSpeechFrame + 5) * frameSeconds;
  for (const TokenTiming& timing : liveTimings) {
    if (lo <= timing.startTime && timing.startTime <= hi && containsLexicalContent(timing.token)) return false;
  }
  return true;
}

bool MultilingualBlankSpanTracker::containsLexicalContent(const std::string& text) {
  for (const char32_t c : unicode::scalars(text)) {
    if (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) return true;
  }
  return false;
}

MultilingualBlankSpanTracker::MergedTokens MultilingualBlankSpanTracker::mergeRescuedTokens(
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

}  // namespace sonveil
