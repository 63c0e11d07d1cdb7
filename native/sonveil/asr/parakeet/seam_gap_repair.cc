#include <algorithm>
#include <cmath>
#include <set>

#include "sonveil/asr/common/fixed_format.h"
#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/chunk_processor.h"
#include "sonveil/asr/parakeet/parakeet_internal.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

using parakeet_detail::kFrame;
using parakeet_detail::kFrameSeconds;
constexpr int64_t kMaxAttempts = 32;
constexpr int kMaxPasses = 3;
constexpr int64_t kDuplicateFrames = 6;
constexpr double kMinSpeechSeconds = 0.5;

using parakeet_detail::frameFloor;

float blockRms(const float* block) {
  float sum = 0;
  for (int64_t i = 0; i < kFrame; ++i) sum += block[i] * block[i];
  return std::sqrt(sum / static_cast<float>(kFrame));
}

const std::string* pieceOf(const ParakeetVocabulary& vocabulary, int64_t id) {
  const auto found = vocabulary.find(id);
  return found != vocabulary.end() ? &found->second : nullptr;
}

// The same word: equal ids, or pieces equal after lower-casing.
bool sameWord(const ChunkToken& a, const ChunkToken& b, const ParakeetVocabulary& vocabulary) {
  if (a.token == b.token) return true;
  const std::string* pa = pieceOf(vocabulary, a.token);
  const std::string* pb = pieceOf(vocabulary, b.token);
  return pa && pb && unicode::canonicallyEquals(unicode::lowercased(*pa), unicode::lowercased(*pb));
}

}  // namespace

ChunkDecode ChunkProcessor::decodeWindow(const ChunkTask& task, AsrManager& recognizer, int64_t decoderLayers,
                                         int64_t maxModelSamples, std::optional<Language> language,
                                         const platform::CancellationToken& cancel) const {
  if (chunkWillDecode) chunkWillDecode(task);
  const std::vector<float> samples = readSamples(task.readStart, task.readStart + task.sampleCount);
  TdtDecoderState state = TdtDecoderState::make(decoderLayers);
  ChunkDecode decode = transcribeChunk(samples, task.contextSamples, task.chunkStart, task.isLastChunk, recognizer,
                                       state, maxModelSamples, language, task.emitTokensAfterFrame,
                                       task.initialTimeIndexOverride, cancel);
  if (chunkDidDecode) chunkDidDecode(task);
  return decode;
}

float ChunkProcessor::adaptiveSpeechRmsThreshold() const {
  constexpr int64_t kBatchBlocks = 256;
  std::vector<float> levels;
  const int64_t blocks = totalSamples / kFrame;  // a shorter tail is ignored
  for (int64_t first = 0; first < blocks; first += kBatchBlocks) {
    const int64_t count = std::min(kBatchBlocks, blocks - first);
    const std::vector<float> samples = readSamples(first * kFrame, (first + count) * kFrame);
    for (int64_t k = 0; k < count; ++k) {
      const float* block = samples.data() + k * kFrame;
      float sum = 0;
      for (int64_t i = 0; i < kFrame; ++i) sum += block[i] * block[i];
      if (sum > 0) levels.push_back(std::sqrt(sum / static_cast<float>(kFrame)));
    }
  }
  if (levels.empty()) return 0.008f;
  std::sort(levels.begin(), levels.end());
  const auto n = static_cast<int64_t>(levels.size());
  const int64_t index = std::min(n - 1, static_cast<int64_t>(static_cast<double>(n) * 0.75));
  return std::min(std::max(0.3f * levels[static_cast<size_t>(index)], 0.0005f), 0.008f);
}

ChunkToken ChunkProcessor::wordNeighbor(const ChunkTokens& tokens, int64_t from, int64_t step,
                                        const ParakeetVocabulary& vocabulary) {
  int64_t k = from;
  for (;;) {
    const ChunkToken& token = tokens[static_cast<size_t>(k)];
    if (k + step < 0 || k + step >= static_cast<int64_t>(tokens.size())) return token;
    const std::string* piece = pieceOf(vocabulary, token.token);
    if (vocabulary.empty() || !piece || piece->empty() || hasWordContent(*piece)) return token;
    k += step;  // punctuation and symbols only
  }
}

ChunkTokens ChunkProcessor::spliceCandidate(const std::vector<int64_t>& windowTokens,
                                            const std::vector<int64_t>& windowTimestamps,
                                            const std::vector<float>& windowConfidences,
                                            const std::vector<int64_t>& windowDurations, int64_t gapStartFrame,
                                            int64_t gapEndFrame, const ChunkToken& leadNeighbor,
                                            const ChunkToken& tailNeighbor, const SpliceSafeIds& spliceSafe,
                                            const ParakeetVocabulary& vocabulary) {
  ChunkTokens kept;
  for (size_t i = 0; i < windowTokens.size(); ++i) {
    const int64_t d = windowTimestamps[i];
    if (gapStartFrame < d && d < gapEndFrame - 1) {
      kept.push_back({windowTokens[i], d, windowConfidences[i], windowDurations[i]});
    }
  }
  auto isSafe = [&](const ChunkToken& t) { return spliceSafe->count(t.token) != 0; };
  // Start at a word start.
  if (spliceSafe) {
    while (!kept.empty() && !isSafe(kept.front())) kept.erase(kept.begin());
  }
  // Drop the neighbours' own words read a second time.
  while (!kept.empty() && sameWord(kept.front(), leadNeighbor, vocabulary) &&
         std::abs(kept.front().timestamp - leadNeighbor.timestamp) <= kDuplicateFrames) {
    kept.erase(kept.begin());
  }
  while (!kept.empty() && sameWord(kept.back(), tailNeighbor, vocabulary) &&
         std::abs(tailNeighbor.timestamp - kept.back().timestamp) <= kDuplicateFrames) {
    kept.pop_back();
  }
  // Begin with a word, not with punctuation.
  if (spliceSafe) {
    auto startsWithWord = [&](const ChunkToken& t) {
      const std::string* piece = pieceOf(vocabulary, t.token);
      return isSafe(t) && (!piece || piece->empty() || hasWordContent(*piece));
    };
    while (!kept.empty() && !startsWithWord(kept.front())) kept.erase(kept.begin());
  }
  return kept;
}

