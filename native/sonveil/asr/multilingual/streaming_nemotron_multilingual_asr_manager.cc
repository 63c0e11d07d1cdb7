#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"

#include <limits>

#include "platform/base/error.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/streaming/encoder_cache_manager.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

StreamingNemotronMultilingualAsrManager::StreamingNemotronMultilingualAsrManager(
    std::optional<coreml::MLModelConfiguration> configuration)
    : mlConfiguration_(configuration ? std::move(*configuration)
                                     : MLModelConfigurationUtils::defaultConfiguration(
                                           coreml::MLComputeUnits::cpuAndNeuralEngine)) {}

StreamingNemotronMultilingualAsrManager::~StreamingNemotronMultilingualAsrManager() = default;

NemotronMultilingualStreamingConfig StreamingNemotronMultilingualAsrManager::config() const {
  Lock lock(mutex_);
  return config_;
}

coreml::MLModelConfiguration StreamingNemotronMultilingualAsrManager::mlConfiguration() const {
  Lock lock(mutex_);
  return mlConfiguration_;
}

bool StreamingNemotronMultilingualAsrManager::appendTerminalPunctuation() const {
  Lock lock(mutex_);
  return appendTerminalPunctuation_;
}

void StreamingNemotronMultilingualAsrManager::setAppendTerminalPunctuation(bool enabled) {
  Lock lock(mutex_);
  appendTerminalPunctuation_ = enabled;
}

StreamingNemotronMultilingualAsrManager::Statistics StreamingNemotronMultilingualAsrManager::statistics() const {
  Lock lock(mutex_);
  return stats_;
}

int64_t StreamingNemotronMultilingualAsrManager::jointNoEncProjBatchedK() const {
  Lock lock(mutex_);
  return jointNoEncProjBatchedK_;
}

std::vector<std::string> StreamingNemotronMultilingualAsrManager::loadedModelNames() const {
  Lock lock(mutex_);
  std::vector<std::string> names;
  const std::pair<const char*, const std::shared_ptr<coreml::MLModel>*> models[] = {
      {"encoder", &encoder_},
      {"decoder", &decoder_},
      {"joint", &joint_},
      {"decoder_joint_argmax", &decoderJointArgmax_},
      {"decoder_joint_noencproj", &decoderJointNoEncProj_},
      {"decoder_joint", &decoderJoint_},
      {"joint_noencproj_batched", &jointNoEncProjBatched_}};
  for (const auto& [name, model] : models) {
    if (*model) names.emplace_back(name);
  }
  return names;
}

int32_t StreamingNemotronMultilingualAsrManager::lastToken() const {
  Lock lock(mutex_);
  return lastToken_;
}

StreamingNemotronMultilingualAsrManager::BufferState StreamingNemotronMultilingualAsrManager::audioBufferState() const {
  Lock lock(mutex_);
  return {audioBuffer_.size(), audioBufferOffset_};
}

void StreamingNemotronMultilingualAsrManager::setPartialCallback(PartialCallback callback) {
  Lock lock(mutex_);
  partialCallback_ = std::move(callback);
}

