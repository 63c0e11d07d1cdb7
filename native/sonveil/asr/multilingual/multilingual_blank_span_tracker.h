#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sonveil/asr/common/token_timing.h"

namespace sonveil {

// Finds the spans of audible speech in decoded chunks, one 80 ms window at a time, so that a
// span the live decoder left blank can be decoded again. An open span keeps its samples, with
// up to 240 ms of audio from before it, up to 15 s; a longer span is given up. Two silent
// windows in a row end a span. Window numbers are token-timing frames.
class MultilingualBlankSpanTracker {
 public:
  static constexpr std::size_t windowSamples = 1280;

  // A span that has ended.
  struct Span {
    std::vector<float> audio;  // pre-roll included; empty when it overflowed
    int64_t startFrame = 0;
    int64_t lastSpeechFrame = 0;
    int64_t speechWindows = 0;
    int64_t preRollFrames = 0;
    bool overflowed = false;
  };
  // The tracker's view, for tests and diagnostics.
  struct State {
    int64_t frameCursor = 0;
    bool spanOpen = false;
    int64_t spanStartFrame = 0;
    int64_t spanLastSpeechFrame = 0;
    int64_t spanSpeechWindows = 0;
    int64_t spanPreRollFrames = 0;
    std::size_t spanAudioSamples = 0;
    bool spanOverflowed = false;
    std::size_t preRollTailSamples = 0;
  };
  struct MergedTokens {
    std::vector<int64_t> ids;
    std::vector<TokenTiming> timings;
  };

  // Forgets every span; window numbers go on from `frameCursor`.
  void reset(int64_t frameCursor);
  // The frame of the next chunk's first window.
  int64_t frameCursor() const { return frameCursor_; }
  void advance(int64_t frames) { frameCursor_ += frames; }
  bool spanOpen() const { return spanOpen_; }
  State state() const;

  // One window of `windowSamples` samples at `frame`, speech when its RMS is not below the
  // threshold (NaN counts as speech). Returns the span the window ends.
  std::optional<Span> feedWindow(const float* samples, int64_t frame, float threshold);
  // Ends the open span and returns it.
  Span close();

  // Whether an ended span is to be decoded again: it did not overflow, held at least two windows
  // of speech, and no live token from one frame before it to five frames after its last speech
  // holds a letter, mark or number.
  static bool needsRescue(const Span& span, const std::vector<TokenTiming>& liveTimings);
  // Whether the text holds a letter, mark or number.
  static bool containsLexicalContent(const std::string& text);
  // Inserts rescued tokens into the live lists at the first rescued timing's place.
  static MergedTokens mergeRescuedTokens(std::vector<int64_t> liveIds, std::vector<TokenTiming> liveTimings,
                                         const std::vector<int64_t>& rescuedIds,
                                         const std::vector<TokenTiming>& rescuedTimings,
                                         const std::set<int64_t>& langTagTokenIds, double spanStartSec);

 private:
  int64_t frameCursor_ = 0;
  bool spanOpen_ = false;
  int64_t spanStartFrame_ = 0;
  int64_t spanLastSpeechFrame_ = 0;
  int64_t spanSpeechWindows_ = 0;
  int64_t spanPreRollFrames_ = 0;
  int64_t silentWindowRun_ = 0;
  std::vector<float> spanAudio_;
  bool spanOverflowed_ = false;
  std::vector<float> preRollTail_;
};

}  // namespace sonveil
