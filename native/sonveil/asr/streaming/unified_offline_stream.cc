#include "sonveil/asr/streaming/unified_offline_stream.h"

#include <algorithm>

#include "sonveil/asr/common/chunk_seam_merger.h"
#include "sonveil/asr/streaming/unified_engine_support.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr double kOfflineOverlapSeconds = 2.0;

std::vector<int64_t> idsOf(const ChunkTokens& tokens) {
  std::vector<int64_t> ids;
  ids.reserve(tokens.size());
  for (const ChunkToken& token : tokens) ids.push_back(token.token);
  return ids;
}

}  // namespace

UnifiedOfflineStream::UnifiedOfflineStream(std::shared_ptr<const UnifiedModels> models, const UnifiedConfig& config)
    : config_(config), layout_{config} {
  if (models) useModels(std::move(models));
}

UnifiedOfflineStream::~UnifiedOfflineStream() = default;

void UnifiedOfflineStream::useModels(std::shared_ptr<const UnifiedModels> models) {
  auto parts = UnifiedEngineSupport::streamParts(models.get(), config_, 15 * config_.sampleRate);
  lock_.locked([&](EngineLock::Hold& hold) {
    models_ = std::move(models);
    rnntDecoder_ = std::move(parts.decoder);
    melExtractor_ = std::move(parts.melExtractor);
    hold.markChanged();
  });
}

void UnifiedOfflineStream::release() {
  lock_.locked([&](EngineLock::Hold& hold) {
    clearBufferLocked(hold);
    try {
      if (rnntDecoder_) rnntDecoder_->reset();
    } catch (const std::exception&) {
      // The decoder goes away anyway.
    }
    rnntDecoder_.reset();
    melExtractor_.reset();
    models_.reset();
  });
}

std::shared_ptr<const UnifiedModels> UnifiedOfflineStream::models() const {
  return lock_.locked([&](EngineLock::Hold&) { return models_; });
}

void UnifiedOfflineStream::useVocabularyBoosting(std::shared_ptr<const VocabularyBoostingSession> session) {
  lock_.locked([&](EngineLock::Hold&) { vocabularyBoosting_ = std::move(session); });
}

void UnifiedOfflineStream::setPartialTranscriptCallback(TranscriptCallback callback) {
  lock_.locked([&](EngineLock::Hold&) { partialCallback_ = std::move(callback); });
}

void UnifiedOfflineStream::setEncoderPredictionForTesting(StreamingPrediction prediction) {
  lock_.locked([&](EngineLock::Hold&) { encoderPrediction_ = std::move(prediction); });
}

// MARK: - Decoding

ChunkTokens UnifiedOfflineStream::transcribeWindow(EngineLock::Hold& hold, std::span<const float> samples,
                                                   int64_t chunkStart, int64_t chunkEnd) {
  if (!melExtractor_ || !models_ || !rnntDecoder_) throw ASRError::notInitialized();
  // This window's own references: a release meanwhile does not pull them away.
  const auto melExtractor = melExtractor_;
  const auto models = models_;
  const auto rnntDecoder = rnntDecoder_;

  const auto prediction = encoderPrediction_;
  const auto encoded = UnifiedEngineSupport::encodeWindow(hold, *melExtractor, *models->encoder, prediction,
                                                          samples.subspan(static_cast<std::size_t>(chunkStart),
                                                                          static_cast<std::size_t>(chunkEnd - chunkStart)));
  // Every window decodes from the start symbol, without a pause between reset and decode.
  rnntDecoder->reset();
  const auto emissions =
      rnntDecoder->decode(*encoded.encoded, 0, encoded.validFrames, chunkStart / config_.frameSamples);
  ChunkTokens tokens;
  tokens.reserve(emissions.size());
  for (const auto& emission : emissions) tokens.push_back({emission.token, emission.frame, emission.prob, 0});
  return tokens;
}

UnifiedOfflineStream::Decoded UnifiedOfflineStream::decodedTokens(EngineLock::Hold& hold,
                                                                  std::span<const float> samples) {
  if (!models_ || !models_->tokenizer) throw ASRError::notInitialized();
  Decoded decoded;
  decoded.models = models_;
  const ParakeetVocabulary& vocabulary = *decoded.models->vocabulary;
  const auto total = static_cast<int64_t>(samples.size());
  // Only the seam operations are used; they never read the audio.
  ChunkSeamMerger seams;
  seams.overlapSeconds = kOfflineOverlapSeconds;
  const SpliceSafeIds spliceSafe = ChunkSeamMerger::spliceSafeTokenIds(vocabulary);
  const CaseVariantMap caseVariants = ChunkSeamMerger::caseVariantCanonicalIds(vocabulary);

  ChunkTokens merged;
  for (int64_t start : layout_.chunkStarts(total)) {
    const int64_t end = std::min(total, start + layout_.windowSamples());
    ChunkTokens tokens = transcribeWindow(hold, samples, start, end);
    merged = merged.empty() ? std::move(tokens) : seams.mergeChunks(merged, tokens, spliceSafe, caseVariants);
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const ChunkToken& a, const ChunkToken& b) { return a.timestamp < b.timestamp; });
  decoded.tokens = seams.collapseSeamWordDuplicates(merged, vocabulary);
  return decoded;
}

