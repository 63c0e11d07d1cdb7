#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/streaming/streaming_asr_utils.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr int kMelBands = 128;
constexpr std::string_view kFusedModelFile = "decoder_joint_decision_fused.mlmodelc";

const EncoderCacheManager::CacheConfig& cacheConfig() {
  static const EncoderCacheManager::CacheConfig config{{17, 1, 70, 512}, {17, 1, 512, 8}, {1}};
  return config;
}

AudioMelSpectrogram makeMelProcessor() {
  return AudioMelSpectrogram(StreamingEouAsrManager::sampleRate, kMelBands, /*nFFT=*/512, /*hopLength=*/160,
                             /*winLength=*/400, /*preemph=*/0.97f, /*padTo=*/0, /*logFloor=*/5.9604645e-8f,
                             AudioMelSpectrogram::LogFloorMode::additive, /*windowPeriodic=*/false);
}

bool fusedSwitchOn() {
  const char* value = std::getenv("SONV_EOU_FUSED");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

StreamingEouAsrManager::StreamingEouAsrManager(coreml::MLModelConfiguration configuration,
                                               StreamingChunkSize chunkSize, int eouDebounceMs, bool debugFeatures)
    : LockedStreamingAsrManager("StreamingEouAsrManager", "StreamingEOU", std::move(configuration),
                                {&defaultCacheDirectory, chunkSize.repo(), ModelNames::ParakeetEOU::requiredModels(),
                                 std::nullopt}),
      chunkSize_(chunkSize),
      debugFeatures_(debugFeatures),
      melProcessor_(makeMelProcessor()),
      eouDebounceMs_(eouDebounceMs) {
  logger_.info("Initialized with chunk size: " + std::to_string(chunkSize_.durationMs()) +
               "ms, EOU debounce: " + std::to_string(eouDebounceMs) + "ms");
}

StreamingEouAsrManager::~StreamingEouAsrManager() = default;

bool StreamingEouAsrManager::eouDetected() const {
  return lock_.locked([&](EngineLock::Hold&) { return eouDetected_; });
}

int StreamingEouAsrManager::eouDebounceMs() const {
  return lock_.locked([&](EngineLock::Hold&) { return eouDebounceMs_; });
}

void StreamingEouAsrManager::setEouDebounceMs(int milliseconds) {
  lock_.locked([&](EngineLock::Hold&) { eouDebounceMs_ = milliseconds; });
}

void StreamingEouAsrManager::setEouCallback(TranscriptCallback callback) {
  lock_.locked([&](EngineLock::Hold&) { eouCallback_ = std::move(callback); });
}

std::vector<int64_t> StreamingEouAsrManager::getTokenTimestampsMs() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedTokenTimestampsMs_; });
}

std::vector<std::string> StreamingEouAsrManager::getRawTokenStrings() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedRawTokenStrings_; });
}

std::vector<int64_t> StreamingEouAsrManager::getEouTimestampsMs() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedEouTimestampsMs_; });
}

std::string StreamingEouAsrManager::getPartialTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) -> std::string {
    return tokenizer_ ? StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer_) : "";
  });
}

std::string StreamingEouAsrManager::displayName() const {
  return "Parakeet EOU 120M (" + std::to_string(chunkSize_.durationMs()) + "ms)";
}

std::filesystem::path StreamingEouAsrManager::defaultCacheDirectory() {
  return MLModelConfigurationUtils::defaultModelsDirectory() / "parakeet-eou-streaming";
}

// MARK: - Loading

void StreamingEouAsrManager::loadModels(const std::filesystem::path& folder) {
  logger_.info("Loading CoreML models from " + folder.string() + "...");
  const coreml::MLModelConfiguration configuration = mlConfiguration();
  const LoadedModels models = installModels(
      [&] { return ModelLoader::open(folder / ModelNames::ParakeetEOU::encoderFile, configuration); },
      folder / ModelNames::ParakeetEOU::decoderFile, folder / ModelNames::ParakeetEOU::jointFile, configuration);
  install(tokenizer_, std::make_shared<const Tokenizer>(folder / ModelNames::ParakeetEOU::vocab));

  std::shared_ptr<coreml::MLModel> fused;
  if (fusedSwitchOn()) {
    const std::filesystem::path fusedPath = folder / kFusedModelFile;
    std::error_code ec;
    if (std::filesystem::exists(fusedPath, ec)) {
      fused = ModelLoader::open(fusedPath, configuration);
      logger_.info("SONV_EOU_FUSED=1: using fused decoder+joint_decision (1 dispatch per RNNT step)");
    } else {
      logger_.warning("SONV_EOU_FUSED=1 set but " + fusedPath.filename().string() + " not found in " +
                      folder.string() + "; using reference decoder+joint path");
    }
  }
  RnntDecoder rnntDecoder(models.decoder, models.joint, fused);

  lock_.locked([&](EngineLock::Hold& hold) {
    rnntDecoder_ = std::move(rnntDecoder);
    resetStates();
    audioBuffer_.clear();
    hold.markChanged();
  });
  logger_.info("Models loaded successfully.");
}

void StreamingEouAsrManager::resetStates() {
  auto preCache = EncoderCacheManager::createZeroArray({1, kMelBands, chunkSize_.preCacheSize()}, DataType::Float32);
  auto caches = EncoderCacheManager::createInitialCaches(cacheConfig());
  preCache_ = std::move(preCache);
  caches_ = std::move(caches);
}

