#include "sonveil/asr/streaming/streaming_eou_stream.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "sonveil/asr/streaming/streaming_asr_utils.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr int kEouMelBands = 128;

const EncoderCacheManager::CacheConfig& eouCacheConfig() {
  static const EncoderCacheManager::CacheConfig config{{17, 1, 70, 512}, {17, 1, 512, 8}, {1}};
  return config;
}

AudioMelSpectrogram makeEouMelProcessor() {
  return AudioMelSpectrogram(StreamingEouStream::sampleRate, kEouMelBands, /*nFFT=*/512, /*hopLength=*/160,
                             /*winLength=*/400, /*preemph=*/0.97f, /*padTo=*/0, /*logFloor=*/5.9604645e-8f,
                             AudioMelSpectrogram::LogFloorMode::additive, /*windowPeriodic=*/false);
}

}  // namespace

StreamingEouStream::StreamingEouStream(std::shared_ptr<const StreamingEouModels> models, StreamingChunkSize chunkSize,
                                       int eouDebounceMs, bool debugFeatures)
    : chunkSize_(chunkSize), debugFeatures_(debugFeatures), melProcessor_(makeEouMelProcessor()),
      eouDebounceMs_(eouDebounceMs) {
  if (models) useModels(std::move(models));
}

StreamingEouStream::~StreamingEouStream() = default;

void StreamingEouStream::useModels(std::shared_ptr<const StreamingEouModels> models) {
  std::optional<RnntDecoder> decoder;
  if (models && models->decoder && models->joint) decoder.emplace(models->decoder, models->joint, models->fused);
  lock_.locked([&](EngineLock::Hold& hold) {
    models_ = std::move(models);
    rnntDecoder_ = std::move(decoder);
    resetStates();
    audioBuffer_.clear();
    hold.markChanged();
  });
}

void StreamingEouStream::release() {
  lock_.locked([&](EngineLock::Hold& hold) {
    resetLocked();
    models_.reset();
    rnntDecoder_.reset();
    preCache_.reset();
    caches_ = {};
    hold.markChanged();
  });
}

bool StreamingEouStream::eouDetected() const {
  return lock_.locked([&](EngineLock::Hold&) { return eouDetected_; });
}

int StreamingEouStream::eouDebounceMs() const {
  return lock_.locked([&](EngineLock::Hold&) { return eouDebounceMs_; });
}

void StreamingEouStream::setEouDebounceMs(int milliseconds) {
  lock_.locked([&](EngineLock::Hold&) { eouDebounceMs_ = milliseconds; });
}

void StreamingEouStream::setEouCallback(TranscriptCallback callback) {
  lock_.locked([&](EngineLock::Hold&) { eouCallback_ = std::move(callback); });
}

void StreamingEouStream::setPartialTranscriptCallback(TranscriptCallback callback) {
  lock_.locked([&](EngineLock::Hold&) { partialCallback_ = std::move(callback); });
}

void StreamingEouStream::setEncoderPredictionForTesting(StreamingPrediction prediction) {
  lock_.locked([&](EngineLock::Hold&) { encoderPrediction_ = std::move(prediction); });
}

std::vector<int64_t> StreamingEouStream::getTokenTimestampsMs() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedTokenTimestampsMs_; });
}

std::vector<std::string> StreamingEouStream::getRawTokenStrings() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedRawTokenStrings_; });
}

std::vector<int64_t> StreamingEouStream::getEouTimestampsMs() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedEouTimestampsMs_; });
}

std::string StreamingEouStream::transcriptLocked() const {
  return models_ && models_->tokenizer ? StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *models_->tokenizer)
                                       : "";
}

std::string StreamingEouStream::getPartialTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return transcriptLocked(); });
}

