#include "sonveil/asr/streaming/streaming_unified_stream.h"

#include <algorithm>
#include <cmath>

#include "sonveil/asr/streaming/unified_engine_support.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace support = UnifiedEngineSupport;

namespace {

std::string joinedTokens(std::vector<TokenTiming>::const_iterator begin, std::vector<TokenTiming>::const_iterator end) {
  std::string text;
  for (auto it = begin; it != end; ++it) text += it->token;
  return text;
}

}  // namespace

StreamingUnifiedStream::StreamingUnifiedStream(std::shared_ptr<const UnifiedModels> models, const UnifiedConfig& config)
    : config_(config), windower_{config} {
  if (models) useModels(std::move(models));
}

StreamingUnifiedStream::~StreamingUnifiedStream() = default;

void StreamingUnifiedStream::useModels(std::shared_ptr<const UnifiedModels> models) {
  auto parts = support::streamParts(models.get(), config_, config_.windowSamples());
  lock_.locked([&](EngineLock::Hold& hold) {
    models_ = std::move(models);
    rnntDecoder_ = std::move(parts.decoder);
    melExtractor_ = std::move(parts.melExtractor);
    hold.markChanged();
  });
}

void StreamingUnifiedStream::release() {
  lock_.locked([&](EngineLock::Hold& hold) {
    try {
      resetLocked(hold);
    } catch (const std::exception&) {
      // The decoder goes away anyway.
    }
    models_.reset();
    rnntDecoder_.reset();
    melExtractor_.reset();
  });
}

void StreamingUnifiedStream::useVocabularyBoosting(std::shared_ptr<const VocabularyBoostingSession> session) {
  lock_.locked([&](EngineLock::Hold&) {
    vocabularyBoosting_ = std::move(session);
    vocabAudio_.clear();
    vocabAudioGlobalStart_ = samplesGlobalStart_ + static_cast<int64_t>(samples_.size());
    rescoredTranscript_ += transcriptCache_;
    transcriptCache_.clear();
  });
}

void StreamingUnifiedStream::setPartialTranscriptCallback(TranscriptCallback callback) {
  lock_.locked([&](EngineLock::Hold&) { partialCallback_ = std::move(callback); });
}

void StreamingUnifiedStream::setEncoderPredictionForTesting(StreamingPrediction prediction) {
  lock_.locked([&](EngineLock::Hold&) { encoderPrediction_ = std::move(prediction); });
}

// MARK: - Audio and processing

void StreamingUnifiedStream::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted outside the lock: a capture thread never waits for a window.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  lock_.locked([&](EngineLock::Hold&) {
    samples_.insert(samples_.end(), samples.begin(), samples.end());
    if (vocabularyBoosting_) vocabAudio_.insert(vocabAudio_.end(), samples.begin(), samples.end());
  });
}

void StreamingUnifiedStream::processBufferedAudio() { process(false); }

StreamingRecognitionResult StreamingUnifiedStream::finish() {
  process(true);
  return partialResult();
}

void StreamingUnifiedStream::process(bool isFinal) {
  EngineLock::Hold hold(lock_);
  if (!melExtractor_ || !models_ || (isFinal && !models_->tokenizer)) throw ASRError::notInitialized();
  // The planner is asked again after every window: audio may have come in meanwhile.
  while (const auto plan =
             windower_.nextWindow(samplesGlobalStart_ + static_cast<int64_t>(samples_.size()), isFinal)) {
    processWindow(hold, *plan);
    trimSamples();
  }
  maybeRescoreSegment(hold, isFinal);
}