void StreamingNemotronMultilingualAsrManager::setPredictionObserver(PredictionObserver observer) {
  Lock lock(mutex_);
  predictionObserver_ = std::move(observer);
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> StreamingNemotronMultilingualAsrManager::predict(
    const std::string& name, const coreml::MLModel& model, std::map<std::string, coreml::MLFeatureValue> inputs,
    const std::optional<coreml::MLPredictionOptions>& options, const platform::CancellationToken& cancel,
    coreml::MLState* state) const {
  return multilingual::predict(predictionObserver_, name, model, std::move(inputs), options, cancel, state);
}

// MARK: - Stream state

bool StreamingNemotronMultilingualAsrManager::readyToDecode() const {
  return melExtractor_ && encoder_ && (decoderJoint_ || decoderJointNoEncProj_ || decoderJointArgmax_ || (decoder_ && joint_));
}

void StreamingNemotronMultilingualAsrManager::resetStatesLocked() {
  resetStatesForRescue();
  resetRescueState();
}

void StreamingNemotronMultilingualAsrManager::resetStates() {
  Lock lock(mutex_);
  resetStatesLocked();
}

void StreamingNemotronMultilingualAsrManager::resetLocked() {
  audioBuffer_.clear();
  accumulatedTokenIds_.clear();
  accumulatedTokenTimings_.clear();
  lastFinishTokenTimings_.clear();
  processedChunks_ = 0;
  absoluteFrameBase_ = 0;
  audioBufferOffset_ = 0;
  firstDetectedLanguage_.reset();
  if (vocabularyBias_) vocabularyBias_->resetMatchState();
  try {
    resetStatesLocked();
  } catch (const std::exception& error) {
    logger_.error("Failed to reset states: " + platform::describe(error));
  }
  if (useForcedPrefix_) applyForcedPrefixLogged(platform::CancellationToken());
}

void StreamingNemotronMultilingualAsrManager::reset() {
  Lock lock(mutex_);
  resetLocked();
}

void StreamingNemotronMultilingualAsrManager::clearModelsLocked() {
  melExtractor_.reset();
  prefetchMelExtractor_.reset();
  encoder_.reset();
  decoder_.reset();
  joint_.reset();
  decoderJoint_.reset();
  decoderJointArgmax_.reset();
  decoderJointNoEncProj_.reset();
  jointNoEncProjBatched_.reset();
  tokenizer_.reset();
}

void StreamingNemotronMultilingualAsrManager::cleanup() {
  Lock lock(mutex_);
  resetLocked();
  clearModelsLocked();
  caches_ = {};
  melCache_.reset();
  hState_.reset();
  cState_.reset();
  logger_.info("StreamingNemotronMultilingualAsrManager resources cleaned up");
}

// MARK: - Audio intake and chunk loop

void StreamingNemotronMultilingualAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted before the lock: a conversion error appends nothing.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  Lock lock(mutex_);
  audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
}

std::string StreamingNemotronMultilingualAsrManager::process(const AudioPCMBuffer& buffer,
                                                             const platform::CancellationToken& cancel) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return process(std::span<const float>(samples), cancel);
}

std::string StreamingNemotronMultilingualAsrManager::process(std::span<const float> samples,
                                                             const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!readyToDecode()) throw ASRError::notInitialized();
  audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
  processBuffered(cancel);
  return "";
}

void StreamingNemotronMultilingualAsrManager::processBuffered(const platform::CancellationToken& cancel) {
  const auto chunk = static_cast<std::size_t>(config_.chunkSamples());
  while (audioBuffer_.size() - audioBufferOffset_ >= chunk) {
    const auto begin = audioBuffer_.begin() + static_cast<std::ptrdiff_t>(audioBufferOffset_);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    std::optional<std::vector<float>> next;
    if (audioBuffer_.size() - audioBufferOffset_ - chunk >= chunk) {
      next.emplace(begin + static_cast<std::ptrdiff_t>(chunk), begin + static_cast<std::ptrdiff_t>(2 * chunk));
    }
    const bool tracking = rescueTrackingOn() && !inBlankRescue_;
    const int64_t chunkStartFrame = rescueFrameCursor_;
    // A failed chunk leaves the offset on it: the next call decodes it again.
    processChunk(samples, std::move(next), cancel);
    // The chunk is committed: a failing rescue must not have it decoded a second time.
    audioBufferOffset_ += chunk;
    if (audioBufferOffset_ > 16 * chunk) {
      audioBuffer_.erase(audioBuffer_.begin(), audioBuffer_.begin() + static_cast<std::ptrdiff_t>(audioBufferOffset_));
      audioBufferOffset_ = 0;
    }
    if (tracking) {
      rescueFrameCursor_ += static_cast<int64_t>(samples.size() / 1280);
      updateRescueSpans(samples, chunkStartFrame, cancel);
    }
  }
}

