#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/number_format.h"
#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/chunk_processor.h"
#include "sonveil/asr/parakeet/parakeet_internal.h"

namespace sonveil {
namespace {

using parakeet_detail::kFrame;
constexpr int64_t kChunk = 239360;
constexpr int64_t kWarmupCap = 8960;
constexpr int64_t kMaxProbeChunks = 3;

struct ReadingTotals {
  int64_t n = 0;
  float sum = 0;
};

ReadingTotals totals(const ChunkProcessor::Readings& readings) {
  ReadingTotals t;
  for (const ChunkTokens& reading : readings) {
    for (const ChunkToken& token : reading) {
      ++t.n;
      t.sum += token.confidence;
    }
  }
  return t;
}

float meanConfidence(const ReadingTotals& t) {
  return t.n == 0 ? -std::numeric_limits<float>::infinity() : t.sum / static_cast<float>(t.n);
}

ChunkTokens sortedByTime(ChunkTokens tokens) {
  std::stable_sort(tokens.begin(), tokens.end(),
                   [](const ChunkToken& a, const ChunkToken& b) { return a.timestamp < b.timestamp; });
  return tokens;
}

}  // namespace

ChunkProcessor::ProbeScore ChunkProcessor::scoreProbe(const Readings& a, const Readings& b, const Readings& c,
                                                      int64_t toleranceFrames) {
  const ReadingTotals ta = totals(a);
  const ReadingTotals tb = totals(b);
  const ReadingTotals tc = totals(c);
  ProbeScore score;
  score.nA = ta.n;
  score.nB = tb.n;
  score.nC = tc.n;
  score.confA = meanConfidence(ta);
  score.confB = meanConfidence(tb);
  score.confC = meanConfidence(tc);
  if (ta.n == 0) return score;  // ratios and agreement stay 1.0
  score.ratioB = static_cast<float>(tb.n) / static_cast<float>(ta.n);
  score.ratioC = static_cast<float>(tc.n) / static_cast<float>(ta.n);
  int64_t agreeing = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    for (const ChunkToken& token : a[k]) {
      if (k >= c.size()) continue;
      const bool found = std::any_of(c[k].begin(), c[k].end(), [&](const ChunkToken& other) {
        return other.token == token.token && std::abs(other.timestamp - token.timestamp) <= toleranceFrames;
      });
      if (found) ++agreeing;
    }
  }
  score.agreement = static_cast<float>(agreeing) / static_cast<float>(ta.n);
  return score;
}

char ChunkProcessor::chooseLayout(const ProbeScore& s) {
  if (s.nA >= 1 && s.ratioC >= 1.15f && s.agreement >= 0.75f && s.confA - 0.03f <= s.confC &&
      s.confC <= s.confA + 0.03f) {
    return 'C';
  }
  if (s.ratioB >= 0.6f && s.ratioB <= 0.9f && s.confB > s.confA + 0.001f) return 'B';
  return 'A';
}

std::string ChunkProcessor::probeLine(const ProbeScore& s, char choice) {
  using platform::formatShortest;
  return "[dual-decode probe] A=(n=" + std::to_string(s.nA) + ", conf=" + formatShortest(s.confA) +
         ") B=(n=" + std::to_string(s.nB) + ", conf=" + formatShortest(s.confB) + ") C=(n=" + std::to_string(s.nC) +
         ", conf=" + formatShortest(s.confC) + ") B/A=" + formatShortest(s.ratioB) +
         " C/A=" + formatShortest(s.ratioC) + " C-agree=" + formatShortest(s.agreement) + " -> " + choice;
}

ChunkTokens ChunkProcessor::decodeOneChunk(int64_t chunkStart, int64_t chunkIndex, int64_t chunkSamples,
                                           int64_t warmupSamples, int64_t speechEnd, AsrManager& recognizer,
                                           int64_t decoderLayers, int64_t maxModelSamples,
                                           std::optional<Language> language,
                                           const platform::CancellationToken& cancel) const {
  const int64_t s = chunkStart;
  // Settled before the last chunk's warm-up, which may end its span at the end of speech.
  const bool isLast = reachesEnd(s, warmupSamples, chunkSamples, totalSamples);
  const int64_t w = lastChunkWarmupSamples(s, warmupSamples, chunkSamples, totalSamples, speechEnd);
  const int64_t end = s + std::max(chunkSamples - w, kFrame);
  int64_t stop = std::min(end, totalSamples);
  if (isLast) stop = std::min(stop, speechEnd);
  if (stop <= s) return {};
  const ChunkTask task{.index = chunkIndex,
                       .readStart = s - w,
                       .sampleCount = stop - (s - w),
                       .contextSamples = 0,
                       .chunkStart = w >= 1 ? s - w : s,
                       .isLastChunk = isLast,
                       .emitTokensAfterFrame = w >= 1 ? std::optional(s / kFrame) : std::nullopt,
                       .initialTimeIndexOverride = w >= 1 ? std::optional<int64_t>(0) : std::nullopt,
                       .workerIndex = 0};
  return alignedTokenTuples(decodeWindow(task, recognizer, decoderLayers, maxModelSamples, language, cancel));
}

