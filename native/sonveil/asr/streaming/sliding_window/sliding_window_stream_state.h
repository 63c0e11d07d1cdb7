#pragma once

// What one sliding-window stream keeps from window to window, apart from the recognizer: the
// samples with the window schedule, and what the decoded windows made of the stream.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_error.h"

namespace sonveil {

// The received samples not yet discarded and where the next window's centre begins; positions
// are absolute, counted from the stream's first sample.
struct SlidingWindowSampleBuffer {
  std::vector<float> samples;
  int64_t startIndex = 0;  // absolute position of samples[0]
  int64_t nextWindowCenterStart = 0;

  // The absolute end of the audio received.
  int64_t end() const { return startIndex + static_cast<int64_t>(samples.size()); }
  // The samples [start, end) (front clamped to the buffer); none when empty or not all there.
  std::optional<std::vector<float>> window(int64_t start, int64_t end) const;
  // Drops the samples before the start of the window just decoded: the next centre less a chunk
  // and the left context.
  void trim(int64_t leftContextSamples, int64_t chunkSamples);
};

// The tokens a stream accepted, with their stream frames; the confirmed and volatile
// transcripts; the last word as it was published; the counts of decoded and failed windows.
struct SlidingWindowTranscript {
  std::vector<int64_t> accumulatedTokens;
  std::vector<int64_t> accumulatedTokenTimestamps;  // as long as the tokens; -1 where unknown
  std::optional<std::string> lastWindowRenderedLastWord;
  std::string volatileTranscript;
  std::string confirmedTranscript;
  int64_t processedChunks = 0;
  int64_t failedWindowCount = 0;
  std::optional<SlidingWindowAsrError> lastWindowError;

  // Removes the last `dropped` tokens with their frames and returns them; nothing unless
  // 0 < dropped < the number of tokens.
  std::optional<std::vector<int64_t>> takeBackTokens(int64_t dropped);
  // Removes the text of taken-back tokens from the end of a transcript: the text itself, else the
  // last word as published; the volatile transcript is tried before the confirmed one.
  void takeBackText(const std::string& droppedText);
  // Appends a window's tokens at their stream frames (-1 for a token without one).
  void accept(const std::vector<int64_t>& tokens, const std::vector<int64_t>& streamFrames);
  // A window's text: confirmed, the volatile text joins the confirmed one and the window's text
  // becomes the volatile one; otherwise it is appended to the volatile text.
  void update(const std::string& text, bool confirmed);

  // The non-empty texts joined with one blank.
  static std::string appendingVolatile(const std::string& first, const std::string& second);
};

}  // namespace sonveil