ChunkTokens ChunkProcessor::repairSeamGaps(const ChunkTokens& tokens, AsrManager& recognizer, int64_t decoderLayers,
                                           int64_t maxModelSamples, double minGapSeconds, float speechRmsThreshold,
                                           const SpliceSafeIds& spliceSafe, const ParakeetVocabulary& vocabulary,
                                           std::optional<Language> language,
                                           const platform::CancellationToken& cancel) const {
  const int64_t minGapFrames = std::max<int64_t>(static_cast<int64_t>(minGapSeconds / kFrameSeconds), 2);
  const int64_t window = std::max(frameFloor(maxModelSamples - 160), kFrame);
  ChunkTokens working = tokens;
  std::set<int64_t> attempted;  // gap start frames, for the whole run
  int64_t attempts = 0;

  // Counts the complete blocks of [s, t) louder than the threshold.
  auto speechBlocks = [&](int64_t s, int64_t t) {
    const int64_t blocks = (t - s) / kFrame;
    if (blocks < 1) return int64_t{0};
    const std::vector<float> samples = readSamples(s, s + blocks * kFrame);
    int64_t count = 0;
    for (int64_t k = 0; k < blocks; ++k) {
      if (blockRms(samples.data() + k * kFrame) > speechRmsThreshold) ++count;
    }
    return count;
  };

  for (int pass = 0; pass < kMaxPasses; ++pass) {
    if (working.size() < 2 || attempts >= kMaxAttempts) break;
    ChunkTokens insertions;
    for (size_t i = 0; i + 1 < working.size(); ++i) {
      if (attempts >= kMaxAttempts) break;
      const ChunkToken& left = working[i];
      const ChunkToken& right = working[i + 1];
      const int64_t a = left.timestamp + std::max<int64_t>(left.duration, 1);
      const int64_t b = right.timestamp;
      if (b - a < minGapFrames || attempted.count(a)) continue;
      const int64_t s = a * kFrame;
      const int64_t t = std::min(totalSamples, b * kFrame);
      if (s >= t) continue;
      if (static_cast<double>(speechBlocks(s, t)) * kFrameSeconds < kMinSpeechSeconds) continue;
      attempted.insert(a);
      ++attempts;

      ChunkTokens found;
      // The window starting at the gap first, then the window centred on it.
      for (const int64_t x : {s, (s + t) / 2 - window / 2}) {
        const int64_t u = frameFloor(std::max<int64_t>(std::min(totalSamples - window, x), 0));
        const int64_t v = std::min(totalSamples, u + window);
        if (u >= v) continue;
        const ChunkTask task{.index = -1,
                             .readStart = u,
                             .sampleCount = v - u,
                             .contextSamples = 0,
                             .chunkStart = u,
                             .isLastChunk = v >= totalSamples,
                             .emitTokensAfterFrame = std::nullopt,
                             .initialTimeIndexOverride = std::nullopt,
                             .workerIndex = 0};
        const ChunkDecode decode = decodeWindow(task, recognizer, decoderLayers, maxModelSamples, language, cancel);
        const std::optional<ChunkTokens> aligned = tokenTuples(decode);
        if (!aligned) continue;  // misaligned output yields nothing
        const ChunkDecode lists = listsOf(*aligned);  // durations of another length are zeros now
        found = spliceCandidate(lists.tokens, lists.timestamps, lists.confidences, lists.durations, a, b,
                                wordNeighbor(working, static_cast<int64_t>(i), -1, vocabulary),
                                wordNeighbor(working, static_cast<int64_t>(i) + 1, 1, vocabulary), spliceSafe,
                                vocabulary);
        if (!found.empty()) break;
      }
      if (found.empty()) continue;
      logger.info("Seam-gap repair: recovered " + std::to_string(found.size()) + " tokens in " +
                  formatFixed(static_cast<double>(a) * kFrameSeconds, 2) + "s\u2013" +
                  formatFixed(static_cast<double>(b) * kFrameSeconds, 2) + "s gap");
      insertions.insert(insertions.end(), found.begin(), found.end());
    }
    if (insertions.empty()) break;
    working.insert(working.end(), insertions.begin(), insertions.end());
    std::stable_sort(working.begin(), working.end(),
                     [](const ChunkToken& x, const ChunkToken& y) { return x.timestamp < y.timestamp; });
  }
  return working;
}

}  // namespace sonveil