StreamingRecognitionResult StreamingEouStream::resultLocked(std::string text) const {
  StreamingRecognitionResult result{std::move(text), {}, {}};
  const double frameSeconds = chunkSize_.frameDurationMs() / 1000.0;
  for (std::size_t i = 0; i < accumulatedTokenTimestampsMs_.size(); ++i) {
    const double start = static_cast<double>(accumulatedTokenTimestampsMs_[i]) / 1000.0;
    result.tokens.push_back({i < accumulatedRawTokenStrings_.size() ? accumulatedRawTokenStrings_[i] : "", start,
                             start + frameSeconds});
  }
  for (int64_t ms : accumulatedEouTimestampsMs_) result.endOfUtteranceTimes.push_back(static_cast<double>(ms) / 1000.0);
  return result;
}

StreamingRecognitionResult StreamingEouStream::partialResult() const {
  return lock_.locked([&](EngineLock::Hold&) { return resultLocked(transcriptLocked()); });
}

void StreamingEouStream::resetStates() {
  auto preCache =
      EncoderCacheManager::createZeroArray({1, kEouMelBands, chunkSize_.preCacheSize()}, DataType::Float32);
  auto caches = EncoderCacheManager::createInitialCaches(eouCacheConfig());
  preCache_ = std::move(preCache);
  caches_ = std::move(caches);
}

// MARK: - Audio

void StreamingEouStream::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted outside the lock: a capture thread never waits for a window.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  lock_.locked([&](EngineLock::Hold&) { audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end()); });
}

void StreamingEouStream::process(const AudioPCMBuffer& buffer) {
  appendAudio(buffer);
  processBufferedAudio();
}

void StreamingEouStream::injectSilence(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  const double samples = std::trunc(seconds * sampleRate);
  lock_.locked([&](EngineLock::Hold&) {
    if (samples > static_cast<double>(audioBuffer_.max_size() - audioBuffer_.size())) {
      throw std::length_error("Silence of " + std::to_string(seconds) + " s does not fit in the audio buffer");
    }
    audioBuffer_.resize(audioBuffer_.size() + static_cast<std::size_t>(samples), 0.0f);
  });
}

void StreamingEouStream::processBufferedAudio() {
  const auto chunkSamples = static_cast<std::size_t>(chunkSize_.chunkSamples());
  const auto shiftSamples = static_cast<std::size_t>(chunkSize_.shiftSamples());
  for (;;) {
    // One hold per window: the window's callbacks run before the next window starts.
    EngineLock::Hold hold(lock_);
    if (audioBuffer_.size() < chunkSamples) return;
    const std::vector<float> window(audioBuffer_.begin(), audioBuffer_.begin() + static_cast<std::ptrdiff_t>(chunkSamples));
    if (processChunkAndDecode(hold, window) == WindowOutcome::superseded) continue;
    // Appends may have come in while the models ran; a reset would have superseded the window.
    audioBuffer_.erase(audioBuffer_.begin(),
                       audioBuffer_.begin() + static_cast<std::ptrdiff_t>(std::min(shiftSamples, audioBuffer_.size())));
  }
}

StreamingRecognitionResult StreamingEouStream::finish() {
  const auto chunkSamples = static_cast<std::size_t>(chunkSize_.chunkSamples());
  for (;;) {
    EngineLock::Hold hold(lock_);
    if (!audioBuffer_.empty()) {
      if (audioBuffer_.size() < chunkSamples) audioBuffer_.resize(chunkSamples, 0.0f);
      const std::vector<float> window(audioBuffer_.begin(),
                                      audioBuffer_.begin() + static_cast<std::ptrdiff_t>(chunkSamples));
      if (processChunkAndDecode(hold, window) == WindowOutcome::superseded) continue;
      audioBuffer_.clear();
    }
    if (!models_ || !models_->tokenizer) return {};
    StreamingRecognitionResult result = resultLocked(transcriptLocked());
    accumulatedTokenIds_.clear();
    accumulatedTokenTimestampsMs_.clear();
    accumulatedRawTokenStrings_.clear();
    accumulatedEouTimestampsMs_.clear();
    hold.markChanged();
    return result;
  }
}