std::string StreamingNemotronMultilingualAsrManager::decodeTranscriptLocked() {
  const NemotronMultilingualDecoded decoded = tokenizer_->decode(accumulatedTokenIds_);
  if (!firstDetectedLanguage_) firstDetectedLanguage_ = decoded.detectedLanguage;
  return decoded.text;
}

StreamingNemotronMultilingualAsrManager::FinishResult StreamingNemotronMultilingualAsrManager::finishWithTokenTimings(
    const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!readyToDecode() || !tokenizer_) throw ASRError::notInitialized();
  const auto chunk = static_cast<std::size_t>(config_.chunkSamples());
  if (audioBuffer_.size() > audioBufferOffset_) {
    const std::size_t remaining = audioBuffer_.size() - audioBufferOffset_;
    if (remaining < chunk) audioBuffer_.resize(audioBuffer_.size() + (chunk - remaining), 0.0f);
    const auto begin = audioBuffer_.begin() + static_cast<std::ptrdiff_t>(audioBufferOffset_);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    const bool tracking = rescueTrackingOn() && !inBlankRescue_;
    const int64_t chunkStartFrame = rescueFrameCursor_;
    processChunk(samples, std::nullopt, cancel);
    audioBuffer_.clear();
    audioBufferOffset_ = 0;
    if (tracking) {
      rescueFrameCursor_ += static_cast<int64_t>(samples.size() / 1280);
      updateRescueSpans(samples, chunkStartFrame, cancel);
    }
  }
  if (rescueTrackingOn() && rescueSpanOpen_) closeSpanAndMaybeRescue(cancel);
  std::string text = decodeTranscriptLocked();
  lastFinishTokenCount_ = static_cast<int64_t>(accumulatedTokenIds_.size());
  lastFinishDetectedLanguage_ = firstDetectedLanguage_;
  lastFinishProcessedChunks_ = processedChunks_;
  lastFinishTokenTimings_ = std::move(accumulatedTokenTimings_);
  accumulatedTokenTimings_.clear();
  accumulatedTokenIds_.clear();
  if (vocabularyBias_) vocabularyBias_->resetMatchState();
  if (appendTerminalPunctuation_) text = tidyTerminalPunctuation(text, lastFinishDetectedLanguage_);
  return {std::move(text), lastFinishTokenTimings_};
}

std::string StreamingNemotronMultilingualAsrManager::finish(const platform::CancellationToken& cancel) {
  return finishWithTokenTimings(cancel).text;
}

StreamingNemotronMultilingualAsrManager::DecodeStats StreamingNemotronMultilingualAsrManager::lastDecodeStats() const {
  Lock lock(mutex_);
  return {lastFinishTokenCount_, lastFinishDetectedLanguage_, lastFinishProcessedChunks_};
}

std::string StreamingNemotronMultilingualAsrManager::getPartialTranscript() {
  Lock lock(mutex_);
  return tokenizer_ ? decodeTranscriptLocked() : "";
}

std::vector<TokenTiming> StreamingNemotronMultilingualAsrManager::getTokenTimings() const {
  Lock lock(mutex_);
  return accumulatedTokenTimings_;
}

// MARK: - Language

void StreamingNemotronMultilingualAsrManager::setLanguage(const std::optional<std::string>& code,
                                                          const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  const int64_t id = config_.promptId(code);
  // Loading refuses dictionaries of ids beyond 32 bits only for the default; a listed id that
  // does not fit keeps the previous prompt.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(id) + " for language " + code.value_or("auto") +
                    " does not fit 32 bits; keeping " + std::to_string(currentPromptId_));
  } else {
    currentPromptId_ = static_cast<int32_t>(id);
    logger_.info("Prompt id set to " + std::to_string(id) + " for language " + code.value_or("auto"));
  }
  currentLanguageCode_ = code;
  if (useForcedPrefix_) applyForcedPrefixLogged(cancel);
}

