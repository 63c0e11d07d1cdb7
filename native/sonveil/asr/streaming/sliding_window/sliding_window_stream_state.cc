#include "sonveil/asr/streaming/sliding_window/sliding_window_stream_state.h"

#include <algorithm>

namespace sonveil {
namespace {

bool endsWithBlankAnd(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0 &&
         text[text.size() - tail.size() - 1] == ' ';
}

}  // namespace

std::optional<std::vector<float>> SlidingWindowSampleBuffer::window(int64_t start, int64_t end) const {
  const int64_t from = std::max<int64_t>(0, start - startIndex);
  const int64_t to = end - startIndex;
  if (to <= from || to > static_cast<int64_t>(samples.size())) return std::nullopt;
  return std::vector<float>(samples.begin() + from, samples.begin() + to);
}

void SlidingWindowSampleBuffer::trim(int64_t leftContextSamples, int64_t chunkSamples) {
  const int64_t keep = std::max<int64_t>(0, nextWindowCenterStart - leftContextSamples - chunkSamples);
  const int64_t drop = keep - startIndex;
  if (drop > 0 && static_cast<int64_t>(samples.size()) >= drop) {
    samples.erase(samples.begin(), samples.begin() + drop);
    startIndex += drop;
  }
}

std::optional<std::vector<int64_t>> SlidingWindowTranscript::takeBackTokens(int64_t dropped) {
  const auto count = static_cast<int64_t>(accumulatedTokens.size());
  if (dropped <= 0 || dropped >= count) return std::nullopt;
  std::vector<int64_t> tail(accumulatedTokens.end() - dropped, accumulatedTokens.end());
  accumulatedTokens.resize(static_cast<size_t>(count - dropped));
  const auto frames = static_cast<int64_t>(accumulatedTokenTimestamps.size());
  accumulatedTokenTimestamps.resize(static_cast<size_t>(frames - std::min(dropped, frames)));
  return tail;
}

void SlidingWindowTranscript::takeBackText(const std::string& droppedText) {
  if (droppedText.empty()) return;
  // The text may have been published changed by the vocabulary: then its last word as published.
  std::vector<std::string> candidates{droppedText};
  if (lastWindowRenderedLastWord) candidates.push_back(*lastWindowRenderedLastWord);
  for (const std::string& candidate : candidates) {
    for (std::string* transcript : {&volatileTranscript, &confirmedTranscript}) {
      if (*transcript == candidate) {
        transcript->clear();
        return;
      }
      if (endsWithBlankAnd(*transcript, candidate)) {
        transcript->resize(transcript->size() - candidate.size() - 1);
        return;
      }
    }
  }
}

void SlidingWindowTranscript::accept(const std::vector<int64_t>& tokens, const std::vector<int64_t>& streamFrames) {
  // The two lists stay equally long: surplus frames are dropped, missing ones are -1.
  accumulatedTokens.insert(accumulatedTokens.end(), tokens.begin(), tokens.end());
  for (size_t i = 0; i < tokens.size(); ++i) {
    accumulatedTokenTimestamps.push_back(i < streamFrames.size() ? streamFrames[i] : -1);
  }
}

void SlidingWindowTranscript::update(const std::string& text, bool confirmed) {
  if (confirmed) {
    if (!volatileTranscript.empty()) confirmedTranscript = appendingVolatile(confirmedTranscript, volatileTranscript);
    volatileTranscript = text;
    return;
  }
  volatileTranscript = appendingVolatile(volatileTranscript, text);
}

std::string SlidingWindowTranscript::appendingVolatile(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " " + second;
}

}  // namespace sonveil
