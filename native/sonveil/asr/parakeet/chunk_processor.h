#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/asr/common/chunk_seam_merger.h"
#include "sonveil/asr/common/chunk_tokens.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/parakeet/asr_model_version.h"
#include "sonveil/asr/parakeet/asr_result.h"
#include "sonveil/asr/parakeet/tdt_decoder_state.h"
#include "sonveil/asr/parakeet/token_language_filter.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

class AsrManager;

// A planned chunk start and whether the chunk is to be preceded by a warm-up prefix.
struct ChunkStartDecision {
  int64_t start = 0;
  bool useWarmupPrefix = false;
  bool operator==(const ChunkStartDecision&) const = default;
};

struct ChunkGeometry {
  int64_t chunkSamples = 0;
  int64_t strideSamples = 0;
  int64_t melContextSamples = 0;
  int64_t warmupPrefixSamples = 0;
  bool operator==(const ChunkGeometry&) const = default;
};

struct BoundaryCandidate {
  int64_t start = 0;
  float score = 0;
  float medianScore = 0;
};

// What one chunk's decode returns, one entry per token in each list (when well formed).
struct ChunkDecode {
  std::vector<int64_t> tokens;
  std::vector<int64_t> timestamps;
  std::vector<float> confidences;
  std::vector<int64_t> durations;
};

// The geometry, seams and merging of one recording longer than a model window, transcribed in
// overlapping chunks. A plain value: every operation reads it and the audio and changes nothing.
// Positions are samples of the 16 kHz mono audio. Operations that read the audio pass on the
// sample source's errors.
struct ChunkProcessor : ChunkSeamMerger {
  std::shared_ptr<const AudioSampleSource> sampleSource;
  int64_t totalSamples = 0;
  AppLogger logger{"ChunkProcessor"};
  int64_t melContextSamples = 1280;
  int64_t noMelWarmupPrefixFrames = 0;

  static constexpr int64_t frameSamples = 1280;
  static constexpr int64_t chunkBudgetSamples = 239840;  // the model window less 160 samples

  // What the recognizer uses: the whole source, 2 s overlap, one frame of mel context, no
  // warm-up prefix for silence-aligned starts.
  static ChunkProcessor forRecognizer(std::shared_ptr<const AudioSampleSource> source);

  // --- Layout ---
  ChunkGeometry chunkLayout(bool melChunkContext, std::optional<AsrModelVersion> modelVersion) const;
  int64_t overlapSamples(int64_t chunkSamples) const;
  std::vector<ChunkStartDecision> regularChunkStarts(int64_t strideSamples) const;
  // Starts moved to a quiet frame near each regular position.
  std::vector<ChunkStartDecision> silenceAlignedChunkStarts(int64_t chunkSamples, int64_t strideSamples,
                                                            bool canUseWarmupPrefix) const;
  BoundaryCandidate bestBoundaryCandidate(int64_t targetFrame, int64_t searchRadiusFrames, int64_t previousStart,
                                          int64_t latestCoveredStart, int64_t halfEnergyWindowSamples) const;
  // Mean square of [c − W, c + W) clipped to the audio; 0 for an empty range.
  float boundaryEnergyScore(int64_t centeredAt, int64_t halfWindowSamples) const;
  // Whether speech begins right at `start` (so the chunk wants audio from before it).
  bool shouldUseWarmupPrefix(int64_t start) const;
  // The end of the last 1280-sample block with speech; the whole length when none has any.
  int64_t speechEndSamples() const;
  // The warm-up of the last chunk: what its remaining speech leaves free of the window, in
  // whole frames from before its start, never less than the default.
  static int64_t lastChunkWarmupSamples(int64_t chunkStart, int64_t defaultWarmupSamples, int64_t chunkSamples,
                                        int64_t totalSamples, int64_t speechEndSamples);
  // Whether the chunk at `chunkStart` with its default warm-up reaches the end of the audio,
  // that is, whether it is the last chunk (whatever lastChunkWarmupSamples then makes of it).
  static bool reachesEnd(int64_t chunkStart, int64_t defaultWarmupSamples, int64_t chunkSamples,
                         int64_t totalSamples);