void StreamingNemotronMultilingualAsrManager::setForcedPrefix(bool enabled, const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  useForcedPrefix_ = enabled;
  logger_.info(enabled ? "Forced prefix enabled" : "Forced prefix disabled");
  if (enabled) applyForcedPrefixLogged(cancel);
}

bool StreamingNemotronMultilingualAsrManager::forcedPrefixEnabled() const {
  Lock lock(mutex_);
  return useForcedPrefix_;
}

void StreamingNemotronMultilingualAsrManager::setPromptId(int64_t promptId) {
  Lock lock(mutex_);
  if (promptId < std::numeric_limits<int32_t>::min() || promptId > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(promptId) + " does not fit 32 bits; keeping " +
                    std::to_string(currentPromptId_));
    return;
  }
  currentPromptId_ = static_cast<int32_t>(promptId);
}

int64_t StreamingNemotronMultilingualAsrManager::promptId() const {
  Lock lock(mutex_);
  return currentPromptId_;
}

std::optional<std::string> StreamingNemotronMultilingualAsrManager::detectedLanguage() const {
  Lock lock(mutex_);
  return firstDetectedLanguage_;
}

void StreamingNemotronMultilingualAsrManager::applyForcedPrefixLogged(const platform::CancellationToken& cancel) {
  try {
    applyForcedPrefixIfNeeded(cancel);
  } catch (const std::exception& error) {
    logger_.error("Forced prefix seeding failed: " + platform::describe(error));
  }
}

void StreamingNemotronMultilingualAsrManager::applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel) {
  if (!useForcedPrefix_ || !currentLanguageCode_ || !tokenizer_ || !decoder_ || !hState_ || !cState_) return;
  const std::string& code = *currentLanguageCode_;
  const std::optional<int64_t> tag = tokenizer_->langTagTokenId(code);
  // A tag id beyond 32 bits cannot be fed as a token either.
  if (!tag || *tag < std::numeric_limits<int32_t>::min() || *tag > std::numeric_limits<int32_t>::max()) {
    logger_.info("Forced prefix: no lang-tag token for " + code + "; skipping seed");
    return;
  }
  const auto output = predict("decoder", *decoder_,
                              {{"token", coreml::MLFeatureValue(multilingual::int32Array({1, 1}, static_cast<int32_t>(*tag)))},
                               {"token_length", coreml::MLFeatureValue(multilingual::int32Array({1}, 1))},
                               {"h_in", coreml::MLFeatureValue(hState_)},
                               {"c_in", coreml::MLFeatureValue(cState_)}},
                              std::nullopt, cancel);
  const coreml::MLMultiArrayPtr h = output->multiArray("h_out");
  const coreml::MLMultiArrayPtr c = output->multiArray("c_out");
  if (!h || !c) {
    logger_.warning("Forced prefix: decoder did not return h_out/c_out; skipping");
    return;
  }
  hState_ = h;
  cState_ = c;
  lastToken_ = static_cast<int32_t>(*tag);
  if (!firstDetectedLanguage_) firstDetectedLanguage_ = code;
  logger_.info("Forced prefix: seeded decoder with lang-tag token id " + std::to_string(*tag) + " for " + code);
}

std::string StreamingNemotronMultilingualAsrManager::tidyTerminalPunctuation(const std::string& text,
                                                                             const std::optional<std::string>& language) {
  const std::string trimmed = unicode::trimmingWhiteSpace(text);
  if (trimmed.empty()) return text;
  const std::vector<std::string> characters = unicode::characters(trimmed);
  std::string result = unicode::uppercased(characters.front());
  result.append(trimmed, characters.front().size(), std::string::npos);
  static const char* const kClosing[] = {".", "!", "?", "\u3002", "\uFF01", "\uFF1F", "\u2026"};
  for (const char* mark : kClosing) {
    if (characters.back() == mark) return result;
  }
  const bool cjk = language && (language->rfind("zh", 0) == 0 || language->rfind("ja", 0) == 0);
  result += cjk ? "\u3002" : ".";
  return result;
}

}  // namespace sonveil