void StreamingUnifiedStream::processWindow(EngineLock::Hold& hold, const UnifiedStreamingWindower::WindowPlan& plan) {
  if (!melExtractor_ || !models_) throw ASRError::notInitialized();
  // This window's own references: a release meanwhile does not pull them away.
  const auto melExtractor = melExtractor_;
  const auto models = models_;
  const auto localStart = plan.bufferStart - samplesGlobalStart_;
  const auto localEnd = plan.bufferEnd - samplesGlobalStart_;
  if (localStart < 0 || localEnd > static_cast<int64_t>(samples_.size()) ||
      localEnd - localStart > melExtractor->windowSamples) {
    throw ASRError::processingFailed("Streaming window out of range (trimmed too aggressively)");
  }
  const auto prediction = encoderPrediction_;
  const auto encoded = support::encodeWindow(
      hold, *melExtractor, *models->encoder, prediction,
      std::span<const float>(samples_).subspan(static_cast<std::size_t>(localStart),
                                                static_cast<std::size_t>(localEnd - localStart)));

  // The state as it is now: appends may have come in while the encoder ran.
  const int64_t localStartFrame = windower_.decodedFrames - plan.bufferStartFrame;
  const int64_t localEndFrame = encoded.validFrames - plan.holdbackFrames;
  if (localStartFrame < 0 || localStartFrame >= localEndFrame) return;
  windower_.decodedFrames = plan.bufferStartFrame + localEndFrame;
  if (!rnntDecoder_) throw ASRError::notInitialized();
  const auto emissions = rnntDecoder_->decode(*encoded.encoded, localStartFrame, localEndFrame, plan.bufferStartFrame);

  const Tokenizer* tokenizer = models_ ? models_->tokenizer.get() : nullptr;
  const double frameSeconds = static_cast<double>(config_.frameSamples) / static_cast<double>(config_.sampleRate);
  for (const auto& emission : emissions) {
    const auto piece = tokenizer ? tokenizer->rawToken(emission.token) : std::nullopt;
    if (!piece) continue;
    const std::string text = support::pieceText(*piece);
    const double start = frameSeconds * static_cast<double>(emission.frame);
    const TokenTiming timing{text, emission.token, start, start + frameSeconds, emission.prob};
    support::appendTiming(pendingTokenTimings_, timing);
    support::appendTiming(resultTimings_, timing);
    if (vocabularyBoosting_) {
      support::appendTiming(vocabTimings_, timing);
    } else {
      transcriptCache_ += text;
    }
  }
  if (!emissions.empty()) deferCallback(hold, partialCallback_, currentTranscript());
}

void StreamingUnifiedStream::trimSamples() {
  const int64_t keepFrom = windower_.consumedSamples - config_.windowSamples();
  if (samplesGlobalStart_ < keepFrom && static_cast<int64_t>(samples_.size()) >= keepFrom - samplesGlobalStart_) {
    samples_.erase(samples_.begin(), samples_.begin() + (keepFrom - samplesGlobalStart_));
    samplesGlobalStart_ = keepFrom;
  }
}

std::string StreamingUnifiedStream::currentTranscript() const {
  if (!vocabularyBoosting_) return support::trimSpacesAndTabs(transcriptCache_);
  return support::trimSpacesAndTabs(rescoredTranscript_ + joinedTokens(vocabTimings_.begin(), vocabTimings_.end()));
}

// MARK: - Segment rescoring