  // --- Chunked transcription ---
  using ProgressHandler = std::function<void(double)>;
  using Clock = std::chrono::steady_clock;

  // Decodes the chunks on a pool of recognizers (worker 0 is `recognizer`, which must not be
  // locked by the caller: its chunks run on it), joins them at their seams and builds one
  // result. Errors, including cancellation, cancel the chunks still running, wait for them and
  // are thrown; nothing partial is returned.
  ASRResult process(AsrManager& recognizer, Clock::time_point startTime, const ProgressHandler& progressHandler,
                    std::optional<Language> language,
                    const platform::CancellationToken& cancel = platform::CancellationToken()) const;
  // [recognizer] plus count − 1 recognizers sharing its compiled models; none for count < 1 or
  // when an extra worker is needed and the recognizer has no model set.
  static std::optional<std::vector<std::shared_ptr<AsrManager>>> makeWorkerPool(AsrManager& recognizer,
                                                                               int64_t count);
  // One chunk through the recognizer: `samples` are `contextSamples` of context followed by the
  // chunk from `chunkStart` on. Timestamps are global frames ((chunkStart − contextSamples) /
  // 1280 + the window frame). Empty lists when the decode yields nothing.
  static ChunkDecode transcribeChunk(const std::vector<float>& samples, int64_t contextSamples, int64_t chunkStart,
                                     bool isLastChunk, AsrManager& recognizer, TdtDecoderState& decoderState,
                                     int64_t maxModelSamples, std::optional<Language> language,
                                     std::optional<int64_t> emitTokensAfterFrame,
                                     std::optional<int64_t> initialTimeIndexOverride,
                                     const platform::CancellationToken& cancel = platform::CancellationToken());
  // The token tuples of a decode; none when timestamps or confidences do not pair up with the
  // tokens. Durations of another length become zeros.
  static std::optional<ChunkTokens> tokenTuples(const ChunkDecode& decode);
  // The same, with ASRError.processingFailed for misaligned lists.
  static ChunkTokens alignedTokenTuples(const ChunkDecode& decode);
  // The four lists of the tuples.
  static ChunkDecode listsOf(const ChunkTokens& tokens);
  // Each timestamp raised to at least the one before it.
  static ChunkTokens enforceMonotonicTimestamps(ChunkTokens tokens);

  // One scheduled chunk: the samples [readStart, readStart + sampleCount) and how they are decoded.
  struct ChunkTask {
    int64_t index = 0;
    int64_t readStart = 0;
    int64_t sampleCount = 0;
    int64_t contextSamples = 0;
    int64_t chunkStart = 0;
    bool isLastChunk = false;
    std::optional<int64_t> emitTokensAfterFrame;
    std::optional<int64_t> initialTimeIndexOverride;
    int64_t workerIndex = 0;
  };
  // --- Seam gap repair ---
  // A speech threshold from the audio's loudness: 0.3 × the 75th percentile of the RMS of its
  // non-silent 1280-sample blocks, within [0.0005, 0.008]; 0.008 without any.
  float adaptiveSpeechRmsThreshold() const;
  // Re-decodes long gaps between neighbouring tokens that still hold speech, each with a fresh
  // state on `recognizer`, and splices in what the new decode finds inside the gap. At most 32
  // gaps and three passes; `tokens` holds at least two tokens.
  ChunkTokens repairSeamGaps(const ChunkTokens& tokens, AsrManager& recognizer, int64_t decoderLayers,
                             int64_t maxModelSamples, double minGapSeconds, float speechRmsThreshold,
                             const SpliceSafeIds& spliceSafeTokenIds, const ParakeetVocabulary& vocabulary,
                             std::optional<Language> language,
                             const platform::CancellationToken& cancel = platform::CancellationToken()) const;
  // The nearest token from `from` in the direction `step` (−1 or +1) whose piece has word
  // content (or is unknown); the list's end token when there is none.
  static ChunkToken wordNeighbor(const ChunkTokens& tokens, int64_t from, int64_t step,
                                 const ParakeetVocabulary& vocabulary);
  // The window tokens that may fill the gap (gapStartFrame, gapEndFrame − 1) between the two
  // neighbours without repeating them or starting inside a word.
  static ChunkTokens spliceCandidate(const std::vector<int64_t>& windowTokens,
                                     const std::vector<int64_t>& windowTimestamps,
                                     const std::vector<float>& windowConfidences,
                                     const std::vector<int64_t>& windowDurations, int64_t gapStartFrame,
                                     int64_t gapEndFrame, const ChunkToken& leadNeighbor,
                                     const ChunkToken& tailNeighbor, const SpliceSafeIds& spliceSafeTokenIds,
                                     const ParakeetVocabulary& vocabulary);