void StreamingEouStream::resetLocked() {
  audioBuffer_.clear();
  accumulatedTokenIds_.clear();
  accumulatedTokenTimestampsMs_.clear();
  accumulatedRawTokenStrings_.clear();
  accumulatedEouTimestampsMs_.clear();
  debugFeatureBuffer_.clear();
  processedChunks_ = 0;
  eouDetected_ = false;
  eouFirstDetectedAt_.reset();
  totalSamplesProcessed_ = 0;
  try {
    resetStates();
  } catch (const std::exception&) {
    // Zero arrays of fixed shapes; a failure here leaves the previous caches, as loading would.
  }
  if (rnntDecoder_) rnntDecoder_->resetState();
}

void StreamingEouStream::reset() {
  lock_.locked([&](EngineLock::Hold& hold) {
    resetLocked();
    hold.markChanged();
  });
}

// MARK: - One window

StreamingEouStream::WindowOutcome StreamingEouStream::processChunkAndDecode(EngineLock::Hold& hold,
                                                                           const std::vector<float>& window) {
  if (!models_ || !models_->encoder || !preCache_ || !caches_.complete() || !rnntDecoder_) {
    throw ASRError::notInitialized();
  }
  AudioMelSpectrogram::FlatResult mel = melProcessor_.computeFlat(window, 0.0f);
  auto audioSignal = MLMultiArray::make({1, kEouMelBands, mel.numFrames}, DataType::Float32);
  audioSignal->fillFrom(mel.mel.data(), audioSignal->count());
  auto audioLength = MLMultiArray::make({1}, DataType::Int32);
  audioLength->data<int32_t>()[0] = mel.melLength;
  auto inputs = std::make_shared<const MLDictionaryFeatureProvider>(std::map<std::string, MLFeatureValue>{
      {"audio_signal", MLFeatureValue(audioSignal)},
      {"audio_length", MLFeatureValue(audioLength)},
      {"pre_cache", MLFeatureValue(preCache_)},
      {"cache_last_channel", MLFeatureValue(caches_.channel)},
      {"cache_last_time", MLFeatureValue(caches_.time)},
      {"cache_last_channel_len", MLFeatureValue(caches_.len)}});

  // The models run on copies: the window commits below only when it succeeded as a whole.
  const std::shared_ptr<const StreamingEouModels> models = models_;
  RnntDecoder decoder = *rnntDecoder_;
  const StreamingPrediction predict = encoderPrediction_;
  const int validOutputLen = chunkSize_.validOutputLen();
  const uint64_t stamp = hold.stamp();

  struct Decoded {
    MLMultiArrayPtr preCache;
    EncoderCacheManager::Caches caches;
    RnntDecoder::DecodeResult result;
  };
  Decoded decoded = hold.unlocked([&] {
    const std::shared_ptr<MLDictionaryFeatureProvider> output = predictWith(predict, *models->encoder, inputs);
    Decoded d;
    d.preCache = output->multiArray("new_pre_cache");
    d.caches = EncoderCacheManager::extractCachesFromOutput(*output, "new_cache_last_channel", "new_cache_last_time",
                                                           "new_cache_last_channel_len");
    const MLMultiArrayPtr encoded = output->multiArray("encoded_output");
    if (!encoded) throw ASRError::processingFailed("Missing encoder output");
    d.result = decoder.decodeWithEOU(*encoded, 0, 0, validOutputLen);
    return d;
  });
  if (!hold.unchangedSince(stamp)) return WindowOutcome::superseded;

  if (decoded.preCache) preCache_ = decoded.preCache;
  caches_.update(std::move(decoded.caches));
  rnntDecoder_ = std::move(decoder);
  if (debugFeatures_) debugFeatureBuffer_.insert(debugFeatureBuffer_.end(), mel.mel.begin(), mel.mel.end());

  const RnntDecoder::DecodeResult& result = decoded.result;
  const Tokenizer* tokenizer = models_->tokenizer.get();
  accumulatedTokenIds_.insert(accumulatedTokenIds_.end(), result.tokenIds.begin(), result.tokenIds.end());
  if (tokenizer && !result.tokenIds.empty()) {
    for (int64_t id : result.tokenIds) {
      accumulatedRawTokenStrings_.push_back(tokenizer->rawToken(id).value_or("<id:" + std::to_string(id) + ">"));
    }
  }
  if (!result.tokenFrames.empty()) {
    const auto times = computeTokenTimestampsMs(static_cast<int64_t>(processedChunks_) * validOutputLen,
                                                result.tokenFrames, chunkSize_.frameDurationMs());
    accumulatedTokenTimestampsMs_.insert(accumulatedTokenTimestampsMs_.end(), times.begin(), times.end());
  }
  if (partialCallback_ && tokenizer && !result.tokenIds.empty()) {
    deferCallback(hold, partialCallback_, StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer));
  }

  totalSamplesProcessed_ += chunkSize_.shiftSamples();
  const EouDebounceDecision decision =
      evaluateEouDebounce(!result.tokenIds.empty(), result.eouDetected, totalSamplesProcessed_, eouFirstDetectedAt_,
                          eouDetected_, eouDebounceMs_, sampleRate);
  eouFirstDetectedAt_ = decision.anchor;
  if (decision.confirmed) {
    eouDetected_ = true;
    const int64_t ms = totalSamplesProcessed_ * 1000 / sampleRate;
    logger_.info("EOU confirmed at chunk " + std::to_string(processedChunks_) + " (" + std::to_string(ms) + "ms)");
    accumulatedEouTimestampsMs_.push_back(ms);
    if (eouCallback_ && tokenizer) {
      deferCallback(hold, eouCallback_, StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer));
    }
  }
  processedChunks_ += 1;
  hold.markChanged();
  return WindowOutcome::committed;
}

