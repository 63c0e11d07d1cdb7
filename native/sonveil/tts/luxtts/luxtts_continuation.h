#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace sonveil {

// What long-text synthesis needs: the single-pass test, span sizes, the balanced split at
// punctuation or spaces, the pauses the text asks for, speech detection in synthesized audio, and
// trimming and crossfaded joining of spans. Pure functions.
namespace LuxTtsContinuation {

using TokenSet = std::set<int64_t>;

struct SpeechRuns {
  std::vector<std::pair<int64_t, int64_t>> runs;  // window indices, end exclusive, increasing
  int64_t windowSize = 1;                         // samples per analysis window
  bool operator==(const SpeechRuns&) const = default;
};

bool fitsSinglePass(int64_t textTokenCount, int64_t promptFrames, int64_t promptTokenCount, double speed);
// At least 1.
int64_t maxSpanTokens(int64_t promptFrames, int64_t promptTokenCount, double speed);
// Spans of at most maxTokens (>= 1) of near-equal size, each ending after a boundary token when
// one lies near its ideal end.
std::vector<std::vector<int64_t>> chunks(const std::vector<int64_t>& tokenIds, int64_t maxTokens,
                                         const TokenSet& boundaryTokenIds);
int64_t nearestBoundaryEnd(const std::vector<int64_t>& tokens, int64_t minimumEnd, int64_t idealEnd, int64_t maxEnd,
                           int64_t searchRadius, const TokenSet& boundaryTokenIds);
// Pause marks inside the span; one at its very end does not count.
int64_t expectedPauseCount(const std::vector<int64_t>& tokens, const TokenSet& pauseTokenIds,
                           const TokenSet& boundaryTokenIds);
bool endsWithPausePunctuation(const std::vector<int64_t>& tokens, const TokenSet& pauseTokenIds,
                              const TokenSet& boundaryTokenIds);
// Relative positions in [0, 1) of "...", "…", quotes and brackets, by character.
std::vector<double> textPausePositions(std::string_view text);
std::vector<int64_t> spanPauseAllowances(const std::vector<int64_t>& spanLengths, const std::vector<double>& positions);

SpeechRuns speechRuns(std::span<const float> samples, int64_t sampleRate);
int64_t innerPauseCount(const SpeechRuns& runs, int64_t sampleRate);
// Half-open range of sample indices.
std::pair<int64_t, int64_t> speechSlice(const SpeechRuns& runs, int64_t sampleCount, int64_t sampleRate,
                                        bool trimLeading, bool trimTrailing);
void appendWithCrossfade(std::span<const float> slice, std::vector<float>& output, int64_t crossfadeSamples);

}  // namespace LuxTtsContinuation

}  // namespace sonveil