std::vector<TokenTiming> UnifiedOfflineStream::tokenTimings(const ChunkTokens& tokens, double secondsPerFrame,
                                                            const ParakeetVocabulary& vocabulary,
                                                            std::optional<double> clipDuration) {
  std::vector<TokenTiming> timings;
  for (const ChunkToken& token : tokens) {
    const auto piece = vocabulary.find(token.token);
    if (piece == vocabulary.end()) continue;
    const double start = static_cast<double>(token.timestamp) * secondsPerFrame;
    UnifiedEngineSupport::appendTiming(timings, {UnifiedEngineSupport::pieceText(piece->second), token.token, start,
                                                 start + secondsPerFrame, token.confidence});
  }
  if (clipDuration && !timings.empty() && timings.back().endTime > *clipDuration) {
    timings.back().endTime = std::max(*clipDuration, timings.back().startTime);
  }
  return timings;
}

std::vector<TokenTiming> UnifiedOfflineStream::timingsOf(const Decoded& decoded, int64_t sampleCount) const {
  const double secondsPerFrame = static_cast<double>(config_.frameSamples) / static_cast<double>(config_.sampleRate);
  return tokenTimings(decoded.tokens, secondsPerFrame, *decoded.models->vocabulary,
                      static_cast<double>(sampleCount) / static_cast<double>(config_.sampleRate));
}

std::string UnifiedOfflineStream::rescoreIfConfigured(EngineLock::Hold& hold, const std::string& text,
                                                      const std::vector<TokenTiming>& timings,
                                                      std::span<const float> samples) {
  const auto session = vocabularyBoosting_;
  if (!session) return text;
  const auto output = hold.unlocked([&] { return session->rescore(text, timings, samples); });
  return output ? output->text : text;
}

std::string UnifiedOfflineStream::transcribe(std::span<const float> samples) {
  return transcribeWithTimings(samples).text;
}

UnifiedOfflineStream::TranscriptionWithTimings UnifiedOfflineStream::transcribeWithTimings(
    std::span<const float> samples) {
  EngineLock::Hold hold(lock_);
  const Decoded decoded = decodedTokens(hold, samples);
  TranscriptionWithTimings result{decoded.models->tokenizer->decode(idsOf(decoded.tokens)),
                                  timingsOf(decoded, static_cast<int64_t>(samples.size()))};
  result.text = rescoreIfConfigured(hold, result.text, result.tokenTimings, samples);
  return result;
}

// MARK: - Streaming

void UnifiedOfflineStream::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted outside the lock: a capture thread never waits for a window.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  lock_.locked([&](EngineLock::Hold&) {
    bufferedSamples_.insert(bufferedSamples_.end(), samples.begin(), samples.end());
  });
}

StreamingRecognitionResult UnifiedOfflineStream::finish() {
  EngineLock::Hold hold(lock_);
  const std::vector<float> samples = bufferedSamples_;
  const uint64_t generation = bufferGeneration_;
  const Decoded decoded = decodedTokens(hold, samples);
  std::vector<TokenTiming> timings = timingsOf(decoded, static_cast<int64_t>(samples.size()));
  std::string text =
      rescoreIfConfigured(hold, decoded.models->tokenizer->decode(idsOf(decoded.tokens)), timings, samples);
  // Audio appended meanwhile stays for the next finish; a reset meanwhile dropped the buffer.
  if (generation == bufferGeneration_) {
    bufferedSamples_.erase(bufferedSamples_.begin(),
                           bufferedSamples_.begin() + static_cast<std::ptrdiff_t>(samples.size()));
  }
  lastTranscript_ = text;
  lastTimings_ = std::move(timings);
  deferCallback(hold, partialCallback_, text);
  StreamingRecognitionResult result{std::move(text), {}, {}};
  for (const TokenTiming& timing : lastTimings_) result.tokens.push_back({timing.token, timing.startTime, timing.endTime});
  return result;
}

void UnifiedOfflineStream::clearBufferLocked(EngineLock::Hold& hold) {
  bufferedSamples_.clear();
  ++bufferGeneration_;
  lastTranscript_.clear();
  lastTimings_.clear();
  hold.markChanged();
}

void UnifiedOfflineStream::reset() {
  lock_.locked([&](EngineLock::Hold& hold) {
    clearBufferLocked(hold);
    if (rnntDecoder_) rnntDecoder_->reset();
  });
}

std::string UnifiedOfflineStream::getPartialTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return lastTranscript_; });
}

StreamingRecognitionResult UnifiedOfflineStream::partialResult() const {
  return lock_.locked([&](EngineLock::Hold&) {
    StreamingRecognitionResult result{lastTranscript_, {}, {}};
    for (const TokenTiming& timing : lastTimings_) {
      result.tokens.push_back({timing.token, timing.startTime, timing.endTime});
    }
    return result;
  });
}

}  // namespace sonveil