ASRResult ChunkProcessor::processWithDualDecodeArbitration(
    AsrManager& recognizer, const std::vector<std::shared_ptr<AsrManager>>& workers, int64_t decoderLayers,
    int64_t maxModelSamples, std::optional<AsrModelVersion>, Clock::time_point startTime,
    const ProgressHandler& progressHandler, std::optional<Language> language,
    const platform::CancellationToken& cancel) const {
  const int64_t overlap = overlapSamples(kChunk);
  const int64_t speechEnd = speechEndSamples();
  const int64_t stride = std::max(kChunk - overlap, kFrame) / kFrame * kFrame;
  const DualDecodeLayouts layouts{silenceAlignedChunkStarts(kChunk, stride, false),
                                  silenceAlignedChunkStarts(kChunk, stride, true), regularChunkStarts(stride)};
  AsrManager& decoder = workers.empty() ? recognizer : *workers.front();
  return arbitrateLayouts(layouts, speechEnd, recognizer, decoder, decoderLayers, maxModelSamples, startTime,
                          progressHandler, language, cancel);
}

ASRResult ChunkProcessor::arbitrateLayouts(const DualDecodeLayouts& layouts, int64_t speechEnd,
                                           AsrManager& recognizer, AsrManager& decoder, int64_t decoderLayers,
                                           int64_t maxModelSamples, Clock::time_point startTime,
                                           const ProgressHandler& progressHandler, std::optional<Language> language,
                                           const platform::CancellationToken& cancel) const {
  const auto& [A, B, C] = layouts;
  if (A.empty()) return buildResult(recognizer, {}, startTime);

  auto decode = [&](const ChunkStartDecision& d, int64_t index, int64_t warmup) {
    return decodeOneChunk(d.start, index, kChunk, warmup, speechEnd, decoder, decoderLayers, maxModelSamples,
                          language, cancel);
  };
  auto warmupOf = [](const ChunkStartDecision& d) { return d.useWarmupPrefix ? std::min(d.start, kWarmupCap) : 0; };
  const auto chunks = static_cast<double>(A.size());
  auto report = [&](int64_t decoded) {
    if (progressHandler) progressHandler(std::min(static_cast<double>(decoded) / chunks, 1.0));
  };

  Readings result{decode(A[0], 0, 0)};
  report(1);

  const auto probeDepth = std::min<int64_t>(static_cast<int64_t>(A.size()) - 1, kMaxProbeChunks);
  Readings probeA, probeB, probeC;
  for (int64_t k = 1; k <= probeDepth; ++k) {
    cancel.checkCancelled();
    const auto i = static_cast<size_t>(k);
    probeA.push_back(decode(A[i], k, 0));
    // A layout that cuts chunk k exactly like A shares A's reading.
    if (i < B.size() && (B[i].start != A[i].start || warmupOf(B[i]) != 0)) {
      probeB.push_back(decode(B[i], k, warmupOf(B[i])));
    } else {
      probeB.push_back(probeA.back());
    }
    if (i < C.size() && C[i].start != A[i].start) {
      probeC.push_back(decode(C[i], k, 0));
    } else {
      probeC.push_back(probeA.back());
    }
  }
  const auto tolerance = static_cast<int64_t>(overlapSeconds / ASRConstants::secondsPerEncoderFrame) / 2;
  const ProbeScore score = scoreProbe(probeA, probeB, probeC, tolerance);
  const char choice = chooseLayout(score);
  logger.debug(probeLine(score, choice));

  if (A.size() > 1) {
    const Readings& probe = choice == 'C' ? probeC : choice == 'B' ? probeB : probeA;
    const std::vector<ChunkStartDecision>& chosen = choice == 'C' ? C : choice == 'B' ? B : A;
    result.insert(result.end(), probe.begin(), probe.end());
    report(probeDepth + 1);
    for (auto k = probeDepth + 1; k < static_cast<int64_t>(chosen.size()); ++k) {
      cancel.checkCancelled();
      const ChunkStartDecision& d = chosen[static_cast<size_t>(k)];
      result.push_back(decode(d, k, choice == 'B' ? warmupOf(d) : 0));
      report(k + 1);
    }
  }

  ChunkTokens merged;
  if (result.size() == 1) {
    merged = sortedByTime(std::move(result.front()));
  } else {
    const ParakeetVocabulary vocabulary = recognizer.vocabulary();
    merged = collapseSeamWordDuplicates(sortedByTime(foldChunks(std::move(result), vocabulary)), vocabulary);
  }
  return buildResult(recognizer, merged, startTime);
}

}  // namespace sonveil