std::optional<std::size_t> StreamingUnifiedStream::vocabSegmentCut(const std::vector<TokenTiming>& timings, bool force) {
  if (timings.empty()) return std::nullopt;
  if (force) return timings.size();
  for (std::size_t k = timings.size(); k-- > 0;) {
    if (timings[k].token.starts_with(' ')) {
      if (k > 0) return k;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::vector<TokenTiming> StreamingUnifiedStream::segmentLocalTimings(const std::vector<TokenTiming>& timings,
                                                                     double segmentStartSeconds) {
  std::vector<TokenTiming> local;
  for (const TokenTiming& timing : timings) {
    if (timing.startTime < segmentStartSeconds) continue;
    TokenTiming moved = timing;
    moved.startTime = timing.startTime - segmentStartSeconds;
    moved.endTime = std::max(timing.endTime - segmentStartSeconds, 0.0);
    local.push_back(std::move(moved));
  }
  return local;
}

void StreamingUnifiedStream::dropVocabAudio(int64_t count) {
  if (count <= 0) return;
  const auto dropped = std::min<int64_t>(count, static_cast<int64_t>(vocabAudio_.size()));
  vocabAudio_.erase(vocabAudio_.begin(), vocabAudio_.begin() + dropped);
  vocabAudioGlobalStart_ += dropped;
}

void StreamingUnifiedStream::maybeRescoreSegment(EngineLock::Hold& hold, bool force) {
  const auto session = vocabularyBoosting_;
  if (!session) return;
  const auto windowSamples = config_.windowSamples();
  if (vocabTimings_.empty()) {
    if (static_cast<int64_t>(vocabAudio_.size()) > windowSamples) {
      dropVocabAudio(static_cast<int64_t>(vocabAudio_.size()) - windowSamples);
    }
    return;
  }
  const auto segmentSamples = static_cast<int64_t>(vocabSegmentSeconds * static_cast<double>(config_.sampleRate));
  if (!force && static_cast<int64_t>(vocabAudio_.size()) < segmentSamples) return;
  const auto cut = vocabSegmentCut(vocabTimings_, force);
  if (!cut) return;

  const std::vector<TokenTiming> segment(vocabTimings_.begin(), vocabTimings_.begin() + static_cast<std::ptrdiff_t>(*cut));
  const double segmentStart = static_cast<double>(vocabAudioGlobalStart_) / static_cast<double>(config_.sampleRate);
  const auto local = segmentLocalTimings(segment, segmentStart);
  const std::string text = joinedTokens(segment.begin(), segment.end());
  std::string newText = text;
  std::size_t givenSamples = vocabAudio_.size();
  // Tokens that started before the retained audio go in as they are.
  if (local.size() == segment.size()) {
    const std::vector<float> audio = vocabAudio_;
    const auto output = hold.unlocked([&] { return session->rescore(text, local, audio); });
    if (output) {
      newText = output->text;
      if (text.starts_with(' ') && !newText.starts_with(' ')) newText.insert(newText.begin(), ' ');
    }
  }

  // Tokens and samples that came in meanwhile are behind the fronts removed here.
  rescoredTranscript_ += newText;
  vocabTimings_.erase(vocabTimings_.begin(),
                      vocabTimings_.begin() + static_cast<std::ptrdiff_t>(std::min(*cut, vocabTimings_.size())));
  if (!vocabTimings_.empty()) {
    const auto keepFrom = static_cast<int64_t>(std::trunc((vocabTimings_.front().startTime - vocabPreRollSeconds) *
                                                          static_cast<double>(config_.sampleRate)));
    if (vocabAudioGlobalStart_ < keepFrom) dropVocabAudio(keepFrom - vocabAudioGlobalStart_);
  } else {
    dropVocabAudio(static_cast<int64_t>(std::min(givenSamples, vocabAudio_.size())));
  }
  if (newText != text) deferCallback(hold, partialCallback_, currentTranscript());
}

// MARK: - Transcript and reset

std::vector<TokenTiming> StreamingUnifiedStream::consumeTokenTimings() {
  return lock_.locked([&](EngineLock::Hold&) {
    std::vector<TokenTiming> out;
    out.swap(pendingTokenTimings_);
    return out;
  });
}

void StreamingUnifiedStream::resetLocked(EngineLock::Hold& hold) {
  samples_.clear();
  samplesGlobalStart_ = 0;
  windower_ = UnifiedStreamingWindower{config_};
  transcriptCache_.clear();
  pendingTokenTimings_.clear();
  resultTimings_.clear();
  rescoredTranscript_.clear();
  vocabTimings_.clear();
  vocabAudio_.clear();
  vocabAudioGlobalStart_ = 0;
  hold.markChanged();
  if (rnntDecoder_) rnntDecoder_->reset();
}

void StreamingUnifiedStream::reset() {
  lock_.locked([&](EngineLock::Hold& hold) { resetLocked(hold); });
}

std::string StreamingUnifiedStream::getPartialTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return currentTranscript(); });
}

StreamingRecognitionResult StreamingUnifiedStream::partialResult() const {
  return lock_.locked([&](EngineLock::Hold&) {
    StreamingRecognitionResult result{currentTranscript(), {}, {}};
    for (const TokenTiming& timing : resultTimings_) {
      result.tokens.push_back({timing.token, timing.startTime, timing.endTime});
    }
    return result;
  });
}

StreamingUnifiedStream::BufferState StreamingUnifiedStream::bufferState() const {
  return lock_.locked([&](EngineLock::Hold&) {
    return BufferState{samplesGlobalStart_, static_cast<int64_t>(samples_.size()), vocabAudioGlobalStart_,
                       static_cast<int64_t>(vocabAudio_.size()), windower_.decodedFrames};
  });
}

void StreamingUnifiedStream::dropSamplesForTesting(int64_t count) {
  lock_.locked([&](EngineLock::Hold&) {
    const auto dropped = std::clamp<int64_t>(count, 0, static_cast<int64_t>(samples_.size()));
    samples_.erase(samples_.begin(), samples_.begin() + dropped);
    samplesGlobalStart_ += dropped;
  });
}

}  // namespace sonveil