  // --- Dual-decode arbitration ---
  struct DualDecodeLayouts {
    std::vector<ChunkStartDecision> a;  // silence-aligned, no warm-up
    std::vector<ChunkStartDecision> b;  // silence-aligned, warm-up allowed
    std::vector<ChunkStartDecision> c;  // regular
  };
  // What the probe chunks of the three layouts read.
  struct ProbeScore {
    int64_t nA = 0, nB = 0, nC = 0;
    float confA = 0, confB = 0, confC = 0;
    float ratioB = 1, ratioC = 1;
    float agreement = 1;
  };
  using Readings = std::vector<ChunkTokens>;

  // Probes the first chunks of three chunk layouts, keeps the one the comparison favours and
  // decodes the rest in it only, one chunk at a time on one recognizer.
  ASRResult processWithDualDecodeArbitration(AsrManager& recognizer,
                                             const std::vector<std::shared_ptr<AsrManager>>& workers,
                                             int64_t decoderLayers, int64_t maxModelSamples,
                                             std::optional<AsrModelVersion> modelVersion, Clock::time_point startTime,
                                             const ProgressHandler& progressHandler, std::optional<Language> language,
                                             const platform::CancellationToken& cancel = platform::CancellationToken()) const;
  // The same over given layouts.
  ASRResult arbitrateLayouts(const DualDecodeLayouts& layouts, int64_t speechEnd, AsrManager& recognizer,
                             AsrManager& decoder, int64_t decoderLayers, int64_t maxModelSamples,
                             Clock::time_point startTime, const ProgressHandler& progressHandler,
                             std::optional<Language> language, const platform::CancellationToken& cancel) const;
  ChunkTokens decodeOneChunk(int64_t chunkStart, int64_t chunkIndex, int64_t chunkSamples, int64_t warmupSamples,
                             int64_t speechEndSamples, AsrManager& recognizer, int64_t decoderLayers,
                             int64_t maxModelSamples, std::optional<Language> language,
                             const platform::CancellationToken& cancel = platform::CancellationToken()) const;
  static ProbeScore scoreProbe(const Readings& a, const Readings& b, const Readings& c, int64_t toleranceFrames);
  // 'A', 'B' or 'C'.
  static char chooseLayout(const ProbeScore& score);
  static std::string probeLine(const ProbeScore& score, char choice);

  // Test hooks, called on the decoding thread around each decode (a gap re-decode has index −1).
  std::function<void(const ChunkTask&)> chunkWillDecode;
  std::function<void(const ChunkTask&)> chunkDidDecode;

  // The readings joined seam by seam, from the first to the last.
  ChunkTokens foldChunks(std::vector<ChunkTokens> readings, const ParakeetVocabulary& vocabulary) const;
  // The recognizer's result for the tokens of the whole recording.
  ASRResult buildResult(AsrManager& recognizer, const ChunkTokens& tokens, Clock::time_point startTime) const;
  // Reads the task's samples and decodes them with a fresh state.
  ChunkDecode decodeWindow(const ChunkTask& task, AsrManager& recognizer, int64_t decoderLayers,
                           int64_t maxModelSamples, std::optional<Language> language,
                           const platform::CancellationToken& cancel) const;

  // Mean square of [begin, end) clipped to the audio, summed in single precision in sample order.
  float energy(int64_t begin, int64_t end) const;
  // The samples [begin, end) (clipped reads leave zeros).
  std::vector<float> readSamples(int64_t begin, int64_t end) const;
};

}  // namespace sonveil