// MARK: - Rules

StreamingEouStream::EouDebounceDecision StreamingEouStream::evaluateEouDebounce(
    bool hasNewTokens, bool eouSignal, int64_t totalSamplesProcessed, std::optional<int64_t> anchorSamples,
    bool alreadyConfirmed, int debounceMs, int sampleRate) {
  if (hasNewTokens) return {std::nullopt, false};
  if (!anchorSamples && !eouSignal) return {std::nullopt, false};
  const int64_t anchor = anchorSamples ? *anchorSamples : totalSamplesProcessed;
  if (alreadyConfirmed) return {anchor, false};
  const int64_t elapsedMs = (totalSamplesProcessed - anchor) * 1000 / sampleRate;
  return {anchor, elapsedMs >= debounceMs};
}

std::vector<int64_t> StreamingEouStream::computeTokenTimestampsMs(int64_t baseFrame,
                                                                  const std::vector<int>& tokenFrames,
                                                                  int frameDurationMs) {
  std::vector<int64_t> times;
  times.reserve(tokenFrames.size());
  for (int frame : tokenFrames) times.push_back((baseFrame + frame) * frameDurationMs);
  return times;
}

// MARK: - Debug dump

void StreamingEouStream::saveDebugFeatures(const std::filesystem::path& file) const {
  const std::vector<float> features = lock_.locked([&](EngineLock::Hold&) { return debugFeatureBuffer_; });
  nlohmann::json object = nlohmann::json::object();
  object["mel_features"] = features;
  object["count"] = features.size();
  const std::string text = object.dump(2);

  // Written beside the target and renamed over it, so a failed write leaves the old file whole.
  std::filesystem::path temporary = file;
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::filesystem::filesystem_error("Cannot write debug features", temporary,
                                              std::make_error_code(std::errc::io_error));
    }
  }
  std::filesystem::rename(temporary, file);
  logger_.info("Dumped " + std::to_string(features.size()) + " features to " + file.string());
}

}  // namespace sonveil