// MARK: - Audio

void StreamingEouAsrManager::appendSamplesLocked(const std::vector<float>& samples) {
  audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
}

std::string StreamingEouAsrManager::process(const AudioPCMBuffer& audioBuffer) {
  appendAudio(audioBuffer);
  processBufferedAudio();
  return "";
}

void StreamingEouAsrManager::injectSilence(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  const double samples = std::trunc(seconds * sampleRate);
  lock_.locked([&](EngineLock::Hold&) {
    if (samples > static_cast<double>(audioBuffer_.max_size() - audioBuffer_.size())) {
      throw std::length_error("Silence of " + std::to_string(seconds) + " s does not fit in the audio buffer");
    }
    audioBuffer_.resize(audioBuffer_.size() + static_cast<std::size_t>(samples), 0.0f);
  });
}

void StreamingEouAsrManager::processBufferedAudio() {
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

std::string StreamingEouAsrManager::finish() {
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
    if (!tokenizer_) return "";
    std::string text = StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer_);
    accumulatedTokenIds_.clear();
    accumulatedTokenTimestampsMs_.clear();
    accumulatedRawTokenStrings_.clear();
    accumulatedEouTimestampsMs_.clear();
    hold.markChanged();
    return text;
  }
}

void StreamingEouAsrManager::resetLocked(EngineLock::Hold&) {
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

void StreamingEouAsrManager::releaseLocked(EngineLock::Hold& hold) {
  resetLocked(hold);
  rnntDecoder_.reset();
  preCache_.reset();
  caches_ = {};
}

// MARK: - One window

StreamingEouAsrManager::WindowOutcome StreamingEouAsrManager::processChunkAndDecode(EngineLock::Hold& hold,
                                                                                   const std::vector<float>& window) {
  if (!encoder_ || !preCache_ || !caches_.complete() || !rnntDecoder_) {
    throw ASRError::notInitialized();
  }
  AudioMelSpectrogram::FlatResult mel = melProcessor_.computeFlat(window, 0.0f);
  auto audioSignal = MLMultiArray::make({1, kMelBands, mel.numFrames}, DataType::Float32);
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
  const std::shared_ptr<coreml::MLModel> encoder = encoder_;
  RnntDecoder decoder = *rnntDecoder_;
  const EncoderPrediction predict = encoderPrediction_;
  const int validOutputLen = chunkSize_.validOutputLen();
  const uint64_t stamp = hold.stamp();

  struct Decoded {
    MLMultiArrayPtr preCache;
    EncoderCacheManager::Caches caches;
    RnntDecoder::DecodeResult result;
  };
  Decoded decoded = hold.unlocked([&] {
    const std::shared_ptr<MLDictionaryFeatureProvider> output =
        predict ? predict(*encoder, inputs) : compatPrediction(*encoder, inputs).get();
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
  accumulatedTokenIds_.insert(accumulatedTokenIds_.end(), result.tokenIds.begin(), result.tokenIds.end());
  if (tokenizer_ && !result.tokenIds.empty()) {
    for (int64_t id : result.tokenIds) {
      accumulatedRawTokenStrings_.push_back(tokenizer_->rawToken(id).value_or("<id:" + std::to_string(id) + ">"));
    }
  }
  if (!result.tokenFrames.empty()) {
    const auto times = computeTokenTimestampsMs(static_cast<int64_t>(processedChunks_) * validOutputLen,
                                                result.tokenFrames, chunkSize_.frameDurationMs());
    accumulatedTokenTimestampsMs_.insert(accumulatedTokenTimestampsMs_.end(), times.begin(), times.end());
  }
  if (partialCallback_ && tokenizer_ && !result.tokenIds.empty()) {
    deferCallback(hold, partialCallback_, StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer_));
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
    if (eouCallback_ && tokenizer_) {
      deferCallback(hold, eouCallback_, StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer_));
    }
  }
  processedChunks_ += 1;
  hold.markChanged();
  return WindowOutcome::committed;
}

// MARK: - Rules

StreamingEouAsrManager::EouDebounceDecision StreamingEouAsrManager::evaluateEouDebounce(
    bool hasNewTokens, bool eouSignal, int64_t totalSamplesProcessed, std::optional<int64_t> anchorSamples,
    bool alreadyConfirmed, int debounceMs, int sampleRate) {
  if (hasNewTokens) return {std::nullopt, false};
  if (!anchorSamples && !eouSignal) return {std::nullopt, false};
  const int64_t anchor = anchorSamples ? *anchorSamples : totalSamplesProcessed;
  if (alreadyConfirmed) return {anchor, false};
  const int64_t elapsedMs = (totalSamplesProcessed - anchor) * 1000 / sampleRate;
  return {anchor, elapsedMs >= debounceMs};
}

std::vector<int64_t> StreamingEouAsrManager::computeTokenTimestampsMs(int64_t baseFrame,
                                                                      const std::vector<int>& tokenFrames,
                                                                      int frameDurationMs) {
  std::vector<int64_t> times;
  times.reserve(tokenFrames.size());
  for (int frame : tokenFrames) times.push_back((baseFrame + frame) * frameDurationMs);
  return times;
}

// MARK: - Debug dump

void StreamingEouAsrManager::saveDebugFeatures(const std::filesystem::path& file) const {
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
